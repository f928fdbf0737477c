// blockcaster: copies one group block of a source cue into a chosen group of every cue of many
// show files in a folder.
#include "desktop/window_main.h"
#include "startup.h"

int main(int argc, char** argv) {
    return desktop::window_main<blockcaster::App>(
        argc, argv, {blockcaster::answer_command_line, blockcaster::start});
}

// showsplicer: appends chosen cues of a source show to a target show.
#include "desktop/window_main.h"
#include "startup.h"

int main(int argc, char** argv) {
    return desktop::window_main<showsplicer::OrvantoCueGUI>(
        argc, argv, {showsplicer::answer_command_line, showsplicer::start});
}

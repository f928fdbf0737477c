// showsplicer: appends chosen cues of a source show to a target show.
#include <QApplication>

#include "desktop/app_setup.h"
#include "desktop/dialogs.h"
#include "orvanto_cue_gui.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    desktop::use_fusion_style();
    desktop::QtDialogs dialogs;
    // The language files and config.cfg lie beside the program as it was started.
    const showdoc::SystemClock clock;
    OrvantoCueGUI window(showdoc::executable_dir(false), dialogs, clock);
    window.show();
    return QApplication::exec();
}

// Renders showsplicer's window with a demo source and target loaded into a PNG file, headless;
// with "after-save", once the ticked cues were saved with a backup, the log showing the save and
// the button that undoes it:
//   showsplicer_screenshot OUTPUT.png [LANGUAGE [after-save]]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "desktop/app_setup.h"
#include "desktop/check_list.h"
#include "fake_dialogs.h"
#include "orvanto_cue_gui.h"
#include "picture_paths.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"

namespace {

const char* const kDemoSource = R"({
  "show": {
    "name": "Sommerfest 2026",
    "ID": "SF-2026",
    "description": "Main stage",
    "patternCue": [
      {"name": "Walk-in", "uuid": "3f1c9a2e-01", "duration": 120},
      {"name": "Intro", "uuid": "3f1c9a2e-02", "duration": 8.5},
      {"name": "Band on stage", "uuid": "3f1c9a2e-03", "duration": 4},
      {"name": "Song 1 – Verse", "uuid": "3f1c9a2e-04", "duration": 32},
      {"name": "Song 1 – Chorus", "uuid": "3f1c9a2e-05", "duration": 24},
      {"name": "Rock & Roll strobe", "uuid": "3f1c9a2e-06", "duration": 0},
      {"name": "Ballad", "uuid": "3f1c9a2e-07", "duration": 210},
      {"name": "Finale", "uuid": "3f1c9a2e-08", "duration": 45},
      {"name": "Blackout", "uuid": "3f1c9a2e-09"}
    ]
  }
})";

const char* const kDemoTarget = R"({
  "show": {
    "name": "Winterball 2026",
    "ID": "WB-2026",
    "description": "Ballroom, two sets",
    "patternCue": [{"name": "Preset", "uuid": "77aa-01"}]
  }
})";

bool write(const QString& path, const char* text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: showsplicer_screenshot OUTPUT.png [LANGUAGE [after-save]]\n");
        return 2;
    }
    const QString output = QCoreApplication::arguments().at(1);
    const QByteArray language = argc > 2 ? QByteArray(argv[2]) : QByteArray("en");
    const bool after_save = argc > 3 && QByteArray(argv[3]) == "after-save";
    desktop::use_fusion_style();

    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    for (const char* code : {"de", "en", "fr", "es"}) {
        const QString name = QString::fromLatin1(code) + QStringLiteral(".cfg");
        QFile::copy(QStringLiteral(SHOWSPLICER_LANG_SOURCE_DIR "/") + name, dir.filePath(name));
    }
    QFile config(dir.filePath(QStringLiteral("config.cfg")));
    if (!config.open(QIODevice::WriteOnly) || config.write("language=" + language + "\n") < 0) {
        return 1;
    }
    config.close();
    const QString source = dir.filePath(QStringLiteral("sommerfest.json"));
    const QString target = dir.filePath(QStringLiteral("winterball.json"));
    if (!write(source, kDemoSource) || !write(target, kDemoTarget)) {
        return 1;
    }

    desktop::FakeDialogs dialogs;  // the save's box goes to it
    // A fixed time, so that the picture shows the same backup name every time.
    const showdoc::FixedClock clock({2026, 3, 14, 20, 15, 0});
    const showdoc::SettingsPlaces places{showdoc::path_from_utf8(dir.path().toStdString()), {}};
    showsplicer::OrvantoCueGUI window(places, dialogs, clock, showsplicer::saved_language(places));
    window.findChild<QLineEdit*>(QStringLiteral("ent_source_path"))->setText(source);
    window.load_source_show(source);
    window.findChild<QLineEdit*>(QStringLiteral("ent_target_path"))->setText(target);
    window.load_target_show(target);
    if (auto* cues = window.findChild<desktop::CheckList*>(QStringLiteral("cue_canvas"))) {
        for (int i : {1, 3, 4}) {
            cues->set_ticked(i, true);
        }
    }
    if (after_save) {
        window.save_selected_cues();
        if (dialogs.calls_of(QStringLiteral("information")).isEmpty()) {
            std::fprintf(stderr, "the save did not end as planned\n");
            return 1;
        }
    }
    window.show();
    // The offscreen screen is 800 pixels wide, which would fit the window narrower: the picture
    // shows it at its natural size.
    window.resize(window.sizeHint());
    window.setFocus();  // no text cursor in the path entries
    desktop::show_folder_as(window, dir.path(), desktop::kPictureFolder);
    QApplication::processEvents();
    if (!window.grab().save(output)) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

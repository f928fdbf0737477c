// Renders blockcaster's window with a small demo show and folder to a PNG file; with "after-run",
// once the ticked files have been propagated, the log showing the run; with "backups", the
// backups dialog of the folder after that run, which lists it beside an earlier save of
// showsplicer and a run of an unrecorded kind (dates and times as the language's country writes
// them).
// Usage: QT_QPA_PLATFORM=offscreen blockcaster_screenshot OUT.png [LANGUAGE [after-run|backups]]
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLocale>
#include <QPixmap>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>

#include "app.h"
#include "blockcaster/core/lang.h"
#include "desktop/app_setup.h"
#include "desktop/check_list.h"
#include "desktop/window_kit.h"
#include "fake_dialogs.h"
#include "picture_paths.h"
#include "showdoc/backups.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"

namespace {

constexpr const char* kDemoShow = R"({
  "show": {
    "name": "Harbour Lights 2026",
    "ID": "hl-2026",
    "description": "Main stage, evening programme",
    "patternCue": [
      {"name": "Intro", "uuid": "c1", "params": {"dimmer": 40},
       "quaternaryParams": {"color": {"r": 255, "g": 180, "b": 40}, "strobe": 0,
                            "movement": {"pan": 12.5, "tilt": -30.0, "speed": 80}}},
      {"name": "Verse", "uuid": "c2", "params": {"dimmer": 60}, "quaternaryParams": null},
      {"name": "Chorus", "uuid": "c3", "params": {"dimmer": 100}},
      {"title": "Bridge", "params": {"dimmer": 70}},
      {"name": "Finale", "uuid": "c5", "params": {"dimmer": 100}},
      {"params": {"dimmer": 0}}
    ]
  }
}
)";

bool write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc < 2) {
        std::cerr << "usage: blockcaster_screenshot OUT.png [LANGUAGE [after-run|backups]]\n";
        return 2;
    }
    const std::string out_png = argv[1];
    const std::string code = argc > 2 ? argv[2] : "en";
    const std::string mode = argc > 3 ? argv[3] : "";
    const bool backups = mode == "backups";
    const bool after_run = mode == "after-run" || backups;

    QApplication application(argc, argv);
    desktop::use_fusion_style();
    // Dates and times as a user of that language would see them, whatever this machine's locale.
    QLocale::setDefault(QLocale(QString::fromStdString(code)));

    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/Orvanto shows-XXXXXX"));
    if (!temp.isValid()) {
        std::cerr << "cannot create a temporary folder\n";
        return 1;
    }
    const auto root = desktop::path_of(temp.path());
    const auto folder = root / "Main stage 2026";
    std::filesystem::create_directories(folder);
    const auto source = root / "harbour_lights.json";
    bool ok = write_text(source, kDemoShow);
    for (const char* name : {"01_opening.json", "02_parade.json", "03_fireworks.json",
                             "04_late_set.json", "05_encore.json"}) {
        ok = ok && write_text(folder / name, kDemoShow);
    }
    // Two earlier runs' backups, for the backups dialog: a save of showsplicer, noted as such,
    // and a run from before runs noted their kind.
    for (const char* name :
         {"01_opening.json.bak.20260312-181502", "02_parade.json.bak.20260312-181502",
          "03_fireworks.json.bak.20260312-181502", "05_encore.json.bak.20260313-094210"}) {
        ok = ok && write_text(folder / name, kDemoShow);
    }
    showdoc::note_run_kind(folder / "05_encore.json.bak.20260313-094210", showdoc::RunKind::Save);
    if (!ok) {
        std::cerr << "cannot write the demo files\n";
        return 1;
    }

    // The language files beside this program, as for blockcaster itself; the settings file of the
    // demo stays in the temporary folder.
    const auto program_dir = showdoc::executable_dir(true);
    blockcaster::Lang lang = blockcaster::load_lang(program_dir, code);

    desktop::FakeDialogs dialogs;
    dialogs.file_answers.push_back(desktop::path_qs(source));
    dialogs.folder_answers.push_back(desktop::path_qs(folder));

    // A fixed time, so that the picture's log shows the same stamps every time.
    const showdoc::FixedClock clock({2026, 3, 14, 20, 15, 0});
    blockcaster::App window({root, {}}, dialogs, clock, std::move(lang));
    window.show();
    // As on a screen with room for the whole window (the offscreen screen is smaller).
    window.resize(1100, window.sizeHint().height());
    window.load_source();
    window.choose_folder();
    if (auto* files = window.findChild<desktop::CheckList*>(QStringLiteral("files_canvas"))) {
        for (int i = 0; i < files->row_count(); ++i) {
            files->set_ticked(i, i != 2);
        }
    }
    if (auto* radio = window.findChild<QRadioButton*>(QStringLiteral("rb_target_group_1"))) {
        radio->setChecked(true);
    }
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();  // the file list lays out its new rows
    }
    if (after_run) {
        // Yes to the confirmation; the summary box goes to the fake dialogs, the log shows the run.
        dialogs.yes_no_answers.push_back(true);
        window.apply_changes();
        if (dialogs.calls_of(QStringLiteral("information")).isEmpty()) {
            std::cerr << "the run did not end as planned\n";
            return 1;
        }
        QApplication::processEvents();
    }
    if (backups) {
        // The dialog as it opens, grabbed while it is shown.
        QPixmap dialog_picture;
        dialogs.on_dialog = [&dialog_picture, &temp](QDialog& dialog) {
            desktop::show_folder_as(dialog, temp.path(), desktop::kPictureFolder);
            // Its natural size, as on a screen with room for its rows (adjustSize would keep it
            // within two thirds of the small offscreen screen).
            const QSize natural = dialog.sizeHint();
            dialog.resize(std::max(natural.width(), 640), natural.height());
            for (int round = 0; round < 3; ++round) {
                QApplication::processEvents();
            }
            dialog_picture = dialog.grab();
        };
        window.show_backups();
        if (dialog_picture.isNull() ||
            !dialog_picture.save(QString::fromStdString(out_png), "PNG")) {
            std::cerr << "cannot write " << out_png << "\n";
            return 1;
        }
        std::cout << "wrote " << out_png << " (" << dialog_picture.width() << "x"
                  << dialog_picture.height() << ")\n";
        return 0;
    }

    desktop::show_folder_as(window, temp.path(), desktop::kPictureFolder);
    QApplication::processEvents();
    const QPixmap picture = window.grab();
    if (!picture.save(QString::fromStdString(out_png), "PNG")) {
        std::cerr << "cannot write " << out_png << "\n";
        return 1;
    }
    std::cout << "wrote " << out_png << " (" << picture.width() << "x" << picture.height() << ")\n";
    return 0;
}

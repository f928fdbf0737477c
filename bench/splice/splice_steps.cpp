// A whole transfer in showsplicer's real window (offscreen), step by step, as one process:
//   splice_steps --make FOLDER   writes FOLDER/source.json and FOLDER/target.json, 20,000 cues each
//   splice_steps FOLDER          starts the window, loads and lists the source, lists it again,
//                                loads the target, ticks all cues and saves into the target (with
//                                a backup); prints each step's wall time, the process's memory
//                                after it and its peak so far.
// The target file is changed by the run: make the files again before the next one.
#include <sys/resource.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "desktop/dialogs.h"
#include "orvanto_cue_gui.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "splice_shows.h"

namespace {

// Answers every question with yes and shows no box.
class QuietDialogs : public desktop::QtDialogs {
  public:
    void error(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", text.toStdString().c_str());
    }
    void warning(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "warning: %s\n", text.toStdString().c_str());
    }
    void information(QWidget*, const QString&, const QString&) override {}
    bool ask_yes_no(QWidget*, const QString&, const QString&, desktop::Answer,
                    desktop::QuestionStyle) override {
        return true;
    }
};

double mib(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void step(const char* name, const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    QApplication::processEvents();  // the layout and paint the step causes
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%-28s %9.3f s %9.1f MiB %9.1f MiB\n", name, took.count(), mib(resident_kib()),
                mib(peak_kib()));
}

int make(const std::string& folder) {
    const auto dir = showdoc::path_from_utf8(folder);
    for (const auto& [name, seed] : {std::pair{"source.json", 1}, std::pair{"target.json", 2}}) {
        const std::string text = splice_bench::make_show_text(20000, seed);
        if (const auto written = showdoc::replace_file_safely(dir / name, text); !written) {
            std::fprintf(stderr, "splice_steps: %s\n", written.error().c_str());
            return 1;
        }
        std::printf("%s: %zu bytes, 20000 cues\n", (dir / name).string().c_str(), text.size());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--make") {
        return make(argv[2]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: splice_steps --make FOLDER | splice_steps FOLDER\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString source = folder + QStringLiteral("/source.json");
    const QString target = folder + QStringLiteral("/target.json");

    std::printf("%-28s %11s %13s %13s\n", "step", "wall", "memory after", "peak so far");
    QApplication* app = nullptr;
    step("start Qt", [&] { app = new QApplication(argc, argv); });
    QuietDialogs dialogs;
    const showdoc::SystemClock clock;
    showsplicer::OrvantoCueGUI* window = nullptr;
    step("open the window", [&] {
        const showdoc::SettingsPlaces places{showdoc::path_from_utf8(folder.toStdString()), {}};
        window = new showsplicer::OrvantoCueGUI(places, dialogs, clock,
                                                showsplicer::saved_language(places));
        window->show();
    });
    // As the "..." buttons do: the path goes into its entry, then the show is loaded.
    step("load and list the source", [&] {
        window->findChild<QLineEdit*>("ent_source_path")->setText(source);
        window->load_source_show(source);
    });
    step("list the cues again", [&] { window->populate_cue_list(); });
    step("load the target", [&] {
        window->findChild<QLineEdit*>("ent_target_path")->setText(target);
        window->load_target_show(target);
    });
    step("tick all", [&] { window->findChild<QPushButton*>("btn_tick_all")->click(); });
    step("save into the target", [&] { window->save_selected_cues(); });
    delete window;
    delete app;
    return 0;
}

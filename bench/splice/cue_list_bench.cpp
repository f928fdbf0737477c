// How long listing a large source show takes: loading a show of N cues (read, check, list),
// refilling the cue list alone, relabelling it in another language, and the shared check list on
// its own (rows in, laid out and painted). Listing 20,000 cues must stay well under half a second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include "desktop/check_list.h"
#include "desktop/dialogs.h"
#include "orvanto_cue_gui.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"

namespace {

std::string show_text(int cues) {
    std::string text = R"({"show": {"name": "Bench", "ID": "B-1", "patternCue": [)";
    for (int i = 0; i < cues; ++i) {
        text += (i ? ",\n" : "\n") + std::string(R"({"name": "Cue number )") + std::to_string(i) +
                R"(", "uuid": "0f6c1d2e-3b4a-4c5d-8e9f-)" + std::to_string(100000000000 + i) +
                R"(", "duration": )" + std::to_string(i % 90) +
                R"(, "params": {"dimmer": 100, "color": {"r": 255, "g": 128, "b": 0}}})";
    }
    return text + "]}}";
}

class NoDialogs : public desktop::QtDialogs {
  public:
    void error(QWidget*, const QString&, const QString&) override {}
};

// A show of cues cues written to a scratch folder, and the window shown with that folder as its
// settings place; ok is false when the show could not be written.
struct ShownWindow {
    explicit ShownWindow(int cues)
        : path(dir.filePath(QStringLiteral("show.json"))),
          ok(showdoc::replace_file_safely(showdoc::path_from_utf8(path.toStdString()),
                                          show_text(cues))),
          window({showdoc::path_from_utf8(dir.path().toStdString()), {}}, dialogs, clock,
                 showsplicer::saved_language(
                     {showdoc::path_from_utf8(dir.path().toStdString()), {}})) {
        window.show();
    }

    QTemporaryDir dir;
    const QString path;
    const bool ok;
    NoDialogs dialogs;
    const showdoc::SystemClock clock;
    showsplicer::OrvantoCueGUI window;
};

// Whether the show was written; a benchmark without it is skipped.
bool written(const ShownWindow& shown, benchmark::State& state) {
    if (!shown.ok) {
        state.SkipWithError("cannot write the show file");
    }
    return shown.ok;
}

void BM_LoadSourceShow(benchmark::State& state) {
    ShownWindow shown(static_cast<int>(state.range(0)));
    if (!written(shown, state)) {
        return;
    }
    for (auto _ : state) {
        shown.window.load_source_show(shown.path);
        QApplication::processEvents();  // the layout and the first paint of the list
    }
}
BENCHMARK(BM_LoadSourceShow)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PopulateCueList(benchmark::State& state) {
    ShownWindow shown(static_cast<int>(state.range(0)));
    if (!written(shown, state)) {
        return;
    }
    shown.window.load_source_show(shown.path);
    for (auto _ : state) {
        shown.window.populate_cue_list();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PopulateCueList)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A language change with a large source loaded: every text of the window and each cue row
// relabelled, their ticks kept.
void BM_RelabelCueList(benchmark::State& state) {
    ShownWindow shown(static_cast<int>(state.range(0)));
    if (!written(shown, state)) {
        return;
    }
    shown.window.load_source_show(shown.path);
    bool english = false;
    for (auto _ : state) {
        english = !english;
        shown.window.set_language(english ? QStringLiteral("en") : QStringLiteral("de"));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RelabelCueList)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CheckListRows(benchmark::State& state) {
    QStringList rows;
    for (int i = 0; i < state.range(0); ++i) {
        rows << QStringLiteral("[%1] Cue number %1 | UUID: 0f6c1d2e-3b4a-4c5d-8e9f-%2 | Dauer: %3")
                    .arg(i)
                    .arg(100000000000LL + i)
                    .arg(i % 90);
    }
    desktop::CheckList list;
    list.resize(700, 400);
    list.show();
    for (auto _ : state) {
        list.set_rows(rows);
        list.set_ticked(static_cast<int>(state.range(0)) - 1, true);
        QApplication::processEvents();  // the layout and the first paint of the list
    }
}
BENCHMARK(BM_CheckListRows)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A batch job (blockcaster's run, a restore) run on worker threads while the window goes on
// handling events: each item's outcome, which the job hands on in list order (its workers share
// showdoc::for_each_in_order), reaches the window's thread as it comes, a progress
// dialog with Stop shows how far the job is (through the Dialogs seam), and closing the window
// during the job asks first.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace desktop {

class Dialogs;
class Progress;

// What a job shows while it runs.
struct RunDisplay {
    QString progress_title;
    QString stop_text;  // the progress dialog's button
    // The question when the window is closed during the job (its default answer is No).
    QString close_title;
    QString close_text;
    int total = 0;  // the job's items
    // The name of the item with this index, the one the job waits for next; called with total
    // once every item is done (then an empty name reads best).
    std::function<QString(int index)> item_name;
    int show_progress_after_ms = 500;
};

// The job's items by their names (UTF-8), in order: display's total and item_name, which names
// nothing past the last.
void set_items(RunDisplay& display, const std::vector<std::string>& names);

// How a job ended.
struct RunEnd {
    // What the job threw, or why it could not start; null when it returned.
    std::exception_ptr failure;
    // The window was closed during the job and the user answered yes: the job was stopped, and
    // the window is to close once the caller has shown what it shows at the end of a job. No
    // summary is shown then.
    bool close_window = false;
};

class RunBridge : public QObject {
  public:
    // Hands the next outcome over from the job, in list order, one call at a time, on any of the
    // job's threads. It returns once the outcome has been shown on the window's thread (and with
    // it any Stop pressed meanwhile), so that the job sees a stop before it starts another item.
    template <class Outcome>
    using Deliver = std::function<void(const Outcome& outcome)>;

    // A job: does its items on threads of its own (it is itself called on one), starts no new
    // item once stop is true, and hands each item's outcome to deliver.
    template <class Outcome>
    using Job = std::function<void(const std::atomic<bool>& stop, const Deliver<Outcome>& deliver)>;

    // window: its events are handled during a job, and closing it then asks; dialogs: the
    // progress dialog and that question. The bridge is a child of the window.
    RunBridge(QWidget& window, Dialogs& dialogs);

    bool running() const { return running_; }

    // Runs job on a thread of its own and returns when it has returned, the window's events
    // handled meanwhile (even when the application is asked to quit: the items in progress are
    // finished and shown first). show gets each outcome on the window's thread, in list order,
    // one at a time; after each, the progress dialog counts it and names the item after it.
    // Stop (the progress dialog's button or a yes to the closing question) sets the job's stop.
    // A second job asked for while one runs is refused (its RunEnd holds a std::logic_error).
    template <class Outcome>
    RunEnd run(const RunDisplay& display, const Job<Outcome>& job,
               const std::function<void(const Outcome&)>& show) {
        return run_items(display,
                         [&job, &show](const std::atomic<bool>& stop, const Handover& hand_over) {
                             job(stop, [&hand_over, &show](const Outcome& outcome) {
                                 hand_over([&show, &outcome] { show(outcome); });
                             });
                         });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Shows one outcome on the window's thread and returns once it is shown.
    using Handover = std::function<void(const std::function<void()>& show)>;

    RunEnd run_items(const RunDisplay& display,
                     const std::function<void(const std::atomic<bool>&, const Handover&)>& job);

    QWidget& window_;
    Dialogs& dialogs_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    bool close_window_ = false;
    QString close_title_;
    QString close_text_;
};

}  // namespace desktop

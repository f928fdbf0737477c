#include "desktop/run_bridge.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "desktop/dialogs.h"

namespace desktop {

// Carries the outcomes from the job's threads to the window's thread in list order: an outcome
// waits here until every earlier one has been shown. A thread that hands one over waits until
// everything that can be shown in order has been shown, so that a Stop pressed meanwhile is seen
// before it starts another item.
class RunBridge::Queue {
  public:
    explicit Queue(std::function<void()> after_each) : after_each_(std::move(after_each)) {}

    // On one of the job's threads.
    void hand_over(std::size_t index, std::function<void()> show) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (index < next_ || waiting_.contains(index))
            return;  // shown or waiting already: the job broke its word; nothing is shown twice
        waiting_.emplace(index, std::move(show));
        if (!waiting_.contains(next_))
            return;  // an earlier item is still at work; its hand-over shows this one too
        QMetaObject::invokeMethod(
            &context_, [this] { take(); }, Qt::QueuedConnection);
        shown_.wait(lock, [this] { return !waiting_.contains(next_); });
    }

  private:
    // On the window's thread: shows every outcome that is next in order.
    void take() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (auto next = waiting_.find(next_); next != waiting_.end();
             next = waiting_.find(next_)) {
            const std::function<void()> show = std::move(next->second);
            waiting_.erase(next);
            lock.unlock();
            show();
            after_each_();
            lock.lock();
            ++next_;
            shown_.notify_all();
        }
    }

    std::function<void()> after_each_;
    QObject context_;  // lives on the window's thread
    std::mutex mutex_;
    std::condition_variable shown_;
    std::map<std::size_t, std::function<void()>> waiting_;
    std::size_t next_ = 0;  // the index shown next
};

RunBridge::RunBridge(QWidget& window, Dialogs& dialogs)
    : QObject(&window), window_(window), dialogs_(dialogs) {
    window_.installEventFilter(this);
}

RunEnd RunBridge::run_items(
    const RunDisplay& display,
    const std::function<void(const std::atomic<bool>&, const Handover&)>& job) {
    if (running_)
        return {std::make_exception_ptr(std::logic_error("a job is running already")), false};
    running_ = true;
    stop_ = false;
    close_window_ = false;
    close_title_ = display.close_title;
    close_text_ = display.close_text;

    const auto name_of = [&display](int index) {
        return display.item_name ? display.item_name(index) : QString();
    };
    std::unique_ptr<Progress> progress =
        dialogs_.start_progress(&window_, display.progress_title, display.stop_text, display.total,
                                display.show_progress_after_ms);
    progress->on_stop([this] { stop_ = true; });
    progress->update(0, name_of(0));

    int done = 0;
    Queue queue([&] {
        ++done;
        progress->update(done, name_of(done));
    });

    QObject end_context;  // the end of the job reaches this thread through it
    bool ended = false;
    std::exception_ptr failure;
    const Handover hand_over = [&queue](std::size_t index, std::function<void()> show) {
        queue.hand_over(index, std::move(show));
    };
    const auto work = [&] {
        try {
            job(stop_, hand_over);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &end_context,
            [&ended] {
                ended = true;
                // The wait below may go on waiting after handling this, as on Windows, where
                // processEvents waits for a window message after the posted events: it returns.
                if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
                    dispatcher->interrupt();
            },
            Qt::QueuedConnection);
    };
    std::thread worker;
    try {
        worker = std::thread(work);
    } catch (const std::system_error&) {
        failure = std::current_exception();
        ended = true;
    }
    // Events are handled until the job has ended, even when the application is asked to quit
    // meanwhile: the items in progress are finished and shown first.
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (worker.joinable())
        worker.join();

    progress.reset();
    running_ = false;
    return {failure, close_window_};
}

// Closing the window during a job: asks (No by default); on yes, stops the job and lets the
// window close once the items in progress are done.
bool RunBridge::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || event->type() != QEvent::Close || !running_)
        return QObject::eventFilter(watched, event);
    event->ignore();
    if (!close_window_ && dialogs_.ask_yes_no(&window_, close_title_, close_text_, Answer::No,
                                              QuestionStyle::Question)) {
        close_window_ = true;
        stop_ = true;
    }
    return true;
}

}  // namespace desktop

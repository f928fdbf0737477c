#include "desktop/run_bridge.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "desktop/dialogs.h"
#include "desktop/window_kit.h"

namespace desktop {

void set_items(RunDisplay& display, const std::vector<std::string>& names) {
    display.total = static_cast<int>(names.size());
    display.item_name = [names = qs_list(names)](int index) {
        return index >= 0 && index < names.size() ? names[index] : QString();
    };
}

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
    QObject show_context;  // lives on the window's thread: each outcome is shown through it
    std::mutex mutex;
    std::condition_variable shown_now;
    // On one of the job's threads: the outcome is shown, counted and the next item named on the
    // window's thread, and the job's thread waits until it has been. Showing it may fail (out of
    // memory): the failure may not leave the window's queued call, so it is thrown again on the
    // job's thread, which stops the job and brings it back to the caller.
    const Handover hand_over = [&](const std::function<void()>& show) {
        std::unique_lock<std::mutex> lock(mutex);
        bool shown = false;
        std::exception_ptr not_shown;
        QMetaObject::invokeMethod(
            &show_context,
            [&] {
                std::exception_ptr thrown;
                try {
                    show();
                    ++done;
                    progress->update(done, name_of(done));
                } catch (...) {
                    thrown = std::current_exception();
                }
                const std::lock_guard<std::mutex> hold(mutex);
                not_shown = thrown;
                shown = true;
                shown_now.notify_all();
            },
            Qt::QueuedConnection);
        shown_now.wait(lock, [&shown] { return shown; });
        if (not_shown) {
            stop_ = true;
            std::rethrow_exception(not_shown);
        }
    };
    QObject end_context;  // the end of the job reaches this thread through it
    bool ended = false;
    std::exception_ptr failure;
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

/*
 * Runs a batch of numbered items on several threads, the calling one included. for_each_item()
 * hands out indexes through a shared counter; for_each_in_order() builds on it and passes finished
 * indexes to deliver in ascending order, one at a time.
 */
#include "showdoc/workers.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace showdoc {

unsigned worker_count(unsigned requested, std::size_t items) {
    if (items == 0)
        return 0;
    unsigned workers = requested;
    if (workers == 0)
        workers = std::thread::hardware_concurrency();
    if (workers == 0)
        workers = 1;
    // Eight workers for three items become three; the cast can't lose anything, as items is the
    // smaller number here.
    if (workers > items)
        workers = static_cast<unsigned>(items);
    return workers;
}

unsigned for_each_item(unsigned workers, std::size_t items, const std::function<bool()>& go_on,
                       const std::function<void(std::size_t index)>& work) {
    const unsigned wanted = worker_count(workers, items);
    if (wanted == 0)
        return 0;
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        for (;;) {
            if (!go_on())
                return;
            // Each index goes to one worker. go_on is asked before taking one, so a stop never
            // leaves an index taken but not worked on.
            const std::size_t index = next.fetch_add(1);
            if (index >= items)
                return;
            work(index);
        }
    };
    std::vector<std::thread> helpers;
    // One less than wanted, because the calling thread works too.
    helpers.reserve(wanted - 1);
    for (unsigned i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the workers there are do the batch
        }
    }
    worker();
    for (std::thread& helper : helpers)
        helper.join();
    return static_cast<unsigned>(helpers.size()) + 1;
}

OrderedBatch for_each_in_order(unsigned workers, std::size_t items,
                               const std::function<bool()>& go_on,
                               const std::function<void(std::size_t index)>& work,
                               const std::function<void(std::size_t index)>& deliver) {
    std::mutex mutex;
    std::vector<bool> finished(items, false);
    std::size_t next = 0;     // the next index to deliver
    bool delivering = false;  // a worker is delivering: the others leave their index to it
    std::atomic<bool> failed{false};
    std::exception_ptr failure;  // written by the delivering worker only
    const auto finish = [&](std::size_t index) {
        std::unique_lock<std::mutex> lock(mutex);
        finished[index] = true;
        // Leaving is enough: the delivering worker checks finished[next] again under the lock
        // before it clears the flag. If items finish as 2, 0, 1, then 2 waits, 0 is delivered, and
        // finishing 1 delivers 1 and 2.
        if (delivering)
            return;
        delivering = true;
        while (next < items && finished[next]) {
            const std::size_t ready = next;
            // Released during deliver, so that other workers can record their items meanwhile.
            lock.unlock();
            if (!failed.load()) {
                try {
                    deliver(ready);
                } catch (...) {
                    failure = std::current_exception();
                    failed.store(true);
                }
            }
            lock.lock();
            ++next;
        }
        delivering = false;
    };
    OrderedBatch batch;
    batch.workers = for_each_item(
        workers, items, [&] { return !failed.load() && go_on(); },
        [&](std::size_t index) {
            work(index);
            finish(index);
        });
    if (failure)
        std::rethrow_exception(failure);
    // Read without the lock, since for_each_item() has joined its helpers.
    batch.delivered = next;
    return batch;
}

}  // namespace showdoc

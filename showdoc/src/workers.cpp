/*
 * Runs a batch of items on several threads, the calling thread among them. The threads draw
 * indexes from one atomic counter, so go_on and work may be called from several threads at once;
 * the helpers are joined before the count of threads is returned.
 */
#include "showdoc/workers.h"

#include <atomic>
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
    // More threads than items would have nothing to do.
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
            // Claimed only after go_on agreed, so a stop leaves no claimed item undone. Each index
            // is handed out once.
            const std::size_t index = next.fetch_add(1);
            if (index >= items)
                return;
            work(index);
        }
    };
    std::vector<std::thread> helpers;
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

}  // namespace showdoc

// A batch of items worked on by a few threads at once, and the batch whose outcomes are handed on
// in list order that the propagation run and the restore share.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace showdoc {

// The number of workers for items items when requested are asked for (0: one per hardware
// thread): at least 1, at most items (0 for no items).
unsigned worker_count(unsigned requested, std::size_t items);

// Calls work(index) once for each index from 0 to items - 1 on worker_count(workers, items)
// threads (the calling thread is one of them, and fewer work when the system gives no more
// threads). Each thread takes the next index as soon as it is free, so that indexes are started
// in order. Once go_on() is false no new index is started; those in progress are finished.
// Returns, when every thread has returned, the number of threads that worked. work must not
// throw.
unsigned for_each_item(unsigned workers, std::size_t items, const std::function<bool()>& go_on,
                       const std::function<void(std::size_t index)>& work);

// How an ordered batch went: the threads that worked, and the items handed on (those started:
// every item when nothing stopped the batch).
struct OrderedBatch {
    unsigned workers = 0;
    std::size_t delivered = 0;
};

// for_each_item, with each finished index handed to deliver in list order, one call at a time,
// whatever order the workers finish in: the worker that finishes the next index in order
// delivers it and those finished after it meanwhile, the others go on with the next item. Once
// go_on() is false no new index is started; those started are finished and delivered. An
// exception thrown by deliver starts no new index and delivers no more, and is thrown again once
// every worker has returned. work must not throw.
OrderedBatch for_each_in_order(unsigned workers, std::size_t items,
                               const std::function<bool()>& go_on,
                               const std::function<void(std::size_t index)>& work,
                               const std::function<void(std::size_t index)>& deliver);

// The same for work that gives an outcome: deliver gets each outcome in list order; an outcome
// waits for those before it in a slot of its own.
template <class Outcome>
OrderedBatch for_each_in_order(unsigned workers, std::size_t items,
                               const std::function<bool()>& go_on,
                               const std::function<Outcome(std::size_t index)>& work,
                               const std::function<void(Outcome&& outcome)>& deliver) {
    std::vector<std::optional<Outcome>> waiting(items);
    return for_each_in_order(
        workers, items, go_on, [&](std::size_t index) { waiting[index].emplace(work(index)); },
        [&](std::size_t index) {
            Outcome outcome = std::move(*waiting[index]);
            waiting[index].reset();
            deliver(std::move(outcome));
        });
}

}  // namespace showdoc

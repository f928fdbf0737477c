// A batch of items worked on by a few threads at once: the propagation run and the restore share
// it, each with its own way of handing the items' outcomes on.
#pragma once

#include <cstddef>
#include <functional>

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

}  // namespace showdoc

// What a piece of code takes from the heap, and what it does when the heap runs out. A test
// program that links orv_test_heap has the global operator new and delete replaced by ones that
// count the bytes held and can refuse big requests; nothing else changes for it.
#pragma once

#include <cstddef>

namespace orvtest {

// The most bytes held through operator new at any moment while the object lives, beyond those
// held when it was made.
class HeapPeak {
  public:
    HeapPeak();
    ~HeapPeak();
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    std::size_t bytes() const;

  private:
    std::ptrdiff_t start_;
};

// While the object lives, operator new throws std::bad_alloc (the nothrow forms return null) for
// every request of more than limit bytes, on every thread: the heap of a machine whose memory is
// used up, for requests that big.
class RefuseBigAllocations {
  public:
    explicit RefuseBigAllocations(std::size_t limit);
    ~RefuseBigAllocations();
    RefuseBigAllocations(const RefuseBigAllocations&) = delete;
    RefuseBigAllocations& operator=(const RefuseBigAllocations&) = delete;
};

}  // namespace orvtest

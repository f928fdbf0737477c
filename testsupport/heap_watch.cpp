// The replaced global operator new and delete behind heap_watch.h. Each block carries its size in
// a header, so that delete knows how many bytes it gives back. The forms with an alignment keep
// the library's own (they pair with each other and are left out of the counts).
//
// On Windows a DLL keeps the operator new and delete it was linked with (Qt's DLLs those of the
// C++ runtime DLL), and memory passes between it and the program: a block made by one is given
// back by the other. There the blocks are the C runtime's own, without a header, their sizes
// asked of it (_msize), so that either delete can give back either's block; the count may then
// dip below where it began when a block made by a DLL is given back here.
#include "testsupport/heap_watch.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

#ifdef _WIN32
constexpr std::size_t kHeader = 0;
#else
// Keeps what follows aligned as malloc's memory is.
constexpr std::size_t kHeader = alignof(std::max_align_t);
#endif

std::atomic<std::ptrdiff_t> in_use{0};
std::atomic<std::ptrdiff_t> peak{0};
std::atomic<std::size_t> limit{std::numeric_limits<std::size_t>::max()};

void* take(std::size_t size) noexcept {
    if (size > limit.load(std::memory_order_relaxed) ||
        size > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) - kHeader)
        return nullptr;
    void* block = std::malloc(size + kHeader);
    if (block == nullptr)
        return nullptr;
#ifdef _WIN32
    const auto counted = static_cast<std::ptrdiff_t>(_msize(block));
#else
    *static_cast<std::size_t*>(block) = size;
    const auto counted = static_cast<std::ptrdiff_t>(size);
#endif
    const std::ptrdiff_t now = in_use.fetch_add(counted, std::memory_order_relaxed) + counted;
    std::ptrdiff_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void give_back(void* p) noexcept {
    if (p == nullptr)
        return;
    void* block = static_cast<char*>(p) - kHeader;
#ifdef _WIN32
    const auto counted = static_cast<std::ptrdiff_t>(_msize(block));
#else
    const auto counted = static_cast<std::ptrdiff_t>(*static_cast<std::size_t*>(block));
#endif
    in_use.fetch_sub(counted, std::memory_order_relaxed);
    std::free(block);
}

void* take_or_throw(std::size_t size) {
    if (void* p = take(size))
        return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return take_or_throw(size);
}
void* operator new[](std::size_t size) {
    return take_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return take(size);
}
void operator delete(void* p) noexcept {
    give_back(p);
}
void operator delete[](void* p) noexcept {
    give_back(p);
}
void operator delete(void* p, std::size_t) noexcept {
    give_back(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    give_back(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    give_back(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    give_back(p);
}

namespace orvtest {

HeapPeak::HeapPeak() : start_(in_use.load()) {
    peak.store(start_);
}

HeapPeak::~HeapPeak() = default;

std::size_t HeapPeak::bytes() const {
    const std::ptrdiff_t highest = peak.load();
    return highest > start_ ? static_cast<std::size_t>(highest - start_) : 0;
}

RefuseBigAllocations::RefuseBigAllocations(std::size_t bytes) {
    limit.store(bytes);
}

RefuseBigAllocations::~RefuseBigAllocations() {
    limit.store(std::numeric_limits<std::size_t>::max());
}

}  // namespace orvtest

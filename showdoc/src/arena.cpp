// Blocks of document memory from the system, and the blocks kept for the next document.
#include "arena.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace showdoc::detail {

// Every block starts with this header; the memory handed out follows it.
struct Arena::Block {
    Block* older;
    std::size_t size;  // of the whole block, header included
};

namespace {

// The first block of a document that said nothing of its size.
constexpr std::size_t kFirstBlock = 4096;
// Blocks at least this big come straight from the system, in whole huge pages; smaller ones from
// the heap.
constexpr std::size_t kSystemBlock = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// A new block is as big as all the blocks before it together, up to this size.
constexpr std::size_t kMaxGrowth = std::size_t{64} << 20;
// Big blocks kept for reuse: at most this many, of at most this many bytes together.
constexpr std::size_t kKeptBlocks = 8;
constexpr std::size_t kKeptBytes = std::size_t{256} << 20;

constexpr std::size_t kHeader = (sizeof(Arena::Block) + 15) & ~std::size_t{15};

std::size_t round_up(std::size_t n, std::size_t unit) {
    return (n + unit - 1) / unit * unit;
}

// Memory straight from the system, or nullptr. On Linux the block is aligned to a huge page and
// marked for huge pages, which the kernel then uses where it has them: one fault and one zeroing
// per 2 MiB instead of 512 faults.
void* map_memory(std::size_t size) {
#if defined(_WIN32)
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#elif defined(__linux__)
    const std::size_t span = size + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (begin + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (aligned > begin)
        munmap(raw, aligned - begin);
    const std::uintptr_t end = aligned + size;
    if (begin + span > end)
        munmap(reinterpret_cast<void*>(end), begin + span - end);
#if defined(MADV_HUGEPAGE)
    static_cast<void>(madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE));
#endif
    return reinterpret_cast<void*>(aligned);
#else
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
#endif
}

void unmap_memory(void* p, std::size_t size) {
#if defined(_WIN32)
    static_cast<void>(size);
    VirtualFree(p, 0, MEM_RELEASE);
#else
    munmap(p, size);
#endif
}

// Big blocks given back by documents, for the next ones. Shared by all threads.
class KeptBlocks {
  public:
    // The smallest kept block of at least size bytes, or nullptr.
    Arena::Block* take(std::size_t size) {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::size_t best = count_;
        for (std::size_t i = 0; i < count_; ++i) {
            if (blocks_[i]->size >= size &&
                (best == count_ || blocks_[i]->size < blocks_[best]->size))
                best = i;
        }
        if (best == count_)
            return nullptr;
        Arena::Block* block = blocks_[best];
        blocks_[best] = blocks_[--count_];
        bytes_ -= block->size;
        return block;
    }

    // Keeps block unless the store is full; returns whether it did.
    bool keep(Arena::Block* block) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == kKeptBlocks || bytes_ + block->size > kKeptBytes)
            return false;
        blocks_[count_++] = block;
        bytes_ += block->size;
        return true;
    }

  private:
    std::mutex mutex_;
    Arena::Block* blocks_[kKeptBlocks] = {};
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

// Never destroyed: documents that outlive main's return (static ones) still give blocks back.
KeptBlocks& kept_blocks() {
    static KeptBlocks* const kept = new KeptBlocks;
    return *kept;
}

Arena::Block* new_block(std::size_t size) {
    void* memory = nullptr;
    if (size >= kSystemBlock) {
        size = round_up(size, kHugePage);
        if (Arena::Block* kept = kept_blocks().take(size))
            return kept;
        memory = map_memory(size);
    } else {
        memory = std::malloc(size);
    }
    if (memory == nullptr)
        throw std::bad_alloc();
    auto* block = static_cast<Arena::Block*>(memory);
    block->size = size;
    return block;
}

void release_block(Arena::Block* block) {
    char* data = reinterpret_cast<char*>(block) + kHeader;
    const std::size_t size = block->size;
    if (size >= kSystemBlock) {
        SHOWDOC_POISON(data, size - kHeader);
        if (!kept_blocks().keep(block)) {
            SHOWDOC_UNPOISON(data, size - kHeader);
            unmap_memory(block, size);
        }
    } else {
        SHOWDOC_UNPOISON(data, size - kHeader);
        std::free(block);
    }
}

// The numbers of the arenas alive, by which their values find them: a table of arena pointers in
// chunks that are made when first needed and stay, so that looking up needs no lock. Shared by
// all threads; numbers are taken and given back under a lock.
class ArenaNumbers {
  public:
    std::uint32_t take(Arena* arena) {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::uint32_t n = 0;
        if (!free_.empty()) {
            n = free_.back();
            free_.pop_back();
        } else {
            if (next_ > kArenaMask)
                throw std::length_error("too many show documents at once");
            n = next_++;
        }
        std::atomic<Arena*>* chunk = chunks_[n / kChunk].load(std::memory_order_relaxed);
        if (chunk == nullptr) {
            chunk = new std::atomic<Arena*>[kChunk]();
            chunks_[n / kChunk].store(chunk, std::memory_order_release);
        }
        chunk[n % kChunk].store(arena, std::memory_order_relaxed);
        return n;
    }

    void give_back(std::uint32_t n) {
        const std::lock_guard<std::mutex> lock(mutex_);
        chunks_[n / kChunk].load(std::memory_order_relaxed)[n % kChunk].store(
            nullptr, std::memory_order_relaxed);
        free_.push_back(n);
    }

    Arena* find(std::uint32_t n) const {
        return chunks_[n / kChunk].load(std::memory_order_acquire)[n % kChunk].load(
            std::memory_order_relaxed);
    }

  private:
    static constexpr std::size_t kChunk = 4096;
    static constexpr std::size_t kChunks = (kArenaMask + 1) / kChunk;

    std::atomic<std::atomic<Arena*>*> chunks_[kChunks] = {};
    std::mutex mutex_;
    std::vector<std::uint32_t> free_;
    std::uint32_t next_ = 1;  // 0 is no arena's
};

// Never destroyed, like the kept blocks.
ArenaNumbers& arena_numbers() {
    static ArenaNumbers* const numbers = new ArenaNumbers;
    return *numbers;
}

ValueData null_of(std::uint32_t arena) {
    ValueData v;
    v.bits = value_bits(Value::Type::Null, arena);
    return v;
}

}  // namespace

Arena& arena_of(const ValueData& v) {
    return *arena_numbers().find(arena_number(v));
}

Arena::Arena() : number_(arena_numbers().take(this)), root_(null_of(number_)) {}

Arena::~Arena() {
    arena_numbers().give_back(number_);
    while (blocks_ != nullptr) {
        Block* older = blocks_->older;
        release_block(blocks_);
        blocks_ = older;
    }
}

void* Arena::allocate_slow(std::size_t bytes, std::size_t align) {
    if (bytes > kMaxAllocation)
        throw std::bad_alloc();
    const std::size_t needed = kHeader + bytes + align - 1;
    const std::size_t usual = std::clamp(taken_, kFirstBlock, kMaxGrowth);
    const std::size_t size = std::max({needed, usual, expected_ + kHeader});
    expected_ = 0;
    Block* block = new_block(size);
    taken_ += block->size;
    char* data = reinterpret_cast<char*>(block) + kHeader;
    char* end = reinterpret_cast<char*>(block) + block->size;
    SHOWDOC_POISON(data, static_cast<std::size_t>(end - data));
    const std::size_t room_after = static_cast<std::size_t>(end - data) - bytes;
    if (blocks_ != nullptr && static_cast<std::size_t>(limit_ - cursor_) > room_after) {
        // A block for this one request: the current block has more room for the others.
        block->older = blocks_->older;
        blocks_->older = block;
        SHOWDOC_UNPOISON(data, bytes);
        return data;
    }
    block->older = blocks_;
    blocks_ = block;
    cursor_ = data;
    limit_ = end;
    return align == 1 ? allocate_text(bytes) : allocate(bytes);
}

const char* Arena::copy_text(std::string_view text) {
    if (text.empty())
        return "";
    char* p = allocate_text(text.size());
    std::memcpy(p, text.data(), text.size());
    return p;
}

}  // namespace showdoc::detail

#include "core/EventArena.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace cadenzo {
namespace {

// The head of a block: its size, and how many of its events are alive plus a bias while the
// arena still makes events in it, so that the count cannot reach 0 before the arena has said
// how many it made. The count is atomic because the last event of a block may be freed on any
// thread.
struct TBlockHead {
    std::atomic<int64_t> Alive;
    size_t Size;
};
constexpr int64_t Filling = int64_t{1} << 62;
constexpr size_t HeadSize = (sizeof(TBlockHead) + 7) / 8 * 8;

// Small first blocks for the small reads (a pasted chunk), doubling up to blocks whose aligned
// allocation stays below the heap's threshold for mapping memory of their own (an aligned
// allocation asks the heap for its size and its alignment together).
constexpr size_t FirstBlockSize = 4096;
constexpr unsigned LargestBlockClass = 4;
constexpr size_t blockSize(unsigned blockClass) {
    return FirstBlockSize << (blockClass - 1);
}
constexpr size_t LargestBlockSize = blockSize(LargestBlockClass);
// A block is allocated this much short of its size, the room of the heap's header of the next
// allocation, so that blocks allocated one after another lie side by side rather than a whole
// alignment apart.
constexpr size_t HeapHeaderSize = 2 * sizeof(void*);

static_assert(sizeof(void*) != 8 || sizeof(TTrackEvent) == 32,
              "a channel event takes four words: keep it so");

// Largest blocks whose events are all gone, kept for the next read up to a bound. Reading a
// song after another then reuses memory the process has, as the heap does for small chunks,
// instead of giving it back to the system and faulting it in again page by page.
class TBlockReserve {
public:
    static constexpr size_t MaxBlocks = (16u << 20) / LargestBlockSize;

    TBlockReserve() { blocks_.reserve(MaxBlocks); }

    std::byte* Take() {
        std::lock_guard lock(mutex_);
        if (blocks_.empty()) return nullptr;
        std::byte* block = blocks_.back();
        blocks_.pop_back();
        return block;
    }
    // False when the reserve is full.
    bool Keep(std::byte* block) {
        std::lock_guard lock(mutex_);
        if (blocks_.size() >= MaxBlocks) return false;
        blocks_.push_back(block);  // within the capacity reserved: no allocation
        return true;
    }
    size_t Bytes() {
        std::lock_guard lock(mutex_);
        return blocks_.size() * LargestBlockSize;
    }

private:
    std::mutex mutex_;
    std::vector<std::byte*> blocks_;
};

// Never destroyed: the last events of a block may be freed while the program ends.
TBlockReserve& reserve() {
    static auto* blocks = new TBlockReserve;
    return *blocks;
}

std::byte* newBlock(size_t size) {
    std::byte* block = size == LargestBlockSize ? reserve().Take() : nullptr;
    if (!block) {
        void* room = nullptr;
        if (posix_memalign(&room, size, size - HeapHeaderSize) != 0) throw std::bad_alloc();
        block = static_cast<std::byte*>(room);
    }
    new (block) TBlockHead{Filling, size};
    return block;
}

void freeBlock(std::byte* block) {
    auto* head = reinterpret_cast<TBlockHead*>(block);
    const size_t size = head->Size;
    head->~TBlockHead();
    ASAN_UNPOISON_MEMORY_REGION(block, size - HeapHeaderSize);
    if (size != LargestBlockSize || !reserve().Keep(block)) std::free(block);
}

}  // namespace

void TEventArena::startBlock() {
    retire();
    blockClass_ = std::min(blockClass_ + 1, LargestBlockClass);
    const size_t size = blockSize(blockClass_);
    blockStart_ = newBlock(size);
    next_ = blockStart_ + HeadSize;
    end_ = blockStart_ + size - HeapHeaderSize;
}

void TEventArena::retire() {
    if (!blockStart_) return;
    auto* head = reinterpret_cast<TBlockHead*>(blockStart_);
    if (head->Alive.fetch_add(made_ - Filling, std::memory_order_acq_rel) + made_ - Filling == 0)
        freeBlock(blockStart_);
    blockStart_ = next_ = end_ = nullptr;
    made_ = 0;
}

void TEventArena::Release(void* room, unsigned blockClass) {
    // In the sanitizer build the room of a freed event stays poisoned while its block lives, so
    // that a use of the event after it was freed is caught as it is on the heap.
    ASAN_POISON_MEMORY_REGION(room, sizeof(TTrackEvent));
    auto* block = reinterpret_cast<std::byte*>(reinterpret_cast<uintptr_t>(room) &
                                               ~uintptr_t{blockSize(blockClass) - 1});
    auto* head = reinterpret_cast<TBlockHead*>(block);
    if (head->Alive.fetch_sub(1, std::memory_order_acq_rel) == 1) freeBlock(block);
}

size_t TEventArena::ReservedBytes() {
    return reserve().Bytes();
}

}  // namespace cadenzo

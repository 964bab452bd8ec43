#pragma once
// Makes events in blocks, many to one heap allocation, for the readers that make thousands at
// a time: no allocator header per event, and the events of a file lie side by side in memory.
// An event made here is owned and freed like any other (its lists count it, delete frees it);
// each block counts the events alive in it and goes back to the heap with the last of them.
// So an event may outlive the arena that made it, and be held by any list, undo record or
// clipboard for as long as it likes. The room of a freed event is not used again: a block
// lives while any one of its events does. Blocks whose events are all gone are kept, up to a
// bound, for the next arena. Blocks are powers of two in size, each aligned to its size, so an
// event finds its block from its own address and the size class it keeps (three bits).

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "core/TrackEvent.h"

namespace cadenzo {

class TEventArena {
public:
    TEventArena() = default;
    TEventArena(const TEventArena&) = delete;
    TEventArena& operator=(const TEventArena&) = delete;
    // Hands the last block over to its events.
    ~TEventArena() { retire(); }

    // A new event of class T (TTrackEvent or one of its classes), built from the arguments.
    template <class T, class... Arguments>
    T* Make(Arguments&&... arguments) {
        static_assert(alignof(T) <= Alignment);
        static_assert(sizeof(T) <= 256, "an event class fits the first block many times");
        void* room = allocate(roundUp(sizeof(T)));
        T* event = new (room) T(std::forward<Arguments>(arguments)...);
        event->setBlockClass(blockClass_);
        ++made_;
        return event;
    }

    // Called by delete once the event in room, in a block of that size class, is destroyed.
    static void Release(void* room, unsigned blockClass);
    // The heap held by blocks whose events are all gone, kept to be used again by the next
    // arena (up to 16 MiB).
    static size_t ReservedBytes();

private:
    static constexpr size_t Alignment = 8;
    static constexpr size_t roundUp(size_t size) {
        return (size + Alignment - 1) / Alignment * Alignment;
    }

    void* allocate(size_t size) {
        if (static_cast<size_t>(end_ - next_) < size) startBlock();
        void* room = next_;
        next_ += size;
        return room;
    }
    void startBlock();
    // Gives the current block's count of events over to the block itself.
    void retire();

    std::byte* blockStart_ = nullptr;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    int64_t made_ = 0;         // events made in the current block
    unsigned blockClass_ = 0;  // of the current block: 1 for the smallest size, and up
};

}  // namespace cadenzo

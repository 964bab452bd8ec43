#pragma once
// A set of pointers that may grow large within one command: open addressing in one array, so
// that adding and asking touch one slot where a std::unordered_set allocates a node per element
// and follows it. Pointers are only added, never taken out; the null pointer is never an element.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cadenzo {

class TPointerSet {
public:
    // True when the pointer was not in the set yet.
    bool Insert(const void* p) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        for (size_t i = slotOf(p);; i = (i + 1) & mask_) {
            if (slots_[i] == p) return false;
            if (!slots_[i]) {
                slots_[i] = p;
                ++size_;
                return true;
            }
        }
    }
    bool Contains(const void* p) const {
        if (slots_.empty()) return false;
        for (size_t i = slotOf(p);; i = (i + 1) & mask_) {
            if (slots_[i] == p) return true;
            if (!slots_[i]) return false;
        }
    }
    size_t Size() const { return size_; }

private:
    // Fibonacci hashing of the address without its alignment bits, to the top bits.
    size_t slotOf(const void* p) const {
        const uint64_t h = (reinterpret_cast<uintptr_t>(p) >> 3) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> shift_);
    }
    void grow() {
        std::vector<const void*> old = std::move(slots_);
        const size_t capacity = old.empty() ? 64 : old.size() * 2;
        slots_.assign(capacity, nullptr);
        mask_ = capacity - 1;
        shift_ = 64 - std::countr_zero(capacity);
        size_ = 0;
        for (const void* p : old)
            if (p) Insert(p);
    }

    std::vector<const void*> slots_;
    size_t mask_ = 0;
    int shift_ = 64;
    size_t size_ = 0;
};

}  // namespace cadenzo

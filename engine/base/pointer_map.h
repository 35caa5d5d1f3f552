// A map from object addresses to small values, in one array (open
// addressing, linear probing): finding, adding and dropping entries make no
// heap allocation until the table grows past half full. For per-frame
// bookkeeping such as a backend's copies of textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

template <class Key, class Value>
class PointerMap {
public:
    explicit PointerMap(size_t capacity = 1024) : slots_(roundUp(capacity)) {}

    Value* find(const Key* key) {
        if (!key) return nullptr;
        for (size_t i = home(key);; i = next(i)) {
            if (slots_[i].key == key) return &slots_[i].value;
            if (!slots_[i].key) return nullptr;
        }
    }
    // The value for the key, added (value-initialised) when missing.
    Value& operator[](const Key* key) {
        if (Value* v = find(key)) return *v;
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t i = home(key);
        while (slots_[i].key) i = next(i);
        slots_[i].key = key;
        slots_[i].value = Value();
        ++count_;
        return slots_[i].value;
    }
    void erase(const Key* key) {
        if (!key) return;
        size_t i = home(key);
        while (slots_[i].key != key) {
            if (!slots_[i].key) return;
            i = next(i);
        }
        // Shift back the entries after it that would no longer be found.
        for (size_t j = next(i);; j = next(j)) {
            if (!slots_[j].key) break;
            size_t h = home(slots_[j].key);
            if ((j > i && (h <= i || h > j)) || (j < i && h <= i && h > j)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot();
        --count_;
    }
    size_t size() const { return count_; }
    template <class Fn>
    void forEach(Fn fn) {
        for (Slot& s : slots_)
            if (s.key) fn(s.key, s.value);
    }
    void clear() {
        for (Slot& s : slots_) s = Slot();
        count_ = 0;
    }

private:
    struct Slot {
        const Key* key = nullptr;
        Value value{};
    };
    static size_t roundUp(size_t n) {
        size_t c = 16;
        while (c < n) c *= 2;
        return c;
    }
    size_t home(const Key* key) const {
        uint64_t h = reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 20) & (slots_.size() - 1);
    }
    size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, Slot());
        count_ = 0;
        for (Slot& s : old)
            if (s.key) (*this)[s.key] = s.value;
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

}  // namespace eng

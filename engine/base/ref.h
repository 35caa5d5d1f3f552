// Intrusive reference counting for every engine object, and the RefPtr smart
// pointer that holds a reference. A new object starts with one reference, which
// RefPtr::adopt takes over; parents hold their children through RefPtr.
#pragma once

#include <cstdint>
#include <utility>

namespace eng {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refCount_; }
    void release() {
        if (--refCount_ == 0) delete this;
    }
    int getReferenceCount() const { return refCount_; }

private:
    int refCount_ = 1;
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a new reference on p.
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    template <class U>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    // Wraps an object without adding a reference (for a freshly made object).
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    // Gives up the held reference without releasing it.
    T* detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    operator T*() const { return p_; }
    void reset() { *this = RefPtr(); }

private:
    T* p_ = nullptr;
};

// The create pattern: construct, then init(args...); a failed init gives null.
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    RefPtr<T> obj = RefPtr<T>::adopt(new T());
    if (!obj->init(std::forward<Args>(args)...)) return nullptr;
    return obj;
}

// Like makeRef, for classes whose init takes no arguments but whose
// constructor does.
template <class T, class... Args>
RefPtr<T> constructRef(Args&&... args) {
    RefPtr<T> obj = RefPtr<T>::adopt(new T(std::forward<Args>(args)...));
    if (!obj->init()) return nullptr;
    return obj;
}

}  // namespace eng

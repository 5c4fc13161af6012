#pragma once
// Base of everything the world owns, and the safe reference to it.
//
// A Ref<T> reads as empty once its object has been destroyed (at the end of the frame
// in which destroy() was called, or at once for immediate destruction). Refs may be
// kept anywhere, including static instance slots that outlive the world.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

/// Shared between an object and every Ref to it; cleared when the object dies.
struct ObjectHandle {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }
    /// True once destroy() was asked for, before the end of the frame removes it.
    bool destroy_pending() const { return destroy_pending_; }
    /// Unique per process, never reused.
    std::uint64_t instance_id() const { return id_; }

protected:
    void mark_dead() { handle_->object = nullptr; }

private:
    friend class World;
    std::shared_ptr<ObjectHandle> handle_;
    std::uint64_t id_;
    bool destroy_pending_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) handle_ = static_cast<const Object*>(p)->handle();
    }
    template <class U>
    Ref(const Ref<U>& other) : handle_(other.raw_handle()), ptr_(other.unchecked()) {}

    /// The object, or nullptr once it has been destroyed.
    T* get() const { return handle_ && handle_->object ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        handle_.reset();
        ptr_ = nullptr;
    }

    const std::shared_ptr<ObjectHandle>& raw_handle() const { return handle_; }
    T* unchecked() const { return ptr_; }

private:
    std::shared_ptr<ObjectHandle> handle_;
    T* ptr_ = nullptr;
};

/// Casts a Ref to a derived type; empty if the object is not a U.
template <class U, class T>
Ref<U> ref_cast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace engine

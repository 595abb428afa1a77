#pragma once
// One counted reference to an object of the device layer, dropped when the
// holder goes: the one holder for the layer itself, the graphics engine and
// the tests.

#include <utility>

namespace platform::gpu {

template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller holds.
    static Ref adopt(T* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }
    // Adds a reference of its own.
    explicit Ref(T* object) : object_(object) {
        if (object_) object_->addRef();
    }
    Ref(const Ref& other) : Ref(other.object_) {}
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For the layer's out-parameters: drops what is held and gives the slot.
    T** put() {
        reset();
        return &object_;
    }
    // Hands the reference to the caller.
    T* detach() { return std::exchange(object_, nullptr); }
    void reset() {
        if (object_) std::exchange(object_, nullptr)->release();
    }

private:
    T* object_ = nullptr;
};

}  // namespace platform::gpu

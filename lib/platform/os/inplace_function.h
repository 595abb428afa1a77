#pragma once
// A function object kept inside its holder. Making, moving and calling one
// never allocates, so a holder that could be made holds its whole function:
// a standard function object puts a capture larger than a few words on the
// heap and, where the heap gives null instead of throwing, is left holding
// null. A function object that does not fit the storage does not compile:
// capture less, or a pointer to the larger state. Holds<F> tells whether it
// fits.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace platform::os {

// Raises std::bad_function_call: the call of an empty function object.
[[noreturn]] void ThrowBadFunctionCall();

template <class Signature, size_t Capacity>
class InplaceFunction;

template <class R, class... Args, size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
public:
    static constexpr size_t kStorageSize = Capacity;

    // True when a function object of type F is kept whole in the storage.
    template <class F>
    static constexpr bool Holds = sizeof(F) <= Capacity && alignof(F) <= alignof(std::max_align_t) &&
                                  std::is_nothrow_move_constructible_v<F> && std::is_invocable_r_v<R, F&, Args...>;

    InplaceFunction() noexcept = default;
    InplaceFunction(std::nullptr_t) noexcept {}  // NOLINT: an empty function, as for a standard one

    template <class F, class D = std::decay_t<F>,
              std::enable_if_t<!std::is_same_v<D, InplaceFunction> && !std::is_same_v<D, std::nullptr_t> &&
                                   std::is_invocable_r_v<R, D&, Args...>,
                               int> = 0>
    InplaceFunction(F&& function) noexcept(std::is_nothrow_constructible_v<D, F&&>) {  // NOLINT: from a lambda
        static_assert(sizeof(D) <= Capacity && alignof(D) <= alignof(std::max_align_t),
                      "the function object is kept in its holder: capture less, or a pointer to the state");
        static_assert(std::is_nothrow_move_constructible_v<D>, "the function object moves without throwing");
        ::new (static_cast<void*>(storage_)) D(std::forward<F>(function));
        ops_ = &kOps<D>;
    }

    InplaceFunction(InplaceFunction&& other) noexcept : ops_(other.ops_) {
        if (ops_) ops_->move(storage_, other.storage_);
        other.ops_ = nullptr;
    }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            reset();
            if (other.ops_) other.ops_->move(storage_, other.storage_);
            ops_ = std::exchange(other.ops_, nullptr);
        }
        return *this;
    }
    InplaceFunction(const InplaceFunction&) = delete;
    InplaceFunction& operator=(const InplaceFunction&) = delete;
    ~InplaceFunction() { reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }

    // An empty function raises std::bad_function_call.
    R operator()(Args... args) const {
        if (!ops_) ThrowBadFunctionCall();
        return ops_->call(storage_, std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*call)(void* storage, Args&&... args);
        void (*move)(void* to, void* from);  // and destroys the moved-from object
        void (*destroy)(void* storage);
    };
    template <class D>
    static constexpr Ops kOps = {
        [](void* storage, Args&&... args) -> R {
            if constexpr (std::is_void_v<R>) {
                (*static_cast<D*>(storage))(std::forward<Args>(args)...);
            } else {
                return (*static_cast<D*>(storage))(std::forward<Args>(args)...);
            }
        },
        [](void* to, void* from) {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        },
        [](void* storage) { static_cast<D*>(storage)->~D(); },
    };

    void reset() noexcept {
        if (ops_) ops_->destroy(storage_);
        ops_ = nullptr;
    }

    // The operations first: a call reads them and the start of the storage,
    // which then mostly share a cache line.
    const Ops* ops_ = nullptr;
    // Mutable like a standard function object's target: a call through a
    // const holder may change what the function object captured.
    alignas(std::max_align_t) mutable unsigned char storage_[Capacity];
};

}  // namespace platform::os

#pragma once
// InlineFunction<R(Args...), Capacity>: a move-only callable wrapper that keeps callables of
// up to `Capacity` bytes inside itself, so storing a small lambda never touches the heap
// (std::function only does that for 16 bytes or less). Larger callables, and ones that
// cannot be moved without throwing, are kept on the heap as std::function would. For pooled
// per-frame records such as running tweens, whose callbacks are made in steady play.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace fc {

namespace detail {
template <class D>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};
}  // namespace detail

template <class Signature, std::size_t Capacity = 64>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() noexcept = default;
  InlineFunction(std::nullptr_t) noexcept {}
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& f) {  // NOLINT: converts from lambdas like std::function does
    // An empty std::function or a null function pointer makes an empty InlineFunction.
    if constexpr (kNullable<D>)
      if (!f) return;
    emplace<D>(std::forward<F>(f));
  }
  InlineFunction(InlineFunction&& other) noexcept { takeFrom(other); }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      reset();
      takeFrom(other);
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { reset(); }

  explicit operator bool() const noexcept { return invoke_ != nullptr; }
  R operator()(Args... args) const { return invoke_(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...); }

  void reset() noexcept {
    if (manage_) manage_(Op::Destroy, storage_, nullptr);
    invoke_ = nullptr;
    manage_ = nullptr;
  }

 private:
  enum class Op { Relocate, Destroy };
  template <class D>
  static constexpr bool kNullable = detail::IsStdFunction<D>::value || std::is_pointer_v<D>;
  template <class D>
  static constexpr bool kFits = sizeof(D) <= Capacity && alignof(D) <= alignof(std::max_align_t) &&
                                std::is_nothrow_move_constructible_v<D>;

  template <class D, class F>
  void emplace(F&& f) {
    if constexpr (kFits<D>) {
      ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
      invoke_ = [](void* s, Args&&... a) -> R { return (*static_cast<D*>(s))(std::forward<Args>(a)...); };
      manage_ = [](Op op, void* s, void* to) noexcept {
        D* from = static_cast<D*>(s);
        if (op == Op::Relocate) ::new (to) D(std::move(*from));
        from->~D();
      };
    } else {
      D* held = new D(std::forward<F>(f));
      ::new (static_cast<void*>(storage_)) D*(held);
      invoke_ = [](void* s, Args&&... a) -> R { return (**static_cast<D**>(s))(std::forward<Args>(a)...); };
      manage_ = [](Op op, void* s, void* to) noexcept {
        D** from = static_cast<D**>(s);
        if (op == Op::Relocate) ::new (to) D*(*from);
        else delete *from;
      };
    }
  }

  void takeFrom(InlineFunction& other) noexcept {
    if (!other.manage_) return;
    other.manage_(Op::Relocate, other.storage_, storage_);
    invoke_ = std::exchange(other.invoke_, nullptr);
    manage_ = std::exchange(other.manage_, nullptr);
  }

  alignas(std::max_align_t) unsigned char storage_[Capacity < sizeof(void*) ? sizeof(void*) : Capacity];
  R (*invoke_)(void*, Args&&...) = nullptr;
  void (*manage_)(Op, void*, void*) noexcept = nullptr;
};

}  // namespace fc

#pragma once

#include <memory>
#include <stdexcept>

namespace peelora {

// A weak handle to a GameObject or a Component. It reads as empty once its target is destroyed
// (at once, not only when the memory goes), so code that outlives a scene checks it after every
// wait instead of holding a dangling pointer. Main thread only.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) {
      target_ = std::static_pointer_cast<T>(target->shared_from_this());
    }
  }
  Ref(T& target) : Ref(&target) {}

  // nullptr when the target is gone or destroyed.
  T* get() const {
    auto locked = target_.lock();
    if (!locked || locked->isDestroyed()) {
      return nullptr;
    }
    return locked.get();
  }
  explicit operator bool() const { return get() != nullptr; }
  // Throws std::logic_error on an empty handle, which a routine or action logs as its failure.
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }
  void reset() { target_.reset(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

 private:
  T* checked() const {
    T* p = get();
    if (!p) {
      throw std::logic_error("Ref to a destroyed or missing object");
    }
    return p;
  }

  std::weak_ptr<T> target_;
};

}  // namespace peelora

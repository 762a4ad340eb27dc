#pragma once

#include <memory>
#include <mutex>

namespace peelora {

// Holds the installed implementation of one service; makes a Fallback on first use when nothing
// was installed. The instance stays alive until replaced, also while a reference to it is in use
// on the thread that replaces it (replacing happens at start-up and in tests, not mid-call).
template <class Interface, class Fallback>
class ServiceSlot {
 public:
  Interface& get() {
    std::lock_guard lock(mutex_);
    if (!current_) {
      current_ = std::make_shared<Fallback>();
    }
    return *current_;
  }

  std::shared_ptr<Interface> shared() {
    get();
    std::lock_guard lock(mutex_);
    return current_;
  }

  void set(std::shared_ptr<Interface> next) {
    std::shared_ptr<Interface> old;
    std::lock_guard lock(mutex_);
    old.swap(current_);
    current_ = std::move(next);
    retired_ = std::move(old);
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<Interface> current_;
  // The previous instance lives one more replacement, so a caller still holding a reference
  // obtained just before set() does not touch freed memory.
  std::shared_ptr<Interface> retired_;
};

}  // namespace peelora

// Defines Interface::instance() and Interface::setInstance() over one ServiceSlot, in the
// service's .cpp (which includes the fallback's header).
#define PEELORA_DEFINE_SERVICE_SLOT(Interface, Fallback)                               \
  namespace {                                                                          \
  ::peelora::ServiceSlot<Interface, Fallback>& Interface##Slot() {                     \
    static ::peelora::ServiceSlot<Interface, Fallback> slot;                           \
    return slot;                                                                       \
  }                                                                                    \
  }                                                                                    \
  Interface& Interface::instance() { return Interface##Slot().get(); }                 \
  void Interface::setInstance(std::shared_ptr<Interface> service) { Interface##Slot().set(std::move(service)); }

#include "platform/services/MobileServices.hpp"

#include "platform/services/MemoryMobileServices.hpp"
#include "platform/services/ServiceSlot.hpp"

namespace peelora {

namespace {
ServiceSlot<MobileServices, MemoryMobileServices>& slot() {
  static ServiceSlot<MobileServices, MemoryMobileServices> s;
  return s;
}
}  // namespace

MobileServices& MobileServices::instance() { return slot().get(); }

void MobileServices::setInstance(std::shared_ptr<MobileServices> service) { slot().set(std::move(service)); }

}  // namespace peelora

#include "platform/services/DependencyCheck.hpp"

#include "platform/services/MemoryDependencyCheck.hpp"
#include "platform/services/ServiceSlot.hpp"

namespace peelora {

namespace {
ServiceSlot<DependencyCheck, MemoryDependencyCheck>& slot() {
  static ServiceSlot<DependencyCheck, MemoryDependencyCheck> s;
  return s;
}
}  // namespace

DependencyCheck& DependencyCheck::instance() { return slot().get(); }

void DependencyCheck::setInstance(std::shared_ptr<DependencyCheck> service) { slot().set(std::move(service)); }

std::string DependencyCheck::statusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableBackend:
      return "UnavailableBackend";
    case DependencyStatus::UnavailableDataFolder:
      return "UnavailableDataFolder";
    case DependencyStatus::UnavailableOther:
      break;
  }
  return "UnavailableOther";
}

}  // namespace peelora

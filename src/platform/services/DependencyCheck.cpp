/*
 * Gives each dependency status its fixed text name and defines the slot for the dependency check.
 */
#include "platform/services/DependencyCheck.hpp"

#include "platform/services/ServiceSlot.hpp"
#include "platform/services/memory/MemoryDependencyCheck.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(DependencyCheck, MemoryDependencyCheck)

std::string DependencyCheck::statusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableBackend:
      return "UnavailableBackend";
    case DependencyStatus::UnavailableDataFolder:
      return "UnavailableDataFolder";
    // Leaves the switch for the final return, which also covers a number outside the enum, so a
    // name always comes back.
    case DependencyStatus::UnavailableOther:
      break;
  }
  return "UnavailableOther";
}

}  // namespace peelora

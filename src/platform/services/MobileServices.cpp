/*
 * Defines the service slot behind the mobile services, pairing them with the in-memory
 * MemoryMobileServices.
 */
#include "platform/services/MobileServices.hpp"

#include "platform/services/ServiceSlot.hpp"
#include "platform/services/memory/MemoryMobileServices.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(MobileServices, MemoryMobileServices)

}  // namespace peelora

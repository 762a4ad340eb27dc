#include "platform/services/MobileServices.hpp"

#include "platform/services/MemoryMobileServices.hpp"
#include "platform/services/ServiceSlot.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(MobileServices, MemoryMobileServices)

}  // namespace peelora

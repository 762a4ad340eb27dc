#include "platform/services/RemoteConfigClient.hpp"

#include "platform/services/ServiceSlot.hpp"
#include "platform/services/memory/MemoryRemoteConfigClient.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(RemoteConfigClient, MemoryRemoteConfigClient)

}  // namespace peelora

#include "platform/services/RemoteConfigClient.hpp"

#include "platform/services/MemoryRemoteConfigClient.hpp"
#include "platform/services/ServiceSlot.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(RemoteConfigClient, MemoryRemoteConfigClient)

}  // namespace peelora

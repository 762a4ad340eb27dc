/*
 * Defines the remote config client's slot and offers shared(), whose pointer keeps the client
 * alive while someone holds it.
 */
#include "platform/services/RemoteConfigClient.hpp"

#include "platform/services/ServiceSlot.hpp"
#include "platform/services/memory/MemoryRemoteConfigClient.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(RemoteConfigClient, MemoryRemoteConfigClient)

std::shared_ptr<RemoteConfigClient> RemoteConfigClient::shared() { return RemoteConfigClientSlot().shared(); }

}  // namespace peelora

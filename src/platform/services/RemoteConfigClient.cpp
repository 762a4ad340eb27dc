#include "platform/services/RemoteConfigClient.hpp"

#include "platform/services/MemoryRemoteConfigClient.hpp"
#include "platform/services/ServiceSlot.hpp"

namespace peelora {

namespace {
ServiceSlot<RemoteConfigClient, MemoryRemoteConfigClient>& slot() {
  static ServiceSlot<RemoteConfigClient, MemoryRemoteConfigClient> s;
  return s;
}
}  // namespace

RemoteConfigClient& RemoteConfigClient::instance() { return slot().get(); }

void RemoteConfigClient::setInstance(std::shared_ptr<RemoteConfigClient> client) {
  slot().set(std::move(client));
}

}  // namespace peelora

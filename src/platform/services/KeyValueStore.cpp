#include "platform/services/KeyValueStore.hpp"

#include "platform/services/MemoryKeyValueStore.hpp"
#include "platform/services/ServiceSlot.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(KeyValueStore, MemoryKeyValueStore)

}  // namespace peelora

/*
 * Defines the service slot behind the key-value store, pairing it with the in-memory
 * MemoryKeyValueStore.
 */
#include "platform/services/KeyValueStore.hpp"

#include "platform/services/ServiceSlot.hpp"
#include "platform/services/memory/MemoryKeyValueStore.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(KeyValueStore, MemoryKeyValueStore)

}  // namespace peelora

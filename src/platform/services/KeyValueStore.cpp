#include "platform/services/KeyValueStore.hpp"

#include "platform/services/MemoryKeyValueStore.hpp"
#include "platform/services/ServiceSlot.hpp"

namespace peelora {

namespace {
ServiceSlot<KeyValueStore, MemoryKeyValueStore>& slot() {
  static ServiceSlot<KeyValueStore, MemoryKeyValueStore> s;
  return s;
}
}  // namespace

KeyValueStore& KeyValueStore::instance() { return slot().get(); }

void KeyValueStore::setInstance(std::shared_ptr<KeyValueStore> store) { slot().set(std::move(store)); }

}  // namespace peelora

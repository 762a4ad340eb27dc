/*
 * Defines the service slot behind the analytics client, pairing it with the in-memory
 * MemoryAnalyticsClient.
 */
#include "platform/services/AnalyticsClient.hpp"

#include "platform/services/ServiceSlot.hpp"
#include "platform/services/memory/MemoryAnalyticsClient.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(AnalyticsClient, MemoryAnalyticsClient)

}  // namespace peelora

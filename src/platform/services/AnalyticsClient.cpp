#include "platform/services/AnalyticsClient.hpp"

#include "platform/services/MemoryAnalyticsClient.hpp"
#include "platform/services/ServiceSlot.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(AnalyticsClient, MemoryAnalyticsClient)

}  // namespace peelora

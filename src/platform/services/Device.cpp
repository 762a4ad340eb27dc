/*
 * Converts Unix seconds to UTC calendar fields with std::chrono alone, using no time zone or
 * locale, and defines the device's service slot.
 */
#include "platform/services/Device.hpp"

#include <chrono>

#include "platform/services/ServiceSlot.hpp"
#include "platform/services/memory/MemoryDevice.hpp"

namespace peelora {

PEELORA_DEFINE_SERVICE_SLOT(Device, MemoryDevice)

UtcDateTime Device::dateFromUnixSeconds(int64_t unixSeconds) {
  using namespace std::chrono;
  const sys_seconds moment{seconds{unixSeconds}};
  // floor rounds towards the past, so the time of day is never negative: -1 gives 1969-12-31
  // 23:59:59. As another example, 90061 gives 1970-01-02 01:01:01, weekday 5.
  const sys_days day = floor<days>(moment);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> time{moment - day};
  UtcDateTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(time.hours().count());
  out.minute = static_cast<int>(time.minutes().count());
  out.second = static_cast<int>(time.seconds().count());
  out.weekday = static_cast<int>(weekday{day}.c_encoding());
  return out;
}

}  // namespace peelora

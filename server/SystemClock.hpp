/*
 * Lets code written against Clock run on real time.
 */
#pragma once

#include "server/Clock.hpp"

namespace peelora::server {

class SystemClock final : public Clock {
 public:
  int64_t nowMillis() const override;
};

}  // namespace peelora::server

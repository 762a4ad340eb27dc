/*
 * Carries five whole numbers from the backend, each 0 until filled, and the table by which they
 * turn into JSON and back.
 */
#pragma once

#include <cstdint>
#include <tuple>

#include "core/RecordField.hpp"

namespace peelora {

// Backend metadata; times are Unix seconds.
struct MetadataDto {
  int64_t challengeVersion = 0;
  int64_t dbTimestamp = 0;
  int64_t currentTimestamp = 0;
  int64_t lastWeeklyChallangeStart = 0;
  int64_t currentWeeklyChallange = 0;

  // A new member is read and written only once it has an entry here; the entries' order is the key
  // order in the JSON.
  static constexpr auto fields() {
    return std::tuple{
        RecordField<MetadataDto, int64_t>{"challengeVersion", &MetadataDto::challengeVersion},
        RecordField<MetadataDto, int64_t>{"dbTimestamp", &MetadataDto::dbTimestamp},
        RecordField<MetadataDto, int64_t>{"currentTimestamp", &MetadataDto::currentTimestamp},
        RecordField<MetadataDto, int64_t>{"lastWeeklyChallangeStart", &MetadataDto::lastWeeklyChallangeStart},
        RecordField<MetadataDto, int64_t>{"currentWeeklyChallange", &MetadataDto::currentWeeklyChallange}};
  }
};

}  // namespace peelora

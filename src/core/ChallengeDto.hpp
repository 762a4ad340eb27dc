#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/PictureDto.hpp"

namespace peelora {

// The daily challenge as the backend delivered it; built key by key by DailyChallengeDao, never
// read by the record serializer.
struct ChallengeDto {
  static constexpr const char* ALREADY_COMPLETED = "CHALLENGE-ALREADY-COMPLETED";

  std::optional<std::string> status;
  int64_t version;
  int64_t lastDailyChallangeStart;
  int64_t currentTimestamp;
  PictureList pictures;

  ChallengeDto(std::optional<std::string> status, int64_t version, int64_t lastDailyChallangeStart,
               int64_t currentTimestamp, PictureList pictures)
      : status(std::move(status)),
        version(version),
        lastDailyChallangeStart(lastDailyChallangeStart),
        currentTimestamp(currentTimestamp),
        pictures(std::move(pictures)) {}
};

using ChallengePtr = std::shared_ptr<const ChallengeDto>;

}  // namespace peelora

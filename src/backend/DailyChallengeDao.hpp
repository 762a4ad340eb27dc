#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/BackendCall.hpp"
#include "core/ChallengeDto.hpp"

namespace peelora {

// The day's challenge and reporting it as played. Callbacks run on the thread that completes the
// call.
class DailyChallengeDao {
 public:
  static void getChallengeDetails(std::function<void(ChallengePtr)> successCallback, ErrorCallback errorCallback);
  // Fire and forget: no callbacks, a failure ends silently.
  static void markChallengeCompleted(int64_t challengeVersion);

  // Strict conversions of the backend's dictionaries; they throw RecordFormatError.
  static ChallengePtr responseDictToDto(const nlohmann::json& responseData);
  static PictureList picturesListToDtos(const nlohmann::json& picturesList);
  static OptionPtr optionDictToDto(const nlohmann::json& optionDict);

  static std::string getUserId();
};

}  // namespace peelora

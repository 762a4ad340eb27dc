#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/BackendCall.hpp"
#include "core/PictureDto.hpp"

namespace peelora {

// One bundle of free-play pictures for the device cache. Callbacks run on the thread that
// completes the call.
class FreePlayBackendDao {
 public:
  static constexpr const char* ERROR_LINE = "Error while getting free play pictures: ";

  static void getNextPicuturesBundle(std::function<void(PictureList)> callback, ErrorCallback errorCallback);

  // Strict conversions of the backend's dictionaries; they throw RecordFormatError.
  static PictureList responseDictToDto(const nlohmann::json& responseData);
  static OptionPtr optionDictToDto(const nlohmann::json& optionDict);

  static std::string userId();
};

}  // namespace peelora

#include "backend/PointsDao.hpp"

#include "backend/BackendCall.hpp"
#include "core/RecordFormatError.hpp"
#include "core/RecordSerializer.hpp"
#include "engine/Log.hpp"

namespace peelora {

namespace {
constexpr const char* ADD_POINTS_FUNCTION = "addPointsToUser";
}  // namespace

void PointsDao::sendScore(int32_t scoreToSend, PointsSource pointsSource,
                          std::function<void(std::shared_ptr<const AddPointsResultDto>)> successCallback) {
  if (pointsSource == PointsSource::UNKNOWN) {
    return;
  }
  nlohmann::json arguments{{"userId", getUserId()},
                           {"pointsToAdd", scoreToSend},
                           {"pointsSource", toServerParamValue(pointsSource)}};
  // A refused score (the backend names the reason) or a failed call is logged, so that a game's
  // lost points can be traced; the player is not held up by it.
  BackendCall::guarded(
      ADD_POINTS_FUNCTION, std::move(arguments),
      "Score of " + std::to_string(scoreToSend) + " points not added: ",
      [successCallback = std::move(successCallback)](const nlohmann::json& result) {
        Log::info("Score send to the server " + result.dump());
        std::shared_ptr<const AddPointsResultDto> added;
        try {
          added = std::make_shared<const AddPointsResultDto>(RecordSerializer::fromTree<AddPointsResultDto>(result));
        } catch (const RecordFormatError&) {
          return;  // an unreadable reply ends the call silently
        }
        if (added->status == AddPointsResultDto::OK_ADDED || added->status == AddPointsResultDto::NOT_ALLOWED) {
          if (successCallback) {
            successCallback(added);
          }
        }
      },
      nullptr);
}

void PointsDao::sendScore(int32_t scoreToSend, PointsSource pointsSource) {
  sendScore(scoreToSend, pointsSource, [](std::shared_ptr<const AddPointsResultDto>) {});
}

std::string PointsDao::toServerParamValue(PointsSource pointsSource) {
  switch (pointsSource) {
    case PointsSource::GAME_FREE_PLAY:
      return "FREE-PLAY";
    case PointsSource::GAME_CHALLENGE:
      return "DAILY-CHALLENGE";
    default:
      return "UNKNOWN";
  }
}

std::string PointsDao::getUserId() { return BackendCall::userId(); }

}  // namespace peelora

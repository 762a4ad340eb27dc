/*
 * Fetches the daily challenge, converts the reply strictly into a ChallengeDto, and reports a
 * challenge as completed. The fetch goes through the guarded call, so a bad reply reaches the
 * caller's error callback just as a failed request does. The report goes through the unguarded one
 * and leaves only log lines behind.
 */
#include "backend/DailyChallengeDao.hpp"

#include "backend/PictureConversion.hpp"
#include "engine/Log.hpp"

namespace peelora {

namespace {
constexpr const char* PICTURES_FUNCTION = "dailyChallengePictures";
constexpr const char* MARK_DONE_FUNCTION = "markChallengeDone";
// No blank after the colon: the description follows at once.
constexpr const char* ERROR_LINE = "Error while getting pictures from Nimbora function dailyChallengePictures:";
}  // namespace

void DailyChallengeDao::getChallengeDetails(std::function<void(ChallengePtr)> successCallback,
                                            ErrorCallback errorCallback) {
  BackendCall::guarded(
      PICTURES_FUNCTION, nlohmann::json{{"userId", getUserId()}}, ERROR_LINE,
      [successCallback = std::move(successCallback)](const nlohmann::json& result) {
        // A conversion error thrown here skips the success callback, and the guard passes it to
        // errorCallback. The same holds for an exception from successCallback itself, so a caller
        // can see both callbacks run for one call.
        ChallengePtr challenge = responseDictToDto(result);
        Log::info("Loaded " + std::to_string(challenge->pictures.size()) + " daily challenge pictures");
        successCallback(challenge);
      },
      std::move(errorCallback));
}

// The version sent tells the backend which challenge was played; the reply is only logged, not
// checked.
void DailyChallengeDao::markChallengeCompleted(int64_t challengeVersion) {
  Log::info("About to mark challenge as completed");
  BackendCall::unguarded(MARK_DONE_FUNCTION,
                         nlohmann::json{{"userId", getUserId()}, {"challengeVersion", challengeVersion}},
                         [](const nlohmann::json& result) { Log::info("Challenge marked as done " + result.dump()); });
}

// All five keys must be present, and one bad value rejects the whole reply, so no partly filled
// challenge gets out. Only the status may be null; a version such as 12.0 is refused because it is
// not an integer.
ChallengePtr DailyChallengeDao::responseDictToDto(const nlohmann::json& responseData) {
  PictureConversion::requireObject(responseData, "daily challenge");
  auto status = PictureConversion::stringOrNull(responseData, "status");
  int64_t version = PictureConversion::int64(responseData, "challengeVersion");
  int64_t lastStarted = PictureConversion::int64(responseData, "lastStarted");
  int64_t currentTimestamp = PictureConversion::int64(responseData, "currentTimestamp");
  PictureList pictures = picturesListToDtos(PictureConversion::required(responseData, "pictures"));
  return std::make_shared<ChallengeDto>(std::move(status), version, lastStarted, currentTimestamp,
                                        std::move(pictures));
}

// Adds no checks of its own, so the rules for pictures are the same here as for free play.
PictureList DailyChallengeDao::picturesListToDtos(const nlohmann::json& picturesList) {
  return PictureConversion::picturesListToDtos(picturesList);
}

OptionPtr DailyChallengeDao::optionDictToDto(const nlohmann::json& optionDict) {
  return PictureConversion::optionDictToDto(optionDict);
}

std::string DailyChallengeDao::getUserId() { return BackendCall::userId(); }

}  // namespace peelora

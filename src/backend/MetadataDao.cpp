/*
 * Fetches the backend metadata and hands it on as one shared, read-only record.
 */
#include "backend/MetadataDao.hpp"

#include "core/RecordSerializer.hpp"
#include "engine/Log.hpp"

namespace peelora {

void MetadataDao::getMetadata(std::function<void(std::shared_ptr<const MetadataDto>)> callback,
                              ErrorCallback errorCallback) {
  // The call takes no arguments, hence std::nullopt for the data.
  BackendCall::guarded(
      getMetadataFunction, std::nullopt,
      std::string("Error while getting metadata from Nimbora function: ") + getMetadataFunction + ": ",
      [callback = std::move(callback)](const nlohmann::json& result) {
        // The record is complete before the callback sees it; an exception from the conversion or
        // the callback goes to errorCallback.
        auto metadata = std::make_shared<const MetadataDto>(RecordSerializer::fromTree<MetadataDto>(result));
        Log::info(std::string("Loaded metadata from function ") + getMetadataFunction);
        callback(metadata);
      },
      std::move(errorCallback));
}

}  // namespace peelora

#pragma once

#include <functional>
#include <memory>

#include "backend/BackendCall.hpp"
#include "core/MetadataDto.hpp"

namespace peelora {

// Backend metadata: the running weekly challenge, its start and the server's clock. Callbacks run
// on the thread that completes the call.
class MetadataDao {
 public:
  static constexpr const char* getMetadataFunction = "getDbMetadata";

  static void getMetadata(std::function<void(std::shared_ptr<const MetadataDto>)> callback,
                          ErrorCallback errorCallback);
};

}  // namespace peelora

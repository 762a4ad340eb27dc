/*
 * Looks up the account id of a device and turns a missing account into a NOT_FOUND refusal for the
 * caller.
 */
#include "server/functions/BackendContext.hpp"

#include "server/functions/FunctionError.hpp"

namespace peelora::server {

int64_t BackendContext::requireUser(const std::string& deviceId) const {
  auto userId = accounts.userId(deviceId);
  if (!userId) throw FunctionError::notFound("no account for this device id");
  return *userId;
}

}  // namespace peelora::server

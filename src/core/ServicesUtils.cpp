/*
 * Guards one shared app pointer with a mutex.
 */
#include "core/ServicesUtils.hpp"

#include <mutex>

namespace peelora {

namespace {
std::mutex appMutex;
std::shared_ptr<ServicesApp> appInstance;
}  // namespace

std::shared_ptr<ServicesApp> ServicesUtils::app() {
  std::lock_guard lock(appMutex);
  // The caller gets its own shared pointer, which keeps the app alive after a later setApp.
  return appInstance;
}

void ServicesUtils::setApp(std::shared_ptr<ServicesApp> app) {
  std::lock_guard lock(appMutex);
  appInstance = std::move(app);
}

}  // namespace peelora

#include "platform/net/FunctionsClient.hpp"

#include <map>
#include <mutex>
#include <thread>

namespace peelora {

namespace {

// Used while no factory is installed: fails every call on a short-lived thread, so that the
// callback still arrives off the caller's stack as the contract promises.
class UnconfiguredFunctionsClient : public FunctionsClient {
 public:
  // The thread is detached and may outlive this client, so it owns copies of all it uses. The
  // result callback is dropped, as no call here can succeed.
  void call(const std::string& name, std::optional<nlohmann::json>,
            std::function<void(const nlohmann::json&)>,
            std::function<void(const FunctionsFailure&)> onFailure) override {
    std::thread([name, onFailure = std::move(onFailure)] {
      if (onFailure) {
        onFailure(FunctionsFailure{"UNAVAILABLE", "No backend is configured",
                                   "UNAVAILABLE: No backend is configured (" + name + ")"});
      }
    }).detach();
  }
};

struct Registry {
  std::mutex mutex;
  std::function<std::shared_ptr<FunctionsClient>(const std::string&)> factory;
  std::map<std::string, std::shared_ptr<FunctionsClient>> instances;
};

// Built on first use, which makes it usable from other static initialisers whatever their order.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::shared_ptr<FunctionsClient> FunctionsClient::getInstance(const std::string& region) {
  Registry& r = registry();
  // Held while the factory runs, so two threads cannot make two clients for one region. The
  // factory must not call getInstance or setFactory itself: the mutex is not recursive.
  std::lock_guard lock(r.mutex);
  auto found = r.instances.find(region);
  if (found != r.instances.end()) {
    return found->second;
  }
  std::shared_ptr<FunctionsClient> made = r.factory ? r.factory(region) : nullptr;
  // Also covers a factory that returns null. The failing client is stored like any other and stays
  // until the next setFactory.
  if (!made) {
    made = std::make_shared<UnconfiguredFunctionsClient>();
  }
  r.instances[region] = made;
  return made;
}

void FunctionsClient::setFactory(
    std::function<std::shared_ptr<FunctionsClient>(const std::string&)> factory) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.factory = std::move(factory);
  // Drops only the registry's share: a client someone still holds lives on and keeps its old
  // behaviour.
  r.instances.clear();
}

}  // namespace peelora

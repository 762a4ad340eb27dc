#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/Config.hpp"
#include "platform/services/memory/MemoryRemoteConfigClient.hpp"

namespace peelora::test {

// A fresh in-memory remote config client; serve() makes the service answer with `values` and
// fetches them the way the main menu does.
class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    remote = std::make_shared<MemoryRemoteConfigClient>();
    RemoteConfigClient::setInstance(remote);
  }

  void serve(std::map<std::string, std::string> values) {
    remote->setServiceValues(std::move(values));
    remote->advanceClock(std::chrono::hours(1));
    Config::refreshRemoveValues();
  }

  std::shared_ptr<MemoryRemoteConfigClient> remote;
};

}  // namespace peelora::test

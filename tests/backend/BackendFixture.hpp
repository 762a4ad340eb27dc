/*
 * Gives backend tests a scripted client, an in-memory device and store, and small builders for the
 * data they exchange. The factory, device, store and dispatcher are reached through static access,
 * so SetUp installs fresh ones or clears them before each test, and TearDown removes the factory
 * and any queued work. Tests script a reply, make a call and use complete to answer it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Dispatcher.hpp"
#include "engine/Log.hpp"
#include "platform/net/ScriptedFunctionsClient.hpp"
#include "platform/services/memory/MemoryDevice.hpp"
#include "platform/services/memory/MemoryKeyValueStore.hpp"

namespace peelora::test {

// Scripted functions client for every region (the regions asked for are kept), a device with a
// fixed id, an empty key-value store, a clear dispatcher and a log capture.
class BackendFixture : public ::testing::Test {
 protected:
  static constexpr const char* DEVICE_ID = "3f2c9a1e-0000-4000-8000-00000000abcd";

  void SetUp() override {
    functions = std::make_shared<ScriptedFunctionsClient>();
    FunctionsClient::setFactory([this](const std::string& region) {
      regions.push_back(region);
      // Every region gets the same client, so a test finds all calls in one place and reads the
      // region from the list.
      return functions;
    });
    device = std::make_shared<MemoryDevice>();
    device->setDeviceId(DEVICE_ID);
    Device::setInstance(device);
    store = std::make_shared<MemoryKeyValueStore>();
    KeyValueStore::setInstance(store);
    // The dispatcher is shared by the whole process; work left by an earlier test would otherwise
    // run in this one.
    Dispatcher::instance().clear();
    Log::capture();
  }

  void TearDown() override {
    // The factory captures this, so it must not stay installed once the fixture is gone.
    FunctionsClient::setFactory(nullptr);
    // Queued callbacks may refer to locals of the finished test.
    Dispatcher::instance().clear();
  }

  size_t complete() { return functions->completePending(); }

  std::vector<std::string> errorLines() const {
    std::vector<std::string> lines;
    for (const LogLine& line : Log::capturedLines()) {
      // Keeps error lines alone, in the order they were logged.
      if (line.level == LogLevel::Error) {
        lines.push_back(line.text);
      }
    }
    return lines;
  }

  static nlohmann::json option(const char* name, bool correct) { return {{"name", name}, {"correct", correct}}; }

  static nlohmann::json picture(int n, bool withScaledFlag = true) {
    nlohmann::json p = {{"category", "Animals"},
                        {"url", "http://127.0.0.1/pictures/" + std::to_string(n) + ".png"},
                        {"option1", option("Fox", true)},
                        {"option2", option("Wolf", false)},
                        {"option3", option("Cat", false)},
                        {"option4", option("Dog", false)}};
    if (withScaledFlag) {
      // Even numbers are scaled: 4 gives true and 3 gives false. Without the flag the key is
      // absent, which lets a test cover entries that lack it.
      p["shouldBeScaled"] = n % 2 == 0;
    }
    return p;
  }

  static FunctionsFailure unavailable() {
    // The description joins the status and a message, so tests can look for either in a log line.
    return FunctionsFailure{"UNAVAILABLE", "backend down", "UNAVAILABLE: backend down"};
  }

  std::shared_ptr<ScriptedFunctionsClient> functions;
  std::shared_ptr<MemoryDevice> device;
  std::shared_ptr<MemoryKeyValueStore> store;
  std::vector<std::string> regions;
};

}  // namespace peelora::test

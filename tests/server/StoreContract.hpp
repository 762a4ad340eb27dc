#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>

#include "server/store/Store.hpp"

namespace peelora::server::testing {

// What the store contract suite needs of a store implementation: an empty store of its own, and
// the same data opened again as a fresh Store object (the restart of a server).
class StoreHarness {
 public:
  virtual ~StoreHarness() = default;
  // The first call gives an empty store; later calls open the same data again.
  virtual std::unique_ptr<Store> open() = 0;
  // With no store open: runs SQL of the test on the data, and sets its schema version (to stand
  // for data an older server left).
  virtual void execute(const std::string& sql) = 0;
  virtual void setSchemaVersion(int version) = 0;
};

struct StoreHarnessMaker {
  std::string name;  // a test-name-safe label, e.g. "Sqlite"
  std::function<std::unique_ptr<StoreHarness>()> make;
};

// Test listings show the store's label instead of the maker's bytes.
inline void PrintTo(const StoreHarnessMaker& maker, std::ostream* out) { *out << maker.name; }

// Instantiate for a store with, for example:
//   INSTANTIATE_TEST_SUITE_P(Postgres, StoreContractTest,
//       ::testing::Values(StoreHarnessMaker{"Postgres", [] { return makePostgresHarness(); }}),
//       StoreContractTest::label);
// and link the test with the OBJECT library peelora_store_contract.
class StoreContractTest : public ::testing::TestWithParam<StoreHarnessMaker> {
 public:
  static std::string label(const ::testing::TestParamInfo<StoreHarnessMaker>& info) { return info.param.name; }

 protected:
  void SetUp() override {
    harness_ = GetParam().make();
    if (!harness_) GTEST_SKIP() << "store not available";
    store_ = harness_->open();
  }
  void TearDown() override {
    store_.reset();
    harness_.reset();
  }
  // Closes the store and opens the same data again.
  void close() { store_.reset(); }
  void reopen() {
    store_.reset();
    store_ = harness_->open();
  }
  Store& store() { return *store_; }
  // Creates an account and returns its id.
  int64_t newUser(const std::string& deviceId, const std::string& username);

  std::unique_ptr<StoreHarness> harness_;
  std::unique_ptr<Store> store_;
};

}  // namespace peelora::server::testing

#include "tests/server/ServerContractTest.hpp"

namespace peelora::server::testing {

// The same contract over both stores; the PostgreSQL run is skipped unless
// PEELORA_TEST_POSTGRES_URL names a database.
INSTANTIATE_TEST_SUITE_P(Stores, ServerContractTest, ::testing::Values("Sqlite", "Postgres"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace peelora::server::testing

#pragma once

#include <memory>
#include <string>

namespace peelora::server::testing {

// A schema of its own in the database named by PEELORA_TEST_POSTGRES_URL (tools/with-postgres.sh
// sets it), so tests running at the same time never see each other's rows. url() reaches the
// schema through libpq's "options" key (search_path); the schema is dropped with everything in
// it when this object goes.
class PostgresTestSchema {
 public:
  // The address from the environment, or empty when it is unset.
  static std::string serverUrl();
  static constexpr const char* SKIP_MESSAGE =
      "PEELORA_TEST_POSTGRES_URL is not set; run the tests through tools/with-postgres.sh to test the PostgreSQL store";

  // nullptr when PEELORA_TEST_POSTGRES_URL is unset, unless PEELORA_TEST_REQUIRE_POSTGRES is set
  // (tools/test.sh does): then it throws, so a run without a server fails instead of skipping.
  static std::unique_ptr<PostgresTestSchema> create();
  ~PostgresTestSchema();
  PostgresTestSchema(const PostgresTestSchema&) = delete;
  PostgresTestSchema& operator=(const PostgresTestSchema&) = delete;

  const std::string& name() const { return name_; }
  // The address that puts this schema first on the search path.
  const std::string& url() const { return url_; }
  // Runs SQL of the test itself (no parameters) in this schema.
  void exec(const std::string& sql) const;

 private:
  PostgresTestSchema(std::string serverUrl, std::string name);

  std::string serverUrl_;
  std::string name_;
  std::string url_;
};

}  // namespace peelora::server::testing

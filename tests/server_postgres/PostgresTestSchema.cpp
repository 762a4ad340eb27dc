/*
 * Gives a test a schema of its own under a random name and removes it afterwards. create() makes
 * the schema over the plain server address, and only then builds the object, which derives a
 * second address whose search path is that schema. exec() connects through the second address, the
 * destructor through the plain one, each on a short connection of its own.
 */
#include "tests/server_postgres/PostgresTestSchema.hpp"

#include <cstdlib>
#include <random>
#include <stdexcept>

#include <pqxx/pqxx>

namespace peelora::server::testing {

std::string PostgresTestSchema::serverUrl() {
  const char* url = std::getenv("PEELORA_TEST_POSTGRES_URL");
  return url ? std::string(url) : std::string();
}

std::unique_ptr<PostgresTestSchema> PostgresTestSchema::create() {
  std::string server = serverUrl();
  if (server.empty()) {
    if (std::getenv("PEELORA_TEST_REQUIRE_POSTGRES") != nullptr) {
      throw std::runtime_error("PEELORA_TEST_REQUIRE_POSTGRES is set but PEELORA_TEST_POSTGRES_URL is not");
    }
    return nullptr;
  }
  std::random_device random;
  // Lowercase letters, digits and underscores only, so the name also fits into url_ without
  // escaping.
  std::string name = "peelora_test_" + std::to_string(random()) + "_" + std::to_string(random());
  pqxx::connection connection(server);
  pqxx::nontransaction tx(connection);
  tx.exec("CREATE SCHEMA " + tx.quote_name(name));
  return std::unique_ptr<PostgresTestSchema>(new PostgresTestSchema(server, name));
}

PostgresTestSchema::PostgresTestSchema(std::string serverUrl, std::string name)
    : serverUrl_(std::move(serverUrl)), name_(std::move(name)) {
  // %3D is an escaped "=" inside the option's value. An address without "?" gains
  // "?options=-csearch_path%3Dpeelora_test_1_2"; one that already has parameters gains the same
  // after "&".
  url_ = serverUrl_ + (serverUrl_.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + name_;
}

PostgresTestSchema::~PostgresTestSchema() {
  try {
    pqxx::connection connection(serverUrl_);
    pqxx::nontransaction tx(connection);
    tx.exec("DROP SCHEMA " + tx.quote_name(name_) + " CASCADE");
  } catch (const std::exception&) {
    // A schema left behind only costs space in a throwaway cluster.
  }
}

void PostgresTestSchema::exec(const std::string& sql) const {
  pqxx::connection connection(url_);
  pqxx::nontransaction tx(connection);
  tx.exec(sql);
}

}  // namespace peelora::server::testing

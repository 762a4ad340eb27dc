/*
 * Carries out one operator command against the store and turns its outcome into an exit code: 0
 * when it went through, 2 when the input is refused, 1 when an exception ended it. run picks the
 * handler from the parsed command line, and each handler opens the store for itself from the
 * line's database setting, so the handlers share no state. Operands are read with at(), so a
 * missing one throws and is reported by run.
 */
#include "server/commands/Commands.hpp"

#include <exception>
#include <nlohmann/json.hpp>

#include "server/OperatorText.hpp"
#include "server/SystemClock.hpp"
#include "server/catalogue/CatalogueImporter.hpp"
#include "server/domain/ConfigEdit.hpp"
#include "server/domain/ConfigKeys.hpp"
#include "server/store/StoreFactory.hpp"

namespace peelora::server {

// Results go to out and refusals to err, so a script can read the one without the other.
int Commands::run(const CommandLine& line, std::ostream& out, std::ostream& err) {
  try {
    switch (line.command) {
      case CommandLine::Command::IMPORT_CATALOGUE:
        return importCatalogue(line, out);
      case CommandLine::Command::CONFIG_SET:
        return configSet(line, out, err);
      case CommandLine::Command::CONFIG_UNSET:
        return configUnset(line, out, err);
      case CommandLine::Command::CONFIG_LIST:
        return configList(line, out);
      case CommandLine::Command::STATS:
        return stats(line, out);
      // A command without a handler here is answered with the usage text and counts as refused
      // input.
      default:
        err << CommandLine::usage();
        return 2;
    }
  } catch (const std::exception& error) {
    err << "peelora-server: " << error.what() << "\n";
    return 1;
  }
}

int Commands::importCatalogue(const CommandLine& line, std::ostream& out) {
  // The manifest is loaded before the store is opened, so a load that throws leaves the database
  // untouched.
  CatalogueManifest manifest = CatalogueManifest::load(line.operands.at(0));
  auto store = openStore(line.settings.database);
  auto counts = CatalogueImporter::import(*store, manifest, SystemClock().nowMillis());
  out << "imported " << manifest.pictures().size() << " pictures: " << counts.describe() << "\n";
  return 0;
}

int Commands::configSet(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string& key = line.operands.at(0);
  const std::string& value = line.operands.at(1);
  // This check needs no store, so a refused key or value returns before the database is opened.
  if (auto problem = ConfigKeys::check(key, value)) {
    err << "peelora-server: " << OperatorText::escaped(*problem) << "\n";
    return 2;
  }
  auto store = openStore(line.settings.database);
  // The second check is handed the open store and must pass before setConfigValue is reached.
  if (auto problem = ConfigEdit::problem(*store, key, value)) {
    err << "peelora-server: " << OperatorText::escaped(*problem) << "\n";
    return 2;
  }
  store->setConfigValue(key, value, SystemClock().nowMillis());
  out << key << " = " << value << "\n";
  return 0;
}

int Commands::configUnset(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string& key = line.operands.at(0);
  if (ConfigKeys::find(key) == nullptr) {
    err << "peelora-server: unknown configuration key \"" << key << "\"\n";
    return 2;
  }
  // Removing a known key that has no value is no failure: it prints "was not set" and still exits
  // with 0.
  bool removed = openStore(line.settings.database)->unsetConfigValue(key, SystemClock().nowMillis());
  out << key << (removed ? " unset" : " was not set") << "\n";
  return 0;
}

int Commands::configList(const CommandLine& line, std::ostream& out) {
  auto values = openStore(line.settings.database)->configValues();
  // The loop walks the known keys and not the stored ones, so a stored value under an unknown key
  // is not printed.
  for (const ConfigKeys::Key& key : ConfigKeys::all()) {
    auto found = values.find(key.name);
    if (found != values.end()) {
      out << key.name << " = " << OperatorText::escaped(found->second) << "\n";
    } else {
      // A default of 5 is printed as "5" in quotes, an empty one as the game's own, without
      // quotes.
      const std::string fallback = key.defaultValue.empty() ? "the game's own" : "\"" + key.defaultValue + "\"";
      out << key.name << " (not set; default " << fallback << ")\n";
    }
  }
  return 0;
}

int Commands::stats(const CommandLine& line, std::ostream& out) {
  auto store = openStore(line.settings.database);
  out << "players: " << store->userCount() << "\n";
  out << "analytics events by name:\n";
  auto counts = store->analyticsEventCounts();
  if (counts.empty()) out << "  (none)\n";
  for (const auto& [name, count] : counts) out << "  " << OperatorText::escaped(name) << ": " << count << "\n";
  out << "recent crash reports:\n";
  auto reports = store->recentCrashReports(20);
  if (reports.empty()) out << "  (none)\n";
  for (const CrashReportRecord& report : reports) {
    // The game names the exception's type beside the message; older reports may lack it.
    nlohmann::json details = nlohmann::json::parse(report.detailsJson, nullptr, false);
    std::string type;
    // With exceptions off, malformed text parses to a discarded value, which is no object, so the
    // type stays empty. The object test has to come first, as the later ones look inside.
    if (details.is_object() && details.contains("exceptionType") && details["exceptionType"].is_string()) {
      type = " " + details["exceptionType"].get<std::string>();
    }
    // The time is cut to whole seconds: 1999 ms prints as [1]. The type brings its own leading
    // space, so kind "crash" and type "IOException" give "crash IOException".
    out << "  [" << report.receivedAtMillis / 1000 << "] " << OperatorText::escaped(report.kind + type) << ": "
        << OperatorText::escaped(report.message) << "\n";
  }
  return 0;
}

}  // namespace peelora::server

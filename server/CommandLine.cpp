/*
 * Turns the program's arguments, environment variables and settings file into one CommandLine, or
 * throws std::invalid_argument. describe() declares the options and commands to CLI11 and binds
 * them to the result or to Bindings. parse() puts the environment's values before the real
 * arguments, lets CLI11 fill the targets, refuses leftovers, and then picks the command and
 * converts what needs more than CLI11's checks. The same description yields the help text, so the
 * two cannot drift apart.
 */
#include "server/CommandLine.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "program/UnplacedArgument.hpp"

namespace peelora::server {

namespace {

constexpr const char* CONFIG_USAGE = "usage: peelora-server config set KEY VALUE | config unset KEY | config list";

// What CLI11 fills in before the settings are checked and converted.
struct Bindings {
  std::string listen;
  int64_t topListTtlMs = -1;  // not given: the store's default
  std::string manifest;
  std::string key;
  std::string value;
  // These point to commands owned by the CLI::App that describe() filled, so they are valid only
  // as long as that app lives.
  CLI::App* importCatalogue = nullptr;
  CLI::App* config = nullptr;
  CLI::App* configSet = nullptr;
  CLI::App* configUnset = nullptr;
  CLI::App* configList = nullptr;
  CLI::App* stats = nullptr;
  CLI::App* help = nullptr;
};

// "HOST:PORT", "[V6]:PORT" or ":PORT".
void listen(const std::string& text, HttpServerSettings& http) {
  // The last colon separates the port, so those inside an IPv6 address stay with the host:
  // "[::1]:8787" gives the host "::1" and port 8787.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) throw std::invalid_argument("--listen takes HOST:PORT");
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string port = text.substr(colon + 1);
  unsigned value = 0;
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // from_chars takes neither blanks nor a sign and stops at the first other character, so the end
  // must be reached as well: "80a" stops at the 'a' and is refused, and 70000 fails the range.
  if (port.empty() || error != std::errc() || end != port.data() + port.size() || value > 65535) {
    throw std::invalid_argument("--listen takes HOST:PORT with a port from 0 to 65535");
  }
  // An empty host, as in ":8787", binds all IPv4 interfaces.
  http.host = host.empty() ? "0.0.0.0" : host;
  http.port = static_cast<unsigned short>(value);
}

// A region is one path segment: lower-case letters, digits and '-'.
const CLI::Validator regionName(
    [](std::string& text) {
      const bool fine = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos;
      // For CLI11 an empty result means the value is accepted; other text is the error message.
      return fine ? std::string() : "a region is lower-case letters, digits and '-', not '" + text + "'";
    },
    "");

// The variable that can set an option: "--public-url" -> PEELORA_SERVER_PUBLIC_URL.
std::string environmentName(const std::string& flag) {
  // Drops the two leading dashes, so the flag must be given in its long form.
  std::string name = "PEELORA_SERVER_" + flag.substr(2);
  std::replace(name.begin(), name.end(), '-', '_');
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name;
}

// Binds an option to a target that CLI11 writes while parsing, so the target must outlive the
// parse. The recorded variable name is also what withEnvironment() looks for.
template <typename T>
CLI::Option* setting(CLI::App& app, const std::string& flag, T& target, const std::string& help) {
  return app.add_option(flag, target, help)->envname(environmentName(flag));
}

// CLI11 ranks the file above the environment; handing the environment's values over as the first
// flags puts them between the file (only read for options not given) and the real flags (the last
// one wins).
std::vector<std::string> withEnvironment(const CLI::App& app, const std::vector<std::string>& arguments) {
  std::vector<std::string> all;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_envname().empty()) continue;
    if (const char* value = std::getenv(option->get_envname().c_str()); value != nullptr) {
      // Name and value go into one argument, so that a value beginning with '-' is not taken for
      // another option. It also suits the flag --access-log, which takes a value only in this
      // form.
      all.push_back(option->get_name(false, true) + "=" + value);
    }
  }
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

void describe(CLI::App& app, CommandLine& line, Bindings& b) {
  ServerSettings& s = line.settings;
  // These defaults reach only options added afterwards, so they come first. TakeLast allows an
  // option to be repeated, which happens whenever both the environment and a real flag set it.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_config("--config", "", "settings file of \"name = value\" lines")->type_name("FILE");
  app.add_flag_callback("--version", [&line] { line.command = CommandLine::Command::VERSION; },
                        "print the version and exit");
  setting(app, "--listen", b.listen, "address to bind (default 127.0.0.1:8787; port 0 picks one)")
      ->type_name("HOST:PORT");
  setting(app, "--db", s.database, "the store: sqlite:PATH or postgresql://... (default: SQLite in the state folder)")->type_name("URL");
  setting(app, "--public-url", s.publicUrl, "base of the picture addresses handed out")->type_name("URL");
  setting(app, "--admin-secret-file", line.adminSecretFile, "file whose first line is the administration secret")
      ->type_name("FILE");
  setting(app, "--catalogue", s.catalogueManifest, "bundled catalogue to import at start and serve")
      ->type_name("MANIFEST");
  setting(app, "--web-root", s.webRoot, "the browser build's folder, served at /play/")->type_name("DIR");
  setting(app, "--threads", s.http.threads, "HTTP threads")->type_name("N")->check(CLI::Range(1, 1024));
  setting(app, "--workers", s.workerThreads, "threads that wait for writes to be committed")->type_name("N")
      ->check(CLI::Range(1, 4096));
  setting(app, "--max-connections", s.http.maxConnections, "open connections at most; the longest idle makes room")
      ->type_name("N")
      ->check(CLI::Range(1, 10000000));
  setting(app, "--top-list-ttl-ms", b.topListTtlMs,
          "longest time other server processes' writes take to show in the top lists (SQLite 0: none; PostgreSQL 1000)")
      ->type_name("MS")
      ->check(CLI::Range(0, 3600000));
  setting(app, "--region", s.region, "path segment of the callable functions: POST /REGION/FUNCTION")
      ->type_name("NAME")
      ->check(regionName);
  setting(app, "--log-level", line.logLevel, "lowest level logged: debug, info, warning or error")
      ->type_name("LEVEL")
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
  setting(app, "--log-format", line.logFormat, "text lines, or one JSON object a line for log collectors")
      ->type_name("text|json")
      ->check(CLI::IsMember({"text", "json"}));
  setting(app, "--log-file", line.logFile, "append the log to FILE instead of stderr; SIGHUP reopens it")
      ->type_name("FILE");
  // A flag rather than a setting(), which would demand a value after it; the variable's name is
  // therefore attached by hand.
  app.add_flag("--access-log", line.accessLog, "log every request: method, route, status, time taken")
      ->envname(environmentName("--access-log"));
  setting(app, "--sqlite-readers", s.sqliteReaders, "read connections of a SQLite store (default one per processor)")
      ->type_name("N")
      ->check(CLI::Range(1, 1024));
  app.footer("The administration secret can also come from the environment variable PEELORA_ADMIN_SECRET.");

  // Options may also follow the command: they fall through to the program.
  app.fallthrough();
  // CLI11 collects arguments it cannot place instead of failing, and refuseUnplaced() then words
  // the error. Unknown names in the settings file remain an error of the parse.
  app.allow_extras();
  app.allow_config_extras(CLI::config_extras_mode::error);
  b.importCatalogue = app.add_subcommand("import-catalogue", "add and update the bundled pictures of a manifest");
  b.importCatalogue->add_option("MANIFEST", b.manifest, "catalogue.json")->required();
  b.config = app.add_subcommand("config", "the remote configuration: set KEY VALUE | unset KEY | list");
  b.configSet = b.config->add_subcommand("set", "set a key");
  b.configSet->add_option("KEY", b.key)->required();
  b.configSet->add_option("VALUE", b.value)->required();
  b.configUnset = b.config->add_subcommand("unset", "unset a key: the game's default applies again");
  b.configUnset->add_option("KEY", b.key)->required();
  b.configList = b.config->add_subcommand("list", "every key with its value or default");
  b.stats = app.add_subcommand("stats", "players, analytics event counts and the newest crash reports");
  b.help = app.add_subcommand("help", "print this help and exit");
  app.require_subcommand(0, 1);
  // A bare "config" passes the parse, so that readCommand() can answer it with the usage line for
  // its three forms.
  b.config->require_subcommand(0, 1);
}

// Looks at the leftovers of the program and its commands together. A plain word with no command
// recognised is reported as an unknown command; everything else gets the message of
// UnplacedArgument.
void refuseUnplaced(const CLI::App& app) {
  auto unplaced = program::UnplacedArgument::first(app.remaining(true));
  if (!unplaced) return;
  if (!unplaced->option && app.get_subcommands().empty()) {
    throw std::invalid_argument("unknown command '" + unplaced->text + "'");
  }
  throw std::invalid_argument(unplaced->message());
}

void readCommand(const Bindings& b, CommandLine& line) {
  using Command = CommandLine::Command;
  if (b.importCatalogue->parsed()) {
    line.command = Command::IMPORT_CATALOGUE;
    line.operands = {b.manifest};
  } else if (b.configSet->parsed()) {
    line.command = Command::CONFIG_SET;
    line.operands = {b.key, b.value};
  } else if (b.configUnset->parsed()) {
    line.command = Command::CONFIG_UNSET;
    line.operands = {b.key};
  } else if (b.configList->parsed()) {
    line.command = Command::CONFIG_LIST;
  } else if (b.config->parsed()) {
    throw std::invalid_argument(CONFIG_USAGE);
  } else if (b.stats->parsed()) {
    line.command = Command::STATS;
  } else if (b.help->parsed()) {
    line.command = Command::HELP;
  }
}

}  // namespace

// Tries STATE_DIRECTORY, then XDG_STATE_HOME, then HOME, and falls back to /tmp. It only works out
// the path and creates nothing.
std::string CommandLine::defaultStateFolder() {
  if (const char* state = std::getenv("STATE_DIRECTORY"); state != nullptr && *state != '\0') {
    const std::string folders = state;
    // The variable may list several folders separated by colons; "/a:/b" gives "/a", and without a
    // colon the whole text is used.
    return folders.substr(0, folders.find(':'));
  }
  // A relative path is ignored, as the XDG base directory rules ask.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/') {
    return std::string(xdg) + "/peelora-server";
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && *home != '\0' ? home : "/tmp") + "/.local/state/peelora-server";
}

std::string CommandLine::usage() {
  CommandLine line;
  Bindings bindings;
  CLI::App app("peelora-server: the game backend of Peelora", "peelora-server");
  describe(app, line, bindings);
  return app.help();
}

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
  CommandLine line;
  Bindings b;
  // Filled with the default address beforehand, so that listen() below gets a valid text also when
  // the option is not given.
  b.listen = line.settings.http.host + ":" + std::to_string(line.settings.http.port);
  const std::string defaultDatabase = "sqlite:" + defaultStateFolder() + "/peelora-server.db";
  line.settings.database = defaultDatabase;
  CLI::App app("peelora-server: the game backend of Peelora", "peelora-server");
  describe(app, line, b);
  const std::vector<std::string> all = withEnvironment(app, arguments);
  // This overload of CLI11's parse expects the arguments in reverse, as it takes them from the
  // back. In plain order the last-one-wins rule would favour the environment over the real flags.
  std::vector<std::string> reversed(all.rbegin(), all.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    line.command = Command::HELP;
    return line;
  } catch (const CLI::ParseError& failure) {
    throw std::invalid_argument(failure.what());
  }
  // The version flag's callback has already set the command during the parse; returning here skips
  // the checks on the rest of the line.
  if (line.command == Command::VERSION) return line;
  refuseUnplaced(app);
  readCommand(b, line);
  // stateFolder is set only when the default database is in use; with another --db it keeps its
  // initial value.
  if (line.settings.database == defaultDatabase) line.stateFolder = defaultStateFolder();
  listen(b.listen, line.settings.http);
  // Only -1, the mark for "not given", leaves the setting alone; 0 is a real choice and is passed
  // on.
  if (b.topListTtlMs >= 0) line.settings.topListTimeToLive = std::chrono::milliseconds(b.topListTtlMs);
  return line;
}

}  // namespace peelora::server

#include "server/CommandLine.hpp"

#include <charconv>
#include <stdexcept>

namespace peelora::server {

namespace {

int64_t number(const std::string& option, const std::string& text, int64_t low, int64_t high) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw std::invalid_argument(option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

// "HOST:PORT", "[V6]:PORT" or ":PORT".
void listen(const std::string& text, HttpServerSettings& http) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) throw std::invalid_argument("--listen takes HOST:PORT");
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  http.host = host.empty() ? "0.0.0.0" : host;
  http.port = static_cast<unsigned short>(number("--listen", text.substr(colon + 1), 0, 65535));
}

}  // namespace

const char* CommandLine::usage() {
  return "usage: peelora-server [--listen HOST:PORT] [--db sqlite:PATH | postgresql://...] [--public-url URL]\n"
         "                      [--admin-secret-file FILE] [--catalogue MANIFEST] [--threads N] [--workers N]\n"
         "                      [--top-list-ttl-ms N] [--max-connections N]\n"
         "       peelora-server [--db ...] import-catalogue MANIFEST\n"
         "       peelora-server [--db ...] config set KEY VALUE | config unset KEY | config list\n"
         "       peelora-server [--db ...] stats\n"
         "The administration secret can also come from the environment variable PEELORA_ADMIN_SECRET.\n";
}

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> words;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    if (option == "--help" || option == "-h") {
      line.command = Command::HELP;
      return line;
    }
    if (option.rfind("--", 0) != 0) {
      words.push_back(option);
      continue;
    }
    std::string value;
    if (size_t equals = option.find('='); equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    } else {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(option + " needs a value");
      value = arguments[++i];
    }
    if (option == "--listen") {
      listen(value, line.settings.http);
    } else if (option == "--db") {
      line.settings.database = value;
    } else if (option == "--public-url") {
      line.settings.publicUrl = value;
    } else if (option == "--admin-secret-file") {
      line.adminSecretFile = value;
    } else if (option == "--catalogue") {
      line.settings.catalogueManifest = value;
    } else if (option == "--threads") {
      line.settings.http.threads = static_cast<int>(number(option, value, 1, 1024));
    } else if (option == "--workers") {
      line.settings.workerThreads = static_cast<int>(number(option, value, 1, 4096));
    } else if (option == "--max-connections") {
      line.settings.http.maxConnections = static_cast<std::size_t>(number(option, value, 1, 10000000));
    } else if (option == "--top-list-ttl-ms") {
      line.settings.topListTimeToLive = std::chrono::milliseconds(number(option, value, 0, 3600000));
    } else {
      throw std::invalid_argument("unknown option " + option);
    }
  }
  if (words.empty()) return line;
  const std::string& command = words[0];
  auto expect = [&](size_t count, const char* form) {
    if (words.size() != count) throw std::invalid_argument(std::string("usage: peelora-server ") + form);
  };
  if (command == "help") {
    line.command = Command::HELP;
  } else if (command == "import-catalogue") {
    expect(2, "import-catalogue MANIFEST");
    line.command = Command::IMPORT_CATALOGUE;
  } else if (command == "stats") {
    expect(1, "stats");
    line.command = Command::STATS;
  } else if (command == "config" && words.size() >= 2 && words[1] == "set") {
    expect(4, "config set KEY VALUE");
    line.command = Command::CONFIG_SET;
  } else if (command == "config" && words.size() >= 2 && words[1] == "unset") {
    expect(3, "config unset KEY");
    line.command = Command::CONFIG_UNSET;
  } else if (command == "config" && words.size() >= 2 && words[1] == "list") {
    expect(2, "config list");
    line.command = Command::CONFIG_LIST;
  } else {
    throw std::invalid_argument("unknown command " + command);
  }
  size_t skip = (line.command == Command::CONFIG_SET || line.command == Command::CONFIG_UNSET ||
                 line.command == Command::CONFIG_LIST) ? 2 : 1;
  line.operands.assign(words.begin() + static_cast<std::ptrdiff_t>(skip), words.end());
  return line;
}

}  // namespace peelora::server

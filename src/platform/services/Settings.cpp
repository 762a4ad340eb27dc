#include "platform/services/Settings.hpp"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <functional>

extern char** environ;

namespace peelora {

namespace {

std::string trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) {
    return "";
  }
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::map<std::string, std::string> processEnvironment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) {
      env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
  }
  return env;
}

struct Field {
  const char* fileKey;
  const char* envName;
  const char* flag;
  // Checks and stores a value; returns an error text or "".
  std::function<std::string(Settings&, const std::string&)> apply;
};

std::string setBackend(Settings& s, const std::string& v) {
  if (!v.empty() && v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
    return "the backend address must start with http:// or https://";
  }
  s.backendUrl = v;
  while (!s.backendUrl.empty() && s.backendUrl.back() == '/') {
    s.backendUrl.pop_back();
  }
  return "";
}

std::string setRegion(Settings& s, const std::string& v) {
  if (v.empty() || v.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos) {
    return "the region must be lower-case letters, digits and '-'";
  }
  s.region = v;
  return "";
}

std::string setEea(Settings& s, const std::string& v) {
  if (v.empty()) {
    s.eeaOverride.reset();
    return "";
  }
  if (v != "0" && v != "1" && v != "2") {
    return "eea must be 0 (undetermined), 1 (in the EEA) or 2 (not in the EEA)";
  }
  s.eeaOverride = v[0] - '0';
  return "";
}

std::string setDataDir(Settings& s, const std::string& v) {
  s.dataDir = v;
  while (s.dataDir.size() > 1 && s.dataDir.back() == '/') {
    s.dataDir.pop_back();
  }
  return "";
}

const std::vector<Field>& fields() {
  static const std::vector<Field> all = {
      {"backend_url", "PEELORA_BACKEND_URL", "--backend-url", setBackend},
      {"region", "PEELORA_REGION", "--region", setRegion},
      {"eea", "PEELORA_EEA", "--eea", setEea},
      {"data_dir", "PEELORA_DATA_DIR", "--data-dir", setDataDir},
      {"admin_secret_file", "PEELORA_ADMIN_SECRET_FILE", "--admin-secret-file",
       [](Settings& s, const std::string& v) { s.adminSecretFile = v; return std::string(); }},
      {"catalogue", "PEELORA_CATALOGUE", "--catalogue",
       [](Settings& s, const std::string& v) { s.catalogueManifest = v; return std::string(); }},
  };
  return all;
}

// Takes "--name value" or "--name=value" out of args; returns the values in order.
bool takeFlag(std::vector<std::string>& args, const std::string& flag, std::vector<std::string>& values,
              std::string& error) {
  for (size_t i = 0; i < args.size();) {
    if (args[i] == flag) {
      if (i + 1 >= args.size()) {
        error = flag + " needs a value";
        return false;
      }
      values.push_back(args[i + 1]);
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    } else if (args[i].rfind(flag + "=", 0) == 0) {
      values.push_back(args[i].substr(flag.size() + 1));
      args.erase(args.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  return true;
}

bool readFile(const std::string& path, Settings& s, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    return true;  // no file: defaults
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') {
      continue;
    }
    const size_t eq = t.find('=');
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (eq == std::string::npos) {
      error = where + "expected key = value";
      return false;
    }
    const std::string key = trim(t.substr(0, eq));
    const std::string value = trim(t.substr(eq + 1));
    bool known = false;
    for (const Field& f : fields()) {
      if (key == f.fileKey) {
        known = true;
        if (std::string e = f.apply(s, value); !e.empty()) {
          error = where + e;
          return false;
        }
      }
    }
    if (!known) {
      error = where + "unknown setting \"" + key + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Settings> Settings::load(std::vector<std::string>& args, std::string& error) {
  return load(args, processEnvironment(), error);
}

std::optional<Settings> Settings::load(std::vector<std::string>& args,
                                       const std::map<std::string, std::string>& environment,
                                       std::string& error) {
  Settings s;
#ifdef PEELORA_DEFAULT_CATALOGUE
  s.catalogueManifest = PEELORA_DEFAULT_CATALOGUE;
#endif
  std::vector<std::string> configFlag;
  if (!takeFlag(args, "--config", configFlag, error)) {
    return std::nullopt;
  }
  if (!configFlag.empty()) {
    s.configFile = configFlag.back();
  } else if (auto e = environment.find("PEELORA_CONFIG"); e != environment.end() && !e->second.empty()) {
    s.configFile = e->second;
  } else {
    s.configFile = defaultConfigDir(environment) + "/peelora.conf";
  }
  if (!readFile(s.configFile, s, error)) {
    return std::nullopt;
  }
  for (const Field& f : fields()) {
    if (auto e = environment.find(f.envName); e != environment.end()) {
      if (std::string problem = f.apply(s, e->second); !problem.empty()) {
        error = std::string(f.envName) + ": " + problem;
        return std::nullopt;
      }
    }
  }
  for (const Field& f : fields()) {
    std::vector<std::string> values;
    if (!takeFlag(args, f.flag, values, error)) {
      return std::nullopt;
    }
    for (const std::string& v : values) {
      if (std::string problem = f.apply(s, v); !problem.empty()) {
        error = std::string(f.flag) + ": " + problem;
        return std::nullopt;
      }
    }
  }
  if (s.dataDir.empty()) {
    s.dataDir = defaultDataDir();
  }
  return s;
}

std::string Settings::defaultDataDir() {
  char* path = SDL_GetPrefPath("tollbeck", "peelora");
  if (!path) {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/share/tollbeck/peelora";
  }
  std::string dir = path;
  SDL_free(path);
  while (dir.size() > 1 && dir.back() == '/') {
    dir.pop_back();
  }
  return dir;
}

std::string Settings::defaultConfigDir(const std::map<std::string, std::string>& environment) {
  if (auto e = environment.find("XDG_CONFIG_HOME"); e != environment.end() && !e->second.empty()) {
    return e->second + "/peelora";
  }
  auto home = environment.find("HOME");
  return (home != environment.end() ? home->second : std::string(".")) + "/.config/peelora";
}

const char* Settings::usage() {
  return "  --backend-url URL        use this backend (default: start one inside the game)\n"
         "  --region NAME            functions region (default us-east4)\n"
         "  --eea 0|1|2              EEA answer: 0 undetermined, 1 in the EEA, 2 outside\n"
         "  --data-dir DIR           where the game keeps its data\n"
         "  --admin-secret-file FILE administration secret for the picture administration\n"
         "  --catalogue FILE         picture catalogue of the embedded backend\n"
         "  --config FILE            settings file (default ~/.config/peelora/peelora.conf)\n";
}

std::optional<std::string> Settings::readAdminSecret(std::string& error) const {
  if (adminSecretFile.empty()) {
    error = "No administration secret file is set";
    return std::nullopt;
  }
  std::ifstream in(adminSecretFile);
  std::string line;
  if (!in || !std::getline(in, line)) {
    error = "Cannot read the administration secret file " + adminSecretFile;
    return std::nullopt;
  }
  std::string secret = trim(line);
  if (secret.empty()) {
    error = "The administration secret file " + adminSecretFile + " is empty";
    return std::nullopt;
  }
  return secret;
}

}  // namespace peelora

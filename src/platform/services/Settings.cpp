/*
 * Builds the game's settings in layers and finds the default folders. One table ties each file
 * key, environment name and command-line flag to a function that checks and stores the value, so
 * the three layers share the same rules. load() applies the file, then the environment, then the
 * flags, each overwriting what came before, and stops at the first error.
 */
#include "platform/services/Settings.hpp"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "program/InstallLayout.hpp"

// POSIX leaves the declaration of this variable to the program.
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

struct Field {
  Settings::Flag flag;
  const char* envName;
  // Checks and stores a value; returns an error text or "".
  std::function<std::string(Settings&, const std::string&)> apply;
};

// An empty address is accepted and leaves backendUrl empty. The trailing slashes are dropped so
// that a path starting with '/' can be appended without doubling it.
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

// An empty value clears the answer of an earlier layer: an empty PEELORA_EEA undoes an eea line in
// the file.
std::string setEea(Settings& s, const std::string& v) {
  if (v.empty()) {
    s.eeaOverride.reset();
    return "";
  }
  if (v != "0" && v != "1" && v != "2") {
    return "eea must be 0 (undetermined), 1 (in the EEA) or 2 (not in the EEA)";
  }
  // The check above leaves a single character from '0' to '2', so the subtraction gives 0 to 2.
  s.eeaOverride = v[0] - '0';
  return "";
}

std::string setDataDir(Settings& s, const std::string& v) {
  s.dataDir = v;
  // Stops at one character so that the root folder "/" survives; "/data//" becomes "/data".
  while (s.dataDir.size() > 1 && s.dataDir.back() == '/') {
    s.dataDir.pop_back();
  }
  return "";
}

// Built once, on the first call. The order of the rows is the order in which load() applies them
// within a layer, and thus decides which of several errors is reported.
const std::vector<Field>& fields() {
  static const std::vector<Field> all = {
      {{"backend_url", "--backend-url", "URL", "use this backend (default: start one inside the game)"},
       "PEELORA_BACKEND_URL", setBackend},
      {{"region", "--region", "NAME", "functions region (default us-east4)"}, "PEELORA_REGION", setRegion},
      {{"eea", "--eea", "0|1|2", "EEA answer: 0 undetermined, 1 in the EEA, 2 outside"}, "PEELORA_EEA", setEea},
      {{"data_dir", "--data-dir", "DIR", "where the game keeps its data"}, "PEELORA_DATA_DIR", setDataDir},
      {{"admin_secret_file", "--admin-secret-file", "FILE", "administration secret for the picture administration"},
       "PEELORA_ADMIN_SECRET_FILE",
       [](Settings& s, const std::string& v) { s.adminSecretFile = v; return std::string(); }},
      {{"catalogue", "--catalogue", "FILE", "picture catalogue of the embedded backend"}, "PEELORA_CATALOGUE",
       [](Settings& s, const std::string& v) { s.catalogueManifest = v; return std::string(); }},
  };
  return all;
}

// On the first bad line this returns false with error set. Lines before it have already changed s,
// so the caller must discard s, as load() does.
bool readFile(const std::string& path, bool mustExist, Settings& s, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    if (mustExist) error = "cannot read the settings file " + path;
    return !mustExist;  // the default file may be missing: defaults
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') {
      continue;
    }
    // Only the first '=' splits the line, so a value may hold more of them: "a = b=c" gives the
    // key "a" and the value "b=c".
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
      if (key == f.flag.fileKey) {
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

const std::vector<Settings::Flag>& Settings::flags() {
  // Copied from fields(), so a setting added to that table is offered as a flag too.
  static const std::vector<Flag> all = [] {
    std::vector<Flag> list;
    for (const Field& f : fields()) list.push_back(f.flag);
    return list;
  }();
  return all;
}

std::map<std::string, std::string> Settings::processEnvironment() {
  std::map<std::string, std::string> env;
  // The array ends with a null pointer. Entries read NAME=value and are split at the first '=', as
  // the value may contain others.
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) {
      env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
  }
  return env;
}

std::optional<Settings> Settings::load(const std::optional<std::string>& configFlag,
                                       const std::map<std::string, std::string>& flagValues,
                                       const std::map<std::string, std::string>& environment,
                                       std::string& error) {
  Settings s;
  // Set before the layers are applied, so that any of them can replace it.
  s.catalogueManifest = defaultCatalogue();
  // Tells readFile() whether a missing file is an error; cleared only for the default path. An
  // empty PEELORA_CONFIG counts as not set.
  bool named = true;
  if (configFlag) {
    s.configFile = *configFlag;
  } else if (auto e = environment.find("PEELORA_CONFIG"); e != environment.end() && !e->second.empty()) {
    s.configFile = e->second;
  } else {
    s.configFile = defaultConfigDir(environment) + "/peelora.conf";
    named = false;
  }
  if (!readFile(s.configFile, named, s, error)) {
    return std::nullopt;
  }
  for (const Field& f : fields()) {
    // A variable that is present but empty is still applied: an empty PEELORA_REGION is an error,
    // while an empty PEELORA_DATA_DIR drops the folder named in the file.
    if (auto e = environment.find(f.envName); e != environment.end()) {
      if (std::string problem = f.apply(s, e->second); !problem.empty()) {
        error = std::string(f.envName) + ": " + problem;
        return std::nullopt;
      }
    }
  }
  for (const Field& f : fields()) {
    // The values are looked up by file key, but an error names the flag as it is typed on the
    // command line.
    if (auto v = flagValues.find(f.flag.fileKey); v != flagValues.end()) {
      if (std::string problem = f.apply(s, v->second); !problem.empty()) {
        error = std::string(f.flag.flag) + ": " + problem;
        return std::nullopt;
      }
    }
  }
  // Filled in last, so SDL is asked for its path, and makes that folder, only when no layer left a
  // data folder. An empty value from the last layer ends up here too.
  if (s.dataDir.empty()) {
    s.dataDir = defaultDataDir();
  }
  return s;
}

std::string Settings::defaultCatalogue() {
  const auto folder = program::InstallLayout::find("peelora", "catalogue");
  return ((folder ? *folder : program::InstallLayout::programFolder() / "catalogue") / "catalogue.json").string();
}

std::string Settings::defaultDataDir() {
  char* path = SDL_GetPrefPath("tollbeck", "peelora");
  // SDL returns null when it has no path to give; the folder is then worked out from HOME, or from
  // the current folder without it.
  if (!path) {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.local/share/tollbeck/peelora";
  }
  std::string dir = path;
  // SDL allocated the path, so it is copied first and then released with SDL's own function.
  SDL_free(path);
  while (dir.size() > 1 && dir.back() == '/') {
    dir.pop_back();
  }
  return dir;
}

std::string Settings::defaultConfigDir(const std::map<std::string, std::string>& environment) {
  // The variables come from the map handed in, not from getenv, so load() sees one consistent
  // environment. An empty XDG_CONFIG_HOME counts as not set.
  if (auto e = environment.find("XDG_CONFIG_HOME"); e != environment.end() && !e->second.empty()) {
    return e->second + "/peelora";
  }
  auto home = environment.find("HOME");
  return (home != environment.end() ? home->second : std::string(".")) + "/.config/peelora";
}

std::optional<std::string> Settings::readAdminSecret(std::string& error) const {
  if (adminSecretFile.empty()) {
    error = "No administration secret file is set";
    return std::nullopt;
  }
  std::ifstream in(adminSecretFile);
  std::string line;
  // A first line of blanks alone passes this check and is turned down after trimming.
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

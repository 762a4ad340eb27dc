#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace peelora {

// The game's settings. Each comes, last one winning, from: its default, the settings file,
// an environment variable, a command-line flag.
//
// | file key          | environment               | flag                 | default                     |
// |-------------------|---------------------------|----------------------|-----------------------------|
// | backend_url       | PEELORA_BACKEND_URL       | --backend-url URL    | "" (start the embedded one) |
// | region            | PEELORA_REGION            | --region NAME        | "us-east4"                  |
// | eea               | PEELORA_EEA               | --eea 0|1|2          | none (decide by locale)     |
// | data_dir          | PEELORA_DATA_DIR          | --data-dir DIR       | SDL's preference path       |
// | admin_secret_file | PEELORA_ADMIN_SECRET_FILE | --admin-secret-file F| ""                          |
// | catalogue         | PEELORA_CATALOGUE         | --catalogue FILE     | the build's catalogue.json  |
//
// The file is "peelora.conf" in the configuration folder ($XDG_CONFIG_HOME/peelora, else
// ~/.config/peelora), or the one named by --config / PEELORA_CONFIG; lines "key = value", '#'
// starts a comment line. A missing file is fine; a file with unknown keys or bad values is an error.
struct Settings {
  std::string backendUrl;
  std::string region = "us-east4";
  std::optional<int> eeaOverride;
  std::string dataDir;
  std::string adminSecretFile;
  std::string catalogueManifest;
  std::string configFile;  // the file that was looked for

  // Reads file, environment and flags. Recognised flags (--name VALUE or --name=VALUE) are removed
  // from args; the rest stay for the caller. Returns nothing and sets error on bad input.
  static std::optional<Settings> load(std::vector<std::string>& args, std::string& error);
  // Same, with the environment given (tests).
  static std::optional<Settings> load(std::vector<std::string>& args,
                                      const std::map<std::string, std::string>& environment,
                                      std::string& error);

  // SDL's preference path for organisation "tollbeck", application "peelora" (made if missing),
  // without a trailing slash. Needs no video.
  static std::string defaultDataDir();
  static std::string defaultConfigDir(const std::map<std::string, std::string>& environment);
  static const char* usage();

  // The administration secret: the file's first line without surrounding blanks. Returns
  // nothing (and sets error, never containing the secret) when it cannot be read or is empty.
  std::optional<std::string> readAdminSecret(std::string& error) const;
};

}  // namespace peelora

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
// | catalogue         | PEELORA_CATALOGUE         | --catalogue FILE     | defaultCatalogue()          |
//
// The file is "peelora.conf" in the configuration folder ($XDG_CONFIG_HOME/peelora, else
// ~/.config/peelora), or the one named by --config / PEELORA_CONFIG; lines "key = value", '#'
// starts a comment line. The default file may be missing; a file named explicitly must exist. A
// file with unknown keys or bad values is an error. The command line itself is read by the
// program (AppOptions), which hands the values of these flags over.
struct Settings {
  std::string backendUrl;
  std::string region = "us-east4";
  std::optional<int> eeaOverride;
  std::string dataDir;
  std::string adminSecretFile;
  std::string catalogueManifest;
  std::string configFile;  // the file that was looked for

  // A setting that can be given on the command line.
  struct Flag {
    const char* fileKey;    // "backend_url"
    const char* flag;       // "--backend-url"
    const char* valueName;  // "URL"
    const char* help;
  };
  static const std::vector<Flag>& flags();

  // Layers default, file, environment and flags. configFlag is the --config value when given;
  // flagValues holds the flags given, by file key. Returns nothing and sets error on bad input.
  static std::optional<Settings> load(const std::optional<std::string>& configFlag,
                                      const std::map<std::string, std::string>& flagValues,
                                      const std::map<std::string, std::string>& environment,
                                      std::string& error);
  static std::map<std::string, std::string> processEnvironment();

  // SDL's preference path for organisation "tollbeck", application "peelora" (made if missing),
  // without a trailing slash. Needs no video.
  static std::string defaultDataDir();
  static std::string defaultConfigDir(const std::map<std::string, std::string>& environment);
  // The catalogue that comes with the game: PREFIX/share/peelora/catalogue/catalogue.json when
  // installed, build/catalogue/catalogue.json in the build tree (made by the catalogue target).
  static std::string defaultCatalogue();

  // The administration secret: the file's first line without surrounding blanks. Returns
  // nothing (and sets error, never containing the secret) when it cannot be read or is empty.
  std::optional<std::string> readAdminSecret(std::string& error) const;
};

}  // namespace peelora

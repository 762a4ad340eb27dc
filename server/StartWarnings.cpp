/*
 * Checks the parsed command line and the administration secret for risky or unworkable setups and
 * returns one sentence for each finding. The checks are independent, so several warnings can come
 * back together, and an empty list means none applied.
 */
#include "server/StartWarnings.hpp"

#include <sys/stat.h>

namespace peelora::server {

std::vector<std::string> StartWarnings::of(const CommandLine& line, const AdminSecret& secret) {
  std::vector<std::string> warnings;
  const std::string& host = line.settings.http.host;
  if ((host == "0.0.0.0" || host == "::") && line.settings.publicUrl.empty()) {
    warnings.push_back("listening on every address (" + host +
                       ") without --public-url: picture addresses name this machine's loopback, which players "
                       "elsewhere cannot reach");
  }
  if (!line.adminSecretFile.empty()) {
    struct stat info {};
    // Mode 0644 warns and 0640 does not; a file that cannot be examined adds no warning here.
    if (::stat(line.adminSecretFile.c_str(), &info) == 0 && (info.st_mode & S_IROTH) != 0) {
      warnings.push_back("the administration secret file " + line.adminSecretFile +
                         " can be read by every user of this machine: chmod o-r it");
    }
  }
  // An absent secret is not reported.
  if (secret.configured() && !secret.hasAgreedForm()) {
    warnings.push_back("the administration secret is not in the agreed form (two UUIDs joined by \"-\", 73 "
                       "characters); the game's picture administration sends that form");
  }
  return warnings;
}

}  // namespace peelora::server

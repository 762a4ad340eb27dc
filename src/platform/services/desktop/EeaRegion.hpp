#pragma once

#include <map>
#include <string>

namespace peelora {

// The EEA-region decision: 0 undetermined, 1 in the EEA, 2 not in the EEA.
class EeaRegion {
 public:
  static constexpr int UNDETERMINED = 0;
  static constexpr int IN_EEA = 1;
  static constexpr int NOT_IN_EEA = 2;

  // The country of a POSIX locale name ("de_DE.UTF-8" -> "DE"); "" when it names none ("C", "en").
  static std::string countryOfLocale(const std::string& locale);
  // The EU's members plus Iceland, Liechtenstein and Norway (ISO 3166 alpha-2, upper case).
  static bool isEeaCountry(const std::string& country);
  static int fromLocale(const std::string& locale);
  // The locale the system reports for messages: LC_ALL, else LC_MESSAGES, else LANG.
  static std::string systemLocale(const std::map<std::string, std::string>& environment);
  static std::string systemLocale();
};

}  // namespace peelora

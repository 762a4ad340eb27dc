/*
 * Works out from a locale name whether the player is in the European Economic Area. systemLocale()
 * picks the name from the environment, and fromLocale() cuts out the country and looks it up,
 * giving UNDETERMINED when the name holds no country.
 */
#include "platform/services/desktop/EeaRegion.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace peelora {

std::string EeaRegion::countryOfLocale(const std::string& locale) {
  // language[_TERRITORY][.codeset][@modifier]; "-" also appears in BCP 47 style names.
  const size_t end = locale.find_first_of(".@");
  // Without a codeset or modifier, end is npos and substr takes the whole name. "de_DE.UTF-8"
  // gives end 5, base "de_DE", sep 2 and country "DE".
  const std::string base = locale.substr(0, end);
  const size_t sep = base.find_first_of("_-");
  if (sep == std::string::npos) {
    return "";
  }
  std::string country = base.substr(sep + 1);
  // Only two letters count as a country, so the "419" of "es-419" gives "" and not a wrong
  // NOT_IN_EEA.
  if (country.size() != 2 || !std::isalpha(static_cast<unsigned char>(country[0])) ||
      !std::isalpha(static_cast<unsigned char>(country[1]))) {
    return "";
  }
  // The member table is upper case and compared exactly, so "de_de" must become "DE" first.
  std::transform(country.begin(), country.end(), country.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return country;
}

bool EeaRegion::isEeaCountry(const std::string& country) {
  static constexpr std::array<const char*, 30> members = {
      "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT",
      "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "IS", "LI", "NO"};
  return std::any_of(members.begin(), members.end(), [&](const char* m) { return country == m; });
}

int EeaRegion::fromLocale(const std::string& locale) {
  const std::string country = countryOfLocale(locale);
  if (country.empty()) {
    return UNDETERMINED;
  }
  return isEeaCountry(country) ? IN_EEA : NOT_IN_EEA;
}

std::string EeaRegion::systemLocale(const std::map<std::string, std::string>& environment) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // A variable set to "" counts as unset, and the next one is asked.
    if (auto found = environment.find(name); found != environment.end() && !found->second.empty()) {
      return found->second;
    }
  }
  return "";
}

std::string EeaRegion::systemLocale() {
  std::map<std::string, std::string> environment;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(name)) {
      environment[name] = value;
    }
  }
  return systemLocale(environment);
}

}  // namespace peelora

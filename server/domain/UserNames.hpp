#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace peelora::server {

// The backend's rules for user names. Lengths count Unicode characters. Keys and skeletons follow
// the Unicode rules through ICU, never the host's C library, so every server over one database
// compares names alike.
class UserNames {
 public:
  static constexpr int MIN_LENGTH = 6;
  static constexpr int MAX_LENGTH = 24;

  // The form under which names are one (NFKC with full case folding: "Straße" and "STRASSE", a
  // composed and a decomposed "café"), or nullopt for a name the backend refuses: not UTF-8,
  // shorter than MIN_LENGTH, longer than MAX_LENGTH, with a control, format or default-ignorable
  // character anywhere (zero-width characters, soft hyphen, byte order mark, bidi controls, tag
  // characters), or with a blank at either end.
  static std::optional<std::string> key(std::string_view name);
  // Any text folded as key() folds names, without the name rules, for finding names by a part of
  // them; nullopt for text that is not UTF-8.
  static std::optional<std::string> searchKey(std::string_view text);
  // The confusable skeleton of a name's key: names that look alike ("paypal" and "pаypal" with a
  // Cyrillic a) share it. Defined for any stored name, also one that the rules above now refuse.
  static std::string skeleton(std::string_view name);
};

}  // namespace peelora::server

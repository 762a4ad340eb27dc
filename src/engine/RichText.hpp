#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/TextRun.hpp"

namespace peelora {

// The rich-text tag of labels: "<size=N>...</size>" sets the font size (design pixels) of what it
// encloses; tags nest, an unclosed tag lasts to the end. Anything else that looks like a tag
// (a bad number, a stray "</size>", another tag) is kept as plain text.
class RichText {
 public:
  static std::vector<TextRun> parse(std::string_view text, float baseSize);
  // The text without its size tags.
  static std::string plain(std::string_view text);
};

}  // namespace peelora

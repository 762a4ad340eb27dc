/*
 * Splits a label's text into runs that share one font size. parse scans for '<' and lets openTag
 * decide whether a valid size tag starts there; a stack of sizes, whose top applies to the text
 * being collected, handles the nesting. append turns each finished piece into a run, and plain
 * joins the runs of parse, so both agree on what counts as a tag.
 */
#include "engine/RichText.hpp"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace peelora {

namespace {

constexpr std::string_view OPEN = "<size=";
constexpr std::string_view CLOSE = "</size>";
constexpr float MAX_SIZE = 2000.0f;

// Parses "<size=N>" at pos; returns the tag's length, or 0 when it is not a valid tag.
size_t openTag(std::string_view text, size_t pos, float& size) {
  if (text.substr(pos, OPEN.size()) != OPEN) {
    return 0;
  }
  const size_t end = text.find('>', pos + OPEN.size());
  if (end == std::string_view::npos) {
    return 0;
  }
  std::string_view number = text.substr(pos + OPEN.size(), end - pos - OPEN.size());
  // A lone quote is both front and back; the length check leaves it as it is, and the number parse
  // then rejects it.
  if (!number.empty() && number.front() == '"' && number.back() == '"' && number.size() >= 2) {
    number = number.substr(1, number.size() - 2);
  }
  // A stream in the classic locale, not std::from_chars: the browser build's standard library has
  // no floating-point from_chars.
  float value = 0.0f;
  std::istringstream in{std::string(number)};
  in.imbue(std::locale::classic());
  in >> std::noskipws >> value;
  // The number must fill the whole value: "24 " leaves a space for peek() and is refused. fail()
  // has to be asked first, since peek() at the end of the stream can set it.
  if (number.empty() || number.front() == '+' || in.fail() || in.peek() != std::char_traits<char>::eof() ||
      !std::isfinite(value) || value <= 0.0f || value > MAX_SIZE) {
    return 0;
  }
  size = value;
  return end - pos + 1;
}

void append(std::vector<TextRun>& runs, std::string_view piece, float size) {
  if (piece.empty()) {
    return;
  }
  // Equal neighbours merge: "a<size=20></size>b" at base size 10 gives the single run "ab".
  if (!runs.empty() && runs.back().fontSize == size) {
    runs.back().text += piece;
  } else {
    runs.push_back(TextRun{std::string(piece), size});
  }
}

}  // namespace

std::vector<TextRun> RichText::parse(std::string_view text, float baseSize) {
  std::vector<TextRun> runs;
  std::vector<float> sizes{baseSize};
  size_t start = 0;
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    float size = 0.0f;
    if (const size_t length = openTag(text, pos, size)) {
      append(runs, text.substr(start, pos - start), sizes.back());
      sizes.push_back(size);
      pos += length;
      start = pos;
    } else if (sizes.size() > 1 && text.substr(pos, CLOSE.size()) == CLOSE) {
      append(runs, text.substr(start, pos - start), sizes.back());
      // The size check above keeps baseSize on the stack, so sizes.back() is valid throughout.
      sizes.pop_back();
      pos += CLOSE.size();
      start = pos;
    } else {
      // start stays where it is, so the rejected '<' becomes part of the next piece.
      ++pos;
    }
  }
  append(runs, text.substr(start), sizes.back());
  return runs;
}

std::string RichText::plain(std::string_view text) {
  std::string result;
  for (const TextRun& run : parse(text, 1.0f)) {
    result += run.text;
  }
  return result;
}

}  // namespace peelora

#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Rect.hpp"
#include "engine/RecordingRenderer.hpp"
#include "platform/sdl/FontLibrary.hpp"
#include "platform/sdl/TextLayout.hpp"

namespace peelora::test {

// Checks the frame on screen as a person looking at it would: every text and button lies inside
// the 1080 x 1920 design area and inside the box it sits on (the nearest panel or button around
// it), every text fits its own box, no two buttons of one layer overlap, no horizontal band of
// 280 design pixels or more is left empty, and a notice neither leaves its pill nor covers a
// button. The content of a scrolling list, which the list clips, is left out. Texts are measured
// with the game's own font at the size they are drawn; the frame is drawn on the recording
// renderer, so no display is needed.
class LayoutCheck {
 public:
  static constexpr float EMPTY_BAND = 280.0f;

  LayoutCheck();
  ~LayoutCheck();

  // What is wrong with the frame now, each problem once per state name and object.
  std::vector<std::string> check(const std::string& state);
  // Every problem found so far, in order.
  const std::vector<std::string>& problems() const { return problems_; }
  // The texts seen so far, so a test can tell a state was really reached.
  bool sawText(const std::string& text) const { return seenTexts_.count(text) > 0; }

  // The laid-out size of a text at a design size, as the renderer would draw it.
  TextLayout layout(const std::vector<TextRun>& runs, const Rect& box, const TextStyle& style);

 private:
  void report(const std::string& state, const std::string& what);
  TextLayout::Metrics measure(std::string_view text, float size, bool bold);

  std::unique_ptr<FontLibrary> fonts_;
  std::map<std::tuple<std::string, float, bool>, TextLayout::Metrics> measured_;
  std::vector<std::string> problems_;
  std::map<std::string, bool> reported_;
  std::map<std::string, bool> seenTexts_;
  RecordingRenderer renderer_;
};

}  // namespace peelora::test

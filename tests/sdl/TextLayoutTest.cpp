/*
 * Checks how text is broken into lines, placed in a box, given a caret and shortened with an
 * ellipsis. A made-up measuring function stands in for a font, so each expected position is plain
 * arithmetic. layout turns sized runs into placed pieces, using the box, the anchor, whether to
 * wrap and the caret's byte, where -1 means no caret. ellipsize returns runs again, cut to a
 * width.
 */
#include "platform/sdl/TextLayout.hpp"

#include <gtest/gtest.h>

namespace peelora {
namespace {

// Every character is half as wide as the font size; lines are as high as the font size.
TextLayout::Metrics fakeMeasure(std::string_view text, float size) {
  // Width, baseline below the top, and line height: at size 20 each byte is 10 wide, the baseline
  // is at 16 and the line is 20 high. It counts bytes, so an accented letter of two bytes is twice
  // as wide.
  return {static_cast<float>(text.size()) * size / 2, size * 0.8f, size};
}

std::vector<std::string> texts(const TextLayout& layout) {
  std::vector<std::string> out;
  for (const auto& piece : layout.pieces()) out.push_back(piece.text);
  return out;
}

// "the card" is 80 wide and fits on the second line, which starts one line height down, at 20.
TEST(TextLayout, WrapsWordsAtTheBoxWidthAndDropsTheSpaceAtTheBreak) {
  // 10 px a character: "Scratch the" is 110 wide, the box 100.
  const auto layout = TextLayout::layout({{"Scratch the card", 20}}, 100, 200, TextAnchor::UpperLeft, true, -1,
                                         fakeMeasure);
  EXPECT_EQ(texts(layout), (std::vector<std::string>{"Scratch", "the card"}));
  ASSERT_EQ(layout.pieces().size(), 2u);
  EXPECT_FLOAT_EQ(layout.pieces()[1].y, 20);
  EXPECT_FLOAT_EQ(layout.height(), 40);
}

TEST(TextLayout, WithoutWrapOnlyLineBreaksStartNewLines) {
  const auto layout = TextLayout::layout({{"Scratch the card\nnow", 20}}, 100, 200, TextAnchor::UpperLeft, false, -1,
                                         fakeMeasure);
  EXPECT_EQ(texts(layout), (std::vector<std::string>{"Scratch the card", "now"}));
  // 16 characters of 10 px: the line keeps its full width even though the box is only 100 wide.
  EXPECT_FLOAT_EQ(layout.width(), 160);
}

TEST(TextLayout, SizedRunsShareTheLineAndItsBaseline) {
  // "<size=40>Score</size> 12" gives two runs.
  const auto layout = TextLayout::layout({{"Score", 40}, {" 12", 20}}, 1000, 100, TextAnchor::UpperLeft, true, -1,
                                         fakeMeasure);
  ASSERT_EQ(layout.pieces().size(), 2u);
  const auto& big = layout.pieces()[0];
  const auto& small = layout.pieces()[1];
  // "Score" is 5 * 20 = 100 wide, and the second run starts right behind it, its leading space
  // included.
  EXPECT_FLOAT_EQ(small.x, 100);
  // The big run's baseline is 32 below its top and the small one's 16, so the small piece sits 16
  // lower than the big one.
  EXPECT_FLOAT_EQ(big.y + 40 * 0.8f, small.y + 20 * 0.8f) << "baselines differ";
  EXPECT_FLOAT_EQ(layout.height(), 40);
}

// "Go" is 20 x 20 in a box of 100 x 100, which leaves 80 free each way: the anchors use none of
// it, half (40) or all of it.
TEST(TextLayout, AnchorsPlaceTheTextInsideTheBox) {
  const struct {
    TextAnchor anchor;
    float x;
    float y;
  } cases[] = {
      {TextAnchor::UpperLeft, 0, 0},      {TextAnchor::UpperCenter, 40, 0},    {TextAnchor::UpperRight, 80, 0},
      {TextAnchor::MiddleLeft, 0, 40},    {TextAnchor::MiddleCenter, 40, 40},  {TextAnchor::MiddleRight, 80, 40},
      {TextAnchor::LowerLeft, 0, 80},     {TextAnchor::LowerCenter, 40, 80},   {TextAnchor::LowerRight, 80, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    const auto layout = TextLayout::layout({{"Go", 20}}, 100, 100, c.anchor, true, -1, fakeMeasure);
    ASSERT_EQ(layout.pieces().size(), 1u);
    EXPECT_FLOAT_EQ(layout.pieces()[0].x, c.x);
    EXPECT_FLOAT_EQ(layout.pieces()[0].y, c.y);
  }
}

// The caret is a byte offset into the text, line breaks included. "abc" is 30 wide and starts at
// 35, so offset 2 is at 35 + 20 = 55. In "ab\ncd" offset 4 is after the "c": the line starts at
// 40, giving 50, and two lines centred in 100 start at 30, which puts the second at 50. A final
// line break opens an empty line for the caret.
TEST(TextLayout, CaretStandsAfterTheTypedBytes) {
  const struct {
    const char* what;
    std::vector<TextRun> runs;
    int caret;
    float x;
    float y;
  } cases[] = {
      {"empty field, centred", {{"", 20}}, 0, 50, 40},
      {"start", {{"abc", 20}}, 0, 35, 40},
      {"middle", {{"abc", 20}}, 2, 55, 40},
      {"end", {{"abc", 20}}, 3, 65, 40},
      {"second line", {{"ab\ncd", 20}}, 4, 50, 50},
      {"after a final line break", {{"ab\n", 20}}, 3, 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto layout = TextLayout::layout(c.runs, 100, 100, TextAnchor::MiddleCenter, true, c.caret, fakeMeasure);
    ASSERT_TRUE(layout.caret());
    EXPECT_FLOAT_EQ(layout.caret()->x, c.x);
    EXPECT_FLOAT_EQ(layout.caret()->y, c.y);
    EXPECT_FLOAT_EQ(layout.caret()->height, 20);
  }
  EXPECT_FALSE(TextLayout::layout({{"abc", 20}}, 100, 100, TextAnchor::MiddleCenter, true, -1, fakeMeasure).caret());
}

// The word is 160 wide in a box of 50. It is not split, and the words around it do not share its
// line.
TEST(TextLayout, AWordWiderThanTheBoxStaysWholeOnItsOwnLine) {
  const auto layout = TextLayout::layout({{"a Peelorafantastic b", 20}}, 50, 100, TextAnchor::UpperLeft, true, -1,
                                         fakeMeasure);
  EXPECT_EQ(texts(layout), (std::vector<std::string>{"a", "Peelorafantastic", "b"}));
}

}  // namespace
}  // namespace peelora

namespace peelora {
namespace {

// "Barthol" and the ellipsis take 70 + 30 = 100, an exact fit. Seven bytes would also fit of the
// accented text, but that would split its fourth letter, so three letters remain. When even the
// ellipsis is too wide it is still returned alone.
TEST(TextLayout, EllipsizeCutsBetweenCharactersAndDropsBlanksBeforeTheEllipsis) {
  // 10 px a byte at size 20, so "\u2026" (3 bytes) is 30 px wide.
  const struct {
    std::string text;
    float width;
    std::string expected;
  } table[] = {
      {"Short", 100, "Short"},
      {"Bartholomew", 100, "Barthol\u2026"},
      {"abcdef ghij", 100, "abcdef\u2026"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 100, "\u00e9\u00e9\u00e9\u2026"},
      {"Bartholomew", 10, "\u2026"},
  };
  for (const auto& row : table) {
    const auto runs = TextLayout::ellipsize({{row.text, 20}}, row.width, fakeMeasure);
    ASSERT_EQ(runs.size(), 1u) << row.text;
    EXPECT_EQ(runs[0].text, row.expected) << row.text;
  }
}

// The whole text is 30 + 12 * 5 = 90 wide and the limit is 70. " smal" takes 25, so 30 + 25 + 15 =
// 70 just fits. The ellipsis joins the run that was cut and takes its size.
TEST(TextLayout, EllipsizeKeepsTheSizesOfRichTextRuns) {
  // "Big" is 30 px wide, each later byte 5 px, the ellipsis after them 15 px.
  const auto runs = TextLayout::ellipsize({{"Big", 20}, {" small words", 10}}, 70, fakeMeasure);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (TextRun{"Big", 20}));
  EXPECT_EQ(runs[1], (TextRun{" smal\u2026", 10}));
}

}  // namespace
}  // namespace peelora

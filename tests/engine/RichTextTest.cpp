/*
 * Feeds strings with size tags to the parser and compares the resulting runs, each a piece of text
 * with its font size. One table row is one input. A tag that cannot be understood is expected back
 * as literal text, never as an error.
 */
#include "EngineFixture.hpp"

#include <string>
#include <vector>

#include "engine/RichText.hpp"

namespace peelora::test {
namespace {

// TextRun and Case each need a PrintTo in their own namespace for GoogleTest to find it, which is
// why the unnamed namespace closes and reopens below.
struct Case {
  const char* name;
  const char* text;
  std::vector<TextRun> expected;
};

}  // namespace
}  // namespace peelora::test

namespace peelora {
inline void PrintTo(const TextRun& r, std::ostream* os) { *os << "\"" << r.text << "\"@" << r.fontSize; }
}  // namespace peelora

namespace peelora::test {
namespace {

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SizeTag : public ::testing::TestWithParam<Case> {};

TEST_P(SizeTag, SplitsTheTextIntoRunsOfOneSize) {
  // 40 is the size for text outside any tag, so it appears in the rows wherever no tag applies.
  EXPECT_EQ(RichText::parse(GetParam().text, 40.0f), GetParam().expected);
}

// Closing a tag returns to the enclosing size, as "c" in Nested goes back to 60. In
// EmptyTagContent the empty run is dropped and its neighbours, both 40, join into "ab".
INSTANTIATE_TEST_SUITE_P(
    Texts, SizeTag,
    ::testing::Values(
        Case{"Plain", "120 pts", {{"120 pts", 40}}},
        Case{"Empty", "", {}},
        Case{"Tagged", "Points: <size=80>120</size> pts", {{"Points: ", 40}, {"120", 80}, {" pts", 40}}},
        Case{"Nested", "<size=60>a<size=20>b</size>c</size>", {{"a", 60}, {"b", 20}, {"c", 60}}},
        Case{"Unclosed", "x<size=70>yz", {{"x", 40}, {"yz", 70}}},
        Case{"Quoted", "<size=\"50\">q</size>", {{"q", 50}}},
        Case{"Fraction", "<size=12.5>f</size>", {{"f", 12.5f}}},
        Case{"BadNumberStaysText", "<size=big>a</size>", {{"<size=big>a</size>", 40}}},
        Case{"StrayCloseStaysText", "a</size>b", {{"a</size>b", 40}}},
        Case{"OtherTagsStayText", "<b>bold</b>", {{"<b>bold</b>", 40}}},
        Case{"NoClosingBracket", "a<size=30", {{"a<size=30", 40}}},
        Case{"ZeroSizeStaysText", "<size=0>a", {{"<size=0>a", 40}}},
        Case{"EmptyTagContent", "a<size=90></size>b", {{"ab", 40}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SizeTagPlain, DropsOnlyTheTags) {
  EXPECT_EQ(RichText::plain("Week <size=30>3</size> <b>"), "Week 3 <b>");
}

}  // namespace
}  // namespace peelora::test

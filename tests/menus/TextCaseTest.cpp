/*
 * Checks how TextCase raises the first character of UTF-8 text and counts length in UTF-16 units,
 * and that the guessing round raises answers alike but also trims them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <unicode/locid.h>

#include "core/TextCase.hpp"
#include "rounds/GuessingSceneManager.hpp"

namespace peelora {
namespace {

struct UpperCase {
  const char* input;
  const char* expected;
};

TEST(TextCase, UpperCasesTheFirstCharacterOfEveryScriptWithCase) {
  // Some literals are split because a hex escape swallows every hex digit after it: "\x9F"
  // followed directly by e would become one escape. Invalid UTF-8 such as \xFF comes back
  // unchanged.
  const UpperCase cases[] = {
      {"", ""},
      {"cat", "Cat"},
      {"\xC3\xA9mile", "\xC3\x89mile"},            // émile
      {"\xCF\x89mega", "\xCE\xA9mega"},            // ωmega
      {"\xC5\x82ukasz", "\xC5\x81ukasz"},          // łukasz
      {"\xD0\xB6\xD1\x83\xD0\xBA", "\xD0\x96\xD1\x83\xD0\xBA"},  // жук
      {"\xE5\xB0\x8F\xE6\x98\x8E", "\xE5\xB0\x8F\xE6\x98\x8E"},  // 小明 has no case
      {"\xF0\x9F\x98\x80smile", "\xF0\x9F\x98\x80smile"},       // an emoji stays
      {"\xC3\x9F" "e", "SSe"},                                // ß grows to SS
      {"Already", "Already"},
      {"\xFF" "broken", "\xFF" "broken"},
  };
  for (const UpperCase& c : cases) {
    EXPECT_EQ(TextCase::firstCharToUpper(c.input), c.expected) << c.input;
  }
}

TEST(TextCase, FollowsTheLocaleRules) {
  // The default locale belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  const icu::Locale before = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  EXPECT_EQ(TextCase::firstCharToUpper("istanbul"), "\xC4\xB0stanbul");  // İstanbul
  icu::Locale::setDefault(icu::Locale("en", "US"), status);
  EXPECT_EQ(TextCase::firstCharToUpper("istanbul"), "Istanbul");
  icu::Locale::setDefault(before, status);
}

TEST(TextCase, CountsUtf16CodeUnits) {
  EXPECT_EQ(TextCase::utf16Length(""), 0u);
  EXPECT_EQ(TextCase::utf16Length("abcdef"), 6u);
  // Four bytes but three units.
  EXPECT_EQ(TextCase::utf16Length("Zo\xC3\xAB"), 3u);
  EXPECT_EQ(TextCase::utf16Length("\xE5\xB0\x8F\xE6\x98\x8E"), 2u);
  EXPECT_EQ(TextCase::utf16Length("\xF0\x9F\x98\x80"), 2u);
}

TEST(TextCase, TheGuessingRoundUpperCasesAnswersTheSameWayAndTrims) {
  EXPECT_EQ(GuessingSceneManager::firstLetterUppercase("\xC3\xA9" "clair "), "\xC3\x89" "clair");
  // The blank is the first character when the case is raised, and trimming comes after, so the c
  // stays small.
  EXPECT_EQ(GuessingSceneManager::firstLetterUppercase(" cat"), "cat");
  EXPECT_EQ(GuessingSceneManager::firstLetterUppercase("eiffel tower"), "Eiffel tower");
}

}  // namespace
}  // namespace peelora

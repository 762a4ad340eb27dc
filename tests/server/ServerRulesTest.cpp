/*
 * Checks the server's rules and helpers by direct calls, without a running server: names, escaped
 * text, point limits, calendar, secret, command line, manifest, picture paths and the top-list
 * cache. Tables of inputs and expected results are run in loops. The tests share no objects, but
 * two command-line tests change the environment of the whole process and put it back, since later
 * tests see the same variables. The last cache test orders its threads by promises, so that a
 * rebuild is held open while readers arrive.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <limits>
#include <map>
#include <thread>

#include "server/AdminSecret.hpp"
#include "server/CommandLine.hpp"
#include "server/OperatorText.hpp"
#include "server/catalogue/CatalogueManifest.hpp"
#include "server/domain/Calendar.hpp"
#include "server/domain/PictureJson.hpp"
#include "server/domain/TopListCache.hpp"
#include "server/domain/UserNames.hpp"
#include "server/functions/PointsFunctions.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

TEST(UserNames, FoldLetterCaseSoThatNamesAreUniqueWithoutRegardToIt) {
  struct Case {
    std::string a, b;
  };
  const Case same[] = {{"PlayerOne", "playerone"}, {"\xC3\x84rger12", "\xC3\xA4rger12"},          // Ä / ä
                       {"\xCE\xA3ofia12", "\xCF\x83ofia12"},                                      // Σ / σ
                       {"abcde\xCF\x82", "ABCDE\xCE\xA3"}};                                       // final sigma
  for (const Case& row : same) {
    // Checked first, because two refused names could compare as equal and hide the failure.
    ASSERT_TRUE(UserNames::key(row.a)) << row.a;
    EXPECT_EQ(UserNames::key(row.a), UserNames::key(row.b)) << row.a << " / " << row.b;
  }
  EXPECT_NE(UserNames::key("PlayerOne"), UserNames::key("PlayerTwo"));
}

TEST(UserNames, RefuseWhatIsNotAProperName) {
  // A name has 6 to 24 characters: 5 and 25 letters are refused here, 24 accepted below. Literals
  // are split after an escape such as \x01 because \x takes in the hex digits that follow it, so
  // \x01def would be read as one escape.
  const std::string refused[] = {"", "abcde", std::string(25, 'a'), " abcdef", "abcdef ", "abc\x01" "def",
                                 "abc\x7f" "def", "ab\xC2\x85" "cdef",  // NEL, a C1 control
                                 "\xE2\x80\x83" "abcdef",                // em space in front
                                 "abc\xFF" "def", "abc\xC3",             // not UTF-8
                                 "\xC0\xAF" "abcdef",                    // overlong "/"
                                 "\xED\xA0\x80" "abcdef"};               // a surrogate
  for (const std::string& name : refused) EXPECT_FALSE(UserNames::key(name)) << name;
  EXPECT_TRUE(UserNames::key(std::string(24, 'a')));
  // Four bytes for the emoji and five letters make 9 bytes but 6 characters, just the minimum.
  EXPECT_TRUE(UserNames::key("\xF0\x9F\x98\x80" "abcde"));  // an emoji counts as one character
}

TEST(UserNames, KeyByNfkcAndFullCaseFoldingWhateverTheHostsLocale) {
  struct Case {
    std::string a, b;
  };
  // NFKC unites composed and decomposed forms and replaces ligatures and fullwidth letters by
  // plain ones. Full case folding may lengthen a text: Straße12 has 8 characters, its key form
  // strasse12 has 9.
  const Case same[] = {
      {"Stra\xC3\x9F" "e12", "STRASSE12"},                          // sharp s folds to ss
      {"caf\xC3\xA9" "12", "cafe\xCC\x81" "12"},                     // composed and decomposed
      {"\xEF\xAC\x81nance", "FINANCE"},                               // the fi ligature
      {"\xEF\xBD\x90layer1", "Player1"},                              // a fullwidth p
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},                        // capital dotted I: i + dot above
      {"ISTANBUL", "istanbul"},
  };
  for (const Case& row : same) {
    ASSERT_TRUE(UserNames::key(row.a)) << row.a;
    EXPECT_EQ(UserNames::key(row.a), UserNames::key(row.b)) << row.a << " / " << row.b;
  }
  EXPECT_NE(UserNames::key("\xC4\xB1stanbul"), UserNames::key("istanbul"));  // the dotless i stays a letter of its own
}

TEST(UserNames, RefuseInvisibleAndFormatCharactersAnywhere) {
  const char* hidden[] = {"\xE2\x80\x8B",       // zero-width space
                          "\xE2\x80\x8C",       // zero-width non-joiner
                          "\xE2\x80\x8D",       // zero-width joiner
                          "\xE2\x81\xA0",       // word joiner
                          "\xC2\xAD",            // soft hyphen
                          "\xEF\xBB\xBF",       // byte order mark
                          "\xE2\x80\xAE",       // right-to-left override
                          "\xE2\x81\xA6",       // left-to-right isolate
                          "\xE2\x80\x8F",       // right-to-left mark
                          "\xF3\xA0\x81\x81",  // tag latin capital a
                          "\xCD\x8F",            // combining grapheme joiner
                          "\xE1\xA0\x8E"};      // Mongolian vowel separator
  for (const char* mark : hidden) {
    // Without the mark, player1 meets the length rule and has plain letters, so the refusal comes
    // from the mark. The second position matters because trimming the ends would not find it
    // there.
    for (const std::string& name : {std::string(mark) + "player1", "pla" + std::string(mark) + "yer1"}) {
      EXPECT_FALSE(UserNames::key(name)) << name;
    }
  }
}

// The skeleton compares looks where the key compares letters: a Cyrillic a counts as the Latin
// one, and rn as m. It also disregards case and a zero-width space, and it gives a result for text
// that key() refuses.
TEST(UserNames, NamesThatLookAlikeShareTheirSkeleton) {
  struct Case {
    std::string a, b;
    bool alike;
  };
  const Case cases[] = {
      {"paypal12", "p\xD0\xB0ypal12", true},  // a Cyrillic a
      {"modern12", "rnodern12", true},         // rn looks like m
      {"GoodName", "goodname", true},
      {"pay\xE2\x80\x8Bpal12", "paypal12", true},  // a stored name the rules now refuse still has one
      {"GoodName", "BadName1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserNames::skeleton(c.a) == UserNames::skeleton(c.b), c.alike) << c.a << " / " << c.b;
  }
}

TEST(OperatorText, EscapesWhatCouldForgeALineOrMoveTheCursor) {
  struct Case {
    std::string text, shown;
  };
  // The last row passes its length, 8, because a string built from the literal alone would end at
  // the NUL.
  const Case cases[] = {
      {"plain text, caf\xC3\xA9 \xE2\x82\xAC", "plain text, caf\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 stays
      {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
      {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
      {"\xC2\x9B" "31m", "\\u{9b}31m"},                              // C1 CSI
      {"\xE2\x80\xAE" "txet", "\\u{202e}txet"},                       // right-to-left override
      {"\\x1b", "\\\\x1b"},                                             // an escape cannot be faked
      {"bad \xFF\xC3 \xC0\xAF", "bad \\xff\\xc3 \\xc0\\xaf"},          // not UTF-8, overlong
      {std::string("nul\0byte", 8), "nul\\x00byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(OperatorText::escaped(c.text), c.shown) << c.text;
}

TEST(PointsMaximum, SaturatesForAnyConfiguredWholeNumbers) {
  const std::string huge = std::to_string(std::numeric_limits<int64_t>::max());
  const std::string tiny = std::to_string(std::numeric_limits<int64_t>::min());
  struct Case {
    std::map<std::string, std::string> config;
    bool freePlay;
    int64_t maximum;
  };
  // An empty configuration gives the defaults, 100 for free play and 1000 for a challenge. The
  // other rows use the ends of the 64-bit range, where the result must stop at the limit of the
  // right sign: huge pictures times tiny points gives the minimum and does not wrap round.
  const Case cases[] = {
      {{}, true, 100},
      {{}, false, 1000},
      {{{"freePlay_nrOfPicsPerGame", huge}}, true, std::numeric_limits<int64_t>::max()},
      {{{"freePlay_points_goodAnswer", huge}, {"freePlay_points_scratching", huge}}, true,
       std::numeric_limits<int64_t>::max()},
      {{{"freePlay_nrOfPicsPerGame", tiny}}, true, std::numeric_limits<int64_t>::min()},
      {{{"freePlay_nrOfPicsPerGame", huge}, {"freePlay_points_goodAnswer", tiny}}, true,
       std::numeric_limits<int64_t>::min()},
      {{{"challenge_points_goodAnswer", tiny}, {"challenge_points_scratching", tiny}}, false,
       std::numeric_limits<int64_t>::min()},
      {{{"challenge_points_goodAnswer", huge}}, false, std::numeric_limits<int64_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(PointsFunctions::maximumPoints(c.config, c.freePlay), c.maximum);
}

TEST(Calendar, WeeksStartOnMondayAndDaysAtMidnightUtc) {
  // 2026-12-21 was a Monday.
  const int64_t monday = 1797811200;
  // This Monday is day 20808 since 1970-01-01. Less the 4 days before the first counted Monday,
  // 1970-01-05, that is 20804 days, or exactly 2972 weeks, so the week start gives back the same
  // second.
  EXPECT_EQ(Calendar::weekStart(Calendar::week(monday)), monday);
  EXPECT_EQ(Calendar::week(monday - 1), Calendar::week(monday) - 1);
  EXPECT_EQ(Calendar::week(monday + Calendar::WEEK_SECONDS - 1), Calendar::week(monday));
  EXPECT_EQ(Calendar::dayStart(Calendar::day(monday + 3600)), monday);
  EXPECT_EQ(Calendar::day(monday - 1), Calendar::day(monday) - 1);
  // C++ integer division rounds toward zero and would give week 0 here; times before the first
  // Monday have to round down, so -4 days become week -1.
  EXPECT_EQ(Calendar::week(0), -1);  // 1970-01-01 was a Thursday, before the first counted Monday
}

TEST(AdminSecret, MatchesOnlyTheWholeSecret) {
  // Space around the stored secret is trimmed, but the offered text is compared as it is, so "
  // abc-def" fails below.
  AdminSecret secret("  abc-def \n");
  EXPECT_TRUE(secret.matches("abc-def"));
  for (const char* wrong : {"", "abc-de", "abc-deff", "abc-deg", "ABC-DEF", " abc-def"}) {
    EXPECT_FALSE(secret.matches(wrong)) << wrong;
  }
  // An unset secret refuses even the empty text; otherwise a server without administration would
  // accept a request with an empty secret.
  EXPECT_FALSE(AdminSecret().matches(""));
  EXPECT_FALSE(AdminSecret().configured());

  TempDir dir;
  std::ofstream(dir.path() / "empty") << "\n";
  EXPECT_THROW(AdminSecret::fromFile((dir.path() / "empty").string()), std::runtime_error);
  EXPECT_THROW(AdminSecret::fromFile((dir.path() / "missing").string()), std::runtime_error);
  std::ofstream(dir.path() / "secret") << "s3cret\nsecond line\n";
  // The first line is the secret; what follows the line break is left out.
  EXPECT_TRUE(AdminSecret::fromFile((dir.path() / "secret").string()).matches("s3cret"));
}

TEST(CommandLine, ReadsTheServersSettingsAndCommands) {
  CommandLine line = CommandLine::parse({"--listen", "0.0.0.0:9000", "--db=postgresql://db/peelora", "--public-url",
                                         "https://peelora.example", "--admin-secret-file", "/run/secret",
                                         "--catalogue", "assets/catalogue.json", "--threads", "8"});
  EXPECT_EQ(line.command, CommandLine::Command::SERVE);
  EXPECT_EQ(line.settings.http.host, "0.0.0.0");
  EXPECT_EQ(line.settings.http.port, 9000);
  EXPECT_EQ(line.settings.database, "postgresql://db/peelora");
  EXPECT_EQ(line.settings.publicUrl, "https://peelora.example");
  EXPECT_EQ(line.adminSecretFile, "/run/secret");
  EXPECT_EQ(line.settings.catalogueManifest, "assets/catalogue.json");
  EXPECT_EQ(line.settings.http.threads, 8);

  EXPECT_EQ(CommandLine::parse({"--listen", "[::1]:0"}).settings.http.host, "::1");
  CommandLine set = CommandLine::parse({"config", "set", "share_link", "https://x", "--db", "sqlite:a.db"});
  EXPECT_EQ(set.command, CommandLine::Command::CONFIG_SET);
  EXPECT_EQ(set.operands, (std::vector<std::string>{"share_link", "https://x"}));
  EXPECT_EQ(set.settings.database, "sqlite:a.db");
  EXPECT_EQ(CommandLine::parse({"import-catalogue", "m.json"}).operands, (std::vector<std::string>{"m.json"}));

  // "--" ends the options, so a value may start with a dash.
  CommandLine dashed = CommandLine::parse({"config", "set", "finalScore_low", "--", "-5"});
  EXPECT_EQ(dashed.operands, (std::vector<std::string>{"finalScore_low", "-5"}));
  EXPECT_EQ(CommandLine::parse({"--version"}).command, CommandLine::Command::VERSION);
  EXPECT_EQ(CommandLine::parse({"help"}).command, CommandLine::Command::HELP);
}

TEST(CommandLine, RefusesWhatItCannotPlaceNamingIt) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case refused[] = {
      {{"--listen", "8787"}, "--listen"},
      {{"--listen", "host:99999"}, "--listen"},
      {{"--db"}, "--db"},
      {{"--bogus", "1"}, "unknown option '--bogus'"},
      {{"--db", "sqlite:a.db", "stats", "--bogus"}, "unknown option '--bogus'"},
      {{"config", "set", "k"}, "VALUE"},
      {{"config"}, "usage: peelora-server config set KEY VALUE"},
      {{"config", "wipe"}, "'wipe'"},
      {{"wipe"}, "unknown command 'wipe'"},
      {{"stats", "now"}, "unexpected argument 'now'"},
      {{"import-catalogue"}, "MANIFEST"},
      {{"--threads", "0"}, "--threads"},
      {{"--config", "/nonexistent/peelora-server.conf"}, "/nonexistent/peelora-server.conf"},
  };
  for (const Case& c : refused) {
    // A refusal must be a std::invalid_argument; another exception type leaves this try and fails
    // the test. The message is checked for the part that names the culprit, not for its full
    // wording.
    try {
      CommandLine::parse(c.arguments);
      ADD_FAILURE() << ::testing::PrintToString(c.arguments) << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << ::testing::PrintToString(c.arguments) << ": " << error.what();
    }
  }
}

TEST(CommandLine, TheDefaultDatabaseLivesInTheStateFolderNeverTheWorkingFolder) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> environment;
    std::string folder;
  };
  // The first variable that is set decides: STATE_DIRECTORY, then XDG_STATE_HOME, then HOME.
  // STATE_DIRECTORY may hold several folders joined by colons, of which the first is used as it
  // is; below the other two a peelora-server folder is appended.
  const Case cases[] = {
      {{{"STATE_DIRECTORY", "/var/lib/peelora-server:/var/lib/other"}, {"XDG_STATE_HOME", "/x"}},
       "/var/lib/peelora-server"},
      {{{"XDG_STATE_HOME", "/home/op/.state"}}, "/home/op/.state/peelora-server"},
      {{{"HOME", "/home/op"}}, "/home/op/.local/state/peelora-server"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"STATE_DIRECTORY", "XDG_STATE_HOME"}) ::unsetenv(name);
    // Copied into a string before setenv, which may overwrite the text that getenv points to; HOME
    // is put back after each row.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    for (const auto& [name, value] : c.environment) ::setenv(name, value, 1);
    CommandLine line = CommandLine::parse({});
    EXPECT_EQ(line.settings.database, "sqlite:" + c.folder + "/peelora-server.db");
    EXPECT_EQ(line.stateFolder, c.folder);
    EXPECT_TRUE(CommandLine::parse({"--db", "sqlite:/elsewhere.db"}).stateFolder.empty());
    for (const char* name : {"STATE_DIRECTORY", "XDG_STATE_HOME"}) ::unsetenv(name);
    ::setenv("HOME", home.c_str(), 1);
  }
}

TEST(CommandLine, SettingsComeFromTheFileThenTheEnvironmentThenTheFlags) {
  TempDir dir;
  const std::string file = (dir.path() / "peelora-server.conf").string();
  std::ofstream(file) << "# the operator's settings\nlisten = 127.0.0.1:9100\ndb = sqlite:/from/file.db\n"
                      << "public-url = https://file.example\nthreads = 6\n";
  ::setenv("PEELORA_SERVER_DB", "sqlite:/from/environment.db", 1);
  ::setenv("PEELORA_SERVER_THREADS", "7", 1);
  // threads shows the full order: 6 in the file, 7 in the environment, 9 as a flag, and 9 wins. db
  // has no flag here, so the environment beats the file; listen and public-url come from the file
  // alone.
  CommandLine line = CommandLine::parse({"--config", file, "--threads", "9"});
  ::unsetenv("PEELORA_SERVER_DB");
  ::unsetenv("PEELORA_SERVER_THREADS");
  EXPECT_EQ(line.settings.http.port, 9100);
  EXPECT_EQ(line.settings.publicUrl, "https://file.example");
  EXPECT_EQ(line.settings.database, "sqlite:/from/environment.db");
  EXPECT_EQ(line.settings.http.threads, 9);

  std::ofstream(file) << "colour = red\n";
  EXPECT_THROW(CommandLine::parse({"--config", file}), std::invalid_argument);
}

TEST(CatalogueManifest, AcceptsOnlyPathsInsideItsFolder) {
  for (const char* path : {"images/a.png", "a.png", "x/y/z.jpg"}) {
    EXPECT_TRUE(CatalogueManifest::isSafeRelativePath(path)) << path;
  }
  // Refused are the empty path, an absolute path, the segments . and .., empty segments as in
  // images//a.png or after a closing slash, and backslashes, which some systems read as
  // separators.
  for (const char* path : {"", "/etc/passwd", "../a.png", "images/../../a.png", "images/./a.png", "images//a.png",
                           "images\\a.png", "images/", "."}) {
    EXPECT_FALSE(CatalogueManifest::isSafeRelativePath(path)) << path;
  }
}

TEST(CatalogueManifest, RefusesAnEntryWithoutACorrectOptionOrItsImage) {
  TempDir dir;
  std::ofstream(dir.path() / "a.png") << "png";
  // Writes over the same catalogue.json each time, so a load has to come before the next call.
  auto write = [&](const std::string& pictures) {
    std::ofstream(dir.path() / "catalogue.json") << R"({"pictures":[)" + pictures + "]}";
    return dir.path() / "catalogue.json";
  };
  std::string options = R"("option1":{"name":"A","correct":true},"option2":{"name":"B","correct":false},)"
                        R"("option3":{"name":"C","correct":false},"option4":{"name":"D","correct":false})";
  auto good = CatalogueManifest::load(write(R"({"category":"X","url":"a.png","allowedFreePlay":true,)" + options + "}"));
  ASSERT_EQ(good.pictures().size(), 1u);
  EXPECT_EQ(good.pictures()[0].imagePath, "a.png");
  EXPECT_EQ(good.pictures()[0].challengeVersion, -1);
  EXPECT_TRUE(good.pictures()[0].allowedFreePlay);

  std::string noCorrect = options;
  // option1 holds the one true; with it replaced in the copy no option is correct, while options
  // stays intact for the other entries.
  noCorrect.replace(noCorrect.find("true"), 4, "false");
  // The defects in order are an image that does not exist, a path out of the folder, no correct
  // option, and no options at all.
  for (const std::string& entry : {R"({"category":"X","url":"missing.png",)" + options + "}",
                                   R"({"category":"X","url":"../a.png",)" + options + "}",
                                   R"({"category":"X","url":"a.png",)" + noCorrect + "}",
                                   std::string(R"({"category":"X","url":"a.png"})")}) {
    EXPECT_THROW(CatalogueManifest::load(write(entry)), std::runtime_error) << entry;
  }
}

TEST(PictureJson, EncodesAndDecodesPicturePaths) {
  EXPECT_EQ(PictureJson::encodePath("images/sea lion/ä.png"), "images/sea%20lion/%C3%A4.png");
  EXPECT_EQ(PictureJson::decodePath("images/sea%20lion/%C3%A4.png"), "images/sea lion/ä.png");
  // A percent sign needs two hex digits after it; a cut-off or non-hex pair gives no result
  // instead of a partly decoded path.
  EXPECT_FALSE(PictureJson::decodePath("bad%2"));
  EXPECT_FALSE(PictureJson::decodePath("bad%zz"));
}

TEST(TopListCache, ServesTheSameTextUntilAWriteCanChangeTheList) {
  TopListCache cache(std::chrono::hours(1));
  int builds = 0;
  // The text carries the running number of the build, so a repeated [1] proves that the cached
  // copy was served.
  auto build = [&] {
    ++builds;
    TopListCache::Built built;
    built.json = "[" + std::to_string(builds) + "]";
    // The cache compares these ids with those given to noteWrite, so a write for user 2 drops the
    // list and one for 9 does not.
    built.users = {1, 2};
    return built;
  };
  EXPECT_EQ(*cache.get(7, build), "[1]");
  EXPECT_EQ(*cache.get(7, build), "[1]");
  cache.noteWrite(9);  // a player who is not listed
  EXPECT_EQ(*cache.get(7, build), "[1]");
  cache.noteWrite(2);  // a listed player
  EXPECT_EQ(*cache.get(7, build), "[2]");
  EXPECT_EQ(*cache.get(8, build), "[3]");  // another week

  TopListCache shortLived(std::chrono::milliseconds(0));
  EXPECT_EQ(*shortLived.get(7, build), "[4]");
  EXPECT_EQ(*shortLived.get(7, build), "[5]");  // expired at once: writes of other processes show
}

TEST(TopListCache, ReadersGetTheAgedListWhileItIsRebuiltButNeverAChangedOne) {
  TopListCache cache(std::chrono::milliseconds(0));
  auto list = [](std::string json) {
    TopListCache::Built built;
    built.json = std::move(json);
    built.users = {1};
    return built;
  };
  EXPECT_EQ(*cache.get(3, [&] { return list("[old]"); }), "[old]");

  // entered reports that the builder is running and release holds it there, so the rebuild is
  // certainly under way during the checks between them.
  std::promise<void> entered, release;
  // std::launch::async forces a thread of its own; a deferred task would not start before get(),
  // and the wait on entered would block for good.
  auto rebuilding = std::async(std::launch::async, [&] {
    return *cache.get(3, [&] {
      entered.set_value();
      release.get_future().wait();
      return list("[new]");
    });
  });
  entered.get_future().wait();
  // With a time to live of 0 the list has aged, yet a reader gets it without waiting and without
  // calling its own builder.
  EXPECT_EQ(*cache.get(3, [&] { return list("[unexpected]"); }), "[old]");
  cache.noteWrite(1);  // now the old list is known to be wrong: a reader waits for the new one
  auto waiting = std::async(std::launch::async, [&] { return *cache.get(3, [&] { return list("[newest]"); }); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  release.set_value();
  EXPECT_EQ(rebuilding.get(), "[new]");
  EXPECT_EQ(waiting.get(), "[newest]");  // the rebuild that started before the write counts as stale
}

}  // namespace peelora::server::testing

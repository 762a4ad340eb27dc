/*
 * Tests the console's page server over a small folder tree and then scans the pages that ship with
 * the server. The fixture writes pages and a stand-alone chart library into two sibling folders of
 * a temporary directory, and its tests build a ConsolePages over them and call serve directly,
 * with no network between. The last test uses no fixture: it finds the real folder and searches
 * its text for what the content policy would block.
 */
#include "server/web/ConsolePages.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "program/InstallLayout.hpp"
#include "tests/server/StaticFileHelpers.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

namespace {

// Binary mode keeps the bytes as they lie on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ConsolePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(pages() / "index.html", "<!doctype html>");
    writeFile(pages() / "console.css", "body{}");
    writeFile(pages() / "js" / "main.js", "main");
    writeFile(chart() / "chart.esm.js", "chart");
    writeFile(chart() / "chunks" / "helpers.segment.js", "helpers");
  }
  std::filesystem::path pages() const { return dir_.path() / "console"; }
  std::filesystem::path chart() const { return dir_.path() / "chart.js"; }

  TempDir dir_;
};

}  // namespace

TEST_F(ConsolePagesTest, ThePagesAndTheChartLibraryComeWithTheirTypesUnderTheStrictPolicy) {
  ConsolePages console(pages().string(), chart().string());
  struct Case {
    std::string path;
    int status;
    std::string body;
    std::string type;
  };
  // Paths under "chart.js/" are looked up in the library's folder, the others in the pages'
  // folder. The row with ".." must stay a 404: collapsing the path first would turn it into
  // "index.html", which does exist among the pages.
  const Case cases[] = {
      {"", 200, "<!doctype html>", "text/html; charset=utf-8"},
      {"console.css", 200, "body{}", "text/css; charset=utf-8"},
      {"js/main.js", 200, "main", "text/javascript; charset=utf-8"},
      {"chart.js/chart.esm.js", 200, "chart", "text/javascript; charset=utf-8"},
      {"chart.js/chunks/helpers.segment.js", 200, "helpers", "text/javascript; charset=utf-8"},
      // The library's folder holds the library only, and the pages' folder no library.
      {"chart.js/index.html", 404, "Not found\n", "text/plain; charset=utf-8"},
      {"chart.js/../index.html", 404, "Not found\n", "text/plain; charset=utf-8"},
      {"chart.esm.js", 404, "Not found\n", "text/plain; charset=utf-8"},
      {"js/missing.js", 404, "Not found\n", "text/plain; charset=utf-8"},
  };
  for (const Case& row : cases) {
    HttpResponse response = console.serve(row.path, "", "", false);
    EXPECT_EQ(response.status, row.status) << row.path;
    EXPECT_EQ(response.body, row.body) << row.path;
    EXPECT_EQ(response.contentType, row.type) << row.path;
    // Checked for the 404 rows as well, so an error answer must carry the same protective headers
    // as a page.
    EXPECT_EQ(header(response, "Content-Security-Policy"), ConsolePages::CONTENT_SECURITY_POLICY) << row.path;
    EXPECT_EQ(header(response, "X-Content-Type-Options"), "nosniff") << row.path;
  }
}

TEST_F(ConsolePagesTest, WithoutTheChartLibraryThePagesAreStillServed) {
  // The folder "none" is never created. A missing library turns the charts off and makes its paths
  // 404, but must not disable the pages.
  ConsolePages console(pages().string(), (dir_.path() / "none").string());
  EXPECT_TRUE(console.enabled());
  EXPECT_FALSE(console.chartsEnabled());
  EXPECT_EQ(console.serve("", "", "", false).status, 200);
  EXPECT_EQ(console.serve("chart.js/chart.esm.js", "", "", false).status, 404);
}

// The policy refuses inline script and style and anything from elsewhere; the pages must not need
// them, and must put text into the page as text.
TEST(ConsolePagesShipped, ThePagesNeedNothingThePolicyRefusesAndInsertNoMarkup) {
  auto folder = program::InstallLayout::find("peelora-server", "console");
  ASSERT_TRUE(folder) << "the console's pages are not beside the test program";
  // The lookahead searches the rest of the tag for a src attribute, so <script type="module">
  // matches and <script type="module" src="js/main.js"> does not.
  const std::regex inlineScript(R"(<script(?![^>]*\ssrc=)[^>]*>)", std::regex::icase);
  const std::regex inlineStyle(R"(<style|\sstyle=|\son[a-z]+=)", std::regex::icase);
  const std::regex elsewhere(R"((src|href)="(https?:)?//)", std::regex::icase);
  // Case matters here, unlike in the patterns above, because JavaScript names are case-sensitive.
  // The last parenthesis closes the raw string and is not part of the pattern.
  const std::regex markup(
      R"(innerHTML|outerHTML|insertAdjacentHTML|document\.write|\beval\(|new Function|setAttribute\("style")");
  size_t pages = 0;
  size_t scripts = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*folder)) {
    const std::string extension = entry.path().extension().string();
    const std::string text = readFile(entry.path());
    if (extension == ".html") {
      ++pages;
      EXPECT_FALSE(std::regex_search(text, inlineScript)) << entry.path();
      EXPECT_FALSE(std::regex_search(text, inlineStyle)) << entry.path();
      EXPECT_FALSE(std::regex_search(text, elsewhere)) << entry.path();
    } else if (extension == ".js") {
      ++scripts;
      EXPECT_FALSE(std::regex_search(text, markup)) << entry.path();
    }
  }
  // Without these counts an empty folder would pass, since the loop would have checked nothing.
  EXPECT_GT(pages, 0U);
  EXPECT_GT(scripts, 0U);
}

}  // namespace peelora::server::testing

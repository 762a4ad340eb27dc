#include "server/web/WebFiles.hpp"

#include <gtest/gtest.h>

#include "tests/server/StaticFileHelpers.hpp"
#include "tests/server/TempDir.hpp"

namespace peelora::server::testing {

namespace {

class WebFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(root() / "index.html", "<!doctype html>");
    writeFile(root() / "peelora-0123abcd.wasm", "wasm");
    writeFile(root() / "peelora-0123abcd.wasm.gz", "gzipped wasm");
    writeFile(root() / "assets" / "Sounds" / "Click.ogg", "ogg");
    writeFile(root() / ".secret", "hidden");
    writeFile(outside_.path() / "passwd", "outside");
  }
  std::filesystem::path root() const { return dir_.path() / "web"; }

  TempDir dir_;
  TempDir outside_;
};

}  // namespace

TEST_F(WebFilesTest, ThePageScriptAndAssetsComeWithTheirTypes) {
  WebFiles web(root().string());
  struct Case {
    std::string path;
    std::string body;
    std::string type;
  };
  const Case cases[] = {
      {"", "<!doctype html>", "text/html; charset=utf-8"},
      {"index.html", "<!doctype html>", "text/html; charset=utf-8"},
      {"peelora-0123abcd.wasm", "wasm", "application/wasm"},
      {"assets/Sounds/Click.ogg", "ogg", "audio/ogg"},
      {"assets/Sounds/Click%2Eogg", "ogg", "audio/ogg"},
  };
  for (const Case& row : cases) {
    HttpResponse response = web.serve(row.path, "", "", false);
    EXPECT_EQ(response.status, 200) << row.path;
    EXPECT_EQ(response.body, row.body) << row.path;
    EXPECT_EQ(response.contentType, row.type) << row.path;
    EXPECT_EQ(header(response, "X-Content-Type-Options"), "nosniff");
  }
}

TEST_F(WebFilesTest, NothingOutsideTheFolderOrHiddenIsServed) {
  std::filesystem::create_symlink(outside_.path() / "passwd", root() / "link.txt");
  std::filesystem::create_directory_symlink(outside_.path(), root() / "linkdir");
  WebFiles web(root().string());
  for (const std::string path : {"../outside", "assets/../index.html", "%2e%2e/index.html", ".secret", "assets/",
                                 "assets", "link.txt", "linkdir/passwd", "assets//Sounds/Click.ogg",
                                 "index.html%00.png", "a%5c..%5cindex.html", "missing.js", "%zz"}) {
    HttpResponse response = web.serve(path, "", "", false);
    EXPECT_EQ(response.status, 404) << path;
    EXPECT_EQ(response.body.find("outside"), std::string::npos) << path;
  }
}

TEST_F(WebFilesTest, AClientThatAcceptsGzipGetsTheCompressedTwin) {
  WebFiles web(root().string());
  struct Case {
    std::string acceptEncoding;
    bool compressed;
  };
  const Case cases[] = {
      {"", false}, {"gzip", true}, {"br, gzip;q=0.8", true}, {"gzip;q=0", false}, {"identity", false}, {"*", true},
  };
  for (const Case& row : cases) {
    HttpResponse response = web.serve("peelora-0123abcd.wasm", "", row.acceptEncoding, false);
    EXPECT_EQ(response.body, row.compressed ? "gzipped wasm" : "wasm") << row.acceptEncoding;
    EXPECT_EQ(header(response, "Content-Encoding"), row.compressed ? "gzip" : "") << row.acceptEncoding;
    EXPECT_EQ(response.contentType, "application/wasm");
    EXPECT_EQ(header(response, "Vary"), "Accept-Encoding");
  }
  // A file without a twin is sent as it is.
  EXPECT_EQ(web.serve("index.html", "", "gzip", false).body, "<!doctype html>");
}

TEST_F(WebFilesTest, HashedNamesAreCachedForAYearThePageIsRevalidated) {
  WebFiles web(root().string());
  EXPECT_EQ(header(web.serve("peelora-0123abcd.wasm", "", "", false), "Cache-Control"),
            "public, max-age=31536000, immutable");
  HttpResponse page = web.serve("", "", "", false);
  EXPECT_EQ(header(page, "Cache-Control"), "no-cache");
  HttpResponse again = web.serve("", header(page, "ETag"), "", false);
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.omitBody);
}

TEST_F(WebFilesTest, AMissingFolderServesNothing) {
  WebFiles web((dir_.path() / "none").string());
  EXPECT_FALSE(web.enabled());
  EXPECT_EQ(web.serve("", "", "", false).status, 404);
}

}  // namespace peelora::server::testing

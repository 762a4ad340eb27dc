/*
 * Follows a picture from encoded bytes on a local server to an image in memory, and checks the
 * decoder by itself with broken and forged files. A download runs in the background, but its
 * result is handed over only when the dispatcher is drained, so the tests drain it in a loop as a
 * running game would. Failures fall into three kinds that must stay apart: no usable transfer, an
 * HTTP error code, and bytes that can't be decoded. One test awaits downloads from routines, which
 * need the dispatcher to advance them as well.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "TestHttpServer.hpp"
#include "engine/Dispatcher.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "platform/net/ImageDownload.hpp"

namespace peelora {
namespace {

using test::TestHttpServer;
using namespace std::chrono_literals;

// Encodes a w x h picture in four quadrants (red top left, blue top right, green bottom left,
// yellow bottom right) with SDL2_image and returns the bytes; a picture turned upside down or
// mirrored on its way shows in any corner.
std::string encodedPicture(int w, int h, bool jpeg) {
  // This format means the bytes lie in the order red, green, blue, alpha on any machine, which the
  // indices below depend on.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < h; ++y) {
    // Rows may be padded, so the step from one to the next is the pitch and not w * 4.
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < w; ++x) {
      const bool left = x < w / 2;
      const bool top = y < h / 2;
      // Yellow is red plus green, so red is set in two opposite corners and green in the whole
      // lower half. In a 40 x 30 picture, pixel (39, 29) is neither left nor top and becomes 255,
      // 255, 0.
      row[x * 4 + 0] = (top && left) || (!top && !left) ? 255 : 0;
      row[x * 4 + 1] = top ? 0 : 255;
      row[x * 4 + 2] = top && !left ? 255 : 0;
      row[x * 4 + 3] = 255;
    }
  }
  // SDL_image writes to a path here, so the bytes take a detour through a temporary file that is
  // deleted once read.
  const auto path = std::filesystem::temp_directory_path() /
                    ("peelora-picture-" + std::to_string(::getpid()) + (jpeg ? ".jpg" : ".png"));
  const int rc = jpeg ? IMG_SaveJPG(s, path.c_str(), 95) : IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  EXPECT_EQ(rc, 0) << IMG_GetError();
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return bytes;
}

class ImageDownloadTest : public ::testing::Test {
 protected:
  ImageDownloadTest()
      : png_(encodedPicture(40, 30, false)), jpeg_(encodedPicture(64, 48, true)),
        server_([this](const TestHttpServer::Request& r) { return serve(r); }) {}

  // Called by the server for each request. Paths not listed get a 404, which the missing-picture
  // tests use.
  TestHttpServer::Reply serve(const TestHttpServer::Request& r) {
    if (r.path == "/good.png") return {200, png_, "image/png"};
    if (r.path == "/good.jpg") return {200, jpeg_, "image/jpeg"};
    if (r.path == "/text") return {200, "<html>not a picture</html>", "text/html"};
    // 200 x 200 gives 40000 pixels, more than the pixel limit set in the test of limits.
    if (r.path == "/big.png") return {200, encodedPicture(200, 200, false), "image/png"};
    return {404, "missing", "text/plain"};
  }

  // Drains the dispatcher as the frame loop would until the download is over (real time, network).
  std::shared_ptr<ImageDownload> fetch(const std::string& url, ImageDownload::Limits limits = {}) {
    auto download = ImageDownload::start(url, limits, http_);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The deadline turns a lost download into a failed expectation instead of an endless loop.
    while (!download->isDone() && std::chrono::steady_clock::now() < deadline) {
      Dispatcher::instance().drain();
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(download->isDone());
    return download;
  }

  std::string png_;
  std::string jpeg_;
  std::shared_ptr<HttpClient> http_ = std::make_shared<HttpClient>();
  // Declared last because its handler reads the two pictures: they must be ready before the server
  // starts, and the server is destroyed before they are.
  TestHttpServer server_;
};

TEST_F(ImageDownloadTest, APngArrivesAsAnImageWithTheTopRowFirst) {
  auto d = fetch(server_.baseUrl() + "/good.png");
  ASSERT_TRUE(d->succeeded()) << d->error();
  EXPECT_EQ(d->image()->width(), 40);
  EXPECT_EQ(d->image()->height(), 30);
  // The four corners have four colours, so a flip in either direction or a swap of colour channels
  // changes at least one of them.
  EXPECT_EQ(d->image()->getPixel(0, 0), (Color{255, 0, 0, 255}));
  EXPECT_EQ(d->image()->getPixel(39, 0), (Color{0, 0, 255, 255}));
  EXPECT_EQ(d->image()->getPixel(0, 29), (Color{0, 255, 0, 255}));
  EXPECT_EQ(d->image()->getPixel(39, 29), (Color{255, 255, 0, 255}));
  EXPECT_TRUE(d->error().empty());
}

TEST_F(ImageDownloadTest, AJpegArrivesAsAnImage) {
  auto d = fetch(server_.baseUrl() + "/good.jpg");
  ASSERT_TRUE(d->succeeded()) << d->error();
  EXPECT_EQ(d->image()->width(), 64);
  EXPECT_EQ(d->image()->height(), 48);
  // JPEG is lossy, so the colours are checked against wide bounds, at points four pixels in from
  // the edges. Row 43 is as far from the bottom row 47 as row 4 is from the top.
  const Color topLeft = d->image()->getPixel(4, 4);
  EXPECT_GT(topLeft.r, 200);
  EXPECT_LT(topLeft.g, 60);
  const Color bottomLeft = d->image()->getPixel(4, 43);
  EXPECT_GT(bottomLeft.g, 200);
  EXPECT_LT(bottomLeft.r, 60);
}

TEST_F(ImageDownloadTest, AMissingPictureIsAServerErrorWithItsStatusLine) {
  auto d = fetch(server_.baseUrl() + "/nothing.png");
  EXPECT_TRUE(d->isHttpError());
  EXPECT_FALSE(d->isNetworkError());
  EXPECT_EQ(d->responseCode(), 404);
  // The error is the server's status line, while the number is available separately.
  EXPECT_EQ(d->error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(d->image(), nullptr);
}

TEST_F(ImageDownloadTest, ARefusedConnectionIsANetworkError) {
  auto d = fetch("http://127.0.0.1:" + std::to_string(TestHttpServer::unusedPort()) + "/good.png");
  EXPECT_TRUE(d->isNetworkError());
  EXPECT_FALSE(d->isHttpError());
  EXPECT_FALSE(d->error().empty());
}

TEST_F(ImageDownloadTest, ContentThatIsNotAPictureIsAnError) {
  auto d = fetch(server_.baseUrl() + "/text");
  EXPECT_FALSE(d->succeeded());
  // The transfer itself worked with code 200, so this must count as a decoding error and not as a
  // network one.
  EXPECT_TRUE(d->isDecodeError());
  EXPECT_NE(d->error().find("Not an image"), std::string::npos);
}

TEST_F(ImageDownloadTest, TooManyBytesOrPixelsAreRefused) {
  ImageDownload::Limits fewBytes;
  fewBytes.maxBytes = 100;
  auto bytes = fetch(server_.baseUrl() + "/big.png", fewBytes);
  EXPECT_FALSE(bytes->succeeded());
  // Exceeding the byte limit breaks off the transfer, so it is reported as a network error.
  EXPECT_TRUE(bytes->isNetworkError());

  ImageDownload::Limits fewPixels;
  // The limit of 10000 pixels is a quarter of the picture's 40000. The bytes arrive in full, and
  // the refusal comes from the decoder.
  fewPixels.maxPixels = 100 * 100;
  auto pixels = fetch(server_.baseUrl() + "/big.png", fewPixels);
  EXPECT_FALSE(pixels->succeeded());
  EXPECT_TRUE(pixels->isDecodeError());
  EXPECT_NE(pixels->error().find("too large"), std::string::npos);
}

TEST_F(ImageDownloadTest, TheResultIsHandedOverOnlyWhenTheDispatcherRuns) {
  auto d = ImageDownload::start(server_.baseUrl() + "/good.png", {}, http_);
  http_->stop();  // the transfer has finished or failed once stop() returns
  // Though the transfer is over, nothing may change for the caller until it drains the dispatcher
  // itself.
  EXPECT_FALSE(d->isDone());
  Dispatcher::instance().drain();
  // Being done says nothing of success here, because stopping may have cut the transfer short.
  EXPECT_TRUE(d->isDone());
}

struct RoutineOutcome {
  bool finished = false;
  int width = 0;
  std::string error;
};

// The way a scene's download routine uses it: start, await by name, read the reports.
Routine downloadInRoutine(std::string url, std::shared_ptr<HttpClient> http, std::shared_ptr<RoutineOutcome> out) {
  // The routine's parameters are taken by value, so they live in its frame and stay valid after
  // the caller's temporaries are gone.
  auto download = ImageDownload::start(url, {}, http);
  co_await download;
  out->finished = true;
  // A failed download has no image, so the width falls back to 0.
  out->width = download->image() ? download->image()->width() : 0;
  out->error = download->error();
}

TEST_F(ImageDownloadTest, ARoutineAwaitsTheDownloadAndResumesOnTheMainThread) {
  auto good = std::make_shared<RoutineOutcome>();
  auto missing = std::make_shared<RoutineOutcome>();
  // Both routines run at the same time, one towards a picture and one towards a 404, so a failure
  // must also wake the routine that waits.
  Dispatcher::instance().enqueue(downloadInRoutine(server_.baseUrl() + "/good.png", http_, good));
  Dispatcher::instance().enqueue(downloadInRoutine(server_.baseUrl() + "/none.png", http_, missing));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!(good->finished && missing->finished) && std::chrono::steady_clock::now() < deadline) {
    // Both steps are needed: draining delivers finished downloads, and advancing the routines lets
    // those that waited for one carry on.
    Dispatcher::instance().drain();
    Dispatcher::instance().advanceRoutines(RoutinePhase::Update);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_TRUE(good->finished);
  EXPECT_EQ(good->width, 40);
  EXPECT_EQ(good->error, "");
  EXPECT_TRUE(missing->finished);
  EXPECT_EQ(missing->error, "HTTP/1.1 404 Not Found");
}

TEST(ImageDecoderTest, RejectsTruncatedAndForeignBytes) {
  const std::string png = encodedPicture(8, 8, false);
  // A PNG header with its checksum ends at byte 33, so the first 30 bytes cut into it. The half
  // picture has a whole header and then runs out of data, which must give an error and not a
  // partly filled image.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello"},
      {"header only", png.substr(0, 30)},
      {"half a picture", png.substr(0, png.size() / 2)},
  };
  for (const Case& c : cases) {
    auto result = ImageDecoder::decode(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(result.image, nullptr) << c.what;
    EXPECT_FALSE(result.error.empty()) << c.what;
  }
}

TEST(ImageDecoderTest, AHeaderClaimingTooManyPixelsIsRefusedBeforeDecoding) {
  std::string png = encodedPicture(8, 8, false);
  const unsigned char huge[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};  // 100000 x 100000
  // Width and height sit at offset 16, after the 8-byte signature, the 4-byte length and the
  // 4-byte "IHDR", each as 4 bytes with the highest first. The header's checksum no longer
  // matches, so getting the size error shows that the size is checked before the file is decoded.
  png.replace(16, 8, reinterpret_cast<const char*>(huge), 8);
  auto result = ImageDecoder::decode(png.data(), png.size());
  EXPECT_EQ(result.image, nullptr);
  EXPECT_EQ(result.error, "Image too large: 100000 x 100000");
}

// Found by fuzzing: the largest sizes a PNG header can name once overflowed the pixel count.
TEST(ImageDecoderTest, TheLargestSizeAHeaderCanNameIsRefusedWithoutOverflow) {
  std::string png = encodedPicture(8, 8, false);
  // The product of the two sides is about 1.8e19, twice what a signed 64-bit integer can hold. A
  // wrapped count could look small and slip under the limit.
  png.replace(16, 8, std::string(8, '\xFF'));  // 4294967295 x 4294967295
  auto result = ImageDecoder::decode(png.data(), png.size());
  EXPECT_EQ(result.image, nullptr);
  EXPECT_EQ(result.error, "Image too large: 4294967295 x 4294967295");
}

TEST(ImageDecoderTest, SavedPngReadsBackTheSamePixels) {
  Image image(3, 2);
  image.setPixel(0, 0, Color{1, 2, 3, 255});
  // The half-transparent pixel shows that alpha is stored and that the colour isn't multiplied by
  // it.
  image.setPixel(2, 1, Color{200, 100, 50, 128});
  const auto path = std::filesystem::temp_directory_path() / ("peelora-save-" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(ImageDecoder::savePng(image, path.string(), &error)) << error;
  auto back = ImageDecoder::decodeFile(path.string());
  // Removed before the assertion, which would leave the function and the file behind if reading
  // failed.
  std::filesystem::remove(path);
  ASSERT_TRUE(back.image) << back.error;
  EXPECT_EQ(back.image->getPixel(0, 0), (Color{1, 2, 3, 255}));
  EXPECT_EQ(back.image->getPixel(2, 1), (Color{200, 100, 50, 128}));
}

TEST(ImageDecoderTest, PngThatCannotBeWrittenIsAnErrorWithAReason) {
  std::string error;
  // The folder doesn't exist, so opening the file fails; savePng() must report that through its
  // return value and the error text.
  EXPECT_FALSE(ImageDecoder::savePng(Image(2, 2), "/nonexistent-folder/shot.png", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace peelora

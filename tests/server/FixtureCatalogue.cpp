/*
 * Builds a picture catalogue on disk without an image library. The PNG bytes are put together by
 * hand: rows of pixels go into an uncompressed zlib stream, which is wrapped in length- and
 * checksum-framed chunks. The write method creates one such file per picture, collects the
 * matching JSON entries and writes the manifest last. Everything depends only on the arguments, so
 * equal calls give equal files.
 */
#include "tests/server/FixtureCatalogue.hpp"

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>

namespace peelora::server::testing {

namespace {

// The CRC-32 that PNG uses, one bit at a time. 0u - (crc & 1u) is all ones when the low bit is set
// and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void bigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data only, while the checksum covers type and data. An empty IEND
// therefore has length 0 but still a checksum over its four letters.
void chunk(std::string& out, const std::string& type, const std::string& data) {
  bigEndian(out, static_cast<uint32_t>(data.size()));
  std::string typed = type + data;
  out += typed;
  bigEndian(out, crc32(typed));
}

}  // namespace

std::string FixtureCatalogue::png(int width, int height, unsigned char red, unsigned char green, unsigned char blue) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    // Each row starts with its filter byte, so a 4 by 3 picture gives 3 * (1 + 4 * 3) = 39 bytes.
    raw += '\0';  // filter: none
    for (int x = 0; x < width; ++x) {
      raw += static_cast<char>(red);
      raw += static_cast<char>(green);
      raw += static_cast<char>(blue);
    }
  }
  // zlib stream with one stored block (the rows are far below its 65535-byte limit).
  std::string zlib = "\x78\x01";
  zlib += '\x01';
  // A stored block gives its length low byte first, then the same length with its bits inverted.
  // For 39 bytes that is 27 00 D8 FF in hex.
  auto length = static_cast<uint16_t>(raw.size());
  zlib += static_cast<char>(length & 0xFF);
  zlib += static_cast<char>(length >> 8);
  zlib += static_cast<char>(~length & 0xFF);
  zlib += static_cast<char>((~length >> 8) & 0xFF);
  zlib += raw;
  // Adler-32 over the uncompressed rows, as zlib requires. Unlike the block length, it is written
  // high byte first.
  uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  bigEndian(zlib, (b << 16) | a);

  std::string header;
  bigEndian(header, static_cast<uint32_t>(width));
  bigEndian(header, static_cast<uint32_t>(height));
  // The explicit length is needed because the literal holds zero bytes; without it the string
  // would end after the second byte.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
  std::string out = "\x89PNG\r\n\x1a\n";
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", zlib);
  chunk(out, "IEND", "");
  return out;
}

std::filesystem::path FixtureCatalogue::write(const std::filesystem::path& folder, int freePlayPictures,
                                              int challengePictures) {
  nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
  auto add = [&](const std::string& kind, int index, bool freePlay) {
    std::string relative = "images/" + kind + "/picture" + std::to_string(index) + ".png";
    std::filesystem::create_directories((folder / relative).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next step. Red is index * 20 modulo 256, which differs for the first 64 pictures of a kind,
    // and green tells the two kinds apart.
    std::ofstream(folder / relative, std::ios::binary)
        << png(WIDTH, HEIGHT, static_cast<unsigned char>(index * 20), freePlay ? 200 : 50, 100);
    nlohmann::ordered_json picture;
    picture["category"] = freePlay ? "Animals" : "Places";
    picture["url"] = relative;
    picture["shouldBeScaled"] = index % 2 == 0;
    picture["allowedFreePlay"] = freePlay;
    picture["challengeVersion"] = -1;
    for (int option = 1; option <= 4; ++option) {
      // Exactly one of the four options is correct, and its place moves with the index: picture 0
      // has option 1, picture 5 has option 2.
      picture["option" + std::to_string(option)] = {{"name", kind + " " + std::to_string(index) + " answer " +
                                                                 std::to_string(option)},
                                                    {"correct", option == 1 + index % 4}};
    }
    picture["width"] = WIDTH;
    picture["height"] = HEIGHT;
    pictures.push_back(picture);
  };
  for (int i = 0; i < freePlayPictures; ++i) add("free", i, true);
  for (int i = 0; i < challengePictures; ++i) add("challenge", i, false);
  nlohmann::ordered_json manifest;
  manifest["pictures"] = pictures;
  std::filesystem::path manifestPath = folder / "catalogue.json";
  std::ofstream(manifestPath) << manifest.dump(2);
  return manifestPath;
}

}  // namespace peelora::server::testing

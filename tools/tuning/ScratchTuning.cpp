// Measures the scratch round's tuning over the picture catalogue: for brush sizes and free shares,
// how much of the card a careful player's strokes erase, how many of the 10 points they keep, and
// how much of each picture's outline (its recognisable detail) they uncover; and the same for the
// demo's random strokes. Usage: scratch-tuning CATALOGUE.json
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ImageScaler.hpp"
#include "platform/net/ImageDecoder.hpp"
#include "rounds/CardSize.hpp"
#include "rounds/ScratchCoverModel.hpp"
#include "rounds/ScratchPoints.hpp"

namespace {

using peelora::CARD_HEIGHT;
using peelora::CARD_WIDTH;

struct Stroke {
  float ax, ay, bx, by;
};

// Through the middle, where the catalogue's subjects sit: one diagonal, the other, across, down.
const Stroke CAREFUL[] = {{70, 70, 480, 530}, {480, 70, 70, 530}, {40, 300, 510, 300}, {275, 40, 275, 560}};

// Pixels where the picture changes sharply: its outlines and edges.
std::vector<bool> outlineOf(const peelora::Image& picture) {
  std::vector<bool> outline(static_cast<size_t>(CARD_WIDTH) * CARD_HEIGHT, false);
  auto light = [&](int x, int y) {
    const peelora::Color c = picture.getPixel(x, y);
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  };
  for (int y = 0; y + 1 < CARD_HEIGHT; ++y) {
    for (int x = 0; x + 1 < CARD_WIDTH; ++x) {
      const float here = light(x, y);
      outline[static_cast<size_t>(y) * CARD_WIDTH + x] =
          std::fabs(light(x + 1, y) - here) + std::fabs(light(x, y + 1) - here) > 60.0f;
    }
  }
  return outline;
}

float uncovered(const peelora::ScratchCoverModel& cover, const std::vector<bool>& outline) {
  int64_t all = 0, seen = 0;
  for (int y = 0; y < CARD_HEIGHT; ++y) {
    for (int x = 0; x < CARD_WIDTH; ++x) {
      if (!outline[static_cast<size_t>(y) * CARD_WIDTH + x]) continue;
      ++all;
      seen += cover.coverage(x, y) < peelora::ScratchCoverModel::ERASED_BELOW ? 1 : 0;
    }
  }
  return all ? static_cast<float>(seen) / static_cast<float>(all) : 1.0f;
}

int pointsKept(float erased, float freeShare) {
  return peelora::ScratchPoints::pointsFor(peelora::ScratchPoints::barValue(erased, freeShare), 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scratch-tuning CATALOGUE.json\n");
    return 2;
  }
  const std::filesystem::path catalogue = argv[1];
  std::ifstream in(catalogue);
  const nlohmann::json pictures = nlohmann::json::parse(in).at("pictures");
  std::vector<std::vector<bool>> outlines;
  for (const auto& picture : pictures) {
    const auto decoded = peelora::ImageDecoder::decodeFile((catalogue.parent_path() / picture.at("url").get<std::string>()).string());
    if (!decoded.image) continue;
    const auto fitted = peelora::ImageScaler::bilinear(*decoded.image, CARD_WIDTH, CARD_HEIGHT);
    outlines.push_back(outlineOf(*fitted));
  }
  std::printf("%zu pictures\n", outlines.size());
  const float freeShares[] = {0.1f, 0.15f, 0.2f, 0.25f};
  for (const float radius : {30.0f, 36.0f, 42.0f, 50.0f}) {
    std::printf("\nbrush radius %.0f (soft edge 12)\n", radius);
    std::printf("strokes  erased  outline-uncovered(mean)  pictures>=30%%  points kept at free 0.10/0.15/0.20/0.25\n");
    for (int strokes = 1; strokes <= 4; ++strokes) {
      peelora::ScratchCoverModel cover(CARD_WIDTH, CARD_HEIGHT, radius, 12.0f);
      for (int s = 0; s < strokes; ++s) cover.sweep(CAREFUL[s].ax, CAREFUL[s].ay, CAREFUL[s].bx, CAREFUL[s].by);
      double sum = 0;
      int recognisable = 0;
      for (const auto& outline : outlines) {
        const float share = uncovered(cover, outline);
        sum += share;
        recognisable += share >= 0.3f ? 1 : 0;
      }
      std::printf("%7d  %5.1f%%  %22.1f%%  %12.0f%%  ", strokes, 100 * cover.erasedFraction(),
                  100 * sum / static_cast<double>(outlines.size()),
                  100.0 * recognisable / static_cast<double>(outlines.size()));
      for (const float f : freeShares) std::printf(" %2d", pointsKept(cover.erasedFraction(), f));
      std::printf("\n");
    }
    // The demo: two to four strokes between random points of the card, as the autoplayer draws.
    std::mt19937 random{20261223};
    std::uniform_real_distribution<float> x(0, CARD_WIDTH), y(0, CARD_HEIGHT);
    double erased = 0;
    double points[4] = {};
    const int games = 1000;
    for (int g = 0; g < games; ++g) {
      peelora::ScratchCoverModel cover(CARD_WIDTH, CARD_HEIGHT, radius, 12.0f);
      const int strokes = 2 + static_cast<int>(random() % 3);
      for (int s = 0; s < strokes; ++s) cover.sweep(x(random), y(random), x(random), y(random));
      erased += cover.erasedFraction();
      for (int f = 0; f < 4; ++f) points[f] += pointsKept(cover.erasedFraction(), freeShares[f]);
    }
    std::printf("demo's 2-4 random strokes: erased %.1f%%, points kept %.1f/%.1f/%.1f/%.1f\n", 100 * erased / games,
                points[0] / games, points[1] / games, points[2] / games, points[3] / games);
  }
  return 0;
}

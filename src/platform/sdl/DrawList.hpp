#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/LayerCache.hpp"

namespace peelora {

// The SDL calls of one frame, recorded and then replayed at its end. With `keepsPixels` (a
// renderer whose output keeps the last frame's pixels, as the software one's surface does) the
// replay compares the frame with the last one replayed and redraws only where they differ: the
// places of calls that came, went or changed, and what a texture that changed in place changed.
// Every call that meets such a place is replayed there, clipped to it, from the opaque fill that
// starts each frame upwards, so the pixels are those of a full redraw. Calls that clipping would
// change (scaled or turned copies, triangles) grow the place to their whole extent first.
// Where the first calls of a frame stayed the same for a while (the backdrop, panels, titles
// under a list that scrolls), their drawing is kept in a texture of the output's size and format,
// and a redraw starts from a plain copy of it instead of drawing them again, except where later
// opaque drawing covers it.
// A group (a row of a list) is compared by its content, in pixels of its own, and by where it
// lands: one that only moved is drawn from a layer of its pixels (LayerCache) where it is opaque,
// and from its calls elsewhere.
// A frame that draws nothing (a list at rest) readies what its first frames of scrolling would
// otherwise pay for: the kept drawing of the calls before the first group, then the groups' layers,
// a few a frame.
// Output pixels throughout. Main thread only.
class DrawList {
 public:
  explicit DrawList(bool keepsPixels) : keepsPixels_(keepsPixels) {}
  DrawList(const DrawList&) = delete;
  DrawList& operator=(const DrawList&) = delete;
  ~DrawList();

  // The next replay redraws everything (the output lost its pixels, or its size changed).
  void invalidate() { previous_.clear(); }

  // An opaque or blended fill of up to four rects, in one colour.
  void fill(const SDL_Rect& clip, const SDL_Rect* rects, int count, SDL_Color color);
  // `id` names the texture's pixels: another id is another picture. `changed` is what changed in
  // the texture (its pixels) since the last replay, when it kept its id. `source` may be null
  // (the whole texture); `angle` is clockwise degrees, as SDL's.
  struct Copy {
    SDL_Texture* texture = nullptr;
    uint64_t id = 0;
    SDL_Rect changed{};
    bool blend = true;
    SDL_Color mod{255, 255, 255, 255};
    const SDL_Rect* source = nullptr;
    SDL_FRect dest{};
    double angle = 0;
  };
  void copy(const SDL_Rect& clip, const Copy& copy);
  void geometry(const SDL_Rect& clip, const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);
  // The calls until endGroup are one group, in pixels of its own (clips included): its pixel
  // (0, 0) lands on output pixel `at`, and the whole is clipped to `clip`. Groups do not nest.
  void beginGroup(const SDL_Rect& clip, SDL_Point at);
  void endGroup();

  // Draws what the frame needs (nothing, when it equals the last one); the recording is kept to
  // compare the next frame with. Calling it again before the next `begin` does nothing.
  void replay(SDL_Renderer* renderer);
  // Starts recording a frame of `outputWidth` x `outputHeight` pixels.
  void begin(int outputWidth, int outputHeight);

  // Pixels the last replay drew (the whole output for a full redraw), for tests and benchmarks.
  int64_t lastReplayedPixels() const { return lastReplayedPixels_; }

 private:
  enum class Kind : uint8_t { Fill, Copy, Geometry, Group };
  struct Command {
    Kind kind = Kind::Fill;
    bool blend = true;
    // Clipped to any rect, it draws the same pixels inside that rect as unclipped.
    bool exact = true;
    // A copy upright on whole pixels: it draws exactly its bounds.
    bool whole = false;
    SDL_Color color{};
    SDL_Rect clip{};
    // The pixels it may touch, within the clip.
    SDL_Rect bounds{};
    uint64_t key = 0;
    int rectCount = 0;
    SDL_Rect rects[4]{};
    SDL_Texture* texture = nullptr;
    uint64_t id = 0;
    SDL_Rect changed{};
    bool hasSource = false;
    SDL_Rect source{};
    SDL_FRect dest{};
    double angle = 0;
    size_t firstVertex = 0;
    size_t vertexCount = 0;
    size_t firstIndex = 0;
    size_t indexCount = 0;
    // A group: its calls (in Frame::members), the group's pixels they may touch, and the output
    // pixel its pixel (0, 0) lands on. `id` is its content and `changed` is set when a picture
    // in it changed in place.
    size_t firstMember = 0;
    size_t memberCount = 0;
    SDL_Rect reach{};
    SDL_Point at{};
  };
  struct Frame {
    std::vector<Command> commands;
    std::vector<Command> members;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    int width = 0;
    int height = 0;
    void clear();
  };

  void add(Command command);
  // The places to redraw; empty when nothing changed, the whole output when the frames do not
  // line up.
  std::vector<SDL_Rect> damage() const;
  // Draws the command moved by `offset`, clipped to `within`.
  void draw(SDL_Renderer* renderer, const Command& command, const SDL_Rect& within, SDL_Point offset = {0, 0});
  void drawGroup(SDL_Renderer* renderer, const Command& group, const SDL_Rect& within);
  void drawMembers(SDL_Renderer* renderer, const Command& group, SDL_Point offset, const SDL_Rect& within);
  // The group's layer, made now if it is due; nullptr when the group is drawn from its calls.
  const LayerCache::Layer* layerOf(SDL_Renderer* renderer, const Command& group);
  // The group's pixels that an opaque call of it covers, and those that only its blended ones draw.
  void planOf(const Command& group, std::vector<SDL_Rect>& opaque, std::vector<SDL_Rect>& mixed) const;
  // The parts of `place` that no opaque drawing of the calls from `first` on covers.
  std::vector<SDL_Rect> uncovered(SDL_Renderer* renderer, const SDL_Rect& place, size_t first);
  // How many first calls of this frame the last one had alike, none of them with a changed picture.
  size_t steadyCalls() const;
  // The number of first calls whose drawing, as they were then, the kept texture holds; 0 when none.
  size_t keptCalls() const;
  // The kept drawing of the first `kept` calls is this frame's inside `place`: those that changed
  // since were and are elsewhere.
  bool keptServes(const SDL_Rect& place, size_t kept) const;
  void keepSteadyCalls(SDL_Renderer* renderer, size_t count);
  // In a frame that draws nothing, readies some of what a frame that moves the groups needs.
  void prepareForMoves(SDL_Renderer* renderer);

  bool keepsPixels_;
  Frame current_;
  Frame previous_;
  bool replayed_ = false;
  int64_t lastReplayedPixels_ = 0;
  // The drawing of the calls with these keys, the first of a frame, over the whole output.
  SDL_Texture* kept_ = nullptr;
  std::vector<uint64_t> keptKeys_;
  std::vector<SDL_Rect> keptBounds_;
  size_t lastSteadyCalls_ = 0;
  // The group being recorded.
  bool grouping_ = false;
  SDL_Rect groupClip_{};
  SDL_Point groupAt_{};
  size_t groupFirst_ = 0;
  LayerCache layers_;
};

}  // namespace peelora

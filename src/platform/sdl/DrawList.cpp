/*
 * Records a frame's drawing as commands with content hashes, then works out which parts of the
 * output have to be drawn again. Between begin and replay, the recording calls fill in bounds and
 * flags and pass through add, which clips, hashes and files each command. replay asks damage for
 * the places that differ from the previous frame, may refresh the kept drawing of the first calls,
 * and draws each place bottom to top. It then swaps the two frames, so the hashes just made become
 * the next comparison. Groups go through their own layers, which layerOf requests and planOf
 * divides into opaque and mixed parts.
 */
#include "platform/sdl/DrawList.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace peelora {

namespace {

// More places than this are redrawn as their common outline; more area than this share of the
// output is redrawn whole, without the extra clipping.
constexpr size_t MOST_PLACES = 8;
constexpr size_t MOST_CHANGES = 64;
// On a 1000 x 500 output, places adding up to more than 300000 pixels lead to a full redraw.
constexpr double MOST_SHARE = 0.6;
// Layers made in a frame that draws nothing: each costs about a millisecond at the design size.
constexpr int LAYERS_PER_IDLE_FRAME = 4;

// Folds bytes into 64 bits by xor and multiply, in the FNV-1a manner. Commands are compared by
// this value alone, so anything that alters the pixels must be added to it or be reported through
// `changed`.
class Hash {
 public:
  // Hashes the raw bytes of the value, so a type with padding must be added field by field: its
  // unused bytes could differ between equal values.
  template <class T>
  void add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char byte : bytes) {
      hash_ ^= byte;
      hash_ *= 1099511628211ull;
    }
  }
  void add(const SDL_Rect& r) {
    add(r.x);
    add(r.y);
    add(r.w);
    add(r.h);
  }
  void add(const SDL_Color& c) { add(uint32_t{c.r} << 24 | uint32_t{c.g} << 16 | uint32_t{c.b} << 8 | c.a); }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 1469598103934665603ull;
};

// SDL ignores an empty rect here, so uniting with one gives the other rect unchanged.
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r{};
  SDL_UnionRect(&a, &b, &r);
  return r;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// The whole pixels that overlap the float extent, with a pixel to spare for SDL's rounding.
SDL_Rect around(float left, float top, float right, float bottom) {
  // An extent from 10.3 to 20.2 gives x = 9 and a right edge of 22, so the width is 13.
  const int x = static_cast<int>(std::floor(left)) - 1;
  const int y = static_cast<int>(std::floor(top)) - 1;
  return SDL_Rect{x, y, static_cast<int>(std::ceil(right)) + 1 - x, static_cast<int>(std::ceil(bottom)) + 1 - y};
}

// Widened before the multiplication, so a large rect does not overflow int.
int64_t area(const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; }

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect moved(const SDL_Rect& r, SDL_Point by) { return SDL_Rect{r.x + by.x, r.y + by.y, r.w, r.h}; }

// Opaque drawing smaller than this is not worth cutting out of what lies under it.
constexpr int64_t LEAST_COVER = 1024;

// `pieces` less the hole: each piece it meets becomes the parts above, below, left and right of it.
void subtract(std::vector<SDL_Rect>& pieces, const SDL_Rect& hole) {
  std::vector<SDL_Rect> rest;
  rest.reserve(pieces.size() + 4);
  for (const SDL_Rect& p : pieces) {
    SDL_Rect h{};
    if (!SDL_IntersectRect(&p, &hole, &h)) {
      rest.push_back(p);
      continue;
    }
    // The parts above and below take the full width and the side parts only the hole's height, so
    // they never overlap. Cutting {2, 3, 4, 5} out of {0, 0, 10, 10} leaves {0, 0, 10, 3}, {0, 8,
    // 10, 2}, {0, 3, 2, 5} and {6, 3, 4, 5}: 80 of 100 pixels.
    for (const SDL_Rect& part : {SDL_Rect{p.x, p.y, p.w, h.y - p.y}, SDL_Rect{p.x, h.y + h.h, p.w, p.y + p.h - h.y - h.h},
                                 SDL_Rect{p.x, h.y, h.x - p.x, h.h}, SDL_Rect{h.x + h.w, h.y, p.x + p.w - h.x - h.w, h.h}}) {
      if (!empty(part)) rest.push_back(part);
    }
  }
  pieces.swap(rest);
}

// Overlapping places become their outline, until none overlap; too many become one.
void merge(std::vector<SDL_Rect>& places) {
  // Starts over after each union, because the grown outline may now meet a place that was already
  // passed. Rects that only share an edge do not count as meeting.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < places.size() && !merged; ++i) {
      for (size_t j = i + 1; j < places.size(); ++j) {
        if (SDL_HasIntersection(&places[i], &places[j])) {
          places[i] = unite(places[i], places[j]);
          places.erase(places.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
    }
  }
  if (places.size() > MOST_PLACES) {
    SDL_Rect all = places.front();
    for (const SDL_Rect& place : places) all = unite(all, place);
    places.assign(1, all);
  }
}

}  // namespace

// Only the kept texture is owned here; textures named by commands belong to their callers. The
// renderer must still exist at this point.
DrawList::~DrawList() {
  if (kept_ != nullptr) SDL_DestroyTexture(kept_);
}

// The width and height stay as they were. An empty command list is what tells damage that there is
// nothing to compare with.
void DrawList::Frame::clear() {
  commands.clear();
  members.clear();
  vertices.clear();
  indices.clear();
}

void DrawList::begin(int outputWidth, int outputHeight) {
  current_.clear();
  current_.width = outputWidth;
  current_.height = outputHeight;
  replayed_ = false;
  grouping_ = false;
}

// The single way into a frame, for members and top-level commands alike. Bounds are cut to the
// clip first, so a command that cannot show is dropped and later tests need look only at the
// bounds.
void DrawList::add(Command command) {
  if (!SDL_IntersectRect(&command.bounds, &command.clip, &command.bounds)) return;
  Hash hash;
  hash.add(command.kind);
  hash.add(command.blend);
  hash.add(command.color);
  hash.add(command.clip);
  hash.add(command.bounds);
  for (int i = 0; i < command.rectCount; ++i) hash.add(command.rects[i]);
  // The id stands for the picture, so the texture pointer is left out of the hash. Pixels that
  // changed under the same id are left out too: they travel in `changed`, which damage checks
  // after matching.
  hash.add(command.id);
  hash.add(command.hasSource);
  if (command.hasSource) hash.add(command.source);
  hash.add(command.dest.x);
  hash.add(command.dest.y);
  hash.add(command.dest.w);
  hash.add(command.dest.h);
  hash.add(command.angle);
  hash.add(command.at.x);
  hash.add(command.at.y);
  // Vertex values are hashed rather than firstVertex, which shifts whenever earlier geometry comes
  // or goes. Texture coordinates are not needed because geometry is drawn untextured.
  for (size_t i = 0; i < command.vertexCount; ++i) {
    const SDL_Vertex& v = current_.vertices[command.firstVertex + i];
    hash.add(v.position.x);
    hash.add(v.position.y);
    hash.add(v.color);
  }
  for (size_t i = 0; i < command.indexCount; ++i) hash.add(current_.indices[command.firstIndex + i]);
  command.key = hash.value();
  (grouping_ ? current_.members : current_.commands).push_back(command);
}

void DrawList::beginGroup(const SDL_Rect& clip, SDL_Point at) {
  // A nested begin is ignored, so the outer group keeps its clip and position, and the first
  // endGroup closes it.
  if (grouping_) return;
  grouping_ = true;
  groupClip_ = clip;
  groupAt_ = at;
  groupFirst_ = current_.members.size();
}

void DrawList::endGroup() {
  if (!grouping_) return;
  // Must be reset before add(group), which would otherwise file the group among its own members.
  grouping_ = false;
  // A group whose members were all clipped away, or that had none, leaves no command.
  if (current_.members.size() == groupFirst_) return;
  Command group;
  group.kind = Kind::Group;
  group.clip = groupClip_;
  group.at = groupAt_;
  group.firstMember = groupFirst_;
  group.memberCount = current_.members.size() - groupFirst_;
  group.reach = current_.members[groupFirst_].bounds;
  // Member keys hold coordinates in the group's own pixels, so a row that only scrolls keeps its
  // id. Its key still changes, because add also hashes `at`, and so damage sees the move.
  Hash content;
  bool stale = false;
  for (size_t i = groupFirst_; i < current_.members.size(); ++i) {
    const Command& member = current_.members[i];
    content.add(member.key);
    group.reach = unite(group.reach, member.bounds);
    // One scaled, turned or triangle member makes the whole group inexact: it then gets no layer,
    // and damage grows any place that cuts through it.
    group.exact = group.exact && member.exact;
    stale = stale || !empty(member.changed);
  }
  group.id = content.value();
  // A reach of {0, 0, 300, 40} at (20, 100) gives bounds {20, 100, 300, 40}, which add then cuts
  // to the group's clip.
  group.bounds = moved(group.reach, group.at);
  if (stale) group.changed = group.bounds;
  add(group);
}

void DrawList::fill(const SDL_Rect& clip, const SDL_Rect* rects, int count, SDL_Color color) {
  Command command;
  command.kind = Kind::Fill;
  // An alpha of 255 turns blending off, and this is also what lets planOf and uncovered treat the
  // fill as hiding what lies below it.
  command.blend = color.a != 255;
  command.color = color;
  command.clip = clip;
  // The command has room for four rects; further ones are not recorded.
  command.rectCount = std::clamp(count, 0, 4);
  if (command.rectCount == 0) return;
  command.bounds = rects[0];
  for (int i = 0; i < command.rectCount; ++i) {
    command.rects[i] = rects[i];
    command.bounds = unite(command.bounds, rects[i]);
  }
  add(command);
}

void DrawList::copy(const SDL_Rect& clip, const Copy& copy) {
  if (copy.texture == nullptr) return;
  Command command;
  command.kind = Kind::Copy;
  command.blend = copy.blend;
  command.color = copy.mod;
  command.clip = clip;
  // The pointer is kept as given and used in replay, so the texture has to live until then.
  command.texture = copy.texture;
  command.id = copy.id;
  command.changed = copy.changed;
  command.hasSource = copy.source != nullptr;
  if (copy.source != nullptr) {
    command.source = *copy.source;
  } else {
    // The full size is looked up for the exactness test and for placing changed pixels. hasSource
    // stays false, so SDL still receives a null source.
    command.source = SDL_Rect{};
    SDL_QueryTexture(copy.texture, nullptr, nullptr, &command.source.w, &command.source.h);
  }
  command.dest = copy.dest;
  command.angle = copy.angle;
  const SDL_FRect& d = copy.dest;
  // Full turns count as upright, so 720 degrees takes this branch as 0 does.
  if (std::fmod(copy.angle, 360.0) == 0) {
    // On whole pixels SDL draws exactly the destination.
    command.whole = d.x == std::floor(d.x) && d.y == std::floor(d.y) && d.w == std::floor(d.w) && d.h == std::floor(d.h);
    command.bounds = command.whole ? SDL_Rect{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w),
                                              static_cast<int>(d.h)}
                                   : around(d.x, d.y, d.x + d.w, d.y + d.h);
    // SDL's software renderer cuts the destination to whole pixels and copies without scaling
    // when the sizes then agree.
    command.exact = static_cast<int>(d.w) == command.source.w && static_cast<int>(d.h) == command.source.h;
  } else {
    // Half the width and height of the upright box around the turned rect. A 100 x 20 copy turned
    // by 90 degrees gives halfW = 10 and halfH = 50 about the same centre.
    const float radians = static_cast<float>(copy.angle * M_PI / 180.0);
    const float halfW = (std::fabs(d.w * std::cos(radians)) + std::fabs(d.h * std::sin(radians))) / 2;
    const float halfH = (std::fabs(d.w * std::sin(radians)) + std::fabs(d.h * std::cos(radians))) / 2;
    const float cx = d.x + d.w / 2;
    const float cy = d.y + d.h / 2;
    // One more pixel on each side than `around` already leaves, to take in the rounding of a
    // turned edge.
    command.bounds = around(cx - halfW - 1, cy - halfH - 1, cx + halfW + 1, cy + halfH + 1);
    command.exact = false;
  }
  add(command);
}

void DrawList::geometry(const SDL_Rect& clip, const std::vector<SDL_Vertex>& vertices,
                        const std::vector<int>& indices) {
  if (vertices.empty() || indices.empty()) return;
  Command command;
  command.kind = Kind::Geometry;
  command.exact = false;
  command.clip = clip;
  // The offsets are taken before the arrays grow. Indices are stored as given, counting from the
  // command's own first vertex, so draw must pass the vertex pointer moved to that place.
  command.firstVertex = current_.vertices.size();
  command.vertexCount = vertices.size();
  command.firstIndex = current_.indices.size();
  command.indexCount = indices.size();
  float left = vertices.front().position.x, right = left;
  float top = vertices.front().position.y, bottom = top;
  for (const SDL_Vertex& v : vertices) {
    left = std::min(left, v.position.x);
    right = std::max(right, v.position.x);
    top = std::min(top, v.position.y);
    bottom = std::max(bottom, v.position.y);
  }
  command.bounds = around(left, top, right, bottom);
  current_.vertices.insert(current_.vertices.end(), vertices.begin(), vertices.end());
  current_.indices.insert(current_.indices.end(), indices.begin(), indices.end());
  add(command);
}

// Works in three steps: pair the commands of both frames by key, collect the places of those that
// came, went or changed, then enlarge the places until no inexact command is cut.
std::vector<SDL_Rect> DrawList::damage() const {
  const SDL_Rect whole{0, 0, current_.width, current_.height};
  // The whole output is also the answer for the first frame, and after invalidate, which empties
  // the previous frame.
  if (!keepsPixels_ || previous_.commands.empty() || previous_.width != current_.width ||
      previous_.height != current_.height) {
    return {whole};
  }
  // A call of this frame is matched by an equal call of the last one; the matched calls must
  // come in the same order, or what lies under what may have changed anywhere.
  auto matches = [](const std::vector<Command>& these, const std::vector<Command>& others) {
    // Keys are counted because equal commands may repeat: two now against one before leaves the
    // second unmatched, and it is drawn as new.
    std::unordered_map<uint64_t, int> counts;
    for (const Command& c : others) ++counts[c.key];
    std::vector<bool> matched(these.size());
    for (size_t i = 0; i < these.size(); ++i) {
      auto it = counts.find(these[i].key);
      if (it != counts.end() && it->second > 0) {
        --it->second;
        matched[i] = true;
      }
    }
    return matched;
  };
  const std::vector<Command>& now = current_.commands;
  const std::vector<Command>& before = previous_.commands;
  const std::vector<bool> nowMatched = matches(now, before);
  // Matching both ways pairs each key as often as the smaller of its two counts, so both sides
  // have equally many matched commands and `j` below cannot run past the end.
  const std::vector<bool> beforeMatched = matches(before, now);
  std::vector<SDL_Rect> places;
  size_t j = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    if (!nowMatched[i]) {
      places.push_back(now[i].bounds);
      continue;
    }
    while (!beforeMatched[j]) ++j;
    // Going from A B C to A C only leaves the place of B. Going from A B to B A matches both
    // commands but in another order, so what covers what may differ and everything is redrawn.
    if (before[j++].key != now[i].key) return {whole};
    const SDL_Rect& changed = now[i].changed;
    if (empty(changed)) continue;
    SDL_Rect place = now[i].bounds;
    if (now[i].kind == Kind::Copy && now[i].exact) {
      // Maps changed texture pixels to the output. With the destination at (100, 50) and the
      // source at (10, 10), a change {12, 14, 3, 2} lands on {102, 54, 3, 2}; a change outside the
      // shown part is skipped. Other commands use their full bounds.
      place = SDL_Rect{static_cast<int>(now[i].dest.x) + changed.x - now[i].source.x,
                       static_cast<int>(now[i].dest.y) + changed.y - now[i].source.y, changed.w, changed.h};
      if (!SDL_IntersectRect(&place, &now[i].bounds, &place)) continue;
    }
    places.push_back(place);
  }
  // A command that is gone must have its old bounds redrawn, to bring back what lay under it.
  for (size_t k = 0; k < before.size(); ++k) {
    if (!beforeMatched[k]) places.push_back(before[k].bounds);
  }
  if (places.empty()) return places;
  // Changes all over the frame (many things moving) are drawn whole; merging them would cost more.
  if (places.size() > MOST_CHANGES) return {whole};
  merge(places);
  // A call that clipping would change is redrawn whole wherever it meets a place.
  for (bool grown = true; grown;) {
    // Repeats because a place that grew, or was merged, may now cut another inexact command. A
    // command lying wholly inside a place needs nothing, which is what ends the loop.
    grown = false;
    for (const Command& c : now) {
      if (c.exact) continue;
      const bool meets = std::any_of(places.begin(), places.end(), [&](const SDL_Rect& p) {
        return SDL_HasIntersection(&p, &c.bounds) && !contains(p, c.bounds);
      });
      if (meets) {
        places.push_back(c.bounds);
        merge(places);
        grown = true;
      }
    }
  }
  // The merged places do not overlap, so the sum counts no pixel twice.
  int64_t total = 0;
  for (SDL_Rect& place : places) {
    SDL_IntersectRect(&place, &whole, &place);
    total += area(place);
  }
  if (static_cast<double>(total) > MOST_SHARE * static_cast<double>(area(whole))) return {whole};
  return places;
}

// `within` is in output pixels, while the command's own coordinates are moved by `offset` first:
// zero for top-level commands, the group's position for its members.
void DrawList::draw(SDL_Renderer* renderer, const Command& command, const SDL_Rect& within, SDL_Point offset) {
  SDL_Rect clip = moved(command.clip, offset);
  if (!SDL_IntersectRect(&clip, &within, &clip)) return;
  if (command.kind == Kind::Group) {
    drawGroup(renderer, command, clip);
    return;
  }
  SDL_RenderSetClipRect(renderer, &clip);
  const SDL_BlendMode blend = command.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
  switch (command.kind) {
    case Kind::Fill: {
      SDL_Rect rects[4];
      for (int i = 0; i < command.rectCount; ++i) rects[i] = moved(command.rects[i], offset);
      SDL_SetRenderDrawBlendMode(renderer, blend);
      SDL_SetRenderDrawColor(renderer, command.color.r, command.color.g, command.color.b, command.color.a);
      SDL_RenderFillRects(renderer, rects, command.rectCount);
      break;
    }
    case Kind::Copy: {
      const SDL_FRect dest{command.dest.x + static_cast<float>(offset.x), command.dest.y + static_cast<float>(offset.y),
                           command.dest.w, command.dest.h};
      // Blend mode and tint are state of the texture, which several commands may share, so they
      // are set again before every copy.
      SDL_SetTextureBlendMode(command.texture, blend);
      SDL_SetTextureColorMod(command.texture, command.color.r, command.color.g, command.color.b);
      SDL_SetTextureAlphaMod(command.texture, command.color.a);
      SDL_RenderCopyExF(renderer, command.texture, command.hasSource ? &command.source : nullptr, &dest, command.angle,
                        nullptr, SDL_FLIP_NONE);
      break;
    }
    case Kind::Geometry: {
      const SDL_Vertex* vertices = current_.vertices.data() + command.firstVertex;
      std::vector<SDL_Vertex> shifted;
      if (offset.x != 0 || offset.y != 0) {
        // The vertices are shifted in a copy, since the recorded ones may be drawn again at
        // another offset, once into a layer and once on the output.
        shifted.assign(vertices, vertices + command.vertexCount);
        for (SDL_Vertex& v : shifted) {
          v.position.x += static_cast<float>(offset.x);
          v.position.y += static_cast<float>(offset.y);
        }
        vertices = shifted.data();
      }
      // Untextured triangles blend as the draw colour does.
      SDL_SetRenderDrawBlendMode(renderer, blend);
      SDL_RenderGeometry(renderer, nullptr, vertices, static_cast<int>(command.vertexCount),
                         current_.indices.data() + command.firstIndex, static_cast<int>(command.indexCount));
      break;
    }
    case Kind::Group:
      break;
  }
}

// Serves both the output, with the group's position as offset, and the making of a layer, with the
// offset that the layer cache hands in. Members are drawn in recorded order, as later ones lie on
// top.
void DrawList::drawMembers(SDL_Renderer* renderer, const Command& group, SDL_Point offset, const SDL_Rect& within) {
  for (size_t i = 0; i < group.memberCount; ++i) {
    const Command& member = current_.members[group.firstMember + i];
    const SDL_Rect bounds = moved(member.bounds, offset);
    if (!SDL_HasIntersection(&bounds, &within)) continue;
    // The bands of a rounded shape, mostly: of its outline only the corners meet the mixed parts.
    bool meets = member.kind != Kind::Fill;
    // The bounds of a fill may span a large gap between its rects, so each rect is tested by
    // itself.
    for (int r = 0; r < member.rectCount && !meets; ++r) {
      const SDL_Rect rect = moved(member.rects[r], offset);
      meets = SDL_HasIntersection(&rect, &within);
    }
    if (meets) draw(renderer, member, within, offset);
  }
}

const LayerCache::Layer* DrawList::layerOf(SDL_Renderer* renderer, const Command& group) {
  // Calls that clipping would change are drawn whole, never cut into parts.
  if (!keepsPixels_ || !group.exact) return nullptr;
  // The layer is requested by content id, not by position. The cache calls back for the plan and
  // for the drawing, so both functions must work from the group's members alone.
  return layers_.layer(
      renderer, group.id,
      [&](std::vector<SDL_Rect>& opaque, std::vector<SDL_Rect>& mixed) { planOf(group, opaque, mixed); },
      [&](SDL_Point offset, const SDL_Rect& within) { drawMembers(renderer, group, offset, within); });
}

// Two passes are needed: an opaque call recorded late can still cover a blended one recorded
// early. A blended 20 x 10 label inside an opaque 100 x 40 fill leaves no mixed part, because its
// pixels are already final in the layer.
void DrawList::planOf(const Command& group, std::vector<SDL_Rect>& opaque, std::vector<SDL_Rect>& mixed) const {
  // Each part is cut free of the parts of its kind found before, so that no pixel is drawn twice.
  auto add = [](std::vector<SDL_Rect>& to, std::vector<SDL_Rect> pieces, const std::vector<SDL_Rect>& before) {
    // `before` may be the same vector as `to`, so the cutting has to be finished before the insert
    // changes it.
    for (const SDL_Rect& other : before) subtract(pieces, other);
    to.insert(to.end(), pieces.begin(), pieces.end());
  };
  // Under an opaque fill, or an opaque copy on whole pixels, a pixel comes out the same over
  // anything, whatever the group draws there before or after.
  auto covers = [](const Command& c) { return !c.blend && (c.kind == Kind::Fill || (c.kind == Kind::Copy && c.whole)); };
  const Command* first = current_.members.data() + group.firstMember;
  const Command* end = first + group.memberCount;
  for (const Command* c = first; c != end; ++c) {
    if (!covers(*c)) continue;
    // A copy has no rect list, so its bounds are its single part.
    for (int i = 0; i < (c->kind == Kind::Fill ? c->rectCount : 1); ++i) {
      SDL_Rect part{};
      if (SDL_IntersectRect(c->kind == Kind::Fill ? &c->rects[i] : &c->bounds, &c->clip, &part)) add(opaque, {part}, opaque);
    }
  }
  for (const Command* c = first; c != end; ++c) {
    if (covers(*c)) continue;
    std::vector<SDL_Rect> pieces{c->bounds};
    for (const SDL_Rect& part : opaque) subtract(pieces, part);
    add(mixed, pieces, mixed);
  }
}

void DrawList::drawGroup(SDL_Renderer* renderer, const Command& group, const SDL_Rect& within) {
  const LayerCache::Layer* layer = layerOf(renderer, group);
  if (layer == nullptr) {
    // Without a layer, every member that meets the area is drawn straight to the target.
    drawMembers(renderer, group, group.at, within);
    return;
  }
  for (const SDL_Rect& part : layer->opaque) {
    // The output rect is clipped before the source is derived from it, so both keep the same size
    // and the copy is never scaled.
    SDL_Rect out = moved(part, group.at);
    if (!SDL_IntersectRect(&out, &within, &out)) continue;
    // Back from output pixels to layer pixels. With the group at (20, 100) and the layer's area
    // starting at (5, 0), output {25, 100, 50, 40} reads from {0, 0, 50, 40}.
    const SDL_Rect source = moved(out, SDL_Point{-group.at.x - layer->area.x, -group.at.y - layer->area.y});
    SDL_RenderSetClipRect(renderer, &out);
    SDL_RenderCopy(renderer, layer->texture, &source, &out);
  }
  // Blended pixels depend on what lies under the group, so they are drawn from the members on top
  // of the current output.
  for (const SDL_Rect& part : layer->mixed) {
    SDL_Rect out = moved(part, group.at);
    if (SDL_IntersectRect(&out, &within, &out)) drawMembers(renderer, group, group.at, out);
  }
}

// Starts with the whole place and cuts out what later commands will paint over anyway. Too little
// cut away costs only extra copying, while too much would leave old pixels showing.
std::vector<SDL_Rect> DrawList::uncovered(SDL_Renderer* renderer, const SDL_Rect& place, size_t first) {
  std::vector<SDL_Rect> pieces{place};
  auto cover = [&](SDL_Rect part, const SDL_Rect& clip) {
    // A 32 x 32 part has 1024 pixels and is cut out; a 31 x 33 part has 1023 and is left.
    if (SDL_IntersectRect(&part, &clip, &part) && SDL_IntersectRect(&part, &place, &part) && area(part) >= LEAST_COVER) {
      subtract(pieces, part);
    }
  };
  for (size_t i = first; i < current_.commands.size() && !pieces.empty(); ++i) {
    const Command& c = current_.commands[i];
    if (!SDL_HasIntersection(&c.bounds, &place)) continue;
    if (c.kind == Kind::Fill && !c.blend) {
      for (int r = 0; r < c.rectCount; ++r) cover(c.rects[r], c.clip);
    } else if (c.kind == Kind::Group) {
      const LayerCache::Layer* layer = layerOf(renderer, c);
      // A group without a layer counts as covering nothing.
      if (layer == nullptr) continue;
      for (const SDL_Rect& part : layer->opaque) cover(moved(part, c.at), c.clip);
    }
  }
  return pieces;
}

// Reads the previous frame, so it has to run before replay swaps the two. Keys A B C D after A B X
// D give 2: counting stops at the first difference, even if later commands agree.
size_t DrawList::steadyCalls() const {
  const std::vector<Command>& now = current_.commands;
  const std::vector<Command>& before = previous_.commands;
  if (previous_.width != current_.width || previous_.height != current_.height) return 0;
  size_t count = 0;
  while (count < now.size() && count < before.size() && now[count].key == before[count].key &&
         empty(now[count].changed)) {
    ++count;
  }
  return count;
}

size_t DrawList::keptCalls() const {
  // With fewer commands than kept keys, the callers could not compare them one by one, so the kept
  // drawing is not used.
  if (kept_ == nullptr || keptKeys_.size() > current_.commands.size()) return 0;
  int w = 0;
  int h = 0;
  SDL_QueryTexture(kept_, nullptr, nullptr, &w, &h);
  if (w != current_.width || h != current_.height) return 0;
  return keptKeys_.size();
}

bool DrawList::keptServes(const SDL_Rect& place, size_t kept) const {
  for (size_t i = 0; i < kept; ++i) {
    const Command& c = current_.commands[i];
    if (c.key == keptKeys_[i] && empty(c.changed)) continue;
    // Both extents matter: the old one is still painted in the kept texture, and the new one is
    // missing from it. The kept drawing can serve one place and fail another in the same frame.
    if (SDL_HasIntersection(&c.bounds, &place) || SDL_HasIntersection(&keptBounds_[i], &place)) return false;
  }
  return true;
}

void DrawList::keepSteadyCalls(SDL_Renderer* renderer, size_t count) {
  int w = 0;
  int h = 0;
  if (kept_ != nullptr) SDL_QueryTexture(kept_, nullptr, nullptr, &w, &h);
  // The texture is reused while the output size stays the same, and replaced otherwise.
  if (kept_ == nullptr || w != current_.width || h != current_.height) {
    if (kept_ != nullptr) SDL_DestroyTexture(kept_);
    keptKeys_.clear();
    // The output's own pixel format, so drawing into it blends exactly as drawing on the output.
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    const Uint32 format = window != nullptr ? SDL_GetWindowPixelFormat(window) : SDL_PIXELFORMAT_UNKNOWN;
    kept_ = format == SDL_PIXELFORMAT_UNKNOWN
                ? nullptr
                : SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, current_.width, current_.height);
    if (kept_ == nullptr) return;
    // Without blending, a copy replaces the output's old pixels rather than mixing with them.
    SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
  }
  // Keys are dropped before the target is switched, so if that fails keptCalls reports 0 and the
  // half-finished state is not used.
  keptKeys_.clear();
  keptBounds_.clear();
  if (SDL_SetRenderTarget(renderer, kept_) != 0) return;
  const SDL_Rect whole{0, 0, current_.width, current_.height};
  for (size_t i = 0; i < count; ++i) draw(renderer, current_.commands[i], whole);
  // The output must be the target again before replay draws its places.
  SDL_SetRenderTarget(renderer, nullptr);
  for (size_t i = 0; i < count; ++i) {
    keptKeys_.push_back(current_.commands[i].key);
    keptBounds_.push_back(current_.commands[i].bounds);
  }
}

void DrawList::prepareForMoves(SDL_Renderer* renderer) {
  const std::vector<Command>& commands = current_.commands;
  const auto firstGroup = std::find_if(commands.begin(), commands.end(), [](const Command& c) { return c.kind == Kind::Group; });
  if (firstGroup == commands.end()) return;
  // Drawing the calls under the groups costs about as much as a frame drawn whole: that alone.
  const auto under = static_cast<size_t>(firstGroup - commands.begin());
  // The union of all groups is the area that scrolling would uncover, so the kept drawing is
  // tested against it.
  SDL_Rect groups = firstGroup->bounds;
  for (auto it = firstGroup; it != commands.end(); ++it) {
    if (it->kind == Kind::Group) groups = unite(groups, it->bounds);
  }
  // The count is tested first, because keptServes reads that many kept keys.
  if (under > 0 && (keptCalls() < under || !keptServes(groups, under))) {
    keepSteadyCalls(renderer, under);
    return;
  }
  // At most four requests per call, so nine due groups need at least three idle frames.
  int made = 0;
  for (auto it = firstGroup; it != commands.end() && made < LAYERS_PER_IDLE_FRAME; ++it) {
    if (it->kind != Kind::Group || !layers_.due(it->id)) continue;
    layerOf(renderer, *it);
    ++made;
  }
}

// The order matters: groups are noted and damage is computed first, then the kept drawing is
// refreshed, then the places are drawn, and only at the end do the frames change roles.
void DrawList::replay(SDL_Renderer* renderer) {
  if (replayed_) return;
  replayed_ = true;
  for (const Command& c : current_.commands) {
    if (c.kind == Kind::Group) layers_.note(c.id, !empty(c.changed));
  }
  const std::vector<SDL_Rect> places = damage();
  // False both for a frame with nothing to draw and for a full redraw; in neither case is the kept
  // texture refreshed or copied below.
  const bool partial = !places.empty() && !(places.size() == 1 && places[0].x == 0 && places[0].y == 0 &&
                                           places[0].w == current_.width && places[0].h == current_.height);
  // First calls steady over two frames while later ones change are worth keeping drawn.
  const size_t steady = keepsPixels_ ? steadyCalls() : 0;
  size_t kept = keptCalls();
  // The kept drawing serves while the first calls that changed since lie outside the places.
  const bool served = std::all_of(places.begin(), places.end(), [&](const SDL_Rect& p) { return keptServes(p, kept); });
  // The same number of steady calls must be seen twice in a row, so a count that changes every
  // frame does not cause the texture to be redrawn each time. With 5 steady now and before, and 3
  // kept, the first 5 are drawn anew.
  if (partial && steady > 0 && steady == lastSteadyCalls_ && (kept < steady || !served)) {
    keepSteadyCalls(renderer, steady);
    // Read again because the refresh may have failed, which leaves 0, or have changed the count.
    kept = keptCalls();
  }
  lastSteadyCalls_ = steady;
  if (places.empty() && keepsPixels_) prepareForMoves(renderer);
  lastReplayedPixels_ = 0;
  for (const SDL_Rect& place : places) {
    lastReplayedPixels_ += area(place);
    size_t first = 0;
    if (partial && kept > 0 && keptServes(place, kept)) {
      for (const SDL_Rect& piece : uncovered(renderer, place, kept)) {
        SDL_RenderSetClipRect(renderer, &piece);
        // The kept texture has the output's size, so the same rect serves as source and
        // destination.
        SDL_RenderCopy(renderer, kept_, &piece, &piece);
      }
      // Drawing goes on after the kept calls. A place that the kept drawing cannot serve starts at
      // 0 and draws every command that meets it.
      first = kept;
    }
    for (size_t i = first; i < current_.commands.size(); ++i) {
      const Command& command = current_.commands[i];
      if (SDL_HasIntersection(&command.bounds, &place)) draw(renderer, command, place);
    }
  }
  layers_.endFrame();
  // Swapped only after drawing, since draw reads vertices, indices and members from the current
  // frame. From the previous frame only keys, bounds and size are read later, so its texture
  // pointers are not followed again.
  std::swap(previous_, current_);
  current_.clear();
}

}  // namespace peelora

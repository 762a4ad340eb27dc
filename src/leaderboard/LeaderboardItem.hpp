#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Ref.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"
#include "engine/UiImage.hpp"

namespace peelora {

// One row of the weekly leaderboard: rank, user name, weekly points and the medal of last week's
// place. The medal is a button; without a medal its image shows nothing.
class LeaderboardItem : public Component {
 public:
  Ref<Text> rank;
  Ref<Text> username;
  Ref<Text> points;
  Ref<UiImage> icon;
  // Shown on the player's own row only: a frame and a "You" badge, so the row is found without
  // telling its colour.
  Ref<GameObject> ownRowMarker;

  // Adds the action to the first button of the row, the row itself or its children.
  void setIconClickAction(std::function<void()> call);
  void setRank(int32_t position);
  void setUsername(const std::string& name);
  // The points followed by " pts".
  void setPoints(int64_t value);
  // The medal image turns opaque white with the sprite.
  void setIcon(std::shared_ptr<Sprite> sprite);
  // The three texts; the medal keeps its colour.
  void setColor(Color color);
  void showOwnRowMarker();
};

}  // namespace peelora

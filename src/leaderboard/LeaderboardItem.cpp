/*
 * Writes values into the widgets of one row through references that are set when the row is built.
 * Each setter does nothing for a widget that is absent, so a partly built row is accepted.
 */
#include "leaderboard/LeaderboardItem.hpp"

#include "engine/Button.hpp"
#include "engine/GameObject.hpp"

namespace peelora {

void LeaderboardItem::setIconClickAction(std::function<void()> call) {
  if (Button* button = gameObject().getComponentInChildren<Button>(true)) {
    button->onClick.addListener(std::move(call));
  }
}

void LeaderboardItem::setRank(int32_t position) {
  if (rank) rank->text = std::to_string(position);
}

void LeaderboardItem::setUsername(const std::string& name) {
  if (username) username->text = name;
}

void LeaderboardItem::setPoints(int64_t value) {
  if (points) points->text = std::to_string(value) + " pts";
}

void LeaderboardItem::setIcon(std::shared_ptr<Sprite> sprite) {
  if (!icon) return;
  // The scene builds this image with a clear colour, so a sprite alone would stay invisible.
  icon->color = Color::white();
  icon->sprite = std::move(sprite);
}

void LeaderboardItem::setColor(Color color) {
  for (const Ref<Text>& text : {rank, username, points}) {
    if (text) text->color = color;
  }
}

void LeaderboardItem::showOwnRowMarker() {
  if (ownRowMarker) ownRowMarker->setActive(true);
}

}  // namespace peelora

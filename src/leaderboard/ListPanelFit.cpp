/*
 * Works out the panel's height from the list's content at each update, but resizes and lays out
 * again only when that height has changed. The note is then placed from the same height.
 */
#include "leaderboard/ListPanelFit.hpp"

#include <algorithm>

#include "engine/ScrollList.hpp"

namespace peelora {

void ListPanelFit::update(float /*dt*/) {
  GameObject* box = panel.get();
  GameObject* rows = list.get();
  ScrollList* scroll = rows ? rows->getComponent<ScrollList>() : nullptr;
  if (!box || !scroll) return;
  Transform& frame = box->transform();
  // Taken once, before the first resize, as later the frame's size is the fitted one.
  if (fullHeight_ < 0) {
    fullHeight_ = frame.size().y;
    top_ = frame.localPosition().y - fullHeight_ / 2;
  }
  // Content of 372 with a margin of 10 gives 392, unless the full height is less.
  const float height =
      rows->children().empty() ? fullHeight_ : std::min(fullHeight_, scroll->contentHeight() + 2 * margin);
  if (frame.size().y != height) {
    const Vec3 at = frame.localPosition();
    frame.setSize({frame.size().x, height});
    // Positions are centres, so a new height needs a new centre to hold the top edge.
    frame.setLocalPosition({at.x, top_ + height / 2, at.z});
    rows->transform().setSize({rows->transform().size().x, height - 2 * margin});
    scroll->layout();
  }
  GameObject* line = note.get();
  if (!line) return;
  // Room for the line between the fitted panel and where the full one would end.
  const bool room = height + noteGap + line->transform().size().y <= fullHeight_;
  const bool shown = !rows->children().empty() && room;
  if (shown) {
    const Vec3 at = line->transform().localPosition();
    line->transform().setLocalPosition({at.x, top_ + height + noteGap + line->transform().size().y / 2, at.z});
  }
  if (line->activeSelf() != shown) line->setActive(shown);
}

}  // namespace peelora

#include "leaderboard/ShortListNote.hpp"

#include "engine/ScrollList.hpp"

namespace peelora {

void ShortListNote::update(float /*dt*/) {
  GameObject* box = panel.get();
  GameObject* rows = list.get();
  GameObject* line = note.get();
  ScrollList* scroll = rows ? rows->getComponent<ScrollList>() : nullptr;
  if (!box || !scroll || !line) return;
  const Rect frame = box->transform().worldRect();
  // Where the rows end when the list stands at its top, and the room from there to the panel's edge.
  const float rowsEnd = rows->transform().worldRect().y + scroll->contentHeight();
  const float room = frame.bottom() - rowsEnd;
  const bool shown = !rows->children().empty() && room >= line->transform().size().y;
  if (shown) {
    const Vec3 at = line->transform().localPosition();
    line->transform().setLocalPosition({at.x, (rowsEnd + frame.bottom()) / 2 - frame.centre().y, at.z});
  }
  if (line->activeSelf() != shown) line->setActive(shown);
}

}  // namespace peelora

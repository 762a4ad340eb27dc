/*
 * On each update, shows the note exactly when the list exists without children and no loading
 * screen is active, touching the note only on a change.
 */
#include "leaderboard/EmptyListNote.hpp"

namespace peelora {

void EmptyListNote::update(float /*dt*/) {
  GameObject* shown = note.get();
  if (!shown) return;
  const GameObject* rows = list.get();
  const GameObject* loading = loadingScreen.get();
  const bool waiting = loading && loading->activeSelf();
  const bool empty = rows && rows->children().empty();
  if (shown->activeSelf() != (empty && !waiting)) shown->setActive(empty && !waiting);
}

}  // namespace peelora

/*
 * Writes the current points into the label once; an unset label is skipped.
 */
#include "rounds/TotalPoints.hpp"

#include <string>

#include "core/CurrentGame.hpp"

namespace peelora {

void TotalPoints::start() {
  if (amountOfPoints) amountOfPoints->text = std::to_string(CurrentGame::getCurrentPoints());
}

}  // namespace peelora

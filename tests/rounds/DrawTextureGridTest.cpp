/*
 * Checks which cells of the scratch cover a tap or a stroke erases, by collecting the reported
 * cells in a set and comparing it with cells worked out by hand.
 */
#include "rounds/DrawTextureGrid.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace peelora {
namespace {

using Cells = std::set<std::pair<int32_t, int32_t>>;

// The set hides a cell reported twice, so these tests do not limit repeats. The callback refers to
// the set, which must outlive it.
DrawTextureGrid::CellAction into(Cells& cells) {
  return [&cells](int32_t column, int32_t row) { cells.insert({column, row}); };
}

TEST(DrawTextureGrid, SizesFollowThirtyPixelCells) {
  const DrawTextureGrid grid(1080, 1920);
  EXPECT_EQ(grid.textureWidth(), 36);
  EXPECT_EQ(grid.textureHeight(), 64);
}

TEST(DrawTextureGrid, ATapErasesExactlyOneCell) {
  const DrawTextureGrid grid(1080, 1920);
  Cells cells;
  grid.scratch(95, 61, into(cells));
  // Column 95 / 30 = 3; row from the bottom (1920 - 61) / 30 = 61, that is row 2 from the top.
  EXPECT_EQ(cells, (Cells{{3, 2}}));
}

TEST(DrawTextureGrid, AHorizontalSwipeErasesEveryCellBetweenItsEnds) {
  const DrawTextureGrid grid(1080, 1920);
  Cells cells;
  grid.scratch(100, 500, into(cells));
  grid.scratchLine(100, 500, 400, 500, into(cells));
  Cells expected;
  // Columns run from 100 / 30 = 3 to 400 / 30 = 13; the row is 63 - 1420 / 30 = 63 - 47 = 16.
  for (int32_t column = 100 / 30; column <= 400 / 30; ++column) expected.insert({column, 63 - (1920 - 500) / 30});
  EXPECT_EQ(cells, expected);
}

TEST(DrawTextureGrid, ASteepFastLineLeavesNoGap) {
  const DrawTextureGrid grid(1080, 1920);
  Cells cells;
  grid.scratch(200, 100, into(cells));
  grid.scratchLine(200, 100, 260, 1800, into(cells));
  std::set<int32_t> rows;
  for (const auto& cell : cells) rows.insert(cell.second);
  for (int32_t row = *rows.begin(); row <= *rows.rbegin(); ++row) EXPECT_TRUE(rows.count(row)) << row;
  // The stroke spans rows 3 to 59, which is 57 rows; without this check a stroke that erased just
  // its first cell would pass as gapless.
  EXPECT_GT(rows.size(), 50u);
}

TEST(DrawTextureGrid, EdgeStripsPastTheLastWholeCellStayInsideTheCover) {
  // 1000 / 30 = 33 cells of 30 pixels; the last 10 pixels on the right and the top map past them.
  const DrawTextureGrid grid(1000, 1000);
  Cells cells;
  grid.scratch(999, 0, into(cells));
  grid.scratch(995, 5, into(cells));
  grid.scratch(0, 999, into(cells));
  // Three taps give two cells: 999 / 30 and 995 / 30 are both 33, which is brought back to column
  // 32, and both taps land in the top row.
  EXPECT_EQ(cells, (Cells{{32, 0}, {0, 32}}));
}

// Valid positions are 0 to 999. Position 1000 also divides to 33, so without a range check it
// would erase an edge cell like the strips above.
TEST(DrawTextureGrid, PositionsOffTheScreenEraseNothing) {
  const DrawTextureGrid grid(1000, 1000);
  Cells cells;
  grid.scratch(-1, 500, into(cells));
  grid.scratch(500, 1000, into(cells));
  grid.scratch(1000, 500, into(cells));
  EXPECT_TRUE(cells.empty());
}

}  // namespace
}  // namespace peelora

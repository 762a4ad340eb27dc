#pragma once

namespace peelora {

// The credits that the bundled artwork's and font's licences require, from assets/credits.txt,
// built into the program so the info panel always has them.
struct Credits {
  static const char* const TEXT;
};

}  // namespace peelora

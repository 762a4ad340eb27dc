#pragma once

namespace peelora {

// Why the error screen shows; its message says it to the player.
enum class ErrorCause {
  Connection,  // the backend could not be reached or answered with a failure
  Pictures,    // no picture of the round could be downloaded
  LocalData,   // the embedded backend could not open the game data in the data folder
};

}  // namespace peelora

/*
 * Lays out the two pills at the top of a round scene. The round text is read from CurrentGame
 * once, while building, so the game must be set up before the scene is built.
 */
#include "rounds/RoundHeader.hpp"

#include <string>

#include "core/CurrentGame.hpp"
#include "engine/Scene.hpp"
#include "rounds/RoundsLayout.hpp"
#include "rounds/TotalPoints.hpp"

namespace peelora {

Text& RoundHeader::build(Scene& scene, GameObject& canvas) {
  using L = RoundsLayout;
  // Both pills share one height and one row.
  GameObject& roundPill = L::panel(scene, canvas, "RoundPill", {50, 50, 330, 150}, Color{40, 12, 96, 150}, 60);
  // Children are placed from the pill's centre, so -165 and -75, half its size, make the label
  // fill it.
  L::label(scene, roundPill, "RoundText", {-165, -75, 330, 150},
           "Round " + std::to_string(CurrentGame::currentRound) + "/" + std::to_string(CurrentGame::numberOfRounds), 52,
           Color::white());
  // Ends at 1030 on the 1080 wide canvas, the same 50 pixel margin as the round pill has on the
  // left.
  GameObject& scorePill = L::panel(scene, canvas, "ScorePill", {700, 50, 330, 150}, Color{40, 12, 96, 150}, 60);
  L::label(scene, scorePill, "Caption", {-165, -68, 330, 44}, "SCORE", 30, L::GOLD);
  // Room above and below for the total's 1.6 times pop.
  Text& points = L::label(scene, scorePill, "TotalScore", {-165, -28, 330, 84}, "0", 60, Color::white());
  points.gameObject().addComponent<TotalPoints>().amountOfPoints = &points;
  return points;
}

}  // namespace peelora

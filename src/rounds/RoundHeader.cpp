#include "rounds/RoundHeader.hpp"

#include <string>

#include "core/CurrentGame.hpp"
#include "engine/Scene.hpp"
#include "rounds/RoundsLayout.hpp"
#include "rounds/TotalPoints.hpp"

namespace peelora {

Text& RoundHeader::build(Scene& scene, GameObject& canvas) {
  using L = RoundsLayout;
  GameObject& roundPill = L::panel(scene, canvas, "RoundPill", {50, 60, 330, 120}, Color{40, 12, 96, 150}, 60);
  L::label(scene, roundPill, "RoundText", {-165, -60, 330, 120},
           "Round " + std::to_string(CurrentGame::currentRound) + "/" + std::to_string(CurrentGame::numberOfRounds), 52,
           Color::white());
  GameObject& scorePill = L::panel(scene, canvas, "ScorePill", {700, 50, 330, 140}, Color{40, 12, 96, 150}, 60);
  L::label(scene, scorePill, "Caption", {-165, -62, 330, 50}, "SCORE", 30, L::GOLD);
  Text& points = L::label(scene, scorePill, "TotalScore", {-165, -20, 330, 90}, "0", 68, Color::white());
  points.gameObject().addComponent<TotalPoints>().amountOfPoints = &points;
  return points;
}

}  // namespace peelora

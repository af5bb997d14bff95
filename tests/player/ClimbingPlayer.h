#pragma once
#include <cstdint>
#include <vector>

struct Game;

// The scripted player that climbs a run to its goal, shared by the catalogues' sessions and the
// web version's headless session (which its browser test replays).

// Steps from every map cell to the goal row ([column * kMapRows + row], -1 where no way
// leads there), enemies left out: a step needs only its target cell open, diagonals included,
// and the columns wrap.
std::vector<int> StepsToGoal(const Game& g);

// The ways to the goal on one run's map, measured when the run starts (the map stays as it is
// until the next run).
class ClimbingPlan {
 public:
  ClimbingPlan() = default;
  explicit ClimbingPlan(const Game& g) : ways_(StepsToGoal(g)) {}

  // The direction whose target lies nearest the goal row, upward ones first; Commands::Nothing
  // where none leads on (or nothing is measured yet).
  int32_t NextStep(const Game& g) const;

 private:
  std::vector<int> ways_;
};

// What a careful climber does next: strike an enemy next to it (upward ones first), rest while
// stamina is below 20, else take the plan's next step.
int32_t CarefulCommand(const Game& g, const ClimbingPlan& plan);

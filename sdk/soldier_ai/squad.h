#pragma once
// Soldier-AI package stand-in: squads. A squad leader leads a list of formation
// followers; each follower keeps its slot beside the leader, on a line behind it.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace sdk::soldier_ai {

class SquadLeader;

/// A soldier that keeps its place in its leader's formation.
class FormationFollower : public engine::Behaviour {
public:
    float speed = 3.0f;  // metres per second
    /// Set by the leader: the slot in the leader's own axes.
    engine::Vec3 slot{0.0f};
    engine::Ref<SquadLeader> leader;

    void update() override;
};

/// The leader of a squad.
class SquadLeader : public engine::Behaviour {
public:
    float spacing = 2.0f;  // metres between slots

    /// Takes `members` as its squad, replacing the one it had, and gives each its slot.
    void set_squad(std::vector<engine::Ref<FormationFollower>> members);
    const std::vector<engine::Ref<FormationFollower>>& squad() const { return squad_; }

private:
    std::vector<engine::Ref<FormationFollower>> squad_;
};

}  // namespace sdk::soldier_ai

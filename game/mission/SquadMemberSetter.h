#pragma once
// SquadMemberSetter: hands a squad of formation followers to their squad leader
// (soldier-AI package) when created.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "sdk/soldier_ai/squad.h"

class SquadMemberSetter : public engine::Behaviour {
  public:
    engine::Ref<sdk::soldier_ai::SquadLeader> captain;
    std::vector<engine::Ref<sdk::soldier_ai::FormationFollower>> squadMembers;

    void awake() override;
};

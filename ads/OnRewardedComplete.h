#pragma once
// OnRewardedComplete: pays the rewards that wait in the profile once a rewarded video has
// been watched to the end (free cash and the doubled daily reward, 100 each).

#include "engine/core/component.h"
#include "engine/core/object.h"

class OnRewardedComplete : public engine::Behaviour {
public:
    static engine::Ref<OnRewardedComplete> instance;

    void awake() override;
    void GiveReward();

    static constexpr int kRewardAmount = 100;
};

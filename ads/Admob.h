#pragma once
// Admob: loads the Admob network's native ad and lays it out in the scene's native panel.
// The load callback only stores the ad; the panel is filled in the next update.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "sdk/ads/admob.h"

class Admob : public engine::Behaviour {
public:
    static engine::Ref<Admob> Instance;

    std::shared_ptr<sdk::admob::NativeAd> adNative;
    bool nativeLoaded = false;

    engine::Ref<engine::GameObject> adNativePanel;
    engine::Ref<engine::RawImage> adIcon;
    engine::Ref<engine::RawImage> adChoices;
    engine::Ref<engine::Text> adHeadline;
    engine::Ref<engine::Text> adCallToAction;
    engine::Ref<engine::Text> adAdvertiser;

    void awake() override;
    void start() override;
    void update() override;

    void RequestNativeAd();

private:
    std::shared_ptr<sdk::admob::AdLoader> loader_;
};

#pragma once
// A headless world with the whole ad set-up on one surviving object, as the menu scene
// has it: ids, sequencer, both adapters, the native panel, the reward payer and the
// facade, on a phone platform, with an in-memory profile and quick, full-fill networks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/AdIds.h"
#include "ads/AdMobAds.h"
#include "ads/Admob.h"
#include "ads/AdsLoader.h"
#include "ads/OnRewardedComplete.h"
#include "ads/RemoteValues.h"
#include "ads/TestCalling.h"
#include "ads/UnityAds.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/platform/system.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"
#include "sdk/ads/ad_simulation.h"
#include "sdk/analytics/analytics.h"

class AdsFixture : public ::testing::Test {
protected:
    static constexpr const char* kReference =
        "0,1,2,3,1,2,0,3,0,1,2,3,2,0,1,3,2,1,0,3,0,1,2,3,2,0,1,3,0,1,2,3,0,2,1,3";

    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
        engine::Application::set_platform("android");
        sdk::analytics::Analytics::reset();
        for (auto n : {sdk::ads::Network::Admob, sdk::ads::Network::Video}) {
            auto& s = sim().settings(n);
            s.fill_rate = 1.0f;
            s.min_load_seconds = s.max_load_seconds = 0.25f;
            s.show_seconds = 1.0f;
            s.watch_to_end_rate = 1.0f;
        }
    }
    void TearDown() override {
        engine::Application::set_platform("linux");
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    /// Builds the ad objects; the server's values are set by `configure` before anything starts.
    template <class F>
    void build(F configure, bool with_facade = true) {
        world.begin_batch();
        root = engine::GameObject::create("Ads");
        ids = root->add_component<AdIds>();
        ids->AdmobBannerId = "banner";
        ids->AdmobInterstitialId = "inter";
        ids->AdmobRewardedInterstitialId = "rinter";
        ids->AdmobRewardedVideoId = "rewarded";
        ids->AdmobNativeId = "native";
        ids->AdmobSquareBanner = "square";
        ids->UnityAdId = "9999";
        loader = root->add_component<AdsLoader>();
        loader->DebugPackage = true;
        loader->AdmobStatus = "true";
        loader->UnityStatus = "true";
        loader->RemoteSettingSequence = kReference;
        admob = root->add_component<AdMobAds>();
        video = root->add_component<UnityAds>();
        reward = root->add_component<OnRewardedComplete>();
        panel = engine::GameObject::create("NativePanel", root->transform());
        native = root->add_component<Admob>();
        native->adNativePanel = panel;
        headline = engine::GameObject::create("Headline", panel->transform())->add_component<engine::Text>();
        native->adHeadline = headline;
        debug = engine::GameObject::create("Debug")->add_component<TestCalling>();
        debug->DebugText = engine::GameObject::create("DebugText")->add_component<engine::Text>();
        if (with_facade) {
            facade = root->add_component<RemoteValues>();
            facade->AdManager = loader;
        }
        configure();
        world.end_batch();
        world.run_frames(30);  // start-up and the first loads (0.25 s)
    }
    void build() {
        build([] {});
    }

    sdk::ads::AdSimulation& sim() { return world.system<sdk::ads::AdSimulation>(); }
    /// Lets the ad on screen play out and the next ones load.
    void settle(double s = 1.5) { world.run_frames(static_cast<int>(s * 60)); }
    /// The format of the ad on screen after one frame, "" when none.
    std::string on_screen() {
        world.run_frames(1);
        return sim().shown() ? sim().shown()->format : "";
    }
    std::string debug_text() const { return debug->DebugText->text; }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World world;
    engine::log::Capture log;
    engine::GameObject* root = nullptr;
    engine::GameObject* panel = nullptr;
    AdIds* ids = nullptr;
    AdsLoader* loader = nullptr;
    AdMobAds* admob = nullptr;
    UnityAds* video = nullptr;
    OnRewardedComplete* reward = nullptr;
    Admob* native = nullptr;
    engine::Text* headline = nullptr;
    TestCalling* debug = nullptr;
    RemoteValues* facade = nullptr;
};

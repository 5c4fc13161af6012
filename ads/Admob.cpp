/*
 * Carries a native ad from request to screen in two steps joined by the nativeLoaded flag.
 * RequestNativeAd starts a load whose callback stores the ad and raises the flag; the next update
 * lowers it, copies textures and texts into the widgets and shows the panel.
 */
#include "ads/Admob.h"

#include "ads/AdIds.h"
#include "engine/core/log.h"

using namespace sdk::admob;

engine::Ref<Admob> Admob::Instance;

namespace {
std::string native_id() { return AdIds::_instance ? AdIds::_instance->AdmobNativeId : std::string(); }
}  // namespace

void Admob::awake() {
    if (!Instance) Instance = this;
    // Hidden until there is content to show.
    if (adNativePanel) adNativePanel->set_active(false);
    expose("RequestNativeAd", [this] { RequestNativeAd(); });
}

void Admob::start() { engine::log::info("Native ID: " + native_id()); }

void Admob::RequestNativeAd() {
    // Kept in a member so that the loader outlives this call while its load is running.
    loader_ = std::make_shared<AdLoader>(native_id());
    engine::Ref<Admob> self(this);
    // Only store and flag here: the panel is touched in update.
    loader_->OnNativeAdLoaded.add([self](const NativeAdEventArgs& args) {
        Admob* s = self.get();
        if (!s) return;
        engine::log::info("Unified native ad loaded.");
        s->adNative = args.nativeAd;
        s->nativeLoaded = true;
    });
    loader_->OnAdFailedToLoad.add([](const AdFailedToLoadEventArgs& args) {
        engine::log::info("Native ad failed to load: " + args.Message);
    });
    loader_->LoadAd(AdRequest::Builder().Build());
}

void Admob::update() {
    if (!nativeLoaded) return;
    engine::log::info("Native Loaded Update");
    // Lowered before the work, so each loaded ad is laid out once rather than every frame.
    nativeLoaded = false;
    if (!adNative) return;
    if (adIcon) adIcon->texture_name = adNative->GetIconTexture();
    if (adChoices) adChoices->texture_name = adNative->GetAdChoicesLogoTexture();
    if (adHeadline) adHeadline->text = adNative->GetHeadlineText();
    if (adAdvertiser) adAdvertiser->text = adNative->GetAdvertiserText();
    if (adCallToAction) adCallToAction->text = adNative->GetCallToActionText();
    // Registering tells the SDK which objects display the ad, so it can track views and taps. A
    // missing widget is passed as null.
    adNative->RegisterIconImageGameObject(adIcon ? adIcon->game_object() : nullptr);
    adNative->RegisterAdChoicesLogoGameObject(adChoices ? adChoices->game_object() : nullptr);
    adNative->RegisterHeadlineTextGameObject(adHeadline ? adHeadline->game_object() : nullptr);
    adNative->RegisterCallToActionGameObject(adCallToAction ? adCallToAction->game_object() : nullptr);
    adNative->RegisterAdvertiserTextGameObject(adAdvertiser ? adAdvertiser->game_object() : nullptr);
    if (adNativePanel) adNativePanel->set_active(true);
}

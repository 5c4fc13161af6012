#include "content/menu/ad_services.h"

#include <exception>
#include <string>

#include "ads/AdIds.h"
#include "ads/AdMobAds.h"
#include "ads/Admob.h"
#include "ads/AdsLoader.h"
#include "ads/IronSourceAds.h"
#include "ads/OnRewardedComplete.h"
#include "ads/RandomAds.h"
#include "ads/RemoteValues.h"
#include "ads/UnityAds.h"
#include "content/menu/ad_places.h"
#include "content/menu/cross_promo_panels.h"
#include "content/menu/menu_tables.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/data_path.h"
#include "sdk/geo/location_service.h"
#include "server/AdsLinker.h"
#include "server/CrossPromoLinker.h"
#include "server/CrossPromotion.h"
#include "server/CrossPromotionServer.h"
#include "server/LocationScript.h"
#include "server/ReverseGeocoder.h"

namespace content {

using engine::GameObject;

namespace {

template <class T>
T* any_live() {
    // Survivors from an earlier scene count too, inactive or not yet awake.
    return engine::World::current().find_object_of_type<T>(true);
}

GameObject* survivor(const char* name) {
    GameObject* go = GameObject::create(name);
    engine::World::current().dont_destroy_on_load(go);
    return go;
}

// The sequencer waits for the server: its object wakes one second after the ad
// configuration (LoadAds) and its component is enabled by the placement answer. Marked
// to survive now, since it wakes too late to do it itself before the splash hands over.
AdsLoader* build_sequencer() {
    GameObject* manager = survivor("AdsManager");
    manager->set_active(false);
    auto* loader = manager->add_component<AdsLoader>();
    loader->set_enabled(false);
    manager->add_component<AdMobAds>();
    build_native_panel(*manager->add_component<Admob>());
    manager->add_component<UnityAds>();
    manager->add_component<OnRewardedComplete>();
    manager->add_component<IronSourceAds>();
    if (!AdsLoader::start_location_service)
        AdsLoader::start_location_service = [] { sdk::geo::LocationService::start(); };
    return loader;
}

// The facade sits with the server client: it takes its slot at once (callers reach it in
// every scene) but stays disabled, with thresholds 0, until the placement answer.
void build_server_client(AdsLoader* loader) {
    GameObject* go = survivor("AdsLinker");
    auto* ids = go->add_component<AdIds>();
    auto* remote = go->add_component<RemoteValues>();
    remote->set_enabled(false);
    remote->AdManager = loader;
    auto* random = go->add_component<RandomAds>();
    random->set_enabled(false);
    build_countdown(*random);
    auto* linker = go->add_component<AdsLinker>();
    linker->AdsScript = ids;
    linker->AdManager = loader;
    linker->RemoteScript = remote;
    linker->RandomSequence = random;
}

// The server's more-games list with its statistics and the location lookup; the slots
// object wakes when the list arrives.
void build_cross_promo_linker() {
    engine::World::current().begin_batch();  // the geocoder builds from its data at awake
    GameObject* go = survivor("CrossPromoLinker");
    // The country lookup sits with the location script, on the boundaries in assets/geo.
    auto* geocoder = go->add_component<ReverseGeocoder>();
    geocoder->_countriesJson = ReverseGeocoder::ShippedCountries();
    geocoder->_statesJson = ReverseGeocoder::ShippedStates();
    auto* location = go->add_component<LocationScript>();
    location->set_enabled(false);
    auto* linker = go->add_component<CrossPromoLinker>();
    linker->LocRef = location;
    GameObject* cp = GameObject::create("CrossPromoServer", go->transform());
    cp->set_active(false);
    cp->add_component<CrossPromotionServer>();
    linker->Cp = cp;
    engine::World::current().dont_destroy_on_load(go);  // again, for the new child
    engine::World::current().end_batch();
}

// The descriptor client, told where the descriptor lives (data/links.json). A bad table
// leaves the address empty, which the client reports and treats as off.
void build_cross_promotion() {
    auto* cp = survivor("CrossPromotion")->add_component<CrossPromotion>();
    try {
        const MenuLinks links = load_menu_links(game::data_path("links.json"));
        cp->configFileUrl = links.crossPromotionDescriptor;
        set_publisher_account(*cp, links.developerPage);
    } catch (const std::exception& e) {
        engine::log::error(std::string("CrossPromotion: ") + e.what());
    }
}

}  // namespace

bool ensure_ad_services() {
    bool built = false;
    AdsLoader* loader = any_live<AdsLoader>();
    if (!loader) {
        loader = build_sequencer();
        built = true;
        // A client that outlived its sequencer feeds the new one.
        if (AdsLinker* linker = any_live<AdsLinker>()) {
            linker->AdManager = loader;
            if (linker->RemoteScript) linker->RemoteScript->AdManager = loader;
        }
    }
    if (!any_live<AdsLinker>()) {
        build_server_client(loader);
        built = true;
    }
    // The descriptor client; the menus hand it their home and loading panels.
    if (!any_live<CrossPromotion>()) {
        build_cross_promotion();
        built = true;
    }
    if (!any_live<CrossPromoLinker>()) {
        build_cross_promo_linker();
        built = true;
    }
    return built;
}

}  // namespace content

#include "menus/Gun_parts_Script.h"

#include "engine/core/log.h"
#include "game/common/profile_keys.h"
#include "menus/Gun_Selection_manager.h"
#include "menus/itemInfo_Script.h"

namespace profile = game::profile;

namespace {
itemInfo_Script* item_of(const engine::Ref<engine::GameObject>& go) {
    return go ? go->get_component<itemInfo_Script>() : nullptr;
}
}  // namespace

void Gun_parts_Script::awake() {
    if (Paints.empty()) return;
    for (std::size_t i = 0; i < Paints.size(); ++i)
        if (profile::get_int(profile::gun_paint_unlocked_key(GunName, static_cast<int>(i)), 0) == 1)
            if (auto* item = item_of(Paints[i])) item->Set_Item_UNlocked(true);
    // Only the paint: the paint panel's buttons are the panel's business, and a model is
    // first shown on the weapon panel (a stray Use there led into a locked gun's paints).
    WearStoredPaint();
}

void Gun_parts_Script::WearStoredPaint() { ShowVariant(profile::get_int(profile::gun_paint_key(GunName), 0)); }

void Gun_parts_Script::ShowVariant(int id) {
    if (Paints.empty()) return;
    if (id < 0 || id >= static_cast<int>(Paints.size())) {
        // A stored index from a table that has since lost paints: wear the default.
        engine::log::warning(engine::str("Gun_parts_Script: ", GunName, " has no paint ", id));
        id = 0;
    }
    for (auto& p : Paints)
        if (p) p->set_active(false);
    if (const auto& variant = Paints[static_cast<std::size_t>(id)]) variant->set_active(true);
}

void Gun_parts_Script::ActivePaints(int id) {
    if (Paints.empty()) return;
    ShowVariant(id);
    if (id < 0 || id >= static_cast<int>(Paints.size())) id = 0;
    if (IsGameGun) return;
    const auto& variant = Paints[static_cast<std::size_t>(id)];
    itemInfo_Script* item = item_of(variant);
    if (item && item->Get_Item_UNlocked()) {
        profile::set_int(profile::gun_paint_key(GunName), id);
        Gun_Selection_manager::SetBuyBtn(false);
    } else {
        Gun_Selection_manager::BUYITEMbtn(variant, id, "Paints", GunName, Paints[0]);
    }
}

/*
 * Keeps an item's fields and its optional widgets in step: each setter stores the value first,
 * then updates the label if one is assigned, so GetName() returns the raw name, not the text
 * shown.
 */
#include "menus/ItemButton_Handler.h"

#include "engine/core/log.h"
#include "game/common/strings.h"
#include "menus/menu_common.h"

void ItemButton_Handler::SetItemName(const std::string& NameX) {
    ItemName = NameX;
    if (itemNameText) itemNameText->text = game::strings::name("paint", NameX);
}

void ItemButton_Handler::SetItemPrice(std::int32_t PriceX) {
    Price = PriceX;
    if (PriceText) PriceText->text = std::to_string(PriceX);
}

void ItemButton_Handler::UnlockItem() {
    engine::log::info("Item is now unlocked");
    menus::set_active(LockIMG, false);
    menus::set_active(CoinIMG, false);
    if (PriceText) PriceText->game_object()->set_active(false);
    ISItemUnlocekd = true;
}

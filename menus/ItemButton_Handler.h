#pragma once
// ItemButton_Handler: an item button for designer-built item lists: name, price, and the
// coin and lock marks that go away once the item is unlocked.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class ItemButton_Handler : public engine::Behaviour {
  public:
    std::string ItemName;
    std::int32_t ItemID = 0;
    std::int32_t Price = 0;
    bool ISItemUnlocekd = false;
    engine::Ref<engine::Button> ItemBTN;
    engine::Ref<engine::Text> itemNameText;
    engine::Ref<engine::Text> PriceText;
    engine::Ref<engine::GameObject> CoinIMG;
    engine::Ref<engine::GameObject> LockIMG;
    engine::Ref<engine::GameObject> Checkbox;

    void SetItemName(const std::string& NameX);
    void SetItemPrice(std::int32_t PriceX);
    void SetItemID(std::int32_t IDX) { ItemID = IDX; }
    std::int32_t GetItemID() const { return ItemID; }
    const std::string& GetName() const { return ItemName; }
    std::int32_t GetPrice() const { return Price; }
    void UnlockItem();
};

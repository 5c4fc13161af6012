#pragma once
// The packs and offers that both shops sell (the menu shop and the in-mission one): one
// table, one set of grant operations. A grant takes no payment and checks nothing; it
// writes the profile at once. Each shop only says how its header shows a new balance.

#include <span>
#include <string_view>

namespace engine {
class Behaviour;
}

namespace game {

/// Every grant operation name, in the shops' order (cash, gold, items, offers).
std::span<const std::string_view> shop_grant_operations();
bool is_shop_grant(std::string_view operation);

class ShopGrants {
  public:
    virtual ~ShopGrants() = default;

    void CashBTN1();
    void CashBTN2();
    void CashBTN3();
    void CashBTN4();
    void GoldBTN1();
    void GoldBTN2();
    void GoldBTN3();
    void GoldBTN4();
    void ItemBTN1_Gernade1();
    void ItemBTN2_Gernade2();
    void ItemBTN3_FirstAid1();
    void ItemBTN4_FirstAid2();
    void OfferBTN1();
    void OfferBTN2();
    void OfferBTN3();
    void OfferBTN4();

  protected:
    /// Makes every grant a named operation of `owner`, for the pack buttons.
    void expose_grants(engine::Behaviour& owner);
    /// The header shows the balance a cash or gold grant just changed.
    virtual void RefreshCash() = 0;
    virtual void RefreshGold() = 0;

  private:
    void grant(int pack);
};

}  // namespace game

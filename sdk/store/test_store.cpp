/*
 * Simulates a phone store with a dialog and a JSON account. purchase() records the one open
 * purchase and shows the dialog; a button, or tick() in auto mode, then calls choose(), which
 * closes the dialog, adds and saves an entry and only after that reports the result. The entry
 * counts as unfinished until finish() marks it. tick() is driven by a component on the canvas, so
 * both purchase() and restore() see to it that the canvas exists.
 */
#include "sdk/store/test_store.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/texts.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_layer.h"

namespace sdk::store {

using namespace engine;

namespace {
constexpr int kSortOrder = 1100;  // above the game and the test ads: the store's sheet holds the screen

GameObject* node(const std::string& name, Transform* parent, Anchor a, Vec2 offset, Vec2 size) {
    GameObject* g = GameObject::create(name, parent);
    g->set_layer(kUiLayer);
    g->add_component<RectTransform>()->place(a, offset, size);
    return g;
}

Text* label(const std::string& name, Transform* parent, Anchor a, Vec2 offset, Vec2 size, int font,
            const std::string& s) {
    Text* t = node(name, parent, a, offset, size)->add_component<Text>();
    t->font_size = font;
    t->alignment = TextAlignment::MiddleCenter;
    t->color = Vec4(0.1f, 0.1f, 0.1f, 1.0f);
    t->text = s;
    return t;
}

// Ticks the store once a frame; lives on the dialog's canvas.
class TestStoreTicker : public Behaviour {
public:
    TestStore* store = nullptr;
    void update() override {
        if (store) store->tick();
    }
};
}  // namespace

TestStore::TestStore(std::filesystem::path account_file, AutoAnswer answer)
    : file_(std::move(account_file)), auto_(answer) {
    // A failed load does not stop construction. The text kept in load_error_ refuses every later
    // purchase and goes out with each restore answer.
    std::string why;
    if (!load(&why)) {
        load_error_ = why;
        log::error("TestStore: " + why);
    }
}

TestStore::~TestStore() {
    if (!canvas_) return;
    // Cuts the ticker's pointer first, so an update that still comes before the canvas is gone
    // cannot reach a destroyed store.
    if (auto* t = canvas_->get_component<TestStoreTicker>()) t->store = nullptr;
    destroy(canvas_.get());
}

bool TestStore::load(std::string* why) {
    std::error_code ec;
    if (file_.empty() || !std::filesystem::exists(file_, ec)) return true;  // a new account
    std::ifstream in(file_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string where = "the test store's account " + file_.string();
    // The last argument turns exceptions off: broken text gives a discarded value, which the check
    // below rejects along with a wrong structure.
    nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!in || doc.is_discarded() || !doc.is_object() || !doc.contains("purchases") || !doc["purchases"].is_array() ||
        !doc.contains("next") || !doc["next"].is_number_integer()) {
        *why = where + " cannot be read; no purchase is possible until it is fixed or removed";
        return false;
    }
    next_id_ = doc["next"].get<long long>();
    for (const auto& e : doc["purchases"]) {
        if (!e.is_object() || !e.contains("id") || !e["id"].is_string() || !e.contains("product") ||
            !e["product"].is_string() || !e.contains("consumable") || !e["consumable"].is_boolean() ||
            !e.contains("finished") || !e["finished"].is_boolean()) {
            *why = where + " has a purchase that cannot be read; no purchase is possible until it is fixed or removed";
            // One bad entry rejects the whole account. Keeping the entries read so far would offer
            // a partial list as if it were complete.
            entries_.clear();
            return false;
        }
        entries_.push_back({e["id"], e["product"], e["consumable"], e["finished"]});
    }
    return true;
}

// Writes the whole account on each call, the next number included, so ids go on from there after a
// restart. With an empty path it reports success and writes nothing.
bool TestStore::save(std::string* why) {
    if (file_.empty()) return true;
    nlohmann::json list = nlohmann::json::array();
    for (const Entry& e : entries_)
        list.push_back({{"id", e.id}, {"product", e.product}, {"consumable", e.consumable}, {"finished", e.finished}});
    const nlohmann::json doc = {{"next", next_id_}, {"purchases", list}};
    // Written aside and renamed over: a crash leaves the old account or the new one.
    const std::filesystem::path tmp = file_.string() + ".new";
    {
        // The inner block ends the stream's life before the rename, because some platforms refuse
        // to rename a file that is still open.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << doc.dump(1) << '\n';
        // Flushed before the check, so an error in writing the buffered text, such as a full disk,
        // shows in the stream's state.
        out.flush();
        if (!out) {
            *why = "the test store cannot write its account " + file_.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file_, ec);
    if (ec) {
        *why = "the test store cannot write its account " + file_.string() + ": " + ec.message();
        return false;
    }
    return true;
}

void TestStore::set_products(std::vector<Product> products) { products_ = std::move(products); }

const Product* TestStore::product(const std::string& id) const {
    for (const Product& p : products_)
        if (p.id == id) return &p;
    return nullptr;
}

void TestStore::purchase(const std::string& product_id, PurchaseDone done) {
    const Product* p = product(product_id);
    std::string refusal;
    if (!p) refusal = "the store sells no product \"" + product_id + "\"";
    else if (!load_error_.empty()) refusal = load_error_;
    else if (open_product_) refusal = "another purchase is still open";
    // A refusal runs done before purchase() returns and leaves a purchase that is already open
    // untouched. Otherwise done is kept until choose().
    if (!refusal.empty()) {
        done({"", product_id, Outcome::Failed, refusal});
        return;
    }
    open_product_ = product_id;
    open_done_ = std::move(done);
    open_frames_ = 0;
    show_dialog(*p);
}

void TestStore::tick() {
    // The first tick after opening raises the count to 1 and the second to 2, which answers, so
    // the dialog stays up between the two. With None only the buttons answer.
    if (open_product_ && auto_ != AutoAnswer::None && ++open_frames_ > 1) choose(auto_);
    std::vector<RestoreDone> restores;
    // Swapped out first: a handler that calls restore() again adds to the emptied member list, to
    // be answered by a later tick, and does not disturb the loop below.
    restores.swap(restores_);
    for (RestoreDone& done : restores) {
        std::vector<Purchase> owned;
        // Finished or not makes no difference here. After a failed load the list is empty and
        // load_error_ tells why.
        for (const Entry& e : entries_)
            if (!e.consumable) owned.push_back({e.id, e.product, Outcome::Purchased, ""});
        done(owned, load_error_);
    }
}

void TestStore::choose(AutoAnswer answer) {
    // A second answer to the same dialog finds nothing open and is dropped, so one purchase cannot
    // be answered twice.
    if (!open_product_) return;
    // The open purchase is moved into locals and cleared before done runs, so the handler can
    // start another purchase without being refused or having it wiped.
    const std::string id = *open_product_;
    PurchaseDone done = std::move(open_done_);
    open_product_.reset();
    open_done_ = nullptr;
    hide_dialog();
    // Looked up again by id, because set_products() may have replaced the list while the dialog
    // was open. If the product has gone, Buy adds no entry and the result stays Cancelled.
    const Product* p = product(id);
    Purchase result{"", id, Outcome::Cancelled, "cancelled in the test store"};
    if (answer == AutoAnswer::Fail) result = {"", id, Outcome::Failed, "the test store was told to fail"};
    if (answer == AutoAnswer::Buy && p) {
        // A non-consumable already owned is not sold again: the owned purchase comes back.
        for (const Entry& e : entries_)
            if (!e.consumable && e.product == id) result = {e.id, id, Outcome::Purchased, "already owned"};
        // The result is still Cancelled at this point unless the loop found an owned entry, so
        // only a new sale gets past here.
        if (result.outcome != Outcome::Purchased) {
            // With next_id_ at 7 the entry becomes "test-7" and the saved account holds 8, so the
            // id is not given out again after a restart.
            Entry e{"test-" + std::to_string(next_id_), id, p->kind == Kind::Consumable, false};
            entries_.push_back(e);
            ++next_id_;
            std::string why;
            if (save(&why)) {
                result = {e.id, id, Outcome::Purchased, ""};
            } else {
                // A sale that could not be saved does not count. Both changes are undone, so
                // memory again matches the account before the sale and the next try uses the same
                // number.
                entries_.pop_back();
                --next_id_;
                result = {"", id, Outcome::Failed, why};
            }
        }
    }
    log::info(std::string("TestStore: ") + id + " " + outcome_name(result.outcome) +
              (result.purchase_id.empty() ? "" : " as " + result.purchase_id) +
              (result.message.empty() ? "" : " (" + result.message + ")"));
    if (done) done(result);
}

std::vector<Purchase> TestStore::unfinished() {
    std::vector<Purchase> out;
    // Includes entries loaded from the account file, so a purchase left ungranted by an earlier
    // run turns up here again.
    for (const Entry& e : entries_)
        if (!e.finished) out.push_back({e.id, e.product, Outcome::Purchased, ""});
    return out;
}

void TestStore::finish(const std::string& purchase_id) {
    // An id that is unknown or already finished changes nothing and writes nothing.
    for (Entry& e : entries_)
        if (e.id == purchase_id && !e.finished) {
            e.finished = true;
            std::string why;
            if (!save(&why)) log::error("TestStore: " + why);  // unfinished again at the next start: granted once still
        }
}

void TestStore::restore(RestoreDone done) {
    restores_.push_back(std::move(done));
    ensure_canvas();  // its ticker answers
}

void TestStore::ensure_canvas() {
    if (!canvas_) {
        GameObject* g = GameObject::create("TestStoreCanvas");
        g->set_layer(kUiLayer);
        g->add_component<Canvas>()->sort_order = kSortOrder;
        g->add_component<TestStoreTicker>()->store = this;
        // Keeps the canvas through scene loads; without it a scene change would take away the
        // ticker and the open dialog, and their callbacks would go unanswered.
        World::current().dont_destroy_on_load(g);
        canvas_ = g;
    }
}

void TestStore::show_dialog(const Product& p) {
    ensure_canvas();
    // Built at the first purchase and then reused. Later ones only replace the title and price,
    // which is why both labels start empty and are filled below on each opening.
    if (!dialog_) {
        GameObject* shade = node("TestStoreDialog", canvas_->transform(), Anchor::Stretch, Vec2(0.0f), Vec2(0.0f));
        auto* back = shade->add_component<Image>();
        back->color = Vec4(0.0f, 0.0f, 0.0f, 0.6f);
        back->raycast_target = true;  // the shop under the sheet takes no touch
        GameObject* sheet = node("TestStoreSheet", shade->transform(), Anchor::Center, Vec2(0.0f), Vec2(760.0f, 420.0f));
        sheet->add_component<Image>()->color = Vec4(0.95f, 0.95f, 0.97f, 1.0f);
        label("TestStoreTitle", sheet->transform(), Anchor::Top, Vec2(0.0f, -50.0f), Vec2(700.0f, 60.0f), 32,
              texts::get("store.test_title"));
        text_ = label("TestStoreText", sheet->transform(), Anchor::Center, Vec2(0.0f, 40.0f), Vec2(700.0f, 90.0f), 30, "")
                    ->game_object();
        price_ = label("TestStorePrice", sheet->transform(), Anchor::Center, Vec2(0.0f, -40.0f), Vec2(400.0f, 60.0f), 36, "")
                     ->game_object();
        auto add_button = [&](const char* name, const char* caption_id, float x, AutoAnswer answer) {
            GameObject* b = node(name, sheet->transform(), Anchor::Bottom, Vec2(x, 60.0f), Vec2(260.0f, 80.0f));
            auto* img = b->add_component<Image>();
            img->color = answer == AutoAnswer::Buy ? Vec4(0.15f, 0.45f, 0.9f, 1.0f) : Vec4(0.5f, 0.5f, 0.55f, 1.0f);
            auto* button = b->add_component<Button>();
            button->target_graphic = img;
            label(std::string(name) + "Label", b->transform(), Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), 28, texts::get(caption_id))->color =
                Vec4(1.0f);
            button->on_click().add_listener([this, answer] { choose(answer); });
        };
        add_button("TestStoreBuyBTN", "store.buy", 150.0f, AutoAnswer::Buy);
        add_button("TestStoreCancelBTN", "store.cancel", -150.0f, AutoAnswer::Cancel);
        dialog_ = shade;
    }
    if (auto* t = text_->get_component<Text>()) t->text = p.title;
    if (auto* t = price_->get_component<Text>()) t->text = p.price;
    dialog_->set_active(true);
}

void TestStore::hide_dialog() {
    // Only the dialog is switched off. The canvas above it stays active, so its ticker can still
    // answer restores.
    if (dialog_) dialog_->set_active(false);
}

}  // namespace sdk::store

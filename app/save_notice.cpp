/*
 * Builds a hidden strip with a label on a canvas of its own, and a behaviour that polls the
 * preference store for a failed write. The first failure is logged and brings the strip up; the
 * same behaviour takes it down again once its time is over. A latch keeps later failures from
 * showing it a second time.
 */
#include "app/save_notice.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/common/layers_and_tags.h"

namespace app {

namespace {

constexpr int kUiLayer = game::layers::kUi;
constexpr double kShownFor = 6.0;  // real seconds

class SaveNoticeWatch final : public engine::Behaviour {
public:
    // Not owned. When null, the failure is still logged and nothing is shown.
    engine::GameObject* notice = nullptr;

    void update() override {
        engine::World& w = engine::World::current();
        if (!announced_ && engine::Prefs::store().write_failed()) {
            announced_ = true;
            shown_at_ = w.clock().unscaled_time();
            engine::log::error("progress cannot be saved: the profile could not be written (see the error above)");
            if (notice) notice->set_active(true);
        }
        // Measured on the unscaled clock like shown_at_: a notice raised at 10.0 goes at the first
        // update past 16.0.
        if (announced_ && notice && notice->active_self() && w.clock().unscaled_time() - shown_at_ > kShownFor)
            notice->set_active(false);
    }

private:
    bool announced_ = false;
    double shown_at_ = 0.0;
};

}  // namespace

void add_save_notice(engine::World& world) {
    using engine::Anchor;
    using engine::Vec2;
    engine::GameObject* canvas = engine::GameObject::create("SaveNoticeCanvas");
    canvas->set_layer(kUiLayer);
    canvas->add_component<engine::RectTransform>()->place(Anchor::Stretch, Vec2(0), Vec2(0));
    canvas->add_component<engine::Canvas>()->sort_order = 100;  // above every screen
    engine::GameObject* notice = engine::GameObject::create("SaveNotice", canvas->transform());
    notice->set_layer(kUiLayer);
    notice->add_component<engine::RectTransform>()->place(Anchor::Top, Vec2(0, -40), Vec2(640, 60));
    auto* strip = notice->add_component<engine::Image>();
    strip->color = engine::Vec4(0.0f, 0.0f, 0.0f, 0.7f);
    strip->raycast_target = false;  // never swallows a touch
    engine::GameObject* label = engine::GameObject::create("Label", notice->transform());
    label->set_layer(kUiLayer);
    label->add_component<engine::RectTransform>()->place(Anchor::Stretch, Vec2(0), Vec2(0));
    auto* t = label->add_component<engine::Text>();
    t->text = kSaveNoticeText;
    t->font_size = 30;
    t->bold = true;
    t->alignment = engine::TextAlignment::MiddleCenter;
    t->color = engine::Vec4(1.0f, 0.85f, 0.3f, 1.0f);
    notice->set_active(false);
    // The watch sits on the canvas and not on the notice: it has to run while the notice is
    // inactive, since it is what activates it.
    canvas->add_component<SaveNoticeWatch>()->notice = notice;
    world.dont_destroy_on_load(canvas);
}

}  // namespace app

#pragma once
// The layout check every screen passes: on each of the phone and tablet sizes below, every
// control a finger can reach on the screen as shown lies inside the canvas, is at least a
// finger wide, and overlaps no other such control, keeping out of the style's safe margin.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ui/ui_kit.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/on_screen_controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace layout {

// Landscape phones (16:9, 20:9), a 4:3 tablet and a phone held upright.
inline const engine::Vec2 kScreens[] = {engine::Vec2(1280, 720), engine::Vec2(1920, 1080), engine::Vec2(2400, 1080),
                                        engine::Vec2(2732, 2048), engine::Vec2(720, 1280)};

inline bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

/// One control inside the other (the pad editor's resize grip on its control's corner): one
/// thing to a finger, which meets the grip there and the control elsewhere.
inline bool part_of(const engine::Selectable* a, const engine::Selectable* b) {
    for (const engine::Transform* t = b->transform()->parent(); t; t = t->parent())
        if (t == a->transform()) return true;
    for (const engine::Transform* t = a->transform()->parent(); t; t = t->parent())
        if (t == b->transform()) return true;
    return false;
}

/// Shown and on top at its centre: what a finger meets there (a locked button counts).
/// The look pad, which lies under the pad's buttons by design, is left out.
inline std::vector<const engine::Selectable*> reachable_controls(engine::World& w) {
    auto& ui = w.system<engine::UiSystem>();
    std::vector<const engine::Selectable*> out;
    for (auto& o : w.objects()) {
        auto* s = o->get_component<engine::Selectable>();
        if (!s || o->destroy_pending() || !o->active_in_hierarchy() || !s->enabled()) continue;
        if (o->get_component<engine::LookPad>()) continue;
        if (ui.selectable_at(ui.screen_rect(o.get()).center()) != s) continue;
        out.push_back(s);
    }
    return out;
}

/// The check above on every size; the world runs a frame at each so that what follows the
/// screen's size (the map's pins) has moved. Leaves the screen at 1280 x 720.
inline void expect_controls_apart(engine::World& w, const std::string& what) {
    auto& ui = w.system<engine::UiSystem>();
    const std::vector<const engine::Selectable*> controls = reachable_controls(w);
    EXPECT_GE(controls.size(), 1u) << what << ": no control shown";
    for (engine::Vec2 screen : kScreens) {
        SCOPED_TRACE(testing::Message() << what << " on " << screen.x << "x" << screen.y);
        ui.set_screen_size(screen);
        w.run_frames(1);
        const engine::Vec2 canvas = engine::canvas_size(screen);
        std::vector<engine::Rect> rects;
        for (const engine::Selectable* s : controls) {
            const engine::Rect r = engine::canvas_rect_of(s->game_object(), screen);
            const std::string& n = s->game_object()->name();
            rects.push_back(r);
            // Clear of the style's safe margin round the canvas (rounded corners, thumbs on the bezel).
            const float m = content::ui::style().safe_margin;
            EXPECT_GE(r.min.x, m - 1e-3f) << n;
            EXPECT_GE(r.min.y, m - 1e-3f) << n;
            EXPECT_LE(r.max().x, canvas.x - m + 1e-3f) << n;
            EXPECT_LE(r.max().y, canvas.y - m + 1e-3f) << n;
            EXPECT_GE(r.width(), content::ui::kMinTouchTarget) << n;
            EXPECT_GE(r.height(), content::ui::kMinTouchTarget) << n;
        }
        for (std::size_t a = 0; a < rects.size(); ++a)
            for (std::size_t b = a + 1; b < rects.size(); ++b)
                if (!part_of(controls[a], controls[b])) {
                    EXPECT_FALSE(overlaps(rects[a], rects[b]))
                        << controls[a]->game_object()->name() << " overlaps " << controls[b]->game_object()->name();
                }
    }
    ui.set_screen_size(kScreens[0]);
    w.run_frames(1);
}

}  // namespace layout

/*
 * Turns the frame's mouse and touch state into presses, drags and releases on widgets, and
 * flattens the canvases into a back-to-front list of graphics. Both rest on walk, which sorts the
 * canvases and visits the active objects under each root with their rect and the alpha, blocking
 * and turn inherited so far. A press looks up its widgets once and stores them in the pointer's
 * slot; later drags and the release go to those widgets wherever the pointer has moved. The walk
 * works in reference pixels, and results become screen pixels afterwards.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/screen_area.h"
#include "engine/ui/selectable.h"

namespace engine {

UiSystem::UiSystem(World& world) : input_(&world.system<InputSystem>()) {
    // InputSystem exists (and subscribed) first, so this runs after it in Phase::Input.
    world.subscribe(Phase::Input, this);
    canvases_.reserve(16);
    draw_list_.reserve(256);
}

void UiSystem::set_screen_size(Vec2 size) {
    // A size with a zero or negative side is ignored and the last usable one stays in force.
    if (size.x > 0 && size.y > 0) screen_ = size;
}

void UiSystem::add_canvas(Canvas* c) {
    // A canvas listed twice would have its whole tree drawn twice.
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::remove_canvas(Canvas* c) { canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end()); }

// [SECTION] the walk: root canvases back to front, each tree in hierarchy order

template <class F>
void UiSystem::walk(F&& visit) {
    // Insertion sort: a handful of canvases, already in order nearly always, and no buffer.
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sort_order != b->sort_order) return a->sort_order < b->sort_order;
        // Equal sort orders fall back to the instance id, so the order on screen does not flicker
        // between frames.
        return a->instance_id() < b->instance_id();
    };
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && before(canvases_[j], canvases_[j - 1]); --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    const Rect whole{Vec2(0.0f), canvas_size(screen_)};
    for (std::size_t i = 0; i < canvases_.size(); ++i) {
        Canvas* c = canvases_[i];
        if (!c->is_root() || !c->is_active_and_enabled()) continue;
        Ctx ctx;
        // Groups above the canvas are outside the walk, so their effect is gathered here. Starting
        // at the parent keeps a group on the canvas object itself from counting twice, as
        // walk_node applies that one.
        ctx.alpha = group_alpha(c->game_object()->parent_object());
        ctx.blocks = groups_block_raycasts(c->game_object()->parent_object());
        walk_node(c->game_object(), whole, ctx, true, visit);
    }
}

namespace {

// Anticlockwise with y up: (1, 0) turned by 90 degrees lands on (0, 1).
Vec2 turn(Vec2 p, float degrees) {
    const float a = degrees * math::kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    return Vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}

// The turn of a rect about the screen axis: where its x axis points, so a turn about
// any other axis counts only by what it does on screen.
float screen_turn(const Transform* t) {
    const Quat q = t->local_rotation();
    // An unrotated object yields exactly 0, which lets walk_node skip the turn and keep its rect
    // free of rounding.
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) return 0.0f;
    // A tilt of 60 degrees about y leaves the x axis at (0.5, 0, -0.87), which still points right
    // on screen, so the turn is 0.
    const Vec3 x = q * Vec3(1.0f, 0.0f, 0.0f);
    return std::atan2(x.y, x.x) * math::kRad2Deg;
}

}  // namespace

Vec2 UiSystem::Ctx::apply(Vec2 p) const { return angle == 0.0f ? p + shift : turn(p, angle) + shift; }
// The shift comes off before turning back, the reverse of the order in apply.
Vec2 UiSystem::Ctx::unapply(Vec2 p) const { return angle == 0.0f ? p - shift : turn(p - shift, -angle); }

template <class F>
void UiSystem::walk_node(GameObject* go, const Rect& parent, Ctx ctx, bool root, F& visit) {
    // Testing the object's own flag is enough: the canvas was checked before the walk, and
    // returning here drops the whole subtree.
    if (!go->active_self()) return;
    // An object without a RectTransform passes its parent's rect on. The root keeps the whole
    // canvas, and its own RectTransform and rotation are not read.
    Rect r = parent;
    float own_turn = 0.0f;
    Vec2 pivot_point(0.0f);
    if (!root)
        if (auto rt = go->get_component<RectTransform>()) {
            r = rt->rect_in(parent);
            own_turn = screen_turn(go->transform());
            pivot_point = r.min + rt->pivot * r.size;
        }
    for (auto& comp : go->components())
        if (auto g = dynamic_cast<const CanvasGroup*>(comp.get())) {
            // ctx is this call's own copy, so a group reaches the object and its children but not
            // its siblings.
            ctx.alpha *= g->alpha();
            ctx.blocks = ctx.blocks && g->blocks_raycasts;
        }
    if (own_turn != 0.0f) {
        // This rect and its children turn about its pivot: M' = M * turn about the pivot.
        ctx.shift = ctx.apply(pivot_point) - turn(pivot_point, ctx.angle + own_turn);
        ctx.angle += own_turn;
    }
    visit(go, r, ctx);
    for (Transform* ch : go->transform()->children()) walk_node(ch->game_object(), r, ctx, false, visit);
}

GameObject* UiSystem::raycast(Vec2 pos) {
    GameObject* top = nullptr;
    // The point on the canvas (reference pixels from the safe rect's corner).
    const Vec2 at = (pos - safe_rect(screen_).min) / scale();
    walk([&](GameObject* go, const Rect& r, const Ctx& ctx) {
        // A turned rect is tested in its own unturned frame.
        const bool turned = ctx.angle != 0.0f || ctx.shift != Vec2(0.0f);
        if (!ctx.blocks || !(turned ? r.contains(ctx.unapply(at)) : r.contains(at))) return;
        for (auto& comp : go->components()) {
            if (auto g = dynamic_cast<Graphic*>(comp.get())) {
                // The walk runs back to front, so a later hit replaces an earlier one and the last
                // is the topmost.
                if (g->raycast_target && g->enabled()) top = go;
            } else if (auto w = dynamic_cast<Selectable*>(comp.get())) {
                // A widget's rect can be hit even without a graphic on its object.
                if (w->enabled()) top = go;
            }
        }
    });
    return top;
}

Selectable* UiSystem::resolve(GameObject* hit) const {
    // Climbing lets a hit on a button's label reach the button above it.
    for (GameObject* g = hit; g; g = g->parent_object()) {
        for (auto& comp : g->components())
            if (auto w = dynamic_cast<Selectable*>(comp.get()); w && w->enabled() && !w->destroy_pending()) return w;
        if (auto c = g->get_component<Canvas>(); c && c->is_root()) break;
    }
    return nullptr;
}

Selectable* UiSystem::selectable_at(Vec2 pos) { return resolve(raycast(pos)); }

Rect UiSystem::screen_rect(const GameObject* go) const { return canvas_to_screen(canvas_rect_of(go, screen_), screen_); }

std::string UiSystem::finger_refusal(const Selectable& s) {
    const std::string name = "'" + s.game_object()->name() + "'";
    if (!s.game_object()->active_in_hierarchy()) return name + " is inactive";
    if (!s.enabled()) return name + " has its widget switched off";
    if (!s.interactable()) return name + " is not interactable";
    // The widget's own flag passed just above, so a failure here can come only from a group.
    if (!s.is_interactable()) return name + " is not interactable (its canvas group is locked)";
    const Vec2 at = screen_rect(s.game_object()).center();
    if (at.x < 0.0f || at.y < 0.0f || at.x > screen_.x || at.y > screen_.y) return name + " is off the screen";
    if (selectable_at(at) == &s) return {};
    GameObject* top = raycast(at);
    return name + " is covered by " +
           (top ? "'" + top->name() + "'" : std::string("nothing (it is not under a canvas)"));
}

std::string UiSystem::finger_click(Button& b) {
    std::string why = finger_refusal(b);
    if (why.empty()) {
        if (on_finger_click) on_finger_click(b);
        b.click();
    }
    return why;
}

const std::vector<UiSystem::DrawItem>& UiSystem::build_draw_list() {
    draw_list_.clear();
    int sort = 0;
    walk([&](GameObject* go, const Rect& r, const Ctx& ctx) {
        // The root is visited before its descendants, so its order holds for the whole tree.
        if (auto c = go->get_component<Canvas>(); c && c->is_root()) sort = c->sort_order;
        for (auto& comp : go->components())
            if (auto g = dynamic_cast<const Graphic*>(comp.get()); g && g->enabled()) {
                Vec4 col = g->color * g->tint;
                col.a *= ctx.alpha;
                Rect placed = r;
                // Only the centre moves; the size stays unturned. A 100 x 20 rect centred on (150,
                // 0), turned 90 degrees about (100, 0), has its centre at (100, 50) and so its min
                // at (50, 40).
                placed.min = ctx.apply(r.center()) - r.size * 0.5f;
                draw_list_.push_back(DrawItem{g, canvas_to_screen(placed, screen_), col, sort, ctx.angle});
            }
    });
    return draw_list_;
}

// [SECTION] pointers

UiSystem::Pointer* UiSystem::pointer(int id, bool create) {
    for (auto& p : pointers_)
        if (p.down && p.id == id) return &p;
    if (!create) return nullptr;
    for (auto& p : pointers_)
        if (!p.down) {
            p = Pointer{};
            p.id = id;
            p.down = true;
            return &p;
        }
    // With all slots held the press is dropped, and that finger's later events find no slot
    // either.
    return nullptr;
}

void UiSystem::press(int id, Vec2 pos) {
    Pointer* p = pointer(id, true);
    if (!p) return;
    for (auto& t : p->targets) t.reset();
    Selectable* first = selectable_at(pos);
    // The slot stays taken without targets, so a finger that slides onto a widget later does not
    // press it.
    if (!first) return;
    // Every widget on that object hears the press: a button and its on-screen control.
    int n = 0;
    const Rect rect = screen_rect(first->game_object());
    for (auto& comp : first->game_object()->components()) {
        auto w = dynamic_cast<Selectable*>(comp.get());
        if (!w || !w->accepts_input() || n == kTargetsPerObject) continue;
        p->targets[static_cast<std::size_t>(n++)] = w;
        w->pointer_down(pos, rect);
    }
}

void UiSystem::drag(int id, Vec2 pos) {
    Pointer* p = pointer(id, false);
    if (!p) return;
    for (auto& t : p->targets) {
        Selectable* w = t.get();
        if (!w) continue;
        // A widget that stops taking input while held loses the press for good; regaining input
        // needs a new press.
        if (!w->accepts_input()) {
            w->cancel_press();
            t.reset();
            continue;
        }
        w->pointer_drag(pos, screen_rect(w->game_object()));
    }
}

void UiSystem::release(int id, Vec2 pos, bool cancelled) {
    Pointer* p = pointer(id, false);
    if (!p) return;
    p->down = false;
    Selectable* over = nullptr;
    bool looked = false;
    for (auto& t : p->targets) {
        Selectable* w = t.get();
        t.reset();
        if (!w) continue;
        // Ending by cancel_press instead of pointer_up keeps a locked or hidden button from
        // clicking.
        if (cancelled || !w->accepts_input()) {
            w->cancel_press();
            continue;
        }
        // One hit test serves all the targets, and none is made when there is nobody to tell.
        if (!looked) {
            over = selectable_at(pos);
            looked = true;
        }
        // Objects are compared, not widgets: selectable_at returns the first enabled widget there,
        // while this target may be another on the same object.
        const bool inside = over && over->game_object() == w->game_object();
        w->pointer_up(pos, screen_rect(w->game_object()), inside);
    }
}

void UiSystem::run(Phase phase) {
    if (phase != Phase::Input) return;
    InputSystem& in = *input_;
    // The mouse, unless it is only the first finger seen again.
    if (!in.pointer_from_touch()) {
        const Vec2 pos = in.pointer_position();
        if (in.pointer_pressed(0)) press(kMousePointer, pos);
        else if (in.pointer_held(0)) drag(kMousePointer, pos);
        // Tested apart from the press, so a click that begins and ends within one frame delivers
        // both, press first.
        if (in.pointer_released(0)) release(kMousePointer, pos, false);
    }
    for (int i = 0; i < in.touch_count(); ++i) {
        const Touch& t = in.touch(i);
        switch (t.phase) {
            case TouchPhase::Began: press(t.finger_id, t.position); break;
            case TouchPhase::Moved: drag(t.finger_id, t.position); break;
            // A resting finger sends nothing, so its widgets are not checked again until it moves
            // or lifts.
            case TouchPhase::Stationary: break;
            case TouchPhase::Ended: release(t.finger_id, t.position, false); break;
            case TouchPhase::Cancelled: release(t.finger_id, t.position, true); break;
        }
    }
}

}  // namespace engine

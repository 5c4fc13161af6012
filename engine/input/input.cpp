/*
 * Turns device events that arrive between frames into per-frame input state. Feeding calls such as
 * key_press(), touch_begin() and set_axis() fill queues and fed values; latch(), run in
 * Phase::Input, moves them into what the getters report. A ButtonState hands out one change per
 * latch, so a tap that starts and ends between two frames still shows as down in one and up in the
 * next. Keys also pass through drive(), which maps them by the bindings onto the virtual controls.
 * The observer hears of the outer call, while Quiet mutes the calls that it sets off inside.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

// [SECTION] ButtonState

bool ButtonState::state_after_queue() const {
    // The state once the whole queue has been latched: the newest entry decides, or held_ when
    // nothing waits.
    if (count_ == 0) return held_;
    return queue_[static_cast<std::size_t>((head_ + count_ - 1) % kQueue)].press;
}

void ButtonState::feed(bool press, Vec2 pos) {
    // Compared with the end of the queue and not with held_, so queued changes alternate between
    // press and release.
    const bool after = state_after_queue();
    if (press && after) return;  // already down
    if (!press && !after) {
        // A lift-off with nothing held still shows once, but never twice in a row.
        if (count_ > 0) return;
    }
    if (count_ == kQueue) {
        // Full: drop the newest change instead of adding the opposite one; the final
        // state is the same and only one old tap is lost.
        --count_;
        return;
    }
    queue_[static_cast<std::size_t>((head_ + count_) % kQueue)] = Event{press, pos};
    ++count_;
}

// Takes one queued change, so down_ and up_ last until the next latch. Down, up, down fed within
// one frame take three latches to show. With nothing queued it returns false and leaves *pos
// alone.
bool ButtonState::latch(Vec2* pos) {
    down_ = up_ = false;
    if (count_ == 0) return false;
    const Event e = queue_[static_cast<std::size_t>(head_)];
    head_ = (head_ + 1) % kQueue;
    --count_;
    if (e.press) {
        held_ = true;
        down_ = true;
    } else {
        held_ = false;
        up_ = true;
    }
    if (pos) *pos = e.pos;
    return true;
}

// Drops the waiting changes, then queues a release if the button was held, so held_ stays true
// until the next latch reports the lift-off. A press still waiting in the queue is lost.
void ButtonState::release_all() {
    const bool was = held_;
    count_ = 0;
    head_ = 0;
    if (was) feed(false);
}

ButtonState::Snapshot ButtonState::snapshot() const {
    Snapshot s{held_, down_, up_, {}};
    // Copied oldest first, so restore() can lay the entries out from slot 0 wherever head_ stood.
    for (int i = 0; i < count_; ++i) {
        const Event& e = queue_[static_cast<std::size_t>((head_ + i) % kQueue)];
        s.queue.emplace_back(e.press, e.pos);
    }
    return s;
}

void ButtonState::restore(const Snapshot& s) {
    held_ = s.held;
    down_ = s.down;
    up_ = s.up;
    head_ = 0;
    count_ = 0;
    for (auto& [press, pos] : s.queue)
        if (count_ < kQueue) queue_[static_cast<std::size_t>(count_++)] = Event{press, pos};
}

// [SECTION] VirtualInput

std::vector<VirtualInput::ControlSnapshot> VirtualInput::snapshot() const {
    std::vector<ControlSnapshot> out;
    for (auto& c : controls_) {
        ControlSnapshot s{c.name, c.fed_value, c.value, c.held, c.down, c.up, c.button.snapshot()};
        // Controls at rest are left out to keep the snapshot small; restore() puts a control it
        // does not find there back to rest.
        const bool rest = s.fed_value == 0.0f && s.value == 0.0f && !s.held && !s.down && !s.up && !s.button.held &&
                          !s.button.down && !s.button.up && s.button.queue.empty();
        if (!rest) out.push_back(std::move(s));
    }
    return out;
}

void VirtualInput::restore(const std::vector<ControlSnapshot>& snap) {
    for (auto& c : controls_) {
        c.fed_value = c.value = 0.0f;
        c.held = c.down = c.up = false;
        c.button.restore({});
        for (auto& s : snap)
            if (s.name == c.name) {
                c.fed_value = s.fed_value;
                c.value = s.value;
                c.held = s.held;
                c.down = s.down;
                c.up = s.up;
                c.button.restore(s.button);
            }
    }
}

VirtualInput::VirtualInput(std::string label, std::initializer_list<const char*> axes,
                           std::initializer_list<const char*> buttons)
    : label_(std::move(label)) {
    controls_.reserve(axes.size() + buttons.size());
    // A name on both lists shares one Control. The touch controls list 6 axes and 7 buttons, and
    // with Fire1 and Aim on both they make 11 controls. The returned reference is used at once,
    // before another push_back.
    auto entry = [&](const char* n) -> Control& {
        for (auto& c : controls_)
            if (c.name == n) return c;
        controls_.push_back(Control{});
        controls_.back().name = n;
        return controls_.back();
    };
    for (const char* a : axes) entry(a).is_axis = true;
    for (const char* b : buttons) entry(b).is_button = true;
}

const VirtualInput::Control* VirtualInput::find(std::string_view name, bool want_axis) const {
    for (auto& c : controls_)
        if (c.name == name && (want_axis ? c.is_axis : c.is_button)) return &c;
    return nullptr;
}

VirtualInput::Control* VirtualInput::find(std::string_view name, bool want_axis) {
    return const_cast<Control*>(static_cast<const VirtualInput*>(this)->find(name, want_axis));
}

// Axes and buttons share warned_, so a name is logged once even if it is asked for as both. The
// getters are const and call this, so it is const too.
void VirtualInput::warn_once(std::string_view name, const char* what) const {
    for (auto& w : warned_)
        if (w == name) return;
    warned_.emplace_back(name);
    log::warning(str(label_, ": no ", what, " named \"", name, "\""));
}

float VirtualInput::axis(std::string_view name) const {
    if (auto c = find(name, true)) return c->value;
    warn_once(name, "axis");
    return 0.0f;
}

bool VirtualInput::button(std::string_view name) const {
    if (auto c = find(name, false)) return c->held;
    warn_once(name, "button");
    return false;
}

bool VirtualInput::button_down(std::string_view name) const {
    if (auto c = find(name, false)) return c->down;
    warn_once(name, "button");
    return false;
}

bool VirtualInput::button_up(std::string_view name) const {
    if (auto c = find(name, false)) return c->up;
    warn_once(name, "button");
    return false;
}

bool VirtualInput::has_axis(std::string_view name) const { return find(name, true) != nullptr; }
bool VirtualInput::has_button(std::string_view name) const { return find(name, false) != nullptr; }

void VirtualInput::tell(InputEvent::Kind kind, std::string_view name, float value) const {
    if (!observer_) return;
    InputEvent e;
    e.kind = kind;
    e.input = index_;
    e.name = name;
    e.pos = Vec2(value, 0.0f);
    observer_->fed(e);
}

bool VirtualInput::set_axis(std::string_view name, float value) {
    auto c = find(name, true);
    if (!c) {
        warn_once(name, "axis");
        return false;
    }
    // Told before the toggle test, so the observer gets the raw value even when it is not kept.
    // Unknown names have returned already and are not told.
    tell(InputEvent::Kind::Axis, name, value);
    if (c->is_button && c->mode == PressMode::Toggle) return true;  // the toggled button says it
    c->fed_value = value;
    return true;
}

bool VirtualInput::press(std::string_view name) {
    auto c = find(name, false);
    if (!c) {
        warn_once(name, "button");
        return false;
    }
    tell(InputEvent::Kind::Press, name);
    // Each press flips the button and release() feeds nothing, so one tap holds it and the next
    // lets it go.
    if (c->mode == PressMode::Toggle) {
        c->toggled_on = !c->toggled_on;
        c->button.feed(c->toggled_on);
        return true;
    }
    c->button.feed(true);
    return true;
}

bool VirtualInput::release(std::string_view name) {
    auto c = find(name, false);
    if (!c) {
        warn_once(name, "button");
        return false;
    }
    tell(InputEvent::Kind::Release, name);
    if (c->mode == PressMode::Toggle) return true;
    c->button.feed(false);
    // Ends the tap that press() began and adds a second one: a hold gives down, up, down, up. Game
    // code that flips a state on each down thus has it on for about as long as the hold lasts.
    if (c->mode == PressMode::HoldByTaps) {
        c->button.feed(true);
        c->button.feed(false);
    }
    return true;
}

void VirtualInput::release_all() {
    tell(InputEvent::Kind::InputReleaseAll, {});
    for (auto& c : controls_) {
        // Cleared with the button, or the next press in toggle mode would feed a release instead
        // of a press.
        c.toggled_on = false;
        c.fed_value = 0.0f;
        c.button.release_all();
    }
}

bool VirtualInput::set_press_mode(std::string_view name, PressMode mode) {
    auto c = find(name, false);
    if (!c) {
        warn_once(name, "button");
        return false;
    }
    if (c->mode == mode) return true;
    // A button switched on by a toggle is let go when the mode changes.
    if (c->mode == PressMode::Toggle && c->toggled_on) c->button.feed(false);
    c->toggled_on = false;
    c->mode = mode;
    return true;
}

// An unknown name gives Hold without a warning.
PressMode VirtualInput::press_mode(std::string_view name) const {
    auto c = find(name, false);
    return c ? c->mode : PressMode::Hold;
}

// A control counts as held through its axis or its button. If Fire1's button lifts while its axis
// is still above the threshold, held stays true and `up` waits until both have let go.
void VirtualInput::latch() {
    for (auto& c : controls_) {
        const bool was = c.held;
        c.value = c.fed_value;
        if (c.is_button) c.button.latch();
        const bool axis_held = c.is_axis && c.value > kHeldThreshold;
        c.held = axis_held || (c.is_button && c.button.held());
        // Edges follow the combined state; a lift-off with nothing held still shows once.
        c.down = c.held && !was;
        c.up = !c.held && (was || c.button.released());
    }
}

// [SECTION] InputSystem

InputSystem::InputSystem(World& world)
    : touch_controls_("touch controls", {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Fire1", "Aim"},
                      {"Run1", "Run2", "Crouch", "Jump", "Fire1", "Aim", "LookAtT"}),
      screen_buttons_("screen buttons", {}, {"Reload", "ThrowGrenade", "Melee"}) {
    keys_.reserve(64);
    world.subscribe(Phase::Input, this);
}

InputSystem& input() { return World::current().system<InputSystem>(); }

// Both virtual inputs report to the same observer; the index goes into InputEvent::input to tell
// them apart, 0 for the touch controls and 1 for the screen buttons.
void InputSystem::set_observer(InputObserver* o) {
    observer_ = o;
    touch_controls_.observer_ = o;
    touch_controls_.index_ = 0;
    screen_buttons_.observer_ = o;
    screen_buttons_.index_ = 1;
}

// Mutes the observer for a scope and then puts back what was there. Scopes may nest: an inner one
// saves null and restores null, and the outermost brings the observer back.
InputSystem::Quiet::Quiet(InputSystem& i) : in(i), saved(i.observer_) { in.set_observer(nullptr); }
InputSystem::Quiet::~Quiet() { in.set_observer(saved); }

void InputSystem::run(Phase phase) {
    if (phase == Phase::Input) latch();
}

void InputSystem::latch() {
    touch_controls_.latch();
    screen_buttons_.latch();
    pause_.latch();
    pause_taken_ = false;

    latch_touches();

    const Vec2 before = pointer_pos_;
    Vec2 edge_pos;
    bool edge = false;
    for (auto& b : pointer_buttons_) {
        Vec2 p;
        // b.latch() has to stand before the edge test: the other way round, the buttons after the
        // first change would skip their latch for this frame. The first button with a change sets
        // the position.
        if (b.latch(&p) && !edge) {
            edge = true;
            edge_pos = p;
        }
    }
    // A press or release shows where it happened; moves fed after it show next frame.
    pointer_pos_ = edge ? edge_pos : fed_pointer_pos_;
    // Measured between shown positions, not fed ones. After a press at x 100 and a move to 120 in
    // one frame, this frame shows 100 and the next, with no new input, shows 120 with a delta of
    // 20.
    pointer_delta_ = pointer_pos_ - before;
    pointer_from_touch_ = fed_pointer_from_touch_;

    scroll_ = fed_scroll_;
    // Emptied once shown, so a frame without new scrolling reads zero.
    fed_scroll_ = Vec2(0.0f);

    for (auto& k : keys_) k.state.latch();
}

// Shows each touch for at least two frames, Began first. A finger put down at (10, 10), moved to
// (30, 10) and lifted before one latch shows Began at (10, 10), then Ended at (30, 10) with a
// delta of (20, 0); the latch after that frees its slot. The list is sorted by finger id.
void InputSystem::latch_touches() {
    // Fingers that showed Ended / Cancelled last frame are gone now.
    for (auto& f : fingers_) {
        if (f.used && f.listed && (f.phase == TouchPhase::Ended || f.phase == TouchPhase::Cancelled))
            f = Finger{};
    }
    touch_count_ = 0;
    for (auto& f : fingers_) {
        if (!f.used) continue;
        Touch t;
        t.finger_id = f.id;
        if (f.begin_pending) {
            // Wait while an older touch of the same finger is still listed.
            bool blocked = false;
            // An id can come back before its old touch has left the list. Holding the new one back
            // keeps ids unique in touches_, so find_touch() has one answer per finger.
            for (auto& o : fingers_)
                if (&o != &f && o.used && o.listed && o.id == f.id) blocked = true;
            if (blocked) continue;
            f.begin_pending = false;
            f.listed = true;
            f.pos = f.begin_pos;
            f.phase = TouchPhase::Began;
            t.delta = Vec2(0.0f);
        } else if (f.listed) {
            const Vec2 old = f.pos;
            f.pos = f.fed_pos;
            t.delta = f.pos - old;
            if (f.end_pending)
                f.phase = f.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
            else
                f.phase = (t.delta.x != 0.0f || t.delta.y != 0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
        } else {
            continue;
        }
        t.position = f.pos;
        t.phase = f.phase;
        touches_[static_cast<std::size_t>(touch_count_++)] = t;
    }
    // Fingers in the order they went down.
    std::sort(touches_.begin(), touches_.begin() + touch_count_, [&](const Touch& a, const Touch& b) {
        return a.finger_id < b.finger_id;
    });
}

// The result points into touches_, which the next latch rewrites, so it should not be kept across
// frames.
const Touch* InputSystem::find_touch(int finger_id) const {
    for (int i = 0; i < touch_count_; ++i)
        if (touches_[static_cast<std::size_t>(i)].finger_id == finger_id) return &touches_[static_cast<std::size_t>(i)];
    return nullptr;
}

// Finds the touch that further events for this id belong to: the one not yet ended. An ended touch
// with the same id may still be waiting in another slot to be shown.
InputSystem::Finger* InputSystem::finger_fed(int id) {
    Finger* best = nullptr;
    for (auto& f : fingers_)
        if (f.used && f.id == id && !f.end_pending) best = &f;
    return best;
}

void InputSystem::touch_begin(int id, Vec2 pos) {
    tell(InputEvent{InputEvent::Kind::TouchBegin, 0, {}, id, pos});
    // A second begin for a finger that is still down counts as a move. The observer has already
    // heard the begin, so the inner call is muted.
    if (finger_fed(id)) {
        Quiet quiet(*this);
        touch_move(id, pos);
        return;
    }
    Finger* slot = nullptr;
    for (auto& f : fingers_)
        if (!f.used) {
            slot = &f;
            break;
        }
    if (!slot) {
        log::warning(str("input: more than ", kMaxTouches, " fingers; finger ", id, " ignored"));
        return;
    }
    *slot = Finger{};
    slot->used = true;
    slot->id = id;
    slot->begin_pending = true;
    slot->begin_pos = slot->fed_pos = pos;
    // The first finger takes the pointer and keeps it until it lifts. A second finger already down
    // does not inherit it; only a later touch_begin() can claim it.
    if (touches_drive_pointer && pointer_finger_ < 0) {
        pointer_finger_ = id;
        fed_pointer_from_touch_ = true;
        fed_pointer_pos_ = pos;
        pointer_buttons_[0].feed(true, pos);
    }
}

void InputSystem::touch_move(int id, Vec2 pos) {
    tell(InputEvent{InputEvent::Kind::TouchMove, 0, {}, id, pos});
    Finger* f = finger_fed(id);
    if (!f) return;
    f->fed_pos = pos;
    if (pointer_finger_ == id) fed_pointer_pos_ = pos;
}

void InputSystem::touch_end(int id) {
    tell(InputEvent{InputEvent::Kind::TouchEnd, 0, {}, id, {}});
    Finger* f = finger_fed(id);
    if (!f) return;
    // Only marked here: latch_touches() still has to show the end, and frees the slot one latch
    // later.
    f->end_pending = true;
    if (pointer_finger_ == id) {
        pointer_buttons_[0].feed(false, f->fed_pos);
        pointer_finger_ = -1;
    }
}

// Leaves the work to touch_end(), including the release of pointer button 0. The slot is looked up
// first because finger_fed() no longer finds it once the end is pending; the pointer stays valid,
// as slots are freed only in the latch.
void InputSystem::touch_cancel(int id) {
    tell(InputEvent{InputEvent::Kind::TouchCancel, 0, {}, id, {}});
    Finger* f = finger_fed(id);
    if (!f) return;
    {
        Quiet quiet(*this);
        touch_end(id);
    }
    f->cancelled = true;
}

bool InputSystem::pointer_held(int b) const {
    return b >= 0 && b < kPointerButtons && pointer_buttons_[static_cast<std::size_t>(b)].held();
}
bool InputSystem::pointer_pressed(int b) const {
    return b >= 0 && b < kPointerButtons && pointer_buttons_[static_cast<std::size_t>(b)].pressed();
}
bool InputSystem::pointer_released(int b) const {
    return b >= 0 && b < kPointerButtons && pointer_buttons_[static_cast<std::size_t>(b)].released();
}

void InputSystem::pointer_move(Vec2 pos) {
    tell(InputEvent{InputEvent::Kind::PointerMove, 0, {}, 0, pos});
    if (pointer_finger_ >= 0) return;  // the finger owns the pointer until it lifts
    fed_pointer_from_touch_ = false;
    fed_pointer_pos_ = pos;
}

void InputSystem::pointer_press(int button, Vec2 pos) {
    tell(InputEvent{InputEvent::Kind::PointerPress, 0, {}, button, pos});
    if (button < 0 || button >= kPointerButtons || pointer_finger_ >= 0) return;
    fed_pointer_from_touch_ = false;
    fed_pointer_pos_ = pos;
    pointer_buttons_[static_cast<std::size_t>(button)].feed(true, pos);
}

void InputSystem::pointer_release(int button, Vec2 pos) {
    tell(InputEvent{InputEvent::Kind::PointerRelease, 0, {}, button, pos});
    if (button < 0 || button >= kPointerButtons || pointer_finger_ >= 0) return;
    fed_pointer_from_touch_ = false;
    fed_pointer_pos_ = pos;
    pointer_buttons_[static_cast<std::size_t>(button)].feed(false, pos);
}

VirtualInput* InputSystem::input_with_button(std::string_view name) {
    if (touch_controls_.has_button(name)) return &touch_controls_;
    if (screen_buttons_.has_button(name)) return &screen_buttons_;
    return nullptr;
}

bool InputSystem::press(std::string_view name) {
    if (auto in = input_with_button(name)) return in->press(name);
    return touch_controls_.press(name);  // logs the unknown name once
}

bool InputSystem::release(std::string_view name) {
    if (auto in = input_with_button(name)) return in->release(name);
    return touch_controls_.release(name);
}

const InputSystem::Key* InputSystem::find_key(std::string_view name) const {
    for (auto& k : keys_)
        if (k.name == name) return &k;
    return nullptr;
}

bool InputSystem::key(std::string_view name) const {
    auto k = find_key(name);
    return k && k->state.held();
}
bool InputSystem::key_down(std::string_view name) const {
    auto k = find_key(name);
    return k && k->state.pressed();
}
bool InputSystem::key_up(std::string_view name) const {
    auto k = find_key(name);
    return k && k->state.released();
}

void InputSystem::key_press(std::string_view name) {
    tell(InputEvent{InputEvent::Kind::KeyPress, 0, name, 0, {}});
    Key* k = const_cast<Key*>(find_key(name));
    if (!k) {
        // First sight of a key name: the only allocation keys make.
        keys_.push_back(Key{std::string(name), {}});
        k = &keys_.back();
    }
    k->state.feed(true);
    // Set before drive() runs, because drive() reads fed_down. The button state changes only at
    // the next latch and would be too late for it.
    k->fed_down = true;
    if (listening_) {
        // The first control pressed is kept; later presses are not recorded until
        // listen_for_control() clears heard_. None of them drives an action.
        if (heard_.empty()) heard_ = name;
        return;
    }
    drive(name);
}

void InputSystem::key_release(std::string_view name) {
    tell(InputEvent{InputEvent::Kind::KeyRelease, 0, name, 0, {}});
    if (auto k = const_cast<Key*>(find_key(name))) {
        k->state.feed(false);
        k->fed_down = false;
    }
    drive(name);
}

bool InputSystem::action_fed_down(int action) const {
    for (const std::string& c : bindings_.controls(action)) {
        const Key* k = find_key(c);
        if (k && k->fed_down) return true;
    }
    return false;
}

// Works out the action afresh from all its controls and acts only on a change. With "Mouse Left"
// and "Pad RT" both down, lifting one leaves Fire1 held and lifting the other releases it. The
// comparison with action_down_ also keeps a repeated key press from reaching press() again, which
// in toggle mode would flip the button.
void InputSystem::drive(std::string_view control) {
    const int a = bindings_.action_of(control);
    if (a < 0) return;
    const auto i = static_cast<std::size_t>(a);
    // Held while any of its controls is held; a locked one is driven by nothing here.
    const bool down = !listening_ && !locked_[i] && action_fed_down(a);
    if (down == action_down_[i]) return;
    action_down_[i] = down;
    const Bindings::ActionInfo& info = Bindings::actions()[i];
    Quiet quiet(*this);
    // Pause has an empty target, so it feeds its own button state and must return before press()
    // is given that name.
    if (a == Bindings::pause()) {
        pause_.feed(down);
        return;
    }
    if (info.sign != 0) {
        refresh_key_axes();
        return;
    }
    if (down)
        press(info.target);
    else
        release(info.target);
    // Fire1 and Aim are also axes of the touch controls.
    if (touch_controls_.has_axis(info.target)) touch_controls_.set_axis(info.target, down ? 1.0f : 0.0f);
}

// Adds up the signs of the held actions: "W" alone gives Vertical 1, "W" and "S" together 1 - 1 =
// 0. Starting from zero each time means the order of presses and releases leaves no remainder.
void InputSystem::refresh_key_axes() {
    Quiet quiet(*this);
    for (const char* axis : {"Horizontal", "Vertical"}) {
        float v = 0.0f;
        bool driven = false;
        for (int a = 0; a < Bindings::kActions; ++a) {
            const Bindings::ActionInfo& info = Bindings::actions()[static_cast<std::size_t>(a)];
            if (info.sign == 0 || std::string_view(info.target) != axis) continue;
            driven = true;
            if (action_down_[static_cast<std::size_t>(a)]) v += static_cast<float>(info.sign);
        }
        if (driven) touch_controls_.set_axis(axis, v);
    }
}

void InputSystem::set_device_lock(std::string_view button, bool locked) {
    for (int a = 0; a < Bindings::kActions; ++a) {
        const auto i = static_cast<std::size_t>(a);
        if (button != Bindings::actions()[i].target) continue;
        // Stored before the drive() calls below, which read it to decide whether the action may be
        // down.
        locked_[i] = locked;
        // A key held as the lock comes lets go of its button; one held as it goes takes it.
        for (const std::string& c : bindings_.controls(a)) drive(c);
        if (bindings_.controls(a).empty() && locked && action_down_[i]) {
            action_down_[i] = false;
            Quiet quiet(*this);
            release(button);
        }
    }
}

// The first match is enough, since set_device_lock() gives every action with the same target the
// same value, as with MoveForward and MoveBack on "Vertical".
bool InputSystem::device_locked(std::string_view button) const {
    for (int a = 0; a < Bindings::kActions; ++a)
        if (button == Bindings::actions()[static_cast<std::size_t>(a)].target) return locked_[static_cast<std::size_t>(a)];
    return false;
}

// heard_ is cleared when listening stops as well as when it starts, so the caught name has to be
// read before turning it off.
void InputSystem::listen_for_control(bool on) {
    listening_ = on;
    heard_.clear();
}

void InputSystem::on_scenes_unloaded() { locked_.fill(false); }

// Reports one event and mutes what it sets off. Clearing fed_down and action_down_ together means
// a key that is still held counts again only after a new press, and its later release finds no
// action to let go. Locks stay as they are.
void InputSystem::release_all() {
    tell(InputEvent{InputEvent::Kind::ReleaseAll, 0, {}, 0, {}});
    Quiet quiet(*this);
    touch_controls_.release_all();
    screen_buttons_.release_all();
    for (auto& f : fingers_)
        if (f.used && !f.end_pending) touch_cancel(f.id);
    pointer_finger_ = -1;
    for (auto& b : pointer_buttons_) b.release_all();
    for (auto& k : keys_) {
        k.state.release_all();
        k.fed_down = false;
    }
    action_down_.fill(false);
    pause_.release_all();
}

}  // namespace engine

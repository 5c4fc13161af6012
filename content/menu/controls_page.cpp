/*
 * Builds the controls page of the settings and the editor for the touch pad's layout, and runs
 * that editor. The page takes over rows the settings screen already made and adds one row for each
 * bindable action. In the editor, handles on each control pass pointer events on as Begin, then
 * Drag, then either Drop or Cancel. The editor keeps the accepted layout apart from the rectangle
 * under the finger, and a drop changes and stores the layout only after the spot has been checked.
 * Both views are left hidden, to be opened by their buttons.
 */
#include "content/menu/controls_page.h"

#include <algorithm>
#include <string>

#include "content/ui/ui_kit.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/bindings.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/common/strings.h"
#include "menus/Bindings_Settings.h"

namespace content {

using namespace engine;
using ui::button;
using ui::Colour;
using ui::image;
using ui::panel;
using ui::text;
using ui::Type;

namespace {

const Vec4 kControlColour{0.25f, 0.27f, 0.3f, 0.9f};
// The resize grip on a control's corner: a finger wide, as any control.
constexpr float kGrip = ui::kMinTouchTarget;

// Moves a row the settings screen built onto the page, at its place there. (The screen's
// panel runs on under the footer: the free part is -225..315 about its centre.)
void move_here(Transform* from, Transform* page, const char* name, Anchor a, Vec2 offset, Vec2 size) {
    // Rows are found by object name, so renaming one in the settings screen breaks the move. A
    // missing row is logged and skipped, and the rest of the page is still built.
    Transform* t = from->find(name);
    if (!t) {
        log::warning(std::string("controls page: the settings have no ") + name);
        return;
    }
    t->set_parent(page, false);
    if (auto* rt = t->game_object()->get_component<RectTransform>()) rt->place(a, offset, size);
}

// Where a control of the layout sits on the canvas, as the mission's pad puts it with the
// stick on the left: the stick from the bottom-left corner, the buttons from the bottom-right.
void place_spot(RectTransform* rt, int i, const Rect& r) {
    // Index 0 is the stick. The other controls are measured back from the right edge: one whose
    // right side lies 40 units short of the reference width gets an x offset of -40, and so keeps
    // that distance from the right edge on a canvas of another width.
    if (i == 0)
        rt->place(Anchor::BottomLeft, r.min, r.size);
    else
        rt->place(Anchor::BottomRight, Vec2(r.max().x - kReferenceWidth, r.min.y), r.size);
}

}  // namespace

// ---- the editor

void PadEditHandle::pointer_down(Vec2 pos, const Rect& rect) {
    // The base class handles the pressed look, the editor the movement. The handle's own index and
    // resize flag tell the editor what is being dragged and how.
    Selectable::pointer_down(pos, rect);
    if (editor) editor->Begin(control, resize, pos);
}

void PadEditHandle::pointer_drag(Vec2 pos, const Rect&) {
    if (editor) editor->Drag(pos);
}

void PadEditHandle::pointer_up(Vec2 pos, const Rect&, bool) {
    if (editor) {
        // The release point may differ from the last drag event, and Drop judges the last
        // rectangle it was given, so that rectangle is brought up to date first.
        editor->Drag(pos);
        editor->Drop();
    }
    // Calls the base version on purpose: this class's own override would also tell the editor to
    // cancel.
    Selectable::cancel_press();  // the look only: the drop is done
}

void PadEditHandle::cancel_press() {
    Selectable::cancel_press();
    if (editor) editor->Cancel();
}

// A button that is not assigned by the time this runs gets no listener.
void PadLayoutEditor::awake() {
    if (ResetBTN)
        ResetBTN->on_click().add_listener([this] {
            reset_pad_layout();
            // The copy in memory must follow the reset as well, since later drops are checked
            // against it and store it whole.
            layout_ = default_pad_layout();
            ShowAll();
            if (Message) Message->text = game::tr("controls.pad_reset");
        });
    // Closing has nothing to save, because each accepted drop was stored at once.
    if (DoneBTN) DoneBTN->on_click().add_listener([this] { game_object()->set_active(false); });
}

void PadLayoutEditor::on_enable() {
    // Reads the stored layout afresh on each opening and forgets any drag that was unfinished when
    // the editor closed.
    layout_ = stored_pad_layout();
    active_ = -1;
    ShowAll();
    if (Message) Message->text = game::tr("controls.pad_hint");
}

void PadLayoutEditor::ShowAll() {
    // Stops at the shorter of the two counts, so a control list that is not filled yet is
    // harmless.
    for (int i = 0; i < kPadControls && i < static_cast<int>(Controls.size()); ++i) Place(i, layout_.rect(i));
}

// Moves the picture only; the layout itself stays as it was, which is what lets a refused or
// cancelled drag be undone.
void PadLayoutEditor::Place(int i, const Rect& r) {
    if (RectTransform* rt = Controls[static_cast<std::size_t>(i)].get()) place_spot(rt, i, r);
}

void PadLayoutEditor::Begin(int control, bool resize, Vec2 screen_pos) {
    active_ = control;
    resize_ = resize;
    start_pos_ = screen_pos;
    // The current rectangle starts equal to the accepted one, so a drop without any movement
    // leaves the control where it was.
    start_rect_ = current_ = layout_.rect(control);
}

Rect PadLayoutEditor::Dragged(Vec2 screen_pos) const {
    // Pointer positions are in screen pixels, the layout in canvas units: at a scale of 2, a
    // finger that moves 100 pixels moves the control 50 units. The lower bound keeps the division
    // from hitting zero.
    const float scale = std::max(1e-3f, canvas_scale(World::current().system<UiSystem>().screen_size()));
    // Measured from where the drag began, not from the previous event, so rounding does not build
    // up along the way.
    const Vec2 d = (screen_pos - start_pos_) / scale;
    Rect r = start_rect_;
    if (resize_) {
        // The grip sits on the top-right corner: the bottom-left corner stays.
        const float grow = std::max(d.x, d.y);
        // One length sets both sides, so the control stays square. A drag of (10, 30) turns size
        // 100 into 130. Shrinking needs both directions negative: (-20, -5) gives 95, while (-20,
        // 0) changes nothing.
        r.size = Vec2(start_rect_.size.x + grow);
    } else {
        r.min = start_rect_.min + d;
    }
    return r;
}

void PadLayoutEditor::Drag(Vec2 screen_pos) {
    if (active_ < 0) return;
    current_ = Dragged(screen_pos);
    Place(active_, current_);
}

void PadLayoutEditor::Drop() {
    if (active_ < 0) return;
    const int i = active_;
    // Cleared before the check, so the drag is over whether the spot is accepted or refused.
    active_ = -1;
    const std::string why = pad_spot_problem(layout_, i, current_);
    if (!why.empty()) {
        // The layout has not been touched yet, so it still holds the last accepted place to go
        // back to.
        Place(i, layout_.rect(i));
        if (Message) Message->text = game::strings::format("controls.not_moved", {{"why", why}});
        return;
    }
    // A reference into the layout, so the two assignments are already part of what is stored next.
    // One number is enough for the size because controls are square.
    PadSpot& s = layout_.spots[static_cast<std::size_t>(i)];
    s.corner = current_.min;
    s.size = current_.size.x;
    store_pad_layout(layout_);
    if (Message) Message->text = game::strings::format(resize_ ? "controls.resized" : "controls.moved", {{"control", game::tr(s.label)}});
}

void PadLayoutEditor::Cancel() {
    if (active_ < 0) return;
    // Puts the control back without storing anything or changing the message.
    Place(active_, layout_.rect(active_));
    active_ = -1;
}

// Settings always reopen on their main view. The editor has to be closed here explicitly because
// it hangs on the canvas, not under the settings object.
void SettingsPages::on_enable() {
    if (ControlsPage) ControlsPage->set_active(false);
    if (Editor) Editor->set_active(false);
}

// ---- building

void build_controls_page(GameObject* settings, Transform* canvas) {
    Transform* st = settings->transform();
    // The page's own button first: the page, drawn after it, covers it.
    Button* open = button(st, "ControlsBTN", Anchor::Center, Vec2(480.0f, 100.0f), Vec2(240.0f, 64.0f),
                          game::tr("controls.open"));
    Image* page_back = panel(st, "ControlsPage", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Colour::Backdrop);
    GameObject* page = page_back->game_object();
    Transform* p = page->transform();
    open->on_click().add_listener([page] { page->set_active(true); });

    Button* back = button(p, "ControlsBackBTN", Anchor::Center, Vec2(520.0f, 210.0f), Vec2(200.0f, 52.0f), game::tr("button.back"));
    back->on_click().add_listener([page] { page->set_active(false); });

    // The rows the settings built, moved onto this page.
    move_here(st, p, "GyroLabel", Anchor::Center, Vec2(-540.0f, 270.0f), Vec2(160.0f, 48.0f));
    move_here(st, p, "GyroAimBTN", Anchor::Center, Vec2(-400.0f, 270.0f), Vec2(120.0f, 52.0f));
    move_here(st, p, "GyroSensitivitySlider", Anchor::Center, Vec2(-160.0f, 270.0f), Vec2(320.0f, 48.0f));
    move_here(st, p, "AimModeBTN", Anchor::Center, Vec2(160.0f, 270.0f), Vec2(240.0f, 52.0f));
    move_here(st, p, "CrouchModeBTN", Anchor::Center, Vec2(420.0f, 270.0f), Vec2(240.0f, 52.0f));
    move_here(st, p, "ColoursBTN", Anchor::Center, Vec2(-430.0f, 210.0f), Vec2(300.0f, 52.0f));

    Button* layout = button(p, "PadLayoutBTN", Anchor::Center, Vec2(-100.0f, 210.0f), Vec2(300.0f, 52.0f),
                            game::tr("controls.move_pad"));
    Button* reset = button(p, "ResetBindingsBTN", Anchor::Center, Vec2(230.0f, 210.0f), Vec2(300.0f, 52.0f),
                           game::tr("controls.default_keys"));

    auto* binds = page->add_component<Bindings_Settings>();
    binds->ResetBTN = reset;
    binds->MessageText = text(p, "BindingsMessage", Anchor::Center, Vec2(0.0f, 160.0f), Vec2(1200.0f, 36.0f), "", Type::Small);
    const auto& actions = Bindings::actions();
    // Three columns of five rows, a finger's height each and apart.
    constexpr int kPerColumn = 5;
    for (int a = 0; a < Bindings::kActions; ++a) {
        // Integer division picks the column and the remainder the row: action 7 lands in column 1,
        // row 2, at x 0 and y -2. Steps of 420 and 56 leave gaps of 20 and 8 around rows of 400 by
        // 48.
        const float x = -420.0f + 420.0f * static_cast<float>(a / kPerColumn);
        const float y = 110.0f - 56.0f * static_cast<float>(a % kPerColumn);
        Button* row = button(p, std::string("BindRow_") + actions[static_cast<std::size_t>(a)].id, Anchor::Center,
                             Vec2(x, y), Vec2(400.0f, 48.0f), "");
        Text* label = ui::label_of(row);
        if (label) ui::set_type(label, Type::Small);
        binds->Rows.emplace_back(row);
        // Added even when null, so that a row and its text keep the same index in both lists.
        binds->RowTexts.emplace_back(label);
    }
    // Over the rows while one listens: the click being bound reaches no row under it.
    Image* listen = image(p, "BindingsListenPanel", Anchor::Center, Vec2(0.0f, -2.0f), Vec2(1280.0f, 290.0f),
                          Vec4(0.0f, 0.0f, 0.0f, 0.55f));
    // The panel spans y -147 to 143 and x -640 to 640, just beyond the three full columns of rows,
    // which reach from -138 to 134 and -620 to 620. Moving or adding rows means resizing it too.
    auto* listen_btn = listen->game_object()->add_component<Button>();
    listen_btn->target_graphic = listen;
    binds->ListenPanel = listen_btn;
    page->set_active(false);

    // The editor: over the whole canvas, the pad as a mission lays it with the stick on the left.
    Image* ed_back = panel(canvas, "PadLayoutEditor", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Colour::Backdrop);
    GameObject* ed_go = ed_back->game_object();
    auto* editor = ed_go->add_component<PadLayoutEditor>();
    // The defaults supply names, labels and starting sizes here. The zero position is a
    // placeholder, replaced from the stored layout when the editor is enabled.
    const PadLayout defaults = default_pad_layout();
    for (int i = 0; i < kPadControls; ++i) {
        const PadSpot& s = defaults.spots[static_cast<std::size_t>(i)];
        const std::string name = std::string("Edit") + s.control;
        Image* c = image(ed_go->transform(), name, Anchor::BottomLeft, Vec2(0.0f), Vec2(s.size), kControlColour);
        c->sprite = i == 0 ? "circle" : "rounded";
        // The control's body and its grip each carry a handle with the same index; the resize flag
        // on the grip is what tells them apart.
        auto* h = c->game_object()->add_component<PadEditHandle>();
        h->editor = editor;
        h->control = i;
        h->target_graphic = c;
        Text* l = text(c->transform(), name + "Label", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), game::tr(s.label), Type::Tiny);
        // Otherwise the label, stretched over the whole control, would take the press meant for
        // the handle beneath it.
        l->raycast_target = false;
        // Centred on the corner, so the control's middle stays a move, even on a small control.
        Image* grip = image(c->transform(), name + "Grip", Anchor::TopRight, Vec2(kGrip * 0.5f), Vec2(kGrip),
                            ui::colour(Colour::Accent));
        grip->sprite = "circle";
        auto* g = grip->game_object()->add_component<PadEditHandle>();
        g->editor = editor;
        g->control = i;
        g->resize = true;
        g->target_graphic = grip;
        // Added in layout order, since the editor uses one index for both this list and the
        // layout's spots.
        editor->Controls.emplace_back(c->game_object()->get_component<RectTransform>());
    }
    editor->Message = text(ed_go->transform(), "PadLayoutMessage", Anchor::Top, Vec2(0.0f, -30.0f), Vec2(900.0f, 40.0f),
                           "", Type::Body);
    editor->ResetBTN = button(ed_go->transform(), "PadLayoutResetBTN", Anchor::Top, Vec2(-130.0f, -80.0f),
                              Vec2(220.0f, 56.0f), game::tr("controls.reset"));
    editor->DoneBTN = button(ed_go->transform(), "PadLayoutDoneBTN", Anchor::Top, Vec2(130.0f, -80.0f),
                             Vec2(220.0f, 56.0f), game::tr("settings.done"));
    layout->on_click().add_listener([ed_go] { ed_go->set_active(true); });
    ed_go->set_active(false);

    auto* pages = settings->add_component<SettingsPages>();
    pages->ControlsPage = page;
    pages->Editor = ed_go;
}

}  // namespace content

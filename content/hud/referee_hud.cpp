/*
 * Builds the mission's display as a tree of UI objects and hands its parts to the scripts that use
 * them. The widgets are made first and kept in a RefereeHud; then the same pointers are written
 * into the score, rage and timer scripts, each of which may be null and is then skipped. Banners,
 * end screens, header and footer start hidden. Figures, banners and rage controls share one
 * canvas, while the end screens with header and footer sit on a higher one. Sided widgets come in
 * pairs, index 0 for left and 1 for right.
 */
#include "content/hud/referee_hud.h"

#include <string>

#include "content/ui/ui_kit.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/render/screen_effect.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/common/strings.h"
#include "game/mission/MissionProgression_Script.h"
#include "game/mission/RageMode_Script.h"
#include "game/mission/Score_Script.h"
#include "game/mission/Timer_Script.h"

namespace content {

namespace {

using engine::Anchor;
using engine::GameObject;
using engine::Vec2;
using engine::Vec4;

using ui::kUiLayer;
using ui::Type;

// The referee's texts: a name, a place, a size in the type scale, an alignment, a colour.
engine::Text* text(const char* name, engine::Transform* parent, Anchor a, Vec2 offset, Vec2 size, Type type,
                   engine::TextAlignment align, Vec4 colour = Vec4(1.0f)) {
    // The text starts empty: fixed labels assign ->text on the returned pointer, while the live
    // figures stay blank until they are written elsewhere.
    engine::Text* t = ui::text(parent, name, a, offset, size, "", type, align);
    t->color = colour;
    return t;
}

// A banner: a dark strip with one line (a string id) across the middle of the screen.
GameObject* banner(const char* name, engine::Transform* parent, const char* line_id, Vec4 colour) {
    GameObject* go = ui::panel(parent, name, Anchor::Center, Vec2(0, 120), Vec2(720, 110), ui::Colour::Panel)->game_object();
    // The id is looked up once, at build time; showing the banner later does not translate it
    // again.
    text("Label", go->transform(), Anchor::Stretch, Vec2(0), Vec2(0), Type::Title, engine::TextAlignment::MiddleCenter, colour)
        ->text = game::tr(line_id);
    go->set_active(false);
    return go;
}

// An end screen: title, the three figures and its buttons; hidden until the score opens it.
GameObject* end_screen(const char* name, engine::Transform* parent, bool success, MissionProgression_Script*& out) {
    GameObject* go =
        ui::panel(parent, name, Anchor::Center, Vec2(0, -20), Vec2(640, 440), ui::Colour::Panel)->game_object();
    ui::animate_in(go, ui::Motion::Rise);
    engine::Transform* t = go->transform();
    text("Title", t, Anchor::Top, Vec2(0, -20), Vec2(600, 70), Type::Title, engine::TextAlignment::MiddleCenter,
         ui::colour(success ? ui::Colour::Good : ui::Colour::Danger))
        ->text = game::tr(success ? "hud.mission_complete" : "hud.mission_failed");
    // These arrays run in parallel, and the index also decides which field of the progression
    // script a figure goes to below: 0 kills, 1 streak, 2 rewards. Reordering one means reordering
    // the others and those assignments.
    const char* const labels[3] = {"end.kills", "end.kill_streak", "end.rewards"};
    const char* names[3] = {"KillsTEXT", "KillStreaksTEXT", "RewardsTEXT"};
    engine::Text* figures[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Rows stand 60 apart: y = 80, 20 and -40 for i = 0, 1 and 2.
        const float y = 80.0f - 60.0f * static_cast<float>(i);
        text("Label", t, Anchor::Center, Vec2(-120, y), Vec2(260, 50), Type::Body, engine::TextAlignment::MiddleLeft)->text =
            game::tr(labels[i]);
        figures[i] = text(names[i], t, Anchor::Center, Vec2(150, y), Vec2(200, 50), Type::Heading,
                          engine::TextAlignment::MiddleRight, ui::colour(ui::Colour::Gold));
        // A figure that no script has written yet reads 0 instead of blank.
        figures[i]->text.assign(1, '0');
    }
    // The script sits on the panel itself, so its object is active only while the screen is shown.
    // ControlsFollowPlayer relies on this: it hides the touch controls while an object holding
    // this component is active in the hierarchy.
    auto* p = go->add_component<MissionProgression_Script>();
    p->KillsTEXT = figures[0];
    p->KillStreaksTEXT = figures[1];
    p->RewardsTEXT = figures[2];
    using ui::Look;
    auto button = [t](const char* name, Vec2 offset, const char* label, Look look) {
        return ui::button(t, name, Anchor::Bottom, offset, Vec2(170, 64), label, look, "Label");
    };
    if (success) {
        // Buttons 170 wide at steps of 190 leave 20 between neighbours; the pair on the failed
        // screen stands 200 apart and leaves 30.
        p->NextBTN = button("NextBTN", Vec2(190, 30), "Next", Look::Primary);
        p->RestartBTN = button("RestartBTN", Vec2(0, 30), "Restart", Look::Normal);
        p->HomeBTN = button("HomeBTN", Vec2(-190, 30), "Home", Look::Normal);
    } else {
        // NextBTN is not set on the failed screen, so code that uses this component must not count
        // on it.
        p->RestartBTN = button("RestartBTN", Vec2(100, 30), "Restart", Look::Primary);
        p->HomeBTN = button("HomeBTN", Vec2(-100, 30), "Home", Look::Normal);
    }
    go->set_active(false);
    out = p;
    return go;
}

}  // namespace

RefereeHud build_referee_hud(Score_Script* score, RageMode_Script* rage, Timer_Script* timer) {
    RefereeHud h;
    h.canvas = GameObject::create("RefereeHUD");
    h.canvas->set_layer(kUiLayer);
    h.canvas->set_tag("HITCanves");
    h.canvas->add_component<engine::RectTransform>()->place(Anchor::Stretch, Vec2(0), Vec2(0));
    h.canvas->add_component<engine::Canvas>()->sort_order = 20;
    engine::Transform* c = h.canvas->transform();
    using A = engine::TextAlignment;

    // Figures along the top, clear of the player's health and ammo in the corners below.
    h.kills = text("KillsText", c, Anchor::TopLeft, Vec2(24, -16), Vec2(260, 44), Type::Heading, A::MiddleLeft);
    h.wave = text("WaveText", c, Anchor::Top, Vec2(-110, -16), Vec2(200, 44), Type::Heading, A::MiddleCenter);
    h.zombies_to_kill = text("ZombiesToKillText", c, Anchor::Top, Vec2(110, -16), Vec2(240, 44), Type::Heading, A::MiddleCenter);
    h.timer = text("TimerText", c, Anchor::TopRight, Vec2(-24, -16), Vec2(240, 44), Type::Heading, A::MiddleRight);
    // Starts 64 below the top, just under the kill count, which ends at 16 + 44 = 60.
    h.streak = text("KillStreakText", c, Anchor::TopLeft, Vec2(24, -64), Vec2(120, 60), Type::Title, A::MiddleLeft,
                    ui::colour(ui::Colour::Accent));
    h.streak->game_object()->set_active(false);

    h.next_wave = banner("NextWaveText", c, "hud.next_wave", Vec4(1.0f, 0.85f, 0.2f, 1.0f));
    h.success_banner = banner("MissionSuccessIMG", c, "hud.mission_complete", Vec4(0.4f, 1.0f, 0.4f, 1.0f));
    h.failed_banner = banner("MissionFailedIMG", c, "hud.you_died", Vec4(1.0f, 0.3f, 0.3f, 1.0f));

    // Rage: one button per control set, above the movement stick and the fire button.
    const char* side_names[2][5] = {{"RageLeftBTN", "RageFillerL", "RageTextL", "RageFlareL", "FireButtonIMG_L"},
                                    {"RageRightBTN", "RageFillerR", "RageTextR", "RageFlareR", "FireButtonIMG_R"}};
    for (int s = 0; s < 2; ++s) {
        // The x offset changes sign with the corner, so both sides stand 60 in from their own
        // edge. The button's bottom at 300 clears the default move stick, whose top is at 40 + 240
        // = 280.
        const Anchor corner = s == 0 ? Anchor::BottomLeft : Anchor::BottomRight;
        const float x = s == 0 ? 60.0f : -60.0f;
        engine::Button* b = ui::button(c, side_names[s][0], corner, Vec2(x, 300), Vec2(96, 96), "", ui::Look::Hud, "Label");
        // Overrides the look the button was just built with, so it has to come after ui::button.
        b->game_object()->get_component<engine::Image>()->color = Vec4(0.2f, 0.0f, 0.0f, 0.7f);
        b->game_object()->get_component<engine::Image>()->sprite = "rage_button";
        engine::Transform* bt = b->transform();
        engine::Image* fill = ui::image(bt, side_names[s][1], Anchor::Stretch, Vec2(0), Vec2(-12), Vec4(0.9f, 0.1f, 0.05f, 1));
        fill->fill_method = engine::FillMethod::Vertical;
        // Starts empty; the rage script gets hold of this image through RageFiller below.
        fill->set_fill_amount(0.0f);
        engine::Image* sign = ui::image(bt, side_names[s][2], Anchor::Center, Vec2(0), Vec2(84, 40), Vec4(1, 0.2f, 0.1f, 1));
        sign->sprite = "rage_ready";
        // A child of the sign, so the word is shown and hidden together with it.
        text("Label", sign->transform(), Anchor::Stretch, Vec2(0), Vec2(0), Type::Button, A::MiddleCenter)->text = game::tr("hud.rage");
        sign->game_object()->set_active(false);
        engine::Image* flare = ui::image(bt, side_names[s][3], Anchor::Center, Vec2(0), Vec2(140, 140), Vec4(1, 0.5f, 0.1f, 0.5f));
        flare->sprite = "flare";
        flare->game_object()->set_active(false);
        // Parented to the canvas and not to the rage button, so it can be shown while that button
        // is hidden.
        GameObject* decor = ui::image(c, side_names[s][4], corner, Vec2(s == 0 ? 200.0f : -200.0f, 150), Vec2(150, 150),
                                  Vec4(1, 0.2f, 0.1f, 0.35f))
                                ->game_object();
        decor->set_active(false);
        h.rage_buttons[s] = b;
        h.rage_fill[s] = fill;
        h.rage_sign[s] = sign;
        h.rage_flare[s] = flare;
        h.fire_decor[s] = decor;
    }
    h.rage_time = text("RageTimeText", c, Anchor::Top, Vec2(0, -70), Vec2(260, 56), Type::Title, A::MiddleCenter,
                       Vec4(1.0f, 0.25f, 0.15f, 1.0f));
    h.rage_time->game_object()->set_active(false);

    // Created without a parent, so it belongs to neither canvas. The object stays active and the
    // effects are held back by their own enabled flags; the rage script receives the object, not
    // the single effects.
    h.rage_effects = GameObject::create("RageEffects");
    for (auto kind : {engine::ScreenEffectKind::Ghosting, engine::ScreenEffectKind::BloodVision})
        h.rage_effects->add_component<engine::ScreenEffect>(kind)->set_enabled(false);

    // End screens on their own canvas, drawn above everything.
    h.end_canvas = GameObject::create("MissionEndScreens");
    h.end_canvas->set_layer(kUiLayer);
    h.end_canvas->add_component<engine::RectTransform>()->place(Anchor::Stretch, Vec2(0), Vec2(0));
    // Above the 20 of the main canvas and of the touch controls, so an end screen is drawn over
    // both.
    h.end_canvas->add_component<engine::Canvas>()->sort_order = 40;
    engine::Transform* e = h.end_canvas->transform();
    // end_screen hands its script back through the last argument, because its return value is the
    // panel.
    h.success_screen = end_screen("MissionSuccessScreen", e, true, h.success_progression);
    h.fail_screen = end_screen("MissionFailScreen", e, false, h.fail_progression);
    h.header = ui::panel(e, "HeaderScreen", Anchor::StretchTop, Vec2(0), Vec2(0, 80), ui::Colour::Bar)->game_object();
    h.header->set_active(false);
    h.footer = ui::panel(e, "FooterScreen", Anchor::StretchBottom, Vec2(0), Vec2(0, 64), ui::Colour::Bar)->game_object();
    h.footer->set_active(false);

    // The widgets have to exist by now, because the script fields take the pointers as they stand
    // at this moment.
    if (score) {
        score->ScoreText = h.kills;
        score->WaveText = h.wave;
        score->ZombiesToKill = h.zombies_to_kill;
        score->KillStreakText = h.streak;
        score->NextWaveText = h.next_wave;
        score->MissionSuccessIMG = h.success_banner;
        score->MissionFailedIMG = h.failed_banner;
        score->MissionSuccessScreen = h.success_screen;
        score->MissionFailScreen = h.fail_screen;
        score->HeaderScreen = h.header;
        score->FooterScreen = h.footer;
        // Unlike the fields above, which are overwritten, a prefab already set on the script is
        // kept.
        if (!score->UITEXT) score->UITEXT = floating_text_prefab();
    }
    if (rage) {
        rage->RageLeftSetBTN = h.rage_buttons[0];
        rage->RageRightSetBTN = h.rage_buttons[1];
        // Index s means the same side as in the loop that built the widgets, so the two loops have
        // to agree.
        for (int s = 0; s < 2; ++s) {
            rage->RageFiller[s] = h.rage_fill[s];
            rage->RageTEXT[s] = h.rage_sign[s];
            rage->RageFlare[s] = h.rage_flare[s];
        }
        rage->FireButtonIMGs = {h.fire_decor[0], h.fire_decor[1]};
        rage->RageTimeTXT = h.rage_time;
        rage->RageEffectsCamera = h.rage_effects;
    }
    if (timer) timer->Timee = h.timer;
    return h;
}

}  // namespace content

/*
 * Builds the player at run time, with no scene file: the body, cameras, weapons, heads-up display
 * and the effects they spawn. build_player_rig runs a chain of add_ steps over one RigBuild, each
 * leaving pointers that later steps read, so their order matters. Weapons are made from rows of
 * the gun table: gun_body gives the visible part, add_gun_clips the motion, and a builder per
 * weapon kind fills the script's fields. Effects are Prefab values, a name with a function that
 * builds a fresh object on each use. Guns fall back to plain shapes when no model exists, and a
 * rig without a display skips the display wiring.
 */
#include "content/player/player_prefabs.h"

#include <memory>
#include <tuple>

#include "content/controller/controller_scene.h"
#include "content/controller/pad_layout.h"
#include "content/menu/menu_tables.h"
#include "content/player/gun_models.h"
#include "content/ui/ui_kit.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/anim/clip_player.h"
#include "engine/core/hide_after_awake.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sounds.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/point_light.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_effect.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/common/data_path.h"
#include "game/common/gun_upgrades.h"
#include "game/common/layers_and_tags.h"
#include "game/common/table_reader.h"
#include "game/common/profile_keys.h"
#include "game/player/Crossbow_ArrowOBj.h"
#include "game/player/DI_System.h"
#include "game/player/DamageIndicator.h"
#include "game/player/HitMarker.h"
#include "game/player/DamageSide_Script.h"
#include "game/player/GernadeLauncher_GernadeOBJ.h"
#include "game/player/GrenadeThrowHandlerScript.h"
#include "game/player/Health_up_script.h"
#include "game/player/InsulinHandlerScript.h"
#include "game/player/KnifeHandler.h"
#include "game/player/Thrown_obj_Script.h"
#include "game/player/Thumper.h"
#include "game/player/WeaponSway.h"
#include "game/player/camerarotate.h"
#include "game/player/crossbow.h"
#include "game/player/explosionForce.h"
#include "game/player/genericShooter.h"
#include "game/player/knife.h"
#include "game/common/balance_table.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "game/player/raycastfire.h"
#include "game/player/throwgrenade.h"
#include "game/player/weaponselector.h"
#include "menus/Gun_parts_Script.h"
#include "game/common/strings.h"

using namespace engine;

namespace content {

namespace {

// ---- small builders

GameObject* make(const std::string& name, Transform* parent, int layer = -1) {
    // A negative layer means the new object takes its parent's layer as it stands at this moment,
    // so a parent has to be on its final layer before children are made. Parts built below a gun
    // land on the weapon layer this way. With neither a layer nor a parent the object keeps the
    // layer it was created with.
    GameObject* g = GameObject::create(name, parent);
    if (layer >= 0) g->set_layer(layer);
    else if (parent) g->set_layer(parent->game_object()->layer());
    return g;
}

// Makes a new material on each call, so changing one object's colour later does not touch
// another's. An alpha below 1 also moves it to the transparent queue; without that step the alpha
// would be stored but the object would stay in the opaque queue.
MaterialRef material(Vec3 c, bool unlit = false, float alpha = 1.0f) {
    auto m = std::make_shared<Material>("player", Vec4(c, alpha));
    m->unlit = unlit;
    if (alpha < 1.0f) m->render_queue = Material::kTransparentQueue;
    return m;
}

// Position and scale are local to the parent, and the layer comes from the parent through make.
// The material is opaque here, since no alpha is passed on.
GameObject* shape(const std::string& name, Transform* parent, PrimitiveType type, Vec3 pos, Vec3 scale, Vec3 colour,
                  bool unlit = false) {
    GameObject* g = make(name, parent);
    g->transform()->set_local_position(pos);
    g->transform()->set_local_scale(scale);
    g->add_component<MeshRenderer>(Mesh::primitive(type), material(colour, unlit));
    return g;
}

// The end colour is the start colour with zero alpha, so particles fade out without changing hue.
// Starting is left to the caller: effects that should go off as soon as they appear set
// play_on_awake on the returned system, while the muzzle smoke does not.
ParticleSystem* particles(GameObject* g, Vec4 colour, int burst, float speed, float lifetime, float size,
                          float spread = 180.0f, float gravity = 0.0f) {
    auto* ps = g->add_component<ParticleSystem>();
    ps->color = colour;
    ps->end_color = Vec4(Vec3(colour), 0.0f);
    ps->burst = burst;
    ps->speed = speed;
    ps->lifetime = lifetime;
    ps->size = size;
    ps->spread = spread;
    ps->gravity = gravity;
    return ps;
}

// Adds one more source on each call rather than reusing one. Calling it twice on an object, as the
// guns do for handling and firing, gives two separate sources, so one sound need not replace the
// clip of the other.
AudioSource* audio(GameObject* g) {
    auto* a = g->add_component<AudioSource>();
    a->play_on_awake = false;
    a->priority = engine::AudioPriority::Keep;  // the player's own shots, steps and breath
    return a;
}

// A clip with a length and no tracks: it takes up time under its name but moves nothing. The guns'
// and the knife's idle clips are made this way.
AnimationClipRef clip(const std::string& name, float length, WrapMode wrap = WrapMode::Once) {
    return make_clip(name, length, wrap);
}

// A clip that nudges the weapon model (recoil, reload dip) and settles again.
AnimationClipRef model_clip(const std::string& name, float length, Vec3 offset, Vec3 tilt) {
    // The peak falls at 30 percent of the length: the 0.3 s hide clip is lowest at 0.09 s and home
    // again at 0.3 s. The track is bound to a child named "model", so an object that plays such a
    // clip must have one. Moving the child leaves the parent's own position free for the aim, run
    // and rest poses.
    auto c = make_clip(name, length);
    auto& t = c->track("model");
    t.position_key(0.0f, Vec3(0.0f)).position_key(length * 0.3f, offset).position_key(length, Vec3(0.0f));
    t.euler_key(0.0f, Vec3(0.0f)).euler_key(length * 0.3f, tilt).euler_key(length, Vec3(0.0f));
    return c;
}

using ui::image;
using ui::Look;
using ui::text;
using ui::Type;

// Weapon icons: each gun rendered from its model at build time (tools/icongen/gunicons), one file per slot.
std::string gun_icon_name(int slot) { return "icon/gun_" + std::to_string(slot); }

// One controller is built on first use and shared by the animators on Head and WeaponRoot. A speed
// of exactly 0.5 satisfies neither test, so idle and walk each hold there. "grounded" starts true;
// with false a new rig would drop into "air" before anything had reported the ground. Landing
// passes through idle even at speed, and walk follows from there.
AnimatorControllerRef rig_controller() {
    static const AnimatorControllerRef c = [] {
        auto ctl = std::make_shared<AnimatorController>();
        ctl->add_bool("jump").add_bool("grounded", true).add_float("speed").add_bool("isFiring");
        ctl->add_state("idle", 2.0f, true);
        ctl->add_state("walk", 0.8f, true);
        ctl->add_state("air", 0.5f, true);
        ctl->add_transition("idle", "walk").when(ConditionMode::Greater, "speed", 0.5f).blend(0.2f);
        ctl->add_transition("walk", "idle").when(ConditionMode::Less, "speed", 0.5f).blend(0.2f);
        ctl->add_any_state_transition("air").when(ConditionMode::IfNot, "grounded").blend(0.1f);
        ctl->add_transition("air", "idle").when(ConditionMode::If, "grounded").blend(0.1f);
        return AnimatorControllerRef(ctl);
    }();
    return c;
}

// A hit plays its full 0.4 s and then returns to clear by itself. The death state has no such
// exit, so the overlay does not clear when its 2 s are over.
AnimatorControllerRef overlay_controller() {
    static const AnimatorControllerRef c = [] {
        auto ctl = std::make_shared<AnimatorController>();
        ctl->add_trigger("isHit").add_trigger("isDeath");
        ctl->add_state("clear", 1.0f, true);
        ctl->add_state("hit", 0.4f);
        ctl->add_state("death", 2.0f);
        ctl->add_any_state_transition("hit").when(ConditionMode::If, "isHit");
        ctl->add_any_state_transition("death").when(ConditionMode::If, "isDeath");
        ctl->add_transition("hit", "clear").exit_at(1.0f);
        return AnimatorControllerRef(ctl);
    }();
    return c;
}

// The same flag is tested in both directions, so the crosshair stays in "spread" for as long as
// isFire is true and goes back once it is false. It is a bool and not a trigger, so whoever sets
// it must also clear it.
AnimatorControllerRef crosshair_controller() {
    static const AnimatorControllerRef c = [] {
        auto ctl = std::make_shared<AnimatorController>();
        ctl->add_bool("isWalk").add_bool("isFire");
        ctl->add_state("still", 1.0f, true);
        ctl->add_state("spread", 0.2f, true);
        ctl->add_transition("still", "spread").when(ConditionMode::If, "isFire");
        ctl->add_transition("spread", "still").when(ConditionMode::IfNot, "isFire");
        return AnimatorControllerRef(ctl);
    }();
    return c;
}

Prefab impact_of(const char* tag) { return impact_prefab(tag); }

// Borrowed pointers into the display's object tree, good only while that tree lives. build_hud
// fills them, and add_hud, the weapon builders and the wiring steps hand them on to the scripts.
// Fields ending in _l and _r, or _a and _b, are the left and right control sets' versions of the
// same thing.
struct Hud {
    GameObject* root = nullptr;
    Text* health = nullptr;
    Image* health_bar = nullptr;
    Text* ammo = nullptr;
    Text* clip = nullptr;
    Text* grenade_l = nullptr;
    Text* grenade_r = nullptr;
    Text* heal_l = nullptr;
    Text* heal_r = nullptr;
    Image* weapon_icon = nullptr;
    GameObject* aim = nullptr;
    Animator* crosshair = nullptr;
    GameObject* enemy_crosshair = nullptr;
    HitMarker* hit_marker = nullptr;
    GameObject* enemy_health = nullptr;
    Image* enemy_bar = nullptr;
    GameObject* reloading = nullptr;
    GameObject* low_ammo = nullptr;
    GameObject* scope = nullptr;
    GameObject* scratch_panel = nullptr;
    GameObject* scratch = nullptr;
    GameObject* indicators = nullptr;
    GameObject* knife_icon = nullptr;
    GameObject* heal_hint = nullptr;
    Animator* overlay = nullptr;
    Button* switch_l = nullptr;
    Button* switch_r = nullptr;
    Button* twist = nullptr;
    Button* heal_a = nullptr;
    Button* heal_b = nullptr;
    bool right_shown = false;
};

// One control set's own buttons and counters: heal and weapon switch above and beside the
// stick (the thumb that leaves the stick for a moment reaches them), and the grenade count
// over the touch controls' grenade button on the other side. `right` is the set used with
// the stick on the right; its parts mirror the left set's.
struct SetParts {
    GameObject* root;
    Button* heal;
    Text* heal_count;
    Button* next_weapon;
    Text* grenades;
};

// Both sets come from this one routine, with `m` flipping the sign of each horizontal offset. The
// heal button sits at x = 40 from the bottom left corner in the left set and at -40 from the
// bottom right corner in the right set. Next weapon uses -m, which puts it at -125 or 125 from the
// centre, on the stick's own side. New parts must use `m` too or the sets stop mirroring.
SetParts build_control_set(Transform* parent, bool right) {
    const char* side = right ? "R" : "L";
    const float m = right ? -1.0f : 1.0f;
    const Anchor stick_corner = right ? Anchor::BottomRight : Anchor::BottomLeft;
    const Anchor button_corner = right ? Anchor::BottomLeft : Anchor::BottomRight;
    SetParts p{};
    p.root = make(std::string("ControlSet") + side, parent);

    p.heal = ui::button(p.root->transform(), std::string("HealButton") + side, stick_corner, Vec2(m * 40.0f, 310.0f),
                        Vec2(72.0f, 72.0f), "+", Look::Hud);
    ui::set_type(ui::label_of(p.heal), Type::Heading);
    // The button's own image becomes the kit picture, so the picture is also the part that is
    // tapped. Its aspect is kept because the sprite need not match the square button.
    Image* heart = p.heal->get_component<Image>();
    heart->sprite = "icon/heal_kit";
    heart->color = Vec4(1.0f, 1.0f, 1.0f, 0.95f);
    heart->preserve_aspect = true;
    // The kit says it; the "+" stays for whoever reads labels.
    p.heal->transform()->find(std::string("HealButton") + side + "Label")->game_object()->set_active(false);
    // The count beside the kit, on the side away from the screen edge.
    p.heal_count = text(p.heal->transform(), std::string("HealCount") + side, right ? Anchor::Left : Anchor::Right,
                        Vec2(m * 44.0f, 0.0f), Vec2(40.0f, 32.0f), "0", Type::Number);
    p.heal_count->bold = true;

    // Next weapon, beside the weapon icon at the bottom centre on the stick's side.
    p.next_weapon = ui::button(p.root->transform(), right ? "WeaponSwitchRight" : "WeaponSwitchLeft", Anchor::Bottom,
                               Vec2(-m * 125.0f, 60.0f), Vec2(64.0f, 64.0f), "", Look::Hud);
    Image* arrow = image(p.next_weapon->transform(), std::string("WeaponSwitchArrow") + side, Anchor::Center, Vec2(0.0f),
                         Vec2(40.0f, 40.0f), Vec4(1.0f, 1.0f, 1.0f, 0.9f));
    arrow->sprite = "icon/pad_switch";
    // The arrow lies on top of the button; if it took touches itself, a tap in the middle would
    // meet the picture and not the button.
    arrow->raycast_target = false;

    // The count sits on top of the pad's grenade button, wherever the player put it.
    const PadLayout pad = stored_pad_layout();
    // The index goes straight into the array, so the stored layout must contain a "ThrowGrenade"
    // spot. A not-found result would be cast to a huge unsigned index.
    const PadSpot& g = pad.spots[static_cast<std::size_t>(pad.index_of("ThrowGrenade"))];
    // The spot's x is counted from the left edge of the reference screen, but the badge hangs from
    // a corner, so the button's right edge minus the reference width gives its offset from the
    // right. A button ending 20 units short of the edge gives -20; the right set flips that to +20
    // from the left corner. Vertically, a button at y 100 with size 90 puts the badge at 194, 4
    // above its top.
    const Vec2 badge(m * (g.corner.x + g.size - kReferenceWidth), g.corner.y + g.size + 4.0f);
    Image* pill = image(p.root->transform(), std::string("GrenadeBadge") + side, button_corner, badge,
                        Vec2(g.size, 28.0f), Vec4(0.0f, 0.0f, 0.0f, 0.55f));
    ui::set_look(pill, ui::Slice::Shape);
    pill->raycast_target = false;
    p.grenades = text(p.root->transform(), std::string("GrenadeCount") + side, button_corner, badge,
                      Vec2(g.size, 28.0f), "0", Type::Small);
    p.grenades->bold = true;
    return p;
}

// Builds the whole display and wires nothing: it returns the pointers, and later steps connect
// them once the player's scripts exist. Parts that belong to a passing state, such as the scope,
// reloading notice and enemy bar, are built now and switched off, so the scripts only toggle them.
Hud build_hud() {
    Hud h;
    h.root = make("HUD", nullptr, 5);
    h.root->add_component<Canvas>()->sort_order = 10;
    Transform* r = h.root->transform();

    GameObject* overlay = make("DamageOverlay", r);
    ui::place(overlay, Anchor::Stretch, Vec2(0.0f), Vec2(0.0f));
    // The red starts with zero alpha, so the full-screen image is present but invisible at first.
    overlay->add_component<Image>()->color = Vec4(0.6f, 0.0f, 0.0f, 0.0f);
    h.overlay = overlay->add_component<Animator>();
    h.overlay->set_controller(overlay_controller());

    // Two separate things: this empty full-screen panel is the parent the side triggers get for
    // their scratches, while the ScratchOverlay picture below it is a single hidden image that
    // wire_hud gives to the player controller.
    h.scratch_panel = make("ScratchPanel", r);
    ui::place(h.scratch_panel, Anchor::Stretch, Vec2(0.0f), Vec2(0.0f));
    Image* claws = image(r, "ScratchOverlay", Anchor::Center, Vec2(0.0f), Vec2(300.0f, 300.0f), Vec4(0.5f, 0.0f, 0.0f, 0.7f));
    claws->sprite = "icon/scratch";
    claws->raycast_target = false;
    h.scratch = claws->game_object();
    h.scratch->set_active(false);

    h.indicators = make("DamageIndicators", r);
    ui::place(h.indicators, Anchor::Center, Vec2(0.0f), Vec2(400.0f, 400.0f));

    h.scope = image(r, "ScopeOverlay", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Vec4(0.0f, 0.0f, 0.0f, 0.85f))->game_object();
    h.scope->set_active(false);

    h.aim = make("Crosshair", r);
    ui::place(h.aim, Anchor::Center, Vec2(0.0f), Vec2(48.0f, 48.0f));
    // build_knife fetches this CanvasGroup by type to hand the crosshair to KnifeHandler, so it
    // has to stay on the same object as the crosshair image.
    h.aim->add_component<CanvasGroup>();
    h.aim->add_component<Image>()->sprite = "crosshair";
    h.crosshair = h.aim->add_component<Animator>();
    h.crosshair->set_controller(crosshair_controller());

    Image* enemy_mark = image(r, "EnemyCrossHair", Anchor::Center, Vec2(0.0f), Vec2(56.0f, 56.0f), Vec4(1, 0.2f, 0.2f, 1));
    enemy_mark->sprite = "ring";
    h.enemy_crosshair = enemy_mark->game_object();
    h.enemy_crosshair->set_active(false);
    // Round the crosshair for a moment after each hit; a head shot has its own.
    GameObject* marks = make("HitMarkers", r);
    ui::place(marks, Anchor::Center, Vec2(0.0f), Vec2(96.0f, 96.0f));
    h.hit_marker = marks->add_component<HitMarker>();
    // The first tuple fixes the element types and the second is converted to them. `name` is
    // therefore a plain character pointer, which is why the choice of field below wraps it in
    // std::string: comparing the pointer itself would compare addresses and not text.
    for (auto [name, icon, size] : {std::tuple{"HitMark", "icon/hit_marker", 64.0f},
                                    {"HeadShotMark", "icon/headshot_marker", 96.0f}}) {
        Image* m = image(marks->transform(), name, Anchor::Center, Vec2(0.0f), Vec2(size), Vec4(1.0f));
        m->sprite = icon;
        m->raycast_target = false;
        m->game_object()->set_active(false);
        (std::string(name) == "HitMark" ? h.hit_marker->HitMark : h.hit_marker->HeadShotMark) = m->game_object();
    }
    // Below the turn button of the top band.
    h.enemy_health = make("EnemyHealth", r);
    ui::place(h.enemy_health, Anchor::Top, Vec2(0.0f, -100.0f), Vec2(240.0f, 16.0f));
    h.enemy_bar = image(h.enemy_health->transform(), "EnemyHealthBar", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), Vec4(0.8f, 0.1f, 0.1f, 1));
    // Horizontal fill lets the bar be shortened through its fill amount, without resizing the
    // rectangle. The player's health bar works the same way.
    h.enemy_bar->fill_method = FillMethod::Horizontal;
    h.enemy_health->set_active(false);

    // Top band: health on the left, the turn button in the middle; the mission's counters
    // and pause button take the right.
    h.health_bar = image(r, "HealthBar", Anchor::TopLeft, Vec2(20.0f, -20.0f), Vec2(260.0f, 24.0f), Vec4(0.2f, 0.8f, 0.2f, 1));
    h.health_bar->fill_method = FillMethod::Horizontal;
    h.health = text(r, "HealthText", Anchor::TopLeft, Vec2(290.0f, -16.0f), Vec2(80.0f, 32.0f), "100", Type::Number);
    h.twist = ui::button(r, "TwistButton", Anchor::Top, Vec2(0.0f, -20.0f), Vec2(72.0f, 64.0f), game::tr("hud.turn"), Look::Hud);
    // Looks the label up by the button's name plus "Label" and uses the result unchecked, so
    // renaming the button means changing this string as well. The icon made next takes the place
    // of the text.
    h.twist->transform()->find("TwistButtonLabel")->game_object()->set_active(false);
    Image* turn = image(h.twist->transform(), "TwistButtonIcon", Anchor::Center, Vec2(0.0f), Vec2(44.0f, 44.0f),
                        Vec4(1.0f, 1.0f, 1.0f, 0.95f));
    turn->sprite = "icon/pad_turn";
    turn->preserve_aspect = true;
    turn->raycast_target = false;

    // Bottom centre: the weapon in hand and its ammunition, between the stick and the buttons.
    h.weapon_icon = image(r, "WeaponIcon", Anchor::Bottom, Vec2(0.0f, 64.0f), Vec2(150.0f, 56.0f), Vec4(1.0f, 1.0f, 1.0f, 0.9f));
    // Only a starting picture, from slot 0; the image itself goes to the weapon selector together
    // with the list of icon names.
    h.weapon_icon->sprite = gun_icon_name(0);
    h.weapon_icon->preserve_aspect = true;
    h.weapon_icon->raycast_target = false;
    h.ammo = text(r, "AmmoText", Anchor::Bottom, Vec2(-50.0f, 14.0f), Vec2(80.0f, 44.0f), "0", Type::Heading);
    h.ammo->alignment = TextAlignment::MiddleRight;
    h.ammo->bold = true;
    h.clip = text(r, "ClipSizeText", Anchor::Bottom, Vec2(50.0f, 14.0f), Vec2(80.0f, 44.0f), "0", Type::Number);
    h.clip->alignment = TextAlignment::MiddleLeft;
    // On the reserve's text, so a knife (which hides both figures) hides it too.
    text(h.clip->transform(), "AmmoSlash", Anchor::Left, Vec2(-20.0f, 0.0f), Vec2(20.0f, 44.0f), "/", Type::Number);
    Image* knife = image(r, "KnifeIcon", Anchor::Bottom, Vec2(0.0f, 14.0f), Vec2(110.0f, 44.0f), Vec4(1.0f, 1.0f, 1.0f, 0.9f));
    knife->preserve_aspect = true;
    knife->raycast_target = false;
    // The knife image has no sprite yet, because build_hud does not know the gun table. add_hud
    // sets it from the knife's slot.
    h.knife_icon = knife->game_object();
    h.knife_icon->set_active(false);

    h.reloading = text(r, "ReloadingNotice", Anchor::Center, Vec2(0.0f, -80.0f), Vec2(240.0f, 36.0f), game::tr("hud.reloading"), Type::Button)->game_object();
    h.reloading->set_active(false);
    h.low_ammo = text(r, "LowAmmoNotice", Anchor::Center, Vec2(0.0f, -120.0f), Vec2(240.0f, 36.0f), game::tr("hud.low_ammo"), Type::Button)->game_object();
    h.low_ammo->set_active(false);
    h.heal_hint = text(r, "HealHint", Anchor::Center, Vec2(0.0f, -160.0f), Vec2(320.0f, 36.0f), game::tr("hud.heal_hint"), Type::Button)->game_object();
    h.heal_hint->set_active(false);

    // Only the saved side's set shows; the pause menu switches them later. A side the
    // settings never write keeps the left set, as the touch controls do.
    h.right_shown = game::profile::get_int(game::profile::kPlayerControlSet, 0) == 1;
    // Both sets are always built, whichever is shown, so changing sides needs only a toggle of the
    // two roots. Buttons and counters of both are handed out, which keeps the hidden set wired and
    // ready.
    SetParts left = build_control_set(r, false);
    SetParts right = build_control_set(r, true);
    left.root->set_active(!h.right_shown);
    right.root->set_active(h.right_shown);
    h.heal_a = left.heal;
    h.heal_b = right.heal;
    h.heal_l = left.heal_count;
    h.heal_r = right.heal_count;
    h.switch_l = left.next_weapon;
    h.switch_r = right.next_weapon;
    h.grenade_l = left.grenades;
    h.grenade_r = right.grenades;
    return h;
}

// What a weapon builder may need from the rig around it. add_weapons fills it by position and not
// by name, so a field added or moved here must be matched there; several neighbours are all
// Transform pointers and a swap would compile. `hud` is null for a rig without a display, and
// builders test it before use.
struct RigParts {
    Transform* root;
    Transform* weapon_root;
    Transform* recoil_camera;
    Transform* firer;
    Camera* weapon_camera;
    Transform* grenade_rig;
    Transform* melee_rig;
    Hud* hud;
    GameObject* game_manager;
};

// The paints the menus sell, by gun name (the menu sections of data/guns.json), read once.
const std::vector<PaintRow>* paints_of(const std::string& gun) {
    // The list is static and built on the first call. If the file cannot be read, the error is
    // logged once and the empty list stays for the rest of the run, so guns take their plain table
    // colour. Because the rows are never changed afterwards, the pointer returned below stays
    // valid.
    static const std::vector<GunCatalogueRow> rows = [] {
        try {
            return load_gun_catalogue(game::data_path("guns.json"));
        } catch (const game::DataError& e) {
            log::error(str("player: mission guns wear no paints: ", e.what()));
            return std::vector<GunCatalogueRow>{};
        }
    }();
    // The match is on the exact gun name and the first row wins. Null means the gun is not in the
    // catalogue; a row can also exist with no paints, so callers test for both.
    for (const GunCatalogueRow& r : rows)
        if (r.GunName == gun) return &r.Paints;
    return nullptr;
}

// Where a model sits in its gun's frame. The table's poses were set for the plain shapes,
// low and close for the weapon camera's narrow view; the model is lifted and pushed out so
// it shows at rest and its sights meet the view's centre at the aim pose. The gun's poses,
// and so its timing, stay the table's.
Vec3 view_offset(const GunStats& s) {
    // Chosen so that at the aim pose the sight lands on the view's axis. With aimposition.y = -0.1
    // and the sight 0.06 above the model's origin, the offset is 0.1 - 0.06 = 0.04, and -0.1 +
    // 0.04 + 0.06 = 0. Depth is a fixed 0.12. A model without a "Sight" node gets a fixed shift,
    // and a gun without a model gets none, as its shapes already fit the table's poses.
    const engine::ModelRef gm = gun_model(s.slot);
    if (!gm) return Vec3(0.0f);
    const int sight = gm->find_node("Sight");
    if (sight < 0) return Vec3(-0.04f, 0.1f, 0.14f);
    const Vec3 at = gm->nodes[static_cast<std::size_t>(sight)].position;
    return Vec3(-s.aimposition.x - at.x, -s.aimposition.y - at.y, 0.12f);
}

// The tree is Gun_N, then "model", then one object per paint if there are paints, then the gun's
// model. Each level has its own job: Gun_N holds the pose, "model" is moved by the recoil and
// reload clips, the paint level is shown or hidden, and the innermost root carries view_offset.
// model_paths spells out the same names, so the two must change together.
GameObject* gun_body(const GunStats& s, Transform* parent) {
    GameObject* g = make("Gun_" + std::to_string(s.slot), parent, game::layers::kWeapon);
    g->transform()->set_local_position(s.normalposition);
    GameObject* model = make("model", g->transform());
    // The weapon's own model when the build made it, else a painted body and grip.
    const engine::ModelRef gm = gun_model(s.slot);
    // Builds one copy of the gun in one colour below `t`. The body and grip are sized from the
    // table's box, with the grip darkened to 70 percent of the body's colour.
    auto painted = [&](Transform* t, int k, Vec3 colour) {
        if (gm) {
            instantiate_gun(*gm, s.slot, k, colour, t, game::layers::kWeapon, true).root->transform()->set_local_position(view_offset(s));
            return;
        }
        shape("body", t, PrimitiveType::Box, Vec3(0.0f), s.size, colour);
        shape("grip", t, PrimitiveType::Box, Vec3(0.0f, -s.size.y * 0.7f, -s.size.z * 0.25f),
              Vec3(s.size.x * 0.8f, s.size.y * 0.9f, s.size.x * 1.2f), colour * 0.7f);
    };
    // One copy per paint; the model wears the one bought in the menus.
    const std::vector<PaintRow>* paints = paints_of(s.name);
    if (paints && !paints->empty()) {
        // Added only for guns with paints. The list is filled in the catalogue's order, so
        // position k in Paints is paint k of the gun.
        auto* parts = model->add_component<Gun_parts_Script>();
        parts->GunName = s.name;
        parts->IsGameGun = true;
        for (std::size_t k = 0; k < paints->size(); ++k) {
            GameObject* variant = make("Gun_" + std::to_string(s.slot) + "_Paint_" + std::to_string(k), model->transform());
            painted(variant->transform(), static_cast<int>(k), (*paints)[k].Colour);
            // Exactly one copy must show at a time, since all of them sit in the same place. Paint
            // 0 is the starting choice.
            variant->set_active(k == 0);
            parts->Paints.push_back(variant);
        }
    } else {
        painted(model->transform(), 0, s.colour);
    }
    if (gm) return g;
    if (s.kind == GunKind::Gun || s.kind == GunKind::Launcher)
        shape("barrel", model->transform(), PrimitiveType::Cylinder, Vec3(0.0f, s.size.y * 0.2f, s.size.z * 0.6f),
              Vec3(s.size.x * 0.5f, s.size.z * 0.15f, s.size.x * 0.5f), Vec3(0.08f));
    if (s.sniper)
        shape("scope", model->transform(), PrimitiveType::Cylinder, Vec3(0.0f, s.size.y * 0.8f, 0.0f),
              Vec3(0.05f, 0.15f, 0.05f), Vec3(0.05f));
    return g;
}

// Where each copy of the model sits below the gun (one per paint, or the one plain copy).
std::vector<std::string> model_paths(const GunStats& s) {
    // Paths are relative to the gun object that carries the clip player. For slot 3 with two
    // paints and a model named "rifle" the result is "model/Gun_3_Paint_0/rifle" and
    // "model/Gun_3_Paint_1/rifle"; without paints it is just "model/rifle". A gun with no model
    // gives an empty list, so no part tracks are made.
    const engine::ModelRef gm = gun_model(s.slot);
    if (!gm) return {};
    const std::string stem = "model/";
    std::vector<std::string> out;
    const std::vector<PaintRow>* paints = paints_of(s.name);
    if (paints && !paints->empty()) {
        for (std::size_t k = 0; k < paints->size(); ++k)
            out.push_back(stem + "Gun_" + std::to_string(s.slot) + "_Paint_" + std::to_string(k) + "/" + gm->name);
    } else {
        out.push_back(stem + gm->name);
    }
    return out;
}

// The model's moving parts in a clip: `keys` gives (share of the clip, offset from rest,
// turn in degrees) for each part that the model has.
struct PartKey {
    // A share of the clip from 0 to 1, not seconds, so the same keys fit guns with different clip
    // lengths and upgraded fire rates.
    float at;
    Vec3 offset;
    Vec3 turn{0.0f};
};
// Adds tracks for one named part to a clip. A gun without a model, or a model without that part,
// is passed over silently, which lets add_gun_clips list slides, pumps, drums and arrows for every
// gun alike. The part is keyed in each paint copy, so whichever copy is visible moves.
void key_part(AnimationClip& c, const GunStats& s, const char* part, std::initializer_list<PartKey> keys) {
    const engine::ModelRef gm = gun_model(s.slot);
    if (!gm) return;
    const int n = gm->find_node(part);
    if (n < 0) return;
    const Vec3 rest = gm->nodes[static_cast<std::size_t>(n)].position;
    for (const std::string& base : model_paths(s)) {
        auto& t = c.track(base + "/" + part);
        for (const PartKey& k : keys) {
            // Position keys replace the part's local position, so the rest position is added back;
            // a bare offset would pull the part to the model's origin. The turn is written as
            // given. In a 0.2 s fire clip a key at 0.25 falls at 0.05 s.
            t.position_key(c.length * k.at, rest + k.offset);
            t.euler_key(c.length * k.at, k.turn);
        }
    }
}

// Gives a gun its fire, reload, ready, hide and idle clips. The weapon scripts start them by name,
// so these names must match the fireAnim, reloadAnim and similar strings set in the builders.
// Automatic play is off so that nothing moves before a script asks for it. Each clip moves "model"
// as a whole, and key_part adds the moving parts on top.
void add_gun_clips(ClipPlayer* cp, const GunStats& s) {
    cp->play_automatically = false;
    auto fire = model_clip("fire", s.fireClip, Vec3(0.0f, 0.005f, -0.03f), Vec3(-4.0f, 0.0f, 0.0f));
    auto reload = model_clip("reload", s.reloadClip, Vec3(0.0f, -0.08f, 0.0f), Vec3(15.0f, 0.0f, 25.0f));
    // Fire: the slide and bolt run back and home, a pump is worked, a drum turns a chamber.
    key_part(*fire, s, "Slide", {{0.0f, Vec3(0.0f)}, {0.25f, Vec3(0, 0, -0.03f)}, {0.7f, Vec3(0.0f)}});
    key_part(*fire, s, "Bolt", {{0.0f, Vec3(0.0f)}, {0.3f, Vec3(0, 0, -0.045f)}, {0.75f, Vec3(0.0f)}});
    // The second key repeats the rest pose, so the pump stays still for the first fifth of the
    // clip and is only worked after the shot. Without it the hand would start pulling at once.
    key_part(*fire, s, "Pump", {{0.0f, Vec3(0.0f)}, {0.2f, Vec3(0.0f)}, {0.5f, Vec3(0, 0, -0.07f)}, {0.85f, Vec3(0.0f)}});
    // The clip ends with the drum still turned by 60 degrees, and the next shot starts again from
    // zero. On a drum with six evenly spaced chambers both poses look alike, so the jump between
    // them does not show.
    key_part(*fire, s, "Cylinder", {{0.0f, Vec3(0.0f)}, {0.6f, Vec3(0.0f), Vec3(0, 0, 60.0f)}, {1.0f, Vec3(0.0f), Vec3(0, 0, 60.0f)}});
    // The arrow runs forward, then within one hundredth of the clip jumps 0.3 down and stays there
    // until the end. The reload clip starts from that same offset; if the two differed, the arrow
    // would pop between the clips.
    key_part(*fire, s, "Arrow", {{0.0f, Vec3(0.0f)}, {0.15f, Vec3(0, 0, 0.4f)}, {0.16f, Vec3(0, -0.3f, 0.4f)}, {1.0f, Vec3(0, -0.3f, 0.4f)}});
    // Reload: the magazine drops out and a fresh one goes in, then the slide or bolt is racked.
    const PartKey out{0.3f, Vec3(0, -0.16f, -0.02f), Vec3(-10.0f, 0, 0)};
    // The out pose is keyed at 0.3 and again at 0.5, which holds the magazine away in between. In
    // a 2 s reload it is out from 0.6 s to 1.0 s and home at 1.4 s; the slide is then racked
    // between 1.5 s and 1.8 s. Keep the racking keys later than the magazine's return.
    key_part(*reload, s, "Magazine", {{0.0f, Vec3(0.0f)}, {0.1f, Vec3(0.0f)}, out, {0.5f, out.offset, out.turn}, {0.7f, Vec3(0.0f)}, {1.0f, Vec3(0.0f)}});
    key_part(*reload, s, "Slide", {{0.0f, Vec3(0.0f)}, {0.75f, Vec3(0.0f)}, {0.82f, Vec3(0, 0, -0.03f)}, {0.9f, Vec3(0.0f)}});
    key_part(*reload, s, "Bolt", {{0.0f, Vec3(0.0f)}, {0.75f, Vec3(0.0f)}, {0.82f, Vec3(0, 0, -0.045f)}, {0.9f, Vec3(0.0f)}});
    key_part(*reload, s, "Pump", {{0.0f, Vec3(0.0f)}, {0.7f, Vec3(0.0f)}, {0.8f, Vec3(0, 0, -0.07f)}, {0.9f, Vec3(0.0f)}});
    key_part(*reload, s, "Cylinder", {{0.0f, Vec3(0.0f)}, {0.2f, Vec3(0.04f, 0, 0), Vec3(0, 0, -70.0f)}, {0.8f, Vec3(0.04f, 0, 0), Vec3(0, 0, -70.0f)}, {0.95f, Vec3(0.0f)}});
    // Carries on from the end of the fire clip: the arrow waits below until 0.4, jumps to just
    // above and behind its rest place by 0.41, then slides home by 0.8.
    key_part(*reload, s, "Arrow", {{0.0f, Vec3(0, -0.3f, 0.4f)}, {0.4f, Vec3(0, -0.3f, 0.4f)}, {0.41f, Vec3(0, 0.06f, -0.1f)}, {0.8f, Vec3(0.0f)}, {1.0f, Vec3(0.0f)}});
    cp->add_clip(fire);
    cp->add_clip(reload);
    cp->add_clip(model_clip("ready", s.readyClip, Vec3(0.0f, -0.15f, 0.0f), Vec3(25.0f, 0.0f, 0.0f)));
    // Putting a gun away takes a fixed 0.3 s for all guns, unlike the fire, reload and ready
    // clips, whose lengths come from the gun's row.
    cp->add_clip(model_clip("hide", 0.3f, Vec3(0.0f, -0.2f, 0.0f), Vec3(30.0f, 0.0f, 0.0f)));
    cp->add_clip(clip("idle", 2.0f, WrapMode::Loop));
}

// The gun as the player upgraded it in the menus: magazine, damage and fire rate.
GunStats upgraded(const GunStats& base) {
    namespace up = game::upgrades;
    // Works on a copy, so the shared table keeps its base values and building another rig does not
    // apply an upgrade twice. Only these three fields change. Since the fire clip's length is one
    // of them, the recoil and the moving parts speed up or slow down along with the fire rate.
    GunStats s = base;
    s.magazine = up::magazine(base.magazine, up::level(base.slot, up::Stat::MagCap));
    s.damage = up::damage(base.damage, up::level(base.slot, up::Stat::Damage));
    s.fireClip = up::fire_clip(base.fireClip, up::level(base.slot, up::Stat::FireRate));
    return s;
}

// Expects stats already passed through upgraded. gun_body comes first because the muzzle, smoke,
// casing port and clip player all hang from the object it returns.
GameObject* build_firearm(const GunStats& s, const RigParts& p) {
    GameObject* g = gun_body(s, p.weapon_root);
    Transform* t = g->transform();
    auto* cp = g->add_component<ClipPlayer>();
    add_gun_clips(cp, s);

    // The muzzle is placed from the table's box and then shifted by view_offset, so it follows the
    // model that was shifted by the same amount. For a box 0.4 long it lies 0.75 * 0.4 + 0.04 =
    // 0.34 ahead, before the shift. It takes the weapon layer from the gun, so the weapon camera
    // draws it.
    GameObject* muzzle = shape("muzzle", t, PrimitiveType::Quad, Vec3(0.0f, s.size.y * 0.2f, s.size.z * 0.75f + 0.04f) + view_offset(s),
                               Vec3(0.12f), Vec3(1.0f, 0.8f, 0.3f), true);
    // The flash lights the street around the player while it shows.
    auto* flash = muzzle->add_component<PointLight>();
    flash->range = 7.0f;
    flash->intensity = 3.0f;
    muzzle->set_active(false);
    GameObject* smoke = make("muzzlesmoke", t);
    // Copies the muzzle's position, shift included, so this has to stay after the muzzle is
    // placed. The smoke is an object of its own and not a child of the muzzle, which is switched
    // off between flashes and would take the smoke with it.
    smoke->transform()->set_local_position(muzzle->transform()->local_position());
    particles(smoke, Vec4(0.7f, 0.7f, 0.7f, 0.5f), 0, 0.5f, 0.6f, 0.05f, 20.0f)->look = ParticleLook::Smoke;
    GameObject* shell_pos = make("shellPos", t);
    shell_pos->transform()->set_local_position(Vec3(s.size.x * 0.6f, s.size.y * 0.3f, 0.0f));  // casings are bodies: kept where they were
    GameObject* mag = shape("clipShell", t, PrimitiveType::Box, Vec3(0.0f, -s.size.y * 0.8f, s.size.z * 0.1f),
                            Vec3(s.size.x * 0.7f, s.size.y, s.size.x * 1.2f), Vec3(0.1f));
    // A model shows its own magazine; the box stays as the shooter's handle on it.
    if (gun_model(s.slot))
        if (auto* r = mag->get_component<MeshRenderer>()) r->set_enabled(false);

    // From here on the table row is copied into the shooter's fields. Object references come from
    // this gun or from RigParts, and optional ones are set only when they exist, leaving the
    // script's defaults otherwise.
    auto* gs = g->add_component<genericShooter>();
    gs->normalposition = s.normalposition;
    gs->aimposition = s.aimposition;
    gs->runposition = s.runposition;
    gs->retractPos = s.retractPos;
    gs->runXrotation = s.runXrotation;
    gs->runYrotation = s.runYrotation;
    gs->ISSniper = s.sniper;
    if (s.sniper && p.hud) gs->Scope.push_back(p.hud->scope);
    gs->aimFOV = s.aimFOV;
    gs->weaponaimFOV = s.weaponaimFOV;
    gs->myAudioSource = audio(g);
    gs->fireAudioSource = audio(g);
    // The sounds are picked by testing the stats in order: several projectiles make a shotgun,
    // then the sniper flag, then a length under 0.3 a pistol, and anything else a rifle. A
    // single-shot gun 0.22 long gets the pistol sounds, while one of the same length firing 8
    // projectiles still gets the shotgun's.
    const bool shotgun = s.projectiles > 1;
    const bool sniper = s.sniper;
    const bool pistol = s.size.z < 0.3f;
    gs->fireSound = Sounds::get(shotgun ? "Shotgun_Fire" : sniper ? "Sniper_Fire" : pistol ? "Pistol_Fire" : "Rifle_Fire");
    gs->reloadSound = Sounds::get(shotgun ? "Shotgun_Reload" : sniper ? "Sniper_Reload" : pistol ? "Pistol_Reload" : "Rifle_Reload");
    gs->readySound = Sounds::get("Gun_Ready");
    gs->emptySound = Sounds::get("Dry_Click");
    gs->projectilecount = s.projectiles;
    gs->inaccuracy = s.spreadAim;
    gs->spreadNormal = s.spreadNormal;
    gs->spreadAim = s.spreadAim;
    gs->force = s.force;
    gs->damage = s.damage;
    gs->range = s.range;
    gs->fireAnim = "fire";
    gs->fireAnimSpeed = s.fireAnimSpeed;
    gs->reloadAnim = "reload";
    gs->readyAnim = "ready";
    gs->idleAnim = "idle";
    gs->hideAnim = "hide";
    if (s.casings) gs->shell = casing_prefab();
    gs->shellPos = shell_pos->transform();
    gs->shellejectdelay = s.shellejectdelay;
    gs->ammobag = s.reserve;
    // The gun starts with a full magazine at its upgraded size, and the reserve is counted
    // separately. currentammo and clipSize must come from the same value, or the gun would start
    // short or overfull.
    gs->currentammo = s.magazine;
    gs->clipSize = s.magazine;
    gs->muzzle = muzzle->transform();
    gs->muzzlesmoke = smoke->transform();
    gs->clipShell = mag->transform();
    gs->weaponcamera = p.weapon_camera;
    gs->recoilCamera = p.recoil_camera;
    gs->grenadethrower = p.grenade_rig;
    gs->meleeweapon = p.melee_rig;
    gs->rayfirer = p.firer;
    gs->player = p.root;
    // Finds the head by name below the recoil camera, so add_view must have made it under exactly
    // this name. If it is not found, the shooter's head stays at its default.
    if (auto* head = p.recoil_camera->find("Head")) gs->head = head->get_component<Animator>();
    return g;
}

// The knife has two sets of clips, A and B, each with its own attack, hide and ready names, and
// two clips for changing between them. It uses model_clip alone and no part keys. The names in the
// script's fields below must match the clips added here.
GameObject* build_knife(const GunStats& s, const RigParts& p) {
    GameObject* g = gun_body(s, p.weapon_root);
    auto* cp = g->add_component<ClipPlayer>();
    cp->play_automatically = false;
    const float swing = s.fireClip;
    // All three attacks last as long as the table's fireClip, so a fire-rate upgrade changes the
    // knife's swing too. The two slashes mirror each other, one to the left and one to the right.
    cp->add_clip(model_clip("slashA1", swing, Vec3(-0.15f, 0.05f, 0.15f), Vec3(0.0f, -40.0f, 30.0f)));
    cp->add_clip(model_clip("slashA2", swing, Vec3(0.15f, 0.05f, 0.15f), Vec3(0.0f, 40.0f, -30.0f)));
    cp->add_clip(model_clip("stabB1", swing, Vec3(0.0f, 0.0f, 0.25f), Vec3(-10.0f, 0.0f, 0.0f)));
    cp->add_clip(model_clip("hideA", 0.3f, Vec3(0.0f, -0.2f, 0.0f), Vec3(30.0f, 0.0f, 0.0f)));
    cp->add_clip(model_clip("hideB", 0.3f, Vec3(0.0f, -0.2f, 0.0f), Vec3(30.0f, 0.0f, 0.0f)));
    cp->add_clip(model_clip("readytoA", s.readyClip, Vec3(0.0f, -0.15f, 0.0f), Vec3(25.0f, 0.0f, 0.0f)));
    cp->add_clip(model_clip("readytoB", s.readyClip, Vec3(0.0f, -0.15f, 0.0f), Vec3(25.0f, 0.0f, 0.0f)));
    // The model turns half round by 0.12 s and turns back by 0.4 s, so both switch clips end in
    // the same pose they start from.
    cp->add_clip(model_clip("switchA", 0.4f, Vec3(0.0f), Vec3(0.0f, 0.0f, 180.0f)));
    cp->add_clip(model_clip("switchB", 0.4f, Vec3(0.0f), Vec3(0.0f, 0.0f, 180.0f)));
    cp->add_clip(clip("idle", 2.0f, WrapMode::Loop));

    auto* k = g->add_component<knife>();
    k->normalposition = s.normalposition;
    k->retractPos = s.retractPos;
    k->runposition = s.runposition;
    k->runXrotation = s.runXrotation;
    k->runYrotation = s.runYrotation;
    k->player = p.root;
    k->myAudioSource = audio(g);
    k->fireAudioSource = audio(g);
    // Checked before it is added, so a missing sound leaves the list empty instead of putting a
    // null entry in it.
    if (auto c = Sounds::get("Knife_Swing")) k->fireSounds.push_back(c);
    k->readySound = Sounds::get("Gun_Ready");
    k->fireAnimsA = {"slashA1", "slashA2"};
    k->fireAnimsB = {"stabB1"};
    k->hideA = "hideA";
    k->hideB = "hideB";
    k->readytoA = "readytoA";
    k->readytoB = "readytoB";
    k->switchA = "switchA";
    k->switchB = "switchB";
    k->idleAnim = "idle";
    k->inaccuracy = s.spreadNormal;
    k->force = s.force;
    k->damage = s.damage;
    k->range = s.range;
    k->rayfirer = p.firer;
    k->grenadethrower = p.grenade_rig;
    k->weaponcamera = p.weapon_camera;
    // Only a rig with a display gets the handler, as all it is given are display parts: the
    // crosshair's group, the knife picture, and the two ammunition texts to disable.
    if (p.hud) {
        auto* kh = g->add_component<KnifeHandler>();
        kh->crossHairCG = p.hud->aim->get_component<CanvasGroup>();
        kh->knifObj = p.hud->knife_icon;
        kh->objToDisable = {p.hud->ammo->game_object(), p.hud->clip->game_object()};
    }
    return g;
}

// The crossbow pushes its arrow with (0, 125, 500) N in the launch point's axes, 14 degrees
// above the launch point's forward. The launch point is pitched down by that much, less the
// lift that carries a 51 m/s arrow from 10 cm under the crosshair back onto it at 15 m
// against gravity: from 10 to 20 m it lands within about 15 cm of the crosshair.
constexpr float kArrowMass = 0.2f;
// Measured in the firer's axes, which sit at the camera, so the arrow starts 0.1 below the line of
// sight and 0.55 ahead of the eye. The 10 cm here is the same one the pitch below allows for;
// change one and the other has to be worked out again.
const Vec3 kArrowLaunchOffset(0.0f, -0.1f, 0.55f);
constexpr float kArrowLaunchPitch = 14.036f - 1.97f;

// Shares the guns' clips, but its script takes a projectile template and a launch point instead of
// damage and range.
GameObject* build_crossbow(const GunStats& s, const RigParts& p) {
    GameObject* g = gun_body(s, p.weapon_root);
    Transform* t = g->transform();
    auto* cp = g->add_component<ClipPlayer>();
    add_gun_clips(cp, s);
    // The box is kept even when a model hides its renderer, because its transform is what the
    // script receives as `arrow`. The arrow visible on a model is the model's own part, moved by
    // the clips.
    GameObject* loaded = shape("arrow", t, PrimitiveType::Box, Vec3(0.0f, s.size.y * 0.6f, 0.1f),
                               Vec3(0.015f, 0.015f, 0.55f), Vec3(0.5f, 0.4f, 0.2f));
    // A model shows its own loaded arrow.
    if (gun_model(s.slot))
        if (auto* r = loaded->get_component<MeshRenderer>()) r->set_enabled(false);
    // Arrows leave from just under the crosshair, not from the model, which sways and
    // shifts between its poses: see kArrowLaunchPitch.
    GameObject* pos = make("projectilePos", p.firer);
    pos->transform()->set_local_position(kArrowLaunchOffset);
    pos->transform()->set_local_rotation(math::euler(kArrowLaunchPitch, 0.0f, 0.0f));

    auto* c = g->add_component<crossbow>();
    c->normalposition = s.normalposition;
    c->aimposition = s.aimposition;
    c->retractPos = s.retractPos;
    c->runposition = s.runposition;
    c->runXrotation = s.runXrotation;
    c->runYrotation = s.runYrotation;
    c->aimFOV = s.aimFOV;
    c->weaponaimFOV = s.weaponaimFOV;
    c->myAudioSource = audio(g);
    c->fireAudioSource = audio(g);
    c->fireSound = Sounds::get("Crossbow_Fire");
    c->reloadSound = Sounds::get("Pistol_Reload");
    c->readySound = Sounds::get("Gun_Ready");
    c->emptySound = Sounds::get("Dry_Click");
    c->arrow = loaded->transform();
    c->projectile = arrow_prefab(p.game_manager);
    c->projectilePos = pos->transform();
    c->fireAnim = "fire";
    c->fireAnimSpeed = s.fireAnimSpeed;
    c->reloadAnim = "reload";
    c->readyAnim = "ready";
    c->hideAnim = "hide";
    c->ammo = s.reserve;
    c->currentammo = s.magazine;
    c->clipSize = s.magazine;
    c->weaponcamera = p.weapon_camera;
    c->recoilCamera = p.recoil_camera;
    c->grenadethrower = p.grenade_rig;
    c->meleeweapon = p.melee_rig;
    c->player = p.root;
    c->GameManagerOBJ_val = p.game_manager;
    return g;
}

// Here the launch point hangs from the gun and not from the firer, so the grenade leaves from
// where the launcher is held and follows its poses. It lies 0.9 of the box's length ahead.
GameObject* build_launcher(const GunStats& s, const RigParts& p) {
    GameObject* g = gun_body(s, p.weapon_root);
    auto* cp = g->add_component<ClipPlayer>();
    add_gun_clips(cp, s);
    GameObject* pos = make("projectilePos", g->transform());
    pos->transform()->set_local_position(Vec3(0.0f, s.size.y * 0.2f, s.size.z * 0.9f));
    auto* l = g->add_component<Thumper>();
    l->normalposition = s.normalposition;
    l->aimposition = s.aimposition;
    l->runposition = s.runposition;
    l->runXrotation = s.runXrotation;
    l->aimFOV = s.aimFOV;
    l->weaponaimFOV = s.weaponaimFOV;
    l->myAudioSource = audio(g);
    l->fireSound = Sounds::get("Shotgun_Fire");
    l->reloadSound = Sounds::get("Shotgun_Reload");
    l->readySound = Sounds::get("Gun_Ready");
    l->emptySound = Sounds::get("Dry_Click");
    // A radius of 0.05 gives a round 0.1 across. The template holds a reference to the game
    // manager that was passed in, so the manager has to exist before the rig is built.
    l->projectile = grenade_prefab(p.game_manager, 0.05f);
    l->projectilePos = pos->transform();
    l->fireAnim = "fire";
    l->fireAnimSpeed = s.fireAnimSpeed;
    l->reloadAnim = "reload";
    l->readyAnim = "ready";
    l->hideAnim = "hide";
    l->ammo = s.reserve;
    l->currentammo = s.magazine;
    l->clipSize = s.magazine;
    l->weaponcamera = p.weapon_camera;
    l->recoilCamera = p.recoil_camera;
    l->player = p.root;
    l->GameManagerOBJ_val = p.game_manager;
    return g;
}

void side_trigger(Transform* root, const char* name, bool right, Hud* hud) {
    // This layer is one of the three that add_body stops the player's shots from touching. Without
    // that, a grenade or arrow leaving past the player's side could collide with the trigger's
    // layer.
    GameObject* g = make(name, root, game::layers::kPlayerSides);
    // Zombies stop about 2 m from the player's centre (their attack reach from the capsule),
    // their near side some 1.6 m out: the box reaches 1.8 m to the side, and from just
    // behind the player to its front corner, but not in front of the player.
    g->transform()->set_local_position(Vec3(right ? 1.125f : -1.125f, 1.0f, 0.1f));
    auto* box = g->add_component<BoxCollider>();
    // With its centre at 1.125 and a width of 1.35, the box covers 0.45 to 1.8 to the side,
    // starting just outside the body's 0.4 radius. Front to back it runs from -0.8 to 1.0 and in
    // height from 0.2 to 1.8. The left box mirrors it, so the two do not overlap and an attacker
    // in one is not also counted in the other.
    box->set_size(Vec3(1.35f, 1.6f, 1.8f));
    box->set_is_trigger(true);
    auto* ds = g->add_component<DamageSide_Script>();
    ds->IsRightCube = right;
    // Without a display the trigger is still built and keeps its default panel; only the place for
    // the scratches is missing.
    if (hud) ds->DamagePanal = hud->scratch_panel;
    ds->ScratchImg = scratch_prefab();
}

}  // namespace

// ---- effect templates

Prefab tracer_prefab() {
    // The line gets two points but no positions, so whoever creates a tracer must set both ends.
    // The timer starts when the object is made, which leaves 0.05 s on screen.
    return Prefab{"Tracer", [] {
                      GameObject* g = GameObject::create("Tracer");
                      auto* lr = g->add_component<LineRenderer>();
                      lr->set_position_count(2);
                      lr->width = 0.015f;
                      lr->color = Vec4(1.0f, 0.9f, 0.5f, 0.8f);
                      World::current().destroy(g, 0.05f);
                      return g;
                  }};
}

namespace {
// Leaves the hit's mark with the renderer once the impact stands where it landed: a bullet
// hole on the surface (its up axis is the surface normal), or for a hit on flesh blood on
// the ground below it.
class ImpactDecal : public Behaviour {
public:
    // Has to be set straight after the component is added, before start runs, because start reads
    // it once to choose between a bullet hole and blood.
    bool blood = false;
    void start() override {
        Transform* t = transform();
        RenderSystem& rs = RenderSystem::get();
        // The angle comes from the object's id, so neighbouring marks differ without drawing from
        // a random sequence. Id 725 gives 5 degrees.
        const float spin = static_cast<float>(instance_id() % 360);
        if (!blood) {
            rs.add_decal(DecalKind::BulletHole, t->position(), t->up(), 0.16f, spin);
            return;
        }
        RaycastHit hit;
        // Takes enemies out of the bullet mask, so the ray down from a wound passes through the
        // body that was hit, and through others, to the ground below.
        const std::uint32_t world = game::layers::kBulletMask & ~(1u << game::layers::kEnemy);
        // Starts 0.1 above the hit so that a wound at ground level does not begin on or under the
        // surface, which leaves 3.9 of reach below it. If no ground is found there is no mark.
        // Size and kind come from the id: 9 gives a pool of size 1.2, as 9 % 3 is 0 and 9 % 5 is
        // 4, while 7 gives plain blood of size 0.95.
        if (Physics::raycast(t->position() + Vec3(0.0f, 0.1f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit, 4.0f, world))
            rs.add_decal(instance_id() % 3 == 0 ? DecalKind::BloodPool : DecalKind::Blood, hit.point, hit.normal,
                         0.7f + 0.5f * static_cast<float>(instance_id() % 5) / 4.0f, spin);
    }
};
}  // namespace

// The surface name is compared exactly. An unknown name is no error: it keeps the grey colour and
// still leaves a bullet hole, which is what "Untagged" relies on. The choices are made once here
// and copied into the function, so the template does not depend on the caller's string.
Prefab impact_prefab(const std::string& surface) {
    Vec3 colour(0.5f);
    if (surface == "concrete") colour = Vec3(0.6f, 0.6f, 0.58f);
    else if (surface == "wood") colour = Vec3(0.45f, 0.3f, 0.15f);
    else if (surface == "metal") colour = Vec3(1.0f, 0.85f, 0.4f);
    else if (surface == "water") colour = Vec3(0.6f, 0.7f, 0.9f);
    else if (surface == "glass") colour = Vec3(0.8f, 0.9f, 1.0f);
    else if (surface == "flesh") colour = Vec3(0.5f, 0.0f, 0.0f);
    // "nodecal" gives the particles and sound without a mark, for surfaces where a hole should not
    // stay; water leaves none either.
    const bool decal = surface != "nodecal" && surface != "water";
    return Prefab{"Impact_" + surface, [colour, decal, surface] {
                      GameObject* g = GameObject::create("Impact_" + surface);
                      // Eight particles in a 40 degree spread, started as soon as the impact
                      // appears. The branches below change only the look of this same system, so
                      // it must be added before them.
                      particles(g, Vec4(colour, 1.0f), 8, 2.0f, 0.4f, 0.04f, 40.0f, 0.5f)->play_on_awake = true;
                      if (decal) g->add_component<ImpactDecal>()->blood = surface == "flesh";
                      if (surface == "flesh") g->get_component<ParticleSystem>()->look = ParticleLook::Blood;
                      if (surface == "metal") {
                          auto* sp = g->get_component<ParticleSystem>();
                          sp->look = ParticleLook::Spark;
                          sp->additive = true;
                      }
                      if (surface == "concrete" || surface == "Untagged") g->get_component<ParticleSystem>()->look = ParticleLook::Smoke;
                      // The hit sounds where it lands; the voice goes after a second, the mark stays.
                      if (ClipRef hit = Sounds::get(surface == "flesh" ? "Flesh_Impact" : "Bullet_Impact")) {
                          // The sound gets its own child object so that it can be destroyed after
                          // 1 s while the impact object lives on for 10.
                          GameObject* s = GameObject::create("ImpactSound", g->transform());
                          AudioSource* a = audio(s);
                          a->clip = hit;
                          a->volume = 0.6f;
                          a->spatial_blend = 1.0f;
                          a->min_distance = 1.5f;
                          a->play_on_awake = true;
                          World::current().destroy(s, 1.0f);
                      }
                      World::current().destroy(g, 10.0f);
                      return g;
                  }};
}

// Each casing is a real physics body with its own renderer and material, and lives 3 s. A fast gun
// therefore keeps several alive at once: at 10 shots a second, about 30.
Prefab casing_prefab() {
    return Prefab{"Casing", [] {
                      GameObject* g = GameObject::create("Casing");
                      g->transform()->set_local_scale(Vec3(0.012f, 0.02f, 0.012f));
                      g->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Cylinder), material(Vec3(0.8f, 0.65f, 0.2f)));
                      g->add_component<BoxCollider>();
                      auto* rb = g->add_component<Rigidbody>();
                      rb->set_mass(0.01f);
                      World::current().destroy(g, 3.0f);
                      return g;
                  }};
}

// The particles are only the visible part; explosionForce holds the reach, push and damage.
// Gravity is negative here, where the impacts use a positive value, so the fire drifts the other
// way. Unlike the dust, no destroy timer is set in this function.
Prefab explosion_prefab() {
    return Prefab{"Explosion", [] {
                      GameObject* g = GameObject::create("Explosion");
                      particles(g, Vec4(1.0f, 0.6f, 0.1f, 1.0f), 60, 6.0f, 0.8f, 0.5f, 180.0f, -0.2f)->play_on_awake = true;
                      auto* ef = g->add_component<explosionForce>();
                      ef->radius = 5.0f;
                      ef->power = 200.0f;
                      ef->damage = 150.0f;
                      ef->waitTime = 5.0f;
                      return g;
                  }};
}

// The object is removed after 3 s, well after its particles' 1.2 s, so the cloud fades out before
// it goes.
Prefab dust_prefab() {
    return Prefab{"Dust", [] {
                      GameObject* g = GameObject::create("Dust");
                      particles(g, Vec4(0.55f, 0.5f, 0.45f, 0.8f), 30, 1.5f, 1.2f, 0.3f, 180.0f, 0.1f)->play_on_awake = true;
                      World::current().destroy(g, 3.0f);
                      return g;
                  }};
}

Prefab grenade_prefab(GameObject* game_manager, float radius) {
    // The function inside the template runs long after this call returns, so it keeps a Ref to the
    // manager and not the raw pointer.
    Ref<GameObject> gm = game_manager;
    return Prefab{"Grenade", [gm, radius] {
                      GameObject* g = GameObject::create("Grenade");
                      // On this layer the grenade ignores the player, the weapon and the side
                      // triggers. It starts close to the player's body and would otherwise bump
                      // into it on its first step.
                      g->set_layer(game::layers::kPlayerShot);
                      // The scale is the diameter, so a radius of 0.05 gives 0.1. The collider
                      // sits on the same scaled object and needs no size of its own.
                      g->transform()->set_local_scale(Vec3(radius * 2.0f));
                      g->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Sphere), material(Vec3(0.2f, 0.3f, 0.15f)));
                      g->add_component<SphereCollider>();
                      auto* rb = g->add_component<Rigidbody>();
                      rb->set_mass(0.4f);
                      auto* obj = g->add_component<GernadeLauncher_GernadeOBJ>();
                      obj->GameManagerOBJ = gm;
                      obj->myAudioSource = audio(g);
                      obj->ExplodeSound = Sounds::get("Explosion");
                      obj->explosion = explosion_prefab();
                      return g;
                  }};
}

Prefab arrow_prefab(GameObject* game_manager) {
    Ref<GameObject> gm = game_manager;
    return Prefab{"Arrow", [gm] {
                      GameObject* g = GameObject::create("Arrow");
                      g->set_layer(game::layers::kPlayerShot);
                      // The shaft is a scaled child while the arrow's root keeps a scale of 1.
                      // That lets the collider below be given in real units, slightly thicker than
                      // the visible shaft and of the same length.
                      shape("shaft", g->transform(), PrimitiveType::Box, Vec3(0.0f), Vec3(0.015f, 0.015f, 0.6f), Vec3(0.5f, 0.4f, 0.2f));
                      auto* box = g->add_component<BoxCollider>();
                      box->set_size(Vec3(0.03f, 0.03f, 0.6f));
                      auto* rb = g->add_component<Rigidbody>();
                      // The crossbow's push of 515 N over one 0.02 s step: about 51 m/s.
                      rb->set_mass(kArrowMass);
                      auto* a = g->add_component<Crossbow_ArrowOBj>();
                      a->GameManagerOBJ = gm;
                      a->myAudioSource = audio(g);
                      a->ImpactSound = Sounds::get("Projectile_Impact");
                      a->explosion = impact_prefab("flesh");
                      // An upper limit of 10 s from creation, so an arrow that flies off and hits
                      // nothing does not stay in the world.
                      World::current().destroy(g, 10.0f);
                      return g;
                  }};
}

Prefab death_camera_prefab() {
    return Prefab{"DeathCamera", [] {
                      GameObject* g = GameObject::create("DeathCamera");
                      // Takes the same tag and the same 65 degree field of view as the player's
                      // own camera, so lookups by tag can find it and the view does not change its
                      // zoom when it takes over.
                      g->set_tag("MainCamera");
                      g->add_component<Camera>()->field_of_view = 65.0f;
                      return g;
                  }};
}

Prefab damage_indicator_prefab() {
    return Prefab{"DamageIndicator", [] {
                      GameObject* g = GameObject::create("DamageIndicator");
                      // The square is centred on the screen and the arrow hangs at its lower edge,
                      // so turning the whole square carries the arrow round the crosshair at a
                      // fixed distance. Zero alpha keeps a new indicator unseen until its script
                      // raises it.
                      g->add_component<RectTransform>()->place(Anchor::Center, Vec2(0.0f), Vec2(400.0f, 400.0f));
                      g->add_component<CanvasGroup>()->set_alpha(0.0f);
                      GameObject* arrow = GameObject::create("Arrow", g->transform());
                      // At rest the arrow points down, at an attacker behind the player.
                      arrow->add_component<RectTransform>()->place(Anchor::Bottom, Vec2(0.0f, 10.0f), Vec2(96.0f, 48.0f));
                      auto* img = arrow->add_component<Image>();
                      img->sprite = "icon/damage_arrow";
                      img->color = Vec4(1.0f, 1.0f, 1.0f, 0.9f);
                      img->raycast_target = false;
                      g->add_component<DamageIndicator>();
                      return g;
                  }};
}

Prefab scratch_prefab() {
    return Prefab{"Scratch", [] {
                      GameObject* g = GameObject::create("Scratch");
                      // Placed at the centre of whatever panel it is put under, and removed 2 s
                      // after it is made.
                      g->add_component<RectTransform>()->place(Anchor::Center, Vec2(0.0f), Vec2(260.0f, 260.0f));
                      auto* img = g->add_component<Image>();
                      img->sprite = "icon/scratch";
                      img->color = Vec4(0.6f, 0.0f, 0.0f, 0.8f);
                      World::current().destroy(g, 2.0f);
                      return g;
                  }};
}

Prefab thrown_object_prefab() {
    return Prefab{"ThrownObject", [] {
                      GameObject* g = GameObject::create("ThrownObject");
                      // The tag is how other code can recognise the object when it touches
                      // something, so it is set on the root, where the collider and the body are.
                      g->set_tag(std::string(game::tags::kThownObj));
                      g->transform()->set_local_scale(Vec3(0.2f));
                      g->add_component<MeshRenderer>(Mesh::primitive(PrimitiveType::Sphere), material(Vec3(0.3f, 0.8f, 0.2f), true));
                      g->add_component<SphereCollider>();
                      auto* rb = g->add_component<Rigidbody>();
                      rb->set_mass(0.5f);
                      rb->set_drag(0.5f);
                      auto* th = g->add_component<Thrown_obj_Script>();
                      // The throw goes along the world's axes, not at the player: from a venom
                      // zombie's throwing distance the burst reaches the player wherever it lands.
                      th->Impact_radius = 6.5f;
                      th->DustParticle = dust_prefab();
                      // The throw's splat flies with it.
                      if (auto clip = Sounds::get("Venom_Throw")) {
                          AudioSource* a = audio(g);
                          a->clip = clip;
                          a->spatial_blend = 1.0f;
                          a->play_on_awake = true;
                      }
                      return g;
                  }};
}

// ---- the rig

namespace {

// What the rig's steps hand each other while it is built.
struct RigBuild {
    // Holds references to the options and the gun table, so it must not outlive build_player_rig's
    // call. The pointers start null and each add_ step fills its own; a step that reads one before
    // the step that sets it has run would pass null on to a script.
    const PlayerRigOptions& o;
    const GunTable& table;
    PlayerRig rig;
    // The display's pointers are stored here by value and `hud` points at them, so a copied or
    // moved RigBuild would leave `hud` aimed at the old one. The steps take it by reference for
    // that reason.
    Hud hud_parts;
    Hud* hud = nullptr;  // null: a rig without its heads-up display
    GameObject* root = nullptr;
    AudioSource* steps = nullptr;
    AudioSource* once = nullptr;
    GameObject* cam = nullptr;
    Camera* main_cam = nullptr;
    camerarotate* pitch = nullptr;
    GameObject* heal_particles = nullptr;
    GameObject* firer_go = nullptr;
    GameObject* head = nullptr;
    Camera* weapon_cam = nullptr;
    GameObject* wroot = nullptr;
    raycastfire* firer = nullptr;
    GameObject* grig = nullptr;
    throwgrenade* grenades = nullptr;
    GameObject* mrig = nullptr;
    GameObject* dead_pos = nullptr;
    playercontroller* pc = nullptr;
    playerrotate* look = nullptr;
    weaponselector* selector = nullptr;
};

void add_hud(RigBuild& b) {
    // Leaving early keeps `hud` null, and that null is what later steps test to skip their display
    // wiring.
    if (!b.o.hud) return;
    b.hud_parts = build_hud();
    b.hud = &b.hud_parts;
    b.rig.hud = b.hud->root;
    // The knife's slot is found by its kind and not by a fixed number. With more than one knife in
    // the table, the last one's picture is used.
    for (const GunStats& s : b.table.guns)
        if (s.kind == GunKind::Knife)
            b.hud->knife_icon->get_component<Image>()->sprite = gun_icon_name(s.slot);
}

void add_body(RigBuild& b) {
    // This is a rule between whole layers and not for this one player: anything on the shot layer
    // passes through these three from now on. It is set before any weapon can fire.
    for (int own : {game::layers::kPlayer, game::layers::kWeapon, game::layers::kPlayerSides})
        engine::Physics::ignore_layer_collision(game::layers::kPlayerShot, own);
    GameObject* root = make("playerController", nullptr, game::layers::kPlayer);
    root->set_tag(std::string(game::tags::kPlayer));
    root->transform()->set_position(b.o.position);
    // Only the yaw goes on the body. Looking up and down belongs to the camera below it, so the
    // capsule stays upright.
    root->transform()->set_rotation(math::euler(0.0f, b.o.yaw, 0.0f));
    auto* cc = root->add_component<CharacterController>();
    cc->set_radius(0.4f);
    cc->set_height(2.0f);
    // A height of 2 centred at 1 puts the capsule's foot at the root's origin, so the position
    // given in the options is where the player's feet stand. Changing the height means moving the
    // centre to half of it.
    cc->set_center(Vec3(0.0f, 1.0f, 0.0f));
    // Two sources: the controller uses the first for its main sounds, and the second is shared
    // between the controller and the weapon selector.
    b.steps = audio(root);
    b.once = audio(root);
    b.root = root;
}

// The recoil camera with the heal effects, the firer's and the head's spots, and the
// weapon camera that draws the carried weapon over the world.
void add_view(RigBuild& b) {
    GameObject* cam = make("RecoilCamera", b.root->transform());
    cam->set_tag("MainCamera");
    cam->transform()->set_local_position(Vec3(0.0f, 1.75f, 0.0f));
    b.main_cam = cam->add_component<Camera>();
    b.main_cam->field_of_view = 65.0f;
    // The main camera leaves out the weapon layer and the weapon camera draws nothing else, so the
    // carried weapon is drawn exactly once. A weapon part that ended up on another layer would be
    // drawn by the wrong camera, with the wrong field of view.
    b.main_cam->culling_mask = ~(1u << game::layers::kWeapon);
    b.pitch = cam->add_component<camerarotate>();
    auto* heal_fx = cam->add_component<ScreenEffect>(ScreenEffectKind::Distortion, 0.8f);
    // Added switched off; the healing script receives this camera object and the particles below,
    // which start hidden as well.
    heal_fx->set_enabled(false);
    GameObject* heal_particles = make("HealParticles", cam->transform());
    heal_particles->transform()->set_local_position(Vec3(0.0f, -0.3f, 0.6f));
    auto* hp = particles(heal_particles, Vec4(0.3f, 1.0f, 0.4f, 1.0f), 20, 0.8f, 0.6f, 0.05f, 180.0f, -0.1f);
    hp->play_on_awake = true;
    heal_particles->set_active(false);
    b.cam = cam;
    b.heal_particles = heal_particles;

    // Given no offset, so it sits at the camera's own place and direction. Shots, melee hits and
    // the crossbow's launch point all measure from it, which keeps them on the crosshair.
    b.firer_go = make("RayFirer", cam->transform());
    b.head = make("Head", cam->transform());
    b.head->add_component<Animator>()->set_controller(rig_controller());

    GameObject* wcam = make("WeaponCamera", cam->transform(), game::layers::kWeapon);
    b.weapon_cam = wcam->add_component<Camera>();
    b.weapon_cam->field_of_view = 32.0f;
    // Drawn after the main camera, and clears only the depth. The world's picture stays, but its
    // distances are forgotten, so a wall close to the player cannot cut into the weapon.
    b.weapon_cam->depth = 1.0f;
    b.weapon_cam->clear_flags = ClearFlags::DepthOnly;
    b.weapon_cam->culling_mask = 1u << game::layers::kWeapon;
    b.wroot = make("WeaponRoot", wcam->transform());
    b.wroot->add_component<Animator>()->set_controller(rig_controller());
    b.wroot->add_component<WeaponSway>();
}

void add_firer(RigBuild& b) {
    // Must run before the melee, weapon and controller steps. The melee rig and the controller
    // take this component, and the guns take its transform.
    auto* firer = b.firer_go->add_component<raycastfire>();
    firer->GameManagerOBJ = b.o.game_manager;
    firer->mask = game::layers::kBulletMask;
    firer->lineprefab = tracer_prefab();
    // "Untagged" is not among the named colours in impact_prefab, so this general case is grey,
    // with the smoke look and a bullet hole.
    firer->impactnormal = impact_of("Untagged");
    firer->impactconcrete = impact_of("concrete");
    firer->impactwood = impact_of("wood");
    firer->impactblood = impact_of("flesh");
    firer->impactwater = impact_of("water");
    firer->impactmetal = impact_of("metal");
    firer->impactglass = impact_of("glass");
    firer->impactnodecal = impact_of("nodecal");
    if (Hud* hud = b.hud) {
        firer->EnemyCrossHair = hud->enemy_crosshair;
        firer->EnemyHealth = hud->enemy_health;
        firer->EnemyHealthbar = hud->enemy_bar;
        firer->hitMarker = hud->hit_marker;
        firer->crossHair = hud->crosshair;
    }
    b.firer = firer;
}

// Hidden until a weapon shows it (see build_player_rig's end).
void add_grenade_thrower(RigBuild& b) {
    GameObject* grig = make("GrenadeThrower", b.wroot->transform());
    grig->transform()->set_local_position(Vec3(0.15f, -0.25f, 0.35f));
    GameObject* gmodel = make("model", grig->transform());  // what the throw clip moves
    shape("grenade", gmodel->transform(), PrimitiveType::Sphere, Vec3(0.0f), Vec3(0.08f), Vec3(0.2f, 0.3f, 0.15f));
    // A sibling of "model" and not its child, so the throw clip swings the visible grenade without
    // moving the point where the real one is released.
    GameObject* gpos = make("ThrowPosition", grig->transform());
    gpos->transform()->set_local_position(Vec3(0.0f, 0.1f, 0.4f));
    auto* gcp = grig->add_component<ClipPlayer>();
    gcp->play_automatically = false;
    gcp->add_clip(model_clip("throwAnim", 0.8f, Vec3(0.0f, 0.2f, 0.2f), Vec3(-60.0f, 0.0f, 0.0f)));
    grig->add_component<GrenadeThrowHandlerScript>();
    auto* tg = grig->add_component<throwgrenade>();
    tg->myanimation = gcp;
    tg->projectile = grenade_prefab(b.o.game_manager);
    tg->throwSound = Sounds::get("Grenade_Throw");
    tg->GameManagerOBJ_val = b.o.game_manager;
    tg->player = b.root;
    tg->grenadeThrowPosition = gpos->transform();
    if (b.hud) {
        // Both control sets' counters are given, since either set may be the one on show.
        tg->grenadeLtext = b.hud->grenade_l;
        tg->grenadeRtext = b.hud->grenade_r;
    }
    b.grig = grig;
    b.grenades = tg;
}

// Hidden until a weapon shows it, like the grenade thrower.
void add_melee(RigBuild& b) {
    GameObject* mrig = make("MeleeRig", b.wroot->transform());
    mrig->transform()->set_local_position(Vec3(-0.2f, -0.25f, 0.4f));
    GameObject* mmodel = make("model", mrig->transform());
    shape("fist", mmodel->transform(), PrimitiveType::Box, Vec3(0.0f), Vec3(0.08f, 0.08f, 0.12f), Vec3(0.8f, 0.6f, 0.5f));
    auto* mcp = mrig->add_component<ClipPlayer>();
    mcp->play_automatically = false;
    // The two punches mirror each other, from either side and each 0.6 s long. Their names must
    // match the attackAnims list below.
    mcp->add_clip(model_clip("attack1", 0.6f, Vec3(0.1f, 0.05f, 0.3f), Vec3(0.0f, -20.0f, 0.0f)));
    mcp->add_clip(model_clip("attack2", 0.6f, Vec3(-0.1f, 0.05f, 0.3f), Vec3(0.0f, 20.0f, 0.0f)));
    mcp->default_clip = "attack1";
    auto* melee = mrig->add_component<InsulinHandlerScript>();
    melee->attackSound = Sounds::get("Knife_Swing");
    melee->myAudioSource = audio(mrig);
    melee->attackAnims = {"attack1", "attack2"};
    melee->rayfirer = b.firer_go->transform();
    melee->weaponfirer = b.firer;
    melee->myanimation = mcp;
    b.mrig = mrig;
    b.rig.melee = mrig;
}

void add_death_spot_and_sides(RigBuild& b) {
    b.dead_pos = make("DeadCamPos", b.root->transform());
    // Hangs from the body and not from the camera, so it stays 1.2 up and 1.0 behind the player
    // whatever the pitch of the view.
    b.dead_pos->transform()->set_local_position(Vec3(0.0f, 1.2f, -1.0f));
    side_trigger(b.root->transform(), "RightSide", true, b.hud);
    side_trigger(b.root->transform(), "LeftSide", false, b.hud);
}

// One weapon per gun of the table, by gun number, each hidden until selected.
void add_weapons(RigBuild& b) {
    // Filled by position in the order RigParts declares its fields. The grenade and melee rigs
    // must already exist, as their transforms are read without a check.
    RigParts parts{b.root->transform(), b.wroot->transform(), b.cam->transform(), b.firer_go->transform(),
                   b.weapon_cam,        b.grig->transform(),  b.mrig->transform(), b.hud,
                   b.o.game_manager};
    b.rig.weapons.assign(b.table.guns.size(), nullptr);
    for (int i = 0; i < static_cast<int>(b.table.guns.size()); ++i) {
        // Asks for each gun by its number, so the table must hold slots 0 up to its count less one
        // without gaps. The stats are upgraded here once for all kinds, and the builders use them
        // as they are.
        const GunStats s = upgraded(b.table.slot(i));
        GameObject* g = nullptr;
        // The four kinds are covered. A new kind without a case would leave `g` null, and the next
        // line uses it unchecked.
        switch (s.kind) {
            case GunKind::Gun: g = build_firearm(s, parts); break;
            case GunKind::Knife: g = build_knife(s, parts); break;
            case GunKind::Crossbow: g = build_crossbow(s, parts); break;
            case GunKind::Launcher: g = build_launcher(s, parts); break;
        }
        g->set_active(false);
        // The index equals the gun's number, and the selector's lists are built from this order,
        // so weapon i, its icon and its row in the table stay together.
        b.rig.weapons[i] = g;
    }
}

void add_controller(RigBuild& b) {
    auto* pc = b.root->add_component<playercontroller>();
    // Health and regeneration are designer values (data/balance.json), not the class defaults.
    pc->maxhitpoints = pc->hitpoints = game::balance_table().PlayerHealth;
    pc->regen = game::balance_table().PlayerRegen;
    // Both fields get the same transform, because this rig has one camera object for looking and
    // for recoil.
    pc->mycamera = b.cam->transform();
    pc->recoilCamera = b.cam->transform();
    pc->hurtsounds = {Sounds::get("Player_Hurt_1"), Sounds::get("Player_Hurt_1"), Sounds::get("Player_Hurt_2")};
    pc->myAudioSource = b.steps;
    pc->myAudioSource2 = b.once;
    pc->walkloop = Sounds::get("Footstep_1");
    pc->runloop = Sounds::get("Footstep_2");
    pc->crouchloop = Sounds::get("Footstep_3");
    pc->climbloop = Sounds::get("Footstep_4");
    pc->jumpclip = Sounds::get("Footstep_2");
    pc->landclip = Sounds::get("Footstep_4");
    pc->Deadplayer_CAM = death_camera_prefab();
    // Needs the death spot to have been made already. The camera template and its place are handed
    // over separately, and the camera itself is not made here.
    pc->Deadplayer_CAM_POS = b.dead_pos->transform();
    pc->weaponroot = b.wroot->transform();
    pc->head = b.head->transform();
    // Standing up is blocked by level geometry and bullet stoppers, not by enemies.
    pc->mask = (1u << game::layers::kDefault) | (1u << game::layers::kBulletStopper);
    pc->rFire = b.firer;
    b.pc = pc;
}

void add_look_and_selector(RigBuild& b) {
    b.look = b.root->add_component<playerrotate>();
    auto* sel = b.root->add_component<weaponselector>();
    for (int i = 0; i < static_cast<int>(b.rig.weapons.size()); ++i) {
        // The two lists run in parallel: entry i of the images must belong to entry i of the
        // weapons, so add to both or to neither.
        sel->Weapons.push_back(b.rig.weapons[i]->transform());
        sel->WeaponsImage.push_back(gun_icon_name(i));
    }
    sel->switchsound = Sounds::get("Button_Click_1");
    sel->myaudioSource = b.once;
    b.selector = sel;
}

void wire_hud(RigBuild& b) {
    Hud* hud = b.hud;
    // Runs after the controller, look and selector exist, as it only fills in their fields.
    // Without a display those fields keep their defaults, so the scripts must cope with parts that
    // are not there.
    if (!hud) return;
    playercontroller* pc = b.pc;
    pc->healthtext = hud->health;
    pc->healthBar = hud->health_bar;
    pc->damageScreen = hud->overlay;
    pc->scratchImg = hud->scratch;
    pc->insulinTutorial = {hud->heal_hint};
    pc->reloadingTM = hud->reloading;
    pc->lowAmmoTM = hud->low_ammo;
    pc->crossHair = hud->crosshair;
    b.look->TwistPlayerRightSetBTN = hud->twist;
    weaponselector* sel = b.selector;
    sel->Imagetarget = hud->weapon_icon;
    sel->ammotext = hud->ammo;
    sel->clipSizeTM = hud->clip;
    sel->AIM = hud->aim;
    sel->WeaponchangerLeftSetBTN = hud->switch_l;
    sel->WeaponchangerRightSetBTN = hud->switch_r;
}

void add_heal_kit(RigBuild& b) {
    Hud* hud = b.hud;
    if (!hud) return;
    // The kit is a child of the display, so a rig without a display gets neither a healing script
    // nor the tutorial's button pointers.
    GameObject* kit = make("HealKit", hud->root->transform());
    auto* heal = kit->add_component<Health_up_script>();
    heal->HealEffectsCamera = b.cam;
    heal->HeelthPlusParticals = b.heal_particles;
    // Buttons of both sets are listed, so healing keeps working when the player changes sides.
    heal->HealthBTN = {hud->heal_a, hud->heal_b};
    heal->healLtext = hud->heal_l;
    heal->healRtext = hud->heal_r;
    b.rig.heal = heal;
    // The buttons a tutorial points at are the shown set's.
    b.rig.heal_button = hud->right_shown ? hud->heal_b : hud->heal_a;
    // Chosen once, from the side saved at build time; changing sides later does not update this
    // pointer or the heal button's.
    b.rig.switch_button = hud->right_shown ? hud->switch_r : hud->switch_l;
    b.rig.twist_button = hud->twist;
}

void add_damage_indicators(RigBuild& b) {
    Hud* hud = b.hud;
    if (!hud) return;
    // The script sits on the centred 400 by 400 panel, which is also the holder for the indicators
    // it makes from the template. It gets the main camera and not the weapon camera, whose
    // narrower view would not match the world on screen.
    auto* di = hud->indicators->add_component<DI_System>();
    di->indicatorPrefab = damage_indicator_prefab();
    di->holder = hud->indicators->get_component<RectTransform>();
    di->camera = b.main_cam;
    di->player = b.root->transform();
    b.rig.indicators = di;
}

}  // namespace

PlayerRig build_player_rig(const PlayerRigOptions& o) {
    // Uses the caller's gun table when one is given and the shared one otherwise. The two empty
    // braces are the rig and the display parts; the remaining pointers take their null defaults.
    RigBuild b{o, o.guns ? *o.guns : gun_table(), {}, {}};
    World& w = World::current();
    // The batch stays open until the steps below are done, so it covers the making of the objects
    // as well as the filling in of their references. A new step belongs between the two calls.
    w.begin_batch();
    add_hud(b);
    add_body(b);
    add_view(b);
    // The order follows what each step reads: the firer needs the view, the melee rig needs the
    // firer, the weapons need both the grenade and melee rigs, the controller needs the death
    // spot, and the display wiring needs the controller, look and selector.
    add_firer(b);
    add_grenade_thrower(b);
    add_melee(b);
    add_death_spot_and_sides(b);
    add_weapons(b);
    add_controller(b);
    add_look_and_selector(b);
    wire_hud(b);
    add_heal_kit(b);
    add_damage_indicators(b);
    // The throw and melee rigs wake with the rig (the grenade count is read then) and
    // stay hidden until a weapon shows them, also when the rig is built inside a level's
    // build or under a parent that starts hidden.
    engine::hide_after_awake(b.grig);
    engine::hide_after_awake(b.mrig);
    w.end_batch();

    // The steps have already stored the display, weapons, melee rig, heal script and tutorial
    // buttons in the rig, and the rest is filled in here. The caller gets a copy of plain
    // pointers; the parts that depend on the display are set only when there is one.
    PlayerRig& rig = b.rig;
    rig.root = b.root;
    rig.controller = b.pc;
    rig.look = b.look;
    rig.pitch = b.pitch;
    rig.selector = b.selector;
    rig.firer = b.firer;
    rig.grenades = b.grenades;
    return rig;
}

}  // namespace content

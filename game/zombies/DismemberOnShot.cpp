/*
 * Takes a hit on one body part and passes it on to the zombie as a whole. OnShot_hit first wears
 * down the part's own Damagedelt and may sever it, then gives the full damage to the
 * Enmy_Stats_Script on Rootparent. If the hit kills, Z_Death shows the head-shot text for a head,
 * switches off the eyes, and either turns the body into a ragdoll or plays the death animation.
 */
#include "game/zombies/DismemberOnShot.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphic.h"
#include "game/common/layers_and_tags.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/common/strings.h"

void DismemberOnShot::start() {
    if (Rootparent) _animator = Rootparent->get_component_in_children<engine::Animator>(true);
}

engine::Animator* DismemberOnShot::Anim() {
    // A part can be hit in the frame it was created, before its first frame.
    if (!_animator && Rootparent) _animator = Rootparent->get_component_in_children<engine::Animator>(true);
    return _animator.get();
}

bool DismemberOnShot::OnShot_hit(float GunDamage, float PushForceX) {
    engine::Transform* t = transform();
    if (Damagedelt > 0.0f) {
        // With the default of 20, a hit of 15 leaves 5 and a second one leaves -10, which severs a
        // detachable part.
        Damagedelt -= GunDamage;
        if (ImpactBlood) engine::instantiate(ImpactBlood, t->position(), engine::math::identity());
    }
    if (ISDetachable && Damagedelt <= 0.0f) {
        t->set_local_scale(engine::Vec3(0.0f));
        if (Parts) engine::instantiate(Parts, t->position(), engine::math::identity());
        if (OutBlood) engine::instantiate(OutBlood, t->position(), t->rotation(), t);
        engine::Animator* a = Anim();
        // Losing a part while already crawling starts no new reaction, and the leg flag takes
        // precedence over the hand flags.
        if (a && !a->get_bool("IsCrawling")) {
            if (ISLeg)
                a->set_bool("IsCrawling", true);
            else if (ISRightHand)
                a->set_trigger("IsRightHit");
            else if (ISLeftHand)
                a->set_trigger("IsLeftHit");
        }
    }

    Enmy_Stats_Script* stats = Rootparent ? Rootparent->get_component<Enmy_Stats_Script>() : nullptr;
    if (!stats) {
        engine::log::error(engine::str("DismemberOnShot (", name(), "): no Enmy_Stats_Script on the root"));
        return false;
    }
    // Checked after the severing, so a dead zombie can still lose parts, but no second kill is
    // reported.
    if (stats->DEAD) return false;

    if (!stats->takeHIT(GunDamage)) {
        if (!ISHEAD) return false;
        stats->DIE(true);  // any head hit kills
    } else if (ISHEAD) {
        stats->DIE(true);
    }
    Z_Death(PushForceX);
    return true;
}

void DismemberOnShot::Z_Death(float PushForceX) {
    if (ISHEAD && UITEXT) {
        engine::Transform* t = transform();
        engine::GameObject* pop = engine::instantiate(UITEXT, t->position(), t->rotation());
        if (auto* text = pop->get_component_in_children<engine::Text>(true)) text->text = game::tr("hud.head_shot");
        pop->transform()->set_position_and_rotation(t->position(), engine::math::identity());
        if (engine::GameObject* canvas = engine::World::current().find_with_tag("HITCanves"))
            pop->transform()->set_parent(canvas->transform(), false);
        else
            engine::log::warning("DismemberOnShot: no object tagged HITCanves for the head-shot text");
    }
    for (std::size_t i = 0; i < Eyes.size() && i < 2; ++i)
        if (Eyes[i]) Eyes[i]->set_active(false);

    // A push of 120 gives the torso -18000 along its own y axis. A push below 100, or a special
    // zombie, takes the animated death instead.
    if (PushForceX >= 100.0f && !ISSpecialZombie) {
        // Ragdoll: the parts fall under physics and the torso takes the push.
        if (engine::Animator* a = Anim()) a->set_enabled(false);
        for (auto& part : DisableParts) {
            if (!part) continue;
            auto* rb = part->get_component<engine::Rigidbody>();
            if (!rb) rb = part->add_component<engine::Rigidbody>();
            rb->set_is_kinematic(false);
            // Barrel_script::Explode picks its targets by tag, so an untagged part is no longer
            // damaged by blasts.
            part->set_tag(std::string(game::tags::kUntagged));
            auto* d = part->get_component<DismemberOnShot>();
            if (d && d->ISBody) rb->add_relative_force(engine::Vec3(0.0f, -150.0f * PushForceX, 0.0f));
        }
    } else {
        if (engine::Animator* a = Anim()) a->set_trigger("IsDieing");
        for (auto& part : DisableParts)
            if (part) part->set_tag(std::string(game::tags::kUntagged));
    }
}

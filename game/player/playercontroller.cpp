/*
 * Moves the player's body and keeps its health. Each update() turns the camera's yaw into walking
 * axes, then fills moveDirection for a ladder, the ground or a fall, and one move() call spends
 * it. State carries across frames: the velocity and ground contact read at the top come from
 * before this frame's move, and the speed picked late in one frame decides the footstep clip of
 * the next. Damage() lowers hitpoints and plays the hurt effects; the death check in update() acts
 * on the result.
 */
#include "game/player/playercontroller.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/common/profile_keys.h"
#include "game/player/DI_System.h"
#include "game/player/player_links.h"
#include "game/player/playerrotate.h"
#include "game/player/weaponselector.h"
#include "game/common/feedback.h"

using namespace engine;

playercontroller::playercontroller() {
    expose("ShowScratch", [this] { start_coroutine(ShowScratch()); });
}

// The heading is kept on a separate object made here, so finding it does not turn the body;
// on_destroy() has to remove that object.
void playercontroller::awake() {
    GameObject* ref = GameObject::create(name() + " reference");
    reference = ref->transform();
    if (weaponroot) weaponanimator = weaponroot->get_component<Animator>();
    if (head) headanimator = head->get_component<Animator>();
    controller = get_component<CharacterController>();
    rotatescript = get_component<playerrotate>();
    inventory = get_component<weaponselector>();
}

void playercontroller::on_destroy() {
    if (reference) World::current().destroy(reference->game_object());
}

void playercontroller::start() {
    speed = normalspeed;
    cameranextposition = camerahighposition;
}

void playercontroller::crouch_check() {
    // Room above is needed both to crouch and to stand up again.
    if (!Physics::raycast(transform()->position(), math::up(), 2.2f, mask)) crouching = !crouching;
}

// One frame of the body: heading, stick, ladder or ground, death, eye, rig, move, landing,
// regeneration, display. The order is the game's: the move sees this frame's input, the
// landing check sees this frame's move.
void playercontroller::update() {
    VirtualInput& in = input().touch_controls();
    const float dt = Time::delta_time();
    const float now = static_cast<float>(Time::time());
    CharacterController* cc = controller.get();
    if (!cc) return;

    face_camera_heading();

    float h = in.axis("Horizontal");
    float v = in.axis("Vertical");
    const bool run2 = in.button("Run2");  // the run lock: full forward
    if (run2) v = 1.0f;

    localvelocity = transform()->inverse_transform_direction(cc->velocity());
    if (crossHair) crossHair->set_bool("isWalk", localvelocity.z > 0.5f);
    const float vel = math::length(localvelocity);
    // Counts as moving from a tenth of the current speed: at speed 6, from 0.6. Testing speed
    // first avoids a division by zero.
    const bool moving = speed > 0.0f && vel / speed >= 0.1f;
    const bool grounded = cc->is_grounded();

    // The ladder takes over only off the ground, so at its foot the player can still walk.
    // Crouching on the last grounded frame leaves canclimb false.
    if (climbladder && !grounded && canclimb) {
        climb_ladder(v, moving);
    } else {
        if (inventory) inventory->hideweapons = false;
        if (rotatescript) rotatescript->climbing = false;
        // A unit direction: any stick deflection moves at full speed.
        targetDirection = targetVelocity = math::normalized(h * right + v * forward);
        if (grounded)
            stand_crouch_or_jump(in, *cc, moving, now);
        else
            fall(dt, now);
        // Speed has to be chosen before steering, which multiplies the unit direction by it.
        choose_speed(in, run2);
        steer_by_input();
    }

    die_at_no_health();
    ease_eye_height(dt);
    for (Animator* a : {weaponanimator.get(), headanimator.get()}) {
        if (!a) continue;
        a->set_bool("grounded", grounded);
        a->set_float("speed", vel, dampTime, 0.1f);
    }
    cc->move(moveDirection * dt);
    // Runs after the move, while airTime still holds the fall just ended; the next grounded frame
    // clears it. Damage dealt here meets the death check in the next update.
    sound_takeoff_and_landing(cc->is_grounded(), now);
    if (hitpoints < maxhitpoints) hitpoints += regen * dt;
    show_health();
}

void playercontroller::face_camera_heading() {
    // Yaw only: looking up or down does not tilt the walk.
    if (reference && mycamera) {
        reference->set_rotation(math::euler(0.0f, mycamera->euler_angles().y, 0.0f));
        forward = reference->forward();
    }
    // The heading turned a quarter to the right: forward (0, 0, 1) gives (1, 0, 0), and (1, 0, 0)
    // gives (0, 0, -1). Without a camera the last forward is kept.
    right = Vec3(forward.z, 0.0f, -forward.x);
}

void playercontroller::climb_ladder(float v, bool moving) {
    if (inventory) inventory->hideweapons = true;
    // No fall time builds up on a ladder, so a drop from it is counted from the point of leaving.
    airTime = 0.0f;
    crouching = false;
    if (AudioSource* steps = myAudioSource.get()) {
        if (moving) {
            steps->clip = climbloop;
            if (!steps->is_playing()) {
                steps->loop = true;
                steps->play();
            }
        } else {
            steps->stop();
        }
    }
    // Drawn onto the ladder's line while climbing it.
    const Vec3 pos = transform()->position();
    // Within 0.05 units the pull is dropped, which keeps the player from shaking about the line
    // and keeps a zero vector out of the normalising.
    addVector = math::distance(pos, ladderposition) > 0.05f ? math::normalized(ladderposition - pos) : Vec3(0.0f);
    if (rotatescript) {
        rotatescript->climbing = true;
        rotatescript->ladderforward = ladderforward;
    }
    targetDirection = math::normalized(v * climbdirection) + addVector;
    moveDirection = targetDirection * climbspeed;
}

void playercontroller::stand_crouch_or_jump(VirtualInput& in, CharacterController& cc, bool moving, float now) {
    AudioSource* steps = myAudioSource.get();
    airTime = 0.0f;
    if (in.button_down("Crouch")) crouch_check();
    const float height = crouching ? crouchHeight : normalHeight;
    cc.set_height(height);
    // Centring at half the height keeps the capsule's foot in place: a height of 1.8 puts the
    // centre at 0.9, so crouching takes from the top.
    cc.set_center(Vec3(0.0f, height / 2.0f, 0.0f));
    canrun = canrun2 = canclimb = !crouching;
    cameranextposition = crouching ? cameralowposition : camerahighposition;

    if (in.button("Jump") && now > nextjump) {
        nextjump = now + jumpinterval;
        moveDirection.y = jumpHeight;
        if (steps && jumpclip) steps->play_one_shot(jumpclip);
        if (weaponanimator) weaponanimator->set_bool("jump", true);
        if (headanimator) headanimator->set_bool("jump", true);
        // A jump from a crouch also stands up if there is room. The capsule was already sized
        // above, so it grows on the next grounded frame.
        if (crouching) crouch_check();
    } else {
        if (weaponanimator) weaponanimator->set_bool("jump", false);
        if (headanimator) headanimator->set_bool("jump", false);
    }

    if (!steps) return;
    if (moving) {
        // The exact comparison works because choose_speed() copies these very fields; the value
        // seen here is still last frame's.
        if (speed == runspeed) {
            if (steps->clip == walkloop || steps->clip == crouchloop) steps->clip = runloop;
        } else if (speed == crouchspeed) {
            if (steps->clip == walkloop || steps->clip == runloop) steps->clip = crouchloop;
        } else {
            steps->clip = walkloop;
        }
        if (!steps->is_playing()) {
            steps->loop = true;
            steps->play();
        }
    } else {
        steps->pause();
    }
}

// moveDirection.y builds up as a speed: with gravity 20, half a second of falling adds 10
// downwards. steer_by_input() still sets the sideways axes, so the player can steer in the air.
void playercontroller::fall(float dt, float now) {
    airTime += dt;
    moveDirection.y -= gravity * dt;
    nextjump = now + jumpinterval;  // the cool-down counts from landing
    if (myAudioSource) myAudioSource->pause();
}

void playercontroller::choose_speed(VirtualInput& in, bool run2) {
    // Firing holds the player to a walk.
    const bool fire = in.button("Fire1");
    const bool may_run = canrun && canrun2 && !fire;
    // There are three ways to run, all needing may_run: the run button held, isRun while moving
    // forward faster than 0.5, or the run lock.
    const bool run = (in.button("Run1") && may_run) || (isRun && may_run && localvelocity.z > 0.5f) ||
                     (run2 && may_run);
    if (run) {
        speed = runspeed;
        running = true;
    } else {
        speed = crouching ? crouchspeed : normalspeed;
        running = false;
    }
}

// The vertical speed is left alone, so with input switched off the player stops walking but still
// falls.
void playercontroller::steer_by_input() {
    if (respondstoInput) {
        targetVelocity *= speed;
        moveDirection.x = targetVelocity.x;
        moveDirection.z = targetVelocity.z;
    } else {
        moveDirection.x = moveDirection.z = 0.0f;
    }
}

void playercontroller::die_at_no_health() {
    // A floor someone holds (the tutorial) is applied first, so it holds whichever of the
    // two updates first in the frame.
    if (has_health_floor_ && hitpoints < health_floor_) hitpoints = health_floor_;
    // dead_ lets the death steps run once, even if update() comes again before the object is gone.
    // A floor of 20 has already lifted hitpoints of 5 back to 20, so this is not reached then.
    if (hitpoints <= 0.0f && !dead_) {
        dead_ = true;
        if (Deadplayer_CAM && Deadplayer_CAM_POS)
            instantiate(Deadplayer_CAM, Deadplayer_CAM_POS->position(), Deadplayer_CAM_POS->rotation());
        player_links::score_mission_failed();
        World::current().destroy(game_object());
        if (damageScreen) damageScreen->set_trigger("isDeath");
    }
}

void playercontroller::ease_eye_height(float dt) {
    if (Camera* cam = Camera::main()) {
        Transform* ct = cam->transform();
        Vec3 lp = ct->local_position();
        // Covers 4 * dt of the remaining gap each frame: at dt 0.02, going from 1.6 towards 0.8
        // gives 1.536 first, and the steps shrink from there.
        cameranewpositionY = math::lerp(lp.y, cameranextposition, 4.0f * dt);
        cameranewposition = Vec3(lp.x, cameranewpositionY, lp.z);
        ct->set_local_position(cameranewposition);
    }
}

// Compares ground contact after the move with the last frame's. Once airTime passes falltreshold
// the whole fall is charged, not just the excess: 1.5 seconds with falldamage 10 costs 30.
void playercontroller::sound_takeoff_and_landing(bool grounded_now, float now) {
    AudioSource* steps = myAudioSource.get();
    if (prevGrounded && !grounded_now) {
        if (myAudioSource2 && jumpclip) myAudioSource2->play_one_shot(jumpclip);
    } else if (!prevGrounded && grounded_now) {
        // A long fall hurts.
        if (airTime > falltreshold) Damage(2.0f * airTime * falldamage, transform());
        if (!(steps && steps->is_playing()) && now > nextcheck && myAudioSource2 && landclip)
            myAudioSource2->play_one_shot(landclip);
        // Each landing restarts the 0.8 seconds, even a silent one, so a string of quick small
        // hops does not repeat the sound.
        nextcheck = now + 0.8f;
    }
    prevGrounded = grounded_now;
}

void playercontroller::show_health() {
    if (healthtext && hitpoints != shown_health_) {
        shown_health_ = hitpoints;
        format_health(hitpoints, health_buf_, sizeof health_buf_);
        healthtext->text = health_buf_;
    }
    if (!healthBar) return;
    healthBar->set_fill_amount(maxhitpoints != 0.0f ? hitpoints / maxhitpoints : 0.0f);
    const float fill = healthBar->fill_amount();
    // The heal-kit hint, once per profile, when the bar runs low and a kit is there.
    if (fill > 0.3f && fill < 0.5f && game::profile::get_int(game::profile::kInsulinTutorial) == 0 &&
        game::profile::get_int(game::profile::kHaveHealthKit) >= 1) {
        for (auto& o : insulinTutorial)
            if (o) o->set_active(true);
        game::profile::set_int(game::profile::kInsulinTutorial, 1);
    }
}

void playercontroller::format_health(float hp, char* out, int size) {
    // Halves go to the even neighbour (the default rounding mode): 5 -> "0", 15 -> "2".
    // The killing blow may overshoot: the number stops at 0 ("-2" read as a glitch).
    double r = std::nearbyint(static_cast<double>(std::max(hp, 0.0f)) / 10.0);
    if (r == 0.0) r = 0.0;  // no "-0"
    std::snprintf(out, static_cast<std::size_t>(size), "%.0f", r);
}

// The hurt effects need a silent footstep source and health not yet below zero, but the loss
// counts either way: 30 damage to a walking player with 100 leaves 70 without the indicator or the
// screen effect.
void playercontroller::Damage(float damage, Transform* HitingOBJ) {
    const bool steps_playing = myAudioSource && myAudioSource->is_playing();
    if (!steps_playing && hitpoints >= 0.0f) {
        if (HitingOBJ && DI_System::CheckIfObjectInSight && DI_System::CreateIndicator &&
            !DI_System::CheckIfObjectInSight(HitingOBJ))
            DI_System::CreateIndicator(HitingOBJ);
        if (hurtsounds.size() >= 2) {
            // Counting starts at index 1, so the first hurt sound is not picked here; the size
            // test above keeps the range from being empty.
            int i = Random::range(1, static_cast<int>(hurtsounds.size()));
            player_links::play_sound("P_Pain_aud", hurtsounds[static_cast<std::size_t>(i)], false);
        }
        if (damageScreen) damageScreen->set_trigger("isHit");
        player_links::score_player_hurt();
        game::feedback::player_hit();
    }
    hitpoints -= damage;
}

void playercontroller::IsLowAmmo(bool toSet) {
    if (lowAmmoTM) lowAmmoTM->set_active(toSet);
}

void playercontroller::IsReloading(bool toSet) {
    if (toSet) {
        if (lowAmmoTM) lowAmmoTM->set_active(false);
    } else if (reloadingTM) {
        reloadingTM->set_active(false);
    }
}

Coroutine playercontroller::ShowScratch() {
    if (scratchImg) scratchImg->set_active(true);
    co_await seconds(0.5f);
    // Tested again after the wait, since the picture may be gone by then.
    if (scratchImg) scratchImg->set_active(false);
}

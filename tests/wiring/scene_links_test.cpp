// Every shipped scene, built the way the game loads it, with no behaviour left without the
// links it needs. A missing link is named by scene, object path, class and field.
//
// Each class states its required links in the table below (kRules): one line per class,
// `.need(field)` for designer links (a Ref, a list that must be non-empty with every entry
// live, a template), `.found(field)` for links a behaviour finds itself as it wakes or
// starts (checked once it has started), `.wakes()` for a behaviour that must have woken once the mission is
// in play, and `.check(...)` for the few rules a field alone cannot say (a template that must
// build an object carrying a class, a component that must sit beside it).
// Templates the spawner creates are built once and checked with the same table.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "content/controller/controller_scene.h"
#include "content/levels/story_level.h"
#include "content/levels/street_level.h"
#include "content/scenes.h"
#include "engine/automation/object_path.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/cutscenes/BridgeCut_Scene_Script.h"
#include "game/cutscenes/CameraRotate.h"
#include "game/cutscenes/CityCut_Scene_Script.h"
#include "game/cutscenes/CutSceneZombiePos.h"
#include "game/cutscenes/CutScene_HelperScript.h"
#include "game/cutscenes/PanAndZoom.h"
#include "game/cutscenes/PrisonCut_Scene_Script.h"
#include "game/cutscenes/RunIN_CutScene_ForAll_Script.h"
#include "game/cutscenes/TrainCut_Scene_Script.h"
#include "game/cutscenes/Tutorial_CutScene_script.h"
#include "game/cutscenes/TypeWritterEffect_Script.h"
#include "game/mission/GameMission_DataManger_Script.h"
#include "game/mission/MissionCanves_Manager_script.h"
#include "game/mission/MissionHeader_Manger.h"
#include "game/mission/MissionProgression_Script.h"
#include "game/mission/MissionShop_Manager.h"
#include "game/mission/Mission_manager.h"
#include "game/mission/PauseSettings_Manger.h"
#include "game/mission/RageMode_Script.h"
#include "game/mission/Score_Script.h"
#include "game/mission/Timer_Script.h"
#include "game/mission/Tutorial_script.h"
#include "game/player/Crossbow_ArrowOBj.h"
#include "game/player/DI_System.h"
#include "game/player/GernadeLauncher_GernadeOBJ.h"
#include "game/player/DamageSide_Script.h"
#include "game/player/Health_up_script.h"
#include "game/player/KnifeHandler.h"
#include "game/player/Thrown_obj_Script.h"
#include "game/player/Thumper.h"
#include "game/player/crossbow.h"
#include "game/player/genericShooter.h"
#include "game/player/knife.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "game/player/raycastfire.h"
#include "game/player/throwgrenade.h"
#include "game/player/weaponselector.h"
#include "game/zombies/Barrel_script.h"
#include "game/zombies/DismemberOnShot.h"
#include "game/zombies/EnmyMovement_Script.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/Zombie_Spawner.h"
#include "menus/Canves_Manager.h"
#include "menus/GunButton_Handler.h"
#include "menus/Gun_Selection_manager.h"
#include "menus/Gun_parts_Script.h"
#include "menus/Header_manager.h"
#include "menus/Main_Menu_manager.h"
#include "menus/Mission_Selection_manager.h"
#include "menus/Mode_Selection_manager.h"
#include "menus/Settings_manager.h"
#include "menus/Shop_manager.h"
#include "ads/RemoteValues.h"
#include "server/AdsLinker.h"
#include "server/CrossPromoLinker.h"
#include "server/CrossPromotion.h"
#include "server/CrossPromotionServer.h"
#include "server/LocationScript.h"
#include "server/PublisherConfig.h"
#include "server/ReverseGeocoder.h"
#include "shell/ExitingGame_script.h"
#include "shell/LeverLoader_Script.h"
#include "shell/SplashToGameScript.h"

namespace {

using engine::Component;
using engine::GameObject;

// ---- what "linked" means for each kind of field

template <class T>
bool linked(const engine::Ref<T>& r) {
    return static_cast<bool>(r);
}
template <class T>
bool linked(const std::vector<engine::Ref<T>>& v) {
    // An empty list counts as unlinked. all_of alone returns true for an empty range, so without
    // the first test a list that had lost all its entries would pass. With entries, a single empty
    // Ref fails the whole field: of three Refs with the second one gone, the report names the list
    // but not the index.
    return !v.empty() && std::all_of(v.begin(), v.end(), [](const engine::Ref<T>& r) { return static_cast<bool>(r); });
}
// The length is part of the type, so there is no empty case to reject here. All N slots must be
// set, which means a field whose spare slots may stay empty cannot go through need() and wants a
// check() of its own.
template <class T, std::size_t N>
bool linked(const engine::Ref<T> (&a)[N]) {
    return std::all_of(std::begin(a), std::end(a), [](const engine::Ref<T>& r) { return static_cast<bool>(r); });
}
// Links calls linked() from inside templates, and these overloads live in this unnamed namespace,
// where argument-dependent lookup from the engine types does not reach. An overload for a further
// kind of field therefore has to be declared above Links, or the call will not find it.
bool linked(const engine::Prefab& p) { return static_cast<bool>(p); }

// What one walk gathers. The caller fills in_play and scene before walking, because the rules read
// them to decide whether they apply; the rules only append to the lists, so one pass reports all
// the faults it meets instead of stopping at the first.
struct Report {
    // Left false, it switches the wakes() rule off. The reports made for freshly built templates
    // rely on that default.
    bool in_play = false;
    std::string scene;  // the active scene's name
    std::vector<std::string> missing;           // "object path: Class.field reason"
    // These point at the Prefab fields inside the behaviours themselves, not at copies. The object
    // that owns the field must stay alive until the template has been built.
    std::vector<const engine::Prefab*> templates;  // built and checked after the walk
    // Runs parallel to templates: entry i says which object and class named template i. The two
    // are pushed together and read by the same index, so they must keep the same length.
    std::vector<std::string> template_owner;
};

// Hides the behaviour's type, so that rules for unrelated classes fit in one vector and walk() can
// offer a component to each of them without knowing what it is.
struct Rule {
    std::function<void(Component&, GameObject&, Report&)> apply;
};

// Builds the rule for one behaviour class. The calls return the builder itself, so a table line is
// one chained expression, and the conversion to Rule at its end packs everything gathered into a
// single function. Nothing is looked at while the table is built; the checks run later, once for
// each matching component.
template <class T>
class Links {
public:
    explicit Links(const char* cls) : cls_(cls) {}

    // B: T or a base of it (the level intros keep their links in LevelIntro).
    template <class F, class B>
    Links& need(const char* field, F B::*m) {
        // For an inherited field, &T::field has the type "member of the base", so B is deduced
        // apart from T; a signature written with F T::* would not accept the base's fields. The
        // assertion turns a pointer into an unrelated class into a plain compile error.
        static_assert(std::is_base_of_v<B, T>);
        // The lambda holds a pointer to member, not the address of a field, so the same check
        // serves any instance of T. The false means it runs whether or not the behaviour has
        // started, as a designer link must be there from the load on.
        checks_.push_back({field, false, [m](T& t) { return linked(t.*m) ? "" : "is not linked"; }});
        return *this;
    }
    // B: T or a base of it (the level intros keep their links in LevelIntro).
    template <class F, class B>
    Links& found(const char* field, F B::*m) {
        static_assert(std::is_base_of_v<B, T>);
        // The true delays the check until the behaviour has started, since before that an empty
        // field is normal. The other side of this is that a behaviour which does not start
        // produces no line from here; wakes() is the rule that speaks up for one that stays
        // asleep.
        checks_.push_back({field, true, [m](T& t) { return linked(t.*m) ? "" : "is not linked"; }});
        return *this;
    }
    /// In play the behaviour has woken (its awake reads the profile, fills its HUD).
    Links& wakes() {
        wakes_ = true;
        return *this;
    }
    /// `why(t)` returns "" when the rule holds, else what is wrong.
    Links& check(const char* field, std::function<std::string(T&)> why) {
        // The text given as field is only a label in the report, so it can also name a nested
        // field or a component. These checks run before start as well, so `why` must cope with
        // links that are still empty.
        checks_.push_back({field, false, std::move(why)});
        return *this;
    }
    /// The links hold only in this scene (a panel the menus give to an object that lives on).
    Links& in_scene(const char* scene) {
        // Limits the whole rule, including wakes() and templates(), not just the links that follow
        // it in the chain. The pointer is kept and the text is compared by content with the active
        // scene's name.
        scene_ = scene;
        return *this;
    }
    /// The spawner's templates: each set one is built and its behaviours checked too.
    Links& templates(std::function<std::vector<const engine::Prefab*>(T&)> f) {
        // The function must return addresses of fields of the T it is given. They are read after
        // the walk has finished, so the address of a local Prefab would dangle. Empty templates
        // may be listed; they are passed over.
        templates_ = std::move(f);
        return *this;
    }

    // Implicit on purpose of the call form: push_back takes a Rule, and the chain is converted on
    // the way in. Everything is captured by copy because the builder is a temporary that ends with
    // that statement, so a captured `this` would dangle at the first walk.
    operator Rule() const {
        return Rule{[cls = cls_, checks = checks_, templates = templates_, wakes = wakes_, scene = scene_](
                        Component& c, GameObject& go, Report& r) {
            // The cast is the filter that pairs rules with components. A null result is the
            // ordinary case, and an object of a class derived from T matches too and is held to
            // the same links.
            T* t = dynamic_cast<T*>(&c);
            if (!t || (scene && r.scene != scene)) return;
            // Asked only in play, since behaviours under a HUD that the intro keeps off may
            // rightly be asleep before then. It does not end the rule: the field checks below
            // still run and may add lines of their own.
            if (wakes && r.in_play && !t->awoken())
                r.missing.push_back(engine::object_path(go) + ": " + cls + " never woke");
            for (const Check& k : checks) {
                // Skips only the found() checks; need() and check() entries of the same rule go
                // on.
                if (k.when_started && !t->started()) continue;
                std::string why = k.why(*t);
                // Produces lines such as "A/B: Score_Script.WaveText is not linked". The last test
                // of this suite compares such lines word for word, and the known-gap patterns must
                // match them whole, so a change of wording here has to be carried over to both.
                if (!why.empty()) r.missing.push_back(engine::object_path(go) + ": " + cls + "." + k.field + " " + why);
            }
            // Most classes set no template function, and calling an empty std::function throws,
            // hence the test before the loop.
            if (templates)
                for (const engine::Prefab* p : templates(*t))
                    if (*p) {
                        // Only noted here, not built. Building is left to check_world, which can
                        // then skip repeated names and follow templates inside templates.
                        r.templates.push_back(p);
                        r.template_owner.push_back(engine::object_path(go) + ": " + cls + " template '" + p->name + "'");
                    }
        }};
    }

private:
    // One line of the rule. `why` returns an empty string when all is well, and the text after the
    // field name otherwise; when_started is what sets found() apart from need().
    struct Check {
        const char* field;
        bool when_started;
        std::function<std::string(T&)> why;
    };
    // Kept as a bare pointer, like the field and scene names, and copied as such into the finished
    // rule. It has to be a string literal or something else that lasts as long as the rule table.
    const char* cls_;
    std::vector<Check> checks_;
    std::function<std::vector<const engine::Prefab*>(T&)> templates_;
    bool wakes_ = false;
    const char* scene_ = nullptr;
};

// The field name is written once and used both as text and as member pointer, so a renamed field
// cannot leave an old name in the report. The class still has to be given, because the
// preprocessor cannot take it from the chain.
#define NEED(C, f) need(#f, &C::f)
#define FOUND(C, f) found(#f, &C::f)

/// The template builds an object that carries (itself or below) a `C`.
template <class C>
std::string builds_with(const engine::Prefab& p, const char* what) {
    // An empty template gets the same words as need() gives. A class that has both, as crossbow
    // does for projectile, yields two identical lines, which the set in check_world merges into
    // one; throwgrenade has only this check and still reports an empty projectile.
    if (!p) return "is not linked";
    // Builds a real object in the world being walked, which is why the walk works on a list taken
    // beforehand. A template that builds nothing ends up in the same message as one that lacks the
    // component.
    GameObject* g = engine::instantiate(p);
    const bool has = g && g->get_component_in_children<C>(true);
    if (g) engine::destroy(g);
    return has ? "" : std::string("builds an object without ") + what;
}

/// The intro behaviours share their links.
template <class T>
Links<T> intro(const char* cls) {
    // Returned by value, so each intro can go on chaining its own links, such as its dialogue
    // text, onto the shared six. T must have all six fields, itself or through a base; otherwise
    // the instantiation fails to compile.
    Links<T> l(cls);
    l.NEED(T, GameOBJs).NEED(T, CutSOBJs).NEED(T, SkipBTN).NEED(T, CameraAnim).NEED(T, CutSceneCamera).NEED(T, CutSceneCanves);
    return l;
}

const std::vector<Rule>& rules() {
    // Built on the first call and kept for the whole run, so the regular cost is only the walk. A
    // behaviour class without an entry here is not checked at all: a new class with required links
    // needs its own line, and nothing warns when it is left out.
    static const std::vector<Rule> kRules = [] {
        std::vector<Rule> r;
        // Player rig
        r.push_back(Links<playercontroller>("playercontroller")
                        .NEED(playercontroller, mycamera).NEED(playercontroller, healthtext)
                        .NEED(playercontroller, healthBar).NEED(playercontroller, damageScreen)
                        .NEED(playercontroller, scratchImg).NEED(playercontroller, recoilCamera)
                        .NEED(playercontroller, Deadplayer_CAM_POS).NEED(playercontroller, Deadplayer_CAM)
                        .NEED(playercontroller, weaponroot).FOUND(playercontroller, rotatescript)
                        .FOUND(playercontroller, inventory).FOUND(playercontroller, controller)
                        .NEED(playercontroller, rFire).NEED(playercontroller, crossHair));
        // Fails only when both buttons are empty, and then files the fault once, under the
        // right-hand field. Two need() calls would reject a scene that is built with a single
        // button.
        r.push_back(Links<playerrotate>("playerrotate").check("TwistPlayerRightSetBTN", [](playerrotate& p) {
            // One turn button may serve both control sides.
            return p.TwistPlayerRightSetBTN || p.TwistPlayerLeftSetBTN ? "" : "is not linked (nor TwistPlayerLeftSetBTN)";
        }));
        r.push_back(Links<weaponselector>("weaponselector")
                        .NEED(weaponselector, Weapons).NEED(weaponselector, ammotext).NEED(weaponselector, clipSizeTM)
                        .FOUND(weaponselector, playercontrol).NEED(weaponselector, WeaponchangerLeftSetBTN)
                        .NEED(weaponselector, WeaponchangerRightSetBTN));
        r.push_back(Links<genericShooter>("genericShooter")
                        .NEED(genericShooter, weaponcamera).NEED(genericShooter, recoilCamera)
                        .NEED(genericShooter, rayfirer).FOUND(genericShooter, weaponfirer).NEED(genericShooter, player)
                        .FOUND(genericShooter, playercontrol).FOUND(genericShooter, inventory)
                        .FOUND(genericShooter, cameracontroller).FOUND(genericShooter, myanimation)
                        .NEED(genericShooter, muzzle).FOUND(genericShooter, GernadeScrpt)
                        .check("Gun_parts_Script", [](genericShooter& g) -> std::string {
                            // A mission gun shows its bought paint: its model carries a game-gun
                            // Gun_parts_Script.
                            auto* parts = g.game_object()->get_component_in_children<Gun_parts_Script>(true);
                            // The two faults are told apart because they call for different
                            // repairs: no part script anywhere on the gun, or one that is there
                            // but lacks the game-gun mark. The early return also keeps the next
                            // line from reading through a null pointer.
                            if (!parts) return "is missing on the gun's model";
                            return parts->IsGameGun ? "" : "is not marked IsGameGun";
                        }));
        r.push_back(Links<crossbow>("crossbow")
                        .NEED(crossbow, projectile).NEED(crossbow, projectilePos).NEED(crossbow, weaponcamera)
                        .NEED(crossbow, recoilCamera).FOUND(crossbow, playercontrol).FOUND(crossbow, inventory)
                        .FOUND(crossbow, myanimation).FOUND(crossbow, GernadeScrpt)
                        .check("projectile", [](crossbow& c) {
                            return builds_with<Crossbow_ArrowOBj>(c.projectile, "Crossbow_ArrowOBj");
                        })
                        .templates([](crossbow& c) { return std::vector<const engine::Prefab*>{&c.projectile}; }));
        r.push_back(Links<Thumper>("Thumper")
                        .NEED(Thumper, projectile).NEED(Thumper, projectilePos).NEED(Thumper, weaponcamera)
                        .NEED(Thumper, recoilCamera).FOUND(Thumper, playercontrol).FOUND(Thumper, inventory)
                        .FOUND(Thumper, myanimation)
                        .check("projectile", [](Thumper& t) {
                            return builds_with<GernadeLauncher_GernadeOBJ>(t.projectile, "GernadeLauncher_GernadeOBJ");
                        })
                        .templates([](Thumper& t) { return std::vector<const engine::Prefab*>{&t.projectile}; }));
        r.push_back(Links<knife>("knife")
                        .FOUND(knife, weaponfirer).FOUND(knife, inventory).FOUND(knife, playercontrol)
                        .FOUND(knife, myanimation));
        r.push_back(Links<raycastfire>("raycastfire")
                        .NEED(raycastfire, GameManagerOBJ)
                        .NEED(raycastfire, EnemyCrossHair).NEED(raycastfire, EnemyHealth)
                        .NEED(raycastfire, EnemyHealthbar).NEED(raycastfire, lineprefab));
        // projectile has no need() here because builds_with reports an empty template itself.
        // wakes() is set on top of the links: a thrower whose object stays inactive could have all
        // its designer links and still be of no use in the mission.
        r.push_back(Links<throwgrenade>("throwgrenade")
                        .NEED(throwgrenade, grenadeLtext).NEED(throwgrenade, grenadeRtext)
                        .NEED(throwgrenade, GameManagerOBJ_val).NEED(throwgrenade, grenadeThrowPosition)
                        .FOUND(throwgrenade, myanimation).wakes()
                        .check("projectile", [](throwgrenade& t) {
                            return builds_with<GernadeLauncher_GernadeOBJ>(t.projectile, "GernadeLauncher_GernadeOBJ");
                        })
                        .templates([](throwgrenade& t) { return std::vector<const engine::Prefab*>{&t.projectile}; }));
        // A projectile is normally not standing in a scene, so this rule does its work in the
        // template pass: throwgrenade and Thumper list their projectile, check_world builds it,
        // and the walk over the result lands here.
        r.push_back(Links<GernadeLauncher_GernadeOBJ>("GernadeLauncher_GernadeOBJ").NEED(GernadeLauncher_GernadeOBJ, explosion));
        r.push_back(Links<Crossbow_ArrowOBj>("Crossbow_ArrowOBj").NEED(Crossbow_ArrowOBj, explosion));
        r.push_back(Links<Health_up_script>("Health_up_script")
                        .NEED(Health_up_script, HealEffectsCamera).NEED(Health_up_script, HealthBTN)
                        .NEED(Health_up_script, healLtext).NEED(Health_up_script, healRtext)
                        .FOUND(Health_up_script, PlayerController).wakes());
        r.push_back(Links<KnifeHandler>("KnifeHandler").NEED(KnifeHandler, knifObj));
        r.push_back(Links<DamageSide_Script>("DamageSide_Script").NEED(DamageSide_Script, DamagePanal));
        r.push_back(Links<DI_System>("DI_System")
                        .NEED(DI_System, holder).NEED(DI_System, camera).NEED(DI_System, player)
                        .NEED(DI_System, indicatorPrefab));
        // Mission flow and HUD
        r.push_back(Links<GameMission_DataManger_Script>("GameMission_DataManger_Script")
                        .check("Missions", [](GameMission_DataManger_Script& g) -> std::string {
                            // Only the mission stored at this moment is checked, so gaps in the
                            // list for other missions show up when their own case runs.
                            // check_scene and the last test store the number before loading;
                            // without a stored number it is 0.
                            const int m = engine::Prefs::get_int("Mission_ID_", 0);
                            // The order matters: both range tests must come before the index. With
                            // five entries and mission 5, the second test stops it and the line
                            // reads "has no entry for mission 5"; an entry that exists but is
                            // empty gets the same text.
                            if (m < 0 || m >= static_cast<int>(g.Missions.size()) || !g.Missions[static_cast<std::size_t>(m)])
                                return "has no entry for mission " + std::to_string(m);
                            return "";
                        })
                        .NEED(GameMission_DataManger_Script, CutSceneCamera));
        // PlayerPos and ZombieBoxs sit inside the MissionData member, where a single &Class::field
        // cannot reach, so they go through check() and call linked() themselves. PlayerObj and
        // PlayerOBJ are two separate fields, and both are required.
        r.push_back(Links<Mission_manager>("Mission_manager")
                        .NEED(Mission_manager, ZombieSpawner).NEED(Mission_manager, PlayerObj)
                        .NEED(Mission_manager, PlayerOBJ)
                        .check("MissionData.PlayerPos",
                               [](Mission_manager& m) { return linked(m.MissionData.PlayerPos) ? "" : "is not linked"; })
                        .check("MissionData.ZombieBoxs",
                               [](Mission_manager& m) { return linked(m.MissionData.ZombieBoxs) ? "" : "is not linked"; }));
        // MissionSuccessScreen is tested twice under one name. If the screen is not linked at all,
        // two lines appear, "is not linked" and "has no MissionProgression_Script", and one repair
        // clears both.
        r.push_back(Links<Score_Script>("Score_Script")
                        .NEED(Score_Script, ScoreText).NEED(Score_Script, KillStreakText).NEED(Score_Script, WaveText)
                        .NEED(Score_Script, ZombiesToKill).NEED(Score_Script, NextWaveText)
                        .NEED(Score_Script, MissionSuccessIMG).NEED(Score_Script, MissionFailedIMG)
                        .NEED(Score_Script, FPSController).NEED(Score_Script, MissionSuccessScreen)
                        .NEED(Score_Script, MissionFailScreen).NEED(Score_Script, HeaderScreen)
                        .NEED(Score_Script, FooterScreen).NEED(Score_Script, ZombieSpawner).NEED(Score_Script, UITEXT)
                        .check("MissionSuccessScreen", [](Score_Script& s) -> std::string {
                            // The complete screen is the one with Next.
                            auto* p = s.MissionSuccessScreen ? s.MissionSuccessScreen->get_component_in_children<MissionProgression_Script>(true) : nullptr;
                            if (!p) return "has no MissionProgression_Script";
                            // Asked here and not in the rule for MissionProgression_Script,
                            // because that class also serves screens without a Next button; a
                            // need() there would fail them.
                            return p->NextBTN ? "" : "has no NextBTN";
                        }));
        r.push_back(Links<MissionCanves_Manager_script>("MissionCanves_Manager_script")
                        .NEED(MissionCanves_Manager_script, PauseBTN).NEED(MissionCanves_Manager_script, PauseScreen)
                        .NEED(MissionCanves_Manager_script, FPSScreen));
        r.push_back(Links<PauseSettings_Manger>("PauseSettings_Manger")
                        .NEED(PauseSettings_Manger, MusicSlider).NEED(PauseSettings_Manger, SoundSlider)
                        .NEED(PauseSettings_Manger, SenstivitySlider).NEED(PauseSettings_Manger, RightScreenSetBTN)
                        .NEED(PauseSettings_Manger, RighScreenSettTick).NEED(PauseSettings_Manger, LeftScreenSetBTN)
                        .NEED(PauseSettings_Manger, LeftScreenSetTick).NEED(PauseSettings_Manger, ResumeBTN)
                        .NEED(PauseSettings_Manger, RestartBTN).NEED(PauseSettings_Manger, HomeBTN)
                        .NEED(PauseSettings_Manger, FPSScreen).NEED(PauseSettings_Manger, RightControlSetOBJs)
                        .NEED(PauseSettings_Manger, LeftControlSetOBJs).NEED(PauseSettings_Manger, RageLeftBTN)
                        .NEED(PauseSettings_Manger, RageRightBTN));
        r.push_back(Links<MissionProgression_Script>("MissionProgression_Script")
                        .NEED(MissionProgression_Script, RestartBTN)
                        .NEED(MissionProgression_Script, HomeBTN).NEED(MissionProgression_Script, KillsTEXT)
                        .NEED(MissionProgression_Script, KillStreaksTEXT).NEED(MissionProgression_Script, RewardsTEXT));
        r.push_back(Links<MissionHeader_Manger>("MissionHeader_Manger")
                        .NEED(MissionHeader_Manger, BackToMainBTN).NEED(MissionHeader_Manger, BackToMPBTN)
                        .NEED(MissionHeader_Manger, CashTXT).NEED(MissionHeader_Manger, GoldTXT)
                        .NEED(MissionHeader_Manger, CashBTN).NEED(MissionHeader_Manger, GoldBTN)
                        .NEED(MissionHeader_Manger, ShopScreen).NEED(MissionHeader_Manger, Footer));
        r.push_back(Links<MissionShop_Manager>("MissionShop_Manager")
                        .NEED(MissionShop_Manager, CashBTN).NEED(MissionShop_Manager, GoldBTN)
                        .NEED(MissionShop_Manager, OfferBTN).NEED(MissionShop_Manager, ItemsBTN)
                        .NEED(MissionShop_Manager, CashScreen).NEED(MissionShop_Manager, GoldScreen)
                        .NEED(MissionShop_Manager, OfferScreen).NEED(MissionShop_Manager, ItemsScreen)
                        .FOUND(MissionShop_Manager, Header));
        r.push_back(Links<RageMode_Script>("RageMode_Script")
                        .NEED(RageMode_Script, RageLeftSetBTN).NEED(RageMode_Script, RageRightSetBTN)
                        .NEED(RageMode_Script, RageFiller).NEED(RageMode_Script, RageTEXT)
                        .NEED(RageMode_Script, RageFlare).NEED(RageMode_Script, FireButtonIMGs)
                        .NEED(RageMode_Script, RageEffectsCamera).NEED(RageMode_Script, RageTimeTXT)
                        .NEED(RageMode_Script, PlayerObj).NEED(RageMode_Script, CameraObj)
                        .FOUND(RageMode_Script, PlayerController));
        r.push_back(Links<Timer_Script>("Timer_Script").NEED(Timer_Script, Timee));
        r.push_back(Links<Tutorial_script>("Tutorial_script")
                        .NEED(Tutorial_script, BlackScreen).NEED(Tutorial_script, MoveAroundScreen)
                        .NEED(Tutorial_script, FireScreen).NEED(Tutorial_script, GernadeScreen)
                        .NEED(Tutorial_script, HealthScreen).NEED(Tutorial_script, ReloadScreen)
                        .NEED(Tutorial_script, RageScreen).NEED(Tutorial_script, Gun).NEED(Tutorial_script, FireBtn)
                        .NEED(Tutorial_script, GernadeBtn).NEED(Tutorial_script, HealthBtn)
                        .NEED(Tutorial_script, ReloadBtn).NEED(Tutorial_script, RageBtn)
                        .NEED(Tutorial_script, GunChangerBtn).NEED(Tutorial_script, TwisterBtn)
                        .NEED(Tutorial_script, PauseBtn).FOUND(Tutorial_script, P_C));
        // Zombies and props
        r.push_back(Links<Zombie_Spawner>("Zombie_Spawner")
                        .NEED(Zombie_Spawner, ZombieBOXs).NEED(Zombie_Spawner, HomelessZombies)
                        .NEED(Zombie_Spawner, MechZombies)
                        .templates([](Zombie_Spawner& s) {
                            // DogZombies and BatZombies are listed without a need() above, so a
                            // level may leave them empty and they are then skipped. Once set, they
                            // are built and checked like the two required ones.
                            return std::vector<const engine::Prefab*>{&s.HomelessZombies, &s.MechZombies, &s.DogZombies,
                                                                      &s.BatZombies};
                        }));
        r.push_back(Links<EnmyMovement_Script>("EnmyMovement_Script")
                        .FOUND(EnmyMovement_Script, NavAgent)
                        .check("ThorwObjPrefab", [](EnmyMovement_Script& m) -> std::string {
                            // The template matters only to a zombie that throws. Without this
                            // early return, each one that does not throw would be reported for an
                            // empty ThorwObjPrefab.
                            if (!m.ThorwObj) return "";  // throws nothing
                            return builds_with<Thrown_obj_Script>(m.ThorwObjPrefab, "Thrown_obj_Script");
                        }));
        r.push_back(Links<Enmy_Stats_Script>("Enmy_Stats_Script").NEED(Enmy_Stats_Script, AllParts));
        r.push_back(Links<DismemberOnShot>("DismemberOnShot")
                        .NEED(DismemberOnShot, Rootparent).NEED(DismemberOnShot, ImpactBlood)
                        .NEED(DismemberOnShot, UITEXT));
        r.push_back(Links<Barrel_script>("Barrel_script")
                        .NEED(Barrel_script, GameManagerOBJ).NEED(Barrel_script, explosion));
        // Cut-scenes
        r.push_back(intro<Tutorial_CutScene_script>("Tutorial_CutScene_script")
                        .NEED(Tutorial_CutScene_script, DialogeText).NEED(Tutorial_CutScene_script, Zombie1)
                        .NEED(Tutorial_CutScene_script, Zombie2).NEED(Tutorial_CutScene_script, Zombie3));
        r.push_back(intro<PrisonCut_Scene_Script>("PrisonCut_Scene_Script").NEED(PrisonCut_Scene_Script, DialogeText));
        r.push_back(intro<CityCut_Scene_Script>("CityCut_Scene_Script").NEED(CityCut_Scene_Script, DialogeText));
        r.push_back(intro<BridgeCut_Scene_Script>("BridgeCut_Scene_Script").NEED(BridgeCut_Scene_Script, DialogeText));
        r.push_back(intro<TrainCut_Scene_Script>("TrainCut_Scene_Script").NEED(TrainCut_Scene_Script, DialogeText));
        // Needs only the shared intro links: unlike the other intros in the table, it is not asked
        // for a DialogeText.
        r.push_back(intro<RunIN_CutScene_ForAll_Script>("RunIN_CutScene_ForAll_Script"));
        r.push_back(Links<CutSceneZombiePos>("CutSceneZombiePos").NEED(CutSceneZombiePos, EndPosZom));
        r.push_back(Links<CutScene_HelperScript>("CutScene_HelperScript")
                        .NEED(CutScene_HelperScript, Door1).NEED(CutScene_HelperScript, Door2)
                        .NEED(CutScene_HelperScript, Shutter));
        r.push_back(Links<TypeWritterEffect_Script>("TypeWritterEffect_Script").NEED(TypeWritterEffect_Script, MainText));
        r.push_back(Links<PanAndZoom>("PanAndZoom").NEED(PanAndZoom, MapCam));
        r.push_back(Links<CameraRotate>("CameraRotate").NEED(CameraRotate, vehicleRoot));
        // Shell
        r.push_back(Links<LeverLoader_Script>("LeverLoader_Script")
                        .NEED(LeverLoader_Script, LoadingScreen).NEED(LeverLoader_Script, LoadingBar)
                        .NEED(LeverLoader_Script, LoadingTxt));
        r.push_back(Links<SplashToGameScript>("SplashToGameScript")
                        .NEED(SplashToGameScript, PrivacyPolicyScreen).NEED(SplashToGameScript, SSObj));
        r.push_back(Links<ExitingGame_script>("ExitingGame_script")
                        .NEED(ExitingGame_script, YesBTN).NEED(ExitingGame_script, NoBTN));
        // Menus
        r.push_back(Links<Canves_Manager>("Canves_Manager")
                        .NEED(Canves_Manager, LoadingScreen).NEED(Canves_Manager, Main_Screen)
                        .NEED(Canves_Manager, Gun_Screen).NEED(Canves_Manager, Header_Screen)
                        .NEED(Canves_Manager, Footer_Screen).NEED(Canves_Manager, Settings_Screen)
                        .NEED(Canves_Manager, Exiting_Panal).NEED(Canves_Manager, GunCamera)
                        .NEED(Canves_Manager, SettingsBTN).NEED(Canves_Manager, ScreenNameTXT)
                        .NEED(Canves_Manager, BackBTNitems).NEED(Canves_Manager, ExitBTNitems)
                        .NEED(Canves_Manager, Screens));
        r.push_back(Links<Header_manager>("Header_manager")
                        .NEED(Header_manager, BackBTN).NEED(Header_manager, SettingsBackBTN)
                        .NEED(Header_manager, SettingsBTN).NEED(Header_manager, MoreAppsBTN)
                        .NEED(Header_manager, PrivacyBTN).NEED(Header_manager, CashTXT).NEED(Header_manager, GoldTXT)
                        .NEED(Header_manager, AddCashBTN).NEED(Header_manager, AddGoldBTN));
        r.push_back(Links<Main_Menu_manager>("Main_Menu_manager")
                        .NEED(Main_Menu_manager, PlayBTN).NEED(Main_Menu_manager, WeaponBTN)
                        .NEED(Main_Menu_manager, ShopBTN));
        r.push_back(Links<Mission_Selection_manager>("Mission_Selection_manager")
                        .NEED(Mission_Selection_manager, SelectBTN).NEED(Mission_Selection_manager, RewardCashTEXT)
                        .NEED(Mission_Selection_manager, RewardGoldTEXT));
        r.push_back(Links<Mode_Selection_manager>("Mode_Selection_manager").NEED(Mode_Selection_manager, SelectBTN));
        r.push_back(Links<Gun_Selection_manager>("Gun_Selection_manager")
                        .NEED(Gun_Selection_manager, SelectBTN).NEED(Gun_Selection_manager, BuyBTN)
                        .NEED(Gun_Selection_manager, PaintBTN).NEED(Gun_Selection_manager, UseSkinBTN)
                        .NEED(Gun_Selection_manager, LeftSkinBTN).NEED(Gun_Selection_manager, RightSkinBTN)
                        .NEED(Gun_Selection_manager, BuyPanal).NEED(Gun_Selection_manager, NotEounghPanal)
                        .NEED(Gun_Selection_manager, YesBTN).NEED(Gun_Selection_manager, NoBTN)
                        .NEED(Gun_Selection_manager, MagCapS).NEED(Gun_Selection_manager, DamageS)
                        .NEED(Gun_Selection_manager, FireRateS).NEED(Gun_Selection_manager, GunPriceText)
                        .NEED(Gun_Selection_manager, WeaponsPlayers).NEED(Gun_Selection_manager, WeaponsX)
                        .NEED(Gun_Selection_manager, GunCamera));
        r.push_back(Links<GunButton_Handler>("GunButton_Handler")
                        .NEED(GunButton_Handler, WeaponsBTN).NEED(GunButton_Handler, LockIMG)
                        .NEED(GunButton_Handler, SelectedIMG));
        r.push_back(Links<Settings_manager>("Settings_manager")
                        .NEED(Settings_manager, MusicSlider).NEED(Settings_manager, SoundSlider)
                        .NEED(Settings_manager, SenstivitySlider).NEED(Settings_manager, RightScreenSetBTN)
                        .NEED(Settings_manager, RighScreenSettTick).NEED(Settings_manager, LeftScreenSetBTN)
                        .NEED(Settings_manager, LeftScreenSetTick));
        r.push_back(Links<Shop_manager>("Shop_manager")
                        .NEED(Shop_manager, CashBTN).NEED(Shop_manager, GoldBTN).NEED(Shop_manager, OfferBTN)
                        .NEED(Shop_manager, ItemsBTN).NEED(Shop_manager, CashScreen).NEED(Shop_manager, GoldScreen)
                        .NEED(Shop_manager, OfferScreen).NEED(Shop_manager, ItemsScreen));
        // Ads, and the publisher's other games on the menus and their loading screen
        r.push_back(Links<AdsLinker>("AdsLinker")
                        .NEED(AdsLinker, AdsScript).NEED(AdsLinker, AdManager).NEED(AdsLinker, RemoteScript)
                        .NEED(AdsLinker, RandomSequence));
        r.push_back(Links<RemoteValues>("RemoteValues").NEED(RemoteValues, AdManager));
        // Without the scene limit, an object that lives on into a later scene would be reported
        // there for panels that belong to the menus.
        r.push_back(Links<CrossPromotion>("CrossPromotion")
                        .in_scene("UI_Screen")
                        .NEED(CrossPromotion, HomeCrossPromotionGameObject).NEED(CrossPromotion, HomeVideoPlayer)
                        .NEED(CrossPromotion, HomeImage).NEED(CrossPromotion, HomeGameNameText)
                        .NEED(CrossPromotion, HomeButton).NEED(CrossPromotion, LoadingCrossPromotionGameObject)
                        .NEED(CrossPromotion, LoadingVideoPlayer).NEED(CrossPromotion, LoadingImage)
                        .NEED(CrossPromotion, LoadingGameNameText).NEED(CrossPromotion, LoadingButton));
        r.push_back(Links<CrossPromotionServer>("CrossPromotionServer")
                        .in_scene("UI_Screen")
                        .NEED(CrossPromotionServer, HomeImage).NEED(CrossPromotionServer, HomeGameNameText)
                        .NEED(CrossPromotionServer, HomeButton));
        // Server side of the menus
        r.push_back(Links<CrossPromoLinker>("CrossPromoLinker").NEED(CrossPromoLinker, LocRef));
        // Tests for a neighbour component, not a field: "ReverseGeocoder" is the class looked for
        // beside the script, so a fault reads "LocationScript.ReverseGeocoder is missing beside it
        // ...".
        r.push_back(Links<LocationScript>("LocationScript").check("ReverseGeocoder", [](LocationScript& l) {
            return l.get_component<ReverseGeocoder>() ? "" : "is missing beside it (no country without it)";
        }));
        return r;
    }();
    return kRules;
}

// Offers each component to all the rules; those for other classes return at once. The list is
// taken by the caller beforehand, because builds_with creates and destroys objects while this loop
// runs and a walk over the world's own container could be upset by that.
void walk(const std::vector<GameObject*>& objects, Report& report) {
    for (GameObject* go : objects) {
        // Objects already marked for destruction may have lost their links rightly, and would only
        // add false faults.
        if (go->destroy_pending()) continue;
        for (auto& c : go->components())
            for (const Rule& rule : rules()) rule.apply(*c, *go, report);
    }
}

// Copies the pointers so that objects added to the world during the walk neither disturb the loop
// nor get checked as if they belonged to the scene.
std::vector<GameObject*> all_objects(engine::World& w) {
    std::vector<GameObject*> out;
    for (auto& o : w.objects()) out.push_back(o.get());
    return out;
}

// Lists the object itself first and then everything below it, depth first. A built template must
// be checked through its children too, as its behaviours need not sit on the root.
void subtree(GameObject* g, std::vector<GameObject*>& out) {
    out.push_back(g);
    for (engine::Transform* c : g->transform()->children()) subtree(c->game_object(), out);
}

/// Checks the world; then builds each template the walk met (once per name) and checks it.
void check_world(engine::World& w, const std::string& label, bool in_play, std::set<std::string>& missing) {
    Report r;
    r.in_play = in_play;
    r.scene = w.scenes().active_scene().name;
    walk(all_objects(w), r);
    for (auto& m : r.missing) missing.insert(label + ": " + m);
    // Templates met on the way, and the templates those carry (a grenade's blast), once each.
    std::set<std::string> built;
    // Keeps the built objects until the loop is over. A template found inside one of them is a
    // field of that object, so destroying it early would leave r.templates pointing at freed
    // memory.
    std::vector<GameObject*> made;
    // Works as a queue that grows while it is read: nested templates are appended below and
    // reached later by the same loop. It has to go by index and ask for size() afresh each time,
    // as push_back may move the vector's storage.
    for (std::size_t i = 0; i < r.templates.size(); ++i) {
        const engine::Prefab& p = *r.templates[i];
        // Judged by name, so two different templates that share a name count as one. It also ends
        // the loop for a template that leads back to itself.
        if (!built.insert(p.name).second) continue;
        // A copy, not a reference: template_owner grows further down while this text is still in
        // use.
        const std::string owner = r.template_owner[i];
        GameObject* g = engine::instantiate(p);
        if (!g) {
            missing.insert(label + ": " + owner + " builds nothing");
            continue;
        }
        made.push_back(g);
        std::vector<GameObject*> objs;
        subtree(g, objs);
        // A separate report, so that its lines can be prefixed with the owner and its templates
        // appended with the path that led to them. in_play stays false because an object built a
        // moment ago is not expected to have woken; the scene is passed on so that in_scene()
        // rules still judge correctly.
        Report inner;
        inner.scene = r.scene;
        walk(objs, inner);
        for (auto& m : inner.missing) missing.insert(label + ": " + owner + ": " + m);
        for (std::size_t k = 0; k < inner.templates.size(); ++k) {
            r.templates.push_back(inner.templates[k]);
            // Spells out the chain from scene object to inner template, for example "A:
            // throwgrenade template 'P' > P: GernadeLauncher_GernadeOBJ template 'Q'", so a fault
            // deep inside can be traced back to a field in the scene.
            r.template_owner.push_back(owner + " > " + inner.template_owner[k]);
        }
    }
    for (GameObject* g : made) engine::destroy(g);
    w.run_frames(1);  // the templates built for the check go away
}

struct SceneCase {
    const char* scene;
    // -1 marks a scene that is not a mission: it gets no second check in play, and its label
    // carries no number.
    int mission;  // stored "Mission_ID_" before the load
    std::string label() const {
        // {"Splash", -1} gives "Splash", while a level with mission 5 gives its scene name and "
        // (mission 5)". The number keeps the faults of missions that share a scene apart.
        return std::string(scene) + (mission >= 0 ? " (mission " + std::to_string(mission) + ")" : "");
    }
};

/// Links that work in progress elsewhere is to add, one pattern each (over the whole line):
/// a match is printed, not failed. A pattern that matches nothing any more is printed as
/// "linked now": take it off then, so that it cannot hide a later loss of the same link.
const std::vector<std::pair<std::string, std::regex>>& known_gaps() {
    static const std::vector<std::pair<std::string, std::regex>> kGaps = [] {
        std::vector<std::pair<std::string, std::regex>> g;
        // add("what is awaited", "pattern over the whole line"); none at present.
        [[maybe_unused]] auto add = [&](const char* what, const char* pattern) {
            // The patterns are used with regex_match, so they must cover the line from the scene
            // label to the last word; a bare field name matches nothing and would be listed as
            // linked now. Dots and brackets, as in "(mission 5)", need escaping.
            g.emplace_back(what, std::regex(pattern));
        };
        return g;
    }();
    return kGaps;
}

/// The Skip button of the intro that runs now.
engine::Button* running_intro_skip(engine::World& w) {
    // The argument is a null pointer that only carries a type, which the lambda recovers from
    // decltype; it is not dereferenced. This lets one body search for each of the unrelated intro
    // classes.
    auto first = [&](auto* tag) -> engine::Button* {
        using T = std::remove_pointer_t<decltype(tag)>;
        // A level can hold several intros, of which only the active and enabled one counts. One
        // without a SkipBTN is passed over, and check_scene then ends with "no intro is running".
        for (T* t : w.find_objects_of_type<T>())
            if (t->is_active_and_enabled() && t->SkipBTN) return t->SkipBTN.get();
        return nullptr;
    };
    engine::Button* b = nullptr;
    // Each search runs only if the earlier ones found nothing. A new intro class must be added
    // here as well as to the rules, or its mission cannot get past the intro in this test.
    if (!b) b = first(static_cast<Tutorial_CutScene_script*>(nullptr));
    if (!b) b = first(static_cast<PrisonCut_Scene_Script*>(nullptr));
    if (!b) b = first(static_cast<CityCut_Scene_Script*>(nullptr));
    if (!b) b = first(static_cast<BridgeCut_Scene_Script*>(nullptr));
    if (!b) b = first(static_cast<TrainCut_Scene_Script*>(nullptr));
    if (!b) b = first(static_cast<RunIN_CutScene_ForAll_Script*>(nullptr));
    return b;
}

class SceneLinks : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        // Must come before any scene is loaded, since behaviours and the Missions rule read the
        // preferences as they run. The fixture keeps ownership; only a pointer is handed over.
        engine::Prefs::install(store.get());
        PublisherConfig::set_base_url("http://127.0.0.1:9");  // refused at once: the fallbacks run
    }
    void TearDown() override {
        PublisherConfig::reset();
        // Takes the store out before the fixture's destructor frees it, so no pointer to a dead
        // store stays installed for the next test.
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    /// Builds the scene as the game loads it, lets its loaders run, checks it; for a mission,
    /// ends the intro with its Skip button and checks again (links found at start).
    void check_scene(const SceneCase& c, std::set<std::string>& missing) {
        engine::World w;
        // The store is shared by all the cases of a test, so a scene without a mission gets a
        // fixed number too; otherwise its result would depend on which case ran before it.
        store->set_int("Mission_ID_", c.mission < 0 ? 3 : c.mission);
        content::register_scenes(w);
        // Scenes have to be registered first for the name to be found. A failed ASSERT returns
        // from this helper only: the test is marked failed, but the loop in the caller goes on to
        // the next scene.
        ASSERT_TRUE(w.scenes().load_scene_now(c.scene)) << c.scene;
        w.run_frames(90);
        check_world(w, c.label(), false, missing);
        if (c.mission < 0) return;
        auto& ui = w.system<engine::UiSystem>();
        // Serves as both loop condition and failure text. It stays like this if no intro turns up,
        // and otherwise holds the last answer of finger_click, which is empty once the click has
        // gone through.
        std::string why = "no intro is running";
        // Tries again each frame, as the button may not be there or not yet be pressable when the
        // intro begins. 600 frames is the limit; one more frame runs after the successful click
        // before the loop ends.
        for (int frame = 0; frame < 600 && !why.empty(); ++frame) {
            if (engine::Button* skip = running_intro_skip(w)) why = ui.finger_click(*skip);
            w.run_frames(1);
        }
        ASSERT_EQ(why, "") << c.label() << ": the intro's Skip cannot be pressed";
        // Gives the objects the intro was holding back time to wake and start. The second check
        // depends on it, because found() looks only at started behaviours and wakes() is enforced
        // from here on.
        w.run_frames(60);
        check_world(w, c.label() + " in play", true, missing);
    }

    // Held in memory and made anew for each test, as gtest builds a fresh fixture every time, so
    // stored missions do not carry over from one test to another.
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
};

TEST_F(SceneLinks, EveryShippedSceneHasEveryRequiredLink) {
    std::vector<SceneCase> cases = {{"Splash", -1}, {"UI_Screen", -1}, {content::kControllerScene, -1}};
    // Missions 0 to 4 run in the story level and 5 to 9 in the street level. With the three scenes
    // above that makes 13 cases, each loaded into a World of its own.
    for (int m = 0; m <= 4; ++m) cases.push_back({content::kStoryLevelScene, m});
    for (int m = 5; m <= 9; ++m) cases.push_back({content::kStreetLevelScene, m});

    std::set<std::string> missing;
    for (const SceneCase& c : cases) check_scene(c, missing);

    // A link missing in play was usually missing before the intro ended too: report the
    // field once per scene, in play only when that is where it first shows.
    std::vector<std::string> faults, expected;
    // One flag per known gap, at the same index, telling whether its pattern matched anything in
    // this run.
    std::vector<bool> gap_seen(known_gaps().size(), false);
    for (const std::string& m : missing) {
        // Gives the line as it would read from the check before the intro ended. "L (mission 5) in
        // play: A: C.f is not linked" becomes "L (mission 5): A: C.f is not linked"; lines without
        // the mark come back unchanged.
        const std::string plain = [&] {
            std::string s = m;
            auto at = s.find(" in play: ");
            // Removes the eight characters of " in play" but leaves the ": " that was part of the
            // search, so the result has the exact form of the earlier line and can be looked up in
            // the set.
            if (at != std::string::npos) s.erase(at, 8);  // " in play"
            return s;
        }();
        // Drops the in-play line only if its earlier twin is in the set. That twin is handled in
        // its own turn of the loop, so a known-gap pattern has to match the form without "in play"
        // in that case.
        if (plain != m && missing.count(plain)) continue;
        bool known = false;
        // Runs through all patterns without stopping at the first match, so that overlapping
        // patterns are each marked as still in use.
        for (std::size_t i = 0; i < known_gaps().size(); ++i)
            if (std::regex_match(m, known_gaps()[i].second)) known = gap_seen[i] = true;
        (known ? expected : faults).push_back(m);
    }
    for (const std::string& e : expected) std::printf("known gap (fixed elsewhere): %s\n", e.c_str());
    std::vector<std::string> closed;
    for (std::size_t i = 0; i < known_gaps().size(); ++i)
        if (!gap_seen[i]) closed.push_back(known_gaps()[i].first);

    std::string text;
    for (const std::string& f : faults) text += "\n  " + f;
    // Only faults outside the known gaps fail the test, and they are all listed in one message.
    // The gaps that have closed are printed afterwards and do not fail it.
    EXPECT_TRUE(faults.empty()) << faults.size() << " required links are missing:" << text;
    for (const std::string& g : closed) std::printf("linked now, take it off the known gaps: %s\n", g.c_str());
}

}  // namespace

namespace {

TEST_F(SceneLinks, AMissingLinkIsNamedByObjectAndField) {
    // The street level with two links cut: the score's wave text and one spawn box of the list.
    engine::World w;
    // Mission 5 is the first that the main test runs in the street level, so the Missions lookup
    // has a matching entry to find.
    store->set_int("Mission_ID_", 5);
    content::register_scenes(w);
    ASSERT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
    w.run_frames(5);
    auto* score = engine::find_object_of_type<Score_Script>(true);
    auto* spawner = engine::find_object_of_type<Zombie_Spawner>(true);
    // An ASSERT because both pointers are written through in the next lines.
    ASSERT_TRUE(score && spawner);
    score->WaveText = {};
    // Empties the whole template, so this goes through the Prefab form of linked(), while WaveText
    // above goes through a different field of a different class. Being empty, it is also skipped
    // by the template pass and gives just the one line.
    spawner->MechZombies = {};
    std::set<std::string> missing;
    // Called directly, without check_scene, because the links must be cut between loading and
    // checking. Any other lines in the set are ignored; the test asks only for the two it caused.
    check_world(w, "street", false, missing);
    // The path is taken from the live object, not written out, so moving the object in the scene
    // does not break the test. The rest of the line is compared exactly.
    const std::string at = "street: " + engine::object_path(*score->game_object());
    EXPECT_TRUE(missing.count(at + ": Score_Script.WaveText is not linked")) << at;
    EXPECT_TRUE(missing.count("street: " + engine::object_path(*spawner->game_object()) +
                              ": Zombie_Spawner.MechZombies is not linked"));
}

}  // namespace

// Object lifecycle: awake / on_enable / start / update order, activation, destroy, refs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/hide_after_awake.h"
#include "engine/engine.h"

using namespace engine;

namespace {

// Records every lifecycle hook as text in one shared trace and compares that trace, in exact
// order, with what a frame should produce. Behaviours append their id and the hook's name, while
// tests create, switch and destroy objects and step the world between checks. The trace is global,
// so the fixture empties it before each test, and some tests empty it again once the opening hooks
// are out of the way.
std::vector<std::string> g_trace;

struct Tracer : Behaviour {
    std::string id;
    explicit Tracer(std::string i) : id(std::move(i)) {}
    void awake() override { g_trace.push_back(id + ".awake"); }
    void on_enable() override { g_trace.push_back(id + ".enable"); }
    void start() override { g_trace.push_back(id + ".start"); }
    void update() override { g_trace.push_back(id + ".update"); }
    void late_update() override { g_trace.push_back(id + ".late"); }
    void on_disable() override { g_trace.push_back(id + ".disable"); }
    void on_destroy() override { g_trace.push_back(id + ".destroy"); }
};

// Looks up a sibling added after it, which works only if awake waits for the whole tree.
struct FindsSibling : Behaviour {
    bool found = false;
    void awake() override { found = get_component<Tracer>() != nullptr; }
};

// Steps of one kind only, or none: the world drops each from the lists of steps it lacks.
struct UpdateOnly : Behaviour {
    std::string id;
    explicit UpdateOnly(std::string i) : id(std::move(i)) {}
    void update() override { g_trace.push_back(id + ".update"); }
};
struct LateOnly : Behaviour {
    std::string id;
    explicit LateOnly(std::string i) : id(std::move(i)) {}
    void late_update() override { g_trace.push_back(id + ".late"); }
};
struct Quiet : Behaviour {};
// Adds a Tracer on its first update: the newcomer steps from the next frame on.
struct Spawner : Behaviour {
    // Without this flag every later update would add another object.
    bool done = false;
    void update() override {
        if (done) return;
        done = true;
        GameObject::create("n")->add_component<Tracer>("n");
    }
};

struct Lifecycle : ::testing::Test {
    World world;
    void SetUp() override { g_trace.clear(); }
};

}  // namespace

TEST_F(Lifecycle, CreationRunsAwakeAndEnableAtOnceThenStartBeforeFirstUpdate) {
    auto* go = GameObject::create("a");
    go->add_component<Tracer>("a");
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.awake", "a.enable"}));
    world.step(1.0 / 60);
    world.step(1.0 / 60);
    // The second step adds only update and late: start comes once.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.awake", "a.enable", "a.start", "a.update", "a.late",
                                                 "a.update", "a.late"}));
}

TEST_F(Lifecycle, SceneLoadBuildsTheWholeTreeBeforeAnyAwake) {
    FindsSibling* finder = nullptr;
    world.scenes().register_scene({"level", 2, [&](const Scene&) {
                                       auto* go = GameObject::create("x");
                                       finder = go->add_component<FindsSibling>();
                                       go->add_component<Tracer>("x");
                                       auto* child = GameObject::create("y", go->transform());
                                       child->add_component<Tracer>("y");
                                       // Checked inside the build callback, with all components
                                       // already added, so an awake run as each was added would
                                       // show here.
                                       EXPECT_TRUE(g_trace.empty());
                                   },
                                   {}});
    // Runs the build callback before returning, so the captured finder is set by the next line.
    world.scenes().load_scene_now("level");
    ASSERT_NE(finder, nullptr);
    EXPECT_TRUE(finder->found);
    // Each Tracer gets its awake and enable together before the next one's awake; the parent comes
    // before the child.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"x.awake", "x.enable", "y.awake", "y.enable"}));
}

TEST_F(Lifecycle, InactiveObjectAwakesAtFirstActivationAndStartsOnlyWhenActiveAndEnabled) {
    Prefab p{"p", [] {
                 auto* go = GameObject::create("p");
                 go->add_component<Tracer>("p");
                 // Switched off within the build, before its awake has run, so instantiate()
                 // yields an object that has never woken.
                 go->set_active(false);
                 return go;
             }};
    GameObject* go = world.instantiate(p);
    world.run_frames(3);
    EXPECT_TRUE(g_trace.empty());

    auto* t = go->get_component<Tracer>();
    // Disabled before the activation, so that awake, which follows the object, can be told apart
    // from enable and start, which also need the behaviour enabled.
    t->set_enabled(false);
    go->set_active(true);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"p.awake"}));  // awake even while disabled
    world.run_frames(2);
    EXPECT_EQ(g_trace.size(), 1u);  // no start while disabled

    t->set_enabled(true);
    world.step(1.0 / 60);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"p.awake", "p.enable", "p.start", "p.update", "p.late"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesChildrenAndReactivationEnablesThemWithoutSecondAwake) {
    auto* parent = GameObject::create("parent");
    auto* child = GameObject::create("child", parent->transform());
    child->add_component<Tracer>("c");
    // Gets awake, enable and start over with, so the trace below holds only what the switching
    // causes.
    world.step(1.0 / 60);
    g_trace.clear();
    parent->set_active(false);
    EXPECT_FALSE(child->active_in_hierarchy());
    // The child's own switch is untouched; it is inactive only through its parent, which is why it
    // comes back with it.
    EXPECT_TRUE(child->active_self());
    world.step(1.0 / 60);
    parent->set_active(true);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"c.disable", "c.enable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesEveryRef) {
    static Ref<Tracer> slot;  // an instance slot outliving nothing but the object
    auto* go = GameObject::create("victim");
    auto* child = GameObject::create("kid", go->transform());
    slot = go->add_component<Tracer>("v");
    // Only the parent is passed to destroy(), so this ref emptying shows that children go with it.
    Ref<GameObject> child_ref(child);
    world.step(1.0 / 60);
    g_trace.clear();

    world.destroy(go);
    EXPECT_TRUE(slot);  // still there until the frame ends
    EXPECT_EQ(world.find("victim"), nullptr);  // but finds skip it at once
    world.step(1.0 / 60);
    EXPECT_FALSE(slot);
    EXPECT_FALSE(child_ref);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"v.disable", "v.destroy"}));  // no update after destroy()
    EXPECT_EQ(world.object_count(), 0u);
}

TEST_F(Lifecycle, DelayedDestroyFollowsGameTime) {
    auto* go = GameObject::create("later");
    Ref<GameObject> r(go);
    world.destroy(go, 0.5f);
    // Half a second is 30 frames: the object must outlast 29 and be gone after 31.
    world.run_frames(29);
    EXPECT_TRUE(r);
    world.run_frames(2);
    EXPECT_FALSE(r);
}

TEST_F(Lifecycle, FindsSeeActiveObjectsUnlessAskedAndFollowCreationOrder) {
    auto* a = GameObject::create("a");
    a->add_component<Tracer>("a");
    a->set_tag("Zombie");
    auto* b = GameObject::create("b");
    b->add_component<Tracer>("b");
    b->set_tag("Zombie");
    a->set_active(false);
    EXPECT_EQ(world.find_object_of_type<Tracer>()->id, "b");
    // With inactive objects included, the earlier created one wins.
    EXPECT_EQ(world.find_object_of_type<Tracer>(true)->id, "a");
    EXPECT_EQ(world.find_objects_with_tag("Zombie").size(), 1u);
    EXPECT_EQ(world.find("a"), nullptr);
}

TEST_F(Lifecycle, ComponentDestroyedAloneLeavesItsObject) {
    auto* go = GameObject::create("g");
    auto* t = go->add_component<Tracer>("t");
    Ref<Tracer> r(t);
    world.destroy(t);
    world.step(1.0 / 60);
    EXPECT_FALSE(r);
    EXPECT_EQ(go->get_component<Tracer>(), nullptr);
    EXPECT_NE(world.find("g"), nullptr);
}

// Hidden inside a build, an object starts inactive and wakes at its first showing; a rig
// that must wake first and then hide asks for it with hide_after_awake, which holds inside
// nested builds and under a parent hidden by the build.
TEST_F(Lifecycle, HideAfterAwakeWakesTheObjectThenHidesItWheneverItsBuildEnds) {
    // While a batch is open, awakes are held back. Batches nest, and only the end of the outermost
    // one lets the objects wake.
    world.begin_batch();
    auto* hidden = GameObject::create("hidden");
    hidden->add_component<Tracer>("hidden");
    world.begin_batch();  // a prefab built inside a scene build
    auto* rig = GameObject::create("rig");
    rig->add_component<Tracer>("rig");
    hide_after_awake(rig);
    // Ends the inner batch only; rig must stay asleep because the outer one is still open, which
    // the empty trace below confirms.
    world.end_batch();
    hidden->set_active(false);
    auto* parent = GameObject::create("parent");
    auto* nested = GameObject::create("nested", parent->transform());
    nested->add_component<Tracer>("nested");
    hide_after_awake(nested);
    // With its parent off, nested cannot wake when the batch ends, so its request to hide has to
    // wait until the parent is shown.
    parent->set_active(false);
    EXPECT_TRUE(g_trace.empty());
    world.end_batch();

    // Neither hidden nor nested appears, since both were inactive when the batch ended.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"rig.awake", "rig.enable", "rig.disable"}));
    EXPECT_FALSE(rig->active_self());
    // This first showing wakes nested, enables it and then hides it, so its own switch is off
    // although the parent is on.
    parent->set_active(true);
    EXPECT_FALSE(nested->active_self());
    EXPECT_EQ(g_trace.back(), "nested.disable");
    rig->set_active(true);
    EXPECT_TRUE(rig->active_self()) << "hides once, not at every showing";
}

TEST_F(Lifecycle, StepsRunInCreationOrderAfterBehavioursWithoutThemLeftTheirLists) {
    auto* go = GameObject::create("a");
    // Quiet has no steps to run. Placing one here and one further down checks that taking it off
    // the lists does not disturb the order of its neighbours.
    go->add_component<Quiet>();
    go->add_component<UpdateOnly>("u1");
    go->add_component<Spawner>();
    auto* late = go->add_component<LateOnly>("l1");
    go->add_component<Quiet>();
    auto* doomed = go->add_component<Tracer>("t1");
    go->add_component<UpdateOnly>("u2");
    world.step(1.0 / 60);
    // Start runs ahead of all updates, and all updates ahead of all late updates. The spawned n
    // wakes in the middle of the update pass, between u1 and t1, but has no start or update in
    // this frame.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"t1.awake", "t1.enable", "t1.start", "u1.update", "n.awake",
                                                 "n.enable", "t1.update", "u2.update", "l1.late", "t1.late"}));

    // Switched off and on again, a behaviour keeps its place; a destroyed one leaves no gap.
    g_trace.clear();
    // Off for one whole step, so l1.late is missing from the first of the three frames below.
    late->set_enabled(false);
    world.step(1.0 / 60);
    late->set_enabled(true);
    // Marked before the second step, so t1 takes no part in that frame's updates and gets its
    // disable and destroy at the frame's end.
    world.destroy(doomed);
    world.step(1.0 / 60);
    world.step(1.0 / 60);
    // Frame one runs from n.start to the first n.late, without l1. Frame two has l1 back ahead of
    // n and ends with t1.disable and t1.destroy. Frame three is the same without t1.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"n.start", "u1.update", "t1.update", "u2.update", "n.update", "t1.late",
                                                 "n.late", "u1.update", "u2.update", "n.update", "l1.late", "n.late",
                                                 "t1.disable", "t1.destroy", "u1.update", "u2.update", "n.update",
                                                 "l1.late", "n.late"}));
}

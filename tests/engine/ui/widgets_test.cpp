/*
 * Buttons, images, canvas groups and sliders are driven mostly by direct calls, while listeners
 * record what each change announces. A click or a new value is checked first, against the
 * interactable state or the range, and its event fires only if something really happened. Canvas
 * groups act on everything beneath them, so a widget's effective state can differ from its own
 * flags. The slider tests share a listener that is registered before any other, so it hears each
 * event first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "ui_fixture.h"

namespace engine {
namespace {

class WidgetTest : public ::testing::Test, public test::UiFixture {};

TEST_F(WidgetTest, ListenersRunInOrderAndRemoveAllClearsThem) {
    Button* b = make_button("b", {640, 360});
    std::string seen;
    b->on_click().add_listener([&] { seen += "1"; });
    // Closures cannot be compared with each other, so the returned id is what identifies this one
    // for removal.
    int second = b->on_click().add_listener([&] { seen += "2"; });
    b->on_click().add_listener([&] { seen += "3"; });
    EXPECT_TRUE(b->click());
    EXPECT_EQ(seen, "123");

    b->on_click().remove_listener(second);
    b->click();
    EXPECT_EQ(seen, "12313");

    b->on_click().remove_all_listeners();
    b->click();
    EXPECT_EQ(seen, "12313");
    EXPECT_EQ(b->on_click().listener_count(), 0);
}

TEST_F(WidgetTest, ListenerThatRewiresTheButtonDoesNotDisturbTheRunUnderWay) {
    // A state-dependent button removes its actions and adds a new one from inside a click.
    Button* b = make_button("b", {640, 360});
    std::vector<std::string> log;
    // This listener removes itself while it is running, so the event has to keep it alive until it
    // returns. The run under way still reaches the second listener, and the new one waits for the
    // next click.
    b->on_click().add_listener([&] {
        log.push_back("first");
        b->on_click().remove_all_listeners();
        b->on_click().add_listener([&] { log.push_back("new"); });
    });
    b->on_click().add_listener([&] { log.push_back("second"); });
    b->click();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    b->click();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "new"}));
}

TEST_F(WidgetTest, RefusedClicksDoNothing) {
    struct Case {
        const char* why;
        // A plain function pointer is enough because the setups capture nothing and are handed the
        // objects they change.
        void (*setup)(Button*, GameObject* group_holder);
    } cases[] = {
        {"not interactable", [](Button* b, GameObject*) { b->set_interactable(false); }},
        {"object inactive", [](Button* b, GameObject*) { b->game_object()->set_active(false); }},
        {"parent inactive", [](Button*, GameObject* p) { p->set_active(false); }},
        {"component disabled", [](Button* b, GameObject*) { b->set_enabled(false); }},
        {"canvas group locked", [](Button*, GameObject* p) { p->add_component<CanvasGroup>()->set_interactable(false); }},
    };
    for (auto& c : cases) {
        GameObject* panel = make_rect("panel", {640, 360}, {400, 400});
        Button* b = make_button("b", {640, 360}, {100, 50}, panel);
        int clicks = 0;
        b->on_click().add_listener([&] { ++clicks; });
        c.setup(b, panel);
        EXPECT_FALSE(b->click()) << c.why;
        // The same refusal has to hold on the pointer's path, not only for a direct call.
        mouse_click({640, 360});
        EXPECT_EQ(clicks, 0) << c.why;
        b->invoke_click();  // firing the event directly ignores the state
        EXPECT_EQ(clicks, 1) << c.why;
        // The panel goes at once: left in place it would lie on the spot the next case clicks, and
        // its listener refers to a counter that ends with this pass of the loop.
        w.destroy_immediate(panel);
    }
}

TEST_F(WidgetTest, ImageSwapFollowsTheState) {
    Button* b = make_button("b", {640, 360});
    auto img = b->get_component<Image>();
    img->sprite = "btn_up";
    b->transition = Transition::SpriteSwap;
    b->pressed_sprite = "btn_down";
    b->disabled_sprite = "btn_off";

    in.pointer_press(0, {640, 360});
    w.run_frames(1);
    EXPECT_TRUE(b->is_pressed());
    EXPECT_EQ(img->shown_sprite(), "btn_down");
    in.pointer_release(0, {640, 360});
    w.run_frames(1);
    // The pressed picture is only laid over the image's own sprite, so letting go brings that one
    // back.
    EXPECT_EQ(img->shown_sprite(), "btn_up");

    // No frame runs before the check, so the new look must show as soon as the flag changes.
    b->set_interactable(false);
    EXPECT_EQ(img->shown_sprite(), "btn_off");
    b->set_interactable(true);

    // Colour tint, and a canvas group above that locks the button.
    b->transition = Transition::ColorTint;
    b->disabled_color = {0.5f, 0.5f, 0.5f, 0.5f};
    // The group sits on the root canvas, two steps from the button's own flag: is_interactable
    // takes in the parents, while interactable does not.
    canvas_go->add_component<CanvasGroup>()->set_interactable(false);
    EXPECT_EQ(img->tint, b->disabled_color);
    EXPECT_FALSE(b->is_interactable());
    EXPECT_TRUE(b->interactable()) << "its own flag is untouched";
}

TEST_F(WidgetTest, FillAmountIsClamped) {
    auto img = GameObject::create("bar", canvas_go->transform())->add_component<Image>();
    struct Case {
        float in, out;
    } cases[] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {1.5f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {std::nanf(""), 0.0f}};
    // NaN fails every ordered comparison, so an ordinary clamp could let it through; here it has
    // to end up as an empty bar.
    for (auto c : cases) {
        img->set_fill_amount(c.in);
        EXPECT_FLOAT_EQ(img->fill_amount(), c.out) << c.in;
    }
}

TEST_F(WidgetTest, CanvasGroupAlphaMultipliesDownAndIsClamped) {
    GameObject* panel = make_rect("panel", {640, 360}, {400, 400});
    auto g1 = canvas_go->add_component<CanvasGroup>();
    auto g2 = panel->add_component<CanvasGroup>();
    g1->set_alpha(0.5f);
    g2->set_alpha(2.0f);
    EXPECT_FLOAT_EQ(g2->alpha(), 1.0f);
    auto img = panel->add_component<Image>();
    img->color = {1, 0, 0, 0.8f};
    // 0.5 from the canvas, 1.0 from the panel after clamping and 0.8 from the image multiply to
    // 0.4. An unclamped 2.0 would give 0.8.
    EXPECT_FLOAT_EQ(img->final_color().a, 0.4f);
}

class SliderTest : public WidgetTest {
protected:
    Slider* s = nullptr;
    std::vector<float> heard;
    void SetUp() override {
        GameObject* g = make_rect("slider", {640, 360}, {200, 40});
        s = g->add_component<Slider>();
        s->on_value_changed().add_listener([this](float v) { heard.push_back(v); });
    }
};

TEST_F(SliderTest, SettingClampsAndNotifiesOnlyOnChange) {
    s->set_value(0.5f);
    s->set_value(0.5f);   // same value: no event
    s->set_value(7.0f);   // clamped to 1
    s->set_value(1.0f);   // still 1: no event
    s->set_value(-3.0f);  // clamped to 0
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 1.0f, 0.0f}));

    // The value moves, but the list of heard values stays at three.
    s->set_value_without_notify(0.25f);
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(SliderTest, RangeAndWholeNumbers) {
    // The value is still 0 and stays inside the wider range, so neither of these two settings
    // fires an event.
    s->set_max_value(10.0f);
    s->set_whole_numbers(true);
    s->set_value(3.4f);
    EXPECT_FLOAT_EQ(s->value(), 3.0f);
    s->set_value(3.2f);  // rounds to the same value: no event
    EXPECT_EQ(heard, (std::vector<float>{3.0f}));
    // 3 is pulled up to the new minimum of 5, which is the start of the range 5..10 and so
    // normalizes to 0.
    s->set_min_value(5.0f);  // the value moves into the new range and that is heard
    EXPECT_FLOAT_EQ(s->value(), 5.0f);
    EXPECT_FLOAT_EQ(s->normalized_value(), 0.0f);
    EXPECT_EQ(heard.back(), 5.0f);
}

TEST_F(SliderTest, ListenerMayMoveItsOwnSlider) {
    // The sensitivity slider jumps from 0 to 0.1 inside its own change event.
    std::vector<float> stored;
    s->on_value_changed().add_listener([&](float) {
        // The test for zero ends the recursion, since the inner call sets 0.1. The line after it
        // reads the slider and not the event's argument, which may be out of date by then, so 0.1
        // * 3 is stored last.
        if (s->value() == 0.0f) s->set_value(0.1f);
        stored.push_back(s->value() * 3.0f);
    });
    s->set_value(0.5f);
    s->set_value(0.0f);
    EXPECT_FLOAT_EQ(s->value(), 0.1f);
    ASSERT_FALSE(stored.empty());
    EXPECT_FLOAT_EQ(stored.back(), 0.3f);
}

// A debug build stops at the misuse; a release build cuts the listeners off and logs it.
TEST_F(SliderTest, EndlessListenerIsCutOff) {
    log::Capture cap;
    // 0.8 leads to 0.2 and back again, so each call is a real change and the rule of notifying
    // only on change cannot end the loop.
    s->on_value_changed().add_listener([&](float v) { s->set_value(v > 0.5f ? 0.2f : 0.8f); });
    if constexpr (ENGINE_CHECKS_STOP) {
        // EXPECT_DEATH runs the call in a child process and matches the text against its error
        // output, so the test program itself carries on.
        EXPECT_DEATH(s->set_value(0.8f), "keep changing");
    } else {
        s->set_value(0.8f);
        EXPECT_TRUE(cap.contains("keep changing"));
    }
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
    auto fill = make_rect("fill", {0, 0}, {0, 0}, s->game_object())->get_component<RectTransform>();
    auto handle = make_rect("handle", {0, 0}, {20, 20}, s->game_object())->get_component<RectTransform>();
    // Both rects are attached before the value is set, so that the change moves them.
    s->fill_rect = fill;
    s->handle_rect = handle;
    s->set_value(0.75f);
    // The value goes into anchors, which are fractions of the parent: 0.75 of a 200 wide slider is
    // 150, and it stays right if the slider is resized.
    EXPECT_FLOAT_EQ(fill->anchor_max.x, 0.75f);
    EXPECT_FLOAT_EQ(fill->anchor_min.x, 0.0f);
    EXPECT_FLOAT_EQ(handle->anchor_min.x, 0.75f);
}

}  // namespace
}  // namespace engine

#pragma once
// The root of a screen's UI, and groups that fade or lock a whole subtree.

#include "engine/core/component.h"

namespace engine {

class UiSystem;

/// The root of a UI tree. Root canvases are drawn and hit-tested in ascending
/// `sort_order` (equal orders: creation order); inside a canvas, in hierarchy order.
/// A Canvas below another Canvas is laid out and drawn as part of it.
/// The root canvas covers the whole screen; its own RectTransform, if any, is ignored.
class Canvas : public Behaviour {
public:
    int sort_order = 0;

    /// No Canvas above this one.
    bool is_root() const;

    void on_enable() override;
    void on_disable() override;
    ~Canvas() override;

private:
    UiSystem* system_ = nullptr;
};

/// Applies to its object and every object below it. Alpha multiplies down the tree;
/// interactable false makes every Button and Slider below non-interactable (pointer input
/// and click() refuse them); blocks_raycasts false lets pointers pass through the subtree.
class CanvasGroup final : public Component {
public:
    float alpha() const { return alpha_; }
    void set_alpha(float a);  // clamped to 0..1
    bool interactable() const { return interactable_; }
    void set_interactable(bool on);
    bool blocks_raycasts = true;

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
};

/// Product of the alphas of the canvas groups on this object and above it.
float group_alpha(const GameObject* go);
/// False when a canvas group on this object or above it is not interactable.
bool groups_allow_interaction(const GameObject* go);
/// False when a canvas group on this object or above it does not block raycasts.
bool groups_block_raycasts(const GameObject* go);

}  // namespace engine

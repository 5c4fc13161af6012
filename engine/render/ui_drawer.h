#pragma once
// Internal: draws every root canvas of the world's UiSystem through the 2D painter.

#include "engine/core/world.h"
#include "engine/render/painter.h"

namespace engine {

class UiDrawer final : public Overlay {
public:
    explicit UiDrawer(World& w) : world_(w) {}
    int overlay_order() const override { return 0; }
    void draw(Painter2D& p) override;

private:
    World& world_;
};

}  // namespace engine

#pragma once
// Bodyparts_Scrpit: a severed piece that dissolves and is removed after waitTime.

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

class Bodyparts_Scrpit : public engine::Behaviour {
public:
    float waitTime = 3.0f;  // seconds
    engine::Ref<engine::MeshRenderer> Matrenderer;
    float Burnvalue = 0.0f;

    void start() override;

private:
    engine::Coroutine Dissolve();
};

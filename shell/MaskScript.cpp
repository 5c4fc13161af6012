#include "shell/MaskScript.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

void MaskScript::start() {
    // Its own copy of the material, so other users of the shared one keep their queue.
    if (auto* r = get_component<engine::MeshRenderer>()) r->material().render_queue = kMaskQueue;
}

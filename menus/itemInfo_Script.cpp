/*
 * Runs the reveal each time the object is enabled. For a paint, on_enable first puts PaintMat on
 * the parts and sets the progress back to 0; Reveal then raises it step by step, and SetProgress
 * passes it to each part's material.
 */
#include "menus/itemInfo_Script.h"

#include "engine/render/mesh_renderer.h"

void itemInfo_Script::on_enable() {
    if (Ispaint) {
        for (auto& part : PaintParts)
            if (part)
                if (auto* r = part->get_component<engine::MeshRenderer>()) r->set_shared_material(PaintMat);
        GunShowinVal = 0.0f;
        if (PaintMat) PaintMat->set_float("_Progress", 0.0f);
    }
    start_coroutine(Reveal());
}

void itemInfo_Script::SetProgress(float v) {
    for (auto& part : PaintParts) {
        if (!part) continue;
        if (auto* r = part->get_component<engine::MeshRenderer>(); r && r->shared_material())
            r->shared_material()->set_float("_Progress", v);
    }
}

engine::Coroutine itemInfo_Script::Reveal() {
    // From 0, steps of 0.03 take 34 rounds: 33 reach about 0.99, and the last one ends near 1.02.
    while (GunShowinVal < 1.0f) {
        GunShowinVal += 0.03f;
        co_await engine::seconds(0.001f);
        SetProgress(GunShowinVal);
    }
}

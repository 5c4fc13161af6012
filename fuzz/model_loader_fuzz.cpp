// The glTF model loader against any bytes (an artist's file, a damaged download): it
// loads or gives the placeholder with a reason; a crash, a sanitizer report, or a model
// whose indices or joints point past what it holds is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/model.h"
#include "engine/core/log.h"

// The renderer's asset folder (textures.cpp reads sprite files from it; the loader never
// does), without linking the renderer.
namespace engine {
std::string asset_dir() { return "."; }
}  // namespace engine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        engine::log::set_terminal(false);
        return true;
    }();
    (void)quiet;
    const std::vector<unsigned char> bytes(data, data + size);
    engine::ModelRef m = engine::load_model_from_memory(bytes, "fuzz.glb");
    if (!m) std::abort();
    if (m->placeholder() && m->meshes.size() != 1) std::abort();
    for (const auto& mesh : m->meshes)
        for (const auto& p : mesh.primitives) {
            const std::size_t n = p.mesh->vertices().size();
            for (std::uint32_t i : p.mesh->indices())
                if (i >= n) std::abort();
            if (p.mesh->skinned() && p.mesh->skin().size() != n) std::abort();
        }
    for (const auto& node : m->nodes) {
        if (node.mesh >= static_cast<int>(m->meshes.size()) || node.skin >= static_cast<int>(m->skins.size())) std::abort();
        if (node.skin >= 0 && node.mesh >= 0)
            for (const auto& p : m->meshes[static_cast<std::size_t>(node.mesh)].primitives)
                for (const auto& w : p.mesh->skin())
                    for (int c = 0; c < 4; ++c)
                        if (w.weights[c] > 0.0f && w.joints[c] >= m->skins[static_cast<std::size_t>(node.skin)].joints.size())
                            std::abort();
    }
    return 0;
}

#pragma once
// Triangle soups for navigation tests and the bench: a ground plane and solid boxes.

#include <vector>

#include "engine/math/math.h"

namespace navtest {

struct Soup {
    std::vector<float> xyz;
    std::vector<int> idx;

    // A quad whose face points along `out` (Recast reads the winding for the slope).
    void quad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, engine::Vec3 out) {
        const int base = static_cast<int>(xyz.size() / 3);
        for (auto v : {a, b, c, d}) xyz.insert(xyz.end(), {v.x, v.y, v.z});
        // Recast's normal is (v1 - v0) x (v2 - v0).
        const engine::Vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, out) >= 0.0f)
            idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    void ground(float min_x, float min_z, float max_x, float max_z, float y = 0.0f) {
        quad({min_x, y, min_z}, {min_x, y, max_z}, {max_x, y, max_z}, {max_x, y, min_z}, {0, 1, 0});
    }
    void box(engine::Vec3 lo, engine::Vec3 hi) {
        using engine::Vec3;
        quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {0, 1, 0});
        quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
        quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {0, 0, -1});
        quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
        quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0});
        quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
    }
};

/// A 100 x 100 m level: ground and a grid of 3 m boxes, 2.5 m tall, every 10 m.
inline Soup level(float size = 100.0f) {
    Soup s;
    const float h = size * 0.5f;
    s.ground(-h, -h, h, h);
    for (float x = -h + 10.0f; x < h - 5.0f; x += 10.0f)
        for (float z = -h + 10.0f; z < h - 5.0f; z += 10.0f) s.box({x - 1.5f, 0.0f, z - 1.5f}, {x + 1.5f, 2.5f, z + 1.5f});
    return s;
}

}  // namespace navtest

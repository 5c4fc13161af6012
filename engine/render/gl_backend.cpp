// The OpenGL renderer.
//
// Index of this file:
//   [SECTION] shaders
//   [SECTION] GPU caches (meshes, textures)
//   [SECTION] font
//   [SECTION] 2D painter
//   [SECTION] frame: world cameras, lines and particles, post effects, overlays
//
// Frame layout: every camera draws into the scene target (colour + depth); the
// full-screen effects turn it into the composite (ghosting keeps the previous
// composite as history); overlays (UI) draw on the final target, which is blitted to
// the window. Keeping the final target lets screenshots and tests read a whole frame.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/painter.h"
#include "engine/render/particle_system.h"
#include "engine/render/point_light.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/text_shaper.h"
#include "engine/ui/screen_area.h"
#include "engine/window/window.h"

#ifndef OVERRUN_ASSET_DIR
#define OVERRUN_ASSET_DIR ""
#endif

namespace engine {

// Tries three places in order: the environment variable when it is set and not empty, then the
// executable's directory and the two above it, then the directory compiled in. For
// /a/build/bin/game the second step looks in /a/build/bin, /a/build and /a and takes the first
// that holds a fonts or a sounds entry. The error_code overloads keep a failed lookup from
// throwing.
std::string asset_dir() {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("OVERRUN_ASSET_DIR"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path d = exe.parent_path();
        for (int up = 0; up < 3 && !d.empty(); ++up, d = d.parent_path())
            if (fs::exists(d / "fonts", ec) || fs::exists(d / "sounds", ec)) return d.string();
    }
    return OVERRUN_ASSET_DIR;
}

namespace {

// ============================================================ [SECTION] shaders

// The same bodies serve both contexts; only the version line differs. The bodies stay
// within GLSL ES 3.00 and declare their float precision (desktop GLSL ignores it).
const char* kDesktopHeader = "#version 330 core\n";
// The version directive has to come before anything else in a shader, so compile() passes the
// header as the first source string and the bodies carry no version line of their own.
const char* kEsHeader = "#version 300 es\n";

// Serves rigid and skinned meshes with one program. Bone k fills texels 4k to 4k+3, so bone 300
// starts at texel 1200, column 176 of row 1; as 1024 divides by 4, a matrix never runs over the
// end of a row. v_local is taken before skinning, so the dissolve noise sticks to the mesh in any
// pose. The attribute locations are repeated as plain numbers in mesh() and draw_batches(); change
// them together.
const char* kWorldVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_params;
layout(location = 9) in vec4 a_joints;
layout(location = 10) in vec4 a_weights;
uniform mat4 u_viewproj;
// Bone palettes of the frame's skinned meshes, four texels a matrix, 1024 texels a row.
uniform highp sampler2D u_joints;
mat4 joint_matrix(float index) {
    int k = int(index + 0.5) * 4;
    ivec2 c = ivec2(k % 1024, k / 1024);
    return mat4(texelFetch(u_joints, c, 0), texelFetch(u_joints, c + ivec2(1, 0), 0),
                texelFetch(u_joints, c + ivec2(2, 0), 0), texelFetch(u_joints, c + ivec2(3, 0), 0));
}
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_params;
out vec3 v_local;
out vec3 v_world;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 pos = vec4(a_pos, 1.0);
    vec3 nrm = a_normal;
    if (i_params.z >= 0.0) {  // skinned: i_params.z is the first bone of this instance's palette
        mat4 s = a_weights.x * joint_matrix(i_params.z + a_joints.x) + a_weights.y * joint_matrix(i_params.z + a_joints.y) +
                 a_weights.z * joint_matrix(i_params.z + a_joints.z) + a_weights.w * joint_matrix(i_params.z + a_joints.w);
        pos = s * pos;
        nrm = mat3(s) * nrm;
    }
    vec4 w = m * pos;
    v_world = w.xyz;
    // Scale-distorted normals are close enough for the axis-aligned scales levels use.
    v_normal = mat3(m) * nrm;
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y);
    v_color = i_color;
    v_params = i_params;
    v_local = a_pos;
    gl_Position = u_viewproj * w;
}
)";

// Lighting is done in linear light: texture and colour values are sRGB, converted on the
// way in; the sum of sun (with its shadow), sky ambient and point lights goes through a
// filmic tone map and back to sRGB. Fog mixes afterwards, in display space, so that far
// surfaces meet the camera's background colour exactly. u_pass 1 is the shadow map's
// depth pass (same vertex stage, so anything the vertex stage moves casts as it is drawn).
const char* kWorldFs = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_params;
in vec3 v_local;
in vec3 v_world;
uniform sampler2D u_tex;
uniform sampler2D u_normal_tex;
uniform sampler2DShadow u_shadow;
uniform mat4 u_shadow_mat;
uniform vec4 u_shadow_params;  // on, filter radius (shadow-map uv), normal offset (m), fade start (m)
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_fog_color;
uniform vec3 u_fog;  // start, end, on
uniform vec3 u_cam_pos;
uniform vec4 u_surface;  // world uv repeats a metre (0: mesh uv), has normal map, exposure, -
// Metallic-roughness surface: roughness, metallic (factors), occlusion strength, on (2: the
// map holds occlusion alone). The
// map holds occlusion (R), roughness (G) and metal (B) as glTF packs them.
uniform vec4 u_pbr;
uniform sampler2D u_orm_tex;
uniform int u_pass;
uniform int u_point_count;
uniform vec4 u_point_pos[8];  // xyz, range
uniform vec3 u_point_col[8];
layout(location = 0) out vec4 o_color;
float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x),
                   mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                   mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
vec3 to_linear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 to_display(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
vec3 tone_map(vec3 x) {
    // Narkowicz's fit of the ACES film curve.
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
// Box projection on the world: walls take (x or z, -y), floors and roofs (x, z).
vec2 world_uv(vec3 n) {
    vec3 p = v_world * u_surface.x;
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) return vec2(p.x, p.z);
    if (a.x >= a.z) return vec2(n.x > 0.0 ? -p.z : p.z, -p.y);
    return vec2(n.z > 0.0 ? p.x : -p.x, -p.y);
}
// Tangent frame from screen derivatives (no tangents in the vertex data).
vec3 perturb(vec3 n, vec2 uv, vec3 m) {
    vec3 dp1 = dFdx(v_world);
    vec3 dp2 = dFdy(v_world);
    vec2 duv1 = dFdx(uv);
    vec2 duv2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float len = max(dot(t, t), dot(b, b));
    if (len < 1e-20) return n;
    float inv = inversesqrt(len);
    // b runs down the image (with v); the map's +Y runs up it.
    return normalize(t * inv * m.x - b * inv * m.y + n * m.z);
}
float sun_shadow(vec3 n, float ndl) {
    if (u_shadow_params.x < 0.5) return 1.0;
    vec3 offset = n * u_shadow_params.z * (1.5 - ndl);
    vec4 sc = u_shadow_mat * vec4(v_world + offset, 1.0);
    vec3 c = sc.xyz;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float r = u_shadow_params.y;
    // 3x3 taps on the hardware's 2x2 comparison filter: soft, even edges.
    float s = 0.0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) s += texture(u_shadow, vec3(c.xy + vec2(float(i), float(j)) * r, c.z));
    s *= (1.0 / 9.0);
    // Fade out towards the map's far edge instead of ending in a line.
    float d = length(v_world.xz - u_cam_pos.xz);
    return mix(s, 1.0, clamp((d - u_shadow_params.w) / (u_shadow_params.w * 0.25 + 0.01), 0.0, 1.0));
}
void main() {
    float progress = v_params.x;
    vec3 glow = vec3(0.0);
    if (progress < 0.999) {
        // Dissolve: noise fixed to the object so the holes stay put while it fades.
        if (progress <= 0.0) discard;
        float n = noise(v_local * 5.0) * 0.65 + noise(v_local * 13.0) * 0.35;
        if (n > progress) discard;
        if (n > progress - 0.06) glow = vec3(1.0, 0.45, 0.1);
    }
    if (u_pass == 1) {
        o_color = vec4(0.0);
        return;
    }
    vec3 n = normalize(v_normal);
    vec2 uv = u_surface.x > 0.0 ? world_uv(n) : v_uv;
    vec4 base = texture(u_tex, uv) * v_color;
    vec3 rgb = base.rgb;
    if (v_params.y < 0.5) {
        if (!gl_FrontFacing) n = -n;
        if (u_surface.y > 0.5) n = perturb(n, uv, texture(u_normal_tex, uv).xyz * 2.0 - 1.0);
        vec3 albedo = to_linear(base.rgb);
        vec3 l = -u_light_dir;
        float ndl = max(dot(n, l), 0.0);
        float sh = ndl > 0.0 ? sun_shadow(normalize(v_normal), ndl) : 1.0;
        vec3 v = normalize(u_cam_pos - v_world);
        vec3 h = normalize(l + v);
        vec3 sun = to_linear(u_light_color);
        // Sky from above, a darker bounce from below.
        // (Authored ambient colours are display values; in linear light the sky needs about
        // twice their weight to read as it did before shadows.)
        vec3 amb = to_linear(u_ambient) * (1.5 + 0.6 * n.y);
        vec3 lit;
        vec3 diffuse = albedo;
        if (u_pbr.w > 0.5) {
            vec3 orm = texture(u_orm_tex, uv).rgb;
            if (u_pbr.w > 1.5) orm.gb = vec2(1.0);
            float rough = clamp(u_pbr.x * orm.g, 0.04, 1.0);
            float metal = clamp(u_pbr.y * orm.b, 0.0, 1.0);
            float ao = 1.0 + u_pbr.z * (orm.r - 1.0);
            diffuse = albedo * (1.0 - metal);
            vec3 f0 = mix(vec3(0.04), albedo, metal);
            // GGX distribution, Schlick-GGX visibility and Fresnel, in the same units as the
            // diffuse term (which folds the 1/pi into the light's colour).
            float ndh = max(dot(n, h), 0.0);
            float ndv = max(dot(n, v), 1e-3);
            float a2 = rough * rough * rough * rough;
            float dd = ndh * ndh * (a2 - 1.0) + 1.0;
            float d = a2 / (dd * dd);
            float k = (rough + 1.0) * (rough + 1.0) * 0.125;
            float vis = 0.25 / ((ndl * (1.0 - k) + k) * (ndv * (1.0 - k) + k));
            vec3 f = f0 + (1.0 - f0) * pow(1.0 - max(dot(v, h), 0.0), 5.0);
            vec3 shine = min(d * vis, 64.0) * f;
            // Without an environment map the sky lights a metal through its tint.
            lit = (diffuse + f0) * amb * ao + (diffuse + shine) * sun * ndl * sh;
        } else {
            // Level surfaces, rough almost everywhere: a faint, broad highlight.
            float highlight = pow(max(dot(n, h), 0.0), 24.0) * 0.06 * ndl;
            lit = albedo * (amb + sun * ndl * sh) + sun * highlight * sh;
        }
        for (int i = 0; i < 8; ++i) {
            if (i >= u_point_count) break;
            vec3 d = u_point_pos[i].xyz - v_world;
            float dist2 = dot(d, d);
            float range = u_point_pos[i].w;
            float f = clamp(1.0 - dist2 / (range * range), 0.0, 1.0);
            float k = max(dot(n, d * inversesqrt(max(dist2, 1e-6))), 0.0);
            lit += diffuse * u_point_col[i] * (k * f * f / (1.0 + dist2 * 0.25));
        }
        rgb = to_display(tone_map(lit * u_surface.z));
    }
    rgb += glow;
    if (u_fog.z > 0.5) {
        float dist = length(v_world - u_cam_pos);
        float f = clamp((u_fog.y - dist) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
        rgb = mix(u_fog_color, rgb, f);
    }
    o_color = vec4(rgb, base.a);
}
)";

// Lines, particles (world space) and the painter (pixels) share one layout.
const char* kSpriteVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewproj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewproj * vec4(a_pos, 1.0);
}
)";

// With u_round set the texture is ignored and the uv square becomes a soft disc: full strength out
// to 0.6 of the radius, then fading to nothing at the edge, so at 0.8 half the alpha is left.
// Otherwise vertex colour multiplies the texture. Almost clear pixels are discarded in both cases.
const char* kSpriteFs = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform int u_round;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 c = v_color;
    if (u_round == 1) {
        float r = length(v_uv * 2.0 - 1.0);
        c.a *= clamp((1.0 - r) * 2.5, 0.0, 1.0);
    } else {
        c *= texture(u_tex, v_uv);
    }
    if (c.a <= 0.002) discard;
    o_color = c;
}
)";

// Makes one triangle that covers the screen from the vertex number alone: vertices 0, 1 and 2 land
// on (-1,-1), (3,-1) and (-1,3), and uv runs from 0 to 1 over the visible part. No vertex buffer
// is read, so a draw needs just three vertices and an empty vertex array.
const char* kPostVs = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kPostFs = R"(
precision highp float;
in vec2 v_uv;
uniform sampler2D u_scene;
uniform sampler2D u_history;
uniform float u_ghost;
uniform float u_blood;
uniform float u_distort;
uniform float u_time;
layout(location = 0) out vec4 o_color;
void main() {
    vec2 uv = v_uv;
    if (u_distort > 0.0) {
        float a = u_distort * 0.012;
        uv += vec2(sin(uv.y * 38.0 + u_time * 5.0), cos(uv.x * 31.0 + u_time * 4.0)) * a;
        uv = clamp(uv, 0.0, 1.0);
    }
    vec3 c = texture(u_scene, uv).rgb;
    if (u_distort > 0.0) c = mix(c, c * vec3(0.85, 1.05, 1.15), u_distort * 0.5);
    if (u_ghost > 0.0) c = mix(c, texture(u_history, v_uv).rgb, 0.72 * u_ghost);
    if (u_blood > 0.0) {
        float v = smoothstep(0.25, 0.85, length(v_uv - 0.5) * 1.5);
        float pulse = 0.85 + 0.15 * sin(u_time * 6.0);
        float grey = dot(c, vec3(0.3, 0.59, 0.11));
        c = mix(c, vec3(grey * 1.2, grey * 0.25, grey * 0.2), 0.45 * u_blood);
        c = mix(c, vec3(0.45, 0.0, 0.0), v * u_blood * pulse);
    }
    o_color = vec4(c, 1.0);
}
)";

// Compiles header and body as one shader. Returns 0 after logging the driver's message, with the
// failed shader already deleted; what is only a label for the log.
GLuint compile(GLenum type, const char* header, const char* body, const char* what) {
    GLuint s = glCreateShader(type);
    const char* parts[2] = {header, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log::error(str("render: shader ", what, " failed: ", buf));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint program(const char* header, const char* vs, const char* fs, const char* what) {
    GLuint v = compile(GL_VERTEX_SHADER, header, vs, what), f = compile(GL_FRAGMENT_SHADER, header, fs, what);
    // Both stages are compiled before this test, so a broken pair logs both messages in one run.
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The linked program keeps what it needs; deleting the shaders now lets them go together with
    // the program instead of having to be tracked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log::error(str("render: program ", what, " failed: ", buf));
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// One instance as the vertex stage reads it: 96 bytes, with the matrix at 0, the colour at 64 and
// the params at 80. draw_batches() points attributes 3 to 8 at these places, so a changed field
// means a change there and in the shader.
struct InstanceData {
    float m[16];
    float color[4];
    float params[4];  // progress, unlit, first bone of the palette (-1: rigid), -
};

// 36 tightly packed bytes shared by lines, particles and the 2D painter. init() states the offsets
// 0, 12 and 20 as numbers, so the order of the fields is fixed.
struct SpriteVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// One thing that may be drawn this frame. gather() fills the list once and every pass picks from
// it by index, so the indices in order_ and shadow_order_ hold only until the next gather(). The
// pointers are borrowed from renderers, materials and the sheets. Several fields have no default,
// so whoever creates an item must set them.
struct Item {
    const Mesh* mesh;  // the level of detail the current pass draws
    const Mesh* base;  // the renderer's own mesh
    const Texture* tex;
    const Texture* normal;
    const Texture* orm;
    Vec4 pbr;  // roughness, metallic, occlusion strength, on
    float world_uv;
    int queue;
    bool transparent;
    bool additive = false;
    int layer;
    Mat4 model;
    Vec4 color;
    Vec4 plain;  // colour times the texture's mean, for plain-surface views
    float progress;
    float unlit;
    float joint_base;  // -1: rigid
    // Centre and radius form a bounding sphere in world space. Culling, level of detail and the
    // sorting of transparent items all work from it rather than from the mesh.
    Vec3 centre;
    float radius;
};

// ============================================================ [SECTION] font

// The 2D painter's one texture: glyphs in the left square, rendered by the shaper's fonts
// on demand at the bake size (drawn scaled); small UI images copied into the right square
// on first use, each with a border of its own edge texels so filtering never reaches a
// neighbour. One texture lets a whole HUD go out in a single draw. A full glyph square
// starts over (glyphs are re-rendered as they are next drawn); a full image square starts
// over at the next frame, and until then the image is drawn from its own texture.
struct GlyphAtlas {
    static constexpr int kSize = 1024;  // each square
    static constexpr int kWidth = 2 * kSize, kHeight = kSize;
    // Border width on each side of an image, so a 60 x 30 image takes up 64 x 34 of the square.
    static constexpr int kPad = 2;
    static constexpr int kMaxImage = 256;  // larger images keep their own texture
    struct Slot {
        // Position and size stay in pixels; text() divides by the atlas size when it builds the uv
        // rect.
        float u = 0, v = 0, w = 0, h = 0;  // atlas pixels
        // Offsets of the bitmap from the pen position, at bake size. text() adds left and
        // subtracts top, since y runs downwards.
        int left = 0, top = 0;
    };
    struct Image {
        std::uint64_t version = 0;
        int x = 0, y = 0, w = 0, h = 0;  // atlas pixels, inside the border
    };
    std::unordered_map<std::uint64_t, Slot> slots;
    std::unordered_map<std::uint64_t, Image> images;
    // The complete atlas in main memory. Glyphs and images are written here, and upload() passes
    // the whole of it on.
    std::vector<std::uint8_t> rgba;
    TextureRef texture;
    // The next free place for a glyph. Glyphs go side by side on a shelf as tall as its tallest
    // one, with a free pixel between neighbours.
    int shelf_x = 1, shelf_y = 1, shelf_h = 0;
    int img_x = kSize, img_y = 0, img_h = 0;
    // Set when an image finds no room. From then on no new image is placed, not even a small one,
    // until reset_images() runs; images already placed go on working.
    bool images_full = false;
    bool dirty = false;

    // Expects coordinates inside the atlas and does not check them; both packers test for room
    // before they write.
    std::uint8_t* px(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4]; }

    // Empties the glyph square and leaves the image square as it is. Cleared pixels are white with
    // zero alpha rather than black, so that filtering at a glyph's rim blends alpha alone and
    // leaves no dark fringe.
    void reset() {
        slots.clear();
        if (rgba.empty()) rgba.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                std::uint8_t* q = px(x, y);
                q[0] = q[1] = q[2] = 255;
                q[3] = 0;
            }
        shelf_x = shelf_y = 1;
        shelf_h = 0;
        dirty = true;
    }
    // Forgets the placements without wiping the pixels; each image is copied over old content,
    // border included, when it is next drawn.
    void reset_images() {
        images.clear();
        img_x = kSize;
        img_y = img_h = 0;
        images_full = false;
    }
    // reset() has to run first, as it gives rgba its full size before the texture is made from it.
    void init() {
        reset();
        texture = std::make_shared<Texture>(kWidth, kHeight, rgba, "ui atlas");
    }
    const Slot* get(TextShaper& shaper, int font, std::uint32_t glyph) {
        // Font in the upper half and glyph in the lower, so font 2 with glyph 37 becomes
        // 0x200000025 and equal glyph numbers of two fonts stay apart.
        const std::uint64_t key = (static_cast<std::uint64_t>(font) << 32) | glyph;
        auto it = slots.find(key);
        if (it != slots.end()) return &it->second;
        GlyphBitmap bm;
        if (!shaper.render(font, glyph, bm)) return nullptr;
        // Opens the next shelf when the glyph and its gap would pass the right edge: at shelf_x
        // 1000 a glyph 30 wide would reach 1031 of 1024, so it starts at the left of a new shelf.
        if (shelf_x + bm.width + 1 > kSize) {
            shelf_x = 1;
            shelf_y += shelf_h + 1;
            shelf_h = 0;
        }
        if (shelf_y + bm.height + 1 > kSize) reset();
        // A glyph that would not fit even an empty square is not drawn; the caller gets null and
        // passes over it.
        if (bm.width + 2 > kSize || bm.height + 2 > kSize) return nullptr;
        Slot sl;
        sl.u = static_cast<float>(shelf_x);
        sl.v = static_cast<float>(shelf_y);
        sl.w = static_cast<float>(bm.width);
        sl.h = static_cast<float>(bm.height);
        sl.left = bm.left;
        sl.top = bm.top;
        // Only alpha is written. The colour stays at the white reset() put there, so the vertex
        // colour alone tints the glyph.
        for (int y = 0; y < bm.height; ++y)
            for (int x = 0; x < bm.width; ++x) px(shelf_x + x, shelf_y + y)[3] = bm.alpha[static_cast<std::size_t>(y * bm.width + x)];
        shelf_x += bm.width + 1;
        shelf_h = std::max(shelf_h, bm.height);
        dirty = true;
        // References into an unordered_map outlive later inserts, so the pointer is good until
        // reset() clears the map.
        return &slots.emplace(key, sl).first->second;
    }
    // The atlas has one set of sampling rules, so only clamped, linearly filtered textures without
    // mipmaps can move in without looking different. The last test makes sure the pixel buffer is
    // as large as the size claims, because copy() reads by that size.
    static bool fits(const Texture& t) {
        return t.linear_filter && !t.mipmaps && !t.repeat && t.width() > 0 && t.height() > 0 && t.width() <= kMaxImage &&
               t.height() <= kMaxImage &&
               t.pixels().size() == static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height()) * 4u;
    }
    void copy(const Texture& t, const Image& im) {
        const std::uint8_t* src = t.pixels().data();
        for (int y = -kPad; y < im.h + kPad; ++y)
            for (int x = -kPad; x < im.w + kPad; ++x) {
                // Clamping the source position fills the border: columns -2 and -1 repeat column
                // 0, and the two past the right edge repeat the last one.
                const int sx = std::clamp(x, 0, im.w - 1), sy = std::clamp(y, 0, im.h - 1);
                std::memcpy(px(im.x + x, im.y + y), src + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(im.w) + static_cast<std::size_t>(sx)) * 4, 4);
            }
        dirty = true;
    }
    /// Where `t` sits in the atlas (copied on first use), or null to draw it on its own.
    const Image* image(const Texture& t) {
        if (!fits(t)) return nullptr;
        auto it = images.find(t.id());
        if (it != images.end()) {
            Image& im = it->second;
            if (im.version == t.version()) return &im;
            // A changed picture of the same size is rewritten in place below, but one of another
            // size does not match its old space and is drawn from its own texture.
            if (im.w != t.width() || im.h != t.height()) return nullptr;
            im.version = t.version();
            copy(t, im);
            return &im;
        }
        if (images_full) return nullptr;
        const int w = t.width() + 2 * kPad, h = t.height() + 2 * kPad;
        // Packed on shelves like the glyphs, but with no extra gap, since the border already
        // separates neighbours.
        if (img_x + w > kWidth) {
            img_x = kSize;
            img_y += img_h;
            img_h = 0;
        }
        // Nothing already placed is thrown out here, because quads queued earlier in the frame may
        // refer to it.
        if (img_y + h > kHeight) {
            images_full = true;
            return nullptr;
        }
        Image im{t.version(), img_x + kPad, img_y + kPad, t.width(), t.height()};
        img_x += w;
        img_h = std::max(img_h, h);
        copy(t, im);
        return &images.emplace(t.id(), im).first->second;
    }
    // Passes the whole atlas on, whatever the size of the change, so the dirty flag matters:
    // without it every text call would copy 2048 x 1024 pixels. The GPU copy is renewed later,
    // when texture() compares versions.
    void upload() {
        if (!dirty || !texture) return;
        texture->set_pixels(kWidth, kHeight, rgba.data());
        dirty = false;
    }
};

}  // namespace

// ============================================================ the renderer

class GlRenderer final : public GlBackend, public Painter2D {
public:
    // Keeps references only, so the render system and the window must outlive the renderer. No GL
    // call is made before init().
    GlRenderer(RenderSystem& rs, Window& w) : rs_(rs), window_(w) {}
    // destroy() makes GL calls, so the context has to be current still when the renderer is
    // deleted.
    ~GlRenderer() override { destroy(); }

    bool init();
    void draw_frame() override;
    bool read_pixels(std::vector<std::uint8_t>& out, int& width, int& height) override;
    bool has_frame() const override { return frames_ > 0; }
    bool gles() const override { return gles_; }
    // Sweeping with the current frame number keeps just what the latest frame used and frees the
    // rest at once, without the waiting time of sweep_caches().
    void drop_unused() override { sweep(frames_); }
    int gpu_meshes() const override { return static_cast<int>(meshes_.size()); }
    int gpu_textures() const override { return static_cast<int>(textures_.size()); }

    // Painter2D
    int width() const override { return w_; }
    int height() const override { return h_; }
    void rect(const Rect2& r, Vec4 colour, const Texture* tex, const Rect2& uv) override;
    void radial(const Rect2& r, Vec4 colour, Vec2 centre, float start_deg, float sweep_deg,
                const Texture* tex) override;
    void text(std::string_view utf8, const Rect2& r, float size, Vec4 colour, TextAlign align, TextVAlign valign,
              bool wrap) override;
    float text_width(std::string_view utf8, float size) override { return shaper_.width(utf8, size, face_); }
    void set_font(FontFace f) override { face_ = f; }
    void clip(const Rect2& r) override;
    void set_rotation(float degrees, Vec2 centre) override;

private:
    // ============================================================ [SECTION] GPU caches
    struct GpuMesh {
        // skin_vbo stays 0 for a mesh that has never been uploaded with skin weights; the deleting
        // code tests for that.
        GLuint vao = 0, vbo = 0, ibo = 0, skin_vbo = 0;
        GLsizei count = 0;
        // The version of the CPU mesh held in the buffers; mesh() uploads again when the two
        // differ.
        std::uint64_t version = 0;
        // The frame that last asked for the mesh, which is what sweep() goes by.
        std::uint64_t used = 0;
    };
    struct GpuTex {
        GLuint id = 0;
        std::uint64_t version = 0;
        std::uint64_t used = 0;
        // An estimate for the statistics, counted from the size at four bytes a pixel, not asked
        // of the driver.
        std::size_t bytes = 0;
    };
    struct Target {
        // 0 means not created. A target without a depth buffer leaves depth at 0.
        GLuint fbo = 0, color = 0, depth = 0;
    };

    GpuMesh& mesh(const Mesh& m);
    GLuint texture(const Texture* t);
    void sweep_caches();
    void sweep(std::uint64_t oldest_kept);
    void make_target(Target& t, bool with_depth);
    void free_target(Target& t);
    void ensure_targets();
    void destroy();
    void check_errors();

    void gather();
    void upload_instances(const std::vector<std::uint32_t>& order, bool plain = false);
    /// The level of detail of `it` for an object `pixels` across its radius in this pass.
    const Mesh* pick_mesh(const Item& it, float pixels) const;
    Vec4 mean_colour(const Texture& t);
    void ensure_shadow_map(int size);
    void shadow_pass();
    void set_point_lights(Vec3 cam_pos);
    void draw_camera(Camera& cam, int x, int y, int w, int h);
    void draw_batches(const std::vector<std::uint32_t>& order, std::size_t begin, std::size_t end,
                      bool depth_only = false, bool plain = false);
    double texture_mb() const;
    void draw_lines_and_particles(Camera& cam, const Mat4& viewproj);
    void post_and_compose(double t);
    void draw_overlays();
    void flush_2d();
    void push_2d(float x, float y, float u, float v, Vec4 c);
    /// The texture a 2D call draws from (the atlas when `tex` sits in it), setting uv_map_.
    const Texture* painter_texture(const Texture* tex);

    RenderSystem& rs_;
    Window& window_;
    GLuint world_prog_ = 0, sprite_prog_ = 0, post_prog_ = 0;
    GLint u_viewproj_ = -1, u_light_dir_ = -1, u_light_color_ = -1, u_ambient_ = -1, u_fog_color_ = -1, u_fog_ = -1,
          u_cam_pos_ = -1, u_tex_ = -1, u_joints_ = -1;
    GLint u_normal_tex_ = -1, u_shadow_ = -1, u_shadow_mat_ = -1, u_shadow_params_ = -1, u_surface_ = -1, u_pass_ = -1,
          u_point_count_ = -1, u_point_pos_ = -1, u_point_col_ = -1, u_pbr_ = -1, u_orm_tex_ = -1;
    GLint s_viewproj_ = -1, s_tex_ = -1, s_round_ = -1;
    GLint p_scene_ = -1, p_history_ = -1, p_ghost_ = -1, p_blood_ = -1, p_distort_ = -1, p_time_ = -1;
    GLuint instance_vbo_ = 0, sprite_vao_ = 0, sprite_vbo_ = 0, empty_vao_ = 0, joint_tex_ = 0;
    int joint_rows_ = 0;  // rows of joint_tex_ allocated
    void upload_joints();
    // Sizes in bytes that the two streaming buffers have grown to. The sprite buffer is shared by
    // lines, particles and the painter, which refill it in turn.
    std::size_t instance_capacity_ = 0, sprite_capacity_ = 0;
    Target scene_, final_, history_[2];
    // The history target the next post pass writes; the other one holds the composite before it.
    int history_cur_ = 0;
    bool history_valid_ = false;
    // w_ and h_ are the size of the current frame, target_w_ and target_h_ the size the targets
    // were made for. ensure_targets() rebuilds when they differ.
    int w_ = 0, h_ = 0, target_w_ = 0, target_h_ = 0;
    // Goes up at the start of each draw_frame() and serves as the clock of the caches, so anything
    // drawn in a frame carries that frame's number.
    std::uint64_t frames_ = 0;
    bool gles_ = false;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTex> textures_;
    // Stands in wherever a texture is missing: multiplied by the vertex colour it leaves that
    // colour as it is.
    TextureRef white_;
    // Sheets of 2x2 cells drawn by the renderer itself (built by tools/texgen).
    TextureRef decal_sheet_, particle_sheet_;
    MeshRef decal_quads_[4];
    // The sun's shadow map: a depth texture compared in the shader.
    GLuint shadow_fbo_ = 0, shadow_tex_ = 0;
    int shadow_size_ = 0;
    bool shadow_on_ = false;
    Mat4 shadow_mat_{1.0f};
    float shadow_texel_ = 0.0f;
    std::vector<std::uint32_t> shadow_order_;
    // Set by gather() for the frame. 0 switches the distance rule in pick_mesh() off, which
    // happens when no world camera is found.
    float lod_far_ = 0.0f;
    Vec3 lod_eye_{0.0f};
    // The average is worked out again only when the texture's version has moved on.
    struct Mean {
        std::uint64_t version;
        Vec4 colour;
    };
    std::unordered_map<std::uint64_t, Mean> means_;
    std::vector<std::pair<float, const PointLight*>> point_scratch_;
    // Laid out as the shader's arrays: four floats a light for position and range, three for
    // colour.
    float point_pos_[RenderSystem::kMaxPointLights * 4] = {};
    float point_col_[RenderSystem::kMaxPointLights * 3] = {};
    int point_count_ = 0;
    struct ParticleRun {
        // A stretch of neighbouring vertices in sprites_ that share sheet and blending, so that it
        // goes out as one draw.
        const Texture* tex;
        bool additive;
        std::size_t first, count;
    };
    std::vector<ParticleRun> particle_runs_;
    std::vector<const ParticleSystem*> particle_order_;
    TextShaper& shaper_ = TextShaper::shared();
    GlyphAtlas atlas_;
    FontFace face_ = FontFace::Body;

    // Per-frame scratch, kept to avoid allocating every frame.
    std::vector<Item> items_;
    std::vector<std::uint32_t> order_;
    std::vector<InstanceData> instances_;
    std::vector<Mat4> joints_;  // every skinned renderer's palette, back to back
    std::vector<SpriteVertex> sprites_;
    std::vector<Camera*> cams_;
    std::vector<Overlay*> overlays_;

    // 2D painter state
    struct Batch2D {
        // Consecutive painter quads with the same texture and clip. Batches are never reordered,
        // as later quads have to cover earlier ones.
        const Texture* tex;
        Rect2 clip;
        std::size_t first, count;
    };
    std::vector<SpriteVertex> verts2d_;
    std::vector<Batch2D> batches2d_;
    const Texture* cur_tex_ = nullptr;
    // A clip without area stands for no clipping; flush_2d() then turns the scissor off.
    Rect2 cur_clip_{};
    Vec4 uv_map_{0.0f, 0.0f, 1.0f, 1.0f};  // uv offset and scale into the atlas
    // The 2D turn of later calls (set_rotation): about rot_centre_, clockwise on screen.
    bool rot_on_ = false;
    float rot_cos_ = 1.0f, rot_sin_ = 0.0f;
    Vec2 rot_centre_{0.0f};
};

// Needs a current GL context. On failure it returns false and leaves what was made so far to
// destroy(), which copes with a half-built renderer.
bool GlRenderer::init() {
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!ver) {
        log::error("render: no OpenGL context");
        return false;
    }
    // The context says what it is: "OpenGL ES 3.x ..." on phones and with --gles.
    gles_ = std::strncmp(ver, "OpenGL ES", 9) == 0;
    const char* header = gles_ ? kEsHeader : kDesktopHeader;
    world_prog_ = program(header, kWorldVs, kWorldFs, "world");
    sprite_prog_ = program(header, kSpriteVs, kSpriteFs, "sprite");
    post_prog_ = program(header, kPostVs, kPostFs, "post");
    if (!world_prog_ || !sprite_prog_ || !post_prog_) return false;
    // A uniform the driver has dropped gives -1, and setting location -1 is ignored by GL, so the
    // results need no check.
    u_viewproj_ = glGetUniformLocation(world_prog_, "u_viewproj");
    u_light_dir_ = glGetUniformLocation(world_prog_, "u_light_dir");
    u_light_color_ = glGetUniformLocation(world_prog_, "u_light_color");
    u_ambient_ = glGetUniformLocation(world_prog_, "u_ambient");
    u_fog_color_ = glGetUniformLocation(world_prog_, "u_fog_color");
    u_fog_ = glGetUniformLocation(world_prog_, "u_fog");
    u_cam_pos_ = glGetUniformLocation(world_prog_, "u_cam_pos");
    u_tex_ = glGetUniformLocation(world_prog_, "u_tex");
    u_normal_tex_ = glGetUniformLocation(world_prog_, "u_normal_tex");
    u_shadow_ = glGetUniformLocation(world_prog_, "u_shadow");
    u_shadow_mat_ = glGetUniformLocation(world_prog_, "u_shadow_mat");
    u_shadow_params_ = glGetUniformLocation(world_prog_, "u_shadow_params");
    u_surface_ = glGetUniformLocation(world_prog_, "u_surface");
    u_pbr_ = glGetUniformLocation(world_prog_, "u_pbr");
    u_orm_tex_ = glGetUniformLocation(world_prog_, "u_orm_tex");
    u_pass_ = glGetUniformLocation(world_prog_, "u_pass");
    u_point_count_ = glGetUniformLocation(world_prog_, "u_point_count");
    u_point_pos_ = glGetUniformLocation(world_prog_, "u_point_pos");
    u_point_col_ = glGetUniformLocation(world_prog_, "u_point_col");
    u_joints_ = glGetUniformLocation(world_prog_, "u_joints");
    s_viewproj_ = glGetUniformLocation(sprite_prog_, "u_viewproj");
    s_tex_ = glGetUniformLocation(sprite_prog_, "u_tex");
    s_round_ = glGetUniformLocation(sprite_prog_, "u_round");
    p_scene_ = glGetUniformLocation(post_prog_, "u_scene");
    p_history_ = glGetUniformLocation(post_prog_, "u_history");
    p_ghost_ = glGetUniformLocation(post_prog_, "u_ghost");
    p_blood_ = glGetUniformLocation(post_prog_, "u_blood");
    p_distort_ = glGetUniformLocation(post_prog_, "u_distort");
    p_time_ = glGetUniformLocation(post_prog_, "u_time");

    glGenBuffers(1, &instance_vbo_);
    glGenVertexArrays(1, &sprite_vao_);
    glGenBuffers(1, &sprite_vbo_);
    // The sprite layout is recorded once in this vertex array. The buffer's storage is replaced
    // later under the same name, so the recorded pointers stay good.
    glBindVertexArray(sprite_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, sprite_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(20));
    // Core profiles refuse to draw with no vertex array bound, so the full-screen pass binds this
    // one, which has no attributes.
    glGenVertexArrays(1, &empty_vao_);
    glBindVertexArray(0);
    white_ = Texture::solid(Vec4(1.0f));
    atlas_.init();
    // Missing sheets (a build without generated textures) fall back: plain quads for
    // decals, round dots for particles.
    for (auto [file, ref] : {std::pair{"decals.png", &decal_sheet_}, std::pair{"particles.png", &particle_sheet_}}) {
        const std::string path = asset_dir() + "/textures/" + file;
        if (std::filesystem::exists(path)) *ref = Texture::load(path);
        // Set before the sheet is first used, so that the first upload already builds the mipmap
        // chain.
        if (*ref) (*ref)->mipmaps = true;
        else log::warning(str("render: ", path, " is missing; effects are drawn plain"));
    }
    for (int k = 0; k < 4; ++k) {
        // Flat on XZ facing +Y, one metre across, showing cell k (row-major from the top left).
        const float u0 = 0.5f * static_cast<float>(k % 2), t0 = 0.5f * static_cast<float>(k / 2);
        const float u1 = u0 + 0.5f, t1 = t0 + 0.5f;
        // The vertex stage flips v (v_uv.y = 1 - uv.y): store 1 - t.
        std::vector<Vertex> v = {{Vec3(-0.5f, 0, -0.5f), Vec3(0, 1, 0), Vec2(u0, 1 - t1)},
                                 {Vec3(0.5f, 0, -0.5f), Vec3(0, 1, 0), Vec2(u1, 1 - t1)},
                                 {Vec3(0.5f, 0, 0.5f), Vec3(0, 1, 0), Vec2(u1, 1 - t0)},
                                 {Vec3(-0.5f, 0, 0.5f), Vec3(0, 1, 0), Vec2(u0, 1 - t0)}};
        // Two triangles over four corners. Cell 3, the lower right one, has u0 and t0 at 0.5 and
        // so covers 0.5 to 1 both ways.
        decal_quads_[k] = std::make_shared<Mesh>("Decal", std::move(v), std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3});
    }
    // A one-texel map gives the shader's shadow sampler a depth texture with comparison from the
    // first frame, even if no shadow is ever drawn.
    ensure_shadow_map(1);
    log::info(str("render: ", gles_ ? "" : "OpenGL ", ver, " on ", reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    return true;
}

// Deletes only what exists and zeroes the names, so it can follow a failed init(). The caches go
// first, entry by entry, then the targets, buffers and programs.
void GlRenderer::destroy() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        if (m.skin_vbo) glDeleteBuffers(1, &m.skin_vbo);
    }
    meshes_.clear();
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    textures_.clear();
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
    shadow_fbo_ = shadow_tex_ = 0;
    shadow_size_ = 0;
    free_target(scene_);
    free_target(final_);
    free_target(history_[0]);
    free_target(history_[1]);
    if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
    if (sprite_vbo_) glDeleteBuffers(1, &sprite_vbo_);
    if (sprite_vao_) glDeleteVertexArrays(1, &sprite_vao_);
    if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
    if (joint_tex_) glDeleteTextures(1, &joint_tex_);
    joint_tex_ = 0;
    if (world_prog_) glDeleteProgram(world_prog_);
    if (sprite_prog_) glDeleteProgram(sprite_prog_);
    if (post_prog_) glDeleteProgram(post_prog_);
    instance_vbo_ = sprite_vbo_ = sprite_vao_ = empty_vao_ = world_prog_ = sprite_prog_ = post_prog_ = 0;
}

GlRenderer::GpuMesh& GlRenderer::mesh(const Mesh& m) {
    GpuMesh& g = meshes_[m.id()];
    g.used = frames_;
    // The usual way out: the mesh is on the GPU already and only its time stamp has changed.
    if (g.version == m.version()) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // While this vertex array is bound it records every attribute and the index buffer, so a later
    // draw has to bind nothing else but the instance data.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices().size() * sizeof(Vertex)), m.vertices().data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    if (m.skinned()) {
        if (!g.skin_vbo) glGenBuffers(1, &g.skin_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.skin_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.skin().size() * sizeof(SkinWeights)), m.skin().data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(9);
        // The joint numbers go in as unsigned shorts without normalising, so the shader sees 5.0
        // for joint 5. A mesh without skin leaves attributes 9 and 10 off, and the shader does not
        // use them for rigid instances.
        glVertexAttribPointer(9, 4, GL_UNSIGNED_SHORT, GL_FALSE, sizeof(SkinWeights),
                              reinterpret_cast<void*>(offsetof(SkinWeights, joints)));
        glEnableVertexAttribArray(10);
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(SkinWeights),
                              reinterpret_cast<void*>(offsetof(SkinWeights, weights)));
    }
    // The index buffer binding belongs to the vertex array, so it must be made before the array is
    // unbound below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices().size() * sizeof(std::uint32_t)),
                 m.indices().data(), GL_STATIC_DRAW);
    // Attributes 3 to 8 advance once per instance instead of once per vertex. Their pointers are
    // missing here on purpose: draw_batches() sets them for each run.
    for (GLuint a = 3; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m.indices().size());
    g.version = m.version();
    return g;
}

GLuint GlRenderer::texture(const Texture* t) {
    // Null becomes the white texture, so callers can pass a material's empty slot straight on.
    if (!t) t = white_.get();
    GpuTex& g = textures_[t->id()];
    g.used = frames_;
    if (g.version != t->version()) {
        if (!g.id) glGenTextures(1, &g.id);
        // An upload binds to whichever texture unit is active, so callers select the unit first
        // and call this second; otherwise the upload would displace another unit's texture.
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->pixels().data());
        GLint filter = t->linear_filter ? GL_LINEAR : GL_NEAREST;
        g.bytes = static_cast<std::size_t>(t->width()) * static_cast<std::size_t>(t->height()) * 4u;
        if (t->mipmaps) {
            glGenerateMipmap(GL_TEXTURE_2D);
            // A mipmap chain adds a third: 1024 x 1024 pixels take 4 MiB alone and about 5.3 MiB
            // with the chain.
            g.bytes = g.bytes * 4u / 3u;
        }
        // Only the minifying filter may use mipmaps. Asking for them without a chain would leave
        // the texture incomplete, so a plain filter is set in that case.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t->mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.version = t->version();
    }
    return g.id;
}

void GlRenderer::sweep_caches() {
    // Meshes and textures unused for ten seconds give back their GPU memory; their
    // CPU copies stay, so a later use uploads them again.
    const std::uint64_t horizon = 600;
    // Looks at the caches on every 300th frame from frame 600 on. At frame 900 it drops what was
    // last used before frame 300. The second test also keeps the unsigned subtraction below from
    // wrapping.
    if (frames_ % 300 != 0 || frames_ < horizon) return;
    sweep(frames_ - horizon);
}

// Frees entries whose last use is older than the given frame; one used in exactly that frame
// stays. References from mesh() to a freed entry become invalid, so this must not run in the
// middle of a draw.
void GlRenderer::sweep(std::uint64_t oldest_kept) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.used < oldest_kept) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            if (it->second.skin_vbo) glDeleteBuffers(1, &it->second.skin_vbo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.used < oldest_kept) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::make_target(Target& t, bool with_depth) {
    // Frees the old objects first, so the same call creates and resizes. The size is taken from w_
    // and h_, and the new frame buffer is left bound.
    free_target(t);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w_, h_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (with_depth) {
        // Depth is a renderbuffer rather than a texture because no shader reads it back.
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w_, h_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    // Only logged: rendering goes on, and draws into an incomplete target have no effect.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::error("render: frame buffer incomplete");
}

void GlRenderer::free_target(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    // Back to zeros, so a second call has nothing to delete.
    t = Target{};
}

void GlRenderer::ensure_targets() {
    // Runs every frame but works only on the first one and after a change of window size.
    if (w_ == target_w_ && h_ == target_h_ && scene_.fbo) return;
    make_target(scene_, true);
    make_target(final_, true);  // the scene is drawn straight into it when no effect runs
    make_target(history_[0], false);
    make_target(history_[1], false);
    // New textures start with undefined content, which must not be blended in as a ghost.
    history_valid_ = false;
    target_w_ = w_;
    target_h_ = h_;
}

// ============================================================ [SECTION] frame

void GlRenderer::gather() {
    items_.clear();
    // Far meshes with a coarser stand-in draw it, in every pass (distance from the world camera).
    const Camera* world_cam = nullptr;
    // The world camera is the first in depth order that is perspective, clears colour and shows
    // fog. A weapon view that clears depth alone or a map without fog does not qualify.
    // shadow_pass() uses the same test, so both work from the same eye.
    for (const Camera* c : cams_)
        if (!c->orthographic && c->clear_flags == ClearFlags::Color && c->fog) {
            world_cam = c;
            break;
        }
    lod_far_ = world_cam ? rs_.settings.lod_distance : 0.0f;
    lod_eye_ = world_cam ? world_cam->transform()->position() : Vec3(0.0f);
    joints_.clear();
    for (MeshRenderer* r : rs_.renderers()) {
        // Renderers without a mesh or a material are passed over here, so later code can use both
        // without testing.
        if (!r->is_active_and_enabled() || !r->mesh || !r->shared_material()) continue;
        const Material& mat = *r->shared_material();
        Transform* t = r->transform();
        Item it;
        it.mesh = r->mesh.get();
        it.tex = mat.texture.get();
        it.normal = mat.normal_texture.get();
        it.orm = mat.orm_texture.get();
        // glTF surfaces: factors times the map (no map leaves the factors); 2: a map of
        // occlusion alone, whose G and B mean nothing.
        const bool pbr = it.orm || mat.metallic > 0.0f || mat.roughness < 1.0f;
        it.pbr = Vec4(mat.roughness, mat.metallic, it.orm ? mat.occlusion_strength : 0.0f,
                      !pbr ? 0.0f : it.orm && !mat.orm_metal_roughness ? 2.0f : 1.0f);
        it.world_uv = mat.world_uv;
        it.queue = mat.render_queue;
        it.transparent = mat.transparent();
        // Additive counts only for transparent materials; an opaque one keeps the flag off so it
        // cannot split a batch.
        it.additive = it.transparent && mat.additive;
        it.layer = r->game_object()->layer();
        it.model = t->local_to_world();
        it.color = mat.color;
        it.progress = mat.progress();
        it.unlit = mat.unlit ? 1.0f : 0.0f;
        it.joint_base = -1.0f;
        if (it.mesh->skinned())
            if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(r); sk && !sk->bones.empty()) {
                // The palette's start counts matrices, not texels: if 40 matrices are already in
                // the list, this instance gets 40 and its joint 3 reads matrix 43. A skinned mesh
                // without bones keeps -1 and is drawn rigid.
                it.joint_base = static_cast<float>(joints_.size());
                const auto& pal = sk->compute_palette();
                joints_.insert(joints_.end(), pal.begin(), pal.end());
            }
        Vec3 lo = it.mesh->bounds_min(), hi = it.mesh->bounds_max();
        it.centre = Vec3(it.model * Vec4((lo + hi) * 0.5f, 1.0f));
        // The lengths of the matrix columns are the scales along the three axes. Taking the
        // largest keeps the sphere around the mesh under uneven scale: a half diagonal of 1 m with
        // scales 1, 2, 1 gives a radius of 2 m.
        Vec3 s(glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])), glm::length(Vec3(it.model[2])));
        it.radius = glm::length((hi - lo) * 0.5f) * std::max(s.x, std::max(s.y, s.z));
        if (it.joint_base >= 0.0f) it.radius *= 1.5f;  // a pose reaches past the bind pose's bounds
        // mesh changes from pass to pass with the level of detail; base stays, so every choice
        // starts from the full mesh again.
        it.base = it.mesh;
        it.plain = it.tex ? it.color * mean_colour(*it.tex) : it.color;
        // The mean takes the place of the colour only; transparency stays as the material sets it.
        it.plain.a = it.color.a;
        items_.push_back(it);
    }
    // Decals: lit like the surface under them, blended over it, after the opaque world.
    const Texture* sheet = decal_sheet_ ? decal_sheet_.get() : white_.get();
    for (const RenderSystem::Decal& d : rs_.decals()) {
        Item it;
        // The mask keeps the index within the four quads.
        it.mesh = it.base = decal_quads_[static_cast<int>(d.kind) & 3].get();
        it.tex = sheet;
        it.normal = nullptr;
        it.orm = nullptr;
        it.pbr = Vec4(1.0f, 0.0f, 0.0f, 0.0f);
        it.world_uv = 0.0f;
        // One below the transparent queue, which is how draw_camera() finds decals between the
        // opaque and the other blended items.
        it.queue = Material::kTransparentQueue - 1;
        it.transparent = true;
        it.layer = 0;
        it.model = d.model;
        it.color = decal_sheet_ ? Vec4(1.0f) : Vec4(0.1f, 0.05f, 0.05f, 0.8f);
        it.plain = Vec4(0.25f, 0.05f, 0.05f, 0.8f);
        it.progress = 1.0f;
        it.unlit = 0.0f;
        it.joint_base = -1.0f;
        it.centre = Vec3(d.model[3]);
        // The first column's length is the decal's size, and half the diagonal of a unit square is
        // 0.7071, rounded up here so the sphere encloses the corners.
        it.radius = glm::length(Vec3(d.model[0])) * 0.71f;
        items_.push_back(it);
    }
    rs_.stats_.decals = static_cast<int>(rs_.decals().size());
    // Has to follow the loop, when every palette is in the list, and come before the shadow pass,
    // the first to read the texture.
    upload_joints();
}

void GlRenderer::upload_joints() {
    // Without skinned meshes the old texture stays; no instance then refers to it.
    if (joints_.empty()) return;
    constexpr int kRowTexels = 1024;
    const int texels = static_cast<int>(joints_.size()) * 4;
    // Rounded up to whole rows: 300 matrices are 1200 texels, which need 2 rows.
    const int rows = (texels + kRowTexels - 1) / kRowTexels;
    if (!joint_tex_) glGenTextures(1, &joint_tex_);
    // Unit 7 is kept for the palettes. Unit 0 is made active again at the end, because texture()
    // and the draws expect it.
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, joint_tex_);
    if (rows > joint_rows_) {
        // At least doubles when it grows, so a slowly rising number of characters does not
        // reallocate each frame. Nearest filtering matters: the shader fetches single texels, and
        // float textures cannot be filtered on every GLES 3.0 device.
        joint_rows_ = std::max(rows, joint_rows_ * 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kRowTexels, joint_rows_, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Whole rows except the last, which is partly filled.
    const int full = texels / kRowTexels, rest = texels % kRowTexels;
    const float* data = &joints_[0][0][0];
    // With the 1200 texels from above, one full row goes up here and the remaining 176 texels go
    // into row 1 below. Uploading two whole rows would read past the end of the list.
    if (full) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kRowTexels, full, GL_RGBA, GL_FLOAT, data);
    if (rest)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, full, rest, 1, GL_RGBA, GL_FLOAT,
                        data + static_cast<std::size_t>(full) * kRowTexels * 4);
    glActiveTexture(GL_TEXTURE0);
}

// Writes one record per entry of order, in that order, so record i belongs to order[i].
// draw_batches() counts on this and must be given the same list, before another upload replaces
// the buffer.
void GlRenderer::upload_instances(const std::vector<std::uint32_t>& order, bool plain) {
    instances_.clear();
    for (std::uint32_t i : order) {
        const Item& it = items_[i];
        InstanceData d;
        // The matrix is copied column by column as glm stores it, which is how the shader puts it
        // together again from i_m0 to i_m3.
        std::memcpy(d.m, &it.model[0][0], sizeof d.m);
        const Vec4& c = plain ? it.plain : it.color;
        d.color[0] = c.r;
        d.color[1] = c.g;
        d.color[2] = c.b;
        d.color[3] = c.a;
        d.params[0] = it.progress;
        d.params[1] = it.unlit;
        d.params[2] = it.joint_base;
        d.params[3] = 0.0f;
        instances_.push_back(d);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    std::size_t bytes = instances_.size() * sizeof(InstanceData);
    // Grows to at least twice the old size: a buffer for 100 instances, 9600 bytes, that has to
    // take 101 becomes 19200 bytes.
    if (bytes > instance_capacity_) instance_capacity_ = std::max(bytes, instance_capacity_ * 2);
    // Passing null asks for new storage, so the driver need not wait for draws still reading the
    // old content. This matters because the buffer is refilled for the shadow pass and for each
    // camera.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
}

void GlRenderer::ensure_shadow_map(int size) {
    // The size seldom changes, so this normally returns at once. On a change the texture keeps its
    // name and gets new storage.
    if (size == shadow_size_ && shadow_tex_) return;
    if (!shadow_tex_) glGenTextures(1, &shadow_tex_);
    if (!shadow_fbo_) glGenFramebuffers(1, &shadow_fbo_);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns how much of the sample passes the depth test rather
    // than the depth itself; linear filtering then averages four such tests.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading of colour are switched off for this
    // frame buffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::error("render: shadow frame buffer incomplete");
    // Leaves the default frame buffer bound, so a caller that wants to draw into the map has to
    // bind it itself.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadow_size_ = size;
}

// The sun's depth from a square box that follows the world camera: centred a little ahead
// of it, moved in whole texels so that edges do not crawl as the camera moves.
void GlRenderer::shadow_pass() {
    RenderStats& st = rs_.stats_;
    const RenderSettings& set = rs_.settings;
    // Cleared first, so that each early return leaves the frame without shadows and draw_camera()
    // passes that on to the shader.
    shadow_on_ = false;
    Light* light = rs_.light();
    Camera* cam = nullptr;
    for (Camera* c : cams_)
        if (!c->orthographic && c->clear_flags == ClearFlags::Color && c->fog) {
            cam = c;
            break;
        }
    if (!light || !cam || set.shadow_size <= 0 || set.shadow_distance <= 0.0f || light->intensity <= 0.0f) return;
    ensure_shadow_map(std::clamp(set.shadow_size, 64, 4096));
    const Vec3 ldir = math::normalized(light->transform()->forward());
    // The look-at matrix breaks down when its up vector runs along the light, so an almost
    // vertical sun uses Z instead.
    const Vec3 up = std::fabs(ldir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // The light's view sits at the world origin and not at the camera. Light space then stays put
    // while the camera moves, which gives the snapping below a fixed grid to work on.
    const Mat4 view = glm::lookAtLH(Vec3(0.0f), ldir, up);
    const float r = set.shadow_distance * 0.5f;
    Vec3 fwd = cam->transform()->forward();
    // Only the horizontal heading counts, so looking up or down does not shift the box. Straight
    // up or down leaves no heading, and Z is used.
    fwd.y = 0.0f;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
    // For a shadow distance of 40 m, r is 20 and the centre lies 12 m ahead: with the sun overhead
    // the box reaches 32 m in front of the camera and 8 m behind it.
    const Vec3 centre = cam->transform()->position() + fwd * (r * 0.6f);
    Vec3 c = Vec3(view * Vec4(centre, 1.0f));
    // The width of a shadow texel in metres: a 40 m box on a 1024 map gives about 0.039 m.
    const float texel = 2.0f * r / static_cast<float>(shadow_size_);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Reaches 150 m both ways along the light, so tall or distant casters between the sun and the
    // box are still in the map.
    const float depth = 150.0f;
    const Mat4 proj = glm::orthoLH_NO(c.x - r, c.x + r, c.y - r, c.y + r, c.z - depth, c.z + depth);
    const Mat4 vp = proj * view;
    // Turns clip coordinates from -1..1 into 0..1, the range of texture coordinates and of stored
    // depth.
    Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    shadow_mat_ = bias * vp;
    shadow_texel_ = 1.0f / static_cast<float>(shadow_size_);

    shadow_order_.clear();
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        // Blended, unlit and fully dissolved items cast nothing. Partly dissolved ones stay in,
        // and the shader cuts the same holes into their shadow.
        if (it.transparent || it.unlit > 0.5f || it.progress <= 0.0f) continue;
        // The world camera's mask decides what casts, so a weapon layer that this camera leaves
        // out throws no shadow on the world.
        if (!(cam->culling_mask & (1u << (it.layer & 31)))) continue;
        // Parts smaller than a few texels would not show in the map anyway.
        if (it.radius < texel * set.shadow_min_texels) continue;
        const Vec3 p = Vec3(view * Vec4(it.centre, 1.0f));
        // Tests only the two axes across the light. A caster outside the box along the light can
        // still throw its shadow into it.
        if (std::fabs(p.x - c.x) > r + it.radius || std::fabs(p.y - c.y) > r + it.radius) continue;
        // Soft-filtered shadows hide a coarser caster: a quarter of the texels it covers.
        items_[i].mesh = pick_mesh(it, it.radius / texel * 0.25f);
        shadow_order_.push_back(i);
    }
    // Equal meshes of a queue end up side by side, which is all draw_batches() needs for a depth
    // pass. The index as last key keeps the order the same from run to run.
    std::sort(shadow_order_.begin(), shadow_order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Item& x = items_[a];
        const Item& y = items_[b];
        if (x.queue != y.queue) return x.queue < y.queue;
        if (x.mesh->id() != y.mesh->id()) return x.mesh->id() < y.mesh->id();
        return a < b;
    });
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    // Clearing obeys both the scissor and the depth mask, so both are set before the clear or old
    // depth could survive.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Set before the empty test: a cleared map with no caster in it is valid and simply shows
    // everything lit.
    shadow_on_ = true;
    if (shadow_order_.empty()) return;
    upload_instances(shadow_order_);
    glUseProgram(world_prog_);
    glUniformMatrix4fv(u_viewproj_, 1, GL_FALSE, &vp[0][0]);
    // Pass 1 makes the fragment stage stop after the dissolve test, so textures and lights need
    // not be set.
    glUniform1i(u_pass_, 1);
    glUniform1i(u_joints_, 7);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, joint_tex_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides of a surface cast, so thin or open meshes give a shadow from either side.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more so on slopes, to keep surfaces
    // from shading themselves.
    glPolygonOffset(1.5f, 2.0f);
    const int before = st.world_draw_calls;
    const long tris = st.triangles;
    // draw_batches() adds to the world counters, so the shadow's own share is the difference taken
    // around the call.
    draw_batches(shadow_order_, 0, shadow_order_.size(), true);
    st.shadow_draw_calls = st.world_draw_calls - before;
    st.shadow_triangles = st.triangles - tris;
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Puts the program back to normal shading for the cameras.
    glUniform1i(u_pass_, 0);
}

// The nearest lights whose reach touches the camera's surroundings, brightest kept first.
void GlRenderer::set_point_lights(Vec3 cam_pos) {
    // The setting can lower the number of lights but never lift it above the size of the shader's
    // arrays.
    const int cap = std::clamp(rs_.settings.max_point_lights, 0, RenderSystem::kMaxPointLights);
    point_scratch_.clear();
    for (const PointLight* l : rs_.point_lights()) {
        if (!l->is_active_and_enabled() || l->intensity <= 0.0f || l->range <= 0.0f) continue;
        const Vec3 p = l->transform()->position();
        // The distance to the edge of the light's reach, negative when the camera is inside it.
        // The score then drops by twice the intensity, and the lowest scores win: a lamp 10 m away
        // with range 8 and intensity 1 scores 0, a flash 12 m away with range 6 and intensity 4
        // scores -2 and goes first.
        const float d = glm::length(p - cam_pos) - l->range;
        // Muzzle flashes and blasts are brief and bright: they win over lamps at the same distance.
        point_scratch_.push_back({d - l->intensity * 2.0f, l});
    }
    const std::size_t n = std::min(point_scratch_.size(), static_cast<std::size_t>(cap));
    // Only the first n places have to be sorted; the order of the lights left out does not matter.
    std::partial_sort(point_scratch_.begin(), point_scratch_.begin() + static_cast<std::ptrdiff_t>(n),
                      point_scratch_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    point_count_ = static_cast<int>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const PointLight* l = point_scratch_[i].second;
        const Vec3 p = l->transform()->position();
        // Colours are sRGB like every other colour; the shader lights in linear.
        const Vec3 c = Vec3(std::pow(l->color.r, 2.2f), std::pow(l->color.g, 2.2f), std::pow(l->color.b, 2.2f)) * l->intensity;
        point_pos_[i * 4 + 0] = p.x;
        point_pos_[i * 4 + 1] = p.y;
        point_pos_[i * 4 + 2] = p.z;
        point_pos_[i * 4 + 3] = l->range;
        point_col_[i * 3 + 0] = c.r;
        point_col_[i * 3 + 1] = c.g;
        point_col_[i * 3 + 2] = c.b;
    }
    rs_.stats_.point_lights = point_count_;
}

double GlRenderer::texture_mb() const {
    std::size_t bytes = 0;
    for (const auto& [id, t] : textures_) bytes += t.bytes;
    // The shadow map is counted at four bytes a texel, so a 1024 map adds 4 MiB. The frame's own
    // targets are reported separately in target_mb.
    bytes += static_cast<std::size_t>(shadow_size_) * static_cast<std::size_t>(shadow_size_) * 4u;
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void GlRenderer::draw_frame() {
    // A minimised window can report 0, which would give targets without size and a division by
    // zero in the aspect.
    w_ = std::max(1, window_.drawable_width());
    h_ = std::max(1, window_.drawable_height());
    // Raised before anything is drawn, so all cache entries used from here on carry the new
    // frame's number.
    ++frames_;
    ensure_targets();
    RenderStats& st = rs_.stats_;
    // The counters cover one frame. They are cleared before gather(), which already writes the
    // first of them.
    st = RenderStats{};

    // Without a screen effect the post pass would only copy: draw into the final target.
    const bool effects = rs_.effect_amount(ScreenEffectKind::Ghosting) > 0 ||
                         rs_.effect_amount(ScreenEffectKind::BloodVision) > 0 ||
                         rs_.effect_amount(ScreenEffectKind::Distortion) > 0;
    glBindFramebuffer(GL_FRAMEBUFFER, effects ? scene_.fbo : final_.fbo);
    glViewport(0, 0, w_, h_);
    // A scissor left on would limit the clear below to part of the target.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    cams_.clear();
    for (Camera* c : rs_.cameras())
        if (c->is_active_and_enabled()) cams_.push_back(c);
    // Stable, so cameras of equal depth keep their order in the list.
    std::stable_sort(cams_.begin(), cams_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // The order is fixed: gather() looks for the world camera in the sorted cams_, shadow_pass()
    // picks casters from the items, and the cameras then use both the items and the map.
    gather();
    shadow_pass();
    // shadow_pass() leaves its own frame buffer and viewport set, so the frame's target is bound
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, effects ? scene_.fbo : final_.fbo);
    glViewport(0, 0, w_, h_);
    // Cameras draw inside the game's viewport: the whole target, or a landscape band of a
    // portrait one (the rest stays black).
    for (Camera* c : cams_) {
        const Rect px = c->pixel_rect(Vec2(static_cast<float>(w_), static_cast<float>(h_)));
        int x = static_cast<int>(std::lround(px.min.x));
        // pixel_rect() counts from the bottom left, as GL does, so y needs no flipping.
        int y = static_cast<int>(std::lround(px.min.y));
        int cw = static_cast<int>(std::lround(px.size.x));
        int ch = static_cast<int>(std::lround(px.size.y));
        if (cw <= 0 || ch <= 0) continue;
        draw_camera(*c, x, y, cw, ch);
        ++st.cameras;
    }
    glDisable(GL_SCISSOR_TEST);
    // The world's clock, so a run with a fixed step draws the same picture every time.
    double t = rs_.world_.clock().unscaled_time();
    post_and_compose(t);
    draw_overlays();

    // The window gets a plain copy of the final target, which itself stays intact for
    // read_pixels().
    glBindFramebuffer(GL_READ_FRAMEBUFFER, final_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    st.draw_calls = st.world_draw_calls + st.ui_draw_calls;
    st.texture_mb = texture_mb();
    // Four colour targets and two depth buffers the size of the window.
    st.target_mb = static_cast<double>(target_w_) * static_cast<double>(target_h_) * 24.0 / (1024.0 * 1024.0);
    // Runs after all drawing, when no reference to a cached mesh or texture is in use any more.
    sweep_caches();
    // A call the context refuses (a desktop-only feature on GLES) shows here. Reading the
    // error can stall a phone's driver, so only the first frames and then now and then.
    if (frames_ <= 3 || frames_ % 600 == 0) check_errors();
}

void GlRenderer::check_errors() {
    // GL can hold several error flags at once, so they are read until none is left. The limit of
    // eight ends the loop even if a broken context reports an error forever.
    for (int n = 0; n < 8; ++n) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) return;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(e));
        log::error(str("render: GL error ", code, " in frame ", frames_));
    }
}

void GlRenderer::draw_camera(Camera& cam, int x, int y, int w, int h) {
    RenderStats& st = rs_.stats_;
    // Must come before projection_matrix(), which reads the aspect set here.
    cam.set_aspect(static_cast<float>(w) / static_cast<float>(h));
    glViewport(x, y, w, h);
    // The viewport does not limit a clear. Without the scissor, a small map view would wipe the
    // whole target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    if (cam.clear_flags == ClearFlags::Color) {
        glClearColor(cam.background.r, cam.background.g, cam.background.b, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clear_flags == ClearFlags::DepthOnly) {
        glDepthMask(GL_TRUE);
        // Colour stays and depth goes, so what this camera draws covers the earlier picture even
        // where the world was nearer.
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    Mat4 view = cam.view_matrix();
    Mat4 vp = cam.projection_matrix() * view;
    Vec3 cam_pos = cam.transform()->position();
    Vec3 cam_fwd = cam.transform()->forward();
    // Frustum planes (Gribb/Hartmann) for sphere culling.
    std::array<Vec4, 6> planes;
    // Transposing gives access to the rows of the matrix. Each plane is the fourth row plus or
    // minus one of the others, which says that -w <= x, y, z <= w in clip space.
    Mat4 tm = glm::transpose(vp);
    planes[0] = tm[3] + tm[0];
    planes[1] = tm[3] - tm[0];
    planes[2] = tm[3] + tm[1];
    planes[3] = tm[3] - tm[1];
    planes[4] = tm[3] + tm[2];
    planes[5] = tm[3] - tm[2];
    // With normals of length 1 the plane equation gives metres, so it can be compared with a
    // radius.
    for (auto& p : planes) p /= glm::length(Vec3(p));

    order_.clear();
    // The distance limit holds only for views with fog, which hides the cut; 0 means no limit.
    const float far = cam.fog ? rs_.settings.draw_distance : 0.0f;
    // Pixels per metre at unit distance (perspective) or anywhere (orthographic).
    const float pixel_scale = cam.orthographic
                                  ? static_cast<float>(h) / (2.0f * std::max(cam.orthographic_size, 1e-4f))
                                  : static_cast<float>(h) / (2.0f * std::tan(cam.field_of_view * 0.5f * math::kDeg2Rad));
    const bool plain = cam.plain_surfaces;
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        if (!(cam.culling_mask & (1u << (it.layer & 31)))) continue;
        const float dist = glm::length(it.centre - cam_pos);
        // Measured to the near side of the sphere, so a large building stays until all of it is
        // beyond the limit.
        if (far > 0.0f && dist - it.radius > far) {
            ++st.culled;
            continue;
        }
        // On a view 720 pixels high with a 60 degree field of view the scale is about 624, so a
        // radius of 0.5 m at 20 m comes to roughly 15.6 pixels. Inside the sphere the quotient
        // means nothing, and a huge value selects the finest mesh.
        const float pixels = cam.orthographic ? it.radius * pixel_scale
                             : dist > it.radius ? it.radius * pixel_scale / dist
                                                : 1e6f;
        // Less than a pixel across: it would only flicker in and out.
        if (pixels < 0.5f) {
            ++st.culled;
            continue;
        }
        bool inside = true;
        for (auto& p : planes)
            if (glm::dot(Vec3(p), it.centre) + p.w < -it.radius) {
                inside = false;
                break;
            }
        if (!inside) {
            ++st.culled;
            continue;
        }
        // Chosen before the sort, since sorting and batching compare the mesh that is really
        // drawn.
        it.mesh = pick_mesh(it, pixels);
        if (it.joint_base >= 0.0f && !cam.orthographic) ++st.skinned_in_view;
        order_.push_back(i);
    }
    // Opaque items come first, then the queue decides. Opaque items are then ordered by mesh,
    // textures and surface values so that equal ones are neighbours and form one batch. These keys
    // should cover what draw_batches() compares for opaque items, or runs fall apart.
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Item& x = items_[a];
        const Item& y = items_[b];
        if (x.transparent != y.transparent) return !x.transparent;
        if (x.queue != y.queue) return x.queue < y.queue;
        // Blended items go from far to near along the view direction, because each is mixed over
        // what is already there. Only at equal depth do mesh and textures decide.
        if (x.transparent) {
            float dx = glm::dot(x.centre - cam_pos, cam_fwd), dy = glm::dot(y.centre - cam_pos, cam_fwd);
            if (dx != dy) return dx > dy;
        }
        if (x.mesh->id() != y.mesh->id()) return x.mesh->id() < y.mesh->id();
        // Plain views ignore textures and surface values, so mesh is the last key of use; the
        // index settles ties.
        if (plain) return a < b;
        std::uint64_t tx = x.tex ? x.tex->id() : 0, ty = y.tex ? y.tex->id() : 0;
        if (tx != ty) return tx < ty;
        std::uint64_t nx = x.normal ? x.normal->id() : 0, ny = y.normal ? y.normal->id() : 0;
        if (nx != ny) return nx < ny;
        std::uint64_t ox = x.orm ? x.orm->id() : 0, oy = y.orm ? y.orm->id() : 0;
        if (ox != oy) return ox < oy;
        if (x.pbr != y.pbr) return std::lexicographical_compare(&x.pbr[0], &x.pbr[0] + 4, &y.pbr[0], &y.pbr[0] + 4);
        if (x.world_uv != y.world_uv) return x.world_uv < y.world_uv;
        return a < b;
    });

    // One upload of every instance, in draw order.
    upload_instances(order_, plain);

    glUseProgram(world_prog_);
    glUniformMatrix4fv(u_viewproj_, 1, GL_FALSE, &vp[0][0]);
    Light* light = rs_.light();
    // Without a light the direction is a fixed one and the colour is black, so ambient and point
    // lights alone light the scene.
    Vec3 ldir = light ? light->transform()->forward() : math::normalized(Vec3(0.3f, -1.0f, 0.4f));
    Vec3 lcol = light ? light->color * light->intensity : Vec3(0.0f);
    glUniform3fv(u_light_dir_, 1, &ldir[0]);
    glUniform3fv(u_light_color_, 1, &lcol[0]);
    glUniform3fv(u_ambient_, 1, &rs_.settings.ambient[0]);
    glUniform3fv(u_fog_color_, 1, &rs_.settings.fog_color[0]);
    // Both the scene's setting and the camera's have to allow fog.
    glUniform3f(u_fog_, rs_.settings.fog_start, rs_.settings.fog_end, rs_.settings.fog && cam.fog ? 1.0f : 0.0f);
    glUniform3fv(u_cam_pos_, 1, &cam_pos[0]);
    glUniform1i(u_tex_, 0);
    glUniform1i(u_normal_tex_, 1);
    glUniform1i(u_shadow_, 2);
    glUniform1i(u_orm_tex_, 3);
    glUniform1i(u_pass_, 0);
    glUniformMatrix4fv(u_shadow_mat_, 1, GL_FALSE, &shadow_mat_[0][0]);
    const float sd = rs_.settings.shadow_distance;
    // The filter takes samples 1.25 texels apart, and the offset along the normal is 1.5 texels in
    // metres: 40 m on a 1024 map gives about 0.059 m. Fading starts at 0.45 of the distance, here
    // 18 m, and the shader ends it a quarter further on, at about 22.5 m.
    glUniform4f(u_shadow_params_, shadow_on_ ? 1.0f : 0.0f, shadow_texel_ * 1.25f,
                sd / static_cast<float>(std::max(shadow_size_, 1)) * 1.5f, sd * 0.45f);
    // Chosen anew for every camera, as each may look at another part of the world.
    set_point_lights(cam_pos);
    glUniform1i(u_point_count_, point_count_);
    if (point_count_ > 0) {
        glUniform4fv(u_point_pos_, point_count_, point_pos_);
        glUniform3fv(u_point_col_, point_count_, point_col_);
    }
    glActiveTexture(GL_TEXTURE2);
    // Bound even when shadows are off, because the sampler needs a matching depth texture in any
    // case.
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glUniform1i(u_joints_, 7);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, joint_tex_);
    glActiveTexture(GL_TEXTURE0);

    // If nothing is transparent the mark stays at the end, and both blended passes get an empty
    // range.
    std::size_t first_transparent = order_.size();
    for (std::size_t i = 0; i < order_.size(); ++i)
        if (items_[order_[i]].transparent) {
            first_transparent = i;
            break;
        }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // The opaque part goes first with depth writing on, so that everything blended later is hidden
    // by nearer walls.
    draw_batches(order_, 0, first_transparent, false, plain);

    // Decals (blended, below the transparent queue) lie on the opaque world, under the
    // particles and the transparent objects.
    std::size_t first_blended = first_transparent;
    // Moves past the blended items in queues below the transparent one. The list is sorted by
    // queue, so they lie in one stretch.
    while (first_blended < order_.size() && items_[order_[first_blended]].queue < Material::kTransparentQueue)
        ++first_blended;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are tested against depth but do not write it, so one does not cut away
    // another behind it.
    glDepthMask(GL_FALSE);
    draw_batches(order_, first_transparent, first_blended, false, plain);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // Switches to the sprite program and turns face culling off.
    draw_lines_and_particles(cam, vp);

    // The world program is selected again. Its uniforms are part of the program and still hold, so
    // none has to be set twice. Culling stays off, so transparent objects show both their sides.
    glUseProgram(world_prog_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    draw_batches(order_, first_blended, order_.size(), false, plain);
    // The last batch may have been additive and left its blend function set.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    st.objects += static_cast<int>(order_.size());
}

const Mesh* GlRenderer::pick_mesh(const Item& it, float pixels) const {
    // Starts from the renderer's own mesh, so the choice of an earlier pass has no influence.
    const Mesh* m = it.base;
    // A level down past lod_distance from the world camera; further only when it is small
    // on screen (the coarsest levels are made for a few pixels, shadows and the map).
    if (m->lod && lod_far_ > 0.0f && glm::length(it.centre - lod_eye_) > lod_far_) m = m->lod.get();
    while (m->lod && pixels < m->lod_pixels) m = m->lod.get();
    return m;
}

Vec4 GlRenderer::mean_colour(const Texture& t) {
    Mean& m = means_[t.id()];
    if (m.version != t.version()) m = Mean{t.version(), textures::mean_colour(t)};
    return m.colour;
}

// Draws a range of a sorted list as runs of equal items, one instanced draw per run. The matching
// upload_instances() call must come just before, and the world program must be in use with its
// frame uniforms set. depth_only skips all material state; plain replaces it with fixed values.
void GlRenderer::draw_batches(const std::vector<std::uint32_t>& order, std::size_t begin, std::size_t end,
                              bool depth_only, bool plain) {
    RenderStats& st = rs_.stats_;
    std::size_t i = begin;
    while (i < end) {
        // The first item of a run stands for all of it: mesh and material state are read from
        // here, while matrix, colour, dissolve and palette come per instance.
        const Item& head = items_[order[i]];
        std::size_t j = i + 1;
        while (j < end) {
            const Item& o = items_[order[j]];
            // Depth needs only the mesh: every material of it goes in one draw.
            if (o.mesh != head.mesh) break;
            if (!depth_only && o.queue != head.queue) break;
            if (!depth_only && !plain && (o.tex != head.tex || o.normal != head.normal || o.world_uv != head.world_uv ||
                                          o.orm != head.orm || o.pbr != head.pbr || o.additive != head.additive))
                break;
            ++j;
        }
        // Fetched before the vertex array is bound, because an upload inside mesh() ends with no
        // array bound.
        GpuMesh& g = mesh(*head.mesh);
        const Texture* normal = plain ? nullptr : head.normal;
        if (!depth_only) {
            glActiveTexture(GL_TEXTURE1);
            // A missing map binds the white texture; the flag in u_surface below tells the shader
            // not to read it as a normal map.
            glBindTexture(GL_TEXTURE_2D, texture(normal));
            glActiveTexture(GL_TEXTURE0);
            glUniform4f(u_surface_, plain ? 0.0f : head.world_uv, normal ? 1.0f : 0.0f, rs_.settings.exposure, 0.0f);
            const Vec4 pbr = plain ? Vec4(1.0f, 0.0f, 0.0f, 0.0f) : head.pbr;
            glUniform4f(u_pbr_, pbr.x, pbr.y, pbr.z, pbr.w);
            glActiveTexture(GL_TEXTURE3);
            glBindTexture(GL_TEXTURE_2D, texture(plain ? nullptr : head.orm));
            glActiveTexture(GL_TEXTURE0);
            // Blending is off for the opaque passes; the blended ones add a flash's light.
            glBlendFunc(GL_SRC_ALPHA, head.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        }
        // Relies on unit 0 being active, which both the branch above and the shadow pass see to.
        glBindTexture(GL_TEXTURE_2D, texture(plain ? nullptr : head.tex));
        glBindVertexArray(g.vao);
        // An attribute pointer takes the buffer bound at that moment, so the instance buffer has
        // to be bound before the pointers are set.
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        // No base instance in GLES 3.0: point the instance attributes at this run instead.
        std::size_t off = i * sizeof(InstanceData);
        // The matrix takes four attributes of 16 bytes each. A run that starts at item 3 begins at
        // byte 288.
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(off + a * 16));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(off + offsetof(InstanceData, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(off + offsetof(InstanceData, params)));
        GLsizei n = static_cast<GLsizei>(j - i);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, n);
        ++st.batches;
        ++st.world_draw_calls;
        // Triangles of the mesh times the number of instances.
        st.triangles += static_cast<long>(g.count / 3) * n;
        i = j;
    }
    glBindVertexArray(0);
}

void GlRenderer::draw_lines_and_particles(Camera& cam, const Mat4& viewproj) {
    RenderStats& st = rs_.stats_;
    Vec3 cam_pos = cam.transform()->position();
    Quat cam_rot = cam.transform()->rotation();
    // The camera's own right and up axes; particles are spread along them and so face the view.
    Vec3 right = cam_rot * math::right(), up = cam_rot * math::up();
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 ca, Vec4 cb) {
        // a-b bottom edge, d-c top edge; colours ca at a/d and cb at b/c
        SpriteVertex va{a.x, a.y, a.z, 0, 0, ca.r, ca.g, ca.b, ca.a};
        SpriteVertex vb{b.x, b.y, b.z, 1, 0, cb.r, cb.g, cb.b, cb.a};
        SpriteVertex vc{c.x, c.y, c.z, 1, 1, cb.r, cb.g, cb.b, cb.a};
        SpriteVertex vd{d.x, d.y, d.z, 0, 1, ca.r, ca.g, ca.b, ca.a};
        sprites_.insert(sprites_.end(), {va, vb, vc, va, vc, vd});
    };
    // Sends everything in sprites_ as one draw with the textures and blending set at the time.
    // Nothing is drawn for an empty list.
    auto upload_and_draw = [&](int round) {
        if (sprites_.empty()) return;
        glBindVertexArray(sprite_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, sprite_vbo_);
        std::size_t bytes = sprites_.size() * sizeof(SpriteVertex);
        if (bytes > sprite_capacity_) sprite_capacity_ = std::max(bytes, sprite_capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprite_capacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sprites_.data());
        glUniform1i(s_round_, round);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites_.size()));
        ++st.world_draw_calls;
        glBindVertexArray(0);
    };

    glUseProgram(sprite_prog_);
    glUniformMatrix4fv(s_viewproj_, 1, GL_FALSE, &viewproj[0][0]);
    glUniform1i(s_tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture(white_.get()));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The strips can be wound either way depending on where the camera stands, so none may be
    // culled.
    glDisable(GL_CULL_FACE);
    // Lines and particles leave no depth, so they do not hide each other or the transparent
    // objects drawn after them.
    glDepthMask(GL_FALSE);

    sprites_.clear();
    for (LineRenderer* l : rs_.lines()) {
        if (!l->is_active_and_enabled() || l->points.size() < 2) continue;
        if (!(cam.culling_mask & (1u << (l->game_object()->layer() & 31)))) continue;
        // World-space points are used as they are; others follow the object's transform.
        Mat4 m = l->use_world_space ? Mat4(1.0f) : l->transform()->local_to_world();
        // n points give n - 1 separate quads, one for each pair of neighbours, without joints at
        // the corners.
        for (std::size_t i = 0; i + 1 < l->points.size(); ++i) {
            Vec3 a = Vec3(m * Vec4(l->points[i], 1.0f)), b = Vec3(m * Vec4(l->points[i + 1], 1.0f));
            Vec3 dir = b - a;
            // At right angles to both the segment and the direction to the camera, so the strip
            // turns its flat side to the view.
            Vec3 side = glm::cross(dir, cam_pos - (a + b) * 0.5f);
            float len = glm::length(side);
            // The cross product vanishes when two points coincide or the segment points straight
            // at the camera; there is nothing to see, and dividing would fail.
            if (len < 1e-6f) continue;
            // Scaled to half the width, since it is used on both sides of the line: a width of 0.1
            // m puts the edges 0.05 m away.
            side *= 0.5f * l->width / len;
            quad(a - side, a + side, b + side, b - side, l->color, l->color);
        }
    }
    upload_and_draw(0);

    // Particles: grouped by sheet and blending so that a frame full of effects stays a
    // few draws. A look other than Round takes its cell of the particle sheet.
    sprites_.clear();
    particle_runs_.clear();
    particle_order_.clear();
    for (ParticleSystem* p : rs_.particle_systems()) {
        if (!p->is_active_and_enabled() || p->particles().empty()) continue;
        if (!(cam.culling_mask & (1u << (p->game_object()->layer() & 31)))) continue;
        particle_order_.push_back(p);
    }
    auto sheet_of = [&](const ParticleSystem* p) -> const Texture* {
        return p->look == ParticleLook::Round || !particle_sheet_ ? nullptr : particle_sheet_.get();
    };
    // Alpha-blended systems come before additive ones, so that a flash adds to the smoke instead
    // of being covered by it. Within each, systems with the same sheet stand together.
    std::stable_sort(particle_order_.begin(), particle_order_.end(), [&](const ParticleSystem* a, const ParticleSystem* b) {
        if (a->additive != b->additive) return !a->additive;
        return sheet_of(a) < sheet_of(b);
    });
    for (const ParticleSystem* p : particle_order_) {
        const Texture* tex = sheet_of(p);
        // Opens a new run when the sheet or the blending changes. The sort has brought equal ones
        // together, so there are at most a few.
        if (particle_runs_.empty() || particle_runs_.back().tex != tex || particle_runs_.back().additive != p->additive)
            particle_runs_.push_back({tex, p->additive, sprites_.size(), 0});
        // The looks after Round number the cells from 0, row by row. Without a sheet the cell is
        // not used, and the quad takes the full uv square for the round dot.
        const int cell = static_cast<int>(p->look) - 1;
        const float u0 = tex ? 0.5f * static_cast<float>(cell % 2) : 0.0f, v0 = tex ? 0.5f * static_cast<float>(cell / 2) : 0.0f;
        const float cw = tex ? 0.5f : 1.0f;
        // A negative end_size means that the size does not change.
        float end_size = p->end_size < 0 ? p->size : p->end_size;
        const std::size_t before = sprites_.size();
        for (const auto& q : p->particles()) {
            float t = q.lifetime > 0 ? q.age / q.lifetime : 1.0f;
            // Half the size, as the corners lie that far from the middle: going from 1 to 3, a
            // particle halfway through its life is 2 wide and sz is 1.
            float sz = math::lerp_unclamped(p->size, end_size, t) * 0.5f;
            Vec4 c = p->color + (p->end_color - p->color) * t;
            Vec3 r = right * sz, u = up * sz;
            Vec3 a = q.position - r - u, b = q.position + r - u, cc = q.position + r + u, d = q.position - r + u;
            // Bottom edge takes the cell's lower rows (image rows run downwards).
            SpriteVertex va{a.x, a.y, a.z, u0, v0 + cw, c.r, c.g, c.b, c.a};
            SpriteVertex vb{b.x, b.y, b.z, u0 + cw, v0 + cw, c.r, c.g, c.b, c.a};
            SpriteVertex vc{cc.x, cc.y, cc.z, u0 + cw, v0, c.r, c.g, c.b, c.a};
            SpriteVertex vd{d.x, d.y, d.z, u0, v0, c.r, c.g, c.b, c.a};
            sprites_.insert(sprites_.end(), {va, vb, vc, va, vc, vd});
        }
        // Six vertices for each particle, so a system with 10 of them adds 60 to its run.
        particle_runs_.back().count += sprites_.size() - before;
    }
    if (!sprites_.empty()) {
        glBindVertexArray(sprite_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, sprite_vbo_);
        std::size_t bytes = sprites_.size() * sizeof(SpriteVertex);
        if (bytes > sprite_capacity_) sprite_capacity_ = std::max(bytes, sprite_capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprite_capacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sprites_.data());
        for (const ParticleRun& run : particle_runs_) {
            if (!run.count) continue;
            // Additive runs add their light to the picture whatever the order; the others mix over
            // it.
            glBlendFunc(GL_SRC_ALPHA, run.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glUniform1i(s_round_, run.tex ? 0 : 1);
            glBindTexture(GL_TEXTURE_2D, texture(run.tex ? run.tex : white_.get()));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
            ++st.world_draw_calls;
        }
        glBindVertexArray(0);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::post_and_compose(double t) {
    float ghost = rs_.effect_amount(ScreenEffectKind::Ghosting);
    float blood = rs_.effect_amount(ScreenEffectKind::BloodVision);
    float distort = rs_.effect_amount(ScreenEffectKind::Distortion);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The same test as in draw_frame(), and the two must agree: here the scene is already in the
    // final target, otherwise it waits in scene_.
    if (ghost <= 0 && blood <= 0 && distort <= 0) {
        history_valid_ = false;  // the scene went straight into the final target
        return;
    }
    // The two history targets take turns, because a pass cannot read the texture it is writing.
    Target& out = history_[history_cur_];
    Target& prev = history_[history_cur_ ^ 1];
    glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
    glViewport(0, 0, w_, h_);
    glUseProgram(post_prog_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.color);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, prev.color);
    glUniform1i(p_scene_, 0);
    glUniform1i(p_history_, 1);
    // The first ghosted frame has no history worth blending.
    glUniform1f(p_ghost_, history_valid_ ? ghost : 0.0f);
    glUniform1f(p_blood_, blood);
    glUniform1f(p_distort_, distort);
    glUniform1f(p_time_, static_cast<float>(t));
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    ++rs_.stats_.world_draw_calls;
    // Set after the first pass of a series, so ghosting begins with the second frame.
    history_valid_ = true;
    history_cur_ ^= 1;
    // Copied on into the final target, so the overlays are drawn there and never get into the
    // history.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, out.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, final_.fbo);
    glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// ============================================================ [SECTION] 2D painter

void GlRenderer::draw_overlays() {
    glBindFramebuffer(GL_FRAMEBUFFER, final_.fbo);
    glViewport(0, 0, w_, h_);
    // A copy, so that sorting leaves the order in the render system alone.
    overlays_.assign(rs_.overlays().begin(), rs_.overlays().end());
    if (overlays_.empty()) return;
    // Low orders are drawn first and lie underneath; equal ones keep their order in the list.
    std::stable_sort(overlays_.begin(), overlays_.end(),
                     [](Overlay* a, Overlay* b) { return a->overlay_order() < b->overlay_order(); });
    verts2d_.clear();
    batches2d_.clear();
    // Images that found no room last frame get it now (every image is placed again).
    if (atlas_.images_full) atlas_.reset_images();
    cur_tex_ = nullptr;
    // Clip and rotation start clean every frame, but carry over from one overlay to the next
    // unless the overlay resets them.
    cur_clip_ = Rect2{};
    rot_on_ = false;
    // The overlays only collect vertices and batches here; the GL draws happen together in
    // flush_2d().
    for (Overlay* o : overlays_) o->draw(*this);
    flush_2d();
}

const Texture* GlRenderer::painter_texture(const Texture* tex) {
    // A plain fill uses the white texture, which can sit in the atlas like any small image and
    // then shares a batch with text.
    if (!tex) tex = white_.get();
    // Back to the identity first, or a texture drawn on its own would get the previous image's
    // part of the atlas. The atlas itself is too large for image(), so text passes through here
    // with its uv unchanged.
    uv_map_ = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    if (const GlyphAtlas::Image* im = atlas_.image(*tex)) {
        const float iw = 1.0f / static_cast<float>(GlyphAtlas::kWidth), ih = 1.0f / static_cast<float>(GlyphAtlas::kHeight);
        // The caller's 0..1 is squeezed into the image's place: one at x 1026 and 64 wide covers u
        // from 1026/2048 to 1090/2048.
        uv_map_ = Vec4(static_cast<float>(im->x) * iw, static_cast<float>(im->y) * ih, static_cast<float>(im->w) * iw,
                       static_cast<float>(im->h) * ih);
        return atlas_.texture.get();
    }
    return tex;
}

void GlRenderer::push_2d(float x, float y, float u, float v, Vec4 c) {
    // The uv map is applied to every vertex, so callers always work with the uv of the image
    // itself.
    u = uv_map_.x + u * uv_map_.z;
    v = uv_map_.y + v * uv_map_.w;
    if (rot_on_) {
        const float dx = x - rot_centre_.x, dy = y - rot_centre_.y;
        x = rot_centre_.x + dx * rot_cos_ - dy * rot_sin_;
        y = rot_centre_.y + dx * rot_sin_ + dy * rot_cos_;
    }
    verts2d_.push_back({x, y, 0.0f, u, v, c.r, c.g, c.b, c.a});
}

void GlRenderer::clip(const Rect2& r) { cur_clip_ = r; }

void GlRenderer::set_rotation(float degrees, Vec2 centre) {
    // y points down here, so the usual turn matrix turns clockwise on screen.
    rot_on_ = degrees != 0.0f;
    rot_cos_ = std::cos(degrees * math::kDeg2Rad);
    rot_sin_ = std::sin(degrees * math::kDeg2Rad);
    rot_centre_ = centre;
}

void GlRenderer::rect(const Rect2& r, Vec4 colour, const Texture* tex, const Rect2& uv) {
    // Empty or invisible quads leave no vertices and no batch behind.
    if (r.w <= 0 || r.h <= 0 || colour.a <= 0.0f) return;
    tex = painter_texture(tex);
    // A batch goes on while texture and clip stay the same. The clip is compared byte by byte, so
    // it has to match exactly.
    if (batches2d_.empty() || batches2d_.back().tex != tex || std::memcmp(&batches2d_.back().clip, &cur_clip_, sizeof(Rect2)) != 0)
        batches2d_.push_back({tex, cur_clip_, verts2d_.size(), 0});
    float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.w, v1 = uv.y + uv.h;
    push_2d(x0, y0, u0, v0, colour);
    push_2d(x1, y0, u1, v0, colour);
    push_2d(x1, y1, u1, v1, colour);
    push_2d(x0, y0, u0, v0, colour);
    push_2d(x1, y1, u1, v1, colour);
    push_2d(x0, y1, u0, v1, colour);
    batches2d_.back().count += 6;
}

void GlRenderer::radial(const Rect2& r, Vec4 colour, Vec2 c, float start_deg, float sweep_deg, const Texture* tex) {
    if (std::fabs(sweep_deg) < 1e-3f || r.w <= 0 || r.h <= 0 || colour.a <= 0.0f) return;
    // More than a full turn would draw the picture over itself and show twice where it is
    // see-through.
    sweep_deg = math::clamp(sweep_deg, -360.0f, 360.0f);
    tex = painter_texture(tex);
    if (batches2d_.empty() || batches2d_.back().tex != tex || std::memcmp(&batches2d_.back().clip, &cur_clip_, sizeof(Rect2)) != 0)
        batches2d_.push_back({tex, cur_clip_, verts2d_.size(), 0});
    // Fan from the centre; each ray runs to the rect's edge so a full sweep covers the
    // rect like a plain image.
    int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep_deg) / 360.0f * 96.0f)));
    auto edge = [&](float deg, float& u, float& v) {
        float a = deg * math::kDeg2Rad;
        // 0 degrees points up, as y runs downwards, and positive angles go clockwise.
        float dx = std::sin(a), dy = -std::cos(a);
        // t becomes the shortest way from the centre to one of the four sides. From the middle at
        // 0 degrees only the top side counts, t is 0.5 and the point is (0.5, 0).
        float t = 1e9f;
        if (dx > 1e-6f) t = std::min(t, (1.0f - c.x) / dx);
        if (dx < -1e-6f) t = std::min(t, -c.x / dx);
        if (dy > 1e-6f) t = std::min(t, (1.0f - c.y) / dy);
        if (dy < -1e-6f) t = std::min(t, -c.y / dy);
        u = math::clamp01(c.x + dx * t);
        v = math::clamp01(c.y + dy * t);
    };
    float pu, pv;
    edge(start_deg, pu, pv);
    for (int i = 1; i <= steps; ++i) {
        float u, v;
        edge(start_deg + sweep_deg * static_cast<float>(i) / static_cast<float>(steps), u, v);
        // Every step adds one triangle of centre, previous and current edge point. The points
        // serve as place and as uv, so the picture is cut and not distorted.
        push_2d(r.x + c.x * r.w, r.y + c.y * r.h, c.x, c.y, colour);
        push_2d(r.x + pu * r.w, r.y + pv * r.h, pu, pv, colour);
        push_2d(r.x + u * r.w, r.y + v * r.h, u, v, colour);
        pu = u;
        pv = v;
    }
    batches2d_.back().count += static_cast<std::size_t>(steps) * 3;
}

void GlRenderer::text(std::string_view s, const Rect2& r, float size, Vec4 colour, TextAlign align,
                      TextVAlign valign, bool wrap) {
    if (!shaper_.ok() || s.empty() || size <= 0.0f || colour.a <= 0.0f) return;
    const FontFace face = face_;
    // A width of 0 stands for no wrapping.
    const auto lines = shaper_.wrap(s, size, face, wrap ? r.w : 0.0f);
    const int n = static_cast<int>(lines.size());
    const float line_h = size * 1.15f;
    const float total = line_h * static_cast<float>(n);
    // Glyphs are shaped and stored at one bake size; this factor brings their advances, offsets
    // and bitmaps to the wanted size.
    const float scale = size / TextShaper::kBakeSize;
    float y = r.y;
    // Three lines at size 20 are 23 high each and 69 together, so in a rect 100 high they start
    // 15.5 below its top.
    if (valign == TextVAlign::Middle) y = r.y + (r.h - total) * 0.5f;
    if (valign == TextVAlign::Bottom) y = r.y + r.h - total;
    const Texture* atlas = atlas_.texture.get();
    const float iw = 1.0f / static_cast<float>(GlyphAtlas::kWidth), ih = 1.0f / static_cast<float>(GlyphAtlas::kHeight);
    for (int li = 0; li < n; ++li) {
        std::string_view line = s.substr(lines[li].begin, lines[li].end - lines[li].begin);
        const ShapedRun& run = shaper_.shaped(line, face);
        const float run_w = run.width * scale;
        float x = r.x;
        // Left is where a line starts: a right-to-left line starts on the right.
        const TextAlign a = align == TextAlign::Left && run.rtl ? TextAlign::Right : align;
        if (a == TextAlign::Center) x = r.x + (r.w - run_w) * 0.5f;
        if (a == TextAlign::Right) x = r.x + r.w - run_w;
        // Half of the extra line spacing goes above the letters, then the ascent leads down to the
        // baseline.
        const float baseline = y + (line_h - size) * 0.5f + shaper_.ascent(size, face);
        for (const ShapedGlyph& g : run.glyphs) {
            const GlyphAtlas::Slot* sl = atlas_.get(shaper_, g.font, g.glyph);
            // Glyphs without a picture, such as a space, are passed over; the positions of the
            // others already include their width.
            if (!sl || sl->w <= 0 || sl->h <= 0) continue;
            // Goes through rect() like any quad, so text shares its batching, clipping and
            // rotation.
            rect(Rect2{x + (g.x + static_cast<float>(sl->left)) * scale, baseline + (g.y - static_cast<float>(sl->top)) * scale,
                       sl->w * scale, sl->h * scale},
                 colour, atlas, Rect2{sl->u * iw, sl->v * ih, sl->w * iw, sl->h * ih});
        }
        y += line_h;
    }
    atlas_.upload();
}

void GlRenderer::flush_2d() {
    if (verts2d_.empty()) return;
    atlas_.upload();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is added up separately so that it stays right in the target: drawing 0.5 over an
    // opaque pixel gives 0.5 + 0.5 = 1, while the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(sprite_prog_);
    // Pixels, top-left origin, to clip space.
    Mat4 m(1.0f);
    // Maps x from 0..w_ to -1..1 and y from 0..h_ to 1..-1; the minus sign does the flip.
    m[0][0] = 2.0f / static_cast<float>(w_);
    m[1][1] = -2.0f / static_cast<float>(h_);
    m[3][0] = -1.0f;
    m[3][1] = 1.0f;
    glUniformMatrix4fv(s_viewproj_, 1, GL_FALSE, &m[0][0]);
    glUniform1i(s_tex_, 0);
    glUniform1i(s_round_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(sprite_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, sprite_vbo_);
    std::size_t bytes = verts2d_.size() * sizeof(SpriteVertex);
    if (bytes > sprite_capacity_) sprite_capacity_ = std::max(bytes, sprite_capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprite_capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts2d_.data());
    for (const Batch2D& b : batches2d_) {
        if (b.count == 0) continue;
        if (b.clip.w > 0 && b.clip.h > 0) {
            glEnable(GL_SCISSOR_TEST);
            // The scissor counts from the bottom left, so a clip at y 100 and 50 high in a frame
            // of 720 starts at 570.
            glScissor(static_cast<GLint>(b.clip.x), static_cast<GLint>(static_cast<float>(h_) - b.clip.y - b.clip.h),
                      static_cast<GLsizei>(b.clip.w), static_cast<GLsizei>(b.clip.h));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, texture(b.tex));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++rs_.stats_.ui_draw_calls;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Puts the ordinary blend function back for the passes of the next frame.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Gives the last frame as RGBA rows from the top down. Returns false and leaves the outputs alone
// before the first frame. It reads the final target, not the window, so a covered window makes no
// difference.
bool GlRenderer::read_pixels(std::vector<std::uint8_t>& out, int& width, int& height) {
    if (!frames_ || !final_.fbo) return false;
    width = w_;
    height = h_;
    out.resize(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4u);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, final_.fbo);
    // Tight rows, as out is sized for them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top.
    std::size_t row = static_cast<std::size_t>(w_) * 4u;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle; with an odd height the middle row stays where
    // it is.
    for (int y = 0; y < h_ / 2; ++y) {
        std::uint8_t* a = out.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = out.data() + static_cast<std::size_t>(h_ - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Blending leaves all sorts of alpha in the target, so a saved picture would otherwise have
    // see-through spots.
    for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return true;
}

std::unique_ptr<GlBackend> GlBackend::create(RenderSystem& rs, Window& w) {
    auto r = std::make_unique<GlRenderer>(rs, w);
    // When init() fails, leaving the function deletes the renderer, and its destructor frees
    // whatever had been created.
    if (!r->init()) return nullptr;
    return r;
}

}  // namespace engine

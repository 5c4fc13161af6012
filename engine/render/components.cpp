// Render components: registration with the world's RenderSystem, camera maths and
// particle simulation. Nothing here touches the GPU.

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/point_light.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_effect.h"
#include "engine/ui/screen_area.h"

namespace engine {

// ---- registration
#define RENDER_REGISTERED(T)                                          \
    void T::awake() {                                                 \
        system_ = &World::current().system<RenderSystem>();           \
        system_->add(this);                                           \
    }                                                                 \
    void T::on_destroy() {                                            \
        if (system_) system_->remove(this);                           \
        system_ = nullptr;                                            \
    }

// The macro gives each type an awake() that registers it and an on_destroy() that takes it out
// again. Clearing system_ makes a second on_destroy() do nothing. ParticleSystem has the pair
// written out below because its awake() also seeds and starts it.
RENDER_REGISTERED(Camera)
RENDER_REGISTERED(MeshRenderer)
RENDER_REGISTERED(Light)
RENDER_REGISTERED(PointLight)
RENDER_REGISTERED(LineRenderer)
RENDER_REGISTERED(ScreenEffect)
#undef RENDER_REGISTERED

void PointLight::update() {
    // fade is intensity lost per second: a light at 4 with a fade of 20 is dark after 0.2 s. It
    // stops at exactly 0, and a fade of 0 leaves the light steady.
    if (fade > 0.0f && intensity > 0.0f) intensity = std::max(0.0f, intensity - fade * Time::delta_time());
}

void ParticleSystem::awake() {
    system_ = &World::current().system<RenderSystem>();
    system_->add(this);
    // Mixing the instance id into the seed keeps systems that start alike from throwing the same
    // pattern. It has to come before play(), whose burst already draws random numbers.
    rng_ ^= static_cast<std::uint32_t>(instance_id() * 2654435761u);
    if (play_on_awake) play();
}
void ParticleSystem::on_destroy() {
    if (system_) system_->remove(this);
    system_ = nullptr;
}

// ---- camera
Camera* Camera::main() {
    if (!World::has_current()) return nullptr;
    auto* rs = World::current().find_system<RenderSystem>();
    if (!rs) return nullptr;
    Camera* best = nullptr;
    // Two tiers: any tagged camera beats any untagged one, and depth decides only inside a tier. A
    // tagged camera at depth 5 wins over an untagged one at depth -1; on equal depth the earlier
    // in the list stays.
    for (Camera* c : rs->cameras()) {
        if (!c->is_active_and_enabled()) continue;
        if (c->compare_tag("MainCamera")) {
            if (!best || !best->compare_tag("MainCamera") || c->depth < best->depth) best = c;
        } else if (!best || (!best->compare_tag("MainCamera") && c->depth < best->depth)) {
            best = c;
        }
    }
    return best;
}

// With a game viewport at (0, 100) of 800 x 400 and a rect of x 0.5, y 0, width 0.5, height 1, the
// result starts at (400, 100) and measures 400 x 400.
Rect Camera::pixel_rect(Vec2 screen) const {
    const Rect vp = game_viewport(screen);
    return Rect{Vec2(vp.min.x + rect.x * vp.size.x, vp.min.y + rect.y * vp.size.y),
                Vec2(rect.width * vp.size.x, rect.height * vp.size.y)};
}

// The inverse of pixel_rect() for the same screen. A viewport without area would divide by zero,
// so rect then keeps its old value.
void Camera::set_pixel_rect(const Rect& px, Vec2 screen) {
    const Rect vp = game_viewport(screen);
    if (vp.size.x <= 0.0f || vp.size.y <= 0.0f) return;
    rect = ViewRect{(px.min.x - vp.min.x) / vp.size.x, (px.min.y - vp.min.y) / vp.size.y, px.size.x / vp.size.x,
                    px.size.y / vp.size.y};
}

// Built from position and rotation alone, so a scale on the camera's transform does not reach the
// view.
Mat4 Camera::view_matrix() const {
    Transform* t = transform();
    Vec3 p = t->position();
    Quat q = t->rotation();
    return glm::lookAtLH(p, p + q * math::forward(), q * math::up());
}

// Left-handed with clip depth from -1 to 1, which the frustum planes in the GL renderer and the
// near and far points in viewport_point_to_ray() count on. The limits keep the matrix invertible:
// a near of 0.1 with a far of 0 gives a far of 0.101, and a field of view of 0 becomes one degree.
Mat4 Camera::projection_matrix() const {
    float a = aspect_ > 0 ? aspect_ : 1.0f;
    float n = std::max(near_clip, 1e-4f);
    float f = std::max(far_clip, n + 1e-3f);
    if (orthographic) {
        float h = orthographic_size;
        return glm::orthoLH_NO(-h * a, h * a, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(math::clamp(field_of_view, 1.0f, 179.0f) * math::kDeg2Rad, a, n, f);
}

Vec3 Camera::world_to_viewport_point(Vec3 p) const {
    Vec4 clip = projection_matrix() * view_matrix() * Vec4(p, 1.0f);
    Vec3 fwd = transform()->forward();
    // z is measured along the forward axis instead of being read from clip space, so it is in
    // metres for both projections. Behind a perspective camera x and y come out mirrored, so check
    // the sign of z before using them.
    float dist = glm::dot(p - transform()->position(), fwd);
    // A point in the plane of a perspective camera has w near 0; dividing by it would blow up, so
    // the middle of the view is returned.
    if (std::fabs(clip.w) < 1e-6f) return Vec3(0.5f, 0.5f, dist);
    Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, dist);
}

void Camera::viewport_point_to_ray(Vec2 vp, Vec3& origin, Vec3& direction) const {
    // Takes the same viewport point on the near plane (depth -1) and on the far plane (depth 1)
    // back to the world and joins them. The origin is therefore on the near plane, not at the
    // camera, and the method works for orthographic views too, where the rays run parallel.
    Mat4 inv = glm::inverse(projection_matrix() * view_matrix());
    Vec4 a = inv * Vec4(vp.x * 2 - 1, vp.y * 2 - 1, -1, 1);
    Vec4 b = inv * Vec4(vp.x * 2 - 1, vp.y * 2 - 1, 1, 1);
    Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    origin = pa;
    direction = math::normalized(pb - pa);
}

// ---- mesh renderer
Material& MeshRenderer::material() {
    // The first call swaps the shared material for a private clone (or a fresh one when there was
    // none), so changes through the result stay with this renderer. Later calls return the same
    // clone. Use shared_material() to look without copying.
    if (!owns_material_) {
        shared_material_ = shared_material_ ? shared_material_->clone() : std::make_shared<Material>();
        owns_material_ = true;
    }
    return *shared_material_;
}

// ---- particles
float ParticleSystem::next_random() {
    // xorshift32: particles must not draw from the game's generator, or a smoke puff
    // would change where zombies spawn.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The low 24 bits over 2^24 give a value from 0 up to but not including 1, and a float holds
    // each of them exactly.
    return static_cast<float>(rng_ & 0xffffffu) / static_cast<float>(0x1000000);
}

// Starts the clock and the emission debt afresh and throws the burst at once. Particles still in
// the air stay.
void ParticleSystem::play() {
    playing_ = true;
    play_time_ = 0.0f;
    emit_debt_ = 0.0f;
    emit(burst);
}

// Ends emission only; update() goes on moving the live particles until their lifetimes run out.
void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int n) {
    if (n <= 0) return;
    Transform* t = transform();
    Vec3 origin = t->position();
    Quat rot = t->rotation();
    // The cosine of the cone's half angle: a spread of 0 gives 1, so every particle goes straight
    // forward, and 180 gives -1, which covers the whole sphere.
    float cos_spread = std::cos(math::clamp(spread, 0.0f, 180.0f) * math::kDeg2Rad);
    if (particles_.capacity() < static_cast<std::size_t>(max_particles))
        particles_.reserve(static_cast<std::size_t>(std::max(0, max_particles)));
    // At max_particles the rest of the request is dropped, not kept for later.
    for (int i = 0; i < n && particle_count() < max_particles; ++i) {
        // Uniform direction inside the cone around forward.
        float z = cos_spread + (1.0f - cos_spread) * next_random();
        float phi = 2.0f * math::kPi * next_random();
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        Vec3 dir = rot * Vec3(r * std::cos(phi), r * std::sin(phi), z);
        // Speed varies from 0.75 to 1.25 times the set value, and lifetime below from 0.8 to 1.2
        // times, so a burst does not move and vanish as one.
        float s = speed * (0.75f + 0.5f * next_random());
        particles_.push_back({origin, dir * s, 0.0f, lifetime * (0.8f + 0.4f * next_random())});
    }
}

void ParticleSystem::update() {
    float dt = Time::delta_time();
    if (playing_) {
        play_time_ += dt;
        if (!loop && play_time_ >= duration) playing_ = false;
        if (rate > 0.0f) {
            // Fractions of a particle carry over between frames. At a rate of 20 and 16 ms a
            // frame, 0.32 is added each time: three frames emit nothing, the fourth reaches 1.28,
            // emits one and keeps 0.28.
            emit_debt_ += rate * dt;
            int n = static_cast<int>(emit_debt_);
            emit_debt_ -= static_cast<float>(n);
            emit(n);
        }
    }
    Vec3 g(0.0f, -9.81f * gravity, 0.0f);
    // w trails i and survivors are copied down over expired entries, so one pass removes the dead
    // without changing the order of the rest.
    std::size_t w = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity is advanced before position, so gravity already acts on a particle in its first
        // step.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        particles_[w++] = p;
    }
    particles_.resize(w);
}

// ---- render system: state shared by the backend and headless runs
template <class T>
void RenderSystem::reg_add(std::vector<T*>& v, T* t) {
    // slot_ is the component's index in v, or -1 when it is not registered; that makes a second
    // add do nothing.
    int& slot = t->slot_;
    if (slot >= 0) return;
    slot = static_cast<int>(v.size());
    v.push_back(t);
}
template <class T>
void RenderSystem::reg_remove(std::vector<T*>& v, T* t) {
    int& slot = t->slot_;
    // Checks that the slot really holds this component before touching the list, so removing one
    // that was never added changes nothing.
    if (slot < 0 || slot >= static_cast<int>(v.size()) || v[static_cast<std::size_t>(slot)] != t) return;
    // The last entry moves into the gap, so removal takes constant time but the list order
    // changes: removing A from A, B, C leaves C, B. The component's own slot is cleared last,
    // since it may itself be the last entry.
    T* last = v.back();
    v[static_cast<std::size_t>(slot)] = last;
    last->slot_ = slot;
    v.pop_back();
    slot = -1;
}

void RenderSystem::add(Camera* c) { reg_add(cameras_, c); }
void RenderSystem::remove(Camera* c) { reg_remove(cameras_, c); }
void RenderSystem::add(MeshRenderer* r) { reg_add(renderers_, r); }
void RenderSystem::remove(MeshRenderer* r) { reg_remove(renderers_, r); }
void RenderSystem::add(Light* l) { reg_add(lights_, l); }
void RenderSystem::remove(Light* l) { reg_remove(lights_, l); }
void RenderSystem::add(PointLight* l) { reg_add(point_lights_, l); }
void RenderSystem::remove(PointLight* l) { reg_remove(point_lights_, l); }
void RenderSystem::add(LineRenderer* l) { reg_add(lines_, l); }
void RenderSystem::remove(LineRenderer* l) { reg_remove(lines_, l); }
void RenderSystem::add(ParticleSystem* p) { reg_add(particles_, p); }
void RenderSystem::remove(ParticleSystem* p) { reg_remove(particles_, p); }
void RenderSystem::add(ScreenEffect* e) { reg_add(effects_, e); }
void RenderSystem::remove(ScreenEffect* e) { reg_remove(effects_, e); }

void RenderSystem::add_overlay(Overlay* o) {
    if (o && std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) overlays_.push_back(o);
}
void RenderSystem::remove_overlay(Overlay* o) {
    overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), o), overlays_.end());
}

// The strongest enabled effect of the kind counts, not the sum: amounts of 0.3 and 0.5 give 0.5.
float RenderSystem::effect_amount(ScreenEffectKind k) const {
    float a = 0.0f;
    for (ScreenEffect* e : effects_)
        if (e->kind == k && e->is_active_and_enabled()) a = std::max(a, math::clamp01(e->amount));
    return a;
}

// The first enabled light in the list acts as the sun; further ones have no part in the result.
Light* RenderSystem::light() const {
    for (Light* l : lights_)
        if (l->is_active_and_enabled()) return l;
    return nullptr;
}

void RenderSystem::add_decal(DecalKind kind, Vec3 point, Vec3 normal, float size, float spin) {
    const std::size_t cap = static_cast<std::size_t>(std::max(0, settings.max_decals));
    // Written as a negated comparison so that a NaN size is turned away as well; the normal's
    // length is tested the same way below.
    if (cap == 0 || !(size > 0.0f)) return;
    const float len = glm::length(normal);
    if (!(len > 1e-6f)) return;
    const Vec3 n = normal / len;
    // The decal's quad lies on XZ facing +Y; turn +Y onto the normal, lift it off the
    // surface so depth does not fight.
    const Vec3 axis = glm::cross(math::up(), n);
    Quat q = math::identity();
    // For a normal straight up or down the cross product vanishes and gives no axis. Up needs no
    // turn; down takes half a turn about the right axis.
    if (glm::length(axis) > 1e-6f) q = glm::angleAxis(std::acos(math::clamp(n.y, -1.0f, 1.0f)), glm::normalize(axis));
    else if (n.y < 0.0f) q = glm::angleAxis(math::kPi, math::right());
    // Multiplied on the right, so the spin turns the quad about its own normal before it is tilted
    // onto the surface.
    q = q * glm::angleAxis(spin * math::kDeg2Rad, math::up());
    Mat4 m = glm::translate(Mat4(1.0f), point + n * 0.012f) * glm::mat4_cast(q) * glm::scale(Mat4(1.0f), Vec3(size, 1.0f, size));
    // Oldest first; at the cap the oldest goes (a short move, no allocation once reserved).
    if (decals_.capacity() < cap) decals_.reserve(cap);
    while (decals_.size() >= cap) decals_.erase(decals_.begin());
    decals_.push_back({kind, m});
}

void RenderSystem::clear_decals() {
    decals_.clear();
}

const char* quality_name(Quality q) {
    switch (q) {
    case Quality::Low: return "Low";
    case Quality::Medium: return "Medium";
    default: return "High";
    }
}

// Writes only the fields listed for each level and leaves the other settings, such as fog and
// ambient, as they were. A max_decals of 0 makes add_decal() return early, and a draw_distance of
// 0 means no distance culling.
void apply_quality(RenderSettings& s, Quality q) {
    // Low keeps a small, near shadow (the fog hides its edge) and halves textures twice.
    switch (q) {
    case Quality::Low:
        s.shadow_size = 512;
        s.shadow_distance = 28.0f;
        s.shadow_min_texels = 5.0f;
        s.lod_distance = 5.0f;
        s.texture_size = 256;
        s.max_decals = 0;
        s.draw_distance = 45.0f;
        s.max_point_lights = 2;
        break;
    case Quality::Medium:
        s.shadow_size = 1024;
        s.shadow_distance = 40.0f;
        s.shadow_min_texels = 3.0f;
        s.lod_distance = 20.0f;
        s.texture_size = 512;
        s.max_decals = 48;
        s.draw_distance = 70.0f;
        s.max_point_lights = 4;
        break;
    case Quality::High:
        s.shadow_size = 2048;
        s.shadow_distance = 55.0f;
        s.shadow_min_texels = 2.0f;
        s.lod_distance = 35.0f;
        s.texture_size = 1024;
        s.max_decals = 128;
        s.draw_distance = 0.0f;
        s.max_point_lights = 8;
        break;
    }
}

RenderSystem& RenderSystem::get() { return World::current().system<RenderSystem>(); }

}  // namespace engine

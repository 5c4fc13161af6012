/*
 * Shrinks a GeoJSON FeatureCollection by filtering its features, thinning their rings and rounding
 * the coordinates, then prints compact JSON. Each ring travels as a flat list with point k at 2k
 * and 2k+1; simplify_line marks the points to keep, with dp doing the recursive splitting on a
 * work list. A malformed document, or a feature that passes the property filter without a text
 * name, ends the run with an error. Features of other geometry types are skipped.
 */
#include "sdk/geo/boundary_file.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace sdk::geo {

using Json = nlohmann::json;

namespace {
// Measures to the segment, not to the endless line through it, by clamping t. For (0,0) to (4,0)
// and the point (6,0), t is 1.5, clamped to 1, and the distance is 2. When both ends coincide t
// stays 0, which gives the distance to that point and avoids dividing by zero.
double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

// Marks points strictly between a and b; the caller must mark the ends. With (0,0), (1,0.1),
// (2,1), (3,0) and tolerance 0.5, the third point lies 1 from the chord and is kept. The second is
// then about 0.36 from the new chord and is dropped.
void dp(const std::vector<double>& v, std::size_t a, std::size_t b, double tol, std::vector<char>& keep) {
    // Iterative, so a ring of a million points cannot overflow the stack.
    std::vector<std::pair<std::size_t, std::size_t>> work{{a, b}};
    while (!work.empty()) {
        auto [i, j] = work.back();
        work.pop_back();
        // Starting below zero means a range with no inner points never exceeds a tolerance of zero
        // or more, so it is not split.
        double best = -1;
        std::size_t at = i;
        for (std::size_t k = i + 1; k < j; ++k) {
            double d = segment_distance(v[2 * k], v[2 * k + 1], v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1]);
            if (d > best) best = d, at = k;
        }
        if (best > tol) {
            keep[at] = 1;
            work.push_back({i, at});
            work.push_back({at, j});
        }
    }
}

double round_to(double v, int decimals) {
    // With 3 decimals, 12.34567 becomes 12345.67, rounds to 12346 and returns as 12.346.
    double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}
}  // namespace

std::vector<double> simplify_line(const std::vector<double>& xy, double tolerance) {
    std::size_t n = xy.size() / 2;
    if (n < 3) return xy;
    std::vector<char> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    // An exact comparison is enough because a GeoJSON ring repeats its first position as its last.
    bool closed = xy[0] == xy[2 * (n - 1)] && xy[1] == xy[2 * (n - 1) + 1];
    if (closed && n > 3) {
        // A closed ring has no natural ends: split it at its farthest point from the start.
        std::size_t far = 1;
        double best = -1;
        for (std::size_t k = 1; k < n - 1; ++k) {
            double d = std::hypot(xy[2 * k] - xy[0], xy[2 * k + 1] - xy[1]);
            if (d > best) best = d, far = k;
        }
        // Kept even when it lies within the tolerance, so a tiny ring comes out as start, farthest
        // point, start: three points, which simplify_boundaries then discards.
        keep[far] = 1;
        dp(xy, 0, far, tolerance, keep);
        dp(xy, far, n - 1, tolerance, keep);
    } else {
        dp(xy, 0, n - 1, tolerance, keep);
    }
    std::vector<double> out;
    for (std::size_t k = 0; k < n; ++k)
        if (keep[k]) out.push_back(xy[2 * k]), out.push_back(xy[2 * k + 1]);
    return out;
}

std::optional<std::string> simplify_boundaries(std::string_view text, const SimplifyOptions& opt,
                                               SimplifyReport* report, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // With exceptions turned off, bad JSON yields a discarded value, tested on the next line.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("features") || !doc["features"].is_array())
        return fail("not a GeoJSON FeatureCollection");
    SimplifyReport rep;
    Json out_features = Json::array();
    for (const auto& f : doc["features"]) {
        if (!f.is_object() || !f.contains("properties") || !f.contains("geometry")) continue;
        const Json& props = f["properties"];
        const Json& geom = f["geometry"];
        if (!props.is_object() || !geom.is_object()) continue;
        if (!opt.filter_property.empty()) {
            auto fv = props.find(opt.filter_property);
            if (fv == props.end() || !fv->is_string() || fv->get<std::string>() != opt.filter_value) continue;
        }
        auto nv = props.find(opt.name_property);
        // Checked before the list of wanted names, so a nameless feature stops the run even when
        // that list is in use.
        if (nv == props.end() || !nv->is_string()) return fail("a feature has no text \"" + opt.name_property + "\"");
        std::string name = nv->get<std::string>();
        if (!opt.only.empty() && std::find(opt.only.begin(), opt.only.end(), name) == opt.only.end()) continue;
        std::string type = geom.value("type", "");
        std::vector<Json> polys;
        if (type == "Polygon") polys.push_back(geom["coordinates"]);
        else if (type == "MultiPolygon")
            for (const auto& p : geom["coordinates"]) polys.push_back(p);
        else continue;
        Json out_polys = Json::array();
        for (const Json& p : polys) {
            Json out_rings = Json::array();
            bool outer = true;
            // In GeoJSON the first ring is the outer boundary and the later ones are holes.
            for (const Json& r : p) {
                std::vector<double> xy;
                for (const auto& pt : r)
                    if (pt.is_array() && pt.size() >= 2 && pt[0].is_number() && pt[1].is_number())
                        xy.push_back(pt[0].get<double>()), xy.push_back(pt[1].get<double>());
                // Counts the points of rings that are dropped later too, whereas points_out counts
                // only what is written.
                rep.points_in += static_cast<int>(xy.size() / 2);
                std::vector<double> s = simplify_line(xy, opt.tolerance);
                Json ring = Json::array();
                for (std::size_t k = 0; k + 1 < s.size(); k += 2)
                    ring.push_back(Json::array({round_to(s[k], opt.decimals), round_to(s[k + 1], opt.decimals)}));
                // A closed triangle has four positions, the first being repeated. A hole below
                // that is dropped alone; a collapsed outer ring takes its holes with it.
                if (ring.size() < 4) {
                    if (outer) break;  // the whole polygon vanished at this scale
                    continue;
                }
                rep.points_out += static_cast<int>(ring.size());
                out_rings.push_back(std::move(ring));
                outer = false;
            }
            if (!out_rings.empty()) out_polys.push_back(std::move(out_rings));
        }
        if (out_polys.empty()) continue;
        // The count of surviving polygons decides the type, so a MultiPolygon that has lost all
        // its small islands but one part becomes a Polygon.
        Json g = out_polys.size() == 1 ? Json{{"type", "Polygon"}, {"coordinates", out_polys[0]}}
                                       : Json{{"type", "MultiPolygon"}, {"coordinates", out_polys}};
        out_features.push_back(Json{{"type", "Feature"}, {"properties", {{"name", name}}}, {"geometry", g}});
        ++rep.features;
    }
    // Filled in only on success; after an error the caller's report is unchanged.
    if (report) *report = rep;
    Json out{{"type", "FeatureCollection"}, {"features", out_features}};
    return out.dump();
}

}  // namespace sdk::geo

/*
 * Finds which named region contains a longitude and latitude, using polygons read from GeoJSON
 * text. Building parses everything up front into flat coordinate rings with a bounding box per
 * region; a lookup then tests the box first and the polygons second. One unusable feature refuses
 * the whole text, so a service that was built holds every feature. The last function searches a
 * list of folders for such a text.
 */
#include "sdk/geo/geocoder_service.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sdk::geo {

using Json = nlohmann::json;

namespace {
// Needs four positions, the fewest a closed ring can have. Numbers after the first two, such as a
// height, are ignored. On false, xy may be partly filled, and the caller discards it.
bool read_ring(const Json& j, std::vector<double>& xy) {
    if (!j.is_array() || j.size() < 4) return false;
    xy.reserve(j.size() * 2);
    for (const auto& p : j) {
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) return false;
        xy.push_back(p[0].get<double>());
        xy.push_back(p[1].get<double>());
    }
    return true;
}
}  // namespace

std::optional<GeocoderService> GeocoderService::build(std::string_view text, std::string* error,
                                                      std::string_view name_property) {
    auto fail = [&](std::string why) -> std::optional<GeocoderService> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object() || doc.value("type", "") != "FeatureCollection" || !doc.contains("features") ||
        !doc["features"].is_array())
        return fail("not a GeoJSON FeatureCollection");
    GeocoderService s;
    for (const auto& f : doc["features"]) {
        const Json* props = f.contains("properties") ? &f["properties"] : nullptr;
        const Json* geom = f.contains("geometry") ? &f["geometry"] : nullptr;
        if (!props || !props->is_object() || !geom || !geom->is_object()) return fail("a feature without properties or geometry");
        auto n = props->find(std::string(name_property));
        if (n == props->end() || !n->is_string()) return fail("a feature without a name");
        // The box starts inside out, with the largest value as minimum and the lowest as maximum,
        // so the first point sets all four sides.
        Region r{n->get<std::string>(), {}, std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                 -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
        std::string type = geom->value("type", "");
        const Json& coords = (*geom)["coordinates"];
        // Points into doc instead of copying the coordinates; doc outlives the loop.
        std::vector<const Json*> polys;
        if (type == "Polygon") polys.push_back(&coords);
        else if (type == "MultiPolygon" && coords.is_array())
            for (const auto& p : coords) polys.push_back(&p);
        else return fail("feature '" + r.name + "' is not a polygon");
        for (const Json* p : polys) {
            if (!p->is_array() || p->empty()) return fail("feature '" + r.name + "' has an empty polygon");
            std::vector<Ring> rings;
            for (const auto& rj : *p) {
                Ring ring;
                if (!read_ring(rj, ring.xy)) return fail("feature '" + r.name + "' has a bad ring");
                for (std::size_t i = 0; i < ring.xy.size(); i += 2) {
                    r.min_lon = std::min(r.min_lon, ring.xy[i]);
                    r.max_lon = std::max(r.max_lon, ring.xy[i]);
                    r.min_lat = std::min(r.min_lat, ring.xy[i + 1]);
                    r.max_lat = std::max(r.max_lat, ring.xy[i + 1]);
                }
                rings.push_back(std::move(ring));
            }
            r.polygons.push_back(std::move(rings));
        }
        s.regions_.push_back(std::move(r));
    }
    return s;
}

// Even-odd rule: a ray runs from the point towards larger x and each edge it crosses flips the
// answer. Take a square from 0 to 10 with a hole from 4 to 6. From (5,5) it crosses at 6 and 10,
// two flips, so outside; from (2,5) it crosses at 4, 6 and 10, so inside. Holes need no special
// case.
bool GeocoderService::inside(const std::vector<Ring>& polygon, double x, double y) {
    bool in = false;
    for (const Ring& ring : polygon) {
        const auto& v = ring.xy;
        std::size_t n = v.size() / 2;
        // j trails i and starts at the last point, so the edge that joins the end to the start is
        // tested as well.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            double xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
            // The first test passes only if the ends lie on different sides of y, so yj - yi is
            // never zero in the division. Counting an end at exactly y as below keeps a ray
            // through a shared corner from being counted twice where the outline passes on
            // upwards.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
    }
    return in;
}

// Regions are tried in file order, so where two overlap the earlier one wins. The box test is
// cheap and spares most edge loops for distant regions.
std::optional<std::string> GeocoderService::locate(double lon, double lat) const {
    for (const Region& r : regions_) {
        if (lon < r.min_lon || lon > r.max_lon || lat < r.min_lat || lat > r.max_lat) continue;
        for (const auto& p : r.polygons)
            if (inside(p, lon, lat)) return r.name;
    }
    return std::nullopt;
}

std::string read_boundary_asset(std::string_view file) {
    std::vector<std::filesystem::path> places;
    // Folders are tried in the order added, and the first where the file opens wins, so this
    // variable overrides the others. Unset or empty, it adds nothing.
    if (const char* d = std::getenv("OVERRUN_GEO_DIR"); d && *d) places.emplace_back(d);
    std::error_code ec;
    // On Linux this link names the running program, so the assets beside it are found whatever the
    // working directory. If it cannot be read, that folder is left out.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) places.push_back(exe.parent_path() / "assets" / "geo");
    places.emplace_back(OVERRUN_GEO_SOURCE_DIR);
    for (const auto& dir : places) {
        std::ifstream in(dir / file, std::ios::binary);
        if (!in) continue;
        std::ostringstream os;
        os << in.rdbuf();
        return os.str();
    }
    // An empty file gives the same result as one that was not found.
    return {};
}

}  // namespace sdk::geo

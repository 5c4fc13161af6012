#pragma once
// An offline reverse geocoder: which named boundary contains a point. Boundaries are a
// GeoJSON FeatureCollection of Polygon / MultiPolygon features with the name in a
// property ("name" by default); coordinates are [longitude, latitude] in degrees. A point
// is inside when it is inside an odd number of a polygon's rings (so holes work); the
// first feature in file order that contains it wins. Built once, then read-only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::geo {

class GeocoderService {
public:
    /// Nothing (and `error` set) when `geojson` is not a FeatureCollection of polygons.
    static std::optional<GeocoderService> build(std::string_view geojson, std::string* error = nullptr,
                                                std::string_view name_property = "name");

    /// The name of the boundary that contains (lon, lat), or nothing.
    std::optional<std::string> locate(double lon, double lat) const;
    std::size_t size() const { return regions_.size(); }

private:
    struct Ring {
        std::vector<double> xy;  // lon, lat pairs
    };
    struct Region {
        std::string name;
        std::vector<std::vector<Ring>> polygons;
        double min_lon, min_lat, max_lon, max_lat;
    };
    static bool inside(const std::vector<Ring>& polygon, double lon, double lat);
    std::vector<Region> regions_;
};

/// The shipped boundary files (assets/geo/<file>): $OVERRUN_GEO_DIR, then "assets/geo"
/// beside the executable, then the source tree. Empty text when none has it.
std::string read_boundary_asset(std::string_view file);

}  // namespace sdk::geo

#pragma once
// Turns a boundary file (a GeoJSON FeatureCollection, for example Natural Earth's
// admin-0 countries or admin-1 states exported with ogr2ogr) into the small form the
// game ships: only the name property is kept (renamed "name"), rings are simplified
// with Douglas-Peucker at `tolerance` degrees, coordinates rounded to `decimals`, and
// rings that collapse below a triangle are dropped. Used by tools/geo.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::geo {

struct SimplifyOptions {
    std::string name_property = "name";  // in the input, e.g. "NAME" or "name_en"
    double tolerance = 0.05;             // degrees
    int decimals = 3;
    std::vector<std::string> only;       // keep only these names (empty: all)
    /// Keep only features whose property `filter_property` equals `filter_value` (the
    /// admin-1 file lists every country's provinces; "iso_a2" = "US" keeps the states).
    std::string filter_property;
    std::string filter_value;
};

struct SimplifyReport {
    int features = 0;
    int points_in = 0;
    int points_out = 0;
};

/// The compact FeatureCollection text, or nothing with `error` set.
std::optional<std::string> simplify_boundaries(std::string_view geojson, const SimplifyOptions& opt,
                                               SimplifyReport* report, std::string* error);

/// Douglas-Peucker on an open or closed polyline of lon/lat pairs; the ends are kept.
std::vector<double> simplify_line(const std::vector<double>& xy, double tolerance);

}  // namespace sdk::geo

// The reverse geocoder on the shipped boundaries, and the boundary simplifier.
#include "sdk/geo/geocoder_service.h"

#include <gtest/gtest.h>

#include "sdk/geo/boundary_file.h"

namespace sdk::geo {
namespace {

// Each place is looked up in both boundary sets, so a place outside the United States must also
// get no answer from the state set, and the two points at sea must get none from either.
TEST(GeocoderService, ShippedBoundariesNameKnownPlacesAndNothingAtSea) {
    auto countries = GeocoderService::build(read_boundary_asset("countries.json"));
    auto states = GeocoderService::build(read_boundary_asset("us_states.json"));
    // Stops the test here if either set fails to build, because the loop below dereferences both.
    ASSERT_TRUE(countries && states);
    struct Case {
        double lon, lat;
        const char* country;
        const char* state;
    };
    const Case cases[] = {
        {13.40, 52.52, "Germany", ""},                        // Berlin
        {2.35, 48.86, "France", ""},                          // Paris
        {-3.70, 40.42, "Spain", ""},                          // Madrid
        {-97.74, 30.27, "United States of America", "Texas"}, // Austin
        {-104.99, 39.74, "United States of America", "Colorado"},
        {133.88, -23.70, "Australia", ""},                    // Alice Springs
        {-30.0, 30.0, "", ""},                                // the Atlantic
        {0.0, 0.0, "", ""},
    };
    for (const Case& c : cases) {
        // A point outside every boundary has no value, and value_or turns that into "", which is
        // how the table writes "no match". Longitude goes first in locate.
        EXPECT_EQ(countries->locate(c.lon, c.lat).value_or(""), c.country) << c.lon << "," << c.lat;
        EXPECT_EQ(states->locate(c.lon, c.lat).value_or(""), c.state) << c.lon << "," << c.lat;
    }
}

// The first polygon has an outer ring from 0 to 10 and a hole from 4 to 6; the second is a
// separate unit square. Both belong to one feature, so both must answer with the same name.
TEST(GeocoderService, HolesAndMultiPolygonsAndBadInput) {
    // A square with a hole, and a second square elsewhere, as one feature.
    const char* text = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"Ring"},
      "geometry":{"type":"MultiPolygon","coordinates":[
        [[[0,0],[10,0],[10,10],[0,10],[0,0]],[[4,4],[6,4],[6,6],[4,6],[4,4]]],
        [[[20,20],[21,20],[21,21],[20,21],[20,20]]]]}}]})";
    auto g = GeocoderService::build(text);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->locate(2, 2).value_or(""), "Ring");
    EXPECT_FALSE(g->locate(5, 5));  // in the hole
    EXPECT_EQ(g->locate(20.5, 20.5).value_or(""), "Ring");
    std::string err;
    // The bad inputs are an empty text, JSON that is an array, a feature with neither properties
    // nor geometry, and a polygon whose ring has only two points.
    for (const char* bad : {"", "[1,2]", R"({"type":"FeatureCollection","features":[{"type":"Feature"}]})",
                            R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"X"},
                               "geometry":{"type":"Polygon","coordinates":[[[0,0],[1,1]]]}}]})"}) {
        // Cleared for each input, so a message left by the previous one can't satisfy the check
        // below.
        err.clear();
        EXPECT_FALSE(GeocoderService::build(bad, &err)) << bad;
        EXPECT_FALSE(err.empty());
    }
}

// The ring has 11 points along the bottom, 10 up the right side, then the top left corner and the
// closing point: 23 in all, of which 5 must remain.
TEST(BoundaryFile, SimplifiesKeepsTheNameAndFilters) {
    // A square whose edges carry many collinear points, plus a feature filtered away.
    std::string ring;
    // Appends piece by piece: "literal" + std::string trips a false -Wrestrict in GCC 12.
    for (int i = 0; i <= 10; ++i) ring.append("[").append(std::to_string(i)).append(",0],");
    for (int i = 1; i <= 10; ++i) ring.append("[10,").append(std::to_string(i)).append("],");
    ring += "[0,10],[0,0]";
    std::string text = R"({"type":"FeatureCollection","features":[
      {"type":"Feature","properties":{"NAME":"Square","iso_a2":"US"},"geometry":{"type":"Polygon","coordinates":[[)" +
                       ring + R"(]]}},
      {"type":"Feature","properties":{"NAME":"Other","iso_a2":"CA"},"geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]]]}}]})";
    // The name is read from "NAME" and only features whose "iso_a2" is "US" are kept, so "Other"
    // must drop out.
    SimplifyOptions opt;
    opt.name_property = "NAME";
    opt.filter_property = "iso_a2";
    opt.filter_value = "US";
    SimplifyReport rep;
    std::string err;
    auto out = simplify_boundaries(text, opt, &rep, &err);
    ASSERT_TRUE(out) << err;
    EXPECT_EQ(rep.features, 1);
    EXPECT_EQ(rep.points_out, 5);  // the four corners and the closing point
    auto g = GeocoderService::build(*out);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->locate(5, 5).value_or(""), "Square");
    // The point lies inside both the square and the filtered triangle, so an answer of "Other"
    // would show that the filter let it through.
    EXPECT_FALSE(g->locate(0.5, 0.2) && *g->locate(0.5, 0.2) == "Other");
}

}  // namespace
}  // namespace sdk::geo

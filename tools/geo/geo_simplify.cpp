// geo_simplify: makes the game's boundary files from a public-domain boundary set.
//
//   ogr2ogr -f GeoJSON countries.geojson ne_10m_admin_0_countries.shp
//   geo_simplify countries.geojson assets/geo/countries.json --name NAME --tolerance 0.05
//   ogr2ogr -f GeoJSON states.geojson ne_10m_admin_1_states_provinces.shp
//   geo_simplify states.geojson assets/geo/us_states.json --name name --filter iso_a2=US
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "sdk/geo/boundary_file.h"

// Reads the whole input into memory, passes it with the options to simplify_boundaries and writes
// the result. The output is opened only after simplification succeeds, so bad input leaves an
// older output file as it was. Returns 2 for bad arguments and 1 for an unreadable or unusable
// input.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: geo_simplify IN.geojson OUT.json [--name PROP] [--tolerance DEG] [--decimals N]"
                     " [--filter PROP=VALUE] [--only NAME]...\n";
        return 2;
    }
    sdk::geo::SimplifyOptions opt;
    // Options are read as name and value pairs from argv[3] on, hence the step of two.
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--name") opt.name_property = v;
        else if (a == "--tolerance") opt.tolerance = std::atof(v.c_str());
        else if (a == "--decimals") opt.decimals = std::atoi(v.c_str());
        else if (a == "--only") opt.only.push_back(v);
        else if (a == "--filter" && v.find('=') != std::string::npos) {
            // The split is at the first '=', so a value may contain more of them: iso_a2=US gives
            // property iso_a2 and value US. A --filter value without '=' falls through to the
            // unknown-option error.
            opt.filter_property = v.substr(0, v.find('='));
            opt.filter_value = v.substr(v.find('=') + 1);
        } else {
            std::cerr << "geo_simplify: unknown option " << a << "\n";
            return 2;
        }
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "geo_simplify: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    sdk::geo::SimplifyReport rep;
    std::string err;
    auto out = sdk::geo::simplify_boundaries(text.str(), opt, &rep, &err);
    if (!out) {
        std::cerr << "geo_simplify: " << argv[1] << ": " << err << "\n";
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary) << *out << "\n";
    std::cout << rep.features << " features, " << rep.points_in << " -> " << rep.points_out << " points\n";
    return 0;
}

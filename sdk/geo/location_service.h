#pragma once
// The device location service. A desktop has no positioning hardware, so the fix comes
// from configuration: OVERRUN_LOCATION="lat,lon[,alt]" (read at start()) or set_source().
// Without one, start() fails at once, which is what a phone with location off reports.
// Main thread only.

#include <optional>

namespace sdk::geo {

struct LocationData {
    double latitude = 0, longitude = 0, altitude = 0;
    double horizontal_accuracy = 0;
    double timestamp = 0;  // seconds since 1970
};

enum class LocationStatus { Stopped, Initializing, Running, Failed };

class LocationService {
public:
    /// How start() behaves: a fix that arrives after `wait_polls` looks at status() (the
    /// caller looks once a second, so this is the time to the first fix), never answering
    /// (stays Initializing), or failing.
    struct Source {
        enum class Kind { Fix, Silent, Fail } kind = Kind::Fail;
        LocationData fix;
        int wait_polls = 0;
    };
    static void set_source(std::optional<Source> s);  // nothing: back to the environment

    static void start();
    static void stop();
    static LocationStatus status();
    static LocationData last_data();
};

}  // namespace sdk::geo

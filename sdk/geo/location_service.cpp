/*
 * Simulates a device position from one process-wide state. start() picks the source and resets the
 * count, then the caller's own calls to status() carry it from Initializing to Running, so a
 * caller that never polls never gets a fix. last_data() answers in every state, but the clock time
 * is put in only on that change.
 */
#include "sdk/geo/location_service.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace sdk::geo {

namespace {
struct State {
    std::optional<LocationService::Source> configured;
    LocationService::Source active;
    LocationStatus status = LocationStatus::Stopped;
    int polls = 0;
};
State& state() {
    static State s;
    return s;
}
LocationService::Source from_environment() {
    LocationService::Source s;
    const char* v = std::getenv("OVERRUN_LOCATION");
    double lat = 0, lon = 0, alt = 0;
    // Two numbers are enough, and the altitude then stays 0. Text that does not parse, or lies out
    // of range, leaves the default kind, Fail.
    if (v && std::sscanf(v, "%lf,%lf,%lf", &lat, &lon, &alt) >= 2 && lat >= -90 && lat <= 90 && lon >= -180 &&
        lon <= 180) {
        s.kind = LocationService::Source::Kind::Fix;
        s.fix = LocationData{lat, lon, alt, 10.0, 0};
    }
    return s;
}
}  // namespace

void LocationService::set_source(std::optional<Source> s) { state().configured = std::move(s); }

void LocationService::start() {
    State& st = state();
    st.active = st.configured ? *st.configured : from_environment();
    st.polls = 0;
    st.status = st.active.kind == Source::Kind::Fail ? LocationStatus::Failed : LocationStatus::Initializing;
}

void LocationService::stop() { state().status = LocationStatus::Stopped; }

LocationStatus LocationService::status() {
    State& st = state();
    if (st.status == LocationStatus::Initializing && st.active.kind == Source::Kind::Fix) {
        // The count is compared before it grows: with wait_polls 2 the first two calls stay
        // Initializing and the third reports Running.
        if (st.polls++ >= st.active.wait_polls) {
            st.status = LocationStatus::Running;
            st.active.fix.timestamp = static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::system_clock::now().time_since_epoch()).count());
        }
    }
    return st.status;
}

LocationData LocationService::last_data() { return state().active.fix; }

}  // namespace sdk::geo

/*
 * Builds up to two independent lookups in awake() from the boundary texts and answers point
 * queries from them. The texts must be in place before awake(), since later changes to them are
 * not read. If one set is empty or unreadable, the other still works.
 */
#include "server/ReverseGeocoder.h"

#include "engine/core/log.h"

void ReverseGeocoder::awake() {
    Service s;
    std::string err;
    if (!_countriesJson.empty()) {
        s.countries = sdk::geo::GeocoderService::build(_countriesJson, &err);
        if (!s.countries) engine::log::error("ReverseGeocoder: country boundaries unreadable: " + err);
    }
    if (!_statesJson.empty()) {
        err.clear();
        s.states = sdk::geo::GeocoderService::build(_statesJson, &err);
        if (!s.states) engine::log::error("ReverseGeocoder: state boundaries unreadable: " + err);
    }
    // Stored even if neither set could be built; the inner optionals tell which lookups exist.
    _geocoderService = std::move(s);
}

std::optional<std::string> ReverseGeocoder::ReverseGeocodeCountry(float lon, float lat) const {
    // The outer test covers a call before awake(), the inner one a country set that was empty or
    // unreadable.
    if (!_geocoderService || !_geocoderService->countries) return std::nullopt;
    return _geocoderService->countries->locate(lon, lat);
}

std::optional<std::string> ReverseGeocoder::ReverseGeocodeUSAState(float lon, float lat) const {
    if (!_geocoderService || !_geocoderService->states) return std::nullopt;
    return _geocoderService->states->locate(lon, lat);
}

std::string ReverseGeocoder::ShippedCountries() { return sdk::geo::read_boundary_asset("countries.json"); }
std::string ReverseGeocoder::ShippedStates() { return sdk::geo::read_boundary_asset("us_states.json"); }

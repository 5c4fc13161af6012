#pragma once
// ReverseGeocoder: the offline country and US-state lookup on the location object,
// built when created from the two boundary sets it holds (GeoJSON text, scene data;
// ReverseGeocoder::ShippedCountries()/ShippedStates() give the ones in assets/geo).

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "sdk/geo/geocoder_service.h"

class ReverseGeocoder : public engine::Behaviour {
public:
    std::string _statesJson;
    std::string _countriesJson;

    struct Service {
        std::optional<sdk::geo::GeocoderService> countries;
        std::optional<sdk::geo::GeocoderService> states;
    };
    std::optional<Service> _geocoderService;

    void awake() override;

    /// Longitude first; nothing when no boundary holds the point or there is no service.
    std::optional<std::string> ReverseGeocodeCountry(float lon, float lat) const;
    std::optional<std::string> ReverseGeocodeUSAState(float lon, float lat) const;

    static std::string ShippedCountries();
    static std::string ShippedStates();
};

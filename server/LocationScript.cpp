/*
 * Resolves the two coordinate texts to a country and a state through the ReverseGeocoder on the
 * same object. The result goes to _textOutput, and the country alone to CrossPromoLinker when one
 * exists. Without a geocoder, or with no match, both names stay empty and are still passed on.
 */
#include "server/LocationScript.h"

#include <charconv>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "server/CrossPromoLinker.h"
#include "server/ReverseGeocoder.h"

double LocationScript::ParseCoordinate(const std::string& text) {
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed: "52.5N" reads as 0, as do "inf" and "nan".
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return 0;
    return v;
}

std::string LocationScript::FormatCoordinate(double value) {
    char buf[32];
    // Without a precision, to_chars writes the shortest text that ParseCoordinate() reads back as
    // the same double.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, p) : "0";
}

void LocationScript::start() {
    double lat = ParseCoordinate(_inputLatitude);
    double lon = ParseCoordinate(_inputLongitude);
    std::string country, state;
    if (auto* geo = get_component<ReverseGeocoder>()) {
        country = geo->ReverseGeocodeCountry(static_cast<float>(lon), static_cast<float>(lat)).value_or("");
        state = geo->ReverseGeocodeUSAState(static_cast<float>(lon), static_cast<float>(lat)).value_or("");
    } else {
        engine::log::warning("LocationScript: no ReverseGeocoder on " + name());
    }
    _textOutput = "Country: '" + country + "'\nState: '" + state + "'";
    if (CrossPromoLinker::Instance) CrossPromoLinker::Instance->CpCountry = country;
    engine::log::info("Country Parsed : " + country);
}

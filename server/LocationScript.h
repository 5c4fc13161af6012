#pragma once
// LocationScript: turns the coordinates the location routine found into a country name
// for the cross-promotion statistics. Starts disabled; the routine writes the two
// coordinate texts and enables it, and it resolves them once, at its start.

#include <string>

#include "engine/core/component.h"

class LocationScript : public engine::Behaviour {
public:
    std::string _inputLongitude;
    std::string _inputLatitude;
    std::string _textOutput;

    void start() override;

    /// Decimal text in the C locale ("52.52"); anything else reads as 0.
    static double ParseCoordinate(const std::string& text);
    static std::string FormatCoordinate(double value);
};

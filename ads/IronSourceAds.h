#pragma once
// IronSourceAds: a leftover network hook on the ad objects; it does nothing.

#include "engine/core/component.h"

class IronSourceAds : public engine::Behaviour {};

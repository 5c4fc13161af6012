#pragma once
// Placement: how often each ad placement fires and which formats are on. Counts arrive
// as decimal strings and stay strings here; the client parses the ones it uses.

#include <optional>
#include <string>

#include "server/JsonFields.h"

#define OVERRUN_PLACEMENT_KEYS(X)                                                                          \
    X(adsSequence) X(adsStatus) X(adsFailOver) X(mainMenuAds) X(pauseMenuAds) X(pauseHomeAds)             \
    X(pauseRestartAds) X(gameOverScreeenAds) X(gameOverHomeAds) X(gameOverNextAds) X(gameOverRestartAds)  \
    X(vipScreen) X(IAP_ScreenCharacters) X(IAP_ScreenLevels) X(IAP_ScreenEverything) X(squareBanner)      \
    X(Banner) X(Native) X(randomAds)

class Placement {
public:
#define X(k) std::optional<std::string> k;
    OVERRUN_PLACEMENT_KEYS(X)
#undef X

    bool read(const JsonFields::Json& object, std::string* error);
};

#pragma once
// AppList: one of the publisher's other games in the server's more-games answer.

#include <optional>
#include <string>

#include "server/JsonFields.h"

class AppList {
public:
    std::optional<std::string> AppTitle;
    std::optional<std::string> VideoURL;
    std::optional<std::string> IconURL;
    std::optional<std::string> ScreenShotURL;
    std::optional<std::string> GameLinkURL;
    std::optional<std::string> CustomName;
    std::optional<std::string> AccountName;
    bool SkipVideoURL = false;

    bool read(const JsonFields::Json& object, std::string* error);
};

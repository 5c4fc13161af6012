#pragma once
// Account: the publisher's links section of the server's answer.

#include <optional>
#include <string>

#include "server/JsonFields.h"

class Account {
public:
    std::optional<std::string> CrossPromotionLink;
    std::optional<std::string> MoreGameLink;
    std::optional<std::string> PrivacyPolicy;

    bool read(const JsonFields::Json& object, std::string* error);
};

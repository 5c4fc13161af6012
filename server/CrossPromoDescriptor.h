#pragma once
// CrossPromoDescriptor: the publisher's hosted list of games, as cached in
// "GeneralCrossPromotion.json".

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "server/AppItem.h"
#include "server/JsonFields.h"

class CrossPromoDescriptor {
public:
    int AppsCount = 0;
    int Version = 0;
    std::vector<AppItem> Items;

    /// Games of a descriptor that are kept (and so fetched and shown); the rest are dropped.
    static constexpr int kMaxGames = 6;
    /// A descriptor (downloaded or cached) larger than this is refused.
    static constexpr std::size_t kMaxBytes = 256u << 10;

    /// Nothing unless `json` is an object with an integer "Version" and an "AppsList-Android"
    /// array of objects, within kMaxBytes and the JSON depth limit. Pure: any thread.
    static std::optional<CrossPromoDescriptor> Parse(std::string_view json);
    static AppItem ParseItem(const JsonFields::Json& node);
};

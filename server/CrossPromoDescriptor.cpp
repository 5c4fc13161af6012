/*
 * Turns the hosted list of games into a bounded, typed descriptor. The checks run from cheap to
 * dear: size, JSON shape, version range, then the entries. A failed check gives no descriptor at
 * all, so callers never see a half-filled one. Missing texts inside a game are tolerated and stay
 * without a value.
 */
#include "server/CrossPromoDescriptor.h"

#include <limits>
#include <string>

std::optional<CrossPromoDescriptor> CrossPromoDescriptor::Parse(std::string_view json) {
    if (json.size() > kMaxBytes) return std::nullopt;
    auto doc = JsonFields::parse(json);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    CrossPromoDescriptor d;
    auto v = doc.find("Version");
    // A fractional number such as 2.0 is refused as well, since versions are compared as integers.
    if (v == doc.end() || !v->is_number_integer()) return std::nullopt;
    // A version past an int would wrap and read as older than the cache.
    if (v->is_number_unsigned() ? v->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                : (v->get<std::int64_t>() > std::numeric_limits<int>::max() ||
                                   v->get<std::int64_t>() < std::numeric_limits<int>::min()))
        return std::nullopt;
    d.Version = v->get<int>();
    auto list = doc.find("AppsList-Android");
    if (list == doc.end() || !list->is_array()) return std::nullopt;
    for (const auto& node : *list) {
        // Entries past the cap are still checked: a string in eighth place refuses the whole list.
        if (!node.is_object()) return std::nullopt;
        // Only the first games are fetched and shown: the media cache has room for those.
        if (d.Items.size() < static_cast<std::size_t>(kMaxGames)) d.Items.push_back(ParseItem(node));
    }
    // Counts the kept games, so a list of nine gives 6 and an index below AppsCount is valid in
    // Items.
    d.AppsCount = static_cast<int>(d.Items.size());
    return d;
}

AppItem CrossPromoDescriptor::ParseItem(const JsonFields::Json& node) {
    auto get = [&](const char* k) -> std::optional<std::string> {
        auto it = node.find(k);
        if (it == node.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    AppItem a;
    a.AppTitle = get("AppTitle");
    a.VideoURL = get("VideoURL");
    a.IconURL = get("IconURL");
    a.LoadingImageURL = get("LoadingImageURL");
    a.Id = get("Id");
    a.AccountName = get("AccountName");
    return a;
}

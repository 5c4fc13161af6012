#pragma once
// AppItem: one game of the cross-promotion descriptor. A key the descriptor leaves out
// has no value, which counts like "-" (nothing to fetch or show).

#include <optional>
#include <string>

class AppItem {
public:
    std::optional<std::string> AppTitle;
    std::optional<std::string> VideoURL;
    std::optional<std::string> IconURL;
    std::optional<std::string> LoadingImageURL;
    std::optional<std::string> Id;
    std::optional<std::string> AccountName;

    /// True when `url` names something to download (present and not "-").
    static bool Has(const std::optional<std::string>& url) { return url && !url->empty() && *url != "-"; }
};

#pragma once
// Root: one answer of the publisher's server. `Instance` holds the latest answer that
// was a JSON object, replaced whole each time; a body that is not a JSON object (empty,
// an HTML error page, truncated) leaves it as it was, so the cross-promotion still finds
// the list it read earlier.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Account.h"
#include "server/AppList.h"
#include "server/Placement.h"
#include "server/UserApp.h"

class Root {
public:
    std::optional<::UserApp> UserApp;
    std::optional<::Account> Account;
    std::optional<::Placement> Placement;
    std::optional<std::vector<::AppList>> AppList;

    /// The latest answer; starts as an empty Root.
    static std::shared_ptr<Root> Instance;

    /// Nothing (and `error` set) unless `text` is a JSON object whose known sections have
    /// the right shape.
    static std::optional<Root> Parse(std::string_view text, std::string* error);
};

/*
 * Reads three links that share one error text, so read() succeeds only if none of them reported a
 * problem.
 */
#include "server/Account.h"

bool Account::read(const JsonFields::Json& o, std::string* error) {
    std::string err;
    CrossPromotionLink = JsonFields::text(o, "CrossPromotionLink", &err);
    MoreGameLink = JsonFields::text(o, "MoreGameLink", &err);
    PrivacyPolicy = JsonFields::text(o, "PrivacyPolicy", &err);
    if (!err.empty() && error) *error = "Account: " + err;
    return err.empty();
}

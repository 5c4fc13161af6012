/*
 * Reads every key of the ad configuration list as text and reports the first wrong type.
 */
#include "server/UserApp.h"

bool UserApp::read(const JsonFields::Json& o, std::string* error) {
    std::string err;
#define X(k) k = JsonFields::text(o, #k, &err);
    OVERRUN_USERAPP_KEYS(X)
#undef X
    if (!err.empty() && error) *error = "UserApp: " + err;
    return err.empty();
}

/*
 * Reads every key of the placement list as text and reports the first wrong type.
 */
#include "server/Placement.h"

bool Placement::read(const JsonFields::Json& o, std::string* error) {
    std::string err;
#define X(k) k = JsonFields::text(o, #k, &err);
    OVERRUN_PLACEMENT_KEYS(X)
#undef X
    if (!err.empty() && error) *error = "Placement: " + err;
    return err.empty();
}

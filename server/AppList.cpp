/*
 * Fills one more-games entry from a JSON object: all reads share one error string, and the result
 * is true when it is still empty at the end.
 */
#include "server/AppList.h"

bool AppList::read(const JsonFields::Json& o, std::string* error) {
    std::string err;
    AppTitle = JsonFields::text(o, "AppTitle", &err);
    VideoURL = JsonFields::text(o, "VideoURL", &err);
    IconURL = JsonFields::text(o, "IconURL", &err);
    ScreenShotURL = JsonFields::text(o, "ScreenShotURL", &err);
    GameLinkURL = JsonFields::text(o, "GameLinkURL", &err);
    CustomName = JsonFields::text(o, "CustomName", &err);
    AccountName = JsonFields::text(o, "AccountName", &err);
    // A flag without a value counts as false.
    SkipVideoURL = JsonFields::boolean(o, "SkipVideoURL", &err).value_or(false);
    if (!err.empty() && error) *error = "AppList: " + err;
    return err.empty();
}

/*
 * Turns a server answer into a Root, all or nothing. Parse() reads the three object sections
 * through section(), then the app list, and collects the first problem in one string that decides
 * the result. It does not touch Root::Instance; storing the model is left to the caller.
 */
#include "server/Root.h"

std::shared_ptr<Root> Root::Instance = std::make_shared<Root>();

namespace {
// A missing or null section is no error: it returns true and leaves out empty. Only a wrong shape
// returns false.
template <class T>
bool section(const JsonFields::Json& o, std::string_view key, std::optional<T>& out, std::string* error) {
    const JsonFields::Json* v = JsonFields::find(o, key);
    if (!v || v->is_null()) return true;
    if (!v->is_object()) {
        *error = std::string(1, '"').append(key).append("\" is not an object");
        return false;
    }
    // Read into a local first, so out is not left half filled when a key is bad.
    T t;
    if (!t.read(*v, error)) return false;
    out = std::move(t);
    return true;
}
}  // namespace

std::optional<Root> Root::Parse(std::string_view text, std::string* error) {
    std::string err;
    auto doc = JsonFields::parse(text, &err);
    Root r;
    if (doc.is_discarded()) {
        if (err.empty()) err = "not valid JSON";
    }
    else if (!doc.is_object()) err = "not a JSON object";
    else if (section(doc, "UserApp", r.UserApp, &err) && section(doc, "Account", r.Account, &err) &&
             section(doc, "Placement", r.Placement, &err)) {
        const JsonFields::Json* list = JsonFields::find(doc, "AppList");
        if (list && !list->is_null()) {
            if (!list->is_array()) err = "\"AppList\" is not an array";
            else {
                // The leading :: is needed because the member AppList hides the class of the same
                // name inside Root.
                std::vector<::AppList> items;
                for (const auto& item : *list) {
                    ::AppList a;
                    if (!item.is_object()) {
                        err = "an \"AppList\" item is not an object";
                        break;
                    }
                    if (!a.read(item, &err)) break;
                    items.push_back(std::move(a));
                }
                // One bad item drops the whole list and, through err, the whole answer.
                if (err.empty()) r.AppList = std::move(items);
            }
        }
    }
    if (!err.empty()) {
        if (error) *error = err;
        return std::nullopt;
    }
    return r;
}

/*
 * Looks up and converts single members of a JSON object, and turns raw text into a document. The
 * field readers go through find(), so they share its key matching, and they return no value
 * instead of throwing. parse() runs depth_refusal() first and hands the text to the recursive
 * parser only when that passes.
 */
#include "server/JsonFields.h"

#include <cctype>
#include <charconv>
#include <limits>

bool JsonFields::iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The unsigned char casts matter: std::tolower is undefined for negative values, which bytes
    // of non-ASCII keys can be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const JsonFields::Json* JsonFields::find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    // An exact match wins over one that differs in case. The scan below follows the object's
    // sorted key order, so for "Url" with members "URL" and "url" it returns "URL".
    auto exact = object.find(std::string(key));
    if (exact != object.end()) return &*exact;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (iequals(it.key(), key)) return &it.value();
    return nullptr;
}

std::optional<std::string> JsonFields::text(const Json& object, std::string_view key, std::string* error) {
    const Json* v = find(object, key);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    // A number 5 becomes "5" and true becomes "true", so callers handle one type whichever way the
    // value was sent.
    if (v->is_number() || v->is_boolean()) return v->dump();
    // Only the first error is kept. A caller can pass one string through many reads and still
    // learn which key failed first.
    if (error && error->empty()) *error = std::string(1, '"').append(key).append("\" is not a text value");
    return std::nullopt;
}

std::optional<bool> JsonFields::boolean(const Json& object, std::string_view key, std::string* error) {
    const Json* v = find(object, key);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (iequals(s, "true")) return true;
        if (iequals(s, "false")) return false;
    }
    if (error && error->empty()) *error = std::string(1, '"').append(key).append("\" is not a boolean");
    return std::nullopt;
}

// Blanks around the number and a leading plus are accepted, so " +7 " gives 7. "12a", "5.0" and a
// blank string give no value.
std::optional<int> JsonFields::integer(const std::optional<std::string>& decimal) {
    if (!decimal) return std::nullopt;
    const std::string& s = *decimal;
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    // std::from_chars takes a minus sign but not a plus, so the plus is stepped over here.
    if (b < e && s[b] == '+') ++b;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data() + b, s.data() + e, v);
    if (ec != std::errc() || p != s.data() + e || b == e) return std::nullopt;
    // Parsing into long long first lets a value such as 3000000000 be refused here instead of
    // being narrowed to a wrong int.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

std::string JsonFields::depth_refusal(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // Skips the escaped character, so the quote in \" does not end the string and brackets
            // after it are not counted.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        else if (c == '[' || c == '{') {
            // The depth is raised before the test: with a limit of 32 the 32nd open bracket passes
            // and the 33rd is refused.
            if (++depth > max_depth) return "nested deeper than " + std::to_string(max_depth) + " levels";
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {};
}

JsonFields::Json JsonFields::parse(std::string_view text, std::string* error) {
    std::string why = depth_refusal(text);
    if (!why.empty()) {
        if (error) *error = why;
        // The same discarded value that bad syntax gives, so callers need only one test,
        // is_discarded().
        return Json(Json::value_t::discarded);
    }
    // The false argument turns exceptions off; a syntax error comes back as a discarded value.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() && error) *error = "not valid JSON";
    return doc;
}

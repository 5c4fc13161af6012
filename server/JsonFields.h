#pragma once
// JsonFields: reading the publisher's JSON the way its server writes it, with keys
// matched without regard to letter case. A field that is missing or null reads as no
// value; a string reads as itself, a number or boolean as its JSON text; an object or
// array where a text belongs is a wrong type and reported, never guessed at.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class JsonFields {
public:
    using Json = nlohmann::json;

    /// The member of `object` whose key equals `key` ignoring case (the first such).
    static const Json* find(const Json& object, std::string_view key);
    /// A text field; on a wrong type `error` (if given) names the key.
    static std::optional<std::string> text(const Json& object, std::string_view key, std::string* error = nullptr);
    /// A JSON boolean (the strings "true"/"false" too, any case); missing or other: nullopt.
    static std::optional<bool> boolean(const Json& object, std::string_view key, std::string* error = nullptr);
    /// A decimal integer in a string (or a JSON integer), as the server sends counts.
    static std::optional<int> integer(const std::optional<std::string>& decimal);
    static bool iequals(std::string_view a, std::string_view b);

    /// Brackets nest no deeper than this in any answer we read; deeper text is refused
    /// before parsing (the parser recurses per level).
    static constexpr int kMaxDepth = 32;
    /// "" when `text`'s arrays and objects nest at most `max_depth` deep (strings skipped), else why not.
    static std::string depth_refusal(std::string_view text, int max_depth = kMaxDepth);
    /// `text` parsed after the depth check; discarded (and `error` set) when refused or not JSON.
    static Json parse(std::string_view text, std::string* error = nullptr);
};

#pragma once
// UrlText: puts values into a request address. The publisher's query keys are kept as
// the server expects them (blanks included, written as %20); values are escaped, so a
// game or device name with "&", "#" or blanks cannot break the query.

#include <string>
#include <string_view>

class UrlText {
public:
    /// RFC 3986 unreserved characters as they are, everything else as %XX.
    static std::string Value(std::string_view v);
    /// A fixed query part: only blanks are escaped.
    static std::string Fixed(std::string_view part);
};

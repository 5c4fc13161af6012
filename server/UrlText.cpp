/*
 * Escapes text for a request address byte by byte.
 */
#include "server/UrlText.h"

#include <cctype>

std::string UrlText::Value(std::string_view v) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(v.size());
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127. "&" is 0x26 and becomes
    // "%26".
    for (unsigned char c : v) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
        else out += '%', out += hex[c >> 4], out += hex[c & 15];
    }
    return out;
}

std::string UrlText::Fixed(std::string_view part) {
    std::string out;
    for (char c : part) {
        if (c == ' ') out += "%20";
        else out += c;
    }
    return out;
}

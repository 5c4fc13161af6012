/*
 * Turns a whole script word into a long, int, double or float, or returns false with the output
 * untouched. The end pointer must reach the terminator, so "12x" fails, and errno is cleared first
 * because a successful call leaves an old ERANGE in place.
 */
#include "engine/automation/script_numbers.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace engine::script {

bool parse_int(const std::string& s, long& out) {
    // strtol on an empty string also stops at the terminator, so "" would pass as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE) return false;
    out = v;
    return true;
}

bool parse_int(const std::string& s, int& out) {
    long v = 0;
    // Where long has 64 bits, 3000000000 parses as a long but is refused here.
    if (!parse_int(s, v) || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool parse_float(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parse_float(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(s.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace engine::script

#pragma once
// Numbers in script lines: the whole word must be the number, in range, and
// finite (a wait of inf would never end).
#include <string>

namespace engine::script {

bool parse_int(const std::string& s, long& out);
bool parse_int(const std::string& s, int& out);
bool parse_float(const std::string& s, double& out);
bool parse_float(const std::string& s, float& out);

}  // namespace engine::script

#pragma once
// A behaviour that records the named operations animation events call on it.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/time.h"

namespace animtest {

class Recorder : public engine::Behaviour {
public:
    explicit Recorder(std::vector<std::string> ops) {
        for (auto& op : ops)
            expose(op, [this, op] { calls.emplace_back(op, engine::Time::time()); });
    }
    int count(const std::string& op) const {
        int n = 0;
        for (auto& c : calls) n += c.first == op;
        return n;
    }
    std::vector<std::pair<std::string, double>> calls;  // operation, game time
};

}  // namespace animtest

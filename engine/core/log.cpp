#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

namespace engine::log {
namespace {

struct State {
    std::vector<Sink*> sinks;
    bool terminal = true;
    std::unique_ptr<std::ofstream> file;
};

State& state() {
    static State s;
    return s;
}

const char* prefix(Level l) {
    switch (l) {
        case Level::Warning: return "warning: ";
        case Level::Error: return "error: ";
        default: return "";
    }
}

}  // namespace

void add_sink(Sink* s) { state().sinks.push_back(s); }
void remove_sink(Sink* s) {
    auto& v = state().sinks;
    v.erase(std::remove(v.begin(), v.end(), s), v.end());
}
void set_terminal(bool on) { state().terminal = on; }
bool set_file(const std::string& path) {
    auto& st = state();
    st.file.reset();
    if (path.empty()) return true;
    auto f = std::make_unique<std::ofstream>(path, std::ios::app);
    if (!*f) return false;
    st.file = std::move(f);
    return true;
}

void write(Level level, std::string_view line) {
    auto& st = state();
    if (st.terminal) {
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(line.size()), line.data());
    }
    if (st.file) {
        *st.file << prefix(level) << line << '\n';
        st.file->flush();
    }
    // Copy: a sink may remove itself while we walk the list.
    auto sinks = st.sinks;
    for (Sink* s : sinks) s->write(level, line);
}

Capture::Capture() { add_sink(this); }
Capture::~Capture() { remove_sink(this); }
void Capture::write(Level level, std::string_view line) { lines_.push_back({level, std::string(line)}); }
bool Capture::contains(std::string_view part) const { return count(part) > 0; }
int Capture::count(std::string_view part) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(part) != std::string::npos) ++n;
    return n;
}
int Capture::count(Level level) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.level == level) ++n;
    return n;
}

}  // namespace engine::log

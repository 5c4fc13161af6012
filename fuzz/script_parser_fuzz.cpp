// The automation script parser against any bytes: it accepts or refuses with a message
// naming the line, never crashes, and a message never carries a control byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/automation/script_runner.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::World* world = [] {
        engine::log::set_terminal(false);
        return new engine::World();
    }();
    engine::ScriptRunner runner(*world);
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!runner.load_text(text, "fuzz.txt", &error)) {
        if (error.rfind("fuzz.txt:", 0) != 0) std::abort();
        for (unsigned char c : error)
            if (c < 0x20 || c == 0x7f) std::abort();
    }
    bool ok = false;
    (void)engine::ScriptRunner::split(text.substr(0, 4096), &ok);
    return 0;
}

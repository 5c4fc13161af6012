// The designer tables against any bytes: the first byte picks a loader, the rest is the
// file. A table is read or refused with a DataError; anything else (another exception, a
// crash, a sanitizer report) is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/levels/story_level_table.h"
#include "content/levels/street_level_table.h"
#include "content/menu/menu_tables.h"
#include "content/player/gun_table.h"
#include "content/ui/ui_style.h"
#include "content/zombies/zombie_kinds.h"
#include "game/common/gun_upgrades.h"
#include "game/common/table_reader.h"
#include "game/mission/mission_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const std::filesystem::path file = [] {
        std::filesystem::path dir = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        return dir / ("overrun-fuzz-table-" + std::to_string(::getpid()) + ".json");
    }();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    try {
        switch (data[0] % 10) {
            case 0: (void)game::load_mission_tables(file); break;
            case 1: (void)content::load_street_level_table(file); break;
            case 2: (void)content::load_story_level_table(file); break;
            case 3: (void)content::load_zombie_kinds(file); break;
            case 4: (void)content::load_gun_catalogue(file); break;
            case 5: (void)content::load_shop_packs(file); break;
            case 6: (void)content::load_menu_links(file); break;
            case 7: (void)content::load_gun_table(file); break;
            case 8: (void)game::upgrades::load_upgrade_table(file); break;
            case 9: (void)content::ui::load_style(file); break;
        }
    } catch (const game::DataError&) {
        // refused, with a message: what a bad table should get
    }
    return 0;
}

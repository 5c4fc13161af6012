#include "menus/Progress_Backup.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "menus/menu_common.h"

namespace backup = game::backup;

void Progress_Backup::awake() {
    if (BackupBTN) BackupBTN->on_click().add_listener([this] { BackUp(); });
    if (RestoreBTN) RestoreBTN->on_click().add_listener([this] { AskRestore(); });
    if (RestoreYesBTN) RestoreYesBTN->on_click().add_listener([this] { IF_yes(); });
    if (RestoreNoBTN) RestoreNoBTN->on_click().add_listener([this] { IF_no(); });
}

// Leaving the settings closes the question: an answer given later would act on a stale read.
void Progress_Backup::on_disable() {
    menus::set_active(RestorePanal, false);
    asked_ = {};
}

void Progress_Backup::Say(const std::string& message) {
    engine::log::info("Progress_Backup: " + message);
    if (StatusText) StatusText->text = message;
}

void Progress_Backup::BackUp() {
    std::string why;
    if (!backup::write_backup(backup::backup_path(), &why)) {
        Say("Progress could not be backed up: " + why);
        return;
    }
    Say("Progress backed up.");
}

void Progress_Backup::AskRestore() {
    std::error_code ec;
    if (!std::filesystem::exists(backup::backup_path(), ec)) {
        Say("There is no backup yet: press \"Back up progress\" first.");
        return;
    }
    backup::Decoded d = backup::read_backup(backup::backup_path());
    if (!d.ok()) {
        Say("Backup refused: " + d.error + " Nothing was changed.");
        return;
    }
    const backup::Summary now = backup::summarize(engine::Prefs::store().entries());
    const backup::Summary then = backup::summarize(d.entries);
    const std::string change = backup::describe_replacement(now, then);
    if (RestoreText) RestoreText->text = "Replace your progress with the backup?\n" + change;
    std::string line = change;
    for (char& c : line)
        if (c == '\n') c = ' ';
    engine::log::info("Progress_Backup: asks to replace " + line);
    asked_ = std::move(d);
    menus::set_active(RestorePanal, true);
}

void Progress_Backup::IF_yes() {
    menus::set_active(RestorePanal, false);
    std::string why;
    const bool ok = backup::restore(asked_, backup::replaced_path(), &why);
    asked_ = {};
    if (!ok) {
        Say("Backup refused: " + why + " Nothing was changed.");
        return;
    }
    Say("Progress restored.");
    // Every screen read the old profile when it was built: build them again.
    engine::World::current().scenes().load_scene("UI_Screen");
}

void Progress_Backup::IF_no() {
    menus::set_active(RestorePanal, false);
    asked_ = {};
}

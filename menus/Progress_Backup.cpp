/*
 * Backs the profile up to a file and restores it in two steps. AskRestore reads and checks the
 * backup, keeps the decoded copy in asked_ and puts the question; IF_yes hands that same copy to
 * restore(), so what goes back is what the question described. asked_ is emptied on yes, on no and
 * when this object is disabled. Plain messages use the same panel, with OK in place of Yes and No.
 */
#include "menus/Progress_Backup.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/strings.h"
#include "menus/menu_common.h"

namespace backup = game::backup;

void Progress_Backup::awake() {
    if (OpenBTN) OpenBTN->on_click().add_listener([this] { menus::set_active(ProgressPanal, true); });
    if (CloseBTN) CloseBTN->on_click().add_listener([this] { menus::set_active(ProgressPanal, false); });
    if (BackupBTN) BackupBTN->on_click().add_listener([this] { BackUp(); });
    if (RestoreBTN) RestoreBTN->on_click().add_listener([this] { AskRestore(); });
    if (RestoreYesBTN) RestoreYesBTN->on_click().add_listener([this] { IF_yes(); });
    if (RestoreNoBTN) RestoreNoBTN->on_click().add_listener([this] { IF_no(); });
    // OK shares IF_no because closing a message takes the same steps: hide the panel and drop
    // asked_.
    if (MessageOkBTN) MessageOkBTN->on_click().add_listener([this] { IF_no(); });
}

// Leaving the settings closes the question: an answer given later would act on a stale read.
void Progress_Backup::on_disable() {
    menus::set_active(RestorePanal, false);
    menus::set_active(ProgressPanal, false);
    asked_ = {};
}

void Progress_Backup::Show(const std::string& message, bool asking) {
    // The log gets a copy on one line; the label below keeps the line breaks.
    std::string line = message;
    for (char& c : line)
        if (c == '\n') c = ' ';
    // A question is not logged here, since AskRestore logs it before calling Show.
    if (!asking) engine::log::info("Progress_Backup: " + line);
    if (RestoreText) RestoreText->text = message;
    if (RestoreYesBTN) RestoreYesBTN->game_object()->set_active(asking);
    if (RestoreNoBTN) RestoreNoBTN->game_object()->set_active(asking);
    if (MessageOkBTN) MessageOkBTN->game_object()->set_active(!asking);
    menus::set_active(RestorePanal, true);
}

void Progress_Backup::BackUp() {
    std::string why;
    if (!backup::write_backup(backup::backup_path(), &why)) {
        Say(game::strings::format("progress.backup_failed", {{"why", why}}));
        return;
    }
    Say(game::tr("progress.backed_up"));
}

void Progress_Backup::AskRestore() {
    std::error_code ec;
    // With an error_code, exists() returns false on a file system error instead of throwing, so
    // such an error is shown as no backup.
    if (!std::filesystem::exists(backup::backup_path(), ec)) {
        Say(game::strings::format("progress.no_backup", {{"backup", game::tr("progress.backup")}}));
        return;
    }
    backup::Decoded d = backup::read_backup(backup::backup_path());
    if (!d.ok()) {
        Say(game::strings::format("progress.refused", {{"why", d.error}}));
        return;
    }
    const backup::Summary now = backup::summarize(engine::Prefs::store().entries());
    const backup::Summary then = backup::summarize(d.entries);
    const std::string change = backup::describe_replacement(now, then);
    std::string line = change;
    for (char& c : line)
        if (c == '\n') c = ' ';
    engine::log::info("Progress_Backup: asks to replace " + line);
    // Moved only now because the summary above still needed d.entries; d must not be read after
    // this.
    asked_ = std::move(d);
    Show(game::strings::format("progress.replace_question", {{"change", change}}), true);
}

void Progress_Backup::IF_yes() {
    menus::set_active(RestorePanal, false);
    std::string why;
    const bool ok = backup::restore(asked_, backup::replaced_path(), &why);
    // Emptied whether or not the restore worked, so another try has to go through AskRestore and a
    // new question.
    asked_ = {};
    if (!ok) {
        Say(game::strings::format("progress.refused", {{"why", why}}));
        return;
    }
    Say(game::tr("progress.restored"));
    // Every screen read the old profile when it was built: build them again.
    engine::World::current().scenes().load_scene("UI_Screen");
}

void Progress_Backup::IF_no() {
    menus::set_active(RestorePanal, false);
    asked_ = {};
}

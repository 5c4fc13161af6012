#pragma once
// Progress_Backup: the settings screen's "Back up progress" and "Restore progress". A backup
// goes to the data folder; a restore reads it back, shows what it would replace and asks
// first. A refused backup is named in one message and changes nothing.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_backup.h"

class Progress_Backup : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> OpenBTN;  // opens ProgressPanal, which holds the two
    engine::Ref<engine::GameObject> ProgressPanal;
    engine::Ref<engine::Button> CloseBTN;
    engine::Ref<engine::Button> BackupBTN;
    engine::Ref<engine::Button> RestoreBTN;
    engine::Ref<engine::GameObject> RestorePanal;  // the question, or what was done
    engine::Ref<engine::Text> RestoreText;
    engine::Ref<engine::Button> RestoreYesBTN;
    engine::Ref<engine::Button> RestoreNoBTN;
    engine::Ref<engine::Button> MessageOkBTN;  // closes a message

    void awake() override;
    void on_disable() override;
    void BackUp();
    void AskRestore();
    void IF_yes();
    void IF_no();

  private:
    /// The dialog with `message` and OK, or (asking) with Yes and No.
    void Show(const std::string& message, bool asking);
    void Say(const std::string& message) { Show(message, false); }
    game::backup::Decoded asked_;  // the backup the open question is about
};

// The About command: the database's about method when it declared one
// ("Set about"), else the built-in "About" window (one at a time: asking
// again brings it to the front).
// Thread rule: the task owning the user interface.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"

namespace ovak {

// Runs the About command: 1 when it ran, 0 when one is already under way.
int32_t apple_ausujet();

class VAboutDialog : public VObject, public I8ZDialogDelegate {
public:
    // Shows the built-in window, or brings the one open to the front.
    static void Show();
    // The open About window, or null.
    static V8ZDialog* GetOpenDialog();

    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
};

// Registers "Set about" (the item's text and the about method's name)
// and the About command of the forms shown in a process.
void InstallAboutCommand();

}   // namespace ovak

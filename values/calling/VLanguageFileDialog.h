// The system's open and save dialogs as the language runs them: the
// request a command or a picture reader fills, and the runner the
// application (or a test) installs to answer it.
// Thread rule: the runner is installed once at start-up; any language
// process may run a dialog.
#pragma once

#include <cstdint>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"

namespace ovak {

// The system's open and save dialogs. This build has no file dialog of its
// own: a runner installed by the application (or a test) answers; without
// one, and in a headless run, the dialog is logged through the dialog
// presenter and answered cancelled. The runner returns true with the chosen
// full path, false when cancelled.
struct VLanguageFileDialogRequest {
    bool fSave = false;
    VString fFileKind;
    uint32_t fOptions = 0;   // 0x01 | 0x40: a path that need not exist
    VWindow fParentWindow;   // the window the dialog attaches to (null: a window of its own)
    VFilePath fStartFolder;   // where the dialog starts; none: its own choice
};
using VLanguageFileDialogRunner = bool (*)(const VLanguageFileDialogRequest& inRequest, VFilePath& outPath);
void SetLanguageFileDialogRunner(VLanguageFileDialogRunner inRunner);
// Runs the open or save dialog as described above: true with the chosen
// full path, false when cancelled (and always when headless).
bool RunLanguageFileDialog(const VLanguageFileDialogRequest& inRequest, VFilePath& outPath);

}  // namespace ovak

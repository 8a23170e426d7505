// The print dialog (printer, copies, page range, destination file,
// preview) and the page set-up dialog (paper, orientation, scale) on a set
// of print settings. Headless, each asks the scripted answers (kinds print
// and page set-up); a window-system backend shows real dialogs behind the
// same calls. Settings change only when the dialog is accepted with a
// valid answer.
// Thread rule: the task that shows dialogs (the main task).
#pragma once

#include <cstdint>

#include "platform/graphics/VPrintSettings.h"

namespace ovak {

// What a dialog run gives.
enum : int32_t {
    kPrintDialogInvalidAnswer = -1,   // accepted with a value that does not fit: nothing changed
    kPrintDialogCancelled = 0,
    kPrintDialogAccepted = 1,
};

class VPrintJobDialog {
public:
    // Fields of the answer: "printer" (a name), "copies", "from" and "to"
    // (page numbers; "to" may be "end"), "file" (an absolute path: the PDF
    // to write), "preview" ("true" or "false"; only with inAllowPreview).
    [[nodiscard]] static int32_t Run(VPrintSettings& ioSettings, bool inAllowPreview = false);
};

class VPageSetupDialog {
public:
    // Fields of the answer: "paper" (a name of the printer's papers),
    // "orientation" ("portrait" or "landscape"), "scale" (percent).
    [[nodiscard]] static int32_t Run(VPrintSettings& ioSettings);
};

}  // namespace ovak

/*
 * Keeps one process-wide opener and uses it to show toolbox pages one after another, running each
 * dialog to its end before asking which page follows.
 */
#include "opening/dialogs/V8ZToolboxWindow.h"

#include "opening/dialogs/V8ZDialog.h"

namespace ovak {

namespace {

VToolboxWindowOpener& Opener()
{
    static VToolboxWindowOpener sOpener;
    return sOpener;
}

}   // namespace

void SetToolboxWindowOpener(const VToolboxWindowOpener& inOpener) { Opener() = inOpener; }

const VToolboxWindowOpener& GetToolboxWindowOpener() { return Opener(); }

bool RunToolboxWindow(int32_t inFirstPage)
{
    // Works on a copy, so an opener installed while a dialog runs does not affect this run.
    const VToolboxWindowOpener opener = Opener();
    if (opener.fShowPage == nullptr)
        return false;
    bool shown = false;
    for (int32_t page = inFirstPage; page != kToolboxPage_None;) {
        V8ZDialog* dialog = opener.fShowPage(page);
        if (dialog == nullptr)
            break;
        shown = true;
        dialog->RunEventLoop();
        V8ZDialog::CloseAndRelease(dialog, false);
        page = opener.fPageToGo != nullptr ? opener.fPageToGo() : kToolboxPage_None;
    }
    return shown;
}

}   // namespace ovak

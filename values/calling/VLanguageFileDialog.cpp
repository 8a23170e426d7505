// The open and save dialogs of the language: the installed runner answers
// them, unless the run is headless; then, or without a runner, the request
// is logged through the dialog presenter and reads as cancelled.
#include "values/calling/VLanguageFileDialog.h"

#include <atomic>

#include "values/calling/VDialogPresenter.h"

namespace ovak {

namespace {

std::atomic<VLanguageFileDialogRunner> gDialogRunner{nullptr};

// Runs an open or save dialog: true with the chosen full path. Headless, or
// when no dialog can be shown, the request is logged and cancelled.
bool fd_RunFileDialog(const VLanguageFileDialogRequest& inRequest, VFilePath& outPath)
{
    outPath = VFilePath();
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    VLanguageFileDialogRunner runner = gDialogRunner.load();
    if (runner != nullptr && (presenter == nullptr || !presenter->IsHeadless()))
        return runner(inRequest, outPath) && outPath.IsValid();
    if (presenter != nullptr) {
        VString text(inRequest.fSave ? "Save file dialog" : "Open file dialog");
        if (!inRequest.fFileKind.IsEmpty()) {
            text += " (";
            text += inRequest.fFileKind;
            text += ")";
        }
        (void)presenter->InterceptDialog(text);
    }
    return false;
}

}  // namespace

void SetLanguageFileDialogRunner(VLanguageFileDialogRunner inRunner)
{
    gDialogRunner.store(inRunner);
}

bool RunLanguageFileDialog(const VLanguageFileDialogRequest& inRequest, VFilePath& outPath)
{
    return fd_RunFileDialog(inRequest, outPath);
}

}  // namespace ovak

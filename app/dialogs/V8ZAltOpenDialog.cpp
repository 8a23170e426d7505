// The alternate open dialog and what the opening does with its answer.
#include "app/dialogs/detail/V8ZAltOpenDialog.h"

#include <string>

#include "app/detail/V8ZApplication.h"
#include "app/dialogs/detail/V8ZAppDialogTexts.h"
#include "app/dialogs/detail/V8ZDataFileDialogs.h"
#include "project/V8ZFileExtensions.h"
#include "app/startup/detail/V8ZStartupSelection.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"

namespace ovak {

namespace {

// Both kinds of project take their data path from a fixed folder layout in SelectDataFile; other
// structure files keep their data beside them.
bool IsProjectOrPacked(const VFile& inStructure)
{
    return inStructure.GetPath().MatchExtension(k8ZProjectExtension) ||
           inStructure.GetPath().MatchExtension(k8ZPackedProjectExtension);
}

}   // namespace

// Returns the chosen file, which the caller must release, and reports through outKind how the
// dialog ended. A null file alone says little: continue, restore, maintenance and cancel come back
// without one too, so RunAltOpenChoice decides by the kind.
VFile* V8ZAltOpenDialog::SelectDataFile(const VDatabaseStartupParameters* inParams, EAltOpenDialogResultKind* outKind)
{
    V8ZAltOpenDialog delegate;
    VFile* structure = inParams != nullptr ? inParams->GetStructureFile() : nullptr;
    // Set before the early returns below, so that a missing structure, unreadable properties or a
    // dialog that could not be shown reach the caller as kAltOpen_Nothing.
    if (outKind != nullptr)
        *outKind = kAltOpen_Nothing;
    if (structure == nullptr)
        return nullptr;
    if (IsProjectOrPacked(*structure)) {
        // "Data/data.8ZD" beside the folder holding the structure file.
        VFilePath folder;
        (void)structure->GetPath().GetFolder(folder);
        // GetFolder gives the folder of the structure file, and its parent holds Data:
        // /Base/Project/Shop leads to /Base/Data/data.8ZD.
        folder.ToParent();
        folder.ToSubFolder(VString("Data"));
        delegate.fDefaultDataPath = VFilePath(folder, VString("data.8ZD"));
    } else {
        delegate.fDefaultDataPath = structure->GetPath();
        delegate.fDefaultDataPath.SetExtension(k8ZDataFileExtension);
        // Only this branch reads the structure's UUID, which SelectDataFile later compares with
        // the owner recorded in the data file. A structure whose properties cannot be read ends
        // the choice here.
        if (!GetDatabaseFileProperties(structure, &delegate.fStructureUUID, nullptr, nullptr, nullptr))
            return nullptr;
    }
    if (V8ZDialog::RunModal(VString("OpenWithAltKey"), &delegate) == V8ZDialog::kModal_NoDialog)
        return nullptr;

    delegate.fChosen = nullptr;
    // The file dialogs run only once the modal dialog is over, from the kind that
    // DoDialogValidated noted. The other kinds need no file and skip both branches.
    if (delegate.fKind == kAltOpen_CreateNew) {
        delegate.fChosen = AdoptRef(SelectNewDataFile(delegate.fDefaultDataPath));
    } else if (delegate.fKind == kAltOpen_SelectOther) {
        VFilePath folderPath;
        (void)delegate.fDefaultDataPath.GetFolder(folderPath);
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(folderPath));
        delegate.fChosen = AdoptRef(ovak::SelectDataFile(folder.Get(), &delegate.fStructureUUID));
    }
    // Giving up in the file dialog leaves a kind that promises a file without one. It is turned
    // into kAltOpen_Nothing, so RunAltOpenChoice tells the user and quits instead of opening.
    if ((delegate.fKind == kAltOpen_CreateNew || delegate.fKind == kAltOpen_SelectOther) && !delegate.fChosen)
        delegate.fKind = kAltOpen_Nothing;
    if (outKind != nullptr)
        *outKind = delegate.fKind;
    return delegate.fChosen.Forget();
}

void V8ZAltOpenDialog::DoDialogWillShow(V8ZDialog* inDialog)
{
    std::string text = AppDialogKeyText("AltKeyPressed_OpenData_Message").ToStdString();
    const std::string key = "{AltKeyName}";
    // Only the first placeholder is replaced, and a localized text without one is shown as it
    // stands.
    if (size_t at = text.find(key); at != std::string::npos)
        text.replace(at, key.size(), "option (alt)");
    inDialog->SetTitle(VString("oMess"), false, VString(text.c_str()));
    // A built application: cancelling quits.
    inDialog->SetTitle(VString("oCancel"), false, AppDialogKeyText("CommonQuit"));
}

void V8ZAltOpenDialog::DoDialogValidated(V8ZDialog* inDialog)
{
    const struct {
        const char* fName;
        EAltOpenDialogResultKind fKind;
    } radios[] = {{"rContinue", kAltOpen_Continue},
                  {"rSelectOther", kAltOpen_SelectOther},
                  {"rCreateNew", kAltOpen_CreateNew},
                  {"rRestore", kAltOpen_Restore},
                  {"rMSC", kAltOpen_Maintenance}};
    for (const auto& r : radios) {
        // The selected radio button holds 1. The first one found in table order decides, and if
        // none is set fKind keeps the value it had.
        if (inDialog->GetLong(VString(r.fName)) == 1) {
            fKind = r.fKind;
            return;
        }
    }
}

void V8ZAltOpenDialog::DoDialogCanceled(V8ZDialog*)
{
    fChosen = nullptr;
    fKind = kAltOpen_Cancelled;
}

// Returns true only when the opening should go on with ioParams. On false this function has
// already arranged what follows: a posted command, a restart or a quit.
bool RunAltOpenChoice(VDatabaseStartupParameters* ioParams)
{
    EAltOpenDialogResultKind kind = kAltOpen_Nothing;
    // A null ioParams is caught in SelectDataFile, which leaves kAltOpen_Nothing; the cases that
    // use ioParams are then not reached.
    VRefPtr<VFile> chosen = AdoptRef(V8ZAltOpenDialog::SelectDataFile(ioParams, &kind));
    V8ZApplication* app = V8ZApplication::sSingleton;
    switch (kind) {
        case kAltOpen_Continue:
            return true;
        case kAltOpen_SelectOther:
        case kAltOpen_CreateNew:
            if (!chosen)
                return false;
            // The second argument says whether the file is still to be created: true for
            // kAltOpen_CreateNew, false for an existing file.
            ioParams->SetDataFileToOpen(chosen.Get(), kind == kAltOpen_CreateNew);
            return true;
        case kAltOpen_Restore: {
            // The application stays up without a database so that it can handle the command posted
            // below; this is why this case does not quit.
            ioParams->SetStayWithoutDatabase(true);
            V8ZCommand command;
            command.fCode = FourCC("rsbk");
            command.fParam1 = 1;
            (void)Post8ZCommand(-1, command);
            return false;
        }
        case kAltOpen_Maintenance:
            // Set before the restart is requested, as the same parameters are handed to it.
            ioParams->SetOpenTools(true);
            if (app != nullptr)
                app->RestartAsynchronously(nullptr, ioParams);
            return false;
        case kAltOpen_Nothing:
            attention(AppDialogKeyText("AltKeyPressed_NowQuitting"), nullptr);
            [[fallthrough]];
        case kAltOpen_Cancelled:
        default:
            if (app != nullptr)
                app->QuitAsynchronously(nullptr);
            return false;
    }
}

}   // namespace ovak

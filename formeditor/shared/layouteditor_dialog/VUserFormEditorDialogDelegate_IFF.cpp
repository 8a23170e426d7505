// The window of a user form: the checks of its opening, the modal run,
// its title, its own tools and the modified flag it gives back.
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"

#include <algorithm>
#include <string>

#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VCurrentForm.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VUserFormHelper.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VBlob.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

// The text of a localization key (the editor's commands).
VString lyco_KeyText(V8ZDatabase* inDatabase, const char* inKey);

namespace {

// The user form windows open (modal, one per nested run), and the object
// libraries' operations.
std::vector<VUserFormEditorDialogDelegate_IFF*> sUserFormWindows;
VUserFormEditorDialogDelegate_IFF::LibraryHooks sLibraryHooks;

// The tools of the user form window's buttons "U1" to "U7".
constexpr int16_t kUserFormTools[7] = {20, 30, 170, 171, 172, 173, 174};

}   // namespace

void VUserFormEditorDialogDelegate_IFF::SetLibraryHooks(const LibraryHooks& inHooks) { sLibraryHooks = inHooks; }

const std::vector<VUserFormEditorDialogDelegate_IFF*>& VUserFormEditorDialogDelegate_IFF::GetUserFormWindows()
{
    return sUserFormWindows;
}

int32_t VUserFormEditorDialogDelegate_IFF::EditForm(const VCurrentForm& inForm, const VFilePath& inLibraryPath,
                                                    bool& outModified)
{
    outModified = false;
    V8ZDatabase* database = inForm.GetDatabase();
    if (database == nullptr || database != db_GetHostDatabase())
        return kUserForm_NotHostDatabase;
    // The modal window opens over the process's own window only, and only
    // when that one is no dialog of its own (levels above 3).
    if (V8ZTaskConcrete* process = GetCurrent8ZTask()) {
        const VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(process->GetNumber()));
        if (const int32_t error = CheckWindowsInTheWay(stack.Get()); error != 0)
            return error;
    }
    // A user form name names its copy; without one the user's unnamed copy
    // is taken, made from the form when missing.
    IDBResourceStore* main = database->GetFirstResourceStore();
    IDBResourceStore* users = main != nullptr ? main->GetUserStore() : nullptr;
    const VString& name = inForm.GetUserFormName();
    const bool named = !name.IsEmpty();
    const int32_t userID = VUserFormHelper::GetUserFormID(main, inForm.GetResourceID(), name, !named);
    if (named && userID == 0)
        return kUserForm_Unknown;
    if (users == nullptr)
        return kUserForm_NoUserStore;
    if (userID == 0 || !users->FindID(kFormResourceType, userID))
        return kUserForm_CopyFailed;
    // The copy is written back before it is edited: a store that cannot
    // take it would lose the user's work, so nothing opens then.
    int16_t error = 0;
    char** copy = users->GetRes(kFormResourceType, userID, &error);
    if (copy == nullptr)
        return kUserForm_CopyFailed;
    if (const int16_t written = users->WriteResource(copy); written != 0)
        return written;
    VFilePath library;
    if (!inLibraryPath.IsEmpty() && sLibraryHooks.fCanOpen != nullptr &&
        sLibraryHooks.fCanOpen(inLibraryPath.GetPath())) {
        if (sLibraryHooks.fOpen == nullptr || !sLibraryHooks.fOpen(inLibraryPath.GetPath(), true))
            return kErr_LibraryNotOpened;
        library = inLibraryPath;
    }
    auto closeLibrary = [&library] {
        if (!library.IsEmpty() && sLibraryHooks.fClose != nullptr)
            sLibraryHooks.fClose(library.GetPath());
    };
    auto* delegate = new VUserFormEditorDialogDelegate_IFF(database, users, userID);
    delegate->fBaseFormID = inForm.GetResourceID();
    delegate->fFormName = inForm.GetFormName();
    delegate->fLibraryPath = library;
    ModalRun run;
    delegate->fModalRun = &run;
    if (!delegate->_Open()) {
        delete delegate;
        closeLibrary();
        return kUserForm_CopyFailed;
    }
    delegate->RunModalLoop(run);
    closeLibrary();
    outModified = run.fModified;
    return 0;
}

int32_t VUserFormEditorDialogDelegate_IFF::CheckWindowsInTheWay(const VWindowStack* inStack)
{
    if (inStack == nullptr || inStack->GetTopWindow().IsNull())
        return 0;
    return GetWindowLevel(inStack->GetTopWindow()) > 3 || inStack->GetEntries().size() != 1 ? kErr_WindowsInTheWay : 0;
}

void VUserFormEditorDialogDelegate_IFF::RunModalLoop(const ModalRun& inRun)
{
    // The dialog's turns serve the process's events, this window's among
    // them, until the window closed.
    VRefPtr<V8ZDialog> dialog(fDialog);
    while (!inRun.fClosed && !dialog->IsClosed()) {
        // A close asked for from inside a turn ends the run here.
        if (dialog->IsDone()) {
            dialog->Close(false);
            break;
        }
        if (!dialog->PlayNextEvent())
            ServeNextProcessEvent();
    }
}

VUserFormEditorDialogDelegate_IFF::VUserFormEditorDialogDelegate_IFF(V8ZDatabase* inDatabase,
                                                                     IDBResourceStore* inUserStore,
                                                                     int32_t inUserFormID)
    : VFormEditorDialogDelegate_IFF(inDatabase, inUserStore, inUserFormID, 0)
{}

VUserFormEditorDialogDelegate_IFF::~VUserFormEditorDialogDelegate_IFF() { std::erase(sUserFormWindows, this); }

VString VUserFormEditorDialogDelegate_IFF::GetWindowTitle() const
{
    // "... %s ...": the form's name in the title of its user form.
    VString title;
    gs(title, 374, 145);
    std::string text = title.ToStdString();
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, fFormName.ToStdString());
    // Without its string the window shows the form's name.
    return text.empty() ? fFormName : VString(text.c_str());
}

void VUserFormEditorDialogDelegate_IFF::DoFormRead()
{
    // A user form's end user changes what its form lets users change, and
    // the form is written back as the copy it is.
    fDocument->SetUserFormMode(true);
}

void VUserFormEditorDialogDelegate_IFF::DoWindowOpening() { sUserFormWindows.push_back(this); }

void VUserFormEditorDialogDelegate_IFF::DoWindowGone() { std::erase(sUserFormWindows, this); }

void VUserFormEditorDialogDelegate_IFF::DoActionEnded(bool inWasDirty)
{
    // A user form saved by the action: the user validated it.
    if (inWasDirty && fDocument && !fDocument->IsDirty())
        fModified = true;
}

void VUserFormEditorDialogDelegate_IFF::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject,
                                                     const VString& inActionName)
{
    const bool wasDirty = fDocument && fDocument->IsDirty();
    VFormEditorDialogDelegate_IFF::DoUserAction(inDialog, inObject, inActionName);
    DoActionEnded(wasDirty);
}

void VUserFormEditorDialogDelegate_IFF::DoDialogWillClose(V8ZDialog* inDialog)
{
    if (fModalRun != nullptr) {
        fModalRun->fModified = fModified;
        fModalRun->fClosed = true;
        fModalRun = nullptr;
    }
    VFormEditorDialogDelegate_IFF::DoDialogWillClose(inDialog);
}

bool VUserFormEditorDialogDelegate_IFF::DoOwnAction(char inKind, int inNumber)
{
    if (inKind != 'U')
        return false;
    if (inNumber >= 1 && inNumber <= 7) {
        fEditor->SetCurrentTool(kUserFormTools[inNumber - 1]);
    } else if (inNumber == 8) {
        // Back to the developer's form, when the user agrees.
        if (!fEditor->IsUnlocked() ||
            !daccord(nullptr, lyco_KeyText(fDatabase, ":xliff:RevertFormSavedVersion"), VString()))
            return true;
        IDBResourceStore* main = fDatabase != nullptr ? fDatabase->GetFirstResourceStore() : nullptr;
        VBlobWithPtr bytes;
        bool swap = false;
        if (main == nullptr || main->GetResBlob(kFormResourceType, fBaseFormID, false, bytes, &swap) != 0 ||
            bytes.GetSize() == 0)
            return true;
        // The form read in a scratch document first: one that does not
        // read leaves the user's form as it is.
        VIFFLayoutContent factory;
        if (factory.ReadLayout(static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize()) != 0)
            return true;
        fEditor->CloseEdit(false);
        if (fDocument->ReadLayout(static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize()) != 0)
            return true;
        fDocument->SetUserFormMode(true);
        fDocument->GetUndo().Reset();
        fDocument->SetCurrentPage(1);
        // Changed from the copy stored: a save keeps it.
        fDocument->SetDirty(true);
    } else if (inNumber == 9) {
        (void)fEditor->Handle8ZCommand(FourCC("SAVE"), 0, 0);
    } else if (inNumber == 12) {
        fEditor->HandleViewMenu(GetLong("fe_display"));
    } else if (inNumber == 13) {
        if (!fLibraryPath.IsEmpty() && sLibraryHooks.fOpen != nullptr)
            (void)sLibraryHooks.fOpen(fLibraryPath.GetPath(), true);
        fEditor->SetCurrentTool(LayoutEditor::kTool_Arrow);
    } else if (inNumber >= 14 && inNumber <= 17) {
        const int16_t tools[4] = {LayoutEditor::kTool_Arrow, LayoutEditor::kTool_EntryOrder, LayoutEditor::kTool_Hand,
                                  LayoutEditor::kTool_Zoom};
        fEditor->SetCurrentTool(tools[inNumber - 14]);
    } else if (inNumber == 21) {
        if (fDocument->GetCurrentPage() > 0)
            fEditor->ChangePage(-1);
    } else if (inNumber == 22) {
        // A user form gets no new page.
        if (fDocument->GetCurrentPage() < fDocument->GetLastPage())
            fEditor->ChangePage(1);
    } else {
        return false;
    }
    return true;
}

}   // namespace ovak

// Keeping the shared lists and the Explorer current: the notices of saved
// forms, methods and choice lists, of structure changes on a remote
// client and of an emptied trash; form notices of other processes go to
// the Design process as "UPFL". Also the opening of the Explorer window
// ("EXPL" and the page commands), and the making and dropping of the
// shared lists and the Explorer with the host database.
#include "conversion/transfer/VDBMover.h"
#include "design/explorer/VExplorerUpdates.h"

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBStructureNotices.h"
#include "database/VDBVirtualNames.h"
#include "database/VDesignNotices.h"
#include "design/explorer/VExplorer.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VDial8Z.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "methods/GroupMgr.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZOpeningServices.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VFolder.h"
#include "project/V8ZProject.h"
#include "database/VMethodList.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace ovak {

namespace {

constexpr int32_t kFormChange = 0x30000;
constexpr int32_t kMethodChange = 0x40000;
constexpr int32_t kChoiceListChange = 0x70004;

VString N(const char* inText) { return VString(inText); }

bool IsHostRemote()
{
    VObjectsLists* lists = VObjectsLists::Get();
    return lists != nullptr && lists->GetHost() != nullptr && lists->GetHost()->IsRemote();
}

// The window can be refreshed: it is open, and the caller asked to keep
// the selection or nothing holds the refresh.
bool CanRefresh(const VExplorer* inExplorer, bool inKeepSelection)
{
    return inExplorer != nullptr && !inExplorer->IsClosed() && (inKeepSelection || inExplorer->GetRefreshHeld() == 0);
}

void Redisplay(VExplorer* inExplorer)
{
    if (inExplorer == nullptr || inExplorer->IsClosed() || inExplorer->GetRefreshHeld() != 0)
        return;
    RedrawListInExplorer();
    EnableButtonsExplorer();
    inExplorer->UpdatePreview(false, 0);
}

void StoreSelection(VExplorer* inExplorer, VTree* inList, bool inSelectNext, listsel& outSel)
{
    if (inSelectNext)
        StoreListNextSelME(inList, inExplorer, &outSel);
    else
        StoreListSelME(inList, inExplorer, &outSel);
}

void DoUpdateFormInList(VDB8ZTableProxy* inTable, int32_t inFormID, bool inKeepSelection, bool inSelectNext,
                        bool inNotifyServer)
{
    VObjectsLists* lists = VObjectsLists::Get();
    if (!db_IsRunningInDesignProcess()) {
        const int32_t design = db_GetDesignProcessNumber();
        if (design != -1) {
            (void)Post8ZCommand(design, FourCC("UPFL"), int16_t(inTable != nullptr ? inTable->GetTableNumber() : 0),
                                inFormID);
            return;
        }
        if (lists != nullptr && lists->IsUsedTablesFormsListe())
            lists->UpdateFormInList(inTable, inFormID);
    } else if (lists != nullptr && lists->IsUsedTablesFormsListe()) {
        VExplorer* explorer = VExplorer::Get();
        VTree* forms = explorer != nullptr ? explorer->GetPageList(kExplorerPage_Forms) : nullptr;
        const bool refresh = CanRefresh(explorer, inKeepSelection);
        listsel selection;
        if (refresh)
            StoreSelection(explorer, forms, inSelectNext, selection);
        lists->UpdateFormInList(inTable, inFormID);
        if (refresh)
            RestoreListSelME(forms, explorer, &selection);
        explorer_ReloadGroups(lists->GetHost());
        Redisplay(explorer);
    }
    if (inNotifyServer && IsHostRemote())
        (void)VStructInfo(kFormChange, inFormID, 0, inTable != nullptr ? inTable->GetTableNumber() : 0, 0).Send();
}

void DoUpdateProcInList(int32_t inMethodID, bool inKeepSelection, bool inSelectNext, bool inNotifyServer)
{
    VObjectsLists* lists = VObjectsLists::Get();
    if (lists != nullptr && (lists->IsUsedMethodsListe() || lists->IsUsedFormsProcsListe())) {
        VExplorer* explorer = VExplorer::Get();
        VTree* methods = explorer != nullptr ? explorer->GetPageList(kExplorerPage_Methods) : nullptr;
        const bool refresh = CanRefresh(explorer, inKeepSelection);
        listsel selection;
        if (refresh)
            StoreSelection(explorer, methods, inSelectNext, selection);
        lists->UpdateProcInList(inMethodID);
        if (refresh)
            RestoreListSelME(methods, explorer, &selection);
        explorer_ReloadGroups(lists->GetHost());
        if (db_IsRunningInDesignProcess())
            Redisplay(explorer);
    }
    if (inNotifyServer && IsHostRemote())
        (void)VStructInfo(kMethodChange, inMethodID, 0, 0, 2).Send();
}

void DoUpdateListsInList(int32_t inListID)
{
    VObjectsLists* lists = VObjectsLists::Get();
    if (lists != nullptr && lists->IsUsedEnumsListe())
        lists->UpdateEnumsInList(inListID);
    if (IsHostRemote())
        (void)VStructInfo(kChoiceListChange, inListID, 0, 0, 0).Send();
}

void DoUpdateFieldInList(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    if (inDatabase == nullptr)
        return;
    if (VObjectsLists* lists = VObjectsLists::Get())
        lists->UpdateFieldInList(inTable);
    explorer_ReloadGroups(inDatabase);
    SetTrashIcon();
}

void DoSetTrashIcon()
{
    VExplorer* explorer = VExplorer::Get();
    if (explorer == nullptr || explorer->GetDialog() == nullptr)
        return;
    VTree* trash = explorer->GetPageList(kExplorerPage_Trash);
    Dial8ZSetLong(explorer->GetDialog(), N(explo::kTrashState), trash != nullptr && trash->HasChildren() ? 1 : 0);
}

void DoRedrawListInExplorer()
{
    VExplorer* explorer = VExplorer::Get();
    if (explorer == nullptr || explorer->GetDialog() == nullptr)
        return;
    Dial8ZRec* dialog = explorer->GetDialog();
    Dial8ZMarkVar(dialog);
    for (int32_t page :
         {kExplorerPage_Home, kExplorerPage_Tables, kExplorerPage_Forms, kExplorerPage_Methods, kExplorerPage_Constants,
          kExplorerPage_Commands, kExplorerPage_Components, kExplorerPage_Trash})
        Dial8ZSetLong(dialog, N(explo::ListVariableOfPage(page)), explorer->GetListReference(page));
    Dial8ZRestoreVar(dialog);
    VTree* current = explorer->GetCurrentList();
    if (current != nullptr && explorer->GetSelectedItem(current) == nullptr && current->GetChildCount() > 0)
        explorer->SelectItem(current, current->GetChildAt(0));
}

// The late initialisation and the closing of the host database.
void InitDesignObjects(V8ZDatabase_application& ioHost)
{
    VFilePath resources;
    if (gDatabase_dial8z != nullptr) {
        VRefPtr<VFolder> folder = AdoptRef(gDatabase_dial8z->RetainResourcesFolder());
        if (folder)
            resources = folder->GetPath();
    }
    (void)VObjectsLists::Create(&ioHost, gDatabase_dial8z, resources);
    // A database being created gets the default groups, or those of the
    // groups file its start-up parameters name.
    const VDatabaseStartupParameters* params = ioHost.GetStartupParameters();
    (void)GroupMgr::InitGroupMgr(&ioHost, params != nullptr && params->GetCreateStructureFile(),
                                 params != nullptr ? params->GetExplorerGroupsFile() : nullptr);
    (void)VExplorer::Create(&ioHost);
    // The design transfer lives with the host database.
    VDBMover::Init(&ioHost);
}

void CloseDesignObjects(V8ZDatabase_application& ioHost)
{
    if (VExplorer* explorer = VExplorer::Get(); explorer != nullptr && explorer->GetHost() == &ioHost) {
        if (!explorer->IsClosed())
            explorer->Close();
        VExplorer::Destroy();
    }
    // After the Explorer: its lists refer to the groups' objects.
    GroupMgr::DestroyGroupMgr(&ioHost);
    if (VObjectsLists* lists = VObjectsLists::Get(); lists != nullptr && lists->GetHost() == &ioHost)
        VObjectsLists::Destroy();
    VDBMover::DeInit();
}

int32_t PaletteProc(Dial8ZRec*, Event8ZRecord*) { return 0; }

// The page of an Explorer page command, 0 for another command.
int32_t PageOfCommand(OsType inCode)
{
    struct Entry {
        OsType fCode;
        int32_t fPage;
    };
    static constexpr Entry kEntries[] = {
        {FourCC("EXPT"), kExplorerPage_Tables},   {FourCC("EXPF"), kExplorerPage_Forms},
        {FourCC("EXPM"), kExplorerPage_Methods},  {FourCC("EXPO"), kExplorerPage_Constants},
        {FourCC("EXPC"), kExplorerPage_Commands}, {FourCC("EXPP"), kExplorerPage_Components},
        {FourCC("EXPH"), kExplorerPage_Home},     {FourCC("EXPA"), kExplorerPage_Trash},
    };
    for (const Entry& entry : kEntries)
        if (entry.fCode == inCode)
            return entry.fPage;
    return 0;
}

}   // namespace

bool explorer_OpenWindow(int32_t inPage)
{
    VExplorer* explorer = VExplorer::Get();
    if (explorer == nullptr)
        return false;
    // Closed by the user (its close box, Escape), the window went while the
    // Explorer still holds its dialog: that is let go, and a window opens
    // anew.
    if (!explorer->IsClosed()) {
        const Dial8ZRec* record = explorer->GetDialog();
        const V8ZDialog* dialog = record != nullptr ? record->GetDialog() : nullptr;
        if (dialog == nullptr || dialog->IsClosed() ||
            (!dialog->GetAttachedWindow().IsNull() && dialog->GetAttachedWindow().IsClosed()))
            explorer->Close();
    }
    if (explorer->IsClosed()) {
        // A palette: the window stays open beside the design windows. Its
        // delegate comes first, so that the window it opens shows the page
        // lists as the Explorer runs them.
        Dial8ZRec* prepared = NewEmptyDial8ZForComponent(N(kExplorerFormName));
        if (prepared != nullptr && prepared->GetDialog() != nullptr)
            prepared->GetDialog()->SetDelegate(explorer->GetWindowDelegate());
        Dial8ZRec* record = NewDial8Zstr(N(kExplorerFormName), VRect{}, 3, 0, 0, nullptr, prepared, false, 0);
        if (record == nullptr)
            return false;
        if (record->GetDialog() == nullptr) {
            delete record;
            return false;
        }
        AddDial8ZPalette(record, &PaletteProc);
        explorer->Open(record);
    } else if (Dial8ZRec* record = explorer->GetDialog(); record != nullptr && record->GetDialog() != nullptr) {
        // Asked for while open, the palette comes in front of the windows
        // that cover it and takes the keyboard, as a click on it would:
        // left without it, the window that keeps the keys would come back
        // in front as it takes the display's focus again.
        const VWindow window = record->GetDialog()->GetAttachedWindow();
        if (!window.IsNull() && !window.IsClosed()) {
            myShowAndSelectWindow(window);
            (void)SetKeyboardFocus8Z(window, false);
        }
    }
    if (inPage != 0)
        explorer->SetPage(inPage);
    return true;
}

bool explorer_ProcessCommand(const V8ZCommand& inCommand)
{
    if (inCommand.fCode == FourCC("UPFL")) {
        VObjectsLists* lists = VObjectsLists::Get();
        V8ZDatabase* host = lists != nullptr ? lists->GetHost() : nullptr;
        VDB8ZTableProxy* table =
            host != nullptr && inCommand.fParam1 > 0 ? host->GetCritHandle(inCommand.fParam1) : nullptr;
        // Carried out here, in the Design process, as a form update of its
        // own (the sender did not tell the server).
        DoUpdateFormInList(table, inCommand.fParam2, false, false, false);
        return true;
    }
    if (inCommand.fCode == FourCC("EXPL"))
        return explorer_OpenWindow(0);
    if (const int32_t page = PageOfCommand(inCommand.fCode))
        return explorer_OpenWindow(page);
    return false;
}

void explorer_Install()
{
    VDesignNotices notices;
    notices.fUpdateFormInList = &DoUpdateFormInList;
    notices.fUpdateProcInList = &DoUpdateProcInList;
    notices.fUpdateListsInList = &DoUpdateListsInList;
    notices.fUpdateFieldInList = &DoUpdateFieldInList;
    notices.fSetTrashIcon = &DoSetTrashIcon;
    notices.fRedrawListInExplorer = &DoRedrawListInExplorer;
    db_SetDesignNotices(notices);
    explorer_InstallGroups();
    VOpeningServices services = opening_GetServices();
    services.fInitDesignObjects = &InitDesignObjects;
    services.fCloseDesignObjects = &CloseDesignObjects;
    opening_SetServices(services);
}

namespace {

// The modification time of a folder, false when it cannot be read.
bool FolderTime(VFolder* inFolder, std::filesystem::file_time_type& outTime)
{
    if (inFolder == nullptr)
        return false;
    VString posix;
    inFolder->GetPath().GetPosixPath(posix);
    std::error_code error;
    outTime = std::filesystem::last_write_time(std::filesystem::path(posix.ToStdString()), error);
    return !error;
}

}   // namespace

void explorer_IdleCheckProjectFiles()
{
    // A folder's own time changes when a file is added to it, renamed in it
    // or removed from it: one look a second at each folder the Explorer
    // shows finds that without reading every file.
    enum { kMethods, kDatabaseMethods, kTriggers, kForms, kFolderCount };
    static std::chrono::steady_clock::time_point sNextLook;
    static std::filesystem::file_time_type sSeen[kFolderCount];
    static bool sKnown[kFolderCount];
    static const V8ZDatabase* sSeenFor = nullptr;
    const auto now = std::chrono::steady_clock::now();
    if (now < sNextLook)
        return;
    sNextLook = now + std::chrono::seconds(1);
    V8ZDatabase* host = db_GetHostDatabase();
    V8ZProject* project = host != nullptr && host->IsProject() ? host->GetProject() : nullptr;
    VMethodList* methods = host != nullptr ? host->GetProjectMethodList() : nullptr;
    if (project == nullptr || methods == nullptr)
        return;
    VRefPtr<VFolder> folders[kFolderCount] = {
        AdoptRef(project->RetainMethodsFolder(eCheckExists)),
        AdoptRef(project->RetainDatabaseMethodsFolder(eCheckExists)),
        AdoptRef(project->RetainTriggersFolder(eCheckExists)),
        AdoptRef(project->RetainFormsFolder(0, eCheckExists)),
    };
    // The first look at a database only takes the times; a folder made
    // since (the first trigger, say) counts as changed.
    const bool first = sSeenFor != host;
    sSeenFor = host;
    bool changed[kFolderCount] = {};
    for (int folder = 0; folder < kFolderCount; ++folder) {
        std::filesystem::file_time_type stamp;
        const bool known = FolderTime(folders[folder].Get(), stamp);
        changed[folder] = !first && (known != sKnown[folder] || (known && stamp != sSeen[folder]));
        sKnown[folder] = known;
        if (known)
            sSeen[folder] = stamp;
    }
    bool followed = false;
    if (changed[kMethods] && methods->Reload())
        followed = true;
    // Database methods and triggers are found by their files: the methods
    // page's folders are made again.
    if (changed[kDatabaseMethods] || changed[kTriggers]) {
        UpdateProcInList(0, true, false, false);
        followed = true;
    }
    if (changed[kForms])
        if (auto* forms = dynamic_cast<VFormList_json*>(host->GetProjectFormList()))
            for (int32_t id : forms->FollowFolder()) {
                UpdateFormInList(nullptr, id, true, false, false);
                followed = true;
            }
    // Each table keeps its forms in a folder of its own (made with its first
    // form): a table form added or removed there changes that folder's time.
    static std::map<int16_t, std::filesystem::file_time_type> sTableSeen;
    if (first)
        sTableSeen.clear();
    for (int16_t n = host->GetNextTableNo(0); n > 0; n = host->GetNextTableNo(n)) {
        VDB8ZTableProxy* table = host->GetCritHandle(n);
        auto* forms = table != nullptr ? dynamic_cast<VFormList_json*>(table->GetFormList()) : nullptr;
        if (forms == nullptr)
            continue;
        VRefPtr<VFolder> folder = AdoptRef(project->RetainFormsFolder(n, eCheckExists));
        std::filesystem::file_time_type stamp;
        const bool known = FolderTime(folder.Get(), stamp);
        const auto seen = sTableSeen.find(n);
        const bool wasKnown = seen != sTableSeen.end();
        const bool same = known == wasKnown && (!known || seen->second == stamp);
        if (known)
            sTableSeen[n] = stamp;
        else if (wasKnown)
            sTableSeen.erase(seen);
        if (first || same)
            continue;
        for (int32_t id : forms->FollowFolder()) {
            UpdateFormInList(table, id, true, false, false);
            followed = true;
        }
    }
    // A project form's method is a file in the form's own folder, which
    // none of the looks above sees: the forms that have one are compared
    // with the last look's, and the methods page's folder of form methods
    // follows.
    static std::vector<std::pair<int16_t, int32_t>> sFormMethods;
    VObjectsLists* lists = VObjectsLists::Get();
    if (lists != nullptr && lists->GetHost() == host && lists->IsUsedMethodsListe()) {
        std::vector<std::pair<int16_t, int32_t>> formMethods = lists->GetFormsWithMethods();
        if (!first && formMethods != sFormMethods) {
            UpdateProcInList(0, true, false, false);
            followed = true;
        }
        sFormMethods = std::move(formMethods);
    } else {
        sFormMethods.clear();
    }
    if (!followed)
        return;
    // The lists changed outside any event of the Explorer's window: its list
    // objects follow them now, not at the window's next event.
    VExplorer* explorer = VExplorer::Get();
    V8ZDialog* dialog =
        explorer != nullptr && explorer->GetDialog() != nullptr ? explorer->GetDialog()->GetDialog() : nullptr;
    if (dialog != nullptr)
        if (auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(dialog->GetAttachedWindow())))
            entry->Reaffecte();
}

}   // namespace ovak

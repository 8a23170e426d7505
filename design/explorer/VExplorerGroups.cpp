// The Explorer's side of the groups and the trash: the host's groups
// manager made and dropped with the host database, its lists shown on the
// home and trash pages, read again when a design object changes, and the
// developer's agreement asked in the "DaccordTous" dialog.
#include "database/V8ZDatabase.h"
#include "design/explorer/VExplorer.h"
#include "design/explorer/VExplorerUpdates.h"
#include "forms/runtime/VDial8Z.h"
#include "methods/GroupMgr.h"
#include "opening/dialogs/V8ZDialog.h"
#include "values/VTree.h"

namespace ovak {

namespace {

VString G(const char* inText) { return VString(inText); }

void ExplorerTrees(const V8ZDatabase* inDatabase, VTree*& outGroups, VTree*& outTrash)
{
    outGroups = outTrash = nullptr;
    VExplorer* explorer = VExplorer::Get();
    if (explorer == nullptr || explorer->GetHost() != inDatabase)
        return;
    outGroups = explorer->GetPageList(kExplorerPage_Home);
    outTrash = explorer->GetPageList(kExplorerPage_Trash);
}

}   // namespace

int32_t DaccordTous(const VString& inMessage)
{
    Dial8ZRec* dialog = NewEmptyDial8ZForComponent(G("DaccordTous"));
    if (dialog == nullptr)
        return GroupMgr::kConfirm_Cancel;
    if (V8ZDialog* form = dialog->GetDialog())
        form->SetString(G("mess0"), inMessage, false);
    VString hit;
    bool cancelled = true;
    bool done = false;
    if (NewDial8Zstr(VString(), VRect{}, 1, 5, 0, nullptr, dialog, false, 0) != nullptr) {
        // Until the dialog is closed: "bOK" accepts, "bCancel" cancels, the
        // two buttons for all answer at once.
        while (!done) {
            done = ModalDial8ZWithProcPtr(dialog, hit, cancelled, nullptr);
            if (hit == G("bNoForAll") || hit == G("bYesForAll"))
                break;
        }
    }
    CloseDial8Z(dialog, false);
    if (hit == G("bOK") ||
        (done && !cancelled && hit != G("bCancel") && hit != G("bNoForAll") && hit != G("bYesForAll")))
        return GroupMgr::kConfirm_OK;
    if (hit == G("bNoForAll"))
        return GroupMgr::kConfirm_NoForAll;
    if (hit == G("bYesForAll"))
        return GroupMgr::kConfirm_YesForAll;
    return GroupMgr::kConfirm_Cancel;
}

void explorer_InstallGroups()
{
    GroupMgr::SetTreesProc(&ExplorerTrees);
    GroupMgr::SetConfirmProc(&DaccordTous);
}

void explorer_ReloadGroups(const V8ZDatabase* inHost)
{
    if (GroupMgr* groups = GroupMgr::GetGroupManager(inHost))
        groups->Reload();
}

}   // namespace ovak

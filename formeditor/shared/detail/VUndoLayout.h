// VUndoLayout: the undo stack of a form document in the editor. A group
// (VUndoCmdContainer) holds the records of one user action, named by a
// text id or by a text; undoing a group runs its records from the last
// added to the first and keeps the records they give back as the group
// that redoes it. The stack remembers where the document was saved, so
// that a revert can walk back (or forth) to it.
// VUndoCmd: one undoable change.
// Thread rule: the task of the form editor, or the language process that
// holds the document (cooperative processes only: nothing is locked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VUndoCmdContainer;

class VUndoCmd {
public:
    VUndoCmd() = default;
    VUndoCmd(const VUndoCmd&) = delete;
    VUndoCmd& operator=(const VUndoCmd&) = delete;
    virtual ~VUndoCmd() = default;
    // Undoes the change; the record of the reverse change (owned by the
    // caller), or null when the change cannot be redone.
    virtual VUndoCmd* Run() = 0;
    // Undoes the change and keeps its reverse in this same record, which
    // then redoes it: true when done so; false when the record cannot
    // (nothing undone then, and Run does the work). The undo stack asks
    // this first, so that an undo or a redo of a record that swaps its
    // state makes no new record.
    virtual bool RunInPlace() { return false; }
    // Work the record put off while it could still be undone or redone (a
    // file to delete when the record dies, an editor to close) is
    // cancelled (inKill true) or may go ahead; inOnUndoSide tells which
    // stack the record is on.
    virtual void KillDeferred(bool inKill, bool inOnUndoSide)
    {
        (void)inKill;
        (void)inOnUndoSide;
    }
    // Set just before the record is deleted: its group was dropped from
    // the redo stack (read by destructors that finish deferred work).
    bool IsDestroyedFromRedo() const { return fDestroyedFromRedo; }

private:
    friend class VUndoCmdContainer;
    bool fDestroyedFromRedo = false;
};

// One user action: its records, owned, in the order they were added.
class VUndoCmdContainer {
public:
    using UndoSTRID = int32_t;
    VUndoCmdContainer(UndoSTRID inID, const VString& inText) : fID(inID), fText(inText) {}
    VUndoCmdContainer(const VUndoCmdContainer&) = delete;
    VUndoCmdContainer& operator=(const VUndoCmdContainer&) = delete;
    // Each record learns whether the group died on the redo side, then is
    // deleted.
    ~VUndoCmdContainer();

    // -1 for a group named by its text.
    UndoSTRID GetID() const { return fID; }
    const VString& GetText() const { return fText; }
    void SetDeletedFromRedo(bool inFromRedo) { fDeletedFromRedo = inFromRedo; }

    std::vector<std::unique_ptr<VUndoCmd>> fCommands;

private:
    UndoSTRID fID;
    VString fText;
    bool fDeletedFromRedo = false;
};

class VUndoLayout {
public:
    // The text id a group is shown with in the Edit menu.
    using UndoSTRID = VUndoCmdContainer::UndoSTRID;

    VUndoLayout() = default;
    VUndoLayout(const VUndoLayout&) = delete;
    VUndoLayout& operator=(const VUndoLayout&) = delete;
    ~VUndoLayout();

    // Opens a new group, named by a text id or (id -1) by a text; the redo
    // groups are dropped first (a new change starts a new branch).
    void StartCmd(UndoSTRID inID);
    void StartCmd(const VString& inText);
    // Named by the id and shown by the text.
    void StartCmd(UndoSTRID inID, const VString& inText);
    // Adds a record (owned from now on) to the open group, where it runs
    // before the records added earlier. Without an open group (none was
    // started, or it has been undone since) the record is disposed of and
    // false returned: it never joins an older action. A null record is
    // ignored.
    bool AddCmd(VUndoCmd* inCommand);
    bool HasOpenGroup() const { return fOpen != nullptr; }

    // Undoes the top group. With inKeepRedo the records it gives back
    // become a redo group; a group of which one record gives none back is
    // not redoable (a partial redo would give a state the user never had).
    // False when there is nothing to undo.
    bool Undo(bool inKeepRedo = true);
    // Redoes the top redo group; its reverse records become an undo group
    // again. False when there is nothing to redo.
    bool Redo();
    // Drops the redo groups: each record is told its deferred work is
    // cancelled, then deleted from the redo side.
    void ClearRedo();
    void ResetRedo() { ClearRedo(); }
    // Forgets every group, undo and redo; no saved position remains.
    void Reset();
    // The current position is the saved state of the document.
    void Save();
    // Undoes or redoes groups until the saved position is reached; false
    // when it cannot be reached (it was dropped) or a group failed.
    bool RevertToSaved();
    // Tells every record, the undo side first (top group first), that its
    // deferred work is cancelled (or not).
    void KillDeferred(bool inKill);

    bool CanUndo() const { return !fUndo.empty(); }
    bool CanRedo() const { return !fRedo.empty(); }
    size_t CountUndoSteps() const { return fUndo.size(); }
    size_t CountRedoSteps() const { return fRedo.size(); }
    // The id of the group Undo (Redo) would run, read as a 16-bit number
    // as the menus use it: 0 when none, -1 for a group named by text.
    int16_t GetUndoAct() const { return fUndo.empty() ? 0 : int16_t(fUndo.back()->GetID()); }
    int16_t GetRedoAct() const { return fRedo.empty() ? 0 : int16_t(fRedo.back()->GetID()); }
    UndoSTRID GetUndoID() const { return fUndo.empty() ? 0 : fUndo.back()->GetID(); }
    UndoSTRID GetRedoID() const { return fRedo.empty() ? 0 : fRedo.back()->GetID(); }
    // The text of the top group (empty when none or named by id).
    // The group Undo would run, null when none.
    const VUndoCmdContainer* GetUndoGroup() const { return fUndo.empty() ? nullptr : fUndo.back().get(); }
    void GetUndoString(VString& outText) const;
    void GetRedoString(VString& outText) const;
    bool IsAtSavedPosition() const { return fSaved == int64_t(fUndo.size()); }

private:
    using Group = std::unique_ptr<VUndoCmdContainer>;
    void _Open(Group inGroup);
    // Runs the group's records from the last added to the first; the
    // reverse group (the same group, holding the records given back), and
    // in outComplete whether every record gave one.
    static Group RunGroup(Group ioGroup, bool& outComplete);

    std::vector<Group> fUndo;
    std::vector<Group> fRedo;
    // The group AddCmd fills (the top undo group), null when none.
    VUndoCmdContainer* fOpen = nullptr;
    // How many undo groups the saved state had; -1 when it cannot be
    // reached any more.
    int64_t fSaved = -1;
};

}   // namespace ovak

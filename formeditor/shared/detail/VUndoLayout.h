// VUndoLayout: the undo stack of a form document in the editor. A group
// holds the records of one user action, named by a
// text id or by a text; undoing a group runs its records from the last
// added to the first and keeps the records they give back as the group
// that redoes it. The stack remembers where the document was saved, so
// that a revert can walk back (or forth) to it.
// VUndoCmd: one undoable change. VUndoGeometryStep: a change of an
// object's geometry, kept by value on the stack (no record of its own);
// VUndoRecord: one or the other, as a group holds it.
// Thread rule: the task of the form editor, or the language process that
// holds the document (cooperative processes only: nothing is locked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VUndoCmdContainer;
class VJsonLayoutObject;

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
    friend class VUndoLayout;
    bool fDestroyedFromRedo = false;
};

// A change of an object's geometry as the stack keeps it: the object, its
// rectangle and which of its geometry keys its JSON held (one bit a key).
// Applied, it swaps these with the object's own, so that it is its own
// reverse, an undo and a redo alike (VJsonLayoutObject::SwapGeometryStep).
struct VUndoGeometryStep {
    VJsonLayoutObject* fObject = nullptr;
    int16_t fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
    uint8_t fKeys = 0;
};

// One change of a group: a record of its own (owned), or a geometry step
// held in place. Kept small: a stack holds one for each change.
class VUndoRecord {
public:
    VUndoRecord() = default;
    explicit VUndoRecord(VUndoCmd* inCommand) : fPointer(inCommand), fKind(inCommand != nullptr ? kCommand : kEmpty) {}
    explicit VUndoRecord(const VUndoGeometryStep& inStep) : fKind(kStep) { _SetStep(inStep); }
    VUndoRecord(VUndoRecord&& ioOther) noexcept { _Take(ioOther); }
    VUndoRecord& operator=(VUndoRecord&& ioOther) noexcept
    {
        if (this != &ioOther) {
            Clear();
            _Take(ioOther);
        }
        return *this;
    }
    ~VUndoRecord() { Clear(); }

    // The record; null for a geometry step.
    VUndoCmd* GetCommand() const { return fKind == kCommand ? static_cast<VUndoCmd*>(fPointer) : nullptr; }
    bool IsGeometryStep() const { return fKind == kStep; }
    // The step as it is held (only for a geometry step).
    VUndoGeometryStep GetGeometryStep() const
    {
        VUndoGeometryStep step;
        step.fObject = static_cast<VJsonLayoutObject*>(fPointer);
        step.fLeft = fLeft;
        step.fTop = fTop;
        step.fRight = fRight;
        step.fBottom = fBottom;
        step.fKeys = fKeys;
        return step;
    }

private:
    friend class VUndoLayout;
    enum : uint8_t { kEmpty, kCommand, kStep };
    bool IsEmpty() const { return fKind == kEmpty; }
    // Deletes the record, if any: nothing is held any more.
    void Clear()
    {
        if (fKind == kCommand)
            delete static_cast<VUndoCmd*>(fPointer);
        fPointer = nullptr;
        fKind = kEmpty;
    }
    // Holds inCommand (owned, null: nothing) in place of the record held,
    // which is deleted after.
    void ReplaceCommand(VUndoCmd* inCommand)
    {
        VUndoCmd* old = GetCommand();
        fPointer = inCommand;
        fKind = inCommand != nullptr ? kCommand : kEmpty;
        delete old;
    }
    void _SetStep(const VUndoGeometryStep& inStep)
    {
        fPointer = inStep.fObject;
        fLeft = inStep.fLeft;
        fTop = inStep.fTop;
        fRight = inStep.fRight;
        fBottom = inStep.fBottom;
        fKeys = inStep.fKeys;
    }
    void _Take(VUndoRecord& ioOther)
    {
        fPointer = ioOther.fPointer;
        fLeft = ioOther.fLeft;
        fTop = ioOther.fTop;
        fRight = ioOther.fRight;
        fBottom = ioOther.fBottom;
        fKeys = ioOther.fKeys;
        fKind = ioOther.fKind;
        ioOther.fPointer = nullptr;
        ioOther.fKind = kEmpty;
    }
    // The record (kCommand) or the step's object (kStep).
    void* fPointer = nullptr;
    int16_t fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
    uint8_t fKeys = 0;
    uint8_t fKind = kEmpty;
};

// The records of one action, in the order they were added: a view of the
// stack's own records (std::ranges::subrange over deque iterators is not
// taken by every compiler the fuzz build uses).
class VUndoRecords {
public:
    using iterator = std::deque<VUndoRecord>::const_iterator;
    VUndoRecords() = default;
    VUndoRecords(iterator inBegin, iterator inEnd) : fBegin(inBegin), fEnd(inEnd) {}
    iterator begin() const { return fBegin; }
    iterator end() const { return fEnd; }
    size_t size() const { return size_t(fEnd - fBegin); }
    bool empty() const { return fBegin == fEnd; }
    const VUndoRecord& operator[](size_t inIndex) const { return fBegin[ptrdiff_t(inIndex)]; }
    const VUndoRecord& front() const { return *fBegin; }
    const VUndoRecord& back() const { return *(fEnd - 1); }

private:
    iterator fBegin{}, fEnd{};
};

// One user action as the stack shows it: its id, its text and its records
// in the order they were added (the stack owns them). Valid until the stack
// next changes.
class VUndoCmdContainer {
public:
    using UndoSTRID = int32_t;
    // -1 for a group named by its text.
    UndoSTRID GetID() const { return fID; }
    const VString& GetText() const { return *fText; }

    VUndoRecords fCommands;

private:
    friend class VUndoLayout;
    UndoSTRID fID = 0;
    const VString* fText = nullptr;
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
    // Adds a geometry step to the open group in the same way (false, and
    // nothing kept, without an open group).
    bool AddGeometryStep(const VUndoGeometryStep& inStep);
    bool HasOpenGroup() const { return fOpenTop; }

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
    // While a group runs, a record's call to open or fill a group, undo,
    // redo, revert, drop the redo groups or forget them all is refused
    // (nothing done; a record handed over is disposed of, false returned).
    void Reset();
    // The current position is the saved state of the document.
    void Save();
    // Undoes or redoes groups until the saved position is reached; false
    // when it cannot be reached (it was dropped) or a group failed.
    bool RevertToSaved();
    // Tells every record, the undo side first (top group first), that its
    // deferred work is cancelled (or not).
    void KillDeferred(bool inKill);

    bool CanUndo() const { return fCursor > 0; }
    bool CanRedo() const { return fCursor < fGroups.size(); }
    size_t CountUndoSteps() const { return fCursor; }
    size_t CountRedoSteps() const { return fGroups.size() - fCursor; }
    // The id of the group Undo (Redo) would run, read as a 16-bit number
    // as the menus use it: 0 when none, -1 for a group named by text.
    int16_t GetUndoAct() const { return int16_t(GetUndoID()); }
    int16_t GetRedoAct() const { return int16_t(GetRedoID()); }
    UndoSTRID GetUndoID() const { return CanUndo() ? fGroups[fCursor - 1].fID : 0; }
    UndoSTRID GetRedoID() const { return CanRedo() ? fGroups[fCursor].fID : 0; }
    // The group Undo would run, null when none.
    const VUndoCmdContainer* GetUndoGroup() const;
    // The text of the group Undo (Redo) would run (empty when none or
    // named by id).
    void GetUndoString(VString& outText) const;
    void GetRedoString(VString& outText) const;
    bool IsAtSavedPosition() const { return fSaved == int64_t(fCursor); }

private:
    using Record = VUndoRecord;
    // A group is a range of the records: fCount from its first. Its text
    // is one of the stack's texts, each kept once however many groups show
    // it.
    struct Group {
        UndoSTRID fID;
        uint32_t fText;
        uint32_t fFirst;
        uint32_t fCount;
    };
    void _Open(UndoSTRID inID, const VString& inText);
    // The first record of the group at inGroup (past the last group: the
    // end of the records).
    size_t _First(size_t inGroup) const { return inGroup < fGroups.size() ? fGroups[inGroup].fFirst : fRecords.size(); }
    // Undoes one change: a step or a record that reverses itself stays as
    // it is, any other record is replaced by the one it gives back. False
    // when it gives none (the record is then empty).
    static bool _Run(Record& ioRecord);
    // Runs the records of inGroup in place, from the last to the first
    // (inBackward, an undo) or from the first (a redo): each becomes the
    // record that reverses it. False when one gave none; every record runs
    // all the same.
    bool _RunGroup(const Group& inGroup, bool inBackward);
    // Deletes the records in [inFirst, inLast), from the last when
    // inBackward, each told first whether it dies from the redo side; the
    // places stay, empty.
    void _Delete(size_t inFirst, size_t inLast, bool inBackward, bool inFromRedo);

    // Every group in the order of the history: the undo groups, the oldest
    // first, then from fCursor the redo groups, the next to redo first. An
    // undo moves the cursor back over the group it runs, a redo forth; the
    // records stay where they are, each replaced by its reverse. The
    // records of an undo group are in the order they were added (it runs
    // from its last), those of a redo group in the order they run (from
    // its first): a group that crosses the cursor keeps its order.
    // Blocks of a few records each (not one block that grows): a long
    // history neither copies its records as it grows nor takes fresh
    // memory of its own, since each block comes from the blocks freed
    // before it.
    std::deque<Group> fGroups;
    std::deque<Record> fRecords;
    size_t fCursor = 0;
    std::vector<VString> fTexts;
    // What GetUndoGroup shows.
    mutable VUndoCmdContainer fShown;
    // The top undo group is the one AddCmd fills.
    bool fOpenTop = false;
    // Set while the records of a group run: a record that calls back into
    // the stack then (to open or fill a group, undo, redo, or drop groups)
    // is refused, since its own group and those around it are in use.
    bool fRunning = false;
    // How many undo groups the saved state had; -1 when it cannot be
    // reached any more.
    int64_t fSaved = -1;
};

}   // namespace ovak

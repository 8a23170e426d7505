// The undo stack of a form document: groups of records, their redo groups
// and the position of the last save. The history keeps its records in one
// list and its groups as ranges of it, undo and redo groups on either side
// of a cursor, so that a step takes no block of its own, nor one for its
// list of records, and an undo or a redo moves nothing; a change of an
// object's geometry is held in the list by value, without a record of its
// own.
#include "formeditor/shared/detail/VUndoLayout.h"

#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJSONLayoutProp.h"

namespace ovak {

VUndoLayout::~VUndoLayout() { Reset(); }

void VUndoLayout::_Delete(size_t inFirst, size_t inLast, bool inBackward, bool inFromRedo)
{
    for (size_t n = inFirst; n < inLast; ++n) {
        Record& record = fRecords[inBackward ? inLast - 1 - (n - inFirst) : n];
        if (VUndoCmd* command = record.GetCommand()) {
            command->fDestroyedFromRedo = inFromRedo;
            record.Clear();
        }
    }
}

void VUndoLayout::_Open(UndoSTRID inID, const VString& inText)
{
    if (fRunning)
        return;
    // Nearly always there is nothing to drop (no redo group, no save past
    // the cursor), and ClearRedo would do nothing.
    if (CanRedo() || fSaved > int64_t(fCursor))
        ClearRedo();
    if (fCursor == 0)
        fTexts.clear();
    // Steps of one property in a row show one text: it is kept once (the
    // same text shared by the caller is known without comparing units).
    const bool same =
        !fTexts.empty() &&
        ((fTexts.back().GetCPointer() == inText.GetCPointer() && fTexts.back().GetLength() == inText.GetLength()) ||
         formeditor::SameKeyText(fTexts.back(), inText));
    if (!same)
        fTexts.push_back(inText);
    fGroups.push_back(Group{inID, uint32_t(fTexts.size() - 1), uint32_t(fRecords.size()), 0});
    fCursor = fGroups.size();
    fOpenTop = true;
}

void VUndoLayout::StartCmd(UndoSTRID inID) { _Open(inID, VString()); }

void VUndoLayout::StartCmd(const VString& inText) { _Open(-1, inText); }

void VUndoLayout::StartCmd(UndoSTRID inID, const VString& inText) { _Open(inID, inText); }

bool VUndoLayout::AddCmd(VUndoCmd* inCommand)
{
    if (inCommand == nullptr)
        return false;
    // The open group is the last: a group opened drops the redo groups, and
    // an undo closes it.
    if (!fOpenTop || fRunning) {
        // Left with the caller, the record would leak at every call site
        // that hands over a new record.
        delete inCommand;
        return false;
    }
    fRecords.emplace_back(inCommand);
    ++fGroups.back().fCount;
    return true;
}

bool VUndoLayout::AddGeometryStep(const VUndoGeometryStep& inStep)
{
    if (!fOpenTop || fRunning || inStep.fObject == nullptr)
        return false;
    fRecords.emplace_back(inStep);
    ++fGroups.back().fCount;
    return true;
}

bool VUndoLayout::_Run(Record& ioRecord)
{
    if (ioRecord.fKind == Record::kStep) {
        VUndoGeometryStep step = ioRecord.GetGeometryStep();
        if (!step.fObject->SwapGeometryStep(step))
            return false;
        ioRecord._SetStep(step);
        return true;
    }
    VUndoCmd* command = ioRecord.GetCommand();
    if (command == nullptr)
        return false;
    if (command->RunInPlace())
        return true;
    // The record that ran is deleted once its reverse is made.
    ioRecord.ReplaceCommand(command->Run());
    return !ioRecord.IsEmpty();
}

bool VUndoLayout::_RunGroup(const Group& inGroup, bool inBackward)
{
    // Walked by iterator: a step takes one look-up of the list, however
    // many records it holds.
    const auto first = fRecords.begin() + ptrdiff_t(inGroup.fFirst);
    fRunning = true;
    bool complete = true;
    // Each record becomes its reverse where it lies: the reverse group
    // then runs the other way, so that a redo does the first change first.
    if (inGroup.fCount == 1) {
        complete = _Run(*first);
    } else if (inBackward) {
        for (auto it = first + ptrdiff_t(inGroup.fCount); it != first;)
            if (!_Run(*--it))
                complete = false;
    } else {
        const auto last = first + ptrdiff_t(inGroup.fCount);
        for (auto it = first; it != last; ++it)
            if (!_Run(*it))
                complete = false;
    }
    fRunning = false;
    return complete;
}

const VUndoCmdContainer* VUndoLayout::GetUndoGroup() const
{
    if (!CanUndo())
        return nullptr;
    const Group& top = fGroups[fCursor - 1];
    fShown.fID = top.fID;
    fShown.fText = &fTexts[top.fText];
    const auto first = fRecords.cbegin() + ptrdiff_t(top.fFirst);
    fShown.fCommands = {first, first + ptrdiff_t(top.fCount)};
    return &fShown;
}

bool VUndoLayout::Undo(bool inKeepRedo)
{
    if (!CanUndo() || fRunning)
        return false;
    fOpenTop = false;
    const size_t top = fCursor - 1;
    const Group group = fGroups[top];
    // An action that recorded nothing changed nothing: the redo groups
    // still follow from here.
    // A save made after it stays the same state, one place earlier.
    if (group.fCount == 0) {
        fGroups.erase(fGroups.begin() + ptrdiff_t(top));
        fCursor = top;
        if (fSaved > int64_t(top))
            --fSaved;
        return true;
    }
    const bool complete = _RunGroup(group, true);
    fCursor = top;
    if (complete && inKeepRedo)
        return true;
    // The state the group left cannot come back: neither can a save made
    // there or beyond. Its records go first (the reverses it gave, the
    // last made first), then the redo groups.
    _Delete(group.fFirst, group.fFirst + group.fCount, true, false);
    ClearRedo();
    return true;
}

bool VUndoLayout::Redo()
{
    if (!CanRedo() || fRunning)
        return false;
    const Group group = fGroups[fCursor];
    if (_RunGroup(group, false)) {
        ++fCursor;
        return true;
    }
    // The redone change cannot be undone: the history before it is lost.
    // The group's records go first, then the undo groups', then the redo
    // groups past it are dropped.
    _Delete(group.fFirst, group.fFirst + group.fCount, false, false);
    _Delete(0, group.fFirst, false, false);
    ++fCursor;
    ClearRedo();
    fRecords.clear();
    fGroups.clear();
    fCursor = 0;
    fOpenTop = false;
    fSaved = -1;
    return true;
}

void VUndoLayout::ClearRedo()
{
    if (fRunning)
        return;
    if (fSaved > int64_t(fCursor))
        fSaved = -1;
    if (!CanRedo())
        return;
    // From the oldest redo group (the last of the history), each from the
    // last of its records.
    const size_t first = _First(fCursor);
    for (size_t i = fRecords.size(); i-- > first;)
        if (VUndoCmd* command = fRecords[i].GetCommand())
            command->KillDeferred(true, false);
    _Delete(first, fRecords.size(), true, true);
    fRecords.resize(first);
    fGroups.resize(fCursor);
}

void VUndoLayout::Reset()
{
    if (fRunning)
        return;
    fOpenTop = false;
    _Delete(0, _First(fCursor), false, false);
    ClearRedo();
    fRecords.clear();
    fGroups.clear();
    fCursor = 0;
    fTexts.clear();
    fSaved = -1;
}

void VUndoLayout::Save() { fSaved = int64_t(fCursor); }

bool VUndoLayout::RevertToSaved()
{
    if (fSaved < 0 || fSaved > int64_t(fGroups.size()) || fRunning)
        return false;
    while (int64_t(fCursor) > fSaved)
        if (!Undo(true) || fSaved < 0)
            return false;
    while (int64_t(fCursor) < fSaved)
        if (!Redo() || fSaved < 0)
            return false;
    return true;
}

void VUndoLayout::KillDeferred(bool inKill)
{
    // The top undo group first, each undo group's records from the last
    // added; then the next redo group first, each in the order it runs.
    const size_t redo = _First(fCursor);
    for (size_t i = redo; i-- > 0;)
        if (VUndoCmd* command = fRecords[i].GetCommand())
            command->KillDeferred(inKill, true);
    for (size_t i = redo; i < fRecords.size(); ++i)
        if (VUndoCmd* command = fRecords[i].GetCommand())
            command->KillDeferred(inKill, false);
}

void VUndoLayout::GetUndoString(VString& outText) const
{
    outText = CanUndo() ? fTexts[fGroups[fCursor - 1].fText] : VString();
}

void VUndoLayout::GetRedoString(VString& outText) const
{
    outText = CanRedo() ? fTexts[fGroups[fCursor].fText] : VString();
}

}   // namespace ovak

// The undo stack of a form document: groups of records, their redo groups
// and the position of the last save. Each side keeps its records in one
// list and its groups as ranges of it, so that a step takes no block of
// its own, nor one for its list of records; a change of an object's
// geometry is held in the list by value, without a record of its own.
#include "formeditor/shared/detail/VUndoLayout.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "formeditor/VJsonLayoutObject.h"

namespace ovak {

VUndoLayout::~VUndoLayout() { Reset(); }

template <typename Records>
void VUndoLayout::_Delete(Records& ioRecords, size_t inFirst, bool inFromRedo)
{
    for (size_t i = inFirst; i < ioRecords.size(); ++i)
        if (VUndoCmd* command = ioRecords[i].GetCommand()) {
            command->fDestroyedFromRedo = inFromRedo;
            ioRecords[i].Clear();
        }
    ioRecords.resize(inFirst);
}

void VUndoLayout::_Open(UndoSTRID inID, const VString& inText)
{
    ClearRedo();
    if (fUndo.fGroups.empty())
        fTexts.clear();
    // Steps of one property in a row show one text: it is kept once (the
    // same text shared by the caller is known without comparing units).
    const bool same =
        !fTexts.empty() &&
        ((fTexts.back().GetCPointer() == inText.GetCPointer() && fTexts.back().GetLength() == inText.GetLength()) ||
         fTexts.back().EqualToStringRaw(inText));
    if (!same)
        fTexts.push_back(inText);
    fUndo.fGroups.push_back(Group{inID, uint32_t(fTexts.size() - 1), uint32_t(fUndo.fRecords.size())});
    fOpenTop = true;
}

void VUndoLayout::StartCmd(UndoSTRID inID) { _Open(inID, VString()); }

void VUndoLayout::StartCmd(const VString& inText) { _Open(-1, inText); }

void VUndoLayout::StartCmd(UndoSTRID inID, const VString& inText) { _Open(inID, inText); }

bool VUndoLayout::AddCmd(VUndoCmd* inCommand)
{
    if (inCommand == nullptr)
        return false;
    if (!fOpenTop) {
        // Left with the caller, the record would leak at every call site
        // that hands over a new record.
        delete inCommand;
        return false;
    }
    fUndo.fRecords.emplace_back(inCommand);
    return true;
}

bool VUndoLayout::AddGeometryStep(const VUndoGeometryStep& inStep)
{
    if (!fOpenTop || inStep.fObject == nullptr)
        return false;
    fUndo.fRecords.emplace_back(inStep);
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

const VUndoCmdContainer* VUndoLayout::GetUndoGroup() const
{
    if (fUndo.fGroups.empty())
        return nullptr;
    const Group& top = fUndo.fGroups.back();
    fShown.fID = top.fID;
    fShown.fText = &fTexts[top.fText];
    fShown.fCommands = {fUndo.fRecords.cbegin() + ptrdiff_t(top.fFirst), fUndo.fRecords.cend()};
    return &fShown;
}

bool VUndoLayout::_RunTop(Side& ioFrom, Side& ioTo, bool inKeep)
{
    // The records leave their side before they run: a record that opens a
    // step of its own, or drops the redo steps, cannot reach them.
    const Group group = ioFrom.fGroups.back();
    // A group of one change (nearly every property change) moves to the
    // other side as it is, or as the record it gives back, without the list
    // of the running records.
    if (group.fFirst + 1 == ioFrom.fRecords.size()) {
        Record record = std::move(ioFrom.fRecords.back());
        ioFrom.fRecords.pop_back();
        ioFrom.fGroups.pop_back();
        if (!_Run(record) || !inKeep)
            return false;
        ioTo.fGroups.push_back(Group{group.fID, group.fText, uint32_t(ioTo.fRecords.size())});
        ioTo.fRecords.push_back(std::move(record));
        return true;
    }
    std::vector<Record> running = std::move(fRunning);
    running.clear();
    std::move(ioFrom.fRecords.begin() + ptrdiff_t(group.fFirst), ioFrom.fRecords.end(), std::back_inserter(running));
    ioFrom.fRecords.resize(group.fFirst);
    ioFrom.fGroups.pop_back();
    // The group becomes its own reverse: same id and text, each record
    // replaced by the record it gives back, so that an undo or a redo makes
    // no new group. The reverses are kept in the order of the runs: the
    // reverse group runs from its last, so it redoes the first change first.
    bool complete = true;
    for (auto it = running.rbegin(); it != running.rend(); ++it)
        if (!_Run(*it))
            complete = false;
    std::reverse(running.begin(), running.end());
    const bool kept = inKeep && complete;
    if (kept) {
        // The records that gave none leave no place.
        ioTo.fGroups.push_back(Group{group.fID, group.fText, uint32_t(ioTo.fRecords.size())});
        for (Record& record : running)
            if (!record.IsEmpty())
                ioTo.fRecords.push_back(std::move(record));
        if (ioTo.CountTop() == 0)
            ioTo.fGroups.pop_back();
    }
    _Delete(running, 0, false);
    fRunning = std::move(running);
    return kept;
}

bool VUndoLayout::Undo(bool inKeepRedo)
{
    if (fUndo.fGroups.empty())
        return false;
    fOpenTop = false;
    // An action that recorded nothing changed nothing: the redo groups
    // still follow from here.
    if (fUndo.CountTop() == 0) {
        fUndo.fGroups.pop_back();
        return true;
    }
    const size_t before = fRedo.fGroups.size();
    if (_RunTop(fUndo, fRedo, inKeepRedo) && fRedo.fGroups.size() > before)
        return true;
    // The state the group left cannot come back: neither can a save made
    // there or beyond.
    if (fSaved > int64_t(fUndo.fGroups.size()))
        fSaved = -1;
    ClearRedo();
    return true;
}

bool VUndoLayout::Redo()
{
    if (fRedo.fGroups.empty())
        return false;
    const size_t before = fUndo.fGroups.size();
    if (_RunTop(fRedo, fUndo, true) && fUndo.fGroups.size() > before)
        return true;
    // The redone change cannot be undone: the history before it is lost.
    _Delete(fUndo.fRecords, 0, false);
    fUndo.fGroups.clear();
    fOpenTop = false;
    ClearRedo();
    fSaved = -1;
    return true;
}

void VUndoLayout::ClearRedo()
{
    if (fSaved > int64_t(fUndo.fGroups.size()))
        fSaved = -1;
    if (fRedo.fGroups.empty())
        return;
    for (Record& record : fRedo.fRecords)
        if (VUndoCmd* command = record.GetCommand())
            command->KillDeferred(true, false);
    _Delete(fRedo.fRecords, 0, true);
    fRedo.fGroups.clear();
}

void VUndoLayout::Reset()
{
    fOpenTop = false;
    _Delete(fUndo.fRecords, 0, false);
    fUndo.fGroups.clear();
    ClearRedo();
    fTexts.clear();
    fSaved = -1;
}

void VUndoLayout::Save() { fSaved = int64_t(fUndo.fGroups.size()); }

bool VUndoLayout::RevertToSaved()
{
    if (fSaved < 0 || fSaved > int64_t(fUndo.fGroups.size() + fRedo.fGroups.size()))
        return false;
    while (int64_t(fUndo.fGroups.size()) > fSaved)
        if (!Undo(true) || fSaved < 0)
            return false;
    while (int64_t(fUndo.fGroups.size()) < fSaved)
        if (!Redo() || fSaved < 0)
            return false;
    return true;
}

void VUndoLayout::KillDeferred(bool inKill)
{
    // The top group first, each group's records from the last added.
    for (auto it = fUndo.fRecords.rbegin(); it != fUndo.fRecords.rend(); ++it)
        if (VUndoCmd* command = it->GetCommand())
            command->KillDeferred(inKill, true);
    for (auto it = fRedo.fRecords.rbegin(); it != fRedo.fRecords.rend(); ++it)
        if (VUndoCmd* command = it->GetCommand())
            command->KillDeferred(inKill, false);
}

void VUndoLayout::GetUndoString(VString& outText) const
{
    outText = fUndo.fGroups.empty() ? VString() : fTexts[fUndo.fGroups.back().fText];
}

void VUndoLayout::GetRedoString(VString& outText) const
{
    outText = fRedo.fGroups.empty() ? VString() : fTexts[fRedo.fGroups.back().fText];
}

}   // namespace ovak

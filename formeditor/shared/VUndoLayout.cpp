// The undo stack of a form document: groups of records, their redo groups
// and the position of the last save.
#include "formeditor/shared/detail/VUndoLayout.h"

#include <algorithm>

namespace ovak {

VUndoCmdContainer::~VUndoCmdContainer()
{
    for (std::unique_ptr<VUndoCmd>& command : fCommands) {
        command->fDestroyedFromRedo = fDeletedFromRedo;
        command.reset();
    }
}

VUndoLayout::~VUndoLayout() { Reset(); }

void VUndoLayout::_Open(Group inGroup)
{
    ClearRedo();
    fUndo.push_back(std::move(inGroup));
    fOpen = fUndo.back().get();
}

void VUndoLayout::StartCmd(UndoSTRID inID) { _Open(std::make_unique<VUndoCmdContainer>(inID, VString())); }

void VUndoLayout::StartCmd(const VString& inText) { _Open(std::make_unique<VUndoCmdContainer>(-1, inText)); }

void VUndoLayout::StartCmd(UndoSTRID inID, const VString& inText)
{
    _Open(std::make_unique<VUndoCmdContainer>(inID, inText));
}

bool VUndoLayout::AddCmd(VUndoCmd* inCommand)
{
    if (inCommand == nullptr)
        return false;
    if (fOpen == nullptr) {
        // Left with the caller, the record would leak at every call site
        // that hands over a new record.
        delete inCommand;
        return false;
    }
    fOpen->fCommands.emplace_back(inCommand);
    return true;
}

VUndoLayout::Group VUndoLayout::RunGroup(Group ioGroup, bool& outComplete)
{
    // The group becomes its own reverse: same id and text, each record
    // replaced by the record it gives back, so that an undo or a redo makes
    // no new group. The reverses are kept in the order of the runs: the
    // reverse group runs from its last, so it redoes the first change first.
    std::vector<std::unique_ptr<VUndoCmd>>& commands = ioGroup->fCommands;
    outComplete = true;
    size_t given = 0;
    for (auto it = commands.rbegin(); it != commands.rend(); ++it) {
        if ((*it)->RunInPlace()) {
            ++given;   // its own reverse, where it lies
            continue;
        }
        std::unique_ptr<VUndoCmd> back((*it)->Run());
        it->reset();
        if (back == nullptr)
            outComplete = false;
        else {
            *it = std::move(back);
            ++given;
        }
    }
    // Each reverse lies where its record was: turned round, they are in
    // the order of the runs; the records that gave none leave no place.
    std::reverse(commands.begin(), commands.end());
    if (given != commands.size())
        commands.erase(std::remove(commands.begin(), commands.end(), nullptr), commands.end());
    ioGroup->SetDeletedFromRedo(false);
    return ioGroup;
}

bool VUndoLayout::Undo(bool inKeepRedo)
{
    if (fUndo.empty())
        return false;
    Group group = std::move(fUndo.back());
    fUndo.pop_back();
    if (fOpen == group.get())
        fOpen = nullptr;
    // An action that recorded nothing changed nothing: the redo groups
    // still follow from here.
    if (group->fCommands.empty())
        return true;
    bool complete = false;
    Group reverse = RunGroup(std::move(group), complete);
    if (inKeepRedo && complete && !reverse->fCommands.empty()) {
        fRedo.push_back(std::move(reverse));
        return true;
    }
    // The state the group left cannot come back: neither can a save made
    // there or beyond.
    if (fSaved > int64_t(fUndo.size()))
        fSaved = -1;
    ClearRedo();
    return true;
}

bool VUndoLayout::Redo()
{
    if (fRedo.empty())
        return false;
    Group group = std::move(fRedo.back());
    fRedo.pop_back();
    bool complete = false;
    Group reverse = RunGroup(std::move(group), complete);
    if (complete && !reverse->fCommands.empty()) {
        fUndo.push_back(std::move(reverse));
        return true;
    }
    // The redone change cannot be undone: the history before it is lost.
    fUndo.clear();
    fOpen = nullptr;
    ClearRedo();
    fSaved = -1;
    return true;
}

void VUndoLayout::ClearRedo()
{
    if (fSaved > int64_t(fUndo.size()))
        fSaved = -1;
    for (Group& group : fRedo)
        for (std::unique_ptr<VUndoCmd>& command : group->fCommands)
            command->KillDeferred(true, false);
    for (Group& group : fRedo)
        group->SetDeletedFromRedo(true);
    fRedo.clear();
}

void VUndoLayout::Reset()
{
    fOpen = nullptr;
    fUndo.clear();
    ClearRedo();
    fSaved = -1;
}

void VUndoLayout::Save() { fSaved = int64_t(fUndo.size()); }

bool VUndoLayout::RevertToSaved()
{
    if (fSaved < 0 || fSaved > int64_t(fUndo.size() + fRedo.size()))
        return false;
    while (int64_t(fUndo.size()) > fSaved)
        if (!Undo(true) || fSaved < 0)
            return false;
    while (int64_t(fUndo.size()) < fSaved)
        if (!Redo() || fSaved < 0)
            return false;
    return true;
}

void VUndoLayout::KillDeferred(bool inKill)
{
    for (auto it = fUndo.rbegin(); it != fUndo.rend(); ++it)
        for (auto command = (*it)->fCommands.rbegin(); command != (*it)->fCommands.rend(); ++command)
            (*command)->KillDeferred(inKill, true);
    for (auto it = fRedo.rbegin(); it != fRedo.rend(); ++it)
        for (auto command = (*it)->fCommands.rbegin(); command != (*it)->fCommands.rend(); ++command)
            (*command)->KillDeferred(inKill, false);
}

void VUndoLayout::GetUndoString(VString& outText) const
{
    outText = fUndo.empty() ? VString() : fUndo.back()->GetText();
}

void VUndoLayout::GetRedoString(VString& outText) const
{
    outText = fRedo.empty() ? VString() : fRedo.back()->GetText();
}

}   // namespace ovak

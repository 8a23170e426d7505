// The undo stack of a form document: steps of records, their redo steps
// and the position of the last save.
#include "formeditor/shared/VUndoLayout.h"

namespace ovak {

VUndoLayout::~VUndoLayout() = default;

void VUndoLayout::StartCmd(UndoSTRID inID)
{
    ResetRedo();
    fUndo.emplace_back();
    fUndo.back().fID = inID;
}

void VUndoLayout::AddCmd(VUndoCmd* inCommand)
{
    if (inCommand == nullptr)
        return;
    if (fUndo.empty())
        StartCmd(0);
    fUndo.back().fCommands.emplace_back(inCommand);
}

VUndoLayout::Step VUndoLayout::RunStep(Step& ioStep, bool& outComplete)
{
    Step reverse;
    reverse.fID = ioStep.fID;
    outComplete = true;
    for (auto it = ioStep.fCommands.rbegin(); it != ioStep.fCommands.rend(); ++it) {
        VUndoCmd* back = (*it)->Run();
        if (back == nullptr)
            outComplete = false;
        else
            reverse.fCommands.emplace_back(back);
    }
    return reverse;
}

bool VUndoLayout::Undo(bool inRedoable)
{
    if (fUndo.empty())
        return false;
    Step step = std::move(fUndo.back());
    fUndo.pop_back();
    bool complete = false;
    Step reverse = RunStep(step, complete);
    if (inRedoable && complete) {
        fRedo.push_back(std::move(reverse));
        return true;
    }
    // The state the step left cannot come back: neither can a save made
    // there or beyond.
    if (fSaved > int64_t(fUndo.size()))
        fSaved = -1;
    fRedo.clear();
    return true;
}

bool VUndoLayout::Redo()
{
    if (fRedo.empty())
        return false;
    Step step = std::move(fRedo.back());
    fRedo.pop_back();
    bool complete = false;
    Step reverse = RunStep(step, complete);
    if (complete) {
        fUndo.push_back(std::move(reverse));
        return true;
    }
    // The redone change cannot be undone: the history before it is lost.
    fUndo.clear();
    fRedo.clear();
    fSaved = -1;
    return true;
}

void VUndoLayout::ResetRedo()
{
    if (fSaved > int64_t(fUndo.size()))
        fSaved = -1;
    fRedo.clear();
}

void VUndoLayout::Reset()
{
    fUndo.clear();
    fRedo.clear();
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
    for (std::vector<Step>* steps : {&fUndo, &fRedo})
        for (Step& step : *steps)
            for (std::unique_ptr<VUndoCmd>& command : step.fCommands)
                command->KillDeferred(inKill);
}

}   // namespace ovak

// VUndoLayout: the undo stack of a form document in the editor. A step
// groups the records of one user action; undoing a step runs its records
// from the last to the first and keeps the records they give back as the
// step that redoes it. The stack remembers the step that was current when
// the document was saved, so that a revert can walk back (or forth) to it.
// VUndoCmd: one undoable change.
// Thread rule: the task of the form editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovak {

class VUndoCmd {
public:
    virtual ~VUndoCmd() = default;
    // Undoes the change; the record of the reverse change (owned by the
    // caller), or null when the change cannot be redone.
    virtual VUndoCmd* Run() = 0;
    // Work the record put off (a file to delete when the record dies, an
    // editor to close) is cancelled (true) or may go ahead (false).
    virtual void KillDeferred(bool inKill) { (void)inKill; }
};

class VUndoLayout {
public:
    // The text id a step is shown with in the Edit menu.
    using UndoSTRID = int32_t;

    VUndoLayout() = default;
    VUndoLayout(const VUndoLayout&) = delete;
    VUndoLayout& operator=(const VUndoLayout&) = delete;
    ~VUndoLayout();

    // Opens a new step; the redo steps are dropped (a new change starts a
    // new branch).
    void StartCmd(UndoSTRID inID);
    // Adds a record (owned from now on) to the open step, opening one of
    // id 0 when there is none. A null record is ignored.
    void AddCmd(VUndoCmd* inCommand);

    // Undoes the last step. With inRedoable the records it gives back
    // become a redo step; a step of which one record gives none back is not
    // redoable. False when there is nothing to undo.
    bool Undo(bool inRedoable = true);
    // Redoes the last undone step; its reverse records become an undo
    // step again. False when there is nothing to redo.
    bool Redo();
    void ResetRedo();
    // Forgets every step, undo and redo; no saved position remains.
    void Reset();
    // The current position is the saved state of the document.
    void Save();
    // Undoes or redoes steps until the saved position is reached; false
    // when it cannot be reached (it was dropped) or a step failed.
    bool RevertToSaved();
    // Tells every record of every step that its deferred work is cancelled
    // (or not).
    void KillDeferred(bool inKill);

    bool CanUndo() const { return !fUndo.empty(); }
    bool CanRedo() const { return !fRedo.empty(); }
    size_t CountUndoSteps() const { return fUndo.size(); }
    size_t CountRedoSteps() const { return fRedo.size(); }
    // The id of the step Undo would undo (0 when none).
    UndoSTRID GetUndoID() const { return fUndo.empty() ? 0 : fUndo.back().fID; }
    UndoSTRID GetRedoID() const { return fRedo.empty() ? 0 : fRedo.back().fID; }
    bool IsAtSavedPosition() const { return fSaved == int64_t(fUndo.size()); }

private:
    struct Step {
        UndoSTRID fID = 0;
        std::vector<std::unique_ptr<VUndoCmd>> fCommands;
    };
    // Runs the step's records from the last to the first; the reverse
    // step, or false in outComplete when a record gave none back.
    static Step RunStep(Step& ioStep, bool& outComplete);

    std::vector<Step> fUndo;
    std::vector<Step> fRedo;
    // How many undo steps the saved state had; -1 when it cannot be reached
    // any more.
    int64_t fSaved = -1;
};

}   // namespace ovak

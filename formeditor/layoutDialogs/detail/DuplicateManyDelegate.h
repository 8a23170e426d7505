// DuplicateManyDelegate: the dialog ("DuplicateMany") that asks how many
// columns and rows of copies to make, how far apart, and whether and in
// which order to number their variables. The grid settings are kept for
// the next use as long as the application runs.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <functional>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VProgressIndicator;

class DuplicateManyDelegate : public I8ZDialogDelegate {
public:
    // Columns and rows (the original counts as the first of each), their
    // distances in form units, and the numbering: 0 none, 1 row by row,
    // 2 column by column.
    static int16_t sHCopies, sVCopies, sHOffset, sVOffset, sNumMode;

    // Runs the dialog; numbering is offered when the form has variables.
    // True when it was accepted (the settings then hold the answer).
    static bool Show(bool inHasVariables);

    // Before making inCopies copies in inCells cells: above a hundred the
    // user is asked to go on, and a progress is started (of inMaker when
    // given, the standard one otherwise), stoppable. False when the user
    // declined; outProgress is null when no progress is needed.
    using ProgressMaker = VProgressIndicator* (*)();
    static bool ConfirmMany(int64_t inCopies, int64_t inCells, ProgressMaker inMaker,
                            VRefPtr<VProgressIndicator>& outProgress);

    // Walks the cells of the grid the settings hold, column by column when
    // numbering goes so (mode 2), else row by row, calling inMakeCell with
    // the column, the row (from 1) and whether columns go first. With a
    // progress each cell counts and other tasks get their turn every tick;
    // false when the progress was stopped, or without one when a cell
    // could not be made. ioLastYield carries the last turn's time across
    // walks.
    using CellMaker = std::function<bool(int16_t inColumn, int16_t inRow, bool inColumnOrder)>;
    static bool WalkCells(VProgressIndicator* inProgress, int64_t& ioLastYield, const CellMaker& inMakeCell);

    explicit DuplicateManyDelegate(bool inHasVariables);
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

private:
    void EnableOK(V8ZDialog* inDialog) const;

    int16_t fOrder;
    bool fNumbering;
    bool fHasVariables;
};

}   // namespace ovak

// DuplicateManyDelegate: the dialog ("DuplicateMany") that asks how many
// columns and rows of copies to make, how far apart, and whether and in
// which order to number their variables. The grid settings are kept for
// the next use as long as the application runs.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "toolbox/VRefPtr.h"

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

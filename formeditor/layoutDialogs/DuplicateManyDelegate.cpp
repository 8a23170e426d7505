// The duplicate-many dialog: its numbers, the numbering controls offered
// only when the form has variables, and OK enabled for a grid of at least
// two cells.
#include "formeditor/layoutDialogs/detail/DuplicateManyDelegate.h"

#include <algorithm>
#include <string>

#include "opening/dialogs/VStandardDialogs.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Asks for a grid of copies, has large numbers confirmed and walks the grid cell by cell. Show
// runs the dialog, whose accepted answer goes into the static settings; WalkCells reads the counts
// and the order from there, so the settings must be in place before it is called. While the dialog
// is open, the numbering choice lives in the delegate's own fields, and the counts and distances
// in the controls. ConfirmMany can supply a progress of the kind WalkCells advances.
const VString kDmHCopies("HCopies"), kDmVCopies("VCopies"), kDmHOffset("HOffset"), kDmVOffset("VOffset"),
    kDmNumbering("chkNum"), kDmRows("N1"), kDmColumns("N2"), kDmOK("bOK");

// Up to this many copies are made without asking.
constexpr int64_t kDmAskAbove = 100;
// The action whose title the standard progress shows.
constexpr int32_t kDmProgressAction = 26;
// A tick, in milliseconds.
constexpr int64_t kDmYieldEveryMs = 16;

// A number of the dialog within the 16 bits the settings keep.
int16_t dmny_Number(V8ZDialog* inDialog, const VString& inName)
{
    // Values beyond the range stop at its ends instead of wrapping: 40000 becomes 32767.
    return int16_t(std::clamp<int32_t>(inDialog->GetLong(inName), -32768, 32767));
}

}   // namespace

int16_t DuplicateManyDelegate::sHCopies = 1, DuplicateManyDelegate::sVCopies = 1, DuplicateManyDelegate::sHOffset = 50,
        DuplicateManyDelegate::sVOffset = 50, DuplicateManyDelegate::sNumMode = 1;

bool DuplicateManyDelegate::Show(bool inHasVariables)
{
    DuplicateManyDelegate delegate(inHasVariables);
    return V8ZDialog::RunModal(VString("DuplicateMany"), &delegate) == V8ZDialog::kModal_Validated;
}

bool DuplicateManyDelegate::ConfirmMany(int64_t inCopies, int64_t inCells, ProgressMaker inMaker,
                                        VRefPtr<VProgressIndicator>& outProgress)
{
    outProgress = nullptr;
    // 100 copies go ahead at once with no progress; 101 bring up the question.
    if (inCopies <= kDmAskAbove)
        return true;
    VString question;
    gs(question, 679, 4);
    VString cells(std::to_string(inCells).c_str());
    // The first '$' of the question is replaced by the number of cells; a text without one is
    // shown as it is.
    const VIndex dollar = question.FindUniChar('$');
    if (dollar > 0)
        question.Replace(cells, dollar, 1);
    if (!daccord(nullptr, question, VString()))
        return false;
    // The reference that comes with the new progress is taken over here, so the caller's VRefPtr
    // is what keeps it alive.
    outProgress =
        AdoptRef(inMaker != nullptr
                     ? inMaker()
                     : static_cast<VProgressIndicator*>(V8ZProgressIndicator::CreateStdProgress(kDmProgressAction, 0)));
    if (outProgress) {
        VString title;
        gs(title, 679, 5);
        outProgress->BeginSession(inCopies, title, true);
    }
    return true;
}

bool DuplicateManyDelegate::WalkCells(VProgressIndicator* inProgress, int64_t& ioLastYield, const CellMaker& inMakeCell)
{
    // True means go on; false ends the whole walk, not just the current row or column.
    const auto cell = [&](int16_t inColumn, int16_t inRow, bool inColumnOrder) {
        const bool made = inMakeCell(inColumn, inRow, inColumnOrder);
        if (inProgress == nullptr)
            return made;
        const bool goOn = inProgress->Increment(1);
        // Other tasks (the progress window among them) get their turn
        // every tick, not at every copy.
        if (VProgressIndicator::NowMs() - ioLastYield >= kDmYieldEveryMs) {
            VTaskMgr::Yield();
            // Read again after the yield, so the time other tasks took does not count towards the
            // next tick. The caller holds the value, which lets the timing carry on from one walk
            // to the next.
            ioLastYield = VProgressIndicator::NowMs();
        }
        return goOn;
    };
    // Two columns and three rows give (1,1), (1,2), (1,3), (2,1) and so on here; the other branch,
    // also used without numbering, gives (1,1), (2,1), (1,2). The cell of the original, (1,1), is
    // passed to inMakeCell as well.
    if (sNumMode == 2) {
        for (int16_t c = 1; c <= sHCopies; ++c)
            for (int16_t r = 1; r <= sVCopies; ++r)
                if (!cell(c, r, true))
                    return false;
    } else {
        for (int16_t r = 1; r <= sVCopies; ++r)
            for (int16_t c = 1; c <= sHCopies; ++c)
                if (!cell(c, r, false))
                    return false;
    }
    return true;
}

DuplicateManyDelegate::DuplicateManyDelegate(bool inHasVariables)
    : fOrder(sNumMode), fNumbering(sNumMode != 0 && inHasVariables), fHasVariables(inHasVariables)
{}

void DuplicateManyDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    // The grid comes from the last accepted answer; the numbering controls get neutral values that
    // DoDialogWillShow replaces when the form has variables.
    inDialog->SetLong(kDmHCopies, sHCopies);
    inDialog->SetLong(kDmVCopies, sVCopies);
    inDialog->SetLong(kDmHOffset, sHOffset);
    inDialog->SetLong(kDmVOffset, sVOffset);
    inDialog->SetLong(kDmNumbering, 0);
    inDialog->SetLong(kDmRows, 1);
    inDialog->SetLong(kDmColumns, 0);
}

void DuplicateManyDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    if (fHasVariables) {
        inDialog->SetLong(kDmNumbering, fOrder != 0 ? 1 : 0);
        // Order 2 checks the column button; 0 and 1 both check the row button, which is disabled
        // along with the other for 0.
        inDialog->SetLong(kDmRows, fOrder == 2 ? 0 : 1);
        inDialog->SetLong(kDmColumns, fOrder == 2 ? 1 : 0);
        inDialog->SetEnabled(kDmRows, false, fOrder != 0);
        inDialog->SetEnabled(kDmColumns, false, fOrder != 0);
    } else {
        inDialog->SetEnabled(kDmNumbering, false, false);
        inDialog->SetEnabled(kDmRows, false, false);
        inDialog->SetEnabled(kDmColumns, false, false);
    }
    EnableOK(inDialog);
}

void DuplicateManyDelegate::EnableOK(V8ZDialog* inDialog) const
{
    // Counts of 1 and 1 add up to 2, the original alone, and keep OK disabled; 2 and 1 add up to
    // 3. The sum is made in int, so two large counts do not overflow.
    inDialog->SetEnabled(kDmOK, false, dmny_Number(inDialog, kDmHCopies) + dmny_Number(inDialog, kDmVCopies) > 2);
}

void DuplicateManyDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    if (inActionName.EqualToString(kDmNumbering, true)) {
        fNumbering = inDialog->GetLong(kDmNumbering) == 1;
        inDialog->SetEnabled(kDmRows, false, fNumbering);
        inDialog->SetEnabled(kDmColumns, false, fNumbering);
    } else if (inActionName.GetLength() == 2 && inActionName[0] == 'N' && inActionName[1] >= '0' &&
               inActionName[1] <= '9') {
        // The digit of the button's name is the order itself: "N1" is row by row, "N2" column by
        // column.
        fOrder = int16_t(inActionName[1] - '0');
    } else if (inActionName.EqualToString(kDmHCopies, true) || inActionName.EqualToString(kDmVCopies, true)) {
        EnableOK(inDialog);
    } else if (inActionName.EqualToString(VString("bok"), false)) {
        // The settings are written only on OK, so cancelling keeps the former ones, and before
        // Validate, so they are complete once Show returns true.
        sHCopies = dmny_Number(inDialog, kDmHCopies);
        sVCopies = dmny_Number(inDialog, kDmVCopies);
        sHOffset = dmny_Number(inDialog, kDmHOffset);
        sVOffset = dmny_Number(inDialog, kDmVOffset);
        // A form without variables leaves the numbering choice of earlier uses alone.
        if (fHasVariables)
            sNumMode = fNumbering ? fOrder : int16_t(0);
        inDialog->Validate();
    }
}

}   // namespace ovak

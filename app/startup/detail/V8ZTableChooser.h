// The table chooser of the Application mode: a palette ("TABLES_LIST") with
// the database's tables and, for the chosen table, its input and output
// forms. Its form reads the current table from "C_CurrentTable" and calls
// five methods that the delegate answers natively: "C_SET_TABLE"(table),
// "C_SET_INPUT"/"C_SET_OUTPUT"(table; form name) and
// "C_GET_INPUT"/"C_GET_OUTPUT"(table; ->text array).
// Thread rule: process 1, while the Application mode runs.
#pragma once

#include <cstdint>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VString.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

// Shows the palette beside the Application-mode window for the table.
void ShowTableChooser(int16_t inTable);
// Closes the palette (at the end of the Application mode).
void CloseTableChooser();
// Shows the current table in the palette, when it is open.
void UpdateTableChooser();
// The palette's share of the Application mode's idle pass: its timers, and
// what the user did in it.
void IdleTableChooser();

class VTableChooserDelegate : public I8ZDialogDelegate {
public:
    static VTableChooserDelegate* sInstance;

    // Brings the palette to the front, creating it on first use.
    static void Show(int16_t inTable);
    void Update(int16_t inTable);
    V8ZDialog* GetDialog() const { return fDialog; }

    // The names of the table's input (or output) forms, sorted, without
    // duplicates, the current one among them; outCurrent its position from
    // 1 (0 when not among them).
    static void GetFormNames(int16_t inTable, bool inOutput, std::vector<VString>& outNames, int32_t& outCurrent);
    // Makes the form the table's current and default input (or output)
    // form, then shows the table.
    static void SetForm(int16_t inTable, const VString& inName, bool inOutput);

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoDialogDelegateTimer(V8ZDialog* inDialog) override;
    // The user's choice in one of the palette's lists.
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoObjectSelectionChanged(V8ZDialog* inDialog, VFormObject* inObject) override;

private:
    VTableChooserDelegate() = default;
    static void _CreateAndShow(int16_t inTable);
    static void _UpdateUserModeContext(int16_t inTable, bool inReloadInput, bool inRelayout);
    static void _RegisterPatches(V8ZDialog* inDialog, bool inRegister);
    static void _PatchSetTable(runtime8zLink* ioLink);
    static void _PatchSetInput(runtime8zLink* ioLink);
    static void _PatchSetOutput(runtime8zLink* ioLink);
    static void _PatchGetInput(runtime8zLink* ioLink);
    static void _PatchGetOutput(runtime8zLink* ioLink);
    static void _SetForm(runtime8zLink* ioLink, bool inOutput);
    static void _GetForms(runtime8zLink* ioLink, bool inOutput);
    void _FollowUser(V8ZDialog* inDialog);

    V8ZDialog* fDialog = nullptr;   // held by its window
    int32_t fStructureStamp = 0;
    bool fPatched = false;
};

}   // namespace ovak

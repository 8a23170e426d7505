// The data entry of records: a table's selection shown in its output form
// as a list (`saisierec_list`, a data entry whose form has rows), and one
// record shown in the table's input form (`modif`), with the record
// navigation of its actions. `visualise` shows a selection: as a list, or
// straight in the input form when it holds one record.
// Thread rule: runs in the language process that called the command.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/detail/VFormListContext.h"

class VDBTableContext;
struct VDBQueryLine;

class saisierec_list : public saisierec_runtime {
public:
    saisierec_list(ovak::V8ZDatabase* inDatabase, ovak::VDB8ZTableProxy* inTable, VDBLanguageContext* inContext,
                   const ovak::VWindow& inWindow);
    ~saisierec_list() override;

    VFormListContext& GetList() { return fList; }
    const VFormListContext& GetList() const { return fList; }

    // The form context's answers for a form with rows.
    IListContext* GetListContext() const override { return const_cast<VFormListContext*>(&fList); }
    bool IsEditingInList() const override { return fList.GetEditedRow() >= 0; }
    ovak::VRect GetObjectViewRect(const ovak::VRect& inDesign, int32_t inRow) const override
    {
        return fList.GetObjectViewRect(inDesign, inRow);
    }
    int32_t GetMaxVerticalScroll() const override { return fList.GetMaxVerticalScroll(); }
    int32_t GetVerticalScrollStep() const override { return fList.GetRowHeight(); }
    void DrawRegion(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion) override;
    void DrawRegion(ovak::VGraphicContext* ioContext, const ovak::VRegion& inRegion) override;
    // The list's actions first ("selectAll", "clear", ...), then the data entry's.
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    // The list's actions: "selectAll" always; "clear" with a highlighted
    // record when records are deletable in the list; "deleteSubrecord" and
    // "editSubrecord" with one when records may be modified;
    // "displaySubrecord" with one; "addSubrecord" when records may be
    // modified. The data entry's own actions after them.
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioStates) override;

    // The record that a double-click or an action opens (a new one in add
    // mode), in the table's input form over the list.
    bool OpenRecordInInputForm(int32_t inRow, bool inNew);
    // Whether the records opened from the list show scroll bars.
    void SetRecordScrollBars(bool inScrollBars) { fRecordScrollBars = inScrollBars; }
    // Whether records may be modified from this list.
    void SetModifiable(bool inModifiable) { fModifiable = inModifiable; }
    bool IsModifiable() const { return fModifiable; }

protected:
    void IdleRows(uint32_t inNow) override;
    // Tab in an enterable list moves across its rows.
    void MoveFocusByKey(bool inBackward) override;
    bool HandleRowsEvent(ovak::VEvent& inEvent, const ovak::VPoint& inLocal) override;

private:
    VFormListContext fList;
    bool fModifiable = false;
    bool fRecordScrollBars = true;
    uint32_t fLastDownTicks = 0;
    int32_t fLastDownRow = -2;
};

// The input form of the table on the record at inPosition of the selection
// (-3: a new record, which the caller made current), modal in the top
// window of the process's window stack. Accepting saves a record that was
// modified (a new one becomes the selection and stays current);
// "nextRecord", "previousRecord", "firstRecord" and "lastRecord" save and
// show that record in the same form (at the ends of the selection they
// save and close); "deleteRecord" deletes the record. A failed save keeps
// the form on its record. False when cancelled, or -9909 without window.
bool modif(ovak::VDB8ZTableProxy* inTable, VDBTableContext* ioTableContext, int32_t inPosition, bool inModifiable,
           bool inScrollBars, VDBLanguageContext* inContext, ovak::V8ZDatabase* inDatabase);

// A query by example: the table's input form, in the top window of the
// process's window stack, takes example values instead of a record (its
// field objects hold criteria: an operator prefix and a text, three states
// for a Boolean field). When the user validates, each criterion must
// convert to its field's kind (the first that does not shows its alert
// and the answer is false); the criteria are then added to the lines.
// False when cancelled, or -9909 without window. The process's records
// are left alone.
bool QueryByExample(VDBLanguageContext* inContext, ovak::V8ZDatabase* inDatabase, int16_t inTable,
                    std::vector<VDBQueryLine>& ioLines, bool inWithScrollBars);

// The state of one record's loop of `modif`, passed to its steps.
struct modifLink {
    saisierec_runtime* fEntry = nullptr;
    VDBTableContext* fTable = nullptr;
    int32_t fRecordNumber = -3;   // the record shown; -3 for a new one
    bool fModifiable = false;
};
// The record shown is saved when it was modified: true when the loop may
// go on (saved, or nothing to save). A new record saved becomes the
// selection. Refused (the focused entry keeps its text, the engine or a
// method fails): false, and the form stays open on the record.
bool savepagemodif(modifLink* ioLink);
// The record at inPosition of the selection shows in the same form: false
// (the form closes) when it cannot be loaded or, for a form that modifies,
// another process holds it (after the report).
bool newpagemodif(modifLink* ioLink, int32_t inPosition);

// Tells the user why the current record of the table context cannot be
// modified, over the window: who holds it (the "messdejaoccupe2" dialog, or
// "messdejaoccupe" for a record of a server), or that it is not available
// or read-only.
void dejaoccupe(VDBTableContext* inTable, const ovak::VWindow& inWindow);

// The selection of the table in its output form (a list with the selection
// mode and the double-click action "editSubrecord" when inModify, else
// "displaySubrecord"; its records edited in their rows when
// inEnterableInList); with a one-record selection and without
// inAlwaysList, that record in the input form. True unless cancelled;
// -9909 without a window.
bool visualise(ovak::VDB8ZTableProxy* inTable, VDBLanguageContext* inContext, ovak::V8ZDatabase* inDatabase,
               bool inModify, bool inAlwaysList, bool inScrollBars, int32_t inMode, bool inEnterableInList = false);

// Installs the display of selections that Show selection and Modify
// selection hand over after checking their parameters, and the entry of
// one record that Enter new record and Modify current record hand over.
void InstallListFormCommands();

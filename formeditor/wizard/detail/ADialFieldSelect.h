// The field selection dialog, the form wizard's first page: the developer
// picks fields from a hierarchical list of the table's fields ("tFields")
// into a second list ("tGroups"), where they can be gathered into named
// groups; whenever the second list changes the dialog rebuilds the field
// groups the sample lays out. Also the two list fillers of the wizard's
// subform page: the forms of a table (wFillForms) and the samples of a
// kind (loadSamplesPopup).
// Items: a field item carries its table as object and its field number as
// custom data "X"; a table item (first list) carries its table and holds
// its fields as children; a group item (second list) carries no table,
// its text is the group's name and its children are field items.
// Thread rule: a dialog object belongs to the process that shows it; the
// trees and the group array are the caller's.
#pragma once

#include <cstdint>

#include "database/VDBFieldLists.h"
#include "formeditor/wizard/detail/ADial8Z.h"
#include "formeditor/wizard/detail/AFieldGroup.h"
#include "values/VTree.h"

namespace ovak {

class VDB8ZTableProxy;

// Selection of a list as its view shows it, or as recorded for a list no
// view shows yet.
namespace wizard {
VTreeItem* FirstSelected(VTree* inList);
void SelectOnly(VTree* inList, const VTreeItem* inItem);
void DeselectAll(VTree* inList);
// The item at a position from 1 in pre-order (children included), or null.
VTreeItem* ItemAtPosition(VTree* inList, int32_t inPosition);
int32_t CountItems(VTree* inList);
// Gives every item without a reference one of its own.
void NumberItems(VTree* inList);
// Removes the item from whatever level of the list holds it.
bool RemoveItem(VTree* inList, const VTreeItem* inItem);
// Moves an item to a position (its place after the move; -1 or beyond the
// end: the end of the top level).
bool MoveItem(VTree* inList, const VTreeItem* inItem, int32_t inPosition);
bool IsFieldItem(const VTreeItem& inItem);
bool IsGroupItem(const VTreeItem& inItem);
}   // namespace wizard

class ADialFieldSelect : public ADial8Z {
public:
    ADialFieldSelect(const char* inFormName, VDB8ZTableProxy* inTable, VTree* inAvailable, VTree* inChosen,
                     eFieldListKind inKind, AFieldGroupArray* inGroups);

    virtual bool aIsFieldGroupAllowed() const { return false; }
    // The dialog now works on another table (none allowed).
    virtual void _aFileChanged(VDB8ZTableProxy* inTable);
    // The buttons that move fields between the lists; true when one acted.
    bool xHandleFieldSelection(VTree* inAvailable, VTree* inChosen, const VString& inVariable);

    VDB8ZTableProxy* GetTable() const { return fTable; }
    eFieldListKind GetListKind() const { return fKind; }
    bool IsChanged() const { return fChanged; }

protected:
    void _aInitBefore() override;
    void _aInitAfter() override;
    int32_t _aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone) override;
    bool _aCycleHandler(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode, bool inFlag) override;

    // The field page's share of a cycle; true when the chosen fields changed.
    bool xFieldCycle(const VString& inVariable);
    // The field page's share of an event; true when it moved an item.
    bool xFieldEvent(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode);
    void xRebuildGroups();
    void xFillAvailable();
    void xEnableButtons();

    VDB8ZTableProxy* fTable;
    VTree* fAvailable;
    VTree* fChosen;
    AFieldGroupArray* fGroups;
    eFieldListKind fKind;
    bool fChanged = false;
};

// Inserts a field item (or a table item's fields) of the first list into
// the tree at the position (from 1, pre-order; 0 or beyond: the end; a
// group item's position: at the start of that group), selected when asked.
void wInsertFieldItemInTree(VTree* ioTree, VDB8ZTableProxy* inTable, const VTreeItem* inItem, int32_t inPosition,
                            bool inSelect, ADial8Z* inDialog);
// The text array of the names of the table's forms of that type or of
// type 0 (trashed ones left out), in list order, current at the form of
// the ID (1 when not listed); the number of names.
int32_t wFillForms(ADial8Z* inDialog, const VString& inVariable, VDB8ZTableProxy* inTable, int16_t inFormType,
                   int32_t inCurrentID);
// The catalogue's samples of the kind whose ID, read unsigned, is 700 or
// more, by name (a name met twice keeps its first sample), into a text
// array and outIDs; current at the default ID, else the first listed one,
// which is the answer.
int16_t loadSamplesPopup(ADial8Z* inDialog, const VString& inVariable, int16_t inKind, int16_t inDefaultID,
                         VWordArray& outIDs);

}   // namespace ovak

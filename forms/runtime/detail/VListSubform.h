// The form context of a list subform: the records of a related table, or
// the subrecords of a subtable field of the container's record, shown
// by a list form inside the rectangle of a subform object of another form
// (the container). It is a form context of its own, kept by the container
// with its other inner forms, with one list (VFormListContext) bound to
// it; it runs in the container's data entry. Its coordinates start at the
// top left corner of the object's rectangle.
// Thread rule: used by the process that shows the container form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/detail/VFormListContext.h"
#include "platform/core/VRefPtr.h"

class VFormObject_Subform_list;
namespace ovak {
class CDB8ZRecord;
class VFormInfo;
class VValueSingle;
}   // namespace ovak

class sousrec : public VFormContext_runtime {
public:
    sousrec(VFormContext_runtime* inParent, VFormObject_Subform_list* inObject, ovak::VDB8ZTableProxy* inTable);
    ~sousrec() override;

    // The list context of the object, loaded into its container; null when
    // the object names no table (or one that does not exist), its table has
    // no context in the process or is excluded from automatic relations,
    // there is no list form (inListForm, else the table's current output
    // form) or it does not load.
    static sousrec* Create(VFormContext_runtime* inParent, VFormObject_Subform_list* inObject,
                           ovak::VFormInfo* inListForm);

    VFormObject_Subform_list* GetSubformObject() const { return fObject; }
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
    // Rows are painted as the container's data entry paints its objects,
    // with the values of their records.
    void PaintObject(ovak::VGraphicContext& ioContext, VFormObject_runtime& inObject, bool inPaintFlag) override;
    ovak::VString GetEntryText(const VFormObject_runtime& inObject) const override;
    // A list subform has no footer band, and shows no subform of its own.
    void DoFormLoaded(short (&ioMarkers)[23]) override;

    // Opens the record at inRow of the list (or a new record) in the table's
    // input form: the object's detail form when it has one, else the
    // table's current input form, else its default form.
    bool OpenRecordInInputForm(int32_t inRow, bool inNew);
    // The record loaded for the input form with the subform's detail form;
    // an existing subrecord's values are kept (TakeSubRecordCopy).
    bool LoadRecordForInputForm(int32_t inRow, bool inNew, bool inEditable);

    // The values of a subrecord opened in the input form, kept while it is
    // open. Trash drops them (the form was accepted); Restore puts them back
    // into the subrecord when it is still the list's current one, then drops
    // them (the form was cancelled): a subrecord's changes live in its
    // master's record until that is saved, so unloading it undoes nothing.
    void TrashSubRecordCopy();
    void RestoreSubRecordCopy();
    bool HasSubRecordCopy() const { return fCopiedRecord != nullptr; }

private:
    void UpdateTableContextInputForm();
    void TakeSubRecordCopy();

    VFormObject_Subform_list* fObject;
    VFormListContext fList;
    std::vector<std::unique_ptr<ovak::VValueSingle>> fSubRecordCopy;   // one per field, null for a subtable
    ovak::VRefPtr<ovak::CDB8ZRecord> fCopiedRecord;
};

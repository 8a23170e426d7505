// The undo records of the form editor's JSON forms.
#include "formeditor/VJSONUndo.h"

#include <filesystem>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutProp.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VLayoutDocumentProps.h"
#include "platform/core/VJSONCloner.h"

namespace ovak {

VJSONUndo_JSONProp::VJSONUndo_JSONProp(VJsonLayoutObject* inObject, ::LayoutObject::ObjectProperty inID,
                                       VJSONLayoutProp* inSlot, bool inWriteBack)
    : fObject(inObject), fID(inID), fWriteBack(inWriteBack)
{
    if (inSlot != nullptr)
        AddProperty(*inSlot);
}

VJSONUndo_JSONProp::VJSONUndo_JSONProp(VJsonLayoutObject* inObject, ::LayoutObject::ObjectProperty inID,
                                       bool inWriteBack)
    : fObject(inObject), fID(inID), fWriteBack(inWriteBack)
{}

VJSONUndo_JSONProp::VJSONUndo_JSONProp(VJSONLayoutDocument* inDocument, ::LayoutObject::ObjectProperty inID,
                                       bool inWriteBack)
    : fObject(nullptr), fFormDocument(inDocument), fID(inID), fWriteBack(inWriteBack)
{}

VJSONUndo_JSONProp::~VJSONUndo_JSONProp() = default;

VJSONFormPropsAccessor* VJSONUndo_JSONProp::Accessor() const
{
    if (fObject != nullptr)
        return &fObject->GetAccessor();
    return fFormDocument != nullptr ? &fFormDocument->GetProps().GetAccessor() : nullptr;
}

void VJSONUndo_JSONProp::AddProperty(const VJSONLayoutProp& inSlot)
{
    VJSONValue value;
    if (VJSONFormPropsAccessor* accessor = Accessor())
        (void)accessor->GetValue(*inSlot.GetKey(), value, false);
    // A copy: later changes to the object's arrays and objects must not
    // reach the record.
    VJSONValue copy;
    VJSONCloner cloner;
    if (cloner.CloneValue(value, copy) != VE_OK)
        copy = value;
    fKeys.push_back(*inSlot.GetKey());
    fValues.push_back(copy);
}

VUndoCmd* VJSONUndo_JSONProp::Run()
{
    VJSONFormPropsAccessor* accessor = Accessor();
    if (accessor == nullptr)
        return nullptr;
    VUndoCmd* reverse = fObject != nullptr ? fObject->CreateUndoCommand(fID) : fFormDocument->CreateUndoCommand(fID);
    if (fWriteBack)
        for (size_t i = 0; i < fKeys.size(); ++i)
            accessor->SetValue(fKeys[i], fValues[i], nullptr);
    if (fObject != nullptr)
        (void)fObject->ApplyUndoCommand(*this);
    else
        (void)fFormDocument->ApplyUndoCommand(*this);
    return reverse;
}

VJSONUndo_CreateWidgetCmd::VJSONUndo_CreateWidgetCmd(VJSONLayoutDocument* inDocument, VJsonLayoutObject* inObject)
    : fDocument(inDocument), fObject(inObject)
{}

VUndoCmd* VJSONUndo_CreateWidgetCmd::Run()
{
    // The object leaves the document and is disposed of with the record's
    // step; there is nothing to redo from here.
    if (fDocument != nullptr && fObject != nullptr && fDocument->RemoveObject(fObject))
        delete fObject;
    fObject = nullptr;
    return nullptr;
}

VJSONUndo_File::VJSONUndo_File(VJSONLayoutDocument* inDocument, const VString& inPath)
    : fDocument(inDocument), fPath(inPath)
{}

VUndoCmd* VJSONUndo_File::Run()
{
    VFilePath file;
    if (fDocument != nullptr && fDocument->ResolveFormPath(fPath, file)) {
        std::error_code ec;
        std::filesystem::remove(file.GetPath().ToStdString(), ec);
    }
    return nullptr;
}

}   // namespace ovak

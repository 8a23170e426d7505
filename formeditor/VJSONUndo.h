// The form editor's undo records of JSON forms.
// VJSONUndo_JSONProp: the values of a property's keys in an object's JSON,
// recorded when made; run, it first makes its reverse record (the object's
// CreateUndoCommand of the same id), then writes the recorded values back
// (an absent key is removed again) and lets the object reload
// (ApplyUndoCommand).
// VJSONUndo_CreateWidgetCmd: an object added to the document; run, it
// takes the object out again.
// VJSONUndo_File: a file created in the form's folder; run, it deletes it.
// Thread rule: the task of the form editor.
#pragma once

#include <memory>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/shared/VUndoLayout.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"

namespace ovak {

class VJsonLayoutObject;
class VJSONLayoutDocument;
class VJSONFormPropsAccessor;
class VJSONLayoutProp;

class VJSONUndo_JSONProp : public VUndoCmd {
public:
    // A record of id over one slot (none: add slots with AddProperty).
    VJSONUndo_JSONProp(VJsonLayoutObject* inObject, ::LayoutObject::ObjectProperty inID, VJSONLayoutProp* inSlot,
                       bool inWriteBack);
    VJSONUndo_JSONProp(VJsonLayoutObject* inObject, ::LayoutObject::ObjectProperty inID, bool inWriteBack);
    // A record of a property of the form itself (no object): the keys of
    // the form's root object, applied through the document.
    VJSONUndo_JSONProp(VJSONLayoutDocument* inDocument, ::LayoutObject::ObjectProperty inID, bool inWriteBack);
    ~VJSONUndo_JSONProp() override;

    // Records the slot's key and a copy of what the object's JSON holds
    // under it now (undefined when absent).
    void AddProperty(const VJSONLayoutProp& inSlot);
    ::LayoutObject::ObjectProperty GetID() const { return fID; }
    VJsonLayoutObject* GetObject() const { return fObject; }
    VJSONLayoutDocument* GetFormDocument() const { return fFormDocument; }
    size_t CountProperties() const { return fKeys.size(); }
    const VString& GetNthKey(size_t inIndex) const { return fKeys[inIndex]; }
    const VJSONValue& GetNthValue(size_t inIndex) const { return fValues[inIndex]; }

    VUndoCmd* Run() override;

private:
    VJSONFormPropsAccessor* Accessor() const;

    VJsonLayoutObject* fObject;
    VJSONLayoutDocument* fFormDocument = nullptr;
    ::LayoutObject::ObjectProperty fID;
    bool fWriteBack;
    std::vector<VString> fKeys;
    std::vector<VJSONValue> fValues;
};

class VJSONUndo_CreateWidgetCmd : public VUndoCmd {
public:
    VJSONUndo_CreateWidgetCmd(VJSONLayoutDocument* inDocument, VJsonLayoutObject* inObject);
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    VJsonLayoutObject* fObject;
};

class VJSONUndo_File : public VUndoCmd {
public:
    // inPath relative to the form's folder.
    VJSONUndo_File(VJSONLayoutDocument* inDocument, const VString& inPath);
    VUndoCmd* Run() override;

private:
    VJSONLayoutDocument* fDocument;
    VString fPath;
};

}   // namespace ovak

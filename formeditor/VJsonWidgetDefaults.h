// The default definitions and templates of the form editor's widget types,
// read once from the built-in "DefaultJsonForm.json".
// VJsonWidgetDefaultForm: per type word, the values a key of an object of
// that type has when the object's JSON leaves it out.
// VJsonWidgetTemplateMgr: the JSON a new object of a type starts from.
// Thread rule: built on first use (thread-safe), never changed afterwards;
// any task may read them.
#pragma once

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class VJsonWidgetDefaultForm {
public:
    static const VJsonWidgetDefaultForm& Get();
    // The defaults of the type the object's "type" names; null when it
    // names none (or the object is null).
    const VJSONObject* GetWidget(const VJSONObject* inObject) const;
    const VJSONObject* GetWidget(const VString& inType) const;

private:
    VJsonWidgetDefaultForm();
    VRefPtr<VJSONObject> fWidgets, fTemplates;
    friend class VJsonWidgetTemplateMgr;
};

class VJsonWidgetTemplateMgr {
public:
    // A new JSON object (one count for the caller) for a new object of the
    // type: its "type" and the type's template keys; null for a type
    // without defaults.
    static VJSONObject* GetWidget(const VString& inType);
};

}   // namespace ovak

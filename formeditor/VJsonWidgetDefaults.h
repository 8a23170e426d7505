// The default definitions and templates of the form editor's widget types.
// VJsonWidgetDefaultForm: per type word (and "form" for the form itself),
// the values a key has when an object's JSON leaves it out, read from
// "DefaultJsonForm.json" in the application's resources at the first
// lookup. One instance per application, counted by Init and DeInit.
// VJsonWidgetTemplateMgr: the JSON a new object of a type starts from, read
// from "templateJsonFormObjects.json" in the application's resources, with
// the templates of the kinds' own files (VFormObjectKindFiles.h).
// Thread rule: Init, DeInit and the first lookup on the main task; the
// load itself is serialised, so a lookup from another task is safe once
// the instance exists. The templates are parsed once, thread-safely.
#pragma once

#include <mutex>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VJsonWidgetDefaultForm : public VObject, public IRefCountable {
public:
    // Retains the instance (making it on the first call); with inLoad the
    // file is read now rather than at the first lookup.
    static void Init(bool inLoad);
    // Releases one reference; the last one destroys the instance.
    static void DeInit();
    // The instance, or null before the first Init and after the last DeInit.
    static VJsonWidgetDefaultForm* Get();
    // The defaults of a type word of the instance, null without instance.
    // The lookup of the documents and objects, whose own JSON is all they
    // have without defaults: it leaves the error stack as it was (the
    // member lookups below report what is missing).
    static const VJSONObject* GetDefaults(const VString& inType);
    static const VJSONObject* GetDefaults(const VJSONObject* inObject);

    // Reads the file when nothing is held yet: error 650 without resources
    // folder, 600 without the file, 905 when it is no JSON object (each
    // time it is tried). True when the defaults are held afterwards.
    bool _Load() const;
    // The member of that type when it is a JSON object, else null (also
    // when nothing could be loaded). Borrowed: valid while the instance
    // lives.
    const VJSONObject* GetWidget(const VString& inType) const;
    // The entry of the object's "type" when that is a JSON string.
    const VJSONObject* GetWidget(const VJSONObject* inObject) const;

private:
    VJsonWidgetDefaultForm(bool inLoad);
    ~VJsonWidgetDefaultForm() override;
    mutable std::mutex fMutex;
    mutable VRefPtr<VJSONObject> fDefaultForm;
};

// The templates: "templateJsonFormObjects.json" of the application's
// resources, one JSON definition per type word, read at the first request
// (again at the next one while it cannot be read), with the template of a
// list box column made from the list box's first column.
class VJsonWidgetTemplateMgr : public VObject {
public:
    static VJsonWidgetTemplateMgr sInstance;
    static constexpr const char* kFileName = "templateJsonFormObjects.json";

    ~VJsonWidgetTemplateMgr() override;
    // A deep copy (one count for the caller) of the type's template; null
    // without templates, for a type without one, or one that is no object.
    VJSONObject* GetWidget(const VString& inType) const;
    // The file of the resources folder parsed into outTemplates when it is
    // a JSON object; outTemplates is left as it was otherwise.
    static void _LoadTemplate(const VString& inFileName, VRefPtr<VJSONObject>& outTemplates);
    void _LoadObjectTemplateIfNecessary() const;
    // Forgets the templates read (the next request reads the file again).
    void Reset();

    // A new JSON object (one count for the caller) for a new object of the
    // type: the type's template (nothing without one) and its "type"; null
    // for a type the forms do not know.
    static VJSONObject* NewWidgetJSON(const VString& inType);

private:
    mutable std::mutex fMutex;
    mutable VRefPtr<VJSONObject> fTemplates;
};

}   // namespace ovak

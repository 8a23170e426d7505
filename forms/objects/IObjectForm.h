// What the objects ask of the running form they show in, beyond what every
// form context gives (values/context/VFormContext.h): its table and name,
// the localization of its texts, the texts its labels show, whether its
// window looks active, its synchronisation, the marks of the fields
// modified in the current entry cycle; and of its data entry: the text
// selection waiting for an object and the record it loaded. The running
// form (forms/runtime) implements both; the objects find them on their
// form context and data entry by a cast and never include the running form.
// Thread rule: the process that runs the form.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VFormContext.h"

class VFormObjectRef;
class VFormObject_runtime;

namespace ovak {
class VDB8ZTableProxy;
}

class IObjectForm {
public:
    virtual ~IObjectForm() = default;

    // The running form of a form context; null for another form context.
    static IObjectForm* From(const VFormContext* inContext)
    {
        return dynamic_cast<IObjectForm*>(const_cast<VFormContext*>(inContext));
    }

    // The form's table (null for a project form without one) and name.
    virtual ovak::VDB8ZTableProxy* GetTable() const = 0;
    virtual const ovak::VString& GetFormName() const = 0;
    // A text of the form through the localization of its database, else of
    // the application; inContext: the canonical path of the object it
    // belongs to, or null. False (the text unchanged) when neither does.
    virtual bool LocalizeText(const ovak::VString& inText, const std::vector<ovak::VString>* inContext,
                              ovak::VString& outText) const = 0;
    // The text a label or group box shows, its references computed.
    virtual ovak::VString GetShownText(const VFormObject_runtime& inObject) const = 0;
    virtual bool WindowLooksActive() const = 0;
    // Set while the application quits: the form's methods run no more.
    virtual bool IsDisabledForQuit() const = 0;
    // The objects take the values of their data sources again.
    virtual void Synchronize() = 0;
    // A new user action starts a new entry cycle: the marks of the fields
    // modified in the cycle are cleared in the form's table, in inTable's
    // (when given) and in the data entry's tables to reset; with
    // inFormTableOnly, in the form's table only.
    virtual void StartNewEntryCycle(ovak::VDB8ZTableProxy* inTable, bool inFormTableOnly) const = 0;
};

class IObjectEntry {
public:
    virtual ~IObjectEntry() = default;

    // The text selection asked for an object that had no view yet (0-based
    // bounds), or null; a null reference forgets it.
    virtual const VFormObjectRef* GetPendingSelection(int32_t& outStart, int32_t& outEnd) const = 0;
    virtual void SetPendingSelection(ovak::VRefPtr<VFormObjectRef> inReference, int32_t inStart, int32_t inEnd) = 0;
    // The number of the record the data entry loaded (-3: a new record).
    virtual int32_t GetLoadedRecordNumber() const = 0;
};

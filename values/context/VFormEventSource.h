// The event object of the form event a process is running, as the
// language's "Form event" command reads it. The form runtime sits above
// the commands, so it installs the source and the command asks it.
// Thread rule: installed once at start-up; the call runs in the process
// that asks and reads only that process's forms.
#pragma once

class VDBLanguageContext;
class VFormContext;

namespace ovak {
class VJSONObject;
}

class IFormEventSource {
public:
    virtual ~IFormEventSource() = default;
    // The event object of the innermost running form event of the context's
    // process (retained for the caller), or null outside a form event.
    virtual ovak::VJSONObject* RetainCurrentFormEvent(VDBLanguageContext* inContext) = 0;
    // The form whose event the context's process runs (innermost), or null
    // outside a form event.
    virtual VFormContext* GetRunningFormContext(VDBLanguageContext* inContext)
    {
        (void)inContext;
        return nullptr;
    }
};

// Installs the source (null: none) and gives the previous one. Not owned.
IFormEventSource* SetFormEventSource(IFormEventSource* inSource);
IFormEventSource* GetFormEventSource();

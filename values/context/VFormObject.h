// A form object of a running form as the command readers and the control
// drawing see it until the runtime form objects are built: its form
// context, the rectangle it shows, and whether a command's object
// reference designates it.
// Thread rule: a form object belongs to the process that shows its form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/VGeometry.h"

class CWebViewerBase;
class V8ZPointer;
class VFormContext;
class VFormObjectRef;
class VScriptRef;

namespace ovak {
class VString;
class VJSONValue;
}

class VFormObject {
public:
    explicit VFormObject(VFormContext* inContext = nullptr) : fFormContext(inContext) {}
    virtual ~VFormObject() = default;
    VFormObject(const VFormObject&) = delete;
    VFormObject& operator=(const VFormObject&) = delete;

    VFormContext* GetFormContext() const { return fFormContext; }
    // The rectangle the object shows in its form; inPage -1 for the current
    // page.
    virtual void GetViewRect(ovak::VRect& outRect, int inPage) const
    {
        (void)inPage;
        outRect = fViewRect;
    }
    void SetViewRect(const ovak::VRect& inRect) { fViewRect = inRect; }
    // Asks for the rectangle (in the form's coordinates) to be drawn again;
    // an object without a window to draw in has nothing to do.
    virtual void InvalRect(const ovak::VRect& inRect) { (void)inRect; }

    // True when the reference designates the object: by name, compared
    // through the owner context's collator with its wildcard, or by the
    // variable or field the object shows (none here).
    virtual bool MatchForReference(const VFormObjectRef& inReference) const
    {
        (void)inReference;
        return false;
    }

    // The viewer of a web area; null for every other kind of object.
    virtual CWebViewerBase* GetWebAreaView() { return nullptr; }
    // A web area's last loading error and last blocked URL: those of the
    // event it is handling, else its viewer's (empty without a viewer).
    virtual void GetWebAreaLastError(std::string& outURL, std::string& outMessage, int32_t& outCode);
    virtual std::string GetWebAreaLastBlockedURL();
    // A web area loads a URL, or shows content, for the web area commands
    // (the area keeps its URL variable in step; here, only the viewer).
    virtual void LoadWebAreaURL(const std::string& inURL);
    virtual void SetWebAreaContent(const std::string& inHTML, const std::string& inBaseURL);
    // A web area runs a script, or a function of its page, for the web area
    // commands (here, through the viewer; nothing without one).
    virtual void ExecuteJavaScript(const std::string& inCode, ovak::VJSONValue& outResult);
    virtual void ExecuteJavaScriptFunction(const std::string& inName, const std::vector<ovak::VJSONValue>& inArguments,
                                           ovak::VJSONValue& outResult);

    // The pointer Self gives while the object's method (or its part's
    // method inScript) runs for inEvent, retained for the caller; null
    // (nil) for an object without a variable.
    virtual V8ZPointer* RetainSelfPointer(VScriptRef* inScript, int32_t inEvent)
    {
        (void)inScript;
        (void)inEvent;
        return nullptr;
    }
    // The object's name as the language reads it.
    virtual void GetSelfName(ovak::VString& outName) const { (void)outName; }

private:
    VFormContext* fFormContext;
    ovak::VRect fViewRect;
};

// VFormContext: one loaded form at run time. Only what the control drawing
// asks of a form so far: its graphic context, whether it prints, how its
// window looks, and the localization of its labels; the runtime forms fill
// in the rest.
// Thread rule: used on the thread that runs the form.
#pragma once

#include "platform/core/VString.h"

namespace ovak {
class VGraphicContext;
}

class VFormContext {
public:
    virtual ~VFormContext();

    virtual bool IsPrinting() const { return false; }
    // The form's drawing context, retained (the caller releases it); null
    // when the form has none.
    virtual ovak::VGraphicContext* RetainGraphicContext() const { return nullptr; }
    // The layer of the form's window, -1 when it has no valid window.
    virtual int GetWindowLayer() const { return -1; }
    virtual bool IsWindowLookingActive() const { return true; }
    // A label through the localization of the form's database; false (and
    // the caller keeps the text) when there is nothing to localize with.
    virtual bool LocalizeLabel(const ovak::VString& inText, ovak::VString& outText) const
    {
        (void)inText;
        (void)outText;
        return false;
    }
};

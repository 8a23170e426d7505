// The running form as the command readers, the dialog guards and the
// control drawing see it until the runtime forms are built: a form context
// with its objects in their order, its data entry, which shows the form in
// a window, and what drawing asks of it (its graphic context, whether it
// prints, how its window looks, the localization of its labels).
// Thread rule: a form context belongs to the process that shows it.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"

namespace ovak {
class VGraphicContext;
}

class VFormObject;

// The data entry of a form shown in a window.
class saisierec {
public:
    virtual ~saisierec() = default;
    // The data-entry window (the null window when it has none).
    virtual ovak::VWindow GetWindow() const = 0;
    // The number of the process that shows the form.
    virtual int32_t GetProcess8ZID() const { return 0; }
    // The window content's size limits for the form (a direction that does
    // not resize has its minimum equal to its maximum).
    virtual void GetMinMaxWindowBounds(int16_t& outMinWidth, int16_t& outMaxWidth, int16_t& outMinHeight,
                                       int16_t& outMaxHeight) const
    {
        outMinWidth = outMinHeight = 0;
        outMaxWidth = outMaxHeight = INT16_MAX;
    }
    // Whether an object of the form is at the point (window coordinates),
    // and whether the object there takes a click and the focus.
    virtual bool IsObjectAt(double inX, double inY) const
    {
        (void)inX;
        (void)inY;
        return false;
    }
    virtual bool IsFocusableAt(double inX, double inY) const
    {
        (void)inX;
        (void)inY;
        return false;
    }
    // Draws the region (window coordinates) of the form into the context:
    // the form prepares, then draws between its begin and end of painting.
    virtual void DrawRegion(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion)
    {
        (void)ioContext;
        (void)inRegion;
    }
};

class VFormContext {
public:
    virtual ~VFormContext() = default;
    // The data entry of the form, or null outside data entry.
    virtual saisierec* GetZ() const { return nullptr; }
    // The objects of the form in their order (0-based).
    virtual int32_t GetObjectCount() const { return 0; }
    virtual VFormObject* GetObjectAt(int32_t inIndex) const
    {
        (void)inIndex;
        return nullptr;
    }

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

// Walks every object of a form context in the form's order.
class VFormObjectIterator {
public:
    explicit VFormObjectIterator(const VFormContext* inContext) : fContext(inContext) {}

    // The next object, or null after the last.
    VFormObject* Next()
    {
        while (fContext != nullptr && fIndex < fContext->GetObjectCount()) {
            if (VFormObject* object = fContext->GetObjectAt(fIndex++))
                return object;
        }
        return nullptr;
    }

private:
    const VFormContext* fContext;
    int32_t fIndex = 0;
};

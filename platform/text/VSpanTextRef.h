// A reference inside a styled text: a piece of the text that stands for
// something else (an expression, a URL, an image of the document ...) and
// shows either its source or its displayed value; and the delegate a text
// view asks about the references under the mouse.
// Thread rule: no shared state; used by one task at a time.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/text/VDocNode.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

enum eSpanTextRef : uint32_t {
    kSpanTextRef_Expression = 0,
    kSpanTextRef_URL = 1,
    kSpanTextRef_User = 2,
    kSpanTextRef_UnknownTag = 3,
    kSpanTextRef_Image = 4,
};

class VSpanTextRef {
public:
    // A reference to an image of the document: it holds a count of its own
    // on the image (the caller keeps its own one).
    explicit VSpanTextRef(VDocImage* inImage);
    // A reference of a kind with its source and its displayed value.
    VSpanTextRef(eSpanTextRef inKind, const VString& inRef, const VString& inValue);

    eSpanTextRef GetType() const { return fType; }
    const VString& GetRef() const { return fRef; }
    const VString& GetDefaultValue() const { return fDefaultValue; }
    VDocImage* GetImage() const { return fImage.Get(); }

    // The value computed for the reference (empty until computed).
    const VString& GetComputedValue() const { return fComputedValue; }
    void SetComputedValue(const VString& inValue) { fComputedValue = inValue; }
    // The text shown in place of the source or the value.
    const VString& GetDisplayValue() const { return fDisplayValue; }
    void SetDisplayValue(const VString& inValue) { fDisplayValue = inValue; }

    uint32_t GetFlags() const { return fFlags; }
    void SetFlags(uint32_t inFlags) { fFlags = inFlags; }

    // The application's delegate for references (not owned; null: none),
    // set once at start-up and cleared at the end.
    static void SetDelegate(class ISpanTextRefDelegate* inDelegate);
    static ISpanTextRefDelegate* GetDelegate();

private:
    eSpanTextRef fType;
    VString fRef;
    VString fDefaultValue;
    VString fComputedValue;
    VString fDisplayValue;
    VRefPtr<VDocImage> fImage;
    uint32_t fFlags = 0;
};

// What a text view asks about the references under the mouse. The base
// versions: URL and user references are clickable, and entering or leaving
// one is not handled.
class ISpanTextRefDelegate {
public:
    virtual ~ISpanTextRefDelegate() = default;
    virtual bool IDSTR_IsClickable(eSpanTextRef inKind, const VString& inRef) const
    {
        (void)inRef;
        return inKind == kSpanTextRef_URL || inKind == kSpanTextRef_User;
    }
    virtual bool IDSTR_OnMouseEnter(const VSpanTextRef&) { return false; }
    virtual bool IDSTR_OnMouseLeave(const VSpanTextRef&) { return false; }
};

}  // namespace ovak

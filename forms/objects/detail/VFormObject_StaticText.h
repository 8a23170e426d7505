// Labels, group boxes and object groups of a form. A label or a group box
// whose title holds references in angle brackets shows their values, which
// the form computes again at each synchronisation; a label may be turned
// by 90, 180 or 270 degrees.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>

#include "forms/objects/VFormObject_Passive.h"
#include "forms/records/VFormRecords.h"

namespace ovak {
class VColor;
class VFont;
}   // namespace ovak

class VFormObject_StaticText : public VFormObject_runtime, public IPaintedFormObject {
public:
    using VFormObject_runtime::VFormObject_runtime;

    int32_t GetUserType() const override { return 1; }
    // The title with its references computed.
    void GetTitle(ovak::VString& outTitle) const override;
    // 0, 90, 180 or 270; other angles are ignored.
    int32_t GetTextAngle() const;
    void SetTextAngle(int32_t inAngle);
    // The font of the record (one count for the caller).
    ovak::VFont* RetainVFont() const;
    // The text and background colours, automatic ones resolved.
    void GetColors(ovak::VColor& outText, ovak::VColor& outBack, bool inPrinting) const;
    // Colours from the language ("not given" codes change nothing).
    void SetColors(const ovak::V8ZColor& inText, const ovak::V8ZColor& inBack);
    // The size of the title in the object's font within inMaxWidth (0: no
    // limit), whole points, turned with the text.
    void GetBestSize(int32_t& outWidth, int32_t& outHeight, int32_t inMaxWidth) const;
    // The background (an opaque label), the title in the record's font,
    // alignment and text colour, turned by the angle, then the frame of
    // the appearance.
    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;

protected:
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;
};

class VFormObject_GroupBox : public VFormObject_runtime, public IPaintedFormObject {
public:
    using VFormObject_runtime::VFormObject_runtime;

    int32_t GetUserType() const override { return 30; }
    void GetTitle(ovak::VString& outTitle) const override;
    void SetColors(const ovak::V8ZColor& inFore, const ovak::V8ZColor& inBack);
    // The frame and the title, drawn by the look handler.
    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;

protected:
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;
};

class VFormObject_ObjectGroup : public VFormObject_runtime, public IPaintedFormObject {
public:
    using VFormObject_runtime::VFormObject_runtime;

    int32_t GetUserType() const override { return 21; }
    // Only the frame of its appearance, when it has one and is not hidden.
    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;
};

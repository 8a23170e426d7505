// The styled-document component "wri1": the document interface of a
// language object, new document objects (empty or holding a copy of a
// document), new styled-text views from an option mask, the option and
// export flags, and the attribute error with the attribute's name. The
// application retains it at start-up; a switch makes it absent (the
// application then holds none and every area does without).
// Thread rule: the component keeps no state of its own but the switch,
// which is set before the application starts.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/text/VWriteIntf.h"

namespace ovak {

class VJSONObject;
class VStyledTextEditView;

class VWriteComponent : public VObject, public IRefCountable {
public:
    static constexpr OsType kKind = kWriteComponentSignature;
    // The option flags: 2 lays views out at 72 dots an inch (the bundled
    // fonts' measures); 1 is not set here.
    enum : uint32_t { kOption_SpellCheck = 1, kOption_FixedDPI = 2 };
    // Export flags: 16 selects the second option of the third format.
    enum : uint32_t { kExport_InlinePictures = 16 };
    // The bits of a view's option mask that this component reads.
    enum : uint32_t {
        kView_VerticalScroll = 0x2,
        kView_HorizontalScroll = 0x8,
        kView_RightToLeft = 0x100,
        kView_ReadOnly = 0x400,
    };

    // The component, retained, for its kind; null for another kind or when
    // switched off.
    [[nodiscard]] static VWriteComponent* RetainComponent(OsType inKind);
    // The switch: off, no component is given (set before start-up).
    static void SetAvailable(bool inAvailable);
    static bool IsAvailable();

    // The interface behind a language object, not retained; null for an
    // object that is not a document, range or element of this component.
    IWriteIntf* GetDocumentInterface(const VJSONObject* inObject) const;
    // A new document object (count 1): empty, or holding a copy of inContent
    // (its body, style sheets, sections, pictures), owned by inDatabase.
    [[nodiscard]] VJSONObject* NewDocumentObject(const VDocText* inContent, VObject* inDatabase) const;
    // A new view of the option mask's settings, for a frame of those bounds.
    std::unique_ptr<VStyledTextEditView> NewView(const VRect& inBounds, uint32_t inOptionMask) const;
    uint32_t GetOptionFlags() const { return kOption_FixedDPI; }
    uint32_t GetExportFlags() const { return 0; }
    // Raises the error with the attribute's name as its parameter "v".
    void RaiseAttributeError(VError inCode, const VString& inAttributeName) const;

    // The debug options (a private command sets them; 0 at start): with
    // kDebug_NoAntialiasPrinting pages print with hard edges, shapes and
    // text without antialiasing. Other bits are kept and mean nothing.
    enum : uint32_t { kDebug_NoAntialiasPrinting = 1 };
    void SetDebugOptions(uint32_t inOptions);
    uint32_t GetDebugOptions() const;
    bool IsNoAntialiasPrinting() const { return (GetDebugOptions() & kDebug_NoAntialiasPrinting) != 0; }
};

}   // namespace ovak

// The text-bearing decorations of a project form in the editor: the static
// text ("text") and the group box ("groupBox"). Both show "text" (with "<?"
// references evaluated in the editor's variable drawing mode 1), cached by
// the document's activation stamp; both are edited in place and take
// dropped text. The static text draws its fill, border and turned text
// itself; the group box is a group box frame of the drawing layer.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/VJsonLayoutObject.h"

namespace ovak {

// What the two share: the text, its display string and stamp, the colour,
// the alignment, the font and the in-place editing.
class VJsonWidgetTextBase : public VJsonLayoutObject {
public:
    enum : ObjectProperty { kProp_Stroke = 236, kProp_TextAlign = 237, kProp_Text = 242 };

    ~VJsonWidgetTextBase() override;

    int GetObjectKind() const override { return fObjectKind; }
    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    const VString& GetText() const { return fText.Get(); }
    e_textalign_h GetTextAlign() const { return fTextAlign; }

    // The text as drawn: "text", its references replaced in variable
    // drawing mode 1; recomputed when the activation stamp moved or the
    // text changed.
    void GetStringToDraw(VString& outText) const;
    // Whether the text holds references ("<?" at its start, three
    // characters at least).
    bool HasReferences() const
    {
        VString unused;
        GetStringToDraw(unused);
        return fReferenceMark;
    }
    // The text area in form coordinates.
    virtual void GetTEBounds(Rect& outBounds) const = 0;
    virtual void _SetText(const VString& inText);
    void SetTrackingMode(bool inOn) { fTrackingMode = inOn; }

    bool IsInPlaceEditable() const override { return true; }
    void EditInPlace_GetText(VString& outText) const override { outText = fText.Get(); }
    void EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const override;
    void EditInPlace_End(const VString& inText, bool inAccepted) override;

    bool DragMove(Point inWhere, bool inAlternateKey) override;
    bool AllowDrop(const VScrap* inScrap, Point inWhere, bool inAlternateKey) const override;
    bool HandleDrop(const VScrap& inScrap, Point inWhere) override;

    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;

protected:
    VJsonWidgetTextBase(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, int inKind);
    VJsonWidgetTextBase(VJSONLayoutDocument* inDocument, const VString& inType, int inKind);

    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void _TextAlignChanged();
    void ClearDisplayStamp() { fDisplayStamp = 0; }
    // The font on the context and the drawing colours resolved.
    void SetUpTextDrawing(VGraphicContext& ioContext);

    VJSONFontSpec fFont;
    VJSONLayoutProp_VString fStroke;
    VJSONLayoutProp_VString fText;
    VJSONLayoutProp_StringEnum<e_textalign_h, VJsonLayoutObject> fTextAlign;
    VJSONLayoutProp_ScriptFlags fEvents;   // never bound: neither has events
    int fObjectKind;
    bool fTrackingMode = false;
    bool fEditingText = false;
    mutable VString fDisplayString;
    mutable uint32_t fDisplayStamp = 0;
    mutable bool fLocalizedMark = false;
    mutable bool fReferenceMark = false;
};

class VJsonWidgetStaticText : public VJsonWidgetTextBase {
public:
    static constexpr int kObjectKind = 7;
    enum : ObjectProperty { kProp_BorderStyle = 221, kProp_Fill = 222, kProp_TextAngle = 592 };

    VJsonWidgetStaticText(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetStaticText(VJSONLayoutDocument* inDocument);

    int32_t GetTextAngle() const { return fTextAngle.Get(); }
    void GetTEBounds(Rect& outBounds) const override { outBounds = GetBounds(); }
    void EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const override;
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    void BestSize(short& outWidth, short& outHeight) const override;
    void DoAcceptSize(VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inAdjust) override;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    bool DoResetProperty(ObjectProperty inID) override;
    using VJsonWidgetTextBase::DoResetProperty;
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;

private:
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    VJSONLayoutProp_VString fFill;
    VJSONLayoutProp_sLONG fTextAngle;
};

class VJsonWidgetGroupBox : public VJsonWidgetTextBase {
public:
    static constexpr int kObjectKind = 8;

    VJsonWidgetGroupBox(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetGroupBox(VJSONLayoutDocument* inDocument);

    int GetVIObjKindForAutomaticFont() const override;
    // The title band: from the top, 7 pixels in from each side, one font
    // line high.
    void GetTEBounds(Rect& outBounds) const override;
    void EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    void BestSize(short& outWidth, short& outHeight) const override;
    void DoAcceptSize(VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inAdjust) override;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
};

}   // namespace ovak

// Labels, group boxes and object groups (see the header).
#include "forms/objects/detail/VFormObject_StaticText.h"

#include <cmath>

#include "forms/drawing/VIObj.h"
#include "forms/objects/IObjectForm.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VTextLayout.h"
#include "forms/objects/VFormObjectKindList.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

// The shown title: the form computes the references of labels and group
// boxes; a label outside a running form shows its record's text.
bool ShownTitle(const VFormObject_runtime& inObject, VString& outTitle)
{
    if (IObjectForm* form = IObjectForm::From(inObject.GetFormContext())) {
        outTitle = form->GetShownText(inObject);
        return true;
    }
    // outTitle is left untouched here; the false sends both GetTitle methods on to the base
    // class's title.
    return false;
}

// Stores the colours that are given; true when one changed.
bool StoreColors(VLayoutObjectDrawingSpec& ioSpec, const V8ZColor& inFore, const V8ZColor& inBack)
{
    bool changed = false;
    // A colour of kind NotGiven is skipped, so a caller can change the text colour and keep the
    // back one, or the reverse. The fore colour is stored as the line colour, which is where
    // GetColors reads the text colour from.
    if (inFore.GetKind() != V8ZColor::kKind_NotGiven && inFore != ioSpec.GetLineColor()) {
        ioSpec.SetLineColor(inFore);
        changed = true;
    }
    if (inBack.GetKind() != V8ZColor::kKind_NotGiven && inBack != ioSpec.GetFillColor()) {
        ioSpec.SetFillColor(inBack);
        changed = true;
    }
    // Both SetColors methods ask for a redraw on true alone, so setting the colours already stored
    // costs no repaint.
    return changed;
}

}   // namespace

// ---------------------------------------------------------------------------
// Static text

void VFormObject_StaticText::GetTitle(VString& outTitle) const
{
    if (!ShownTitle(*this, outTitle))
        VFormObject_runtime::GetTitle(outTitle);
}

int32_t VFormObject_StaticText::GetTextAngle() const
{
    const texte* record = ObjRecord<texte>(GetRecord());
    // Without a record the angle reads as 0, so GetBestSize does not swap its sides.
    return record != nullptr ? record->textAngle : 0;
}

void VFormObject_StaticText::SetTextAngle(int32_t inAngle)
{
    texte* record = ObjRecord<texte>(GetRecord());
    // Quarter turns from 0 to 270 are the accepted values: 45, 360 or -90 leave the record as it
    // was. An angle equal to the stored one returns too, without a redraw.
    if (record == nullptr || (inAngle != 0 && inAngle != 90 && inAngle != 180 && inAngle != 270) ||
        record->textAngle == inAngle)
        return;
    record->textAngle = inAngle;
    RequestInval();
}

// Gives back a retained font that the caller must release; GetBestSize and DoPaint do so by
// wrapping it with AdoptRef. The result is null when there is no record.
VFont* VFormObject_StaticText::RetainVFont() const
{
    const texte* record = ObjRecord<texte>(GetRecord());
    if (record == nullptr)
        return nullptr;
    const VLayoutObjectFontSpec& spec = record->font;
    // A size of 0 or less in the record counts as not set and becomes 12; an empty font name falls
    // back to the standard font in the same way.
    const double size = spec.GetSize() > 0 ? spec.GetSize() : 12;
    const VString& name = spec.GetFontName().IsEmpty() ? VFontMgr::GetStdFontName() : spec.GetFontName();
    return VFontMgr::RetainFont(name, VFontFace(spec.GetVFontFace()), size, 72);
}

void VFormObject_StaticText::GetColors(VColor& outText, VColor& outBack, bool inPrinting) const
{
    const texte* record = ObjRecord<texte>(GetRecord());
    // Both outputs keep the caller's values in this case, so a caller that may have no record must
    // set them first. DoPaint has checked the record before it calls.
    if (record == nullptr)
        return;
    record->drawing.GetLineColor().ResolveColor(outText, nullptr, inPrinting, kAutoStyleSheet_None);
    record->drawing.GetFillColor().ResolveColor(outBack, nullptr, inPrinting, kAutoStyleSheet_None);
}

void VFormObject_StaticText::SetColors(const V8ZColor& inText, const V8ZColor& inBack)
{
    texte* record = ObjRecord<texte>(GetRecord());
    if (record != nullptr && StoreColors(record->drawing, inText, inBack))
        RequestInval();
}

void VFormObject_StaticText::GetBestSize(int32_t& outWidth, int32_t& outHeight, int32_t inMaxWidth) const
{
    VString title;
    GetTitle(title);
    VRefPtr<VFont> font = AdoptRef(RetainVFont());
    VTextLayout layout(title, font.Get());
    // A maximum of 0 or less means no limit: the layout is then measured without one being set.
    if (inMaxWidth > 0)
        layout.SetMaxWidth(inMaxWidth);
    const VRect bounds = layout.GetBounds();
    // Rounded up, because a size cut to whole units could be smaller than the text: a width of
    // 40.2 gives 41.
    outWidth = int32_t(std::ceil(bounds.width));
    outHeight = int32_t(std::ceil(bounds.height));
    const int32_t angle = GetTextAngle();
    // The layout was measured unturned, so a quarter turn exchanges its sides: a text of 120 by 15
    // at 90 degrees needs 15 by 120. At 180 degrees the size stays the same.
    if (angle == 90 || angle == 270)
        std::swap(outWidth, outHeight);
}

void VFormObject_StaticText::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    const texte* record = ObjRecord<texte>(GetRecord());
    if (record == nullptr)
        return;
    const VRect rect = GetViewRect(-1);
    VColor text, back;
    GetColors(text, back, inPrinting);
    // In a highlighted list row: the selection's colours.
    SelectColors(text, back, true, record->drawing.GetLineColor());
    // Saved before the rendering mode, the fill colour and the turn are changed. The restore must
    // come before the frame at the end, which would otherwise be drawn moved and rotated with the
    // text.
    ioContext.SaveContext();
    // Sub-pixel text only on an opaque label.
    const bool opaque = record->drawing.GetFillMode() != 0 && !record->drawing.GetFillColor().IsTransparent();
    ioContext.SetTextRenderingMode(opaque ? kTextRenderingSubpixel : kTextRenderingGrayscale);
    // A label that is not opaque paints no background, so what lies behind it stays visible around
    // the letters.
    if (opaque) {
        ioContext.SetFillColor(back);
        ioContext.FillRect(rect);
    }
    VString title;
    GetTitle(title);
    VRefPtr<VFont> font = AdoptRef(RetainVFont());
    VTextLayout layout(title, font.Get(), text);
    // The record's justification places the lines horizontally through the layout, while the
    // vertical one is passed separately when the layout is drawn in its box.
    layout.SetAlignment(VLayoutObjectFontSpec::AlignmentOf(record->font.GetJustification()));
    // Top, middle or bottom of the object (the top by default).
    const AlignStyle vertical = VLayoutObjectFontSpec::AlignmentOf(record->font.GetVJustification());
    const int32_t angle = GetTextAngle();
    if (angle == 0) {
        layout.SetMaxWidth(rect.width);
        ioContext.DrawTextLayoutInBox(layout, rect, vertical);
    } else {
        // The text is laid out in the turned rectangle, about its centre.
        const bool sideways = angle == 90 || angle == 270;
        // An object 100 wide and 20 high turned by 90 degrees gets a layout box 20 wide and 100
        // high, so its lines wrap at 20. At 180 degrees the sides are kept.
        const double width = sideways ? rect.height : rect.width, height = sideways ? rect.width : rect.height;
        // The origin moves to the object's centre before the rotation, so the turn is about that
        // centre. In the opposite order the shift itself would be rotated and the text would land
        // elsewhere.
        ioContext.Translate(rect.x + rect.width / 2, rect.y + rect.height / 2);
        ioContext.Rotate(angle);
        layout.SetMaxWidth(width);
        // The box is given around the new origin: for the 20 by 100 example it starts at -10, -50,
        // and once turned it covers the object's own rectangle again.
        ioContext.DrawTextLayoutInBox(layout, VRect{-width / 2, -height / 2, width, height}, vertical);
    }
    (void)ioContext.RestoreContext();   // saved above
    DrawAppearanceFrame(ioContext, 1);
}

VFormObject_runtime* VFormObject_StaticText::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    (void)ioParams;
    // The copy works on the record handed in, within the same form context, page and definition as
    // this object. What the object holds besides goes over with CopyStateFrom.
    auto* copy = new VFormObject_StaticText(GetFormContext(), inRecord, GetPage(), GetDefinition());
    copy->CopyStateFrom(*this);
    return copy;
}

// ---------------------------------------------------------------------------
// Group box

void VFormObject_GroupBox::GetTitle(VString& outTitle) const
{
    if (!ShownTitle(*this, outTitle))
        VFormObject_runtime::GetTitle(outTitle);
}

void VFormObject_GroupBox::SetColors(const V8ZColor& inFore, const V8ZColor& inBack)
{
    groupobj* record = ObjRecord<groupobj>(GetRecord());
    // The record is tested first because StoreColors works directly on its drawing part; the
    // redraw follows when one of the colours really changed.
    if (record != nullptr && StoreColors(record->drawing, inFore, inBack))
        RequestInval();
}

void VFormObject_GroupBox::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    ioContext.SaveContext();
    ioContext.SetTextRenderingMode(kTextRenderingGrayscale);
    // The box is drawn through a description built from this object for this one paint. The
    // printing flag has to be set on it before VIDraw, which does the drawing.
    VIObj description(*this);
    description.SetPrinting(inPrinting);
    description.VIDraw(&ioContext, 1);
    (void)ioContext.RestoreContext();   // saved above
}

VFormObject_runtime* VFormObject_GroupBox::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    (void)ioParams;
    auto* copy = new VFormObject_GroupBox(GetFormContext(), inRecord, GetPage(), GetDefinition());
    copy->CopyStateFrom(*this);
    return copy;
}

// ---------------------------------------------------------------------------
// Object group

void VFormObject_ObjectGroup::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    (void)inPrinting;
    // The record is reached through a handle, so there are two pointers to test: the handle itself
    // and the record it points to. Either being null ends the paint, as does a hidden group.
    const obj* record = GetRecord() != nullptr ? *GetRecord() : nullptr;
    if (record == nullptr || (record->flags & kObjFlag_Hidden) != 0)
        return;
    DrawAppearanceFrame(ioContext, -1);
}

// Static texts, group boxes and static pictures are passive objects the
// form context builds by their record's type.
void ovak::formkind_Text()
{
    // This kind and the two below give just a name pair and a record builder, with no control kind
    // or object maker as the tab control's registration has.
    VFormObjectKinds::Register("Text", "text", &BuildFormRecord<&VJSONForm::CreateObjStaticText>);
}
void ovak::formkind_GroupBox()
{
    VFormObjectKinds::Register("GroupBox", "groupBox", &BuildFormRecord<&VJSONForm::CreateObjGroupBox>);
}
void ovak::formkind_Picture()
{
    VFormObjectKinds::Register("Picture", "picture", &BuildFormRecord<&VJSONForm::CreateObjPicture>);
}

// The static text and the group box: slots, property answers, the display
// string, drawing, size rules, in-place editing and drops.
#include "formeditor/widgets/detail/VJsonWidgetText.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "formeditor/detail/VEditInPlace.h"
#include "database/V8ZDatabase.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "formeditor/widgets/detail/VJsonWidgetMoverScrap.h"
#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VTextFormulas.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VScrap.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;
// Shared by in-place edits and both kinds of drop, so each of them opens its undo step under the
// same label.
constexpr ::LayoutObject::ObjectProperty kTextUndoLabelEdit = 20;

// Looks at the opening characters only; whether the reference is closed or valid is not checked.
bool TextBeginsWithReference(const VString& inText) { return inText.BeginsWith(VString("<?")); }

VRect TextWidgetVRect(const Rect& inRect)
{
    VRect rect;
    MacRectToVRect(inRect, rect);
    return rect;
}

// Lets unique_ptr give back a reference-counted context through Release instead of delete.
// BestSize and DoAcceptSize use it for their measuring contexts, so early returns release them as
// well.
struct ContextReleaser {
    void operator()(VGraphicContext* inContext) const { inContext->Release(); }
};

}   // namespace

// ---- What both share

VJsonWidgetTextBase::VJsonWidgetTextBase(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, int inKind)
    : VJsonLayoutObject(inDocument, inJSON), fObjectKind(inKind)
{}

// Neither constructor of this shared base sets up the slots. Each derived class must call its own
// _InitProperties in its constructor, since the two kinds have different sets of slots.
VJsonWidgetTextBase::VJsonWidgetTextBase(VJSONLayoutDocument* inDocument, const VString& inType, int inKind)
    : VJsonLayoutObject(inDocument, inType), fObjectKind(inKind)
{}

VJsonWidgetTextBase::~VJsonWidgetTextBase() = default;

// Works out the text to show and caches it under the activation stamp. The stored text is first
// localized, then tested for a reference, then possibly replaced by the reference's value. Drawing
// and BestSize both call this, so they work from the same string.
void VJsonWidgetTextBase::GetStringToDraw(VString& outText) const
{
    const uint32_t stamp = GetActivationStamp();
    // Zero means nothing is cached, so a zero stamp never matches and the text is worked out
    // again. The two marks also keep their last result on a hit, as they belong to the cached
    // string.
    if (fDisplayStamp != 0 && fDisplayStamp == stamp) {
        outText = fDisplayString;
        return;
    }
    fLocalizedMark = false;
    fReferenceMark = false;
    VString text = fText.Get();
    VJSONLayoutDocument* document = GetDocument();
    if (!text.IsEmpty()) {
        // A text the database localizes for this object's path (its form
        // and name) shows localized.
        const V8ZDatabase* database = document != nullptr ? document->GetDatabase() : nullptr;
        // A database implies a document, because it was obtained from one; that is why document
        // can be used below without another test.
        if (const V8ZLocalizationManager* manager =
                database != nullptr ? database->GetLocalizationManager() : nullptr) {
            std::vector<VString> path;
            GetCanonicalURL(path);
            VString localized;
            // The text is replaced only when the manager reports success; otherwise the stored
            // text goes on and the localized mark stays false.
            if (manager->LocalizeString(text, &path, document->GetLanguageContext(), localized)) {
                text = localized;
                fLocalizedMark = true;
            }
        }
        // Taken before InsertVal runs, so the mark still tells that the text was a reference once
        // its value has replaced it. Text that was not localized needs three characters: "<?"
        // alone is not marked, "<?x" is.
        fReferenceMark = (fLocalizedMark || text.GetLength() >= 3) && TextBeginsWithReference(text);
    }
    // References are evaluated only in drawing mode 1 and with a language context; in other cases
    // the reference itself is shown. InsertVal works on the local copy, so fText keeps the
    // reference.
    if (document != nullptr && document->GetVarDrawingMode() == 1 && TextBeginsWithReference(text) &&
        document->GetLanguageContext() != nullptr)
        InsertVal(document->GetLanguageContext(), text, document->GetCritRoot());
    fDisplayString = text;
    fDisplayStamp = stamp;
    outText = fDisplayString;
}

// Changes the text without a property command. The display stamp has to be cleared with it, or
// GetStringToDraw could go on returning the old cached string. Undo is left to the callers, which
// add their record first.
void VJsonWidgetTextBase::_SetText(const VString& inText)
{
    fText.Set(inText, GetAccessor(), nullptr);
    ClearDisplayStamp();
}

void VJsonWidgetTextBase::_TextAlignChanged()
{
    // The open in-place editor follows the alignment (justify is the
    // edit view's 5).
    if (VEditInPlace* edit = GetEditInPlaceControl()) {
        const int align = fTextAlign.Get();
        // Left to center pass through unchanged, justify becomes 5, and any other value, automatic
        // included if outside that range, becomes 0.
        edit->SetJustification(align == e_h_justify ? 5 : align >= e_left && align <= e_center ? align : 0);
    }
}

// Answers for the three slots both widgets share. The static text handles its extra slots first
// and comes here for the rest.
VJSONLayoutProp* VJsonWidgetTextBase::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Stroke:
            return &fStroke;
        case kProp_TextAlign:
            return &fTextAlign;
        case kProp_Text:
            return &fText;
        default:
            return nullptr;
    }
}

// Brings everything that depends on a slot back in line with it: the drawing spec for the stroke,
// an open editor for the alignment, the cached string for the text. A new slot with derived state
// needs a case here as well as in DoSetProperty.
void VJsonWidgetTextBase::OwnSlotChanged(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Stroke:
            _DrawSpec_UpdateStroke(*this, fStroke.Get());
            break;
        case kProp_TextAlign:
            _TextAlignChanged();
            break;
        case kProp_Text:
            ClearDisplayStamp();
            break;
        default:
            break;
    }
    VJsonLayoutObject::OwnSlotChanged(inID);
}

bool VJsonWidgetTextBase::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                        bool& outRelayout)
{
    switch (inID) {
        case kProp_Stroke:
            // The color goes through a helper rather than a plain Set, with the string and the
            // command both handed over. The alignment and text cases write their slots directly
            // and then refresh what depends on them.
            Set_StrokeColor(*this, fStroke, ioCommand->GetString(), ioCommand);
            outRelayout = true;
            return true;
        case kProp_TextAlign:
            fTextAlign.Set(*ioCommand, GetAccessor());
            _TextAlignChanged();
            outRelayout = true;
            return true;
        case kProp_Text:
            fText.Set(*ioCommand, GetAccessor());
            ClearDisplayStamp();
            outRelayout = true;
            return true;
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// The editor covers the whole object and keeps its size. The static text turns this box when
// needed, and the group box replaces it with its title strip.
void VJsonWidgetTextBase::EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const
{
    outBounds = TextWidgetVRect(GetBounds());
    outFixedSize = true;
}

void VJsonWidgetTextBase::EditInPlace_End(const VString& inText, bool inAccepted)
{
    // A cancelled edit, or one that ends with the same text, changes nothing and leaves no empty
    // undo step.
    if (inAccepted && !inText.EqualToStringRaw(fText.Get())) {
        if (VJSONLayoutDocument* document = GetDocument()) {
            document->StartUndoCommand(kTextUndoLabelEdit);
            // The record is created while fText still holds the old text; _SetText must therefore
            // come after it.
            document->AddUndoCommand(new VJSONUndo_JSONProp(this, kProp_Text, &fText, true));
        }
        _SetText(inText);
    }
    // Cleared on every path, accepted or not, and before the base class ends the edit.
    fEditingText = false;
    VJsonLayoutObject::EditInPlace_End(inText, inAccepted);
}

// Tells whether the drag is over the text area. The test includes the left and top edges but not
// the right and bottom ones: in a band from 107 to 193, 107 is inside and 193 is outside.
bool VJsonWidgetTextBase::DragMove(Point inWhere, bool)
{
    Rect band;
    GetTEBounds(band);
    return inWhere.h >= band.left && inWhere.h < band.right && inWhere.v >= band.top && inWhere.v < band.bottom;
}

// Checks the content first and the position second, with the same edge rule as DragMove. A null
// scrap is refused.
bool VJsonWidgetTextBase::AllowDrop(const VScrap* inScrap, Point inWhere, bool) const
{
    // A field reference of the design transfer, or text.
    if (inScrap == nullptr || (!widgetscrap::HasDraggedFields(*inScrap) && !inScrap->IsTextAvailable()))
        return false;
    Rect band;
    GetTEBounds(band);
    return inWhere.h >= band.left && inWhere.h < band.right && inWhere.v >= band.top && inWhere.v < band.bottom;
}

bool VJsonWidgetTextBase::HandleDrop(const VScrap& inScrap, Point)
{
    // The drag state is ended before anything else, so it is done on every return path, including
    // those that change nothing.
    DragLeave();
    // Fields are looked at before text, so a scrap that carries both is handled as a field
    // reference.
    if (widgetscrap::HasDraggedFields(inScrap)) {
        // The first field of the reference shows as a reference to it: its
        // decorated name between "<" and ">". The drop is not counted as
        // taken, as the drops of text are.
        std::vector<int> tables, fields;
        widgetscrap::GetDraggedFields(inScrap, tables, fields);
        VJSONLayoutDocument* document = GetDocument();
        V8ZDatabase* database = document != nullptr ? document->GetDatabase() : nullptr;
        // Without a first table, a first field and a positive table number there is no lookup. The
        // name then stays empty and the widget is left as it was, with no undo step.
        VDB8ZTableProxy* table = tables.empty() || fields.empty() || tables.front() <= 0
                                     ? nullptr
                                     : GetCritHandle(database, short(tables.front()));
        VString name;
        if (table != nullptr)
            GetDecoratedFieldName(table, short(fields.front()), name);
        if (!name.IsEmpty()) {
            if (document != nullptr) {
                document->StartUndoCommand(kTextUndoLabelEdit);
                document->AddUndoCommand(new VJSONUndo_JSONProp(this, kProp_Text, &fText, true));
            }
            // A decorated name of Name is stored as "<Name>".
            VString framed("<");
            framed.AppendString(name);
            framed.AppendUniChar('>');
            _SetText(framed);
        }
        return false;
    }
    VString text;
    // Failing to read the text and reading an empty one are both refused, so a drop cannot blank
    // the widget.
    if (!inScrap.GetText(text) || text.IsEmpty())
        return false;
    if (VJSONLayoutDocument* document = GetDocument()) {
        document->StartUndoCommand(kTextUndoLabelEdit);
        document->AddUndoCommand(new VJSONUndo_JSONProp(this, kProp_Text, &fText, true));
    }
    _SetText(text);
    return true;
}

void VJsonWidgetTextBase::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                      const VString* inTitle) const
{
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    // The base fills the object first, then the justification, value and font are set on top, so
    // this order must be kept. A derived version, such as the static text's, adds its own fields
    // after calling this one.
    ioObj.fJustification = e_textalign2ObjTextJust(fTextAlign.Get());
    ioObj.fValue = 0;
    widgetdrawing::SetFont(*this, ioObj);
}

// Calls GCSetupDrawing and leaves it open: the caller must finish with GCRestoreDrawing, as both
// DrawObject methods do.
void VJsonWidgetTextBase::SetUpTextDrawing(VGraphicContext& ioContext)
{
    GCSetupDrawing(ioContext);
    // Serves only to work out the two colors and is never drawn. The background becomes the fill
    // color, which the static text's FillRect uses, and the foreground serves for text and lines.
    VIObj vi;
    InitVIParms(vi, kVI_Area, GetBounds(), nullptr, nullptr);
    VColor fore, back;
    vi.VIGetColor(fore, back);
    ioContext.SetFillColor(back);
    ioContext.SetTextColor(fore);
    ioContext.SetLineColor(fore);
}

// ---- The static text

VJsonWidgetStaticText::VJsonWidgetStaticText(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetTextBase(inDocument, inJSON, kObjectKind)
{
    _InitProperties();
}

VJsonWidgetStaticText::VJsonWidgetStaticText(VJSONLayoutDocument* inDocument)
    : VJsonWidgetTextBase(inDocument, VString("text"), kObjectKind)
{
    _InitProperties();
}

// Goes straight to the layout object's version, as the shared text base has no setup of its own;
// the slots declared there, stroke, text and alignment, are set up here.
void VJsonWidgetStaticText::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    fFont._InitProperties(*this);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
    InitProp(fFill, VString("automatic"), &K::fill, true);
    InitProp(fText, VString(), &K::text, true);
    InitProp(fTextAngle, 0, &K::textAngle, true);
    InitProp(fTextAlign, e_h_automatic, &K::textAlign, true);
}

// The two colors are loaded by helpers that also receive the widget, while the other slots load
// directly through the accessor.
void VJsonWidgetStaticText::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    VJSONFormPropsAccessor& a = GetAccessor();
    LoadStrokeColor(*this, fStroke);
    LoadFillColor(*this, fFill);
    fTextAngle.Load(a);
    fBorderStyle.Load(a);
    fFont.Load(a);
    fTextAlign.Load(a);
    fText.Load(a);
}

VJSONLayoutProp* VJsonWidgetStaticText::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_BorderStyle:
            return &fBorderStyle;
        case kProp_Fill:
            return &fFill;
        case kProp_TextAngle:
            return &fTextAngle;
        default:
            return VJsonWidgetTextBase::GetOwnSlot(inID);
    }
}

void VJsonWidgetStaticText::OwnSlotChanged(ObjectProperty inID)
{
    // The fill belongs to this class alone, so its drawing spec is updated here; the shared slots
    // are then handled by the text base.
    if (inID == kProp_Fill)
        _DrawSpec_UpdateFill(*this, fFill.Get());
    VJsonWidgetTextBase::OwnSlotChanged(inID);
}

bool VJsonWidgetStaticText::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                          bool& outRelayout)
{
    switch (inID) {
        case kProp_BorderStyle:
            fBorderStyle.Set(*ioCommand, GetAccessor());
            outRelayout = true;
            return true;
        case kProp_Fill:
            Set_FillColor(*this, fFill, ioCommand->GetString(), ioCommand);
            outRelayout = true;
            return true;
        case kProp_TextAngle: {
            // The old angle is read before the slot changes, because the frame is turned from old
            // to new. Setting 90 on a text already at 90 leaves the frame alone. The property list
            // is refreshed too, as the bounds may have changed with the angle.
            const int old = fTextAngle.Get();
            fTextAngle.Set(*ioCommand, GetAccessor());
            if (fTextAngle.Get() != old)
                (void)AdjustBoundsForTextAngle(old, fTextAngle.Get());
            outRefreshList = outRelayout = true;
            return true;
        }
        default:
            return VJsonWidgetTextBase::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

bool VJsonWidgetStaticText::DoResetProperty(ObjectProperty inID)
{
    if (inID != kProp_TextAngle)
        return VJsonWidgetTextBase::DoResetProperty(inID);
    // A turned text turns its frame with it.
    const int old = fTextAngle.Get();
    // The old angle is needed after this call overwrites it, so resetting from 90 adjusts the
    // frame just as setting the angle does in DoSetProperty.
    fTextAngle.Default(GetAccessor());
    if (fTextAngle.Get() != old)
        (void)AdjustBoundsForTextAngle(old, fTextAngle.Get());
    return true;
}

// Changing the angle can also change the frame, so its undo record holds the six geometry slots
// besides the angle. Other properties use the ordinary record.
VJSONUndo_JSONProp* VJsonWidgetStaticText::DoCreateUndoCommand(ObjectProperty inID)
{
    if (inID != kProp_TextAngle)
        return VJsonWidgetTextBase::DoCreateUndoCommand(inID);
    // Copies the current bounds into the geometry slots before they are recorded; otherwise the
    // record could take outdated positions.
    Bounds2Props();
    auto* record = new VJSONUndo_JSONProp(this, inID, &fTextAngle, true);
    for (const VJSONLayoutProp* slot :
         {(const VJSONLayoutProp*)&fWidth, (const VJSONLayoutProp*)&fHeight, (const VJSONLayoutProp*)&fLeft,
          (const VJSONLayoutProp*)&fTop, (const VJSONLayoutProp*)&fRight, (const VJSONLayoutProp*)&fBottom})
        record->AddProperty(*slot);
    return record;
}

bool VJsonWidgetStaticText::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    if (ioRecord.GetID() != kProp_TextAngle)
        return VJsonWidgetTextBase::DoApplyUndoCommand(ioRecord);
    // Counterpart of DoCreateUndoCommand: the angle and the same six slots are read again, and
    // only then are the bounds rebuilt from them. AdjustBoundsForTextAngle is not called, since
    // the recorded geometry already fits the angle and would be turned twice.
    fTextAngle.Reload(GetAccessor());
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fWidth, (VJSONLayoutProp*)&fHeight, (VJSONLayoutProp*)&fLeft,
                                  (VJSONLayoutProp*)&fTop, (VJSONLayoutProp*)&fRight, (VJSONLayoutProp*)&fBottom})
        slot->Reload(GetAccessor());
    Props2Bounds();
    return true;
}

void VJsonWidgetStaticText::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    switch (inID) {
        case 231:
            _UpdateChoiceList(ioCommand, VString("fontFamilly_2"), VJSONLayoutCommand::eChoiceList_Values);
            return;
        case kProp_TextAlign:
            _UpdateChoiceList(ioCommand, VString("OP_TextAlignment_Just"), VJSONLayoutCommand::eChoiceList_Positions);
            return;
        default:
            VJsonWidgetTextBase::DoUpdateChoiceList(inID, ioCommand);
    }
}

void VJsonWidgetStaticText::EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const
{
    VJsonWidgetTextBase::EditInPlace_GetEditBounds(outBounds, outFixedSize);
    const int angle = fTextAngle.Get();
    // The box is turned only during an edit and only for quarter turns; at 0 or 180 degrees its
    // width and height already suit level text.
    if (IsEditingInPlace() && (angle == 90 || angle == 270)) {
        // A turned text is edited level: the box turns about its centre.
        const double cx = outBounds.x + outBounds.width / 2, cy = outBounds.y + outBounds.height / 2;
        // Width and height trade places around the same centre. A box at x 10, y 20, 100 wide and
        // 40 high has its centre at 60, 40 and becomes x 40, y -10, 40 wide and 100 high.
        outBounds = VRect{cx - outBounds.height / 2, cy - outBounds.width / 2, outBounds.height, outBounds.width};
    }
}

void VJsonWidgetStaticText::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                        const VString* inTitle) const
{
    VJsonWidgetTextBase::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    // Set after the shared part, so the border style is what ends up in fStyle. DrawObject depends
    // on this when it draws the border through a VIObj.
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
}

void VJsonWidgetStaticText::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX,
                                       short inDY)
{
    // Returns before any context is saved, so there is nothing to restore on this path.
    if (IsEditingInPlace())
        return;   // the in-place editor shows the text
    ioContext.SaveContext();
    SetUpTextDrawing(ioContext);
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    const VRect box = TextWidgetVRect(rect);
    // The border is drawn first, then the fill, then the text. It uses its own VIObj, as the one
    // in SetUpTextDrawing is gone by now.
    if (fBorderStyle != e_border_none) {
        VIObj border;
        InitVIParms(border, kVI_Area, rect, nullptr, nullptr);
        border.Set8ZObjectType(1, false);
        border.VIDraw(&ioContext, 1);
    }
    if (GetDrawingSpec().GetFillMode() != 0)
        ioContext.FillRect(box);
    VString text;
    GetStringToDraw(text);
    // An empty text still enters this block while tracking, so that the dotted frame shows where
    // the object is.
    if (!text.IsEmpty() || fTrackingMode) {
        // A second save, so that the clip to the box ends with this block and does not cut the
        // drag highlight drawn later.
        ioContext.SaveContext();
        ioContext.ClipRect(box);
        {
            // The inner braces limit the rotation to the text: it ends when turn is destroyed,
            // before the tracking frame is drawn on the unrotated box.
            StTextRotate turn(ioContext, fTextAngle.Get(), box);
            // Only the low two bits of the align style are passed on, so a style of 6 would arrive
            // as 2. The text goes into the rectangle given by the rotation object, not into box
            // itself.
            ioContext.DrawTextBox(text, turn.GetTextRect(), AlignStyle(e_textalign2AlignStyle(fTextAlign.Get()) & 3),
                                  true, AL_LEFT);
        }
        if (fTrackingMode) {
            ioContext.SetLineColor(VColor(0, 0, 0));
            ioContext.SetLineWidth(1);
            (void)ioContext.SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
            ioContext.FrameRect(box);
            (void)ioContext.SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
        }
        (void)ioContext.RestoreContext();
    }
    if (IsDragHilited())
        DrawDragHilite(ioContext, inEditor, rect);
    // Undone in the reverse order of the setup: first the GCSetupDrawing made inside
    // SetUpTextDrawing, then the context saved at the start.
    GCRestoreDrawing(ioContext);
    (void)ioContext.RestoreContext();
}

// Measures the string as it is shown, localized or evaluated, not the stored text. An empty string
// keeps the size the base proposed.
void VJsonWidgetStaticText::BestSize(short& outWidth, short& outHeight) const
{
    VJsonLayoutObject::BestSize(outWidth, outHeight);
    VString text;
    GetStringToDraw(text);
    if (text.IsEmpty())
        return;
    std::unique_ptr<VGraphicContext, ContextReleaser> context(VGraphicContext::CreateForComputingMetrics());
    // The font comes already retained, so false makes the pointer take over that reference without
    // adding another. The cast is there because RetainVFont is not const.
    VRefPtr<VFont> font(const_cast<VJsonWidgetStaticText*>(this)->RetainVFont(0), false);
    context->SetFont(font.Get());
    double width = 0, height = 0;
    context->GetTextBoxSize(text, width, height, false);
    // Rounded up so that no part is cut, and capped to fit a short. A text of 80.2 by 15.5 gives
    // 81 by 16, and at 90 or 270 degrees the swap below makes it 16 by 81.
    short w = short(std::min(32767.0, std::ceil(width))), h = short(std::min(32767.0, std::ceil(height)));
    if (fTextAngle.Get() == 90 || fTextAngle.Get() == 270)
        std::swap(w, h);
    outWidth = w;
    outHeight = h;
}

void VJsonWidgetStaticText::DoAcceptSize(VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inAdjust)
{
    VJsonLayoutObject::DoAcceptSize(ioContext, ioWidth, ioHeight, inAdjust);
    // Without inAdjust only the base limits apply; the rounding to whole lines below changes the
    // height and never the width.
    if (!inAdjust || ioHeight == nullptr)
        return;
    VRefPtr<VFont> font(RetainVFont(0), false);
    if (font.Get() == nullptr)
        return;
    // With a line height of 14, a height of 40 holds two full lines and becomes 28, while a height
    // of 10 becomes 14. A line height of zero or less is turned away below, as it is used as a
    // divisor.
    const double line = VFontMetrics(font.Get()).GetLineHeight();
    if (line <= 0)
        return;
    // A whole number of lines, one at least.
    const double height = *ioHeight;
    *ioHeight = short(line > height ? std::ceil(line) : std::ceil(std::floor(height / line) * line));
}

// ---- The group box

VJsonWidgetGroupBox::VJsonWidgetGroupBox(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetTextBase(inDocument, inJSON, kObjectKind)
{
    _InitProperties();
}

VJsonWidgetGroupBox::VJsonWidgetGroupBox(VJSONLayoutDocument* inDocument)
    : VJsonWidgetTextBase(inDocument, VString("groupBox"), kObjectKind)
{
    _InitProperties();
}

int VJsonWidgetGroupBox::GetVIObjKindForAutomaticFont() const { return kVI_GroupBox; }

// The group box has fewer slots than the static text: it sets up no fill, border style or angle,
// and adds no slot of its own to GetOwnSlot.
void VJsonWidgetGroupBox::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    fFont._InitProperties(*this);
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
    InitProp(fText, VString(), &K::text, true);
    InitProp(fTextAlign, e_h_automatic, &K::textAlign, true);
}

void VJsonWidgetGroupBox::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    LoadStrokeColor(*this, fStroke);
    fFont.Load(GetAccessor());
    fTextAlign.Load(GetAccessor());
    fText.Load(GetAccessor());
}

void VJsonWidgetGroupBox::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    if (inID == 231) {
        _UpdateChoiceList(ioCommand, VString("fontFamilly_1"), VJSONLayoutCommand::eChoiceList_Values);
        return;
    }
    VJsonWidgetTextBase::DoUpdateChoiceList(inID, ioCommand);
}

// The title strip: one text line high at the top of the box, 7 in from each side. Bounds with left
// 100, right 200 and top 50 and a text height of 14 give 107 to 193 across and 50 to 64 down. If
// the font gives no height, the strip is empty and no point lies inside it.
void VJsonWidgetGroupBox::GetTEBounds(Rect& outBounds) const
{
    const Rect& r = GetBounds();
    short height = 0, ascent = 0;
    (void)const_cast<VJsonWidgetGroupBox*>(this)->GetFontHeight(height, ascent);
    outBounds = Rect{r.top, int16_t(r.left + 7), int16_t(r.top + std::max<short>(height, 0)), int16_t(r.right - 7)};
}

// Only the title is edited in place, so the editor covers the strip and not the whole box.
void VJsonWidgetGroupBox::EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const
{
    Rect band;
    GetTEBounds(band);
    outBounds = TextWidgetVRect(band);
    outFixedSize = true;
}

void VJsonWidgetGroupBox::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    SetUpTextDrawing(ioContext);
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    VString title;
    GetStringToDraw(title);
    ioContext.SaveContext();
    // The clip keeps a long title inside the box. It ends with the RestoreContext below, so the
    // tracking frame and the drag highlight are drawn without it.
    ioContext.ClipRect(TextWidgetVRect(rect));
    VIObj vi;
    // The title is handed over by address and so must outlive the VIDraw call below.
    InitVIParms(vi, kVI_GroupBox, rect, nullptr, &title);
    const uint32_t mode = ioContext.GetTextRenderingMode();
    // Clears bit 0 and sets bit 3 for this one drawing, leaving the other bits alone: a mode of 5
    // becomes 12. The old mode is put back right after.
    ioContext.SetTextRenderingMode((mode & ~1u) | 8u);
    vi.VIDraw(&ioContext, 1);
    ioContext.SetTextRenderingMode(mode);
    (void)ioContext.RestoreContext();
    if (fTrackingMode) {
        ioContext.SetLineWidth(1);
        (void)ioContext.SetLineStdPattern(VGraphicContext::kLineStdPatternDotted2);
        ioContext.FrameRect(TextWidgetVRect(rect));
        (void)ioContext.SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
    }
    if (IsDragHilited()) {
        Rect band;
        // The strip is in the coordinates of the object's bounds and has to be moved to where the
        // object is drawn. With bounds starting at left 100 and a screen rectangle at left 140, a
        // strip edge at 107 lands on 147.
        GetTEBounds(band);
        const Rect screen =
            Rect{int16_t(band.top - GetBounds().top + rect.top), int16_t(band.left - GetBounds().left + rect.left),
                 int16_t(band.bottom - GetBounds().top + rect.top), int16_t(band.right - GetBounds().left + rect.left)};
        DrawDragHilite(ioContext, inEditor, screen);
    }
    GCRestoreDrawing(ioContext);
}

// Here the current size is the lower limit, so fitting a group box can only enlarge it; an empty
// title leaves the size as it is. A title 60.3 wide asks for 61 + 15 = 76, which a box 200 wide
// ignores.
void VJsonWidgetGroupBox::BestSize(short& outWidth, short& outHeight) const
{
    short width = 0, height = 0;
    VString title;
    GetStringToDraw(title);
    if (!title.IsEmpty()) {
        std::unique_ptr<VGraphicContext, ContextReleaser> context(VGraphicContext::CreateForComputingMetrics());
        VRefPtr<VFont> font(const_cast<VJsonWidgetGroupBox*>(this)->RetainVFont(0), false);
        context->SetFont(font.Get());
        if (!fText.Get().IsEmpty())
            width = short(std::min(32767.0, std::ceil(context->GetTextWidth(title)) + 15));
        height = short(std::min(32767.0, std::ceil(context->GetFontMetrics().GetLineHeight())));
    }
    // Never smaller than it is.
    outWidth = std::max<short>(width, GetWidth());
    outHeight = std::max<short>(height, GetHeight());
}

// Sets minimum sizes that hold whether or not inAdjust is set, as that flag only goes to the base.
// Either pointer may be null, and then that side is skipped.
void VJsonWidgetGroupBox::DoAcceptSize(VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inAdjust)
{
    VJsonLayoutObject::DoAcceptSize(ioContext, ioWidth, ioHeight, inAdjust);
    VRefPtr<VFont> font(RetainVFont(0), false);
    if (font.Get() == nullptr)
        return;
    std::unique_ptr<VGraphicContext, ContextReleaser> context(VGraphicContext::CreateForComputingMetrics());
    context->SetFont(font.Get());
    // Room for one line and 5 more: a line height of 15.2 gives a minimum of 21.
    if (ioHeight != nullptr)
        *ioHeight = std::max<short>(*ioHeight, short(std::ceil(context->GetFontMetrics().GetLineHeight()) + 5));
    // The 14 equals the two side insets of 7 in GetTEBounds. A text 60.3 wide needs 75, so a width
    // of 50 grows to 75 and 90 is kept. The stored text is measured here, while BestSize measures
    // the displayed one.
    if (ioWidth != nullptr && !fText.Get().IsEmpty())
        *ioWidth = std::max<short>(*ioWidth, short(std::ceil(context->GetTextWidth(fText.Get())) + 14));
}

// The static text leaves one of its sizes to kBestSize, whereas the group box below passes plain
// numbers for both.
void widgetkind_Text() { VJsonWidgets::RegisterWidget<VJsonWidgetStaticText>("text", 7, 100, VJsonWidgets::kBestSize); }
void widgetkind_GroupBox() { VJsonWidgets::RegisterWidget<VJsonWidgetGroupBox>("groupBox", 8, 100, 50); }

}   // namespace ovak

// Form decorators: the object makers, natural field sizes, page blocks,
// list columns and button bars shared by the styles, and the screen and
// print styles' backgrounds and list forms.
#include "formeditor/wizard/detail/AFormDecorator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/detail/AButtonFamily.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "forms/model/V8ZColor.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/model/VKeyNames.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFolder.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

using Key = VValueBag::StKey;

// Copy on write: the holder gets a private clone of its bag, or a new empty one, so a change made
// through the returned pointer does not reach other holders of the old bag. The pointer belongs to
// ioBag. Each call clones again, so don't keep a pointer from an earlier call on the same holder.
VValueBag* dec_OwnBag(VRefPtr<VValueBag>& ioBag)
{
    auto* copy = ioBag ? new VValueBag(*ioBag) : new VValueBag();
    ioBag = VRefPtr<VValueBag>(copy, false);
    return copy;
}

// The old colour is removed first, because adding an element would otherwise leave two under the
// same key. If the colour cannot be saved, the key ends up with no colour at all rather than the
// old one.
void dec_SetColor(VValueBag& ioBag, const char* inKey, const V8ZColor& inColor)
{
    ioBag.RemoveElements(Key(inKey));
    auto child = AdoptRef(new VValueBag());
    VString kind;
    if (inColor.SaveToBag(*child, kind) == VE_OK)
        (void)ioBag.AddElement(Key(inKey), child.Get());
}

// The drawing of a shape: line width, line and fill modes and colours.
void dec_SetDrawing(::LayoutObject* ioObject, int16_t inLineWidth, int16_t inLineMode, int16_t inFillMode,
                    const V8ZColor& inLine, const V8ZColor& inFill)
{
    // An object without descriptions has nowhere to keep a drawing and is left as it is; the
    // caller gets no sign of that.
    VIFFDescriptions* descriptions = VIFFDescriptionsOf(ioObject);
    if (descriptions == nullptr)
        return;
    // One clone serves all five settings. Entries of the old drawing bag that are not set below
    // survive, since the clone starts from them.
    VValueBag* drawing = dec_OwnBag(descriptions->drawing);
    (void)drawing->SetLong(Key("line_width"), inLineWidth);
    (void)drawing->SetLong(Key("line_mode"), inLineMode);
    (void)drawing->SetLong(Key("fill_mode"), inFillMode);
    dec_SetColor(*drawing, "line_color", inLine);
    dec_SetColor(*drawing, "fill_color", inFill);
}

// Changes the fill mode alone: line width, line mode and colours come along in the cloned bag.
// Used after a style has been applied, so it overrides what the style gave.
void dec_SetFillMode(::LayoutObject* ioObject, int16_t inFillMode)
{
    if (VIFFDescriptions* descriptions = VIFFDescriptionsOf(ioObject))
        (void)dec_OwnBag(descriptions->drawing)->SetLong(Key("fill_mode"), inFillMode);
}

// How a picture of the wizard fills its rectangle: 0 scaled to it (the
// band and header strips), 2 tiled (a thin picture of a bar stretched
// along the band, which would otherwise smear).
enum : uint8_t { kDec_PictureScaled = 0, kDec_PictureTiled = 2 };

// Objects that are not pictures are passed over silently, so callers may hand in members of a
// mixed chain without testing their class first.
void dec_SetPictureFit(::LayoutObject* ioObject, uint8_t inFit)
{
    if (auto* image = dynamic_cast<ImageObject*>(ioObject))
        image->SetDisplayFormat(inFit);
}

// The measures of a style's font: line height, widths of "A" and "8".
struct dec_Metrics {
    // These defaults stand when no graphic context can be made. Widths are then estimated as
    // characters times wA, so a five-letter name counts 5 * 8 = 40.
    double lineHeight = 16, wA = 8, w8 = 7;
    VRefPtr<VGraphicContext> context;
    std::string font;   // the font's description, which keys the widths
    double Width(const VString& inText) const
    {
        // Field names repeat across tables and builds: each width of a
        // font is measured once per thread.
        thread_local std::map<std::string, double> sWidths;
        // The newline keeps font and text apart in the key. Metrics without a context have an
        // empty font, so their estimated widths never share an entry with measured ones.
        const std::string key = font + "\n" + inText.ToStdString();
        if (const auto it = sWidths.find(key); it != sWidths.end())
            return it->second;
        const double width = context ? context->GetTextWidth(inText) : inText.GetLength() * wA;
        // The cap bounds the memory of a long-lived thread. Once 16384 widths are stored, new
        // texts are still measured and returned correctly, just not remembered.
        if (sWidths.size() < 16384)
            sWidths.emplace(key, width);
        return width;
    }
};

// What the measures of a style depend on: its font, size, face and
// whether a style sheet gives the font.
std::string dec_FontKey(const FormGenStyle* inStyle)
{
    // Everything that can change a measured width must be part of this key, or two styles would
    // share wrong measures. Size 12, face 1 and sheet mode -1 give the font name followed by
    // "/12/1/-1"; a missing style gives "standard".
    return inStyle != nullptr ? AStyleSet::FontNameOf(*inStyle).ToStdString() + "/" + std::to_string(inStyle->size) +
                                    "/" + std::to_string(inStyle->face) + "/" + std::to_string(inStyle->sheetMode)
                              : std::string("standard");
}

// Builds the measures from scratch: the context supplies text widths, while a separately retained
// font supplies the line height. Call it through dec_Measure, which keeps the result.
dec_Metrics dec_MeasureNew(const AStyleSet* inSet, int16_t inStyle)
{
    dec_Metrics metrics;
    metrics.context = VRefPtr<VGraphicContext>(VGraphicContext::CreateForComputingMetrics(), false);
    // Returning here leaves the defaults 16, 8 and 7 and a null context, which Width answers with
    // its estimate.
    if (!metrics.context)
        return metrics;
    // The style has to be current in the context before any GetTextWidth below, as the widths of
    // "A" and "8" are taken with whatever font the context holds.
    if (inSet != nullptr)
        inSet->aSetStyleAsCurrent(*metrics.context, inStyle);
    const FormGenStyle* style = inSet != nullptr ? inSet->aGetStyle(inStyle) : nullptr;
    // Sheet mode -1 means that the style names its own font: bit 1 of the face is bold, bit 2
    // italic, and a size of 0 or less becomes 12. Any other mode, or no style, measures a standard
    // font instead.
    VRefPtr<VFont> font(style != nullptr && style->sheetMode == -1
                            ? VFontMgr::RetainFont(AStyleSet::FontNameOf(*style),
                                                   VFontFace(((style->face & 1) != 0 ? kFontFaceBold : 0) |
                                                             ((style->face & 2) != 0 ? kFontFaceItalic : 0)),
                                                   style->size > 0 ? style->size : 12, 72)
                            : VFontMgr::RetainStdFont(2),
                        false);
    if (font) {
        const VFontMetrics fm(font.Get());
        // Rounded up so that a row never cuts its text, and held to at least 1. A height of 0
        // would be read later as a field that fills its room.
        metrics.lineHeight = std::max(1.0, std::ceil(fm.GetLineHeight()));
    }
    metrics.font = dec_FontKey(style);
    metrics.wA = metrics.context->GetTextWidth(VString("A"));
    metrics.w8 = metrics.context->GetTextWidth(VString("8"));
    return metrics;
}

// The measures of a style, looked up once per decorator: fonts and
// contexts are dear to make and every field of a build asks again. The
// measures of a font are made once per thread, since every form of a batch
// uses the same few.
const dec_Metrics& dec_Measure(std::map<int16_t, std::shared_ptr<void>>& ioCache, const AStyleSet* inSet,
                               int16_t inStyle)
{
    // Two levels of cache: this slot belongs to the decorator and is keyed by style number, the
    // map below belongs to the thread and is keyed by font. The slot is a shared_ptr<void>, yet
    // only dec_Metrics are ever stored here, which is what makes the casts valid.
    std::shared_ptr<void>& slot = ioCache[inStyle];
    if (slot)
        return *static_cast<const dec_Metrics*>(slot.get());
    thread_local std::map<std::string, std::shared_ptr<dec_Metrics>> sByFont;
    const std::string key = dec_FontKey(inSet != nullptr ? inSet->aGetStyle(inStyle) : nullptr);
    if (const auto it = sByFont.find(key); it != sByFont.end()) {
        slot = it->second;
    } else {
        auto metrics = std::make_shared<dec_Metrics>(dec_MeasureNew(inSet, inStyle));
        // Past 256 fonts the measures are kept by the decorator's slot alone. The returned
        // reference stays valid in either case, because the slot shares ownership for as long as
        // the cache keeps its entry.
        if (sByFont.size() < 256)
            sByFont.emplace(key, metrics);
        slot = std::move(metrics);
    }
    return *static_cast<const dec_Metrics*>(slot.get());
}

// Kind 2 counts as multi-line whatever the structure says; other kinds depend on the field's own
// setting.
bool dec_IsMultiLine(VDB8ZTableProxy* inTable, int16_t inField, uint8_t inKind)
{
    return inKind == 2 || IsFieldMultiLine(inTable, inField);
}

}   // namespace

// ---------------------------------------------------------------------------
// Chains

::LayoutObject* wFirstObj(::LayoutObject* inChain)
{
    // Any member of a chain may be passed, not just its head; null comes back as null. The other
    // chain helpers rely on this to accept a chain by any of its objects.
    while (inChain != nullptr && inChain->GetPreviousObject() != nullptr)
        inChain = inChain->GetPreviousObject();
    return inChain;
}

::LayoutObject* wLastObj(::LayoutObject* inChain)
{
    while (inChain != nullptr && inChain->GetNextObject() != nullptr)
        inChain = inChain->GetNextObject();
    return inChain;
}

// Deletes the whole chain, including the objects before inChain. An object that has already been
// pushed onto a larger chain therefore cannot be deleted alone with this; the builders delete a
// rejected label or field before pushing it.
void wDeleteObj(::LayoutObject* inChain)
{
    ::LayoutObject* first = wFirstObj(inChain);
    // The method numbers are cleared in a pass of their own, before anything is freed, so that
    // deleting an object does not take its method along.
    for (::LayoutObject* o = first; o != nullptr; o = o->GetNextObject())
        if (auto* editable = dynamic_cast<EditableObject*>(o))
            editable->fNumProc = 0;   // the method stays
    VIFFDeleteChain(first);
}

// The shift is relative and covers the whole chain from its first object. Objects must be moved
// before they are joined to others, or the others move as well.
void wMoveObj(::LayoutObject* inChain, int16_t inDH, int16_t inDV)
{
    for (::LayoutObject* o = wFirstObj(inChain); o != nullptr; o = o->GetNextObject()) {
        Rect r = o->GetBounds();
        QDOffsetRect(&r, inDH, inDV);
        o->SetBounds(r);
    }
}

Rect wGetObjectsBounds(::LayoutObject* inChain)
{
    // An empty chain gives the zero rectangle, so its width and height count as 0 in the callers'
    // sums. Otherwise the first object's rectangle is taken as it is, and the zero start value is
    // never merged in.
    Rect bounds{0, 0, 0, 0};
    bool first = true;
    for (::LayoutObject* o = wFirstObj(inChain); o != nullptr; o = o->GetNextObject()) {
        const Rect r = o->GetBounds();
        if (first)
            bounds = r;
        else
            QDUnionRect(&bounds, &r, &bounds);
        first = false;
    }
    return bounds;
}

// A chain lies inside the area when cutting its bounds to the area changes nothing. Bounds from 10
// to 210 in an area from 0 to 200 are cut to 10..200 and fail. An empty chain passes.
bool wCheckObjBounds(::LayoutObject* inChain, const Rect& inArea)
{
    if (inChain == nullptr)
        return true;
    const Rect bounds = wGetObjectsBounds(inChain);
    Rect inside{0, 0, 0, 0};
    (void)QDSectRect(&bounds, &inArea, &inside);
    return QDEqualRect(&inside, &bounds);
}

::LayoutObject* wPushObj(::LayoutObject*& ioHolder, ::LayoutObject* inChain)
{
    // Pushing null changes nothing. After a push ioHolder stands on the last object, which keeps
    // the next push short, so a caller who wants the head must go back with wFirstObj. The return
    // value is inChain itself, not the head.
    if (inChain == nullptr)
        return nullptr;
    ::LayoutObject* first = wFirstObj(inChain);
    if (::LayoutObject* last = wLastObj(ioHolder)) {
        // Both links are needed: the walk to the head follows the previous links, and every loop
        // over a chain follows the next links.
        last->SetNextObject(first);
        first->SetPreviousObject(last);
    }
    ioHolder = wLastObj(first);
    return inChain;
}

::LayoutObject* wJoinObj(::LayoutObject* inFirst, ::LayoutObject* inSecond)
{
    // Either side may be null, which lets callers join optional parts such as a title or a date
    // without testing them. The result is always the head of the joined chain, with the first
    // chain's objects ahead of the second's.
    if (inFirst == nullptr)
        return wFirstObj(inSecond);
    ::LayoutObject* holder = inFirst;
    (void)wPushObj(holder, inSecond);
    return wFirstObj(inFirst);
}

// ---------------------------------------------------------------------------
// Base

std::unique_ptr<AFormDecorator> AFormDecorator::aNewDecorator(int16_t inType, AFormSample* inSample, bool inPreview)
{
    // Types other than print and XP, unknown ones included, get the OSX style, so the result is
    // never null.
    if (inType == kPrint)
        return std::make_unique<AFormPrint>(inSample, inPreview);
    if (inType == kXP)
        return std::make_unique<AFormXP>(inSample, inPreview);
    return std::make_unique<AFormOSX>(inSample, inPreview);
}

int16_t AFormDecorator::SampleKind() const { return fSample->aGetType(); }
uint16_t AFormDecorator::Flags() const { return fSample->GetFlags(); }
// Either label flag turns labels on. When both are set, LabelsInFront is true as well, and the
// layout puts labels in front rather than above.
bool AFormDecorator::LabelsOn() const { return (Flags() & (kFG_LabelsAbove | kFG_LabelsInFront)) != 0; }
bool AFormDecorator::LabelsInFront() const { return (Flags() & kFG_LabelsInFront) != 0; }

void AFormDecorator::aSetStyle(::LayoutObject* ioObject, int16_t inStyle)
{
    if (AStyleSet* set = fSample->GetStyleSet())
        set->aSetStyle(ioObject, inStyle);
}

// Gives a new object its defaults and a numbered name. The object must not be null, and its type
// decides which default name it gets.
void AFormDecorator::xDefaultObject(::LayoutObject* ioObject)
{
    if (auto* text = dynamic_cast<TextObject*>(ioObject))
        text->DefaultObject();
    // The counter rises for every object that passes here, even when its type is not in the table
    // and it stays unnamed. Names made by one decorator therefore differ in number across types as
    // well.
    ++fObjectCounter;
    // Default names of list 803 by object type.
    static const std::pair<int16_t, int> kItems[] = {{1, 33}, {2, 34},  {3, 42},  {4, 41},  {5, 35},  {6, 36},
                                                     {9, 37}, {10, 38}, {11, 39}, {18, 43}, {19, 40}, {20, 44}};
    for (const auto& [type, item] : kItems) {
        if (type != ioObject->GetObjectType())
            continue;
        VString name;
        gs(name, 803, item);
        // A missing string falls back to a fixed word, so the third object would be called
        // "Object3".
        if (name.IsEmpty())
            name = VString("Object");
        // With a document the name goes through AcceptObjectName, which has the other objects of
        // the form at hand; without one the name is set directly.
        name.AppendLong(fObjectCounter);
        if (VIFFLayoutContent* document = fSample->GetDocument())
            document->AcceptObjectName(name, ioObject);
        else
            ioObject->SetName(name);
        return;
    }
}

void AFormDecorator::BestTextSize(TextObject& inText, int16_t& outWidth, int16_t& outHeight)
{
    // Builds make the same texts again and again: each is measured once a
    // thread (the key holds the whole font).
    const std::string key = std::to_string(inText.GetSize()) + "\n" + std::to_string(inText.GetFace()) + "\n" +
                            std::to_string(inText.GetStyleSheet()) + "\n" + inText.GetFont().ToStdString() + "\n" +
                            inText.GetText().ToStdString();
    // The text stands last in the key because it may hold newlines itself, while the parts before
    // it are numbers and a font name. A setting that affects the size but is left out of the key
    // would return another text's size.
    thread_local std::map<std::string, std::pair<int16_t, int16_t>> sTextSizes;
    if (const auto it = sTextSizes.find(key); it != sTextSizes.end()) {
        outWidth = it->second.first;
        outHeight = it->second.second;
        return;
    }
    inText.BestSize(outWidth, outHeight);
    // As with the widths, a full map stops growing, and later texts are measured each time.
    if (sTextSizes.size() < 16384)
        sTextSizes.emplace(key, std::make_pair(outWidth, outHeight));
}

// Makes a text at the origin, sized to its content; callers then shift it into place with wMoveObj
// or SetBounds.
TextObject* AFormDecorator::aNewText(const VString& inText, int16_t inStyle, int16_t inWidth)
{
    auto* text = new TextObject();
    xDefaultObject(text);
    text->_SetText(inText);
    // Text and style must both be in place before BestTextSize, since content, font, size and face
    // all enter the measure.
    aSetStyle(text, inStyle);
    int16_t width = 0, height = 0;
    text->SetBounds(Rect{0, 0, 0, 0});
    BestTextSize(*text, width, height);
    // A negative width keeps the natural one. A width of 120 gives the rectangle 0, 0, height,
    // 120, whether the text fills it or not.
    text->SetBounds(Rect{0, 0, height, inWidth < 0 ? width : inWidth});
    return text;
}

TextObject* AFormDecorator::aNewText(const VString& inText, int16_t inStyle, const Rect& inRect)
{
    // An empty rectangle yields no text, so callers of this form, and of aNewTitle above it, have
    // to allow for null.
    if (QDEmptyRect(&inRect))
        return nullptr;
    TextObject* text = aNewText(inText, inStyle, int16_t(-1));
    xVerticalCenter(text, inRect);
    return text;
}

// Fits a text to the height of a rectangle and centres it vertically, while its width becomes the
// full width of the rectangle.
void AFormDecorator::xVerticalCenter(TextObject* ioObject, const Rect& inRect)
{
    if (ioObject == nullptr)
        return;
    const int16_t room = int16_t(inRect.bottom - inRect.top);
    int16_t width = 0, height = 0;
    BestTextSize(*ioObject, width, height);
    // A text too tall for the room is tried at size 12 and then at size 9, stopping as soon as it
    // fits. The size is measured again after each change, as the height decides whether to go on.
    for (int16_t size : {int16_t(12), int16_t(9)}) {
        if (height <= room)
            break;
        ioObject->SetSize(size);
        BestTextSize(*ioObject, width, height);
    }
    // If even size 9 is too tall, the height is cut to the room, so the text never leaves the
    // rectangle. In a box from 16 to 46, a height of 18 gives top = 62 / 2 - 9 = 22 and bottom 40.
    height = std::min(height, room);
    const int16_t top = int16_t((inRect.top + inRect.bottom) / 2 - height / 2);
    ioObject->SetBounds(Rect{top, inRect.left, int16_t(top + height), inRect.right});
}

::LayoutObject* AFormDecorator::aNewFrameRect(const Rect& inRect, int16_t inAppearance)
{
    auto* frame = new RectObject();
    xDefaultObject(frame);
    frame->SetBounds(inRect);
    // Just appearance 0 draws its own line through line mode 1; other appearances set mode 0 and
    // leave the frame to the appearance. The inside is not filled in either case.
    dec_SetDrawing(frame, 1, inAppearance == 0 ? 1 : 0, 0, AStyleSet::GetIndexedColor(271, false),
                   AStyleSet::GetIndexedColor(0, true));
    frame->SetAppearance(inAppearance);
    return frame;
}

::LayoutObject* AFormDecorator::aNewPlainRect(const Rect& inRect, const V8ZColor& inColor, bool inFramed)
{
    auto* frame = new RectObject();
    xDefaultObject(frame);
    frame->SetBounds(inRect);
    // Line and fill share one colour, so a framed rectangle shows no separate edge. Without a
    // frame the line mode is 0 and the fill alone remains.
    dec_SetDrawing(frame, 1, inFramed ? 1 : 0, 1, inColor, inColor);
    return frame;
}

::LayoutObject* AFormDecorator::aNewLine(int16_t inTop, int16_t inLeft, int16_t inWidth, int16_t inHeight,
                                         const V8ZColor& inColor)
{
    auto* line = new LineObject();
    xDefaultObject(line);
    // A height of 0 makes a horizontal line and a width of 0 a vertical one. Top 40, left 0, width
    // 600 and height 0 give the rectangle 40, 0, 40, 600.
    line->SetBounds(Rect{inTop, inLeft, int16_t(inTop + inHeight), int16_t(inLeft + inWidth)});
    dec_SetDrawing(line, 1, 1, 0, inColor, AStyleSet::GetIndexedColor(0, true));
    return line;
}

::LayoutObject* AFormDecorator::aNewGroupBox(const Rect& inRect, const VString& inText)
{
    auto* box = new GroupBoxObj();
    xDefaultObject(box);
    box->_SetText(inText);
    // Shared styles are numbered in runs by sample kind: group boxes start at 999, titles at 1005
    // and displays at 1011, each plus the kind. Kind 1 uses 1000, 1006 and 1012.
    aSetStyle(box, int16_t(999 + SampleKind()));
    box->SetBounds(inRect);
    return box;
}

::LayoutObject* AFormDecorator::aNewVarDisp(const Rect& inRect, int16_t inAction, bool inRight)
{
    if (QDEmptyRect(&inRect))
        return nullptr;
    auto* display = new VarObject();
    display->fSubType = 1;
    // The style comes first, and the fill mode and justification after it, so that these two win
    // over the style's own values.
    aSetStyle(display, int16_t(1011 + SampleKind()));
    dec_SetFillMode(display, 0);
    if (inRight)
        if (VIFFDescriptions* d = VIFFDescriptionsOf(display))
            (void)dec_OwnBag(d->font)->SetLong(Key("font_just"), 9);
    // The display is 16 high and at most 100 wide, less when the rectangle is narrower. Aligned
    // right in a rectangle from 300 to 500 it runs from 400 to 500; aligned left, from 300 to 400.
    const int16_t height = 16, width = std::min<int16_t>(100, int16_t(inRect.right - inRect.left));
    const int16_t left = inRight ? int16_t(inRect.right - width) : inRect.left;
    const int16_t top = int16_t((inRect.top + inRect.bottom) / 2 - height / 2);
    display->SetBounds(Rect{top, left, int16_t(top + height), int16_t(left + width)});
    AButtonAction(inAction).aApplySettings(display, fSample->GetDocument(), fPreview);
    // The action's settings may already have named the object, and that name is kept. Only a
    // nameless display is given the fallback.
    if (display->GetName().IsEmpty()) {
        VString name("Display");
        fSample->GetDocument()->AcceptObjectName(name, display);
    }
    // Set after the action's settings, so this value stands whatever they put there.
    display->fScriptFlags = 98;
    return display;
}

::LayoutObject* AFormDecorator::aNewTitle(const Rect& inRect)
{
    // Null when the form has no title. Both this and a null from an empty rectangle are normal
    // results: the backgrounds leave out the header's room when none of its parts exist.
    if ((Flags() & kFG_WithTitle) == 0)
        return nullptr;
    return aNewText(fSample->aGetFormTitle(255), int16_t(1005 + SampleKind()), inRect);
}

::LayoutObject* AFormDecorator::aNewRecordNumber(const Rect& inRect, bool inRight)
{
    const int16_t kind = SampleKind();
    // Needs both the flag and a sample of kind 1 or 3; for other kinds the flag is ignored.
    if ((Flags() & kFG_WithRecordNumber) == 0 || (kind != 1 && kind != 3))
        return nullptr;
    return aNewVarDisp(inRect, 1000, inRight);
}

::LayoutObject* AFormDecorator::aNewPrintingPageNumber(const Rect& inRect, bool inRight)
{
    const int16_t kind = SampleKind();
    // Page numbers belong to kinds 3 and 4, so a flag left on for another kind has no effect.
    if ((Flags() & kFG_WithPageNumber) == 0 || (kind != 3 && kind != 4))
        return nullptr;
    return aNewVarDisp(inRect, 1001, inRight);
}

::LayoutObject* AFormDecorator::aNewDate(const Rect& inRect, bool inRight)
{
    const bool date = (Flags() & kFG_WithDate) != 0, time = (Flags() & kFG_WithTime) != 0;
    if (!date && !time)
        return nullptr;
    // Date and time together are one display with action 1005, not two objects. A date alone uses
    // 1002 and a time alone 1003.
    return aNewVarDisp(inRect, date && time ? 1005 : date ? 1002 : 1003, inRight);
}

::LayoutObject* AFormDecorator::aNewFormPageNumber(const Rect& inRect, bool inRight)
{
    const int16_t kind = SampleKind();
    if ((Flags() & kFG_SeveralPages) == 0 || (kind != 1 && kind != 3))
        return nullptr;
    return aNewVarDisp(inRect, 1004, inRight);
}

::LayoutObject* AFormDecorator::aNewImage(const VString& inPath, const Rect& inRect)
{
    // Always returns an object, even when the picture cannot be found or read. Callers rely on
    // this and set its resizing without a null test; the image is then simply without a picture.
    auto* image = new ImageObject();
    xDefaultObject(image);
    image->SetBounds(inRect);
    dec_SetFillMode(image, 1);
    dec_SetPictureFit(image, kDec_PictureScaled);
    VRefPtr<VFolder> folder =
        gDatabase_dial8z != nullptr ? AdoptRef(gDatabase_dial8z->RetainResourcesFolder()) : VRefPtr<VFolder>();
    if (folder) {
        const std::filesystem::path path =
            std::filesystem::path(folder->GetPath().GetPath().ToStdString()) / inPath.ToStdString();
        std::ifstream in(path, std::ios::binary);
        // The whole file is read into memory. A file that does not open leaves the stream failed
        // and the vector empty, which the next test catches before any decoding.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VPicture picture;
        if (!bytes.empty() && picture.FromPtr(bytes.data(), VSize(bytes.size()), VString("image/png")) == VE_OK)
            (void)image->SetPict(picture);
    }
    return image;
}

::LayoutObject* AFormDecorator::aNewSlider(const Rect& inRect, int32_t inNumber, bool inSplitter)
{
    // A splitter and a plain slider share this code and differ in subtype, action and appearance.
    auto* slider = new VarObject();
    slider->fSubType = inSplitter ? 7 : 29;
    slider->fAction = VString(inSplitter ? "automaticSplitter" : "none");
    slider->SetAppearance(inSplitter ? 0 : 4);
    Rect r = inRect;
    // A rectangle without thickness is widened by one on each side so that there is something to
    // grab: left and right both at 50 become 49 and 51. The two directions are treated separately.
    if (r.bottom == r.top) {
        --r.top;
        ++r.bottom;
    }
    if (r.right == r.left) {
        --r.left;
        ++r.right;
    }
    slider->SetBounds(r);
    slider->fScriptFlags = 16;
    VString name;
    gs(name, 852, 56);
    if (name.IsEmpty())
        name = VString("Splitter");
    // The caller supplies the number, and aCreateListForm counts it up from 1, giving names such
    // as "Splitter1" and "Splitter2" when the string is missing.
    name.AppendLong(inNumber);
    fSample->GetDocument()->AcceptObjectName(name, slider);
    dec_SetFillMode(slider, 0);
    return slider;
}

// Works out the natural height and the ideal, smallest and largest width of a field from its kind,
// its length and the measures of its style. On a page, a width or height of 0 means that the field
// fills its room; _aBuildField turns that into 1000.
void AFormDecorator::_aGetFieldBounds(int16_t inTable, int16_t inField, bool inList, int16_t& outHeight,
                                      int16_t& outIdeal, int16_t& outMin, int16_t& outMax, int16_t inStyle) const
{
    // Table 0 stands for the form's own table. Other numbers are looked up in that table's
    // database, and without one the result is null.
    VDB8ZTableProxy* table = inTable == 0 ? fSample->GetTable()
                             : fSample->GetTable() != nullptr && fSample->GetTable()->GetDatabase() != nullptr
                                 ? fSample->GetTable()->GetDatabase()->GetCritHandle(inTable)
                                 : nullptr;
    const dec_Metrics& m = dec_Measure(fMetrics, fSample->GetStyleSet(), inStyle);
    const int16_t h = int16_t(m.lineHeight);
    short length = 0;
    const uint8_t kind = VDB8ZTableProxy::GetFieldKind(table, inField, &length, false);
    const bool page = !inList;
    // A smallest or largest width given as 0 means the same as the ideal one. Widths are rounded
    // up so that the text measured for them still fits.
    auto set = [&](double inHeight, double inIdeal, double inMin, double inMax) {
        outHeight = int16_t(inHeight);
        outIdeal = int16_t(std::ceil(inIdeal));
        outMin = inMin == 0 ? outIdeal : int16_t(std::ceil(inMin));
        outMax = inMax == 0 ? outIdeal : int16_t(std::ceil(inMax));
    };
    switch (kind) {
        case 0:
        case 2: {
            // The length counts for kind 0 only, and 50 characters are the limit. A length of 20
            // gives 20, while a length of 80 or 0 gives 50, as does kind 2.
            const int n = std::min(kind == 0 && length > 0 ? int(length) : 50, 50);
            if (dec_IsMultiLine(table, inField, kind)) {
                // Multi-line text takes four lines and all the width on a page, but a single line
                // in a list, where the width can range from 15 to 80 characters.
                if (page)
                    set(4 * h, 0, 0, 0);
                else
                    set(h, 30 * m.wA, 15 * m.wA, 80 * m.wA);
            } else if (page) {
                set(h, n * m.wA, 0, 0);
            } else {
                // In a list the ideal is 70 percent of the characters, and the smallest is half
                // the width or ten characters, whichever is less. With 30 characters and wA 8:
                // largest 240, ideal 21 * 8 = 168, smallest min(120, 80) = 80.
                const double max = n * m.wA;
                set(h, (n * 70 / 100) * m.wA, std::min(max / 2, 10 * m.wA), max);
            }
            break;
        }
        // Widths of numeric kinds are counted in the width of "8" rather than "A". The three
        // factors are the ideal, smallest and largest number of digits.
        case 1:
        case 25:
            set(h, 9 * m.w8, 6 * m.w8, 15 * m.w8);
            break;
        // On a page both height and width are left open, which makes the field square in
        // xCreateFieldsBlockForPage. In a list it is fixed at 50 by 50.
        case 3:
            if (page)
                set(0, 0, 0, 0);
            else
                set(50, 50, 50, 50);
            break;
        // The width comes from a sample text in the style's font plus a margin of 10. Smallest and
        // largest equal it, so a column of this kind keeps its width.
        case 4:
            set(h, m.Width(VString("28/12/2000")) + 10, 0, 0);
            break;
        case 6: {
            VString label;
            // The same string is set as the field's format in _aBuildField. The two must stay the
            // same item, or the measured width no longer matches the text shown.
            gs(label, 145, 1);
            set(std::max<int16_t>(h, 16), m.Width(label) + 40, 16, 0);
            break;
        }
        case 8:
            set(h, 7 * m.w8, 4 * m.w8, 8 * m.w8);
            break;
        case 9:
            set(h, 8 * m.w8, 5 * m.w8, 14 * m.w8);
            break;
        case 11:
            set(h, m.Width(VString("88:88:88")) + 6, 0, 0);
            break;
        case 38:
            if (page)
                set(4 * h, 0, 0, 0);
            else
                set(h, 50 * m.wA, 15 * m.wA, 120 * m.wA);
            break;
        // Kinds without a rule of their own get one line and a fixed width of 20, so that a build
        // can go on.
        default:
            set(h, 20, 20, 20);
            break;
    }
    // Page fields that fill the room ask for 0 widths or heights.
    if (page && outIdeal == 0)
        outMin = outMax = 0;
}

::LayoutObject* AFormDecorator::_aBuildField(int16_t inTable, int16_t inField, bool inList, bool inEnterable,
                                             int16_t inStyle)
{
    int16_t height = 0, ideal = 0, minimum = 0, maximum = 0;
    // The bounds must be measured with the style applied at the end of this method; another style
    // would give a size that does not suit the font.
    _aGetFieldBounds(inTable, inField, inList, height, ideal, minimum, maximum, inStyle);
    // An open width or height becomes 1000, a mark rather than a size. The page layout tests for
    // 1000 and above, and the list layout reduces such a height to 50.
    if (ideal == 0)
        ideal = 1000;
    if (height == 0)
        height = 1000;
    auto* field = new FieldObject();
    VDB8ZTableProxy* formTable = fSample->GetTable();
    // Table 0 is replaced by the form table's real number, so the built object always names its
    // table outright when there is one.
    field->fTableNumber = inTable == 0 && formTable != nullptr ? formTable->GetTableNumber() : inTable;
    field->fFieldNumber = inField;
    V8ZDatabase* database = formTable != nullptr ? formTable->GetDatabase() : nullptr;
    VDB8ZTableProxy* table = inTable == 0          ? formTable
                             : database != nullptr ? database->GetCritHandle(inTable)
                                                   : nullptr;
    field->SetStructure(table);
    field->SetAppearance(6);
    field->DefaultObject();
    field->fScriptFlags = DfltScriptFlags(0, 0);
    short length = 0;
    const uint8_t kind = VDB8ZTableProxy::GetFieldKind(table, inField, &length, false);
    // Multi-line and styled text are switched on for samples of kind 1 alone; in the others the
    // field keeps its defaults.
    if ((kind == 0 || kind == 2) && SampleKind() == 1) {
        field->fMultiline = dec_IsMultiLine(table, inField, kind) ? 1 : 0;
        if (IsFieldStyledText(table, inField))
            field->fStyledText = 1;
    }
    if (kind == 4)
        VStringToDisplayFormat(VString("\x07\x01"), field->fFormat);
    if (kind == 6) {
        VString format;
        gs(format, 145, 1);
        if (!format.IsEmpty())
            VStringToDisplayFormat(format, field->fFormat);
    }
    if (kind == 38 && SampleKind() == 1)
        field->fMultiline = 1;
    // Enterable through the entry attributes is the run-time's: the field
    // keeps the structure's unless the sample makes it display only.
    if (!inEnterable)
        field->fFocusable = false;
    VString name;
    VDB8ZTableProxy::GetFieldName(table, inField, name);
    // A field of another table carries the decorated table name in front, which keeps fields of
    // the same name in two tables apart.
    if (inTable != 0) {
        VString decorated;
        GetDecoratedTableName(table, decorated);
        decorated.AppendString(name);
        name = decorated;
    }
    if (name.IsEmpty())
        name = VString("Field");
    fSample->GetDocument()->AcceptObjectName(name, field);
    field->SetBounds(Rect{0, 0, height, ideal});
    aSetStyle(field, inStyle);
    return field;
}

::LayoutObject* AFormDecorator::_aBuildTitle(int16_t inTable, int16_t inField, int16_t inWidth, int16_t inStyle)
{
    VString label;
    // Dynamic names put a reference in the label instead of the name, so field 5 of table 3
    // becomes "<?[3]5>". For table 0 the form table's number is written out; without a form table
    // the brackets are left out.
    if ((Flags() & kFG_DynamicNames) != 0) {
        label = VString("<?");
        if (inTable != 0) {
            label.AppendUniChar('[');
            label.AppendLong(inTable);
            label.AppendUniChar(']');
        } else if (fSample->GetTable() != nullptr) {
            label.AppendUniChar('[');
            label.AppendLong(fSample->GetTable()->GetTableNumber());
            label.AppendUniChar(']');
        }
        label.AppendLong(inField);
        label.AppendUniChar('>');
    } else {
        VDB8ZTableProxy* formTable = fSample->GetTable();
        VDB8ZTableProxy* table = inTable == 0 || formTable == nullptr || formTable->GetDatabase() == nullptr
                                     ? formTable
                                     : formTable->GetDatabase()->GetCritHandle(inTable);
        VDB8ZTableProxy::GetFieldName(table, inField, label);
    }
    // Added to plain and dynamic labels alike. The page layout allows 15 for it when it computes
    // the common label width.
    if ((Flags() & kFG_LabelColon) != 0)
        label.AppendCString(" : ");
    // A negative width keeps the label's natural width. One-per-line pages pass the common width
    // and lists pass the column's width.
    return aNewText(label, inStyle, inWidth);
}

::LayoutObject* AFormDecorator::xCreateFieldsBlockForPage(const Rect& inArea, int32_t inGroup, int32_t& ioIndex,
                                                          bool& outComplete)
{
    // Lays fields in rows from left to right until the group ends or the area is full. outComplete
    // turns false when a field does not fit, and ioIndex then tells where to go on. A missing
    // group counts as complete and gives null.
    outComplete = true;
    const AFieldGroup* group = fSample->GetGroups() != nullptr ? fSample->GetGroups()->GetGroup(inGroup) : nullptr;
    if (group == nullptr)
        return nullptr;
    int16_t rowGap = 0, labelGap = 0, fieldGap = 0, insetH = 0, insetV = 0;
    _aGetParmsFormPage(rowGap, labelGap, fieldGap, insetH, insetV);
    const bool labels = LabelsOn(), front = LabelsInFront();
    const bool aligned = (Flags() & kFG_OneFieldPerLine) != 0;
    int16_t alignedWidth = 0;
    // One field per line: all labels get the width of the widest title, plus 15 for a colon, so
    // that the fields start in line. A widest title of 90 with a colon gives 105.
    if (aligned && labels)
        alignedWidth =
            int16_t(fSample->aGetMaxFieldTitleWidth(inGroup, 0) + ((Flags() & kFG_LabelColon) != 0 ? 15 : 0));
    const Rect area{int16_t(inArea.top + insetV), int16_t(inArea.left + insetH), int16_t(inArea.bottom - insetV),
                    int16_t(inArea.right - insetH)};
    // x and y are the place of the next field. nextY is the top of the next row: the lowest bottom
    // so far plus the row gap, so a tall field pushes the whole next row down.
    int16_t x = area.left, y = area.top, nextY = area.top;
    ::LayoutObject* labelChain = nullptr;
    ::LayoutObject* fieldChain = nullptr;
    int32_t index = ioIndex;
    for (; index < group->GetCount(); ++index) {
        int16_t fieldNumber = 0;
        bool related = false, enterable = true;
        const int16_t tableNumber = fSample->aGetField(inGroup, index, fieldNumber, related, enterable);
        int16_t fieldStyle = 0, labelStyle = 0;
        fSample->aGetFieldStyle(tableNumber, fieldNumber, fieldStyle, labelStyle);
        ::LayoutObject* label =
            labels ? _aBuildTitle(tableNumber, fieldNumber, aligned ? alignedWidth : -1, labelStyle) : nullptr;
        ::LayoutObject* field = _aBuildField(tableNumber, fieldNumber, false, enterable, fieldStyle);
        // One half of a pair is useless alone, so both go. Neither has been pushed yet, which is
        // why wDeleteObj removes just these two and not the fields already laid out.
        if (field == nullptr || (labels && label == nullptr)) {
            wDeleteObj(label);
            wDeleteObj(field);
            if (index == ioIndex)
                outComplete = false;
            break;
        }
        int16_t lw = label != nullptr ? label->GetWidth() : 0, lh = label != nullptr ? label->GetHeight() : 0;
        int16_t fw = field->GetWidth(), fh = field->GetHeight();
        // A field that fills its room is laid out as 250 wide and shrunk later if that is too
        // much. The flag keeps the fact, as fw itself no longer shows it.
        const bool fills = fw >= 1000;
        if (fills)
            fw = 250;
        // Reads lw and fw by reference, so it gives the current width after they change. With a
        // label of 80, a gap of 5 and a field of 200 a row entry takes 285 in front and 200 above.
        auto rowWidth = [&] { return int16_t(front ? lw + labelGap + fw : std::max(fw, lw)); };
        // One-per-line fields always open a row. A filling field opens one unless it already
        // stands at the row's start, which avoids leaving an empty row.
        if (aligned || (fills && x != area.left)) {
            x = area.left;
            y = nextY;
        }
        // A pair that does not fit beside its neighbours wraps. At the left edge wrapping would
        // gain nothing, so the pair is shrunk below instead.
        if (x + rowWidth() > area.right && !aligned && x != area.left) {
            x = area.left;
            y = nextY;
        }
        if (x + rowWidth() > area.right) {
            const int16_t over = int16_t(x + rowWidth() - area.right);
            if (front && label != nullptr) {
                // The field gives way first, down to 51; after that it is set to 50 and the label
                // takes the rest. With x 20, right 300, gap 5: label 100 and field 250 are 75
                // over, so the field becomes 175. Label 240 and field 60 are 25 over, so the field
                // becomes 50 and the label 225.
                if (fw - over >= 51) {
                    fw = int16_t(fw - over);
                } else {
                    fw = 50;
                    lw = std::max<int16_t>(0, int16_t(area.right - x - labelGap - fw));
                }
            } else {
                // With the label above, or without one, the two don't share the width, so each is
                // cut to the right edge by itself.
                fw = std::min<int16_t>(fw, int16_t(area.right - x));
                lw = std::min<int16_t>(lw, int16_t(area.right - x));
            }
        }
        const int16_t fieldTop = label != nullptr && !front ? int16_t(y + lh + labelGap) : y;
        bool fits = true;
        // An open height makes the field as high as it is wide. If that passes the bottom, it
        // takes what is left less the row gap, and is accepted from 50 up: a top of 100, a bottom
        // of 220 and a gap of 9 give 111.
        if (fh >= 1000) {
            fh = fw;
            if (fieldTop + fh > area.bottom) {
                fh = int16_t(area.bottom - fieldTop - rowGap);
                fits = fh >= 50;
            }
        } else if (fieldTop + fh > area.bottom) {
            fits = false;
        }
        // The index is not advanced, so the next call with the returned ioIndex starts again with
        // this same field in a new area.
        if (!fits) {
            wDeleteObj(label);
            wDeleteObj(field);
            outComplete = false;
            break;
        }
        // Just the OSX style centres, and only with one field per line. Point takes v before h,
        // hence y before x.
        if (aligned && aGetType() == kOSX) {
            aPlaceCenteredFields(label, field, Point{y, x}, lw, fw, lh, fh, labelGap, label != nullptr, area);
        } else {
            if (label != nullptr)
                label->SetBounds(Rect{y, x, int16_t(y + lh), int16_t(x + lw)});
            if (label != nullptr && front)
                field->SetBounds(Rect{y, int16_t(x + lw + labelGap), int16_t(y + fh), int16_t(x + lw + labelGap + fw)});
            else if (label != nullptr)
                field->SetBounds(Rect{fieldTop, x, int16_t(fieldTop + fh), int16_t(x + fw)});
            else
                field->SetBounds(Rect{y, x, int16_t(y + fh), int16_t(x + fw)});
        }
        // The lower edge of label and field counts, since a label in front can be taller than its
        // field.
        const int16_t bottom = std::max(field->GetBounds().bottom,
                                        label != nullptr ? label->GetBounds().bottom : field->GetBounds().bottom);
        nextY = std::max<int16_t>(nextY, int16_t(bottom + rowGap));
        // The next pair starts after the wider of the two plus the field gap. One-per-line layouts
        // keep x at the left edge.
        if (!aligned)
            x = int16_t(std::max(field->GetBounds().right,
                                 label != nullptr ? label->GetBounds().right : field->GetBounds().right) +
                        fieldGap);
        // Labels and fields are collected in two chains, and the result holds all labels before
        // all fields rather than pairs.
        if (label != nullptr)
            (void)wPushObj(labelChain, label);
        (void)wPushObj(fieldChain, field);
    }
    ioIndex = index;
    // A group with fields of which none was placed from its start is never reported as complete.
    if (index < group->GetCount() && index == 0)
        outComplete = false;
    return wJoinObj(labelChain, fieldChain);
}

// Places one pair around the middle of the area. Label and field may be narrower than asked, as
// both are cut to the area at the end.
void AFormDecorator::aPlaceCenteredFields(::LayoutObject* ioLabel, ::LayoutObject* ioField, Point inOrigin,
                                          int16_t inLabelWidth, int16_t inFieldWidth, int16_t inLabelHeight,
                                          int16_t inFieldHeight, int16_t inGap, bool inWithLabel, const Rect& inArea)
{
    const int16_t axis = int16_t((inArea.left + inArea.right) / 2);
    const bool front = LabelsInFront();
    Rect label{0, 0, 0, 0}, field{0, 0, 0, 0};
    if (inWithLabel && front) {
        // The gap is split around the axis without losing a unit when it is odd. With an area from
        // 20 to 620 the axis is 320; a gap of 5 ends the label at 318 and starts the field at 323.
        const int16_t right = int16_t(axis - inGap / 2);
        label = Rect{inOrigin.v, int16_t(right - inLabelWidth), int16_t(inOrigin.v + inLabelHeight), right};
        const int16_t left = int16_t(axis + inGap - inGap / 2);
        field = Rect{inOrigin.v, left, int16_t(inOrigin.v + inFieldHeight), int16_t(left + inFieldWidth)};
    } else if (inWithLabel) {
        const int16_t labelLeft = int16_t(axis - inLabelWidth / 2);
        label = Rect{inOrigin.v, labelLeft, int16_t(inOrigin.v + inLabelHeight), int16_t(labelLeft + inLabelWidth)};
        const int16_t top = int16_t(label.bottom + inGap), left = int16_t(axis - inFieldWidth / 2);
        field = Rect{top, left, int16_t(top + inFieldHeight), int16_t(left + inFieldWidth)};
    } else {
        const int16_t left = int16_t(axis - inFieldWidth / 2);
        field = Rect{inOrigin.v, left, int16_t(inOrigin.v + inFieldHeight), int16_t(left + inFieldWidth)};
    }
    // Kept inside the area.
    (void)QDSectRect(&label, &inArea, &label);
    (void)QDSectRect(&field, &inArea, &field);
    // Text objects have a setter of their own. Other objects keep the justification in their font
    // bag, which is cloned first so that a shared style stays as it is.
    auto justify = [](::LayoutObject* ioObject, int16_t inJust) {
        if (auto* text = dynamic_cast<TextObject*>(ioObject)) {
            text->SetJust(inJust);
            return;
        }
        if (VIFFDescriptions* d = VIFFDescriptionsOf(ioObject))
            (void)dec_OwnBag(d->font)->SetLong(Key("font_just"), inJust);
    };
    if (ioLabel != nullptr && inWithLabel) {
        ioLabel->SetBounds(label);
        // A label in front takes 9, the value aNewVarDisp uses for right alignment, so its text
        // ends at the axis. The field beside it takes 8, and with the label above or absent both
        // take 11.
        justify(ioLabel, front ? 9 : 11);
    }
    ioField->SetBounds(field);
    justify(ioField, inWithLabel && front ? 8 : 11);
    fCentered = true;
}

// Returns true when the group is finished and false when the caller has to go on in a new area.
// ioIndex moves only when something was placed. outExtra stays null here.
bool AFormDecorator::aCreateFieldsBlockForPage(const Rect& inArea, int32_t inGroup, int32_t& ioIndex,
                                               ::LayoutObject** outObjects, ::LayoutObject** outExtra)
{
    *outObjects = nullptr;
    *outExtra = nullptr;
    const AFieldGroup* group = fSample->GetGroups() != nullptr ? fSample->GetGroups()->GetGroup(inGroup) : nullptr;
    if (group == nullptr)
        return true;
    bool complete = true;
    int32_t index = ioIndex;
    // An unnamed group may be split: false together with objects means that this area is full and
    // the rest starts at ioIndex. False without objects means that nothing fitted.
    if (!group->IsNamed()) {
        *outObjects = xCreateFieldsBlockForPage(inArea, inGroup, index, complete);
        if (*outObjects == nullptr)
            return false;
        ioIndex = index;
        return ioIndex >= group->GetCount();
    }
    // A named group goes whole into its box, or not at all.
    Rect space;
    // The space for the frame and its title is taken off the area first, so that the box drawn
    // around the fields later stays inside.
    aGetGroupSpace(space);
    const Rect inner{int16_t(inArea.top + space.top), int16_t(inArea.left + space.left),
                     int16_t(inArea.bottom - space.bottom), int16_t(inArea.right - space.right)};
    ::LayoutObject* block = xCreateFieldsBlockForPage(inner, inGroup, index, complete);
    // Any field left over rejects the whole block. The partial block is freed and ioIndex stays
    // untouched, so the group can be tried again in a fresh area.
    if (block == nullptr || !complete || index < group->GetCount()) {
        wDeleteObj(block);
        return false;
    }
    // The box follows the fields really laid out, not the area given, so a small group gets a
    // small frame. The same four spaces that were taken off are added back.
    Rect box = wGetObjectsBounds(block);
    box.top = int16_t(box.top - space.top);
    box.left = int16_t(box.left - space.left);
    box.bottom = int16_t(box.bottom + space.bottom);
    box.right = int16_t(box.right + space.right);
    ::LayoutObject* frame = aNewGroupBox(box, group->GetName());
    *outObjects = wJoinObj(frame, block);
    ioIndex = index;
    return true;
}

// Builds one column per call, and returns true once that was the group's last field. Past the end
// or without a group it returns true with both results null.
bool AFormDecorator::aCreateFieldsBlockForList(const Rect& inColumn, int32_t inGroup, int32_t& ioIndex,
                                               ::LayoutObject** outField, ::LayoutObject** outLabel)
{
    *outField = *outLabel = nullptr;
    const AFieldGroup* group = fSample->GetGroups() != nullptr ? fSample->GetGroups()->GetGroup(inGroup) : nullptr;
    if (group == nullptr || ioIndex >= group->GetCount())
        return true;
    int16_t fieldNumber = 0;
    bool related = false, enterable = true;
    const int16_t tableNumber = fSample->aGetField(inGroup, ioIndex, fieldNumber, related, enterable);
    int16_t fieldStyle = 0, labelStyle = 0;
    fSample->aGetFieldStyle(tableNumber, fieldNumber, fieldStyle, labelStyle);
    const int16_t width = int16_t(inColumn.right - inColumn.left);
    if (LabelsOn()) {
        *outLabel = _aBuildTitle(tableNumber, fieldNumber, width, labelStyle);
        // The label was made at the origin, so moving it by the column's left and top places it
        // exactly there.
        if (*outLabel != nullptr)
            wMoveObj(*outLabel, inColumn.left, inColumn.top);
    }
    ::LayoutObject* field = _aBuildField(tableNumber, fieldNumber, true, enterable, fieldStyle);
    if (field != nullptr) {
        // A list row needs a real height, so a height that was left open, marked by 1000, becomes
        // 50. The width is the column's, whatever the field asked for.
        const int16_t height = std::min<int16_t>(field->GetHeight(), 1000);
        field->SetBounds(
            Rect{inColumn.top, inColumn.left, int16_t(inColumn.top + (height >= 1000 ? 50 : height)), inColumn.right});
    }
    *outField = field;
    ++ioIndex;
    return ioIndex >= group->GetCount();
}

::LayoutObject* AFormDecorator::aCreateSubform(const Rect& inArea, bool& outDone)
{
    return fSample->aCreateSubform(*this, inArea, outDone);
}

int16_t AFormDecorator::aGetBorderSpaceForList(int32_t inColumns) const
{
    int16_t p1 = 0, gap = 0, p3 = 0, p4 = 0, border = 0, p6 = 0;
    _aGetParmsFormList(p1, gap, p3, p4, border, p6);
    // There is one gap fewer than columns, plus a border on both sides. A gap of 6 and a border of
    // 5 give four columns 3 * 6 + 10 = 28.
    return inColumns < 2 ? int16_t(2 * border) : int16_t(gap * (inColumns - 1) + 2 * border);
}

void AFormDecorator::aGetMinMaxWidthForList(const AFieldGroup* inGroup, int32_t inIndex, int16_t& outIdeal,
                                            int16_t& outMin, int16_t& outMax) const
{
    // Index -1 stands for a column that is not tied to a single field, and it gets fixed widths.
    if (inIndex == -1) {
        outIdeal = 150;
        outMin = 80;
        outMax = 200;
        return;
    }
    // Set before the checks, so a missing group or an index past the end still gives usable widths
    // of 20.
    outIdeal = outMin = outMax = 20;
    if (inGroup == nullptr || inIndex >= inGroup->GetCount())
        return;
    const auto [table, field] = inGroup->GetFields()[size_t(inIndex)];
    int16_t fieldStyle = 0, labelStyle = 0;
    fSample->aGetFieldStyle(table, field, fieldStyle, labelStyle);
    int16_t height = 0;
    _aGetFieldBounds(table, field, true, height, outIdeal, outMin, outMax, fieldStyle);
    if (!LabelsOn())
        return;
    VString name;
    VDB8ZTableProxy* formTable = fSample->GetTable();
    VDB8ZTableProxy* proxy = table == 0 || formTable == nullptr || formTable->GetDatabase() == nullptr
                                 ? formTable
                                 : formTable->GetDatabase()->GetCritHandle(table);
    VDB8ZTableProxy::GetFieldName(proxy, field, name);
    const dec_Metrics& m = dec_Measure(fMetrics, fSample->GetStyleSet(), labelStyle);
    double width = m.Width(name);
    // A dynamic name may come out longer than today's, so up to five widths of "w" are added. A
    // name of 10 characters gets five, one of 28 gets 31 - 28 = 3.
    if ((Flags() & kFG_DynamicNames) != 0) {
        const int32_t length = int32_t(name.GetLength());
        width += m.Width(VString("w")) * std::min(5, 31 - length);
    }
    const int16_t bound = int16_t(std::ceil(width) + 5);
    // All three limits are raised to the label's width, so no column can be made narrower than its
    // title. A narrow numeric field under a long name is as wide as the name.
    outIdeal = std::max(outIdeal, bound);
    outMin = std::max(outMin, bound);
    outMax = std::max(outMax, bound);
}

// inWidths has one entry per column, in the order of the groups' fields, and a negative one drops
// its column. outRights gets the right edge of each column kept, and ioX ends one gap past the
// last. Both results are heads of separate chains, still at top 0.
void AFormDecorator::aBuildListFields(const VWordArray& inWidths, VWordArray& outRights, int16_t& ioX,
                                      ::LayoutObject** outFields, ::LayoutObject** outLabels)
{
    int16_t p1 = 0, gap = 0, p3 = 0, p4 = 0, border = 0, p6 = 0;
    _aGetParmsFormList(p1, gap, p3, p4, border, p6);
    *outFields = *outLabels = nullptr;
    ::LayoutObject* fields = nullptr;
    ::LayoutObject* labels = nullptr;
    int32_t group = -1, index = 0;
    bool more = fSample->aGetNextGroup(group);
    int32_t column = 0;
    for (int16_t width : inWidths) {
        // More widths than fields is allowed: the rest is ignored once the groups run out.
        if (!more)
            break;
        // Dropped columns are counted too, so an object's number is its place in inWidths: if the
        // second of three is dropped, the third is still named with 3.
        ++column;
        if (width < 0) {
            // A dropped column: its field is skipped.
            const AFieldGroup* g = fSample->GetGroups()->GetGroup(group);
            // A named group is one column, so dropping it skips all its fields at once; in an
            // unnamed group just one field is skipped.
            if (g != nullptr && g->IsNamed())
                index = g->GetCount();
            else
                ++index;
            if (g == nullptr || index >= g->GetCount()) {
                index = 0;
                more = fSample->aGetNextGroup(group);
            }
            continue;
        }
        ::LayoutObject* field = nullptr;
        ::LayoutObject* label = nullptr;
        // Each column is built at left 0 and moved by ioX below, before it is pushed; after the
        // push the move would shift the earlier columns too.
        const Rect rect{0, 0, 50, width};
        const AFieldGroup* g = fSample->GetGroups()->GetGroup(group);
        bool finished = false;
        if (g != nullptr && g->IsNamed()) {
            // A named group is one column: its first field shows the group.
            int32_t first = 0;
            (void)aCreateFieldsBlockForList(rect, group, first, &field, &label);
            if (label != nullptr)
                if (auto* text = dynamic_cast<TextObject*>(label))
                    text->_SetText(g->GetName());
            // Set outright, because the call has taken one field of the group while the others
            // must not become columns.
            finished = true;
        } else {
            finished = aCreateFieldsBlockForList(rect, group, index, &field, &label);
        }
        if (field != nullptr) {
            // A preview skips these names, and its objects keep those they got when they were
            // built.
            if (!fPreview) {
                VString base;
                gs(base, 852, 57);
                if (base.IsEmpty())
                    base = VString("Column");
                VString fieldName = base, labelName = base;
                fieldName.AppendLong(column);
                labelName.AppendLong(column);
                fieldName.AppendCString("_Field");
                labelName.AppendCString("_Label");
                fSample->GetDocument()->AcceptObjectName(fieldName, field);
                if (label != nullptr)
                    fSample->GetDocument()->AcceptObjectName(labelName, label);
            }
            wMoveObj(field, ioX, 0);
            (void)wPushObj(fields, field);
            if (label != nullptr) {
                wMoveObj(label, ioX, 0);
                (void)wPushObj(labels, label);
            }
        }
        // The right edge is stored before the gap is added. Starting at 15, a width of 100 and a
        // gap of 12 store 115 and start the next column at 127.
        ioX = int16_t(ioX + width);
        outRights.push_back(ioX);
        ioX = int16_t(ioX + gap);
        if (finished) {
            index = 0;
            more = fSample->aGetNextGroup(group);
        }
    }
    *outFields = wFirstObj(fields);
    *outLabels = wFirstObj(labels);
}

void AFormDecorator::aGetFormMargin(int16_t& outFirst, int16_t& outSecond) const
{
    switch (SampleKind()) {
        case 1:
            outFirst = outSecond = -20;
            break;
        case 2:
            outFirst = -10;
            outSecond = -16;
            break;
        default:
            outFirst = outSecond = 0;
            break;
    }
}

// outPosition is written on success only, so callers give it a value beforehand. Sample kinds
// other than 1 and 2 never have buttons, and an empty button list counts as none.
bool AFormDecorator::aIsWithButtons(int16_t* outPosition) const
{
    const int16_t kind = SampleKind();
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    if ((kind != 1 && kind != 2) || !fSample->aGetButtons(&family, &desc) || desc == nullptr || desc->buttons.empty())
        return false;
    if (outPosition != nullptr)
        *outPosition = desc->position;
    return true;
}

int16_t AFormDecorator::_aSizeMinForButtons() const
{
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    if (!fSample->aGetButtons(&family, &desc) || family == nullptr || desc == nullptr)
        return 0;
    // Room for the bar along its length: with a family gap of 4, five buttons need (4 + 40) * 5 +
    // 30 = 250.
    return int16_t((family->GetRecord().gap + 40) * int32_t(desc->buttons.size()) + 30);
}

::LayoutObject* AFormDecorator::aBuildButtons(const Rect& inArea, bool inComputeMargins, int16_t* outPosition)
{
    const int16_t kind = SampleKind();
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    if ((kind != 1 && kind != 2) || !fSample->aGetButtons(&family, &desc) || family == nullptr || desc == nullptr ||
        desc->buttons.empty())
        return nullptr;
    // Without several pages the page buttons are left out. fMissingButtons is filled by the build
    // and read again in xComputeButtonsFreeMargin, so the build has to come first.
    unsigned options = 0;
    if (fPreview)
        options |= AButtonFamily::kOptionPreview;
    if (!fSeveralPages)
        options |= AButtonFamily::kOptionNoPageButtons;
    if (inComputeMargins)
        options |= AButtonFamily::kOptionAlign;
    ::LayoutObject* bar =
        family->aBuildObjects(*fSample->GetDocument(), *desc, inArea, true, kind != 2, options, fMissingButtons);
    if (outPosition != nullptr)
        *outPosition = desc->position;
    if (inComputeMargins)
        xComputeButtonsFreeMargin(inArea, bar, desc->position);
    return bar;
}

// Tells how much the form could shrink before the bar no longer fits. Positions above 12 leave the
// former values as they are.
void AFormDecorator::xComputeButtonsFreeMargin(const Rect& inArea, ::LayoutObject* inButtons, int16_t inPosition)
{
    if (inPosition > 12)
        return;
    fButtonsFreeWidth = fButtonsFreeHeight = 0;
    const Rect b = wGetObjectsBounds(inButtons);
    // A row limits the width and a column the height; the other direction gets 0x7FFF, meaning no
    // limit from the bar. A row of 420 in an area of 600 leaves a free width of 180.
    if (AButtonFamily::IsRowPosition(inPosition)) {
        fButtonsFreeHeight = 0x7FFF;
        fButtonsFreeWidth = int16_t((inArea.right - inArea.left) - (b.right - b.left));
    } else {
        fButtonsFreeWidth = 0x7FFF;
        fButtonsFreeHeight = int16_t((inArea.bottom - inArea.top) - (b.bottom - b.top));
    }
    // If buttons are already missing there is no room to give, so both margins drop to 0, the
    // unlimited one included.
    if (fMissingButtons != 0)
        fButtonsFreeWidth = fButtonsFreeHeight = 0;
}

// ---------------------------------------------------------------------------
// Screen styles

void AFormXP::_aGetParmsFormPage(int16_t& outRowGap, int16_t& outLabelGap, int16_t& outFieldGap, int16_t& outInsetH,
                                 int16_t& outInsetV) const
{
    // Gaps read by xCreateFieldsBlockForPage. The insets are taken off on both sides, so an inset
    // of 6 costs 12 in height.
    outRowGap = 9;
    outLabelGap = 5;
    outFieldGap = 15;
    outInsetH = 1;
    outInsetV = 6;
}

void AFormXP::_aGetParmsFormList(int16_t& outP1, int16_t& outColumnGap, int16_t& outP3, int16_t& outP4,
                                 int16_t& outBorder, int16_t& outP6) const
{
    // In the list forms P1 is the space between labels and fields, P6 the space above the labels,
    // P3 how far the header marker stands above the fields, and P4 how far the detail marker lies
    // below them. With -4 the detail marker lies 4 above the fields' bottom.
    outP1 = 6;
    outColumnGap = 12;
    outP3 = 4;
    outP4 = -4;
    outBorder = 15;
    outP6 = 0;
}

void AFormOSX::_aGetParmsFormPage(int16_t& outRowGap, int16_t& outLabelGap, int16_t& outFieldGap, int16_t& outInsetH,
                                  int16_t& outInsetV) const
{
    outRowGap = 10;
    outLabelGap = 5;
    outFieldGap = 15;
    outInsetH = 23;
    outInsetV = 16;
}

void AFormOSX::_aGetParmsFormList(int16_t& outP1, int16_t& outColumnGap, int16_t& outP3, int16_t& outP4,
                                  int16_t& outBorder, int16_t& outP6) const
{
    outP1 = 6;
    // The line before the first column stands half a gap left of the border, here 24 - 16 = 8, so
    // the border must stay above half the gap.
    outColumnGap = 32;
    outP3 = 4;
    outP4 = 0;
    outBorder = 24;
    outP6 = 0;
}

int16_t AFormScreen::aGetBorderSpaceForList(int32_t inColumns) const
{
    // Both branches agree at one column, where 12 + 13 = 25; no columns count as one. Three
    // columns need the side band plus 51.
    return inColumns <= 1 ? int16_t(fSideBand + 25) : int16_t(fSideBand + 12 + 13 * inColumns);
}

int16_t AFormScreen::_aSizeMinForButtons() const
{
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    if (!fSample->aGetButtons(&family, &desc) || family == nullptr || desc == nullptr)
        return 0;
    // Allows more per button and at the ends than the base style: a family gap of 4 and five
    // buttons give 52 * 5 + 48 = 308.
    return int16_t((family->GetRecord().gap + 48) * int32_t(desc->buttons.size()) + 48);
}

void AFormScreen::aGetFormMargin(int16_t& outFirst, int16_t& outSecond) const
{
    if (IsOSX()) {
        outFirst = SampleKind() == 2 ? -10 : -19;
        outSecond = SampleKind() == 2 ? -16 : -20;
        return;
    }
    outFirst = SampleKind() == 2 ? -10 : 0;
    outSecond = SampleKind() == 2 ? -16 : -10;
}

::LayoutObject* AFormScreen::xBuildBackground(const Rect& inMax, int16_t inPosition, int16_t inBand, Rect& outInner)
{
    const bool osx = IsOSX();
    // Positions go round the form in threes: 1 to 3 top, 4 to 6 right, 7 to 9 bottom, 10 to 12
    // left, and 0 for no bar. A bar at the bottom changes nothing here; the caller takes its room
    // off outInner.
    const bool top = inPosition >= 1 && inPosition <= 3, left = inPosition >= 10 && inPosition <= 12,
               right = inPosition >= 4 && inPosition <= 6;
    ::LayoutObject* chain = nullptr;
    Rect titleBox;
    if (right)
        titleBox = osx ? Rect{int16_t(inMax.top + 16), 24, int16_t(inMax.top + 16 + fSideBand),
                              int16_t(inMax.right - inBand - 124)}
                       : Rect{int16_t(inMax.top + 10), 15, int16_t(inMax.top + 10 + fSideBand),
                              int16_t(inMax.right - inBand - 120)};
    else
        titleBox = osx ? Rect{int16_t(inMax.top + 16), int16_t(inMax.left + 24), int16_t(inMax.top + 16 + 30),
                              int16_t(inMax.right - 124)}
                       : Rect{int16_t(inMax.top + 10), int16_t(inMax.left + 15), int16_t(inMax.top + 40),
                              int16_t(inMax.left + 215)};
    // A bar along the top pushes title and record number down by fSideBand, which must therefore
    // be set before this method is called.
    if (top)
        QDOffsetRect(&titleBox, 0, fSideBand);
    if (left)
        titleBox.left = int16_t(inMax.left + inBand + (osx ? 24 : 15));
    ::LayoutObject* title = aNewTitle(titleBox);
    if (title != nullptr) {
        // Its top meets the top of its box; it grows with the form.
        wMoveObj(title, 0, int16_t(titleBox.top - title->GetBounds().top));
        // The two low bits are cleared first, so that the new setting replaces the old one instead
        // of combining with it; the other bits stay.
        title->SetResizing(uint8_t((title->GetResizing() & ~0x03) | 2));
        chain = wJoinObj(chain, title);
    }
    Rect numberBox = osx ? Rect{int16_t(inMax.top + 16), int16_t(inMax.right - 109), int16_t(inMax.top + 31),
                                int16_t(inMax.right - 9)}
                         : Rect{int16_t(inMax.top + 10), int16_t(inMax.right - 114), int16_t(inMax.top + 25),
                                int16_t(inMax.right - 14)};
    if (right)
        QDOffsetRect(&numberBox, int16_t(-fSideBand - 7), 0);
    if (top)
        QDOffsetRect(&numberBox, 0, fSideBand);
    ::LayoutObject* number = aNewRecordNumber(numberBox, false);
    if (number != nullptr) {
        // The title meets the top of its box, while the number meets the bottom of its own.
        wMoveObj(number, 0, int16_t(numberBox.bottom - number->GetBounds().bottom));
        number->SetResizing(uint8_t((number->GetResizing() & ~0x03) | 1));
        chain = wJoinObj(chain, number);
    }
    const bool header = title != nullptr || number != nullptr;
    // The area left for fields. For a form of 600 by 400 without header and bar, OSX gives 24..576
    // across and 0..380 down, XP gives 26..585 and 4..390. A header lowers the top to 33 or 39,
    // and a bar takes its band from its own side.
    if (osx)
        outInner = Rect{int16_t(inMax.top + (header ? 33 : 0) + (top ? fSideBand : 0)),
                        int16_t(inMax.left + 24 + (left ? inBand : 0)), int16_t(inMax.bottom - 20),
                        int16_t(inMax.right - 24 - (right ? inBand : 0))};
    else
        outInner = Rect{int16_t(inMax.top + (header ? 39 : 4) + (top ? fSideBand : 0)),
                        int16_t(inMax.left + 26 + (left ? inBand : 0)), int16_t(inMax.bottom - 10),
                        int16_t(inMax.right - 15 - (right ? inBand + 5 : 0))};
    return chain;
}

void AFormScreen::aCreatePageScreenBackground(const Rect& inMax, Rect& outInner, ::LayoutObject** outObjects)
{
    *outObjects = nullptr;
    const bool osx = IsOSX();
    int16_t position = 0;
    ::LayoutObject* bar = aIsWithButtons(&position) ? aBuildButtons(inMax, false, &position) : nullptr;
    // Without a bar position 0 switches off all shifts, and outInner depends on the header alone.
    if (bar == nullptr) {
        *outObjects = xBuildBackground(inMax, 0, fSideBand, outInner);
        return;
    }
    const Rect b = wGetObjectsBounds(bar);
    const int16_t barWidth = int16_t(b.right - b.left), barHeight = int16_t(b.bottom - b.top);
    const bool row = AButtonFamily::IsRowPosition(position);
    // fSideBand has to be final before xBuildBackground, which reads it to place title and number.
    // A row 32 high gives a band of 64 on OSX and 52 on XP.
    if (row)
        fSideBand = int16_t(barHeight + (osx ? 32 : 20));
    // A column's band is at least 78: a bar 60 wide gets 78, one 80 wide gets 90. On OSX fSideBand
    // becomes a fixed 96 while the band itself still follows the bar.
    const int16_t band = row ? fSideBand : std::max<int16_t>(78, int16_t(barWidth + 10));
    if (!row)
        fSideBand = osx ? int16_t(96) : band;
    // The XP style with the band option first lays a band picture under
    // the bar, inside the form inset by 5, along the side the bar is on.
    ::LayoutObject* bandPicture = nullptr;
    if (!osx && SampleKind() == 1 && (Flags() & kFG_BandPicture) != 0) {
        const Rect r{int16_t(inMax.top + 5), int16_t(inMax.left + 5), int16_t(inMax.bottom - 5),
                     int16_t(inMax.right - 5)};
        // The strip along a row reaches at least 40 past the bar's width, even when the form is
        // narrower than the bar.
        const int16_t rowRight = std::max<int16_t>(r.right, int16_t(r.left + barWidth + 40));
        Rect box;
        uint8_t resizing = 0;
        if (position >= 1 && position <= 3) {
            box = Rect{r.top, r.left, int16_t(r.top + fSideBand), rowRight};
            resizing = 2;
        } else if (position >= 4 && position <= 6) {
            // The strip ends at the form's own right edge, since r.right + 5 undoes the inset.
            // With a right edge of 600 and a side band of 78 it runs from 522 to 600.
            box = Rect{r.top, int16_t(r.right + 5 - fSideBand), int16_t(r.bottom + 10), int16_t(r.right + 5)};
            resizing = 1 | 8;
        } else if (position >= 7 && position <= 9) {
            box = Rect{int16_t(r.bottom - 10 - fSideBand), r.left, int16_t(r.bottom - 10), rowRight};
            resizing = 2 | 4;
        } else {
            box = Rect{r.top, r.left, int16_t(r.bottom + 10), int16_t(r.left + fSideBand)};
            resizing = 8;
        }
        bandPicture = aNewImage(VString("Images/Buttons/Common/PICT_2024.png"), box);
        bandPicture->SetResizing(resizing);
    }
    ::LayoutObject* chain = wJoinObj(bandPicture, xBuildBackground(inMax, position, band, outInner));
    Rect area;
    const int16_t nearLeft = osx ? 9 : 5, farLeft = osx ? 21 : 17;
    // A negative left means that some part of the bar reaches out past its origin. As the whole
    // bounds are moved to the area's left, the bar then starts nearer the edge: 9 instead of 21 on
    // OSX, 5 instead of 17 on XP.
    const bool captionsOut = b.left < 0;
    const int16_t areaLeft = captionsOut ? nearLeft : farLeft;
    V8ZColor lineColor = AStyleSet::GetIndexedColor(271, false);
    ::LayoutObject* line = nullptr;
    const int16_t formWidth = int16_t(inMax.right - inMax.left), formHeight = int16_t(inMax.bottom - inMax.top);
    if (position >= 1 && position <= 3) {
        // The dividing line spans the form or the bar plus 37, whichever is wider, so that it also
        // passes under a bar wider than the form.
        area = Rect{int16_t(osx ? 16 : 10), areaLeft, inMax.bottom, int16_t(inMax.right - (osx ? 0 : 5))};
        line = aNewLine(int16_t(inMax.top + fSideBand), inMax.left,
                        std::max<int16_t>(formWidth, int16_t(barWidth + 37)), 0, lineColor);
        if (line != nullptr)
            line->SetResizing(2);
    } else if (position >= 7 && position <= 9) {
        // The area is taken from outInner.bottom before that is lowered, so the order matters. XP
        // with a form bottom of 400 and a side band of 52: inner bottom 390, bar area from 348,
        // new inner bottom 334, line at 338.
        area = Rect{int16_t(outInner.bottom - fSideBand + (osx ? 16 : 10)), areaLeft, inMax.bottom,
                    int16_t(inMax.right - (osx ? 0 : 5))};
        outInner.bottom = int16_t(outInner.bottom - fSideBand - (osx ? 3 : 4));
        line = aNewLine(int16_t(inMax.bottom - fSideBand - (osx ? 20 : 10)), inMax.left,
                        std::max<int16_t>(formWidth, int16_t(barWidth + 37)), 0, lineColor);
        if (line != nullptr)
            line->SetResizing(2 | 4);
    } else if (position >= 4 && position <= 6) {
        // Centres the bar within its band. XP with a right edge of 600, a side band of 90 and a
        // bar of 80 starts at 520 + 0; OSX with a side band of 96 and a bar of 60 starts at 511 +
        // 9 = 520.
        area = Rect{int16_t(osx ? 16 : 10),
                    int16_t(osx ? inMax.right - fSideBand + 7 + (78 - barWidth) / 2
                                : inMax.right + 10 - fSideBand + (fSideBand - 10 - barWidth) / 2),
                    inMax.bottom, inMax.right};
        line = aNewLine(inMax.top, int16_t(inMax.right - band), 0, int16_t(formHeight + 10), lineColor);
        if (line != nullptr)
            line->SetResizing(1 | 8);
    } else {
        // The mirror of the right side, measured from 0: a bar of 60 on OSX starts at 12 + 9 = 21.
        area =
            Rect{int16_t(osx ? 16 : 10), int16_t(osx ? 12 + (78 - barWidth) / 2 : 5 + (fSideBand - 10 - barWidth) / 2),
                 inMax.bottom, inMax.right};
        line = aNewLine(inMax.top, int16_t(inMax.left + band), 0, int16_t(formHeight + 10), lineColor);
        if (line != nullptr)
            line->SetResizing(8);
    }
    if (line != nullptr)
        line->SetAppearance(4);
    // The bar moves into its area, aligned for its position.
    const Rect now = wGetObjectsBounds(bar);
    // The bar was built against the whole form, so it is first shifted by the difference, then
    // arranged for its position. The free margins are computed last, as they need its final
    // bounds.
    wMoveObj(bar, int16_t(area.left - now.left), int16_t(area.top - now.top));
    AButtonFamily::aArrangeButtons(bar, area, position);
    xComputeButtonsFreeMargin(area, bar, position);
    chain = wJoinObj(chain, line);
    *outObjects = wJoinObj(chain, bar);
}

::LayoutObject* AFormScreen::aCreateListForm(int16_t inWidth, const VWordArray& inWidths)
{
    // Stacks the list form from the top: bar, title strip, labels, fields. Each part needs the
    // height of those above it, so all are built first and then moved down. At the end the
    // sample's four markers are set from the placed fields.
    const bool osx = IsOSX();
    int16_t p1 = 0, gap = 0, p3 = 0, p4 = 0, border = 0, p6 = 0;
    _aGetParmsFormList(p1, gap, p3, p4, border, p6);
    int16_t position = 0;
    ::LayoutObject* bar =
        aIsWithButtons(&position) ? aBuildButtons(Rect{0, 0, 1000, 10000}, false, &position) : nullptr;
    // Kept from before the bar is moved. The move below and the line under the bar both work from
    // these first bounds, while later uses measure the bar again.
    const Rect barBounds = wGetObjectsBounds(bar);
    const int16_t bandHeight = bar != nullptr ? int16_t(barBounds.bottom - barBounds.top + (osx ? 0 : 10)) : 0;
    ::LayoutObject* fields = nullptr;
    ::LayoutObject* labels = nullptr;
    VWordArray rights;
    int16_t x = border;
    aBuildListFields(inWidths, rights, x, &fields, &labels);
    // A list without any field is not a form: the bar already built is freed and null returned.
    if (fields == nullptr) {
        wDeleteObj(bar);
        return nullptr;
    }
    // The strip along the top: the title over the form's width.
    const int16_t strip = osx ? 40 : 50;
    const Rect stripArea{bandHeight, 0, int16_t(bandHeight + strip), inWidth};
    ::LayoutObject* title = aNewTitle(Rect{stripArea.top, int16_t(osx ? 24 : 15), stripArea.bottom,
                                           int16_t(std::min<int16_t>(int16_t(inWidth - (osx ? 24 : 15)), 600))});
    if (title != nullptr) {
        title->SetResizing(2);
        // Only an object still on layer 0 is put on layer 1; a layer set otherwise is kept.
        if (title->GetLayer() == 0)
            title->SetLayer(1);
    }
    // The top of the label row. With a bar 32 high, XP gives 32 + 50 = 82 with a title and 32 + 7
    // = 39 without; OSX gives 42 + 40 = 82 and 42.
    const int16_t innerTop = title != nullptr ? int16_t(stripArea.top + strip) : int16_t(bandHeight + (osx ? 0 : 7));
    if (bar != nullptr) {
        const Rect area{8, int16_t(osx ? 24 : 20), int16_t(innerTop), inWidth};
        wMoveObj(bar, int16_t(area.left - barBounds.left), int16_t(area.top - barBounds.top));
        AButtonFamily::aArrangeButtons(bar, area, position);
    }
    const Rect labelBounds = wGetObjectsBounds(labels);
    const int16_t labelHeight = labels != nullptr ? int16_t(labelBounds.bottom - labelBounds.top) : 0;
    if (labels != nullptr)
        wMoveObj(labels, 0, int16_t(innerTop + p6));
    // Labels and fields were built at top 0, so the shift is also their final top. With an inner
    // top of 82, labels 16 high, P1 of 6 and P6 of 0, the fields start at 104.
    wMoveObj(fields, 0, int16_t(innerTop + p6 + (labels != nullptr ? labelHeight + p1 : 0)));
    const Rect fieldBounds = wGetObjectsBounds(fields);
    const bool screen = SampleKind() == 2;
    // Columns of a finished screen list get the resizing that follows the form's width; a preview
    // and other kinds keep their default.
    if (screen && !fPreview) {
        for (::LayoutObject* o = fields; o != nullptr; o = o->GetNextObject())
            o->SetResizing(2);
        for (::LayoutObject* o = labels; o != nullptr; o = o->GetNextObject())
            o->SetResizing(2);
    }
    // Column lines: at the row's left edge (OSX), between columns, at the
    // row's right edge (OSX); splitters between columns of screen lists.
    ::LayoutObject* lines = nullptr;
    const V8ZColor grey(168, 168, 168, 255);
    const int16_t linesTop = labels != nullptr ? labelBounds.top : fieldBounds.top;
    // labelBounds dates from before the labels were moved, so the placed top is worked out from
    // innerTop. fieldBounds was taken after the move and can be used as it is.
    const int16_t linesTop2 = labels != nullptr ? int16_t(innerTop + p6) : fieldBounds.top;
    const int16_t linesHeight = int16_t(fieldBounds.bottom - linesTop2);
    (void)linesTop;
    if (osx)
        lines = wJoinObj(lines, aNewLine(linesTop2, int16_t(border - gap / 2), 0, linesHeight, grey));
    int32_t splitter = 0;
    for (size_t i = 0; i + 1 < rights.size(); ++i) {
        // Each line stands in the middle of the gap: a right edge of 115 and a gap of 12 put it at
        // 121, and the next column starts at 127. The splitter laid over it is 3 wide and reaches
        // 2 past the line at both ends.
        const int16_t at = int16_t(rights[i] + gap / 2);
        lines = wJoinObj(lines, aNewLine(linesTop2, at, 0, linesHeight, grey));
        if (screen)
            lines = wJoinObj(lines, aNewSlider(Rect{int16_t(linesTop2 - 2), int16_t(at - 1),
                                                    int16_t(linesTop2 + linesHeight + 2), int16_t(at + 2)},
                                               ++splitter, true));
    }
    if (osx && !rights.empty()) {
        ::LayoutObject* last = aNewLine(linesTop2, int16_t(rights.back() + gap / 2), 0, linesHeight, grey);
        if (last != nullptr)
            last->SetResizing(1);
        lines = wJoinObj(lines, last);
    }
    // A screen list with labels: a header picture behind the labels and a
    // white area behind the fields, from the labels' left to past their
    // right and the bar's.
    ::LayoutObject* backdrop = nullptr;
    if (screen && labels != nullptr) {
        // Measured anew, because the header picture must lie behind the labels where they now
        // stand.
        const Rect placed = wGetObjectsBounds(labels);
        const Rect barNow = wGetObjectsBounds(bar);
        // Taking the border off brings the strip back to the form's edge: a first label at 15 with
        // a border of 15 gives 0, plus 2 on XP.
        const int16_t left = int16_t(placed.left - border + (osx ? 0 : 2));
        int16_t right = int16_t(placed.right + gap / 2);
        if (bar != nullptr)
            right = std::max<int16_t>(right, int16_t(barNow.right + (osx ? 40 : 30)));
        ::LayoutObject* header =
            aNewImage(VString(osx ? "Images/Buttons/Common/PICT_2082.png" : "Images/Buttons/Common/PICT_2025.png"),
                      Rect{int16_t(placed.top - 5), left, int16_t(placed.bottom + 2), right});
        header->SetResizing(2);
        ::LayoutObject* area = aNewPlainRect(Rect{int16_t(fieldBounds.top - 4), left, int16_t(fieldBounds.bottom + 4),
                                                  std::max<int16_t>(right, placed.right)},
                                             V8ZColor(255, 255, 255, 255), false);
        area->SetAppearance(0);
        area->SetResizing(2);
        backdrop = wJoinObj(header, area);
    }
    // Under the bar: the XP style draws a line 17 below the bar's bottom
    // as it was built, across the field row, when the strip exists. Thin
    // library pictures of the bar (separators) reach from 3 down to 3 above
    // that line (OSX: to the bar's bottom), tiled; with the band option the
    // XP style lays the band picture from the top down to the line.
    ::LayoutObject* band = nullptr;
    ::LayoutObject* barLine = nullptr;
    if (bar != nullptr) {
        // Based on the bounds as built: a bar whose bottom was 32 gets its line at 49, and its
        // separators on XP end at 46.
        const int16_t lineTop = int16_t(barBounds.bottom + 17);
        const int16_t rowLeft = int16_t(fieldBounds.left - 2), rowRight = int16_t(fieldBounds.right + 2);
        if (!osx && title != nullptr) {
            barLine =
                aNewLine(lineTop, rowLeft, int16_t(rowRight - rowLeft), 0, AStyleSet::GetIndexedColor(271, false));
            barLine->SetAppearance(4);
        }
        const int16_t stretchBottom = osx ? wGetObjectsBounds(bar).bottom : int16_t(lineTop - 3);
        // This loop follows the next links to the end, so it has to run before the bar is joined
        // to the rest; otherwise it would stretch narrow pictures of other parts as well.
        for (::LayoutObject* o = bar; o != nullptr; o = o->GetNextObject()) {
            const Rect r = o->GetBounds();
            // Only objects of kind 6 that are at most 9 wide are separators; wider pictures keep
            // their size.
            if (o->GetObjectKind() != 6 || r.right - r.left > 9)
                continue;
            o->SetBounds(Rect{3, r.left, std::max<int16_t>(3, stretchBottom), r.right});
            dec_SetPictureFit(o, kDec_PictureTiled);
        }
        if (!osx && (Flags() & kFG_BandPicture) != 0) {
            band = aNewImage(VString("Images/Buttons/Common/PICT_2024.png"), Rect{0, rowLeft, lineTop, rowRight});
            band->SetResizing(2);
        }
    }
    ::LayoutObject* chain = wJoinObj(band, backdrop);
    // The order of joining is the order in the chain: band and backdrop come first, then title,
    // bar, labels and fields, with lines and splitters last.
    chain = wJoinObj(chain, title);
    chain = wJoinObj(chain, bar);
    chain = wJoinObj(chain, barLine);
    chain = wJoinObj(chain, labels);
    chain = wJoinObj(chain, fields);
    chain = wJoinObj(chain, lines);
    const Rect all = wGetObjectsBounds(chain);
    // The markers must rise in order. For XP fields from 104 to 120 the header ends at 100 and the
    // detail at 116; with a bar the break lies at 118, and the footer at 119 or one past the
    // lowest object, whichever is greater. Without a bar the break equals the footer.
    fSample->fHeaderMarker = int16_t(fieldBounds.top - p3);
    fSample->fDetailMarker = int16_t(fieldBounds.bottom + p4);
    fSample->fFooterMarker = std::max<int16_t>(int16_t(fSample->fDetailMarker + 3), int16_t(all.bottom + 1));
    fSample->fBreakMarker = bar == nullptr ? fSample->fFooterMarker : int16_t(fSample->fDetailMarker + 2);
    return chain;
}

// ---------------------------------------------------------------------------
// Print style

void AFormPrint::_aGetParmsFormPage(int16_t& outRowGap, int16_t& outLabelGap, int16_t& outFieldGap, int16_t& outInsetH,
                                    int16_t& outInsetV) const
{
    outRowGap = 10;
    outLabelGap = 6;
    outFieldGap = 10;
    outInsetH = 15;
    outInsetV = 15;
}

void AFormPrint::_aGetParmsFormList(int16_t& outP1, int16_t& outColumnGap, int16_t& outP3, int16_t& outP4,
                                    int16_t& outBorder, int16_t& outP6) const
{
    outP1 = 6;
    outColumnGap = 6;
    outP3 = 2;
    outP4 = 3;
    // Kinds 3 and 4 get a wider border than the rest. The border is also the left edge of the
    // first column and is counted twice in the width needed.
    outBorder = SampleKind() == 3 || SampleKind() == 4 ? 5 : 3;
    outP6 = 3;
}

void AFormPrint::aGetFormMargin(int16_t& outFirst, int16_t& outSecond) const { outFirst = outSecond = 0; }

void AFormPrint::aCreatePageScreenBackground(const Rect& inMax, Rect& outInner, ::LayoutObject** outObjects)
{
    // A framed page; the header holds the title, the date and the page
    // number, over a line.
    ::LayoutObject* chain = aNewFrameRect(Rect{inMax.top, inMax.left, inMax.bottom, inMax.right}, 4);
    // A header 30 high, inset by 18 at the sides. The boxes of title, date and page number below
    // are all measured from its edges.
    const Rect header{int16_t(inMax.top + 5), int16_t(inMax.left + 18), int16_t(inMax.top + 35),
                      int16_t(inMax.right - 18)};
    ::LayoutObject* title = aNewTitle(Rect{header.top, header.left, header.bottom, int16_t(header.right - 120)});
    ::LayoutObject* date = aNewDate(Rect{header.top, int16_t(header.right - 110), header.bottom, header.right}, true);
    ::LayoutObject* page = aNewPrintingPageNumber(
        Rect{header.top, int16_t(header.right - 220), header.bottom, int16_t(header.right - 120)}, true);
    // Remembered before the parts are joined, as it decides both on the line under the header and
    // on the room taken off the inner area.
    const bool any = title != nullptr || date != nullptr || page != nullptr;
    chain = wJoinObj(chain, title);
    chain = wJoinObj(chain, date);
    chain = wJoinObj(chain, page);
    if (any)
        chain = wJoinObj(chain, aNewLine(header.bottom, header.left, int16_t(header.right - header.left), 0,
                                         AStyleSet::GetIndexedColor(271, false)));
    // If any part sticks out of the page, the whole background is dropped, frame included, and the
    // caller gets null objects.
    if (!wCheckObjBounds(chain, inMax)) {
        wDeleteObj(chain);
        chain = nullptr;
    }
    // With a header the fields start 5 below its line, so a page top of 0 gives 40; without one
    // they start at 5. The result rests on the header parts and not on whether the chain was kept.
    outInner = Rect{int16_t((any ? header.bottom : inMax.top) + 5), int16_t(inMax.left + 5), int16_t(inMax.bottom - 5),
                    int16_t(inMax.right - 5)};
    *outObjects = chain;
}

::LayoutObject* AFormPrint::aCreateListForm(int16_t inWidth, const VWordArray& inWidths)
{
    // The same stacking as the screen list, but without bar, splitters and backdrop: an optional
    // header, then labels, then fields, with lines between the columns alone.
    int16_t p1 = 0, gap = 0, p3 = 0, p4 = 0, border = 0, p6 = 0;
    _aGetParmsFormList(p1, gap, p3, p4, border, p6);
    ::LayoutObject* fields = nullptr;
    ::LayoutObject* labels = nullptr;
    VWordArray rights;
    int16_t x = border;
    aBuildListFields(inWidths, rights, x, &fields, &labels);
    if (fields == nullptr)
        return nullptr;
    ::LayoutObject* header = aNewTitle(Rect{0, border, 30, int16_t(std::max<int16_t>(int16_t(inWidth - 120), 40))});
    ::LayoutObject* page = aNewPrintingPageNumber(Rect{0, int16_t(inWidth - 110), 30, inWidth}, true);
    // Title or page number alone is enough to take up the 30 of the header row; with neither, the
    // labels move up to P6.
    const int16_t innerTop = header != nullptr || page != nullptr ? 30 : 0;
    const Rect labelBounds = wGetObjectsBounds(labels);
    const int16_t labelHeight = labels != nullptr ? int16_t(labelBounds.bottom - labelBounds.top) : 0;
    if (labels != nullptr)
        wMoveObj(labels, 0, int16_t(innerTop + p6));
    // With a header, labels 14 high, P1 of 6 and P6 of 3, the labels start at 33 and the fields at
    // 33 + 14 + 6 = 53.
    wMoveObj(fields, 0, int16_t(innerTop + p6 + (labels != nullptr ? labelHeight + p1 : 0)));
    const Rect fieldBounds = wGetObjectsBounds(fields);
    ::LayoutObject* chain = wJoinObj(header, page);
    // Done while the chain holds just the title and the page number, so labels, fields and lines
    // keep their own layer.
    for (::LayoutObject* o = chain; o != nullptr; o = o->GetNextObject())
        if (o->GetLayer() == 0)
            o->SetLayer(1);
    chain = wJoinObj(chain, labels);
    chain = wJoinObj(chain, fields);
    // One line fewer than there are columns; the comparison with i + 1 also holds for an empty
    // list, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < rights.size(); ++i)
        chain = wJoinObj(chain, aNewLine(int16_t(innerTop + p6), int16_t(rights[i] + gap / 2), 0,
                                         int16_t(fieldBounds.bottom - innerTop - p6), V8ZColor(168, 168, 168, 255)));
    const Rect all = wGetObjectsBounds(chain);
    // Fields from 53 to 67 give a header marker of 51 and a detail marker of 70. The footer lies
    // at least 3 below that, or one past the lowest object, and the break shares its place.
    fSample->fHeaderMarker = int16_t(fieldBounds.top - p3);
    fSample->fDetailMarker = int16_t(fieldBounds.bottom + p4);
    fSample->fFooterMarker = std::max<int16_t>(int16_t(fSample->fDetailMarker + 3), int16_t(all.bottom + 1));
    fSample->fBreakMarker = fSample->fFooterMarker;
    return chain;
}

}   // namespace ovak

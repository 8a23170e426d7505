// The stored chunks of the shapes and groups of binary forms, and the
// writing of kept chunks. Every 16-bit and 32-bit value is written in this
// machine's byte order (the reader converts); the chunk layer checks every
// read against what remains of the chunk.
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "forms/binary/VIFFFontHeights.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/binary/VIFFEntryAttributes.h"
#include "forms/binary/VIFFObjectChunks.h"
#include "forms/binary/VIFFOlderListBox.h"
#include "forms/binary/VIFFVariableData.h"
#include "forms/model/V8ZColor.h"
#include "forms/model/VKeyNames.h"
#include "pictures/V8ZPictureProxy.h"
#include "pictures/VPictureLibrary.h"
#include "platform/gui/VFrame.h"
#include "language/formulas/FormulaTokenize.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "platform/gui/VSound.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/EntryAttributes8Z.h"

namespace {

// The tag of the inner group in which GroupObject::WriteObject stores a group's members, right
// after the group's own chunk.
constexpr int32_t kLobj_OBJG = IFF_MakeID("OBJG");
// Bit 3 of the string-encoding flags: display formats and static texts are
// UTF-8.
constexpr uint16_t kLobj_StaticTextsUTF8 = 8;

// Without a client frame the answer is false, so TextObject::WriteObject then falls back to the
// legacy encoding. The flag must agree with what the form's header tells its readers, because the
// text bytes carry no mark of their encoding.
bool lobj_TextsInUTF8(const _GroupContext* inContext)
{
    const auto* frame = reinterpret_cast<const CustomClientFrame*>(inContext->clientFrame);
    return frame != nullptr && (frame->stringFlags & kLobj_StaticTextsUTF8) != 0;
}

// The fields most chunks share, as the shared chunk readers give them.
void lobj_TakeFrame(LayoutObject& ioObject, const ovak::binaryform::ObjectFrame& inFrame)
{
    // The setters are used rather than the fields, so an object type that overrides one still sees
    // the value read. The bounds come first; the fields a chunk type adds to these are taken by
    // its own ReadObject after this call.
    ioObject.SetBounds(inFrame.bounds);
    ioObject.SetName(inFrame.name);
    ioObject._SetLookAndProc(inFrame.look);
    ioObject.SetAppearance(inFrame.appearance);
    ioObject.SetResizing(inFrame.resizing);
    ioObject.SetLayer(inFrame.layer);
    ioObject.SetListRowVisibility(inFrame.listRowVisibility);
    ioObject.SetInvisible(inFrame.invisible != 0);
    ioObject.SetAsUserObject(inFrame.userObject != 0);
}

}   // namespace

// A result of 0 means that the type has no chunk of its own here, and WriteFramedChunk turns it
// into an error before a header is written. Classes with a tag outside this table, such as "SPIC"
// and "WEBV", pass theirs directly when they write.
int32_t VIFFChunkOfObjectType(int16_t inType)
{
    switch (inType) {
        case 2:
            return IFF_MakeID("RECT");
        case 3:
            return IFF_MakeID("RRCT");
        case 4:
            return IFF_MakeID("OVAL");
        case 6:
            return IFF_MakeID("LINE");
        case 1:
            return IFF_MakeID("FILD");
        case 5:
            return IFF_MakeID("TEXT");
        case 18:
            return IFF_MakeID("GRUP");
        case 20:
            return IFF_MakeID("GRPB");
        case 9:
            return IFF_MakeID("VAR ");
        case 11:
            return IFF_MakeID("MULT");
        case 19:
            return IFF_MakeID("GRID");
        case 10:
            return IFF_MakeID("PICT");
        default:
            return 0;
    }
}

// The object is filled once the whole chunk has been read, so a short or damaged chunk returns its
// error and leaves the object's fields as they were.
int32_t VIFFFramedObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    ovak::binaryform::ObjectFrame frame;
    const int32_t err = ovak::binaryform::ReadFramedChunk(ioContext, frame);
    if (err == kIFFOkay)
        lobj_TakeFrame(*this, frame);
    return err;
}

// Stores the fields in the order edges, name, look, appearance and five flag bytes. The chunk has
// no field names, so a change of order or width here needs the same change in ReadFramedChunk.
// Groups use it too, for the chunk that precedes their members.
int32_t VIFFFramedObject::WriteFramedChunk(_GroupContext* ioContext)
{
    const int32_t tag = VIFFChunkOfObjectType(fType);
    if (tag == 0)
        return kIFFClientError;
    // The edges go top, left, bottom, right, the order of a Mac Rect and not the usual left, top.
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const int32_t look = fLook;
    const uint8_t flags[5] = {fResizing, uint8_t(fLayer), fListRowVisibility, uint8_t(fInvisible ? 1 : 0),
                              uint8_t(fUserObject ? 1 : 0)};
    // The size is not known yet because the name varies in length; PutCkEnd completes the header.
    // After a failed write the remaining steps are skipped and the chunk stays open, so the caller
    // has to give up the whole form and not go on with the next object.
    int32_t err = PutCkHdr(ioContext, tag, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = WriteObjectNameToIFF(ioContext, fName);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &look, sizeof look);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fAppearance, sizeof fAppearance);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, flags, sizeof flags);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

int32_t VIFFFramedObject::WriteObject(_GroupContext* ioContext) { return WriteFramedChunk(ioContext); }

// Reads the current chunk as a description bag and hands it to inLoad, which runs only when a bag
// was really read. Errors other than the memory one go back to the caller, which keeps a form from
// loading with a damaged settings chunk unnoticed.
int32_t VIFFReadSettingsBag(_GroupContext* ioContext, const std::function<void(const ovak::VValueBag&)>& inLoad)
{
    ovak::VRefPtr<ovak::VValueBag> bag;
    const int32_t err = ovak::binaryform::ReadDescriptionBag(ioContext, bag, INT32_MAX);
    if (err == -36)
        return kIFFOkay;   // memory: the settings stay as they are
    if (err == kIFFOkay && bag)
        inLoad(*bag);
    return err;
}

// Works on a copy of the bounds, so the object itself does not move. Without an editor the result
// stays in form coordinates.
Rect VIFFScreenBounds(const LayoutObject& inObject, const ILayoutEditor* inEditor, int inDH, int inDV)
{
    Rect r = inObject.GetBounds();
    if (inEditor != nullptr)
        inEditor->FormToScreen(r);
    // The offsets are added after the conversion and therefore count in screen units, whatever
    // scale the editor applies.
    r.left = int16_t(r.left + inDH);
    r.right = int16_t(r.right + inDH);
    r.top = int16_t(r.top + inDV);
    r.bottom = int16_t(r.bottom + inDV);
    return r;
}

// Draws an object's border through a temporary VIObj of the area kind, filled from the drawing
// description, so the editor shows the frame with the same drawing code as other VIObj areas.
// Nothing of the temporary outlives the call.
void VIFFDrawAppearanceFrame(ovak::VGraphicContext& ioContext, const Rect& inBounds, int32_t inAppearance,
                             const VIFFDescriptions& inDescriptions, int inObjectType)
{
    if (inAppearance == 0)
        return;
    ovak::VLayoutObjectDrawingSpec drawing;
    // An object without a drawing description is drawn from an empty bag, which leaves the spec to
    // whatever the reader gives for absent keys.
    ovak::binaryform::DrawingSpecFromBag(inDescriptions.drawing ? *inDescriptions.drawing : ovak::VValueBag(), drawing);
    VIObj frame;
    frame.fKind = kVI_Area;
    frame.fStyle = uint16_t(inAppearance);
    frame.fInEditor = true;
    frame.SetColors(drawing);
    frame.SetRect(inBounds);
    frame.Set8ZObjectType(int16_t(inObjectType), false);
    frame.fFlags |= kVI_FlagEnabled;
    frame.fHandler = VI_Manager::GetScreenHandler();
    frame.VIDraw(&ioContext, 1);
}

// Changes one edge or extent of an object with ordered edges. 210 and 211 move it, 212 and 213 set
// the right and bottom edge, 214 and 215 the width and height. A false result comes before
// SetBounds, so a refused value changes nothing. Lines do not come here for these ids, since their
// ends may be in either order.
bool VIFFSetGeometry(LayoutObject& ioObject, LayoutObject::ObjectProperty inID, int32_t inValue)
{
    Rect r = ioObject.GetBounds();
    const auto v = int16_t(inValue);
    switch (inID) {
        case 210:
            // The right edge is moved before left is overwritten, as it needs the old left. With
            // left 10, right 60 and a new left of 25, right becomes 60 + 25 - 10 = 75 and the
            // width stays 50.
            r.right = int16_t(r.right + v - r.left);
            r.left = v;
            break;
        case 211:
            r.bottom = int16_t(r.bottom + v - r.top);
            r.top = v;
            break;
        case 212:
            // The right edge has to lie beyond the left one; an equal value, which would give a
            // width of 0, is refused as well.
            if (r.left >= v)
                return false;
            r.right = v;
            break;
        case 213:
            if (r.top >= v)
                return false;
            r.bottom = v;
            break;
        case 214:
            r.right = int16_t(r.left + v);
            break;
        case 215:
            r.bottom = int16_t(r.top + v);
            break;
        default:
            return false;
    }
    // SetBounds is called on the object and not on the Rect alone, so a group passes the change on
    // to its members and a hosted frame follows it.
    ioObject.SetBounds(r);
    return true;
}

namespace {

// The six ids that VIFFSetGeometry and LineObject::SetGeometry handle; both switches and this
// range have to stay in step.
bool lobj_IsGeometry(LayoutObject::ObjectProperty inID) { return inID >= 210 && inID <= 215; }

// The answer of an accepted geometry change: the property list and the
// drawing both change.
bool lobj_GeometryDone(bool& outRefreshList, bool& outRelayout)
{
    outRefreshList = outRelayout = true;
    return true;
}

}   // namespace

namespace {

// The drawn shapes: rectangles, rounded rectangles, ovals, lines, matrices.
bool lobj_IsDrawnShape(int16_t inType)
{
    return inType == 2 || inType == 3 || inType == 4 || inType == 6 || inType == 19;
}

// The object's drawing description as a copy of its own, which may change
// without changing the objects that shared the one read.
ovak::VValueBag* lobj_OwnDrawing(VIFFDescriptions& ioDescriptions)
{
    // The new bag replaces the shared one in ioDescriptions, which owns it; the pointer returned
    // is borrowed and goes stale at the next call for the same object. The new address also
    // matters when writing: VIFFWriteObjectAndThemes compares bags by address and so stores this
    // one for the object.
    ovak::VValueBag* copy =
        ioDescriptions.drawing ? new ovak::VValueBag(*ioDescriptions.drawing) : new ovak::VValueBag();
    ioDescriptions.drawing = ovak::VRefPtr<ovak::VValueBag>(copy, false);
    return copy;
}

}   // namespace

// Keeps two records of the border in step: fAppearance, which the chunk stores and
// CanHandleProperty asks, and the line keys of the drawing description, which the drawing uses.
// Setting one without the other would show a border that the property list does not report.
void VIFFFramedObject::SetBorderStyle(int16_t inStyle)
{
    using Key = ovak::VValueBag::StKey;
    fAppearance = inStyle;
    ovak::VValueBag* bag = lobj_OwnDrawing(fDescriptions);
    switch (inStyle) {
        // Style 0 turns the line off but leaves width, colour and dash in the bag, so they are
        // there again when a later style turns the line on.
        case 0:
            (void)bag->SetLong(Key("line_mode"), 0);
            break;
        case 2:
            (void)bag->SetLong(Key("line_mode"), 3);
            (void)bag->SetLong(Key("line_dashindex"), 7);
            break;
        case 3:
        case 4:
        case 5:
            (void)bag->SetLong(Key("line_mode"), 1);
            (void)bag->SetBool(Key("line_hairlined"), false);
            (void)bag->SetLong(Key("line_width"), 1);
            bag->RemoveElements(Key("line_color"));   // the line colour read without one is black
            break;
        default:
            (void)bag->SetLong(Key("line_mode"), 1);
            break;
    }
}

// Only a stored "fill_mode" of 0 counts as no fill. An object without a description, or with one
// that lacks the key, keeps the preset 1 and is taken as filled.
bool VIFFFramedObject::HasNoFill() const
{
    int32_t mode = 1;
    return fDescriptions.drawing && fDescriptions.drawing->GetLong(ovak::VValueBag::StKey("fill_mode"), mode) &&
           mode == 0;
}

namespace {

// A colour value of the property list: the high byte not 0 with low bits 1
// the automatic colour, 2 none; else 0x00BBGGRR.
constexpr uint32_t kLobj_AutomaticColor = 0xFF000001u, kLobj_NoColor = 0xFF000002u;

// The high byte separates codes from colours. 0xFF000002 is the code for none, while 0x00000002
// has the same low bits but is a plain colour with a red part of 2. Any high byte except 0 is
// accepted, not just 0xFF.
bool lobj_IsCodedColor(uint32_t inValue, uint32_t inCode)
{
    return (inValue & 0xFF000000u) != 0 && (inValue & 0x00FFFFFFu) == (inCode & 0x00FFFFFFu);
}

// The colour of the description under inKey, inDefault when it has none.
ovak::V8ZColor lobj_Color(const ovak::VValueBag* inBag, const char* inKey, const ovak::V8ZColor& inDefault)
{
    // The bag may be null, as it is for an object read without a drawing description; the default
    // then stands.
    const ovak::VValueBag* child = inBag != nullptr ? inBag->GetUniqueElement(ovak::VValueBag::StKey(inKey)) : nullptr;
    ovak::V8ZColor color = inDefault;
    // A colour that does not load may have left an error and a half-filled value. The error
    // context is cleared, since a wrong colour is not to fail the caller, and the default is put
    // back.
    if (child != nullptr && color.LoadFromBag(*child) != ovak::VE_OK) {
        ovak::VErrorContext::Current().Clear();
        color = inDefault;
    }
    return color;
}

void lobj_SetColor(ovak::VValueBag& ioBag, const char* inKey, const ovak::V8ZColor& inColor)
{
    // The old element goes first because AddElement adds one more beside it, while lobj_Color asks
    // for a unique element. If the colour then cannot be saved, the key stays absent and reads
    // back as the caller's default.
    ioBag.RemoveElements(ovak::VValueBag::StKey(inKey));
    ovak::VRefPtr<ovak::VValueBag> child = ovak::AdoptRef(new ovak::VValueBag());
    ovak::VString kind;
    if (inColor.SaveToBag(*child, kind) == ovak::VE_OK)
        (void)ioBag.AddElement(ovak::VValueBag::StKey(inKey), child.Get());
    else
        ovak::VErrorContext::Current().Clear();
}

// The colour a property value gives: the automatic one of that kind, or
// the packed colour, opaque.
ovak::V8ZColor lobj_ColorOfValue(uint32_t inValue, int16_t inAutomaticKind)
{
    // The kind tells an automatic fill from an automatic line; the black given with it is only the
    // colour value stored beside the kind. For an ordinary value the high byte is masked off
    // before the packed colour is read.
    ovak::V8ZColor color;
    if (lobj_IsCodedColor(inValue, kLobj_AutomaticColor))
        color.Set(ovak::VColor(0, 0, 0, 255), inAutomaticKind);
    else
        color.FromOldBoxLongColor(int32_t(inValue & 0x00FFFFFFu));
    return color;
}

// Gives inNone for a null bag as well as for a missing key, so callers need no test for an object
// without a description.
int16_t lobj_DrawingWord(const ovak::VValueBag* inBag, const char* inKey, int16_t inNone)
{
    int32_t value = 0;
    return inBag != nullptr && inBag->GetLong(ovak::VValueBag::StKey(inKey), value) ? int16_t(value) : inNone;
}

// The counterpart of lobj_ColorOfValue: both automatic kinds come back as the one code 0xFF000001.
// No fill is not a colour and is answered by GetProperty before it gets here.
int32_t lobj_ValueOfColor(const ovak::V8ZColor& inColor)
{
    return inColor.IsAutomatic() ? int32_t(kLobj_AutomaticColor) : inColor.ToOldBoxLongColor();
}

}   // namespace

// The answer depends on the border style for the line properties: colour and width need style 1 or
// 2, the dash needs style 2. A change of fAppearance therefore changes which properties the list
// offers, which is why setting property 221 also asks for a refresh of the list.
int VIFFFramedObject::CanHandleProperty(ObjectProperty inID) const
{
    switch (inID) {
        case 223:
        case 227:
        case 517:
            return 0;
        case 224:
        case 226:
            return fAppearance == 1 || fAppearance == 2 ? 1 : 0;
        case 225:
            return fAppearance == 2 ? 1 : 0;
        default:
            return 1;
    }
}

// Answers for the drawn shapes alone; other framed objects, such as groups, get false. The values
// come from the drawing description, with white fill, black line and width 1 where it says
// nothing.
bool VIFFFramedObject::GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    if (ioCommand == nullptr || !lobj_IsDrawnShape(GetObjectType()))
        return false;
    const ovak::VValueBag* bag = fDescriptions.drawing.Get();
    switch (inID) {
        case 222: {
            // The fill mode is asked before the colour, because a colour may still be stored in
            // the bag from the time when the object was filled.
            if (HasNoFill()) {
                ioCommand->SetLong(int32_t(kLobj_NoColor), false);
                return true;
            }
            ioCommand->SetLong(lobj_ValueOfColor(lobj_Color(bag, "fill_color", ovak::V8ZColor::sWhiteColor)), false);
            return true;
        }
        case 224:
            ioCommand->SetLong(lobj_ValueOfColor(lobj_Color(bag, "line_color", ovak::V8ZColor::sBlackColor)), false);
            return true;
        case 225:
            // A dash index counts only while the line mode is 3. SetBorderStyle changes the mode
            // without removing the index, so the index alone would report a dash for a line that
            // is solid again.
            ioCommand->SetLong(
                lobj_DrawingWord(bag, "line_mode", 1) == 3 ? lobj_DrawingWord(bag, "line_dashindex", 0) : 0, false);
            return true;
        case 226: {
            bool hairline = false;
            if (bag != nullptr)
                (void)bag->GetBool(ovak::VValueBag::StKey("line_hairlined"), hairline);
            // A hairline is reported as width 0, whatever width the bag holds. This matches the
            // setter, where 0 asks for a hairline.
            ioCommand->SetLong(hairline ? 0 : lobj_DrawingWord(bag, "line_width", 1), false);
            return true;
        }
        default:
            return false;
    }
}

// Takes the drawing properties of shapes first, then geometry, and leaves the rest to
// LayoutObject. Each drawing change is made on the object's own copy of the description, so shapes
// that were read with one shared description do not change together.
bool VIFFFramedObject::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                   bool& outRelayout)
{
    using Key = ovak::VValueBag::StKey;
    if (ioCommand != nullptr && lobj_IsDrawnShape(GetObjectType())) {
        const auto value = uint32_t(ioCommand->GetLong());
        switch (inID) {
            case 221:
                SetBorderStyle(int16_t(ioCommand->GetLong()));
                outRefreshList = outRelayout = true;
                return true;
            case 222: {
                ovak::VValueBag* bag = lobj_OwnDrawing(fDescriptions);
                // Choosing no fill stores just the mode and keeps the colour in the bag. Choosing
                // a colour has to set the mode back to 1, or HasNoFill would go on hiding it.
                if (lobj_IsCodedColor(value, kLobj_NoColor)) {
                    (void)bag->SetLong(Key("fill_mode"), 0);
                } else {
                    lobj_SetColor(*bag, "fill_color", lobj_ColorOfValue(value, ovak::V8ZColor::kKind_AutomaticFill));
                    (void)bag->SetLong(Key("fill_mode"), 1);
                }
                outRelayout = true;
                return true;
            }
            case 224:
                lobj_SetColor(*lobj_OwnDrawing(fDescriptions), "line_color",
                              lobj_ColorOfValue(value, ovak::V8ZColor::kKind_AutomaticLine));
                outRelayout = true;
                return true;
            case 225: {
                // The mode is set along with the index because GetProperty reports an index only
                // for mode 3, and a stored index would otherwise have no effect.
                ovak::VValueBag* bag = lobj_OwnDrawing(fDescriptions);
                (void)bag->SetLong(Key("line_dashindex"), ioCommand->GetLong());
                (void)bag->SetLong(Key("line_mode"), 3);
                outRelayout = true;
                return true;
            }
            case 226: {
                ovak::VValueBag* bag = lobj_OwnDrawing(fDescriptions);
                // Width 0 sets the hairline mark while 1 is stored as the width, so the bag keeps
                // a usable number. A value of 40000 is stored as 32767, the largest that the
                // 16-bit readers of this key can return.
                const int32_t width = std::clamp<int32_t>(ioCommand->GetLong(), 1, 32767);
                (void)bag->SetBool(Key("line_hairlined"), ioCommand->GetLong() == 0);
                (void)bag->SetLong(Key("line_width"), width);
                outRelayout = true;
                return true;
            }
            default:
                break;
        }
    }
    // Without a command there is no value to set, so geometry ids with a null command also take
    // the general route.
    if (!lobj_IsGeometry(inID) || ioCommand == nullptr)
        return LayoutObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    if (!VIFFSetGeometry(*this, inID, ioCommand->GetLong()))
        return false;
    return lobj_GeometryDone(outRefreshList, outRelayout);
}

// ---- Lines

int32_t LineObject::GetGeometry(ObjectProperty inID) const
{
    // A line keeps its two ends in the Rect, one in left and top, the other in right and bottom,
    // and they need not be in order. The edges and sizes shown to the user are therefore taken as
    // minimum, maximum and absolute difference.
    const Rect& r = fBounds;
    switch (inID) {
        case 210:
            return std::min(r.left, r.right);
        case 211:
            return std::min(r.top, r.bottom);
        case 212:
            return std::max(r.left, r.right);
        case 213:
            return std::max(r.top, r.bottom);
        case 214:
            return std::abs(r.right - r.left);
        case 215:
            return std::abs(r.bottom - r.top);
        default:
            return 0;
    }
}

// Sets edges and extents while keeping the direction in which the line runs, which lies in the
// order of its ends. Swapping the ends into order would turn a falling line into a rising one.
bool LineObject::SetGeometry(ObjectProperty inID, int32_t inValue)
{
    Rect r = fBounds;
    const auto v = int16_t(inValue);
    // The end with the larger h (on equal h, the left end) and v (on
    // equal v, the top end).
    int16_t& largerH = r.right > r.left ? r.right : r.left;
    // largerH and largerV refer into r, so assigning to them changes the right one of the two
    // ends. For a line from h 50 to h 20, largerH is r.left; a new right edge of 80 gives left 80
    // and right 20, still running leftwards.
    int16_t& largerV = r.bottom > r.top ? r.bottom : r.top;
    // Both minimums are taken before the switch, since the cases overwrite the values they come
    // from.
    const int16_t minH = std::min(r.left, r.right), minV = std::min(r.top, r.bottom);
    switch (inID) {
        case 210:
            // Both ends shift by the same amount. With ends at 50 and 20, moving to 30 adds 10 to
            // each and gives 60 and 30.
            r.left = int16_t(r.left + v - minH);
            r.right = int16_t(r.right + v - minH);
            break;
        case 211:
            r.top = int16_t(r.top + v - minV);
            r.bottom = int16_t(r.bottom + v - minV);
            break;
        case 212:
            if (minH >= v)
                return false;
            largerH = v;
            break;
        case 213:
            if (minV >= v)
                return false;
            largerV = v;
            break;
        case 214:
            // The smaller end stays where it is and the other is set from it: ends at 50 and 20
            // with a width of 10 become 30 and 20.
            largerH = int16_t(minH + v);
            break;
        case 215:
            largerV = int16_t(minV + v);
            break;
        default:
            return false;
    }
    SetBounds(r);
    return true;
}

bool LineObject::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                             bool& outRelayout)
{
    // Geometry is caught here so that it does not reach VIFFSetGeometry, which reads left and top
    // as the smaller edges.
    if (!lobj_IsGeometry(inID) || ioCommand == nullptr)
        return VIFFFramedObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    if (!SetGeometry(inID, ioCommand->GetLong()))
        return false;
    return lobj_GeometryDone(outRefreshList, outRelayout);
}

// Tests whether a click hits the line, with some tolerance around it. For a line from (0, 0) to
// (100, 50) of width 1 and the point h 40, v 23, the line is at v 20 there, the difference is 3
// and the limit is 1 + 3 = 4, so the point hits.
bool LineObject::PtInObject(Point inPoint, int16_t inLineWidth) const
{
    // A negative width asks for the line's own. That one is 0 for a hairline, which is raised to
    // 1.
    const int w = inLineWidth >= 0 ? inLineWidth : std::max<int>(VIFFLineWidthOf(this), 1);
    const int left = fBounds.left, top = fBounds.top, right = fBounds.right, bottom = fBounds.bottom;
    const int h = inPoint.h, v = inPoint.v;
    auto within = [h, v](int inL, int inT, int inR, int inB, int inGrow) {
        return h >= std::min(inL, inR) - inGrow && h <= std::max(inL, inR) + inGrow &&
               v >= std::min(inT, inB) - inGrow && v <= std::max(inT, inB) + inGrow;
    };
    // The cheap test against the grown rectangle comes first. It also ends the line: the slope
    // test below measures against an endless line through both ends and would accept points far
    // beyond them.
    if (!within(left, top, right, bottom, w / 2 + 2))
        return false;
    // Horizontal and vertical lines are settled here, so dx and dy are both other than 0 when the
    // divisions below use them.
    if (left == right || top == bottom)
        return within(left, top, right, bottom, w + 2);
    // The distance along the shorter axis from the line through both ends.
    const int dx = right - left, dy = bottom - top, e = h - left;
    const int f = dx < dy ? dx * (v - top) / dy - e : dy * e / dx + top - v;
    return std::abs(f) <= w + 3;
}

// ---- Matrices

int32_t MatrixObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    // The chunk is read whole into a local before anything is taken over, so an error leaves the
    // matrix as it was.
    ovak::binaryform::MatrixChunk chunk;
    const int32_t err = ovak::binaryform::ReadMatrixChunk(ioContext, chunk);
    if (err != kIFFOkay)
        return err;
    lobj_TakeFrame(*this, chunk.frame);
    fRows = chunk.rows;
    fColumns = chunk.columns;
    return kIFFOkay;
}

// The layout differs from WriteFramedChunk: the resizing byte stands alone before the row and
// column counts, and the other four flags follow them. That is why a matrix does not share the
// common writer.
int32_t MatrixObject::WriteObject(_GroupContext* ioContext)
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const int32_t look = fLook;
    // Rows come before columns in the chunk, although the property ids have the columns first
    // (353) and the rows second (354).
    const int16_t counts[2] = {fRows, fColumns};
    const uint8_t flags[4] = {uint8_t(fLayer), fListRowVisibility, uint8_t(fInvisible ? 1 : 0),
                              uint8_t(fUserObject ? 1 : 0)};
    int32_t err = PutCkHdr(ioContext, IFF_MakeID("GRID"), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = WriteObjectNameToIFF(ioContext, fName);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &look, sizeof look);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fAppearance, sizeof fAppearance);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fResizing, 1);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, counts, sizeof counts);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, flags, sizeof flags);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

// Sets the columns (353) or the rows (354); false leaves both as they were.
bool MatrixObject::SetCount(ObjectProperty inID, int32_t inValue)
{
    if (inID != 353 && inID != 354)
        return false;
    // The count that is not being changed takes part in the check: with 1 row, 1 column is refused
    // because 1 + 1 is not above 2, while 2 columns pass. The range test before the sum keeps the
    // addition from overflowing.
    const int32_t other = inID == 353 ? fRows : fColumns;
    // A single cell is no matrix.
    if (inValue <= 0 || inValue > INT16_MAX || inValue + other <= 2)
        return false;
    (inID == 353 ? fColumns : fRows) = int16_t(inValue);
    return true;
}

bool MatrixObject::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                               bool& outRelayout)
{
    if ((inID != 353 && inID != 354) || ioCommand == nullptr)
        return VIFFFramedObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    if (SetCount(inID, ioCommand->GetLong())) {
        outRelayout = true;
        return true;
    }
    // A refused count is still reported as handled. The beep tells the user, and the command gets
    // the present count back so that the property list shows the real value and not the refused
    // one. No relayout is asked for, since nothing changed.
    ovak::VSound::Beep();
    ioCommand->SetLong(inID == 353 ? fColumns : fRows, false);
    return true;
}

// Rounds the size down to whole cells and adds one line width for the closing line. A width of 103
// with 4 columns and a line of 1 gives 1 + 103 - 3 = 101.
void MatrixObject::BestSize(int16_t inLineWidth, int16_t& outWidth, int16_t& outHeight) const
{
    const int width = GetWidth(), height = GetHeight();
    // Counts below 1, which a stored form may hold, are raised to 1 to keep the remainders below
    // from dividing by zero.
    const int columns = std::max<int>(fColumns, 1), rows = std::max<int>(fRows, 1);
    outWidth = int16_t(inLineWidth + width - width % columns);
    outHeight = int16_t(inLineWidth + height - height % rows);
}

// ---- Groups

void GroupObject::SetBounds(const Rect& inBounds)
{
    // The mark is up while the members change. UpdateGroupBounds does nothing meanwhile, so it
    // cannot compute a union from members of which some are resized and some are not.
    fBoundsUpdate = true;
    // The old rectangle is copied because every member's new place is computed from it, and
    // fBounds itself is replaced only after the loop.
    const Rect old = fBounds;
    int oldW = old.right - old.left, oldH = old.bottom - old.top;
    // An empty extent counts as 1, as it is the divisor of the scaling below.
    if (oldW == 0)
        oldW = 1;
    if (oldH == 0)
        oldH = 1;
    const int newW = inBounds.right - inBounds.left, newH = inBounds.bottom - inBounds.top;
    // An unchanged size is treated as a pure move, which adds offsets and has no rounding, so that
    // moving a group again and again does not wear its members away.
    const bool move = int16_t(newW) == int16_t(oldW) && int16_t(newH) == int16_t(oldH);
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject()) {
        Rect r = o->GetBounds();
        if (move) {
            const int dh = inBounds.left - old.left, dv = inBounds.top - old.top;
            r = Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
        } else {
            // Integer arithmetic truncating toward zero, as C++ divides.
            const int left = (r.left - old.left) * newW / oldW + inBounds.left;
            // Positions scale relative to the group's corner, sizes on their own. With a group
            // from 10 to 110 resized to 20 to 170, a member from 30 to 50 gets left 20 * 150 / 100
            // + 20 = 50 and right 50 + 20 * 150 / 100 = 80.
            const int top = (r.top - old.top) * newH / oldH + inBounds.top;
            // The right edge comes from the new left plus the scaled width. Scaling both edges
            // separately would let members of one width end up a unit apart through rounding.
            const int right = left + (r.right - r.left) * newW / oldW;
            const int bottom = top + (r.bottom - r.top) * newH / oldH;
            r = Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
        }
        // A member that is itself a group scales its own members in turn from this call.
        o->SetBounds(r);
    }
    fBounds = inBounds;
    fBoundsUpdate = false;
}

// Shifts the group and everything in it by plain offsets. fBounds is set directly, since going
// through SetBounds would move the members once there and again in the loop.
void GroupObject::Move(int16_t inDH, int16_t inDV)
{
    fBounds = Rect{int16_t(fBounds.top + inDV), int16_t(fBounds.left + inDH), int16_t(fBounds.bottom + inDV),
                   int16_t(fBounds.right + inDH)};
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject()) {
        // A nested group is moved by this same method, which reaches its members at every depth.
        if (auto* group = dynamic_cast<GroupObject*>(o)) {
            group->Move(inDH, inDV);
            continue;
        }
        const Rect& r = o->GetBounds();
        o->SetBounds(
            Rect{int16_t(r.top + inDV), int16_t(r.left + inDH), int16_t(r.bottom + inDV), int16_t(r.right + inDH)});
    }
}

// Members always follow the layer of their group. An invalid layer returns before the group or any
// member is touched.
void GroupObject::SetLayer(int inLayer)
{
    // The cast to unsigned makes negative values large, so this single test keeps the layer within
    // 0 to 9.
    if (unsigned(inLayer) > 9)
        return;
    LayoutObject::SetLayer(inLayer);
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject())
        o->SetLayer(inLayer);
}

namespace {

// A variable object shown as a scrollable area.
VarObject* lobj_ScrollableArea(LayoutObject* inObject)
{
    // Subtype 6 marks such an area. A null object also gives null, since dynamic_cast passes it
    // through.
    auto* var = dynamic_cast<VarObject*>(inObject);
    return var != nullptr && var->fSubType == 6 ? var : nullptr;
}

// Reads a 16-bit value with a fallback for both a missing bag and a missing key; lobj_FontOf gives
// null for objects drawn in the form's font, so the first case is common.
int16_t lobj_BagWord(const ovak::VValueBag* inBag, const char* inKey, int16_t inNone)
{
    int32_t value = 0;
    if (inBag == nullptr || !inBag->GetLong(ovak::VValueBag::StKey(inKey), value))
        return inNone;
    return int16_t(value);
}

// Texts, group boxes and entry objects have a font.
bool lobj_HasFont(const LayoutObject* inObject)
{
    return dynamic_cast<const TextObject*>(inObject) != nullptr ||
           dynamic_cast<const EditableObject*>(inObject) != nullptr;
}

// The font description of an object that has a font; null for the others
// and for one drawn in the form's font.
const ovak::VValueBag* lobj_FontOf(const LayoutObject* inObject)
{
    if (!lobj_HasFont(inObject))
        return nullptr;
    // The cast serves only to call VIFFDescriptionsOf, which takes a changeable object; nothing is
    // changed through it.
    const VIFFDescriptions* d = VIFFDescriptionsOf(const_cast<LayoutObject*>(inObject));
    return d != nullptr ? d->font.Get() : nullptr;
}

}   // namespace

// Computes the group's rectangle from its members, the opposite direction of SetBounds. fBounds is
// assigned directly at the end, so the members are not scaled to the rectangle that was just
// derived from them.
void GroupObject::UpdateGroupBounds()
{
    if (fBoundsUpdate || GetFirst() == nullptr)
        return;
    // Scrollable areas side by side scroll as one: they take the height of
    // the one with the largest font.
    int16_t bestFont = 0, height = 0;
    // The heights are evened out only when there are at least two areas; a single one keeps its
    // height.
    int areas = 0;
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject()) {
        if (lobj_ScrollableArea(o) == nullptr)
            continue;
        ++areas;
        const int16_t font = lobj_BagWord(lobj_FontOf(o), "font_height", 0);
        // Strictly larger, so among areas of the same font height the first one gives the height
        // for all.
        if (font > bestFont) {
            bestFont = font;
            height = o->GetHeight();
        }
    }
    if (areas >= 2)
        for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject())
            if (lobj_ScrollableArea(o) != nullptr) {
                // The top stays and the bottom follows, so areas that start at different heights
                // keep their places. This precedes the union below, which has to see the new
                // heights.
                Rect r = o->GetBounds();
                r.bottom = int16_t(r.top + height);
                o->SetBounds(r);
            }
    // The union starts from the first member and not from an empty rectangle, which would pull the
    // point (0, 0) into it. The test at the top guarantees that there is a first member.
    Rect u = GetFirst()->GetBounds();
    for (LayoutObject* o = GetFirst()->GetNextObject(); o != nullptr; o = o->GetNextObject()) {
        const Rect& r = o->GetBounds();
        u = Rect{std::min(u.top, r.top), std::min(u.left, r.left), std::max(u.bottom, r.bottom),
                 std::max(u.right, r.right)};
    }
    fBounds = u;
}

bool GroupObject::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                              bool& outRelayout)
{
    // These two ids concern the group alone and go to the base class without reaching the members.
    if (inID == 221 || inID == 517)
        return LayoutObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    // Each member gets the id through its own handling first; a nested
    // group passes it on to its members in turn.
    bool taken = false;
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject()) {
        // Fresh flags for each member: the results are then joined by "or", so a member that needs
        // no redraw cannot take back the request of one before it.
        bool refresh = false, relayout = false;
        // A member may refuse; the others still change.
        if (o->SetProperty(inID, ioCommand, refresh, relayout)) {
            taken = true;
            outRefreshList = outRefreshList || refresh;
            outRelayout = outRelayout || relayout;
        }
    }
    if (!lobj_IsGeometry(inID) || ioCommand == nullptr) {
        // A font, size or style change resizes texts among the members:
        // the group's rectangle becomes their union again.
        if (taken && inID >= 230 && inID <= 237) {
            // A copy is needed here, because UpdateGroupBounds overwrites the rectangle that
            // GetBounds refers to. The list is refreshed only when an edge really moved.
            const Rect before = GetBounds();
            UpdateGroupBounds();
            const Rect& after = GetBounds();
            if (before.top != after.top || before.left != after.left || before.bottom != after.bottom ||
                before.right != after.right)
                outRefreshList = outRelayout = true;
        }
        // Taken by a member, the change is the group's: the document
        // records it.
        return LayoutObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout) || taken;
    }
    // The rectangle the members now give, then the group's own change
    // (its bounds move and resize the members).
    UpdateGroupBounds();
    // VIFFSetGeometry compares the new value with the union just computed. When it refuses, the
    // group's own change is left out.
    if (!VIFFSetGeometry(*this, inID, ioCommand->GetLong()))
        return false;
    return lobj_GeometryDone(outRefreshList, outRelayout);
}

// Leaves scroll bars on just one of the group's scrollable areas, the one that reaches furthest
// right, so areas side by side show a single set. Members of nested groups are not looked at.
void GroupObject::ConnectScrollBars()
{
    VarObject* furthest = nullptr;
    int16_t right = -32000;
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject()) {
        VarObject* area = lobj_ScrollableArea(o);
        if (area == nullptr)
            continue;
        area->fNoScrollBars = 1;
        // Strictly further, so of two areas ending at the same edge the first keeps its bars. The
        // starting value of -32000 lies below the usual edges of a form.
        if (area->GetBounds().right > right) {
            right = area->GetBounds().right;
            furthest = area;
        }
    }
    if (furthest != nullptr)
        furthest->fNoScrollBars = 0;
}

// Gives the scroll bars back to every direct member that is a variable object, not just to the
// scrollable areas that ConnectScrollBars marks.
void GroupObject::DeconnectScrollBars()
{
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject())
        if (auto* var = dynamic_cast<VarObject*>(o))
            var->fNoScrollBars = 0;
}

namespace {

// The value every member shares (members without one, inNone, left out),
// inMixed when two differ, inNone when no member has one.
template <typename T, typename Of, typename Same>
T lobj_CommonValue(const GroupObject& inGroup, Of inOf, const T& inNone, const T& inMixed, Same inSame)
{
    T common = inNone;
    for (LayoutObject* o = inGroup.GetFirst(); o != nullptr; o = o->GetNextObject()) {
        const T value = inOf(o);
        if (inSame(value, inNone))
            continue;
        // Returns at the first difference. With inNone 32000 and sizes 12, 32000 and 12 the answer
        // is 12; with 12 and 14 it is inMixed. A nested group that answers its own mixed value
        // takes part like any other value.
        if (!inSame(common, inNone) && !inSame(value, common))
            return inMixed;
        common = value;
    }
    return common;
}

// The form for simple values compared by ==; strings need the other one with a comparison of their
// own.
template <typename T, typename Of>
T lobj_CommonValue(const GroupObject& inGroup, Of inOf, T inNone, T inMixed)
{
    return lobj_CommonValue<T>(inGroup, inOf, inNone, inMixed, [](T a, T b) { return a == b; });
}

}   // namespace

// 32000 means that no member has a font, 0 that the sizes differ.
int16_t GroupObject::GetSize() const { return lobj_CommonValue<int16_t>(*this, &VIFFSizeOf, 32000, 0); }

// Mixed is 31000 here and not 0, because 0 is a valid value and also what VIFFJustOf gives when
// the description has none.
int16_t GroupObject::GetJust() const { return lobj_CommonValue<int16_t>(*this, &VIFFJustOf, 32000, 31000); }

// No font and differing fonts both come back as the empty string, so a caller cannot tell the two
// apart from this answer. Names are compared raw, so a difference in case counts as a different
// font.
ovak::VString GroupObject::GetFont() const
{
    return lobj_CommonValue<ovak::VString>(
        *this, &VIFFFontOf, ovak::VString(), ovak::VString(),
        [](const ovak::VString& a, const ovak::VString& b) { return a.EqualToStringRaw(b); });
}

// Packs three things into one word: bits 0 to 4 hold the style bits found in any member, bits 8 to
// 12 mark those that are not the same in all, and 0x4000 says that a member had a font at all.
// Without such a member the answer is -1.
int16_t GroupObject::GetFace() const
{
    int face = -1;
    for (LayoutObject* o = GetFirst(); o != nullptr; o = o->GetNextObject()) {
        const int16_t f = VIFFFaceOf(o);
        if (f == -1)
            continue;
        if (face == -1) {
            face = f | 0x4000;
            continue;
        }
        // A bit that differs from the faces so far is marked mixed.
        const int before = face;
        // Faces 1 and 3 show the steps: the first gives 0x4001, the second adds its bits to
        // 0x4003, and bit 1, which was not there before, sets its mark 0x200, so the answer is
        // 0x4203. The comparison needs the value from before this line.
        face |= f & 0x1F;
        for (int i = 0; i < 5; ++i)
            if (((f >> i) & 1) != ((before >> i) & 1))
                face |= 1 << (8 + i);
    }
    return int16_t(face);
}

// Members that answer 0 are left out, which covers hairlines as well as objects without a line; -1
// says that the remaining widths differ.
int16_t GroupObject::GetLineWidth() const { return lobj_CommonValue<int16_t>(*this, &VIFFLineWidthOf, 0, -1); }

// 32000 says that the object has no font, and lobj_CommonValue skips it under that value. An
// object that has a font but no description of it, or no size in it, answers 12.
int16_t VIFFSizeOf(const LayoutObject* inObject)
{
    if (auto* group = dynamic_cast<const GroupObject*>(inObject))
        return group->GetSize();
    if (!lobj_HasFont(inObject))
        return 32000;
    return lobj_BagWord(lobj_FontOf(inObject), "font_size", 12);
}

// Follows the pattern of VIFFSizeOf, with 0 for an object whose font description names no value.
int16_t VIFFJustOf(const LayoutObject* inObject)
{
    if (auto* group = dynamic_cast<const GroupObject*>(inObject))
        return group->GetJust();
    if (!lobj_HasFont(inObject))
        return 32000;
    return lobj_BagWord(lobj_FontOf(inObject), "font_just", 0);
}

// An empty name has two causes, an object without a font and one drawn in the form's font;
// GroupObject::GetFont leaves out both.
ovak::VString VIFFFontOf(const LayoutObject* inObject)
{
    if (auto* group = dynamic_cast<const GroupObject*>(inObject))
        return group->GetFont();
    ovak::VString name;
    if (const ovak::VValueBag* font = lobj_FontOf(inObject))
        (void)font->GetString(ovak::VValueBag::StKey("font_name"), name);
    return name;
}

int16_t VIFFFaceOf(const LayoutObject* inObject)
{
    if (auto* group = dynamic_cast<const GroupObject*>(inObject))
        return group->GetFace();
    if (!lobj_HasFont(inObject))
        return -1;
    // The mask keeps the five style bits, which also means that a stored value can never look like
    // the -1 of an object without a font.
    return int16_t(lobj_BagWord(lobj_FontOf(inObject), "font_face", 0) & 0x1F);
}

// Gives 0 for objects that are not framed and for hairlines, else the stored width or 1.
// LineObject::PtInObject relies on this and raises the 0 itself.
int16_t VIFFLineWidthOf(const LayoutObject* inObject)
{
    if (auto* group = dynamic_cast<const GroupObject*>(inObject))
        return group->GetLineWidth();
    const VIFFDescriptions* d = VIFFDescriptionsOf(const_cast<LayoutObject*>(inObject));
    if (d == nullptr || dynamic_cast<const VIFFFramedObject*>(inObject) == nullptr)
        return 0;
    bool hairline = false;
    // The hairline mark is asked first, since SetProperty stores a width of 1 beside it that must
    // not count.
    if (d->drawing && d->drawing->GetBool(ovak::VValueBag::StKey("line_hairlined"), hairline) && hairline)
        return 0;
    return lobj_BagWord(d->drawing.Get(), "line_width", 1);
}

int32_t GroupObject::WriteObject(_GroupContext* ioContext)
{
    // A group without members is no object of the stored form (the reader
    // drops it too).
    if (GetFirst() == nullptr)
        return kIFFOkay;
    int32_t err = WriteFramedChunk(ioContext);
    if (err != kIFFOkay)
        return err;
    // The members get a context of their own nested in ioContext. EndWGroup has to close it before
    // the caller writes anything more there, and it is skipped after an error, as the form is then
    // given up.
    _GroupContext members;
    if ((err = StartWGroup(ioContext, kIFF_FORM, kIFFSizeUnknown, kLobj_OBJG, &members)) != kIFFOkay)
        return err;
    // Each member is followed by what the writing asks for after its
    // objects (a copy carries the members' methods): a failure there ends
    // the group and is the result.
    auto* pack = reinterpret_cast<VIFFPackFrame*>(ioContext->clientFrame);
    const auto* after = pack != nullptr ? pack->afterObject : nullptr;
    for (LayoutObject* o = GetFirst(); o != nullptr && err == kIFFOkay; o = o->GetNextObject()) {
        // Going through this function rather than WriteObject gives each member its descriptions
        // and themes. The callback below passes over nested groups, whose own WriteObject calls it
        // for their members.
        err = VIFFWriteObjectAndThemes(&members, o);
        if (err == kIFFOkay && after != nullptr && *after && !o->IsGroup())
            err = (*after)(&members, o);
    }
    if (err == kIFFOkay)
        err = EndWGroup(&members);
    return err;
}

// Only quarter turns are stored; any other value is ignored and the present rotation stays. This
// also protects against odd values from a chunk, as ReadObject goes through here.
void TextObject::SetRotation(int16_t inRotation)
{
    if (inRotation == 0 || inRotation == 90 || inRotation == 180 || inRotation == 270)
        fRotation = inRotation;
}

bool TextObject::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                             bool& outRelayout)
{
    if (ioCommand == nullptr)
        return LayoutObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    // Text properties are tried first and the general ones second, so an id known to both is
    // answered by SetTextProperty. Geometry ids skip both and go to VIFFSetGeometry below.
    if (!lobj_IsGeometry(inID))
        return SetTextProperty(inID, ioCommand, outRefreshList, outRelayout) ||
               LayoutObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    if (!VIFFSetGeometry(*this, inID, ioCommand->GetLong()))
        return false;
    return lobj_GeometryDone(outRefreshList, outRelayout);
}

int32_t TextObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    ovak::binaryform::TextChunk chunk;
    const int32_t err = ovak::binaryform::ReadTextChunk(ioContext, chunk);
    if (err != kIFFOkay)
        return err;
    lobj_TakeFrame(*this, chunk.frame);
    // In forms of format 3 and older, an opaque flag of 0 meant no fill.
    if (ovak::binaryform::FormVersionOf(ioContext) <= 3)
        fTransparent = chunk.opaque == 0;
    fText = chunk.text;
    // Chunks without a rotation leave the object's own value untouched rather than setting it to
    // 0.
    if (chunk.rotationRead)
        SetRotation(chunk.rotation);
    return kIFFOkay;
}

// Writes the text chunk in one fixed order; the text comes before the name, unlike the shapes. The
// encoding depends on the form's flag, so the bytes are prepared before the header, and a
// conversion that fails for lack of memory returns before anything is written.
int32_t TextObject::WriteObject(_GroupContext* ioContext)
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    // The pattern, opaque flag and colours of older forms are written 0:
    // the drawing description says it all.
    const uint8_t legacy[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t colors[2] = {0, 0};
    std::string text;
    if (lobj_TextsInUTF8(ioContext)) {
        text = fText.ToStdString();
    } else if (char** handle = nullptr; VStringTo8ZTextHandle(fText, &handle) == 0) {
        // A null handle after a successful conversion leaves the text empty. A handle received
        // here belongs to this method, which copies the bytes and frees it.
        if (handle != nullptr) {
            text.assign(*handle, size_t(GetHandleSize(handle)));
            effhandle(handle);
        }
    } else {
        return -36;   // memory
    }
    // The length counts encoded bytes and not characters, so it has to be taken after the
    // conversion.
    const int32_t length = int32_t(text.size());
    const int32_t look = fLook;
    const uint8_t flags[4] = {uint8_t(fLayer), fListRowVisibility, uint8_t(fInvisible ? 1 : 0),
                              uint8_t(fUserObject ? 1 : 0)};
    int32_t err = PutCkHdr(ioContext, VIFFChunkOfObjectType(GetObjectType()), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, legacy, sizeof legacy);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &length, sizeof length);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, text.data(), length);
    if (err == kIFFOkay)
        err = WriteObjectNameToIFF(ioContext, fName);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fResizing, 1);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, colors, sizeof colors);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &look, sizeof look);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fAppearance, sizeof fAppearance);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, flags, sizeof flags);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fRotation, sizeof fRotation);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

// ---- Pictures

namespace {

// Whether the bytes are a picture in the toolbox's stream form.
bool lobj_ReadPicture(const std::vector<uint8_t>& inData, ovak::VPicture& outPicture)
{
    // Empty data is no picture and is answered before a stream is opened on a null address. The
    // callers test for emptiness too, so that an object without a picture does not become a legacy
    // one.
    if (inData.empty())
        return false;
    ovak::VConstPtrStream stream(inData.data(), ovak::VSize(inData.size()));
    const bool read = stream.OpenReading() == ovak::VE_OK && outPicture.ReadFromStream(&stream) == ovak::VE_OK;
    (void)stream.CloseReading();   // a memory stream: nothing to flush
    return read;
}

// The picture's fields after its reference: its name, then the flags in
// the order the chunk reader reads them.
void lobj_TakePictureTail(ImageObject& ioObject, const ovak::binaryform::PictureTail& inTail)
{
    ioObject.SetTransparent(inTail.transparent != 0);
    ioObject.SetDisplayFormat(inTail.display);
    ioObject.SetMirror(inTail.mirror);
}

}   // namespace

// Keeps the picture as the bytes that were stored instead of decoding it for good, so data in a
// form this code cannot read is still written back when the form is saved.
int32_t ImageObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    ovak::binaryform::PictureChunk chunk;
    const int32_t err = ovak::binaryform::ReadPictureChunk(ioContext, chunk);
    if (err != kIFFOkay)
        return err;
    lobj_TakeFrame(*this, chunk.frame);
    lobj_TakePictureTail(*this, chunk.tail);
    fData = std::move(chunk.data);
    ovak::VPicture picture;
    // The decoded picture is thrown away; the trial only decides whether the bytes count as
    // legacy. Empty data is neither legacy nor readable.
    fLegacy = !fData.empty() && !lobj_ReadPicture(fData, picture);
    // A legacy picture begins with its size and frame, five words in the
    // writing machine's order; the rest of its data has one order.
    if (fLegacy && ioContext->swapped && fData.size() > 10)
        for (size_t i = 0; i < 10; i += 2)
            std::swap(fData[i], fData[i + 1]);
    return kIFFOkay;
}

// False covers both a legacy picture and an object without one; outPicture then holds nothing to
// rely on.
bool ImageObject::GetPicture(ovak::VPicture& outPicture) const
{
    return !fLegacy && lobj_ReadPicture(fData, outPicture);
}

// Replaces the stored bytes by the stream form of the picture, and an empty picture by no bytes at
// all. The result is never legacy, since it was written in the form that lobj_ReadPicture reads.
bool ImageObject::SetPict(const ovak::VPicture& inPicture)
{
    if (inPicture.IsPictEmpty()) {
        fData.clear();
        fLegacy = false;
        return true;
    }
    ovak::VPtrStream stream;
    if (stream.OpenWriting() != ovak::VE_OK)
        return false;
    // The result of the writing is kept and tested after the close, so the stream is closed even
    // when the writing failed. fData is not touched until both succeeded, and the old picture
    // survives such a failure.
    const bool written = inPicture.WriteToStream(&stream) == ovak::VE_OK;
    if (stream.CloseWriting() != ovak::VE_OK || !written)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    try {
        fData.assign(bytes, bytes + stream.GetDataSize());
    } catch (const std::bad_alloc&) {
        return false;
    }
    fLegacy = false;
    return true;
}

// Takes raw picture bytes as they are and tests their form as ReadObject does. The bytes are
// expected in this machine's order, since nothing is swapped here.
bool ImageObject::SetPictureData(const std::vector<uint8_t>& inData)
{
    try {
        fData = inData;
    } catch (const std::bad_alloc&) {
        return false;
    }
    ovak::VPicture picture;
    fLegacy = !fData.empty() && !lobj_ReadPicture(fData, picture);
    return true;
}

// Scales position and size when inAll is set, else the position alone. At 150 percent an image
// with top 50 and bottom 70 gets 75 and 105 in the first case, and 75 and 95 in the second, where
// its height stays 20.
void ImageObject::ScaleObj(int inPercent, bool inAll)
{
    const Rect& r = fBounds;
    if (inAll) {
        SetBounds(Rect{int16_t(r.top * inPercent / 100), int16_t(r.left * inPercent / 100),
                       int16_t(r.bottom * inPercent / 100), int16_t(r.right * inPercent / 100)});
        return;
    }
    const int top = r.top * inPercent / 100, left = r.left * inPercent / 100;
    SetBounds(Rect{int16_t(top), int16_t(left), int16_t(top + GetHeight()), int16_t(left + GetWidth())});
}

// Handles transparency (227), display (350) and mirroring (527). The remaining ids go to the
// framed object, whose geometry then works for images too.
bool ImageObject::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                              bool& outRelayout)
{
    if (ioCommand == nullptr || (inID != 227 && inID != 350 && inID != 527))
        return VIFFFramedObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    const int32_t value = ioCommand->GetLong();
    // The display values 1 to 4 of the command are stored as 0 to 3, and anything outside that
    // range becomes 0. For transparency only a value of 1 means yes.
    if (inID == 227)
        SetTransparent(value == 1);
    else if (inID == 350)
        SetDisplayFormat(uint8_t(value >= 1 && value <= 4 ? value - 1 : 0));
    else
        fMirror = uint8_t(value);
    // Mirroring shows only when the form is shown right to left.
    if (inID != 527)
        outRelayout = true;
    return true;
}

// Writes what follows the picture's reference, shared by "PICT" and "SPIC" chunks. It neither
// opens nor ends the chunk: both callers do, and both have to write their own part before calling
// it.
int32_t ImageObject::WriteTail(_GroupContext* ioContext) const
{
    const int32_t look = fLook;
    const uint8_t head[3] = {fTransparent, fResizing, fDisplay};
    const uint8_t flags[5] = {uint8_t(fLayer), fListRowVisibility, uint8_t(fInvisible ? 1 : 0),
                              uint8_t(fUserObject ? 1 : 0), fMirror};
    int32_t err = WriteObjectNameToIFF(ioContext, fName);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, head, sizeof head);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &look, sizeof look);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fAppearance, sizeof fAppearance);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, flags, sizeof flags);
    return err;
}

int32_t ImageObject::WriteObject(_GroupContext* ioContext)
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const int32_t length = int32_t(fData.size());
    int32_t err = PutCkHdr(ioContext, IFF_MakeID("PICT"), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &length, sizeof length);
    // The length is written even when it is 0, since the reader needs it to find the tail; only
    // the data is left out.
    if (err == kIFFOkay && length > 0)
        err = IFFWriteBytes(ioContext, fData.data(), length);
    if (err == kIFFOkay)
        err = WriteTail(ioContext);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

int32_t LibraryImageObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    ovak::binaryform::LibraryPictureChunk chunk;
    const int32_t err = ovak::binaryform::ReadLibraryPictureChunk(ioContext, chunk);
    if (err != kIFFOkay)
        return err;
    lobj_TakeFrame(*this, chunk.frame);
    lobj_TakePictureTail(*this, chunk.tail);
    fNumber = chunk.number;
    // The setter is used and not the field, because it also works out fIsURL from the text.
    SetPictName(chunk.url);
    return kIFFOkay;
}

namespace {

// An empty text is answered without asking the proxy. The prefix that the call returns is of no
// interest here.
bool lobj_IsPictureFileURL(const ovak::VString& inText)
{
    short prefix = 0;
    return !inText.IsEmpty() &&
           V8ZPictureProxy::GetProxyKindFromURL(inText, prefix) == V8ZPictureProxy::kKind_ResourceFile;
}

}   // namespace

// fIsURL is derived from the name, so the two have to change together; GetReference depends on it.
// SetReference sets the fields itself where it knows the kind already.
void LibraryImageObject::SetPictName(const ovak::VString& inName)
{
    fPictName = inName;
    fIsURL = lobj_IsPictureFileURL(inName);
}

int32_t LibraryImageObject::WriteObject(_GroupContext* ioContext)
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    unsigned char name[256] = {0};
    // A name that cannot be converted is written as an empty one. The number written before it
    // still refers to the picture.
    if (!VStringToMacPString(fPictName, name, sizeof name))
        name[0] = 0;
    int32_t err = PutCkHdr(ioContext, IFF_MakeID("SPIC"), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fNumber, sizeof fNumber);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, name, 1 + name[0]);
    if (err == kIFFOkay)
        err = WriteTail(ioContext);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

// Gives the text that the user sees and that SetReference understands: a file URL as it is,
// "logo/12" for picture 12 of that name, or just "12" when the name is not known.
ovak::VString LibraryImageObject::GetReference() const
{
    if (fIsURL)
        return fPictName;
    ovak::VString out;
    if (!fPictName.IsEmpty())
        out.AppendString(fPictName).AppendString(ovak::VString("/"));
    out.AppendString(ovak::VString(std::to_string(fNumber).c_str()));
    return out;
}

// Wraps the three lookups as functions, so SetReference can work with another source of pictures.
// They hold only the address of the library, which must outlive the result.
LibraryImageObject::Library LibraryImageObject::LibraryOf(const ovak::VPictureLibrary& inLibrary)
{
    const ovak::VPictureLibrary* library = &inLibrary;
    return Library{
        [library](int32_t inID) { return library->Exist(inID); },
        [library](int32_t inID, ovak::VString& outName) { return library->GetPictureName(inID, outName); },
        [library](const ovak::VString& inName, int32_t& outID) { return library->GetIDFromName(inName, outID); }};
}

// Accepts a file URL, "name/number", a number or a name, tried in this order. With false the
// object keeps its old reference, as the fields are assigned after the checks have passed.
bool LibraryImageObject::SetReference(ovak::VString& ioText, const Library& inLibrary)
{
    // -1 stands in for a number while the picture comes from a file; fIsURL decides which of the
    // two GetReference gives.
    if (lobj_IsPictureFileURL(ioText)) {
        fIsURL = true;
        fNumber = -1;
        fPictName = ioText;
        return true;
    }
    const std::string text = ioText.ToStdString();
    auto number = [](const std::string& inText, int32_t& outValue) {
        try {
            size_t used = 0;
            const long value = std::stol(inText, &used);
            // The whole text has to be a number in the 16-bit range. "12a" and "70000" are no
            // numbers here and are looked up as names when there is no slash. std::stol throws on
            // text without digits, which the handler turns into false.
            if (used != inText.size() || value < INT16_MIN || value > INT16_MAX)
                return false;
            outValue = int32_t(value);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    if (const size_t slash = text.find('/'); slash != std::string::npos) {
        int32_t found = 0, given = 0;
        // Name and number must both point to the same picture, so "logo/12" fails when "logo" has
        // the number 15. A missing lookup function counts as not found.
        if (!inLibrary.idOf || !inLibrary.idOf(ovak::VString(text.substr(0, slash).c_str()), found) ||
            !number(text.substr(slash + 1), given) || found != given)
            return false;
        fIsURL = false;
        fNumber = int16_t(found);
        fPictName = ovak::VString(text.substr(0, slash).c_str());
        return true;
    }
    int32_t n = 0;
    // 0 is no picture number, so the text "0" is treated as a name.
    if (number(text, n) && n != 0) {
        // Negative numbers are accepted without asking the library, and the name is cleared
        // because none was looked up. Positive ones must exist there and bring their name with
        // them.
        if (n < 0) {
            fNumber = int16_t(n);
            fPictName.Clear();
        } else {
            ovak::VString name;
            if (!inLibrary.exist || !inLibrary.exist(n) || !inLibrary.nameOf || !inLibrary.nameOf(n, name))
                return false;
            fNumber = int16_t(n);
            fPictName = name;
        }
    } else {
        int32_t found = 0;
        if (!inLibrary.idOf || !inLibrary.idOf(ioText, found))
            return false;
        fNumber = int16_t(found);
        fPictName = ioText;
        // The library's own spelling replaces what was typed when it can be found; otherwise the
        // typed name stays.
        ovak::VString name;
        if (inLibrary.nameOf && inLibrary.nameOf(found, name))
            fPictName = name;
    }
    fIsURL = false;
    // The text goes back in its full form: typing "12" for a picture named "logo" returns
    // "logo/12".
    ioText = GetReference();
    return true;
}

// ---- Editable objects

namespace {

// Writes values one after another, stopping at the first failure.
struct lobj_Out {
    // The context and the error are public because writers also call the chunk functions directly
    // between the values. Such a step has to test err first and put its result there, or a failure
    // before it would be lost.
    _GroupContext* context;
    int32_t err = kIFFOkay;
    template <class T>
    lobj_Out& operator<<(const T& inValue)
    {
        // The count written is the size of the argument's type, and an array passed as such is
        // written whole. Changing the type of a field written through this operator therefore
        // changes the stored chunk.
        if (err == kIFFOkay)
            err = IFFWriteBytes(context, &inValue, int32_t(sizeof inValue));
        return *this;
    }
    lobj_Out& String(const ovak::VString& inText)
    {
        if (err == kIFFOkay)
            err = WriteVStringToIFF(context, inText, false);
        return *this;
    }
};

}   // namespace

// SetFlagsByte is the inverse and must use the same bits. Bits 5 to 7 are written as 0.
uint8_t EditableObject::GetFlagsByte() const
{
    return uint8_t((fFocusable ? 1 : 0) | (fFlag248 ? 2 : 0) | (fDraggable ? 4 : 0) | (fDroppable ? 8 : 0) |
                   (fHideFocusRing ? 16 : 0));
}

void EditableObject::SetFlagsByte(uint8_t inFlags)
{
    fFocusable = (inFlags & 1) != 0;
    fFlag248 = (inFlags & 2) != 0;
    fDraggable = (inFlags & 4) != 0;
    fDroppable = (inFlags & 8) != 0;
    fHideFocusRing = (inFlags & 16) != 0;
}

// Takes over the part that field and variable chunks have in common; their ReadObject methods add
// their own fields after it. The chunk is complete by then, so nothing here can fail.
void EditableObject::TakeEditableChunk(const ovak::binaryform::EditableChunk& inChunk)
{
    const ovak::binaryform::EditableChunk& c = inChunk;
    lobj_TakeFrame(*this, c.frame);
    fSpellCheck = c.spellCheck;
    fPrintFrameFixed = c.fixedPrintFrame;
    fStoredWord = c.storedWord;
    // An older chunk keeps the method number in its head.
    fNumProc = c.current ? c.methodID : c.methodNumber;
    fFormat = c.format;
    fScriptFlags = c.events;
    // Chunks that lack the byte leave the five flags at the object's present values, as taking a 0
    // would switch them all off.
    if (c.flagsRead)
        SetFlagsByte(c.flags);
    fVerticalScrollBar = c.verticalBar;
    fHorizontalScrollBar = c.horizontalBar;
    fTransparent = c.transparent;
    fDialect = c.dialect;
    fFlag515 = c.flag515;
    fFlag516 = c.flag516;
    fStyledText = c.styled;
    fContextMenu = c.contextMenu;
    fAutoDrop = c.autoDrop;
    fAutoDrag = c.autoDrag;
    fHelpTip = c.tip;
    fWordWrap = c.wordWrap;
    fMultiline = c.multiLine;
    fFocusableText = c.focusableText;
    fEntryFilter = c.entryFilter;
    fDefaultValue = c.defaultValue;
    fPlaceHolder = c.placeholder;
    fStoreDefaultStyle = c.storeDefaultStyle;
    fShowSelection = c.showSelection;
    fFlag560 = c.flag560;
    // Only the low byte is stored in the chunk, so the high byte of the present value is kept.
    fChoice562 = int16_t((uint16_t(fChoice562) & 0xFF00u) | c.choice562);
    fTextAngle = c.textAngle;
    fModifiableByPicker = c.picker;
}

// Opens the chunk and writes the head that fields and variables share. It leaves the chunk open:
// the caller adds its own fields and ends it with PutCkEnd, or stops on the error returned.
int32_t EditableObject::WriteObjectWithKind(_GroupContext* ioContext, int32_t inTag)
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const int16_t legacy[2] = {0, 0};   // the old tip and method numbers
    // The format is a Pascal string, its length in the first byte. A length of 4 takes 1 + 4 = 5
    // bytes and gets one zero byte to make 6; a length of 5 fills 6 bytes without padding.
    const uint8_t length = fFormat.bytes[0];
    int32_t err = PutCkHdr(ioContext, inTag, kIFFSizeUnknown);
    lobj_Out out{ioContext, err};
    out << edges << fSpellCheck << fPrintFrameFixed << fStoredWord << legacy;
    if (out.err == kIFFOkay)
        out.err = IFFWriteBytes(ioContext, fFormat.bytes, 1 + length);
    // The format is padded to an even count.
    if (out.err == kIFFOkay && (length + 1) % 2 != 0)
        out << uint8_t(0);
    return out.err;
}

int32_t FieldObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    ovak::binaryform::FieldChunk chunk;
    const int32_t err = ovak::binaryform::ReadFieldChunk(ioContext, chunk);
    if (err != kIFFOkay)
        return err;
    TakeEditableChunk(chunk);
    fFieldNumber = chunk.fieldNumber;
    fTableNumber = chunk.tableNumber;
    fStoredByte = chunk.storedByte;
    fMirrorPicture = chunk.mirror;
    fReadCurrent = chunk.current;
    return kIFFOkay;
}

// The order of the values is the layout of the chunk, so new ones belong where the reader expects
// them and not where they fit by topic. An error from the shared head goes into out and turns
// every later step into nothing.
int32_t FieldObject::WriteObject(_GroupContext* ioContext)
{
    lobj_Out out{ioContext, WriteObjectWithKind(ioContext, VIFFChunkOfObjectType(GetObjectType()))};
    const uint8_t selector = 0;
    const int32_t look = fLook, oldTip = 0, eventLength = 8;
    // The 64 event bits are split into halves, low word first. The low half is written twice: once
    // alone in its older place, and later with the high half behind a length of 8.
    const uint32_t events[2] = {uint32_t(fScriptFlags), uint32_t(fScriptFlags >> 32)};
    const uint8_t flags = GetFlagsByte(), layer = uint8_t(fLayer), invisible = fInvisible ? 1 : 0,
                  user = fUserObject ? 1 : 0, reserved = 0, choice = uint8_t(fChoice562);
    out << fFieldNumber << fTableNumber << selector << fStoredByte << look << fAppearance;
    if (out.err == kIFFOkay)
        out.err = WriteObjectNameToIFF(ioContext, fName);
    out << events[0] << flags << fResizing << fVerticalScrollBar << oldTip << fTransparent << fDialect
        << fHorizontalScrollBar << layer << eventLength << events << fListRowVisibility << invisible << user << fFlag515
        << fFlag516 << fMirrorPicture << fNumProc << fStyledText << fContextMenu << fAutoDrop << reserved << fAutoDrag;
    if (out.err == kIFFOkay)
        out.err = ovak::VTipRef::SaveToIFF(ioContext, fHelpTip.Get());
    out << fWordWrap << fMultiline << fFocusableText;
    out.String(fEntryFilter).String(fDefaultValue);
    out << fStoreDefaultStyle << fShowSelection << fFlag560 << choice << fTextAngle;
    out.String(fPlaceHolder);
    out << fModifiableByPicker;
    if (out.err == kIFFOkay)
        out.err = PutCkEnd(ioContext);
    return out.err;
}

// ---- Variable objects

namespace {

constexpr int32_t kLobj_DfPr = IFF_MakeID("DfPr");
constexpr int32_t kLobj_DfSt = IFF_MakeID("DfSt");
constexpr int32_t kLobj_Calc = IFF_MakeID("Calc");
// Bit 0 of the string-encoding flags: the database stores Unicode tokens
// (the packer writes 15 then, 8 otherwise).
constexpr uint16_t kLobj_UnicodeTokens = 1;
// The name block holds a Pascal string of at most this many bytes.
constexpr int kLobj_MaxNameBlock = 254;

}   // namespace

// The action starts as a null string, which is not the same as an empty one. GetStoredAction hands
// it on unchanged.
VarObject::VarObject() { fAction.SetNull(true); }

int VarObject::GetObjectKind() const { return ovak::binaryform::VariableKind(fSubType); }

// The subtypes whose objects may carry a list of default values.
bool VarObject::TakesDefaultValues() const
{
    for (int32_t subtype : {5, 6, 16, 21, 25, 26})
        if (fSubType == subtype)
            return true;
    return false;
}

// Works out the action text and command number to be stored, from the subtype and both fields.
// WriteObject has to use this result and not fCommand, since the two values go to different places
// of the chunk and have to agree.
void VarObject::GetStoredAction(ovak::VString& outAction, int32_t& outCommand) const
{
    ovak::binaryform::StoredAction(fSubType, fAction, fCommand, outAction, outCommand);
}

// Fills the object from its main chunk. The variable's name may be cut there; when a "Calc" chunk
// follows, ReadDataChunk replaces the name by the whole text.
int32_t VarObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    ovak::binaryform::VariableChunk chunk;
    const int32_t err = ovak::binaryform::ReadVariableChunk(ioContext, chunk);
    if (err != kIFFOkay)
        return err;
    TakeEditableChunk(chunk);
    fVariable = chunk.variable;
    fSubType = chunk.subtype;
    fCommand = chunk.command;
    fAction = chunk.action;
    fSplitterMode = chunk.splitterMode;
    fNoScrollBars = chunk.noScrollBars;
    fThreeStates = chunk.threeStates;
    fDataType = chunk.dataType;
    fMirrorPicture = chunk.mirror;
    fShortcutText = chunk.shortcutText;
    fShortcutKey = chunk.shortcutKey;
    fShortcutModifiers = chunk.shortcutModifiers;
    fMemorizeValue = chunk.memorize;
    return kIFFOkay;
}

// The text of a variable as the form stores it: what its formula reads
// back as (the "Calc" chunk is read so), or the text itself when it does
// not tokenize; so a name with blanks the tokenizer drops is stored
// without them in the name block too, and reads back the same.
ovak::VString VIFFStoredVariableText(const ovak::VString& inVariable)
{
    if (inVariable.IsEmpty())
        return inVariable;
    // The formula is a handle owned here. It is released after the text has been taken from it,
    // and the original text is used when nothing comes back.
    calcrec** formula = wTokenize(nullptr, inVariable, nullptr, false, false);
    if (formula == nullptr)
        return inVariable;
    ovak::VString text;
    (void)wDetokenize(nullptr, formula, text, false);
    DisposeFormula(formula);
    return text.IsEmpty() ? inVariable : text;
}

int32_t VarObject::WriteObject(_GroupContext* ioContext)
{
    lobj_Out out{ioContext, WriteObjectWithKind(ioContext, VIFFChunkOfObjectType(GetObjectType()))};
    // The name block: the variable's first bytes in the legacy encoding
    // (the "Calc" chunk holds its whole text), at least 8 bytes long.
    uint8_t block[256] = {0};
    // A longer name is cut.
    (void)VStringToMacPString(VIFFStoredVariableText(fVariable), block, kLobj_MaxNameBlock + 1);
    if (block[0] > kLobj_MaxNameBlock)
        block[0] = kLobj_MaxNameBlock;
    // With "vTotal", 6 characters and the length byte make 7, so the block gets 8 bytes. The
    // longest name of 254 makes 255, the most that this one length byte can state. The loop clears
    // the bytes behind the name, so no leftovers of the conversion reach the form.
    const uint8_t blockLength = uint8_t(std::max<int>(8, block[0] + 1));
    for (int i = block[0] + 1; i < blockLength; ++i)
        block[i] = 0;
    ovak::VString action;
    int32_t command = 0;
    GetStoredAction(action, command);
    const uint8_t fixedBytes[6] = {0, 0, fSplitterMode, 0, 0, 0};
    const int16_t legacyShortcut[2] = {0, 0};
    const int32_t look = fLook, oldTip = 0, eventLength = 8;
    const uint32_t events[2] = {uint32_t(fScriptFlags), uint32_t(fScriptFlags >> 32)};
    const uint8_t flags = GetFlagsByte(), layer = uint8_t(fLayer), invisible = fInvisible ? 1 : 0,
                  user = fUserObject ? 1 : 0, reserved = 0, presence = 1, choice = uint8_t(fChoice562);
    out << blockLength;
    if (out.err == kIFFOkay)
        out.err = IFFWriteBytes(ioContext, block, blockLength);
    out << fSubType << command << fixedBytes << legacyShortcut << look << fAppearance;
    if (out.err == kIFFOkay)
        out.err = WriteObjectNameToIFF(ioContext, fName);
    out << events[0] << flags << fResizing << fVerticalScrollBar << oldTip << fTransparent << fDialect << fNoScrollBars
        << presence << fHorizontalScrollBar << layer << eventLength << events << fListRowVisibility << fThreeStates
        << invisible << user << fFlag515 << fFlag516 << fDataType << fMirrorPicture << fNumProc << fStyledText
        << fContextMenu << fAutoDrop << reserved << fAutoDrag;
    if (out.err == kIFFOkay)
        out.err = ovak::VTipRef::SaveToIFF(ioContext, fHelpTip.Get());
    out << fWordWrap << fMultiline << fFocusableText;
    out.String(fEntryFilter).String(fDefaultValue);
    out << fStoreDefaultStyle << fShowSelection << fFlag560 << choice;
    out.String(fShortcutText);
    out << fShortcutKey << fShortcutModifiers << fMemorizeValue << fTextAngle;
    out.String(fPlaceHolder);
    out << fModifiableByPicker;
    // The action text is the last field of the chunk, away from the command number, which was
    // written near the start.
    if (out.err == kIFFOkay)
        out.err = WriteVStringToIFF(ioContext, action, true);
    if (out.err == kIFFOkay)
        out.err = PutCkEnd(ioContext);
    // The data chunks go behind the ended main chunk and belong to it by their position alone. No
    // other object's chunk may come between them.
    if (out.err == kIFFOkay)
        out.err = WriteDataChunks(ioContext);
    return out.err;
}

// Names the chunks that ReadDataChunk accepts after a variable's main chunk. A tag added there has
// to be added here as well.
bool VarObject::TakesDataChunk(int32_t inTag)
{
    return inTag == kLobj_DfPr || inTag == kLobj_DfSt || inTag == kLobj_Calc;
}

// Takes one chunk that follows the variable's own: the formula text replaces fVariable, the custom
// properties are kept as raw bytes, and the default values are decoded. Default values that cannot
// be decoded are cleared and do not fail the form.
int32_t VarObject::ReadDataChunk(_GroupContext* ioContext)
{
    const int32_t tag = ioContext->chunkId;
    if (tag == kLobj_Calc) {
        const int32_t err = ovak::binaryform::ReadFormulaText(ioContext, ovak::binaryform::FormVersionOf(ioContext),
                                                              nullptr, fVariable);
        // The text ends at a NUL, where the tokenizer stops when the form
        // is written again: the object keeps the variable it will write.
        if (const ovak::VIndex nul = fVariable.FindUniChar(0); nul > 0)
            fVariable.Truncate(nul - 1);
        return err;
    }
    // The chunk layer has checked the size against what the form holds.
    std::vector<uint8_t> data(size_t(ioContext->Remaining()), 0);
    // An empty chunk is valid and skips the read; it then gives empty properties or goes to the
    // decoder with size 0.
    if (!data.empty()) {
        const int32_t err = IFFReadBytes(ioContext, data.data(), int32_t(data.size()));
        if (err != kIFFOkay)
            return err;
    }
    if (tag == kLobj_DfPr)
        fCustomProps = std::move(data);
    else if (tag == kLobj_DfSt &&
             !ovak::binaryform::ReadDefaultValues(data.data(), data.size(), ioContext->swapped, fDefaultValues))
        fDefaultValues.Clear();
    return kIFFOkay;
}

// Writes up to two chunks: the custom properties for subtype 11 or the default values for the
// others, then the formula of the variable. They can stand in any object of this class, so the
// caller need not know which apply.
int32_t VarObject::WriteDataChunks(_GroupContext* ioContext) const
{
    int32_t err = kIFFOkay;
    if (fSubType == 11) {
        if (!fCustomProps.empty())
            err = PutCk(ioContext, kLobj_DfPr, int32_t(fCustomProps.size()), fCustomProps.data());
    } else if (!fDefaultValues.IsEmpty()) {
        // The values are encoded into a local buffer first, so a failure there leaves no
        // half-written chunk behind.
        std::vector<uint8_t> data;
        if (!ovak::binaryform::WriteDefaultValues(fDefaultValues, data))
            return -36;   // memory
        err = PutCk(ioContext, kLobj_DfSt, int32_t(data.size()), data.data());
    }
    if (err != kIFFOkay || fVariable.IsEmpty())
        return err;
    // The formula of the variable: a text that does not tokenize gets no
    // chunk, nor, without Unicode tokens, a lone variable whose name the
    // name block holds whole.
    calcrec** formula = wTokenize(nullptr, fVariable, nullptr, false, false);
    if (formula == nullptr)
        return kIFFOkay;
    const auto* frame = reinterpret_cast<const CustomClientFrame*>(ioContext->clientFrame);
    uint8_t block[kLobj_MaxNameBlock + 1];
    bool write = true;
    if ((frame == nullptr || (frame->stringFlags & kLobj_UnicodeTokens) == 0) &&
        VStringToMacPString(fVariable, block, sizeof block)) {
        // The first two parts of the formula decide: a variable followed directly by the end is a
        // lone one, and its name block says everything. "vTotal" thus gets no chunk without
        // Unicode tokens, while "vTotal+1" does, as would a name that did not fit the block.
        const champoper* first = nullptr;
        const champoper* second = nullptr;
        short position = 0;
        get2champ(formula, &first, &position);
        get2champ(formula, &second, &position);
        write = !((first->kind == variab || first->kind == globglobvar || first->kind == localvar) &&
                  second->kind == plusrien);
    }
    if (write)
        err = PutCk(ioContext, kLobj_Calc, int32_t(GetHandleSize(reinterpret_cast<char**>(formula))), *formula);
    DisposeFormula(formula);
    return err;
}

// ---- Web areas

int32_t VLayoutWebView::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    // The flag true selects the web area's form of the chunk. The method, events and engine are
    // not in it; they arrive later with the settings bag through ReadSettings.
    ovak::binaryform::AreaChunk chunk;
    const int32_t err = ovak::binaryform::ReadAreaChunk(ioContext, true, chunk);
    if (err != kIFFOkay)
        return err;
    lobj_TakeFrame(*this, chunk.frame);
    fNamed = chunk.named;
    fVariable = chunk.variable;
    fURLVariable = chunk.urlVariable;
    fContextMenu = chunk.contextMenu;
    return kIFFOkay;
}

// Belongs to the "WBVW" chunk that WriteObject puts behind the main one. An error other than the
// memory one is returned and nothing is loaded.
int32_t VLayoutWebView::ReadSettings(_GroupContext* ioContext)
{
    ovak::VRefPtr<ovak::VValueBag> bag;
    const int32_t err = ovak::binaryform::ReadDescriptionBag(ioContext, bag, INT32_MAX);
    if (err == -36)
        return kIFFOkay;   // memory: the settings stay as they are
    if (err == kIFFOkay && bag)
        LoadFromBag(*bag);
    return err;
}

void VLayoutWebView::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::binaryform::WebAreaSettings settings;
    // Engine and method access start from the object's present values. The remaining settings
    // start from those of a new WebAreaSettings, and all of them are then copied back to the
    // object.
    settings.engine = fEngine;
    settings.methodAccess = fMethodAccess;
    ovak::binaryform::WebAreaSettingsFromBag(inBag, settings);
    fURLVariable = settings.urlVariable;
    fProgressVariable = settings.progressVariable;
    fNumProc = settings.methodID;
    fScriptFlags = settings.events;
    fEngine = settings.engine;
    fMethodAccess = settings.methodAccess;
    LayoutObject::SetLayer(settings.layer);
}

// Fills every setting that LoadFromBag takes back; a new setting needs a line in both, or it is
// lost on saving.
bool VLayoutWebView::SaveToBag(ovak::VValueBag& ioBag) const
{
    ovak::binaryform::WebAreaSettings settings;
    settings.urlVariable = fURLVariable;
    settings.progressVariable = fProgressVariable;
    settings.methodID = fNumProc;
    settings.events = fScriptFlags;
    settings.engine = fEngine;
    settings.methodAccess = fMethodAccess;
    settings.layer = uint8_t(fLayer);
    return ovak::binaryform::WebAreaSettingsToBag(settings, ioBag);
}

int32_t VLayoutWebView::WriteObject(_GroupContext* ioContext)
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const uint8_t flags[2] = {uint8_t(fInvisible ? 1 : 0), fContextMenu};
    // The bag is built before the header goes out, so running out of memory returns without having
    // opened a chunk.
    ovak::VValueBag bag;
    if (!SaveToBag(bag))
        return -36;   // memory
    lobj_Out out{ioContext, PutCkHdr(ioContext, IFF_MakeID("WEBV"), kIFFSizeUnknown)};
    out << edges;
    if (out.err == kIFFOkay)
        out.err = WriteObjectNameToIFF(ioContext, fName);
    out << fResizing;
    out.String(fVariable).String(fURLVariable);
    out << flags << fAppearance;
    if (out.err == kIFFOkay)
        out.err = PutCkEnd(ioContext);
    // The settings follow as a chunk of their own once the main one is ended. The URL variable is
    // in both, and the bag, read second, has the last word.
    if (out.err == kIFFOkay)
        out.err = ovak::binaryform::WriteDescriptionBag(ioContext, IFF_MakeID("WBVW"), bag);
    return out.err;
}

// ---- Frame objects

VLayoutFrame::VLayoutFrame() = default;

VLayoutFrame::~VLayoutFrame() = default;

// The hosted frame now belongs to fHosted, which also learns the present bounds, so the frame need
// not be placed separately.
void VLayoutFrame::SetFrameControl(std::unique_ptr<ovak::VFrame> inFrame)
{
    fHosted.Set(std::move(inFrame), GetBounds());
}

// Without a hosted frame there is nothing to place, and the object is not redrawn either, even
// when inInvalidate is set.
void VLayoutFrame::UpdateFrameCoords(bool inInvalidate)
{
    if (fHosted.Get() == nullptr)
        return;
    fHosted.FollowBounds(GetBounds());
    if (inInvalidate)
        InvalObject();
}

void VLayoutFrame::InvalObject()
{
    // An object that is in no editor has nothing to redraw.
    if (ILayoutEditor* editor = GetLayoutEditor())
        editor->InvalObject(this, 0);
}

void VLayoutFrame::SetBounds(const Rect& inBounds)
{
    EditableObject::SetBounds(inBounds);
    // The base class stores the bounds first, and the hosted frame is then given what was stored.
    fHosted.BoundsChanged(GetBounds());
}

// A binary form's editor keeps no document view: the view is attached to
// none, and the object draws it.
void VLayoutFrame::DoPageOpened(short) { fHosted.PageOpened(nullptr, GetBounds()); }

void VLayoutFrame::DoPageClosed(short)
{
    // The selection is dropped while the hosted frame still has its page open.
    DeselectObject();
    fHosted.PageClosed();
}

// Kind 10 asks for the kind to be read from the text: "<>total" becomes the name "total" of kind
// 2, "total" stays as it is with kind 1. A bare "<>" has no name behind it and is kept as text of
// kind 1. Any other kind is stored as given.
void VLayoutFrame::SetVariableName(const ovak::VString& inName, uint8_t inKind)
{
    fVariableName = inName;
    fVariableKind = inKind;
    if (inKind == 10) {
        const std::string name = inName.ToStdString();
        const bool interprocess = name.size() > 2 && name.compare(0, 2, "<>") == 0;
        fVariableKind = interprocess ? 2 : 1;
        if (interprocess)
            fVariableName = ovak::VString(name.substr(2).c_str());
    }
    // The object's method is named after the variable.
    SetDirtyForCompiler();
}

// The "<>" was cut from the stored name, so the full name takes both the name and the kind. Code
// that needs the variable's name should ask here and not read fVariableName.
ovak::VString VLayoutFrame::GetVarName() const
{
    return ovak::binaryform::FrameVariableName(fVariableName, fVariableKind);
}

bool VLayoutFrame::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                               bool& outRelayout)
{
    // The variable's name is the one property treated here; its text is passed on with kind 10, so
    // a typed "<>" works.
    if (inID != 241 || ioCommand == nullptr)
        return EditableObject::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    SetVariableName(ioCommand->GetString(), 10);
    outRefreshList = outRelayout = true;
    return true;
}

// Reads the part that areas with a hosted frame share. Content beyond this head is left to the
// class that calls it.
int32_t VLayoutFrame::ReadFrameHead(_GroupContext* ioContext)
{
    ovak::binaryform::FrameChunk chunk;
    const int32_t err = ovak::binaryform::ReadFrameChunk(ioContext, chunk);
    if (err != kIFFOkay)
        return err;
    lobj_TakeFrame(*this, chunk.frame);
    fVariableName = chunk.variable;
    fVariableKind = chunk.kind;
    return kIFFOkay;
}

// Leaves the chunk open, like EditableObject::WriteObjectWithKind: the caller may add its own
// fields and has to call PutCkEnd when the result is kIFFOkay. The name and the kind are stored
// separately, without the "<>".
int32_t VLayoutFrame::WriteFrameHead(_GroupContext* ioContext, int32_t inTag) const
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const uint8_t layer = uint8_t(fLayer);
    lobj_Out out{ioContext, PutCkHdr(ioContext, inTag, kIFFSizeUnknown)};
    out << edges;
    if (out.err == kIFFOkay)
        out.err = WriteObjectNameToIFF(ioContext, fName);
    out << fLook << fAppearance << fResizing << layer;
    out.String(fVariableName);
    out << fVariableKind;
    return out.err;
}

// ---- Subforms

namespace {

int32_t lobj_WriteMacPString(_GroupContext* ioContext, const ovak::VString& inText)
{
    // A text that cannot be converted is stored as an empty string, one zero byte, so the fields
    // behind it keep their places.
    unsigned char bytes[256] = {0};
    if (!VStringToMacPString(inText, bytes, sizeof bytes))
        bytes[0] = 0;
    return IFFWriteBytes(ioContext, bytes, 1 + bytes[0]);
}

}   // namespace

int32_t SubformObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    ovak::binaryform::SubformChunk chunk;
    const int32_t err = ovak::binaryform::ReadSubformChunk(ioContext, chunk);
    if (err != kIFFOkay)
        return err;
    lobj_TakeFrame(*this, chunk.frame);
    fSubformFlags = chunk.flags;
    fTable = chunk.table;
    fDetailForm = chunk.detailForm;
    fListForm = chunk.listForm;
    fAutoSize = chunk.autoSize;
    fRowAction = chunk.rowAction;
    fEmptyAreaAction = chunk.emptyAreaAction;
    fSelectionMode = chunk.selectionMode;
    fVertical = chunk.vertical;
    fNumProc = chunk.methodID;
    fVariable = chunk.variable;
    fScriptFlags = chunk.events;
    fValueKind = chunk.valueKind;
    return kIFFOkay;
}

// Form names are stored as Pascal strings in the legacy encoding, but the variable as a longer
// string type. The event bits again go low word first behind their length of 8; unlike fields and
// variables, a subform has no separate older copy of the low half.
int32_t SubformObject::WriteObject(_GroupContext* ioContext)
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const int32_t look = fLook, eventLength = 8;
    const uint32_t events[2] = {uint32_t(fScriptFlags), uint32_t(fScriptFlags >> 32)};
    const uint8_t layer = uint8_t(fLayer), invisible = fInvisible ? 1 : 0, user = fUserObject ? 1 : 0;
    lobj_Out out{ioContext, PutCkHdr(ioContext, VIFFChunkOfObjectType(GetObjectType()), kIFFSizeUnknown)};
    out << edges;
    if (out.err == kIFFOkay)
        out.err = WriteObjectNameToIFF(ioContext, fName);
    out << look << fAppearance << fSubformFlags << fTable;
    if (out.err == kIFFOkay)
        out.err = lobj_WriteMacPString(ioContext, fDetailForm);
    if (out.err == kIFFOkay)
        out.err = lobj_WriteMacPString(ioContext, fListForm);
    out << fResizing << fAutoSize << layer << fListRowVisibility << fRowAction << fEmptyAreaAction << fSelectionMode
        << invisible << user << fVertical << fNumProc;
    out.String(fVariable);
    out << eventLength << events << fValueKind;
    if (out.err == kIFFOkay)
        out.err = PutCkEnd(ioContext);
    return out.err;
}

VIFFDescriptions::~VIFFDescriptions()
{
    // The attributes are a handle that this object owns and has to free itself, while the two bags
    // are counted references.
    if (fAttributes != nullptr)
        delsatt(&fAttributes);
}

// Takes over the handle; the caller must not free it afterwards. Passing the handle already held
// changes nothing, as freeing it first would leave a dead one in place. Null removes the
// attributes.
void VIFFDescriptions::SetAttributes(saisieatt** inAttributes)
{
    if (fAttributes != nullptr && fAttributes != inAttributes)
        delsatt(&fAttributes);
    fAttributes = inAttributes;
}

VIFFDescriptions* VIFFDescriptionsOf(LayoutObject* inObject)
{
    return inObject != nullptr ? inObject->GetDescriptions() : nullptr;
}

// Gives the address of the number and not the number, so callers can change it in the object. Null
// stands for no object, and is passed on when an object has no method number.
int32_t* VIFFMethodOf(LayoutObject* inObject) { return inObject != nullptr ? inObject->GetMethodNumber() : nullptr; }

uint64_t* VIFFScriptFlagsOf(LayoutObject* inObject)
{
    // A list box's parts keep theirs in its grid, and while its columns
    // are edited the parts selected answer for it.
    if (inObject == nullptr || inObject->IsSubObject() || inObject->IsBeingBuilt())
        return nullptr;
    return inObject->GetScriptFlags();
}

int32_t VIFFWriteObjectAndThemes(_GroupContext* ioContext, LayoutObject* inObject)
{
    // An empty group writes nothing, so no description or theme either:
    // they would go to the object before it.
    if (inObject->IsGroup() && inObject->GetFirst() == nullptr)
        return kIFFOkay;
    int32_t err = kIFFOkay;
    // Chains are written under the pack frame of the document.
    auto* pack = reinterpret_cast<VIFFPackFrame*>(ioContext->clientFrame);
    // The client frame is cast without a test of its type, so a context used for writing has to
    // carry a VIFFPackFrame or null. With null the descriptions are left out and the object's own
    // chunk is still written.
    if (const VIFFDescriptions* d = VIFFDescriptionsOf(inObject); d != nullptr && pack != nullptr) {
        // A description precedes its object and stays in force for the ones after it, so it is
        // written again only when the bag differs from the last one. The comparison is by address:
        // two objects that share a bag store it once, while equal copies are stored twice.
        if (d->drawing && d->drawing.Get() != pack->drawing) {
            err = ovak::binaryform::WriteDescriptionBag(ioContext, IFF_MakeID("draw"), *d->drawing);
            pack->drawing = d->drawing.Get();
        }
        if (err == kIFFOkay && d->font && d->font.Get() != pack->font) {
            const ovak::VRefPtr<ovak::VValueBag> font =
                pack->fontHeights != nullptr ? pack->fontHeights->Measured(*d->font) : d->font;
            err = ovak::binaryform::WriteDescriptionBag(ioContext, IFF_MakeID("font"), *font);
            // The shared bag is remembered and not the measured copy just written, as the next
            // object is compared by its own bag.
            pack->font = d->font.Get();
        }
        // Unlike the two bags, the attributes are written for every object that has them. Both the
        // handle and what it points to are tested, since a handle can be empty.
        if (err == kIFFOkay && d->GetAttributes() != nullptr && *d->GetAttributes() != nullptr)
            err = ovak::binaryform::WriteSaisieAtt(ioContext, **d->GetAttributes());
    }
    if (err == kIFFOkay)
        err = inObject->WriteObject(ioContext);
    // The themes come behind the object and are joined to it by that position. An object without
    // any gets no chunk.
    const std::vector<int32_t>& themes = inObject->GetThemes().GetEditableThemes();
    if (err != kIFFOkay || themes.empty())
        return err;
    const int32_t count = int32_t(themes.size());
    err = PutCkHdr(ioContext, IFF_MakeID("Thm#"), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &count, sizeof count);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, themes.data(), int32_t(sizeof(int32_t)) * count);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

// Reads the count and then that many ids, the layout that VIFFWriteObjectAndThemes writes. A count
// of 0 or less is an empty list and no error.
int32_t VIFFReadThemes(_GroupContext* ioContext, LayoutObject* ioObject)
{
    int32_t count = 0;
    int32_t err = IFF_ReadInt32(ioContext, count);
    if (err != kIFFOkay || count <= 0)
        return err;
    // The count is checked against the chunk before anything is read.
    if (count > ioContext->Remaining() / 4)
        return kIFFShortChunk;
    // After the check above, count * 4 fits what remains and cannot overflow: with 12 bytes left a
    // count of 3 passes and 4 is refused.
    std::vector<int32_t> ids(size_t(count), 0);
    if ((err = IFFReadLongs(ioContext, ids.data(), count * 4)) != kIFFOkay)
        return err;
    // The ids are added to the object's themes only after all of them were read, so a failed read
    // leaves the themes as they were.
    for (int32_t id : ids)
        ioObject->GetThemes().AllowEdition(id, true);
    return kIFFOkay;
}

// Writes chunks that were kept as raw bytes, in their stored order and without looking inside. It
// stops at the first failure.
int32_t VIFFWriteKeptChunks(_GroupContext* ioContext, const std::vector<VIFFKeptChunk>& inChunks)
{
    for (const VIFFKeptChunk& chunk : inChunks) {
        const int32_t err = PutCk(ioContext, chunk.id, int32_t(chunk.data.size()), chunk.data.data());
        if (err != kIFFOkay)
            return err;
    }
    return kIFFOkay;
}

int32_t VIFFKeptChunks::WriteObject(_GroupContext* ioContext)
{
    // Their values are in the other byte order, and which bytes are values
    // only their own readers know.
    if (fForeignOrder)
        return kIFFClientError;
    return VIFFWriteKeptChunks(ioContext, fChunks);
}

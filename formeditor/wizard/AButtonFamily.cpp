// Button families (static records), the bars they build, and the actions
// of the wizard's configuration.
#include "formeditor/wizard/detail/AButtonFamily.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <map>
#include <string>

#include "database/V8ZDatabaseAccess.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/model/VKeyNames.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VColor.h"
#include "values/VTree.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"

namespace ovak {

namespace {

using Key = VValueBag::StKey;

// Builds a text family in which each entry has kind 1 and an empty format, so xBuildOneButton
// draws it as a captioned button. The initializer is positional and must follow the field order of
// the record.
AButtonFamilyRecord btn_TextFamily(int16_t inNumber, int16_t inFace, int16_t inSize)
{
    AButtonFamilyRecord record{5, inNumber, -1, 1, inFace, inSize, 11, 0, 0, 0, 0, {}};
    // The first number is the action code that Find looks up. There is no action 12 here, so
    // aValidateActionCode turns 12 into 11.
    static const std::pair<int16_t, const char*> kCaptions[] = {
        {1, "Cancel"},        {2, "OK"},          {3, "Next Record"},   {4, "Previous Record"},
        {5, "First Record"},  {6, "Last Record"}, {7, "Delete Record"}, {8, "Next Page"},
        {9, "Previous Page"}, {10, "First Page"}, {11, "Last Page"},    {13, "Del. Subrecord"},
        {14, "Add Subrecord"}};
    for (const auto& [action, caption] : kCaptions)
        record.buttons.push_back({action, 1, 0, caption, VString()});
    return record;
}

// Entries here carry a picture format and an empty caption, so a button of this family gets a
// label only when the caller passes a caption.
AButtonFamilyRecord btn_PictureFamily()
{
    AButtonFamilyRecord record{15, 868, 14, 1024, 0, 11, 11, 0, 0, 0, 0, {}};
    // Kind 4 keeps its picture path as the third item of the format, as in
    // "1;4;#Images/Buttons/LightGrey/Cancel.png;240". xBuildOneButton picks the path out by that
    // position, so the two must change together.
    auto picture = [&](int16_t inAction, const char* inName) {
        VString format("1;4;#Images/Buttons/LightGrey/");
        format.AppendCString(inName);
        format.AppendCString(".png;240");
        record.buttons.push_back({inAction, 4, 0, "", format});
    };
    // Kind 6 has a format of eleven items with the path as the second. xBuildOneButton relies on
    // both facts when it looks for the path and when it writes a caption into the format.
    auto threeD = [&](int16_t inAction, const char* inName) {
        VString format("0;#Images/Buttons/LightGrey/");
        format.AppendCString(inName);
        format.AppendCString(".png;0;4;0;1;8;0;0;0;0");
        record.buttons.push_back({inAction, 6, 0, "", format});
    };
    picture(5, "FirstRecord");
    picture(4, "PreviousRecord");
    picture(3, "NextRecord");
    picture(6, "LastRecord");
    picture(9, "PreviousPage");
    picture(8, "NextPage");
    picture(7, "DeleteRecord");
    picture(1, "Cancel");
    picture(2, "Validate");
    threeD(13, "DeleteSubRecord");
    threeD(14, "NewSubRecord");
    picture(105, "ShowAll");
    picture(106, "ShowSubset");
    picture(110, "Report");
    picture(111, "Label");
    picture(104, "Print");
    picture(101, "Query");
    picture(100, "Done");
    picture(102, "OrderBy");
    picture(11, "LastPage");
    picture(10, "FirstPage");
    picture(103, "DeleteSelection");
    picture(112, "NewRecord");
    return record;
}

// Searched in this order; the last is the fallback.
const std::vector<AButtonFamilyRecord>& btn_Families()
{
    // Built once, on first use, and constant from then on. AButtonFamily objects and the results
    // of Find point straight into this vector, so its elements must not move or change.
    static const std::vector<AButtonFamilyRecord> sFamilies = {btn_TextFamily(852, 0, 12), btn_TextFamily(860, 1, 9),
                                                               btn_PictureFamily()};
    return sFamilies;
}

// The union of a chain's bounds, captions (texts) counting only for the
// top and bottom.
Rect btn_Bounds(::LayoutObject* inFirst)
{
    Rect bounds{0, 0, 0, 0};
    bool first = true;
    for (::LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        Rect r = o->GetBounds();
        // A text after the first object borrows the sides found so far, so it can't widen the
        // result. A 32 wide picture with a 56 wide caption of height 14 below it gives bounds 32
        // wide and 46 high.
        if (!first && o->GetObjectType() == 5) {
            r.left = bounds.left;
            r.right = bounds.right;
        }
        if (first)
            bounds = r;
        else
            QDUnionRect(&bounds, &r, &bounds);
        first = false;
    }
    return bounds;
}

::LayoutObject* btn_Last(::LayoutObject* inChain)
{
    while (inChain != nullptr && inChain->GetNextObject() != nullptr)
        inChain = inChain->GetNextObject();
    return inChain;
}

// Joins two chains and links them in both directions. An empty bar simply becomes the new chain,
// and a null chain changes nothing.
void btn_Append(::LayoutObject*& ioFirst, ::LayoutObject* inChain)
{
    if (inChain == nullptr)
        return;
    if (ioFirst == nullptr) {
        ioFirst = inChain;
        return;
    }
    ::LayoutObject* last = btn_Last(ioFirst);
    last->SetNextObject(inChain);
    inChain->SetPreviousObject(last);
}

// Shifts the given object and all that follow it, but nothing before it, so pass the head to move
// a whole chain. A picture button takes its linked label along.
void btn_Move(::LayoutObject* inChain, int16_t inDH, int16_t inDV)
{
    for (::LayoutObject* o = inChain; o != nullptr; o = o->GetNextObject()) {
        Rect r = o->GetBounds();
        QDOffsetRect(&r, inDH, inDV);
        o->SetBounds(r);
    }
}

int16_t btn_TextWidth(const VString& inText, const VString& inFont, int16_t inSize, int16_t inFace)
{
    // One measuring context per thread, and the widths already measured:
    // every bar of every build measures the same few captions.
    thread_local VRefPtr<VGraphicContext> sContext;
    thread_local std::map<std::string, int16_t> sWidths;
    // The line breaks keep neighbouring parts apart, so that size 1 with face 12 and size 11 with
    // face 2 give different keys.
    const std::string key = inFont.ToStdString() + "\n" + std::to_string(inSize) + "\n" + std::to_string(inFace) +
                            "\n" + inText.ToStdString();
    if (const auto it = sWidths.find(key); it != sWidths.end())
        return it->second;
    if (!sContext)
        sContext = VRefPtr<VGraphicContext>(VGraphicContext::CreateForComputingMetrics(), false);
    VRefPtr<VFont> font(VFontMgr::RetainFont(inFont.IsEmpty() ? VFontMgr::GetStdFontName() : inFont,
                                             VFontFace(((inFace & 1) != 0 ? kFontFaceBold : 0) |
                                                       ((inFace & 2) != 0 ? kFontFaceItalic : 0)),
                                             inSize > 0 ? inSize : 12, 72),
                        false);
    // Without a context or a font the width is estimated at 7 per character. The estimate isn't
    // cached, so a later call can still measure properly.
    if (!sContext || !font)
        return int16_t(inText.GetLength() * 7);
    sContext->SetFont(font.Get(), 1.0);
    // Rounded up, since a plain cast would cut off the fraction and make the width slightly too
    // small for the text.
    const int16_t width = int16_t(std::ceil(sContext->GetTextWidth(inText)));
    // Caps the memory used by each thread. Once 4096 widths are stored, further captions are still
    // measured, but afresh on each call.
    if (sWidths.size() < 4096)
        sWidths.emplace(key, width);
    return width;
}

}   // namespace

// Never returns null: a number that matches no record, such as 999, gets the last family, the
// pictures. The result refers to the static record and doesn't copy it.
std::unique_ptr<AButtonFamily> AButtonFamily::aLoadButtonFamily(int16_t inNumber)
{
    const std::vector<AButtonFamilyRecord>& families = btn_Families();
    for (const AButtonFamilyRecord& record : families)
        if (record.number == inNumber)
            return std::unique_ptr<AButtonFamily>(new AButtonFamily(&record));
    return std::unique_ptr<AButtonFamily>(new AButtonFamily(&families.back()));
}

// Returns a pointer into the static record, or null when the family has no entry for the action.
// Callers treat null as an ordinary case and fall back to a text button or an empty label.
const AButtonFamilyRecord::Button* AButtonFamily::Find(int16_t inAction) const
{
    for (const AButtonFamilyRecord::Button& button : fRecord->buttons)
        if (button.action == inAction)
            return &button;
    return nullptr;
}

// Copies one picture from the resources of gDatabase_dial8z to the same relative path in the given
// database. True means a file was copied now; false also covers the harmless case where the target
// already exists.
bool Copy8ZPictureIntoDatabaseResourcesFolder(V8ZDatabase* inDatabase, const VString& inPath)
{
    namespace fs = std::filesystem;
    const fs::path relative(inPath.ToStdString());
    if (inDatabase == nullptr || gDatabase_dial8z == nullptr || relative.empty() || relative.is_absolute())
        return false;
    // A ".." part could lead out of the Resources folder on either side, so such a path is refused
    // before it is joined to a folder.
    for (const fs::path& part : relative)
        if (part == "..")
            return false;
    VRefPtr<VFolder> target = AdoptRef(db_RetainResourcesFolder(inDatabase));
    VRefPtr<VFolder> source = AdoptRef(gDatabase_dial8z->RetainResourcesFolder());
    if (!target || !source)
        return false;
    const fs::path to = fs::path(target->GetPath().GetPath().ToStdString()) / relative;
    const fs::path from = fs::path(source->GetPath().GetPath().ToStdString()) / relative;
    std::error_code error;
    if (fs::exists(to, error) || !fs::is_regular_file(from, error))
        return false;
    // The result of create_directories is also false when the folders already exist, so only the
    // error code tells a failure.
    fs::create_directories(to.parent_path(), error);
    if (error)
        return false;
    // Never over a file that appeared meanwhile.
    return fs::copy_file(from, to, fs::copy_options::none, error) && !error;
}

// Renders one button through a temporary one-page document and returns the image bytes. Building
// in preview mode keeps pictures from being copied into the database.
std::vector<uint8_t> AButtonFamily::aBuildPreview(V8ZDatabase* inDatabase, int16_t inAction) const
{
    VIFFLayoutContent document;
    document.SetDatabase(inDatabase);
    document.SetLastPage(1);
    document.SetCurrentPage(1);
    ::LayoutObject* button = xBuildOneButton(document, inAction, Point{0, 0}, VString(), 0, true, 1);
    if (button == nullptr)
        return {};
    // AppendObject gets the objects one at a time, so each is first cut loose from its chain. The
    // successor must be read before the links are cleared, or the rest of the chain would be lost.
    for (::LayoutObject* o = button; o != nullptr;) {
        ::LayoutObject* next = o->GetNextObject();
        o->SetNextObject(nullptr);
        o->SetPreviousObject(nullptr);
        document.AppendObject(1, o);
        o = next;
    }
    const VColor white(255, 255, 255, 255);
    std::vector<uint8_t> png;
    (void)document.BuildPreview(false, 1, false, &white, 0, png);
    return png;
}

std::vector<int16_t> AButtonFamily::GetFamilyNumbers()
{
    std::vector<int16_t> numbers;
    for (const AButtonFamilyRecord& record : btn_Families())
        numbers.push_back(record.number);
    return numbers;
}

// Leaves a known action alone and otherwise replaces it with the nearest lower one in the family.
// In a text family 105 becomes 14; when nothing lower exists, as for 0 or a negative code, the
// result is 0.
void AButtonFamily::aValidateActionCode(int16_t& ioAction) const
{
    if (Find(ioAction) != nullptr)
        return;
    int16_t best = 0;
    for (const AButtonFamilyRecord::Button& button : fRecord->buttons)
        if (button.action < ioAction && button.action > best)
            best = button.action;
    ioAction = best;
}

// Gives the built-in caption only, which is empty for the whole picture family and for unknown
// actions. The configured name comes from AButtonAction::aGetActionName instead.
VString AButtonFamily::aGetButtonLabel(int16_t inAction) const
{
    const AButtonFamilyRecord::Button* button = Find(inAction);
    return button != nullptr ? VString(button->caption) : VString();
}

void AButtonFamily::ApplyFont(::LayoutObject* ioObject) const
{
    ioObject->SetAppearance(fRecord->appearance);
    ioObject->SetLook(fRecord->look);
    VIFFDescriptions* descriptions = VIFFDescriptionsOf(ioObject);
    if (descriptions == nullptr)
        return;
    // The settings go into a new bag, copied from the present one if there is one, so that another
    // holder of the old bag doesn't see them.
    auto* font = descriptions->font ? new VValueBag(*descriptions->font) : new VValueBag();
    descriptions->font = VRefPtr<VValueBag>(font, false);
    (void)font->SetLong(Key("font_just"), fRecord->justification);
    // A mode of -1 means the family dictates name, size and face, so the automatic font and the
    // style sheet are switched off. With other modes the font stays automatic and only the
    // justification is set.
    if (fRecord->fontMode == -1) {
        VString name;
        VOldFontUtils::GetQuickDrawFontName(VOldFontUtils::AdjustTextFont(fRecord->fontNumber), fRecord->size,
                                            fRecord->face, name);
        (void)font->SetString(Key("font_name"), name);
        (void)font->SetLong(Key("font_size"), fRecord->size);
        (void)font->SetLong(Key("font_face"), fRecord->face & 7);
        (void)font->SetLong(Key("font_stylesheet"), -1);
        (void)font->SetLong(Key("font_automatic"), 0);
    } else {
        (void)font->SetLong(Key("font_automatic"), 1);
    }
}

::LayoutObject* AButtonFamily::xBuildOneButton(VIFFLayoutContent& ioDocument, int16_t inAction, Point inOrigin,
                                               const VString& inCaption, int16_t inWidth, bool inPreview,
                                               int16_t inPosition) const
{
    // The caption is settled in order: the caller's text, then the family's own caption. The
    // configured action name is used only if the family has no entry, and then the button is a
    // text button of kind 1. An entry with an empty caption therefore stays without one.
    const AButtonFamilyRecord::Button* entry = Find(inAction);
    int16_t kind = 1;
    VString format, caption = inCaption;
    if (entry != nullptr) {
        kind = entry->kind;
        format = entry->format;
        if (caption.IsEmpty())
            caption = VString(entry->caption);
    } else if (caption.IsEmpty()) {
        caption = AButtonAction::aGetActionName(inAction);
    }
    if (kind != 1 && kind != 4 && kind != 6)
        return nullptr;   // library pictures are not among the families here
    auto* button = new VarObject();
    button->fSubType = kind == 1 ? 2 : kind == 4 ? 27 : 18;
    button->fScriptFlags = 16;
    ApplyFont(button);
    int16_t width = 0, height = 0;
    if (kind == 1) {
        VStringToDisplayFormat(caption, button->fFormat);
        VString name;
        VOldFontUtils::GetQuickDrawFontName(fRecord->fontNumber, fRecord->size, fRecord->face, name);
        // A positive inWidth, as used for uniform columns, wins over measuring. Otherwise the text
        // gets 24 extra, so a caption 40 wide makes a button 64 wide.
        width = inWidth >= 1 ? inWidth : int16_t(btn_TextWidth(caption, name, fRecord->size, fRecord->face) + 24);
        height = 22;
    } else {
        if (kind == 6) {
            // Works on a copy, because the picture path is still to be read from the format
            // further down.
            VString item = format;
            VStringToDisplayFormat(item, button->fFormat);
            if (!caption.IsEmpty()) {
                button->SetFormatNthString(caption, 1, 11, VString("0"));
                button->SetFormatNthString(VString("1"), 5, 11, VString("0"));
            }
        } else {
            VStringToDisplayFormat(format, button->fFormat);
        }
        width = 32;
        height = 32;
    }
    // Rect takes top, left, bottom, right. An origin of v 10 and h 20 with a 32 by 32 picture
    // gives 10, 20, 42, 52.
    button->SetBounds(Rect{inOrigin.v, inOrigin.h, int16_t(inOrigin.v + height), int16_t(inOrigin.h + width)});
    if (!inPreview && (kind == 4 || kind == 6)) {
        // A built-in picture ("#" path) the form shows goes into the
        // database's Resources folder.
        std::vector<VString> items;
        format.GetSubStrings(VString(";"), items, true, false);
        // Zero-based position of the path in the split format: third for kind 4, second for kind
        // 6, matching the strings built in btn_PictureFamily.
        const size_t item = kind == 4 ? 2 : 1;
        if (item < items.size() && items[item].BeginsWith(VString("#"))) {
            VString path = items[item];
            // Drops the leading "#", which leaves the relative path that the copy function
            // demands. A failed copy doesn't stop the button from being built.
            path.Remove(1, 1);
            (void)Copy8ZPictureIntoDatabaseResourcesFolder(ioDocument.GetDatabase(), path);
        }
    }
    // Must come before the default name below, because the configuration may name the object.
    // "Button" is used only if it is still unnamed afterwards.
    AButtonAction(inAction).aApplySettings(button, &ioDocument, inPreview);
    if (button->GetName().IsEmpty()) {
        VString name("Button");
        ioDocument.AcceptObjectName(name, button);
    }
    if (kind == 1 || caption.IsEmpty())
        return button;
    // A caption under a picture button, centred, 24 wider than it.
    auto* label = new TextObject();
    label->DefaultObject();
    label->_SetText(caption);
    ApplyFont(label);
    // The label's name is derived from the button's, so the button must be named by now. "Button"
    // leads to "Buttonlabel".
    VString name = button->GetName();
    name.AppendCString("label");
    ioDocument.AcceptObjectName(name, label);
    const Rect b = button->GetBounds();
    // A button with left 100, right 132 and bottom 32 gets a label from 88 to 144 across and from
    // 32 to 46 down.
    label->SetBounds(Rect{b.bottom, int16_t(b.left - 12), int16_t(b.bottom + 14), int16_t(b.right + 12)});
    button->SetNextObject(label);
    label->SetPreviousObject(button);
    // In a row the label may reach left of the origin by half the gap at most. With origin 100 and
    // a gap of 10 the limit is 95, so a label starting at 88 moves the pair 7 to the right. The
    // label must already be linked, since btn_Move follows the chain from the button.
    if (IsRowPosition(inPosition) && label->GetBounds().left < inOrigin.h - fRecord->gap / 2)
        btn_Move(button, int16_t(inOrigin.h - fRecord->gap / 2 - label->GetBounds().left), 0);
    return button;
}

::LayoutObject* AButtonFamily::aBuildObjects(VIFFLayoutContent& ioDocument, const FGButtonsDesc& inDesc,
                                             const Rect& inArea, bool inAnchorH, bool inAnchorV, unsigned inOptions,
                                             int16_t& outMissing) const
{
    // Builds the buttons one after another from the top left of the area, links them into one
    // chain and stops at the first that doesn't fit. The caller gets the head of the chain, or
    // null if none was placed.
    const bool preview = (inOptions & kOptionPreview) != 0;
    const bool row = IsRowPosition(inDesc.position);
    // Columns of text buttons share the width of the widest overridden
    // caption.
    int16_t uniform = 0;
    if (!row) {
        VString name;
        VOldFontUtils::GetQuickDrawFontName(fRecord->fontNumber, fRecord->size, fRecord->face, name);
        int16_t widest = 0;
        for (const FGButton& button : inDesc.buttons) {
            const AButtonFamilyRecord::Button* entry = Find(button.action);
            // An action without a family entry counts too, because xBuildOneButton makes a text
            // button of it.
            if (button.overridden && !button.caption.IsEmpty() && (entry == nullptr || entry->kind == 1))
                widest = std::max(widest, btn_TextWidth(button.caption, fRecord->fontMode == -1 ? name : VString(),
                                                        fRecord->size, fRecord->face));
        }
        // A widest caption of 50 makes each text button 110 wide. With no overridden caption the
        // value stays 0 and every button is measured by itself.
        if (widest > 0)
            uniform = std::max<int16_t>(int16_t(widest + 60), 60);
    }
    // Starts at the full count and drops by one for each button placed or deliberately left out.
    // If the third of five overflows, two were placed and 3 are reported missing.
    outMissing = int16_t(inDesc.buttons.size());
    ::LayoutObject* bar = nullptr;
    Point origin{inArea.top, inArea.left};
    int16_t columnRight = 0;
    for (const FGButton& button : inDesc.buttons) {
        if ((inOptions & kOptionNoPageButtons) != 0 && (button.action == 8 || button.action == 9)) {
            --outMissing;   // left out, not missing
            continue;
        }
        ::LayoutObject* one =
            xBuildOneButton(ioDocument, button.action, origin, button.overridden ? button.caption : VString(), uniform,
                            preview, inDesc.position);
        if (one == nullptr)
            continue;
        const Rect b = btn_Bounds(one);
        // A row is checked only against the right edge and a column only against the bottom.
        // Building ends here even if a later button were small enough, so the bar is never filled
        // out of order. The rejected chain isn't linked to the bar yet and has to be deleted here.
        if (row ? b.right > inArea.right : b.bottom > inArea.bottom) {
            VIFFDeleteChain(one);
            break;
        }
        if (row) {
            origin.h = int16_t(b.right + fRecord->gap);
        } else {
            // A column uses half the gap between buttons, while a row uses all of it.
            origin.v = int16_t(b.bottom + fRecord->gap / 2);
            const int16_t width = int16_t(b.right - b.left);
            // Keeps a column centred on its widest button, whose right edge is columnRight. With
            // columnRight at 200, a button ending at 160 moves 20 to the right; one ending at 240
            // instead moves the earlier buttons by 20 and becomes the new measure.
            if (bar == nullptr) {
                columnRight = b.right;
            } else if (b.right < columnRight) {
                btn_Move(one, int16_t((columnRight - b.right) / 2), 0);
            } else if (b.right > columnRight) {
                btn_Move(bar, int16_t((b.right - columnRight) / 2), 0);
                columnRight = b.right;
            }
            (void)width;
        }
        // Linked only after the centring, since moving the bar would otherwise move the new button
        // as well.
        btn_Append(bar, one);
        --outMissing;
    }
    if (bar == nullptr)
        return nullptr;
    const int16_t p = inDesc.position;
    // Horizontal anchoring applies to positions 3 to 7 and vertical to 6 to 10, so at 6 and 7 both
    // can apply.
    const bool moveH = inAnchorH && p >= 3 && p <= 7, moveV = inAnchorV && p >= 6 && p <= 10;
    for (::LayoutObject* o = bar; o != nullptr; o = o->GetNextObject()) {
        // Replaces only the low four bits and keeps the rest. With both anchors at position 6
        // those bits become 5, that is 1 for horizontal plus 4 for vertical.
        if (moveH || moveV)
            o->SetResizing(uint8_t((o->GetResizing() & ~0x0F) | (moveH ? 1 : 0) | (moveV ? 4 : 0)));
        if (o->GetLayer() == 0)
            o->SetLayer(2);
    }
    if ((inOptions & kOptionAlign) != 0)
        aArrangeButtons(bar, inArea, p);
    return bar;
}

// Shifts a finished bar within its area. It expects the bar at the top left, where aBuildObjects
// puts it, and works out the shift from sizes alone, so a second call would shift the bar again.
void AButtonFamily::aArrangeButtons(::LayoutObject* ioBar, const Rect& inArea, int16_t inPosition)
{
    if (ioBar == nullptr)
        return;
    const Rect b = btn_Bounds(ioBar);
    const int16_t spareH = int16_t((inArea.right - inArea.left) - (b.right - b.left));
    const int16_t spareV = int16_t((inArea.bottom - inArea.top) - (b.bottom - b.top));
    int16_t dh = 0, dv = 0;
    // For an area 500 wide and a bar 300 wide, positions 2 and 8 shift by 100 and positions 3 and
    // 7 by 200. Positions not named in this chain leave the bar where it is.
    if (inPosition == 2 || inPosition == 8)
        dh = int16_t(spareH / 2);
    else if (inPosition == 3 || inPosition == 7)
        dh = spareH;
    else if (inPosition == 5 || inPosition == 11)
        dv = int16_t(spareV / 2);
    else if (inPosition == 6 || inPosition == 10)
        dv = spareV;
    // A bar larger than its area has negative spare space, which is clamped to 0, so the bar is
    // never pulled up or to the left.
    if (dh >= 1 || dv >= 1)
        btn_Move(ioBar, std::max<int16_t>(dh, 0), std::max<int16_t>(dv, 0));
}

::LayoutObject* AButtonFamily::aBuildSubformButtons(VIFFLayoutContent& ioDocument, const Rect& inArea,
                                                    bool inPreview) const
{
    // Requests action 14 and then 13 at position 12. That position lies outside both anchoring
    // ranges of aBuildObjects, so the two true anchors have no effect, and the count of buttons
    // that didn't fit is dropped.
    FGButtonsDesc desc;
    desc.family = fRecord->number;
    desc.position = 12;
    desc.buttons = {FGButton{14, false, VString()}, FGButton{13, false, VString()}};
    int16_t missing = 0;
    return aBuildObjects(ioDocument, desc, inArea, true, true, inPreview ? unsigned(kOptionPreview) : 0u, missing);
}

// ---------------------------------------------------------------------------
// Actions

AButtonAction::AButtonAction(int16_t inAction) : fAction(inAction), fEntry(RetainConfig(inAction), false) {}

// Finds the configuration entry of an action. The caller owns the returned reference and must
// release it, which the callers here do by wrapping it in a VRefPtr with false, so that it isn't
// retained twice.
VJSONObject* AButtonAction::RetainConfig(int16_t inAction)
{
    AFGSampleManager* catalogue = AFGSampleManager::Get();
    VJSONObject* configuration = catalogue != nullptr ? catalogue->GetConfiguration() : nullptr;
    if (configuration == nullptr)
        return nullptr;
    const VJSONValue actions = configuration->GetProperty(VString("actions"));
    const VJSONArray* array = actions.GetArray();
    if (array == nullptr)
        return nullptr;
    // Runs from the end, so the last of several entries with the same id wins. The test decrements
    // after comparing, which lets the unsigned index stop cleanly at 0.
    for (size_t i = array->GetCount(); i-- > 0;) {
        const VJSONValue* entry = array->GetAtPtr(i);
        VJSONObject* object = entry != nullptr ? entry->GetObject() : nullptr;
        int32_t id = 0;
        if (object != nullptr && object->GetPropertyAsNumber(VString("id"), id) && id == inAction) {
            // The extra reference lets the entry outlive the local JSON value it was found
            // through.
            object->Retain();
            return object;
        }
    }
    return nullptr;
}

// Yields an empty string when the action has no entry or the entry has no name.
VString AButtonAction::aGetActionName(int16_t inAction)
{
    VString name;
    if (VRefPtr<VJSONObject> entry{RetainConfig(inAction), false})
        (void)entry->GetPropertyAsString(VString("name"), name);
    return name;
}

// Sample kinds 1 to 15 map to bits 0 to 14, and bit 15 allows the action without a table. A value
// of 0x8005 admits kinds 1 and 3, with or without a table, but not kind 2.
bool AButtonAction::IsApplicable(int16_t inAction, int16_t inSampleKind, bool inNoTable)
{
    VRefPtr<VJSONObject> entry{RetainConfig(inAction), false};
    int32_t bits = 0;
    // The range check keeps the shift below from going negative and keeps kind 16 from testing the
    // no-table bit by mistake. An action without an entry or an applicability value is never
    // applicable.
    if (!entry || !entry->GetPropertyAsNumber(VString("applicability"), bits) || inSampleKind < 1 || inSampleKind > 15)
        return false;
    return (bits & (1 << (inSampleKind - 1))) != 0 && (!inNoTable || (bits & 0x8000) != 0);
}

// Lists the actions that suit the sample kind, in the order of the configuration. The tree is
// emptied first, so a missing configuration leaves it empty rather than outdated.
void AButtonAction::aFillActionTree(VTree* ioTree, int16_t inSampleKind, bool inNoTable)
{
    if (ioTree == nullptr)
        return;
    ioTree->MakeEmpty();
    AFGSampleManager* catalogue = AFGSampleManager::Get();
    VJSONObject* configuration = catalogue != nullptr ? catalogue->GetConfiguration() : nullptr;
    if (configuration == nullptr)
        return;
    const VJSONValue actions = configuration->GetProperty(VString("actions"));
    const VJSONArray* array = actions.GetArray();
    std::vector<int16_t> listed;
    for (size_t i = 0; array != nullptr && i < array->GetCount(); ++i) {
        const VJSONValue* entry = array->GetAtPtr(i);
        const VJSONObject* object = entry != nullptr ? entry->GetObject() : nullptr;
        int32_t id = 0;
        // The range is checked before the cast, because narrowing would turn an id such as 65537
        // into 1.
        if (object == nullptr || !object->GetPropertyAsNumber(VString("id"), id) || id < INT16_MIN || id > INT16_MAX)
            continue;
        const auto action = int16_t(id);
        // A repeated id is shown once, at the place of its first applicable mention. Its name and
        // applicability still come from the last entry with that id, because RetainConfig searches
        // backwards.
        if (std::find(listed.begin(), listed.end(), action) != listed.end() ||
            !IsApplicable(action, inSampleKind, inNoTable))
            continue;
        listed.push_back(action);
        (void)ioTree->NewChild(aGetActionName(action), action, nullptr);
    }
}

// Shows the chosen buttons in their own order, without the applicability test or the removal of
// duplicates done in aFillActionTree.
void AButtonAction::aFillSelActionTree(VTree* ioTree, const FGButtonsDesc& inDesc)
{
    if (ioTree == nullptr)
        return;
    ioTree->MakeEmpty();
    for (const FGButton& button : inDesc.buttons)
        (void)ioTree->NewChild(aGetActionName(button.action), button.action, nullptr);
}

// Returns a filtered copy and leaves the input as it was. The fields are copied one by one, so a
// field added to FGButtonsDesc has to be carried over here too.
FGButtonsDesc AButtonAction::FilterAvailableActions(const FGButtonsDesc& inDesc, int16_t inSampleKind, bool inNoTable)
{
    FGButtonsDesc kept;
    kept.family = inDesc.family;
    kept.position = inDesc.position;
    for (const FGButton& button : inDesc.buttons)
        if (IsApplicable(button.action, inSampleKind, inNoTable))
            kept.buttons.push_back(button);
    return kept;
}

void AButtonAction::aApplySettings(VarObject* ioObject, VIFFLayoutContent* ioDocument, bool inPreview) const
{
    (void)inPreview;   // the configuration names no tips or scripts
    // An action without a configuration entry leaves the object untouched, and xBuildOneButton
    // then falls back to its default name.
    if (!fEntry || ioObject == nullptr)
        return;
    int32_t automatic = 0;
    if (fEntry->GetPropertyAsNumber(VString("automaticAction"), automatic)) {
        ioObject->fCommand = automatic;
        ioObject->fAction.SetNull(true);
    }
    VString objectName, variable;
    // A configured object name takes precedence; the variable name serves as object name only when
    // there is none.
    const bool named = fEntry->GetPropertyAsString(VString("objectName"), objectName) && !objectName.IsEmpty();
    if (named && ioDocument != nullptr)
        ioDocument->AcceptObjectName(objectName, ioObject);
    if (fEntry->GetPropertyAsString(VString("variableName"), variable)) {
        // The variable is stored before the same string goes to AcceptObjectName, so it keeps the
        // configured name whatever object name results.
        ioObject->fVariable = variable;
        if (!named && ioDocument != nullptr && !variable.IsEmpty())
            ioDocument->AcceptObjectName(variable, ioObject);
    }
}

}   // namespace ovak

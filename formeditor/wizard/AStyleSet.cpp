// Style sets: loading with bounds checks, fallbacks, and applying a style
// to an object or a measuring context.
#include "formeditor/wizard/detail/AStyleSet.h"

#include <cstring>
#include <tuple>
#include <utility>

#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/wizard/detail/AWizardResources.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "forms/model/V8ZColor.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/MacLegacyTypes.h"
#include "values/LegacyColors8Z.h"

namespace ovak {

namespace {

using Key = VValueBag::StKey;

// The value counts bytes, not words: ten int16_t of two bytes each. It is also the offset of the
// name's length byte within a style record.
constexpr size_t kStyleWords = 20;   // ten words before the font name

// The style's 20 bytes of words and its name into the block at inOffset.
void sty_Write(std::vector<uint8_t>& ioBlock, size_t inOffset, const FormGenStyle& inStyle)
{
    // The order must match the reads in FromBlock, and the words are in machine order;
    // GetDatabaseResource has already swapped a foreign block.
    const int16_t words[10] = {inStyle.number,     inStyle.sheetMode,     inStyle.fontNumber, inStyle.face,
                               inStyle.size,       inStyle.justification, inStyle.look,       inStyle.appearance,
                               inStyle.foreground, inStyle.background};
    std::memcpy(ioBlock.data() + inOffset, words, sizeof words);
}

// Replaces the bag with a private copy, or an empty bag if there was none, before anything is
// written. The old bag may be shared with other objects through fApplied, and editing it in place
// would restyle them too. The caller borrows the pointer; ioBag keeps the bag.
VValueBag* sty_OwnBag(VRefPtr<VValueBag>& ioBag)
{
    auto* copy = ioBag ? new VValueBag(*ioBag) : new VValueBag();
    ioBag = VRefPtr<VValueBag>(copy, false);
    return copy;
}

void sty_SetColor(VValueBag& ioBag, const char* inKey, const V8ZColor& inColor)
{
    // Removing first keeps a single colour under the key when a style is applied again. If saving
    // the colour fails, the key stays absent.
    ioBag.RemoveElements(Key(inKey));
    auto child = AdoptRef(new VValueBag());
    VString kind;
    if (inColor.SaveToBag(*child, kind) == VE_OK)
        (void)ioBag.AddElement(Key(inKey), child.Get());
}

}   // namespace

// Layout: version at 0, ID at 2, count at 4, records from 6. Each record is settled and written
// back, so fStyles and the kept fBlock agree on the words. One bad record rejects the whole set.
std::unique_ptr<AStyleSet> AStyleSet::FromBlock(std::vector<uint8_t> inBlock, int16_t inID, bool inBuiltIn)
{
    if (inBlock.size() < 6)
        return nullptr;
    (void)wizard::SetWord(inBlock, 2, inID);
    if (wizard::Word(inBlock, 0) != 1)
        return nullptr;   // another version
    const int16_t count = wizard::Word(inBlock, 4);
    // A negative count is refused; zero gives a valid set in which Find matches nothing.
    if (count < 0)
        return nullptr;
    std::unique_ptr<AStyleSet> set(new AStyleSet());
    size_t at = 6;
    for (int16_t i = 0; i < count; ++i) {
        // The ten words and the name's length byte, then the name and its
        // pad byte, all inside the block.
        if (inBlock.size() - at < kStyleWords + 1)
            return nullptr;
        FormGenStyle style;
        int16_t words[10];
        std::memcpy(words, inBlock.data() + at, sizeof words);
        style.number = words[0];
        style.sheetMode = words[1];
        style.fontNumber = words[2];
        style.face = words[3];
        style.size = words[4];
        style.justification = words[5];
        style.look = words[6];
        style.appearance = words[7];
        style.foreground = words[8];
        style.background = words[9];
        const size_t length = inBlock[at + kStyleWords];
        // The pad byte makes every record even in length: an empty name takes 20 + 1 + 0 + 1 = 22
        // bytes, a name of 5 takes 20 + 1 + 5 = 26 with no pad.
        const size_t whole = kStyleWords + 1 + length + (length % 2 == 0 ? 1 : 0);
        if (inBlock.size() - at < whole)
            return nullptr;
        style.fontName =
            VString(reinterpret_cast<const char*>(inBlock.data() + at + kStyleWords + 1), VSize(length), VTC_MacOSAnsi);
        // Must come before the font lookup, since an automatic style gets font number 1 here and
        // then needs no lookup by name.
        if (inBuiltIn)
            xResolveStyle(style);
        if (style.fontNumber == -1)
            style.fontNumber = VOldFontUtils::GetQuickDrawFontNum(style.fontName);
        sty_Write(inBlock, at, style);
        set->fStyles.push_back(style);
        // The check on whole keeps this offset within the block, so the unsigned subtraction at
        // the top of the loop cannot wrap.
        at += whole;
    }
    set->fBlock = std::move(inBlock);
    set->fID = inID;
    return set;
}

// The sign of the ID picks the source: 3 is built-in set 3, while -3 is resource 3 of the host
// database. Zero also goes to the database. The set keeps the signed ID.
std::unique_ptr<AStyleSet> AStyleSet::aLoadStyleSet(int16_t inID)
{
    std::vector<uint8_t> block;
    if (inID > 0) {
        if (!wizard::GetBuiltInResource(wizard::kTypeStyleSet, inID, block, nullptr))
            return nullptr;
        return FromBlock(std::move(block), inID, true);
    }
    if (!wizard::GetDatabaseResource(wizard::HostDatabase(), wizard::kTypeStyleSet, -inID, block))
        return nullptr;
    return FromBlock(std::move(block), inID, false);
}

// Settles the sheet mode to 0 (automatic) or -1 (explicit font), depending on whether the host
// database's manager finds style 0. Without a host or manager the result is -1. A mode already 0
// is left alone, its size and font number included.
void AStyleSet::xResolveStyle(FormGenStyle& ioStyle)
{
    if (ioStyle.sheetMode == 0)
        return;
    V8ZDatabase* host = wizard::HostDatabase();
    VStyleSheetManager* manager = host != nullptr ? VStyleSheetManager::RetainManager(host) : nullptr;
    const bool automatic = manager != nullptr && manager->FindStyleId(0);
    if (manager != nullptr)
        manager->Release();
    if (automatic) {
        ioStyle.sheetMode = 0;
        ioStyle.size = 0;
        ioStyle.fontNumber = 1;
        return;
    }
    ioStyle.sheetMode = -1;
}

// The first match wins if a number occurs twice. A set of fewer than two styles finds nothing,
// even its own number. The pointer leads into fStyles and lasts only as long as that vector is
// unchanged.
const FormGenStyle* AStyleSet::Find(int16_t inNumber) const
{
    if (fStyles.size() < 2)
        return nullptr;
    for (const FormGenStyle& style : fStyles)
        if (style.number == inNumber)
            return &style;
    return nullptr;
}

const FormGenStyle* AStyleSet::aGetStyle(int16_t inNumber) const
{
    if (const FormGenStyle* style = Find(inNumber))
        return style;
    // Odd numbers up to 999 fall back to the base style, even ones and those from 1000 to the one
    // after it. With a base of 1, a missing 7 gives 1, while 8 and 1003 give 2. A fallback equal
    // to the number asked for has already failed, so it is not searched again.
    const int16_t fallback = (inNumber % 2 != 0 && inNumber <= 999) ? fBaseStyle : int16_t(fBaseStyle + 1);
    return fallback == inNumber ? nullptr : Find(fallback);
}

bool AStyleSet::aIsStyleThere(int16_t inNumber) const { return Find(inNumber) != nullptr; }

VString AStyleSet::FontNameOf(const FormGenStyle& inStyle)
{
    VString name;
    VOldFontUtils::GetQuickDrawFontName(VOldFontUtils::AdjustTextFont(inStyle.fontNumber), inStyle.size, inStyle.face,
                                        name);
    // The stored name serves only when the font number yields none.
    if (name.IsEmpty())
        name = inStyle.fontName;
    return name;
}

V8ZColor AStyleSet::GetIndexedColor(int16_t inIndex, bool inBackground)
{
    // These two indices mean the automatic colours and must not reach the palette conversion.
    if (inIndex == 1000 || inIndex == 1001)
        return inIndex == 1000 ? V8ZColor::sAutomaticLineColor : V8ZColor::sAutomaticFillColor;
    int32_t fore = 0, back = 0;
    // The conversion works on a pair, so the unwanted side is given 2 and its result dropped.
    OldCol2New(inBackground ? int16_t(2) : inIndex, inBackground ? inIndex : int16_t(2), &fore, &back);
    V8ZColor color;
    color.From8ZLongColor(inBackground ? back : fore);
    return color;
}

void AStyleSet::aSetStyle(::LayoutObject* ioObject, int16_t inNumber) const
{
    const FormGenStyle* style = aGetStyle(inNumber);
    if (style == nullptr || ioObject == nullptr)
        return;
    // Set before the descriptions are checked, so an object without any still gets its appearance
    // and look.
    ioObject->SetAppearance(style->appearance);
    ioObject->SetLook(style->look);
    auto* editable = dynamic_cast<EditableObject*>(ioObject);
    VIFFDescriptions* descriptions = VIFFDescriptionsOf(ioObject);
    if (descriptions == nullptr)
        return;
    // Objects that are not editable always take the font; editable ones must handle the property.
    const bool takesFont = editable == nullptr || editable->CanHandleProperty(230) != 0;
    const bool notEnterable = editable != nullptr && editable->GetEnterableByte() == 0;
    const bool filled = style->background != kTransparent && !notEnterable;
    // Objects of one kind in one style share their descriptions: the form
    // then stores each description once, and a build makes each once.
    const auto key = std::make_tuple(inNumber, ioObject->GetObjectType(), takesFont, filled);
    // The key holds the number asked for, not the fallback's.
    if (const auto it = fApplied.find(key); it != fApplied.end()) {
        if (takesFont)
            descriptions->font = it->second.first;
        descriptions->drawing = it->second.second;
        return;
    }
    if (takesFont) {
        VValueBag* font = sty_OwnBag(descriptions->font);
        (void)font->SetLong(Key("font_just"), style->justification);
        if (style->sheetMode == -1) {
            (void)font->SetString(Key("font_name"), FontNameOf(*style));
            (void)font->SetLong(Key("font_size"), style->size > 0 ? style->size : 12);
            (void)font->SetLong(Key("font_face"), style->face & 7);   // the form's face bits are QuickDraw's
            (void)font->SetLong(Key("font_stylesheet"), -1);
            (void)font->SetLong(Key("font_automatic"), 0);
        } else {
            (void)font->SetLong(Key("font_automatic"), 1);
        }
    }
    VValueBag* drawing = sty_OwnBag(descriptions->drawing);
    sty_SetColor(*drawing, "line_color", GetIndexedColor(style->foreground, false));
    if (!filled) {
        (void)drawing->SetLong(Key("fill_mode"), 0);
        // An unfilled object still gets the automatic fill colour, replacing any earlier one.
        sty_SetColor(*drawing, "fill_color", GetIndexedColor(1001, true));
    } else {
        (void)drawing->SetLong(Key("fill_mode"), 1);
        sty_SetColor(*drawing, "fill_color", GetIndexedColor(style->background, true));
    }
    // Stored only once both bags are complete. Without takesFont the font kept here is never read
    // back, as the flag is part of the key.
    fApplied.emplace(key, std::make_pair(descriptions->font, descriptions->drawing));
}

void AStyleSet::aSetStyleAsCurrent(VGraphicContext& ioContext, int16_t inNumber) const
{
    const FormGenStyle* style = aGetStyle(inNumber);
    if (style == nullptr)
        return;
    VFont* font = nullptr;
    // Same split as in aSetStyle; otherwise the standard font is used and the style's own size and
    // face are ignored.
    if (style->sheetMode == -1) {
        const uint8_t face = StyleToFontFace(uint8_t(style->face));
        font = VFontMgr::RetainFont(FontNameOf(*style), VFontFace(face), style->size > 0 ? style->size : 12, 72);
    } else {
        font = VFontMgr::RetainStdFont(2);
    }
    if (font == nullptr)
        return;
    ioContext.SetFont(font, 1.0);
    // Gives back the reference from either retain call, once the context has the font.
    font->Release();
}

}   // namespace ovak

// The colour, font, style sheet and justification commands of running
// forms. They name their objects like the other object commands (a name
// pattern after '*', or a variable or field); setters change every match,
// getters read the first one. The colours and fonts go into the object's
// record, which its drawing reads.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "designlists/VDesignLists.h"
#include "forms/runtime/VFormColorParams.h"
#include "forms/commands/detail/VFormCommandTarget.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/objects/detail/VFormObjectStyles.h"
#include "forms/objects/VFormObject_Shape.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/detail/VFormObject_StaticText.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/records/VFormRecords.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VCSS.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VStyledTextLayout.h"
#include "platform/text/VStyledText.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VFormContext.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace formcmd {

// Turns a CSS colour text into the code the form objects keep, and leaves ioCode alone when the
// text cannot be parsed. Alpha is dropped: a parsed value of 0x80FF0000 becomes 0xFF0000, a plain
// opaque red. Only the value 0, black with no alpha at all, can become the transparent code.
bool Color8ZFromCSS(const VString& inText, int32_t& ioCode, bool inAllowTransparent)
{
    uint32_t argb = 0;
    if (!VCSSUtil::ParseColor(inText, argb))
        return false;
    // When the caller does not allow transparency, a parsed value of 0 falls through to the mask
    // and comes out as code 0.
    if (argb == 0 && inAllowTransparent)
        ioCode = kColor_Transparent;
    else
        ioCode = int32_t(argb & 0x00FFFFFFu);
    return true;
}

// Reads one colour parameter, either a number or a CSS text, with two separate ways to fail. A
// return of false means the parameter could not be read; a return of true with outError set means
// the text is no colour. Callers have to test both before they use outCode.
bool Color8ZFromParam(runtime8zLink* inLink, int inNumber, int32_t& outCode, VError& outError, bool inAllowTransparent)
{
    outError = VE_OK;
    outCode = 0;
    const uint8_t kind = GetParamKind(inLink, inNumber);
    if (!IsAlphaKind(kind)) {
        // A number is taken as the code itself, with no range check or masking.
        outCode = GetLongParam(inLink, inNumber);
        return true;
    }
    VString text;
    if (!GetStringParam(inLink, inNumber, text))
        return false;
    // An empty text is not an error: it asks for that colour to be left as it is.
    if (text.IsEmpty()) {
        outCode = kColor_NoChange;
        return true;
    }
    int32_t code = 0;
    if (!Color8ZFromCSS(text, code, inAllowTransparent)) {
        // outCode is still 0 here, which is also a valid colour code, so outError is the only sign
        // that the text was refused.
        outError = MakeError(kCOMPONENT_TOOLBOX, 3);
        return true;
    }
    outCode = code;
    return true;
}

// Alpha is written last and only when the colour is not fully opaque: red with alpha 255 gives
// #FF0000, with alpha 128 it gives #FF000080. The longest result is nine characters and the
// terminator, well within the buffer.
VString ColorToCSSText(const VColor& inColor)
{
    char text[16];
    if (inColor.GetAlpha() == 255)
        std::snprintf(text, sizeof text, "#%02X%02X%02X", inColor.GetRed(), inColor.GetGreen(), inColor.GetBlue());
    else
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", inColor.GetRed(), inColor.GetGreen(), inColor.GetBlue(),
                      inColor.GetAlpha());
    return VString(text);
}

// The kind the parameter already has decides the form of the answer: a text variable receives the
// word transparent or a CSS colour made from inColor, anything else receives the number inCode.
// The two arguments must therefore describe the same colour.
void SetRGBColorParam(runtime8zLink* inLink, int inNumber, int32_t inCode, const VColor& inColor)
{
    const uint8_t kind = GetParamKind(inLink, inNumber);
    if (IsAlphaKind(kind))
        SetStringParam(inLink, inNumber,
                       inCode == kColor_Transparent ? VString("transparent") : ColorToCSSText(inColor));
    else
        SetLongParam(inLink, inNumber, inCode);
}

// Splits a calculated colour into two palette indexes, which OldCol2New then turns into colour
// codes. Positive codes pack the pair in base 8, giving indexes 0 to 7; zero and negative codes
// pack it in base 256, giving indexes 256 to 511. For example 10 means background 1 and foreground
// 2.
void GetRgbColorFromCalculatedColor(int32_t inCode, int32_t& outForeground, int32_t& outBackground)
{
    int16_t foreground = 0, background = 0;
    if (inCode > 0) {
        int32_t code = inCode & 0xFFFF;
        // Only the low 16 bits count, and a value that would be negative as a 16-bit number is
        // treated as 0. The cap at 63 then keeps both base 8 digits within 0 to 7, so 100 gives 7
        // and 7.
        if ((code & 0x8000) != 0)
            code = 0;
        code = std::min(code, 63);
        background = int16_t(code / 8);
        foreground = int16_t(code % 8);
        // Foregrounds 0 and 1 change places while backgrounds do not: code 8 gives background 1
        // and foreground 1, and code 9 gives background 1 and foreground 0.
        if (foreground <= 1)
            foreground = int16_t(1 - foreground);
    } else {
        // The foreground is the low base 256 digit and the background the next one: -3075 is -(12
        // * 256 + 3), so the foreground index is 259 and the background index 268. Code 0 also
        // comes this way and gives 256 for both.
        const int32_t positive = -inCode;
        foreground = int16_t(256 + (positive % 256));
        background = int16_t(256 + ((positive / 256) % 256));
    }
    OldCol2New(foreground, background, &outForeground, &outBackground);
}

namespace {
// The order matters: the name at index i stands for the EAutoStyleSheetType value i + 1, and both
// functions below convert by position alone.
const char* const kAutoNames[] = {"__automatic__", "__automatic_main_text__", "__automatic_additional_text__"};
}

// The name has to match one of the three in full; any other text, the empty one included, gives
// kAutoStyleSheet_None, which callers take as the sign to look for a sheet of the database.
EAutoStyleSheetType GetAutoStyleSheetFromName(const VString& inName)
{
    for (int i = 0; i < 3; ++i)
        if (inName.EqualToStringRaw(VString(kAutoNames[i])))
            return EAutoStyleSheetType(i + 1);
    return kAutoStyleSheet_None;
}

// The reverse of GetAutoStyleSheetFromName. The range check guards the table index, so
// kAutoStyleSheet_None and unknown values give an empty text.
VString GetAutoStyleSheetName(EAutoStyleSheetType inType)
{
    return inType >= 1 && inType <= 3 ? VString(kAutoNames[inType - 1]) : VString();
}

}   // namespace formcmd

using namespace formcmd;

namespace {

V8ZColor ColorOf(int32_t inCode)
{
    V8ZColor color;
    color.From8ZLongColor(inCode);
    return color;
}

// Set color(target; code {; code 2}): legacy calculated colours.
void do_SetLegacyColor(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    // fNext is the number of the first parameter after those that name the target, so the object
    // commands count their own parameters from it.
    const int32_t first = GetLongParam(inLink, target.fNext);
    int32_t fore = 0, back = 0;
    GetRgbColorFromCalculatedColor(first, fore, back);
    // Objects keep one foreground and one background: the first code's; the
    // second code colours the alternate rows of list boxes.
    ForEach(target, [&](VFormObject_runtime& o) { SetObjectColors(o, ColorOf(fore), ColorOf(back)); });
}

// Set RGB color(target; foreground {; background {; alternate}}): codes or
// CSS texts. One text that is no colour raises the toolbox error and no
// object changes.
void do_SetRGBColors(runtime8zLink* inLink)
{
    // Reads all the colours first and changes objects only afterwards, so an unreadable parameter
    // or a bad text cannot leave some matches recoloured and others not.
    Target target = ReadTarget(inLink);
    VError error = VE_OK;
    int32_t fore = 0;
    if (!Color8ZFromParam(inLink, target.fNext, fore, error, true))
        return;
    int32_t back = kColor_NoChange;
    // The test of error comes first because Color8ZFromParam resets it on entry: reading a good
    // background after a bad foreground would wipe out the error. When the parameter is absent,
    // back keeps its no-change code.
    if (error == VE_OK && target.fNext + 1 <= inLink->fParameterCount &&
        !Color8ZFromParam(inLink, target.fNext + 1, back, error, true))
        return;
    // Without a fourth colour argument of its own, the alternate row colour follows the
    // background, including when the background is not to change.
    int32_t alternate = back;
    if (error == VE_OK && target.fNext + 2 <= inLink->fParameterCount &&
        !Color8ZFromParam(inLink, target.fNext + 2, alternate, error, true))
        return;
    if (error != VE_OK) {
        (void)vThrowError(error);
        return;
    }
    // List boxes colour their alternate rows too, through the reference.
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* grid = dynamic_cast<VFormListBox*>(&o))
            grid->SetColors(ColorOf(fore), ColorOf(back), ColorOf(alternate), target.fRef.Get());
        else
            SetObjectColors(o, ColorOf(fore), ColorOf(back));
    });
}

// Get RGB color(target; foreground {; background {; alternate}}).
void do_GetRGBColors(runtime8zLink* inLink)
{
    // Answers from the first match only. A missing object makes both the spec and the list box
    // pointer null, so the colours keep their default state and number parameters receive 0.
    Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    const VLayoutObjectDrawingSpec* spec = object != nullptr ? GetObjectDrawingSpec(*object) : nullptr;
    V8ZColor colors[3];
    const auto* grid = dynamic_cast<const VFormListBox*>(object);
    if (grid != nullptr) {
        // The list box is asked before the drawing spec, since its colours depend on the part that
        // the reference designates.
        grid->GetColors(colors[0], colors[1], colors[2], target.fRef.Get());
    } else if (spec != nullptr) {
        // Other objects have no alternate colour, so the fill colour answers for both the
        // background and the alternate.
        colors[0] = spec->GetLineColor();
        colors[1] = spec->GetFillColor();
        colors[2] = spec->GetFillColor();
    }
    // Stops at the last parameter passed, so a call that gives only a foreground variable gets
    // only that one filled.
    for (int i = 0; i < 3 && target.fNext + i <= inLink->fParameterCount; ++i) {
        VColor resolved;
        // The resolved colour serves text parameters and the code serves numbers, so both are
        // prepared before SetRGBColorParam picks one.
        colors[i].ResolveColor(resolved, nullptr, false, kAutoStyleSheet_None);
        SetRGBColorParam(inLink, target.fNext + i, spec != nullptr || grid != nullptr ? colors[i].To8ZLongColor() : 0,
                         resolved);
    }
}

// ---------------------------------------------------------------------------
// Fonts

void ChangeFont(const Target& inTarget, const std::function<void(VLayoutObjectFontSpec&)>& inChange)
{
    // Applies one change to the font of each match. The three font setters first tell list boxes
    // about the designated part, then call this for all matches, list boxes among them.
    ForEach(inTarget, [&](VFormObject_runtime& o) { ChangeObjectFont(o, inChange); });
}

void do_SetFont(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString name;
    if (!GetStringParam(inLink, target.fNext, name))
        return;
    // An empty or unknown font name leaves the objects as they are and raises no error.
    if (name.IsEmpty() || !IsKnownFontName(name))
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* grid = dynamic_cast<VFormListBox*>(&o))
            grid->SetFontName(name, target.fRef.Get());
    });
    ChangeFont(target, [&](VLayoutObjectFontSpec& f) { f.SetFontName(name); });
}

void do_SetFontSize(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    // The limit comes before the conversion to 16 bits: 40000 becomes 32767, where a bare
    // conversion would turn it negative, and -5 becomes 0.
    const int32_t size = std::clamp<int32_t>(GetLongParam(inLink, target.fNext), 0, INT16_MAX);
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* grid = dynamic_cast<VFormListBox*>(&o))
            grid->SetFontSize(int16_t(size), target.fRef.Get());
    });
    ChangeFont(target, [&](VLayoutObjectFontSpec& f) { f.SetSize(int16_t(size)); });
}

void do_SetFontStyle(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    // Only the low byte holds style bits; the getter masks the object's face in the same way.
    const int32_t style = GetLongParam(inLink, target.fNext) & 0xFF;
    // A list box sets the style of what the reference designates in it.
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* grid = dynamic_cast<VFormListBox*>(&o))
            grid->SetFontStyle(style, target.fRef.Get());
    });
    ChangeFont(target, [&](VLayoutObjectFontSpec& f) { f.SetFace(int16_t(style)); });
}

// Null stands both for no matching object and for an object without a font spec, so the getters
// handle the two alike. It reads the target from the parameters itself and does not depend on one
// the caller has read.
const VLayoutObjectFontSpec* FirstFont(runtime8zLink* inLink)
{
    VFormObject_runtime* object = First(ReadTarget(inLink));
    return object != nullptr ? GetObjectFontSpec(*object) : nullptr;
}

// The answer falls back in steps: a list box or object whose font name is empty gives the standard
// font name, and with no font spec at all the name comes from standard font 2, or from the
// standard name if that font cannot be had.
void do_GetFont(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    if (auto* grid = dynamic_cast<VFormListBox*>(First(target))) {
        const VString name = grid->GetFontName(target.fRef.Get());
        returnString(inLink, name.IsEmpty() ? VFontMgr::GetStdFontName() : name);
        return;
    }
    const VLayoutObjectFontSpec* font = FirstFont(inLink);
    VString name = font != nullptr ? font->GetFontName() : VString();
    if (font == nullptr) {
        VRefPtr<VFont> standard = AdoptRef(VFontMgr::RetainStdFont(2));
        name = standard ? standard->GetName() : VFontMgr::GetStdFontName();
    } else if (name.IsEmpty()) {
        name = VFontMgr::GetStdFontName();
    }
    returnString(inLink, name);
}

void do_GetFontSize(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    if (auto* grid = dynamic_cast<VFormListBox*>(First(target))) {
        // A negative size from the list box is reported as 0.
        returnLong(inLink, std::max(0, grid->GetFontSize(target.fRef.Get())));
        return;
    }
    const VLayoutObjectFontSpec* font = FirstFont(inLink);
    returnLong(inLink, font != nullptr ? font->GetSize() : 0);
}

void do_GetFontStyle(runtime8zLink* inLink)
{
    const Target target = ReadTarget(inLink);
    if (auto* grid = dynamic_cast<VFormListBox*>(First(target))) {
        returnLong(inLink, grid->GetFontStyle(target.fRef.Get()));
        return;
    }
    const VLayoutObjectFontSpec* font = FirstFont(inLink);
    returnLong(inLink, font != nullptr ? font->GetFace() & 0xFF : 0);
}

// ---------------------------------------------------------------------------
// Style sheets

constexpr int16_t kErr_NoSuchStyleSheet = -10740;

// The form's own database is preferred; without a form the database comes from the calling link.
V8ZDatabase* DatabaseOf(runtime8zLink* inLink, VFormContext* inForm)
{
    return inForm != nullptr ? inForm->GetDatabase() : tableparams::Database(inLink);
}

// The id of the database's style sheet of that name, -1 when none.
int32_t FindStyleSheet(const VStyleSheetManager& inManager, const VString& inName)
{
    // Null entries are skipped, and if two sheets share a name the first in the manager's order
    // wins.
    for (const auto& [id, sheet] : inManager.GetStyleSheets())
        if (sheet && sheet->GetName().EqualToStringRaw(inName))
            return id;
    return -1;
}

// Joins the name search and the lookup by id; a null manager and an unknown name both give null.
const VStyleSheet* FindStyleSheetByName(const VStyleSheetManager* inManager, const VString& inName)
{
    const int32_t id = inManager != nullptr ? FindStyleSheet(*inManager, inName) : -1;
    return id >= 0 ? inManager->GetStyleSheetById(id) : nullptr;
}

// An automatic name selects the automatic type, another name must be found in the database, and an
// empty name leaves id at -1 with no automatic type, which takes the sheet off.
void do_ObjectSetStyleSheet(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VString name;
    if (!GetStringParam(inLink, target.fNext, name))
        return;
    const EAutoStyleSheetType automatic = GetAutoStyleSheetFromName(name);
    VRefPtr<VStyleSheetManager> manager = AdoptRef(VStyleSheetManager::RetainManager(DatabaseOf(inLink, target.fForm)));
    int32_t id = -1;
    if (automatic == kAutoStyleSheet_None && !name.IsEmpty() && manager) {
        id = FindStyleSheet(*manager, name);
        // The unknown name is reported before the loop, so no object has changed by then.
        if (id < 0) {
            SyntaxError(inLink->fBlock, kErr_NoSuchStyleSheet);
            return;
        }
    }
    ForEach(target, [&](VFormObject_runtime& o) {
        // A list box sets the sheet of what the reference designates in it.
        if (auto* grid = dynamic_cast<VFormListBox*>(&o)) {
            // The list box receives both values at once; id is -1 whenever an automatic type is
            // chosen.
            grid->SetStyleSheet(id, int32_t(automatic), target.fRef.Get());
            return;
        }
        VLayoutObjectFontSpec* font = GetObjectFontSpec(o);
        if (font == nullptr)
            return;
        // The automatic type is written in each case, because the getter looks at it first and a
        // leftover one would hide a sheet chosen by id. The stored id is only replaced when no
        // automatic type is set.
        font->SetAutomatic(automatic);
        if (automatic == kAutoStyleSheet_None)
            font->SetStyleSheetID(id);
        // The font the sheet stands for is the one drawn.
        font->ApplyStyleSheet(o.GetRecord(), manager.Get(), true);
        o.RequestInval();
    });
}

void do_ObjectGetStyleSheet(runtime8zLink* inLink)
{
    Target target = ReadTarget(inLink);
    VFormObject_runtime* object = First(target);
    const VLayoutObjectFontSpec* font = object != nullptr ? GetObjectFontSpec(*object) : nullptr;
    VString name;
    int32_t sheetID = -1, automatic = 0;
    // A list box that reports no sheet for the designated part is not the end: the object's own
    // font spec is then tried like that of other objects. With neither, the name returned is
    // empty.
    if (auto* grid = dynamic_cast<const VFormListBox*>(object);
        grid != nullptr && grid->GetStyleSheet(sheetID, automatic, target.fRef.Get())) {
        VRefPtr<VStyleSheetManager> manager =
            AdoptRef(VStyleSheetManager::RetainManager(DatabaseOf(inLink, target.fForm)));
        const VStyleSheet* sheet = automatic == 0 && manager ? manager->GetStyleSheetById(sheetID) : nullptr;
        if (automatic != 0)
            name = GetAutoStyleSheetName(EAutoStyleSheetType(automatic));
        else if (sheet != nullptr)
            name = sheet->GetName();
    } else if (font != nullptr && font->GetAutomatic() == kAutoStyleSheet_None) {
        VRefPtr<VStyleSheetManager> manager =
            AdoptRef(VStyleSheetManager::RetainManager(DatabaseOf(inLink, target.fForm)));
        const VStyleSheet* sheet = manager ? manager->GetStyleSheetById(font->GetStyleSheetID()) : nullptr;
        if (sheet != nullptr)
            name = sheet->GetName();
    } else if (font != nullptr) {
        name = GetAutoStyleSheetName(font->GetAutomatic());
    }
    returnString(inLink, name);
}

// Get style sheet list(names): "__automatic__", then the database's sheets.
void do_GetStyleSheetList(runtime8zLink* inLink)
{
    VDataSource_array_link array(inLink, 1, false);
    // Resizing to 0 as a text array drops the old elements before the names are appended; if the
    // parameter cannot be resized, nothing is added.
    if (!array.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
        return;
    (void)array.AddString(GetAutoStyleSheetName(kAutoStyleSheet_Normal));
    VRefPtr<VStyleSheetManager> manager =
        AdoptRef(VStyleSheetManager::RetainManager(DatabaseOf(inLink, GetCommandFormContext(inLink))));
    // Without a manager the list still holds the automatic name. A failed addition ends the loop,
    // and what was added before it is still flushed.
    if (manager)
        for (const auto& [id, sheet] : manager->GetStyleSheets())
            if (sheet && array.AddString(sheet->GetName()) != 0)
                break;
    (void)array.Flush();
}

// Get style sheet info(name; font; size; style): OK 1 when found.
void do_GetStyleInfo(runtime8zLink* inLink)
{
    // When the name cannot be read, OK keeps its value. When it is read but not found, OK becomes
    // 0 and the three output parameters are untouched.
    VString name;
    if (!GetStringParam(inLink, 1, name))
        return;
    const EAutoStyleSheetType automatic = GetAutoStyleSheetFromName(name);
    bool found = false;
    // Automatic names are settled first and need no database, so a database sheet with the same
    // name is not reached.
    if (automatic != kAutoStyleSheet_None) {
        const VAutomaticFont& font = GetAutomaticFont(automatic);
        SetStringParam(inLink, 2, VString(font.family));
        SetLongParam(inLink, 3, font.size);
        SetLongParam(inLink, 4, font.face);
        found = true;
    } else if (!name.IsEmpty()) {
        VRefPtr<VStyleSheetManager> manager =
            AdoptRef(VStyleSheetManager::RetainManager(DatabaseOf(inLink, GetCommandFormContext(inLink))));
        if (const VStyleSheet* sheet = FindStyleSheetByName(manager.Get(), name)) {
            VString fontName;
            sheet->GetFontNameForThisPlatform(&fontName);
            SetStringParam(inLink, 2, fontName);
            SetLongParam(inLink, 3, sheet->GetSizeForThisPlatform());
            SetLongParam(inLink, 4, sheet->GetFaceForThisPlatform());
            found = true;
        }
    }
    valuecmds::SetOK(inLink, found);
}

// ---------------------------------------------------------------------------
// Justification

// Language values 1 automatic, 2 left, 3 centre, 4 right, 5 justified
// (styled-document areas only) and the object model's codes.
constexpr std::pair<int32_t, int32_t> kJustifications[] = {
    {1, VLayoutObjectFontSpec::kJust_Default}, {2, VLayoutObjectFontSpec::kJust_Left},
    {3, VLayoutObjectFontSpec::kJust_Center},  {4, VLayoutObjectFontSpec::kJust_Right},
    {5, VLayoutObjectFontSpec::kJust_Justify},
};
constexpr int32_t kUserType_StyledArea = 41;

// Horizontal (706) or vertical (1187) alignment; 5 only horizontally, for
// styled-document areas.
void SetJustificationOf(runtime8zLink* inLink, bool inVertical)
{
    Target target = ReadTarget(inLink);
    const int32_t value = GetLongParam(inLink, target.fNext);
    // Translates the language value into the object model's code once for all matches; a value
    // outside the table ends the command with nothing changed.
    const auto* found = std::find_if(std::begin(kJustifications), std::end(kJustifications),
                                     [&](const auto& j) { return j.first == value; });
    if (found == std::end(kJustifications) || (inVertical && value == 5))
        return;
    ForEach(target, [&](VFormObject_runtime& o) {
        if (auto* grid = dynamic_cast<VFormListBox*>(&o)) {
            // List boxes do not take value 5 and keep their alignment, while the loop goes on with
            // the other matches.
            if (value == 5)
                return;
            if (inVertical)
                grid->SetVJustification(found->second, target.fRef.Get());
            else
                grid->SetJustification(found->second, target.fRef.Get());
            return;
        }
        VLayoutObjectFontSpec* font = GetObjectFontSpec(o);
        // Value 5 is checked for each object, so one call on a name pattern can justify the styled
        // areas and pass over the rest.
        if (font == nullptr || (value == 5 && UserTypeOf(o) != kUserType_StyledArea))
            return;
        if (inVertical)
            font->SetVJustification(found->second);
        else
            font->SetJustification(found->second);
        o.RequestInval();
    });
}

// The handler table takes functions with the link as their sole argument, so these wrappers fix
// the direction.
void do_SetJustification(runtime8zLink* inLink) { SetJustificationOf(inLink, false); }
void do_SetVJustification(runtime8zLink* inLink) { SetJustificationOf(inLink, true); }

// The last match with a known code wins; OK is 1 when none was found.
void GetJustificationOf(runtime8zLink* inLink, bool inVertical)
{
    // Visits all the matches, unlike the font getters, which stop at the first.
    Target target = ReadTarget(inLink);
    int32_t result = 0;
    ForEach(target, [&](VFormObject_runtime& o) {
        const auto* grid = dynamic_cast<VFormListBox*>(&o);
        const VLayoutObjectFontSpec* font = grid == nullptr ? GetObjectFontSpec(o) : nullptr;
        if (grid == nullptr && font == nullptr)
            return;
        int32_t own = 0;
        if (grid != nullptr)
            own = inVertical ? grid->GetVJustification(target.fRef.Get()) : grid->GetJustification(target.fRef.Get());
        else
            own = inVertical ? font->GetVJustification() : font->GetJustification();
        // Looks the code up in reverse. A code missing from the table leaves result alone: matches
        // that are left, unknown and right in that order give 4.
        for (const auto& [language, code] : kJustifications)
            if (code == own)
                result = language;
    });
    valuecmds::SetOK(inLink, result == 0);
    returnLong(inLink, result);
}

void do_GetObjHJust(runtime8zLink* inLink) { GetJustificationOf(inLink, false); }
void do_GetObjVJust(runtime8zLink* inLink) { GetJustificationOf(inLink, true); }

// ---------------------------------------------------------------------------
// Breaking texts into lines

constexpr int16_t kErr_ArrayExpected = 54;

// Where each laid out line starts in the text: the lines follow each other
// in the text, the line breaks between them left out.
std::vector<std::pair<VIndex, VIndex>> LineRanges(const VString& inText, const std::vector<VString>& inLines)
{
    // Holds one range per line in the same order, so the caller can pair them by index. For "ab
    // cd", CR LF, "ef" laid out as "ab ", "cd" and "ef", the ranges are 0 to 3, 3 to 5 and 7 to 9.
    std::vector<std::pair<VIndex, VIndex>> ranges;
    const std::u16string_view text(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()));
    size_t pos = 0;
    for (const VString& line : inLines) {
        const std::u16string_view wanted(reinterpret_cast<const char16_t*>(line.GetCPointer()),
                                         size_t(line.GetLength()));
        // Usually the line starts right at pos. The forward search covers characters the layout
        // left out, such as a space dropped at a break: after "ab" in "ab cd", pos is 2 and "cd"
        // is found at 3. A line found nowhere is taken to start at pos.
        size_t start = text.compare(pos, wanted.size(), wanted) == 0 ? pos : text.find(wanted, pos);
        if (start == std::u16string_view::npos)
            start = pos;
        const size_t end = std::min(text.size(), start + wanted.size());
        ranges.emplace_back(VIndex(start), VIndex(end));
        // pos never passes the end of the text, which compare and find rely on, and never moves
        // back, so ranges do not overlap.
        pos = end;
        // The line break that ended the line (CR LF counts as one).
        if (pos < text.size() && (text[pos] == u'\r' || text[pos] == u'\n')) {
            // Just one break is skipped per line, so a blank line keeps its own empty range: "a",
            // LF, LF, "b" gives 0 to 1, 2 to 2 and 3 to 4.
            const bool crlf = text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n';
            pos += crlf ? 2 : 1;
        }
    }
    return ranges;
}

// Justify text(text; lines; width {; font {; size {; style}}} {; *}): the
// lines that the text breaks into at that width (0: no limit) in that font
// at 72 dots per inch; OK 1 when every line was stored. A star after the
// width, the font or the size ends the list: the text is then styled text
// (span text, or RTF), laid out with its own styles inside the given font,
// and each line is stored as span text.
void do_JustifyText(runtime8zLink* inLink)
{
    VString text;
    if (!GetStringParam(inLink, 1, text)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (!IsArrayKind(GetParamKind(inLink, 2))) {
        SyntaxError(inLink->fBlock, kErr_ArrayExpected);
        valuecmds::SetOK(inLink, false);
        return;
    }
    int star = 0;
    // The first star found wins, and last then excludes it and what follows. With a star in fifth
    // place last is 4: the font name is read, while size and style keep their defaults.
    for (int n = 4; n <= std::min(inLink->fParameterCount, 6) && star == 0; ++n)
        if (IsStarParam(inLink, n))
            star = n;
    const int last = star != 0 ? star - 1 : inLink->fParameterCount;
    const double width = std::max(0.0, GetRealParam(inLink, 3));
    // The standard font supplies the name and size for whatever the call leaves out.
    VRefPtr<VFont> standard = AdoptRef(VFontMgr::RetainStdFont(12));
    VString fontName = standard ? standard->GetName() : VFontMgr::GetStdFontName();
    double size = standard ? standard->GetPixelSize() : 12;
    int32_t style = 0;
    if (last >= 4 && !GetStringParam(inLink, 4, fontName)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (last >= 5)
        size = GetRealParam(inLink, 5);
    if (last >= 6)
        style = GetLongParam(inLink, 6);
    // This font spec belongs to no object; it only converts the language's style bits into a
    // VFontFace.
    VLayoutObjectFontSpec face;
    face.SetFace(int16_t(style & 0xFF));
    const VFontFace fontFace(face.GetVFontFace());
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(fontName, fontFace, size, 72));
    VTextLayout layout(text, font.Get());
    VStyledText styled;
    if (star != 0) {
        if (!VDocHTMLParserSerializer::ParseText(text, styled)) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        // The command's font holds for the whole text, under its own styles.
        VTextStyle outer;
        // fSet names the properties that outer really defines; the values filled in below count
        // through these flags.
        outer.fSet =
            VTextStyle::kFont | VTextStyle::kSize | VTextStyle::kBold | VTextStyle::kItalic | VTextStyle::kUnderline;
        outer.fFont = fontName;
        outer.fSize = size;
        outer.fBold = (fontFace & kFontFaceBold) != 0;
        outer.fItalic = (fontFace & kFontFaceItalic) != 0;
        outer.fUnderline = (fontFace & kFontFaceUnderline) != 0;
        // The text's own base style is laid over the command's font, so what the text sets itself
        // wins. The merged style must be in place before the styled text is applied to the layout.
        outer.Overlay(styled.GetBaseStyle());
        styled.SetBaseStyle(outer);
        ApplyStyledTextToLayout(layout, styled, font.Get());
    }
    layout.SetMaxWidth(width, true);
    std::vector<VString> lines = layout.GetLineTexts();
    // A layout without lines still yields one empty line, so the array gets one element rather
    // than none.
    if (lines.empty())
        lines.emplace_back();
    if (star != 0) {
        // The ranges are sought in the parsed text and not in the parameter, whose markup would
        // shift the positions. Slicing by range gives each line back the styles it has there.
        const std::vector<std::pair<VIndex, VIndex>> ranges = LineRanges(styled.GetText(), lines);
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = styled.Slice(ranges[i].first, ranges[i].second).ToSpan();
    }
    // The array is touched only now, so a failure in reading or parsing above leaves its old
    // contents in place.
    VDataSource_array_link array(inLink, 2, false);
    if (!array.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    bool stored = true;
    for (const VString& line : lines)
        if (array.AddString(line) != 0) {
            stored = false;
            break;
        }
    // Flush stands on the left so that it runs even after a failed addition; OK is 1 only if the
    // additions and the flush all succeeded.
    stored = array.Flush() == 0 && stored;
    valuecmds::SetOK(inLink, stored);
}

}   // namespace

// Registers the handlers by command number. The horizontal and vertical alignment commands have
// separate entries but end in the same two shared functions.
void InstallFormStyleCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SetFont, &do_SetFont},
        {kCmd_SetObjectFontSize, &do_SetFontSize},
        {kCmd_SetObjectFontStyle, &do_SetFontStyle},
        {kCmd_SetLegacyColors, &do_SetLegacyColor},
        {kCmd_SetObjectColors, &do_SetRGBColors},
        {kCmd_SetHorizontalAlignment, &do_SetJustification},
        {kCmd_GetObjectHJust, &do_GetObjHJust},
        {kCmd_GetFont, &do_GetFont},
        {kCmd_GetFontSize, &do_GetFontSize},
        {kCmd_GetFontStyle, &do_GetFontStyle},
        {kCmd_GetRgbColors, &do_GetRGBColors},
        {kCmd_JustifyText, &do_JustifyText},
        {kCmd_GetStyleSheetList, &do_GetStyleSheetList},
        {kCmd_GetStyleInfo, &do_GetStyleInfo},
        {kCmd_ObjectSetStyleSheet, &do_ObjectSetStyleSheet},
        {kCmd_ObjectGetStyleSheet, &do_ObjectGetStyleSheet},
        {kCmd_SetVerticalAlignment, &do_SetVJustification},
        {kCmd_GetObjectVariableJust, &do_GetObjVJust},
    };
    AddCommandHandlers(kHandlers);
}

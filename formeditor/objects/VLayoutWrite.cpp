// The styled-document area of binary forms: its chunks, settings bag,
// property list rows, templates, preview and run-time record.
#include "formeditor/objects/VLayoutWrite.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/widgets/detail/VJsonWidgetWrite.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/drawing/VI_Manager.h"
#include "project/V8ZProductFolders.h"
#include "platform/core/VFilePath.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VStyledText.h"
#include "forms/records/VDragDropSettings.h"
#include "forms/records/VFormRecords.h"
#include "listbox/VGridColumn.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/IFFChunks.h"
#include "platform/xml/VXMLReader.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokenizer/VTokensToText.h"
#include "values/tokens/TokenFormat.h"
#include "values/EntryAttributes8Z.h"

namespace {

using LwriKey = ovak::VValueBag::StKey;

// The zoom of each choice of property 603.
constexpr int32_t kLwri_Zooms[10] = {25, 50, 75, 100, 125, 150, 175, 200, 300, 400};

// Keys with a default are left out while they hold it.
void lwri_Bool(ovak::VValueBag& ioBag, const char* inKey, bool inValue, bool inDefault)
{
    // The default given here has to equal the one LoadFromBag passes for the same key, because a
    // key left out is read back as that default. The result of the set is dropped, so a failure
    // here does not reach SaveToBag's return value.
    if (inValue != inDefault)
        (void)ioBag.SetBool(LwriKey(inKey), inValue);
}

// Same rule for numbers. A new area's appearance of 6 is written because the default passed for it
// is 0, while its scroll bars of 2 are left out because their default is 2.
void lwri_Long(ovak::VValueBag& ioBag, const char* inKey, int32_t inValue, int32_t inDefault)
{
    if (inValue != inDefault)
        (void)ioBag.SetLong(LwriKey(inKey), inValue);
}

// A variable name in its numbered form (commands and tables by number, so
// that it reads the same in every language) or back in its plain form; a
// name that does not tokenize stays as typed. A name is no expression of a
// document: the formula command filter does not apply to it.
ovak::VString lwri_VariableForm(const ovak::VString& inName, bool inNumbered)
{
    // An area without a variable has nothing to tokenize, so the empty name goes back unchanged.
    if (inName.IsEmpty())
        return inName;
    ovak::VLegacyLanguage* language = &ovak::VLegacyLanguage::sInstance;
    // The name is parsed with the application database's object syntax, then written back as text
    // from the formula the parser builds. The flag inNumbered alone decides which of the two forms
    // comes out.
    CParser parser(true, VTokenizer_GetApplicationDatabase(), false, language, CParser::kObjectSyntaxFromDatabase);
    if (parser.Parse(nullptr, inName, false, nullptr) != CParser::kParseOK)
        return inName;
    const CTokenArray& tokens = parser.GetTokenArray();
    // A parse that reports success can still hold error tokens. One of them is enough to keep the
    // name as typed, so that text the tokenizer did not understand is not rewritten.
    for (int i = 0; i < tokens.GetCount(); ++i)
        if (tokens.Get(i) != nullptr && tokens.Get(i)->fToken.kind == errchar)
            return inName;
    calcrec** formula = parser.CreateFormula();
    if (formula == nullptr)
        return inName;
    ovak::VString text;
    // The text is taken out before the formula is disposed, since the conversion reads from it.
    CTokens2Text(formula, nullptr, false, inNumbered, false, language).GetText(text);
    DisposeFormula(formula);
    text.TrimeSpaces();
    // If nothing but spaces came out of the conversion, the typed name is kept, so a name that was
    // not empty does not become empty here.
    return text.IsEmpty() ? inName : text;
}

// The value starts as the default and the result of the read is ignored, so the default stands
// unless the bag overwrites it. Callers cannot tell an absent key from one that holds the default.
bool lwri_GetBool(const ovak::VValueBag& inBag, const char* inKey, bool inDefault)
{
    bool value = inDefault;
    (void)inBag.GetBool(LwriKey(inKey), value);
    return value;
}

int32_t lwri_GetLong(const ovak::VValueBag& inBag, const char* inKey, int32_t inDefault)
{
    int32_t value = inDefault;
    (void)inBag.GetLong(LwriKey(inKey), value);
    return value;
}

// A child bag added under its element name; false when memory ran out.
bool lwri_Add(ovak::VValueBag& ioBag, const char* inElement, ovak::VValueBag* inChild)
{
    ovak::VRefPtr<ovak::VValueBag> child(inChild, false);
    // The callers in SaveToBag put this call to the left of "&& ok", so a child already allocated
    // still passes through here when an earlier step failed.
    return ioBag.AddElement(LwriKey(inElement), inChild);
}

// Turns a plain on or off into the stored setting, 1 or 0. The result is not negative, so a
// setting that has gone through here counts as chosen.
int8_t lwri_Show(bool inOn) { return inOn ? 1 : 0; }

// A negative setting means no choice was made and gives the default: -1 with a default of true is
// shown, 0 with the same default is hidden.
bool lwri_Shown(int8_t inValue, bool inDefault) { return inValue < 0 ? inDefault : inValue != 0; }

}   // namespace

VLayoutWrite::VLayoutWrite()
{
    SetEnterable(true);
    // The value 2 is the automatic scroll bar. It is also what the settings bag assumes when the
    // key is absent.
    fVerticalScrollBar = fHorizontalScrollBar = 2;
    fContextMenu = 1;
    fShowSelection = 1;
    fHideFocusRing = true;
    fAppearance = 6;
    fPrintFrameFixed = 1;
    fSpellCheck = 1;
    fDraggable = fDroppable = true;
    fAutoDrag = fAutoDrop = 1;
}

// Control reaches this each time a page opens; the test on the frame control keeps the view from
// being made a second time. The view exists before the base class handles the opening.
void VLayoutWrite::DoPageOpened(short inPage)
{
    // The view is made as the area first shows in an editor (in the
    // editor's task): areas read only to be converted or compiled make none.
    if (GetFrameControl() == nullptr)
        MakeView();
    VLayoutFrame::DoPageOpened(inPage);
}

void VLayoutWrite::MakeView()
{
    // The view starts with an empty rectangle because the area's place on screen is not known yet;
    // DrawObject gives it its bounds at each paint.
    std::unique_ptr<ovak::VJsonWriteView> view = ovak::VJsonWidgetWrite::NewView(ovak::VRect{0, 0, 0, 0});
    // The plain pointer is taken before ownership moves to the frame. fView only borrows the view,
    // so it must not be deleted through this pointer, and it has to be reset if the frame's
    // control is ever replaced.
    fView = view.get();
    SetFrameControl(std::move(view));
}

VLayoutWrite::VLayoutWrite(const VLayoutWrite& inOther) : VLayoutWrite()
{
    // The copy is the source's settings bag read back, with its method.
    ovak::VValueBag bag;
    // If the bag could not be filled, the copy stays with the settings of a new area and still
    // receives the method, variable name, resizing and layer below.
    if (inOther.SaveToBag(bag))
        LoadFromBag(bag);
    fNumProc = inOther.fNumProc;
    // The bag carries the variable in numbered form and LoadFromBag skips an empty one; setting it
    // directly gives the copy exactly the source's text.
    SetVariableName(inOther.GetVarName(), 10);
    // What the bag does not carry: every resizing bit and the layer.
    fResizing = inOther.fResizing;
    fLayer = inOther.fLayer;
}

// The enterable state lives in the entry attributes of fDescriptions, which are allocated the
// first time an area has to be made non-enterable. Turning it on where there are no attributes
// needs no memory.
void VLayoutWrite::SetEnterable(bool inOn)
{
    saisieatt** attributes = fDescriptions.GetAttributes();
    if (attributes == nullptr || *attributes == nullptr) {
        // An area without entry attributes is enterable.
        if (inOn)
            return;
        attributes = newsatt();
        // When memory runs out nothing is stored, and the area goes on counting as enterable.
        if (attributes == nullptr)
            return;
        fDescriptions.SetAttributes(attributes);
    }
    (**attributes).enterable = inOn ? 1 : 0;
}

// ---- Stored form

int32_t VLayoutWrite::ReadObject(CustomClientFrame*, _GroupContext* ioContext) { return ReadFrameHead(ioContext); }

// The settings change only through this callback, so if the reader hands over no bag the area
// keeps what it had.
int32_t VLayoutWrite::ReadSettings(_GroupContext* ioContext)
{
    return VIFFReadSettingsBag(ioContext, [this](const ovak::VValueBag& inBag) { LoadFromBag(inBag); });
}

int32_t VLayoutWrite::WriteObject(_GroupContext* ioContext)
{
    // The bag is built before the first chunk is written, so running out of memory here leaves the
    // output untouched.
    ovak::VValueBag bag;
    if (!SaveToBag(bag))
        return -36;   // memory
    int32_t err = WriteFrameHead(ioContext, IFF_MakeID("WRIT"));
    // The "WRIT" chunk has to be closed before "WRIP" begins, as the two stand side by side. Each
    // step runs only if the one before succeeded, which makes the returned code that of the first
    // failure.
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    if (err == kIFFOkay)
        err = ovak::binaryform::WriteDescriptionBag(ioContext, IFF_MakeID("WRIP"), bag);
    return err;
}

// ---- The settings bag

bool VLayoutWrite::SaveToBag(ovak::VValueBag& ioBag) const
{
    // The variable ok remembers a failure while the later groups are still added. A failed
    // allocation returns at once and leaves the bag partly filled, so a caller has to discard the
    // bag on false, as both callers in this class do.
    bool ok = ioBag.SetString(LwriKey("object_name"), fName);
    ok = ok && ioBag.SetString(LwriKey("varname"), lwri_VariableForm(GetVarName(), true));

    auto* dimension = new (std::nothrow) ovak::VValueBag();
    if (dimension == nullptr)
        return false;
    // The bounds have no default and are written in full, even when they are zero.
    ok = ok && dimension->SetLong(LwriKey("left"), fBounds.left) && dimension->SetLong(LwriKey("top"), fBounds.top) &&
         dimension->SetLong(LwriKey("right"), fBounds.right) && dimension->SetLong(LwriKey("bottom"), fBounds.bottom);
    ok = lwri_Add(ioBag, "dimension", dimension) && ok;

    auto* resizing = new (std::nothrow) ovak::VValueBag();
    if (resizing == nullptr)
        return false;
    // Only bits 2 and 8 of fResizing go into the bag, as 1 or 0. With fResizing at 11 (8 + 2 + 1)
    // both keys are written as 1 and bit 1 is not stored, which is why the copy constructor copies
    // the whole byte afterwards.
    lwri_Long(*resizing, "horizontal", (fResizing & 2) != 0 ? 1 : 0, 0);
    lwri_Long(*resizing, "vertical", (fResizing & 8) != 0 ? 1 : 0, 0);
    lwri_Long(*resizing, "scrollH", fHorizontalScrollBar, 2);
    lwri_Long(*resizing, "scrollV", fVerticalScrollBar, 2);
    ok = lwri_Add(ioBag, "resizing", resizing) && ok;

    auto* dnd = new (std::nothrow) ovak::VValueBag();
    if (dnd == nullptr)
        return false;
    lwri_Bool(*dnd, "draggable", fDraggable, true);
    lwri_Bool(*dnd, "droppable", fDroppable, true);
    // Automatic drag and drop are bytes in the area but plain booleans in the bag, so any value
    // other than 0 comes back as 1.
    lwri_Bool(*dnd, "autodrag", fAutoDrag != 0, true);
    lwri_Bool(*dnd, "autodrop", fAutoDrop != 0, true);
    ok = lwri_Add(ioBag, "drag_and_drop", dnd) && ok;

    auto* language = new (std::nothrow) ovak::VValueBag();
    if (language == nullptr)
        return false;
    // The method number is left out at 0, and an absent number is read back as 0.
    lwri_Long(*language, "script", fNumProc, 0);
    ovak::VBitField<64> events;
    // The 64 event flags are split into two 32-bit words, the low half first: flag 33 lands in
    // word 1 as its bit 1. LoadFromBag joins them in the same order and Convert2Obj splits them
    // the same way.
    events.SetWord(0, uint32_t(fScriptFlags));
    events.SetWord(1, uint32_t(fScriptFlags >> 32));
    ovak::VString flags;
    ScriptFlagsToVString(events, flags);
    ok = ok && language->SetString(LwriKey("script_flags"), flags);
    ok = lwri_Add(ioBag, "language", language) && ok;

    auto* entry = new (std::nothrow) ovak::VValueBag();
    if (entry == nullptr)
        return false;
    // Any value other than 0 counts as enterable, including the negative one that Convert2Obj also
    // treats as enterable.
    lwri_Bool(*entry, "enterable", GetEnterableByte() != 0, true);
    lwri_Bool(*entry, "tabable", fFlag248, true);
    lwri_Bool(*entry, "focusable", fFocusable, true);
    lwri_Bool(*entry, "hide_focus_ring", fHideFocusRing, false);
    lwri_Bool(*entry, "contextualmenu", fContextMenu != 0, true);
    lwri_Bool(*entry, "showselection", fShowSelection != 0, true);
    lwri_Bool(*entry, "sansfaute", fSpellCheck != 0, true);
    lwri_Bool(*entry, "automaticurl", fAutomaticURL, true);
    ok = lwri_Add(ioBag, "enterability", entry) && ok;

    auto* properties = new (std::nothrow) ovak::VValueBag();
    if (properties == nullptr)
        return false;
    lwri_Long(*properties, "visibility_mode", fListRowVisibility, 0);
    // The bag stores the positive sense, so the value is turned round here and again in
    // LoadFromBag.
    lwri_Bool(*properties, "visible", !fInvisible, true);
    lwri_Long(*properties, "look", fLook, 0);
    lwri_Long(*properties, "appearance", fAppearance, 0);
    // The dialect is written whatever its value, because reading has no fixed default for it and
    // falls back to what the area already holds.
    ok = ok && properties->SetLong(LwriKey("dialect"), fDialect);
    lwri_Bool(*properties, "fixed", fPrintFrameFixed != 0, true);
    const VWriteDocumentStyle& d = fDocument;
    // Resolution, page mode and ruler status are written each time: LoadFromBag falls back to 0, 2
    // and 0 for them, which are not the values of a new area. Leaving one out when it equals a new
    // area's value would change it on reading.
    ok = ok && properties->SetLong(LwriKey("dpi"), d.dpi);
    lwri_Long(*properties, "zoom", d.zoom, 100);
    ok = ok && properties->SetLong(LwriKey("layout_mode"), d.layoutPageMode);
    // A setting without a choice is resolved to its default first and then left out, so the bag
    // does not tell "no choice" from "chosen as the default".
    lwri_Bool(*properties, "show_html_wysiwyg", lwri_Shown(d.showHTMLWysiwyg, false), false);
    lwri_Bool(*properties, "show_hidden_chars", lwri_Shown(d.showHiddenChars, false), false);
    lwri_Bool(*properties, "show_page_frames", lwri_Shown(d.showPageFrames, false), false);
    lwri_Bool(*properties, "show_headers", lwri_Shown(d.showHeaders, true), true);
    lwri_Bool(*properties, "show_footers", lwri_Shown(d.showFooters, true), true);
    lwri_Bool(*properties, "show_background", lwri_Shown(d.showBackground, true), true);
    lwri_Bool(*properties, "show_refs", lwri_Shown(d.showReferences, false), false);
    ok = ok && properties->SetLong(LwriKey("ruler_status"), d.rulerStatus);
    ok = lwri_Add(ioBag, "object_properties", properties) && ok;
    return ok;
}

void VLayoutWrite::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VString name;
    // An empty variable name in the bag does not clear the area's variable, whereas an object name
    // that is present replaces the old one even when empty.
    if (inBag.GetString(LwriKey("varname"), name) && !name.IsEmpty())
        SetVariableName(lwri_VariableForm(name, false), 10);
    if (inBag.GetString(LwriKey("object_name"), name))
        fName = name;
    if (const ovak::VValueBag* dimension = inBag.GetUniqueElement(LwriKey("dimension"))) {
        // Each side falls back to its present value, so a bag with only some of the four keys
        // moves only those sides.
        fBounds.top = int16_t(lwri_GetLong(*dimension, "top", fBounds.top));
        fBounds.left = int16_t(lwri_GetLong(*dimension, "left", fBounds.left));
        fBounds.bottom = int16_t(lwri_GetLong(*dimension, "bottom", fBounds.bottom));
        fBounds.right = int16_t(lwri_GetLong(*dimension, "right", fBounds.right));
    }
    if (const ovak::VValueBag* resizing = inBag.GetUniqueElement(LwriKey("resizing"))) {
        // The two stored bits are cleared first and the others kept. From 11 with "horizontal" at
        // 1 and "vertical" absent: 11 without 2 and 8 is 1, and adding 2 gives 3.
        uint8_t flags = uint8_t(fResizing & ~(2 | 8));
        if (lwri_GetLong(*resizing, "horizontal", 0) != 0)
            flags |= 2;
        if (lwri_GetLong(*resizing, "vertical", 0) != 0)
            flags |= 8;
        fResizing = flags;
        fHorizontalScrollBar = uint8_t(lwri_GetLong(*resizing, "scrollH", 2));
        fVerticalScrollBar = uint8_t(lwri_GetLong(*resizing, "scrollV", 2));
    }
    // Inside an element that is present, an absent key means its default, not the area's current
    // value. That is what makes leaving keys out in SaveToBag work when the bag is loaded over an
    // area with other settings.
    if (const ovak::VValueBag* entry = inBag.GetUniqueElement(LwriKey("enterability"))) {
        SetEnterable(lwri_GetBool(*entry, "enterable", true));
        fFocusable = lwri_GetBool(*entry, "focusable", true);
        fHideFocusRing = lwri_GetBool(*entry, "hide_focus_ring", false);
        fFlag248 = lwri_GetBool(*entry, "tabable", true);
        fContextMenu = lwri_GetBool(*entry, "contextualmenu", true) ? 1 : 0;
        fShowSelection = lwri_GetBool(*entry, "showselection", true) ? 1 : 0;
        fSpellCheck = lwri_GetBool(*entry, "sansfaute", true) ? 1 : 0;
        fAutomaticURL = lwri_GetBool(*entry, "automaticurl", true);
    }
    if (const ovak::VValueBag* dnd = inBag.GetUniqueElement(LwriKey("drag_and_drop"))) {
        fDraggable = lwri_GetBool(*dnd, "draggable", true);
        fDroppable = lwri_GetBool(*dnd, "droppable", true);
        fAutoDrag = lwri_GetBool(*dnd, "autodrag", true) ? 1 : 0;
        fAutoDrop = lwri_GetBool(*dnd, "autodrop", true) ? 1 : 0;
    }
    if (const ovak::VValueBag* language = inBag.GetUniqueElement(LwriKey("language"))) {
        fNumProc = lwri_GetLong(*language, "script", 0);
        ovak::VString flags;
        // Without the flags string the area keeps its present events, although the method number
        // above has already been replaced.
        if (language->GetString(LwriKey("script_flags"), flags)) {
            ovak::VBitField<64> events;
            VStringToScriptFlags(flags, events);
            fScriptFlags = uint64_t(events.GetWord(0)) | (uint64_t(events.GetWord(1)) << 32);
        }
    }
    // An area whose settings give no document settings shows the screen's
    // resolution, embedded, without rulers.
    VWriteDocumentStyle& d = fDocument;
    // The reset comes before the element is looked up and does not depend on it, so nothing of the
    // earlier document settings survives a load. The three values set here then serve as fallbacks
    // for the reads below.
    d = VWriteDocumentStyle();
    d.dpi = 0;
    d.layoutPageMode = 2;
    d.rulerStatus = 0;
    if (const ovak::VValueBag* properties = inBag.GetUniqueElement(LwriKey("object_properties"))) {
        fInvisible = !lwri_GetBool(*properties, "visible", true);
        fListRowVisibility = uint8_t(lwri_GetLong(*properties, "visibility_mode", 0));
        SetLook(int16_t(lwri_GetLong(*properties, "look", 0)));
        SetAppearance(int16_t(lwri_GetLong(*properties, "appearance", 0)));
        fPrintFrameFixed = lwri_GetBool(*properties, "fixed", true) ? 1 : 0;
        // The fallback is the area's present dialect, as the key has no default of its own.
        fDialect = lwri_GetLong(*properties, "dialect", fDialect);
        d.dpi = lwri_GetLong(*properties, "dpi", d.dpi);
        d.zoom = lwri_GetLong(*properties, "zoom", 100);
        d.layoutPageMode = uint8_t(lwri_GetLong(*properties, "layout_mode", d.layoutPageMode));
        // The view options leave here as 0 or 1, so a negative setting becomes an explicit choice
        // after a save and load, while what is shown stays the same.
        d.showHTMLWysiwyg = lwri_Show(lwri_GetBool(*properties, "show_html_wysiwyg", false));
        d.showHiddenChars = lwri_Show(lwri_GetBool(*properties, "show_hidden_chars", false));
        d.showPageFrames = lwri_Show(lwri_GetBool(*properties, "show_page_frames", false));
        d.showHeaders = lwri_Show(lwri_GetBool(*properties, "show_headers", true));
        d.showFooters = lwri_Show(lwri_GetBool(*properties, "show_footers", true));
        d.showBackground = lwri_Show(lwri_GetBool(*properties, "show_background", true));
        d.showReferences = lwri_Show(lwri_GetBool(*properties, "show_refs", false));
        d.rulerStatus = uint8_t(lwri_GetLong(*properties, "ruler_status", d.rulerStatus));
    }
}

// ---- Property list

int VLayoutWrite::CanHandleProperty(ObjectProperty inID) const
{
    // While the area is being drawn out, every row is refused before the base class is asked.
    if (fBeingCreated)
        return 0;
    const int base = EditableObject::CanHandleProperty(inID);
    // These are the rows this class answers for itself; they are offered whatever the base class
    // says about them.
    const bool own = inID == 537 || inID == 538 || (inID >= 602 && inID <= 612) || inID == 633;
    // Where the base class does not answer 1, its answer is passed on, except for the class's own
    // rows and for 255 and 260, which are offered all the same.
    if (base != 1)
        return own || inID == 255 || inID == 260 ? 1 : base;
    if (own)
        return 1;
    // From here the base class has answered 1, but that is not enough: a row is offered only if it
    // is listed below, and the rest end at 0. A row newly supported by the base class has to be
    // added here to appear.
    switch (inID) {
        case 180:
        case 181:
        case 201:
        case 220:
        case 221:
        case 241:
        case 245:
        case 255:
        case 260:
        case 270:
        case 272:
        case 283:
        case 515:
        case 517:
        case 523:
        case 558:
            return 1;
        default:
            break;
    }
    if ((inID >= 210 && inID <= 217) || (inID >= 355 && inID <= 415))
        return 1;
    const int enterable = GetEnterableByte();
    switch (inID) {
        // The focusable row is open only to an area that is not enterable; for the others it
        // answers -1.
        case 247:
            return enterable == 0 ? 1 : -1;
        case 250:
        case 534:
            return enterable > 0 ? 1 : -1;
        case 248:
        case 249:
        case 536:
            // These rows also stay open for a non-enterable area that has fFlag248 set, the
            // setting the bag calls "tabable". With enterable at 0 and the flag on, 248 gives 1
            // while 250 gives -1.
            return enterable > 0 || (enterable == 0 && fFlag248) ? 1 : -1;
        default:
            return 0;
    }
}

bool VLayoutWrite::GetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand) const
{
    // Past this point the command is used without another test, so the null check has to come
    // first.
    if (fBeingCreated || ioCommand == nullptr)
        return false;
    const VWriteDocumentStyle& d = fDocument;
    switch (inID) {
        case 241:
            ioCommand->SetString(GetVarName(), true);
            return true;
        case 247:
            ioCommand->SetLong(fFocusable ? 1 : 0, true);
            return true;
        case 602:
            // A resolution of 96 is choice 2 and 0 is choice 3. Any other value shows as choice 1,
            // so 150 would read as 72.
            ioCommand->SetLong(d.dpi == 96 ? 2 : d.dpi == 0 ? 3 : 1, true);
            return true;
        case 603: {
            // Choice 4 is the place of 100 in the table, so a zoom that matches no entry, such as
            // 110, is shown as 100. The stored zoom is not changed by this.
            int32_t choice = 4;
            for (int i = 0; i < 10; ++i)
                if (kLwri_Zooms[i] == d.zoom)
                    choice = i + 1;
            ioCommand->SetLong(choice, true);
            return true;
        }
        case 604:
            // The stored modes 0 to 2 become choices 1 to 3, and a larger value is shown as choice
            // 3.
            ioCommand->SetLong(d.layoutPageMode <= 2 ? d.layoutPageMode + 1 : 3, true);
            return true;
        case 605:
            // The defaults passed for these options are the same as in SaveToBag and must stay so,
            // or the list would show something other than what is stored.
            ioCommand->SetBool(lwri_Shown(d.showHTMLWysiwyg, false), true);
            return true;
        case 606:
            ioCommand->SetBool(lwri_Shown(d.showHiddenChars, false), true);
            return true;
        case 607:
            ioCommand->SetBool(lwri_Shown(d.showPageFrames, false), true);
            return true;
        case 608:
            ioCommand->SetBool(lwri_Shown(d.showHeaders, true), true);
            return true;
        case 609:
            ioCommand->SetBool(lwri_Shown(d.showFooters, true), true);
            return true;
        case 610:
            ioCommand->SetBool(lwri_Shown(d.showReferences, false), true);
            return true;
        case 611:
            ioCommand->SetBool(lwri_Shown(d.showBackground, true), true);
            return true;
        case 612:
            // Both rulers share one byte: bit 1 belongs to property 612 and bit 2 to property 633.
            ioCommand->SetBool((d.rulerStatus & 1) != 0, true);
            return true;
        case 633:
            ioCommand->SetBool((d.rulerStatus & 2) != 0, true);
            return true;
        default:
            return VLayoutFrame::GetProperty(inID, ioCommand);
    }
}

bool VLayoutWrite::SetProperty(ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                               bool& outRelayout)
{
    // A change made while the area is being drawn out is reported as handled and has no effect.
    if (fBeingCreated)
        return true;
    // A null command goes to the base class before anything below reads from it.
    if (ioCommand == nullptr)
        return VLayoutFrame::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    VWriteDocumentStyle& d = fDocument;
    // The settings are copied before the change so that the end of the method can tell whether the
    // choice altered anything.
    const VWriteDocumentStyle before = d;
    auto show = [&](int8_t& ioSetting) { ioSetting = lwri_Show(ioCommand->GetLong() != 0); };
    switch (inID) {
        case 247:
            fFocusable = ioCommand->GetLong() != 0;
            outRefreshList = true;
            // Focusable is no document setting: it returns here, asks for the list to be refreshed
            // and does not ask for a new layout.
            return true;
        case 602: {
            const int32_t choice = ioCommand->GetLong();
            // The reverse of GetProperty: 2 gives 96, 3 gives 0, and every other choice gives 72.
            d.dpi = choice == 2 ? 96 : choice == 3 ? 0 : 72;
            break;
        }
        case 603: {
            const int32_t choice = ioCommand->GetLong();
            // Choices count from 1 and the table from 0, so choice 8 reads entry 7, which is 200.
            // A choice outside 1 to 10 gives 100 instead of reading past the table.
            d.zoom = choice >= 1 && choice <= 10 ? kLwri_Zooms[choice - 1] : 100;
            break;
        }
        case 604: {
            const int32_t choice = ioCommand->GetLong();
            d.layoutPageMode = choice == 1 ? 0 : choice == 2 ? 1 : 2;
            break;
        }
        case 605:
            show(d.showHTMLWysiwyg);
            break;
        case 606:
            show(d.showHiddenChars);
            break;
        case 607:
            show(d.showPageFrames);
            break;
        case 608:
            show(d.showHeaders);
            break;
        case 609:
            show(d.showFooters);
            break;
        case 610:
            show(d.showReferences);
            break;
        case 611:
            show(d.showBackground);
            break;
        case 612:
        case 633: {
            const uint8_t bit = inID == 612 ? 1 : 2;
            // Only the bit of the property in hand changes. With both rulers on (3), turning 612
            // off leaves 2, so the other ruler stays.
            d.rulerStatus = uint8_t(ioCommand->GetLong() != 0 ? d.rulerStatus | bit : d.rulerStatus & ~bit);
            break;
        }
        default:
            return VLayoutFrame::SetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
    // The comparison names each field it looks at, so a setting added to the document style has to
    // be added here as well for its change to ask for a new layout.
    const auto same = [](const VWriteDocumentStyle& a, const VWriteDocumentStyle& b) {
        return a.dpi == b.dpi && a.zoom == b.zoom && a.layoutPageMode == b.layoutPageMode &&
               a.rulerStatus == b.rulerStatus && a.showHTMLWysiwyg == b.showHTMLWysiwyg &&
               a.showHiddenChars == b.showHiddenChars && a.showPageFrames == b.showPageFrames &&
               a.showHeaders == b.showHeaders && a.showFooters == b.showFooters &&
               a.showBackground == b.showBackground && a.showReferences == b.showReferences;
    };
    // The flag is raised but not cleared, so a request already made by the caller survives. Going
    // from a negative option to the explicit value of its default also counts as a change.
    if (!same(before, d))
        outRelayout = true;
    return true;
}

// ---- Templates

void VLayoutWrite::ApplyTemplate(const VLayoutWrite& inTemplate)
{
    // This goes through SetEnterable because the area may have no entry attributes yet. The other
    // entry fields, the scroll bars, the appearance and the drag settings stay those of the area.
    SetEnterable(inTemplate.GetEnterableByte() != 0);
    fDocument = inTemplate.fDocument;
    fInvisible = inTemplate.fInvisible;
    fListRowVisibility = inTemplate.fListRowVisibility;
    fFocusable = inTemplate.fFocusable;
    fAutomaticURL = inTemplate.fAutomaticURL;
}

// ---- Preview

ovak::VString VLayoutWrite::GetPreviewText(const ovak::VString& inResourcesFolder) const
{
    std::string text;
    const ovak::VString variable = GetVarName();
    if (variable.IsEmpty())
        ovak::VXMLWriter::AppendEscaped(ovak::VString(("\"" + fName.ToStdString() + "\"").c_str()), text, false);
    else
        ovak::VXMLWriter::AppendEscaped(variable, text, false);
    if (text.empty())
        text = " ";
    std::string icon = "Images/8ZDocarraIcon.png";
    if (!inResourcesFolder.IsEmpty()) {
        // A slash is added when the folder does not end with one, so "/res" and "/res/" give the
        // same address. The whole address is then escaped before it goes into the style sheet.
        std::string folder = inResourcesFolder.ToStdString();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        std::string url;
        ovak::VXMLWriter::AppendEscaped(ovak::VString(("file://" + folder + icon).c_str()), url, true);
        icon = url;
    }
    // The paddings of 4pt and 100pt repeat the constants DrawObject uses when it lays the text out
    // itself, so a change to one needs the same change to the other.
    std::string out = "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:z8=\"urn:ovak:styled-document\"><head>"
                      "<style type=\"text/css\">"
                      "body { -z8-version:1;background-color:#FFFFFF;min-width:200pt }"
                      "ul, ol { margin:0;padding:0 }"
                      "p,li { white-space:pre-wrap;margin:0pt;padding:0pt;font-family:'Times New Roman' }"
                      "p.Normal,li.Normal { white-space:pre-wrap }"
                      "p._p1,li._p1 { padding:4pt 4pt 4pt 100pt;min-height:100pt;background-image:url('";
    out += icon;
    out += "');background-repeat:no-repeat }</style></head><body><p class=\"Normal _p1\">";
    out += text;
    out += "</p></body></html>";
    return ovak::VString(out.c_str());
}

void VLayoutWrite::DrawObject(ovak::VGraphicContext& ioContext, const ILayoutEditor* inEditor, int inDH, int inDV) const
{
    const Rect r = VIFFScreenBounds(*this, inEditor, inDH, inDV);
    const ovak::VRect box{double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
    // An area without width or height draws nothing, not even its frame.
    if (box.width <= 0 || box.height <= 0)
        return;
    if (fView != nullptr && IsFrameShown()) {
        // The live view, in step with the area's settings and caption.
        ovak::VString caption = GetVarName();
        if (caption.IsEmpty()) {
            caption = ovak::VString("\"");
            caption += GetName();
            caption += ovak::VString("\"");
        }
        // The view keeps its own copy of nothing the area can rely on, so the caption, page mode,
        // rulers, resolution and zoom are handed over at every draw. A change in the property list
        // therefore shows at the next paint.
        fView->SetCaptionPage(GetPreviewText(), caption);
        fView->SetPageMode(uint32_t(fDocument.layoutPageMode));
        fView->SetRulerStatus(uint32_t(fDocument.rulerStatus));
        fView->SetFontDPI(uint32_t(fDocument.dpi));
        // The area stores the zoom as a percentage and the view takes a factor: 150 becomes 1.5.
        fView->SetZoom(double(fDocument.zoom) / 100);
        ioContext.SaveContext();
        ioContext.ClipRect(box);
        fView->SetBounds(box, false);
        fView->Paint(ioContext, box);
        (void)ioContext.RestoreContext();
        // The view goes back to the area's form coordinates; what it showed
        // is drawn.
        auto* self = const_cast<VLayoutWrite*>(this);
        self->UpdateFrameCoords(false);
        self->NoteFrameDrawn();
        // The frame comes after the context is restored, so the clip to the box no longer applies
        // and the frame lies over the content.
        VIFFDrawAppearanceFrame(ioContext, r, fAppearance, fDescriptions, 39);
        return;
    }

    // The preview paragraph's box: the icon at its top left, at its own
    // size, the text after a padding of 4pt and 100pt on the left.
    constexpr double kIconPadding = 100, kPadding = 4;
    ioContext.SaveContext();
    ioContext.ClipRect(box);
    ioContext.SetFillColor(ovak::VColor(255, 255, 255));
    ioContext.FillRect(box);
    ovak::VString resources;
    ovak::VFilePath folder;
    std::error_code error;
    // The folder is used only if it exists on disk. Otherwise resources stays empty and
    // GetPreviewText falls back to the relative icon path. Passing the error code keeps a failed
    // test from throwing.
    if (ovak::GetToolboxFolderPath(ovak::FourCC("RSRC"), folder) &&
        std::filesystem::is_directory(folder.GetPath().ToStdString(), error)) {
        resources = folder.GetPath();
        const ovak::VFilePath file(folder, ovak::VString("Images/8ZDocarraIcon.png"));
        std::ifstream in(file.GetPath().ToStdString(), std::ios::binary);
        // A file that could not be opened yields no bytes, and the icon is then skipped while the
        // text is still drawn.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ovak::VRefPtr<ovak::VPictureData> icon;
        if (!bytes.empty() &&
            ovak::VPictureData::Create(bytes.data(), bytes.size(), ovak::VString("png"), icon) == ovak::VE_OK && icon)
            icon->Draw(ioContext, ovak::VRect{box.x, box.y, double(icon->GetWidth()), double(icon->GetHeight())},
                       nullptr);
    }
    ovak::VRefPtr<ovak::VDocText> preview =
        ovak::AdoptRef(ovak::VDocHTMLParserSerializer::ParseDocument(GetPreviewText(resources)));
    // The text gets what is left beside the icon: a box 300 wide leaves 300 - 100 - 4 = 196. At
    // 104 or less there is no room and the text is skipped.
    const double textWidth = box.width - kIconPadding - kPadding;
    if (preview && textWidth > 0) {
        ovak::VRefPtr<ovak::VDocTextLayout> layout = ovak::AdoptRef(new ovak::VDocTextLayout(preview.Get()));
        // The fallback preview is laid out in embedded mode whatever page mode the document
        // settings hold.
        layout->SetLayoutPageMode(ovak::kLayoutPageMode_Embedded);
        layout->SetPageSize(textWidth, box.height);
        layout->SetPageMargins(0, 0, 0, 0);
        layout->DrawFlow(ioContext, ovak::VPoint{box.x + kIconPadding, box.y + kPadding});
    }
    (void)ioContext.RestoreContext();
    VIFFDrawAppearanceFrame(ioContext, r, fAppearance, fDescriptions, 39);
}

// ---- Run time

obj** VLayoutWrite::Convert2Obj() const
{
    auto* area = new (std::nothrow) writeobj();
    if (area == nullptr)
        return nullptr;
    initNewObjHandle(area);
    area->type = kObjType_StyledArea;
    obj** handle = MakeObjHandle(area);
    if (handle == nullptr)
        return nullptr;
    area->resizeFlags = fResizing;
    area->name = fName;
    area->bounds = fBounds;
    area->dataSource = GetVarName();
    area->methodID = fNumProc;
    area->events.SetWord(0, uint32_t(fScriptFlags));
    area->events.SetWord(1, uint32_t(fScriptFlags >> 32));
    area->entryAttributes = newsatt();
    if (area->entryAttributes == nullptr) {
        // The record already belongs to the handle here, so the handle is what gets disposed.
        DisposeObjHandle(handle);
        return nullptr;
    }
    // A negative state becomes enterable, and both scroll bars then become automatic (2) whatever
    // the area's own fields say. With a state of 0 or 1 the area's scroll bar settings are used.
    const int enterable = GetEnterableByte();
    (*area->entryAttributes)->enterable = enterable < 0 ? 1 : uint8_t(enterable);
    (*area->entryAttributes)->verticalScrollBar = enterable < 0 ? 2 : fVerticalScrollBar;
    (*area->entryAttributes)->horizontalScrollBar = enterable < 0 ? 2 : fHorizontalScrollBar;
    area->fixedPrintFrame = fPrintFrameFixed;
    area->spellCheck = fSpellCheck;
    area->focusable = fFocusable ? 1 : 0;
    area->hideFocusRing = fHideFocusRing ? 1 : 0;
    area->linkDetection = fAutomaticURL ? 1 : 0;
    area->showSelection = fShowSelection;
    area->contextMenu = fContextMenu;
    area->keyboardDialect = fDialect;
    area->listRowVisibility = fListRowVisibility;
    if (fInvisible)
        area->flags |= kObjFlag_Hidden;
    area->borderStyle = fLook != 0 || fAppearance != 0 ? fAppearance : 0;
    // The drag settings are made only if at least one direction is on, and each direction fills in
    // its own half.
    if (fDraggable || fDroppable) {
        auto settings = std::make_unique<ovak::VDragDropSettings>();
        // Dragging and dropping use the same signature, so what one such area offers matches what
        // another accepts.
        const ovak::VString signature("__OBJECT8Z__");
        if (fDraggable) {
            settings->fDraggable = 1;
            settings->fAutomaticDrag = fAutoDrag;
            settings->AddDragSignature(signature);
        }
        if (fDroppable) {
            settings->fDroppable = 1;
            settings->fAutomaticDrop = fAutoDrop;
            settings->AddDropSignature(signature);
            settings->fAcceptedContent = 1024;
        }
        area->dragDrop = std::move(settings);
    }
    // The document settings are copied as they stand, so an option without a choice reaches the
    // record still negative and is not resolved here.
    area->documentStyle = fDocument;
    return handle;
}

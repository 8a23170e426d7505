// The styled-document area's standard actions: the frame every action
// shares and the actions on characters, paragraphs, the document, its
// sections and the view; its papers and texts (see
// VFormObjectWriteActionController.h).
#include "forms/styleddoc/VFormObjectWriteActionController.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/objects/detail/VFormObjectTextActionController.h"
#include "forms/printing/VPrintingFormContext.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPrinter.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// A whole number with nothing around it; false for any other text.
bool WriteActionNumber(const VString& inValue, int32_t& outNumber)
{
    const std::string text = inValue.ToStdString();
    if (text.empty())
        return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // An end that did not move means no digits were read, and a leftover character such as the "a"
    // of "12a" refuses the whole text. A sign is part of the number, so "-3" gives -3. The output
    // is left untouched on refusal.
    if (end == text.c_str() || *end != 0 || number < INT32_MIN || number > INT32_MAX)
        return false;
    outNumber = int32_t(number);
    return true;
}

// A percentage ("150%", "150 %"); false for another text.
bool WriteActionPercent(const VString& inValue, double& outPercent)
{
    std::string text = inValue.ToStdString();
    // Blanks after the sign are dropped first, as the test below looks for the percent sign in the
    // last place.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // A percent sign alone has no number before it and is refused here.
    if (text.size() < 2 || text.back() != '%')
        return false;
    text.pop_back();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The blanks between the number and its sign: "150 %" is "150 " by now, strtod stops behind
    // the 0 and this loop steps on to the end.
    while (end != nullptr && *end == ' ')
        ++end;
    // strtod also reads "inf" and "nan" as numbers; the finite test refuses them, so callers can
    // truncate and compare the value without a special case.
    if (end == text.c_str() || *end != 0 || !std::isfinite(value))
        return false;
    outPercent = value;
    return true;
}

// The document's alignment of an alignment value of the actions (1 left,
// 2 right, 3 center, 5 justify); false for the default (0) and others.
bool WriteAlignOf(int32_t inValue, int8_t& outAlign)
{
    // The caller relies on the false of the default case: textAlign then removes the alignment
    // from the paragraphs instead of setting one. The output keeps its former value in that case.
    switch (inValue) {
        case 1:
            outAlign = VTextStyle::kAlignLeft;
            return true;
        case 2:
            outAlign = VTextStyle::kAlignRight;
            return true;
        case 3:
            outAlign = VTextStyle::kAlignCenter;
            return true;
        case 5:
            outAlign = VTextStyle::kAlignJustify;
            return true;
        default:
            return false;
    }
}

// The picture an action on the selection's picture addresses: the
// selected floating one, else the first inline one of the selection (at a
// caret: the one after it); null when there is none.
VRefPtr<VDocNode> WriteRetainSelectedPicture(VDocText& ioDoc, const VDocFlow& inFlow, bool inFixed,
                                             const VString& inFloating, int32_t inStart, int32_t inEnd)
{
    VRefPtr<VDocNode> picture;
    // With a floating picture selected the text range is not looked at; its ID alone decides.
    if (inFixed) {
        picture = AdoptRef(ioDoc.RetainNodeByID(inFloating));
    } else {
        // A caret is widened to one character: at 7..7 the search runs over 7..8 and finds a
        // picture that begins at 7. A real selection keeps its own end.
        const int32_t end = std::max(inEnd, inStart + 1);
        for (const VStyledText::RefAt& ref : inFlow.GetRefs(inStart, end)) {
            // Ranges are half open, so a reference that merely touches the selection, ending at
            // its start or starting at its end, does not count. Other kinds of references are
            // passed over until the first picture.
            if (ref.fKind != kSpanTextRef_Image || ref.fEnd <= inStart || ref.fStart >= end)
                continue;
            picture = AdoptRef(ioDoc.RetainNodeByID(ref.fSource));
            break;
        }
    }
    // The ID may lead to a node of another type; callers set width and height on the result, so
    // that counts as no picture.
    if (picture && picture->GetType() != kDOC_NODE_TYPE_IMAGE)
        picture = nullptr;
    return picture;
}

// A display setting of the view settings flipped (-1, not given, counts as
// hidden).
void WriteFlip(int8_t& ioSetting) { ioSetting = ioSetting == 1 ? 0 : 1; }

}   // namespace

// ---------------------------------------------------------------------------
// The dimension names

namespace {

// Two names of which neither is smaller under this comparison are one entry of the set. The lookup
// uses the same comparison, so a name from an action is matched by the same rule as the names
// stored.
struct WriteNameLess {
    bool operator()(const VString& inA, const VString& inB) const
    {
        return inA.CompareToString(inB, false) == CR_SMALLER;
    }
};

// Guards the set of names below; filling, clearing and looking up all take it.
std::mutex sWriteDimensionsMutex;
std::set<VString, WriteNameLess> sWriteDimensions;

}   // namespace

// Fills the set that _IsValueDimension asks. Until this has run, and again after DeInit, no name
// counts as a dimension. A second call adds nothing, as a set keeps one entry for equal names.
void VFormObjectWriteActionController::Init()
{
    static const char* const kDimensionNames[] = {
        "fontSize",
        "textShadowOffset",
        "width",
        "height",
        "minWidth",
        "minHeight",
        "margin",
        "marginLeft",
        "marginRight",
        "marginTop",
        "marginBottom",
        "marginLeftRight",
        "marginTopBottom",
        "padding",
        "paddingLeft",
        "paddingRight",
        "paddingTop",
        "paddingBottom",
        "paddingLeftRight",
        "paddingTopBottom",
        "backgroundSizeH",
        "backgroundSizeV",
        "borderWidth",
        "borderWidthLeft",
        "borderWidthRight",
        "borderWidthTop",
        "borderWidthBottom",
        "borderWidthLeftRight",
        "borderWidthTopBottom",
        "borderRadius",
        "lineHeight",
        "textIndent",
        "columnSpacing",
        "columnRuleWidth",
    };
    // Ties the list to its expected length: a name added or dropped without changing the number
    // here stops the build.
    static_assert(std::size(kDimensionNames) == 34);
    const std::lock_guard<std::mutex> lock(sWriteDimensionsMutex);
    for (const char* name : kDimensionNames)
        sWriteDimensions.insert(VString(name));
}

void VFormObjectWriteActionController::DeInit()
{
    const std::lock_guard<std::mutex> lock(sWriteDimensionsMutex);
    sWriteDimensions.clear();
}

// Tells whether the value of an action is a length. An action with a parameter is looked up by its
// name without the value, another one by its base name.
bool VFormObjectWriteActionController::_IsValueDimension(const stCompositeAction& inAction)
{
    const VString& name = inAction.fHasParameter ? inAction.fName : inAction.fBaseName;
    const std::lock_guard<std::mutex> lock(sWriteDimensionsMutex);
    return sWriteDimensions.count(name) != 0;
}

// ---------------------------------------------------------------------------
// The frame

bool VFormObjectWriteActionController::IAH_InvokeAction(const VString& inAction)
{
    // The states of the selection before the action are no more.
    _SetActionsStatusDirty();
    const stCompositeAction action(inAction);
    const bool handled = _InvokeAction(action);
    // The states are marked a second time because they may have been worked out again while the
    // action ran, from a selection or document that it then changed.
    if (handled)
        _SetActionsStatusDirty();
    return handled;
}

// Offers the action to one group of handlers after another until one knows it. True means that the
// name was recognised, not that something changed: an action that may not edit, or whose value
// makes no sense, still returns true in most handlers, which keeps it from being tried further on.
bool VFormObjectWriteActionController::_InvokeAction(const stCompositeAction& inAction)
{
    if (fArea == nullptr)
        return false;
    // The editing actions first, as every text entry has them; their
    // changes are reported as typing is.
    if (inAction.fTarget == stCompositeAction::kTarget_None && !inAction.fHasParameter) {
        // These return before the change stamp is taken, so the comparison at the end does not
        // report their edits a second time.
        static const char* const kEditActions[] = {"cut", "copy", "paste", "clear", "undo", "redo", "selectAll"};
        for (const char* name : kEditActions)
            if (inAction.IsAction(name))
                return fArea->DoEditAction(inAction.fBaseName);
    }
    // What the handlers share: the view, the selection as it was before the action, the right to
    // edit and the change stamp. Handlers use these positions even after they have changed the
    // text, so they must allow for what they inserted.
    Invocation call;
    call.fView = fArea->GetVFrameTextEdit();
    if (call.fView == nullptr)
        return false;
    // Passed along instead of refusing the action here, because some actions work without the
    // right to edit, such as zoom, selecting a bookmark or removing a header. A new handler that
    // edits has to test it itself.
    call.fEnterable = !fArea->IsDimmed() && fArea->GetEnterable();
    call.fView->GetSelection(call.fStart, call.fEnd);
    // A negative end stands for the end of the text; the handlers below need a real position to
    // compare and to build ranges.
    if (call.fEnd < 0)
        call.fEnd = int32_t(call.fView->GetTextLength());
    // Must be read before the first handler runs, or its change would go unnoticed. The colour
    // chooser moves this stamp on purpose, so that opening the panel is not reported as an edit.
    call.fStamp = call.fView->GetChangeStamp();
    // The first handler that knows the action ends the search. The context handler comes next and
    // returns false for a section action it does not know, so that "pageOrientation" for a section
    // still reaches the actions with a value, which read the target again.
    bool handled = _InvokeTextAction(inAction, call) || _InvokeCharacterExtAction(inAction, call);
    if (!handled && !_InvokeContextAction(inAction, call, handled))
        handled = inAction.fHasParameter ? _InvokeValueAction(inAction, call) : _InvokePlainAction(inAction, call);
    // A change of the document is an edit of the area's text.
    if (call.fView->GetChangeStamp() != call.fStamp) {
        // Depends on the stamp alone and not on the result, so a handler does not have to report
        // its own change. One that changes nothing must leave the stamp alone, which is why many
        // compare the old value first.
        fArea->SetEditedTextDirty(true);
        fArea->CallAfterEdit();
    }
    return handled;
}

// Open either because this controller was told so or because the area is editing something other
// than its body.
bool VFormObjectWriteActionController::_HeaderAndFooterOpen() const
{
    return fHeaderAndFooterOpen || (fArea != nullptr && !fArea->IsEditingBody());
}

int32_t VFormObjectWriteActionController::_HeaderAndFooterKind() const
{
    // The kind given to the controller goes before the one the view has the focus in, just as in
    // the test for being open.
    if (fHeaderAndFooterOpen)
        return fHeaderAndFooterKind;
    const VStyledTextEditView* view =
        fArea != nullptr && !fArea->IsEditingBody() ? fArea->GetVFrameTextEdit() : nullptr;
    // While the body is edited, or without an area, the kind is 0.
    return view != nullptr ? view->GetFocusPageKind() : 0;
}

// ---------------------------------------------------------------------------
// Characters

void VFormObjectWriteActionController::_ApplyCharacterStyle(const Invocation& inCall, const VTextStyle& inStyle)
{
    // The characters of an empty selection are none.
    if (!inCall.fEnterable || inCall.fStart >= inCall.fEnd)
        return;
    // Opened after the early returns, so every begin has its end. Inside the lambda a return
    // leaves only the lambda, and the group is closed all the same; the other editing actions here
    // follow this pattern.
    inCall.fView->BeginGroupUndo();
    (void)fArea->ChangeDocument(
        [&](VDocText& ioDoc) { fArea->EditedFlow(ioDoc).ApplyStyle(inCall.fStart, inCall.fEnd, inStyle); });
    inCall.fView->EndGroupUndo();
}

// Reads the attribute from the styles of the selection and applies its opposite through
// _ApplyCharacterStyle. An empty selection has no characters to read, so nothing is toggled at a
// caret.
void VFormObjectWriteActionController::_ToggleCharacterStyle(const Invocation& inCall, uint32_t inBit)
{
    if (!inCall.fEnterable || inCall.fStart >= inCall.fEnd || fArea->GetBoundDocument() == nullptr)
        return;
    const VDocText* doc = fArea->GetBoundDocument()->GetDocument();
    if (doc == nullptr)
        return;
    VRefPtr<VTreeTextStyle> styles = AdoptRef(fArea->EditedFlow(*doc).RetainStyles(inCall.fStart, inCall.fEnd));
    // A selection that varies counts as having the attribute: it goes.
    bool has = false, mixed = false;
    _FaceOfRange(styles.Get(), inBit, has, mixed);
    VTextStyle change;
    // Only this attribute is marked as set: making text bold says nothing about its italics, its
    // font or its colour.
    change.fSet = inBit;
    change.FaceFlag(inBit) = !has;
    _ApplyCharacterStyle(inCall, change);
}

void VFormObjectWriteActionController::_ToggleCharacterColorChooser(const Invocation& inCall, bool inForeground)
{
    // The characters of the selection are node type 8, target 0.
    const VFormObject_Write::ColorChooserState& last = fArea->GetColorChooserState();
    // The action toggles the panel only when it was last opened for this very purpose: text colour
    // or background, characters, not the whole object. If it is showing for something else it is
    // opened anew for this action instead of being hidden.
    if (VColorPanel::Get()->IsVisible() && !last.fWholeObject && !last.fHasSides && last.fForeground == inForeground &&
        last.fNodeType == 8 && last.fTarget == 0) {
        VColorPanel::Get()->Hide();
        return;
    }
    fArea->OpenColorChooser(inForeground, false, nullptr, 8, 0);
    // What the panel applies is its own edit, reported by the area.
    inCall.fStamp = inCall.fView->GetChangeStamp();
}

// Handles the character actions that have no target. Once a name is recognised the result is true
// even if its value cannot be read, so a bad size or colour ends here without a change.
bool VFormObjectWriteActionController::_InvokeTextAction(const stCompositeAction& inAction, const Invocation& inCall)
{
    if (inAction.fTarget != stCompositeAction::kTarget_None)
        return false;
    struct Toggle {
        const char* fName;
        uint32_t fBit;
    };
    // Each name with the style bit it toggles; another attribute of this sort needs just a line
    // here.
    static const Toggle kToggles[] = {{"fontBold", VTextStyle::kBold},
                                      {"fontItalic", VTextStyle::kItalic},
                                      {"fontUnderline", VTextStyle::kUnderline},
                                      {"fontLinethrough", VTextStyle::kStrike}};
    for (const Toggle& toggle : kToggles) {
        if (inAction.IsAction(toggle.fName)) {
            _ToggleCharacterStyle(inCall, toggle.fBit);
            return true;
        }
    }
    VTextStyle style;
    if (inAction.IsParameterAction("fontSize")) {
        double points = 0;
        // The size is applied only if the text could be read; otherwise the selection keeps its
        // sizes.
        if (VFormObjectTextActionController::_ParseFontSizeFromCSS(inAction.fValue, points)) {
            style.fSet = VTextStyle::kSize;
            style.fSize = points;
            _ApplyCharacterStyle(inCall, style);
        }
        return true;
    }
    if (inAction.IsParameterAction("fontFamily")) {
        // An empty family name would be applied as a font without a name, so it is passed over.
        if (!inAction.fValue.IsEmpty()) {
            style.fSet = VTextStyle::kFont;
            style.fFont = inAction.fValue;
            _ApplyCharacterStyle(inCall, style);
        }
        return true;
    }
    // Text colour and background share one path; this flag picks the style field, the panel's mode
    // and the way the value is parsed.
    const bool color = inAction.IsParameterAction("color");
    if (color || inAction.IsParameterAction("backgroundColor")) {
        // A question mark asks for the colour panel instead of naming a colour. The right to edit
        // is tested here, since this path does not go through _ApplyCharacterStyle, and the panel
        // can be opened at a caret too.
        if (inAction.fValue.EqualToString(VString("?"), false)) {
            if (inCall.fEnterable)
                _ToggleCharacterColorChooser(inCall, color);
            return true;
        }
        uint32_t argb = 0xFF000000;
        // The last argument tells the parser that the value is for a background.
        if (VFormObjectTextActionController::_ParseFontColorFromCSS(inAction.fValue, argb, !color)) {
            style.fSet = color ? VTextStyle::kColor : VTextStyle::kBackColor;
            (color ? style.fColor : style.fBackColor) = argb;
            _ApplyCharacterStyle(inCall, style);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Sections, headers and footers

bool VFormObjectWriteActionController::_InvokeContextAction(const stCompositeAction& inAction, const Invocation& inCall,
                                                            bool& outHandled)
{
    const auto target = inAction.fTarget;
    const bool section = target == stCompositeAction::kTarget_Section;
    const bool header = target == stCompositeAction::kTarget_Header;
    const bool footer = target == stCompositeAction::kTarget_Footer;
    if (!(section || header || footer))
        return false;
    const VDocText* shown = fArea->GetBoundDocument() != nullptr ? fArea->GetBoundDocument()->GetDocument() : nullptr;
    // Sections count from 1. Without a document the index stays 1, and the naming below does
    // nothing in that case.
    const int32_t index = shown != nullptr ? fArea->GetSectionOfSelection(*shown, inCall.fStart) : 1;
    if (inAction.fHasParameter) {
        // Only the section's name is an action with a value here. False sends the others, such as
        // the orientation of a section, on to the handlers of values.
        if (!section || !inAction.fName.EqualToString(VString("name"), false))
            return false;
        // The return value says that the action was taken here, this output what the caller is to
        // report. It is set before the tests below, so a refusal or a cancelled question still
        // counts as handled.
        outHandled = true;
        // The section's name, asked for ("section/name/showDialog"); other
        // values do nothing.
        if (!inCall.fEnterable || shown == nullptr || !inAction.fValue.EqualToString(VString("?"), false))
            return true;
        const VString current = shown->GetSectionName(index);
        VString answer = current;
        VString prompt;
        VFormObjectWrite_ContextMenu::__GetMenuItemName(-1000003, prompt);
        // The dialog starts with the present name as its answer. If it is not confirmed the
        // document is not touched.
        if (!Ask(prompt, VString(), answer, nullptr))
            return true;
        // One line, without blanks around it.
        std::u16string text;
        // Line breaks are dropped and not replaced by blanks, and the trimming follows: " Part\r 1
        // " becomes " Part 1 " and then "Part 1".
        for (VIndex i = 0; i < answer.GetLength(); ++i)
            if (answer[i] != u'\r' && answer[i] != u'\n')
                text += char16_t(answer[i]);
        const size_t from = text.find_first_not_of(u" \t");
        const size_t to = text.find_last_not_of(u" \t");
        // An answer of blanks alone has no first character to start from, and substr would throw
        // on npos. It gives the empty name, which is then stored like another name.
        text = from == std::u16string::npos ? std::u16string() : text.substr(from, to - from + 1);
        VString name;
        for (char16_t c : text)
            name.AppendUniChar(UniChar(c));
        // An unchanged name makes no undo step and no edit.
        if (name.EqualToStringRaw(current))
            return true;
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) { ioDoc.SetSectionName(index, name); });
        inCall.fView->EndGroupUndo();
        return true;
    }
    if (header || footer) {
        if (!inAction.IsAction("remove"))
            return false;
        // Removing a header or footer needs no entry right.
        outHandled = true;
        // The kind of page whose header or footer is open decides which one is removed, together
        // with the section of the selection.
        const auto kind = ePageSection(_HeaderAndFooterKind());
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            (void)(header ? ioDoc.RemoveHeader(index, kind) : ioDoc.RemoveFooter(index, kind));
        });
        inCall.fView->EndGroupUndo();
        return true;
    }
    const bool reset = inAction.IsAction("reset");
    const bool first = inAction.IsAction("differentFirstPage");
    const bool leftRight = inAction.IsAction("differentLeftRightPages");
    // Other section actions without a value are left to the plain handlers.
    if (!reset && !first && !leftRight)
        return false;
    outHandled = true;
    if (!inCall.fEnterable)
        return true;
    inCall.fView->BeginGroupUndo();
    (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
        if (reset) {
            // The section's own properties go; an empty one is left.
            VRefPtr<VDocClassStyle> style = AdoptRef(ioDoc.RetainSection(index, kPageSection_All, false));
            // A section without properties of its own is not touched, so resetting it twice
            // changes the document once.
            if (style && !style->GetProperties().empty()) {
                style->GetProperties().clear();
                ioDoc.Touch();
            }
            return;
        }
        // The first page, or the left and right pages together, toggle.
        const ePageSection kind = first ? kPageSection_First : kPageSection_Left;
        // The false asks for the settings only if the section has them, the true further down
        // creates them. Whether they exist is itself the state being toggled, so nothing else has
        // to be stored.
        VRefPtr<VDocClassStyle> existing = AdoptRef(ioDoc.RetainSection(index, kind, false));
        if (existing)
            (void)ioDoc.RemoveSubSection(index, kind);
        else
            existing = AdoptRef(ioDoc.RetainSection(index, kind, true));
    });
    inCall.fView->EndGroupUndo();
    return true;
}

// ---------------------------------------------------------------------------
// Actions with a value

bool VFormObjectWriteActionController::_InvokeValueAction(const stCompositeAction& inAction, const Invocation& inCall)
{
    const VString& name = inAction.fName;
    const VString& value = inAction.fValue;
    auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
    const auto target = inAction.fTarget;
    // Used by the text alignment alone: with another target that action is taken but does nothing.
    const bool paragraphContext =
        target == stCompositeAction::kTarget_None || target == stCompositeAction::kTarget_Paragraph;
    // The handlers for boxes, style sheets and anchors are asked first, so a name they take does
    // not reach the cases below.
    if (_InvokeBoxAction(inAction, inCall) || _InvokeSheetAction(inAction, inCall) ||
        _InvokeAnchorAction(inAction, inCall))
        return true;
    if (is("dpi")) {
        // The view's resolution for fonts: changes the view only.
        int32_t dpi = 0;
        if (value.EqualToString(VString("auto"), false))
            dpi = int32_t(VGraphicContext::GetDpiScreen());
        else if (!WriteActionNumber(value, dpi))
            return true;
        // Both ends belong to the range, and the screen's own resolution has to pass the same
        // test. A value outside leaves the view as it is.
        if (dpi >= 72 && dpi <= 288) {
            // The settings are copied, changed in one field and handed back whole, so the other
            // display settings stay as they were.
            VWriteDocumentStyle settings = fArea->GetViewSettings();
            settings.dpi = dpi;
            fArea->SetViewSettings(settings);
            fArea->RequestInval();
        }
        return true;
    }
    if (is("zoom")) {
        double percent = 0;
        // The limits are tested on the whole part, which is also what is stored: "25.9%" sets 25,
        // "400.9%" sets 400, and "24.9%" is refused.
        if (WriteActionPercent(value, percent) && std::trunc(percent) >= 25 && std::trunc(percent) <= 400) {
            VWriteDocumentStyle settings = fArea->GetViewSettings();
            settings.zoom = int32_t(std::trunc(percent));
            fArea->SetViewSettings(settings);
            fArea->RequestInval();
        }
        return true;
    }
    if (is("userUnit")) {
        // The unit the document is measured in to the user: no entry right
        // needed. The document counts centimetres as 3.
        const int32_t unit = _ParseUserUnit(value);
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            // The parser gives 0 for centimetres and the document stores 3; the other units have
            // the same number in both. The comparison below keeps a unit already in use from
            // counting as an edit.
            const int32_t stored = unit == 0 ? 3 : unit;
            if (ioDoc.GetUserUnit() != stored)
                ioDoc.SetUserUnit(stored);
        });
        inCall.fView->EndGroupUndo();
        return true;
    }
    if (is("bookmark")) {
        // The text of a bookmark by its 1-based place, selected (a move of
        // the view: no entry right needed).
        const VDocText* shown =
            fArea->GetBoundDocument() != nullptr ? fArea->GetBoundDocument()->GetDocument() : nullptr;
        int32_t index = 0, start = 0, end = 0;
        if (shown == nullptr || !WriteActionNumber(value, index))
            return true;
        const std::vector<VString> names = shown->GetBookmarkNames();
        // The lower bound is tested before the cast to an unsigned size, and place 1 is the first
        // name of the list. A place without a bookmark, or a bookmark without a range, leaves the
        // selection alone.
        if (index >= 1 && size_t(index) <= names.size() &&
            shown->GetBookmarkRange(names[size_t(index - 1)], start, end))
            fArea->Select(start, end);
        return true;
    }
    if (is("pageMode")) {
        VWriteDocumentStyle settings = fArea->GetViewSettings();
        // Draft is 0 and page is 1; whatever else the value says gives 2.
        settings.layoutPageMode = value.EqualToString(VString("draft"), false)  ? 0
                                  : value.EqualToString(VString("page"), false) ? 1
                                                                                : 2;
        fArea->SetViewSettings(settings);
        fArea->RequestInval();
        return true;
    }
    if (is("pageSize")) {
        // A paper of the printer's list, by its 1-based index: the page is
        // set upright in whole points (the orientation stays the sections').
        int32_t index = 0;
        if (!inCall.fEnterable || !WriteActionNumber(value, index))
            return true;
        // Drops the papers kept from an earlier call, so the index is looked up in the list of the
        // present default printer.
        fPrintInfo.Clear();
        // Must come before the printer's name is asked below, because after Clear it is this call
        // that fills in both. The reference is to the list held by fPrintInfo and shows its
        // contents only until the next Clear.
        const std::vector<VRefPtr<VPaper>>& papers = fPrintInfo.GetPapers();
        if (fPrintInfo.GetPrinterName().IsEmpty() || index < 1 || size_t(index) > papers.size() ||
            !papers[size_t(index - 1)])
            return true;
        const VPaper& paper = *papers[size_t(index - 1)];
        // Rounded to the nearest point: an A4 sheet, about 595.28 by 841.89 points, becomes 595 by
        // 842.
        const double width = std::floor(paper.GetWidth(EPaperUnit::kPoints) + 0.5);
        const double height = std::floor(paper.GetHeight(EPaperUnit::kPoints) + 0.5);
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            // The smaller side is always the width: a paper listed as 842 by 595 is stored as 595
            // by 842. The old size is compared in the same form, so choosing the same paper again
            // changes nothing.
            double oldWidth = 0, oldHeight = 0;
            if (!ioDoc.GetPageSize(oldWidth, oldHeight) || oldWidth != std::min(width, height) ||
                oldHeight != std::max(width, height))
                ioDoc.SetPageSize(std::min(width, height), std::max(width, height));
        });
        inCall.fView->EndGroupUndo();
        return true;
    }
    if (is("pageOrientation")) {
        if (!inCall.fEnterable)
            return true;
        // Every value other than "landscape" means upright pages.
        const bool landscape = value.EqualToString(VString("landscape"), false);
        // The section of the selection in the section context, else all.
        const bool one = target == stCompositeAction::kTarget_Section;
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            // The section is looked up in the document being changed, from the start of the
            // selection. Outside the section context it is worked out but plays no part in the
            // test below.
            const int32_t at = fArea->GetSectionOfSelection(ioDoc, inCall.fStart);
            for (int32_t section = 1; section <= ioDoc.GetSectionCount(); ++section)
                // A section that states none has upright pages.
                if ((!one || section == at) && (ioDoc.GetSectionOrientation(section) == 1) != landscape)
                    ioDoc.SetSectionOrientation(section, landscape);
        });
        inCall.fView->EndGroupUndo();
        return true;
    }
    if (is("textAlign")) {
        if (!inCall.fEnterable || !paragraphContext)
            return true;
        VTextStyle align;
        // A caret is not refused as it is for character styles, because alignment belongs to
        // paragraphs and a caret stands in one.
        const bool given = WriteAlignOf(_ParseTextAlign(value), align.fAlign);
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            align.fSet = VTextStyle::kAlign;
            if (given)
                fArea->EditedFlow(ioDoc).ApplyStyle(inCall.fStart, inCall.fEnd, align);
            else
                fArea->EditedFlow(ioDoc).RemoveStyle(inCall.fStart, inCall.fEnd,
                                                     VTextStyle::kAlign);   // the default alignment
        });
        inCall.fView->EndGroupUndo();
        return true;
    }
    if (is("anchorLayout")) {
        if (!inCall.fEnterable)
            return true;
        // -1 inline, 0 behind the text, 1 in front of it.
        const int32_t layout = _ParseAnchorLayout(value);
        VString floating;
        // Decides between the two directions: a floating picture that is selected can go inline or
        // change its layer, otherwise an inline picture of the selection is made to float.
        const bool fixed = inCall.fView->GetSelectedFixedNodeID(floating);
        // Pictures float over the body's pages: not from a header or
        // footer, nor into one.
        if (!fArea->IsEditingBody())
            return true;
        // A picture that floats stays on the page where it showed (the
        // first in the embedded view, which has no pages).
        int32_t page = 1;
        // Read before the document changes, while the picture is still in the text at its old
        // position. If there is no print layout the page stays 1.
        if (!fixed && inCall.fView->GetPageMode() == kLayoutPageMode_Page)
            if (VRefPtr<VDocTextLayout> pages = AdoptRef(fArea->RetainPrintLayout()))
                page = pages->GetPageIndexAt(inCall.fStart);
        // Receives the ID of a picture that changed between inline and floating. It stays empty
        // when nothing moved, and the selection is then left as it is.
        VString moved;
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            if (fixed) {
                if (layout != -1) {
                    // In front of the text or behind it: the picture stays
                    // where it is.
                    for (const VRefPtr<VDocImage>& image : ioDoc.GetFloatingImages()) {
                        if (!image->GetID().EqualToStringRaw(floating))
                            continue;
                        const auto stored = image->GetProperties().find(kDOC_PROP_ANCHOR_LAYOUT);
                        // In front means exactly one stored number, equal to 1. A picture without
                        // the property counts as behind, so asking for 0 changes nothing there and
                        // asking for 1 stores it.
                        const bool front = stored != image->GetProperties().end() &&
                                           stored->second.GetNumbers().size() == 1 &&
                                           stored->second.GetNumbers().front() == 1;
                        if (int32_t(front) != layout) {
                            image->GetProperties()[kDOC_PROP_ANCHOR_LAYOUT].GetNumbers().assign(1, double(layout));
                            ioDoc.Touch();
                        }
                    }
                    return;
                }
                // A floating picture goes inline at the caret.
                VRefPtr<VDocImage> image = AdoptRef(ioDoc.InlineFloatingPicture(floating, inCall.fStart));
                if (image)
                    moved = image->GetID();
                return;
            }
            // The first inline picture of the selection floats.
            if (layout == -1)
                return;
            // The range is taken as it is, without the extra character other picture actions add
            // at a caret: with 7..7 a picture at 7..8 is not taken, as it starts at the end of the
            // range.
            for (const VStyledText::RefAt& ref : fArea->EditedFlow(ioDoc).GetRefs(inCall.fStart, inCall.fEnd)) {
                if (ref.fKind != kSpanTextRef_Image || ref.fEnd <= inCall.fStart || ref.fStart >= inCall.fEnd)
                    continue;
                VRefPtr<VDocImage> image = AdoptRef(ioDoc.AnchorInlinePicture(ref.fSource, true));
                if (image) {
                    moved = image->GetID();
                    VDocProperty onPage;
                    onPage.GetNumbers().push_back(double(page));
                    // Page and layer are both set on the picture just anchored, replacing what it
                    // may have had under these properties.
                    image->GetProperties()[kDOC_PROP_ANCHOR_PAGE] = std::move(onPage);
                    VDocProperty over;
                    over.GetNumbers().push_back(double(layout));
                    image->GetProperties()[kDOC_PROP_ANCHOR_LAYOUT] = std::move(over);
                }
                // Only the first picture of the selection is tried, whether or not it could be
                // anchored.
                break;
            }
        });
        inCall.fView->EndGroupUndo();
        if (!moved.IsEmpty()) {
            // The picture stays selected: inline as its character, floating
            // as the fixed node.
            inCall.fView->SelectFixedNodeByID(fixed ? VString() : moved);
            // A picture that went inline at 7 is selected as 7..8. One that now floats leaves a
            // caret at the old start, beside its selection as a fixed node.
            fArea->Select(inCall.fStart, fixed ? inCall.fStart + 1 : inCall.fStart);
        }
        return true;
    }
    const bool width = is("width");
    if ((width || is("height")) &&
        (target == stCompositeAction::kTarget_Image || target == stCompositeAction::kTarget_None)) {
        // The selected picture's size in points (0 to 10000), or "auto":
        // its own size again.
        if (!inCall.fEnterable)
            return true;
        const bool automatic = value.EqualToString(VString("auto"), false);
        double points = 0;
        if (!automatic) {
            VDimensionCSS length;
            // Absolute units and pixels are accepted, with pixels counted at 96 to the inch. A
            // text that is no such length changes nothing.
            if (!length.FromStringCSS(value, 96, VDimensionCSS::kUnitMask_Absolute | VDimensionCSS::kUnitMask_Pixels,
                                      0))
                return true;
            // Twenty of the whole amounts make a point: 1440 gives 72, and 1450 gives 72.5. The
            // limits are tested after this conversion, so they hold for every unit alike.
            points = length.GetIntegerAmount(96) / 20.0;
            if (points < 0 || points > 10000)
                return true;
        }
        VString floating;
        const bool fixed = inCall.fView->GetSelectedFixedNodeID(floating);
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            // Looked up again inside the change, because the node has to belong to the document
            // that is being edited.
            VRefPtr<VDocNode> picture = WriteRetainSelectedPicture(ioDoc, fArea->EditedFlow(ioDoc), fixed, floating,
                                                                   inCall.fStart, inCall.fEnd);
            if (!picture)
                return;
            VDocNode::PropertyMap& properties = picture->GetProperties();
            const eDocProperty property = width ? kDOC_PROP_WIDTH : kDOC_PROP_HEIGHT;
            if (automatic) {
                // The picture takes its own size by having no size stored. Erasing a property that
                // was not there is no change, so the document is not touched for it.
                if (properties.erase(property) != 0)
                    ioDoc.Touch();
                return;
            }
            const auto it = properties.find(property);
            // The same size given again leaves the document as it is and is not reported as an
            // edit.
            if (it != properties.end() && !it->second.GetNumbers().empty() && it->second.GetNumbers().front() == points)
                return;
            VDocProperty size;
            size.GetNumbers().push_back(points);
            properties[property] = std::move(size);
            ioDoc.Touch();
        });
        inCall.fView->EndGroupUndo();
        return true;
    }
    // No name matched; the caller reports the action as not handled.
    return false;
}

// ---------------------------------------------------------------------------
// Actions without a value

bool VFormObjectWriteActionController::_InvokePlainAction(const stCompositeAction& inAction, const Invocation& inCall)
{
    const VString& name = inAction.fBaseName;
    auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
    // As for the actions with a value, the more special handlers come first. The one for style
    // sheets is asked for both kinds of actions.
    if (_InvokeBoxPlainAction(inAction, inCall) || _InvokeSheetAction(inAction, inCall) ||
        _InvokePictureAction(inAction, inCall))
        return true;
    const bool page = is("insertPageBreak"), section = is("insertSectionBreak"), column = is("insertColumnBreak");
    if (page || section || column) {
        if (!inCall.fEnterable)
            return true;
        // A break in a table does nothing; elsewhere the selection gives way
        // to a new paragraph that starts the page, section or column.
        const VDocText* shown = fArea->GetBoundDocument()->GetDocument();
        // Only the start of the selection is looked at to tell whether it lies in a table.
        VRefPtr<VDocNode> table = AdoptRef(fArea->EditedFlow(*shown).RetainNodeAt(inCall.fStart, kDOC_NODE_TYPE_TABLE));
        if (table)
            return true;
        inCall.fView->BeginGroupUndo();
        const bool changed = fArea->ChangeDocument([&](VDocText& ioDoc) {
            // The return has to be in the text before the break is set, since the break belongs to
            // the paragraph it creates. With 5..9 selected, the return takes place 5, the new
            // paragraph starts at 6, and the caret goes to 6.
            fArea->EditedFlow(ioDoc).ReplaceText(inCall.fStart, inCall.fEnd, VString("\r"));
            if (section)
                (void)ioDoc.StartSectionAt(inCall.fStart + 1);
            else
                (void)ioDoc.BreakBeforeAt(inCall.fStart + 1,
                                          page ? VDocParagraph::kBreakBefore_Page : VDocParagraph::kBreakBefore_Column);
        });
        inCall.fView->EndGroupUndo();
        if (changed)
            inCall.fView->Select(inCall.fStart + 1, inCall.fStart + 1, false);
        return true;
    }
    const bool rowAbove = is("insertRowAbove"), rowBelow = is("insertRowBelow");
    const bool columnLeft = is("insertColumnToTheLeft"), columnRight = is("insertColumnToTheRight");
    const bool deleteRows = is("deleteRows"), deleteColumns = is("deleteColumns");
    if (rowAbove || rowBelow || columnLeft || columnRight || deleteRows || deleteColumns) {
        if (!inCall.fEnterable)
            return true;
        // The table of the selection; the new cells are selected.
        int32_t newStart = -1, newEnd = -1;
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            VDocFlow::TableCells cells;
            VRefPtr<VDocTable> table =
                AdoptRef(fArea->EditedFlow(ioDoc).RetainTableOfRange(inCall.fStart, inCall.fEnd, cells));
            if (!table)
                return;
            // First and last are both part of the range, so every row or column the selection
            // reaches goes, not just the one at its start.
            if (deleteRows || deleteColumns) {
                (void)(deleteRows ? table->RemoveRows(cells.fFirstRow, cells.fLastRow)
                                  : table->RemoveColumns(cells.fFirstColumn, cells.fLastColumn));
                // A table without cells is no more.
                if (table->GetRowCount() == 0)
                    (void)ioDoc.RemoveBlock(table.Get());
                return;
            }
            VDocFlow::TableCells added;
            if (rowAbove || rowBelow) {
                // The place is the index before which the row goes in: with rows 1 to 2 selected,
                // above inserts at 1 and below at 3. One row is added however many are selected.
                const int32_t at = rowAbove ? cells.fFirstRow : cells.fLastRow + 1;
                (void)table->InsertRows(at, 1);
                // The range holds first and last row, then first and last column. A row added at 3
                // in a table of three columns gives 3, 3, 0, 2, the whole new row.
                added = {at, at, 0, table->GetColumnCount() - 1};
            } else {
                const int32_t at = columnLeft ? cells.fFirstColumn : cells.fLastColumn + 1;
                (void)table->InsertColumns(at, 1);
                // The same for a column: all rows, from 0 to the last, of the one column just
                // added.
                added = {0, table->GetRowCount() - 1, at, at};
            }
            (void)ioDoc.GetTableCellsRange(table.Get(), added, newStart, newEnd);
        });
        inCall.fView->EndGroupUndo();
        if (newStart >= 0)
            fArea->Select(newStart, newEnd);
        return true;
    }
    if (is("print")) {
        // The document with the area's display settings, on the print
        // manager's printer; a document of its own or none prints nothing.
        VRefPtr<IWriteIntf> intf = AdoptRef(fArea->_RetainWriteIntf());
        // Without an interface to print from nothing is sent, but the action still counts as
        // handled.
        if (intf) {
            const VWriteDocumentStyle& shown = fArea->GetViewSettings();
            // This option needs an explicit 1, whereas the three hiding options below need an
            // explicit 0. With a setting that is not given, -1, headers, footers and backgrounds
            // are therefore printed.
            uint32_t options = shown.showHTMLWysiwyg == 1 ? 1 : 0;
            // Headers, footers and backgrounds show unless the settings
            // hide them.
            if (shown.showHeaders == 0)
                options |= kWritePrint_HideHeaders;
            if (shown.showFooters == 0)
                options |= kWritePrint_HideFooters;
            if (shown.showBackground == 0)
                options |= kWritePrint_HideBackgrounds;
            if ((inCall.fView->ShowRefs() & 2) != 0)
                options |= 16;
            const VFormContext* form = fArea->GetFormContext();
            // The job is offered with its preview; the process's own
            // choice comes back afterwards.
            V8ZTaskPrinting& printing = GetCurrentTaskPrinting();
            // The flag belongs to the printing state of the task and not to this job. It is kept
            // here and put back after the call, whatever the print returned.
            const bool preview = printing.fPreviewRequest;
            printing.fPreviewRequest = true;
            WritePageSetup(intf.Get());
            (void)WritePrint(form != nullptr ? form->GetLanguageContext() : nullptr, intf.Get(), options);
            printing.fPreviewRequest = preview;
        }
        return true;
    }
    // The display toggles change the view only.
    VWriteDocumentStyle settings = fArea->GetViewSettings();
    if (is("visibleReferences")) {
        // The references show as their expressions, or as their values.
        settings.showReferences = (inCall.fView->ShowRefs() & 0x2AA) != 0 ? 0 : 1;
        fArea->SetViewSettings(settings);
        // The settings are stored before the area is asked for its mask, so that the view receives
        // the one that goes with the new choice.
        inCall.fView->ShowRefs(fArea->GetRefsDisplayMask());
        fArea->RequestInval();
        return true;
    }
    // A flip turns 1 into 0, and 0 or -1 into 1. The two rulers share one number and flip their
    // own bit: with both shown it is 3, and hiding the horizontal one leaves 2.
    if (is("visiblePageFrames"))
        WriteFlip(settings.showPageFrames);
    else if (is("visibleHeaders"))
        WriteFlip(settings.showHeaders);
    else if (is("visibleFooters"))
        WriteFlip(settings.showFooters);
    else if (is("HtmlWYSIWIGEnabled"))
        WriteFlip(settings.showHTMLWysiwyg);
    else if (is("visibleBackground"))
        WriteFlip(settings.showBackground);
    else if (is("visibleHiddenChars"))
        WriteFlip(settings.showHiddenChars);
    else if (is("visibleHorizontalRuler"))
        settings.rulerStatus ^= 1;
    else if (is("visibleVerticalRuler"))
        settings.rulerStatus ^= 2;
    else
        return false;
    // Reached only when one of the names matched; an unknown one has returned before the view's
    // settings are set.
    fArea->SetViewSettings(settings);
    fArea->RequestInval();
    return true;
}

// ---------------------------------------------------------------------------
// Papers and texts

const std::vector<VRefPtr<VPaper>>& VWritePrintInfo::GetPapers()
{
    // A flag and not the length of the list tells whether the printer was asked, so a result
    // without papers is kept too and not fetched at every call.
    if (fPapersValid)
        return fPapers;
    fPapers.clear();
    fPrinterName.Clear();
    // Without a default printer both the name and the list stay empty. The page size action tests
    // the name for this.
    if (VRefPtr<VPrinter> printer = VPrinter::RetainSystemDefaultPrinter()) {
        fPrinterName = printer->GetName();
        fPapers = printer->GetPaperList();
    }
    fPapersValid = true;
    return fPapers;
}

void VWritePrintInfo::Clear()
{
    // The next GetPapers asks the system again. References to the list handed out before now show
    // an empty one, so an element must not be used across this call.
    fPapersValid = false;
    fPapers.clear();
    fPrinterName.Clear();
}

VRefPtr<VDocNode> VFormObjectWriteActionController::RetainSelectedPicture(VDocText& ioDoc, VStyledTextEditView& inView,
                                                                          int32_t inStart, int32_t inEnd)
{
    VString floating;
    // The floating picture goes before the text range, by the same rule as in the actions on
    // pictures. The caller receives a reference of its own, or null if there is no picture.
    const bool fixed = inView.GetSelectedFixedNodeID(floating);
    // In the frame the view edits.
    return WriteRetainSelectedPicture(ioDoc, *WriteViewFlow(&inView, &ioDoc), fixed, floating, inStart, inEnd);
}

void VFormObjectWriteActionController::LocalizeString(const VString& inKey, VString& outText)
{
    Localize8ZString(inKey, outText);
    // A result that still begins with the prefix was not resolved to a text; the key is given back
    // in its place.
    if (outText.BeginsWith(VString(":xliff:"), true))
        outText = inKey;
}

void VFormObjectWriteActionController::GetMenuItemName(uint32_t inEntry, VString& outName)
{
    // The entry comes unsigned but the menu numbers are signed: 4294967293 stands for -3, and the
    // cast restores it.
    VFormObjectWrite_ContextMenu::__GetMenuItemName(int32_t(inEntry), outName);
}

// The standard actions of text entries (see the header).
#include "forms/objects/detail/VFormObjectTextActionController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "forms/objects/VFormObject_TextEdit.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VSpellChecker.h"
#include "values/context/VFormContext.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"

using namespace ovak;

namespace {

// The edit actions, in the order the object's operations are tried.
const char* const kEditActions[] = {"cut", "copy", "paste", "clear", "undo", "redo", "selectAll"};

// Ties an action name to its VTextStyle face bit. The one table below drives the caching in
// _UpdateFontStyles, the lookup in _GetActionStatus and the toggle in _InvokeAction, so a row
// added there reaches all three. fName doubles as the cache key, so the spelling has to be the
// same wherever the state is stored and looked up.
struct StyleAction {
    const char* fName;
    uint32_t fBit;
};
const StyleAction kStyleActions[] = {{"fontBold", VTextStyle::kBold},
                                     {"fontItalic", VTextStyle::kItalic},
                                     {"fontUnderline", VTextStyle::kUnderline},
                                     {"fontLinethrough", VTextStyle::kStrike}};

// A CSS length in points ("12pt", "10.5 PT"); false for another unit or a
// text that is no number.
bool ParsePoints(const VString& inValue, double& outPoints)
{
    // Traced for "10.5 PT  ": the trailing spaces go, "PT" is split off, strtod reads 10.5 from
    // "10.5 " and stops at the blank, which is skipped below. outPoints is written only on
    // success, so a caller's value survives a refusal.
    std::string text = inValue.ToStdString();
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // One digit and the two letters of the unit are the least that can be valid. The test also
    // keeps size() - 2 from wrapping round on an empty or one-letter text.
    if (text.size() < 3)
        return false;
    const std::string unit = text.substr(text.size() - 2);
    if ((unit[0] != 'p' && unit[0] != 'P') || (unit[1] != 't' && unit[1] != 'T'))
        return false;
    const std::string number = text.substr(0, text.size() - 2);
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // An unmoved end pointer means that no number was read. The finite test refuses "inf", "nan"
    // and overflowing numbers such as "1e999", which strtod does accept; zero and negative sizes
    // are refused as well.
    if (end == number.c_str() || !std::isfinite(value) || value <= 0)
        return false;
    while (*end == ' ')
        ++end;
    // Anything left after the number makes the whole text invalid: "12xpt" leaves "x" here and is
    // refused rather than read as 12.
    if (*end != 0)
        return false;
    outPoints = value;
    return true;
}

// A size as a CSS length in points ("12pt", "10.5pt").
VString PointsText(double inPoints)
{
    // %g drops trailing zeros and keeps at most six significant digits, so 12.0 gives "12pt" and
    // 10.5 gives "10.5pt". Even with an exponent the text fits the buffer easily.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%gpt", inPoints);
    return VString(buffer);
}

// The identifier of a spell action: the action without its "/", with
// "?index=" written "?" ("spell/suggestion?index=2" is "spellsuggestion?2").
VString SpellIdentifier(const stCompositeAction& inAction)
{
    std::string action;
    for (char c : inAction.fFullAction.ToStdString())
        if (c != '/')
            action += c;
    // Traced for "spellsuggestion?index=2": the mark is found at 15, the first 15 characters and a
    // "?" are copied, and from moves to 22, so that the last append adds "2". An action without
    // the mark skips the loop and is copied whole.
    const std::string index = "?index=";
    std::string id;
    size_t from = 0;
    for (size_t at = action.find(index); at != std::string::npos; at = action.find(index, from)) {
        id.append(action, from, at - from);
        id += '?';
        from = at + index.size();
    }
    id.append(action, from);
    return VString(id.c_str());
}

}   // namespace

VFormObjectTextActionController::~VFormObjectTextActionController() = default;

// ---------------------------------------------------------------------------
// Colours

bool VFormObjectTextActionController::_ParseFontColorFromCSS(const VString& inValue, uint32_t& outARGB,
                                                             bool inBackground)
{
    // The span reader is the CSS reader of the styled text.
    const std::string value = inValue.ToStdString();
    // The value is pasted into a quoted style attribute below. A quote, angle bracket or ampersand
    // would break the markup, and a semicolon would start a second declaration, so that
    // "red;font-size:40pt" could pass as a colour.
    if (value.find_first_of("\"<>&;") != std::string::npos)
        return false;
    const std::string span = std::string("<span><span style=\"") + (inBackground ? "background-color" : "color") + ":" +
                             value + "\">x</span></span>";
    VStyledText styled;
    // The single "x" inside the span gives the style a run to sit on. The test for empty runs has
    // to come before front(), which is undefined on an empty vector.
    if (!VStyledText::ParseSpan(VString(span.c_str()), styled) || styled.GetRuns().empty())
        return false;
    const VTextStyle& style = styled.GetRuns().front().fStyle;
    const uint32_t bit = inBackground ? VTextStyle::kBackColor : VTextStyle::kColor;
    // The markup can parse while the colour itself was not taken up. Only the attribute's bit
    // tells that a colour was really set; without it the function fails and leaves outARGB alone.
    if (!style.Has(bit))
        return false;
    outARGB = inBackground ? style.fBackColor : style.fColor;
    return true;
}

void VFormObjectTextActionController::_SerializeFontColorToCSS(uint32_t inARGB, VString& outValue, bool inBackground)
{
    // Only a background of exactly 0 is written as "transparent"; a text colour of 0 becomes
    // "#000000". All other values lose their top byte in the mask below: 0xFFFF8000 is written
    // "#FF8000".
    if (inBackground && inARGB == 0) {
        outValue = VString("transparent");
        return;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(inARGB & 0xFFFFFF));
    outValue = VString(buffer);
}

bool VFormObjectTextActionController::_ParseFontSizeFromCSS(const VString& inValue, double& outPoints)
{
    return ParsePoints(inValue, outPoints);
}

// ---------------------------------------------------------------------------
// The cache

void VFormObjectTextActionController::_SetActionsStatusDirty()
{
    // The flag and the cache must fall together. If the flag stayed set over an emptied cache, a
    // face action such as fontBold would skip _UpdateFontStyles and then find no entry to take its
    // state from.
    fFontStylesValid = false;
    fCache.Clear();
}

void VFormObjectTextActionController::Cache(const VString& inAction, const V8ZUIState& inState, const VString& inValue)
{
    // Inserts or updates. Insert's result is dropped, so the entry is looked up again and the
    // value is written only if it is really there. An update replaces the value too: passing an
    // empty one wipes what an earlier call stored.
    auto it = fCache.Find(inAction);
    if (it == fCache.End()) {
        (void)fCache.Insert(inAction, inState);
        it = fCache.Find(inAction);
    } else {
        it->second.SetState(inState);
    }
    if (it != fCache.End())
        it->second.SetValueForUpdate(inValue);
}

bool VFormObjectTextActionController::_GetDeferredActionStatus(const VString& inAction, V8ZUIState& outState,
                                                               bool inForce, VString* outDisplayName,
                                                               VString* outValueForUpdate)
{
    // Without inForce the cache answers only while the text entry still counts as deferred. With
    // it any entry found is used, whatever the deferral state. On false none of the outputs has
    // been touched.
    if (!inForce && (fObject == nullptr || !fObject->VSTEV_IsDeferredUpdateActionsStatus()))
        return false;
    auto it = fCache.Find(inAction);
    if (it == fCache.End())
        return false;
    outState = it->second.State();
    if (outDisplayName != nullptr)
        *outDisplayName = it->second.GetDisplayName();
    if (outValueForUpdate != nullptr)
        *outValueForUpdate = it->second.GetValueForUpdate();
    return true;
}

bool VFormObjectTextActionController::_UpdateFontStyles(VStyledTextEditView* inView)
{
    // The results are reset and marked valid before the view is tested, so a missing view counts
    // as computed, with no attributes set and no face states cached, and is not asked for again
    // until _SetActionsStatusDirty.
    fTextStyle = VTextStyle();
    fMixed = 0;
    fFontStylesValid = true;
    ++fFontStyleUpdates;
    if (inView == nullptr)
        return true;
    int32_t start = 0, end = 0;
    inView->GetSelection(start, end);
    const VTextStyle style = inView->GetAttributes(start, end, fMixed);
    const bool readOnly = (inView->GetFlags() & VStyledTextEditView::kSTEV_ReadOnly) != 0;
    for (const StyleAction& action : kStyleActions) {
        VTextStyle copy = style;
        const bool mixed = (fMixed & action.fBit) != 0;
        V8ZUIState state;
        // A face that only part of the selection has counts as checked and mixed at once. With
        // "ab" selected and only "a" bold, fontBold is both, and the toggle in _InvokeAction
        // therefore clears it first.
        state.SetChecked(copy.FaceFlag(action.fBit) || mixed);
        state.SetMixed(mixed);
        state.SetEnabled(!readOnly);
        state.SetVisible(!readOnly);
        Cache(VString(action.fName), state, VString());
        fTextStyle.FaceFlag(action.fBit) = state.IsChecked();
    }
    const uint32_t kCopied[] = {VTextStyle::kFont, VTextStyle::kSize, VTextStyle::kColor, VTextStyle::kBackColor};
    for (uint32_t bit : kCopied) {
        // Size, font and colours are kept only when the whole selection agrees on them. A missing
        // bit in fTextStyle thus means "differs or not given", and _GetActionStatus reports such a
        // size or colour as mixed instead of showing a wrong value. Faces differ: above, a mixed
        // face is stored as set.
        if ((fMixed & bit) != 0 || !style.Has(bit))
            continue;
        fTextStyle.fSet |= bit;
        if (bit == VTextStyle::kFont)
            fTextStyle.fFont = style.fFont;
        else if (bit == VTextStyle::kSize)
            fTextStyle.fSize = style.fSize;
        else if (bit == VTextStyle::kColor)
            fTextStyle.fColor = style.fColor;
        else
            fTextStyle.fBackColor = style.fBackColor;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Status

bool VFormObjectTextActionController::_GetActionStatus(const stCompositeAction& inAction, V8ZUIState& ioState,
                                                       VStyledTextEditView* inView, int32_t inStart, int32_t inEnd,
                                                       bool inCanEdit, bool inIsMultistyle, bool inIsPassword)
{
    // Although inAction is const, its fValueForUpdate is written here and serves as a second
    // result, which ComputeInto reads after the call. Clearing it first keeps an old value from
    // leaking into an answer that has none.
    inAction.fValueForUpdate.Clear();
    const bool styledEdit = inCanEdit && inIsMultistyle;
    const VString& key = inAction.fFullAction;
    V8ZUIState state = ioState;
    // Ends most answers: without a view an action is disabled whatever was worked out, while its
    // visibility is kept. The states are cached before this step, and a cached state passes
    // through it again, so the view is judged afresh on each request.
    auto finish = [&](const V8ZUIState& inState) {
        ioState = inState;
        ioState.SetEnabled(inView != nullptr && inState.IsEnabled());
        return true;
    };
    auto hidden = [](V8ZUIState& ioOne) {
        ioOne.SetEnabled(false);
        ioOne.SetVisible(false);
    };
    // The cache comes first, so an action asked for twice in one pass is worked out once. The
    // lookup is forced because the caller has already emptied the cache if its content was out of
    // date.
    if (!fCache.Empty()) {
        V8ZUIState cached;
        VString value;
        if (_GetDeferredActionStatus(key, cached, true, nullptr, &value)) {
            inAction.fValueForUpdate = value;
            return finish(cached);
        }
    }
    // Edit actions (never cached).
    if (inAction.fTarget == stCompositeAction::kTarget_None && !inAction.fHasParameter) {
        for (const char* name : kEditActions) {
            if (!key.EqualToString(VString(name), false))
                continue;
            // Cut and copy need a non-empty selection and are refused for password text. Paste
            // depends on the pasteboard, which can change while text and selection stay the same,
            // so a cached answer for it would go stale. selectAll has no test and keeps the
            // initial true.
            const bool selection = inStart < inEnd;
            bool enabled = true;
            const std::string action(name);
            if (action == "cut")
                enabled = selection && inCanEdit && !inIsPassword;
            else if (action == "copy")
                enabled = selection && !inIsPassword;
            else if (action == "paste")
                enabled = inCanEdit && VPasteboard::Get().IsTextAvailable();
            else if (action == "clear")
                enabled = inCanEdit;
            else if (action == "undo")
                enabled = inView != nullptr && inView->CanUndo() && inCanEdit;
            else if (action == "redo")
                enabled = inView != nullptr && inView->CanRedo() && inCanEdit;
            ioState.SetEnabled(enabled);
            ioState.SetVisible(true);
            return true;
        }
    }
    if (inAction.fTarget == stCompositeAction::kTarget_Spell) {
        // The commands that apply to the word at the selection start (the
        // checker's current finding when it is misspelled).
        hidden(state);
        state.SetChecked(false);
        if (inView == nullptr || !inView->IsEnabledSpellCheck() || !inView->IsSpellCheckDelegate()) {
            if (!fObject->IsFocused())
                return false;
            Cache(key, state, VString());
            return finish(state);
        }
        // The check at the selection start runs before the current finding is read, so that the
        // suggestions belong to that word. The position is clamped because -1 cast to unsigned
        // would be a huge offset. "spell/suggestion?index=2" then needs a finding with at least
        // two suggestions; other commands need none.
        int32_t suggestion = 0;
        const int32_t command = SpellCommandOfIdentifier(SpellIdentifier(inAction), &suggestion);
        std::vector<int32_t> enabled, checked;
        (void)inView->SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t(std::max(inStart, 0)), enabled, checked,
                                                                   false);
        SpellCheckResult current;
        const bool hasSuggestion = command != kSpellCommand_Replace ||
                                   (suggestion >= 1 && VSpellChecker::Get().GetCurSpellCheckResult(current) &&
                                    size_t(suggestion) <= current.fSuggestions.size());
        const bool applies = command != 0 && inCanEdit && hasSuggestion &&
                             std::find(enabled.begin(), enabled.end(), command) != enabled.end();
        state.SetEnabled(applies);
        state.SetVisible(applies);
        state.SetChecked(std::find(checked.begin(), checked.end(), command) != checked.end());
        Cache(key, state, VString());
        return finish(state);
    }
    if (inAction.fHasParameter) {
        // Only the text's own parameter actions are answered here.
        if (!inAction.IsParameterAction("font") && !inAction.IsParameterAction("fontSize") &&
            !inAction.IsParameterAction("color") && !inAction.IsParameterAction("backgroundColor"))
            return false;
        if (!inIsMultistyle) {
            hidden(state);
        } else {
            state.SetEnabled(styledEdit);
            state.SetVisible(styledEdit);
            state.SetChecked(false);
            if (inAction.IsParameterAction("font")) {
                // Only "font?value=?", the request for the font panel, is offered here; a named
                // font is hidden. The check mark tells that the panel is open on this selection,
                // in which case invoking the action closes it.
                if (!inAction.fValue.EqualToString(VString("?"), false))
                    hidden(state);
                else
                    state.SetChecked(fObject != nullptr && fObject->IsFontPanelOnSelection());
            } else if (inAction.IsParameterAction("fontSize")) {
                double points = 0;
                if (!fFontStylesValid)
                    (void)_UpdateFontStyles(inView);
                // Sizes are compared in twentieths of a point, so tiny differences from converting
                // to text and back do not lose the check mark. For a 10.5 point text (210
                // twentieths), "10.52pt" gives 210.4, rounds to 210 and is checked, while
                // "10.54pt" rounds to 211 and is not. A mixed size checks nothing.
                if (!ParsePoints(inAction.fValue, points))
                    hidden(state);
                else if (fTextStyle.Has(VTextStyle::kSize))
                    state.SetChecked(std::round(points * 20) == std::round(fTextStyle.fSize * 20));
            } else if (inAction.IsParameterAction("color") || inAction.IsParameterAction("backgroundColor")) {
                const bool background = inAction.IsParameterAction("backgroundColor");
                if (background && inAction.fTarget != stCompositeAction::kTarget_None)
                    return false;
                if (!fFontStylesValid)
                    (void)_UpdateFontStyles(inView);
                uint32_t color = 0;
                const uint32_t bit = background ? VTextStyle::kBackColor : VTextStyle::kColor;
                // A "?" asks for the colour panel and names no colour, so it is never checked.
                // Otherwise the selection must have one single colour, and the parsed value must
                // equal it in all 32 bits.
                if (!inAction.fValue.EqualToString(VString("?"), false) && fTextStyle.Has(bit) &&
                    _ParseFontColorFromCSS(inAction.fValue, color, background))
                    state.SetChecked(color == (background ? fTextStyle.fBackColor : fTextStyle.fColor));
            } else {
                return false;
            }
        }
        Cache(key, state, VString());
        return finish(state);
    }
    if (inAction.IsAction("computeExpressions") || inAction.IsAction("freezeExpressions") ||
        inAction.IsAction("visibleReferences")) {
        // Freezing changes the text and so needs an editable styled text; the other two are also
        // offered on a styled text that cannot be edited. The mask is the one _InvokeAction tests,
        // which keeps the check mark in step with the toggle.
        const bool on = inView != nullptr && (inAction.IsAction("freezeExpressions") ? styledEdit : inIsMultistyle);
        state.SetEnabled(on);
        state.SetVisible(on);
        state.SetChecked(on && inAction.IsAction("visibleReferences") && (inView->ShowRefs() & 0x2AA) != 0);
        Cache(key, state, VString());
        return finish(state);
    }
    if (inAction.IsAction("fontSize") || inAction.IsAction("color") || inAction.IsAction("backgroundColor")) {
        const bool background = inAction.IsAction("backgroundColor");
        if (background && inAction.fTarget != stCompositeAction::kTarget_None)
            return false;
        if (!inIsMultistyle) {
            hidden(state);
        } else {
            if (!fFontStylesValid)
                (void)_UpdateFontStyles(inView);
            // Without a parameter these actions report the current value in the form that would
            // set it: a uniform 10.5 points gives "fontSize?value=10.5pt", a red text
            // "color?value=#FF0000". If the selection has no single value, the state turns mixed
            // and no value is given.
            state.SetMixed(false);
            if (inAction.IsAction("fontSize")) {
                if (fTextStyle.Has(VTextStyle::kSize))
                    inAction.fValueForUpdate = VString("fontSize?value=").AppendString(PointsText(fTextStyle.fSize));
                else
                    state.SetMixed(true);
            } else {
                const uint32_t bit = background ? VTextStyle::kBackColor : VTextStyle::kColor;
                if (fTextStyle.Has(bit)) {
                    VString css;
                    _SerializeFontColorToCSS(background ? fTextStyle.fBackColor : fTextStyle.fColor, css, background);
                    inAction.fValueForUpdate =
                        VString(background ? "backgroundColor?value=" : "color?value=").AppendString(css);
                } else {
                    state.SetMixed(true);
                }
            }
            state.SetEnabled(styledEdit);
            state.SetVisible(styledEdit);
        }
        Cache(key, state, inAction.fValueForUpdate);
        return finish(state);
    }
    // What remains needs a view. False means "not answered": nothing is cached, and ComputeInto
    // leaves the caller's entry as it was.
    if (inView == nullptr)
        return false;
    for (const StyleAction& style : kStyleActions) {
        if (!inAction.IsAction(style.fName))
            continue;
        if (!inIsMultistyle) {
            hidden(state);
            Cache(key, state, VString());
            return finish(state);
        }
        // _UpdateFontStyles does not return the face states but stores them in the cache under the
        // names of kStyleActions; the forced lookup that follows fetches the one wanted.
        if (!fFontStylesValid)
            (void)_UpdateFontStyles(inView);
        (void)_GetDeferredActionStatus(VString(style.fName), state, true);
        return finish(state);
    }
    return false;
}

void VFormObjectTextActionController::ComputeInto(V8ZActionUIState& ioEntry, VStyledTextEditView* inView,
                                                  int32_t inStart, int32_t inEnd, bool inCanEdit, bool inIsMultistyle,
                                                  bool inIsPassword)
{
    const stCompositeAction action(ioEntry.Action());
    V8ZUIState state = ioEntry.State();
    if (!_GetActionStatus(action, state, inView, inStart, inEnd, inCanEdit, inIsMultistyle, inIsPassword))
        return;
    // A spell suggestion is named by its word; one the finding does not have
    // is hidden.
    if (action.fTarget == stCompositeAction::kTarget_Spell && action.IsParameterAction("suggestion")) {
        // Indexes in the action count from 1, the suggestions from 0: "?index=2" shows
        // fSuggestions[1]. With only two suggestions "?index=3" leaves the name empty.
        int32_t n = 0;
        (void)SpellCommandOfIdentifier(SpellIdentifier(action), &n);
        SpellCheckResult current;
        VString name;
        if (n >= 1 && VSpellChecker::Get().GetCurSpellCheckResult(current) && size_t(n) <= current.fSuggestions.size())
            name = current.fSuggestions[size_t(n) - 1];
        ioEntry.SetDisplayName(name);
        if (name.IsEmpty())
            state.SetVisible(false);
    }
    ioEntry.SetState(state);
    ioEntry.SetValueForUpdate(action.fValueForUpdate);
}

void VFormObjectTextActionController::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    if (fObject == nullptr)
        return;
    VStyledTextEditView* view = fObject->GetVFrameTextEdit();
    const bool canEdit = !fObject->IsDimmed() && fObject->GetEnterable();
    const bool multistyle = fObject->IsMultistyle();
    int32_t start = 0, end = 0;
    if (view != nullptr) {
        view->GetSelection(start, end);
        // A negative selection end stands for the end of the text. It is resolved once here, since
        // the tests further on compare start < end.
        if (end < 0)
            end = int32_t(view->GetTextLength());
    }
    const bool password = view != nullptr && view->IsPasswordView();
    // After an action the cache is empty and the entry is deferred: the first request fills the
    // cache, later ones reuse it. Actions missing from the cache are still worked out below. Once
    // the deferral is over, each request starts from an empty cache, which then serves only within
    // that one pass.
    const bool deferred = fObject->VSTEV_IsDeferredUpdateActionsStatus();
    if (!deferred)
        _SetActionsStatusDirty();
    for (auto it = ioStates.Begin(); it != ioStates.End(); ++it) {
        if (deferred) {
            V8ZUIState state;
            VString name, value;
            if (_GetDeferredActionStatus(it->second.Action(), state, true, &name, &value)) {
                it->second.SetState(state);
                it->second.SetValueForUpdate(value);
                if (!name.IsEmpty())
                    it->second.SetDisplayName(name);
                continue;
            }
        }
        ComputeInto(it->second, view, start, end, canEdit, multistyle, password);
    }
}

// ---------------------------------------------------------------------------
// Invocation

bool VFormObjectTextActionController::IAH_InvokeAction(const VString& inAction)
{
    // Emptied before the action because a face toggle asks _GetActionStatus for the present state
    // and would otherwise get an answer cached for an earlier selection. Emptied again afterwards
    // because that very question has cached the state from before the change.
    _SetActionsStatusDirty();
    const stCompositeAction action(inAction);
    const bool handled = _InvokeAction(action);
    if (handled)
        _SetActionsStatusDirty();
    return handled;
}

bool VFormObjectTextActionController::_InvokeAction(const stCompositeAction& inAction)
{
    if (fObject == nullptr)
        return false;
    // The result tells whether the action is known here, not whether it changed anything; the
    // results of the Do methods are dropped on purpose by the comma expressions. This part runs
    // before the view is fetched, as cut, copy, paste and clear test for a missing view
    // themselves.
    if (inAction.fTarget == stCompositeAction::kTarget_None && !inAction.fHasParameter) {
        const VString& name = inAction.fFullAction;
        auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
        if (is("cut"))
            return (void)fObject->DoCut(), true;
        if (is("copy"))
            return (void)fObject->DoCopy(), true;
        if (is("paste"))
            return (void)fObject->DoPaste(), true;
        if (is("clear"))
            return (void)fObject->DoClear(), true;
        if (is("undo"))
            return (void)fObject->DoUndo(), true;
        if (is("redo"))
            return (void)fObject->DoRedo(), true;
        if (is("selectAll"))
            return fObject->DoSelectAll(), true;
    }
    VStyledTextEditView* view = fObject->GetVFrameTextEdit();
    if (view == nullptr)
        return false;
    const bool canEdit = !fObject->IsDimmed() && fObject->GetEnterable();
    const bool styledEdit = canEdit && fObject->IsMultistyle();
    // The stamp is compared at the end to learn whether the view's text was changed by this
    // action. It is not const because the panel branches renew it, so that a panel's own changes
    // are not counted here.
    uint32_t stamp = view->GetChangeStamp();
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    if (end < 0)
        end = int32_t(view->GetTextLength());
    bool handled = false;
    if (inAction.fTarget == stCompositeAction::kTarget_Spell) {
        // Only for a view that checks its spelling and is the checker's text.
        if (!view->IsEnabledSpellCheck() || !view->IsSpellCheckDelegate())
            return false;
        int32_t suggestion = 0;
        const int32_t command = SpellCommandOfIdentifier(SpellIdentifier(inAction), &suggestion);
        // The commands act on the word at the selection start.
        std::vector<int32_t> enabled, checked;
        (void)view->SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t(std::max(start, 0)), enabled, checked, false);
        // A replacement needs the chosen word, taken from the current finding with the index
        // counted from 1; an index out of range does nothing. Other commands pass an empty word.
        // Afterwards the object takes over the checker's continuous setting, which a command may
        // have switched.
        if (command == kSpellCommand_Replace) {
            SpellCheckResult current;
            if (VSpellChecker::Get().GetCurSpellCheckResult(current) && suggestion >= 1 &&
                size_t(suggestion) <= current.fSuggestions.size())
                (void)view->OnSpellCheckContextMenuSelectItem(command, current.fSuggestions[size_t(suggestion) - 1]);
        } else if (command != 0) {
            (void)view->OnSpellCheckContextMenuSelectItem(command, VString());
        }
        fObject->SetSpellCheckContinuous(VSpellChecker::Get().IsEnabledContinuousSpellCheck());
        fObject->Inval(false, true);
        handled = true;
    } else if (inAction.fHasParameter) {
        handled = true;
        if (inAction.IsParameterAction("fontSize")) {
            double points = 0;
            if (styledEdit && ParsePoints(inAction.fValue, points)) {
                VTextStyle style;
                // fSet names size as the one attribute to apply, so font, colour and faces in the
                // selection stay as they are. For "12.5pt" the next line gives floor(13.0) = 13,
                // for "12.4pt" floor(12.9) = 12.
                style.fSet = VTextStyle::kSize;
                style.fSize = std::floor(points + 0.5);   // whole points, halves up
                view->BeginGroupUndo();
                view->SetAttributes(start, end, style);
                view->EndGroupUndo();
            }
        } else if (inAction.IsParameterAction("color") || inAction.IsParameterAction("backgroundColor")) {
            const bool background = inAction.IsParameterAction("backgroundColor");
            uint32_t color = 0;
            // The same refusal as in _GetActionStatus: a background colour with a target is left
            // to another handler. A colour that cannot be parsed, or a text that may not be
            // edited, still counts as handled but changes nothing.
            if (background && inAction.fTarget != stCompositeAction::kTarget_None) {
                handled = false;
            } else if (inAction.fValue.EqualToString(VString("?"), false)) {
                // The colour panel, on the selection of a styled text.
                (void)fObject->OpenColorChooser(!background, false);
                stamp = view->GetChangeStamp();
            } else if (styledEdit && _ParseFontColorFromCSS(inAction.fValue, color, background)) {
                VTextStyle style;
                style.fSet = background ? VTextStyle::kBackColor : VTextStyle::kColor;
                (background ? style.fBackColor : style.fColor) = color;
                view->BeginGroupUndo();
                view->SetAttributes(start, end, style);
                view->EndGroupUndo();
            }
        } else if (inAction.IsParameterAction("font")) {
            if (inAction.fValue.EqualToString(VString("?"), false)) {
                // A panel shown for this selection closes; otherwise it
                // opens (again) on the selection.
                if (fObject->IsFontPanelOnSelection())
                    VFontPanel::Get()->Hide();
                else
                    (void)fObject->OpenFontChooser(false);
                // The panel's own changes are reported by it.
                stamp = view->GetChangeStamp();
            }
        } else {
            handled = false;
        }
    } else if (inAction.IsAction("computeExpressions")) {
        handled = true;
        // The expressions are computed by the form's formula filter when it
        // draws them; nothing to compute without an evaluator here.
    } else if (inAction.IsAction("freezeExpressions")) {
        handled = true;
        if (styledEdit) {
            view->BeginGroupUndo();
            (void)view->FreezeExpressions(0, -1);
            view->EndGroupUndo();
        }
    } else if (inAction.IsAction("visibleReferences")) {
        handled = true;
        // 0x155 shares no bit with the tested mask 0x2AA, while 0x556 shares 0x2. Each value
        // written therefore makes the next test pick the other one, as long as the view hands back
        // what was set.
        if (fObject->IsMultistyle())
            view->ShowRefs((view->ShowRefs() & 0x2AA) != 0 ? 0x155 : 0x556);
    } else {
        for (const StyleAction& style : kStyleActions) {
            if (!inAction.IsAction(style.fName))
                continue;
            handled = true;
            if (!styledEdit)
                break;
            // The cache was emptied on entry, so this reads the present selection; editable and
            // styled are passed as true because styledEdit was just tested. With a partly bold
            // selection the first call finds it checked and removes bold throughout, and a second
            // call sets it throughout.
            V8ZUIState state;
            (void)_GetActionStatus(inAction, state, view, start, end, true, true, view->IsPasswordView());
            VTextStyle change;
            change.fSet = style.fBit;
            change.FaceFlag(style.fBit) = !state.IsChecked();   // a mixed selection counts as checked
            view->BeginGroupUndo();
            view->SetAttributes(start, end, change);
            view->EndGroupUndo();
            break;
        }
    }
    // Only a changed stamp marks the edited text dirty, so an action that was handled without
    // effect does not make the entry look edited.
    if (view->GetChangeStamp() != stamp) {
        fObject->SetEditedTextDirty(true);
        fObject->Inval(false, true);
    }
    return handled;
}

// ---------------------------------------------------------------------------
// The text entry's side

VFormObjectTextActionController* VFormObject_TextEdit::GetActionController()
{
    // Created on first use and owned by the text entry; callers borrow the pointer and must not
    // keep it longer than the entry lives.
    if (!fActions)
        fActions = std::make_unique<VFormObjectTextActionController>(this);
    return fActions.get();
}

bool VFormObject_TextEdit::IAH_InvokeAction(const VString& inAction)
{
    const bool handled = GetActionController()->IAH_InvokeAction(inAction);
    // Deferring has to follow the action: it records the change stamp and selection as the action
    // left them. Recorded earlier, they would no longer match after an edit and the deferral would
    // end at once.
    if (handled)
        VSTEV_DeferUpdateActionsStatus();
    return handled;
}

// The cast gives null both when there is no such object and when it does not handle actions, so
// callers have to test the result.
I8ZActionHandler* VFormObject_TextEdit::IAH_GetNextActionHandler() { return dynamic_cast<I8ZActionHandler*>(GetZ()); }

void VFormObject_TextEdit::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    // Without the focus the collection is left untouched, so the states already in it stand.
    if (IsFocused())
        GetActionController()->IAH_GetActionsStatus(ioStates);
}

void VFormObject_TextEdit::VSTEV_DeferUpdateActionsStatus()
{
    fDeferred = true;
    ScheduleActionsRefresh();
    // Without a view the selection fields keep their old values. That does no harm, since
    // VSTEV_IsDeferredUpdateActionsStatus answers before comparing them when there is no view.
    fDeferredStamp = fView != nullptr ? fView->GetChangeStamp() : 0;
    if (fView != nullptr)
        fView->GetSelection(fDeferredStart, fDeferredEnd);
}

void VFormObject_TextEdit::ScheduleActionsRefresh()
{
    // Each call restarts the delay, so a quick run of actions leads to one refresh after the last
    // of them.
    fRefreshPending = true;
    fRefreshTicks = VTickClock::GetTicks();
}

// Answers true once per scheduled refresh and ends the deferral with it. With a delay of 500, 30
// ticks give 500 and are not yet due, 31 give 516 and are. The unsigned difference stays right
// when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ticks. The product is formed in 64 bits so
// that it cannot overflow.
bool VFormObject_TextEdit::TakeDueActionsRefresh(uint32_t inNow)
{
    // Due once more than half a second went by (the clock counts sixtieths).
    if (!fRefreshPending || uint64_t(uint32_t(inNow - fRefreshTicks)) * 1000 / 60 < kActionsRefreshDelayMs + 1)
        return false;
    fRefreshPending = false;
    fDeferred = false;
    return true;
}

bool VFormObject_TextEdit::VSTEV_IsDeferredUpdateActionsStatus() const
{
    if (!fDeferred)
        return false;
    // The deferral holds only for the very text and selection it was recorded for. Typing or
    // moving the caret ends it before the delay is over, so that the next request works the states
    // out anew.
    if (fView == nullptr)
        return true;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    return fView->GetChangeStamp() == fDeferredStamp && start == fDeferredStart && end == fDeferredEnd;
}

bool VFormObject_TextEdit::DoCut()
{
    const bool done = fView != nullptr && fView->DoCut();
    Inval(false, true);
    return done;
}

// Copying leaves the text as it is, so unlike cut and paste it asks for no redraw.
bool VFormObject_TextEdit::DoCopy() { return fView != nullptr && fView->DoCopy(); }

bool VFormObject_TextEdit::DoPaste()
{
    const bool done = fView != nullptr && fView->DoPaste();
    Inval(false, true);
    return done;
}

bool VFormObject_TextEdit::DoClear()
{
    if (fView == nullptr || !GetEnterable())
        return false;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    if (start >= end)
        return false;
    // The selection is replaced by nothing and then collapsed to its start, because the old end
    // may now lie past the text: clearing 3 to 7 leaves the caret at 3.
    const bool done = fView->SetSpanText(VString(), start, end);
    fView->Select(start, start, true);
    Inval(false, true);
    return done;
}

bool VFormObject_TextEdit::DoUndo() { return false; }   // the view keeps no undo yet
bool VFormObject_TextEdit::DoRedo() { return false; }

bool VFormObject_TextEdit::DoFocusEditAction(EFocusEditAction inAction)
{
    switch (inAction) {
        case EFocusEditAction::kCopy:
            return DoCopy();
        case EFocusEditAction::kPaste:
            return DoPaste();
        case EFocusEditAction::kCut:
            return DoCut();
        case EFocusEditAction::kClear:
            return DoClear();
        case EFocusEditAction::kSelectAll:
            // Selecting all gives no result of its own, so the presence of a view stands in for
            // success.
            DoSelectAll();
            return fView != nullptr;
        case EFocusEditAction::kUndo:
            return DoUndo();
        case EFocusEditAction::kRedo:
            return DoRedo();
    }
    // Reached only for a value outside the listed ones. The switch has no default, which lets a
    // compiler warn when an enumerator is added and not handled.
    return false;
}

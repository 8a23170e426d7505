// The styled-text commands: they read and change the styled text of the
// multi-style objects a target designates (through each object's data
// source, the text read as span text or RTF and written back in the
// object's storage format) or of a text variable or field (always written
// back as span text). Positions come 1-based from the language; -1000 and
// -1001 stand for the start and end of the object's selection and 0 for
// the end of the text. Expressions inside the text are computed only
// through the formula command filter (VStyledTextServices).
#include <functional>
#include <vector>

#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/commands/detail/VFormCommandTarget.h"
#include "forms/styleddoc/detail/VStyledTextAttributePairs.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VCSS.h"
#include "platform/graphics/VFont.h"
#include "platform/text/VStyledText.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSource.h"

using namespace ovak;
using namespace formcmd;

namespace {

// Positions after the language's value was decreased by 1.
constexpr int32_t kTextEnd = -1;
// Two special values the language passes reach the code one lower: -1000 arrives as -1001 and
// -1001 as -1002. A test against the raw language values would therefore take the start of the
// selection for its end.
constexpr int32_t kHighlightStart = -1001;
constexpr int32_t kHighlightEnd = -1002;
constexpr int32_t kErrorHighlightWithoutView = 59;

// How ReadRange fills in missing positions. Without a start, kSelection and kInsert take the
// current selection and the others the whole text. With a start but no end, kWhole and kInsert
// give an empty range at the start, while kGiven, kWholeToEnd and kSelection run to the end of the
// text.
enum class Rule { kGiven, kWhole, kWholeToEnd, kSelection, kInsert };

// A 0-based range whose end is exclusive once resolved. Until ResolveRange has run, either member
// may still hold one of the negative special values, so neither may be used as an index before
// that. The defaults cover the whole text.
struct Range {
    int32_t fStart = 0;
    int32_t fEnd = kTextEnd;
};

using Change = std::function<bool(VStyledText& ioText, int32_t inStart, int32_t inEnd)>;

// Null for an object of another class, and also for a null argument, since dynamic_cast passes
// null through. Callers can thus hand over a lookup result directly and test once.
VFormObject_TextEdit_MultiStyle* AsMultiStyle(VFormObject_runtime* inObject)
{
    return dynamic_cast<VFormObject_TextEdit_MultiStyle*>(inObject);
}

// An end that cannot be compared with a start yet, because its real value depends on the text
// length or on a view's selection.
bool IsSpecialEnd(int32_t inEnd) { return inEnd == kTextEnd || inEnd == kHighlightStart || inEnd == kHighlightEnd; }

// True when the 1-based parameter was passed and has a value to point at. The range check comes
// first because fParameters is indexed with inNumber - 1.
bool HasTextParam(runtime8zLink* inLink, int inNumber)
{
    return inNumber >= 1 && inNumber <= inLink->fParameterCount && inLink->fParameters[inNumber - 1] != nullptr;
}

// The first designated multi-style object that has an edit view.
VFormObject_TextEdit_MultiStyle* FirstWithView(const Target& inTarget)
{
    VFormObject_TextEdit_MultiStyle* found = nullptr;
    // The walk has no early exit, so the test on found is what keeps the first match from being
    // replaced by later ones.
    ForEach(inTarget, [&](VFormObject_runtime& o) {
        VFormObject_TextEdit_MultiStyle* object = AsMultiStyle(&o);
        if (found == nullptr && object != nullptr && object->GetVFrameTextEdit() != nullptr)
            found = object;
    });
    return found;
}

// The current selection of the target's object (0-based); the whole text
// without an object or for a selection whose end lies before its start.
Range CurrentSelection(const Target& inTarget)
{
    Range range;
    VFormObject_TextEdit_MultiStyle* object = FirstWithView(inTarget);
    if (object == nullptr)
        return range;
    int32_t start = 0, end = 0;
    // The object counts from 1 here, so 3 and 7 become 2 and 6. A value of 0 stays 0: decreasing
    // it would give -1, which the resolving code reads as the end of the text.
    object->GetHighlightedText(start, end);
    if (start > 0)
        --start;
    if (end > 0)
        --end;
    if (end < start)
        return range;
    // These are plain numbers, not the special values, so the range also works for a target given
    // by variable, where no view is handed to ResolvePosition.
    return {start, end};
}

// Reads the range at parameters inNumber and inNumber + 1 with the
// defaults of the rule; false when the range rule rejects it.
bool ReadRange(runtime8zLink* inLink, const Target& inTarget, int inNumber, Rule inRule, Range& outRange)
{
    const bool hasStart = HasTextParam(inLink, inNumber);
    const bool hasEnd = HasTextParam(inLink, inNumber + 1);
    Range range;
    // Without a start the end parameter is ignored, even when it was passed.
    if (!hasStart) {
        if (inRule == Rule::kSelection || inRule == Rule::kInsert)
            range = CurrentSelection(inTarget);
    } else {
        // The shift to 0-based also turns the language's 0 into kTextEnd: start 1 becomes 0, start
        // 0 becomes -1.
        range.fStart = GetLongParam(inLink, inNumber) - 1;
        if (hasEnd)
            range.fEnd = GetLongParam(inLink, inNumber + 1) - 1;
        else if (inRule == Rule::kWhole || inRule == Rule::kInsert)
            range.fEnd = range.fStart;
        else
            range.fEnd = kTextEnd;
        // For an insertion, an explicit end of 0 means the same as no end: start 4 with end 0
        // becomes 3 to 3, so nothing after the insertion point is replaced.
        if (inRule == Rule::kInsert && hasEnd && range.fEnd == kTextEnd)
            range.fEnd = range.fStart;
    }
    outRange = range;
    // Start 5 with end 3 becomes 4 and 2 and is rejected here. Start 5 with end 0 becomes 4 and -1
    // and passes, because the real end is known only once the text has been read.
    return range.fEnd >= range.fStart || IsSpecialEnd(range.fEnd);
}

// Resolves one position against a text of inLength characters and the
// view serving the highlight-relative values (by name only).
bool ResolvePosition(runtime8zLink* inLink, int32_t& ioPos, int32_t inLength, const VStyledTextEditView* inView)
{
    // It loops because a selection value taken from the view is looked at again if it is itself
    // negative. The guard bounds the rounds, and whatever is still negative afterwards is raised
    // to 0 by the clamp below.
    for (int guard = 0; ioPos < 0 && guard < 4; ++guard) {
        if (ioPos == kTextEnd) {
            ioPos = inLength;
        } else if (ioPos == kHighlightStart || ioPos == kHighlightEnd) {
            // A position relative to the selection has no meaning without a view, so the language
            // error is raised here and the caller must stop without touching the text.
            if (inView == nullptr) {
                zsyntax(kErrorHighlightWithoutView, inLink);
                return false;
            }
            int32_t start = 0, end = 0;
            inView->GetSelection(start, end);
            ioPos = ioPos == kHighlightStart ? start : end;
        } else {
            // Any other negative position counts as the start of the text.
            ioPos = 0;
        }
    }
    // Positions past the end are pulled back rather than refused: in a text of 10 characters, 14
    // becomes 10.
    ioPos = std::min(std::max(ioPos, 0), inLength);
    return true;
}

// Turns both ends into real offsets in place. On failure ioRange may be half resolved, so it must
// not be used again.
bool ResolveRange(runtime8zLink* inLink, Range& ioRange, int32_t inLength, const VStyledTextEditView* inView)
{
    // This has to be worked out before the calls below overwrite the special values. The
    // comparison holds for -1001, -1002 and anything lower, but not for kTextEnd.
    const bool relative = ioRange.fStart <= kHighlightStart || ioRange.fEnd <= kHighlightStart;
    if (!ResolvePosition(inLink, ioRange.fStart, inLength, inView) ||
        !ResolvePosition(inLink, ioRange.fEnd, inLength, inView))
        return false;
    // ReadRange lets a special end pass unchecked, so an order that depends on the selection can
    // only be tested now. With 3 to 7 selected, a range from the selection's end to its start
    // becomes 7 to 3 and is refused.
    if (relative && ioRange.fEnd < ioRange.fStart)
        return false;
    return true;
}

// The view that serves highlight-relative positions: the object's, for a
// target given by name.
const VStyledTextEditView* ViewFor(const Target& inTarget, VFormObject_TextEdit_MultiStyle* inObject)
{
    // A target given by variable gets no view, so selection-relative positions in it end in the
    // error raised by ResolvePosition.
    return inObject != nullptr && !inTarget.fByVariable ? inObject->GetVFrameTextEdit() : nullptr;
}

// Reads a stored text, changes the range and writes the result back in
// place: as RTF when asked, else as span text. False on any failure (the
// text is then left as it was).
bool ChangeStoredText(runtime8zLink* inLink, VString& ioText, Range inRange, const VStyledTextEditView* inView,
                      const Change& inChange, bool inAsRTF)
{
    VStyledText text;
    if (!VDocHTMLParserSerializer::ParseText(ioText, text))
        return false;
    // inRange is a copy, so resolving it against this text leaves the caller's special values
    // intact.
    if (!ResolveRange(inLink, inRange, text.GetLength(), inView))
        return false;
    if (!inChange(text, inRange.fStart, inRange.fEnd))
        return false;
    // ioText is assigned only after parsing, resolving and changing have all succeeded, which is
    // what lets a caller store it without any undoing.
    ioText = inAsRTF ? text.ToRTF() : text.ToSpan();
    return true;
}

// The live view of the focused object designated by name, or null.
VStyledTextEditView* LiveView(const Target& inTarget, VFormObject_TextEdit_MultiStyle* inObject)
{
    // An object that is not focused is changed through its data source instead, as is any object
    // when the target was given by variable.
    if (inObject == nullptr || inTarget.fByVariable || !inObject->IsFocused())
        return nullptr;
    return inObject->GetVFrameTextEdit();
}

// Changes the range in the focused object's view, as one undo step; the
// object's edited text is then changed (validated into its data source as
// typing is) and redrawn.
bool ChangeInView(runtime8zLink* inLink, VFormObject_TextEdit_MultiStyle& ioObject, VStyledTextEditView& ioView,
                  Range inRange, const Change& inChange)
{
    // The change is made on a local styled text and the view gets the whole result back, so a
    // failing change leaves the view's text untouched.
    VStyledText text = ioView.GetStyledText();
    if (!ResolveRange(inLink, inRange, text.GetLength(), &ioView))
        return false;
    // Opened only after the range has resolved. From here on, every path must reach EndGroupUndo,
    // which is why a failed change is tested after the group is closed.
    ioView.BeginGroupUndo();
    const bool ok = inChange(text, inRange.fStart, inRange.fEnd);
    if (ok) {
        int32_t start = 0, end = 0;
        // The selection is read before the whole text is replaced and set again afterwards with
        // the same offsets.
        ioView.GetSelection(start, end);
        (void)ioView.SetSpanText(text.ToSpan());   // written by the model: it parses
        ioView.Select(start, end, false);
    }
    ioView.EndGroupUndo();
    if (!ok)
        return false;
    // Reached only on success, so a refused change does not mark the object as edited.
    ioObject.SetEditedTextDirty(true);
    ioObject.RequestInval();
    return true;
}

// The walk of the writers: the focused object named by the target changes
// in its live view; otherwise the text changes once, through the first
// matching multi-style object with a data source; every matching object
// is refreshed. Without a matching object, parameter 1 as a variable or
// field (when it is one). inObjectsOnly: variables are not concerned.
bool RunWriter(runtime8zLink* inLink, const Target& inTarget, const Range& inRange, const Change& inChange,
               bool inObjectsOnly = false)
{
    // ok becomes false at the first failure and makes the walk skip the objects that follow.
    // handled records that a multi-style object matched, and changed that a stored text has been
    // written.
    bool ok = true;
    bool handled = false;
    bool changed = false;
    ForEach(inTarget, [&](VFormObject_runtime& o) {
        VFormObject_TextEdit_MultiStyle* object = AsMultiStyle(&o);
        if (!ok || object == nullptr)
            return;
        // Set even when the object turns out to have no data source. The command then succeeds
        // without a change and does not fall back to the variable.
        handled = true;
        if (VStyledTextEditView* view = LiveView(inTarget, object)) {
            ok = ChangeInView(inLink, *object, *view, inRange, inChange);
            return;
        }
        // The change has been stored through an earlier object, so this one only has to show it
        // again. Running it twice would, for example, insert the same text twice where objects
        // share one source.
        if (changed) {
            object->MarkForRefresh();
            return;
        }
        VDataSource* source = object->GetDataSource();
        if (source == nullptr)
            return;
        VString text;
        // Data source calls answer 0 for success. The order of the tests matters: nothing is
        // stored unless reading and changing both worked, and the object itself decides between
        // RTF and span text.
        if (source->GetString(text) != 0 ||
            !ChangeStoredText(inLink, text, inRange, ViewFor(inTarget, object), inChange,
                              object->IsMultistyleFormatRTF()) ||
            source->SetString(text) != 0) {
            ok = false;
            return;
        }
        changed = true;
        object->MarkForRefresh();
    });
    // The variable is tried only when no multi-style object matched, the target was given by
    // variable and the command allows it.
    if (!ok || handled || inObjectsOnly || !inTarget.fByVariable)
        return ok;
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, 1, false));
    // Parameter 1 is not something that can be written to, so there is nothing to change and the
    // command still counts as successful.
    if (!source)
        return true;
    VString text;
    if (source->GetString(text) != 0)
        return false;
    // The null view makes selection-relative positions fail, and the last argument keeps the
    // result in span text.
    if (!ChangeStoredText(inLink, text, inRange, nullptr, inChange, false))
        return false;
    return source->SetString(text) == 0;
}

// The text a reader reads: the live view of the focused object of the
// name, else the data source of the first object of the name (a
// multi-style object), else parameter 1 as a variable or field
// (or, unless inNeedVariable, as any text expression).
bool ReadSourceText(runtime8zLink* inLink, const Target& inTarget, bool inNeedVariable, VString& outText,
                    const VStyledTextEditView*& outView, bool& outFound)
{
    // Two answers leave this method. The return value is false when reading failed; outFound is
    // false when there was nothing to read, which is not an error by itself. outView stays null
    // unless an object supplied the text.
    outView = nullptr;
    outFound = false;
    if (!inTarget.fByVariable) {
        VFormObject_TextEdit_MultiStyle* focused = nullptr;
        // The whole set is searched for a focused object first, so text being edited is read from
        // its view and not from the data source.
        ForEach(inTarget, [&](VFormObject_runtime& o) {
            if (focused == nullptr && LiveView(inTarget, AsMultiStyle(&o)) != nullptr)
                focused = AsMultiStyle(&o);
        });
        if (focused != nullptr) {
            outFound = true;
            outView = focused->GetVFrameTextEdit();
            outText = outView->GetSpanText();
            return true;
        }
        // Only the first object of the name counts here. If it is not a multi-style object or has
        // no data source, the answer is "nothing found", even when a later object would qualify.
        VFormObject_TextEdit_MultiStyle* object = AsMultiStyle(First(inTarget));
        if (object == nullptr || object->GetDataSource() == nullptr)
            return true;
        outFound = true;
        outView = object->GetVFrameTextEdit();
        return object->GetDataSource()->GetString(outText) == 0;
    }
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, 1, false));
    if (source) {
        outFound = true;
        return source->GetString(outText) == 0;
    }
    if (inNeedVariable)
        return true;
    // An expression has no data source, only a value. If that cannot be read either, found and
    // success are both false.
    outFound = GetStringParam(inLink, 1, outText);
    return outFound;
}

// Reads a stored text as a styled text with a resolved range.
bool ReadStyled(runtime8zLink* inLink, const Target& inTarget, bool inNeedVariable, Range& ioRange,
                VStyledText& outText, bool& outFound)
{
    VString text;
    const VStyledTextEditView* view = nullptr;
    if (!ReadSourceText(inLink, inTarget, inNeedVariable, text, view, outFound))
        return false;
    // With nothing found, outText stays as passed in and ioRange keeps its unresolved special
    // values, so a caller that cuts by the range has to look at outFound first.
    if (!outFound)
        return true;
    if (!VDocHTMLParserSerializer::ParseText(text, outText))
        return false;
    return ResolveRange(inLink, ioRange, outText.GetLength(), view);
}

// Fetches the font list and scans it on each call, so every font pair in a command costs one pass
// over the list.
bool IsFontName(const VString& inName)
{
    std::vector<VString> names;
    VFontMgr::GetFontNameList(names);
    for (const VString& name : names)
        if (name.EqualToString(inName, false))
            return true;
    return false;
}

// A colour given as a longint (opaque) or as a CSS colour text; false when
// the text does not parse.
bool ReadColorParam(runtime8zLink* inLink, int inNumber, uint32_t& outARGB)
{
    if (IsAlphaKind(GetParamKind(inLink, inNumber))) {
        VString text;
        return GetStringParam(inLink, inNumber, text) && VCSSUtil::ParseColor(text, outARGB);
    }
    // Keeps the low 24 bits of the longint and forces the alpha byte to full: 0x00FF8000 becomes
    // 0xFFFF8000, and -1 becomes 0xFFFFFFFF.
    outARGB = 0xFF000000u | (uint32_t(GetLongParam(inLink, inNumber)) & 0xFFFFFF);
    return true;
}

// Maps the kind of a reference to the code the language sees. The codes 0 and 3 do not come from
// here: do_STGetContentType uses 0 for a range without references and 3 for one that reaches
// outside its first reference.
int32_t ContentTypeOfKind(int32_t inKind)
{
    switch (inKind) {
        case kSpanTextRef_URL:
            return 1;
        case kSpanTextRef_Expression:
            return 2;
        case kSpanTextRef_User:
            return 5;
        default:
            return 4;
    }
}

// The styled-document area's twin of the command runs first when the
// target is one of its areas; its answer is the command's OK.
bool AnsweredByStyledDocument(runtime8zLink* inLink, int32_t inCommand)
{
    // A return value of true means "already answered", not "succeeded". A twin that ran and failed
    // sets OK to false here and still returns true, so the handler must return at once and not
    // overwrite it.
    bool ok = true;
    if (!stext::CallStyledDocumentTwin(inLink, inCommand, ok))
        return false;
    valuecmds::SetOK(inLink, ok);
    return true;
}

}   // namespace

bool ovak::ReadStyledTextAttributePairs(runtime8zLink* inLink, int inFirst, VTextStyle& ioStyle)
{
    // The pairs: an unknown code is passed over with its value; a font
    // that does not exist is dropped.
    VTextStyle& style = ioStyle;
    // A pair counts only when its value is there too. With inFirst 4 and 7 parameters the pairs
    // are 4/5 and 6/7; with 6 parameters only 4/5 is read and the lone code at 6 is ignored. A
    // repeated code takes the later value.
    for (int p = inFirst; p + 1 <= inLink->fParameterCount; p += 2) {
        const int32_t code = GetLongParam(inLink, p);
        const int v = p + 1;
        switch (code) {
            case 1:
                style.fBold = GetLongParam(inLink, v) != 0;
                // fSet tells a named attribute from one not mentioned: bold given as 0 sets the
                // bit with fBold false, whereas bold left out leaves the bit alone.
                style.fSet |= VTextStyle::kBold;
                break;
            case 2:
                style.fItalic = GetLongParam(inLink, v) != 0;
                style.fSet |= VTextStyle::kItalic;
                break;
            case 3:
                style.fStrike = GetLongParam(inLink, v) != 0;
                style.fSet |= VTextStyle::kStrike;
                break;
            case 4:
                style.fUnderline = GetLongParam(inLink, v) != 0;
                style.fSet |= VTextStyle::kUnderline;
                break;
            case 5: {
                VString font;
                if (GetStringParam(inLink, v, font) && IsFontName(font)) {
                    style.fFont = font;
                    style.fSet |= VTextStyle::kFont;
                }
                break;
            }
            case 6:
                style.fSize = GetLongParam(inLink, v);
                style.fSet |= VTextStyle::kSize;
                break;
            case 7:
                // The bit is set only for a colour that could be read, so an unreadable colour
                // text drops this pair and the other pairs still apply.
                if (ReadColorParam(inLink, v, style.fColor))
                    style.fSet |= VTextStyle::kColor;
                break;
            case 8:
                if (ReadColorParam(inLink, v, style.fBackColor))
                    style.fSet |= VTextStyle::kBackColor;
                break;
            default:
                break;
        }
    }
    // Also true for bits that ioStyle already carried on entry, so a caller that wants to know
    // about the pairs alone must pass a fresh style.
    return style.fSet != 0;
}

// The counterpart of the reader above, with the same codes: the caller's parameters hold the
// codes, and each value is written into the parameter after its code. The value parameter of an
// unknown code is left unchanged, and a lone last code is ignored.
void ovak::WriteStyledTextAttributePairs(runtime8zLink* inLink, int inFirst, const StyledTextAttributeValues& inValues)
{
    for (int p = inFirst; p + 1 <= inLink->fParameterCount; p += 2) {
        const int v = p + 1;
        switch (GetLongParam(inLink, p)) {
            case 1:
                SetLongParam(inLink, v, inValues.fBold);
                break;
            case 2:
                SetLongParam(inLink, v, inValues.fItalic);
                break;
            case 3:
                SetLongParam(inLink, v, inValues.fStrike);
                break;
            case 4:
                SetLongParam(inLink, v, inValues.fUnderline);
                break;
            case 5:
                SetStringParam(inLink, v, inValues.fFont);
                break;
            case 6:
                // The cast drops any fraction, so 12.5 is reported as 12. A size of -1 stays -1.
                SetLongParam(inLink, v, int32_t(inValues.fSize));
                break;
            case 7:
                // The alpha byte is removed so that the language gets a non-negative number:
                // 0xFFFFFFFF is reported as 16777215.
                SetLongParam(inLink, v, int32_t(inValues.fColor & 0xFFFFFF));
                break;
            case 8:
                SetLongParam(inLink, v, int32_t(inValues.fBackColor & 0xFFFFFF));
                break;
            default:
                break;
        }
    }
}

// ---------------------------------------------------------------------------
// Writers

void do_STSetPlainText(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1136))
        return;
    const Target target = ReadTarget(inLink);
    VString newText;
    if (!GetStringParam(inLink, target.fNext, newText)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    Range range;
    // With kWhole, leaving out both positions replaces the whole text, while a start alone
    // inserts: start 4 gives the empty range 3 to 3.
    if (!ReadRange(inLink, target, target.fNext + 1, Rule::kWhole, range)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    valuecmds::SetOK(inLink, RunWriter(inLink, target, range, [&](VStyledText& t, int32_t s, int32_t e) {
                         // The new text goes in as it is and is not parsed, so tags in it stay
                         // visible characters; do_STSetStyledText is the one that parses.
                         t.ReplacePlain(s, e, newText);
                         return true;
                     }));
}

void do_STSetStyledText(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1115))
        return;
    const Target target = ReadTarget(inLink);
    VString newText;
    if (!GetStringParam(inLink, target.fNext, newText)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    Range range;
    VStyledText inserted;
    // The new text is parsed once, before the walk, so text that cannot be parsed fails the
    // command before any object or variable has been changed.
    if (!ReadRange(inLink, target, target.fNext + 1, Rule::kWhole, range) ||
        !VDocHTMLParserSerializer::ParseText(newText, inserted)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    valuecmds::SetOK(inLink, RunWriter(inLink, target, range, [&](VStyledText& t, int32_t s, int32_t e) {
                         t.Replace(s, e, inserted);
                         return true;
                     }));
}

void do_STSetStyledTextAttributes(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1093))
        return;
    const Target target = ReadTarget(inLink);
    Range range;
    // The two positions sit before the attribute pairs, so the pairs begin at fNext + 2 whatever
    // the positions hold.
    if (!ReadRange(inLink, target, target.fNext, Rule::kGiven, range)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VTextStyle style;
    (void)ReadStyledTextAttributePairs(inLink, target.fNext + 2, style);
    // No usable pair, for instance only an unknown font, is a success without a change. Returning
    // here also avoids rewriting and refreshing texts for nothing.
    if (style.fSet == 0) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    valuecmds::SetOK(inLink, RunWriter(inLink, target, range, [&](VStyledText& t, int32_t s, int32_t e) {
                         t.ApplyStyle(s, e, style);
                         return true;
                     }));
}

void do_STInsertURL(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1280))
        return;
    const Target target = ReadTarget(inLink);
    VString urlText, urlAddress;
    if (!GetStringParam(inLink, target.fNext, urlText)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (!GetStringParam(inLink, target.fNext + 1, urlAddress)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    Range range;
    if (!ReadRange(inLink, target, target.fNext + 2, Rule::kInsert, range)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    valuecmds::SetOK(inLink, RunWriter(inLink, target, range, [&](VStyledText& t, int32_t s, int32_t e) {
                         // The address is the reference's source and urlText the text it shows,
                         // which is the reverse of the parameter order. do_STGetURL reads them
                         // back from fSource and fShown.
                         t.ReplaceByRef(s, e, kSpanTextRef_URL, urlAddress, urlText);
                         return true;
                     }));
}

void do_STInsertExpression(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1281))
        return;
    const Target target = ReadTarget(inLink);
    VString expression, normalized;
    if (!GetStringParam(inLink, target.fNext, expression)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    Range range;
    // The expression is normalized before the walk, so one that is refused leaves the texts
    // untouched.
    if (!ReadRange(inLink, target, target.fNext + 1, Rule::kInsert, range) ||
        !stext::NormalizeExpression(inLink, expression, true, normalized)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    valuecmds::SetOK(inLink, RunWriter(inLink, target, range, [&](VStyledText& t, int32_t s, int32_t e) {
                         // Nothing is evaluated here: the reference is stored with a single space
                         // as its shown text.
                         t.ReplaceByRef(s, e, kSpanTextRef_Expression, normalized, VString(" "));
                         return true;
                     }));
}

void do_STFreezeExpressions(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1282))
        return;
    const Target target = ReadTarget(inLink);
    Range range;
    if (!ReadRange(inLink, target, target.fNext, Rule::kSelection, range)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    // Built once and shared by the objects of the walk. It has to be a local that outlives
    // RunWriter, since the change passes its address.
    const VRefEvaluator evaluator = stext::MakeEvaluator(runtime8zLink::LanguageContextOf(inLink));
    valuecmds::SetOK(inLink, RunWriter(inLink, target, range, [&](VStyledText& t, int32_t s, int32_t e) {
                         (void)t.FreezeExpressions(s, e, &evaluator);
                         return true;
                     }));
}

void do_STComputeExpressions(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1285))
        return;
    const Target target = ReadTarget(inLink);
    Range range;
    if (!ReadRange(inLink, target, target.fNext, Rule::kSelection, range)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    // The objects show the values; a variable or field is left alone.
    const VRefEvaluator evaluator = stext::MakeEvaluator(runtime8zLink::LanguageContextOf(inLink));
    // The last argument sets inObjectsOnly: when no multi-style object matches, the command ends
    // with OK true and the variable unread.
    valuecmds::SetOK(inLink, RunWriter(
                                 inLink, target, range,
                                 [&](VStyledText& t, int32_t s, int32_t e) {
                                     (void)t.ComputeExpressions(s, e, evaluator);
                                     return true;
                                 },
                                 true));
}

void do_STSetOptions(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1289))
        return;
    const Target target = ReadTarget(inLink);
    std::vector<bool> shows;
    // All pairs are checked before the first object is touched, so a wrong option code or a
    // missing value leaves the views unchanged. Options are collected in order and applied in that
    // order.
    for (int p = target.fNext; p <= inLink->fParameterCount; p += 2) {
        if (GetLongParam(inLink, p) != 1 || !HasTextParam(inLink, p + 1)) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        shows.push_back(GetLongParam(inLink, p + 1) != 0);
    }
    ForEach(target, [&](VFormObject_runtime& o) {
        VFormObject_TextEdit_MultiStyle* object = AsMultiStyle(&o);
        if (object == nullptr)
            return;
        // The view has to be created first, because the loop below uses it without a test for
        // null.
        object->CreateTEFrame();
        for (bool show : shows)
            object->GetVFrameTextEdit()->ShowRefs(show ? kSpanRefs_ExpressionSources : kSpanRefs_AllValues);
        object->RequestInval();
    });
    valuecmds::SetOK(inLink, true);
}

void do_STGetOptions(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1290))
        return;
    const Target target = ReadTarget(inLink);
    // Holds the number of the parameter to fill. When the option is repeated, only the last one is
    // written; 0 means that none was asked for.
    int variable = 0;
    for (int p = target.fNext; p <= inLink->fParameterCount; p += 2) {
        if (GetLongParam(inLink, p) != 1 || !HasTextParam(inLink, p + 1)) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        variable = p + 1;
    }
    // The focus object when it matches, else the last match of a variable,
    // else the first object of the name.
    VFormObject_runtime* chosen = nullptr;
    VFormObject_runtime* last = nullptr;
    ForEach(target, [&](VFormObject_runtime& o) {
        if (o.IsFocused())
            chosen = &o;
        last = &o;
    });
    // chosen may still be null here when a variable matches no object; AsMultiStyle passes the
    // null on and the command fails.
    if (chosen == nullptr)
        chosen = target.fByVariable ? last : First(target);
    VFormObject_TextEdit_MultiStyle* object = AsMultiStyle(chosen);
    if (object == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const VStyledTextEditView* view = object->GetVFrameTextEdit();
    // An object without a view answers 0. One bit in common with the mask is enough to answer 1.
    const bool sources = view != nullptr && (view->ShowRefs() & 0x2AA) != 0;
    if (variable > 0)
        SetLongParam(inLink, variable, sources ? 1 : 0);
    valuecmds::SetOK(inLink, true);
}

// ---------------------------------------------------------------------------
// Readers

void do_STExtractPlainText(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1092))
        return;
    const Target target = ReadTarget(inLink);
    const int32_t option = GetSpanRefTypeFromParam(inLink, target.fNext);
    // The function result is set on the failing paths too, so the expression that called the
    // command gets an empty text along with OK false.
    if (option < 0) {
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    VString text, plain;
    const VStyledTextEditView* view = nullptr;
    bool found = false;
    // With nothing found, the second test is skipped, plain stays empty and the command succeeds
    // with an empty text.
    if (!ReadSourceText(inLink, target, false, text, view, found) ||
        (found && !GetPlainTextEx(text, plain, option, runtime8zLink::LanguageContextOf(inLink)))) {
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    returnString(inLink, plain);
    valuecmds::SetOK(inLink, true);
}

void do_STGetStyledText(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1116))
        return;
    const Target target = ReadTarget(inLink);
    Range range;
    // A plain range is taken only when its end lies after its start.
    if (!ReadRange(inLink, target, target.fNext, Rule::kWholeToEnd, range) ||
        (!IsSpecialEnd(range.fEnd) && range.fEnd <= range.fStart)) {
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    VStyledText text;
    bool found = false;
    // The third argument asks for a variable or field, so a plain text expression as parameter 1
    // is treated as nothing found.
    if (!ReadStyled(inLink, target, true, range, text, found)) {
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    // The range was resolved only if a text was found. Slicing without this test would use the
    // special values as offsets.
    returnString(inLink, found ? text.Slice(range.fStart, range.fEnd).ToSpan() : VString());
    valuecmds::SetOK(inLink, true);
}

void do_STGetStyledTextAttributes(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1094))
        return;
    const Target target = ReadTarget(inLink);
    Range range;
    VString text;
    const VStyledTextEditView* view = nullptr;
    bool found = false;
    if (!ReadRange(inLink, target, target.fNext, Rule::kGiven, range) ||
        !ReadSourceText(inLink, target, false, text, view, found)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VStyledText styled;
    VString font;
    // These starting values are what the caller gets when no text is found: no font name, size -1,
    // the four styles 0, black text and a white background.
    double size = -1;
    int32_t bold = 0, italic = 0, underline = 0, strike = 0;
    uint32_t color = 0xFF000000u, back = 0xFFFFFFFFu;
    if (found) {
        // The text is parsed here only for its length, which the range needs. GetTaggedTextStyle
        // takes the unparsed text again, with offsets that must already be resolved.
        if (!VDocHTMLParserSerializer::ParseText(text, styled) ||
            !ResolveRange(inLink, range, styled.GetLength(), view)) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        // The properties hold pointers to the locals above, so the call below fills those directly
        // and they must stay alive until it returns.
        StyleProperties properties;
        properties.fFontName = &font;
        properties.fFontSize = &size;
        properties.fBold = &bold;
        properties.fItalic = &italic;
        properties.fUnderline = &underline;
        properties.fStrikethrough = &strike;
        properties.fTextColor = &color;
        properties.fBackColor = &back;
        if (!GetTaggedTextStyle(text, properties, range.fStart, range.fEnd)) {
            valuecmds::SetOK(inLink, false);
            return;
        }
    }
    StyledTextAttributeValues values;
    values.fFont = font;
    values.fSize = size;
    values.fBold = bold;
    values.fItalic = italic;
    values.fUnderline = underline;
    values.fStrike = strike;
    values.fColor = color;
    values.fBackColor = back;
    WriteStyledTextAttributePairs(inLink, target.fNext + 2, values);
    valuecmds::SetOK(inLink, true);
}

void do_STGetContentType(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1286))
        return;
    const Target target = ReadTarget(inLink);
    // The two result parameters follow the two positions. Either may be missing, and it is then
    // simply not written.
    const int startBlock = target.fNext + 2, endBlock = target.fNext + 3;
    Range range;
    VStyledText text;
    bool found = false;
    if (!ReadRange(inLink, target, target.fNext, Rule::kSelection, range) ||
        !ReadStyled(inLink, target, false, range, text, found)) {
        returnLong(inLink, 0);
        valuecmds::SetOK(inLink, false);
        return;
    }
    const std::vector<VStyledText::RefAt> refs = text.GetRefs(range.fStart, range.fEnd);
    int32_t type = 0;
    // The block is where the found content starts and ends, still 0-based. With no reference ahead
    // it runs to the end of the text.
    int32_t blockStart = range.fStart, blockEnd = text.GetLength();
    const bool wantsRun = HasTextParam(inLink, endBlock);
    if (refs.empty()) {
        // For plain text the block ends where the next reference begins. The first hit is taken,
        // which relies on the references coming in text order; one that began before the range is
        // passed over.
        for (const VStyledText::RefAt& next : text.GetRefs(range.fStart, -1))
            if (next.fStart >= range.fStart) {
                blockEnd = next.fStart;
                break;
            }
        if (wantsRun)
            blockEnd = std::min(blockEnd, text.GetStyleRunEnd(range.fStart));
    } else {
        const VStyledText::RefAt& ref = refs.front();
        // Only the first reference touched by the range decides. With a URL at 5 to 9, the range 6
        // to 8 lies inside and gives type 1, while 6 to 12 reaches past it and gives 3.
        const bool inside = range.fStart >= ref.fStart && range.fEnd <= ref.fEnd;
        type = inside ? ContentTypeOfKind(ref.fKind) : 3;
        // A range that starts in the reference reports the whole reference: for 6 to 8 in a
        // reference at 5 to 9 the caller gets 6 and 10. A range starting earlier, such as 2 to 7,
        // reports the text before it and gets 3 and 6.
        if (range.fStart >= ref.fStart) {
            blockStart = ref.fStart;
            blockEnd = ref.fEnd;
        } else {
            blockEnd = ref.fStart;
            if (wantsRun)
                blockEnd = std::min(blockEnd, text.GetStyleRunEnd(range.fStart));
        }
    }
    // The offsets go back to the language's 1-based positions.
    if (HasTextParam(inLink, startBlock))
        SetLongParam(inLink, startBlock, blockStart + 1);
    if (wantsRun)
        SetLongParam(inLink, endBlock, blockEnd + 1);
    returnLong(inLink, type);
    valuecmds::SetOK(inLink, true);
}

void do_STGetExpression(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1287))
        return;
    const Target target = ReadTarget(inLink);
    Range range;
    VStyledText text;
    bool found = false;
    VString expression;
    if (ReadRange(inLink, target, target.fNext, Rule::kSelection, range) &&
        ReadStyled(inLink, target, false, range, text, found)) {
        for (const VStyledText::RefAt& ref : text.GetRefs(range.fStart, range.fEnd))
            if (ref.fKind == kSpanTextRef_Expression) {
                // The loop ends at the first expression whether or not it could be normalized. A
                // failure clears the text, which makes OK false below; a later expression is not
                // tried.
                if (!stext::NormalizeExpression(inLink, ref.fSource, false, expression))
                    expression.Clear();
                break;
            }
    }
    returnString(inLink, expression);
    valuecmds::SetOK(inLink, !expression.IsEmpty());
}

void do_STGetURL(runtime8zLink* inLink)
{
    if (AnsweredByStyledDocument(inLink, 1288))
        return;
    const Target target = ReadTarget(inLink);
    // The two result variables come before the range here, so the positions start at fNext + 2.
    const int textVar = target.fNext, addressVar = target.fNext + 1;
    Range range;
    VStyledText text;
    bool found = false;
    if (ReadRange(inLink, target, target.fNext + 2, Rule::kSelection, range) &&
        ReadStyled(inLink, target, false, range, text, found)) {
        for (const VStyledText::RefAt& ref : text.GetRefs(range.fStart, range.fEnd))
            if (ref.fKind == kSpanTextRef_URL) {
                SetStringParam(inLink, textVar, ref.fShown);
                SetStringParam(inLink, addressVar, ref.fSource);
                valuecmds::SetOK(inLink, true);
                return;
            }
    }
    // Without a URL, or after any failure, both variables are emptied so that they do not keep
    // values from an earlier call.
    SetStringParam(inLink, textVar, VString());
    SetStringParam(inLink, addressVar, VString());
    valuecmds::SetOK(inLink, false);
}

void InstallStyledTextCommands()
{
    // Ties each command number to its handler; a handler added above can be called through this
    // table only once it has a row here. Being static, the table lives as long as the program,
    // whatever the registration keeps of it.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_StyledTextExtractPlainText, &do_STExtractPlainText},
        {kCmd_StyledTextSetStyledTextAttributes, &do_STSetStyledTextAttributes},
        {kCmd_StyledTextGetStyledTextAttributes, &do_STGetStyledTextAttributes},
        {kCmd_StyledTextSetStyledText, &do_STSetStyledText},
        {kCmd_StyledTextGetStyledText, &do_STGetStyledText},
        {kCmd_StyledTextSetPlainText, &do_STSetPlainText},
        {kCmd_StyledTextInsertUrl, &do_STInsertURL},
        {kCmd_StyledTextInsertExpression, &do_STInsertExpression},
        {kCmd_StyledTextFreezeExpressions, &do_STFreezeExpressions},
        {kCmd_StyledTextComputeExpressions, &do_STComputeExpressions},
        {kCmd_StyledTextGetContentType, &do_STGetContentType},
        {kCmd_StyledTextGetExpression, &do_STGetExpression},
        {kCmd_StyledTextGetUrl, &do_STGetURL},
        {kCmd_StyledTextSetOptions, &do_STSetOptions},
        {kCmd_StyledTextGetOptions, &do_STGetOptions},
    };
    AddCommandHandlers(kHandlers);
}

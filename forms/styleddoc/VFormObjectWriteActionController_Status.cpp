// The states of the styled-document area's actions: whether each is
// enabled, visible, checked or mixed, which value it shows and, for some
// items, the title only the document can give (see
// VFormObjectWriteActionController.h). One status pass computes the
// document, paragraph, image, section and character styles of the
// selection once each and keeps every state it computed. This file holds
// the pass, its caches, the actions shared with styled text entries, the
// context gates and the chains; the character, paragraph, box, document,
// sheet, picture and table states and the titles are in
// VFormObjectWriteActionController_StyleStatus.cpp.
#include "forms/styleddoc/VFormObjectWriteActionController.h"
#include "forms/styleddoc/detail/VFormObjectWriteStatus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/objects/detail/VFormObjectTextActionController.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"

using namespace ovak;

namespace {

// The alignment of the actions' words (1 left, 2 right, 3 center, 5
// justify, 0 none given) of a paragraph's.
int32_t WriteStatusAlignOf(const VDocParagraph& inParagraph)
{
    // The paragraph's own alignment, under what its characters carry (a
    // style sheet given later replaces the first, not the second).
    const VStyledText& text = inParagraph.GetText();
    // A copy is laid under the characters' style, so the paragraph itself is not changed. The
    // characters' alignment wins where they state one, and the base answers where they do not.
    VTextStyle base = text.GetBaseStyle();
    uint32_t mixed = 0;
    // The style is asked over the whole text, and what varies comes back in mixed, which is not
    // looked at: the alignment is taken from the overlay alone.
    base.Overlay(text.GetStyle(0, text.GetLength(), mixed));
    // No alignment stated is a code of its own, 0, and not left. In _ParagraphStyle a paragraph of
    // code 0 next to one of code 1 therefore counts as two alignments.
    if (!base.Has(VTextStyle::kAlign))
        return 0;
    // The codes leave out 4, which _ParagraphStyle gives to a selection whose paragraphs differ. A
    // new alignment here must not take that number.
    switch (base.fAlign) {
        case VTextStyle::kAlignLeft:
            return 1;
        case VTextStyle::kAlignRight:
            return 2;
        case VTextStyle::kAlignCenter:
            return 3;
        case VTextStyle::kAlignJustify:
            return 5;
        default:
            return 0;
    }
}

// A section's class style, straight from the sheets (no walk over the
// body); null when the section states none.
VRefPtr<VDocClassStyle> WriteSectionStyleOf(const VDocText& inDoc, int32_t inSection, ePageSection inKind)
{
    // The style is looked up by a class name made from the kind of page and the section number.
    // Section 0 is asked for what all sections share, sections from 1 on for their own. The
    // retained reference is adopted, so the caller gets one counted reference and releases nothing
    // itself.
    return AdoptRef(inDoc.GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_DOCUMENT,
                                                            VDocText::GetClassPageSection(inKind, inSection)));
}

// 1 for a section style that states landscape pages, else 0.
int32_t WriteOrientationOf(const VDocClassStyle* inStyle)
{
    // Callers pass the result of WriteSectionStyleOf straight on, and that is null for a section
    // that states no style.
    if (inStyle == nullptr)
        return 0;
    // A style without the property, or with another word in it, gives 0 just as a missing style
    // does.
    const auto it = inStyle->GetProperties().find(kDOC_PROP_PAGE_ORIENTATION);
    return it != inStyle->GetProperties().end() && it->second.GetString().EqualToString(VString("landscape"), true) ? 1
                                                                                                                    : 0;
}

}   // namespace

namespace {

// Reads the box and paragraph properties of nodes into a status style, one
// node after the other: a value that differs from the one read before
// becomes "several". Sided properties read only the sides of the mask.
class WriteBoxReader {
public:
    using NodeStyle = VFormObjectWriteActionController::NodeStyle;
    // The reader writes into the caller's style and keeps a reference to it, so the style must
    // outlive the reader. A new reader has seen nothing yet: its first Read replaces the fields it
    // reads, whatever the style held before.
    explicit WriteBoxReader(NodeStyle& ioStyle) : fStyle(ioStyle) {}

    // Can be called for several nodes in turn on one reader. Each property has its own slot in
    // fSeen, counted by position in this method, so each call must step through the same slots in
    // the same order, also past what it skips.
    void Read(const VDocNode& inNode, uint32_t inSides = kDocSide_All)
    {
        // Scratch for the number reads below. It is used just where GetNumber returned true, so
        // what an earlier property left in it does no harm.
        double number = 0;
        // A property the node does not state takes part as its default. A node that states 0 and
        // one that states nothing thus agree on a property whose default is 0, and do not become
        // "several".
        auto integer = [&](eDocProperty inProperty, int32_t& ioValue, int32_t inDefault, size_t inSeen, int32_t inMixed,
                           size_t inIndex = 0) {
            // The number goes through int64_t first, because a double outside the range of int32_t
            // must not be converted to it directly. A fraction is cut toward zero: 2.9 reads as 2.
            const int32_t value =
                VDocBox::GetNumber(inNode, inProperty, number, inIndex) ? int32_t(int64_t(number)) : inDefault;
            Merge(ioValue, value, inSeen, inMixed);
        };
        // The length is preset to the default and the result of GetLength is not looked at, so
        // this counts on the call leaving the value alone when the node states no length.
        auto length = [&](eDocProperty inProperty, VDimensionCSS& ioValue, const VDimensionCSS& inDefault,
                          size_t inSeen, size_t inIndex = 0) {
            VDimensionCSS value = inDefault;
            (void)VDocBox::GetLength(inNode, inProperty, value, inIndex);
            MergeLength(ioValue, value, inSeen);
        };
        // The running slot number. Direction takes slot 0, the width 8, the border radius 20, the
        // four sided lengths 21 to 36, and the border styles and colours 37 to 44.
        size_t seen = 0;
        integer(kDOC_PROP_DIRECTION, fStyle.fDirection, 0, seen++, kWriteMixed);
        // An unstated line height reads as 100 percent, so a paragraph without one and a paragraph
        // stating 100 percent show the same value.
        length(kDOC_PROP_LINE_HEIGHT, fStyle.fLineHeight, VDimensionCSS(100, kCSSUNIT_PERCENT), seen++);
        integer(kDOC_PROP_LIST_STYLE_TYPE, fStyle.fListStyleType, 0, seen++, kWriteMixed);
        // The default is a marker and not a number of a list, so a list that states no start can
        // be told from one that starts at 0 or 1.
        integer(kDOC_PROP_LIST_START, fStyle.fListStart, kWriteAutoListStart, seen++, kWriteMixed);
        length(kDOC_PROP_TEXT_INDENT, fStyle.fTextIndent, VDimensionCSS(0, kCSSUNIT_PT), seen++);
        // The mark for "several" is 4 here and for the two background positions, where the other
        // codes use kWriteMixed.
        integer(kDOC_PROP_BOX_VERTICAL_ALIGN, fStyle.fVerticalAlign, 0, seen++, 4);
        // Unstated reads as 1 here, unlike the 0 of its neighbours: a paragraph that states 1 and
        // one that states nothing agree.
        integer(kDOC_PROP_PAGE_BREAK_INSIDE, fStyle.fPageBreakInside, 1, seen++, kWriteMixed);
        integer(kDOC_PROP_WIDOWS_ORPHANS, fStyle.fWidowAndOrphan, 0, seen++, kWriteMixed);
        // An automatic width shows as 0 pt, as does a missing one. For a picture that states no
        // box width neither the field nor the slot is touched; _ImageStyle fills the width from
        // the picture's own property afterwards.
        if (VDimensionCSS width; VDocBox::GetLength(inNode, kDOC_PROP_BOX_WIDTH, width))
            MergeLength(fStyle.fWidth, width.GetUnit() == kCSSUNIT_AUTO ? VDimensionCSS(0, kCSSUNIT_PT) : width, seen);
        else if (inNode.GetType() != kDOC_NODE_TYPE_IMAGE)
            MergeLength(fStyle.fWidth, VDimensionCSS(0, kCSSUNIT_PT), seen);
        // Neither branch above steps the slot, so it is stepped here once whether the width was
        // merged or not. Without this the minimum width would share the slot of the width.
        ++seen;
        length(kDOC_PROP_MIN_WIDTH, fStyle.fMinWidth, VDimensionCSS(0, kCSSUNIT_PT), seen++);
        length(kDOC_PROP_MIN_HEIGHT, fStyle.fMinHeight, VDimensionCSS(0, kCSSUNIT_PT), seen++);
        // A colour uses all 32 bits, so it passes through int64_t: 4278190080 (0xFF000000) does
        // not fit int32_t but comes out whole as uint32_t. Unstated is 0.
        const uint32_t background =
            VDocBox::GetNumber(inNode, kDOC_PROP_BOX_BACKGROUND_COLOR, number) ? uint32_t(int64_t(number)) : 0;
        MergeColor(fStyle.fBackgroundColor, background, seen++);
        const VString image = VDocBox::GetText(inNode, kDOC_PROP_BACKGROUND_IMAGE);
        // The same merging as in the helpers below, written out for a string: the first node gives
        // the text, a different one turns it into "###", which then stays for the nodes that
        // follow.
        if (!fSeen[seen])
            fStyle.fBackgroundImage = image;
        else if (!fStyle.fBackgroundImage.EqualToStringRaw(image))
            fStyle.fBackgroundImage = VString("###");
        fSeen[seen++] = true;
        // Both positions are numbers of one property, the horizontal at index 0 and the vertical
        // at index 1, each with its own slot, so one can be "several" while the other is not.
        integer(kDOC_PROP_BACKGROUND_POSITION, fStyle.fBackgroundPositionH, 0, seen++, 4, 0);
        integer(kDOC_PROP_BACKGROUND_POSITION, fStyle.fBackgroundPositionV, 0, seen++, 4, 1);
        integer(kDOC_PROP_BACKGROUND_REPEAT, fStyle.fBackgroundRepeat, 0, seen++, kWriteMixed);
        integer(kDOC_PROP_BACKGROUND_CLIP, fStyle.fBackgroundClip, 0, seen++, kWriteMixed);
        integer(kDOC_PROP_BACKGROUND_ORIGIN, fStyle.fBackgroundOrigin, 0, seen++, kWriteMixed);
        // As with the position, width and height are the two entries of one property and are
        // merged apart.
        length(kDOC_PROP_BACKGROUND_SIZE, fStyle.fBackgroundWidth, VDimensionCSS(0, kCSSUNIT_PT), seen++, 0);
        length(kDOC_PROP_BACKGROUND_SIZE, fStyle.fBackgroundHeight, VDimensionCSS(0, kCSSUNIT_PT), seen++, 1);
        VDimensionCSS radius[4];
        (void)VDocBox::GetSides(inNode, kDOC_PROP_BORDER_RADIUS, radius);
        // The entry at index 1 of the four stands for the radius of the node. An entry without a
        // unit is one that was not stated and reads as 0 pt.
        MergeLength(fStyle.fBorderRadius,
                    radius[1].GetUnit() != kCSSUNIT_NONE ? radius[1] : VDimensionCSS(0, kCSSUNIT_PT), seen++);
        // The arrays of the style become pointers in the pairs, so what is written through sides
        // lands in the style itself and not in a copy.
        for (const auto& [property, sides] : {std::pair{kDOC_PROP_MARGIN, fStyle.fMargin},
                                              {kDOC_PROP_PAGE_MARGIN, fStyle.fPageMargin},
                                              {kDOC_PROP_PADDING, fStyle.fPadding},
                                              {kDOC_PROP_BORDER_WIDTH, fStyle.fBorderWidth}}) {
            VDimensionCSS read[4];
            (void)VDocBox::GetSides(inNode, property, read);
            // Pages not stating their margins have those of the layout, 2 cm.
            const VDimensionCSS unstated =
                property == kDOC_PROP_PAGE_MARGIN ? VDimensionCSS(2, kCSSUNIT_CM) : VDimensionCSS(0, kCSSUNIT_PT);
            // The slot is stepped for sides outside the mask too, which keeps the slots of a side
            // the same for nodes read with different masks. A side left out is not marked as seen,
            // so the first node that does read it sets the value without a comparison.
            for (size_t i = 0; i < 4; ++i, ++seen)
                if ((inSides & (1u << i)) != 0)
                    MergeLength(sides[i], read[i].GetUnit() != kCSSUNIT_NONE ? read[i] : unstated, seen);
        }
        int64_t codes[4], colors[4];
        (void)VDocBox::GetSideNumbers(inNode, kDOC_PROP_BORDER_STYLE, codes);
        (void)VDocBox::GetSideNumbers(inNode, kDOC_PROP_BORDER_COLOR, colors);
        // Each side takes two slots, the style's and the colour's after it. The step of 2 stands
        // in the loop header so that a side skipped by continue still moves past both.
        for (size_t i = 0; i < 4; ++i, seen += 2) {
            if ((inSides & (1u << i)) == 0)
                continue;
            // A negative code, or kDocColor_Keep for the colour, marks a side that gives nothing
            // and is shown as 0. The mark must be replaced before merging, or it would show as a
            // value.
            Merge(fStyle.fBorderStyle[i], codes[i] < 0 ? 0 : int32_t(codes[i]), seen, kWriteMixed);
            MergeColor(fStyle.fBorderColor[i], colors[i] == int64_t(kDocColor_Keep) ? 0 : uint32_t(colors[i]),
                       seen + 1);
        }
    }

private:
    // The first value for a slot is taken as it is, and a different one later gives the mark for
    // "several". The mark holds: 2, 2, 5, 2 gives 2, 2, mixed, mixed, since the last 2 differs
    // from the mark and sets it again.
    void Merge(int32_t& ioValue, int32_t inValue, size_t inSeen, int32_t inMixed)
    {
        if (!fSeen[inSeen])
            ioValue = inValue;
        else if (ioValue != inValue)
            ioValue = inMixed;
        fSeen[inSeen] = true;
    }
    // The same rule as Merge, with a mark of its own for colours. A merged field must be compared
    // with kWriteMixedColor before it is used as a colour.
    void MergeColor(uint32_t& ioValue, uint32_t inValue, size_t inSeen)
    {
        if (!fSeen[inSeen])
            ioValue = inValue;
        else if (ioValue != inValue)
            ioValue = kWriteMixedColor;
        fSeen[inSeen] = true;
    }
    // Lengths are equal when both unit and number are, with no conversion between units: 1 cm
    // beside 10 mm counts as "several". The mark is a number in points, kWriteMixedDimension, so a
    // reader of the field must test for it first.
    void MergeLength(VDimensionCSS& ioValue, const VDimensionCSS& inValue, size_t inSeen)
    {
        if (!fSeen[inSeen])
            ioValue = inValue;
        else if (!(ioValue.GetUnit() == inValue.GetUnit() && ioValue.GetValue() == inValue.GetValue()))
            ioValue.Set(kWriteMixedDimension, kCSSUNIT_PT);
        fSeen[inSeen] = true;
    }

    NodeStyle& fStyle;
    // One flag for each slot of Read, 45 of the 64 in use. A new property takes one more and a new
    // sided one four, and the total has to stay within the array.
    bool fSeen[64] = {};
};

// The columns a section style states (one column, no gap and no rule
// otherwise).
void WriteReadColumns(VFormObjectWriteActionController::NodeStyle& ioStyle, const VDocNode& inNode)
{
    // What the node does not state leaves the style as it came, so the defaults are those of the
    // NodeStyle passed in. _DocumentStyle passes the style shared by all sections, _SectionStyle
    // the merged style of one section.
    double number = 0;
    // Counts outside 1 to 20 are passed over and do not get clamped: 25 leaves the count as it
    // was, 2.9 gives 2.
    if (VDocBox::GetNumber(inNode, kDOC_PROP_COLUMN_COUNT, number) && number >= 1 && number <= 20)
        ioStyle.fColumnCount = int32_t(number);
    (void)VDocBox::GetLength(inNode, kDOC_PROP_COLUMN_GAP, ioStyle.fColumnSpacing);
    (void)VDocBox::GetLength(inNode, kDOC_PROP_COLUMN_RULE_WIDTH, ioStyle.fColumnRuleWidth);
    if (VDocBox::GetNumber(inNode, kDOC_PROP_COLUMN_RULE_STYLE, number))
        ioStyle.fColumnRuleStyle = int32_t(number);
    // The range is tested before the conversion, since a double that does not fit uint32_t has no
    // defined result. 4294967296 is 2 to the power 32, the first number that no longer fits.
    if (VDocBox::GetNumber(inNode, kDOC_PROP_COLUMN_RULE_COLOR, number) && number >= 0 && number < 4294967296.0)
        ioStyle.fColumnRuleColor = uint32_t(number);
}

}   // namespace

// The caches are made once, and later passes replace their content and not the object, so the
// methods below use *fCaches without a test. The area may be null, and the entry points test it.
VFormObjectWriteActionController::VFormObjectWriteActionController(VFormObject_Write* inArea)
    : fArea(inArea), fCaches(std::make_unique<Caches>())
{}

// Defined here, where Caches is a complete type, because the unique_ptr that holds it needs the
// whole type to delete it.
VFormObjectWriteActionController::~VFormObjectWriteActionController() = default;

// Tells for one face bit whether any of the range has it and whether the range varies. Bold beside
// plain gives some and mixed both true, all bold gives some alone, and no styles at all give
// neither.
void VFormObjectWriteActionController::_FaceOfRange(const VTreeTextStyle* inStyles, uint32_t inBit, bool& outSome,
                                                    bool& outMixed)
{
    outSome = outMixed = false;
    if (inStyles == nullptr)
        return;
    VTextStyle uniform = inStyles->fUniform;
    // Without variation the uniform style answers for the whole range, and the pieces need no
    // walk. A bit that is not stated counts as off.
    if ((inStyles->fMixed & inBit) == 0) {
        outSome = uniform.Has(inBit) && uniform.FaceFlag(inBit);
        return;
    }
    // The bit is marked as varying, so the pieces decide. A piece that does not state the
    // attribute counts as off, like one that states it as off.
    bool on = false, off = false;
    for (const VTextStyleRange& piece : inStyles->fPieces) {
        VTextStyle style = piece.fStyle;
        (style.Has(inBit) && style.FaceFlag(inBit) ? on : off) = true;
    }
    outSome = on;
    // The bit can be marked as varying while the pieces still agree here: one piece stating "not
    // bold" and one stating nothing are both off, so neither result is true.
    outMixed = on && off;
}

// ---------------------------------------------------------------------------
// The pass

void VFormObjectWriteActionController::_SetActionsStatusDirty()
{
    // States, styles and print information go together, since the states were worked out from the
    // others. A new Caches also drops the flags that say what is computed. References handed out
    // earlier by the style methods point into the caches, so none may be kept across this call.
    fActionStates.Clear();
    *fCaches = Caches();
    fPrintInfo.Clear();
}

// Notes the change stamp and the selection of the view. While both stay as they are, the next pass
// takes over the states it kept and computes nothing for them. Without a view nothing is deferred.
void VFormObjectWriteActionController::DeferUpdateActionsStatus()
{
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    fDeferred = view != nullptr;
    if (view != nullptr) {
        fDeferredStamp = view->GetChangeStamp();
        view->GetSelection(fDeferredStart, fDeferredEnd);
    }
}

// The deferral ends by itself on a change of the text or of the selection: noted with 3 to 5, it
// no longer holds once the caret is at 4. The flag is not cleared here; the next pass does that in
// IAH_GetActionsStatus.
bool VFormObjectWriteActionController::IsDeferredUpdateActionsStatus() const
{
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    if (!fDeferred || view == nullptr)
        return false;
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    // The ends are compared as the view gives them, a negative end included, because
    // DeferUpdateActionsStatus noted them in the same raw form.
    return view->GetChangeStamp() == fDeferredStamp && start == fDeferredStart && end == fDeferredEnd;
}

// Looks a state up by the full text of the action, so "fontSize?value=12pt" and "fontSize" are two
// entries. When there is none, the outputs keep what they held. _GetActionStatus uses it too, for
// states already computed outside a fresh pass.
bool VFormObjectWriteActionController::_GetDeferredActionStatus(const VString& inAction, V8ZUIState& outState,
                                                                VString* outDisplayName,
                                                                VString* outValueForUpdate) const
{
    auto it = fActionStates.Find(inAction);
    if (it == fActionStates.End())
        return false;
    outState = it->second.State();
    if (outDisplayName != nullptr)
        *outDisplayName = it->second.GetDisplayName();
    if (outValueForUpdate != nullptr)
        *outValueForUpdate = it->second.GetValueForUpdate();
    return true;
}

void VFormObjectWriteActionController::_StoreState(const stCompositeAction& inAction, const V8ZUIState& inState)
{
    // The entry has no title yet. A title that depends on the document is added by
    // IAH_GetActionsStatus after the state was stored.
    V8ZActionUIState entry(inAction.fFullAction, inState);
    entry.SetValueForUpdate(inAction.fValueForUpdate);
    if (fActionStates.Insert(entry))
        return;
    // Kept already: computed again for another selection.
    auto it = fActionStates.Find(inAction.fFullAction);
    // Only the state and the value are replaced, so a title given to the entry earlier stays.
    if (it != fActionStates.End()) {
        it->second.SetState(inState);
        it->second.SetValueForUpdate(inAction.fValueForUpdate);
    }
}

bool VFormObjectWriteActionController::_IsHeaderOrFooterAction(const VString& inAction)
{
    // The text is parsed to learn its context. IAH_GetActionsStatus asks whether a header or
    // footer is open first, so this parsing is spared in the usual case.
    const stCompositeAction action(inAction);
    return action.fTarget == stCompositeAction::kTarget_Header || action.fTarget == stCompositeAction::kTarget_Footer;
}

// The entry of a status pass. It settles the selection, decides whether the kept states still
// hold, and then asks _GetActionStatus about each item, adding a title where the document gives
// one. Items that are not known here leave the loop as they came.
void VFormObjectWriteActionController::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    if (fArea == nullptr)
        return;
    VStyledTextEditView* view = fArea->GetVFrameTextEdit();
    const bool enterable = !fArea->IsDimmed() && fArea->GetEnterable();
    int32_t start = 0, end = 0;
    if (view != nullptr) {
        view->GetSelection(start, end);
        // A negative end stands for the end of the text. It is replaced here so that the style
        // methods can compare positions with it.
        if (end < 0)
            end = int32_t(view->GetTextLength());
    }
    const bool deferred = IsDeferredUpdateActionsStatus();
    if (!deferred) {
        fDeferred = false;
        // The kept states and styles may belong to an older text or selection, so they go before
        // the first item is asked.
        _SetActionsStatusDirty();
    }
    // A pass that kept nothing before finds no state of its actions kept:
    // each action of the collection is asked once.
    fFreshPass = !deferred;
    // _GetActionStatus empties the caches when its selection is not the one noted here. With both
    // ends noted, a style computed for one item serves the items after it.
    fCaches->fStart = start;
    fCaches->fEnd = end;
    for (auto it = ioStates.Begin(); it != ioStates.End(); ++it) {
        // In a deferred pass the kept state is the answer, except for actions of an open header or
        // footer, which are computed again. An item with no kept state falls through to the
        // computation as well.
        if (deferred && !(_HeaderAndFooterOpen() && _IsHeaderOrFooterAction(it->second.Action()))) {
            V8ZUIState state;
            VString name, value;
            if (_GetDeferredActionStatus(it->second.Action(), state, &name, &value)) {
                it->second.SetState(state);
                it->second.SetValueForUpdate(value);
                // Most entries keep no title; an empty one is not written, so that the item holds
                // on to the title it has.
                if (!name.IsEmpty())
                    it->second.SetDisplayName(name);
                continue;
            }
        }
        const stCompositeAction action(it->second.Action());
        // The state starts from what the item holds, so a flag that no status method sets keeps
        // the item's value.
        V8ZUIState state = it->second.State();
        // The action is not one of this area: neither its state nor its title is touched.
        if (!_GetActionStatus(action, state, view, start, end, enterable))
            continue;
        VString title;
        if (_DynamicDisplayName(action, title)) {
            // An item whose title the document cannot give goes.
            if (title.IsEmpty())
                state.SetVisible(false);
            it->second.SetDisplayName(title);
            // _GetActionStatus stored the state before the title was known. Title and state are
            // written to the entry again, or a deferred pass would bring back an item hidden here.
            // Actions that are not kept have no entry, hence the lookup.
            if (auto kept = fActionStates.Find(it->second.Action()); kept != fActionStates.End()) {
                kept->second.SetDisplayName(title);
                kept->second.SetState(state);
            }
        }
        it->second.SetState(state);
        // The value was written into the action by the status methods, which take it as const; it
        // has to be read after _GetActionStatus.
        it->second.SetValueForUpdate(action.fValueForUpdate);
    }
    // Outside a pass a single question may again be answered from the states just kept.
    fFreshPass = false;
}

// Answers one action. A state already kept comes first, then the actions shared with text entries,
// then the gate of the context, and last the chain of the plain or valued names. False means the
// action is not known here, and ioState is then left alone.
bool VFormObjectWriteActionController::_GetActionStatus(const stCompositeAction& inAction, V8ZUIState& ioState,
                                                        VStyledTextEditView* inView, int32_t inStart, int32_t inEnd,
                                                        bool inEnterable)
{
    // The value can be set on a const action and may be left from an earlier question, so it is
    // emptied before any way out.
    inAction.fValueForUpdate.Clear();
    const bool plain = inAction.fTarget == stCompositeAction::kTarget_None && !inAction.fHasParameter;
    // These two are reported as not known, so whoever asks keeps the state it has for them.
    if (plain && (WritePlainIs(inAction, "duplicate") || WritePlainIs(inAction, "showClipboard")))
        return false;
    // A header or footer opened from outside is asked afresh.
    const bool openFlow = _HeaderAndFooterOpen() && (inAction.fTarget == stCompositeAction::kTarget_Header ||
                                                     inAction.fTarget == stCompositeAction::kTarget_Footer);
    // A state computed since the caches were cleared.
    V8ZUIState kept;
    VString keptValue;
    // During a fresh pass the lookup is skipped, as the states were just cleared.
    if (!openFlow && !fFreshPass && _GetDeferredActionStatus(inAction.fFullAction, kept, nullptr, &keptValue)) {
        ioState = kept;
        // The kept state may date from a time when there was a view. Without one the action is
        // off, whatever was kept.
        ioState.SetEnabled(inView != nullptr && kept.IsEnabled());
        inAction.fValueForUpdate = keptValue;
        return true;
    }
    if (fCaches->fStart != inStart || fCaches->fEnd != inEnd) {
        // Another selection than the pass's: the styles are of that one.
        *fCaches = Caches();
        // The new caches have lost the selection, so it is noted again; the style methods take
        // their range from here and not from their arguments.
        fCaches->fStart = inStart;
        fCaches->fEnd = inEnd;
    }
    StatusCall call;
    call.fView = inView;
    call.fStart = inStart;
    call.fEnd = inEnd;
    call.fEnterable = inEnterable;
    // The gate for actions that change the document: the area must be enterable and there must be
    // a view. Code behind a true gate can therefore use the view without a test.
    call.fGate = inEnterable && inView != nullptr;
    call.fState = ioState;
    bool stored = !openFlow;
    bool known = false;
    if (plain && (WritePlainIs(inAction, "cut") || WritePlainIs(inAction, "copy") || WritePlainIs(inAction, "paste") ||
                  WritePlainIs(inAction, "clear") || WritePlainIs(inAction, "undo") || WritePlainIs(inAction, "redo") ||
                  WritePlainIs(inAction, "selectAll"))) {
        // The editing actions are asked afresh each time.
        known = _GetTextStatus(inAction, call);
        // Whether text can be pasted depends on the pasteboard, which can change while the text
        // and the selection stay the same. A kept state would miss that, so none is stored.
        stored = false;
    } else if (_GetTextStatus(inAction, call)) {
        known = true;
    } else {
        bool done = false;
        // The gate either settles the action and sets done, or leaves it to the chains. In the
        // second case its own result is dropped and the chain's is used.
        known = _GetContextGateStatus(inAction, call, done);
        if (!done)
            known = inAction.fHasParameter ? _GetValueStatus(inAction, call) : _GetPlainStatus(inAction, call);
    }
    if (!known)
        return false;
    if (inView == nullptr) {
        // Nothing can be done without the editing view.
        call.Enable(false);
        // A value taken from the document would suggest something to apply, and with no view it
        // cannot be applied.
        inAction.fValueForUpdate.Clear();
    }
    ioState = call.fState;
    if (stored)
        _StoreState(inAction, ioState);
    return true;
}

// ---------------------------------------------------------------------------
// The caches

const VDocText* VFormObjectWriteActionController::_ShownDocument() const
{
    // Null without an area, without a bound document, or when that has no document to show. The
    // style methods below each have an answer for null.
    IWriteIntf* intf = fArea != nullptr ? fArea->GetBoundDocument() : nullptr;
    return intf != nullptr ? intf->GetDocument() : nullptr;
}

// The styles are computed on the first question and kept until the caches are replaced. The
// reference points into the caches and is good for that long.
const VFormObjectWriteActionController::NodeStyle& VFormObjectWriteActionController::_DocumentStyle()
{
    Caches& c = *fCaches;
    if (c.fDocumentValid)
        return c.fDocument;
    // The flag is set before the work, so that a missing document is remembered too and not asked
    // for by each action of the pass.
    c.fDocumentValid = true;
    // Counts computations and not questions: an answer from the cache returns above and leaves the
    // number as it is.
    ++fComputations.fDocument;
    c.fDocument = NodeStyle();
    if (const VDocText* doc = _ShownDocument()) {
        c.fDocument.fExists = true;
        double width = 0, height = 0;
        if (doc->GetPageSize(width, height)) {
            // The page size is kept in whole twentieths: 595.28 times 20 is 11905.6, rounded to
            // 11906. Rounding to whole numbers lets sizes be compared without fractions in the
            // way.
            c.fDocument.fPageWidth = int32_t(std::lround(width * 20));
            c.fDocument.fPageHeight = int32_t(std::lround(height * 20));
        }
        // The orientation of the document is its first section's.
        c.fDocument.fOrientation = WriteOrientationOf(WriteSectionStyleOf(*doc, 1, kPageSection_All).Get());
        WriteBoxReader(c.fDocument).Read(*doc);
        // Style 0 is the one all sections share, so the columns shown for the document are those
        // stated there. Without it the columns keep their defaults.
        if (VRefPtr<VDocClassStyle> all = WriteSectionStyleOf(*doc, 0, kPageSection_All))
            WriteReadColumns(c.fDocument, *all);
    }
    return c.fDocument;
}

// Sums up the paragraphs the selection touches in one style, with a cache for each of the three
// modes. The first loop finds the paragraphs and merges alignment and sheets, the second merges
// their boxes. The modes differ in the sides read and in nothing else.
const VFormObjectWriteActionController::NodeStyle& VFormObjectWriteActionController::_ParagraphStyle(int32_t inMode)
{
    Caches& c = *fCaches;
    // A mode outside 0 to 2 is treated as 0, which also keeps the index within the arrays of the
    // caches.
    const int32_t mode = inMode < 0 || inMode > 2 ? 0 : inMode;
    if (c.fParagraphValid[mode])
        return c.fParagraph[mode];
    c.fParagraphValid[mode] = true;
    ++fComputations.fParagraph;
    NodeStyle& style = c.fParagraph[mode];
    style = NodeStyle();
    const VDocText* doc = _ShownDocument();
    if (doc == nullptr)
        return style;
    // Mode 0: the paragraph at the selection start and those the selection
    // goes on into; modes 1 and 2 the same paragraphs as a block.
    if (!c.fParagraphsValid) {
        // The list is shared with _ImageStyle and _SectionStyle, and whichever comes first fills
        // it. It points to paragraphs of the document, so it must go with the caches once the
        // document changes.
        c.fParagraphsValid = true;
        c.fParagraphs = fArea->EditedFlow(*doc).GetParagraphs();
    }
    bool first = true;
    // The paragraphs' boxes; modes 1 (inside) and 2 (outside) read the
    // sides the paragraphs have between them or around them.
    std::vector<const VDocParagraph*> met;
    for (const VDocFlow::ParaAt& at : c.fParagraphs) {
        const int32_t length = at.fParagraph->GetText().GetLength();
        // A paragraph that ends exactly where the selection starts still counts, so a caret at its
        // end finds it: with start 0, length 5 and the caret at 5, 5 < 5 is false.
        if (at.fStart + length < c.fStart)
            continue;
        // A selection that ends right at the start of a paragraph does not take that paragraph in.
        // From 2 to 6, a second paragraph starting at 6 is left out. The test for first keeps the
        // paragraph the selection itself begins in.
        if (at.fStart > c.fEnd || (!first && at.fStart == c.fEnd && c.fEnd > c.fStart))
            break;
        met.push_back(at.fParagraph);
        const int32_t align = WriteStatusAlignOf(*at.fParagraph);
        const VString& sheet = at.fParagraph->GetClass();
        const auto nextIt = at.fParagraph->GetProperties().find(kDOC_PROP_NEW_PARA_CLASS);
        const VString next = nextIt != at.fParagraph->GetProperties().end() ? nextIt->second.GetString() : VString();
        // The first paragraph sets the values the others are compared with. fExists is set here
        // and nowhere else in this method, so a selection that meets no paragraph can be
        // recognized.
        if (first) {
            style.fExists = true;
            style.fTextAlign = align;
            style.fClass = sheet;
            style.fNewParaClass = next;
            first = false;
            continue;
        }
        // 4 is none of the codes of WriteStatusAlignOf, so once set it differs from each later
        // paragraph and stays.
        if (style.fTextAlign != align)
            style.fTextAlign = 4;
        if (!style.fClass.EqualToString(sheet, true))
            style.fClass = VString("###");
        if (!style.fNewParaClass.EqualToStringRaw(next))
            style.fNewParaClass = VString("###");
    }
    // One reader serves all the paragraphs, since it is the reader that remembers which properties
    // were already read.
    WriteBoxReader reader(style);
    const VDocParagraph* read = nullptr;
    uint32_t readSides = 0;
    for (size_t i = 0; i < met.size(); ++i) {
        uint32_t sides = kDocSide_All;
        // With three paragraphs, mode 1 reads the bottom of the first, top and bottom of the
        // second and the top of the third. Mode 2 reads left and right of each, the top of the
        // first and the bottom of the third. A single paragraph has no sides in mode 1 and all
        // four in mode 2.
        if (mode == 1)
            sides = (i == 0 ? 0u : uint32_t(kDocSide_Top)) | (i + 1 == met.size() ? 0u : uint32_t(kDocSide_Bottom));
        else if (mode == 2)
            sides = uint32_t(kDocSide_Left | kDocSide_Right) | (i == 0 ? uint32_t(kDocSide_Top) : 0u) |
                    (i + 1 == met.size() ? uint32_t(kDocSide_Bottom) : 0u);
        // A paragraph of the sheet of the one read before, with no
        // properties of its own either, reads the same for the same sides.
        if (read != nullptr && sides == readSides && met[i]->GetProperties().empty() && read->GetProperties().empty() &&
            met[i]->GetClass().EqualToStringRaw(read->GetClass()))
            continue;
        // The reader gets a merged style and not the paragraph, whose own properties would not
        // show what its sheet states.
        VDocClassStyle merged;
        VDocBox::MergeParagraph(*doc, *met[i], merged);
        reader.Read(merged, sides);
        // These follow the paragraphs really read. A skipped one equals the one noted in sheet and
        // sides, so a long run of like paragraphs is read once.
        read = met[i];
        readSides = sides;
    }
    return style;
}

// Finds the picture the image actions are about: the selected floating picture, or else the first
// inline one of the selection. Null means there is none, and that answer is cached as well. The
// caches also keep the place and the ID found.
const VFormObjectWriteActionController::NodeStyle* VFormObjectWriteActionController::_ImageStyle()
{
    Caches& c = *fCaches;
    if (c.fImageValid)
        return c.fHasImage ? &c.fImage : nullptr;
    c.fImageValid = true;
    ++fComputations.fImage;
    c.fHasImage = false;
    c.fImage = NodeStyle();
    // -1 stands until a picture is found; an inline picture puts its position in the text here, 0
    // or more.
    c.fImagePos = -1;
    c.fImageID.Clear();
    const VDocText* doc = _ShownDocument();
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    if (doc == nullptr)
        return nullptr;
    VRefPtr<VDocNode> image;
    VString fixed;
    if (view != nullptr && view->GetSelectedFixedNodeID(fixed) && !fixed.IsEmpty()) {
        // The ID may name a node that is gone or is no picture. The search then goes on among the
        // inline pictures.
        image = AdoptRef(doc->RetainNodeByID(fixed));
        if (image && image->GetType() == kDOC_NODE_TYPE_IMAGE) {
            c.fImageID = fixed;
            // A floating picture has no position in the text. The mark -10000 tells it apart from
            // "none" (-1) and from a real position.
            c.fImagePos = -10000;
            const auto anchor = image->GetProperties().find(kDOC_PROP_IMAGE_ANCHOR);
            // A picture that does not state its anchor counts as placed on pages.
            const bool page = anchor == image->GetProperties().end() ||
                              anchor->second.GetString().EqualToString(VString("page"), false);
            // Placed on pages: the stored box (the paper when none),
            // alignments (none: at its offsets from the corner, as at the
            // left and top), section (none: all) and page (none: the
            // first). Anchored to a paragraph: the current section.
            auto code = [&image](eDocProperty inProperty, int32_t inDefault) {
                // A missing property, an empty one and a number that is not finite all give the
                // default. The last matters because infinity or NaN has no defined value as
                // int32_t.
                const auto it = image->GetProperties().find(inProperty);
                if (it == image->GetProperties().end() || it->second.GetNumbers().empty() ||
                    !std::isfinite(it->second.GetNumbers().front()))
                    return inDefault;
                return int32_t(it->second.GetNumbers().front());
            };
            // In front of the text (1) or behind it (0, as stored without it).
            c.fImage.fAnchorLayout = code(kDOC_PROP_ANCHOR_LAYOUT, 0) == 1 ? 1 : 0;
            c.fImage.fAnchorOrigin = code(kDOC_PROP_ANCHOR_ORIGIN, 3);
            c.fImage.fAnchorHAlign = code(kDOC_PROP_ANCHOR_HALIGN, 1);
            c.fImage.fAnchorVAlign = code(kDOC_PROP_ANCHOR_VALIGN, 1);
            const int32_t section = code(kDOC_PROP_ANCHOR_SECTION, -1);
            // For a picture on pages, 2 stays 2, while 0 and negative numbers become -1, all
            // sections. -2 is set for a picture that is not placed on pages.
            c.fImage.fAnchorSection = !page ? -2 : section >= 1 ? section : -1;
            c.fImage.fAnchorPage = page ? code(kDOC_PROP_ANCHOR_PAGE, 1) : -2;
        } else {
            image = nullptr;
        }
    }
    if (!image) {
        // The first inline picture of the range (at a caret: the one after it).
        const int32_t end = c.fEnd > c.fStart ? c.fEnd : c.fStart + 1;
        if (!c.fParagraphsValid) {
            c.fParagraphsValid = true;
            c.fParagraphs = fArea->EditedFlow(*doc).GetParagraphs();
        }
        for (const VDocFlow::ParaAt& at : c.fParagraphs) {
            const VStyledText& text = at.fParagraph->GetText();
            const int32_t length = text.GetLength();
            if (at.fStart + length < c.fStart)
                continue;
            // The inner break leaves the references of one paragraph; this test ends the walk over
            // the paragraphs once a picture was found.
            if (at.fStart > end || image)
                break;
            // Turns the range into offsets within the paragraph. For a paragraph at 10 of length
            // 4, the range 8 to 12 becomes 0 to 2.
            const int32_t from = std::clamp(c.fStart - at.fStart, 0, length);
            const int32_t to = std::clamp(end - at.fStart, 0, length);
            for (const VStyledText::RefAt& ref : text.GetRefs(from, to)) {
                // References that merely touch the range are passed over: one that ends where it
                // begins, or begins where it ends.
                if (ref.fKind != kSpanTextRef_Image || ref.fEnd <= from || ref.fStart >= to)
                    continue;
                image = AdoptRef(doc->RetainNodeByID(ref.fSource));
                if (image) {
                    c.fImagePos = at.fStart + ref.fStart;
                    // An inline picture lies neither in front of the text nor behind it, so it
                    // gets -1 and not one of the two codes of a floating picture.
                    c.fImage.fAnchorLayout = -1;
                }
                break;
            }
        }
    }
    if (!image)
        return nullptr;
    c.fHasImage = true;
    c.fImage.fExists = true;
    c.fImage.fClass = image->GetClass();
    WriteBoxReader(c.fImage).Read(*image);
    // The reader took the box properties; a picture's own width and height replace them here. They
    // are read after it, or the box width would win.
    for (const auto& [property, target] :
         {std::pair{kDOC_PROP_WIDTH, &c.fImage.fWidth}, std::pair{kDOC_PROP_HEIGHT, &c.fImage.fHeight}}) {
        const auto it = image->GetProperties().find(property);
        if (it != image->GetProperties().end() && !it->second.GetNumbers().empty())
            target->Set(it->second.GetNumbers().front(), kCSSUNIT_PT);
    }
    return &c.fImage;
}

// Besides the style this fills the section index and the flags for first and left pages. Methods
// that need just those call it and drop the result.
const VFormObjectWriteActionController::NodeStyle& VFormObjectWriteActionController::_SectionStyle()
{
    Caches& c = *fCaches;
    if (c.fSectionValid)
        return c.fSection;
    c.fSectionValid = true;
    ++fComputations.fSection;
    c.fSection = NodeStyle();
    const VDocText* doc = _ShownDocument();
    if (doc == nullptr)
        return c.fSection;
    // The section of the selection start: one more for each body paragraph
    // before it that starts a section (the first one excepted).
    if (!c.fParagraphsValid) {
        c.fParagraphsValid = true;
        c.fParagraphs = fArea->EditedFlow(*doc).GetParagraphs();
    }
    // Sections count from 1. With paragraphs at 0, 6, 12 and 20 of which those at 6 and 20 start a
    // section, a selection starting at 14 is in section 2.
    c.fSectionIndex = 1;
    for (const VDocFlow::ParaAt& at : c.fParagraphs) {
        if (at.fStart > c.fStart)
            break;
        // A paragraph inside another container does not count, even if it is marked as starting a
        // section; its parent must be the document itself.
        if (at.fStart > 0 && at.fParagraph->StartsSection() && at.fParagraph->GetParent() == doc)
            ++c.fSectionIndex;
    }
    // A header or footer the view edits is of its own section.
    if (!fArea->IsEditingBody())
        c.fSectionIndex = fArea->GetSectionOfSelection(*doc, c.fStart);
    c.fSection.fExists = true;
    c.fSection.fClass = VDocText::GetClassPageSection(kPageSection_All, c.fSectionIndex);
    c.fSection.fOrientation = WriteOrientationOf(WriteSectionStyleOf(*doc, c.fSectionIndex, kPageSection_All).Get());
    double width = 0, height = 0;
    if (doc->GetPageSize(width, height)) {
        c.fSection.fPageWidth = int32_t(std::lround(width * 20));
        c.fSection.fPageHeight = int32_t(std::lround(height * 20));
    }
    {
        // The properties of all sections under the section's own.
        VDocClassStyle merged;
        // The order matters: the style of all sections goes in first, so that what the section
        // states itself is laid over it.
        for (const int32_t section : {0, c.fSectionIndex})
            if (VRefPtr<VDocClassStyle> style = WriteSectionStyleOf(*doc, section, kPageSection_All))
                (void)VDocBox::Merge(merged, *style);
        WriteBoxReader(c.fSection).Read(merged);
        WriteReadColumns(c.fSection, merged);
    }
    // The flags look at the section's own number and not at style 0. They answer the two
    // "different pages" actions in _GetContextGateStatus.
    c.fHasFirstPage = bool(WriteSectionStyleOf(*doc, c.fSectionIndex, kPageSection_First));
    c.fHasLeftRight = bool(WriteSectionStyleOf(*doc, c.fSectionIndex, kPageSection_Left));
    return c.fSection;
}

// The header has cache slot 0 and the footer slot 1, so both can be held in one pass. Null means
// the section has none of the kind asked for, and this is remembered too.
const VFormObjectWriteActionController::NodeStyle* VFormObjectWriteActionController::_HeaderOrFooterStyle(bool inFooter)
{
    Caches& c = *fCaches;
    const size_t which = inFooter ? 1 : 0;
    if (!c.fFlowValid[which]) {
        c.fFlowValid[which] = true;
        c.fFlow[which] = NodeStyle();
        c.fHasFlow[which] = false;
        (void)_SectionStyle();
        // Asked without making one: the document does not change.
        if (auto* doc = const_cast<VDocText*>(_ShownDocument())) {
            // The section index used below was set by the call to _SectionStyle above, which must
            // therefore come first.
            const auto kind = ePageSection(_HeaderAndFooterKind());
            VRefPtr<VDocContainer> flow = AdoptRef(inFooter ? doc->RetainFooter(c.fSectionIndex, kind, false)
                                                            : doc->RetainHeader(c.fSectionIndex, kind, false));
            if (flow) {
                c.fHasFlow[which] = true;
                c.fFlow[which].fExists = true;
                WriteBoxReader(c.fFlow[which]).Read(*flow);
            }
        }
    }
    return c.fHasFlow[which] ? &c.fFlow[which] : nullptr;
}

// The character styles of the selection, which several of the text actions ask for one after the
// other. The caches own them, so the pointer must not outlive the caches, and it may be null.
const VTreeTextStyle* VFormObjectWriteActionController::_TextStyles()
{
    Caches& c = *fCaches;
    // The flag is tested and not the pointer, since null is a possible result and would otherwise
    // be computed again for each action.
    if (c.fTextStylesValid)
        return c.fTextStyles.Get();
    c.fTextStylesValid = true;
    ++fComputations.fCharacters;
    if (const VDocText* doc = _ShownDocument())
        c.fTextStyles = AdoptRef(fArea->EditedFlow(*doc).RetainStyles(c.fStart, c.fEnd));
    return c.fTextStyles.Get();
}

// Picks the style an action works on and a code for its kind: 0 document, 1 section, header or
// footer, 2 paragraph, 3 picture. Document and section give a style even when no document is
// shown, with fExists not set; the others give null.
const VFormObjectWriteActionController::NodeStyle*
VFormObjectWriteActionController::_StyleOfContext(const stCompositeAction& inAction, int32_t inParagraphMode,
                                                  int32_t& outNodeType)
{
    switch (inAction.fTarget) {
        case stCompositeAction::kTarget_Doc:
            outNodeType = 0;
            return &_DocumentStyle();
        case stCompositeAction::kTarget_Section:
            outNodeType = 1;
            return &_SectionStyle();
        case stCompositeAction::kTarget_Header:
        case stCompositeAction::kTarget_Footer:
            // The header or footer the view edits, or the one the section's
            // menu opens from outside.
            outNodeType = 1;
            return _HeaderAndFooterOpen() ? _HeaderOrFooterStyle(inAction.fTarget == stCompositeAction::kTarget_Footer)
                                          : nullptr;
        case stCompositeAction::kTarget_Image:
            outNodeType = 3;
            return _ImageStyle();
        // An action without a context lands here too and is about the paragraphs. The mode matters
        // in this case alone.
        default: {
            outNodeType = 2;
            const NodeStyle& style = _ParagraphStyle(inParagraphMode);
            return style.fExists ? &style : nullptr;
        }
    }
}

// ---------------------------------------------------------------------------
// The actions the area shares with styled text entries

bool VFormObjectWriteActionController::_GetTextStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    // Returning false from here on hands the action over to the context gate and the chains; true
    // means the state is final.
    const bool plain = inAction.fTarget == stCompositeAction::kTarget_None && !inAction.fHasParameter;
    VStyledTextEditView* view = ioCall.fView;
    const bool selection = ioCall.fStart < ioCall.fEnd;
    if (plain) {
        // -1 means that none of the names below matched. 0 and 1 are answers, so "not allowed" is
        // told apart from "not one of these".
        int32_t enabled = -1;
        // Copying needs a selection and nothing else, so it also works where the area cannot be
        // entered. In the lines with CanUndo and CanRedo the gate is tested first, which assures
        // that there is a view.
        if (WritePlainIs(inAction, "cut"))
            enabled = selection && ioCall.fGate;
        else if (WritePlainIs(inAction, "copy"))
            enabled = selection;
        else if (WritePlainIs(inAction, "paste"))
            enabled = ioCall.fGate && VPasteboard::Get().IsTextAvailable();
        else if (WritePlainIs(inAction, "clear"))
            enabled = ioCall.fGate;
        else if (WritePlainIs(inAction, "undo"))
            enabled = ioCall.fGate && view->CanUndo();
        else if (WritePlainIs(inAction, "redo"))
            enabled = ioCall.fGate && view->CanRedo();
        else if (WritePlainIs(inAction, "selectAll"))
            enabled = view != nullptr;
        if (enabled >= 0) {
            ioCall.fState.SetEnabled(enabled == 1);
            ioCall.fState.SetVisible(true);
            return true;
        }
    }
    if (inAction.fTarget == stCompositeAction::kTarget_Spell) {
        // The area checks no spelling through actions.
        ioCall.Enable(false);
        ioCall.fState.SetChecked(false);
        return true;
    }
    // The name is matched in the form the action has, with or without a value, as both forms are
    // answered further down.
    const bool background =
        inAction.fHasParameter ? WriteValuedIs(inAction, "backgroundColor") : WritePlainIs(inAction, "backgroundColor");
    // The background colour with a context is a node's, not the text's.
    if (background && inAction.fTarget != stCompositeAction::kTarget_None)
        return false;
    const VTreeTextStyle* styles = nullptr;
    // True when the whole selection states the attribute with one value. A selection that states
    // none is treated like one that varies. The styles are computed at the first call, so an
    // action that never asks costs nothing.
    auto uniform = [&](uint32_t inBit, VTextStyle& outStyle) {
        styles = _TextStyles();
        if (styles == nullptr || (styles->fMixed & inBit) != 0 || !styles->fUniform.Has(inBit))
            return false;
        outStyle = styles->fUniform;
        return true;
    };
    VTextStyle style;
    if (inAction.fHasParameter) {
        if (WriteValuedIs(inAction, "font")) {
            // The area has no font panel: no such item.
            ioCall.Enable(false);
            ioCall.fState.SetChecked(false);
            return true;
        }
        if (WriteValuedIs(inAction, "fontSize")) {
            ioCall.Enable(ioCall.fGate);
            ioCall.fState.SetChecked(false);
            double points = 0;
            // A size that cannot be read turns the item off. A readable one is compared in
            // twentieths of a point: 12.01 and 12 both give 240 and match, 12.1 gives 242 and does
            // not.
            if (!VFormObjectTextActionController::_ParseFontSizeFromCSS(inAction.fValue, points))
                ioCall.Enable(false);
            else if (uniform(VTextStyle::kSize, style))
                ioCall.fState.SetChecked(std::round(points * 20) == std::round(style.fSize * 20));
            return true;
        }
        if (WriteValuedIs(inAction, "color") || background) {
            ioCall.Enable(ioCall.fGate);
            ioCall.fState.SetChecked(false);
            if (inAction.fValue.EqualToString(VString("?"), false)) {
                const VFormObject_Write::ColorChooserState& kept = fArea->GetColorChooserState();
                // The "?" item is checked while the colour panel is open for this very purpose:
                // colour against background must agree, and the panel must not be set to a whole
                // object, to sides or to another kind of node.
                ioCall.fState.SetChecked(VColorPanel::Get()->IsVisible() && !kept.fWholeObject && !kept.fHasSides &&
                                         kept.fForeground == !background && kept.fNodeType == 8 && kept.fTarget == 0);
                return true;
            }
            uint32_t argb = 0;
            const uint32_t bit = background ? VTextStyle::kBackColor : VTextStyle::kColor;
            // The text is read first, so a colour that cannot be read asks for no styles. Such an
            // item stays enabled and unchecked.
            if (VFormObjectTextActionController::_ParseFontColorFromCSS(inAction.fValue, argb, background) &&
                uniform(bit, style))
                ioCall.fState.SetChecked(argb == (background ? style.fBackColor : style.fColor));
            return true;
        }
        return false;
    }
    if (WritePlainIs(inAction, "computeExpressions") || WritePlainIs(inAction, "freezeExpressions") ||
        WritePlainIs(inAction, "visibleReferences")) {
        // Freezing needs the gate; the other two are content with a view. The check mark below
        // tests this result first, so the view is not used when it is null.
        const bool on = view != nullptr && (!WritePlainIs(inAction, "freezeExpressions") || ioCall.fGate);
        ioCall.Enable(on);
        ioCall.fState.SetChecked(on && WritePlainIs(inAction, "visibleReferences") && (view->ShowRefs() & 0x2AA) != 0);
        return true;
    }
    if (WritePlainIs(inAction, "fontSize") || WritePlainIs(inAction, "color") || background) {
        ioCall.Enable(ioCall.fGate);
        ioCall.fState.SetMixed(false);
        if (WritePlainIs(inAction, "fontSize")) {
            if (uniform(VTextStyle::kSize, style)) {
                char buffer[32];
                // %g leaves out zeros that say nothing: 12 gives "12pt" and 10.5 gives "10.5pt".
                // The value becomes a complete action, "fontSize?value=12pt", the form the valued
                // branch above reads.
                std::snprintf(buffer, sizeof buffer, "%gpt", style.fSize);
                inAction.fValueForUpdate = VString("fontSize?value=").AppendString(VString(buffer));
            } else {
                ioCall.fState.SetMixed(true);
            }
            return true;
        }
        const uint32_t bit = background ? VTextStyle::kBackColor : VTextStyle::kColor;
        // With one colour for the whole selection the item carries it as an action to apply.
        // Otherwise it is marked as mixed and its value stays empty.
        if (uniform(bit, style)) {
            VString css;
            VFormObjectTextActionController::_SerializeFontColorToCSS(background ? style.fBackColor : style.fColor, css,
                                                                      background);
            inAction.fValueForUpdate =
                VString(background ? "backgroundColor?value=" : "color?value=").AppendString(css);
        } else {
            ioCall.fState.SetMixed(true);
        }
        return true;
    }
    struct Face {
        const char* fName;
        uint32_t fBit;
    };
    // A further face attribute needs just a line here, provided VTextStyle has one bit for it that
    // FaceFlag can read.
    static const Face kFaces[] = {{"fontBold", VTextStyle::kBold},
                                  {"fontItalic", VTextStyle::kItalic},
                                  {"fontUnderline", VTextStyle::kUnderline},
                                  {"fontLinethrough", VTextStyle::kStrike}};
    for (const Face& face : kFaces) {
        if (!WritePlainIs(inAction, face.fName))
            continue;
        bool some = false, mixed = false;
        // The uniform test above would not do: it cannot tell a selection that is partly bold from
        // one without bold, and the check mark needs that.
        _FaceOfRange(_TextStyles(), face.fBit, some, mixed);
        // A selection that varies counts as having the attribute.
        ioCall.fState.SetChecked(some);
        ioCall.fState.SetMixed(mixed);
        ioCall.Enable(ioCall.fGate);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Context gates

bool VFormObjectWriteActionController::_GetContextGateStatus(const stCompositeAction& inAction, StatusCall& ioCall,
                                                             bool& outDone)
{
    // False with this flag unset says "no gate, go on", and the caller ignores the result then.
    // Each branch that settles an action must set the flag.
    outDone = false;
    const int32_t pageMode = fArea->GetViewSettings().layoutPageMode;
    switch (inAction.fTarget) {
        case stCompositeAction::kTarget_Image:
            // Without a picture the action is known but off. Returning false instead would send it
            // on to the chains.
            if (_ImageStyle() == nullptr) {
                ioCall.Enable(false);
                outDone = true;
                return true;
            }
            return false;
        case stCompositeAction::kTarget_Section: {
            // In this layout mode the section actions are off as a whole, so they are settled
            // before their names are looked at.
            if (pageMode == 2) {
                ioCall.Enable(false);
                outDone = true;
                return true;
            }
            const bool first = !inAction.fHasParameter && WritePlainIs(inAction, "differentFirstPage");
            const bool leftRight = !inAction.fHasParameter && WritePlainIs(inAction, "differentLeftRightPages");
            // These names are in no chain of kWriteChains, so they have to be settled here; passed
            // on, they would come back as not known.
            if ((!inAction.fHasParameter && WritePlainIs(inAction, "reset")) || first || leftRight ||
                WriteValuedIs(inAction, "name")) {
                ioCall.Enable(ioCall.fGate);
                if (first || leftRight) {
                    (void)_SectionStyle();
                    // The flags are filled by _SectionStyle, called just before for that reason.
                    if (first ? fCaches->fHasFirstPage : fCaches->fHasLeftRight)
                        ioCall.fState.SetChecked(true);
                }
                outDone = true;
                return true;
            }
            return false;
        }
        case stCompositeAction::kTarget_Header:
        case stCompositeAction::kTarget_Footer:
            // Opened from outside, or while the view edits a header or
            // footer of the section, where the section has one: its
            // removal by the base gate, the other actions by their families.
            if (_HeaderAndFooterOpen() &&
                _HeaderOrFooterStyle(inAction.fTarget == stCompositeAction::kTarget_Footer) != nullptr) {
                // Removal is not in the chains either and ends here. Any other action of an
                // existing header or footer goes on to its family.
                if (inAction.fHasParameter || !WritePlainIs(inAction, "remove"))
                    return false;
                ioCall.Enable(ioCall.fGate);
                outDone = true;
                return true;
            }
            // Otherwise (the caret in the body, or no such header or
            // footer) they are off.
            ioCall.Enable(false);
            outDone = true;
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// The chains

namespace {

// An entry that matches by its beginning covers a group of names: "margin" also takes a name such
// as "marginLeft". The others must match as a whole.
enum WriteChainMatch : int32_t { kWriteExact = 0, kWriteBegins = 1 };
struct WriteChainEntry {
    const char* fName;
    WriteChainMatch fMatch;
    uint8_t fChains;
};

// The names of the value and plain status chains, in the order a name is
// looked up: one table, each entry marked with the chains it belongs to.
enum WriteChain : uint8_t { kInValue = 1, kInPlain = 2, kInValueAndPlain = kInValue | kInPlain };

// The first match wins, so an entry that matches by its beginning must not stand before a longer
// name with the same start. A new name also needs its place in WriteFamilyOf, or it is treated as
// a document action.
constexpr WriteChainEntry kWriteChains[] = {
    {"fontSuperscript", kWriteExact, kInPlain},
    {"fontSubscript", kWriteExact, kInPlain},
    {"refreshImages", kWriteExact, kInPlain},
    {"insertImage", kWriteExact, kInPlain},
    {"insertPageBreak", kWriteExact, kInPlain},
    {"insertSectionBreak", kWriteExact, kInPlain},
    {"insertColumnBreak", kWriteExact, kInPlain},
    {"insertRowAbove", kWriteExact, kInPlain},
    {"insertRowBelow", kWriteExact, kInPlain},
    {"deleteRows", kWriteExact, kInPlain},
    {"insertColumnToTheLeft", kWriteExact, kInPlain},
    {"insertColumnToTheRight", kWriteExact, kInPlain},
    {"deleteColumns", kWriteExact, kInPlain},
    {"print", kWriteExact, kInPlain},
    {"visiblePageFrames", kWriteExact, kInPlain},
    {"visibleHeaders", kWriteExact, kInPlain},
    {"visibleFooters", kWriteExact, kInPlain},
    {"HtmlWYSIWIGEnabled", kWriteExact, kInPlain},
    {"visibleBackground", kWriteExact, kInPlain},
    {"visibleHiddenChars", kWriteExact, kInPlain},
    {"visibleHorizontalRuler", kWriteExact, kInPlain},
    {"visibleVerticalRuler", kWriteExact, kInPlain},
    {"avoidPageBreakInsideEnabled", kWriteExact, kInPlain},
    {"widowAndOrphanControlEnabled", kWriteExact, kInPlain},
    {"merge", kWriteExact, kInPlain},
    {"split", kWriteExact, kInPlain},
    {"borderCollapse", kWriteExact, kInPlain},
    {"updateStyleSheet", kWriteExact, kInPlain},
    {"textUnderlineStyle", kWriteExact, kInValueAndPlain},
    {"textUnderlineColor", kWriteExact, kInValueAndPlain},
    {"textLinethroughStyle", kWriteExact, kInValueAndPlain},
    {"textLinethroughColor", kWriteExact, kInValueAndPlain},
    {"textShadowOffset", kWriteExact, kInValueAndPlain},
    {"textShadowColor", kWriteExact, kInValueAndPlain},
    {"textTransform", kWriteExact, kInValueAndPlain},
    {"dpi", kWriteExact, kInValueAndPlain},
    {"zoom", kWriteExact, kInValueAndPlain},
    {"userUnit", kWriteExact, kInValueAndPlain},
    {"pageMode", kWriteExact, kInValueAndPlain},
    {"pageSize", kWriteExact, kInValueAndPlain},
    {"pageOrientation", kWriteExact, kInValueAndPlain},
    {"columnCount", kWriteExact, kInValueAndPlain},
    {"columnSpacing", kWriteExact, kInValueAndPlain},
    {"columnRuleStyle", kWriteExact, kInValueAndPlain},
    {"columnRuleColor", kWriteExact, kInValueAndPlain},
    {"columnRuleWidth", kWriteExact, kInValueAndPlain},
    {"bookmark", kWriteExact, kInValueAndPlain},
    {"width", kWriteExact, kInValueAndPlain},
    {"height", kWriteExact, kInValueAndPlain},
    {"minWidth", kWriteExact, kInValueAndPlain},
    {"minHeight", kWriteExact, kInValueAndPlain},
    {"margin", kWriteBegins, kInValueAndPlain},
    {"padding", kWriteBegins, kInValueAndPlain},
    {"backgroundColor", kWriteExact, kInValueAndPlain},
    {"backgroundImage", kWriteExact, kInValue},
    {"backgroundPositionH", kWriteExact, kInValueAndPlain},
    {"backgroundPositionV", kWriteExact, kInValueAndPlain},
    {"backgroundRepeat", kWriteExact, kInValueAndPlain},
    {"backgroundClip", kWriteExact, kInValueAndPlain},
    {"backgroundOrigin", kWriteExact, kInValueAndPlain},
    {"backgroundSizeH", kWriteExact, kInValueAndPlain},
    {"backgroundSizeV", kWriteExact, kInValueAndPlain},
    {"borderStyle", kWriteBegins, kInValueAndPlain},
    {"borderColor", kWriteBegins, kInValueAndPlain},
    {"borderWidth", kWriteBegins, kInValueAndPlain},
    {"borderRadius", kWriteExact, kInValueAndPlain},
    {"direction", kWriteExact, kInValueAndPlain},
    {"textAlign", kWriteExact, kInValueAndPlain},
    {"lineHeight", kWriteExact, kInValueAndPlain},
    {"listStyleType", kWriteExact, kInValueAndPlain},
    {"listStartNumber", kWriteExact, kInValueAndPlain},
    {"listStyleImage", kWriteExact, kInValue},
    {"textIndent", kWriteExact, kInValueAndPlain},
    {"verticalAlign", kWriteExact, kInValueAndPlain},
    {"styleSheet", kWriteExact, kInValueAndPlain},
    {"deleteStyleSheet", kWriteExact, kInValue},
    {"newLineStyleSheet", kWriteExact, kInValueAndPlain},
    {"anchorLayout", kWriteExact, kInValueAndPlain},
    {"anchorHorizontalAlign", kWriteExact, kInValueAndPlain},
    {"anchorVerticalAlign", kWriteExact, kInValueAndPlain},
    {"anchorOrigin", kWriteExact, kInValueAndPlain},
    {"anchorSection", kWriteExact, kInValueAndPlain},
    {"anchorPage", kWriteExact, kInValueAndPlain},
    {"moveToFront", kWriteExact, kInPlain},
    {"moveToBack", kWriteExact, kInPlain},
};

// An entry of the other chain is passed over, so "print" asked with a value finds nothing and the
// action is not known. The same goes for "deleteStyleSheet" asked without one.
const WriteChainEntry* WriteChainFind(const VString& inName, uint8_t inChain)
{
    for (const WriteChainEntry& entry : kWriteChains)
        if ((entry.fChains & inChain) != 0 &&
            (entry.fMatch == kWriteExact ? WriteStatusIs(inName, entry.fName) : WriteStatusBegins(inName, entry.fName)))
            return &entry;
    return nullptr;
}

// The family of a chain entry.
enum WriteFamily : int32_t { kWriteCharacter, kWriteParagraph, kWriteBox, kWriteDocument, kWriteSheetImageTable };

// Takes the name of the table entry and not of the action. A name that matched "margin" by its
// beginning arrives as "margin", which is why plain equality is enough here.
WriteFamily WriteFamilyOf(const std::string& inName)
{
    static const char* const kCharacter[] = {"textUnderlineStyle",   "textUnderlineColor", "textLinethroughStyle",
                                             "textLinethroughColor", "textShadowOffset",   "textShadowColor",
                                             "textTransform",        "fontSuperscript",    "fontSubscript"};
    static const char* const kParagraph[] = {"direction",
                                             "textAlign",
                                             "lineHeight",
                                             "listStyleType",
                                             "listStartNumber",
                                             "listStyleImage",
                                             "textIndent",
                                             "verticalAlign",
                                             "avoidPageBreakInsideEnabled",
                                             "widowAndOrphanControlEnabled",
                                             "merge",
                                             "split",
                                             "borderCollapse"};
    static const char* const kSheetImageTable[] = {"styleSheet",
                                                   "deleteStyleSheet",
                                                   "newLineStyleSheet",
                                                   "updateStyleSheet",
                                                   "refreshImages",
                                                   "insertImage",
                                                   "anchorLayout",
                                                   "anchorHorizontalAlign",
                                                   "anchorVerticalAlign",
                                                   "anchorOrigin",
                                                   "anchorSection",
                                                   "anchorPage",
                                                   "moveToFront",
                                                   "moveToBack",
                                                   "insertRowAbove",
                                                   "insertRowBelow",
                                                   "deleteRows",
                                                   "insertColumnToTheLeft",
                                                   "insertColumnToTheRight",
                                                   "deleteColumns"};
    for (const char* name : kCharacter)
        if (inName == name)
            return kWriteCharacter;
    for (const char* name : kParagraph)
        if (inName == name)
            return kWriteParagraph;
    for (const char* name : kSheetImageTable)
        if (inName == name)
            return kWriteSheetImageTable;
    static const char* const kBox[] = {"width",   "height",      "minWidth",    "minHeight",   "margin",
                                       "padding", "borderStyle", "borderColor", "borderWidth", "borderRadius"};
    for (const char* name : kBox)
        if (inName == name)
            return kWriteBox;
    // Names starting with "background" need no list of their own. "visibleBackground" does not
    // start with it and so stays a document action.
    if (inName.rfind("background", 0) == 0)
        return kWriteBox;
    // What no list names belongs to the document: the breaks, printing, zoom, page size, columns
    // and the visible items among them.
    return kWriteDocument;
}

}   // namespace

bool VFormObjectWriteActionController::_GetValueStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    // With a value the name is taken from fName, without one from fBaseName, as in the sheet
    // actions.
    return _GetChainStatus(inAction.fName, kInValue, inAction, ioCall);
}

bool VFormObjectWriteActionController::_GetPlainStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    return _GetChainStatus(inAction.fBaseName, kInPlain, inAction, ioCall);
}

// Two steps: the table tells whether the name exists in this chain, then its family picks the
// method that works out the state. That method gets the whole action, since it may need the
// context and the value.
bool VFormObjectWriteActionController::_GetChainStatus(const VString& inName, uint8_t inChain,
                                                       const stCompositeAction& inAction, StatusCall& ioCall)
{
    const WriteChainEntry* entry = WriteChainFind(inName, inChain);
    // Passed up unchanged, this makes _GetActionStatus return false, and the item keeps the state
    // it came with.
    if (entry == nullptr)
        return false;
    switch (WriteFamilyOf(entry->fName)) {
        case kWriteCharacter:
            return _GetCharacterStatus(inAction, ioCall);
        case kWriteParagraph:
            return _GetParagraphStatus(inAction, ioCall);
        case kWriteBox:
            return _GetBoxStatus(inAction, ioCall);
        case kWriteSheetImageTable:
            return _GetSheetImageTableStatus(inAction, ioCall);
        default:
            return _GetDocumentStatus(inAction, ioCall);
    }
}

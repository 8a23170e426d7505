// The styled-document area's actions on the boxes of its nodes (sizes,
// margins, paddings, borders, backgrounds) and on its paragraphs (line
// height, indent, direction, lists, vertical alignment, page-break
// behaviour): each builds a class style holding only what it changes and
// gives it to the node its context names, as one undo step (see
// VFormObjectWriteActionController.h).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/styleddoc/VFormObjectWriteActionController.h"
#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/objects/detail/VFormObjectTextActionController.h"
#include "platform/core/VFile.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/PictureFiles8Z.h"

using namespace ovak;

namespace {

// Compares whole names with case ignored, so "minWidth" does not match "width", and the tests that
// use it can stand in whatever order suits them.
bool WriteBoxNameIs(const VString& inName, const char* inWord) { return inName.EqualToString(VString(inWord), false); }

// Matches a name by its beginning, case ignored, for the families whose end names the sides:
// "marginLeft" begins with "margin", and _GetRectFilterFromAction reads the "Left".
bool WriteBoxBegins(const VString& inName, const char* inWord)
{
    const size_t size = std::strlen(inWord);
    // The length is checked before the loop, so the index stays inside a name that is shorter than
    // the word.
    if (size_t(inName.GetLength()) < size)
        return false;
    for (size_t i = 0; i < size; ++i) {
        UniChar c = inName[VIndex(i)];
        // Folding covers the ASCII letters A to Z; other characters have to be equal as they
        // stand.
        if (c >= 'A' && c <= 'Z')
            c = UniChar(c - 'A' + 'a');
        char w = inWord[i];
        if (w >= 'A' && w <= 'Z')
            w = char(w - 'A' + 'a');
        // The cast to unsigned char keeps a byte above 127 from being widened as a negative number
        // before the comparison.
        if (c != UniChar(static_cast<unsigned char>(w)))
            return false;
    }
    return true;
}

// A length of the actions: twips of an absolute or pixel length, or
// hundredths of a percentage (when allowed); false for another text.
bool WriteBoxLength(const VString& inValue, bool inPercent, VDimensionCSS& outLength, int32_t& outWhole)
{
    // The mask lists the units the parser may take. Without inPercent a text such as "50%" makes
    // the parse fail, so the caller needs no unit test of its own.
    uint32_t mask = VDimensionCSS::kUnitMask_Absolute | VDimensionCSS::kUnitMask_Pixels;
    if (inPercent)
        mask |= VDimensionCSS::kUnitMask_Percent;
    if (!outLength.FromStringCSS(inValue, 96, mask, 0))
        return false;
    // outWhole is written on success alone. It serves the callers' range checks, while outLength
    // keeps the unit the user gave for storing in the style.
    outWhole = outLength.GetIntegerAmount(96);
    return true;
}

// A whole number within [inMin, inMax].
bool WriteActionNumberIn(const VString& inValue, int32_t inMin, int32_t inMax, int32_t& outNumber)
{
    // The std::string is kept in a local because strtol's end pointer refers into it and is read
    // below.
    const std::string text = inValue.ToStdString();
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // Refuses a text without digits, one with something left after the number, and one outside the
    // range. With 1 to 20, "20" passes, "21" fails on the range, and "3pt" fails because the end
    // pointer stops at the "p". A number too large for a long comes back clamped to the limit of
    // long and so fails on the range too.
    if (text.empty() || end == text.c_str() || *end != 0 || number < inMin || number > inMax)
        return false;
    outNumber = int32_t(number);
    return true;
}

// A length within [inMin, inMax] twips, never a percentage.
bool WriteBoxLengthIn(const VString& inValue, int32_t inMin, int32_t inMax, VDimensionCSS& outLength)
{
    int32_t whole = 0;
    // The parse has to come first in this chain: a failed parse leaves the whole amount at 0,
    // which would pass as a length wherever inMin is 0 or less.
    return WriteBoxLength(inValue, false, outLength, whole) && whole >= inMin && whole <= inMax;
}

}   // namespace

// Gets the bytes in three steps: the chosen file, its content, then a look at the content's own
// signature instead of the file's name. outBytes is left untouched unless the three succeed.
bool VFormObjectWriteActionController::_ChoosePictureFile(std::string& outBytes)
{
    VFile* file = GetVPictureFile(nullptr);
    if (file == nullptr)
        return false;
    VMemoryBuffer<> content;
    const bool read = file->GetContent(content) == VE_OK && content.GetDataSize() > 0;
    // Released right after reading and before the content is judged, so that the refusing and the
    // accepting path both give the reference back. The content has its own buffer and is used
    // after this.
    file->Release();
    if (!read ||
        std::strcmp(VDocImagePictureDataManager::SniffMIMEType(content.GetDataPtr(), size_t(content.GetDataSize())),
                    "application/octet-stream") == 0)
        return false;
    outBytes.assign(static_cast<const char*>(content.GetDataPtr()), size_t(content.GetDataSize()));
    return true;
}

int32_t VFormObjectWriteActionController::_GetNodeTypeFromActionContext(const stCompositeAction& inAction,
                                                                        int32_t inDefault)
{
    switch (inAction.fTarget) {
        case stCompositeAction::kTarget_Doc:
            return 0;
        case stCompositeAction::kTarget_Paragraph:
            return 2;
        case stCompositeAction::kTarget_Image:
            return 3;
        case stCompositeAction::kTarget_Section:
        case stCompositeAction::kTarget_Header:
        case stCompositeAction::kTarget_Footer:
            // Section, header and footer share one node type; _TargetOfContext tells them apart
            // with 2, 3 and 4, so the two results have to travel together.
            return 1;
        case stCompositeAction::kTarget_None:
            return inDefault;
        default:
            // 9 lies outside the node types 0 to 3. The box actions turn it into -1 or fail their
            // own type test, and _ApplyBoxStyle refuses it as well.
            return 9;
    }
}

bool VFormObjectWriteActionController::_GetRectFilterFromAction(const stCompositeAction& inAction, int32_t outSides[4])
{
    // The sides are read from the end of the name, so the name used here must not carry the value
    // text with it.
    const std::string name = (inAction.fHasParameter ? inAction.fName : inAction.fBaseName).ToStdString();
    auto ends = [&name](const char* inEnd) {
        const size_t size = std::strlen(inEnd);
        if (name.size() < size)
            return false;
        for (size_t i = 0; i < size; ++i)
            if (std::tolower(static_cast<unsigned char>(name[name.size() - size + i])) !=
                std::tolower(static_cast<unsigned char>(inEnd[i])))
                return false;
        return true;
    };
    // Cleared first because each branch below sets just the sides it names. The four numbers are
    // therefore filled even when the method answers false.
    for (int32_t i = 0; i < 4; ++i)
        outSides[i] = 0;
    // The pairs have to be tested before the single sides: "marginLeftRight" also ends with
    // "Right" and "marginTopBottom" with "Bottom", and in another order just one side would be
    // addressed.
    if (ends("LeftRight"))
        outSides[0] = outSides[2] = 1;
    else if (ends("TopBottom"))
        outSides[1] = outSides[3] = 1;
    else if (ends("Left"))
        outSides[0] = 1;
    else if (ends("Right"))
        outSides[2] = 1;
    else if (ends("Top"))
        outSides[1] = 1;
    else if (ends("Bottom"))
        outSides[3] = 1;
    else
        outSides[0] = outSides[1] = outSides[2] = outSides[3] = 1;
    // Between paragraphs there are only tops and bottoms.
    if (inAction.fSide == stCompositeAction::kSide_Inside)
        return outSides[1] != 0 || outSides[3] != 0;
    // For "borderStyleLeft" the sides are 1, 0, 0, 0: true here, but false under the inside scope,
    // where the caller then does nothing. A plain "borderStyle" addresses four sides and passes
    // under both.
    return true;
}

// Gives the second half of an address whose first half is the node type. _ApplyBoxStyle looks for
// 3 and 4 to reach a header or footer; with 2 or 0 a node of type 1 is the section of the
// selection's start.
int32_t VFormObjectWriteActionController::_TargetOfContext(const stCompositeAction& inAction)
{
    switch (inAction.fTarget) {
        case stCompositeAction::kTarget_Section:
            return 2;
        case stCompositeAction::kTarget_Header:
            return 3;
        case stCompositeAction::kTarget_Footer:
            return 4;
        default:
            return 0;
    }
}

bool VFormObjectWriteActionController::_ApplyBoxStyle(int32_t inStart, int32_t inEnd, int32_t inNodeType,
                                                      int32_t inTarget, VDocClassStyle& ioStyle,
                                                      const std::string* inPicture, eDocProperty inPictureProperty)
{
    // A read-only name for the same object, not a copy: the picture's name that the change writes
    // into ioStyle below is seen by the merges that read inStyle.
    const VDocClassStyle& inStyle = ioStyle;
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    // Refused before the undo group is opened, so no early return can leave a group open. A
    // missing area gives a null view and ends here too, which is why fArea is used unchecked
    // below.
    if (view == nullptr || inNodeType < 0 || inNodeType > 3)
        return false;
    view->BeginGroupUndo();
    // The picture bytes and the style that names them go into the document inside this one change,
    // within one undo group, so undoing the action takes them back together.
    const bool changed = fArea->ChangeDocument([&](VDocText& ioDoc) {
        // A background picture the document keeps, in the same change.
        if (inPicture != nullptr)
            ioStyle.GetProperties()[inPictureProperty].SetString(ioDoc.AddPictureData(*inPicture));
        // A node given the style, the document's stamp raised when it changed.
        auto give = [&ioDoc, &inStyle](VDocNode* ioNode) {
            // A null node is accepted and skipped, which lets the cases below pass on whatever
            // they found: a section without a header, for instance, ends here with nothing
            // changed.
            if (ioNode != nullptr && VDocBox::Merge(*ioNode, inStyle))
                ioDoc.Touch();
        };
        switch (inNodeType) {
            case 0:
                // The document is itself a node, so its own box takes the style directly.
                give(&ioDoc);
                break;
            case 1: {
                // Target 6: all sections ("section0"); else the one of the
                // range.
                const int32_t section = inTarget == 6 ? 0 : fArea->GetSectionOfSelection(ioDoc, inStart);
                // Checked before the section's own style, because a header or footer is a
                // container of its own and carries its box itself.
                if (inTarget == 3 || inTarget == 4) {
                    // A header or footer the section has (of the kind of
                    // page opened, else of all pages).
                    const auto kind = ePageSection(_HeaderAndFooterKind());
                    VRefPtr<VDocContainer> flow = AdoptRef(inTarget == 3 ? ioDoc.RetainHeader(section, kind, false)
                                                                         : ioDoc.RetainFooter(section, kind, false));
                    give(flow.Get());
                    break;
                }
                // The section's class style, made only for a change.
                VRefPtr<VDocClassStyle> style = AdoptRef(ioDoc.RetainSection(section, kPageSection_All, false));
                if (!style) {
                    // While the section has no class style, the merge is first tried on an empty
                    // one. If that changes nothing, the style states nothing new and no section
                    // style is made, so an action without effect leaves the document as it was.
                    VDocClassStyle probe;
                    if (!VDocBox::Merge(probe, inStyle))
                        break;
                    style = AdoptRef(ioDoc.RetainSection(section, kPageSection_All, true));
                }
                give(style.Get());
                break;
            }
            // Paragraphs are addressed by the character range, inside the flow that is being
            // edited, which can be a header or footer instead of the body.
            case 2:
                (void)fArea->EditedFlow(ioDoc).ApplyBoxStyle(inStart, inEnd, inStyle);
                break;
            // Only type 3 gets here, since the check at the top lets through nothing but 0 to 3.
            default: {
                VRefPtr<VDocNode> picture = RetainSelectedPicture(ioDoc, *view, inStart, inEnd);
                give(picture.Get());
                break;
            }
        }
    });
    view->EndGroupUndo();
    return changed;
}

// Works out what the panel was opened for from its arguments: foreground with sides is a border
// colour, neither of the two is a background, and node type 1 with target 5 or 6 is the rule
// between columns. Other combinations change nothing. The area is asked again whether it can be
// entered, since its state may have changed while the panel was open.
bool VFormObjectWriteActionController::ApplyNodeColor(uint32_t inARGB, bool inForeground, const int32_t* inSides,
                                                      int32_t inNodeType, int32_t inTarget, int32_t inScope)
{
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    if (view == nullptr || fArea->IsDimmed() || !fArea->GetEnterable())
        return false;
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    // A negative end stands for the end of the text and is made a real position, as the range goes
    // on to the paragraphs and to the search for a picture.
    if (end < 0)
        end = int32_t(view->GetTextLength());
    VRefPtr<VDocClassStyle> style(new VDocClassStyle(), false);
    if (inForeground && inSides != nullptr) {
        int64_t colors[4];
        // A side that is not addressed gets the keep code, so its colour stays. The 64-bit numbers
        // hold a full 32-bit colour without a change of sign: 0xFF000000 stays positive.
        for (int32_t i = 0; i < 4; ++i)
            colors[i] = inSides[i] != 0 ? int64_t(inARGB) : int64_t(kDocColor_Keep);
        VDocBox::SetSideNumbers(*style, kDOC_PROP_BORDER_COLOR, colors);
        // The scope is the one the chooser was opened with, handed over as option bits; it decides
        // whether the colour goes to the outer borders or between the paragraphs.
        style->SetOptions(uint32_t(inScope) | VDocClassStyle::kOptions_Border);
    } else if (!inForeground && inSides == nullptr) {
        // A double holds each 32-bit value exactly, so the colour comes through this number
        // property unchanged.
        VDocBox::SetNumber(*style, kDOC_PROP_BOX_BACKGROUND_COLOR, double(inARGB));
    } else if (inNodeType == 1 && (inTarget == 5 || inTarget == 6)) {
        // The rule between the columns of the section (5) or of all (6).
        VDocBox::SetNumber(*style, kDOC_PROP_COLUMN_RULE_COLOR, double(inARGB));
        // The chooser's codes are not those of _ApplyBoxStyle: 5 becomes 2, the section of the
        // selection, while 6 keeps its meaning.
        return _ApplyBoxStyle(start, end, 1, inTarget == 5 ? 2 : 6, *style);
    } else {
        return false;
    }
    return _ApplyBoxStyle(start, end, inNodeType, inTarget, *style);
}

void VFormObjectWriteActionController::_ToggleNodeColorChooser(const stCompositeAction& inAction,
                                                               const Invocation& inCall, bool inForeground,
                                                               const int32_t* inSides, int32_t inNodeType)
{
    // Without a section, header or footer context this is 0, and the node type alone says which
    // node is meant.
    const int32_t target = _TargetOfContext(inAction);
    const int32_t scope = int32_t(inAction.fSide);
    const VFormObject_Write::ColorChooserState& last = fArea->GetColorChooserState();
    // The panel is one for the whole program, so being visible is not enough: it has to show for
    // the same kind of colour, node type and target. Invoked twice, a "borderColorLeft" action
    // with the value "?" opens the panel and then closes it, while "borderColorRight" in between
    // opens it for the other side.
    bool same = VColorPanel::Get()->IsVisible() && !last.fWholeObject && last.fForeground == inForeground &&
                last.fHasSides == (inSides != nullptr) && last.fNodeType == inNodeType && last.fTarget == target;
    for (int32_t i = 0; same && inSides != nullptr && i < 4; ++i)
        same = last.fSides[i] == inSides[i];
    // The inside or outside scope is not among the arguments of OpenColorChooser; it is kept in
    // this static member and has to be compared there. A background has no sides, so the scope
    // does not count for it.
    if (same && inSides != nullptr)
        same = VFormObjectWrite_ContextMenu::gBordersInsideOutside == scope;
    if (same) {
        VColorPanel::Get()->Hide();
        return;
    }
    // Stored only when the panel is about to open, after the comparison above; set earlier, the
    // scope would always look the same and a change from outside to inside would close the panel.
    if (inSides != nullptr)
        VFormObjectWrite_ContextMenu::gBordersInsideOutside = scope;
    fArea->OpenColorChooser(inForeground, false, inSides, inNodeType, target);
    // Opening the panel is no edit.
    inCall.fStamp = inCall.fView->GetChangeStamp();
}

// Goes through the names family by family: each one checks that the area can be entered and that
// the node fits, reads the value, fills the empty style and applies it. A known name answers true
// even when its value or context is refused; false is left for a name that belongs to no family
// here.
bool VFormObjectWriteActionController::_InvokeBoxAction(const stCompositeAction& inAction, const Invocation& inCall)
{
    const VString& name = inAction.fName;
    const VString& value = inAction.fValue;
    auto is = [&name](const char* inWord) { return WriteBoxNameIs(name, inWord); };
    auto begins = [&name](const char* inWord) { return WriteBoxBegins(name, inWord); };
    const auto target = inAction.fTarget;
    const bool paragraphContext =
        target == stCompositeAction::kTarget_None || target == stCompositeAction::kTarget_Paragraph;
    // The scope's number is used directly as option bits of the style, so the values of
    // stCompositeAction's sides and the options of VDocClassStyle have to agree.
    const uint32_t scope = uint32_t(inAction.fSide);
    // Starts empty. What a branch does not set is not stated by the style, and the node keeps its
    // own value for it.
    VRefPtr<VDocClassStyle> style(new VDocClassStyle(), false);
    // The node of a box action (its default: the paragraphs); header and
    // footer contexts need the section to have one.
    auto boxNode = [&](int32_t inDefault, int32_t inLast) {
        const int32_t type = _GetNodeTypeFromActionContext(inAction, inDefault);
        // inLast bounds the node types the action allows; a type above it, 9 included, becomes -1,
        // which the branches and apply take as "do nothing".
        return type >= 0 && type <= inLast ? type : -1;
    };
    // The length of the value on the sides the action names (the others
    // left as they are), at least inLeast twips; the node type, or -1 when
    // the area takes no entry, no box is there or the value or the sides
    // do not read.
    auto sideLengths = [&](int32_t inLeast, VDimensionCSS(&outFour)[4]) {
        VDimensionCSS length;
        int32_t sides[4];
        const int32_t type = boxNode(2, 3);
        // The upper limit of 200000 twips is 10000 points. The sides are filled by the last test
        // of the chain, so they may be read only once this condition has been passed.
        if (!inCall.fEnterable || type < 0 || !WriteBoxLengthIn(value, inLeast, 200000, length) ||
            !_GetRectFilterFromAction(inAction, sides))
            return -1;
        // For "marginLeft" with the value "10pt" the length measures 200 twips and is put in
        // outFour[0] alone; the other three stay as they were constructed.
        for (int32_t i = 0; i < 4; ++i)
            if (sides[i] != 0)
                outFour[i] = length;
        return type;
    };
    auto apply = [&](int32_t inNodeType) {
        // A negative type is skipped, so the result of boxNode can be passed on directly. Whether
        // the document changed is dropped here, as the action counts as recognised either way.
        if (inNodeType >= 0)
            (void)_ApplyBoxStyle(inCall.fStart, inCall.fEnd, inNodeType, _TargetOfContext(inAction), *style);
    };

    // The columns of the section in its context, of all sections without
    // one: their count (1 to 20), the gap and the rule between them.
    const bool columnCount = is("columnCount"), columnSpacing = is("columnSpacing");
    const bool ruleStyle = is("columnRuleStyle"), ruleColor = is("columnRuleColor"), ruleWidth = is("columnRuleWidth");
    if (columnCount || columnSpacing || ruleStyle || ruleColor || ruleWidth) {
        const bool section = target == stCompositeAction::kTarget_Section;
        // Headers and footers have node type 1 as well, so the type test alone would let them
        // through; the second test leaves just the section context and no context.
        if (!inCall.fEnterable || _GetNodeTypeFromActionContext(inAction, 1) != 1 ||
            (!section && target != stCompositeAction::kTarget_None))
            return true;
        // Passed to _ApplyBoxStyle directly and not through apply: _TargetOfContext gives 0
        // without a context, which would reach the section of the selection, where 6 reaches
        // section 0, the style of all sections.
        const int32_t columnsTarget = section ? 2 : 6;
        if (columnCount) {
            int32_t count = 0;
            if (!WriteActionNumberIn(value, 1, 20, count))
                return true;
            VDocBox::SetNumber(*style, kDOC_PROP_COLUMN_COUNT, count);
        } else if (columnSpacing || ruleWidth) {
            VDimensionCSS length;
            if (!WriteBoxLengthIn(value, 0, 200000, length))
                return true;
            VDocBox::SetLength(*style, columnSpacing ? kDOC_PROP_COLUMN_GAP : kDOC_PROP_COLUMN_RULE_WIDTH, length);
        } else if (ruleStyle) {
            // An unknown word is not refused here: the parser answers with its fallback and that
            // is applied. Lengths, counts and colours that do not read leave the document alone.
            VDocBox::SetNumber(*style, kDOC_PROP_COLUMN_RULE_STYLE, _ParseBorderStyle(value));
        } else {
            if (value.EqualToString(VString("?"), false)) {
                // The colour panel for the rule, closed when it shows for it.
                const int32_t chooser = section ? 5 : 6;
                const VFormObject_Write::ColorChooserState& last = fArea->GetColorChooserState();
                // Foreground without sides, together with target 5 or 6, marks the column rule. A
                // border chooser has sides and a background chooser is no foreground, so neither
                // of them is mistaken for it.
                if (VColorPanel::Get()->IsVisible() && !last.fWholeObject && last.fForeground && !last.fHasSides &&
                    last.fNodeType == 1 && last.fTarget == chooser) {
                    VColorPanel::Get()->Hide();
                    return true;
                }
                fArea->OpenColorChooser(true, false, nullptr, 1, chooser);
                // The stamp is taken again after the panel has opened, so that the comparison at
                // the end of the invocation does not count the opening as an edit.
                inCall.fStamp = inCall.fView->GetChangeStamp();
                return true;
            }
            uint32_t argb = 0xFF000000;
            if (!VFormObjectTextActionController::_ParseFontColorFromCSS(value, argb, true))
                return true;
            VDocBox::SetNumber(*style, kDOC_PROP_COLUMN_RULE_COLOR, double(argb));
        }
        (void)_ApplyBoxStyle(inCall.fStart, inCall.fEnd, 1, columnsTarget, *style);
        return true;
    }

    // A paragraph's width ("auto": the flow's); a paragraph has no height
    // of its own. Pictures' sizes are the picture actions'.
    if ((is("width") || is("height")) && target == stCompositeAction::kTarget_Paragraph) {
        // Reached in the paragraph context alone. In another context "width" and "height" match
        // nothing further down, and the method answers false for them.
        VDimensionCSS length;
        if (!inCall.fEnterable || is("height"))
            return true;
        // "auto" is no length the parser's mask lets through, so it is tested first and set as a
        // unit of its own.
        if (value.EqualToString(VString("auto"), false))
            length.Set(0, kCSSUNIT_AUTO);
        else if (!WriteBoxLengthIn(value, 0, 200000, length))
            return true;
        VDocBox::SetLength(*style, kDOC_PROP_BOX_WIDTH, length);
        apply(2);
        return true;
    }
    // Minimum sizes of paragraphs and pictures.
    const bool minWidth = is("minWidth");
    if (minWidth || is("minHeight")) {
        VDimensionCSS length;
        const int32_t type = _GetNodeTypeFromActionContext(inAction, 2);
        // Document, section, header and footer contexts are recognised but refused, as minimum
        // sizes are set here for paragraphs and pictures.
        if (!inCall.fEnterable || (type != 2 && type != 3) || !WriteBoxLengthIn(value, 0, 200000, length))
            return true;
        VDocBox::SetLength(*style, minWidth ? kDOC_PROP_MIN_WIDTH : kDOC_PROP_MIN_HEIGHT, length);
        apply(type);
        return true;
    }
    // Margins and paddings, the sides from the name.
    const bool margin = begins("margin");
    if (margin || begins("padding")) {
        VDimensionCSS four[4];
        // The least length is 0, so negative margins and paddings are refused.
        const int32_t type = sideLengths(0, four);
        if (type < 0)
            return true;
        // A section's margins are its pages'.
        const eDocProperty property = !margin                                        ? kDOC_PROP_PADDING
                                      : target == stCompositeAction::kTarget_Section ? kDOC_PROP_PAGE_MARGIN
                                                                                     : kDOC_PROP_MARGIN;
        VDocBox::SetSides(*style, property, four);
        style->SetOptions(scope);
        apply(type);
        return true;
    }
    if (begins("borderStyle")) {
        int32_t sides[4];
        const int32_t type = boxNode(2, 3);
        // The sides are filled by the last test, which also refuses "borderStyleLeft" and its like
        // under the inside scope.
        if (!inCall.fEnterable || type < 0 || !_GetRectFilterFromAction(inAction, sides))
            return true;
        const int32_t code = _ParseBorderStyle(value);
        int64_t four[4];
        // A side that is not named carries the keep code, so "borderStyleTop" changes the top and
        // leaves the other three styles as they are.
        for (int32_t i = 0; i < 4; ++i)
            four[i] = sides[i] != 0 ? code : kDocSideCode_Keep;
        VDocBox::SetSideNumbers(*style, kDOC_PROP_BORDER_STYLE, four);
        style->SetOptions(scope);
        apply(type);
        return true;
    }
    if (begins("borderColor")) {
        int32_t sides[4];
        const int32_t type = boxNode(2, 3);
        if (!inCall.fEnterable || type < 0 || !_GetRectFilterFromAction(inAction, sides))
            return true;
        // Tested before the parse, as "?" asks for the panel and is no colour. The sides go along,
        // so that the colour chosen later reaches the same ones through ApplyNodeColor.
        if (value.EqualToString(VString("?"), false)) {
            _ToggleNodeColorChooser(inAction, inCall, true, sides, type);
            return true;
        }
        uint32_t argb = 0xFF000000;
        if (!VFormObjectTextActionController::_ParseFontColorFromCSS(value, argb, true))
            return true;
        int64_t four[4];
        for (int32_t i = 0; i < 4; ++i)
            four[i] = sides[i] != 0 ? int64_t(argb) : int64_t(kDocColor_Keep);
        VDocBox::SetSideNumbers(*style, kDOC_PROP_BORDER_COLOR, four);
        style->SetOptions(scope | VDocClassStyle::kOptions_Border);
        apply(type);
        return true;
    }
    if (begins("borderWidth")) {
        // Filled by sideLengths for the named sides. With its least length of 1 a width of "0pt"
        // is refused and the border keeps the width it has.
        VDimensionCSS four[4];
        // A border is at least one twip wide.
        const int32_t type = sideLengths(1, four);
        if (type < 0)
            return true;
        VDocBox::SetSides(*style, kDOC_PROP_BORDER_WIDTH, four);
        style->SetOptions(scope | VDocClassStyle::kOptions_Border);
        apply(type);
        return true;
    }
    if (is("borderRadius")) {
        VDimensionCSS length;
        const int32_t type = boxNode(2, 3);
        if (!inCall.fEnterable || type < 0 || !WriteBoxLengthIn(value, 0, 200000, length))
            return true;
        // The name has no ending for sides, so the one length is given four times.
        const VDimensionCSS four[4] = {length, length, length, length};
        VDocBox::SetSides(*style, kDOC_PROP_BORDER_RADIUS, four);
        style->SetOptions(VDocClassStyle::kOptions_Border);
        apply(type);
        return true;
    }
    // Backgrounds of nodes (the characters' background has no context).
    if (is("backgroundColor")) {
        const int32_t type = boxNode(2, 3);
        if (!inCall.fEnterable || type < 0)
            return true;
        // Passing no sides and no foreground is what marks the panel as one for a background, both
        // when it is compared and when its colour comes back to ApplyNodeColor.
        if (value.EqualToString(VString("?"), false)) {
            _ToggleNodeColorChooser(inAction, inCall, false, nullptr, type);
            return true;
        }
        uint32_t argb = 0xFF000000;
        if (!VFormObjectTextActionController::_ParseFontColorFromCSS(value, argb, true))
            return true;
        VDocBox::SetNumber(*style, kDOC_PROP_BOX_BACKGROUND_COLOR, double(argb));
        apply(type);
        return true;
    }
    if (is("backgroundImage")) {
        const int32_t type = boxNode(2, 3);
        if (!inCall.fEnterable || type < 0)
            return true;
        VString source;
        if (value.EqualToString(VString("?"), false)) {
            // A picture file the user chooses; the document keeps its bytes.
            std::string bytes;
            // The style is still empty when it is passed on: the picture's name is known only
            // after the document has taken the bytes, so _ApplyBoxStyle writes it into the
            // property given here. A cancelled dialog changes nothing.
            if (_ChoosePictureFile(bytes))
                (void)_ApplyBoxStyle(inCall.fStart, inCall.fEnd, type, _TargetOfContext(inAction), *style, &bytes,
                                     kDOC_PROP_BACKGROUND_IMAGE);
            return true;
        }
        // Values other than "?" and "none", a URL for example, are recognised and change nothing.
        if (!value.EqualToString(VString("none"), false))
            return true;
        // "none" states an empty image: the node's goes.
        style->GetProperties()[kDOC_PROP_BACKGROUND_IMAGE].SetString(source);
        apply(type);
        return true;
    }
    const bool positionH = is("backgroundPositionH");
    if (positionH || is("backgroundPositionV")) {
        const int32_t type = boxNode(2, 3);
        if (!inCall.fEnterable || type < 0)
            return true;
        const int32_t position = positionH ? _ParseBackgroundPositionH(value) : _ParseBackgroundPositionV(value);
        // Both directions live in one property, the horizontal at index 0 and the vertical at
        // index 1; an action writes just its own entry.
        VDocBox::SetNumber(*style, kDOC_PROP_BACKGROUND_POSITION, position, positionH ? 0 : 1);
        apply(type);
        return true;
    }
    const bool repeat = is("backgroundRepeat"), clip = is("backgroundClip");
    if (repeat || clip || is("backgroundOrigin")) {
        const int32_t type = boxNode(2, 3);
        if (!inCall.fEnterable || type < 0)
            return true;
        // Clip and origin share one list of words, repeat has its own. A code 3 therefore means
        // the paper's box for the first two only, which is why the test below leaves repeat out.
        const int32_t code = repeat ? _ParseBackgroundRepeat(value) : _ParseBackgroundBox(value);
        // The paper's box belongs to the document and its sections.
        if (!repeat && code == 3 && type > 1)
            return true;
        VDocBox::SetNumber(*style,
                           repeat ? kDOC_PROP_BACKGROUND_REPEAT
                           : clip ? kDOC_PROP_BACKGROUND_CLIP
                                  : kDOC_PROP_BACKGROUND_ORIGIN,
                           code);
        apply(type);
        return true;
    }
    const bool sizeH = is("backgroundSizeH");
    if (sizeH || is("backgroundSizeV")) {
        const int32_t type = boxNode(2, 3);
        if (!inCall.fEnterable || type < 0)
            return true;
        VDimensionCSS length;
        int32_t whole = 0;
        if (value.EqualToString(VString("auto"), false)) {
            // "auto" is stored as a length of zero.
            length.Set(0, kCSSUNIT_PT);
        } else if (sizeH &&
                   (value.EqualToString(VString("cover"), false) || value.EqualToString(VString("contain"), false))) {
            // The two keywords of the width, as their special lengths.
            length.Set((value.EqualToString(VString("cover"), false) ? -10000 : -10001) / 20.0, kCSSUNIT_PT);
        } else if (!WriteBoxLength(value, true, length, whole) || whole < 0 || whole > 200000) {
            // Percentages count in hundredths here: "50%" is 5000, and the limit of 200000 stands
            // for 2000 %. Negative lengths are refused, which also keeps a typed value from being
            // taken for "cover" (-10000 twips, set as -500 points) or "contain" (-10001 twips).
            return true;
        }
        // Width and height are entries 0 and 1 of the same property, as with the position.
        VDocBox::SetLength(*style, kDOC_PROP_BACKGROUND_SIZE, length, sizeH ? 0 : 1);
        apply(type);
        return true;
    }
    // Paragraphs.
    const bool direction = is("direction"), lineHeight = is("lineHeight"), listType = is("listStyleType");
    const bool listStart = is("listStartNumber"), listImage = is("listStyleImage"), indent = is("textIndent");
    if (direction || lineHeight || listType || listStart || listImage || indent) {
        // A section, header, footer, document or picture context is recognised and left without
        // effect; these properties are given to paragraphs.
        if (!inCall.fEnterable || !paragraphContext)
            return true;
        if (direction) {
            VDocBox::SetNumber(*style, kDOC_PROP_DIRECTION, _ParseDirection(value));
        } else if (lineHeight) {
            // "normal", as the states name it, is 100 %.
            VDimensionCSS length(100, kCSSUNIT_PERCENT);
            // Stays 0 for "normal", which skips the parse. That does no harm, as the length is
            // then a percentage and the range test below reads this number for other units only.
            int32_t whole = 0;
            if (!value.EqualToString(VString("normal"), false) && !WriteBoxLength(value, true, length, whole))
                return true;
            // Two rules by unit: an absolute or pixel height has to lie between 1 and 200000
            // twips, a percentage has just to be above zero. "0%" is refused, "150%" passes.
            if ((length.GetUnit() != kCSSUNIT_PERCENT && (whole < 1 || whole > 200000)) ||
                (length.GetUnit() == kCSSUNIT_PERCENT && length.GetValue() <= 0))
                return true;
            VDocBox::SetLength(*style, kDOC_PROP_LINE_HEIGHT, length);
        } else if (listType) {
            // A list style replaces the list's picture.
            VDocBox::SetNumber(*style, kDOC_PROP_LIST_STYLE_TYPE, _ParseListStyleType(value));
            style->GetProperties()[kDOC_PROP_LIST_STYLE_IMAGE].SetString(VString());
        } else if (listStart) {
            int32_t number = kDocListStart_Auto;
            if (!value.EqualToString(VString("auto"), false)) {
                const std::string text = value.ToStdString();
                char* end = nullptr;
                const long read = std::strtol(text.c_str(), &end, 10);
                // The same checks as in WriteActionNumberIn with limits of their own: "-5" and
                // "9999" are taken, "10000" and "3a" are refused and the list keeps its start.
                if (text.empty() || end == text.c_str() || *end != 0 || read < -999999999 || read > 9999)
                    return true;
                number = int32_t(read);
            }
            VDocBox::SetNumber(*style, kDOC_PROP_LIST_START, number);
        } else if (listImage) {
            if (!value.EqualToString(VString("?"), false))
                return true;
            // The bullet a picture file gives; the document keeps its bytes
            // (it reads no file a URL names), with a disc.
            std::string bytes;
            if (!_ChoosePictureFile(bytes))
                return true;
            VDocBox::SetNumber(*style, kDOC_PROP_LIST_STYLE_TYPE, 1);
            (void)_ApplyBoxStyle(inCall.fStart, inCall.fEnd, 2, 0, *style, &bytes, kDOC_PROP_LIST_STYLE_IMAGE);
            // Returns here because the style was already applied together with the picture's
            // bytes; going on to the common apply below would give it to the paragraphs a second
            // time.
            return true;
        } else {
            VDimensionCSS length;
            // Negative values are allowed, unlike with the other lengths: they make the first line
            // hang out to the left of the rest.
            if (!WriteBoxLengthIn(value, -200000, 200000, length))
                return true;
            VDocBox::SetLength(*style, kDOC_PROP_TEXT_INDENT, length);
        }
        // The common end of the paragraph actions: branches whose value did not read have returned
        // before it, so an empty style does not get here.
        apply(2);
        return true;
    }
    if (is("verticalAlign")) {
        const int32_t type = _GetNodeTypeFromActionContext(inAction, 2);
        if (!inCall.fEnterable || (type != 2 && type != 3))
            return true;
        if (type == 3) {
            // A floating picture has no line to align in.
            VString floating;
            // The view answers true while a floating picture is selected; an inline picture goes
            // on and is aligned in its line.
            if (inCall.fView->GetSelectedFixedNodeID(floating))
                return true;
        }
        // The second argument chooses the list of words, so the same word can give another number
        // for a picture than for a paragraph.
        VDocBox::SetNumber(*style, kDOC_PROP_BOX_VERTICAL_ALIGN, _ParseVerticalAlign(value, type == 3));
        apply(type);
        return true;
    }
    // No family knows the name, so the caller can offer the action elsewhere.
    return false;
}

bool VFormObjectWriteActionController::_InvokeBoxPlainAction(const stCompositeAction& inAction,
                                                             const Invocation& inCall)
{
    // These actions carry no value, so the base name is compared. As in _InvokeBoxAction, true
    // means the name was recognised, even in an area that cannot be entered.
    const VString& name = inAction.fBaseName;
    const bool avoid = WriteBoxNameIs(name, "avoidPageBreakInsideEnabled");
    const bool widows = WriteBoxNameIs(name, "widowAndOrphanControlEnabled");
    if (avoid || widows) {
        if (!inCall.fEnterable)
            return true;
        // The toggle turns the setting of the selection's paragraphs over.
        V8ZUIState state;
        (void)_GetActionStatus(inAction, state, inCall.fView, inCall.fStart, inCall.fEnd, true);
        // The two properties count in opposite directions. With the setting checked, the toggle
        // writes 1 for the page break inside, allowing it again, but 0 for widows and orphans,
        // ending the control; unchecked, it writes 0 and 1.
        VRefPtr<VDocClassStyle> style(new VDocClassStyle(), false);
        if (avoid)
            VDocBox::SetNumber(*style, kDOC_PROP_PAGE_BREAK_INSIDE, state.IsChecked() ? 1 : 0);
        else
            VDocBox::SetNumber(*style, kDOC_PROP_WIDOWS_ORPHANS, state.IsChecked() ? 0 : 1);
        (void)_ApplyBoxStyle(inCall.fStart, inCall.fEnd, 2, 0, *style);
        return true;
    }
    // The paragraphs of the selection joined into one (their ends line
    // breaks), or their line breaks made paragraph ends.
    const bool merge = WriteBoxNameIs(name, "merge"), split = WriteBoxNameIs(name, "split");
    if (merge || split) {
        if (!inCall.fEnterable || fArea == nullptr)
            return true;
        // Goes to the edited flow directly, as joining and splitting change the text's paragraphs
        // and not a class style; hence it needs an undo group of its own, closed below with no
        // return in between.
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            (void)(merge ? fArea->EditedFlow(ioDoc).MergeParagraphs(inCall.fStart, inCall.fEnd)
                         : fArea->EditedFlow(ioDoc).SplitParagraphs(inCall.fStart, inCall.fEnd));
        });
        inCall.fView->EndGroupUndo();
        return true;
    }
    if (WriteBoxNameIs(name, "borderCollapse")) {
        if (!inCall.fEnterable)
            return true;
        // The paragraphs become one box: no border nor margin between them.
        VRefPtr<VDocClassStyle> style(new VDocClassStyle(), false);
        // The order is left, top, right, bottom, as in _GetRectFilterFromAction: only the top
        // border is hidden, and the other three styles are kept.
        const int64_t styles[4] = {kDocSideCode_Keep, kDocBorder_Hidden, kDocSideCode_Keep, kDocSideCode_Keep};
        VDocBox::SetSideNumbers(*style, kDOC_PROP_BORDER_STYLE, styles);
        // Empty entries leave the left and right margins alone, while top and bottom become a
        // stated zero. An empty entry and a zero are not the same here.
        const VDimensionCSS margins[4] = {{}, {0, kCSSUNIT_PT}, {}, {0, kCSSUNIT_PT}};
        VDocBox::SetSides(*style, kDOC_PROP_MARGIN, margins);
        // Set after the properties and before applying, this option takes the place of the scope
        // bits the other box actions pass.
        style->SetOptions(VDocClassStyle::kOptions_Collapse);
        (void)_ApplyBoxStyle(inCall.fStart, inCall.fEnd, 2, 0, *style);
        return true;
    }
    return false;
}

// What an item chosen in the styled-document area's context menu does:
// the actions it names, the colours, fonts, style sheet classes, pictures,
// bookmarks, sizes typed by the user, all sections' margins, paragraph
// tabs, list numbering, sections' names and their headers and footers.
#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/styleddoc/detail/VFormObjectWriteMenus.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/objects/detail/VFormObjectTextEdit_ContextMenu.h"
#include "forms/objects/detail/VTextMenuChoices.h"
#include "forms/actions/V8ZActionManager.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "values/context/VFormContext.h"

using ovak::UniChar;
using ovak::V8ZLocalizationManager;
using ovak::VIndex;
using ovak::VString;

// The choice is sorted out in stages, each of which returns once it has acted: ids that start with
// "#" name an action outright, then come the entries known by their full text or prefix, and what
// is left is told apart by the numeric id of its parent menu. The order counts, since an entry
// caught by an earlier test never reaches the numeric switch.
void VFormObjectWrite_ContextMenu::_OnSelectedMenuItemEx(const VString& inID, const ovak::VMenuItem* inItem)
{
    if (inID.BeginsWith(VString("#"))) {
        VString action = inID;
        // Positions in a VString count from 1, so this drops just the leading "#":
        // "#textTransform?value=uppercase" becomes "textTransform?value=uppercase", the form the
        // next test and the action manager expect.
        action.Remove(1, 1);
        // A case transform shown chosen goes back to none.
        if (action.BeginsWith(VString("textTransform?value=")) && inItem != nullptr &&
            (inItem->IsChecked() || inItem->IsMixed()))
            action = VString("textTransform?value=none");
        // The section's header and footer items reach those of the kind of
        // page the menu was shown for.
        const bool flow = inID.BeginsWith(VString("#header/")) || inID.BeginsWith(VString("#footer/"));
        // The test for a header or footer uses inID, which still has its "#". Opening and closing
        // must stay paired around the call, so a return put between them would leave the
        // controller open for the kind of page in fSectionPageKind.
        if (flow)
            fArea->GetActionController().SetHeaderAndFooterOpen(true, fSectionPageKind);
        (void)ovak::V8ZActionManager::Get().InvokeAction(action, static_cast<ovak::I8ZActionHandler*>(fArea));
        if (flow)
            fArea->GetActionController().SetHeaderAndFooterOpen(false);
        return;
    }
    if (inID.EqualToString(VString("Cut"), false)) {
        (void)fArea->DoEditAction(VString("cut"));
        return;
    }
    if (inID.EqualToString(VString("Copy"), false)) {
        (void)fArea->DoEditAction(VString("copy"));
        return;
    }
    if (inID.EqualToString(VString("Paste"), false)) {
        (void)fArea->DoEditAction(VString("paste"));
        return;
    }
    // The id -1000000 marks an entry whose length is typed by the user. With a string value, that
    // string is the action to run; with an empty one the entry goes on to the margin, tab and
    // picture size branches below.
    const int32_t id = _GetItemIDEx(inID);
    // A length the user types for the action its entry names.
    if (id == -1000000 && inItem != nullptr && !inItem->GetStringValue().IsEmpty()) {
        _OnMenuSizeCustom(inItem->GetStringValue().ToStdString().c_str());
        return;
    }
    // The document's expressions, computed in the language of the form.
    if (inID.EqualToString(VString("Document:SetDirtyRefs"), false)) {
        VFormContext* form = fArea->GetFormContext();
        VDBLanguageContext* language = form != nullptr ? form->GetLanguageContext() : nullptr;
        (void)_ChangeDocument([language](ovak::VDocText& ioDoc) {
            ovak::WriteDocEvalExpressions(language, ioDoc, 0, ioDoc.GetLength());
        });
        return;
    }
    // The pages' margins of every section.
    if (inID.BeginsWith(VString("Document:Margin:")) && inItem != nullptr && inItem->GetSubMenu() == nullptr &&
        fArea->GetViewSettings().layoutPageMode != 2) {
        // Just the lengths arrive here: an entry that has a submenu names a side and is passed
        // over. In page mode 2 the branch is skipped, in line with _UpdateAllSectionsMargins,
        // which leaves the menu alone in that mode.
        _OnMenuAllSectionsMargin(inID, inItem);
        return;
    }
    if ((inID.BeginsWith(VString("Paragraph:TabStopOffset:")) || inID.BeginsWith(VString("Paragraph:TabStopType:"))) &&
        inItem != nullptr && inItem->GetSubMenu() == nullptr) {
        _OnMenuParaTab(inID, inItem);
        return;
    }
    if (inID.EqualToString(VString("Paragraph:OList:StartNumber"), false)) {
        _OnMenuListStartNumber();
        return;
    }
    // The border scope of the paragraph menu: a switch, for the next
    // showing and the colour panel.
    if (inID.EqualToString(VString("Paragraph:Border:InsideOnly"), false) ||
        inID.EqualToString(VString("Paragraph:Border:OutsideOnly"), false)) {
        // Bit 1 stands for inside only and bit 2 for outside only.
        const int32_t bit = id == 119 || inID.EqualToString(VString("Paragraph:Border:InsideOnly"), false) ? 1 : 2;
        // Choosing the scope in force switches it off, and choosing the other one replaces it, so
        // the two bits are never set together here: from 1, inside gives 0 and outside gives 2.
        // The document itself is not changed.
        gBordersInsideOutside = (gBordersInsideOutside & bit) != 0 ? 0 : bit;
        return;
    }
    // The numeric ids are read together with that of the parent menu. A parent of 0 stands both
    // for an entry without a parent path and for one whose parent path gives the id 0.
    const VString parentPath = VFormObjectTextEdit_ContextMenu::_GetParentCommandID(inID);
    const int32_t parent = parentPath.IsEmpty() ? 0 : _GetItemIDEx(parentPath);
    if (parent == 0) {
        if (id == VFormObjectTextEdit_ContextMenu::kItem_ShowFontDialog && fEditable)
            (void)fArea->OpenFontChooser();
        else if (id == 49)
            _InsertImage();
        else if (id == 50)
            (void)ovak::V8ZActionManager::Get().InvokeAction(VString("refreshImages"),
                                                             static_cast<ovak::I8ZActionHandler*>(fArea));
        // A page or section break replaces the selection, as the area's
        // own break actions do (one undo step, nothing inside a table).
        else if ((id == 59 || id == 60) && fArea->GetVFrameTextEdit() != nullptr)
            (void)ovak::V8ZActionManager::Get().InvokeAction(
                VString(id == 59 ? "insertPageBreak" : "insertSectionBreak"),
                static_cast<ovak::I8ZActionHandler*>(fArea));
        return;
    }
    switch (parent) {
        case VFormObjectTextEdit_ContextMenu::kItem_Color:
            _OnMenuColor(inItem);
            break;
        case VFormObjectTextEdit_ContextMenu::kItem_BackgroundColor:
            _OnMenuBackColor(inItem);
            break;
        case VFormObjectTextEdit_ContextMenu::kItem_LastUsedFonts:
            _OnMenuLastUsedFont(inItem);
            break;
        // An id of 47 two levels up means the entry sits in the picture's menu, so the same two
        // entries serve paragraph and picture sheets, and the comparison is passed on as inImage.
        case 48:
            if (id == 126)
                _OnMenuClassNew(_GetParentItemIDEx(inID, 2) == 47);
            else if (id == 127)
                _OnMenuClassUpdate(_GetParentItemIDEx(inID, 2) == 47);
            break;
        // The sheets to delete are listed one menu deeper than the entries for a new or updated
        // sheet, hence 47 is looked for three levels up instead of two. Moving this submenu means
        // changing the level too.
        case 132:
            _OnMenuRemoveClass(inItem, _GetParentItemIDEx(inID, 3) == 47);
            break;
        case 61:
            if (id == 75 || id == 76)
                _OnMenuRemoveHeaderOrFooter(id == 75);
            else if (id == 77)
                _OnMenuRenameSection();
            break;
        case 70:
            _OnMenuBookmarks(inItem);
            break;
        // An entry with a typed length and its own action string was already dealt with near the
        // top, so this handles the ones that carry none: parent 96 sets the width and 97 the
        // height.
        case 96:
        case 97:
            // A picture's size the user types.
            if (id == -1000000 && _GetParentItemIDEx(inID, 2) == 47)
                _OnMenuSizeCustom(parent == 96 ? "image/width" : "image/height");
            break;
        default:
            // Nothing else is chosen here.
            break;
    }
}

// The common path for the edits this class makes itself instead of through a named action. The
// change runs inside one undo group, so whatever inChange does is undone in a single step. Without
// a text view nothing runs and the result is false.
bool VFormObjectWrite_ContextMenu::_ChangeDocument(const std::function<void(ovak::VDocText&)>& inChange)
{
    ovak::VStyledTextEditView* view = fArea->GetVFrameTextEdit();
    if (view == nullptr)
        return false;
    // The stamp is taken before the group opens and compared after it closes. The dirty mark and
    // the after-edit call depend on the stamp having moved, not on what ChangeDocument returned,
    // so an edit that altered nothing does not mark the text as edited.
    const uint32_t stamp = view->GetChangeStamp();
    view->BeginGroupUndo();
    const bool changed = fArea->ChangeDocument(inChange);
    view->EndGroupUndo();
    if (view->GetChangeStamp() != stamp) {
        fArea->SetEditedTextDirty(true);
        fArea->CallAfterEdit();
    }
    return changed;
}

namespace {

std::string WriteColorCSS(uint32_t inRGB)
{
    // Exactly enough for "#", six digits and the closing zero. The mask below keeps the number to
    // six digits, so 0xFF336699 is written as "#336699" and nothing is cut off.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", unsigned(inRGB & 0xFFFFFF));
    return buffer;
}

}   // namespace

// Three kinds of colour entry end up here and are tried in this order: a decoration of the
// selected text, a colour whose entry names its own action, and last the colour of the characters.
// The first that fits ends the method.
void VFormObjectWrite_ContextMenu::_OnMenuColor(const ovak::VMenuItem* inItem)
{
    if (!fEditable || inItem == nullptr)
        return;
    const uint32_t value = uint32_t(inItem->GetValue());
    // A swatch of the underline, line-through or shadow menu colours that
    // decoration of the selection: the first swatch gives the decoration
    // the text's own colour (none of its own), a grey shadow.
    const int32_t decoration = _GetParentItemIDEx(inItem->GetCommandID(), 2);
    // Requiring nothing four levels up limits this to the shallow decoration menus. An entry under
    // the same ids in a deeper menu goes on to _OnMenuNodeColor.
    if (_GetParentItemIDEx(inItem->GetCommandID(), 4) == 0 &&
        (decoration == 13 || decoration == 14 || decoration == 133)) {
        const char* action = decoration == 13   ? "textUnderlineColor"
                             : decoration == 14 ? "textLinethroughColor"
                                                : "textShadowColor";
        // The entry for another colour is tested first and passes "?" in place of a colour. An
        // ordinary swatch of value 0x00FF00 under menu 14 gives
        // "textLinethroughColor?value=#00FF00".
        const std::string color = value == text_menu_choices::kOtherColor ? "?"
                                  : WriteIsFirstSwatch(inItem->GetCommandID())
                                      ? (decoration == 133 ? "#808080" : "currentColor")
                                      : WriteColorCSS(value);
        (void)ovak::V8ZActionManager::Get().InvokeAction(VString((std::string(action) + "?value=" + color).c_str()),
                                                         static_cast<ovak::I8ZActionHandler*>(fArea));
        return;
    }
    if (_OnMenuNodeColor(inItem))
        return;
    if (value == text_menu_choices::kOtherColor) {
        // The panel colours the selection as its colours come.
        fArea->OpenColorChooser(true, false, nullptr, 8, 0);
        return;
    }
    // The first swatch is recognised by its command id and means black here, whatever value the
    // item holds.
    const std::string color = WriteIsFirstSwatch(inItem->GetCommandID()) ? "#000000" : WriteColorCSS(value);
    (void)ovak::V8ZActionManager::Get().InvokeAction(VString(("color?value=" + color).c_str()),
                                                     static_cast<ovak::I8ZActionHandler*>(fArea));
}

void VFormObjectWrite_ContextMenu::_OnMenuBackColor(const ovak::VMenuItem* inItem)
{
    if (!fEditable || inItem == nullptr)
        return;
    const uint32_t value = uint32_t(inItem->GetValue());
    // This must come before the test for another colour. Such an entry may carry its own action,
    // and would otherwise open the chooser for the characters' background instead.
    if (_OnMenuNodeColor(inItem))
        return;
    if (value == text_menu_choices::kOtherColor) {
        fArea->OpenColorChooser(false, false, nullptr, 8, 0);
        return;
    }
    // The characters' first background is none.
    const std::string color = WriteIsFirstSwatch(inItem->GetCommandID()) ? "transparent" : WriteColorCSS(value);
    (void)ovak::V8ZActionManager::Get().InvokeAction(VString(("backgroundColor?value=" + color).c_str()),
                                                     static_cast<ovak::I8ZActionHandler*>(fArea));
}

// An entry for something other than the characters holds "action|first" in its string value: the
// action to run, then the value its first swatch stands for. The result tells the caller whether
// the entry was of this kind and has been dealt with. Both callers check for a null item and for
// fEditable beforehand, as nothing here does.
bool VFormObjectWrite_ContextMenu::_OnMenuNodeColor(const ovak::VMenuItem* inItem)
{
    const std::string target = inItem->GetStringValue().ToStdString();
    const size_t bar = target.find('|');
    if (bar == std::string::npos)
        return false;
    const uint32_t value = uint32_t(inItem->GetValue());
    // With a string value of "X|Y", the first swatch runs "X?value=Y", a swatch of 0x336699 runs
    // "X?value=#336699", and the entry for another colour runs "X?value=?".
    const std::string color = value == text_menu_choices::kOtherColor      ? "?"
                              : WriteIsFirstSwatch(inItem->GetCommandID()) ? target.substr(bar + 1)
                                                                           : WriteColorCSS(value);
    (void)ovak::V8ZActionManager::Get().InvokeAction(VString((target.substr(0, bar) + "?value=" + color).c_str()),
                                                     static_cast<ovak::I8ZActionHandler*>(fArea));
    return true;
}

void VFormObjectWrite_ContextMenu::_OnMenuLastUsedFont(const ovak::VMenuItem* inItem)
{
    ovak::VStyledTextEditView* view = fArea->GetVFrameTextEdit();
    if (!fEditable || inItem == nullptr || view == nullptr)
        return;
    const VString name = inItem->GetStringValue();
    if (name.IsEmpty())
        return;
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    // A negative end stands for the end of the text, so it is turned into a real position before
    // the range is compared or used.
    if (end < 0)
        end = int32_t(view->GetTextLength());
    if (start < end) {
        ovak::VTextStyle font;
        // Only the font is flagged as set in this style, so applying it is meant to touch the font
        // name and no other attribute of the selected text.
        font.fSet = ovak::VTextStyle::kFont;
        font.fFont = name;
        (void)_ChangeDocument([&](ovak::VDocText& ioDoc) { fArea->EditedFlow(ioDoc).ApplyStyle(start, end, font); });
    }
    // The name is recorded even when the selection is empty and no text was changed.
    ovak::VFontMgr::AddLastUsedFontName(name, true);
}

// The style-sheet items go through the area's own actions: a new sheet
// under a name asked for, a sheet made again after a confirmation, a sheet
// deleted (by its place among the sheets of its kind).
void VFormObjectWrite_ContextMenu::_OnMenuClassNew(bool inImage)
{
    if (fEditable)
        (void)ovak::V8ZActionManager::Get().InvokeAction(
            VString(inImage ? "image/styleSheet?value=?" : "styleSheet?value=?"),
            static_cast<ovak::I8ZActionHandler*>(fArea));
}

void VFormObjectWrite_ContextMenu::_OnMenuClassUpdate(bool inImage)
{
    if (fEditable)
        (void)ovak::V8ZActionManager::Get().InvokeAction(
            VString(inImage ? "image/updateStyleSheet" : "updateStyleSheet"),
            static_cast<ovak::I8ZActionHandler*>(fArea));
}

// The entry holds the sheet's name, but the delete action wants its place, so the sheets of the
// kind are searched at the moment of the choice. A name that is no longer there does nothing.
void VFormObjectWrite_ContextMenu::_OnMenuRemoveClass(const ovak::VMenuItem* inItem, bool inImage)
{
    const ovak::VDocText* doc =
        fArea->GetBoundDocument() != nullptr ? fArea->GetBoundDocument()->GetDocument() : nullptr;
    if (!fEditable || inItem == nullptr || doc == nullptr)
        return;
    const VString name = inItem->GetStringValue();
    if (name.IsEmpty())
        return;
    const ovak::eDocNodeType kind = inImage ? ovak::kDOC_NODE_TYPE_IMAGE : ovak::kDOC_NODE_TYPE_PARAGRAPH;
    const size_t count = doc->GetClassStyles().GetClassStyleCount(kind);
    for (size_t i = 0; i < count; ++i) {
        // RetainClassStyle hands over a reference, and AdoptRef takes it without adding another,
        // so it is released at the end of each turn of the loop.
        ovak::VRefPtr<ovak::VDocClassStyle> sheet = ovak::AdoptRef(doc->GetClassStyles().RetainClassStyle(kind, i));
        if (!sheet || !sheet->GetClass().EqualToStringRaw(name))
            continue;
        // Places count from 1 in the action: the third sheet, at i = 2, gives
        // "deleteStyleSheet?value=3", or "image/deleteStyleSheet?value=3" for a picture's sheet.
        const std::string action =
            std::string(inImage ? "image/" : "") + "deleteStyleSheet?value=" + std::to_string(i + 1);
        (void)ovak::V8ZActionManager::Get().InvokeAction(VString(action.c_str()),
                                                         static_cast<ovak::I8ZActionHandler*>(fArea));
        return;
    }
}

void VFormObjectWrite_ContextMenu::_InsertImage()
{
    // The area's own action asks for the picture file.
    if (fEditable)
        (void)ovak::V8ZActionManager::Get().InvokeAction(VString("insertImage"),
                                                         static_cast<ovak::I8ZActionHandler*>(fArea));
}

// There is no test of fEditable, since going to a bookmark changes nothing and works in a
// read-only area too.
void VFormObjectWrite_ContextMenu::_OnMenuBookmarks(const ovak::VMenuItem* inItem)
{
    const ovak::VDocText* doc =
        fArea->GetBoundDocument() != nullptr ? fArea->GetBoundDocument()->GetDocument() : nullptr;
    if (inItem == nullptr || doc == nullptr || fArea->GetVFrameTextEdit() == nullptr)
        return;
    // The area's own action selects it, by its place.
    const std::vector<VString> names = doc->GetBookmarkNames();
    // The first bookmark with the chosen name wins, and its place is passed counting from 1, so
    // index 0 becomes "bookmark?index=1".
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].EqualToStringRaw(inItem->GetStringValue())) {
            (void)ovak::V8ZActionManager::Get().InvokeAction(
                VString(("bookmark?index=" + std::to_string(i + 1)).c_str()),
                static_cast<ovak::I8ZActionHandler*>(fArea));
            return;
        }
}

// Callers pass -1000000 to have the user asked; any other value is accepted as it stands, without
// a check of the range. The bounds are in twips while the answer is in whole points. On false,
// after a cancelled dialog, an unreadable answer or one out of range, ioTwips is left as it was
// and the caller gives up.
bool VFormObjectWrite_ContextMenu::_CondInputSizeCustom(int32_t& ioTwips, int32_t inMin, int32_t inMax)
{
    if (ioTwips != -1000000)
        return true;
    VString answer("0");
    if (!Ask(WriteMenuTitle(-1000001), VString(), answer, nullptr))
        return false;
    int64_t points = 0;
    if (!WriteWholePoints(answer, points))
        return false;
    // A point is 20 twips, so 12 becomes 240, and the upper bound of 200000 used by the callers is
    // 10000 points. The product is kept in 64 bits so that the range is checked before the value
    // is narrowed.
    const int64_t twips = points * 20;
    if (twips < inMin || twips > inMax)
        return false;
    ioTwips = int32_t(twips);
    return true;
}

void VFormObjectWrite_ContextMenu::_OnMenuSizeCustom(const char* inAction)
{
    if (!fEditable)
        return;
    int32_t twips = -1000000;
    if (!_CondInputSizeCustom(twips, 0, 200000))
        return;
    // The twips came from whole points, so the division leaves no remainder: 240 gives
    // "?value=12pt".
    const std::string action = std::string(inAction) + "?value=" + std::to_string(twips / 20) + "pt";
    (void)ovak::V8ZActionManager::Get().InvokeAction(VString(action.c_str()),
                                                     static_cast<ovak::I8ZActionHandler*>(fArea));
}

void VFormObjectWrite_ContextMenu::_OnMenuAllSectionsMargin(const VString& inID, const ovak::VMenuItem* inItem)
{
    if (!fEditable || fArea->GetVFrameTextEdit() == nullptr)
        return;
    // "Document:Margin:<side>:<length>" or its custom entry.
    std::vector<VString> parts;
    // Splitting at the colons must give four parts, with the side third. The fourth is not read,
    // as the length comes from the item's string value.
    inID.GetSubStrings(UniChar(':'), parts);
    if (parts.size() != 4)
        return;
    const WriteMenuSide* side = nullptr;
    for (const WriteMenuSide& known : kWriteMenuSides)
        if (parts[2].EqualToString(VString(known.fName), false))
            side = &known;
    if (side == nullptr)
        return;
    ovak::VDimensionCSS length;
    // An empty string value marks the entry where the user types the length. A stated length that
    // does not read as an absolute one ends the method without a change.
    if (inItem->GetStringValue().IsEmpty()) {
        int32_t twips = -1000000;
        if (!_CondInputSizeCustom(twips, 0, 200000))
            return;
        length.Set(twips / 20.0, ovak::kCSSUNIT_PT);
    } else if (!length.FromStringCSS(inItem->GetStringValue(), 96, ovak::VDimensionCSS::kUnitMask_Absolute, 0)) {
        return;
    }
    // The sides the entry names.
    const std::string suffix = side->fSuffix;
    const bool all = suffix.empty();
    // The order is left, top, right, bottom, the same that SetSides and GetSides are used with in
    // this class. For "LeftRight" the first and third are true, so just four[0] and four[2]
    // receive the length.
    const bool sides[4] = {
        all || suffix == "Left" || suffix == "LeftRight", all || suffix == "Top" || suffix == "TopBottom",
        all || suffix == "Right" || suffix == "LeftRight", all || suffix == "Bottom" || suffix == "TopBottom"};
    ovak::VRefPtr<ovak::VDocClassStyle> style = ovak::AdoptRef(new ovak::VDocClassStyle());
    ovak::VDimensionCSS four[4];
    for (int32_t i = 0; i < 4; ++i)
        if (sides[i])
            four[i] = length;
    ovak::VDocBox::SetSides(*style, ovak::kDOC_PROP_PAGE_MARGIN, four);
    (void)_ChangeDocument([&](ovak::VDocText& ioDoc) {
        (void)ioDoc.ApplyBoxStyleToAllSections(*style, ovak::kDOC_PROP_PAGE_MARGIN, all);
    });
}

// Sets the check marks of the margin menu from the margins in the document, and hides the lengths
// where nothing may be edited. Lengths are compared as whole twips.
void VFormObjectWrite_ContextMenu::_UpdateAllSectionsMargins(ovak::VMenu& ioMenu)
{
    ovak::VMenuItem* margin = ioMenu.FindItemByCommandID(VString("Document:Margin"));
    const ovak::VDocText* doc =
        fArea->GetBoundDocument() != nullptr ? fArea->GetBoundDocument()->GetDocument() : nullptr;
    if (margin == nullptr || margin->GetSubMenu() == nullptr || fArea->GetViewSettings().layoutPageMode == 2)
        return;
    // The first section's page margins (2 cm unless stated), in twips.
    int32_t twips[4] = {1134, 1134, 1134, 1134};
    // Section 0 is read first and section 1 after it, so a side stated by 1 replaces that of 0,
    // while a side without a unit keeps what was there. With no document the defaults stay.
    for (const int32_t section : {0, 1}) {
        if (doc == nullptr)
            break;
        ovak::VRefPtr<ovak::VDocClassStyle> style = ovak::AdoptRef(doc->GetClassStyles().RetainClassStyle(
            ovak::kDOC_NODE_TYPE_DOCUMENT, ovak::VDocText::GetClassPageSection(ovak::kPageSection_All, section)));
        ovak::VDimensionCSS read[4];
        if (style && ovak::VDocBox::GetSides(*style, ovak::kDOC_PROP_PAGE_MARGIN, read))
            for (int32_t i = 0; i < 4; ++i)
                if (read[i].GetUnit() != ovak::kCSSUNIT_NONE)
                    twips[i] = read[i].GetIntegerAmount(96);
    }
    ovak::VMenu& sides = *margin->GetSubMenu();
    for (size_t s = 0; s < sides.GetCount(); ++s) {
        ovak::VMenuItem* sideItem = sides.GetItem(s);
        if (sideItem->GetSubMenu() == nullptr)
            continue;
        // The last part of the command id names the side, such as "TopBottom" from
        // "Document:Margin:TopBottom". All four sides are spelled "All" here, whereas
        // _OnMenuAllSectionsMargin knows them by an empty fSuffix.
        const std::string name = sideItem->GetCommandID().ToStdString();
        const std::string suffix = name.substr(name.rfind(':') + 1);
        // The side's value: for several sides, when they agree.
        int32_t value = suffix == "Left"    ? twips[0]
                        : suffix == "Top"   ? twips[1]
                        : suffix == "Right" ? twips[2]
                                            : twips[3];
        // Sides that differ give -1, which no length of zero or more can equal, so nothing is
        // checked. With left and right both 1134 the value is 1134; with 1134 and 720 it is -1.
        if (suffix == "LeftRight")
            value = twips[0] == twips[2] ? twips[0] : -1;
        else if (suffix == "TopBottom")
            value = twips[1] == twips[3] ? twips[1] : -1;
        else if (suffix == "All")
            value = twips[0] == twips[1] && twips[1] == twips[2] && twips[2] == twips[3] ? twips[0] : -1;
        ovak::VMenu& lengths = *sideItem->GetSubMenu();
        for (size_t i = 0; i < lengths.GetCount(); ++i) {
            ovak::VMenuItem* item = lengths.GetItem(i);
            // Where the document cannot be changed they are not offered.
            item->SetEnabled(fEditable);
            item->SetVisible(fEditable);
            ovak::VDimensionCSS length;
            // The entry for a typed length has an empty string value and so is never checked, even
            // when the margin in force was typed there.
            item->SetChecked(
                !item->GetStringValue().IsEmpty() &&
                length.FromStringCSS(item->GetStringValue(), 96, ovak::VDimensionCSS::kUnitMask_Absolute, 0) &&
                length.GetIntegerAmount(96) == value);
        }
    }
}

// Builds a style that holds one property, the tab's type or its distance, and applies it to the
// selected range. The item is used without a null test because the caller has already made one.
void VFormObjectWrite_ContextMenu::_OnMenuParaTab(const VString& inID, const ovak::VMenuItem* inItem)
{
    ovak::VStyledTextEditView* view = fArea->GetVFrameTextEdit();
    if (!fEditable || view == nullptr)
        return;
    ovak::VRefPtr<ovak::VDocClassStyle> style = ovak::AdoptRef(new ovak::VDocClassStyle());
    if (inID.BeginsWith(VString("Paragraph:TabStopType:"))) {
        ovak::VDocBox::SetNumber(*style, ovak::kDOC_PROP_TAB_STOP_TYPE, inItem->GetValue());
    } else {
        // A distance of at least a twip; none (or one that does not read)
        // is the usual half inch.
        ovak::VDimensionCSS length(36, ovak::kCSSUNIT_PT);
        if (inItem->GetStringValue().IsEmpty()) {
            int32_t twips = -1000000;
            // The lower bound is 1 twip, so a typed 0 is refused and nothing changes, while a
            // typed 1 gives 20 twips.
            if (!_CondInputSizeCustom(twips, 1, 200000))
                return;
            length.Set(twips / 20.0, ovak::kCSSUNIT_PT);
        } else {
            ovak::VDimensionCSS read;
            // A stated length replaces the 36 points only if it reads and comes to more than zero.
            if (read.FromStringCSS(inItem->GetStringValue(), 96, ovak::VDimensionCSS::kUnitMask_Absolute, 0) &&
                read.GetIntegerAmount(96) > 0)
                length = read;
        }
        ovak::VDocBox::SetLength(*style, ovak::kDOC_PROP_TAB_STOP_OFFSET, length);
    }
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    if (end < 0)
        end = int32_t(view->GetTextLength());
    (void)_ChangeDocument(
        [&](ovak::VDocText& ioDoc) { (void)fArea->EditedFlow(ioDoc).ApplyBoxStyle(start, end, *style); });
}

// Puts the check marks on the tab menus before they are shown. Only the paragraph at the start of
// the selection counts, so a selection over paragraphs with different tabs shows those of the
// first.
void VFormObjectWrite_ContextMenu::_UpdateParaTabs(ovak::VMenu& ioMenu)
{
    ovak::VMenuItem* offset = ioMenu.FindItemByCommandID(VString("Paragraph:TabStopOffset"));
    ovak::VMenuItem* kind = ioMenu.FindItemByCommandID(VString("Paragraph:TabStopType"));
    const ovak::VDocText* doc =
        fArea->GetBoundDocument() != nullptr ? fArea->GetBoundDocument()->GetDocument() : nullptr;
    ovak::VStyledTextEditView* view = fArea->GetVFrameTextEdit();
    if (offset == nullptr || kind == nullptr || doc == nullptr || view == nullptr)
        return;
    // The paragraph at the selection start.
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    const ovak::VDocFlow::ParaAt at = fArea->EditedFlow(*doc).GetParagraphAt(start);
    if (at.fParagraph == nullptr)
        return;
    const ovak::VDocParagraphBox box = ovak::VDocBox::ResolveParagraph(*doc, *at.fParagraph);
    // The box gives the distance in points, so 36 becomes 720 twips, rounded to the nearest whole
    // one.
    const int32_t twips = int32_t(std::lround(box.fTabOffset * 20));
    // One loop serves both submenus; one that does not exist is skipped by the loop's own
    // condition.
    for (ovak::VMenu* menu : {offset->GetSubMenu(), kind->GetSubMenu()}) {
        for (size_t i = 0; menu != nullptr && i < menu->GetCount(); ++i) {
            ovak::VMenuItem* item = menu->GetItem(i);
            if (menu == kind->GetSubMenu()) {
                item->SetChecked(item->GetValue() == box.fTabType);
                continue;
            }
            ovak::VDimensionCSS length;
            // A difference of one twip is allowed because both sides are rounded: 1.25 cm is about
            // 708.66 twips and may come out as 708 or 709. A distance of zero or less checks
            // nothing.
            item->SetChecked(
                box.fTabOffset > 0 && !item->GetStringValue().IsEmpty() &&
                length.FromStringCSS(item->GetStringValue(), 96, ovak::VDimensionCSS::kUnitMask_Absolute, 0) &&
                std::abs(length.GetIntegerAmount(96) - twips) <= 1);
        }
    }
}

void VFormObjectWrite_ContextMenu::_OnMenuListStartNumber()
{
    if (!fEditable || fArea->GetVFrameTextEdit() == nullptr)
        return;
    VString answer("1");
    if (!Ask(WriteMenuTitle(-1000002), VString(), answer, nullptr))
        return;
    // A whole number up to 9999; anything else changes nothing.
    std::string text = answer.ToStdString();
    const size_t from = text.find_first_not_of(" \t");
    const size_t to = text.find_last_not_of(" \t");
    if (from == std::string::npos)
        return;
    text = text.substr(from, to - from + 1);
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // Text left over after the digits is refused, so "12a" does nothing. Ten characters at most
    // keeps the input short, and a number too large for a long is held at its limit by strtol and
    // then fails the test against 9999. Zero and negative numbers pass, down to -999999999, which
    // is exactly ten characters.
    if (end == text.c_str() || *end != 0 || text.size() > 10 || number > 9999 || number < -999999999)
        return;
    const std::string action = "listStartNumber?value=" + std::to_string(number);
    (void)ovak::V8ZActionManager::Get().InvokeAction(VString(action.c_str()),
                                                     static_cast<ovak::I8ZActionHandler*>(fArea));
}

void VFormObjectWrite_ContextMenu::_OnMenuRenameSection()
{
    // The area's own action asks for the name.
    if (fEditable)
        (void)ovak::V8ZActionManager::Get().InvokeAction(VString("section/name/showDialog"),
                                                         static_cast<ovak::I8ZActionHandler*>(fArea));
}

void VFormObjectWrite_ContextMenu::_OnMenuRemoveHeaderOrFooter(bool inHeader)
{
    ovak::VStyledTextEditView* view = fArea->GetVFrameTextEdit();
    if (!fEditable || view == nullptr)
        return;
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    // The kind of page is the one the menu was shown for, the same field that the "#header/" and
    // "#footer/" entries use.
    const auto kind = ovak::ePageSection(fSectionPageKind);
    (void)_ChangeDocument([&](ovak::VDocText& ioDoc) {
        // The section is looked up in the document handed to the change, so that the number and
        // the removal refer to the same document.
        const int32_t section = fArea->GetSectionOfSelection(ioDoc, start);
        (void)(inHeader ? ioDoc.RemoveHeader(section, kind) : ioDoc.RemoveFooter(section, kind));
    });
}

// Handles the commands that go by a fixed name: editing commands, and moving the caret between
// body, header and footer. For the flow, 0 is the body, 1 the header and 2 the footer; an unknown
// name does nothing.
void VFormObjectWrite_ContextMenu::_doSpecialCommandID(const VString& inID)
{
    if (inID.EqualToString(VString("SelectAll"), false))
        (void)fArea->DoEditAction(VString("selectAll"));
    else if (inID.EqualToString(VString("Undo"), false))
        (void)fArea->DoEditAction(VString("undo"));
    else if (inID.EqualToString(VString("Redo"), false))
        (void)fArea->DoEditAction(VString("redo"));
    else if (inID.EqualToString(VString("SetFocusToBody"), false))
        (void)fArea->SetEditingFrame(0, 0, 0);
    else if (inID.EqualToString(VString("SetFocusToHeader"), false))
        _SetFocusToPageFlow(1);
    else if (inID.EqualToString(VString("SetFocusToFooter"), false))
        _SetFocusToPageFlow(2);
}

void VFormObjectWrite_ContextMenu::_SetFocusToPageFlow(int32_t inFlow)
{
    ovak::IWriteIntf* bound = fArea->GetBoundDocument();
    ovak::VStyledTextEditView* view = fArea->GetVFrameTextEdit();
    if (bound == nullptr || bound->GetDocument() == nullptr || view == nullptr)
        return;
    ovak::VDocText& doc = *bound->GetDocument();
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    // The header (footer) the caret's page shows: that of its kind of
    // page, else that of all the section's pages.
    ovak::ePageSection kind = ovak::kPageSection_All;
    // This section, with the kind for all pages, is what remains in force when no page layout can
    // be had.
    int32_t section = fArea->GetSectionOfSelection(doc, start);
    ovak::VRefPtr<ovak::VDocTextLayout> pages;
    // The page is looked up from the caret's position, which counts within the text being edited
    // and so fits the pages' layout only while that text is the body.
    if (fArea->IsEditingBody())
        pages = ovak::AdoptRef(fArea->RetainPrintLayout());
    // GetPageSection returns the page's section and also fills in kind, so both values now
    // describe the page the caret is on.
    if (pages)
        section = pages->GetPageSection(pages->GetPageIndexAt(start), kind);
    // The particular kind is tried first, and the general one only if that fails. When kind is
    // already the general one, a second try would repeat the same call, so it is left out.
    if (!fArea->SetEditingFrame(inFlow, section, kind) && kind != ovak::kPageSection_All)
        (void)fArea->SetEditingFrame(inFlow, section, ovak::kPageSection_All);
}

// What the windows of the built-in dialogs share: the measures of their
// layout, the record of a modal dialog's window and the form laid out for
// it, the texts and boxes of the objects both kinds of window lay out, the
// values read from and written into an open form's objects, and where a
// dialog's window opens and the size it keeps. Inline, so that the modal
// and the modeless windows use one definition.
// Thread rule: the calling process's main thread, as its windows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/model/VJSONForm.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/objects/framed/VTreeViewArea.h"
#include "forms/objects/VFormObject_runtime.h"
#include "platform/core/VValueBag.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "forms/runtime/VDataEntry.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VJSONValue.h"
#include "values/datasources/VDataSource.h"
#include "values/Conversions.h"

namespace ovak {

inline constexpr double kMargin = 16;
inline constexpr double kTextLineHeight = 17;
inline constexpr double kEntryHeight = 22;
// About twenty lines, in a window of its own (a method's code).
inline constexpr double kWindowMultilineEntryHeight = 340;
inline constexpr double kButtonWidth = 90;
inline constexpr double kButtonHeight = 24;
inline constexpr double kGap = 10;
// The side of the square a picture variable shows in.
inline constexpr double kPictureSide = 200;

// The buttons of no action of the dialog's own in the window: left out;
// each ending the window's run for the caller, who reads which was hit (a
// step of its loop); or the titled ones firing in place, the window staying
// open unless the dialog ends (a modal run).
enum class OwnButtons { kHidden, kEndTheRun, kInPlace };

// What the window made for a dialog holds while the dialog runs.
struct DialogWindow {
    VWindow fWindow;
    VRefPtr<VJSONForm> fForm;
    // Entry objects of the form and the dialog variables they show.
    std::vector<std::pair<VString, VString>> fEntries;
    // Check boxes and radio buttons of the form and the dialog variables
    // they show (0 or 1).
    std::vector<std::pair<VString, VString>> fChecks;
    // Hierarchical lists of the form and the dialog variables holding the
    // reference of the list each shows.
    std::vector<std::pair<VString, VString>> fLists;
    // The lists among them whose lines the dialog gives as a text (its
    // variable "<list variable>Items", one line each) and whose variable
    // holds the chosen line's number (0: none): the window's own list of
    // those lines stands for them.
    std::vector<std::pair<VString, VRefPtr<VTree>>> fLineLists;
    // Picture objects of the form and the picture variables they show.
    std::vector<std::pair<VString, VString>> fPictures;
    VString fAcceptButton;
    VString fCancelButton;
    // The third button, which ends the dialog with the answer 2.
    VString fAlternateButton;
    // The buttons of no action of the dialog's own, shown when its caller
    // reads which button was hit: each ends the window's run and fires its
    // object, leaving the dialog to its caller.
    std::vector<VString> fOwnButtons;
    // The option's check box, whose state the description gets back.
    VString fOptionCheckBox;
};

// The group of a radio button in the window's form: the one the dialog's
// form gives it, else the dialog's one group.
inline VString RadioGroupOf(const VDialogFormInfo::Object& inObject)
{
    if (!inObject.fRadioGroup.IsEmpty())
        return inObject.fRadioGroup;
    return VString("dialogChoice");
}

// The characters of a line of text at a width, at about 7 pixels a
// character.
inline size_t CharactersAtWidth(double inWidth) { return size_t(std::max(10.0, std::floor((inWidth - 8) / 7.0))); }

// A text wrapped at that many characters a line, words kept whole (a word
// longer than a line cut), its own line breaks kept.
inline VString WrapText(const VString& inText, size_t inPerLine)
{
    std::string text = inText.ToStdString();
    std::replace(text.begin(), text.end(), '\r', '\n');
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, (end == std::string::npos ? text.size() : end) - start);
        size_t used = 0, at = 0;
        while (at < line.size()) {
            size_t next = line.find(' ', at);
            if (next == std::string::npos)
                next = line.size();
            std::string word = line.substr(at, next - at);
            if (used > 0 && used + 1 + word.size() > inPerLine) {
                out += '\n';
                used = 0;
            } else if (used > 0) {
                out += ' ';
                ++used;
            }
            while (word.size() > inPerLine - used) {
                out += word.substr(0, inPerLine - used);
                out += '\n';
                word.erase(0, inPerLine - used);
                used = 0;
            }
            out += word;
            used += word.size();
            at = next + 1;
        }
        if (end == std::string::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return VString(out.c_str());
}

// The lines a static text takes at the dialog's width (about 55 characters
// a line), at least one.
inline int32_t LineCount(const VString& inText, size_t inPerLine = 55)
{
    const std::string text = inText.ToStdString();
    int32_t lines = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const size_t length = (end == std::string::npos ? text.size() : end) - start;
        lines += inPerLine == 0 ? 1 : std::max<int32_t>(1, int32_t((length + inPerLine - 1) / inPerLine));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::max(1, lines);
}

inline void SetBox(VJSONObject& ioObject, double inLeft, double inTop, double inWidth, double inHeight)
{
    (void)ioObject.SetProperty(VString("left"), VJSONValue(inLeft));
    (void)ioObject.SetProperty(VString("top"), VJSONValue(inTop));
    (void)ioObject.SetProperty(VString("width"), VJSONValue(inWidth));
    (void)ioObject.SetProperty(VString("height"), VJSONValue(inHeight));
}

// An object showing a picture variable, read only, in a square of its own.
inline void PictureObject(VJSONObject& ioObject, double inLeft, double inTop)
{
    (void)ioObject.SetProperty(VString("type"), VJSONValue(VString("input")));
    (void)ioObject.SetProperty(VString("dataSourceTypeHint"), VJSONValue(VString("picture")));
    (void)ioObject.SetProperty(VString("enterable"), VJSONValue::Bool(false));
    (void)ioObject.SetProperty(VString("focusable"), VJSONValue::Bool(false));
    (void)ioObject.SetProperty(VString("pictureFormat"), VJSONValue(VString("truncatedTopLeft")));
    SetBox(ioObject, inLeft, inTop, kPictureSide, kPictureSide);
}

// The lines a dialog gives a list in its "<variable>Items" text, one item a
// line numbered from 1. No tree when the dialog gives none; false only when
// the tree cannot be made.
inline bool ItemLinesOf(V8ZDialog& ioDialog, const VString& inVariable, VRefPtr<VTree>& outLines)
{
    outLines = nullptr;
    VString itemsName(inVariable), items;
    itemsName.AppendString(VString("Items"));
    if (!ioDialog.GetString(itemsName, items) || items.IsEmpty())
        return true;
    outLines = AdoptRef(new (std::nothrow) VTree(gDatabase_dial8z));
    if (!outLines)
        return false;
    std::vector<VString> texts;
    items.GetSubStrings(u'\n', texts, true);
    for (size_t i = 0; i < texts.size(); ++i)
        if (VTree::Item* line = outLines->NewChild(texts[i], int32_t(i + 1), nullptr))
            line->SetTreeItemRef(int32_t(i + 1));
    return true;
}

// The form description of the dialog: its texts and entries one under the
// other, the accept and cancel buttons on a row at the
// bottom right. Null when the dialog has no button to end it, or has an
// object the window cannot show. inOwnButtons: whether the buttons of no
// action show too (left of the cancel button, in the form's order).
VRefPtr<VJSONObject> LayOutDialogForm(V8ZDialog& ioDialog, DialogWindow& ioWindow,
                                      OwnButtons inOwnButtons = OwnButtons::kHidden);

// Writes a text into the variable an entry object shows.
inline void SetEntryText(saisierec_runtime& ioEntry, const VString& inObject, const VString& inText)
{
    VFormObject_runtime* object = ioEntry.FindObjectByName(inObject);
    if (object == nullptr)
        return;
    champvar_template<256> cell{};
    cell.fKind = CV_Undefined;
    (void)VStringToCV(inText, &cell);
    (void)object->SetValue(cell, false);
    DisposeCV(&cell);
    if (object == ioEntry.GetFocus())
        object->SetEditText(inText, false);
    object->Inval(false, true);
}

// Shows a picture in the picture object of the open form (an empty one
// clears it).
inline void SetPictureValue(saisierec_runtime& ioEntry, const VString& inObject, const VPicture& inPicture)
{
    VFormObject_runtime* object = ioEntry.FindObjectByName(inObject);
    VDataSource* source = object != nullptr ? object->GetDataSource() : nullptr;
    if (source == nullptr)
        return;
    // As code assigning the variable: the object follows at its next
    // synchronizing.
    (void)source->SetVPicture(inPicture);
    object->Inval(false, true);
}

// A check box's value (0 or 1) in the open form, and setting it.
inline int32_t CheckBoxValue(saisierec_runtime& ioEntry, const VString& inObject)
{
    VFormObject_runtime* object = ioEntry.FindObjectByName(inObject);
    int32_t value = 0;
    if (object == nullptr || !object->GetLongValue(value))
        return 0;
    return value != 0 ? 1 : 0;
}

// The references of the items selected in a list object of the open form.
inline std::vector<int32_t> SelectedItemRefs(saisierec_runtime& ioEntry, const VString& inObject)
{
    std::vector<int32_t> refs;
    auto* list = dynamic_cast<VFormObject_Tree*>(ioEntry.FindObjectByName(inObject));
    VTreeViewArea* area = list != nullptr ? list->GetTreeViewArea() : nullptr;
    if (area == nullptr)
        return refs;
    const VTreeViewSelectionManager& selection = area->GetSelection();
    for (int32_t i = 1; i <= selection.GetSelectedItemCount(); ++i)
        refs.push_back(selection.GetSelectedItemRef(i));
    return refs;
}

// A dialog given bounds (where the user left it last time) opens there.
// The window moves there; its size is the form's until the form is open.
inline void PlaceAtDialogBounds(const V8ZDialog& inDialog, const VWindow& inWindow)
{
    const VRect& bounds = inDialog.GetWindowBounds();
    if (inWindow.IsNull() || bounds.width <= 0 || bounds.height <= 0)
        return;
    VWindowServer::Get().MoveTo(inWindow, bounds.x, bounds.y);
}

// A dialog that remembers no bounds opens where its placement asks, at the
// size the placement gives when its form resizes (a form that does not
// resize keeps its own size).
inline void PlaceAsAsked(const V8ZDialog& inDialog, const VWindow& inWindow)
{
    const std::optional<V8ZWindowPlacement>& placement = inDialog.GetWindowPlacement();
    const VRect& bounds = inDialog.GetWindowBounds();
    if (inWindow.IsNull() || !placement || (bounds.width > 0 && bounds.height > 0))
        return;
    const VDialogFormInfo* info = inDialog.GetFormInfo();
    double width = 0, height = 0;
    const bool sizedAcross = placement->GetDefaultWidth(width);
    const bool sizedDown = placement->GetDefaultHeight(height);
    const bool sized = sizedAcross || sizedDown;
    if (sized && info != nullptr && info->IsResizable()) {
        const VRect content = inWindow.GetContentRect();
        VWindowServer::Get().ResizeTo(inWindow, width > 0 ? width : content.width,
                                      height > 0 ? height : content.height);
    }
    SetWindowPlacement(inWindow, placement->GetHorizontalAlignment(), placement->GetVerticalAlignment(),
                       placement->GetHorizontalOffset(), placement->GetVerticalOffset());
}

// Once its form is open, a resizable form's window takes the size of the
// dialog's bounds (the form lays itself out again for it); a form that
// does not resize keeps its own size.
inline void SizeAsLeft(const V8ZDialog& inDialog, const VWindow& inWindow)
{
    const VRect& bounds = inDialog.GetWindowBounds();
    const VDialogFormInfo* info = inDialog.GetFormInfo();
    if (inWindow.IsNull() || bounds.width <= 0 || bounds.height <= 0 || info == nullptr || !info->IsResizable())
        return;
    VWindowServer::Get().ResizeTo(inWindow, bounds.width, bounds.height);
}

// A window taller than the screen's working area, or above it, is moved to
// its top and cut to its height: its buttons and first rows stay within
// reach.
inline void KeepOnScreen(const VWindow& inWindow)
{
    VWindowServer& server = VWindowServer::Get();
    VRect area;
    if (inWindow.IsNull() || !server.GetScreenWorkingArea(server.GetMainScreenIndex(), area) || area.height <= 0)
        return;
    const VRect content = inWindow.GetContentRect();
    if (content.height > area.height)
        server.ResizeTo(inWindow, content.width, area.height);
    if (content.y < area.y)
        server.MoveTo(inWindow, content.x, area.y);
}

// A dialog left maximized shows maximized where it was, with its size
// constraints then, once its form is open; its bounds are those it comes
// back to.
inline void MaximizeAsLeft(const V8ZDialog& inDialog, const VWindow& inWindow)
{
    const std::optional<V8ZDialog::MaximizedWindow>& maximized = inDialog.GetWindowMaximized();
    V8ZWindowState* state = maximized && !inWindow.IsNull() ? Get8ZWindowState(inWindow) : nullptr;
    if (state == nullptr)
        return;
    VWindowServer& server = VWindowServer::Get();
    state->fUnzoomedContent = inWindow.GetContentRect();
    server.Zoom(inWindow);
    server.MoveTo(inWindow, maximized->fPosition.x, maximized->fPosition.y);
    auto constraints = AdoptRef(new (std::nothrow) VValueBag);
    if (!constraints)
        return;
    (void)constraints->SetLong(VValueBag::StKey("minWidth"), maximized->fMinWidth);
    (void)constraints->SetLong(VValueBag::StKey("maxWidth"), maximized->fMaxWidth);
    (void)constraints->SetLong(VValueBag::StKey("minHeight"), maximized->fMinHeight);
    (void)constraints->SetLong(VValueBag::StKey("maxHeight"), maximized->fMaxHeight);
    state->SetSizeConstraints(constraints.Get());
}

// The dialog keeps where its window was as it goes, for the next opening.
inline void KeepDialogBounds(V8ZDialog& ioDialog, const VWindow& inWindow) { ioDialog.KeepWindowBounds(inWindow); }

// Whether a built-in dialog that waits for the user ends now, cancelled.
bool ModalDialogEnds();

}   // namespace ovak

// The binary form editor's keys (arrows move or resize the selection as one
// undo step, Delete deletes it, Escape ends a drag, the scrolling keys), its
// clipboard commands over the document's pasteboard forms, the marker
// clicks of the rulers with their drag, and the Undo item's title.
#include <algorithm>

#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/vlayout_tracker/detail/VLayoutEditorTrackerIFF.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VTickClock.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Key codes that DoKey switches on, not the codes the window delivers; ToolboxKeyCode turns those
// into these. Both platform Enter keys, 76 and 36, end up as kKey_Enter.
enum : uint16_t {
    kKey_Backspace = 8,
    kKey_Escape = 27,
    kKey_Space = 32,
    kKey_PageUp = 33,
    kKey_PageDown = 34,
    kKey_End = 35,
    kKey_Home = 36,
    kKey_Left = 37,
    kKey_Up = 38,
    kKey_Right = 39,
    kKey_Down = 40,
    kKey_Enter = 43,
    kKey_Delete = 46,
};

// Action codes of the undo steps. GetUndoTitle adds 4 to an action code to find its text, and
// treats 0 as "nothing to undo" and -1 as "named by its own text", so a new code must be neither
// of those and needs a matching string.
constexpr int32_t kUndoKeyResize = 7, kUndoKeyMove = 8, kUndoMarkers = 10, kUndoClear = 1, kUndoCut = 2, kUndoPaste = 4;

// The number a library or resource reference ends with ("pictlib:12",
// "?12", "PICT:3"); 0 for none.
int32_t lyke_ReferenceNumber(const VString& inURL)
{
    // Only the length of the prefix matters here; the kind that the call returns is dropped. The
    // digits start right after the prefix.
    short prefix = 0;
    (void)V8ZPictureProxy::GetProxyKindFromURL(inURL, prefix);
    int32_t number = 0;
    for (VIndex i = prefix; i < inURL.GetLength(); ++i) {
        // GetUniChar counts from 1 while i counts from 0, hence the + 1. One character that isn't
        // a digit makes the whole reference count as unnumbered.
        const UniChar c = inURL.GetUniChar(i + 1);
        if (c < '0' || c > '9')
            return 0;
        // Tested before the multiplication, so the largest result is 100000000 * 10 + 9 =
        // 1000000009, which still fits in an int32_t.
        if (number > 100000000)
            return 0;
        number = number * 10 + (c - '0');
    }
    // With no characters after the prefix the loop doesn't run and the result is 0, the same as
    // for a malformed reference.
    return number;
}

}   // namespace

// ---- Keys

uint16_t LayoutEditor::ToolboxKeyCode(const VKeyEvent& inPlatformEvent)
{
    // The platform code is looked up in the table first. A key that isn't listed still counts as
    // Space when its text is a single blank, and otherwise gives 0, which matches no case in
    // DoKey.
    struct Row {
        uint16_t platform, toolbox;
    };
    // The window's key codes of the keys the editor knows.
    static constexpr Row kKeys[] = {
        {51, kKey_Backspace}, {53, kKey_Escape}, {49, 32},         {116, kKey_PageUp}, {121, kKey_PageDown},
        {119, kKey_End},      {115, kKey_Home},  {123, kKey_Left}, {126, kKey_Up},     {124, kKey_Right},
        {125, kKey_Down},     {76, kKey_Enter},  {36, kKey_Enter}, {117, kKey_Delete},
    };
    for (const Row& row : kKeys)
        if (row.platform == inPlatformEvent.GetKeyCode())
            return row.toolbox;
    const VString& text = inPlatformEvent.GetText();
    return text.GetLength() == 1 && text[0] == ' ' ? 32 : 0;
}

// Returns true when the key is used up, which includes keys refused with a beep, and false when
// the caller may pass it on. The order of the tests matters: a running drag gets Escape first,
// then the text typed in place takes its keys, then come the editor's own keys, and last the tool
// shortcuts.
bool LayoutEditor::DoKey(const VKeyEvent& inEvent, const VKeyEvent* inPlatformEvent)
{
    const uint16_t key = inEvent.GetKeyCode();
    const uint32_t mods = inEvent.GetModifiers();
    if (key == kKey_Escape && fTracker) {
        // Cancel before reset: CancelTracking needs the tracker still alive, because a marker drag
        // puts the editor's tracking state back at that point.
        fTracker->CancelTracking();
        fTracker.reset();
        return true;
    }
    if (fDocument == nullptr)
        return false;
    // While a text is typed in place the keys are its own, menu shortcuts
    // aside; Enter and Escape end it.
    if (fEditObject != nullptr || fCurrentTool == kTool_Text || fCurrentTool == kTool_GroupBox) {
        // With the text or group box tool chosen but no object being edited yet, every key is left
        // to the caller, so Delete or an arrow doesn't touch the selection in that state.
        if ((mods & kModifier_Command) != 0 || fEditObject == nullptr)
            return false;
        if (key == kKey_Enter || key == kKey_Escape) {
            // Enter and Escape do the same here: both call CloseEdit(true), so Escape is not a
            // separate way out that discards the text.
            CloseEdit(true);
            SetCurrentTool(kTool_Arrow);
            return true;
        }
        // The text view gets the platform event when there is one, since inEvent is compared with
        // the editor's translated codes above.
        return fEditView != nullptr && fEditView->HandleKey(inPlatformEvent != nullptr ? *inPlatformEvent : inEvent);
    }
    const bool shift = (mods & kModifier_Shift) != 0;
    // Distance of one arrow press: one unit, or g_stepGrid with Shift. Command doesn't change the
    // distance; KeyMoveResize reads it to resize instead of move.
    const int16_t step = shift ? g_stepGrid : 1;
    switch (key) {
        case kKey_Backspace:
        case kKey_Delete:
            // The lock is tested here for the beep, because DoClear refuses a locked form
            // silently.
            if (!IsUnlocked()) {
                VSound::Beep();
                return true;
            }
            (void)DoClear();
            return true;
        case kKey_Space:
            // A locked form beeps; otherwise Space opens the property list.
            if (!IsUnlocked()) {
                VSound::Beep();
                return true;
            }
            ShowProperties(true);
            return true;
        case kKey_PageUp:
        case kKey_PageDown:
            (void)HandleScroll(shift, key == kKey_PageUp ? kPart_PageUp : kPart_PageDown);
            return true;
        case kKey_Home:
            // Shift switches Home and End to the horizontal axis, as it does for the page keys;
            // the other axis keeps its scroll position.
            if (shift)
                ScrollForm(0, GetScrollV());
            else
                ScrollForm(GetScrollH(), 0);
            return true;
        case kKey_End: {
            const Rect limits = GetLimits();
            const VRect& content = GetContentRect();
            // Scroll offsets are zero or negative. Example at zoom 1 with fLimits on: a form 1000
            // high in a view 600 high gives -(1000 - 600) - 20 = -420. A form 300 high gives 300 -
            // 20 = 280, which std::min turns into 0, so a short form doesn't scroll.
            const int extra = fLimits ? 20 : 0;
            if (shift)
                ScrollForm(int16_t(std::min(0, -int(limits.right * GetZoom() - content.width) - extra)), 0);
            else
                ScrollForm(0, int16_t(std::min(0, -int(limits.bottom * GetZoom() - content.height) - extra)));
            return true;
        }
        case kKey_Left:
            KeyMoveResize(int16_t(-step), 0, inEvent);
            return true;
        case kKey_Right:
            KeyMoveResize(step, 0, inEvent);
            return true;
        case kKey_Up:
            KeyMoveResize(0, int16_t(-step), inEvent);
            return true;
        case kKey_Down:
            KeyMoveResize(0, step, inEvent);
            return true;
        case kKey_Enter:
            (void)TryToEditText();
            return true;
        default:
            break;
    }
    const VString& text = inEvent.GetText();
    // c stays 0 unless the key produced exactly one character, so dead keys and longer input fall
    // out at the c == 0 test below.
    const UniChar c = text.GetLength() == 1 ? text[0] : 0;
    // Control and a digit from 0 to 5: the selection's appearance.
    if ((mods & kModifier_Control) != 0 && c >= '0' && c <= '5') {
        // The key counts as handled even when the form is locked, so Control and a digit never
        // goes on to choose a tool.
        if (!IsUnlocked())
            VSound::Beep();
        else
            ChangeAppearance(int16_t(c - '0'));
        return true;
    }
    // Any other character chooses a tool of the window's tool bar (Shift
    // steps through the tools of its button); menu shortcuts stay the
    // menus'.
    if ((mods & kModifier_Command) != 0 || !fWindow.fToolFromKey || c == 0 || c > 0x7F)
        return false;
    // c lies between 1 and 0x7F here, so the cast to char loses nothing.
    return fWindow.fToolFromKey(char(c), shift);
}

// Moves or resizes each selected object by the given step. Command in the event selects resizing,
// which keeps the top left corner and changes only the right and bottom edges.
void LayoutEditor::KeyMoveResize(int16_t inDH, int16_t inDV, const VKeyEvent& inEvent)
{
    if (!IsUnlocked()) {
        VSound::Beep();
        return;
    }
    // The loop below runs over this local copy of the list, so it doesn't depend on the document's
    // selection staying unchanged while objects are being moved.
    const std::vector<::LayoutObject*> selection = fDocument->GetSelection();
    if (selection.empty())
        return;
    // In user form mode the selection's geometry may be off limits. The whole key press is then
    // refused with a message, before an undo step is opened, instead of moving only some of the
    // objects.
    if (fDocument->IsUserFormMode() && !SelectionGeometryEditable(false)) {
        VString message;
        gs(message, 809, 4);
        VAlert::Alert(message);
        return;
    }
    const bool resize = (inEvent.GetModifiers() & kModifier_Command) != 0;
    // One step is opened for the whole selection before the first object changes, so a single Undo
    // covers all of them.
    fDocument->StartUndoCommand(resize ? kUndoKeyResize : kUndoKeyMove);
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
    for (::LayoutObject* o : selection) {
        const Rect old = o->GetBounds();
        Rect r = old;
        if (resize) {
            short width = short(r.right - r.left + inDH), height = short(r.bottom - r.top + inDV);
            // The object has the last word on its size: AcceptSize gets pointers and may alter
            // both values before they become the new right and bottom edges.
            o->AcceptSize(&width, &height, false);
            r.right = int16_t(r.left + width);
            r.bottom = int16_t(r.top + height);
        } else {
            // Example for the test below: an object with top -18 and bottom 2 moved up by 1
            // becomes -19 to 1 and is accepted. The next press would give -20 to 0, so r falls
            // back to old. Some part of the object therefore stays reachable.
            r.left = int16_t(r.left + inDH);
            r.right = int16_t(r.right + inDH);
            r.top = int16_t(r.top + inDV);
            r.bottom = int16_t(r.bottom + inDV);
            // An object pushed wholly past the top or the left edge stays.
            if ((r.top <= 0 && r.bottom <= 0) || (r.left <= 0 && r.right <= 0))
                r = old;
        }
        // An object that kept its bounds, because it refused the size or was held at the edge, is
        // neither redrawn nor set again.
        if (r.top == old.top && r.left == old.left && r.bottom == old.bottom && r.right == old.right)
            continue;
        // Invalidated twice on purpose: here for the place the object leaves, and again after the
        // change for the place it now covers. Without the first call the old image would stay on
        // screen.
        InvalObject(o, 10);
        if (resize)
            o->SetBounds(r);
        else
            MoveObjectBy(o, int16_t(r.left - old.left), int16_t(r.top - old.top));
        InvalObject(o, 10);
    }
}

// Builds the verb, a blank and the name of the step. When there is nothing to undo or redo, or no
// document, the name is left out; without a document the title is empty.
VString LayoutEditor::GetUndoTitle(bool inRedo) const
{
    VString out;
    if (fDocument == nullptr)
        return out;
    const VUndoLayout& undo = fDocument->GetUndo();
    gs(out, 804, inRedo ? 3 : 4);
    const bool can = inRedo ? undo.CanRedo() : undo.CanUndo();
    const int16_t action = can ? (inRedo ? undo.GetRedoAct() : undo.GetUndoAct()) : int16_t(0);
    if (action == 0)
        return out;
    // -1: a step named by its own text.
    VString name;
    if (action == -1) {
        if (inRedo)
            undo.GetRedoString(name);
        else
            undo.GetUndoString(name);
    } else {
        // The names follow the verbs in the same string list: texts 3 and 4 are Redo and Undo, so
        // action 1 takes text 5 and action 8 takes text 12.
        gs(name, 804, action + 4);
    }
    out.AppendString(VString(" "));
    out.AppendString(name);
    return out;
}

// ---- Clipboard

bool LayoutEditor::DoCopy(VScrap* ioScrap, bool inSelectedOnly)
{
    // Text being typed has priority over the selected objects, and inSelectedOnly plays no part in
    // that case. The result is true whether or not any text was selected.
    if (fEditView != nullptr) {
        // The text typed in place copies its selection.
        VScrap& scrap = ioScrap != nullptr ? *ioScrap : VScrap::GetPublicScrap();
        fEditView->CopySelectionToScrap(scrap);
        return true;
    }
    return fDocument != nullptr && fDocument->CopyLayoutObjectToScrap(ioScrap, inSelectedOnly);
}

// Copies first and deletes only after the copy succeeded, so a failed copy leaves the objects on
// the form.
bool LayoutEditor::DoCut(VScrap* ioScrap)
{
    if (fDocument == nullptr || !IsUnlocked())
        return false;
    if (fEditView != nullptr) {
        (void)DoCopy(ioScrap, true);
        (void)fEditView->DeleteBackward();   // the selection goes
        return true;
    }
    if (!DoCopy(ioScrap, true))
        return false;
    // Passing kUndoCut instead of the kUndoClear that DoClear uses keeps the two deletions apart
    // by action code.
    const bool deleted = fDocument->DelObjects(kUndoCut);
    RedrawContent();
    return deleted;
}

bool LayoutEditor::CanPaste(const VScrap* inScrap) const
{
    if (fDocument == nullptr || !IsUnlocked())
        return false;
    const VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    return scrap.IsDataAvailable(VString(SCRAP_KIND_LAYOUT_OBJECT)) || scrap.IsPictureAvailable();
}

::LayoutObject* LayoutEditor::CreatePictObjFromScrap(const VScrap& inScrap)
{
    // Returns a new object that isn't on any page yet, with its bounds at the origin; the caller
    // places and appends it. Null means that nothing was created.
    if (fDocument == nullptr)
        return nullptr;
    V8ZDatabase* database = fDocument->GetDatabase();
    // CreateFromScrap hands over a reference. AdoptRef takes it without adding another, so the
    // proxy is released on every way out of this method.
    VRefPtr<V8ZPictureProxy> proxy = AdoptRef(V8ZPictureProxy::CreateFromScrap(inScrap, database, false));
    if (!proxy)
        return nullptr;
    const int kind = proxy->GetKind();
    // A reference to a library, resource or file picture is kept only if it belongs to this form's
    // own database. A picture from elsewhere is stored in the object itself, since its number or
    // path would mean nothing here.
    const bool ours = database != nullptr && proxy->GetDatabase() == database;
    ImageObject* object = nullptr;
    if (ours && kind == V8ZPictureProxy::kKind_ResourceFile) {
        (void)proxy->Synchronize();
        auto* library = new LibraryImageObject();
        library->SetPictName(proxy->GetURL());
        object = library;
    } else if (ours && (kind == V8ZPictureProxy::kKind_PICTResource || kind == V8ZPictureProxy::kKind_PictureLibrary)) {
        auto* library = new LibraryImageObject();
        // A reference ending in 12 becomes id 12 for the picture library and -12 for a resource
        // picture, so one signed id tells the two sources apart.
        const int32_t number = lyke_ReferenceNumber(proxy->GetURL());
        // Resource pictures are named by their negated number.
        library->SetPictID(int16_t(kind == V8ZPictureProxy::kKind_PICTResource ? -number : number));
        object = library;
    } else {
        object = new ImageObject();
        if (!object->SetPict(proxy->GetPicture())) {
            // The object hasn't been handed to the document yet, so it must be freed here.
            delete object;
            return nullptr;
        }
    }
    fDocument->NameObject(10, object);
    object->SetLayer(fDocument->GetHeader().activeLayer);
    // Its best size: the picture's, at least 10 by 10.
    const int16_t width = int16_t(std::clamp<int32_t>(proxy->GetWidth(), 10, 32000));
    // Example: a picture 4 wide and 50000 high gets 10 by 32000. The upper bound keeps both sides
    // within int16_t; the lower one leaves something large enough to grab.
    const int16_t height = int16_t(std::clamp<int32_t>(proxy->GetHeight(), 10, 32000));
    object->SetBounds(Rect{0, 0, height, width});
    return object;
}

// Tries the clipboard in a fixed order: text into the text being typed, then layout objects, then
// a picture. The first that succeeds ends the paste.
bool LayoutEditor::DoPaste(VScrap* ioScrap)
{
    if (fDocument == nullptr)
        return false;
    if (!IsUnlocked()) {
        VSound::Beep();
        return false;
    }
    if (fEditView != nullptr) {
        // A text goes into the text typed in place; anything else ends it.
        const VScrap& scrap = ioScrap != nullptr ? *ioScrap : VScrap::GetPublicScrap();
        if (scrap.IsTextAvailable())
            return fEditView->InsertScrap(scrap);
        // The edit is closed before objects are pasted, and the method then goes on as if no text
        // had been open.
        CloseEdit(true);
    }
    if (fDocument->PasteLayoutObjectFromScrap(ioScrap)) {
        RedrawContent();
        return true;
    }
    // No objects: a picture becomes a picture object in the middle of the
    // visible part of the form.
    const VScrap& scrap = ioScrap != nullptr ? *ioScrap : VScrap::GetPublicScrap();
    if (!scrap.IsPictureAvailable() && !scrap.IsDataAvailable(VString(SCRAP_KIND_VPICTURE_PROXY)))
        return false;
    ::LayoutObject* object = CreatePictObjFromScrap(scrap);
    if (object == nullptr)
        return false;
    // Opened only once the picture object exists, so a clipboard picture that can't be converted
    // leaves no empty undo step and keeps the current selection.
    fDocument->StartUndoCommand(kUndoPaste);
    fDocument->DeselectAll();
    Rect r = object->GetBounds();
    const int width = r.right - r.left, height = r.bottom - r.top;
    r.left = int16_t(-GetScrollH());
    r.top = int16_t(-GetScrollV());
    r.right = int16_t(r.left + width);
    r.bottom = int16_t(r.top + height);
    const int dh = int(GetContentRect().GetRight()) - r.right, dv = int(GetContentRect().GetBottom()) - r.bottom;
    // A picture larger than the room left has a negative dh or dv and keeps its starting edge on
    // that axis instead of being shifted out past it.
    if (dh >= 2) {
        r.left = int16_t(r.left + dh / 2);
        r.right = int16_t(r.right + dh / 2);
    }
    if (dv >= 2) {
        r.top = int16_t(r.top + dv / 2);
        r.bottom = int16_t(r.bottom + dv / 2);
    }
    object->SetBounds(r);
    object->SelectObject();
    object->SetAsUserObject(true);
    fDocument->AppendObject(fDocument->GetCurrentPage(), object);
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
    RedrawContent();
    return true;
}

// Refuses silently when the form is locked, so a caller that wants a beep tests the lock itself,
// as DoKey does.
bool LayoutEditor::DoClear()
{
    if (fDocument == nullptr || !IsUnlocked())
        return false;
    const bool deleted = fDocument->DelObjects(kUndoClear);
    if (deleted)
        RedrawContent();
    return deleted;
}

// Works on the current page only and adds to the selection; nothing is deselected first.
void LayoutEditor::DoSelectAll()
{
    if (fDocument == nullptr)
        return;
    for (::LayoutObject* o = fDocument->GetFirstObject(fDocument->GetCurrentPage()); o != nullptr;
         o = o->GetNextObject()) {
        const int layer = o->GetLayer();
        // The range is tested before the layer is used as an index. An object whose layer is
        // outside the table can't be marked unselectable and is therefore selected.
        if (layer >= 0 && size_t(layer) < VIFFLayoutHeader::kLayers &&
            fDocument->GetHeader().layerSelectable[size_t(layer)] == 0)
            continue;
        o->SelectObject();
    }
    RedrawContent();
}

// ---- Marker clicks and their drag

void LayoutEditor::TrackTaquet(int inIndex, const VMouseEvent& inEvent, bool inWidthMarker)
{
    if (fDocument == nullptr)
        return;
    if (!IsUnlocked()) {
        VSound::Beep();
        return;
    }
    VIFFFormProperties& props = fDocument->GetHeader().properties;
    // Slots of the line array, as used below: 1 is the header, 13 to 22 the extra header markers,
    // 2 the detail, 3 to 12 the breaks and 0 the footer. Down the form the order is 1, 13 and up,
    // 2, 3 and up, then 0, so index order is not position order.
    auto& lines = props.lineArray;
    const uint32_t mods = inEvent.GetModifiers();
    const bool shift = (mods & kModifier_Shift) != 0;
    // Each path below either hands the tracker to BeginTracking or deletes it before returning; a
    // new early return must do the same.
    auto* tracker = new VLayoutEditorTracker_Taquet(this, inIndex, inWidthMarker);
    if (inWidthMarker) {
        // The width marker isn't part of the line array, so it gets fixed limits and skips the
        // deletion, insertion and neighbour logic.
        tracker->fLower = 0;
        tracker->fUpper = 1000;
        tracker->fStartPosition = tracker->fPosition = GetWidthMarker();
        fDocument->StartUndoCommand(kUndoMarkers);
        (void)BeginTracking(inEvent, tracker);
        return;
    }
    if ((mods & kModifier_Command) != 0) {
        delete tracker;
        // The header, the detail and the footer stay; so does the last
        // break.
        const bool isBreak = inIndex >= 3 && inIndex <= 12;
        // DeleteTaquet runs only if the first two tests let it, and its own refusal beeps too.
        // Extra header markers, 13 and up, may all be deleted, unlike the breaks.
        if (inIndex <= 2 || (isBreak && props.breakCount <= 1) || !DeleteTaquet(inIndex))
            VSound::Beep();
        return;
    }
    int index = inIndex;
    bool recorded = false;
    // Option inserts a copy of the clicked marker and drags the copy. Both lie at the same
    // position until the drag separates them.
    if ((mods & kModifier_Option) != 0) {
        if (index == 1) {
            // There are ten slots for the extra header markers, 13 to 22, so a count above 9 means
            // that no slot is free.
            if (props.headerCount > 9) {
                delete tracker;
                VSound::Beep();
                return;
            }
            fDocument->StartUndoCommand(kUndoMarkers);
            recorded = true;
            // Moves slots 13 to 21 up by one to free slot 13. It has to copy backward because the
            // ranges overlap; a forward copy would overwrite values still to be moved.
            std::copy_backward(lines.begin() + 13, lines.begin() + 22, lines.end());
            lines[13] = lines[1];
            ++props.headerCount;
            index = 13;
        } else if ((index >= 3 && index <= 12) || index >= 13) {
            const bool isBreak = index <= 12;
            // A reference, so that the increment further down reaches the count of the right
            // group.
            int32_t& count = isBreak ? props.breakCount : props.headerCount;
            if (count > 9) {
                delete tracker;
                VSound::Beep();
                return;
            }
            fDocument->StartUndoCommand(kUndoMarkers);
            recorded = true;
            const int last = isBreak ? 11 : 21;
            // Runs downward so that no slot is overwritten before it has been moved. Example:
            // breaks in slots 3, 4 and 5 and a click on 4. Slot 5 goes to 6 and 4 to 5, slot 4
            // keeps its value, and index becomes 5, the copy that is dragged.
            for (int i = last; i >= index; --i)
                lines[size_t(i + 1)] = lines[size_t(i)];
            ++count;
            ++index;
        } else if (index == 2) {
            // The detail marker can't be doubled. After the beep the click goes on as an ordinary
            // drag.
            VSound::Beep();
        }
    }
    // The limits between which the marker moves.
    const int lastHeader = 12 + props.headerCount, lastBreak = 2 + props.breakCount;
    // A marker can't pass its neighbours. Example: marker 13 with the header at 50 and marker 14
    // at 120 moves between 50 and 120. With Shift the markers below move along, so the upper
    // neighbour no longer limits it. The counts were read after a possible insertion and so
    // include the new marker.
    int16_t lower = 0, upper = 32767;
    if (index == 1) {
        upper = shift ? 32767 : (props.headerCount > 0 ? lines[13] : lines[2]);
    } else if (index >= 13) {
        lower = index == 13 ? lines[1] : lines[size_t(index - 1)];
        upper = shift ? 32767 : (index < lastHeader ? lines[size_t(index + 1)] : lines[2]);
    } else if (index == 2) {
        lower = props.headerCount > 0 ? lines[size_t(lastHeader)] : lines[1];
        upper = shift ? int16_t(32767 - lines[3] + lines[2]) : lines[3];
    } else if (index >= 3) {
        lower = lines[size_t(index - 1)];
        upper = shift ? 32767 : (index < lastBreak ? lines[size_t(index + 1)] : lines[0]);
    } else {
        // The footer is bounded above by the last break, or by the detail when there are no
        // breaks, since lastBreak is then 2.
        lower = lines[size_t(std::min(lastBreak, 12))];
    }
    // Set again because an Option click may have moved index to the inserted copy.
    tracker->fIndex = index;
    tracker->fLower = lower;
    tracker->fUpper = upper;
    tracker->fMoveFollowing = shift;
    tracker->fStartPosition = tracker->fPosition = lines[size_t(index)];
    // The insertion and the drag are one undo step.
    if (!recorded)
        fDocument->StartUndoCommand(kUndoMarkers);
    // The titles show while the marker is dragged.
    tracker->fSavedLabels = fMarkerLabels;
    // The earlier setting was saved in the tracker just before. Both TrackTaquet_DoMouseUp and
    // TrackTaquet_DoCancelTracking put it back.
    fMarkerLabels = true;
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
    (void)BeginTracking(inEvent, tracker);
}

// Records the state that the mouse moves work from: whether the press lay in the ruler's band, and
// the bounds of every object on the current page. The width marker moves no objects, so it saves
// none.
bool LayoutEditor::TrackTaquet_DoMouseDown(VLayoutEditorTracker_Taquet* ioTracker)
{
    const Point press = ioTracker->GetStart();
    ioTracker->fPressedInRuler = ioTracker->fWidthMarker ? (press.v >= fView.y && press.v < fView.y + kRulerHeight)
                                                         : (press.h >= fView.x && press.h < fView.x + kRulerWidth);
    ioTracker->fSaved.clear();
    if (!ioTracker->fWidthMarker)
        for (::LayoutObject* o = fDocument->GetFirstObject(fDocument->GetCurrentPage()); o != nullptr;
             o = o->GetNextObject())
            ioTracker->fSaved.emplace_back(o, o->GetBounds());
    if (ioTracker->fWidthMarker)
        SetTrackedTaquet(ioTracker->fPosition);
    return true;
}

// Called for real mouse moves and from idle time. Positions are always worked out from the start
// of the drag, so the result depends on where the pointer is and not on the way it took.
void LayoutEditor::TrackTaquet_DoMouseMove(VLayoutEditorTracker_Taquet* ioTracker, Point inPoint, bool inFromIdle)
{
    // Auto-scroll along the marker's own axis, at most once per 6 ticks.
    const VRect& content = GetContentRect();
    int16_t part = 0;
    const bool horizontal = ioTracker->fWidthMarker;
    // Refers into inPoint, which is this method's own copy, so pulling the value back to the
    // view's edge also affects the conversion to form coordinates below.
    int16_t& along = horizontal ? inPoint.h : inPoint.v;
    const int16_t farEdge = int16_t(horizontal ? content.GetRight() : content.GetBottom());
    if (along > farEdge) {
        along = farEdge;
        part = kPart_LineDown;
    } else if (along < 0) {
        along = 0;
        if ((horizontal ? GetScrollH() : GetScrollV()) != 0)
            part = kPart_LineUp;
    }
    const uint32_t now = VTickClock::GetTicks();
    // The unsigned difference stays right when the tick counter wraps: a last scroll at 0xFFFFFFFE
    // and now at 4 gives 6.
    if (part != 0 && now - ioTracker->fLastScrollTick >= 6) {
        ioTracker->fLastScrollTick = now;
        (void)HandleScroll(horizontal, part);
    } else if (inFromIdle) {
        // An idle call matters only if it scrolled, because the form then moved under a pointer
        // that stood still. Otherwise nothing has changed.
        return;
    }
    const Point press = ioTracker->GetPressForm();
    // Example: start position 200, press at 203, pointer now at 243. The value is 40 and the
    // marker goes to 240, or to 220 if fUpper is 220. Using the distance from the press keeps the
    // marker from jumping to the pointer.
    const int value = horizontal ? ScreenToForm(inPoint.h, true) - press.h : ScreenToForm(inPoint.v, false) - press.v;
    int16_t n = int16_t(std::clamp(ioTracker->fStartPosition + value, int(ioTracker->fLower), int(ioTracker->fUpper)));
    // Off its ruler's band the marker goes back to where it started (a
    // marker taken from its title in the content stays with the content).
    const bool inBand = horizontal ? (inPoint.v >= fView.y && inPoint.v < fView.y + kRulerHeight)
                                   : (inPoint.h >= fView.x && inPoint.h < fView.x + kRulerWidth);
    if (inBand != ioTracker->fPressedInRuler)
        n = ioTracker->fStartPosition;
    if (n == ioTracker->fPosition)
        return;
    if (ioTracker->fWidthMarker) {
        ioTracker->fPosition = n;
        SetTrackedTaquet(n);
        RedrawContent();
        return;
    }
    // Puts back the bounds from before the drag, so moves and stretches don't add up from one
    // mouse move to the next.
    for (auto& [o, bounds] : ioTracker->fSaved)
        o->SetBounds(bounds);
    VIFFFormProperties& props = fDocument->GetHeader().properties;
    auto& lines = props.lineArray;
    // The lines already hold the previous move, so they get the change since then; the objects
    // restart from their saved bounds and get the total further down. Example: start 200, last
    // position 210, now 215 gives 5 for the lines and 15 for the objects.
    const int delta = n - ioTracker->fPosition;
    const int index = ioTracker->fIndex, lastHeader = 12 + props.headerCount,
              lastBreak = std::min(2 + props.breakCount, int32_t(12));
    if (!ioTracker->fMoveFollowing) {
        lines[size_t(index)] = n;
    } else {
        // The marker and every one below it move together.
        std::vector<int> moved;
        // Collects the slots from the marker downward in form order. Example: marker 14 with three
        // extra header markers and one break gives 14, 15, 2, 3 and finally 0.
        if (index == 1 || index >= 13) {
            for (int i = index == 1 ? 13 : index; i <= lastHeader; ++i)
                moved.push_back(i);
            if (index == 1)
                moved.push_back(1);
            for (int i = 2; i <= lastBreak; ++i)
                moved.push_back(i);
        } else if (index >= 2) {
            for (int i = index; i <= lastBreak; ++i)
                moved.push_back(i);
        }
        moved.push_back(0);
        if (index == 0)
            moved = {0};
        for (int i : moved)
            lines[size_t(i)] = int16_t(std::clamp(lines[size_t(i)] + delta, 0, 32767));
    }
    ioTracker->fPosition = n;
    // The selected objects below the marker's start follow it; those it
    // crosses stretch.
    const int total = n - ioTracker->fStartPosition;
    for (auto& [o, bounds] : ioTracker->fSaved) {
        if (!o->IsSelected())
            continue;
        Rect r = bounds;
        // Example with start 200 and total 15: an object from 220 to 260 moves to 235 to 275, and
        // one from 180 to 230 grows to 180 to 245. With total -60 the second would end at 170,
        // above its own top, so its bottom is held at 181. An object that begins above fLower
        // reaches into another section and is left alone.
        if (r.top >= ioTracker->fStartPosition) {
            r.top = int16_t(r.top + total);
            r.bottom = int16_t(r.bottom + total);
        } else if (r.bottom > ioTracker->fStartPosition && r.top >= ioTracker->fLower) {
            r.bottom = int16_t(std::max<int>(r.top + 1, r.bottom + total));
        }
        o->SetBounds(r);
    }
    ioTracker->SetChanged(true);
    RedrawContent();
}

// The lines and objects already have their final values from the moves. Only the width is
// committed here: until now it was shown through SetTrackedTaquet, and sizeX is written only if
// the position really changed.
void LayoutEditor::TrackTaquet_DoMouseUp(VLayoutEditorTracker_Taquet* ioTracker)
{
    if (!ioTracker->fWidthMarker)
        fMarkerLabels = ioTracker->fSavedLabels;
    if (ioTracker->fWidthMarker) {
        if (ioTracker->fPosition != ioTracker->fStartPosition)
            fDocument->GetHeader().sizeX = ioTracker->fPosition;
        SetTrackedTaquet(-1);
    }
    RedrawContent();
}

void LayoutEditor::TrackTaquet_DoCancelTracking(VLayoutEditorTracker_Taquet* ioTracker)
{
    // The markers and objects stay where the drag left them; the width
    // marker keeps its value from before, the titles their option.
    if (ioTracker->fWidthMarker)
        SetTrackedTaquet(-1);
    else
        fMarkerLabels = ioTracker->fSavedLabels;
}

}   // namespace ovak

// The styled-document area: its view over the component, the binding of
// its variable's document, typing and the batched events, and its drawing
// and printing through the document layout.
#include "forms/styleddoc/detail/VFormObject_Write.h"

#include <algorithm>

#include "database/V8ZDatabase.h"
#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/VFormEventCodes.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWriteComponent.h"
#include "forms/styleddoc/V8ZDocSpanTextRefDelegate.h"
#include "platform/graphics/VFont.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"
#include "values/ChampVar.h"
#include "values/EntryAttributes8Z.h"
#include "values/context/VFormContext.h"

using namespace ovak;
using namespace formevent;

namespace {

// Events wait this long after the first change of a batch.
constexpr uint32_t kWriteQuietMs = 500;
// The margin between the area's frame and its text.
constexpr double kWriteTextMargin = 2;

// The unsigned subtraction stays right when the 32-bit clock wraps around between the two times. A
// start of 0 means that nothing waits. With a start of 1000, 1500 is not yet later and 1501 is.
bool WriteIsLater(uint32_t inNow, uint32_t inSince) { return inSince != 0 && inNow - inSince > kWriteQuietMs; }

// The document's text as the view holds it: every paragraph but the last
// one's end.
VString WriteViewTextOf(const VDocText& inDoc) { return inDoc.GetPlainText(0, std::max(inDoc.GetLength() - 1, 0)); }

}   // namespace

// The constructor copies the record's settings and makes no view: that waits for CreateTEFrame,
// once the page is open and the area shown. Without a record the members keep their defaults.
VFormObject_Write::VFormObject_Write(VFormContext* inContext, obj** inRecord, int16_t inPage, VDataSource* inSource,
                                     const VJSONObject* inDefinition)
    : VFormObject_Control(inContext, inRecord, inPage, inSource, inDefinition)
{
    // RetainComponent hands over a reference, so Adopt takes it without counting again. The
    // component may be missing, which the methods that use it test for.
    fComponent.Adopt(VWriteComponent::RetainComponent(kWriteComponentSignature));
    fContextMenu = std::make_unique<VFormObjectWrite_ContextMenu>(this);
    if (const writeobj* record = Record()) {
        if (record->entryAttributes != nullptr && *record->entryAttributes != nullptr) {
            const saisieatt& att = **record->entryAttributes;
            // A mode of 3 or more counts as hidden.
            fHScrollBarMode = att.horizontalScrollBar <= 2 ? att.horizontalScrollBar : 0;
            fVScrollBarMode = att.verticalScrollBar <= 2 ? att.verticalScrollBar : 0;
        }
        fShowSelection = record->showSelection != 0;
        fSpellCheck = record->spellCheck != 0;
        fViewSettings = record->documentStyle;
    }
}

// The bound document's watcher captures this object, so it has to be removed before the area goes;
// DeleteTEFrame does it.
VFormObject_Write::~VFormObject_Write() { DeleteTEFrame(); }

// The record is reached through a handle, so both levels are tested, then the type, before it is
// read as a writeobj. Callers must expect null.
writeobj* VFormObject_Write::Record() const
{
    obj** record = GetRecord();
    if (record == nullptr || *record == nullptr || (*record)->type != kObjType_StyledArea)
        return nullptr;
    return ObjRecord<writeobj>(record);
}

bool VFormObject_Write::IsPrintingForm() const
{
    const VFormContext* context = GetFormContext();
    return context != nullptr && context->IsPrinting();
}

// The product is taken in 64 bits because ticks times 1000 would soon overflow 32. At 60 ticks a
// second, 90 ticks give 1500 ms; a result of 0 becomes 1.
uint32_t VFormObject_Write::NowMs()
{
    // Never 0, which stands for "no time".
    return std::max<uint32_t>(uint32_t(uint64_t(VTickClock::GetTicks()) * 1000 / 60), 1);
}

// Gives the interface of the document in the variable, or null for no component, no value or a
// value of another kind. The caller owns a reference and wraps the result in AdoptRef.
IWriteIntf* VFormObject_Write::_RetainWriteIntf() const
{
    if (!fComponent)
        return nullptr;
    VDSCell value{};
    if (!const_cast<VFormObject_Write*>(this)->GetValue(value, nullptr, false))
        return nullptr;
    IWriteIntf* intf = nullptr;
    if (value.fKind == CV_Object)
        intf = fComponent->GetDocumentInterface(cv_Get<VJSONObject*>(value, kCVOffPayload));
    // The reference is taken before the cell is disposed of, since the cell may hold the last
    // reference to the object behind the interface.
    if (intf != nullptr)
        intf->Retain();
    DisposeCV(&value);
    return intf;
}

// Compares interfaces by identity: the private document counts as shown only while the binding
// points to its own interface.
bool VFormObject_Write::IsShowingPrivateDocument() const
{
    return fPrivateDocument && fBoundDocument && fComponent &&
           fComponent->GetDocumentInterface(fPrivateDocument.Get()) == fBoundDocument.Get();
}

// Several areas can show one document, but it has a single attached view. This tells whether that
// view is this area's.
bool VFormObject_Write::HoldsMainAttachment() const
{
    return fView != nullptr && fBoundDocument && fBoundDocument->GetAttachedView() == fView.get();
}

void VFormObject_Write::SynchronizeTEFrame()
{
    if (fView != nullptr)
        _SetValueToFrame(IsFocused());
}

// The private document stands in when the variable has none. It is made at the first request and
// kept, so later calls return the same one until _SetValueToFrame finds a document in the
// variable. The caller owns a reference.
IWriteIntf* VFormObject_Write::RetainPrivateDocument()
{
    if (!fComponent)
        return nullptr;
    if (!fPrivateDocument)
        fPrivateDocument.Adopt(fComponent->NewDocumentObject(nullptr, GetDatabase()));
    IWriteIntf* intf = fPrivateDocument ? fComponent->GetDocumentInterface(fPrivateDocument.Get()) : nullptr;
    if (intf != nullptr)
        intf->Retain();
    return intf;
}

// Makes sure that the variable holds a document before a view is bound to it. A variable that
// already has one is left alone.
void VFormObject_Write::CheckDataSourceValueKind()
{
    // A printed form reads its variables and leaves them as they are.
    if (!fComponent || GetDataSource() == nullptr || IsPrintingForm())
        return;
    VRefPtr<IWriteIntf> current = AdoptRef(_RetainWriteIntf());
    if (current)
        return;
    // No document yet (no object, or an object of another kind): the
    // variable gets a new empty one; a variable that reads back with
    // another kind cannot hold it, which is told once.
    VDSCell cell{};
    // The value is written, then read back, because a typed variable can turn it into another
    // kind; what was read back decides whether the error is thrown.
    cell.fKind = CV_Object;
    cv_Set<void*>(cell, kCVOffPayload, fComponent->NewDocumentObject(nullptr, GetDatabase()));
    (void)SetValue(cell, true);
    DisposeCV(&cell);
    VDSCell back{};
    if (!GetValue(back, nullptr, false))
        return;
    if (back.fKind == CV_Object) {
        // Success arms the report again, as DoPageOpened does. After a failure it is disarmed, so
        // repeated checks of the same wrong variable stay silent.
        fReportWrongValueKind = true;
    } else if (fReportWrongValueKind) {
        (void)vThrowError(VE_WRITE_NO_DOCUMENT_TEXT);
        fReportWrongValueKind = false;
    }
    DisposeCV(&back);
}

// Makes the view once: a second call, a missing component or a printed form leaves everything as
// it is. The variable's document is bound here too, so the view starts with its text.
void VFormObject_Write::CreateTEFrame()
{
    if (fView != nullptr || !fComponent || IsPrintingForm())
        return;
    const writeobj* record = Record();
    const bool enterable = record == nullptr || record->entryAttributes == nullptr ||
                           *record->entryAttributes == nullptr || (*record->entryAttributes)->enterable != 0;
    // Typing needs an area that is both enterable and not dimmed. A missing record or missing
    // entry attributes count as enterable.
    const bool editable = !IsDimmed() && enterable;
    uint32_t mask = 0xb0095;
    if (fVScrollBarMode != 0)
        mask |= VWriteComponent::kView_VerticalScroll;
    if (fHScrollBarMode != 0)
        mask |= VWriteComponent::kView_HorizontalScroll;
    if (!editable)
        mask |= VWriteComponent::kView_ReadOnly;
    fView = fComponent->NewView(GetViewRect(-1), mask);
    if (fView == nullptr)
        return;
    fView->SetStyledScrap(true);
    // The area is the owner of the undo steps that ChangeDocument hands to the view, whose states
    // come from CaptureUndoState and go back through RestoreUndoState.
    fView->SetUndoOwner(this);
    fView->ShowRefs(GetRefsDisplayMask());
    fView->SetScrollBarsMode(fHScrollBarMode, fVScrollBarMode);
    fView->EnableSpellCheck(fSpellCheck);
    fView->SetPageMode(fViewSettings.layoutPageMode);
    // From here on DoSetHidden finds a view and binds it again instead of creating one.
    fFrameDeferred = false;
    _SetValueToFrame(IsFocused());
    fView->Select(0, 0, false);
    // Loading the document's text must not be a step that the user can undo, so the history is
    // emptied after the binding.
    fView->ResetUndoRedo();
    // The stamp is read last. Read before the loading, it would make DoIdle take the loaded text
    // for an edit and call the events.
    fSeenViewStamp = fView->GetChangeStamp();
    RequestInval();
}

// The binding is undone while the view still exists, because the document's main attachment is
// compared with the view's address before it is cleared.
void VFormObject_Write::DeleteTEFrame()
{
    _UnbindValueFromFrame();
    fView.reset();
    fFrameClass.Clear();
}

// Takes back what _SetValueToFrame set up: the watcher, the main attachment and the reference. It
// can be called with nothing bound.
void VFormObject_Write::_UnbindValueFromFrame()
{
    if (!fBoundDocument)
        return;
    if (fWatcher != 0)
        fBoundDocument->RemoveWatcher(fWatcher);
    fWatcher = 0;
    // The attachment is cleared only if it is this view's; another area that shows the same
    // document keeps its own.
    if (fView != nullptr && fBoundDocument->GetAttachedView() == fView.get())
        fBoundDocument->SetAttachedView(nullptr);
    fBoundDocument = nullptr;
}

// Binds the view to the variable's document, or to the private one when there is none. Calling it
// again for the same document keeps the watcher and the text, and may just take the main
// attachment.
void VFormObject_Write::_SetValueToFrame(bool inFocused)
{
    if (fView == nullptr)
        return;
    VRefPtr<IWriteIntf> candidate = AdoptRef(_RetainWriteIntf());
    // Once the variable has a document the private one is let go, with whatever was typed in it.
    if (candidate)
        fPrivateDocument = nullptr;
    else
        candidate = AdoptRef(RetainPrivateDocument());
    // The old document is left before the new one gets the attachment, so its watcher cannot load
    // the view again from the wrong text.
    if (fBoundDocument.Get() != candidate.Get())
        _UnbindValueFromFrame();
    // With no document at all the view keeps its text. The stamp is still noted, so that DoIdle
    // does not take that text for a fresh edit.
    if (!candidate) {
        fSeenViewStamp = fView->GetChangeStamp();
        fPendingChangeTime = 0;
        return;
    }
    // The focused area, or the first to show the document, holds the main
    // attachment; the others follow the document's changes.
    if (inFocused || candidate->GetAttachedView() == nullptr)
        candidate->SetAttachedView(fView.get());
    if (fBoundDocument.Get() != candidate.Get()) {
        // Another document: the view edits its body.
        if (!fFrameClass.IsEmpty()) {
            // The class names a header or footer of the document just left. Kept, it could match a
            // frame of the new document that nobody chose to edit.
            fFrameClass.Clear();
            fView->SetFocusToBody();
            fView->ResetUndoRedo();
        }
        fBoundDocument = candidate;
        // Changes announced by others, such as a second area on the same document, reload this
        // view. While fLoading is set the change is this area's own, and its code loads the view
        // itself afterwards.
        fWatcher = fBoundDocument->AddWatcher([this](VDocText*) {
            if (!fLoading && fView != nullptr)
                LoadViewFromDocument();
        });
        LoadViewFromDocument();
    }
    // SetText may have moved the view's stamp; noting it now marks the loaded text as already
    // seen.
    fSeenViewStamp = fView->GetChangeStamp();
    fPendingChangeTime = 0;
}

// The edited header or footer is kept by class name and looked up at each call, so no pointer is
// left behind when the document drops it. An empty or unknown class gives the document itself, so
// comparing the result's address with the document's tells frame from body.
VDocFlow& VFormObject_Write::EditedFlow(VDocText& ioDoc) const
{
    if (!fFrameClass.IsEmpty())
        for (const VRefPtr<VDocContainer>& flow : ioDoc.GetPageContainers())
            if (flow->GetClass().EqualToStringRaw(fFrameClass))
                return *flow;
    return ioDoc;
}

// The cast serves the lookup alone: the flow comes back const, and the search changes nothing.
const VDocFlow& VFormObject_Write::EditedFlow(const VDocText& inDoc) const
{
    return EditedFlow(const_cast<VDocText&>(inDoc));
}

// Edits go through this interface so that typing in a header or footer lands there. If the frame
// gives no interface, the document's own is returned. Either way the caller owns a reference.
IWriteIntf* VFormObject_Write::RetainEditedFlowInterface() const
{
    if (!fBoundDocument)
        return nullptr;
    if (VDocText* doc = fBoundDocument->GetDocument(); doc != nullptr && &EditedFlow(*doc) != doc)
        if (IWriteIntf* flow =
                fBoundDocument->RetainNodeByID(EditedFlow(*doc).GetID(), kWriteElement_Table, 0, 0, 0, 0))
            return flow;
    fBoundDocument->Retain();
    return fBoundDocument.Get();
}

// In a header or footer the section comes from the frame's class, since a position there says
// nothing about the body; a class without a section number counts as section 1.
int32_t VFormObject_Write::GetSectionOfSelection(const VDocText& inDoc, int32_t inPos) const
{
    const VDocFlow& flow = EditedFlow(inDoc);
    if (&flow != &inDoc) {
        const int32_t section = VDocText::GetPageSectionIndexFromClass(flow.GetClass());
        return section > 0 ? section : 1;
    }
    return inDoc.GetSectionIndexAt(inPos);
}

// LoadViewFromDocument calls this before it picks the flow, because the change being loaded may
// have removed the frame under edit.
void VFormObject_Write::_CheckEditedFlow()
{
    VDocText* doc = fBoundDocument ? fBoundDocument->GetDocument() : nullptr;
    // Nothing to do while the body is edited or the frame is still found. A named frame with no
    // document at hand also goes back to the body.
    if (fFrameClass.IsEmpty() || (doc != nullptr && &EditedFlow(*doc) != doc))
        return;
    // The header or footer went: the view edits the body again, from its
    // start, its steps of the other text forgotten.
    fFrameClass.Clear();
    fActionController._SetActionsStatusDirty();
    if (fView != nullptr) {
        fView->SetFocusToBody();
        fView->Select(0, 0, false);
        fView->ResetUndoRedo();
    }
}

// Moves the editing to the body (0), a header (1) or a footer (2). Sections count from 1 and page
// kinds run from 0 to 3. A wrong number or a missing frame gives false and leaves the current
// frame in place.
bool VFormObject_Write::SetEditingFrame(int32_t inFlow, int32_t inSection, int32_t inPageKind)
{
    VDocText* doc = fBoundDocument ? fBoundDocument->GetDocument() : nullptr;
    if (fView == nullptr || doc == nullptr || inFlow < 0 || inFlow > 2)
        return false;
    VString id;
    if (inFlow != 0) {
        if (inSection < 1 || inPageKind < 0 || inPageKind > 3)
            return false;
        const auto kind = ePageSection(inPageKind);
        VRefPtr<VDocContainer> flow = AdoptRef(inFlow == 1 ? doc->RetainHeader(inSection, kind, false)
                                                           : doc->RetainFooter(inSection, kind, false));
        if (!flow)
            return false;
        id = flow->GetClass();
    }
    // The frame already edited is a success with nothing to do, so its selection and undo steps
    // stay. For the body both strings are empty and match.
    if (id.EqualToStringRaw(fFrameClass))
        return true;
    // What was typed in the frame left belongs to it.
    StoreViewIntoDocument();
    int32_t start = 0, end = 0;
    // The selection of the frame left is kept for NoteSelectionChange below, which compares it
    // with the new caret at 0.
    fView->GetSelection(start, end);
    fFrameClass = id;
    // A floating picture selected in the frame left is no longer.
    fView->SelectFixedNodeByID(VString());
    if (inFlow == 0)
        fView->SetFocusToBody();
    else if (inFlow == 1)
        (void)fView->SetFocusToHeader(inSection, inPageKind);
    else
        (void)fView->SetFocusToFooter(inSection, inPageKind);
    const VDocFlow& flow = EditedFlow(*doc);
    // The last paragraph's end is left out, as for the body. A flow of length 1, holding just that
    // end, gives an empty text.
    const VString text = flow.GetPlainText(0, std::max(flow.GetLength() - 1, 0));
    fView->SetText(text);
    fView->Select(0, 0, false);
    fView->ResetUndoRedo();
    // The stored text must equal the view's; otherwise the next StoreViewIntoDocument would see a
    // difference and write into the new frame.
    fViewText = text;
    fSeenViewStamp = fView->GetChangeStamp();
    fActionController._SetActionsStatusDirty();
    NoteSelectionChange(start, end, NowMs());
    RequestInval();
    return true;
}

// Brings the edited flow's text into the view and records it in fViewText, the base for the next
// comparison. The document wins: text in the view that was not stored yet is replaced.
void VFormObject_Write::LoadViewFromDocument()
{
    VDocText* doc = fBoundDocument ? fBoundDocument->GetDocument() : nullptr;
    if (fView == nullptr || doc == nullptr)
        return;
    _CheckEditedFlow();
    const VDocFlow& flow = EditedFlow(*doc);
    const VString text = &flow == doc ? WriteViewTextOf(*doc) : flow.GetPlainText(0, std::max(flow.GetLength() - 1, 0));
    // An equal text is not set again, which leaves the view's state alone after a mere style
    // change. Otherwise the selection is put back at the same positions, since the text is
    // replaced as a whole.
    if (!text.EqualToStringRaw(fView->GetText())) {
        int32_t start = 0, end = 0;
        fView->GetSelection(start, end);
        fView->SetText(text);
        fView->Select(start, end, false);
    }
    fViewText = text;
    RequestInval();
}

// Carries the view's edits into the document by comparing its text with fViewText, the text last
// shared by both. Just the differing middle is replaced, so the styles around it survive. From
// "abcd" to "abXd" the prefix is 2 and the suffix 1, and the range 2 to 3 takes "X".
void VFormObject_Write::StoreViewIntoDocument()
{
    if (fView == nullptr || !fBoundDocument)
        return;
    const VString& now = fView->GetText();
    if (now.EqualToStringRaw(fViewText))
        return;
    // The part that differs: what both texts share at their start and at
    // their end stays, with its styles.
    const int32_t oldLength = int32_t(fViewText.GetLength()), newLength = int32_t(now.GetLength());
    int32_t prefix = 0;
    while (prefix < oldLength && prefix < newLength && fViewText[prefix] == now[prefix])
        ++prefix;
    int32_t suffix = 0;
    // The suffix may not reach into the prefix. From "aaa" to "aa" the prefix is 2, which leaves
    // the suffix at 0, so one character is removed; without the bounds the same characters would
    // count twice and the range would turn negative.
    while (suffix < oldLength - prefix && suffix < newLength - prefix &&
           fViewText[oldLength - 1 - suffix] == now[newLength - 1 - suffix])
        ++suffix;
    VString inserted;
    // GetSubString counts from 1 and takes a length, while the document range below counts from 0
    // and takes an end. In the "abXd" example this asks for 1 character at 3.
    now.GetSubString(prefix + 1, newLength - suffix - prefix, inserted);
    // The document is about to change by this area's own hand, so its watcher has to stay quiet
    // until the comparison is done.
    fLoading = true;
    {
        // The inner block ends the scope while fLoading is still set, so a notification sent at
        // its end does not reload the view halfway.
        IDocText* text = nullptr;
        VRefPtr<IWriteIntf> flow = AdoptRef(RetainEditedFlowInterface());
        stWriteGetDocumentInterface scope(flow.Get(), text, false, true);
        if (text != nullptr)
            (void)text->ReplaceRangeByText(inserted, nullptr, prefix, oldLength - suffix);
    }
    fLoading = false;
    // The document may have shaped the text (line ends): the view follows.
    fViewText = now;
    LoadViewFromDocument();
}

// The variable gets its document before the view is made, so that the view binds to it and not to
// a private one. A hidden area only notes that its view is due; DoSetHidden makes it when the area
// is shown.
void VFormObject_Write::DoPageOpened(int32_t inPage)
{
    VFormObject_Control::DoPageOpened(inPage);
    fPendingAfterEdit = fPendingDataChange = fPendingSelectionChange = false;
    fReportWrongValueKind = true;
    CheckDataSourceValueKind();
    if (IsHidden())
        fFrameDeferred = true;
    else
        CreateTEFrame();
    fContextMenu->_UpdateDeferredColorMenus();
}

// The waiting events go out while the view and its binding still exist, so their handlers can read
// the area.
void VFormObject_Write::DoPageClosed(int32_t inPage)
{
    FlushPendingEvents();
    // A handler called by the flush may have moved the selection again; that late event is dropped
    // with the view.
    fPendingSelectionChange = false;
    DeleteTEFrame();
    VFormObject_Control::DoPageClosed(inPage);
}

// Hiding keeps the view and lets go of the document, so a hidden area neither follows changes nor
// holds the main attachment. Showing makes the view if the page opened with the area hidden, or
// else binds it again.
void VFormObject_Write::DoSetHidden(bool inHidden)
{
    VFormObject_Control::DoSetHidden(inHidden);
    if (inHidden) {
        if (fView != nullptr)
            _UnbindValueFromFrame();
        return;
    }
    if (fView == nullptr && fFrameDeferred)
        CreateTEFrame();
    else if (fView != nullptr)
        _SetValueToFrame(IsFocused());
}

// Answers whether the area took up another document. Edits inside the same document are not its
// concern: they arrive through the watcher.
bool VFormObject_Write::DoSynchronize(bool inPending)
{
    (void)inPending;
    if (fView == nullptr)
        return false;
    // A new object in the variable is bound; the same one keeps its text.
    VRefPtr<IWriteIntf> now = AdoptRef(_RetainWriteIntf());
    // The second test covers a variable without a document while the private one is shown; without
    // it every call would bind again and ask for a redraw.
    if (now.Get() == fBoundDocument.Get() || (!now && IsShowingPrivateDocument()))
        return false;
    _SetValueToFrame(IsFocused());
    RequestInval();
    return true;
}

// RetainLayout compares widths by itself; dropping the cache here covers the other changes of the
// rectangle as well.
void VFormObject_Write::DoViewRectChanged(const VRect& inOld, const VRect& inNew, int32_t inReason)
{
    VFormObject_Control::DoViewRectChanged(inOld, inNew, inReason);
    fAreaLayout = LayoutCache();
}

// Unlike GetEnterable, a missing record means no here.
bool VFormObject_Write::DoIsFocusable(int32_t inMode) const
{
    (void)inMode;
    const writeobj* record = Record();
    return record != nullptr && record->focusable != 0;
}

bool VFormObject_Write::DoTakeFocus()
{
    (void)VFormObject_Control::DoTakeFocus();
    if (fView != nullptr) {
        // The focus is passed as true rather than asked for, so the view gets the main attachment
        // even if another area holds it.
        _SetValueToFrame(true);
        // The shared submenus follow the area's exact HTML rendering.
        VFormObjectWrite_ContextMenu::_UpdateMenu(fViewSettings.showHTMLWysiwyg == 1);
    }
    RequestInval();
    return true;
}

// The flush comes before the base class gives up the focus, so the handlers still run for the
// focused area.
bool VFormObject_Write::DoLoseFocus(bool inValidate)
{
    FlushPendingEvents();
    (void)VFormObject_Control::DoLoseFocus(inValidate);
    RequestInval();
    return true;
}

// The text is in the document already, so nothing can be refused; validating just brings the
// waiting events forward.
bool VFormObject_Write::DoValidateInput()
{
    FlushPendingEvents();
    return true;
}

// The document is edited in place and the variable's object stays the same, so the data source is
// told of the change by its stamp. This also closes the batch: the time returns to 0.
void VFormObject_Write::_TouchStamp()
{
    fSeenViewStamp = fView != nullptr ? fView->GetChangeStamp() : 0;
    if (VDataSource* source = GetDataSource())
        source->TouchStamp();
    fPendingChangeTime = 0;
}

// The flag is cleared before the call, so a selection moved by the handler is noted as a new event
// and not lost.
void VFormObject_Write::CallSelectionChange()
{
    fPendingSelectionChange = false;
    (void)CallCycle(kEvent_SelectionChange);
}

// Sends what is waiting without the quiet time. The data source is stamped first, so the handlers
// find the change recorded. The order is after-edit, data change, selection change, and each flag
// is cleared before its call so that a nested flush does not repeat the event.
void VFormObject_Write::FlushPendingEvents()
{
    if (fPendingChangeTime != 0)
        _TouchStamp();
    if (fPendingAfterEdit) {
        fPendingAfterEdit = false;
        (void)CallCycle(kEvent_AfterEdit);
    }
    if (fPendingDataChange) {
        fPendingDataChange = false;
        (void)CallCycle(kEvent_DataChange);
    }
    if (fPendingSelectionChange)
        CallSelectionChange();
}

// Takes the selection from before an action and compares it with the view's present one; callers
// must have a view. The time starts again at each move, so the event waits for the selection to
// rest, whereas a batch of text changes counts from its first one.
void VFormObject_Write::NoteSelectionChange(int32_t inStart, int32_t inEnd, uint32_t inNowMs)
{
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    if (start == inStart && end == inEnd)
        return;
    fSelectionChangeTime = inNowMs;
    fPendingSelectionChange = true;
}

// The area takes keys before the form's shortcuts do. Tab and Escape stay with the base class, as
// does any key while there is no view.
VFormObject_runtime::EFormKeyAnswer VFormObject_Write::DoFormKey(EFormKeyStage inStage, const VKeyEvent& inKey)
{
    if (inStage == EFormKeyStage::kBeforeShortcuts && !IsTabKey(inKey) && !IsEscapeKey(inKey) && HandleKey(inKey))
        return EFormKeyAnswer::kUsed;
    return VFormObject_Control::DoFormKey(inStage, inKey);
}

// Handles a key in the view, stores a resulting edit at once and leaves the events to DoIdle. With
// a view it answers true even for a key that changed nothing, so the form does not use it as well.
bool VFormObject_Write::HandleKey(const VKeyEvent& inKey)
{
    if (fView == nullptr)
        return false;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    const uint32_t stamp = fView->GetChangeStamp();
    const uint16_t code = inKey.GetKeyCode();
    const VString& typed = inKey.GetText();
    // The character style shortcuts: the command key (Control on this
    // system) with B, I or U toggles bold, italic or underline as the
    // context menu's items do.
    if ((inKey.GetModifiers() & (kModifier_Command | kModifier_Option | kModifier_Control)) == kModifier_Command) {
        const VString& key = inKey.GetAlternateText().IsEmpty() ? typed : inKey.GetAlternateText();
        // Setting bit 0x20 turns a capital into its small letter: B, 0x42, becomes b, 0x62. A text
        // of another length than 1 gives 0 and matches no action.
        const UniChar letter = key.GetLength() == 1 ? UniChar(key[0] | 0x20) : 0;
        const char* action = letter == 'b'   ? "fontBold"
                             : letter == 'i' ? "fontItalic"
                             : letter == 'u' ? "fontUnderline"
                                             : nullptr;
        if (action != nullptr) {
            (void)V8ZActionManager::Get().InvokeAction(VString(action), static_cast<I8ZActionHandler*>(this));
            RequestInval();
            return true;
        }
    }
    // Return and enter end a paragraph.
    const bool paragraphEnd =
        code == 36 || code == 76 || (typed.GetLength() == 1 && (typed[0] == '\r' || typed[0] == 3));
    if (paragraphEnd)
        (void)fView->TypeText(VString("\r"));
    else
        (void)fView->HandleKey(inKey);
    const uint32_t now = NowMs();
    // A moved stamp means an edit; a key that just moves the caret leaves it and sets off no text
    // events.
    if (fView->GetChangeStamp() != stamp) {
        StoreViewIntoDocument();
        // The time of the first change is kept while the batch runs, so steady typing still gets
        // its events instead of putting them off for ever.
        if (fPendingChangeTime == 0)
            fPendingChangeTime = now;
        fPendingAfterEdit = fPendingDataChange = true;
    }
    // This comes after the storing, which may reload the view and put the selection back, so the
    // final selection is the one compared.
    NoteSelectionChange(start, end, now);
    RequestInval();
    return true;
}

// Sends the batched events once their time has passed. With a first change at 1000 ms and more
// typing at 1400, one after-edit and one data change follow at the first idle call after 1500.
void VFormObject_Write::DoIdle(uint32_t inNowMs)
{
    if (fView == nullptr)
        return;
    // The selection has its own clock, so its event may come before those of a text batch still
    // waiting.
    if (fPendingSelectionChange && WriteIsLater(inNowMs, fSelectionChangeTime))
        CallSelectionChange();
    // A change made by the view itself (undo, paste through an action) is
    // seen by its stamp, also while a batch is pending.
    if (fView->GetChangeStamp() != fSeenViewStamp) {
        StoreViewIntoDocument();
        fSeenViewStamp = fView->GetChangeStamp();
        if (fPendingChangeTime == 0)
            fPendingChangeTime = inNowMs;
        // An edit found here by its stamp asks for the data change alone; the after-edit event
        // belongs to the paths that set its flag themselves.
        fPendingDataChange = true;
    }
    if (fPendingChangeTime == 0 || !WriteIsLater(inNowMs, fPendingChangeTime))
        return;
    // The batch is closed before the handlers run, so an edit made by one of them starts a new
    // batch with its own time.
    _TouchStamp();
    if (fPendingAfterEdit) {
        fPendingAfterEdit = false;
        (void)CallCycle(kEvent_AfterEdit);
    }
    if (fPendingDataChange) {
        fPendingDataChange = false;
        (void)CallCycle(kEvent_DataChange);
    }
}

// A mode other than 0 is enough; with the bar hidden the view itself may still allow the
// scrolling.
bool VFormObject_Write::DoCanScrollWheelHorizontal() const
{
    return fView != nullptr && (fHScrollBarMode != 0 || fView->HasHorizontalScrolling());
}

bool VFormObject_Write::DoCanScrollWheelVertical() const
{
    return fView != nullptr && (fVScrollBarMode != 0 || fView->HasVerticalScrolling());
}

bool VFormObject_Write::DoScrollWheel(const VWheelEvent& inEvent)
{
    if (fView == nullptr)
        return false;
    // One wheel unit is 12 points against the delta's sign: a delta of -2 scrolls 24 points down.
    // The cast cuts off fractions, so a movement of less than one point counts as none.
    const auto dy = double(int32_t(-12 * inEvent.GetDeltaY())), dx = double(int32_t(-12 * inEvent.GetDeltaX()));
    // The text scrolls as far as its lines go below the area (it wraps at
    // the area's width: nothing sideways).
    const VRect rect = GetViewRect(-1);
    const double height = GetTextHeightForPrinting();
    // The range is what the text exceeds the area by: 500 points of text in an area of 300 can
    // scroll by 200, and a text that fits by 0. It is set at each event because the text may have
    // changed since.
    fView->SetScrollRange(0, 0, std::max(0.0, height - rect.height));
    bool moved = false;
    if (dy != 0 && DoCanScrollWheelVertical())
        moved = fView->ScrollBy(0, dy) || moved;
    if (dx != 0 && DoCanScrollWheelHorizontal())
        moved = fView->ScrollBy(dx, 0) || moved;
    if (moved)
        RequestInval();
    return moved;
}

// Runs the font panel on the selection and applies the whole choice to it as one undo step. False
// means that nothing changed, be it a locked area, a caret, a cancelled panel or the same style.
bool VFormObject_Write::OpenFontChooser()
{
    VDocText* doc = fBoundDocument ? fBoundDocument->GetDocument() : nullptr;
    if (fView == nullptr || doc == nullptr || IsDimmed() || !GetEnterable())
        return false;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    // A negative end stands for the end of the text.
    if (end < 0)
        end = int32_t(fView->GetTextLength());
    // The chooser opens on the characters' font (at a caret, the one it
    // shows: before it, or after it at a paragraph's start).
    int32_t from = start, to = end;
    if (from == to) {
        // The character before the caret counts unless it is a paragraph's end, code 13. At
        // position 0, or just after such an end, the next character is taken if there is one.
        // GetUniChar counts from 1.
        if (from > 0 && EditedFlow(*doc).GetPlainText(from - 1, from).GetUniChar(1) != 13)
            --from;
        else if (to < EditedFlow(*doc).GetLength())
            ++to;
    }
    VFontChoice choice;
    {
        VRefPtr<VTreeTextStyle> styles = AdoptRef(EditedFlow(*doc).RetainStyles(from, to));
        // An attribute that the range does not have uniformly is not set here, so the panel gets a
        // default for it: the standard font, 12 points, or the style switched off.
        const VTextStyle& style = styles->fUniform;
        choice.fFamily = style.Has(VTextStyle::kFont) ? style.fFont : VFontMgr::GetStdFontName();
        choice.fSize = style.Has(VTextStyle::kSize) && style.fSize > 0 ? style.fSize : 12;
        choice.fBold = style.Has(VTextStyle::kBold) && style.fBold;
        choice.fItalic = style.Has(VTextStyle::kItalic) && style.fItalic;
        choice.fUnderline = style.Has(VTextStyle::kUnderline) && style.fUnderline;
        choice.fStrike = style.Has(VTextStyle::kStrike) && style.fStrike;
        if (style.Has(VTextStyle::kColor))
            choice.fColor = VColor(uint8_t(style.fColor >> 16), uint8_t(style.fColor >> 8), uint8_t(style.fColor), 255);
    }
    // A caret has no characters to take the choice: the chooser stays shut.
    if (start >= end || !VFontPanel::RunModal(choice))
        return false;
    VTextStyle style;
    // All seven attributes are marked as set, so the panel's answer replaces mixed styles over the
    // whole selection.
    style.fSet = VTextStyle::kFont | VTextStyle::kSize | VTextStyle::kBold | VTextStyle::kItalic |
                 VTextStyle::kUnderline | VTextStyle::kStrike | VTextStyle::kColor;
    style.fFont = choice.fFamily;
    style.fSize = choice.fSize;
    style.fBold = choice.fBold;
    style.fItalic = choice.fItalic;
    style.fUnderline = choice.fUnderline;
    style.fStrike = choice.fStrike;
    // The colour is packed as alpha, red, green, blue from the top byte down, with the alpha full.
    style.fColor = 0xFF000000u | (uint32_t(choice.fColor.GetRed()) << 16) | (uint32_t(choice.fColor.GetGreen()) << 8) |
                   choice.fColor.GetBlue();
    const uint32_t stamp = fView->GetChangeStamp();
    fView->BeginGroupUndo();
    const bool changed = ChangeDocument([&](VDocText& ioDoc) { EditedFlow(ioDoc).ApplyStyle(start, end, style); });
    fView->EndGroupUndo();
    if (!choice.fFamily.IsEmpty())
        VFontMgr::AddLastUsedFontName(choice.fFamily, false);
    // The after-edit event goes out at once for a chosen font; the data change was queued by
    // ChangeDocument and follows from DoIdle.
    if (fView->GetChangeStamp() != stamp) {
        SetEditedTextDirty(true);
        CallAfterEdit();
    }
    return changed;
}

// Without an entry in progress there is no focus to hold, and the menu counts as the area's.
bool VFormObject_Write::HasMenuFocus() const { return GetZ() == nullptr || IsFocused(); }

// Gives the area the focus if it can. The object that has it must first let go, with its input
// validated; if it refuses, the focus stays there and the answer is false.
bool VFormObject_Write::TakeFocusForMenu()
{
    saisierec* entry = GetZ();
    if (entry == nullptr || IsFocused())
        return true;
    if (!IsFocusable(3))
        return false;
    auto* focused = dynamic_cast<VFormObject_runtime*>(entry->GetFocusedObject());
    if (focused != nullptr && !focused->LoseFocus(true))
        return false;
    // The focus is asked for again after taking it, since a handler on the way may have moved it
    // elsewhere.
    return TakeFocus() && IsFocused();
}

// Runs a menu item without showing the menu: the menu is put in simulation with the wanted
// command, run, and set back. The command is passed by address, so it must live until the
// simulation is switched off.
void VFormObject_Write::SelectContextMenuItemByCommandID(const VString& inCommandID)
{
    if (fView == nullptr || !fContextMenu)
        return;
    (void)TakeFocusForMenu();
    fContextMenu->Simulate(true, &inCommandID);
    fContextMenu->DoContextMenu(VPoint(), false);
    fContextMenu->Simulate(false, nullptr);
}

bool VFormObject_Write::DoMouseDown(const VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton)
{
    // The secondary button opens the area's context menu where it is asked for.
    if (inSecondaryButton && fView != nullptr && fContextMenu && Record() != nullptr && Record()->contextMenu != 0) {
        // The menu is the focused area's: a right-click gives the focus.
        (void)TakeFocusForMenu();
        fContextMenu->DoContextMenu(inLocal, false);
        return true;
    }
    // Links are followed in the body the area draws.
    if (inDoubleClick || inSecondaryButton || fView == nullptr || !fBoundDocument || !IsEditingBody())
        return VFormObject_Control::DoMouseDown(inLocal, inDoubleClick, inSecondaryButton);
    VRect rect;
    GetViewRect(rect, -1);
    VRefPtr<VDocTextLayout> layout = AdoptRef(RetainAreaLayout());
    VDocText* doc = fBoundDocument->GetDocument();
    if (!layout || doc == nullptr)
        return VFormObject_Control::DoMouseDown(inLocal, inDoubleClick, inSecondaryButton);
    // From the form's coordinates to the flow's: the area's origin is taken off and the scrolled
    // height added. A click at y 120 in an area that starts at 100 and is scrolled by 30 falls at
    // 50 in the flow.
    const VPoint inFlow{inLocal.x - rect.x, inLocal.y - rect.y + fView->GetScrollPosition().y};
    const int32_t position = layout->GetFlowPositionAt(inFlow);
    // The caret goes where the click is: below the last line, to the end
    // of the text; above the first, to its start.
    int32_t caret = position;
    if (caret < 0) {
        const int32_t length = doc->GetLength();
        const VRect content = layout->GetContentRect();
        // An empty range gives the caret's rectangle. Range rectangles include the content's
        // offset and the flow point does not, which is why content.y is subtracted in the
        // comparisons.
        const VRect last = layout->GetRangeRectOnPage(length, length, 1);
        const VRect first = layout->GetRangeRectOnPage(0, 0, 1);
        if (inFlow.y >= last.y - content.y)
            caret = length;
        else if (inFlow.y < first.y - content.y + first.height)
            caret = 0;
    }
    if (caret >= 0) {
        int32_t start = 0, end = 0;
        fView->GetSelection(start, end);
        fView->Select(caret, caret, false);
        // The old selection was read before Select, so a click on the present caret queues no
        // event.
        NoteSelectionChange(start, end, NowMs());
        RequestInval();
    }
    // Only a click on the text itself can open a link; a caret moved to the end or start by a
    // click beside the text does not.
    if (position >= 0) {
        for (const VStyledText::RefAt& ref : doc->GetRefs(position, position)) {
            // A reference's end is exclusive: a link over 3 to 8 is hit at 7, while 8 is already
            // past it.
            if (ref.fKind != int32_t(kSpanTextRef_URL) || position >= ref.fEnd)
                continue;
            VDBLanguageContext* context =
                GetFormContext() != nullptr ? GetFormContext()->GetLanguageContext() : nullptr;
            // The click ends here if the link's handling takes it. Otherwise it goes on as a plain
            // click, and no further reference is tried.
            if (V8ZDocSpanTextRefDelegate::Get()->IDSTR_OnClick(kSpanTextRef_URL, ref.fSource, context, this,
                                                                ref.fStart, ref.fEnd))
                return true;
            break;
        }
    }
    return VFormObject_Control::DoMouseDown(inLocal, inDoubleClick, inSecondaryButton);
}

void VFormObject_Write::GetHighlightedText(int32_t& outStart, int32_t& outEnd) const
{
    // Without a view both ends are -1, which no real selection start gives.
    outStart = outEnd = -1;
    if (fView != nullptr)
        fView->GetSelection(outStart, outEnd);
}

void VFormObject_Write::Select(int32_t inStart, int32_t inEnd)
{
    if (fView == nullptr)
        return;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    fView->Select(inStart, inEnd, false);
    // A selection set by code is noted like one made by the user and leads to the same delayed
    // event.
    NoteSelectionChange(start, end, NowMs());
    RequestInval();
}

void VFormObject_Write::SetSpellCheck(bool inOn)
{
    fSpellCheck = inOn;
    if (fView != nullptr)
        fView->EnableSpellCheck(inOn);
}

// A mode outside 0 to 2 leaves its direction as it is, so -1 and 2 change the vertical bar alone.
// The modes are kept without a view too, and CreateTEFrame passes them on.
void VFormObject_Write::SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical)
{
    if (inHorizontal >= 0 && inHorizontal <= 2)
        fHScrollBarMode = inHorizontal;
    if (inVertical >= 0 && inVertical <= 2)
        fVScrollBarMode = inVertical;
    if (fView != nullptr)
        fView->SetScrollBarsMode(fHScrollBarMode, fVScrollBarMode);
}

// The answer comes from the view; without one both modes read 0, whatever the members hold.
void VFormObject_Write::GetScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical) const
{
    outHorizontal = outVertical = 0;
    if (fView != nullptr)
        fView->GetScrollBarsMode(outHorizontal, outVertical);
}

// Gives the layout for the area's continuous flow or for pages, from the cache handed in. It is
// built anew when the document, its stamp or the width differs. The caller owns a reference beside
// the cache's, so the layout outlives a cache dropped meanwhile.
VDocTextLayout* VFormObject_Write::RetainLayout(LayoutCache& ioCache, bool inAreaFlow)
{
    // A printed form has no view: the variable's document, else the
    // private one.
    VRefPtr<IWriteIntf> intf = fBoundDocument;
    if (!intf)
        intf = AdoptRef(_RetainWriteIntf());
    if (!intf)
        intf = AdoptRef(RetainPrivateDocument());
    VDocText* doc = intf ? intf->GetDocument() : nullptr;
    if (doc == nullptr)
        return nullptr;
    const double width = GetViewRect(-1).width;
    // The layout is kept for the same document only while its text is the
    // one laid out: a later print of the edited document shows the edits.
    if (!ioCache.fLayout || ioCache.fDocument.Get() != doc || ioCache.fStamp != doc->GetDocStamp() ||
        ioCache.fWidth != width) {
        ioCache.fLayout.Adopt(new VDocTextLayout(doc));
        ioCache.fDocument = VRefPtr<VDocText>(doc);
        ioCache.fStamp = doc->GetDocStamp();
        ioCache.fWidth = width;
        VDocTextLayout& layout = *ioCache.fLayout;
        if (inAreaFlow) {
            layout.SetLayoutPageMode(kLayoutPageMode_Embedded);
            layout.SetPageMargins(kWriteTextMargin, kWriteTextMargin, kWriteTextMargin, kWriteTextMargin);
            // The width has a floor of 5: two margins of 2 and one point for the text. A very
            // narrow area thus still leaves a positive line width.
            layout.SetPageSize(std::max(width, 2 * kWriteTextMargin + 1), layout.GetPageHeight());
        } else {
            layout.SetLayoutPageMode(fViewSettings.layoutPageMode == 0 ? kLayoutPageMode_Draft : kLayoutPageMode_Page);
        }
    }
    ioCache.fLayout->Retain();
    return ioCache.fLayout.Get();
}

void VFormObject_Write::SetViewSettings(const VWriteDocumentStyle& inSettings)
{
    // The page mode is not among the values RetainLayout compares, so a change of it has to drop
    // the print layout here.
    if (inSettings.layoutPageMode != fViewSettings.layoutPageMode)
        fPrintLayout = LayoutCache();
    fViewSettings = inSettings;
    if (fView != nullptr)
        fView->SetPageMode(fViewSettings.layoutPageMode);
}

namespace {

// Where a body position lies in the area's flow and on its page: the
// caret's top left in each.
struct WriteCaretPlaces {
    VPoint fFlow;
    VPoint fPage;
    int32_t fPageNumber = 1;
};

// The flow is laid out as a single page, hence page 1 for it. An inPage of 0 asks for the page the
// position lies on; a page given by the caller is used as it is.
WriteCaretPlaces writeobj_CaretPlaces(VDocTextLayout& ioFlow, VDocTextLayout& ioPages, int32_t inPos, int32_t inPage)
{
    WriteCaretPlaces places;
    const VRect content = ioFlow.GetContentRect();
    const VRect flow = ioFlow.GetRangeRectOnPage(inPos, inPos, 1);
    places.fFlow = {flow.x - content.x, flow.y - content.y};
    places.fPageNumber = inPage > 0 ? inPage : ioPages.GetPageIndexAt(inPos);
    const VRect page = ioPages.GetRangeRectOnPage(inPos, inPos, places.fPageNumber);
    places.fPage = {page.x, page.y};
    return places;
}

}   // namespace

// Goes from the screen to the printed page by way of a text position, because lines break
// differently in the two layouts. The offset from the caret is kept: a point 3 right and 5 below
// the caret in the flow ends up 3 right and 5 below it on the page.
bool VFormObject_Write::FormToPagePoint(const VPoint& inForm, int32_t& outPage, VPoint& outPoint)
{
    if (fView == nullptr)
        return false;
    VRefPtr<VDocTextLayout> flow = AdoptRef(RetainAreaLayout());
    VRefPtr<VDocTextLayout> pages = AdoptRef(RetainPrintLayout());
    if (!flow || !pages)
        return false;
    const VRect rect = GetViewRect(-1);
    const VPoint inFlow{inForm.x - rect.x, inForm.y - rect.y + fView->GetScrollPosition().y};
    int32_t pos = flow->GetFlowPositionAt(inFlow);
    // A point off the text is measured from the document's last position.
    if (pos < 0)
        pos = std::max(flow->GetDocument()->GetLength() - 1, 0);
    const WriteCaretPlaces places = writeobj_CaretPlaces(*flow, *pages, pos, 0);
    outPage = places.fPageNumber;
    outPoint = {places.fPage.x + inFlow.x - places.fFlow.x, places.fPage.y + inFlow.y - places.fFlow.y};
    return true;
}

// The way back of FormToPagePoint, over the same caret offsets. A page number out of range is
// brought to the nearest page; a page point without a text position gives false.
bool VFormObject_Write::PageToFormPoint(int32_t inPage, const VPoint& inPoint, VPoint& outForm)
{
    if (fView == nullptr)
        return false;
    VRefPtr<VDocTextLayout> flow = AdoptRef(RetainAreaLayout());
    VRefPtr<VDocTextLayout> pages = AdoptRef(RetainPrintLayout());
    if (!flow || !pages)
        return false;
    const int32_t page = std::clamp(inPage, 1, pages->GetPageCount());
    const int32_t pos = pages->GetPositionAtPagePoint(page, inPoint);
    if (pos < 0)
        return false;
    // The page is passed on, so the caret is measured on the page the point was given for, without
    // looking it up again.
    const WriteCaretPlaces places = writeobj_CaretPlaces(*flow, *pages, pos, page);
    const VRect rect = GetViewRect(-1);
    outForm = {rect.x + places.fFlow.x + inPoint.x - places.fPage.x,
               rect.y - fView->GetScrollPosition().y + places.fFlow.y + inPoint.y - places.fPage.y};
    return true;
}

// False also when there is no document to lay out.
bool VFormObject_Write::PrintDocument(VPrintJob& ioJob)
{
    VRefPtr<VDocTextLayout> layout = AdoptRef(RetainPrintLayout());
    return layout && layout->Print(ioJob);
}

// The scroll range in DoScrollWheel rests on this height; without a layout it is 0.
double VFormObject_Write::GetTextHeightForPrinting()
{
    VRefPtr<VDocTextLayout> layout = AdoptRef(RetainAreaLayout());
    return layout ? layout->GetPagedHeight() : 0;
}

// Draws from the document's layout, not from the view, which gives just the selection and the
// scroll position. Printing ignores both, and leaves out the frame.
void VFormObject_Write::Draw(VGraphicContext& ioContext, const VRect& inRect, bool inPrinting)
{
    ioContext.SaveContext();
    ioContext.ClipRect(inRect);
    ioContext.SetFillColor(VColor(255, 255, 255));
    ioContext.FillRect(inRect);
    // The screen shows the view's document (none without the component);
    // printing the variable's. While the view edits a header or footer, the
    // screen shows the page that shows it with the selection there.
    VRect frameSelection;
    // The page layout is asked for just on screen while a header or footer is edited; in the other
    // cases it stays null and the flow is drawn.
    VRefPtr<VDocTextLayout> pages =
        !inPrinting && fView != nullptr && !IsEditingBody() ? AdoptRef(RetainPrintLayout()) : VRefPtr<VDocTextLayout>();
    const int32_t framePage = pages ? _FramePage(*pages, frameSelection) : 0;
    if (framePage > 0) {
        // A footer low on the page is brought up into the area.
        const double below = frameSelection.GetBottom() + kWriteTextMargin - inRect.height;
        const VPoint origin{inRect.x, inRect.y - std::max(below, 0.0)};
        pages->DrawPage(ioContext, framePage, origin);
        // A caret is one point wide.
        ioContext.SetFillColor(frameSelection.width > 0 ? VColor(51, 153, 255, 96) : VColor(0, 0, 0));
        ioContext.FillRect(VRect{origin.x + frameSelection.x, origin.y + frameSelection.y,
                                 std::max(frameSelection.width, 1.0), frameSelection.height});
    } else if (inPrinting || fView != nullptr) {
        VRefPtr<VDocTextLayout> layout = AdoptRef(RetainAreaLayout());
        if (layout) {
            const double scrolled = inPrinting || fView == nullptr ? 0 : fView->GetScrollPosition().y;
            layout->DrawFlow(ioContext, VPoint{inRect.x, inRect.y - scrolled});
            // The selection comes after the text because it is a translucent layer over it.
            if (!inPrinting && IsFocused())
                _DrawFlowSelection(ioContext, *layout, VPoint{inRect.x, inRect.y - scrolled});
        }
    }
    (void)ioContext.RestoreContext();   // the clip pushed above
    // The frame is drawn after the clip is lifted, so the half of the line that may fall outside
    // the rectangle is not cut.
    if (!inPrinting) {
        ioContext.SetLineColor(VColor(128, 128, 128));
        ioContext.FrameRect(inRect);
    }
}

void VFormObject_Write::_DrawFlowSelection(VGraphicContext& ioContext, VDocTextLayout& ioFlow, const VPoint& inTopLeft)
{
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    if (end < 0)
        end = int32_t(fView->GetTextLength());
    // The swap must follow the replacement of a negative end; done first, it would make -1 the
    // start.
    if (start > end)
        std::swap(start, end);
    // The range's rectangles are the content's: the flow is drawn with the
    // content's top left at inTopLeft.
    const VRect content = ioFlow.GetContentRect();
    const std::vector<VRect> rects = ioFlow.GetRangeLineRectsOnPage(start, end, 1);
    // The selection a translucent blue over the text; a caret one point
    // wide, in black.
    ioContext.SetFillColor(start < end ? VColor(51, 153, 255, 96) : VColor(0, 0, 0));
    for (const VRect& rect : rects)
        ioContext.FillRect(VRect{inTopLeft.x + rect.x - content.x, inTopLeft.y + rect.y - content.y,
                                 std::max(rect.width, 1.0), rect.height});
}

// Finds the page that shows the edited header or footer and where its selection lies there. It
// returns 0 while the body is edited or when the layout belongs to another document, and Draw then
// shows the flow.
int32_t VFormObject_Write::_FramePage(VDocTextLayout& ioPages, VRect& outSelection)
{
    VDocText* doc = fBoundDocument ? fBoundDocument->GetDocument() : nullptr;
    if (fView == nullptr || doc == nullptr || &EditedFlow(*doc) == doc || ioPages.GetDocument() != doc)
        return 0;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    if (end < 0)
        end = int32_t(fView->GetTextLength());
    // The cast holds because of the test above: a flow that is not the document itself came from
    // its page containers.
    const auto& flow = static_cast<const VDocContainer&>(EditedFlow(*doc));
    const VDocTextLayout::sPageFlowPosition place = ioPages.GetPageFlowPosition(&flow, std::min(start, end), end);
    outSelection = place.fRect;
    return place.fPage;
}

bool VFormObject_Write::GetEnterable() const
{
    const writeobj* record = Record();
    return record == nullptr || record->entryAttributes == nullptr || *record->entryAttributes == nullptr ||
           (*record->entryAttributes)->enterable != 0;
}

bool VFormObject_Write::IAH_InvokeAction(const VString& inAction)
{
    const bool handled = fActionController.IAH_InvokeAction(inAction);
    // Until the text or the selection moves, the states stand.
    if (handled)
        fActionController.DeferUpdateActionsStatus();
    return handled;
}

// Only the focused area reports its states, so that two areas on a form do not overwrite each
// other's; without an entry there is no focus to ask for.
void VFormObject_Write::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    if (IsFocused() || GetZ() == nullptr)
        fActionController.IAH_GetActionsStatus(ioStates);
}

// An action not handled here goes on to the entry, if it is a handler; otherwise the chain ends
// with null.
I8ZActionHandler* VFormObject_Write::IAH_GetNextActionHandler() { return dynamic_cast<I8ZActionHandler*>(GetZ()); }

namespace {

// The document as it was before a change, for the undo step of the change.
struct WriteUndoSnapshot {
    VRefPtr<IWriteIntf> fDocument;   // the document it belongs to
    VRefPtr<VDocText> fCopy;
};

}   // namespace

// Copies the whole document as it stands, so it must be called before a change. Without a document
// the state is null, which RestoreUndoState ignores.
std::shared_ptr<const void> VFormObject_Write::CaptureUndoState()
{
    VDocText* doc = fBoundDocument ? fBoundDocument->GetDocument() : nullptr;
    if (doc == nullptr)
        return nullptr;
    auto snapshot = std::make_shared<WriteUndoSnapshot>();
    // The held reference also keeps the document alive, so the comparison in RestoreUndoState
    // cannot match a new document at the same address.
    snapshot->fDocument = fBoundDocument;
    snapshot->fCopy.Adopt(doc->Clone());
    return snapshot;
}

// The state must be one from CaptureUndoState, since the pointer is cast back without a check of
// its type.
void VFormObject_Write::RestoreUndoState(const std::shared_ptr<const void>& inState)
{
    const auto* snapshot = static_cast<const WriteUndoSnapshot*>(inState.get());
    // A step of another document (the variable took a new one) is left.
    if (snapshot == nullptr || !fBoundDocument || snapshot->fDocument.Get() != fBoundDocument.Get() ||
        fBoundDocument->GetDocument() == nullptr)
        return;
    // The step keeps its copy intact: a later redo and undo use it again.
    VRefPtr<VDocText> copy = AdoptRef(snapshot->fCopy->Clone());
    fLoading = true;
    // The contents are swapped inside the same document object, so the binding and other areas'
    // references to it stay valid. The replaced contents go away with the copy.
    fBoundDocument->GetDocument()->SwapContents(*copy);
    fBoundDocument->AnnounceChange();
    fLoading = false;
    LoadViewFromDocument();
}

// The way for changes that are not typed, such as styles. It wraps the change with an undo state,
// the announcement, the reload of the view and the queued data change. The answer is whether the
// document's stamp moved.
bool VFormObject_Write::ChangeDocument(const std::function<void(VDocText&)>& inChange)
{
    VDocText* doc = fBoundDocument ? fBoundDocument->GetDocument() : nullptr;
    if (fView == nullptr || doc == nullptr)
        return false;
    std::shared_ptr<const void> before = CaptureUndoState();
    const uint32_t stamp = doc->GetDocStamp();
    // The flag covers the change and its announcement, so this area's watcher does not reload the
    // view in between; watchers of other areas still act.
    fLoading = true;
    inChange(*doc);
    const bool changed = doc->GetDocStamp() != stamp;
    if (changed)
        fBoundDocument->AnnounceChange();
    fLoading = false;
    // A change without effect leaves no undo step: the captured copy is simply dropped.
    if (!changed)
        return false;
    fView->TakeOwnerUndoStep(std::move(before));
    LoadViewFromDocument();
    // The document holds this change of the view already.
    fSeenViewStamp = fView->GetChangeStamp();
    // The variable's value changed: onDataChange follows as after typing.
    if (fPendingChangeTime == 0)
        fPendingChangeTime = NowMs();
    // The after-edit event is not queued here; callers that want it call CallAfterEdit themselves.
    fPendingDataChange = true;
    RequestInval();
    return true;
}

// Keeps what the colour is for in fColorChooser and shows the panel. The colour comes later
// through ApplyChosenColor, which reads these values.
void VFormObject_Write::OpenColorChooser(bool inForeground, bool inWholeObject, const int32_t* inSides,
                                         int32_t inNodeType, int32_t inTarget)
{
    fColorChooser.fWholeObject = inWholeObject;
    fColorChooser.fForeground = inForeground;
    // The flag tells no sides given from four sides of 0, which look alike in the array.
    fColorChooser.fHasSides = inSides != nullptr;
    for (int32_t i = 0; i < 4; ++i)
        fColorChooser.fSides[i] = inSides != nullptr ? inSides[i] : 0;
    fColorChooser.fNodeType = inNodeType;
    fColorChooser.fTarget = inTarget;
    fColorChooser.fPageKind = fActionController.GetHeaderAndFooterKind();
    // The panel opens on the colour of the selection's first character.
    VColor color(0, 0, 0);
    if (VDocText* doc = fBoundDocument ? fBoundDocument->GetDocument() : nullptr; doc != nullptr && fView != nullptr) {
        int32_t start = 0, end = 0;
        fView->GetSelection(start, end);
        // A negative end, the end of the text, becomes the start here, so the range is never
        // reversed.
        VRefPtr<VTreeTextStyle> styles = AdoptRef(EditedFlow(*doc).RetainStyles(start, std::max(start, end)));
        // Without a uniform colour the panel opens on opaque black for the characters, or white
        // for their background.
        const uint32_t argb =
            inForeground ? (styles->fUniform.Has(VTextStyle::kColor) ? styles->fUniform.fColor : 0xFF000000u)
                         : (styles->fUniform.Has(VTextStyle::kBackColor) ? styles->fUniform.fBackColor : 0xFFFFFFFFu);
        color = VColor(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
    }
    VColorPanel::Get()->Show(color);
}

// Applies the colour to what OpenColorChooser noted: a node of type 0 to 3, a decoration, or the
// selected characters, tried in that order. False means nothing was changed.
bool VFormObject_Write::ApplyChosenColor(const VColor& inColor)
{
    // Packed with full alpha: red 255, green 128 and blue 0 give 0xFFFF8000.
    const uint32_t rgb =
        0xFF000000u | (uint32_t(inColor.GetRed()) << 16) | (uint32_t(inColor.GetGreen()) << 8) | inColor.GetBlue();
    // A node's border sides or background, through its actions.
    if (fView != nullptr && !fColorChooser.fWholeObject && fColorChooser.fNodeType >= 0 &&
        fColorChooser.fNodeType <= 3) {
        // A header or footer of the kind of page the chooser was opened for.
        const bool flowOfKind = fColorChooser.fPageKind != 0;
        if (flowOfKind)
            fActionController.SetHeaderAndFooterOpen(true, fColorChooser.fPageKind);
        const bool changed = fActionController.ApplyNodeColor(
            rgb, fColorChooser.fForeground, fColorChooser.fHasSides ? fColorChooser.fSides : nullptr,
            fColorChooser.fNodeType, fColorChooser.fTarget, VFormObjectWrite_ContextMenu::gBordersInsideOutside);
        // The setting made for this one call is closed again, whether or not the colour was
        // applied.
        if (flowOfKind)
            fActionController.SetHeaderAndFooterOpen(false);
        if (changed) {
            SetEditedTextDirty(true);
            CallAfterEdit();
        }
        return changed;
    }
    // A decoration of the characters, by its code.
    if (fView != nullptr && !fColorChooser.fWholeObject && fColorChooser.fNodeType == 8 && fColorChooser.fHasSides) {
        const bool changed = fActionController.ApplyDecorationColor(rgb, fColorChooser.fSides[0]);
        if (changed) {
            SetEditedTextDirty(true);
            CallAfterEdit();
        }
        return changed;
    }
    // Otherwise only the characters' colours have a place in the document.
    if (fView == nullptr || fColorChooser.fWholeObject || fColorChooser.fNodeType != 8 || fColorChooser.fHasSides ||
        fColorChooser.fTarget != 0 || IsDimmed() || !GetEnterable())
        return false;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    // A caret has no characters to colour. A negative end also stops here.
    if (start >= end)
        return false;
    VTextStyle style;
    const uint32_t argb = rgb;
    style.fSet = fColorChooser.fForeground ? VTextStyle::kColor : VTextStyle::kBackColor;
    (fColorChooser.fForeground ? style.fColor : style.fBackColor) = argb;
    // The group makes the change a single step to undo.
    fView->BeginGroupUndo();
    const bool changed = ChangeDocument([&](VDocText& ioDoc) { EditedFlow(ioDoc).ApplyStyle(start, end, style); });
    fView->EndGroupUndo();
    if (changed) {
        SetEditedTextDirty(true);
        CallAfterEdit();
    }
    return changed;
}

// Calls the event at once, and clears the flag first so that DoIdle or a flush does not send it a
// second time for the same edit.
void VFormObject_Write::CallAfterEdit()
{
    fPendingAfterEdit = false;
    ++fAfterEditCalls;
    (void)CallCycle(kEvent_AfterEdit);
}

// Answers true for a name it knows even if there was nothing to do, and false for any other name
// or without a view.
bool VFormObject_Write::DoEditAction(const VString& inName)
{
    if (fView == nullptr)
        return false;
    auto is = [&inName](const char* inWord) { return inName.EqualToString(VString(inWord), false); };
    const uint32_t stamp = fView->GetChangeStamp();
    bool done = false;
    if (is("undo"))
        done = fView->DoUndo();
    else if (is("redo"))
        done = fView->DoRedo();
    else if (is("cut"))
        done = fView->DoCut();
    else if (is("copy"))
        done = fView->DoCopy();
    else if (is("paste"))
        done = fView->DoPaste();
    else if (is("clear"))
        done = fView->DoFocusEditAction(EFocusEditAction::kClear);
    else if (is("selectAll"))
        done = fView->SelectAll(true);
    else
        return false;
    (void)done;
    // Copying or selecting leaves the stamp alone and queues nothing. An edit is stored and
    // batched as a typed one is.
    if (fView->GetChangeStamp() != stamp) {
        StoreViewIntoDocument();
        // Noting the stamp here keeps DoIdle from handling the same edit again.
        fSeenViewStamp = fView->GetChangeStamp();
        if (fPendingChangeTime == 0)
            fPendingChangeTime = NowMs();
        fPendingAfterEdit = fPendingDataChange = true;
    }
    RequestInval();
    return true;
}

// The caller owns the description, which is null if the base gives none.
VJSONObject* VFormObject_Write::RetainJSONDescription() const
{
    // The base object's description: the control's is that of active
    // objects, which an area is not.
    VJSONObject* description = RetainBaseJSONDescription();
    if (description == nullptr)
        return nullptr;
    static const char* const kModes[] = {"draft", "page", "embedded"};
    // A property that cannot be set leaves the description without it.
    (void)description->SetProperty(VString("dpi"), VJSONValue(double(fViewSettings.dpi)));
    (void)description->SetProperty(VString("zoom"), VJSONValue(double(fViewSettings.zoom)));
    // The test keeps the index inside the three names; with a higher mode the property is left
    // out.
    if (fViewSettings.layoutPageMode <= 2)
        (void)description->SetProperty(VString("layoutMode"),
                                       VJSONValue(VString(kModes[fViewSettings.layoutPageMode])));
    return description;
}

bool VFormObject_Write::DoFormScrollWheel(const VWheelEvent& inWheel, const VPoint& inFormPoint)
{
    (void)inFormPoint;
    // The pointer's place does not matter: the form has already chosen this area for the wheel.
    return DoScrollWheel(inWheel);
}

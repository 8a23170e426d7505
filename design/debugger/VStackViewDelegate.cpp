// The call chain view: rows of the frames and their parameters, the values
// through watch items over each frame's parameters, edits only in the
// current frame, and the double click and drag of rows.
#include "design/debugger/detail/VStackViewDelegate.h"

#include <memory>
#include <new>

#include "design/debugger/detail/AStack.h"
#include "design/debugger/VDebugWindowDelegate.h"
#include "design/debugger/VDebugger.h"
#include "design/debugger/detail/VWatchViewDelegate.h"
#include "design/debugger/watch/detail/AWatchValues.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VWindow.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

constexpr int32_t kStackRowFlags = 0x28;

// A row's reference packs two numbers: the frame index in the upper bits and, in the low 16 bits,
// 0 for the frame's own row or k for the parameter named $(k - 1). For frame 3 the frame row is 3
// * 65536 = 196608 and its parameter $1 (k = 2) is 196610, which splits back into 3 and 2. The
// reference -1 of an empty selection splits into frame -1 and parameter 65535, outside the range 1
// to 255 that the parameter code accepts.
int32_t FrameIndexOf(int64_t inReference) { return int32_t(inReference >> 16); }
int32_t ParameterOf(int64_t inReference) { return int32_t(inReference & 0xFFFF); }

// A null context, or one without a debug context, gives null. OpenRow relies on this: once it has
// a window, fContext is known not to be null.
VDebugWindowDelegate* WindowOf(VDBLanguageContext_interpreted* inContext)
{
    auto* debug = inContext != nullptr ? static_cast<VDebugContext*>(inContext->GetDebugContext()) : nullptr;
    return debug != nullptr ? debug->ShownWindow() : nullptr;
}

}   // namespace

bool VStackViewDelegate::TreeCallBack(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData)
{
    auto* self = static_cast<VStackViewDelegate*>(inTree->GetOwner());
    if (self == nullptr)
        return false;
    if (self->fTree == nullptr)
        self->fTree = inTree;
    return self->Answer(inMessage, ioData);
}

// The stamp holds the frame IDs in index order. Comparing IDs rather than the depth also notices a
// return followed by another call, where the count is the same but a frame differs. A null context
// gives an empty stamp, and a frame that cannot be described ends it early.
std::vector<uint32_t> VStackViewDelegate::ChainStamp() const
{
    std::vector<uint32_t> stamp;
    if (fContext == nullptr)
        return stamp;
    const AStack stack(*fContext);
    for (size_t i = 0; i < stack.GetCount(); ++i) {
        AStackFrame frame;
        if (!stack.GetStackDesc(int32_t(i), &frame))
            break;
        stamp.push_back(frame.fFrameID);
    }
    return stamp;
}

bool VStackViewDelegate::UpdateContents(VFormObject_listView* inView)
{
    if (inView != nullptr)
        fView = inView;
    std::vector<uint32_t> stamp = ChainStamp();
    // fLoaded tells a list already built for an empty chain from one not built yet, since both
    // have an empty stamp.
    if (fLoaded && stamp == fStamp)
        return false;
    // Stored before the rebuild, because GetText and SetText compare the current chain with fStamp
    // and would turn down the new rows while it still held the old IDs.
    fStamp = std::move(stamp);
    fLoaded = true;
    Reload();
    return true;
}

void VStackViewDelegate::DoPageOpened(VFormObject_listView* inView)
{
    if (inView == nullptr || inView->GetTreeView() == nullptr)
        return;
    fView = inView;
    // The chain may well be unchanged while the control is a new, empty one; clearing fLoaded
    // forces the reload that an equal stamp would skip.
    fLoaded = false;
    (void)UpdateContents(inView);
}

void VStackViewDelegate::DoPageClosed(VFormObject_listView* inView)
{
    if (inView == nullptr || fView != inView)
        return;
    // The view is dropped before the forced update, so that Reload no longer fills the control of
    // the page that closes. A view other than the current one is ignored above.
    fView = nullptr;
    fLoaded = false;
    (void)UpdateContents(nullptr);
}

void VStackViewDelegate::Reload()
{
    ATreeView_Mac* tree = GetTree();
    if (tree == nullptr || fContext == nullptr)
        return;
    TVSetRedraw(tree, false);
    // Asks for the first top-level row afresh each time, because the row just deleted can no
    // longer serve as the starting point for the next one.
    for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, -1, 1))
        TVDeleteItem(tree, row);
    const AStack stack(*fContext);
    int32_t after = -1;
    // The highest index is the newest frame and goes in first, with the following ones placed
    // after it: three frames show as 2, 1, 0 from top to bottom. A row that fails to insert is
    // skipped and leaves the insertion point where it was.
    for (int32_t index = int32_t(stack.GetCount()) - 1; index >= 0; --index) {
        AStackFrame frame;
        if (!stack.GetStackDesc(index, &frame))
            break;
        VString label = frame.fMethodName;
        TVItemInfo info;
        if (frame.fCode != nullptr) {
            frame.fCode->GetLabelString(label, true);
            info.icon = info.expandedIcon = frame.fCode->aGetIconID();
        }
        info.label = &label;
        info.flags = kStackRowFlags;
        info.refCon = int64_t(index) * 65536;
        const int32_t row = TVInsertItem(tree, -1, after, &info);
        if (row == -1)
            continue;
        after = row;
        if (frame.fLink == nullptr)
            continue;
        // A frame shows $0 up to $count, one row more than its parameter count: a count of 2 gives
        // k = 1, 2, 3 named $0, $1, $2. Without a block the count is 0 and $0 stands alone; a
        // negative count gives no rows. The cap of 255 matches the range that NewParameterWatch
        // and IsEditable accept.
        const int16_t count = frame.fLink->fBlock != nullptr ? int16_t(frame.fLink->fBlock->fParameterCount) : 0;
        int32_t child = -1;
        for (int32_t k = 1; count >= 0 && k <= count + 1 && k <= 255; ++k) {
            VString name("$");
            name.AppendString(VString(std::to_string(k - 1).c_str()));
            TVItemInfo param;
            param.label = &name;
            param.refCon = int64_t(index) * 65536 + k;
            const int32_t made = TVInsertItem(tree, row, child, &param);
            if (made != -1)
                child = made;
        }
    }
    TVSetRedraw(tree, true);
}

// Makes a new item for one request, which the caller owns. Frame rows (k = 0), the empty selection
// and frames without a link give null, so callers need no check of their own for the kind of row.
AWatch* VStackViewDelegate::NewParameterWatch(int64_t inReference) const
{
    const int32_t k = ParameterOf(inReference);
    if (fContext == nullptr || k < 1 || k > 255)
        return nullptr;
    const AStack stack(*fContext);
    AStackFrame frame;
    if (!stack.GetStackDesc(FrameIndexOf(inReference), &frame) || frame.fLink == nullptr)
        return nullptr;
    VDataSource* source =
        new (std::nothrow) VDataSource_contextParameter(frame.fLink->fContext, frame.fFrameID, k - 1, kDSOpt_Convert);
    if (source == nullptr)
        return nullptr;
    auto* item = new (std::nothrow) AWatchDataSource(source, false);
    // Gives up the reference held here whether or not the item could be allocated, so the failure
    // path needs no branch of its own.
    source->Release();
    return item;
}

void VStackViewDelegate::GetText(int64_t inReference, VString& outText) const
{
    outText.Clear();
    // Rows of a chain that changed since the reload show nothing.
    if (ChainStamp() != fStamp)
        return;
    std::unique_ptr<AWatch> item(NewParameterWatch(inReference));
    if (item == nullptr)
        return;
    // The result of the second lookup is not tested: NewParameterWatch has just found the same
    // frame with a link that is not null.
    const AStack stack(*fContext);
    AStackFrame frame;
    (void)stack.GetStackDesc(FrameIndexOf(inReference), &frame);
    AWatchContext context(frame.fLink);
    item->GetValueString(outText, context, 0);
}

bool VStackViewDelegate::SetText(int64_t inReference, const VString& inText)
{
    // The index in a reference means something only for the chain it was built from. After a
    // change it could name another frame, and the text would be written to the wrong parameter.
    if (ChainStamp() != fStamp)
        return false;
    std::unique_ptr<AWatch> item(NewParameterWatch(inReference));
    if (item == nullptr)
        return false;
    const AStack stack(*fContext);
    AStackFrame frame;
    (void)stack.GetStackDesc(FrameIndexOf(inReference), &frame);
    AWatchContext context(frame.fLink);
    return item->SetValueString(inText, context);
}

bool VStackViewDelegate::Answer(TVMessage inMessage, TVMessageData* ioData)
{
    if (ioData == nullptr)
        return false;
    const int64_t reference = ioData->info.refCon;
    switch (inMessage) {
        case kTVMsg_EditLabel:
            return true;
        case kTVMsg_EditValue:
            // For the two edit messages true refuses, hence the negation; for the text request
            // below, true means that the text was supplied.
            return !IsEditable(reference);
        case kTVMsg_GetText:
            if (ioData->info.value != nullptr)
                GetText(reference, *ioData->info.value);
            return true;
        case kTVMsg_SetText:
            // A text given for a row that takes no edit is refused too (the
            // control keeps the row as it was).
            if (ioData->info.value == nullptr || !IsEditable(reference))
                return true;
            (void)SetText(reference, *ioData->info.value);
            return false;
        default:
            return false;
    }
}

bool VStackViewDelegate::DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData)
{
    fView = inView;
    return Answer(inMessage, ioData);
}

bool VStackViewDelegate::IsEditable(int64_t inReference) const
{
    // Only the parameters of the newest frame take edits.
    const int32_t k = ParameterOf(inReference);
    // With three frames in the stamp, only index 2 qualifies, so 2 * 65536 + 1 takes an edit while
    // 65536 + 1 and the frame row 2 * 65536 do not.
    return k >= 1 && k <= 255 && FrameIndexOf(inReference) == int32_t(fStamp.size()) - 1;
}

int64_t VStackViewDelegate::SelectedReference() const
{
    ATreeView_Mac* tree = GetTree();
    const int32_t row = TVGetNextItem(tree, -1, 0);
    TVItemInfo info;
    if (row == -1 || !TVGetItemInfo(tree, row, &info))
        return -1;
    return info.refCon;
}

void VStackViewDelegate::OpenRow(int64_t inReference)
{
    VDebugWindowDelegate* window = WindowOf(fContext);
    if (window == nullptr || inReference < 0)
        return;
    const int32_t k = ParameterOf(inReference);
    // A frame row moves the debugger window to that frame; a parameter row goes on to become a new
    // watch in the window.
    if (k == 0) {
        const AStack stack(*fContext);
        AStackFrame frame;
        if (stack.GetStackDesc(FrameIndexOf(inReference), &frame) && frame.fLink != nullptr)
            window->DoCommand(VDebugWindowDelegate::kCmdShowFrame, 0, frame.fLink);
        return;
    }
    if (AWatch* item = NewParameterWatch(inReference))
        window->DoCommand(VDebugWindowDelegate::kCmdAddWatch, 0, item);
}

void VStackViewDelegate::DoDoubleClic(VFormObject_listView* inView, double, double)
{
    if (inView != nullptr)
        fView = inView;
    OpenRow(SelectedReference());
}

bool VStackViewDelegate::CopyParameterRow(int64_t inReference, VScrap& outScrap) const
{
    std::unique_ptr<AWatch> item(NewParameterWatch(inReference));
    if (item == nullptr)
        return false;
    const AStack stack(*fContext);
    AStackFrame frame;
    (void)stack.GetStackDesc(FrameIndexOf(inReference), &frame);
    // The row goes through a list of its own, which writes the watch
    // lists' scrap form.
    VFrame host(VRect{0, 0, 200, 200});
    // The locals are destroyed in reverse order, so the temporary control goes before the delegate
    // it calls back and before the frame that hosts it. Keep the declarations in this order.
    VWatchViewDelegate list(kWatchView_Writable, true);
    list.SetCctLink(frame.fLink);
    std::unique_ptr<ATreeView_Mac> tree(ATreeView_Mac::Create(&host, nullptr, VRect{0, 0, 200, 200}, 0.5,
                                                              kTVStyle_TwoColumns | kTVStyle_Selectable,
                                                              &VWatchViewDelegate::TreeCallBack, &list, nullptr));
    if (tree == nullptr)
        return false;
    list.SetTree(tree.get());
    AWatchContext context(&list, nullptr);
    const int32_t row = context.AddWatch(-1, -1, *item);
    // CopySelection takes selected rows and fails without one, so the single row has to be
    // selected first.
    if (row == -1 || !tree->SelectItem(row, false, false))
        return false;
    return list.CopySelection(outScrap);
}

void VStackViewDelegate::DoDragCurrentListItem(VFormObject_listView* inView, const VWindow& inWindow,
                                               const VMouseEvent& inEvent)
{
    fView = inView;
    VDragAndDrop& drag = VDragAndDrop::Get();
    VView* source = inWindow.GetContentView();
    if (source == nullptr || drag.IsDragging())
        return;
    VScrap scrap;
    // Frame rows and an empty selection yield no parameter item, so the copy fails and no drag
    // starts.
    if (!CopyParameterRow(SelectedReference(), scrap))
        return;
    (void)drag.Start(source, scrap, inWindow.LocalToGlobal(inEvent.GetPosition()));
}

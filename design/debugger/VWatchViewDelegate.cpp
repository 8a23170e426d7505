// The watch list's delegate: the outline control's messages answered by the
// rows' items, edits written back, rows refreshed, copied, pasted, dragged
// and dropped as the stream form of watch lists, and the expression list
// kept between sessions.
#include "design/debugger/detail/VWatchViewDelegate.h"

#include <new>

#include "design/debugger/ABreakManager.h"
#include "design/debugger/VDebugger.h"
#include "design/debugger/watch/detail/AWatchValues.h"
#include "database/V8ZDatabase.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "language/formulas/FormulaTokenize.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VStream.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/ipc/VTimingCounters.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/gui/VPasteboard.h"
#include "platform/mac/MacHandles.h"

using namespace ovak;

// The application's reverse-domain prefix and the kind of watch rows.
const char* const sWatchScrapKind = "com.8z.private.watches";

namespace {

// Text requests of the control: the value column, quoted texts.
constexpr uint32_t kRequestValue = kWatchText_Quoted;

}   // namespace

VWatchViewDelegate::VWatchViewDelegate(uint32_t inOptions, bool inDebugger) : fOptions(inOptions), fDebugger(inDebugger)
{}

VWatchViewDelegate::~VWatchViewDelegate() = default;

// A null link clears fLink but keeps the last known fLanguage, which SetItemLabelText still needs
// to build an item from a typed expression.
void VWatchViewDelegate::SetCctLink(cctLink* inLink)
{
    fLink = inLink;
    if (inLink != nullptr && inLink->fContext != nullptr)
        fLanguage = inLink->fContext;
}

bool VWatchViewDelegate::TreeCallBack(ATreeView_Mac* inTree, TVMessage inMessage, TVMessageData* ioData)
{
    auto* self = static_cast<VWatchViewDelegate*>(inTree->GetOwner());
    if (self == nullptr)
        return false;
    // The first message adopts the calling control when no tree has been set; one set earlier is
    // kept.
    if (self->fTree == nullptr)
        self->fTree = inTree;
    return self->Answer(inMessage, ioData);
}

bool VWatchViewDelegate::DoTVCallBack(VFormObject_listView* inView, TVMessage inMessage, TVMessageData* ioData)
{
    // A control being destroyed tells of its rows going: its view is no
    // longer the list's.
    if (inView != nullptr && inView->GetTreeView() != nullptr)
        fView = inView;
    return Answer(inMessage, ioData);
}

bool VWatchViewDelegate::Answer(TVMessage inMessage, TVMessageData* ioData)
{
    if (ioData == nullptr)
        return false;
    // A row's item, held for the whole message even when the row goes.
    AWatchRef holder;
    // The lookup is made before the message is examined, so that the holder keeps the item alive
    // while Deleted removes it from fRows below.
    GetWatchFromRefCon(ioData->info.refCon, holder, &fRows);
    // The expansion record goes before the test for a living process, so that it is dropped even
    // when the item can no longer be told of the collapse.
    if (inMessage == kTVMsg_Collapsed)
        fExpanded.erase(ioData->item);
    // Handled ahead of the process test as well: rows must give up their items after the watched
    // process has ended too. Clearing refCon leaves no reference to the removed entry in the
    // message.
    if (inMessage == kTVMsg_Deleted) {
        fExpanded.erase(ioData->item);
        fRows.Remove(ioData->info.refCon);
        ioData->info.refCon = 0;
        return false;
    }
    // Without an item or a living process, the two edit messages answer true, which refuses the
    // edit; the others answer false and touch no value.
    if (!holder || !IsWatchedProcessAlive())
        return inMessage == kTVMsg_EditLabel || inMessage == kTVMsg_EditValue;
    // Declared before the context and therefore destroyed after it, so the switch to the watched
    // process covers the context and the item calls below.
    VTaskSwitcher switcher(fTaskID);
    AWatchContext context(this, fView);
    switch (inMessage) {
        case kTVMsg_Collapsed:
            holder->Collapsed(context, ioData->item);
            return false;
        case kTVMsg_Expanding:
            holder->Expanded(context, ioData->item);
            return false;
        case kTVMsg_EditLabel:
            // True refuses the edit.
            return !(IsWritable() && holder->IsOKToEditLabel());
        case kTVMsg_EditValue:
            return !holder->IsOKToEditValue(context);
        case kTVMsg_GetText:
            GetItemText(ioData->item, ioData->info);
            return true;
        case kTVMsg_SetText: {
            // A value pointer marks an edit of the value column; otherwise the label is taken.
            // With neither, nothing is changed, and the message still counts as handled.
            const bool isValue = ioData->info.value != nullptr;
            const VString* text = isValue ? ioData->info.value : ioData->info.label;
            if (text != nullptr)
                (void)SetItemLabelText(ioData->item, *text, isValue);
            return true;
        }
        default:
            return false;
    }
}

bool VWatchViewDelegate::IsWatchedProcessAlive() const
{
    // Once the watched process ended its values are gone with it: the rows
    // only go.
    return fTaskID == 0 || bool(AdoptRef(Get8ZTask(fTaskID)));
}

void VWatchViewDelegate::GetItemText(int32_t inRow, TVItemInfo& ioInfo)
{
    AWatchRef holder;
    GetWatchFromRefCon(ioInfo.refCon, holder, &fRows);
    if (!holder)
        return;
    AWatchContext context(this, fView);
    ItemText(*holder.Get(), context, ioInfo);
    (void)inRow;
}

// Text meant for editing leaves out the decorations: the label comes without types and the value
// without quoting. The hexadecimal option stays in both cases, so with it on, a value is requested
// with quoted and hexadecimal for display, and with hexadecimal alone for editing.
void VWatchViewDelegate::ItemText(AWatch& inWatch, AWatchContext& ioContext, TVItemInfo& ioInfo) const
{
    const uint32_t types = (fOptions & kWatchView_Types) != 0 ? uint32_t(kWatchText_Types) : 0u;
    const uint32_t hexa = (fOptions & kWatchView_Hexadecimal) != 0 ? uint32_t(kWatchText_Hexadecimal) : 0u;
    if (ioInfo.label != nullptr)
        inWatch.GetLabelString(*ioInfo.label, ioContext, (ioInfo.flags & kTVFlag_ForEdit) != 0 ? 0 : types);
    if (ioInfo.value != nullptr)
        inWatch.GetValueString(*ioInfo.value, ioContext,
                               ((ioInfo.flags & kTVFlag_ForEdit) != 0 ? 0 : kRequestValue) | hexa);
    if ((fOptions & kWatchView_Icons) != 0)
        ioInfo.icon = ioInfo.expandedIcon = inWatch.GetIconID();
}

// Serves both columns. A value is written through the row's item, which stays in place; a label
// replaces the whole row, because the expression itself changes. False means that the edit was not
// carried out.
bool VWatchViewDelegate::SetItemLabelText(int32_t inRow, const VString& inText, bool inIsValue)
{
    ATreeView_Mac* tree = GetTree();
    AWatchContext context(this, fView);
    AWatchRef holder;
    if (!context.GetRowWatch(inRow, holder))
        return false;
    if (inIsValue) {
        if (!holder->IsOKToEditValue(context) || !holder->SetValueString(inText, context))
            return false;
        // An assignment can change what other rows show, in this list and in its peer, so both are
        // refreshed.
        RedrawBoth();
        return true;
    }
    if (!IsWritable() || !holder->IsOKToEditLabel())
        return false;
    // A typed label replaces the row by the expression it names; a label
    // that does not read as one leaves the row as it was.
    calcrec** formula = wTokenizeWellFormed(nullptr, nullptr, inText, context.GetDatabase());
    if (formula == nullptr)
        return false;
    AWatch* watch = AWatch::NewWatchFromCalc(fLanguage, nullptr, formula);
    if (watch == nullptr)
        return false;
    // Finds the top-level row just before the edited one, so that the replacement takes the same
    // place. In a list A, B, C, editing C gives B, and editing A leaves -1, which stands for the
    // start.
    int32_t after = -1;
    for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, row, 4)) {
        if (row == inRow)
            break;
        after = row;
    }
    // The deletion comes back through Answer, which drops the row's item from fRows; the holder
    // above keeps that item alive until this method returns.
    TVDeleteItem(tree, inRow);
    const int32_t row = context.AddWatch(-1, after, *watch);
    if (row != -1) {
        watch->Added(context, row);
        (void)tree->SelectItem(row, false, false);
    }
    // The item built from the formula belongs to this method and is freed whether or not a row was
    // made, after its last use in Added.
    delete watch;
    RedrawBoth();
    return row != -1;
}

// Calls the peer's UpdateContents and not its RedrawBoth: two lists that are each other's peer
// would otherwise call back and forth without end.
void VWatchViewDelegate::RedrawBoth()
{
    UpdateContents(false);
    if (fPeer != nullptr)
        fPeer->UpdateContents(false);
}

void VWatchViewDelegate::UpdateContents(bool inForce)
{
    // Tested before the switch, because there is no process left to switch to once the watched one
    // has ended. The rows then keep their last state.
    if (!IsWatchedProcessAlive())
        return;
    VTaskSwitcher switcher(fTaskID);
    AWatchContext context(this, fView);
    context.UpdateContents(inForce);
}

void VWatchViewDelegate::FillWithCategories()
{
    VTaskSwitcher switcher(fTaskID);
    AWatchContext context(this, fView);
    context.FillWithCategories();
}

void VWatchViewDelegate::DeleteSelection()
{
    ATreeView_Mac* tree = GetTree();
    if (tree == nullptr || !IsWritable())
        return;
    // The rows are gathered before the first deletion, since the walk continues from the current
    // row and that row must still exist. Selected rows below the top level are left out: they
    // belong to their parent's item and are not entries of the list.
    std::vector<int32_t> rows;
    for (int32_t row = TVGetNextItem(tree, -1, 0); row != -1; row = TVGetNextItem(tree, row, 0))
        if (tree->GetDepth(row) == 0)
            rows.push_back(row);
    for (int32_t row : rows)
        TVDeleteItem(tree, row);
}

// Does not ask whether the list is writable, since the categories list is also emptied this way
// before it is refilled or moved. A caller acting on a user's wish to delete has to check first,
// as DoCommand does.
void VWatchViewDelegate::DeleteAllRows()
{
    ATreeView_Mac* tree = GetTree();
    if (tree == nullptr)
        return;
    TVSetRedraw(tree, false);
    for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, -1, 1))
        TVDeleteItem(tree, row);
    TVSetRedraw(tree, true);
    fExpanded.clear();
}

void VWatchViewDelegate::ExpandCollapseAll(bool inExpand)
{
    ATreeView_Mac* tree = GetTree();
    if (tree == nullptr)
        return;
    // Walks the top-level rows, so this call expands or collapses the first level; it does not go
    // down into the children itself.
    for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, row, 4)) {
        if (inExpand)
            tree->ExpandItem(row);
        else
            tree->CollapseItem(row);
    }
}

// True means that the command was recognised, even when a read-only list ignored it, as with
// Delete All. New Expression is the exception: it answers whether a row was really added.
bool VWatchViewDelegate::DoCommand(int32_t inCommand)
{
    AWatchContext context(this, fView);
    // The display options a command toggles.
    auto toggle = [this](uint32_t inOption) {
        // An exclusive or flips the one bit and leaves the other options alone, so sending the
        // same command twice restores the first state.
        fOptions ^= inOption;
        RedrawBoth();
        return true;
    };
    switch (inCommand) {
        case kCmdDeleteAll:
            if (IsWritable())
                DeleteAllRows();
            return true;
        case kCmdStandardCategories:
            FillWithCategories();
            return true;
        case kCmdNewExpression:
            return IsWritable() && context.AddNewExpression(true) != -1;
        case kCmdCollapseAll:
        case kCmdExpandAll:
            ExpandCollapseAll(inCommand == kCmdExpandAll);
            return true;
        case kCmdShowTypes:
            return toggle(kWatchView_Types);
        case kCmdShowNumbers:
            return toggle(kWatchView_Numbers);
        case kCmdShowIcons:
            return toggle(kWatchView_Icons);
        case kCmdSortFields:
            (void)toggle(kWatchView_SortFields);
            // Rows already open show their fields in the former order, so they are closed once the
            // option has changed.
            ExpandCollapseAll(false);
            return true;
        case kCmdShowHexadecimal:
            return toggle(kWatchView_Hexadecimal);
        case kCmdRedraw:
            UpdateContents(true);
            return true;
        case kCmdMonitoring:
            // One switch for the whole application; the categories list is
            // rebuilt with the categories it brings.
            gShowFullCacheStats.store(!gShowFullCacheStats.load());
            // The expression list holds the user's own rows, which a rebuild would throw away;
            // only the read-only list is emptied and filled again.
            if (!IsWritable()) {
                DeleteAllRows();
                FillWithCategories();
            }
            return true;
        default:
            return false;
    }
}

void VWatchViewDelegate::DoContextualMenu(VFormObject_listView* inView, const VMouseEvent& inEvent,
                                          const VWindow& inWindow)
{
    fView = inView;
    HandlePropertyMenu(inEvent.GetPosition(), inWindow);
    // The tree is fetched after the menu has run, because the chosen command may have changed the
    // rows; the whole control is then redrawn.
    if (ATreeView_Mac* tree = GetTree())
        tree->InvalView();
}

void VWatchViewDelegate::HandlePropertyMenu(const VPoint& inPoint, const VWindow& inWindow)
{
    // The entries: command identifier, title, whether only a writable list
    // shows it, and the option whose state checks it.
    static const struct {
        const char* fID;
        const char* fTitle;
        bool fWritableOnly;
        uint32_t fOption;
    } kEntries[] = {{"cut", "Cut", true, 0},
                    {"copy", "Copy", false, 0},
                    {"paste", "Paste", true, 0},
                    {"-", "-", false, 0},
                    {"watchNew", "New Expression", true, 0},
                    {"watchInsertCommand", "Insert Command", true, 0},
                    {"watchDeleteAll", "Delete All", true, 0},
                    {"watchStandard", "Standard Categories", false, 0},
                    {"-", "-", false, 0},
                    {"watchCollapseAll", "Collapse All", false, 0},
                    {"watchExpandAll", "Expand All", false, 0},
                    {"-", "-", false, 0},
                    {"watchShowTypes", "Show Types", false, kWatchView_Types},
                    {"watchShowNumbers", "Show Field and Table Numbers", false, kWatchView_Numbers},
                    {"watchShowIcons", "Show Icons", false, kWatchView_Icons},
                    {"watchShowHexa", "Show Integers in Hexadecimal", false, kWatchView_Hexadecimal},
                    {"watchSortFields", "Sort Fields", false, kWatchView_SortFields},
                    {"-", "-", false, 0},
                    {"watchMonitoring", "Monitoring", false, 0}};
    ATreeView_Mac* tree = GetTree();
    const bool selected = tree != nullptr && TVGetNextItem(tree, -1, 0) != -1;
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("ContextualMenuWatch")));
    for (const auto& entry : kEntries) {
        // Entries left out here are simply absent, which is why the code below looks items up by
        // identifier and tests for null. In a read-only list, for example, no Insert Command entry
        // is found and its submenu is not built.
        if (entry.fWritableOnly && !IsWritable())
            continue;
        VMenuItem& item = menu->Append(VMenuItem(VString(entry.fTitle)));
        item.SetCommandID(VString(entry.fID));
        if (entry.fOption != 0)
            item.SetChecked((fOptions & entry.fOption) != 0);
    }
    if (VMenuItem* commands = menu->FindItemByCommandID(VString("watchInsertCommand"))) {
        // The language's commands ("8zcommands"), each with its number.
        VRefPtr<VMenu> list = AdoptRef(CreateCommandMenu(FourCC("8zcm")));
        if (list)
            commands->SetSubMenu(list.Get());
    }
    for (const char* id : {"cut", "copy"})
        if (VMenuItem* item = menu->FindItemByCommandID(VString(id)))
            item->SetEnabled(selected);
    if (VMenuItem* item = menu->FindItemByCommandID(VString("watchMonitoring"))) {
        // The check shows the application-wide switch and not an option of this list. The entry
        // can be chosen in the read-only list alone, the one that the command rebuilds.
        item->SetChecked(gShowFullCacheStats.load());
        item->SetEnabled(!IsWritable());
    }
    // Receives the menu that the chosen item belongs to; this tells an entry of the command
    // submenu from one of the main menu.
    VMenu* chosenIn = nullptr;
    VMenuItem* chosen =
        menu->TrackPopUp(inWindow.IsNull() ? inPoint : inWindow.LocalToGlobal(inPoint), inWindow, -1, &chosenIn);
    if (chosen == nullptr || !chosen->IsEnabled())
        return;
    // Items of the submenu carry a command number as their value and not one of the identifiers
    // handled below, so this case has to be settled first.
    if (chosenIn != menu.Get()) {
        // An entry of the command menu: its command's name as an expression.
        VString name;
        if (VLegacyLanguage* language = VLegacyLanguage::GetCurrent())
            language->GetCommandName(chosen->GetValue(), name);
        if (!name.IsEmpty() && IsWritable()) {
            AWatchContext context(this, fView);
            (void)context.AddExpression(name, true, false);
        }
        return;
    }
    const VString id = chosen->GetCommandID();
    static const struct {
        const char* fID;
        int32_t fCommand;
    } kCommands[] = {{"watchNew", kCmdNewExpression},           {"watchDeleteAll", kCmdDeleteAll},
                     {"watchStandard", kCmdStandardCategories}, {"watchCollapseAll", kCmdCollapseAll},
                     {"watchExpandAll", kCmdExpandAll},         {"watchShowTypes", kCmdShowTypes},
                     {"watchShowNumbers", kCmdShowNumbers},     {"watchShowIcons", kCmdShowIcons},
                     {"watchShowHexa", kCmdShowHexadecimal},    {"watchSortFields", kCmdSortFields},
                     {"watchMonitoring", kCmdMonitoring}};
    for (const auto& command : kCommands)
        if (id.EqualToString(VString(command.fID), true)) {
            (void)DoCommand(command.fCommand);
            return;
        }
    // These three share the list view's action handler, so the menu and the standard edit actions
    // follow the same checks. Passing fView leaves the current view as it is.
    for (const char* action : {"cut", "copy", "paste"})
        if (id.EqualToString(VString(action), true)) {
            (void)DoActionEx(fView, VString(action));
            return;
        }
}

// Puts the selection on the scrap in two forms: the stream that ReceiveWatchesFromScrap reads
// back, and the labels as plain text for other uses. Only the first one decides success.
bool VWatchViewDelegate::CopySelection(VScrap& outScrap)
{
    ATreeView_Mac* tree = GetTree();
    if (tree == nullptr || TVGetNextItem(tree, -1, 0) == -1)
        return false;
    AWatchContext context(this, fView);
    VPtrStream stream;
    VString labels;
    if (context.GetWatches(true, &stream, &labels) != VE_OK)
        return false;
    // Cleared after the rows have been written to the stream, so an empty selection or a failed
    // write leaves the earlier contents of the scrap in place.
    outScrap.ClearAllData();
    if (!outScrap.PutData(VString(sWatchScrapKind), stream.GetDataPtr(), size_t(stream.GetDataSize())))
        return false;
    (void)outScrap.PutText(labels, eCRM_CR);
    return true;
}

int32_t VWatchViewDelegate::ReceiveWatchesFromScrap(const VScrap& inScrap)
{
    if (!IsWritable())
        return 0;
    std::vector<uint8_t> bytes;
    // The loader takes a signed 32-bit length, so a larger block is refused before the cast could
    // turn its size negative. Data that is absent or empty counts as no rows added.
    if (!inScrap.GetData(VString(sWatchScrapKind), bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFF)
        return 0;
    AWatchContext context(this, fView);
    const int32_t added = context.LoadWatches(bytes.data(), int32_t(bytes.size()));
    if (added > 0)
        UpdateContents(false);
    return added;
}

void VWatchViewDelegate::SaveWatches(VDebugger* inDebugger)
{
    if (inDebugger == nullptr)
        return;
    V8ZDatabase* database = inDebugger->GetDatabase();
    AWatchContext context(this, fView);
    const ABreakListFiles& files = ABreakManager::GetListFiles();
    // A project keeps the list as JSON in its user preferences (the file
    // hook answers only for projects); a binary database as a resource.
    if (VFile* file = files.fRetainWatchesFile != nullptr ? files.fRetainWatchesFile(database, true) : nullptr) {
        VJSONValue value;
        context.GetWatches(false, value, -1, false);
        VString text;
        VJSONWriter writer(kJSONWriter_Pretty);
        if (writer.StringifyValue(value, text) == VE_OK)
            (void)file->SetContentAsString(text, VTC_UTF_8, eCRM_NONE, true);
        file->Release();
        return;
    }
    VPtrStream stream;
    if (context.GetWatches(false, &stream, nullptr) != VE_OK)
        return;
    char** handle = nouvhandle(int32_t(stream.GetDataSize()));
    if (handle == nullptr)
        return;
    // A handle points to the pointer to its block, hence the dereference for the destination; the
    // block was allocated with exactly the stream's size.
    std::memcpy(*handle, stream.GetDataPtr(), size_t(stream.GetDataSize()));
    inDebugger->SetWatches(handle, true);
}

void VWatchViewDelegate::LoadWatches(VDebugger* inDebugger)
{
    if (inDebugger == nullptr)
        return;
    V8ZDatabase* database = inDebugger->GetDatabase();
    AWatchContext context(this, fView);
    const ABreakListFiles& files = ABreakManager::GetListFiles();
    // A file that does not exist, cannot be read or holds no valid JSON adds no rows and raises no
    // error. The resource is not tried in its place, because having a file at all means that the
    // list is kept there.
    if (VFile* file = files.fRetainWatchesFile != nullptr ? files.fRetainWatchesFile(database, false) : nullptr) {
        VString text;
        VJSONValue value;
        if (file->Exists() && file->GetContentAsString(text, VTC_UTF_8, eCRM_NONE) == VE_OK &&
            VJSONImporter::ParseString(text, value) == VE_OK)
            (void)context.LoadWatches(value);
        file->Release();
        return;
    }
    char** handle = inDebugger->GetWatches();
    if (handle == nullptr)
        return;
    (void)context.LoadWatches(*handle, int32_t(GetHandleSize(handle)));
}

// ---------------------------------------------------------------------------
// The list view's events

void VWatchViewDelegate::MoveRowsTo(VFormObject_listView* inView)
{
    // The rows go over in their JSON form (top-level rows with their
    // expansion); the list they leave is emptied, so that no row is in two
    // controls at once.
    VJSONValue rows;
    // GetTree depends on fView, so the old control must be read and emptied before fView changes.
    // If there was none, rows is not an array and the test further down ends the move.
    if (GetTree() != nullptr) {
        AWatchContext from(this, fView);
        from.GetWatches(false, rows, -1, false);
        DeleteAllRows();
    }
    fView = inView;
    if (GetTree() == nullptr || !rows.IsArray())
        return;
    // The items are rebuilt from their saved form here, so the watched process is made current
    // before they are loaded.
    VTaskSwitcher switcher(fTaskID);
    AWatchContext to(this, fView);
    (void)to.LoadWatches(rows);
    // A list view shows the values at once; the list's own control is
    // refreshed by the next stop that shows it.
    if (inView != nullptr)
        UpdateContents(true);
}

void VWatchViewDelegate::DoPageOpened(VFormObject_listView* inView)
{
    // The view already in use is skipped, since moving its rows would empty and refill the same
    // control for nothing.
    if (inView != nullptr && inView != fView && inView->GetTreeView() != nullptr)
        MoveRowsTo(inView);
}

void VWatchViewDelegate::DoPageClosed(VFormObject_listView* inView)
{
    // The rows go back to the list's own control, if it has one.
    if (inView != nullptr && fView == inView)
        MoveRowsTo(nullptr);
}

void VWatchViewDelegate::DoDeleteSelection(VFormObject_listView* inView)
{
    fView = inView;
    DeleteSelection();
}

void VWatchViewDelegate::DoDoubleClic(VFormObject_listView* inView, double, double)
{
    fView = inView;
    // A double click in the categories list adds the row to the expression
    // list; in the expression list it edits the label.
    ATreeView_Mac* tree = GetTree();
    const int32_t row = tree != nullptr ? TVGetNextItem(tree, -1, 0) : -1;
    if (row == -1)
        return;
    if (IsWritable()) {
        TVEnsureVisible(tree, row, true);
        return;
    }
    // The peer has to be the writable list; with no peer, or a read-only one, the double click
    // does nothing.
    if (fPeer == nullptr || !fPeer->IsWritable())
        return;
    // A scrap of its own carries the row over, so that a double click does not replace what the
    // user has copied to the pasteboard.
    VScrap scrap;
    if (CopySelection(scrap))
        (void)fPeer->ReceiveWatchesFromScrap(scrap);
}

bool VWatchViewDelegate::DoActionEx(VFormObject_listView* inView, const VString& inAction)
{
    fView = inView;
    VScrap& pasteboard = VScrap::GetPublicScrap();
    if (inAction == VString("copy"))
        return CopySelection(pasteboard);
    if (inAction == VString("cut")) {
        // The rows are deleted after a successful copy only; a failed copy must not lose them.
        if (!IsWritable() || !CopySelection(pasteboard))
            return false;
        DeleteSelection();
        return true;
    }
    if (inAction == VString("paste"))
        return ReceiveWatchesFromScrap(pasteboard) > 0;
    if (inAction == VString("clear")) {
        if (!IsWritable())
            return false;
        DeleteSelection();
        return true;
    }
    if (inAction == VString("selectAll")) {
        ATreeView_Mac* tree = GetTree();
        if (tree == nullptr)
            return false;
        // Extends the selection row by row over the top level. An empty list still answers true,
        // as the action itself was handled.
        for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, row, 4))
            (void)tree->SelectItem(row, true, false);
        return true;
    }
    return false;
}

// Looks at the kind of the data without reading it, so a drag can be accepted here and still add
// no rows if ReceiveWatchesFromScrap finds its contents unusable.
bool VWatchViewDelegate::DoCanAcceptDrag(VFormObject_listView*, const VScrap& inDrag)
{
    return IsWritable() && inDrag.IsDataAvailable(VString(sWatchScrapKind));
}

void VWatchViewDelegate::DoReceiveDrag(VFormObject_listView* inView, const VScrap& inDrag)
{
    fView = inView;
    (void)ReceiveWatchesFromScrap(inDrag);
}

void VWatchViewDelegate::DoDragCurrentListItem(VFormObject_listView* inView, const VWindow& inWindow,
                                               const VMouseEvent& inEvent)
{
    fView = inView;
    VDragAndDrop& drag = VDragAndDrop::Get();
    VView* source = inWindow.GetContentView();
    if (source == nullptr || drag.IsDragging())
        return;
    VScrap scrap;
    // Works for a read-only list as well, since the rows are copied and stay where they are.
    if (!CopySelection(scrap))
        return;
    (void)drag.Start(source, scrap, inWindow.LocalToGlobal(inEvent.GetPosition()));
}

namespace {

// Writes one line per visible row, four spaces per level, and goes down into expanded rows only.
// An expanded row a with value 1 and a child b without a value gives "a = 1", a carriage return,
// then "    b". The separator is written before a row once there is text, so the result does not
// end with one.
void AppendListRows(ATreeView_Mac* inTree, int32_t inParent, int inDepth, VString& ioText)
{
    for (int32_t row = TVGetNextItem(inTree, inParent, 1); row != -1; row = TVGetNextItem(inTree, row, 4)) {
        VString label, value;
        inTree->GetItemLabel(row, &label, &value, nullptr, false);
        if (!ioText.IsEmpty())
            ioText.AppendUniChar(u'\r');
        for (int i = 0; i < inDepth; ++i)
            ioText.AppendString(VString("    "));
        ioText.AppendString(label);
        if (!value.IsEmpty()) {
            ioText.AppendString(VString(" = "));
            ioText.AppendString(value);
        }
        TVItemInfo info;
        // The depth limit bounds the recursion, as watched values can refer back to themselves:
        // rows of levels 0 to 8 are written, and those of level 8 are not opened further.
        if (inDepth < 8 && TVGetItemInfo(inTree, row, &info) && (info.flags & kTVFlag_Expanded) != 0)
            AppendListRows(inTree, row, inDepth + 1, ioText);
    }
}

}   // namespace

// A null tree gives an empty text, the same as a list without rows.
VString ListRowsText(ATreeView_Mac* inTree)
{
    VString text;
    if (inTree != nullptr)
        AppendListRows(inTree, -1, 0, text);
    return text;
}

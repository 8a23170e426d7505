// The categories of the watch lists and their children: the order of the
// standard categories, the variable tables of a process and of the shown
// frame, the parameters and the objects of the current lines, constant
// groups, statistics, and the administration items in their least form.
#include "design/debugger/watch/detail/AWatchCategories.h"

#include <pthread.h>

#include <algorithm>
#include <new>
#include <vector>

#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBFieldAccess.h"
#include "database/dbdefinition.h"
#include "database/VDBSetRanges.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext.h"
#include "values/datasources/VDataSources.h"
#include "values/context/VDatabaseAccess.h"
#include "design/debugger/detail/AStack.h"
#include "design/debugger/watch/detail/AWatchForms.h"
#include "design/debugger/watch/detail/AWatchRuntime.h"
#include "design/debugger/watch/detail/AWatchValues.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "interpreter/context/VVariableTable.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VStream.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VSystem.h"
#include "values/ValueText8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSources.h"
#include "values/tokens/V8ZFormulaBuilder.h"

using namespace ovak;

namespace {

// The watch list's words: the application's string lists first, these
// English texts when none is installed (keep both in step with
// app_resources/en.lproj/debugger.xlf).
struct WatchWord {
    // The list and index together are the key that WatchWord searches by, and the texts stand in
    // when the installed lists give an empty string.
    int16_t fList;
    int16_t fIndex;
    const char* fText;
};
// The two texts of list 852 carry their own spaces because callers append them straight to a value
// or a name: a count of 12 followed by item 6 reads "12 records".
constexpr WatchWord kWatchWords[] = {
    {851, 1, "Line objects"},
    {851, 2, "Variables"},
    {851, 3, "Interprocess"},
    {851, 4, "Process"},
    {851, 5, "Local"},
    {851, 6, "Parameters"},
    {851, 7, "Tables"},
    {851, 8, "Semaphores"},
    {851, 9, "Sets"},
    {851, 10, "Processes"},
    {851, 11, "Named selections"},
    {851, 12, "Information"},
    {851, 13, "Constants"},
    {851, 14, "Communication times"},
    {851, 15, "Communication times"},
    {851, 16, "Scheduler times"},
    {851, 17, "Web information"},
    {851, 18, "Current form objects"},
    {851, 19, "Form drawing profile"},
    {541, 1, "Cache"},
    {852, 6, " records"},
    {852, 10, " - "},
    {856, 2, "Free stack"},
    {856, 3, "Free memory"},
    {856, 13, "Minimum free stack"},
    {856, 14, "Memory load"},
    {856, 19, "Physical memory"},
    {856, 21, "Application memory"},
    {856, 22, "Virtual memory used"},
    {871, 1, "Not measured"},
};

// The installed string list wins whenever it yields a text. Otherwise the table is scanned for the
// same list and index, so a caller can rely on an English word for the pairs listed above. A pair
// found in neither place gives an empty string and no error.
VString WatchWord(int16_t inList, int16_t inIndex)
{
    VString text;
    gs(text, inList, inIndex);
    if (!text.IsEmpty())
        return text;
    for (const struct WatchWord& word : kWatchWords)
        if (word.fList == inList && word.fIndex == inIndex)
            return VString(word.fText);
    // The text is known to be empty at this point, so a word missing from both sources leaves a
    // blank label instead of a marker.
    return text;
}

int16_t CategoryLabelItem(eWatchCategories inCategory)
{
    switch (inCategory) {
        case eWatchCategory_LineObjects:
        case eWatchCategory_Variables:
        case eWatchCategory_Interprocess:
        case eWatchCategory_Process:
        case eWatchCategory_Locals:
        case eWatchCategory_Parameters:
        case eWatchCategory_Fields:
        case eWatchCategory_Semaphores:
        case eWatchCategory_Sets:
        case eWatchCategory_Processes:
        case eWatchCategory_Selections:
        case eWatchCategory_Information:
        case eWatchCategory_Constants:
            // For these categories the enumerator's own value is the string index, so renumbering
            // one of them would silently change its label. The categories below are mapped one by
            // one because their values are not used as indexes.
            return int16_t(inCategory);
        case eWatchCategory_Information2:
            return 14;
        case eWatchCategory_CommTimes:
            return 15;
        case eWatchCategory_SchedulerTimes:
            return 16;
        case eWatchCategory_WebInformation:
            return 17;
        case eWatchCategory_CurrentFormObjects:
            return 18;
        case eWatchCategory_PaintDurations:
            return 19;
        default:
            return 0;
    }
}

// Finds the constants by way of the interpreted context and its root. Null means that one of the
// two is absent or that the root gave none, and callers test for it before they list or look up a
// constant.
const V8ZConstantsManager* ConstantsOfContext(AWatchContext& ioContext)
{
    VDBLanguageContext_interpreted* interpreted = ioContext.GetInterpreted();
    if (interpreted == nullptr || interpreted->GetRoot() == nullptr)
        return nullptr;
    return interpreted->GetRoot()->GetConstantsManager();
}

// The row after which a new child of inRow goes: its last child, or -1.
int32_t LastChild(ATreeView_Mac* inTree, int32_t inRow)
{
    // A result of -1 makes the caller insert as for a row without children. Row -1 is answered the
    // same way and not looked up, so this helper does not serve the top level; FillWithCategories
    // asks the tree for its last top row directly.
    if (inRow == -1 || TVGetNextItem(inTree, inRow, 1) == -1)
        return -1;
    return TVGetNextItem(inTree, inRow, 10);
}

// The text of a formula naming a field (0: the table).
VString FieldText(int16_t inTable, int16_t inField)
{
    // Builds a small formula that holds just the field reference and turns it back into text, so
    // the name appears as the language would write it. If the builder refuses the numbers, the
    // text stays empty.
    V8ZFormulaBuilder builder;
    VString text;
    if (!builder.PutField(inTable, inField))
        return text;
    calcrec** formula = builder.Create();
    (void)wDetokenize(nullptr, formula, text, false);
    // The formula made by Create belongs to this function and is needed only until its text has
    // been taken.
    if (formula != nullptr)
        DisposeFormula(formula);
    return text;
}

// Saves a table or field watch as an expression, since the formula alone names the field. The
// object therefore carries the type eWatchType_Expression and not the watch's own type. Field 0
// stands for the table itself, as in FieldText.
bool SaveFieldFormula(VJSONObject* ioObject, int16_t inTable, int16_t inField)
{
    V8ZFormulaBuilder builder;
    if (!builder.PutField(inTable, inField))
        return false;
    calcrec** formula = builder.Create();
    // Both failure exits come before the first property is set, so a refused field leaves ioObject
    // as it was.
    if (formula == nullptr)
        return false;
    (void)ioObject->SetProperty(VString("type"), VJSONValue(double(eWatchType_Expression)));
    AWatch::SetFormulaJSONProperty(ioObject, formula);
    DisposeFormula(formula);
    return true;
}

// Free bytes of the calling thread's stack.
int64_t FreeStackOfThisThread()
{
    // The stack grows downwards and pthread_attr_getstack reports its lowest address, so the
    // distance from that address up to a local variable is what remains. With a base of 0x100000
    // and a local at 0x170000, 0x70000 or 458752 bytes are free. A failed query answers 0.
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* base = nullptr;
    size_t size = 0;
    const int got = pthread_attr_getstack(&attributes, &base, &size);
    // The attributes filled by pthread_getattr_np have to be destroyed whether or not the stack
    // query worked, hence the call ahead of the test on its result.
    pthread_attr_destroy(&attributes);
    if (got != 0 || base == nullptr)
        return 0;
    // The address of this local stands for the current depth of the stack; the frame of this
    // function itself is counted as used, at least in part.
    volatile char here = 0;
    const intptr_t free = reinterpret_cast<intptr_t>(&here) - reinterpret_cast<intptr_t>(base);
    return free > 0 ? int64_t(free) : 0;
}

}   // namespace

// ---------------------------------------------------------------------------
// AWatchCategory

AWatchCategory* AWatchCategory::NewCategory(eWatchCategories inCategory)
{
    // The one place where a category number becomes an object. The caller owns the result and must
    // expect null, both for a number without a class and when memory runs out. Several numbers
    // share a class, and that class then tells them apart by the category it is given.
    switch (inCategory) {
        case eWatchCategory_LineObjects:
            return new (std::nothrow) AWatchLineObjects();
        case eWatchCategory_Variables:
            return new (std::nothrow) AWatchVariables();
        case eWatchCategory_Interprocess:
        case eWatchCategory_Process:
        case eWatchCategory_Locals:
            return new (std::nothrow) AWatchVarTable(inCategory);
        case eWatchCategory_Parameters:
            return new (std::nothrow) AWatchVarParam();
        case eWatchCategory_Fields:
        case eWatchCategory_Semaphores:
        case eWatchCategory_Sets:
        case eWatchCategory_Processes:
        case eWatchCategory_Selections:
            return new (std::nothrow) AWatchListCategory(inCategory);
        case eWatchCategory_PaintDurations:
            return new (std::nothrow) AWatchFormObjectsPaintDurations();
        case eWatchCategory_CurrentFormObjects:
            return new (std::nothrow) AWatchCurrentFormObjectSources();
        case eWatchCategory_Information:
        case eWatchCategory_Information2:
        case eWatchCategory_CommTimes:
        case eWatchCategory_SchedulerTimes:
        case eWatchCategory_WebInformation:
            return new (std::nothrow) AWatchInfoCategory(inCategory);
        case eWatchCategory_Constants:
            return new (std::nothrow) AWatchConstants();
        default:
            return nullptr;
    }
}

bool AWatchCategory::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    // The cast makes a watch that is not a category unequal without a separate type test. Two
    // category objects are equal when their numbers match, whatever rows they show at the time.
    const AWatchCategory* other = dynamic_cast<const AWatchCategory*>(&inOther);
    return other != nullptr && other->fCategory == fCategory;
}

void AWatchCategory::GetLabelString(VString& ioText, AWatchContext&, uint32_t) const
{
    const int16_t item = CategoryLabelItem(fCategory);
    ioText = item != 0 ? WatchWord(851, item) : VString("??");
}

void AWatchCategory::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    // The label pointer may be null when the tree does not ask for the text. A category has no
    // value, and it is marked expandable without a look at its contents, so an empty category can
    // be opened too and then shows no rows.
    if (ioInfo->label != nullptr)
        GetLabelString(*ioInfo->label, ioContext, 0);
    ioInfo->value = nullptr;
    ioInfo->icon = ioInfo->expandedIcon = GetIconID();
    ioInfo->flags |= kWatchRow_LabelOnly | kWatchRow_Expandable;
}

// Children that belong to the row from the start are made here, through aAddDependencies. Children
// that depend on the present state come later, from Reload, when the row is expanded.
void AWatchCategory::Added(AWatchContext& ioContext, int32_t inRow) { aAddDependencies(ioContext, inRow); }

void AWatchCategory::Expanded(AWatchContext& ioContext, int32_t inRow) { Reload(ioContext, inRow); }

// The child rows are dropped on closing because Expanded builds them again through Reload. If they
// stayed, a Reload that appends after the last child would show them twice.
void AWatchCategory::Collapsed(AWatchContext& ioContext, int32_t inRow)
{
    TVDeleteChildren(ioContext.GetTree(), inRow);
}

// The base answer is simply whether the row is open. Overrides that replace their children
// themselves, such as those of AWatchVarTable and AWatchVarParam, answer false once they have done
// so.
bool AWatchCategory::UpdateContents(AWatchContext&, int32_t, bool, const TVItemInfo& inInfo)
{
    return (inInfo.flags & kWatchRow_Expanded) != 0;
}

// The enumerator's number is what gets saved, so these values are part of the stored form and
// changing one would alter the meaning of lists saved before.
bool AWatchCategory::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("category"), VJSONValue(double(fCategory)));
    return true;
}

// Does nothing by default: a plain category has no fixed children. AWatchVariables and
// AWatchInfoCategory override it.
void AWatchCategory::aAddDependencies(AWatchContext&, int32_t) {}

// ---------------------------------------------------------------------------
// Members

void AWatchLineObjects::Reload(AWatchContext& ioContext, int32_t inRow) { ioContext.FillWithLineObjects(inRow); }

// An open list is rebuilt at each update, forced or not, since the objects depend on the current
// line, which moves with each step. The old rows must go first because FillWithLineObjects starts
// inserting afresh and does not compare with rows already there.
bool AWatchLineObjects::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool, const TVItemInfo& inInfo)
{
    if ((inInfo.flags & kWatchRow_Expanded) != 0) {
        TVDeleteChildren(ioContext.GetTree(), inRow);
        Reload(ioContext, inRow);
    }
    return false;
}

// The groups below Variables are made once, when the row is added, and not on expansion.
// Interprocess and process variables are listed in each context; locals, parameters and the
// AWatchSelf row need a debugger context.
void AWatchVariables::aAddDependencies(AWatchContext& ioContext, int32_t inRow)
{
    ATreeView_Mac* tree = ioContext.GetTree();
    std::vector<AWatch*> children;
    children.push_back(new (std::nothrow) AWatchVarTable(eWatchCategory_Interprocess));
    children.push_back(new (std::nothrow) AWatchVarTable(eWatchCategory_Process));
    if (ioContext.IsDebugger()) {
        children.push_back(new (std::nothrow) AWatchVarTable(eWatchCategory_Locals));
        children.push_back(new (std::nothrow) AWatchVarParam());
        children.push_back(new (std::nothrow) AWatchSelf());
    }
    // New rows go below those already under this row, and after then follows the last row added. A
    // child that AddWatch refuses leaves after unchanged, so the order of the others holds.
    int32_t after = LastChild(tree, inRow);
    for (AWatch* child : children) {
        // The vector may contain null pointers because the allocations are nothrow and are pushed
        // without a test.
        if (child == nullptr)
            continue;
        const int32_t row = ioContext.AddWatch(inRow, after, *child);
        if (row != -1)
            after = row;
        // AddWatch gets the child by reference, and this object is still owned here, so it is
        // deleted whether or not a row was made.
        delete child;
    }
}

// Unlike the base class this keeps the child rows and just closes them. They come from
// aAddDependencies, which runs on Added and not on Expanded, so deleting them would lose them for
// the life of the row.
void AWatchVariables::Collapsed(AWatchContext& ioContext, int32_t inRow)
{
    ATreeView_Mac* tree = ioContext.GetTree();
    for (int32_t child = TVGetNextItem(tree, inRow, 1); child != -1; child = TVGetNextItem(tree, child, 4))
        tree->CollapseItem(child);
}

// The scope number chooses the table in TableOf and is handed on to FillWithVariables: 2 for
// interprocess, 1 for process, and 0 for the locals of the shown frame. The default branch means
// locals, so another category given to this class would be treated as such.
uint8_t AWatchVarTable::Scope() const
{
    switch (GetCategory()) {
        case eWatchCategory_Interprocess:
            return 2;
        case eWatchCategory_Process:
            return 1;
        default:
            return 0;
    }
}

// Looks the table up anew at each call, because the locals change with the shown frame. Null is an
// ordinary result, for instance for locals outside the debugger or without an interpreted context,
// and both callers treat it as an empty table.
V8ZVariables* AWatchVarTable::TableOf(AWatchContext& ioContext) const
{
    const uint8_t scope = Scope();
    if (scope == 0)
        return ioContext.IsDebugger() ? ioContext.GetLocals() : nullptr;
    VDBLanguageContext_interpreted* interpreted = ioContext.GetInterpreted();
    return interpreted != nullptr ? interpreted->GetVariables(scope) : nullptr;
}

// Takes a snapshot of the table before filling the rows: its address, its size, its removal count
// and the sum of its stamps. UpdateContents compares against these four to decide how much to
// rebuild, so they must be set together with the rows they describe.
void AWatchVarTable::Reload(AWatchContext& ioContext, int32_t inRow)
{
    fTable = TableOf(ioContext);
    fSize = fTable != nullptr ? fTable->GetCount() : 0;
    fRemovals = fTable != nullptr && fTable->RemovalCount() != nullptr ? *fTable->RemovalCount() : 0;
    fStamps = fTable != nullptr ? fTable->GetStampSum() : 0;
    ioContext.FillWithVariables(inRow, fTable, Scope());
}

// Chooses the cheapest refresh that is still correct. A different set of variables rebuilds the
// rows, changed stamps answer true with the rows kept, and otherwise only the expanded children
// are updated. A closed row has nothing to refresh.
bool AWatchVarTable::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo)
{
    if ((inInfo.flags & kWatchRow_Expanded) == 0)
        return false;
    V8ZVariables* table = TableOf(ioContext);
    const size_t size = table != nullptr ? table->GetCount() : 0;
    // The removal count catches what the size alone would miss: if one of 12 variables is removed
    // and another is added, the size is still 12, but the count has gone from 3 to 4 and the rows
    // are rebuilt.
    const uint32_t removals = table != nullptr && table->RemovalCount() != nullptr ? *table->RemovalCount() : 0;
    // Forcing matters for locals alone. The process and interprocess rows are kept even on a
    // forced update as long as the table, its size and its removals are the same.
    const bool forced = inForce && Scope() == 0;
    if (!forced && table == fTable && size == fSize && removals == fRemovals) {
        // No value of the table changed: the rows keep their kinds, only
        // what an expanded row shows of its value may have moved.
        const uint64_t stamps = table != nullptr ? table->GetStampSum() : 0;
        if (stamps != fStamps) {
            // The new sum is remembered at once, so the next update compares with it and does not
            // report the same change again.
            fStamps = stamps;
            return true;
        }
        ioContext.UpdateExpandedChildren(inRow, inForce);
        return false;
    }
    // Old rows are removed before Reload because FillWithVariables inserts from the start of the
    // list. This also applies when the table has become null: the rows vanish and none are added.
    TVDeleteChildren(ioContext.GetTree(), inRow);
    Reload(ioContext, inRow);
    return false;
}

void AWatchVarParam::Reload(AWatchContext& ioContext, int32_t inRow)
{
    // The link is kept as the mark of the call these rows describe; UpdateContents compares it
    // with the context's present link.
    fLink = ioContext.GetLink();
    ioContext.FillWithParameters(inRow);
}

bool AWatchVarParam::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo)
{
    if ((inInfo.flags & kWatchRow_Expanded) == 0)
        return false;
    // While the same call is shown, the rows stay: each reads its parameter by frame and index, so
    // new values need no new rows. Another link or a forced update makes the list again, as the
    // number of parameters may differ.
    if (!inForce && fLink == ioContext.GetLink())
        return true;
    TVDeleteChildren(ioContext.GetTree(), inRow);
    Reload(ioContext, inRow);
    return false;
}

void AWatchConstants::Reload(AWatchContext& ioContext, int32_t inRow)
{
    const V8ZConstantsManager* constants = ConstantsOfContext(ioContext);
    ATreeView_Mac* tree = ioContext.GetTree();
    if (constants == nullptr || tree == nullptr)
        return;
    std::vector<VString> names;
    constants->GetGroupNames(names);
    // Redrawing is switched off only after the early exits above, so no return can leave the tree
    // without redraw. Keep it so when adding further tests.
    TVSetRedraw(tree, false);
    int32_t after = -1;
    for (const VString& name : names) {
        // The group watch lives on the stack for one turn of the loop and carries just its name;
        // the constants inside it are looked up when its row is expanded.
        AWatchConstantGroup group(name);
        const int32_t row = ioContext.AddWatch(inRow, after, group);
        if (row != -1)
            after = row;
    }
    TVSetRedraw(tree, true);
}

// Adds the fixed children of an information category as soon as its row exists. The types are
// collected in display order first and turned into watches by one common loop afterwards.
void AWatchInfoCategory::aAddDependencies(AWatchContext& ioContext, int32_t inRow)
{
    VDBLanguageContext_interpreted* interpreted = ioContext.GetInterpreted();
    // Rows about tables, transactions, searches and triggers are listed only when the
    // interpreter's root has a database. For the Information category that means 15 types with a
    // database and 8 without: 1 for the cache, 1 for the event and 6 for stack and memory.
    const bool database =
        interpreted != nullptr && interpreted->GetRoot() != nullptr && interpreted->GetRoot()->GetDatabase() != nullptr;
    std::vector<eWatchType> types;
    switch (GetCategory()) {
        case eWatchCategory_Information:
            types.push_back(eWatchType_CacheMemory);
            if (database)
                types.push_back(eWatchType_DefaultTable);
            types.push_back(eWatchType_ExecutionCycle);
            if (database)
                types.push_back(eWatchType_InTransaction);
            for (eWatchType t : {eWatchType_StackSpace, eWatchType_MinStackSpace, eWatchType_PhysicalMemory,
                                 eWatchType_FreeMemory, eWatchType_ApplicationMemory, eWatchType_VirtualMemory})
                types.push_back(t);
            if (database)
                for (eWatchType t : {eWatchType_AutoAller, eWatchType_AutoRetour, eWatchType_SearchDestination,
                                     eWatchType_SearchLimit, eWatchType_TriggerLevel})
                    types.push_back(t);
            break;
        case eWatchCategory_SchedulerTimes:
            // The same type is listed six times; the loop below tells the watches apart by slots 0
            // to 5.
            for (int i = 0; i < 6; ++i)
                types.push_back(eWatchType_SchedulerTime);
            break;
        case eWatchCategory_WebInformation:
            for (eWatchType t : {eWatchType_WebFileToSend, eWatchType_WebCache, eWatchType_WebElapsed,
                                 eWatchType_WebHits, eWatchType_WebRunningTasks})
                types.push_back(t);
            break;
        // Information2 and the communication times reach this branch and get no children here,
        // although their rows are marked expandable like the others.
        default:
            break;
    }
    int32_t after = LastChild(ioContext.GetTree(), inRow);
    int32_t slot = 0;
    for (eWatchType type : types) {
        AWatch* child = AWatch::NewWatch(type, eWatchCategory_None);
        // A type for which NewWatch returns nothing is left out, and the rows after it move up.
        if (child == nullptr)
            continue;
        if (type == eWatchType_SchedulerTime)
            if (auto* item = dynamic_cast<AWatchSchedulerTime*>(child))
                item->SetSlot(int16_t(slot++));
        const int32_t row = ioContext.AddWatch(inRow, after, *child);
        if (row != -1)
            after = row;
        delete child;
    }
}

// Refreshes the open lists by comparing the number of items with that of the last Reload. The
// Fields category is not among the listed ones and just gets the base answer.
bool AWatchListCategory::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo)
{
    const bool expanded = AWatchCategory::UpdateContents(ioContext, inRow, inForce, inInfo);
    const eWatchCategories category = GetCategory();
    const bool listed = category == eWatchCategory_Semaphores || category == eWatchCategory_Processes ||
                        category == eWatchCategory_Sets || category == eWatchCategory_Selections;
    if (!expanded || !listed)
        return expanded;
    VDBLanguageContext* context = ioContext.GetLanguageContext();
    // On a remote client the sets and selections are not counted again at an update; their rows
    // stay until the category is closed and opened again.
    if ((category == eWatchCategory_Sets || category == eWatchCategory_Selections) && context != nullptr &&
        ens_IsRemoteClient(context))
        return expanded;
    // The items are built just to be counted and are deleted at once, so an update of an open list
    // costs as much as listing it.
    std::vector<AWatch*> items;
    AWatch_GetListCategoryItems(ioContext, category, items);
    const int32_t count = int32_t(items.size());
    for (AWatch* item : items)
        delete item;
    // A change from 5 to 6 items rebuilds the rows. With the count unchanged the rows are kept,
    // and with them what the user has expanded or selected.
    if (count != fCount) {
        TVDeleteChildren(ioContext.GetTree(), inRow);
        Reload(ioContext, inRow);
    }
    return expanded;
}

// Fetches the items, notes their number for UpdateContents and appends them below the last child.
// The vector holds owned pointers, and each item is deleted after AddWatch whether or not it got a
// row.
void AWatchListCategory::Reload(AWatchContext& ioContext, int32_t inRow)
{
    std::vector<AWatch*> items;
    AWatch_GetListCategoryItems(ioContext, GetCategory(), items);
    fCount = int32_t(items.size());
    int32_t after = LastChild(ioContext.GetTree(), inRow);
    for (AWatch* item : items) {
        const int32_t row = ioContext.AddWatch(inRow, after, *item);
        if (row != -1)
            after = row;
        delete item;
    }
}

int16_t AWatchListCategory::GetIconID() const { return 877; }

// ---------------------------------------------------------------------------
// Constant groups

bool AWatchConstantGroup::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    // Groups are told apart by name, the same key that Reload uses to find their contents.
    const AWatchConstantGroup* other = dynamic_cast<const AWatchConstantGroup*>(&inOther);
    return other != nullptr && other->fName == fName;
}

void AWatchConstantGroup::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    if (ioInfo->label != nullptr)
        GetLabelString(*ioInfo->label, ioContext, 0);
    ioInfo->value = nullptr;
    ioInfo->icon = ioInfo->expandedIcon = GetIconID();
    ioInfo->flags |= kWatchRow_LabelOnly | kWatchRow_Expandable;
}

void AWatchConstantGroup::Collapsed(AWatchContext& ioContext, int32_t inRow)
{
    TVDeleteChildren(ioContext.GetTree(), inRow);
}

void AWatchConstantGroup::Reload(AWatchContext& ioContext, int32_t inRow)
{
    const V8ZConstantsManager* constants = ConstantsOfContext(ioContext);
    if (constants == nullptr)
        return;
    // The group is looked up by name at each expansion, not held by pointer, so a group unknown to
    // the present constants simply shows no children.
    const V8ZConstantGroup* group = constants->GetGroupContents(fName);
    if (group == nullptr)
        return;
    // As in AWatchConstants::Reload, redraw is turned off after the last early return, which keeps
    // the two calls paired.
    TVSetRedraw(ioContext.GetTree(), false);
    int32_t after = -1;
    for (const V8ZConstant* constant : *group) {
        // Null entries in a group are passed over and leave no empty row.
        if (constant == nullptr)
            continue;
        AWatchConstant item(constant->GetName());
        const int32_t row = ioContext.AddWatch(inRow, after, item);
        if (row != -1)
            after = row;
    }
    TVSetRedraw(ioContext.GetTree(), true);
}

// The name is the whole stored state of a group; the version argument is ignored.
VError AWatchConstantGroup::ReadFromStream(VStream* ioStream, int32_t) { return ioStream->GetString(fName); }

VError AWatchConstantGroup::WriteToStream(VStream* ioStream) const { return ioStream->PutString(fName); }

bool AWatchConstantGroup::DoLoadFromJSON(AWatchContext&, const VJSONObject* inObject)
{
    // A property that is not a string refuses the load and leaves fName untouched. The property
    // name must match the one written by DoSaveToJSON.
    const VJSONValue name = inObject->GetProperty(VString("groupName"));
    if (!name.IsString())
        return false;
    name.GetString(fName);
    return true;
}

bool AWatchConstantGroup::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    (void)ioObject->SetProperty(VString("groupName"), VJSONValue(fName));
    return true;
}

// ---------------------------------------------------------------------------
// Statistics

void AWatchStatistic::GetLabelString(VString& ioText, AWatchContext&, uint32_t) const
{
    // One label function serves the simple statistics, chosen by type. A type not listed gets an
    // empty label, so a new statistic needs a case here or a label function of its own.
    switch (GetType()) {
        case eWatchType_CacheMemory:
            ioText = WatchWord(541, 1);
            break;
        case eWatchType_ExecutionCycle:
            ioText = VString("Form event code");
            break;
        case eWatchType_StackSpace:
            ioText = WatchWord(856, 2);
            break;
        case eWatchType_MinStackSpace:
            ioText = WatchWord(856, 13);
            break;
        case eWatchType_FreeMemory:
            ioText = WatchWord(856, 3);
            break;
        case eWatchType_PhysicalMemory:
            ioText = WatchWord(856, 19);
            break;
        case eWatchType_ApplicationMemory:
            ioText = WatchWord(856, 21);
            break;
        case eWatchType_VirtualMemory:
            ioText = WatchWord(856, 22);
            break;
        case eWatchType_MemoryLoad:
            ioText = WatchWord(856, 14);
            break;
        default:
            ioText.Clear();
            break;
    }
}

void AWatchCacheMemory::GetValueString(VString& ioText, AWatchContext&, uint32_t) const
{
    // The engine's cache is SQLite's own and gives no figures here.
    ioText.Clear();
}

void AWatchExecutionCycle::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t) const
{
    // The event stays 0 when no frame is shown or the frame has no block. In that case no name is
    // looked up and the value reads "0".
    int32_t event = 0;
    if (cctLink* link = ioContext.GetLink())
        if (link->fBlock != nullptr)
            event = link->fBlock->fFormEvent;
    const V8ZConstantsManager* constants = ConstantsOfContext(ioContext);
    VString name;
    // A constant with this value gives the text when there is one. Otherwise the bare number is
    // shown, so event 4 without a matching name reads "4".
    if (constants != nullptr && event != 0 && constants->GetNameFromValue(2, event, name)) {
        ioText = name;
        return;
    }
    // AppendLong adds to what is there, so the text has to be emptied first or the number would
    // follow an older value.
    ioText.Clear();
    ioText.AppendLong(event);
}

void AWatchStackSpace::GetValueString(VString& ioText, AWatchContext&, uint32_t) const
{
    // Measures the thread that asks for the text, at the moment it asks, which need not be the
    // thread of the watched process.
    MemSizeToString(FreeStackOfThisThread(), ioText);
}

void AWatchMinStackSpace::GetValueString(VString& ioText, AWatchContext&, uint32_t) const
{
    // The scheduler keeps no low-water mark of a process's stack.
    MemSizeToString(0, ioText);
}

void AWatchMemory::GetValueString(VString& ioText, AWatchContext&, uint32_t) const
{
    // The size stays 0 for a type without a case, and the row then shows zero memory rather than
    // nothing.
    int64_t size = 0;
    switch (GetType()) {
        case eWatchType_FreeMemory:
            size = VSystem::GetPhysicalFreeMemSize();
            break;
        case eWatchType_PhysicalMemory:
            size = VSystem::GetPhysicalMemSize();
            break;
        case eWatchType_ApplicationMemory:
            size = VSystem::GetApplicationPhysicalMemSize();
            break;
        case eWatchType_VirtualMemory:
            size = VSystem::VirtualMemoryUsedSize();
            break;
        default:
            break;
    }
    MemSizeToString(size, ioText);
}

void AWatchMemoryLoad::GetValueString(VString& ioText, AWatchContext&, uint32_t) const { ioText = WatchWord(871, 1); }

void AVObjectWatch_Base::GetLabelString(VString& ioText, AWatchContext&, uint32_t) const
{
    ioText = VString("deleted");
}

void AVObjectWatch_Base::GetValueString(VString& ioText, AWatchContext&, uint32_t) const { ioText = VString("?"); }

// ---------------------------------------------------------------------------
// Administration items

AWatch* AWatch_NewServerItem(eWatchType inType)
{
    // The numbers given here are starting values: a watch read from a stream replaces them in
    // ReadFromStream, and 1 is the least number accepted there. Other types are passed on to
    // AWatch_NewRuntimeItem. The caller owns the result.
    switch (inType) {
        case eWatchType_Table:
            return new (std::nothrow) AWatchTable(1);
        case eWatchType_Field:
            return new (std::nothrow) AWatchField(1, 1);
        default:
            return AWatch_NewRuntimeItem(inType);
    }
}

bool AWatchTable::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    const AWatchTable* other = dynamic_cast<const AWatchTable*>(&inOther);
    return other != nullptr && other->fTable == fTable;
}

namespace {

// The table of a number in the watched database, or null (no database, a
// number outside 1..the last table, a deleted table).
VDB8ZTableProxy* WatchedTable(AWatchContext& ioContext, int16_t inTable)
{
    V8ZDatabase* database = ioContext.GetDatabase();
    // The lower and upper bounds are tested before the handle is fetched, so a stored number from
    // another database that exceeds the last table ends as null, not as a lookup out of range.
    if (database == nullptr || inTable < 1 || inTable > database->GetLastTableNo())
        return nullptr;
    return database->GetCritHandle(inTable);
}

// The field numbers of a table, in name order (equal names in number order)
// or in number order.
std::vector<int16_t> WatchedFields(const VDB8ZTableProxy* inTable, bool inByName)
{
    std::vector<int16_t> fields;
    std::vector<VString> names;
    // The test for a positive field ends the loop if the count is 32767: the next step wraps the
    // 16-bit number to a negative value, and comparing with the count alone would not stop there.
    for (int16_t field = 1; field > 0 && field <= inTable->GetFieldCount(); ++field)
        if (inTable->FieldExists(field)) {
            // Numbers of deleted fields are skipped, so positions in these two vectors differ from
            // field numbers. Both vectors grow together, and the same position in each describes
            // one field.
            fields.push_back(field);
            VString name;
            VDB8ZTableProxy::GetFieldName(inTable, field, name);
            names.push_back(name);
        }
    if (inByName) {
        // Positions are sorted instead of the fields, because the comparison needs the names,
        // which lie in the other vector. With fields 1 and 3 named "Name" and "Age" the order
        // becomes 1, 0 and the result is 3, 1.
        std::vector<size_t> order(fields.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // The sort must be stable: fields whose names compare equal keep the rising number order
        // in which they were collected.
        std::stable_sort(order.begin(), order.end(), [&](size_t inA, size_t inB) {
            return names[inA].CompareToString(names[inB], false) == CR_SMALLER;
        });
        std::vector<int16_t> sorted;
        for (size_t i : order)
            sorted.push_back(fields[i]);
        fields.swap(sorted);
    }
    return fields;
}

// The record count of a table's current selection in the watched process.
int32_t WatchedSelectionCount(AWatchContext& ioContext, VDB8ZTableProxy* inTable)
{
    // A missing base context, a null table or a missing table context counts as 0 records, so
    // callers may pass the result of GetSubTable without testing it.
    VDBBaseContext* base = db_GetBaseContext(ioContext.GetLanguageContext());
    VDBTableContext* table =
        base != nullptr && inTable != nullptr ? VDatabaseAccess::Get().GetTableContext(base, inTable, true) : nullptr;
    return table != nullptr ? table->CountSelectedRecords() : 0;
}

// The number of a table between the language's table brackets.
void AppendTableNumber(VString& ioText, int16_t inTable)
{
    ioText += VString(VLegacyLanguage::stfileleft);
    ioText.AppendLong(inTable);
    ioText += VString(VLegacyLanguage::stfileright);
}

constexpr uint8_t kFieldKind_Picture = 3;
constexpr uint8_t kFieldKind_Subrecords = 7;
constexpr uint8_t kFieldKind_Blob = 30;
// GetVarKind also returns this kind for a field that does not exist, so testing for it covers a
// deleted field, a number out of range and a missing table at once.
constexpr uint8_t kFieldKind_Undefined = 5;

}   // namespace

int32_t AWatch_CountLockedRecords(AWatchContext& ioContext, int16_t inTable)
{
    // The locks of the table's records as the engine keeps them (a remote
    // database lists none: its locks live on the server).
    VDB8ZTableProxy* table = WatchedTable(ioContext, inTable);
    if (table == nullptr || db_GetBaseContext(ioContext.GetLanguageContext()) == nullptr)
        return 0;
    // The table is retained by the call and the pointer adopts that reference without adding
    // another, which lets the early return below release it as well.
    VRefPtr<CDB8ZTable> engine(table->RetainDB8ZTable(), false);
    if (!engine || engine->GetOwner() == nullptr)
        return 0;
    // The locks are copied out to be counted; the table is addressed by the engine's own number,
    // not by inTable.
    std::vector<CDB8ZBase::LockHolder> locks;
    engine->GetOwner()->GetTableLocks(engine->GetNum(), locks);
    return int32_t(locks.size());
}

void AWatchTable::GetLabelString(VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const
{
    // Without a database there is no name to fetch, so the label falls back to the text of the
    // formula. With a database but no such table, the label is left empty.
    if (ioContext.GetDatabase() == nullptr) {
        ioText = FieldText(fTable, 0);
        return;
    }
    ioText.Clear();
    VDB8ZTableProxy* table = WatchedTable(ioContext, fTable);
    if (table == nullptr)
        return;
    GetDecoratedFieldName(table, 0, ioText);
    if ((inOptions & kWatchView_Numbers) != 0) {
        ioText += WatchWord(852, 10);
        AppendTableNumber(ioText, fTable);
    }
}

// The value of a table row is the size of its current selection, not the number of records in the
// table. A missing table gives an empty text, while an empty selection gives "0".
void AWatchTable::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t) const
{
    ioText.Clear();
    if (VDB8ZTableProxy* table = WatchedTable(ioContext, fTable))
        ioText.AppendLong(WatchedSelectionCount(ioContext, table));
}

bool AWatchTable::IsExpandable(AWatchContext& ioContext) const { return WatchedTable(ioContext, fTable) != nullptr; }

void AWatchTable::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    // The base class fills the item first; the expandable mark is then added to its flags without
    // disturbing them.
    AWatch::InitTVItem(ioInfo, ioContext);
    if (IsExpandable(ioContext))
        ioInfo->flags |= kWatchRow_Expandable;
}

void AWatchTable::Collapsed(AWatchContext& ioContext, int32_t inRow) { TVDeleteChildren(ioContext.GetTree(), inRow); }

void AWatchTable::Reload(AWatchContext& ioContext, int32_t inRow)
{
    VDB8ZTableProxy* table = WatchedTable(ioContext, fTable);
    if (table == nullptr || ioContext.GetTree() == nullptr)
        return;
    int32_t after = LastChild(ioContext.GetTree(), inRow);
    // Each added row becomes the place after which the next one goes, so the locked records row
    // and the fields keep the order in which they are added. A refused row does not break the
    // chain.
    auto add = [&](AWatch& ioItem) {
        const int32_t row = ioContext.AddWatch(inRow, after, ioItem);
        if (row != -1)
            after = row;
    };
    // The engine of a remote client does not know the server's locks.
    VDBLanguageContext* context = ioContext.GetLanguageContext();
    // The row for locked records is omitted on a remote client, and the fields then start at the
    // top.
    if (context == nullptr || !ens_IsRemoteClient(context)) {
        AWatchLockedRecords locked(fTable);
        add(locked);
    }
    // The view option is read at each Reload, so a changed sort order shows once the children are
    // loaded again.
    for (int16_t field : WatchedFields(table, (ioContext.GetViewOptions() & kWatchView_SortFields) != 0)) {
        AWatchField item(fTable, field);
        add(item);
    }
}

// Field 0 marks the tag as a table's. Since real fields start at 1, the tag of a table and those
// of its fields are made from different pairs of numbers.
int64_t AWatchTable::MakeRefCon(AWatchContext&) const { return AWatch_MakeFieldTag(fTable, 0); }

// A stored table or field watch names a table (and a field) from 1 up: the
// row of a watch is found again from those numbers, and a 0 would make a
// row that names no watch (or a field watch read back as a table's).
VError AWatchTable::ReadFromStream(VStream* ioStream, int32_t)
{
    fTable = ioStream->GetWord();
    // The stream's error comes before the range test, so a failed read is reported as what it is
    // and not as bad data.
    if (VError err = ioStream->GetLastError(); err != VE_OK)
        return err;
    return fTable >= 1 ? VE_OK : VE_STREAM_BAD_DATA;
}

VError AWatchTable::WriteToStream(VStream* ioStream) const { return ioStream->PutWord(fTable); }

bool AWatchTable::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    return SaveFieldFormula(ioObject, fTable, 0);
}

bool AWatchField::IsEqual(const AWatch& inOther, AWatchContext&) const
{
    // Both numbers must agree, as field 2 of table 1 and field 2 of table 3 are different watches.
    // The cast excludes a table watch.
    const AWatchField* other = dynamic_cast<const AWatchField*>(&inOther);
    return other != nullptr && other->fTable == fTable && other->fField == fField;
}

void AWatchField::GetLabelString(VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const
{
    VDB8ZTableProxy* table = WatchedTable(ioContext, fTable);
    // Any missing table, not just a missing database, falls back to the formula text here, whereas
    // AWatchTable leaves its label empty when the database lacks the table.
    if (table == nullptr) {
        ioText = FieldText(fTable, fField);
        return;
    }
    GetDecoratedFieldName(table, fField, ioText);
    // Numbers and types are independent additions, each led by the separator of list 852. With
    // both switched on, field 7 of table 3 reads as its name, " - ", the bracketed 3, then 7, " -
    // " and the type.
    if ((inOptions & kWatchView_Numbers) != 0) {
        ioText += WatchWord(852, 10);
        AppendTableNumber(ioText, fTable);
        ioText.AppendLong(fField);
    }
    if ((inOptions & kWatchView_Types) != 0) {
        int16_t length = 0;
        const uint8_t kind = GetVarKind(ioContext, &length, nullptr);
        VString type;
        TypeKindToString(kind, length, type);
        if (!type.IsEmpty()) {
            ioText += WatchWord(852, 10);
            ioText += type;
        }
    }
}

uint8_t AWatchField::GetVarKind(AWatchContext& ioContext, int16_t* outLength, VString*) const
{
    // Field kind and length come from the table's definition, not from the current record. Other
    // methods here rely on this to decide whether a field can be shown, edited, copied or
    // expanded.
    short length = 0;
    VDB8ZTableProxy* table = WatchedTable(ioContext, fTable);
    // The bounds are tested before FieldExists is asked, so a number beyond the table's fields
    // does not reach it.
    const bool exists =
        table != nullptr && fField >= 1 && fField <= table->GetFieldCount() && table->FieldExists(fField);
    const uint8_t kind = exists ? VDB8ZTableProxy::GetFieldKind(table, fField, &length, false) : kFieldKind_Undefined;
    // The length is optional and is set to 0 for a missing field, so a caller does not read an old
    // value.
    if (outLength != nullptr)
        *outLength = exists ? length : 0;
    return kind;
}

void AWatchField::GetValueString(VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const
{
    // Emptied first because the exits below return without writing, and an empty value is what a
    // missing field or context should show.
    ioText.Clear();
    VDB8ZTableProxy* table = WatchedTable(ioContext, fTable);
    VDBLanguageContext* context = ioContext.GetLanguageContext();
    const uint8_t kind = GetVarKind(ioContext, nullptr, nullptr);
    if (table == nullptr || context == nullptr || kind == kFieldKind_Undefined)
        return;
    if (kind == kFieldKind_Subrecords) {
        // The subrecords of the current record: the selection of the
        // field's own table.
        VDB8ZTableProxy* sub = table->GetSubTable(fField);
        // Shows how many subrecords there are, for example "12 records". If the subtable is null,
        // the helper counts it as 0.
        ioText.AppendLong(WatchedSelectionCount(ioContext, sub));
        ioText += WatchWord(852, 6);
        return;
    }
    champvar_template<256> value;
    // The cell is made valid and empty before the read. The result of movecrit is ignored, so
    // after a failed read the formatting and the disposal still work on an initialised cell.
    BuildEmptyCV(CV_Undefined, 0, &value);
    {
        // Errors are silenced for the read alone; the inner block ends that before the value is
        // formatted.
        StSilentErrors silent;
        (void)movecrit(table, fField, &value, context, true);
    }
    wChampVarToString(&value, -1, ioText, AWatch_FormatterOptions(inOptions), context);
    // Frees what the cell may hold beyond its own 256 bytes, so a new return between the two calls
    // would have to dispose of it as well.
    DisposeCV(&value);
}

bool AWatchField::IsOKToEditValue(AWatchContext& ioContext)
{
    // Pictures, subrecords and blobs are refused because editing goes through typed text. The
    // undefined kind covers a missing field or table, so a positive answer also implies that the
    // table was found.
    switch (GetVarKind(ioContext, nullptr, nullptr)) {
        case kFieldKind_Picture:
        case kFieldKind_Subrecords:
        case kFieldKind_Blob:
        case kFieldKind_Undefined:
            return false;
        default:
            return ioContext.GetLanguageContext() != nullptr;
    }
}

bool AWatchField::SetValueString(const VString& inText, AWatchContext& ioContext)
{
    // This test also guarantees a table and a language context, which is why neither is tested
    // again before setcrit.
    if (!IsOKToEditValue(ioContext))
        return false;
    VDB8ZTableProxy* table = WatchedTable(ioContext, fTable);
    VDBLanguageContext* context = ioContext.GetLanguageContext();
    int16_t length = 0;
    uint8_t kind = GetVarKind(ioContext, &length, nullptr);
    if (kind == 0)   // a fixed-length string is typed as a text of up to 255 characters
        kind = 24, length = 255;
    champvar_template<256> cell;
    // The cell gets the field's own kind and length first, so that the typed text is converted for
    // that type before it is stored.
    BuildEmptyCV(kind, length, &cell);
    // Stays in force to the end of the function and so covers the conversion as well as the store;
    // failure is reported through the return value instead.
    StSilentErrors silent;
    StringToChampVar(inText, &cell, -1, -1);
    const int err = setcrit(table, fField, &cell, context);
    DisposeCV(&cell);
    return err == 0;
}

void AWatchField::CopyValueToScrap(AWatchContext& ioContext, VScrap& ioScrap) const
{
    VDB8ZTableProxy* table = WatchedTable(ioContext, fTable);
    VDBLanguageContext* context = ioContext.GetLanguageContext();
    const uint8_t kind = GetVarKind(ioContext, nullptr, nullptr);
    // Pictures and blobs may be copied although they cannot be edited. In the refused cases the
    // scrap is left as it was, not cleared.
    if (table == nullptr || context == nullptr || kind == kFieldKind_Subrecords || kind == kFieldKind_Undefined)
        return;
    champvar_template<256> value;
    BuildEmptyCV(CV_Undefined, 0, &value);
    {
        StSilentErrors silent;
        (void)movecrit(table, fField, &value, context, true);
    }
    // The value is first put on a pasteboard of its own and then copied over, since
    // CopyChampVarToScrap writes to that type and not to the scrap of the caller.
    VPasteboard scrap;
    CopyChampVarToScrap(&value, -1, 0, scrap);
    ioScrap.CopyFrom(scrap);
    DisposeCV(&value);
}

int64_t AWatchField::MakeRefCon(AWatchContext&) const { return AWatch_MakeFieldTag(fTable, fField); }

bool AWatchField::IsExpandable(AWatchContext& ioContext) const
{
    // These two kinds match the two branches of Reload; a kind added here needs a branch there, or
    // its row would open to nothing.
    const uint8_t kind = GetVarKind(ioContext, nullptr, nullptr);
    return kind == kFieldKind_Subrecords || kind == CV_Object;
}

void AWatchField::InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext)
{
    AWatch::InitTVItem(ioInfo, ioContext);
    if (IsExpandable(ioContext))
        ioInfo->flags |= kWatchRow_Expandable;
}

bool AWatchField::UpdateContents(AWatchContext& ioContext, int32_t inRow, bool, const TVItemInfo& inInfo)
{
    // An expanded object or subrecord field is loaded again: its value's
    // members or its table's fields may have changed with the record.
    UpdateContentsAndReloadIfNecessary(ioContext, inRow, inInfo);
    // The helper has already dealt with the children, so the caller gets the same answer as from
    // the categories that reload themselves.
    return false;
}

void AWatchField::Collapsed(AWatchContext& ioContext, int32_t inRow) { TVDeleteChildren(ioContext.GetTree(), inRow); }

void AWatchField::Reload(AWatchContext& ioContext, int32_t inRow)
{
    // Fills the row in one of two ways: a subrecord field lists the fields of its subtable, and an
    // object field lists the members of its value through a data source. Other kinds add nothing.
    VDB8ZTableProxy* table = WatchedTable(ioContext, fTable);
    VDBLanguageContext* context = ioContext.GetLanguageContext();
    if (table == nullptr || ioContext.GetTree() == nullptr)
        return;
    const uint8_t kind = GetVarKind(ioContext, nullptr, nullptr);
    if (kind == kFieldKind_Subrecords) {
        VDB8ZTableProxy* sub = table->GetSubTable(fField);
        if (sub == nullptr)
            return;
        int32_t after = LastChild(ioContext.GetTree(), inRow);
        for (int16_t field : WatchedFields(sub, (ioContext.GetViewOptions() & kWatchView_SortFields) != 0)) {
            // The children carry the subtable's number, not fTable, and so behave like the fields
            // of an ordinary table, including further expansion.
            AWatchField item(sub->GetTableNumber(), field);
            const int32_t row = ioContext.AddWatch(inRow, after, item);
            if (row != -1)
                after = row;
        }
        return;
    }
    // The language context is tested only here because the subrecord branch works from the table's
    // definition and does not need it.
    if (kind != CV_Object || context == nullptr || context->GetServices() == nullptr)
        return;
    IFieldTable* fields = context->GetServices()->GetFieldTable(fTable);
    if (fields == nullptr)
        return;
    // The pointer adopts the reference that comes with the new object and releases it when the
    // function ends.
    VRefPtr<VDataSource> source(
        new (std::nothrow) VDataSource_field(fields, fField, context->DefaultDataSourceOptions()), false);
    AWatchDataSource::FillWithChildren(ioContext, inRow, source.Get());
}

VError AWatchField::ReadFromStream(VStream* ioStream, int32_t)
{
    fTable = ioStream->GetWord();
    fField = ioStream->GetWord();
    // One test covers both reads. The order, table before field, must match WriteToStream.
    if (VError err = ioStream->GetLastError(); err != VE_OK)
        return err;
    return fTable >= 1 && fField >= 1 ? VE_OK : VE_STREAM_BAD_DATA;
}

VError AWatchField::WriteToStream(VStream* ioStream) const
{
    // The second word is written only after the first succeeded, and the first error is the one
    // returned.
    VError err = ioStream->PutWord(fTable);
    if (err == VE_OK)
        err = ioStream->PutWord(fField);
    return err;
}

bool AWatchField::DoSaveToJSON(AWatchContext&, VJSONObject* ioObject) const
{
    return SaveFieldFormula(ioObject, fTable, fField);
}

// ---------------------------------------------------------------------------
// The context's filling operations

void AWatchContext::FillWithCategories()
{
    // Builds the standard top rows in a fixed order, leaving out those that make no sense in this
    // context. With debugger, tasks and database there are 11 categories; with none of them there
    // are 5: variables, form objects, constants, semaphores and information.
    if (fTree == nullptr)
        return;
    TVSetRedraw(fTree, false);
    std::vector<eWatchCategories> categories;
    if (IsDebugger())
        categories.push_back(eWatchCategory_LineObjects);
    for (eWatchCategories c : {eWatchCategory_Variables, eWatchCategory_CurrentFormObjects, eWatchCategory_Constants,
                               eWatchCategory_Semaphores})
        categories.push_back(c);
    if (GetGreatest8ZTaskID() > 0)
        categories.push_back(eWatchCategory_Processes);
    if (GetDatabase() != nullptr)
        for (eWatchCategories c : {eWatchCategory_Fields, eWatchCategory_Sets, eWatchCategory_Selections})
            categories.push_back(c);
    categories.push_back(eWatchCategory_Information);
    if (GetGreatest8ZTaskID() > 0)
        categories.push_back(eWatchCategory_WebInformation);
    // Starts below the last top row already present, so the categories are added after existing
    // watches and do not replace them.
    int32_t after = TVGetNextItem(fTree, -1, 10);
    for (eWatchCategories c : categories) {
        AWatchCategory* category = AWatchCategory::NewCategory(c);
        if (category == nullptr)
            continue;
        const int32_t row = AddCategory(*category, -1, after);
        if (row != -1)
            after = row;
        // AddCategory works on a reference, and this object remains owned by the loop.
        delete category;
    }
    TVSetRedraw(fTree, true);
}

// Makes one row for each variable of the table that has a usable name. Rows are inserted from the
// start, so a caller that refreshes must delete the old ones first, as
// AWatchVarTable::UpdateContents does.
void AWatchContext::FillWithVariables(int32_t inRow, V8ZVariables* inTable, uint8_t inScope)
{
    if (inTable == nullptr || fTree == nullptr)
        return;
    std::vector<std::pair<VString, V8ZVariables::Entry*>> entries;
    inTable->GetVariableEntries(entries);
    if (inScope == 0) {
        VDBLanguageContext_interpreted* interpreted = GetInterpreted();
        AStackFrame frame;
        // Locals are listed only while fLink is still found on the interpreter's stack. The
        // description itself is not used; the lookup just confirms that the frame exists before
        // its entries are bound.
        if (interpreted == nullptr || !AStack(*interpreted).GetStackDescByLink(fLink, &frame))
            return;
    }
    // The address of the counter is kept along with its present value. The pointer may be null, in
    // which case the bound value is 0.
    const uint32_t* removals = inTable->RemovalCount();
    TVSetRedraw(fTree, false);
    int32_t after = -1;
    for (const auto& [name, entry] : entries) {
        // Unnamed entries and names that begin with "$" are not shown. Character positions count
        // from 1, and the empty test comes first so that the first character exists.
        if (name.IsEmpty() || name.GetUniChar(1) == '$')
            continue;
        // Each row reads its variable's entry where it lies (locals of the
        // shown frame included), by name once the table freed entries.
        unsigned char pascal[256];
        // A name that cannot be turned into the token form within 256 bytes is skipped, since the
        // data source identifies the variable by it.
        if (!VStringToTokenString(name, pascal, sizeof pascal))
            continue;
        // Records the entry together with the removal count at binding. If the count was 3 and is
        // later 4, entries have been freed since, and the stored pointer must no longer be
        // followed.
        const VBoundVariable bound{entry, removals, removals != nullptr ? *removals : 0};
        VDataSource* source =
            new (std::nothrow) VDataSource_variable(fLanguage, inScope, pascal, bound, kDSOpt_Convert);
        if (source == nullptr)
            continue;
        // Locals are kept under their names without the "$" they are written with.
        VString label = name;
        // Position 1 is the front of the string, so a local kept as "total" is labelled "$total".
        // The data source still gets the name without the sign.
        if (inScope == 0)
            label.Insert(VString("$"), 1);
        AWatchDataSource item(source, label);
        // The item holds the source from here on, so the reference that came with new is given
        // back and the source goes away with its last holder.
        source->Release();
        const int32_t row = AddWatch(inRow, after, item);
        if (row != -1)
            after = row;
    }
    TVSetRedraw(fTree, true);
}

void AWatchContext::FillWithParameters(int32_t inRow)
{
    if (fLink == nullptr || fTree == nullptr)
        return;
    // A frame without a block counts as having no parameters, and index 0 is still listed. A
    // negative count adds no rows.
    const int32_t count = fLink->fBlock != nullptr ? fLink->fBlock->fParameterCount : 0;
    if (count < 0)
        return;
    // The data sources get the frame's number instead of the link, so a row does not hold a
    // pointer into the stack.
    const uint32_t frame = GetFrameID();
    TVSetRedraw(fTree, false);
    int32_t after = -1;
    // The upper bound is included: a count of 2 gives three rows, with indexes 0, 1 and 2.
    for (int32_t index = 0; index <= count; ++index) {
        VDataSource* source = new (std::nothrow) VDataSource_contextParameter(fLanguage, frame, index, kDSOpt_Convert);
        if (source == nullptr)
            continue;
        AWatchDataSource item(source, false);
        source->Release();
        const int32_t row = AddWatch(inRow, after, item);
        if (row != -1)
            after = row;
    }
    TVSetRedraw(fTree, true);
}

// Walks the tokens of one line and appends a watch for those that have one, unless an equal watch
// is already in the list. The caller owns the watches in the list and has to delete them.
void AWatchContext::_GetLineWatches(int16_t inLine, std::vector<AWatch*>& ioList)
{
    // Lines count from 1 and the array from 0. A line out of range adds nothing, which lets
    // FillWithLineObjects ask for the line before the first one without a test.
    if (fLink == nullptr || fLink->fLines == nullptr || inLine < 1 || inLine > fLink->fLineCount)
        return;
    calcrec** line = (*fLink->fLines)[inLine - 1];
    if (line == nullptr)
        return;
    short position = 0;
    for (;;) {
        champoper token;
        // Reading a token also moves the position on, so the loop can skip tokens without a watch
        // by a plain continue and still reach the end mark.
        getchamp(line, &token, &position);
        if (token.kind == plusrien)
            break;
        AWatch* watch = AWatch::NewWatchFromChampOper(fLanguage, nullptr, token);
        if (watch == nullptr)
            continue;
        bool seen = false;
        // The comparison covers the whole list, including watches from an earlier call, so an
        // object used in both lines appears once, at the place of its first use.
        for (AWatch* other : ioList)
            if (other->IsEqual(*watch, *this)) {
                seen = true;
                break;
            }
        // A duplicate is deleted at once because it did not enter the list and would have no
        // owner.
        if (seen)
            delete watch;
        else
            ioList.push_back(watch);
    }
}

void AWatchContext::FillWithLineObjects(int32_t inRow)
{
    if (fLink == nullptr || fTree == nullptr)
        return;
    std::vector<AWatch*> items;
    _GetLineWatches(int16_t(fLink->fCurrentLine - 1), items);
    _GetLineWatches(int16_t(fLink->fCurrentLine), items);
    TVSetRedraw(fTree, false);
    int32_t after = -1;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const int32_t row = AddWatch(inRow, after, **it);
        if (row != -1)
            after = row;
    }
    TVSetRedraw(fTree, true);
    // The watches are deleted after the rows have been made, as AddWatch was given references to
    // them.
    for (AWatch* item : items)
        delete item;
}

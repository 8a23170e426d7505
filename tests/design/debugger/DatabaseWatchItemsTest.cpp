// The runtime explorer's items over a real engine base and a process of
// it: the query settings, the default table, the tables with their record
// counts and fields, field values read and typed by kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "design/debugger/detail/VWatchViewDelegate.h"
#include "design/debugger/watch/detail/AWatchCategories.h"
#include "design/debugger/watch/detail/AWatch.h"
#include "design/debugger/watch/detail/AWatchRuntime.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "platform/gui/VFrame.h"
#include "database/V8ZDatabase_engine.h"
#include "values/context/V8ZPointer.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"

using namespace ovak;

namespace {

// Puts watch items on a real tree view and runs scripts in the fixture's process. Items read the
// state of that process when asked, so the tests alternate between running a script and reading an
// item or its rows.
class DatabaseWatchItems : public datatest::DataFixture {
protected:
    // The base fixture comes first because it provides the harness and the database used here. The
    // tree is made with pointers to the frame and the delegate, and the delegate then gets the
    // tree, so that each can reach the other.
    void SetUp() override
    {
        DataFixture::SetUp();
        fHarness->Root().SetDatabase(fDatabase.Get());
        fDelegate.SetLanguageContext(&fHarness->Context());
        fTree.reset(ATreeView_Mac::Create(&fFrame, nullptr, VRect{0, 0, 400, 600}, 0.5,
                                          kTVStyle_Editable | kTVStyle_Selectable | kTVStyle_TwoColumns,
                                          &VWatchViewDelegate::TreeCallBack, &fDelegate, nullptr));
        fDelegate.SetTree(fTree.get());
    }
    // The tree goes first, while the delegate its callback uses and the database behind its rows
    // are still in place. The base fixture then takes down the rest.
    void TearDown() override
    {
        fTree.reset();
        fHarness->Root().SetDatabase(nullptr);
        DataFixture::TearDown();
    }

    AWatchContext Context() { return AWatchContext(&fDelegate, nullptr); }
    // Asks the item for its text anew on each call, so one item can be read before and after a
    // script to see a change.
    std::string Value(AWatch& ioItem, uint32_t inOptions = 0)
    {
        AWatchContext context = Context();
        VString text;
        ioItem.GetValueString(text, context, inOptions);
        return text.ToStdString();
    }
    std::string StateValue(eWatchType inType)
    {
        std::unique_ptr<AWatch> item(AWatch_NewRuntimeItem(inType));
        return item ? Value(*item) : std::string("<none>");
    }
    // The children of a row as "label=value".
    std::vector<std::string> Rows(int32_t inParent)
    {
        std::vector<std::string> rows;
        // Steps from the parent to its first child with 1, then from row to row with 4, until -1.
        // A collapsed row therefore gives an empty list.
        for (int32_t r = TVGetNextItem(fTree.get(), inParent, 1); r != -1; r = TVGetNextItem(fTree.get(), r, 4)) {
            VString label, value;
            fTree->GetItemLabel(r, &label, &value, nullptr, false);
            rows.push_back(label.ToStdString() + "=" + value.ToStdString());
        }
        return rows;
    }

    // The frame and the delegate are declared before the tree because the tree holds pointers to
    // both; members are destroyed in reverse order, so the tree goes first.
    VFrame fFrame{VRect{0, 0, 400, 600}};
    VWatchViewDelegate fDelegate{0, false};
    std::unique_ptr<ATreeView_Mac> fTree;
};

TEST_F(DatabaseWatchItems, TheQueryAndDefaultTableItemsFollowWhatTheProcessSets)
{
    // A process that set nothing has the defaults.
    EXPECT_EQ(StateValue(eWatchType_SearchDestination), "Current selection");
    EXPECT_EQ(StateValue(eWatchType_SearchLimit), "0");
    EXPECT_EQ(StateValue(eWatchType_DefaultTable), "");

    struct Case {
        const char* fCode;
        eWatchType fType;
        std::string fExpected;
    };
    // The cases share one process and run in order. Each setting stays until a later case changes
    // it, which is why the 0 cases and the last one prove a return to the default.
    const Case cases[] = {
        {"Set query destination(1;\"found\")", eWatchType_SearchDestination, "Set found"},
        {"Set query destination(2;\"picked\")", eWatchType_SearchDestination, "Named selection picked"},
        {"vCount:=0\nSet query destination(3;vCount)", eWatchType_SearchDestination, "Variable ->vCount"},
        {"Set query destination(0)", eWatchType_SearchDestination, "Current selection"},
        {"Set query limit(25)", eWatchType_SearchLimit, "25"},
        {"Set query limit(0)", eWatchType_SearchLimit, "0"},
        {"Set default table([Orders])", eWatchType_DefaultTable, "->[Orders]"},
        {"No default table", eWatchType_DefaultTable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCode);
        // A script that failed would leave the previous setting in place, so the value is compared
        // only after a successful run.
        ASSERT_EQ(fHarness->Run(c.fCode), 0);
        EXPECT_EQ(StateValue(c.fType), c.fExpected);
    }
}

TEST_F(DatabaseWatchItems, TheQueryDestinationShowsWhereResultsGoAsItsChild)
{
    AddClient("Ann", 1, 10);
    AWatchContext context = Context();
    std::unique_ptr<AWatch> destination(AWatch_NewRuntimeItem(eWatchType_SearchDestination));
    ASSERT_NE(destination, nullptr);
    // The row is kept for the whole test; the destination changes under it, and the same row is
    // expanded again for each case.
    const int32_t row = context.AddWatch(-1, -1, *destination);
    ASSERT_NE(row, -1);
    EXPECT_FALSE(destination->IsExpandable(context)) << "the current selection has no child";

    struct Case {
        const char* fCode;
        std::string fChild;   // the child's label, its value's start
    };
    // One client was added, so the set of all records shows 1. The named selection gives just the
    // start "picked=", which leaves its value open.
    const Case cases[] = {
        {"Select all records([Clients])\nMake set([Clients];\"found\")\nSet query destination(1;\"found\")", "found=1"},
        {"Set query destination(2;\"picked\")", "picked="},
        {"vCount:=7\nSet query destination(3;vCount)", "vCount=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCode);
        ASSERT_EQ(fHarness->Run(c.fCode), 0);
        // The view is refreshed after the script, so that the row reflects the new destination
        // before it is expanded.
        fDelegate.UpdateContents(false);
        EXPECT_TRUE(destination->IsExpandable(context));
        fTree->ExpandItem(row);
        const std::vector<std::string> rows = Rows(row);
        // Exactly one child: the one of the previous destination must not remain beside the new
        // one.
        ASSERT_EQ(rows.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(rows[0].rfind(c.fChild, 0), 0u) << rows[0];
        // Collapsing removes the child rows, so the next case builds its child anew.
        fTree->CollapseItem(row);
        EXPECT_TRUE(Rows(row).empty());
    }
    // Back to the current selection: the row is no longer expandable.
    ASSERT_EQ(fHarness->Run("Set query destination(0)"), 0);
    EXPECT_FALSE(destination->IsExpandable(context));
}

// The item of a pointer shows the whole variable, also for a pointer to
// one of its elements; a field pointer gives its field, a table pointer its
// table.
TEST_F(DatabaseWatchItems, APointerIsWatchedAsItsWholeVariableOrItsField)
{
    // Element 2 is set to 5 while the array has 3 elements, so a row showing 3 proves that the
    // array is shown and not the element pointed to.
    ASSERT_EQ(fHarness->Run("Declare longint array(aCount;3)\naCount{2}:=5\nvTotal:=9"), 0);
    struct Case {
        VRefPtr<V8ZPointer> fPointer;
        std::string fRow;   // the item's label and value
    };
    // The third argument is the array element, with -1 for a plain variable. A field pointer with
    // field 0 stands for the table itself. No client has been added, so the field shows an empty
    // text and the table shows 0 records.
    const Case cases[] = {
        {AdoptRef(V8ZPointer::CreateVariablePointer(1, VString("aCount"), 2, -1, &fHarness->Context())), "aCount=3"},
        {AdoptRef(V8ZPointer::CreateVariablePointer(1, VString("vTotal"), -1, -1, &fHarness->Context())), "vTotal=9"},
        {AdoptRef(V8ZPointer::CreateFieldPointer(1, 1)), "[Clients]Name=\"\""},
        {AdoptRef(V8ZPointer::CreateFieldPointer(1, 0)), "[Clients]=0"},
    };
    for (const Case& c : cases) {
        AWatchContext context = Context();
        std::unique_ptr<AWatch> item(BuildWatchFromPointer(context, c.fPointer.Get()));
        ASSERT_NE(item, nullptr);
        const int32_t row = context.AddWatch(-1, -1, *item);
        ASSERT_NE(row, -1);
        VString label, value;
        fTree->GetItemLabel(row, &label, &value, nullptr, false);
        EXPECT_EQ(label.ToStdString() + "=" + value.ToStdString(), c.fRow);
    }
    AWatchContext context = Context();
    // No pointer gives no item, so callers have to check the result before adding it.
    EXPECT_EQ(BuildWatchFromPointer(context, nullptr), nullptr);
}

// Two clients are selected and then reduced to Bob, the one with code 2. The same item first shows
// 2 and then 1, since it reads the size of the current selection each time.
TEST_F(DatabaseWatchItems, ATableShowsItsSelectionAndListsItsFieldsInEitherOrder)
{
    AddClient("Ann", 1, 10);
    AddClient("Bob", 2, 20);
    ASSERT_EQ(fHarness->Run("Select all records([Clients])"), 0);
    AWatchTable clients(kClients);
    EXPECT_EQ(Value(clients), "2");
    ASSERT_EQ(fHarness->Run("Query records([Clients];[Clients]Code;=;2)"), 0);
    EXPECT_EQ(Value(clients), "1");

    // The label options add the numbers, and a field's type.
    struct LabelCase {
        AWatch* fItem;
        uint32_t fOptions;
        std::string fLabel;
    };
    AWatchField code(kClients, 2);
    AWatchContext labels = Context();
    // Option 2 appends the numbers: table 1 becomes " - [1]" and field 2 of it " - [1]2".
    for (const LabelCase& c : {LabelCase{&clients, 0, "[Clients]"}, LabelCase{&clients, 2, "[Clients] - [1]"},
                               LabelCase{&code, 0, "[Clients]Code"}, LabelCase{&code, 2, "[Clients]Code - [1]2"}}) {
        VString text;
        c.fItem->GetLabelString(text, labels, c.fOptions);
        EXPECT_EQ(text.ToStdString(), c.fLabel);
    }
    VString typed;
    code.GetLabelString(typed, labels, 6);   // the type's name follows when the type names are installed
    // Option 6 contains the 2 that adds the numbers. Only the start is compared, because the
    // type's name depends on what is installed.
    EXPECT_EQ(typed.ToStdString().rfind("[Clients]Code - [1]2", 0), 0u) << typed.ToStdString();

    // A number that names no table shows nothing and opens on nothing.
    AWatchTable missing(40);
    AWatchContext context = Context();
    VString label;
    missing.GetLabelString(label, context, 0);
    EXPECT_TRUE(label.IsEmpty());
    EXPECT_EQ(Value(missing), "");
    // Nothing may be opened under a table that does not exist, so the item must not offer to
    // expand.
    EXPECT_FALSE(missing.IsExpandable(context));

    // Expanded: its locked records first, then its fields in number order,
    // or in name order with the sorting option.
    const int32_t row = context.AddWatch(-1, -1, clients);
    ASSERT_NE(row, -1);
    fTree->ExpandItem(row);
    std::vector<std::string> rows = Rows(row);
    // Four rows: the locked records and the three fields of Clients.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].rfind("Locked records in ", 0), 0u) << rows[0];
    // The query above left Bob as the one selected record, and the fields show his values.
    EXPECT_EQ(rows[1], "[Clients]Name=\"Bob\"");
    EXPECT_EQ(rows[2], "[Clients]Code=2");
    EXPECT_EQ(rows[3], "[Clients]Amount=20");
    fTree->CollapseItem(row);
    EXPECT_TRUE(Rows(row).empty());
    // The option is added to those already set, so the others stay. It is changed while the row is
    // collapsed and takes effect when the children are built again.
    fDelegate.SetViewOptions(fDelegate.GetViewOptions() | kWatchView_SortFields);
    fTree->ExpandItem(row);
    rows = Rows(row);
    ASSERT_EQ(rows.size(), 4u);
    // Compares the label up to the equals sign; the values were checked in the first expansion,
    // and here only the order counts: Amount, Code, Name.
    EXPECT_EQ(rows[1].substr(0, 16), "[Clients]Amount=");
    EXPECT_EQ(rows[2].substr(0, 14), "[Clients]Code=");
    EXPECT_EQ(rows[3].substr(0, 14), "[Clients]Name=");
}

TEST_F(DatabaseWatchItems, LockedRecordsCountTheLocksTheEngineHoldsOnTheTable)
{
    AddClient("Ann", 1, 10);
    AddClient("Bob", 2, 20);
    AWatchLockedRecords locked(kClients);
    EXPECT_EQ(Value(locked), "0");
    // A record loaded in read-write mode holds its lock until it is unloaded.
    ASSERT_EQ(fHarness->Run("Set read write([Clients])\nSelect all records([Clients])\nGo to first record([Clients])"),
              0);
    // Two records are selected but just one is loaded, so there is one lock. The count follows
    // loading and not the size of the selection.
    EXPECT_EQ(Value(locked), "1");
    ASSERT_EQ(fHarness->Run("Unload current record([Clients])"), 0);
    EXPECT_EQ(Value(locked), "0");
    AWatchLockedRecords missing(40);
    // A number that names no table counts as no locks and shows "0", unlike the table item, which
    // shows an empty text.
    EXPECT_EQ(Value(missing), "0");
}

TEST_F(DatabaseWatchItems, AnObjectFieldOpensOnItsValuesMembers)
{
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> notes(fBase->CreateTable(VString("Notes"), {datatest::FieldDef("Info", DB8Z_Object)}, err),
                              false);
    ASSERT_TRUE(notes) << err;
    // The table was created after the fixture's set-up, so the proxies have to be built again
    // before the database can find it by name.
    ASSERT_TRUE(InitTableProxies());
    const int16_t table = fDatabase->FindTableNoByName(VString("Notes"));
    ASSERT_GT(table, 0);
    // The record stays current after it is saved, and the field item reads its object from there.
    ASSERT_EQ(fHarness->Run("Create new record([Notes])\n$o:=Object new(\"size\";3;\"color\";\"red\")\n"
                            "[Notes]Info:=$o\nSave current record([Notes])"),
              0);
    AWatchField info(table, 1);
    AWatchContext context = Context();
    EXPECT_TRUE(info.IsExpandable(context));
    AWatchField code(kClients, 2);
    // Being expandable depends on the field's type: a long integer has no members to show.
    EXPECT_FALSE(code.IsExpandable(context));
    const int32_t row = context.AddWatch(-1, -1, info);
    ASSERT_NE(row, -1);
    fTree->ExpandItem(row);
    // The members come as color, then size, although the object was made with size first.
    EXPECT_EQ(Rows(row), (std::vector<std::string>{".color=\"red\"", ".size=3"}));
    fTree->CollapseItem(row);
    EXPECT_TRUE(Rows(row).empty());
    // A change of the record shows at the next expansion.
    ASSERT_EQ(fHarness->Run("[Notes]Info.size:=4"), 0);
    // The row was collapsed when the script changed the member, so this expansion has to read the
    // object again and show 4 instead of 3.
    fTree->ExpandItem(row);
    EXPECT_EQ(Rows(row), (std::vector<std::string>{".color=\"red\"", ".size=4"}));
}

TEST_F(DatabaseWatchItems, FieldsAreTypedByTheirKindExceptPicturesSubrecordsAndBLOBs)
{
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> media(
        fBase->CreateTable(VString("Media"),
                           {datatest::FieldDef("Photo", DB8Z_Image), datatest::FieldDef("Data", DB8Z_Blob)}, err),
        false);
    ASSERT_TRUE(media) << err;
    ASSERT_TRUE(InitTableProxies());
    AddClient("Ann", 1, 10);
    // The edits below need a current record to go to; selecting all records makes Ann's the one.
    ASSERT_EQ(fHarness->Run("Select all records([Clients])"), 0);
    AWatchContext context = Context();

    struct Case {
        int16_t fField;
        const char* fTyped;
        std::string fShown;   // the value shown after the edit
    };
    // The typed text is converted to the field's kind. An alpha value is typed without quotes but
    // shown with them, while numbers are shown as typed.
    const Case cases[] = {
        {1, "Zoe", "\"Zoe\""},   // an alpha field
        {2, "42", "42"},         // a long integer
        {3, "2.5", "2.5"},       // a real
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fTyped);
        AWatchField field(kClients, c.fField);
        EXPECT_TRUE(field.IsOKToEditValue(context));
        (void)field.SetValueString(VString(c.fTyped), context);
        // Read back through the item, so this checks what the field now holds and not the text
        // that was passed in.
        EXPECT_EQ(Value(field, 0x40), c.fShown);
    }
    // Reads the name apart from the watch item, to prove that the record changed and not just the
    // display.
    EXPECT_EQ(CurrentName(), "Zoe") << "the edit went to the current record";

    const int16_t mediaTable = fDatabase->FindTableNoByName(VString("Media"));
    ASSERT_GT(mediaTable, 0);
    // Field 1 is a picture and field 2 a BLOB. Both are refused twice over: the item does not
    // offer editing, and setting a value directly fails too.
    for (int16_t f : {int16_t(1), int16_t(2)}) {
        AWatchField field(mediaTable, f);
        EXPECT_FALSE(field.IsOKToEditValue(context)) << "field " << f;
        EXPECT_FALSE(field.SetValueString(VString("x"), context)) << "field " << f;
    }
    // A field that does not exist has the undefined kind and takes nothing.
    AWatchField missing(kClients, 9);
    // Clients has three fields, so 9 names none. The item can still be made and asked; it reports
    // kind 5 and an empty value instead of failing.
    EXPECT_EQ(missing.GetVarKind(context, nullptr, nullptr), 5);
    EXPECT_FALSE(missing.IsOKToEditValue(context));
    EXPECT_EQ(Value(missing), "");
}

}   // namespace

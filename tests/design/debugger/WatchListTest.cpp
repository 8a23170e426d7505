// Watch lists against real interpreter processes and a real outline
// control: the factory and the row references, the standard categories of
// a process and of a stopped frame (variables, locals, parameters, the
// objects of the current lines), value edits written back into the
// variables, expressions typed, copied, pasted and dropped between lists,
// and both stored forms of a list, with the damaged inputs they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "design/debugger/VDebugger.h"
#include "design/debugger/detail/VWatchViewDelegate.h"
#include "design/debugger/watch/detail/AWatchCategories.h"
#include "design/debugger/watch/detail/AWatchValues.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/model/VJSONForm.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VSystem.h"
#include "design/debugger/watch/detail/AWatchForms.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/formulas/FormulaTokenize.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VScrap.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/ipc/VTimingCounters.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "platform/core/VStorageLocker.h"
#include "values/detail/CellSlots.h"
#include "values/tokens/V8ZFormulaBuilder.h"

using interp_test::Harness;
using namespace ovak;
using WatchCommand = VScriptedDebugFront::Command;

namespace {

// Registered from a namespace-scope initializer, so it happens before the runner starts; gtest
// takes ownership of the environment and runs its set-up ahead of the first test. The variable
// itself is there to give the call a place to run.
const auto* sWatchEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

// A watch list shown by a real outline control.
struct wl_List {
    // Context and link go into the delegate before the tree exists, since the tree is created with
    // a callback that receives the delegate. The addresses of fFrame and fDelegate are handed out
    // here, so a wl_List has to stay where it was built.
    wl_List(uint32_t inOptions, bool inDebugger, VDBLanguageContext* inContext, cctLink* inLink = nullptr)
        : fDelegate(inOptions, inDebugger)
    {
        fDelegate.SetLanguageContext(inContext);
        // A null link means a list with no stopped frame behind it; the tests of locals,
        // parameters and line objects pass the link they get at the stop.
        if (inLink != nullptr)
            fDelegate.SetCctLink(inLink);
        fTree.reset(ATreeView_Mac::Create(&fFrame, nullptr, VRect{0, 0, 400, 600}, 0.5,
                                          kTVStyle_Editable | kTVStyle_Selectable | kTVStyle_MultipleSelection |
                                              kTVStyle_TwoColumns | kTVStyle_SendDeleted,
                                          &VWatchViewDelegate::TreeCallBack, &fDelegate, nullptr));
        // Closes the circle: the tree reaches the delegate through its callback data, and the
        // delegate can now reach the tree for its own changes.
        fDelegate.SetTree(fTree.get());
    }
    // The tree goes first because its callback points at fDelegate. Reverse member order would
    // give the same result as long as fTree stays the last member; the explicit reset keeps it
    // true if members are moved.
    ~wl_List() { fTree.reset(); }

    ATreeView_Mac* Tree() const { return fTree.get(); }
    AWatchContext Context() { return AWatchContext(&fDelegate, nullptr); }
    // One GetItemLabel call serves both columns: the first output is the label, the next one the
    // value, and null is passed for the column that is not wanted. Value() does the same the other
    // way round.
    std::string Label(int32_t inRow) const
    {
        VString label;
        fTree->GetItemLabel(inRow, &label, nullptr, nullptr, false);
        return label.ToStdString();
    }
    std::string Value(int32_t inRow) const
    {
        VString value;
        fTree->GetItemLabel(inRow, nullptr, &value, nullptr, false);
        return value.ToStdString();
    }
    // The children of a row (the top level for -1) as "label=value".
    std::vector<std::string> Rows(int32_t inParent = -1, bool inValues = false) const
    {
        std::vector<std::string> rows;
        // Starts with code 1 from the parent and goes on with code 4 from the row just read, until
        // -1. A parent with no rows in the tree gives an empty vector, so most categories are
        // expanded before they are read.
        for (int32_t r = TVGetNextItem(fTree.get(), inParent, 1); r != -1; r = TVGetNextItem(fTree.get(), r, 4))
            rows.push_back(inValues ? Label(r) + "=" + Value(r) : Label(r));
        return rows;
    }
    // The child row of a parent with that label, -1 when none.
    int32_t Find(int32_t inParent, const std::string& inLabel) const
    {
        // With equal labels the first row wins. Beware of nested calls: a failed inner Find
        // returns -1, which the outer one takes as the top level, so it searches there instead of
        // failing.
        for (int32_t r = TVGetNextItem(fTree.get(), inParent, 1); r != -1; r = TVGetNextItem(fTree.get(), r, 4))
            if (Label(r) == inLabel)
                return r;
        return -1;
    }
    // Goes through the same context call as typed expressions. New rows land above the older ones:
    // adding vA and then vA+1 gives a list that reads vA+1, vA, which the expected orders in the
    // tests below rely on.
    int32_t AddExpression(const std::string& inText)
    {
        AWatchContext context = Context();
        return context.AddExpression(VString(inText.c_str()), false, true);
    }

    VFrame fFrame{VRect{0, 0, 400, 600}};
    VWatchViewDelegate fDelegate;
    // Declared last: it is built from the two members above it and has to be destroyed before
    // them.
    std::unique_ptr<ATreeView_Mac> fTree;
};

// Tokenizes against the harness's application database. The result is a formula handle; a caller
// that keeps it after building an item gives it to DisposeFormula.
calcrec** wl_Tokenize(Harness& ioHarness, const std::string& inText)
{
    return wTokenize(nullptr, VString(inText.c_str()), ioHarness.ApplicationDatabase(), false, false);
}

// gtest builds a new fixture object for each test, so fHarness is constructed afresh and a test
// has to make the variables it reads itself.
class WatchLists : public ::testing::Test {
protected:
    Harness fHarness;
};

}   // namespace

TEST(WatchItems, TheFactoryMakesAnItemOfEachMappedTypeAndNoneForTheOthers)
{
    // The numbers are cast to the enum on purpose, gaps included: 10, 30, 45, 52, 53 and 57 are
    // left out here and have to give null below. The damaged-input tests reuse 52 and 57 as types
    // that make no item.
    for (int type : {6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                     26, 27, 28, 29, 46, 47, 48, 49, 50, 51, 54, 55, 56, 58, 59, 63, 64, 65, 66}) {
        std::unique_ptr<AWatch> watch(AWatch::NewWatch(eWatchType(type), eWatchCategory_None));
        ASSERT_NE(watch, nullptr) << type;
        EXPECT_EQ(watch->GetType(), type);
    }
    for (int type : {0, 2, 3, 4, 5, 10, 30, 45, 52, 53, 57, 61, 62, 67, 1000, -1})
        EXPECT_EQ(AWatch::NewWatch(eWatchType(type), eWatchCategory_None), nullptr) << type;
    // A category item needs the second argument as well: the same type gives an item for 13 and
    // null for 14, so the category number decides here.
    for (int category : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 25, 26, 27, 28, 31, 32}) {
        std::unique_ptr<AWatch> watch(AWatch::NewWatch(eWatchType_Category, eWatchCategories(category)));
        ASSERT_NE(watch, nullptr) << category;
        EXPECT_EQ(static_cast<AWatchCategory*>(watch.get())->GetCategory(), category);
    }
    for (int category : {0, 14, 24, 29, 30, 33})
        EXPECT_EQ(AWatch::NewWatch(eWatchType_Category, eWatchCategories(category)), nullptr) << category;
}

TEST(WatchItems, RowReferencesGiveAnItemOnlyForLiveHandlesOfTheirTableAndForTags)
{
    // Taken before the inner scope and compared after it, so an item kept by a table, a holder or
    // a tag lookup beyond its life shows up as a difference.
    const int32_t living = AWatch::sCount;
    {
        AWatchRowTable table, other;
        // The table holds the item from here on; the test gets a number back, not a pointer.
        const int64_t handle = table.Add(new AWatchConstant(VString("Is a variable")));
        // Live handles are above 255 and have their two low bits clear. That is what lets a lookup
        // tell them from small numbers and from references with low bits set, such as 0x102 and
        // 0x103 below.
        ASSERT_GT(handle, 255);
        EXPECT_EQ(handle & 3, 0);
        AWatchRef holder;
        GetWatchFromRefCon(handle, holder, &table);
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->GetType(), eWatchType_Constant);
        // The holder keeps the item once its row is gone; the handle is dead.
        table.Remove(handle);
        // Two references existed, the table's and the holder's. Removing the row dropped the
        // first, so one is left and the item is still usable through the holder.
        EXPECT_EQ(holder->GetRefCount(), 1);
        // Small numbers, two values with low bits set, the removed handle, a negative one, and the
        // removed handle plus 2^32, which has the same low 32 bits and would pass if the upper
        // half were ignored.
        const std::vector<int64_t> dead = {0, 1, 255, 0x102, 0x103, handle, handle + (int64_t(1) << 32), -4};
        for (int64_t reference : dead) {
            AWatchRef none;
            GetWatchFromRefCon(reference, none, &table);
            EXPECT_FALSE(none) << reference;
            GetWatchFromRefCon(reference, none, &other);
            EXPECT_FALSE(none) << reference;
        }
        // A handle of another list's table names nothing here.
        const int64_t foreign = other.Add(new AWatchConstant(VString("Is a field")));
        AWatchRef stray;
        GetWatchFromRefCon(foreign, stray, &table);
        // Two tables may hand out equal numbers, so the lookup is allowed to find something in its
        // own table. What it must not return is the item that belongs to the other one.
        EXPECT_TRUE(!stray || stray.Get() != other.Find(foreign));

        AWatchRef field, tableItem;
        // Tags carry their table and field numbers in the reference itself, so they resolve with a
        // null row table. Field number 0 stands for the table: (3, 7) gives a field item, (3, 0)
        // the item of table 3.
        GetWatchFromRefCon(AWatch_MakeFieldTag(3, 7), field, nullptr);
        GetWatchFromRefCon(AWatch_MakeFieldTag(3, 0), tableItem, nullptr);
        ASSERT_TRUE(field);
        ASSERT_TRUE(tableItem);
        EXPECT_EQ(field->GetType(), eWatchType_Field);
        EXPECT_EQ(tableItem->GetType(), eWatchType_Table);
        EXPECT_EQ(static_cast<AWatchTable*>(tableItem.Get())->GetTable(), 3);
    }
    // By now both tables and the holders are destroyed, and so are the items made on the fly for
    // the two tags.
    EXPECT_EQ(AWatch::sCount, living);
}

TEST_F(WatchLists, ALoneTableBecomesATableItemAndAnExpressionStaysOne)
{
    V8ZFormulaBuilder builder;
    // A field reference with field number 0 is a table, the same convention as in the tags above;
    // alone in a formula it becomes a table item instead of an expression.
    ASSERT_TRUE(builder.PutField(2, 0));
    std::unique_ptr<AWatch> table(AWatch::NewWatchFromCalc(nullptr, nullptr, builder.Create()));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetType(), eWatchType_Table);
    std::unique_ptr<AWatch> expression(AWatch::NewWatchFromCalc(nullptr, nullptr, wl_Tokenize(fHarness, "vA+1")));
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(expression->GetType(), eWatchType_Expression);
    // A null formula gives a null item, so callers can pass on the result of a failed tokenizing.
    EXPECT_EQ(AWatch::NewWatchFromCalc(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WatchLists, TheSmallestExpressionAroundATokenTakesItsBracketsWhenTheyClose)
{
    struct Case {
        const char* fLine;
        // Counted in tokens from 1. In vX:=vA token 1 is vX, 2 is the assignment and 3 is vA, so 0
        // and 9 lie outside the line and 2 names no expression.
        int16_t fPosition;
        const char* fExpected;   // "" none
    };
    // In vX:=aT{vI}+1 the search starts at token 3, aT, goes on through the closing bracket and
    // stops before +1. With aT{aU{1}} the inner bracket closes first, so the depth has to be
    // counted to reach the outer one.
    const Case cases[] = {
        {"vX:=aT{vI}+1", 3, "aT{vI}"},
        {"vX:=aT{aU{1}}", 3, "aT{aU{1}}"},
        {"vX:=vA", 3, "vA"},
        {"vX:=vA", 1, "vX"},
        {"vX:=vA", 0, ""},
        {"vX:=vA", 9, ""},
        {"vX:=vA", 2, ""},
    };
    for (const Case& c : cases) {
        calcrec** line = wl_Tokenize(fHarness, c.fLine);
        ASSERT_NE(line, nullptr) << c.fLine;
        // Set to 1 by the call when an item was made; starting from 0 makes that visible.
        int16_t done = 0;
        std::unique_ptr<AWatch> watch(
            AWatch::NewWatchFromCalcMinimal(&fHarness.Context(), nullptr, line, c.fPosition, false, &done));
        // Freed before the label is read, so the item has to hold tokens of its own and not point
        // into the line.
        DisposeFormula(line);
        if (*c.fExpected == 0) {
            EXPECT_EQ(watch, nullptr) << c.fLine << " @" << c.fPosition;
            continue;
        }
        ASSERT_NE(watch, nullptr) << c.fLine << " @" << c.fPosition;
        EXPECT_EQ(done, 1);
        // A label is written for a context, and a context needs a delegate; this list exists for
        // that and gets no rows.
        wl_List list(kWatchView_Writable, false, &fHarness.Context());
        AWatchContext context = list.Context();
        VString label;
        watch->GetLabelString(label, context, 0);
        EXPECT_EQ(label.ToStdString(), c.fExpected) << c.fLine;
    }
}

TEST_F(WatchLists, ProcessVariablesAreListedWithoutDollarNamesAndAnEditWritesTheVariable)
{
    // Three process variables of different kinds and one $ name, which must not turn up among the
    // process rows.
    ASSERT_EQ(fHarness.Run("vFirst:=12\n$hidden:=1\nvSecond:=\"abc\"\nvThird:=2.5"), 0);
    wl_List list(kWatchView_Icons, false, &fHarness.Context());
    list.fDelegate.FillWithCategories();
    // Without a stopped line: no line objects, and no locals, parameters
    // or Self under the variables.
    const std::vector<std::string> top = list.Rows();
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), "Variables");
    EXPECT_EQ(list.Find(-1, "Line objects"), -1);
    // Filling again leaves each category once.
    list.fDelegate.FillWithCategories();
    // Comparing the whole top level also catches a changed order, not just a doubled category.
    EXPECT_EQ(list.Rows(), top);

    const int32_t variables = list.Find(-1, "Variables");
    EXPECT_EQ(list.Rows(variables), (std::vector<std::string>{"Interprocess", "Process"}));
    const int32_t process = list.Find(variables, "Process");
    // Expanding makes the rows of the variables. The row stays open for the rest of the test,
    // which is why the refreshes below bring in new variables without another expansion.
    list.Tree()->ExpandItem(process);
    const std::vector<std::string> rows = list.Rows(process, true);
    const std::vector<std::string> expected = {"vFirst=12", "vSecond=\"abc\"", "vThird=2.5"};
    ASSERT_GE(rows.size(), 3u);
    // The process may hold other variables, so the rows are filtered first. Names with "hidden"
    // are let through on purpose: if $hidden were listed, it would break the comparison with the
    // three expected rows.
    std::vector<std::string> ours;
    for (const std::string& r : rows)
        if (r.rfind("vFirst", 0) == 0 || r.rfind("vSecond", 0) == 0 || r.rfind("vThird", 0) == 0 ||
            r.find("hidden") != std::string::npos)
            ours.push_back(r);
    EXPECT_EQ(ours, expected);

    // A typed value goes into the variable in its kind.
    const int32_t first = list.Find(process, "vFirst");
    // The last argument picks the column: true edits the value, false the label. The text "40" is
    // stored as the number 40 because vFirst holds a number.
    list.Tree()->SetItemLabel(first, VString("40"), true);
    EXPECT_EQ(fHarness.Real("vFirst"), 40);
    EXPECT_EQ(list.Value(first), "40");
    // A variable made since shows after a refresh.
    ASSERT_EQ(fHarness.Run("vFourth:=4"), 0);
    list.fDelegate.UpdateContents(false);
    EXPECT_NE(list.Find(process, "vFourth"), -1);

    // An array of more than 100 elements opens on its current element,
    // its element 0 and elements 1 to 100.
    ASSERT_EQ(fHarness.Run("Declare longint array(aBig;150)"), 0);
    list.fDelegate.UpdateContents(false);
    const int32_t big = list.Find(process, "aBig");
    ASSERT_NE(big, -1);
    list.Tree()->ExpandItem(big);
    const std::vector<std::string> elements = list.Rows(big);
    // One row for the current element, one for element 0 and 100 for elements 1 to 100 make 102;
    // elements 101 to 150 are not listed.
    ASSERT_EQ(elements.size(), 102u);
    EXPECT_EQ(elements.back(), "aBig{100}");
}

TEST_F(WatchLists, AnUndefinedValueTakesWhatItsTextReadsAsInJSON)
{
    struct Case {
        const char* fText;
        uint8_t fKind;
        // An empty string means that the kind alone is checked, as for the object.
        const char* fCheck;
    };
    // The quoted and the bare abc both end as the text abc: JSON text loses its quotes, and text
    // that is not JSON is taken as it stands.
    const Case cases[] = {
        {"12", CV_Real, "12"},
        {"\"abc\"", CV_StrUnicode, "abc"},
        {"abc", CV_StrUnicode, "abc"},
        {"{\"a\":1}", CV_Object, ""},
    };
    for (const Case& c : cases) {
        // Runs in each round because the edit of the round before gave vU a value. Assigning a
        // variable that was not set leaves vU undefined, which the next check confirms.
        ASSERT_EQ(fHarness.Run("CLEAR VARIABLE(vU)\nvU:=vNeverSet"), 0);
        ASSERT_EQ(fHarness.Kind("vU"), CV_Undefined);
        wl_List list(kWatchView_Writable, false, &fHarness.Context());
        const int32_t row = list.AddExpression("vU");
        ASSERT_NE(row, -1);
        list.Tree()->SetItemLabel(row, VString(c.fText), true);
        EXPECT_EQ(fHarness.Kind("vU"), c.fKind) << c.fText;
        // The expected number is written out as 12, since one case is numeric. Another CV_Real
        // case would need its number taken from fCheck.
        if (*c.fCheck != 0 && c.fKind == CV_Real)
            EXPECT_EQ(fHarness.Real("vU"), 12);
        else if (*c.fCheck != 0)
            EXPECT_EQ(fHarness.Text("vU"), c.fCheck);
    }
}

TEST_F(WatchLists, TypedLabelsReplaceTheRowOnlyWhenTheyReadAsAnExpression)
{
    ASSERT_EQ(fHarness.Run("vA:=5\nvB:=7"), 0);
    wl_List list(kWatchView_Writable, false, &fHarness.Context());
    ASSERT_NE(list.AddExpression("vA"), -1);
    const int32_t row = list.Find(-1, "vA");
    ASSERT_NE(row, -1);
    EXPECT_EQ(list.Value(row), "5");
    // False as the last argument edits the label, so the row's expression is replaced in place; vB
    // is 7 and the new value 14.
    list.Tree()->SetItemLabel(row, VString("vB*2"), false);
    EXPECT_EQ(list.Rows(-1, true), (std::vector<std::string>{"vB*2=14"}));
    // Text that does not tokenize leaves the row.
    list.Tree()->SetItemLabel(list.Find(-1, "vB*2"), VString("vB*(2"), false);
    EXPECT_EQ(list.Rows(), (std::vector<std::string>{"vB*2"}));
    // The same expression typed again is found, not added twice.
    EXPECT_NE(list.AddExpression("vB*2"), -1);
    EXPECT_EQ(list.Rows().size(), 1u);
    // An expression that cannot be evaluated shows nothing and takes no edit.
    const int32_t bad = list.AddExpression("vA/\"x\"");
    ASSERT_NE(bad, -1);
    EXPECT_EQ(list.Value(bad), "");
    list.Tree()->SetItemLabel(bad, VString("3"), true);
    EXPECT_EQ(list.Value(bad), "");

    // A new expression opens its label for editing at once; the
    // categories list makes none.
    EXPECT_TRUE(list.fDelegate.DoCommand(VWatchViewDelegate::kCmdNewExpression));
    const int32_t fresh = TVGetNextItem(list.Tree(), -1, 0);
    ASSERT_NE(fresh, -1);
    // The row must be the one under edit when the command returns, so that the user can type at
    // once.
    EXPECT_EQ(list.Tree()->GetEditItem(), fresh);
    // Options 0 leave out kWatchView_Writable, which is what makes this a list that takes no
    // expressions.
    wl_List categories(0, false, &fHarness.Context());
    EXPECT_FALSE(categories.fDelegate.DoCommand(VWatchViewDelegate::kCmdNewExpression));
    EXPECT_TRUE(categories.Rows().empty());
}

TEST_F(WatchLists, TheStreamFormCarriesRowsInOrderOnceAndStopsAtTheFirstBadRecord)
{
    ASSERT_EQ(fHarness.Run("vA:=1\nDeclare longint array(aL;3)"), 0);
    // The rows are added as aL, vA+1, vA and so stand in the opposite order, newest on top, which
    // is the order the saved labels show.
    wl_List source(kWatchView_Writable, false, &fHarness.Context());
    ASSERT_NE(source.AddExpression("aL"), -1);
    ASSERT_NE(source.AddExpression("vA+1"), -1);
    ASSERT_NE(source.AddExpression("vA"), -1);
    // Done before saving, because the expansion travels with the row.
    source.Tree()->ExpandItem(source.Find(-1, "aL"));
    AWatchContext context = source.Context();
    VPtrStream stream;
    VString labels;
    ASSERT_EQ(context.GetWatches(false, &stream, &labels), VE_OK);
    EXPECT_EQ(labels.ToStdString(), "vA\nvA+1\naL");
    // A copy of the stream's bytes, so that the damaged versions below can be cut and changed
    // freely.
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(stream.GetDataPtr()),
                               static_cast<const uint8_t*>(stream.GetDataPtr()) + stream.GetDataSize());

    wl_List target(kWatchView_Writable, false, &fHarness.Context());
    AWatchContext targetContext = target.Context();
    // Returns the number of rows added. Loading keeps the stored order, although expressions typed
    // one by one would pile up in reverse.
    EXPECT_EQ(targetContext.LoadWatches(bytes.data(), int32_t(bytes.size())), 3);
    EXPECT_EQ(target.Rows(), (std::vector<std::string>{"vA", "vA+1", "aL"}));
    // The expanded array comes back expanded, with its elements.
    EXPECT_FALSE(target.Rows(target.Find(-1, "aL")).empty());
    // Loading again adds nothing.
    EXPECT_EQ(targetContext.LoadWatches(bytes.data(), int32_t(bytes.size())), 0);
    EXPECT_EQ(target.Rows().size(), 3u);

    // Damaged blocks: what comes before the first bad record stays.
    struct Damage {
        std::vector<uint8_t> fBytes;
        // Rows expected to survive, that is those read before the damage.
        size_t fRows;
    };
    // Seven bytes off the end fall into the last record, aL, so vA and vA+1 are read and the third
    // is refused.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 7);
    std::vector<uint8_t> unknown = bytes;
    // Changing the low byte is enough for a small type number. 52 makes no item in the factory
    // test, and as it sits in the first record nothing is loaded.
    unknown[1] = 52;   // the first record's type (little-endian int32 after the marker)
    std::vector<uint8_t> huge = bytes;
    // The four bytes read 0x7FFFFFFF, or 2147483647, the largest int32. The size has to be
    // compared with what is left in the block; adding it to an offset in 32 bits would overflow.
    huge[5] = 0xFF;   // the first formula's size
    huge[6] = 0xFF;
    huge[7] = 0xFF;
    huge[8] = 0x7F;
    // The short ones end after no byte, after the marker, and after the marker and type, so
    // reading runs out at a different point in each.
    const Damage damages[] = {
        {{}, 0}, {{0}, 0}, {{1}, 0}, {{2, 66, 0, 0, 0}, 0}, {cut, 2}, {unknown, 0}, {huge, 0},
    };
    for (const Damage& d : damages) {
        // A new list for each case; otherwise rows left from one case would count in the next, or
        // be passed over as already present.
        wl_List fresh(kWatchView_Writable, false, &fHarness.Context());
        AWatchContext freshContext = fresh.Context();
        (void)freshContext.LoadWatches(d.fBytes.data(), int32_t(d.fBytes.size()));
        // The test is about the rows that stay, so the returned count is ignored. For the empty
        // case the data pointer may be null, with size 0.
        EXPECT_EQ(fresh.Rows().size(), d.fRows) << d.fBytes.size();
    }
}

TEST_F(WatchLists, TheJSONFormKeepsCategoriesExpansionAndSkipsUnusableElements)
{
    wl_List source(0, false, &fHarness.Context());
    source.fDelegate.FillWithCategories();
    // Expansion is the state to be kept, so one category is opened before saving and its flag is
    // read back from the target.
    source.Tree()->ExpandItem(source.Find(-1, "Constants"));
    AWatchContext context = source.Context();
    VJSONValue saved;
    context.GetWatches(false, saved, -1, false);
    ASSERT_TRUE(saved.IsArray());

    wl_List target(0, false, &fHarness.Context());
    AWatchContext targetContext = target.Context();
    EXPECT_GT(targetContext.LoadWatches(saved), 0);
    // Labels and order both match; the target was not filled by itself, so its rows come from the
    // saved value.
    EXPECT_EQ(target.Rows(), source.Rows());
    TVItemInfo info;
    ASSERT_TRUE(TVGetItemInfo(target.Tree(), target.Find(-1, "Constants"), &info));
    EXPECT_NE(info.flags & kTVFlag_Expanded, 0u);

    VJSONValue mixed;
    // Twelve elements, five usable: vA+2, the named constant, the set, the process and the slot.
    // Skipped are the formula that does not close, the two with no formula or name, type 57, the
    // type given as text, the element without a type and the bare 3.
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"([
        {"type": 66, "formula": "vA+2"},
        {"type": 66, "formula": "vA+("},
        {"type": 66},
        {"type": 57},
        {"type": "66", "formula": "vA"},
        {"category": 2},
        3,
        {"type": 19, "constantName": "Is a variable"},
        {"type": 19},
        {"type": 6, "setName": "Picked"},
        {"type": 11, "processNumber": 4},
        {"type": 47, "slot": 2}
    ])"),
                                         mixed),
              VE_OK);
    wl_List list(kWatchView_Writable, false, &fHarness.Context());
    AWatchContext listContext = list.Context();
    // Unlike the stream form, loading goes on after a bad element, since elements of an array can
    // be told apart without understanding the one before. Hence usable rows behind the skipped
    // ones still count.
    EXPECT_EQ(listContext.LoadWatches(mixed), 5);
    EXPECT_EQ(list.Rows().front(), "vA+2");
    // The administration items keep their keys.
    VJSONValue again;
    listContext.GetWatches(false, again, -1, false);
    VString text;
    (void)again.GetArray();
    std::vector<std::string> keys;
    for (size_t i = 0; i < again.GetArray()->GetCount(); ++i) {
        const VJSONObject* o = again.GetArray()->GetAtPtr(i)->GetObject();
        ASSERT_NE(o, nullptr);
        // Names are stored as text and numbers as numbers, so either kind counts as present; a
        // property the item does not have is neither. Keys are collected in row order, so the
        // comparison also checks the order.
        for (const char* key : {"formula", "constantName", "setName", "processNumber", "slot"})
            if (o->GetProperty(VString(key)).IsString() || o->GetProperty(VString(key)).IsNumber())
                keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"formula", "constantName", "setName", "processNumber", "slot"}));
}

TEST_F(WatchLists, RowsGoBetweenListsByCopyPasteAndDropButOnlyIntoWritableOnes)
{
    ASSERT_EQ(fHarness.Run("vA:=3"), 0);
    wl_List categories(0, false, &fHarness.Context());
    wl_List expressions(kWatchView_Writable, false, &fHarness.Context());
    // The peer is where a double click sends a row; it plays no part in the copy and drop that
    // follow.
    categories.fDelegate.SetPeer(&expressions.fDelegate);
    categories.fDelegate.FillWithCategories();
    const int32_t process = categories.Find(categories.Find(-1, "Variables"), "Process");
    categories.Tree()->ExpandItem(process);
    const int32_t variable = categories.Find(process, "vA");
    ASSERT_NE(variable, -1);
    (void)categories.Tree()->SelectItem(variable, false, false);

    VScrap scrap;
    // One copy fills the scrap with two forms: the rows for other watch lists, and their labels as
    // plain text, read back next.
    ASSERT_TRUE(categories.fDelegate.CopySelection(scrap));
    VString text;
    ASSERT_TRUE(scrap.GetText(text));
    EXPECT_EQ(text.ToStdString(), "vA");
    // The categories list takes no rows; the expression list does, by a
    // paste and by a drop.
    EXPECT_FALSE(categories.fDelegate.DoCanAcceptDrag(nullptr, scrap));
    // Refused even when the caller did not ask DoCanAcceptDrag first, so the check sits in the
    // receiving call too.
    EXPECT_EQ(categories.fDelegate.ReceiveWatchesFromScrap(scrap), 0);
    EXPECT_TRUE(expressions.fDelegate.DoCanAcceptDrag(nullptr, scrap));
    expressions.fDelegate.DoReceiveDrag(nullptr, scrap);
    EXPECT_EQ(expressions.Rows(-1, true), (std::vector<std::string>{"vA=3"}));

    // A double click in the categories list sends the row to its peer.
    wl_List other(kWatchView_Writable, false, &fHarness.Context());
    categories.fDelegate.SetPeer(&other.fDelegate);
    // Works on the selected row, still vA from above, and needs neither an event nor a position
    // here.
    categories.fDelegate.DoDoubleClic(nullptr, 0, 0);
    EXPECT_EQ(other.Rows(), (std::vector<std::string>{"vA"}));

    // Bytes another program put under the kind load as far as they read.
    VScrap foreign;
    // After the first byte the next four read as the type 0x7FFFFFFF, which names no item, so
    // reading stops in the first record.
    const uint8_t junk[] = {1, 0xFF, 0xFF, 0xFF, 0x7F, 9, 9};
    ASSERT_TRUE(foreign.PutData(VString(sWatchScrapKind), junk, sizeof junk));
    EXPECT_EQ(expressions.fDelegate.ReceiveWatchesFromScrap(foreign), 0);
    // The refused block leaves the list as it was, with the vA received by the drop.
    EXPECT_EQ(expressions.Rows().size(), 1u);
}

TEST_F(WatchLists, TheExpressionListIsFoundAgainInTheNextSession)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "wl_debuggerWatches.json";
    // Clears a file left by an interrupted run, which would otherwise be loaded as a previous
    // session.
    std::filesystem::remove(file);
    // The lambda below captures nothing, so the path has to be static to be reachable from it. It
    // is assigned apart from its declaration so that a repeated run sets it again.
    static std::string sPath;
    sPath = file.string();
    ABreakListFiles files = ABreakManager::GetListFiles();
    // The list files are shared by the whole program; this copy puts them back at the end, or
    // later tests would use the file of this one.
    const ABreakListFiles saved = files;
    files.fRetainWatchesFile = [](V8ZDatabase*, bool) { return new VFile(VFilePath(VString(sPath.c_str()))); };
    ABreakManager::SetListFiles(files);
    VDebugger* debugger = VDebugger::InstallOn(&fHarness.Root(), fHarness.ApplicationDatabase());
    {
        // The scope ends the first session: its list is destroyed before the second one is made,
        // so what the second shows can come from the file alone.
        wl_List list(kWatchView_Writable, true, &fHarness.Context());
        ASSERT_NE(list.AddExpression("vA+1"), -1);
        ASSERT_NE(list.AddExpression("vB"), -1);
        list.fDelegate.SaveWatches(debugger);
    }
    std::ifstream in(file);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VJSONValue parsed;
    // The file has to be readable JSON as a whole; on failure its text is printed.
    ASSERT_EQ(VJSONImporter::ParseString(VString(json.c_str()), parsed), VE_OK) << json;
    EXPECT_NE(json.find("\"formula\""), std::string::npos);
    {
        wl_List next(kWatchView_Writable, true, &fHarness.Context());
        next.fDelegate.LoadWatches(debugger);
        // vB was added last and stood on top; saving and loading keep that order.
        EXPECT_EQ(next.Rows(), (std::vector<std::string>{"vB", "vA+1"}));
    }
    ABreakManager::SetListFiles(saved);
    std::filesystem::remove(file);
}

TEST_F(WatchLists, AStoppedFrameShowsItsLocalsParametersAndLineObjects)
{
    // Switched on for the stop and back off at the end, because the setting and the scripted front
    // outlive the test.
    SetDesktopInteractionAllowed(true);
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    front.Reset();
    front.SetWaitLimit(20000);
    VDebugger* debugger = VDebugger::InstallOn(&fHarness.Root(), fHarness.ApplicationDatabase());
    fHarness.DeclareMethods({"callee"});
    fHarness.AddMethod("callee", "$vLocal:=$1*2\nvLocal:=$vLocal+$2\n<>vOut:=vLocal+$vLocal");
    VCodeDescriptor* code =
        new VProjectMethodDesc(fHarness.ApplicationDatabase(), VString("callee"),
                               fHarness.ApplicationDatabase()->GetMethodIDFromName(VString("callee")));
    // A result above 0 means the break was set; the local reference to the descriptor is released
    // right after.
    ASSERT_GT(debugger->GetBreakManager()->aAddSimpleBreak(code, 3, false), 0);
    code->Release();

    // Filled inside the stop and checked after the process has ended, so a failed expectation
    // cannot leave the process waiting at the break.
    std::vector<std::string> locals, parameters, lineObjects, variables;
    // The step runs while the process is stopped, with the link of the stopped frame; the Run step
    // pushed after it lets the process go on.
    front.Push(VScriptedDebugFront::Step{WatchCommand::Look, 0, [&](VDebugContext*, cctLink* inLink) {
                                             wl_List list(0, true, inLink->fContext, inLink);
                                             list.fDelegate.FillWithCategories();
                                             const int32_t vars = list.Find(-1, "Variables");
                                             variables = list.Rows(vars);
                                             const int32_t localRow = list.Find(vars, "Local");
                                             list.Tree()->ExpandItem(localRow);
                                             locals = list.Rows(localRow, true);
                                             const int32_t params = list.Find(vars, "Parameters");
                                             list.Tree()->ExpandItem(params);
                                             parameters = list.Rows(params, true);
                                             const int32_t line = list.Find(-1, "Line objects");
                                             list.Tree()->ExpandItem(line);
                                             lineObjects = list.Rows(line);
                                             // An edit of a local goes into the stopped frame.
                                             const int32_t local = list.Find(localRow, "$vLocal");
                                             list.Tree()->SetItemLabel(local, VString("100"), true);
                                         }});
    front.Push(WatchCommand::Run);
    // Gives <>vOut a known value first, so the 111 at the end must come from the started process.
    ASSERT_EQ(fHarness.Run("<>vOut:=0"), 0);
    ASSERT_EQ(fHarness.Run("vP:=Start new process(\"callee\";0;\"callee\";5;1)"), 0);
    ASSERT_TRUE(interp_test::RunUntilIdle(20000));

    EXPECT_EQ(variables, (std::vector<std::string>{"Interprocess", "Process", "Local", "Parameters", "This"}));
    EXPECT_EQ(locals, (std::vector<std::string>{"$vLocal=10"}));
    // Rows 1 and 2 are $1 and $2. The size is asserted first because the indexing below needs it,
    // and the content of row 0 is left open.
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[1], "$1=5");
    EXPECT_EQ(parameters[2], "$2=1");
    // Each object once, the last one found first.
    EXPECT_EQ(lineObjects, (std::vector<std::string>{"<>vOut", "$2", "$vLocal", "vLocal"}));
    // vLocal was 11; the edited local made it 100.
    EXPECT_EQ(fHarness.Real("<>vOut"), 111);
    SetDesktopInteractionAllowed(false);
    front.Reset();
}

TEST_F(WatchLists, AListWhoseProcessEndedAnswersNothingButLetsItsRowsGo)
{
    ASSERT_EQ(fHarness.Run("vA:=3"), 0);
    // On the heap so that it can be destroyed in mid-test and the item count compared on both
    // sides.
    auto list = std::make_unique<wl_List>(kWatchView_Writable, false, &fHarness.Context());
    ASSERT_NE(list->AddExpression("vA"), -1);
    ASSERT_NE(list->AddExpression("vA+1"), -1);
    EXPECT_EQ(list->Rows(-1, true), (std::vector<std::string>{"vA+1=4", "vA=3"}));
    EXPECT_EQ(list->fDelegate.GetRowTable().GetLiveCount(), 2u);
    // A process number no process has: the one watched ended.
    list->fDelegate.SetTaskID(987654);
    // Both columns come back empty, so each row reads "=". The rows themselves stay; their number
    // still matches.
    EXPECT_EQ(list->Rows(-1, true), (std::vector<std::string>{"=", "="}));
    list->fDelegate.UpdateContents(true);
    TVDeleteItem(list->Tree(), TVGetNextItem(list->Tree(), -1, 1));
    // Deleting a tree row must release its handle even though the watched process cannot be
    // reached, or the items would pile up.
    EXPECT_EQ(list->fDelegate.GetRowTable().GetLiveCount(), 1u);
    const int32_t living = AWatch::sCount;
    list.reset();
    // Less than, not an exact number: the row left over has to go, whatever else the list held.
    EXPECT_LT(AWatch::sCount, living);
}

TEST_F(WatchLists, ASharedObjectInUseElsewhereShowsBusyWithoutWaiting)
{
    ASSERT_EQ(fHarness.Run("vShared:=New shared object(\"a\";1)"), 0);
    const champvar_template<256>* cell = fHarness.Cell("vShared");
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->fKind, CV_Object);
    // The kind is asserted above because CellPtr reads the cell as an object pointer and relies on
    // it being one.
    const VJSONObject* object = cvdetail::CellPtr<VJSONObject>(*cell);
    ASSERT_NE(object, nullptr);
    VStorageLocker* locker = object->GetStorage();
    ASSERT_NE(locker, nullptr);
    wl_List list(kWatchView_Writable, false, &fHarness.Context());
    const int32_t row = list.AddExpression("vShared");
    ASSERT_NE(row, -1);
    EXPECT_NE(list.Value(row).find("\"a\""), std::string::npos);

    // Another task holds the object while the list reads it.
    std::promise<void> taken, done;
    std::thread holder([&] {
        locker->Use();
        taken.set_value();
        done.get_future().wait();
        locker->EndUse();
    });
    taken.get_future().wait();
    // The lock is released after this line, so a read that waited would hang the test here. EXPECT
    // is used instead of ASSERT because returning now would destroy a thread not yet joined, which
    // ends the program.
    EXPECT_EQ(list.Value(row), "<<Busy>>");
    done.set_value();
    holder.join();
    // The same row recovers by itself once the lock is free; the busy text is not kept as its
    // value.
    EXPECT_NE(list.Value(row), "<<Busy>>");
}

TEST_F(WatchLists, ChoosingACallerShowsThatFramesLocalsAndParameters)
{
    SetDesktopInteractionAllowed(true);
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    front.Reset();
    front.SetWaitLimit(20000);
    VDebugger* debugger = VDebugger::InstallOn(&fHarness.Root(), fHarness.ApplicationDatabase());
    fHarness.DeclareMethods({"outer", "inner"});
    fHarness.AddMethod("outer", "$vMine:=$1+100\n$vPtr:=->$vMine\ninner(7;->$vMine)\n<>vDone:=$vMine");
    fHarness.AddMethod("inner", "$vTheirs:=$1\n$vSeen:=$2\n<>vDone:=$vTheirs");
    VCodeDescriptor* code =
        new VProjectMethodDesc(fHarness.ApplicationDatabase(), VString("inner"),
                               fHarness.ApplicationDatabase()->GetMethodIDFromName(VString("inner")));
    ASSERT_GT(debugger->GetBreakManager()->aAddSimpleBreak(code, 3, false), 0);
    code->Release();

    std::vector<std::string> innerRows, outerRows;
    front.Push(VScriptedDebugFront::Step{WatchCommand::Look, 0, [&](VDebugContext* inContext, cctLink* inLink) {
                                             const std::vector<VDebugFrame> chain = inContext->GetCallChain();
                                             // ASSERT leaves just this lambda, which returns
                                             // nothing. The row vectors then stay empty and the
                                             // size checks after the run report it.
                                             ASSERT_EQ(chain.size(), 2u);
                                             auto rowsOf = [&](cctLink* inShown) {
                                                 // The language context stays that of the stopped
                                                 // link; the last argument alone decides whose locals
                                                 // and parameters are shown.
                                                 wl_List list(0, true, inLink->fContext, inShown);
                                                 list.fDelegate.FillWithCategories();
                                                 const int32_t vars = list.Find(-1, "Variables");
                                                 const int32_t locals = list.Find(vars, "Local");
                                                 const int32_t params = list.Find(vars, "Parameters");
                                                 list.Tree()->ExpandItem(locals);
                                                 list.Tree()->ExpandItem(params);
                                                 std::vector<std::string> rows = list.Rows(locals, true);
                                                 const std::vector<std::string> parameters = list.Rows(params, true);
                                                 // Index 1 is $1, as in the test before; it is added
                                                 // behind the locals so that one vector describes a
                                                 // frame.
                                                 if (parameters.size() > 1)
                                                     rows.push_back(parameters[1]);
                                                 return rows;
                                             };
                                             innerRows = rowsOf(inLink);
                                             // Entry 0 of the chain is the caller here. Its frame
                                             // is read while the process stands in inner, without
                                             // moving the process.
                                             outerRows = rowsOf(chain[0].fLink);
                                         }});
    front.Push(WatchCommand::Run);
    ASSERT_EQ(fHarness.Run("vP:=Start new process(\"outer\";0;\"outer\";5)"), 0);
    ASSERT_TRUE(interp_test::RunUntilIdle(20000));
    // A pointer to a local of another frame names that frame's method.
    ASSERT_EQ(innerRows.size(), 3u) << ::testing::PrintToString(innerRows);
    EXPECT_EQ(innerRows[0], "$vTheirs=7");
    EXPECT_EQ(innerRows[1], "$vSeen=->$vMine (outer)");
    EXPECT_EQ(innerRows[2], "$1=7");
    ASSERT_EQ(outerRows.size(), 3u);
    EXPECT_EQ(outerRows[0], "$vMine=105");
    // Seen from its own frame the same pointer needs no method name; compare "(outer)" in the rows
    // of inner.
    EXPECT_EQ(outerRows[1], "$vPtr=->$vMine");
    EXPECT_EQ(outerRows[2], "$1=5");
    SetDesktopInteractionAllowed(false);
    front.Reset();
}

TEST_F(WatchLists, AStopShowsTheExpressionListOfThePreviousSessionInItsFrame)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "wl_stopWatches.json";
    {
        std::ofstream out(file);
        // The last element has a type that makes no item and must not spoil the two before it.
        out << R"([{"type": 66, "formula": "<>vA+1"}, {"type": 66, "formula": "$vHere*2"}, {"type": 57}])";
    }
    // Static for the same reason as in the previous-session test: the lambda captures nothing.
    static std::string sStopPath;
    sStopPath = file.string();
    const ABreakListFiles saved = ABreakManager::GetListFiles();
    ABreakListFiles files = saved;
    files.fRetainWatchesFile = [](V8ZDatabase*, bool) { return new VFile(VFilePath(VString(sStopPath.c_str()))); };
    ABreakManager::SetListFiles(files);
    SetDesktopInteractionAllowed(true);
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    front.Reset();
    front.SetWaitLimit(20000);
    VDebugger* debugger = VDebugger::InstallOn(&fHarness.Root(), fHarness.ApplicationDatabase());
    fHarness.DeclareMethods({"work"});
    fHarness.AddMethod("work", "<>vA:=4\n$vHere:=21\n<>vA:=5");
    VCodeDescriptor* code =
        new VProjectMethodDesc(fHarness.ApplicationDatabase(), VString("work"),
                               fHarness.ApplicationDatabase()->GetMethodIDFromName(VString("work")));
    ASSERT_GT(debugger->GetBreakManager()->aAddSimpleBreak(code, 3, false), 0);
    code->Release();
    // No Look step this time: the front records the watch rows of a stop by itself, and they are
    // read from GetStops after the run.
    front.Push(WatchCommand::Run);
    ASSERT_EQ(fHarness.Run("vP:=Start new process(\"work\";0;\"work\")"), 0);
    ASSERT_TRUE(interp_test::RunUntilIdle(20000));
    const std::vector<VScriptedDebugFront::Stop> stops = front.GetStops();
    ASSERT_EQ(stops.size(), 1u);
    // The rows stand in the order of the file.
    EXPECT_EQ(stops[0].fWatches, (std::vector<std::string>{"<>vA+1=5", "$vHere*2=42"}));
    SetDesktopInteractionAllowed(false);
    front.Reset();
    ABreakManager::SetListFiles(saved);
    std::filesystem::remove(file);
}

TEST_F(WatchLists, TheConstantsCategoryListsEachGroupAndItsConstantsReadOnly)
{
    // A group of named constants and one of numbered ones.
    VRefPtr<V8ZConstantList> list = AdoptRef(new V8ZConstantList);
    auto* named = new V8ZConstantGroup;
    // The value is text with an optional kind behind a colon: "42" becomes the number 42 and
    // "hello:S" the text hello, shown in quotes.
    ASSERT_TRUE(list->_AddOneConstant(*named, 15000, 1, VString("Answer constant"), VString("42"), false));
    ASSERT_TRUE(list->_AddOneConstant(*named, 15000, 2, VString("Greeting constant"), VString("hello:S"), false));
    list->_AddGroup(named, VString("Named"), 15000);
    auto* events = new V8ZConstantGroup;
    ASSERT_TRUE(list->_AddOneConstant(*events, 2, 1, VString("On nothing"), VString("0:L"), false));
    list->_AddGroup(events, VString("Layout events"), 2);
    V8ZConstantsManager manager;
    manager.Register(list.Get());
    // The harness now refers to a manager on this test's stack, so it has to be reset to null
    // before the test returns.
    fHarness.SetConstants(&manager);

    wl_List categories(0, false, &fHarness.Context());
    categories.fDelegate.FillWithCategories();
    const int32_t constants = categories.Find(-1, "Constants");
    ASSERT_NE(constants, -1);
    categories.Tree()->ExpandItem(constants);
    const int32_t group = categories.Find(constants, "Named");
    ASSERT_NE(group, -1);
    categories.Tree()->ExpandItem(group);
    EXPECT_EQ(categories.Rows(group, true),
              (std::vector<std::string>{"Answer constant=42", "Greeting constant=\"hello\""}));
    // Constants are not edited.
    categories.Tree()->SetItemLabel(categories.Find(group, "Answer constant"), VString("1"), true);
    EXPECT_EQ(categories.Value(categories.Find(group, "Answer constant")), "42");

    fHarness.SetConstants(nullptr);
}

TEST_F(WatchLists, TheSemaphoreAndProcessCategoriesListWhatTheDatabaseHolds)
{
    ASSERT_EQ(fHarness.Run("vTaken:=Take semaphore(\"Stock\")"), 0);
    wl_List list(kWatchView_Icons, false, &fHarness.Context());
    list.fDelegate.FillWithCategories();
    const int32_t semaphores = list.Find(-1, "Semaphores");
    ASSERT_NE(semaphores, -1);
    list.Tree()->ExpandItem(semaphores);
    const std::vector<std::string> held = list.Rows(semaphores, true);
    ASSERT_EQ(held.size(), 1u);
    // rfind with position 0 tests the beginning of the string. What follows the equals sign is
    // left open.
    EXPECT_EQ(held[0].rfind("Stock=", 0), 0u) << held[0];
    // A semaphore taken since shows at the next refresh of the list.
    ASSERT_EQ(fHarness.Run("vTaken:=Take semaphore(\"Other\")"), 0);
    list.fDelegate.UpdateContents(false);
    EXPECT_EQ(list.Rows(semaphores).size(), 2u);
    // Released without a refresh in between; the list is collapsed next, so its stale row does not
    // matter.
    ASSERT_EQ(fHarness.Run("Release semaphore(\"Other\")"), 0);
    // Collapsing drops the rows; the processes list every live process.
    list.Tree()->CollapseItem(semaphores);
    EXPECT_TRUE(list.Rows(semaphores).empty());
    // The processes category shows while language processes exist.
    const int32_t processes = list.Find(-1, "Processes");
    // Written as an equivalence because the number of processes depends on the environment: the
    // category must be there with them and absent without.
    EXPECT_EQ(processes != -1, GetGreatest8ZTaskID() > 0);
    if (processes != -1) {
        list.Tree()->ExpandItem(processes);
        int32_t alive = 0;
        // Task numbers run from 1 and may have gaps, so a number can give no task or one that has
        // ended; neither is counted. AdoptRef releases the fetched reference at the end of each
        // round.
        for (int32_t n = 1; n <= GetGreatest8ZTaskID(); ++n)
            if (VRefPtr<V8ZTaskConcrete> p = AdoptRef(Get8ZTask(n)); p && p->IsAlive())
                ++alive;
        EXPECT_EQ(int32_t(list.Rows(processes).size()), alive);
    }
    // The tables category lists one item a table of the database.
    const int32_t tables = list.Find(-1, "Tables");
    if (tables != -1) {
        list.Tree()->ExpandItem(tables);
        AWatchContext context = list.Context();
        int32_t count = 0;
        // Table numbers can have gaps as well; a number without a handle is no table and must not
        // have a row.
        for (int16_t t = 1; t <= context.GetDatabase()->GetLastTableNo(); ++t)
            if (context.GetDatabase()->GetCritHandle(t) != nullptr)
                ++count;
        EXPECT_EQ(int32_t(list.Rows(tables).size()), count);
    }
    // Gives the semaphore back, so that it is not still held when later tests run.
    ASSERT_EQ(fHarness.Run("Release semaphore(\"Stock\")"), 0);
}

// The list commands and the context menu "ContextualMenuWatch": cut and
// copy are offered only with a selection, monitoring only in the
// categories list; the display options toggle and show as checked; the
// command submenu adds a command's name as an expression; deleting all
// rows and the standard categories keep to the lists that take them.
TEST_F(WatchLists, TheContextMenuAndTheListCommandsActOnTheirList)
{
    ASSERT_EQ(fHarness.Run("vA:=5"), 0);
    wl_List list(kWatchView_Writable, false, &fHarness.Context());
    ASSERT_NE(list.AddExpression("vA"), -1);
    // The answers are shared by the program; what an earlier test left in the queue would be taken
    // by the first menu here.
    VScriptedAnswers::Get().Reset();
    // Pushed before the menu is opened, as the menu takes its choice from the queue instead of a
    // user.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("watchShowTypes")));
    list.fDelegate.HandlePropertyMenu(VPoint{5, 5}, VWindow());
    EXPECT_NE(list.fDelegate.GetViewOptions() & kWatchView_Types, 0u);
    VScriptedQuestion asked;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(asked));
    // The menu asked shows the entries of a writable list, without
    // monitoring's being offered.
    auto offered = [](const VScriptedQuestion& inQuestion, const char* inTitle) {
        return std::find(inQuestion.fChoices.begin(), inQuestion.fChoices.end(), VString(inTitle)) !=
               inQuestion.fChoices.end();
    };
    EXPECT_TRUE(offered(asked, "Delete All"));
    // Monitoring, chosen in the expression list, changes nothing.
    const bool monitoring = gShowFullCacheStats.load();
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("watchMonitoring")));
    list.fDelegate.HandlePropertyMenu(VPoint{5, 5}, VWindow());
    EXPECT_EQ(gShowFullCacheStats.load(), monitoring);
    // Nor does copy without a selection; with one, it copies.
    list.Tree()->DeselectAll();
    // Without this, rows copied by an earlier test would make the check after the refused copy
    // fail.
    VScrap::GetPublicScrap().ClearAllData();
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("copy")));
    list.fDelegate.HandlePropertyMenu(VPoint{5, 5}, VWindow());
    EXPECT_FALSE(VScrap::GetPublicScrap().IsDataAvailable(VString(sWatchScrapKind)));
    ASSERT_TRUE(list.Tree()->SelectItem(TVGetNextItem(list.Tree(), -1, 1), false, false));
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("copy")));
    list.fDelegate.HandlePropertyMenu(VPoint{5, 5}, VWindow());
    EXPECT_TRUE(VScrap::GetPublicScrap().IsDataAvailable(VString(sWatchScrapKind)));

    // A command's name from the submenu (a theme, then its first command)
    // becomes an expression.
    for (const VScriptedAnswer& answer : {VScriptedAnswer::MenuCommand(VString("watchInsertCommand")),
                                          VScriptedAnswer::MenuItemAt(0), VScriptedAnswer::MenuItemAt(0)})
        VScriptedAnswers::Get().Push(answer);
    // One menu call uses up three answers: the submenu entry, theme 0 and command 0 in it. The
    // second row is the command's name, next to vA.
    list.fDelegate.HandlePropertyMenu(VPoint{5, 5}, VWindow());
    EXPECT_EQ(list.Rows().size(), 2u);

    wl_List categories(0, false, &fHarness.Context());
    EXPECT_TRUE(categories.fDelegate.DoCommand(VWatchViewDelegate::kCmdStandardCategories));
    const size_t standard = categories.Rows().size();
    EXPECT_GT(standard, 0u);
    // Delete all is for writable lists only.
    EXPECT_TRUE(categories.fDelegate.DoCommand(VWatchViewDelegate::kCmdDeleteAll));
    EXPECT_EQ(categories.Rows().size(), standard);
    EXPECT_TRUE(list.fDelegate.DoCommand(VWatchViewDelegate::kCmdDeleteAll));
    EXPECT_TRUE(list.Rows().empty());
    for (int32_t command : {VWatchViewDelegate::kCmdShowNumbers, VWatchViewDelegate::kCmdShowIcons,
                            VWatchViewDelegate::kCmdShowHexadecimal, VWatchViewDelegate::kCmdSortFields})
        EXPECT_TRUE(list.fDelegate.DoCommand(command)) << command;
    // Types is on since the first menu choice, the four commands just run added theirs, and
    // writable stays from the construction.
    EXPECT_EQ(list.fDelegate.GetViewOptions(),
              uint32_t(kWatchView_Writable | kWatchView_Types | kWatchView_Numbers | kWatchView_Icons |
                       kWatchView_Hexadecimal | kWatchView_SortFields));
    // A number that is no command of the list returns false, unlike a known one without effect.
    EXPECT_FALSE(list.fDelegate.DoCommand(1019));
    VScriptedAnswers::Get().Reset();
}

// The current form objects of a stopped process that shows a form: its
// named objects with a value in name order, a list box's sub-objects, a
// subform inside a subform with its path; an edited value goes into the
// object's variable; a saved subform row finds its subform again by path,
// and one whose path leads nowhere shows "n/a".
namespace {

// The objects stand under page 1, with null for page 0, and b comes before a so that the listing
// by name differs from the order of definition.
const char* kShownForm = R"({"pages": [null, {"objects": {
  "b": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "dataSource": "vB"},
  "a": {"type": "input", "left": 0, "top": 30, "width": 50, "height": 20, "dataSource": "vA"},
  "c": {"type": "input", "left": 0, "top": 60, "width": 50, "height": 20, "dataSource": "vC"},
  "panel": {"type": "subform", "detailForm": "Panel", "left": 0, "top": 90, "width": 200, "height": 100},
  "lb": {"type": "listbox", "left": 220, "top": 0, "width": 200, "height": 100, "dataSource": "aSel",
         "columns": [
           {"name": "cName", "dataSource": "aNames", "width": 100, "header": {"name": "hName", "text": "N"}},
           {"name": "cAge", "dataSource": "aAges", "width": 60, "header": {"name": "hAge", "text": "A"}}]}
}}]})";
const char* kPanelForm = R"({"pages": [null, {"objects": {
  "inner": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "dataSource": "vInner"},
  "detail": {"type": "subform", "detailForm": "Detail", "left": 0, "top": 30, "width": 100, "height": 50}
}}]})";
const char* kDetailForm = R"({"pages": [null, {"objects": {
  "deep": {"type": "input", "left": 0, "top": 0, "width": 50, "height": 20, "dataSource": "vDeep"}
}}]})";

VRefPtr<VJSONForm> wl_Form(const char* inName, const char* inText)
{
    VJSONValue definition;
    if (VJSONImporter::ParseString(VString(inText), definition) != VE_OK)
        return VRefPtr<VJSONForm>();
    // The form starts with one reference, which AdoptRef takes over without adding another. Text
    // that does not parse gives an empty reference.
    return AdoptRef(new VJSONForm(nullptr, nullptr, VString(inName), nullptr, definition.GetObject()));
}

// The form the process shows, with its subform in a subform, loaded as the
// process's current form.
VFormContext_runtime* wl_ShowForm(V8ZDatabase* inDatabase, VDBLanguageContext* inContext)
{
    // Static because the contexts receive plain pointers to the forms and go on using them after
    // this function returns. A second call replaces the three.
    static VRefPtr<VJSONForm> shown, panel, detail;
    shown = wl_Form("Shown", kShownForm);
    panel = wl_Form("Panel", kPanelForm);
    detail = wl_Form("Detail", kDetailForm);
    // Held by unique_ptr until all levels are loaded, so the early returns with null free what was
    // built.
    auto form = std::make_unique<VFormContext_runtime>(inDatabase, nullptr, inContext);
    if (!form->LoadForm(shown.Get()))
        return nullptr;
    VFormObject_runtime* panelObject = form->FindObjectByName(VString("panel"));
    if (panelObject == nullptr || !form->LoadSubformContext(panelObject, panel.Get(), nullptr))
        return nullptr;
    // The context of the panel exists once its form is loaded, and detail has to be looked up in
    // it, not in the outer form. The levels therefore load from the outside in.
    VFormContext_runtime* inner = form->GetSubformContext(panelObject);
    VFormObject_runtime* detailObject = inner->FindObjectByName(VString("detail"));
    if (detailObject == nullptr || !inner->LoadSubformContext(detailObject, detail.Get(), nullptr))
        return nullptr;
    // Taken before the move, which leaves the local pointer empty. The language context owns the
    // form from then on, until SetLoadedForm is called with null.
    VFormContext_runtime* shownForm = form.get();
    VFormContext_runtime::SetLoadedForm(inContext, std::move(form), false);
    return shownForm;
}

}   // namespace

TEST_F(WatchLists, TheCurrentFormObjectsListTheShownFormsObjectsSubformsAndListBoxParts)
{
    SetDesktopInteractionAllowed(true);
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    front.Reset();
    front.SetWaitLimit(20000);
    VDebugger* debugger = VDebugger::InstallOn(&fHarness.Root(), fHarness.ApplicationDatabase());
    fHarness.DeclareMethods({"shower"});
    fHarness.AddMethod("shower",
                       "vA:=1\nvB:=2\nvC:=3\nvInner:=4\nvDeep:=5\nDeclare text array(aNames;2)\naNames{1}:=\"x\"\n"
                       "Declare longint array(aAges;2)\nDeclare boolean array(aSel;2)\n<>vOut:=vA");
    VCodeDescriptor* code =
        new VProjectMethodDesc(fHarness.ApplicationDatabase(), VString("shower"),
                               fHarness.ApplicationDatabase()->GetMethodIDFromName(VString("shower")));
    ASSERT_GT(debugger->GetBreakManager()->aAddSimpleBreak(code, 10, false), 0);
    code->Release();

    std::string emptyValue, title;
    std::vector<std::string> before, objects, panelRows, detailRows, lbRows;
    std::string typedLabel, aAfterEdit, detailPath, foundAgain, lost;
    front.Push(VScriptedDebugFront::Step{
        WatchCommand::Look, 0, [&](VDebugContext*, cctLink* inLink) {
            VDBLanguageContext* language = inLink->fContext;
            {
                // The lists live in a scope of their own, so they are gone before the form they
                // refer to is unloaded at the end of the step.
                wl_List list(0, true, language, inLink);
                list.fDelegate.FillWithCategories();
                const int32_t category = list.Find(-1, "Current form objects");
                ASSERT_NE(category, -1);
                // No form shown yet: no value and no children.
                emptyValue = list.Value(category);
                list.Tree()->ExpandItem(category);
                before = list.Rows(category);
                // The form is put up during the stop, after the category was already expanded, so
                // the refresh has to notice it.
                ASSERT_NE(wl_ShowForm(fHarness.ApplicationDatabase(), language), nullptr);
                // The refresh sees a new form and lists it.
                list.fDelegate.UpdateContents(false);
                title = list.Value(category);
                objects = list.Rows(category, true);

                const int32_t panel = list.Find(category, "panel");
                list.Tree()->ExpandItem(panel);
                panelRows = list.Rows(panel, true);
                const int32_t detail = list.Find(panel, "detail");
                list.Tree()->ExpandItem(detail);
                detailRows = list.Rows(detail, true);
                // The list box's row opens into its columns and headers.
                int32_t lb = -1;
                // Searched by hand to match label and value together, so that the row opened is
                // the one that holds the columns and headers.
                for (int32_t r = TVGetNextItem(list.Tree(), category, 1); r != -1; r = TVGetNextItem(list.Tree(), r, 4))
                    if (list.Label(r) == "lb" && list.Value(r) == "Listbox sub objects")
                        lb = r;
                ASSERT_NE(lb, -1);
                list.Tree()->ExpandItem(lb);
                lbRows = list.Rows(lb);

                // The subform row saved with the expression list.
                wl_List expressions(kWatchView_Writable, true, language, inLink);
                AWatchRef holder;
                AWatchContext context = list.Context();
                ASSERT_TRUE(context.GetRowWatch(detail, holder))
                    << ::testing::PrintToString(objects) << ::testing::PrintToString(panelRows);
                // The new list gets an item of its own; the original stays with the row it was
                // read from.
                std::unique_ptr<AWatch> copy(holder->Clone());
                AWatchContext expressionContext = expressions.Context();
                ASSERT_NE(expressionContext.AddWatch(*copy, false, true), -1);
                VJSONValue saved;
                expressionContext.GetWatches(false, saved, -1, false);
                ASSERT_TRUE(saved.IsArray());
                const VJSONObject* row = saved.GetArray()->GetAtPtr(0)->GetObject();
                ASSERT_NE(row, nullptr);
                VString path;
                row->GetProperty(VString("parentObjectNames")).GetString(path);
                detailPath = path.ToStdString();

                wl_List next(kWatchView_Writable, true, language, inLink);
                AWatchContext nextContext = next.Context();
                // Saved and loaded with the same frame shown, so the subform has to be found again
                // by its stored path.
                ASSERT_EQ(nextContext.LoadWatches(saved), 1);
                foundAgain = next.Rows(-1, true).front();
                VJSONValue gone;
                ASSERT_EQ(
                    VJSONImporter::ParseString(
                        VString(
                            R"([{"type": 63, "objectName": "x", "formName": "", "parentObjectNames": "\"nothere"}])"),
                        gone),
                    VE_OK);
                wl_List other(kWatchView_Writable, true, language, inLink);
                AWatchContext otherContext = other.Context();
                // The element is sound, so it loads and gets a row; the path is tried when the
                // value is asked for, and leads nowhere.
                ASSERT_EQ(otherContext.LoadWatches(gone), 1);
                lost = other.Rows(-1, true).front();

                // An edit writes the object's variable.
                list.Tree()->SetItemLabel(list.Find(category, "a"), VString("42"), true);
                list.fDelegate.UpdateContents(true);
                aAfterEdit = list.Value(list.Find(category, "a"));
                // With types shown, the label names the variable the object shows.
                ASSERT_TRUE(context.GetRowWatch(list.Find(category, "b"), holder));
                VString label;
                holder->GetLabelString(label, context, kWatchText_Types);
                typedLabel = label.ToStdString();
            }
            // Takes the form down while the process is still stopped; the context releases it
            // here, and the Run step follows.
            VFormContext_runtime::SetLoadedForm(language, nullptr, false);
        }});
    front.Push(WatchCommand::Run);
    ASSERT_EQ(fHarness.Run("<>vOut:=0"), 0);
    ASSERT_EQ(fHarness.Run("vP:=Start new process(\"shower\";0;\"shower\")"), 0);
    ASSERT_TRUE(interp_test::RunUntilIdle(20000));
    SetDesktopInteractionAllowed(false);
    front.Reset();

    EXPECT_EQ(emptyValue, "");
    EXPECT_TRUE(before.empty());
    EXPECT_NE(title.find("Shown"), std::string::npos) << title;
    // The list box shows no value of its own (its selection is not an object's value).
    ASSERT_EQ(objects.size(), 5u) << ::testing::PrintToString(objects);
    EXPECT_EQ(std::vector<std::string>(objects.begin(), objects.begin() + 4),
              (std::vector<std::string>{"a=1", "b=2", "c=3", "lb=Listbox sub objects"}));
    EXPECT_EQ(objects[4].substr(0, 6), "panel=");
    EXPECT_NE(objects[4].find("Panel"), std::string::npos) << objects[4];
    ASSERT_EQ(panelRows.size(), 2u);
    EXPECT_EQ(panelRows[0].substr(0, 7), "detail=");
    EXPECT_EQ(panelRows[1], "inner=4");
    EXPECT_EQ(detailRows, (std::vector<std::string>{"deep=5"}));
    // Columns, headers and the footers the list box names itself, in name
    // order whatever their case.
    EXPECT_EQ(lbRows, (std::vector<std::string>{"cAge", "cName", "Footer2", "Footer3", "hAge", "hName"}));
    EXPECT_EQ(aAfterEdit, "42");
    EXPECT_EQ(typedLabel.substr(0, 2), "b ") << typedLabel;
    EXPECT_NE(typedLabel.find("vB"), std::string::npos) << typedLabel;
    // Still 1 if the edit had changed the display alone.
    EXPECT_EQ(fHarness.Real("<>vOut"), 42);
    // The enclosing objects stand in quotes from the outside in, then the object's own name.
    EXPECT_EQ(detailPath, "\"panel\"detail");
    EXPECT_EQ(foundAgain.substr(0, 7), "detail=");
    EXPECT_NE(foundAgain.find("Detail"), std::string::npos) << foundAgain;
    EXPECT_EQ(lost, "x=n/a");
}

// The drawing profile of the form a window shows: once drawn, its objects
// by their paint times over the recent drawings, the slowest first, a
// subform's objects under its row; the category names the form with its
// average drawing and resize times; rows name their object's kind when
// types are shown.
TEST_F(WatchLists, TheDrawingProfileListsTheShownFormsObjectsSlowestFirst)
{
    VRefPtr<VJSONForm> shown = wl_Form("Shown", kShownForm);
    VRefPtr<VJSONForm> panel = wl_Form("Panel", kPanelForm);
    // Declared after the two forms and so destroyed before them, as it works with plain pointers
    // to both.
    saisierec_runtime entry(fHarness.ApplicationDatabase(), nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(shown.Get()));
    VFormObject_runtime* panelObject = entry.FindObjectByName(VString("panel"));
    ASSERT_NE(panelObject, nullptr);
    ASSERT_TRUE(entry.LoadSubformContext(panelObject, panel.Get(), nullptr));
    VImageGraphicContext image(500, 300);
    // Drawing into an image runs one real paint cycle, which gives the objects their first times,
    // the panel's included.
    entry.DrawRegion(image, VRegion(VRect{0, 0, 500, 300}));
    ASSERT_EQ(entry.GetPaintCycle(), 1);
    // Paint times far above the real ones decide the order of a, b and c.
    const int32_t next = entry.GetPaintCycle() + 1;
    const uint64_t now = VSystem::GetProfilingCounter();
    const std::pair<const char*, uint64_t> injected[] = {{"a", 300}, {"b", 900}, {"c", 600}};
    for (const auto& [name, milliseconds] : injected) {
        VFormObject_runtime* object = entry.FindObjectByName(VString(name));
        // RegisterDuration takes a start and measures up to the call, so a start moved back by 900
        // * 1000000 counter units makes a long paint without waiting for it.
        ASSERT_NE(object, nullptr) << name;
        object->GetPaintDurations(true)->RegisterDuration(next, now - milliseconds * 1000000u);
    }

    // The frame runs in the form of the host database.
    V8ZDatabase* previousHost = db_GetHostDatabase();
    db_SetHostDatabase(fHarness.ApplicationDatabase());
    // A frame made by hand: the block carries the form and the link points to the block, which is
    // all that this list needs in place of a stopped process.
    calcblock block(&fHarness.Context());
    block.fFormContext = &entry;
    cctLink link;
    link.fContext = &fHarness.Context();
    link.fBlock = &block;
    wl_List list(0, false, &fHarness.Context(), &link);
    // The category is made by the factory and added directly, so the test does not depend on
    // whether the standard set includes it.
    std::unique_ptr<AWatch> profile(AWatch::NewWatch(eWatchType_Category, eWatchCategory_PaintDurations));
    ASSERT_NE(profile, nullptr);
    AWatchContext context = list.Context();
    const int32_t category = context.AddCategory(*profile, -1, -1);
    ASSERT_NE(category, -1);
    EXPECT_EQ(list.Label(category), "Form drawing profile");
    const std::string value = list.Value(category);
    // The first 17 characters end just before the paint time and the last 18 begin just after it;
    // the time differs from run to run and is not compared.
    EXPECT_EQ(value.substr(0, 17), "\"Shown\", Paint = ") << value;
    EXPECT_EQ(value.substr(value.size() - 18), " ms, Resize = 0 ms") << value;

    list.Tree()->ExpandItem(category);
    const std::vector<std::string> rows = list.Rows(category);
    ASSERT_GE(rows.size(), 3u) << ::testing::PrintToString(rows);
    // 900, 600 and 300 ms give b, c, a. The rows after them have real times, whose order cannot be
    // foreseen.
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3), (std::vector<std::string>{"b", "c", "a"}));
    // The subform's drawn objects are listed under it.
    const int32_t panelRow = list.Find(category, "panel");
    ASSERT_NE(panelRow, -1) << ::testing::PrintToString(rows);
    EXPECT_NE(list.Find(panelRow, "inner"), -1) << ::testing::PrintToString(list.Rows(panelRow));
    // b's average over its two drawings: (900 ms + its real time) / 2.
    const std::string slowest = list.Value(list.Find(category, "b"));
    EXPECT_EQ(slowest.substr(slowest.size() - 3), " ms") << slowest;
    // stoi stops at the space before "ms". Cycle 1 adds a little to the 900, so half the sum is at
    // least 450.
    EXPECT_GE(std::stoi(slowest), 450) << slowest;

    AWatchRef holder;
    ASSERT_TRUE(context.GetRowWatch(list.Find(category, "panel"), holder));
    VString label;
    holder->GetLabelString(label, context, kWatchText_Types);
    EXPECT_EQ(label.ToStdString(), "panel : subform");
    db_SetHostDatabase(previousHost);
}

// Paint times are kept for the last 20 cycles, one a cycle, and read over
// the last 5: the average of what falls in that window.
TEST(WatchItems, PaintTimesAreSummedOverTheLastFiveCyclesOfTheTwentyKept)
{
    VFormDurations durations;
    const uint64_t now = VSystem::GetProfilingCounter();
    const uint64_t ms = VSystem::GetProfilingFrequency() / 1000;
    // Cycle n starts n * 10 ms in the past, so its duration is at least that: 250 for cycle 25 and
    // 300 for cycle 30. The real time spent comes on top, which is why the checks below are lower
    // bounds.
    for (int32_t cycle = 1; cycle <= 30; ++cycle)
        durations.RegisterDuration(cycle, now - uint64_t(cycle) * 10 * ms);
    // A second time for a cycle changes nothing.
    durations.RegisterDuration(30, now - 5000 * ms);
    uint64_t sum = 0;
    uint32_t count = 0;
    ASSERT_TRUE(durations.GetSum(30, &sum, &count));
    // Both ends count: 30 - 5 = 25 up to 30 makes six cycles.
    EXPECT_EQ(count, 6u);   // cycles 25 to 30
    EXPECT_GE(sum, (250 + 260 + 270 + 280 + 290 + 300) * ms);
    int32_t average = 0;
    ASSERT_TRUE(durations.GetAverageMilliseconds(30, &average));
    // 1650 / 6 = 275 with nothing added for the time the calls take.
    EXPECT_GE(average, 275);
    EXPECT_LT(average, 1000);
    // Cycles more than 20 before the last one registered are gone.
    EXPECT_TRUE(durations.GetSum(15, nullptr, &count));
    EXPECT_EQ(count, 21u);   // 10 to 30
    VFormDurations none;
    // With nothing registered there is no average to give, so the call reports false instead of
    // dividing by zero.
    EXPECT_FALSE(none.GetAverageMilliseconds(1, &average));
}

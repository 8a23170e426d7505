// The change notifiers of plug-in areas: one call with every changed id in
// registration order, stamps taken as seen by a synchronisation, notifiers
// removed by id, selection and field notifiers deaf to other processes,
// and the callback services that add, remove and synchronise them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "database/VDBTableContext.h"
#include "plugins/detail/V8ZPlugInNotifiers.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ProcessNumbers8Z.h"

using namespace ovak;

namespace {

std::vector<std::vector<int32_t>> sNotifiedCalls;
int64_t sNotifiedData = 0;

void RecordNotified(int64_t inAreaData, const int32_t* inIDs, int32_t inCount)
{
    sNotifiedData = inAreaData;
    sNotifiedCalls.emplace_back(inIDs, inIDs + inCount);
}

void OtherNotified(int64_t, const int32_t*, int32_t) {}

// A notifier over a stamp the test moves.
class StampNotifier : public PlugInNotifier {
public:
    StampNotifier(int32_t inID, const uint32_t& inStamp) : PlugInNotifier(inID, 0), fWatched(inStamp), fSeen(inStamp) {}
    void TestAddNotify(std::vector<int32_t>& ioChangedIDs) override
    {
        if (fWatched != fSeen) {
            fSeen = fWatched;
            ioChangedIDs.push_back(fID);
        }
    }
    void Synchronize() override { fSeen = fWatched; }

private:
    const uint32_t& fWatched;
    uint32_t fSeen;
};

// A table context whose selection and field stamps the test moves.
class StampTable : public VDBTableContext {
public:
    int32_t GetSelectionStamp() const override { return fSelection; }
    uint32_t GetCurrentRecordFieldStamp(int16_t) override { return fField; }
    uint8_t GetFieldKind(int16_t, int16_t*) override { return 0; }
    VDBLanguageContext* GetLanguageContext() override { return nullptr; }
    int32_t fSelection = 1;
    uint32_t fField = 1;
};

TEST(PluginNotifiers, ChangedNotifiersAreReportedInOneCall)
{
    sNotifiedCalls.clear();
    uint32_t a = 1, b = 1, c = 1;
    VPlugInNotifierList list(&RecordNotified, 1);
    list.Append(std::make_unique<StampNotifier>(10, a));
    list.Append(std::make_unique<StampNotifier>(20, b));
    list.Append(std::make_unique<StampNotifier>(30, c));

    list._Notify(nullptr, nullptr, 7);
    EXPECT_TRUE(sNotifiedCalls.empty()) << "nothing changed";
    ++c;
    ++a;
    list._Notify(nullptr, nullptr, 7);
    ASSERT_EQ(sNotifiedCalls.size(), 1u);
    EXPECT_EQ(sNotifiedCalls[0], (std::vector<int32_t>{10, 30})) << "registration order";
    EXPECT_EQ(sNotifiedData, 7);

    // A synchronised notifier does not report the change it took.
    ++a;
    ++b;
    list.SynchronizeNotifier(10);
    list._Notify(nullptr, nullptr, 7);
    ASSERT_EQ(sNotifiedCalls.size(), 2u);
    EXPECT_EQ(sNotifiedCalls[1], (std::vector<int32_t>{20}));

    // Removed notifiers say nothing; the others keep their order.
    list.RemoveNotifier(20);
    ++a;
    ++b;
    ++c;
    list._Notify(nullptr, nullptr, 7);
    ASSERT_EQ(sNotifiedCalls.size(), 3u);
    EXPECT_EQ(sNotifiedCalls[2], (std::vector<int32_t>{10, 30}));

    // A copy keeps the function and the plug-in, with no notifier.
    const VPlugInNotifierList copy(list);
    EXPECT_EQ(copy.fCallback, &RecordNotified);
    EXPECT_EQ(copy.fPluginIndex, 1);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(PluginNotifiers, SelectionAndFieldNotifiersWatchTheirOwnProcess)
{
    auto* table = new StampTable;
    const struct {
        const char* fWhat;
        int32_t fProcess;
        bool fReported;
    } cases[] = {{"the process that registered", processid(), true}, {"another process", processid() + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fWhat);
        PlugInSelChangeNotifier selection(1, c.fProcess, table);
        PlugInFieldChangeNotifier field(2, c.fProcess, table, 3);
        ++table->fSelection;
        ++table->fField;
        std::vector<int32_t> changed;
        selection.TestAddNotify(changed);
        field.TestAddNotify(changed);
        const std::vector<int32_t> expected = c.fReported ? std::vector<int32_t>{1, 2} : std::vector<int32_t>();
        EXPECT_EQ(changed, expected);
    }
    // A variable notifier without a form never reports.
    PlugInVarChangeNotifier variable(nullptr, 5, 0, VString("vX"), false);
    std::vector<int32_t> changed;
    variable.TestAddNotify(changed);
    EXPECT_TRUE(changed.empty());
    table->Release();
}

std::unique_ptr<VPlugInNotifierList> sAreaList;

VPluginNotifierArea FindTestArea(calcblock*, int64_t inAreaData)
{
    VPluginNotifierArea area;
    if (inAreaData == 7)
        area.fList = &sAreaList;
    return area;
}

// The services: a notifier for an area that is not found is refused and
// nothing is kept; a second registration replaces the function; removing
// the last notifier of the area deletes its list.
TEST(PluginNotifiers, TheCallbacksAddRemoveAndSynchronizeNotifiers)
{
    plugins_SetNotifierAreaFinder(&FindTestArea);
    const auto watch = [](int64_t inAreaData, void (*inCallback)(int64_t, const int32_t*, int32_t), int32_t inID) {
        parm block{};
        block.name[0] = 2;
        block.name[1] = 'v';
        block.name[2] = 'X';
        block.value1 = int64_t(reinterpret_cast<intptr_t>(inCallback));
        block.value2 = inID;
        block.handle = reinterpret_cast<void*>(intptr_t(inAreaData));
        entreeexterne(-cbWatchVariable, &block);
        return block.error;
    };
    EXPECT_EQ(watch(99, &RecordNotified, 1), -1);
    EXPECT_FALSE(sAreaList);
    EXPECT_EQ(watch(7, &RecordNotified, 1), 0);
    ASSERT_TRUE(sAreaList);
    EXPECT_EQ(sAreaList->fCallback, &RecordNotified);
    EXPECT_EQ(watch(7, &OtherNotified, 2), 0);
    EXPECT_EQ(sAreaList->fCallback, &OtherNotified) << "the function of all the area's notifiers";
    EXPECT_EQ(sAreaList->fNotifiers.size(), 2u);

    const auto byID = [](int inSelector, int64_t inAreaData, int32_t inID) {
        parm block{};
        block.value1 = inID;
        block.handle = reinterpret_cast<void*>(intptr_t(inAreaData));
        entreeexterne(-inSelector, &block);
        return block.error;
    };
    EXPECT_EQ(byID(cbSyncNotifier, 7, 1), 0);
    EXPECT_EQ(byID(cbRemoveNotifier, 7, 1), 0);
    ASSERT_TRUE(sAreaList);
    EXPECT_EQ(sAreaList->fNotifiers.size(), 1u);
    EXPECT_EQ(byID(cbRemoveNotifier, 7, 2), 0);
    EXPECT_FALSE(sAreaList) << "the empty list goes";
    EXPECT_EQ(byID(cbRemoveNotifier, 7, 2), -1) << "no list left";

    // A selection of a table that does not exist: 4001.
    parm selection{};
    selection.tableNum = 999;
    selection.handle = reinterpret_cast<void*>(intptr_t(7));
    entreeexterne(-cbWatchSelection, &selection);
    EXPECT_EQ(selection.error, 4001);
    EXPECT_FALSE(sAreaList);
    plugins_SetNotifierAreaFinder(nullptr);
}

}   // namespace

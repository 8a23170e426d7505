// A list read from a stored form whose sublists nest deeper than the
// readers take is told once in the application's log, by the form it came
// from; a whole list tells nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "designlists/VDesignLists.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VLog.h"
#include "platform/core/VValueBag.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

VLogger* sDamagedListLogger = nullptr;

class DamagedListLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fLogger = AdoptRef(new VLogger());
        fCapture = AdoptRef(new VCaptureLogOutput());
        fLogger->AddOutput(fCapture.Get());
        sDamagedListLogger = fLogger.Get();
        SetApplicationLoggerGetter([]() -> ILogger* { return sDamagedListLogger; });
        InstallDamagedListLog();
    }
    void TearDown() override
    {
        VTree::SetDamageReporter(nullptr);
        SetApplicationLoggerGetter(nullptr);
        sDamagedListLogger = nullptr;
    }
    std::vector<std::string> DamageLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : fCapture->GetLines())
            if (line.find("list is damaged") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    VRefPtr<VLogger> fLogger;
    VRefPtr<VCaptureLogOutput> fCapture;
};

// A list of inLevels nested single items.
VRefPtr<VTree> Nested(int inLevels)
{
    VRefPtr<VTree> top = AdoptRef(new VTree());
    VTree* list = top.Get();
    for (int level = 0; level < inLevels; ++level) {
        VTreeItem* item = list->NewChild(VString("level"), 0, nullptr);
        if (level + 1 < inLevels) {
            VRefPtr<VTree> below = AdoptRef(new VTree());
            (void)item->SetChildren(below.Get());
            list = below.Get();
        }
    }
    return top;
}

// The JSON form of a list of inLevels nested items, built as a value.
VJSONValue NestedJSON(int inLevels)
{
    VJSONValue value(JSON_null);
    for (int level = 0; level < inLevels; ++level) {
        VRefPtr<VJSONObject> item = AdoptRef(new VJSONObject);
        (void)item->SetPropertyAsString(VString("text"), VString("level"));
        if (!value.IsNull())
            (void)item->SetProperty(VString("subTree"), value);
        VRefPtr<VJSONArray> items = AdoptRef(new VJSONArray);
        (void)items->Push(VJSONValue(item.Get()));
        VRefPtr<VJSONObject> list = AdoptRef(new VJSONObject);
        (void)list->SetProperty(VString("items"), VJSONValue(items.Get()));
        value = VJSONValue(list.Get());
    }
    return value;
}

// The bag form of a list nested inLevels deep, written by hand as the
// writer stops at its own bound.
VRefPtr<VValueBag> NestedBag(int inLevels)
{
    VRefPtr<VValueBag> bag;
    for (int level = 0; level < inLevels; ++level) {
        VRefPtr<VValueBag> item = AdoptRef(new VValueBag);
        (void)item->SetString(TreeBagKeys_11::String, VString("level"));
        if (bag)
            (void)item->AddElement(TreeBagKeys_11::Tree, bag.Get());
        VRefPtr<VValueBag> list = AdoptRef(new VValueBag);
        (void)list->SetLong(TreeBagKeys_11::ListLineHeight, 18);
        (void)list->AddElement(TreeBagKeys_11::TreeItem, item.Get());
        bag = list;
    }
    return bag;
}

}   // namespace

TEST_F(DamagedListLogTest, EachFormTellsOfItsDamagedListOnce)
{
    VRefPtr<VTree> fromJSON = AdoptRef(new VTree());
    EXPECT_FALSE(fromJSON->LoadFromJSON(NestedJSON(300)));
    ASSERT_EQ(DamageLines().size(), 1u);
    EXPECT_NE(DamageLines()[0].find("WARNING"), std::string::npos);
    EXPECT_NE(DamageLines()[0].find("name=JSON"), std::string::npos);

    VRefPtr<VTree> fromBag = AdoptRef(new VTree());
    EXPECT_FALSE(fromBag->LoadFromBag_v11(*NestedBag(300)));
    ASSERT_EQ(DamageLines().size(), 2u);
    EXPECT_NE(DamageLines()[1].find("name=bag"), std::string::npos);
}

TEST_F(DamagedListLogTest, WholeListsTellNothing)
{
    VRefPtr<VTree> fromJSON = AdoptRef(new VTree());
    EXPECT_TRUE(fromJSON->LoadFromJSON(NestedJSON(200)));
    VValueBag bag;
    Nested(200)->SaveToBag_v11(bag);
    VRefPtr<VTree> fromBag = AdoptRef(new VTree());
    EXPECT_TRUE(fromBag->LoadFromBag_v11(bag));
    // Not JSON at all is no damaged list.
    VRefPtr<VTree> none = AdoptRef(new VTree());
    EXPECT_FALSE(none->LoadFromJSON(VJSONValue(3.0)));
    EXPECT_TRUE(DamageLines().empty());
}

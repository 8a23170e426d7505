// The record chooser over a real engine base: labels of the field and the
// choice field, the chosen position, cancelling, an empty selection, the
// 1000-record limit, and the operations a chooser does not support.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/EngineTestBase.h"
#include "database/detail/VCollectionRecordChooser.h"
#include "values/VTree.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
namespace {

using enginetest::Def;

// What the fake dialog saw, and what it answers.
struct FakeDialog {
    // The dialog is installed as a plain function, so what it sees and answers has to be static.
    // These values outlive a test: SetUp resets just sCalls and sChoose, and the rest holds the
    // last run's data.
    static inline int sCalls = 0;
    static inline std::vector<std::string> sLabels;
    static inline std::vector<int32_t> sPositions;
    static inline std::string sTitle, sCount;
    static inline bool sTruncated = false;
    // Starts at -2, which is neither an item index nor the -1 that cancels, so an untouched value
    // can be told from a reported one.
    static inline int32_t sFirstSelected = -2;
    static inline int32_t sChoose = -1;   // item index to validate, -1 cancels

    // Copies everything out of the dialog data during the call, so the tests can check it after
    // the chooser has returned. Returning false stands for a cancel and leaves ioSelected as it
    // came in.
    static bool Run(const VSelectRecordDialog& inDialog, int32_t& ioSelected)
    {
        ++sCalls;
        sLabels.clear();
        sPositions.clear();
        for (const VTreeItem& item : inDialog.tRecords->GetItems()) {
            sLabels.push_back(item.GetText().ToStdString());
            // The position travels in the item's custom data, not in its text, so two records with
            // the same label stay distinct.
            sPositions.push_back(VTreeCustomData::GetCustomDataXl(&item));
        }
        sTitle = inDialog.vTitre.ToStdString();
        sCount = inDialog.vNbRecords.ToStdString();
        sTruncated = inDialog.fTruncated;
        // Must be read before ioSelected is overwritten below: on entry it holds the item the
        // chooser preselected.
        sFirstSelected = ioSelected;
        if (sChoose < 0)
            return false;
        ioSelected = sChoose;
        return true;
    }
};

class RecordChooserTest : public ::testing::Test {
protected:
    // The order matters: the table needs the base, the database opens on the base, and the engine
    // process is made from the database. The fatal assertions end the set-up at the first step
    // that fails.
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("rc", fDir, fBase));
        VError err = VE_OK;
        fTable = VRefPtr<CDB8ZTable>(
            fBase->CreateTable(VString("People"), {Def("Name", DB8Z_String, 40), Def("Nick", DB8Z_String, 20)}, err),
            false);
        ASSERT_TRUE(fTable) << err;
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        db_SetHostDatabase(fDatabase.Get());
        fProcess = enginetest::NewEngineProcess(fDatabase.Get());
        dbrc_detail::SetSelectRecordProc(&FakeDialog::Run);
        FakeDialog::sCalls = 0;
        FakeDialog::sChoose = -1;
    }

    // Undoes the set-up from the user down to the base: the process goes before its database, and
    // the table reference is dropped before the base is closed.
    void TearDown() override
    {
        dbrc_detail::SetSelectRecordProc(nullptr);
        fProcess = {};
        fTable = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        enginetest::CloseEngineBase(fBase, fDir);
    }

    // Saves one People record, with field 1 as the name and field 2 as the nick, and returns its
    // ID, which is what Choose puts into a selection.
    int32_t Add(const std::string& inName, const std::string& inNick)
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> r(fTable->NewRecord(fProcess.fBase->GetDB8ZBaseContext(), err), false);
        EXPECT_TRUE(r);
        EXPECT_EQ(r->SetFieldValue(1, VString(inName.c_str())), VE_OK);
        EXPECT_EQ(r->SetFieldValue(2, VString(inNick.c_str())), VE_OK);
        EXPECT_EQ(r->Save(), VE_OK);
        return r->GetID();
    }

    // Builds a selection of table 1 from the IDs in the order given and lists it by field 1. A
    // choice field of 0 means none.
    bool Choose(const std::vector<int32_t>& inIDs, short inChoiceField, int64_t& outChosen)
    {
        VRefPtr<CDB8ZSelection> selection(new CDB8ZSelection(1, 0), false);
        selection->SetIDs(inIDs);
        // Preset to -1 so that a 0 read afterwards proves that the chooser wrote the result
        // itself.
        outChosen = -1;
        return ChooseRecordInSelection(fProcess.fBase->GetDB8ZBaseContext(), selection.Get(), 1, inChoiceField,
                                       nullptr, &outChosen);
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    enginetest::EngineDatabase fDatabase;
    enginetest::EngineProcess fProcess;
};

TEST_F(RecordChooserTest, LabelsChosenPositionAndCancel)
{
    const int32_t anne = Add("Anne", "Annie");
    const int32_t bob = Add("Bob", "");   // an empty choice value: no parentheses
    int64_t chosen = 0;

    FakeDialog::sChoose = 1;
    // Bob was added second but is passed first, so the labels prove that the list follows the
    // selection and not the order of creation. Item index 1 is Anne, reported as position 2.
    EXPECT_TRUE(Choose({bob, anne}, 2, chosen));
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(FakeDialog::sLabels, (std::vector<std::string>{"Bob", "Anne  (Annie)"}));
    EXPECT_EQ(FakeDialog::sPositions, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(FakeDialog::sTitle, "People");
    EXPECT_EQ(FakeDialog::sCount, "2");
    EXPECT_FALSE(FakeDialog::sTruncated);
    EXPECT_EQ(FakeDialog::sFirstSelected, 0);   // the first item is selected

    // Without a choice field the label is the field alone.
    FakeDialog::sChoose = 0;
    EXPECT_TRUE(Choose({anne, bob}, 0, chosen));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(FakeDialog::sLabels, (std::vector<std::string>{"Anne", "Bob"}));

    FakeDialog::sChoose = -1;
    EXPECT_FALSE(Choose({anne, bob}, 2, chosen));
    // A cancel gives 0, which no real choice can give because positions start at 1.
    EXPECT_EQ(chosen, 0);

    // Nothing to list: no dialog.
    const int calls = FakeDialog::sCalls;
    FakeDialog::sChoose = 0;
    EXPECT_FALSE(Choose({}, 2, chosen));
    EXPECT_EQ(chosen, 0);
    // An unchanged call count shows that the empty selection was answered before any dialog was
    // run.
    EXPECT_EQ(FakeDialog::sCalls, calls);

    // Headless default: cancelled.
    dbrc_detail::SetSelectRecordProc(nullptr);
    EXPECT_FALSE(Choose({anne}, 2, chosen));
    EXPECT_EQ(chosen, 0);
}

// With 1500 records, item index 999 is the last one listed and comes back as position 1000.
TEST_F(RecordChooserTest, OnlyTheFirstThousandRecordsAreListed)
{
    std::vector<int32_t> ids;
    for (int i = 1; i <= 1500; ++i)
        ids.push_back(Add("P" + std::to_string(i), ""));
    int64_t chosen = 0;
    FakeDialog::sChoose = 999;
    EXPECT_TRUE(Choose(ids, 2, chosen));
    EXPECT_EQ(FakeDialog::sLabels.size(), 1000u);
    EXPECT_EQ(FakeDialog::sLabels.back(), "P1000");
    // The count is that of the whole selection, 1500, and not of the 1000 items listed; together
    // with the truncated flag it tells the user that records are left out.
    EXPECT_EQ(FakeDialog::sCount, "1500");
    EXPECT_TRUE(FakeDialog::sTruncated);
    EXPECT_EQ(chosen, 1000);
}

TEST(RecordChooser, ColumnsAndUnsupportedOperations)
{
    VRefPtr<VTree> tree(new VTree(), false);
    // Made-up addresses: they are compared as pointers here and must not be followed, so this test
    // can use just those chooser calls that leave the fields alone.
    auto* field = reinterpret_cast<CDB8ZField*>(0x10);
    auto* choice = reinterpret_cast<CDB8ZField*>(0x20);
    VCollectionRecordChooser one(tree.Get(), field, nullptr);
    VCollectionRecordChooser two(tree.Get(), field, choice);
    EXPECT_EQ(one.GetNumberOfColumns(), 1);
    EXPECT_EQ(two.GetNumberOfColumns(), 2);
    EXPECT_EQ(two.GetColumnRef(1), field);
    EXPECT_EQ(two.GetColumnRef(2), choice);
    EXPECT_EQ(two.GetNthElement(), VE_UNKNOWN_ERROR);
    EXPECT_EQ(two.AddOneElement(), VE_UNKNOWN_ERROR);
    EXPECT_EQ(two.PutInto(), MakeDB8ZError(1091));
    EXPECT_EQ(two.GetFrom(), MakeDB8ZError(1091));
    EXPECT_FALSE(two.AcceptRawData());

    // A row is complete after its last column only.
    ASSERT_EQ(two.SetNthElement(1, 1, VString("x")), VE_OK);
    // The first column's text is held back until column 2 arrives. Then a single item is added
    // with both texts joined, "x" and "y" giving "x  (y)".
    EXPECT_EQ(tree->GetChildCount(), 0u);
    ASSERT_EQ(two.SetNthElement(1, 2, VString("y")), VE_OK);
    ASSERT_EQ(tree->GetChildCount(), 1u);
    EXPECT_EQ(tree->GetItems()[0].GetText().ToStdString(), "x  (y)");
}

}  // namespace
}  // namespace ovak

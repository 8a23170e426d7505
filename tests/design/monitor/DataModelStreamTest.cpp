// The data model's update cycle and the monitor data stream: versions grow
// once per cycle that changed something and each value keeps one record;
// the change queries and the cleaning; a full snapshot written with the
// record writers and read into a fresh remote model gives the same values,
// rows and histories, and a changes stream brings the client to the
// server's state. Streams cut short, with unknown codes or indexes, or
// with counts beyond their bytes stop with a stream error.
#include <gtest/gtest.h>

#include <set>

#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController_Console.h"
#include "platform/core/VStream.h"
#include "tests/design/monitor/MonitorTestSupport.h"

namespace ovak {
namespace {

using monitortest::BytesOf;
using monitortest::CountingValue;

// A model on a clock the test moves.
struct ClockedModel {
    explicit ClockedModel(bool inRemote = false) : fModel(AdoptRef(new V8ZServerDataController))
    {
        fModel->SetClock([this] { return fNow; });
        fModel->SetRemoteForTest(inRemote);
    }
    V8ZServerDataController* operator->() const { return fModel.Get(); }
    uint32_t fNow = 5000;
    VRefPtr<V8ZServerDataController> fModel;
};

// What the server writes: a full snapshot, in two parts, the header and
// values, then the arrays (a snapshot may end after either).
void WriteSnapshotValues(const V8ZServerDataController& inModel, VStream& ioOut)
{
    ASSERT_EQ(inModel.WriteSnapshotValuesToStream(&ioOut), VE_OK);
}

void WriteSnapshot(const V8ZServerDataController& inModel, VStream& ioOut)
{
    ASSERT_EQ(inModel.WriteSnapshotToStream(&ioOut), VE_OK);
}

// What the server writes for a client that knows inVersion and the time
// inSince: the rows added and deleted, the values changed (histories after
// that time only), the processes and the main SQL row.
void WriteChanges(const V8ZServerDataController& inModel, int64_t inVersion, uint32_t inSince, VStream& ioOut)
{
    ASSERT_EQ(inModel.WriteChangesToStream(inVersion, inSince, &ioOut), VE_OK);
}

VError Apply(V8ZServerDataController* inModel, const std::vector<uint8_t>& inBytes)
{
    VConstPtrStream in(inBytes.data(), inBytes.size());
    EXPECT_EQ(in.OpenReading(), VE_OK);
    return inModel->ReadFromStream(&in);
}

std::vector<uint8_t> Written(const std::function<void(VStream&)>& inWrite)
{
    VPtrStream out;
    EXPECT_EQ(out.OpenWriting(), VE_OK);
    inWrite(out);
    return BytesOf(out);
}

std::vector<std::string> Texts(const V8ZServerDataController& inModel)
{
    std::vector<std::string> texts;
    for (const VValueController* value : inModel.GetValues()) {
        VString text;
        value->GetFormattedString(text);
        std::vector<double> list;
        value->GetRealList(list);
        std::string line = value->GetName().ToStdString() + "=" + text.ToStdString() + "/" +
                           std::to_string(value->GetLong()) + "/" + std::to_string(value->GetID());
        for (double d : list)
            line += "," + std::to_string(d);
        texts.push_back(line);
    }
    return texts;
}

TEST(DataModel, InitBuildsTheValuesInOrderAndTheArrays)
{
    ClockedModel server;
    ASSERT_TRUE(server->Init());
    ASSERT_TRUE(server->Init());   // once only
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Moni_LocalTime", 0},
        {"", 1},
        {"Moni_C_Machine", 2},
        {"Moni_C_System", 3},
        {"Moni_C_Processor", 4},
        {"Moni_C_IPaddress", 5},
        {"Moni_W_Administrator", 13},
        {"MONI_W_VolumeShadowCopy", 16},
        {"MONI_W_S8ZInfo_Service", 15},
        {"_Moni_C_HardDriveTable", 17},
        {"_Moni_C_MemoryTable", 18},
        {"_Moni_C_VirtualMemory", 19},
        {"_Moni_C_ProcessorsTable", 20},
        {"_Moni_C_NetworkTable", 21},
        {"Moni_C_S8ZInfo_Structure", 41},
        {"Moni_C_S8ZInfo_Data", 42},
        {"Moni_C_S8ZInfo_Log", 43},
        {"Moni_W_S8ZInfo_StartingDate", 44},
        {"Moni_W_S8ZInfo_Uptime", 45},
        {"Moni_C_S8ZInfo_IP", 46},
        {"Moni_C_S8ZInfo_Port", 47},
        {"Moni_W_S8ZInfo_SSLEnabled", 48},
        {"Moni_W_S8ZInfo_State", 49},
        {"Moni_W_S8ZInfo_PublishState", 50},
        {"Moni_C_Info_Version", 53},
        {"_Moni_C_S8ZInfo_CacheMemory", 55},
        {"Moni_C_Context_Compiled", 54},
        {"Moni_W_SQLInfo_State", 56},
        {"Moni_W_SQLInfo_StartingDate", 57},
        {"Moni_W_SQLInfo_Uptime", 58},
        {"Moni_W_SQLInfo_ConnectCount", 59},
        {"Moni_W_SQLInfo_LaunchAtStart", 61},
        {"Moni_C_SQLInfo_IP", 62},
        {"Moni_C_SQLInfo_Port", 63},
        {"Moni_W_SQLInfo_SSLEnabled", 64},
        {"Moni_W_HTTPInfo_State", 65},
        {"Moni_W_HTTPInfo_StartingDate", 66},
        {"Moni_W_HTTPInfo_Uptime", 67},
        {"Moni_C_HTTPInfo_TotalHTTPHits", 70},
        {"Moni_C_WEBInfo_TotalWebSHits", 71},
        {"Moni_C_HTTPInfo_CacheMemory", 73},
        {"Moni_C_HTTPInfo_LogFile", 74},
        {"Moni_C_HTTPInfo_LogFormat", 75},
        {"Moni_W_HTTPInfo_NextLogBackup", 76},
        {"Moni_W_HTTPInfo_LaunchAtStart", 77},
        {"Moni_C_HTTPInfo_IP", 78},
        {"Moni_C_HTTPInfo_Port", 79},
        {"Moni_W_HTTPInfo_SSLEnabled", 80},
        {"Moni_C_HTTPInfo_HTTPSPort", 81},
        {"Moni_C_HTTPInfo_Processes", 72},
        {"Moni_W_SOAPInfo_State", 82},
        {"Moni_W_MNTCE_LastVerification", 86},
        {"Moni_W_MNTCE_LastVerifStatus", 87},
        {"Moni_W_MNTCE_LastCompacting", 88},
        {"Moni_W_MNTCE_LastCompactStatus", 89},
        {"Moni_W_MNTCE_Uptime", 90},
        {"Moni_W_MNTCE_LastBackup", 91},
        {"Moni_W_MNTCE_LastBackupStatus", 92},
        {"Moni_W_MNTCE_NextBackup", 93},
        {"Moni_W_MNTCE_BackupNeededSpace", 94},
        {"Moni_W_MNTCE_BackupAvailSpace", 95},
        {"Moni_W_MNTCE_RequestLog", 96},
        {"Moni_W_MNTCE_RequestLogUptime", 97},
        {"Moni_W_MNTCE_RequestLogStatus", 98},
    };
    const std::set<int32_t> history = {18, 19, 20, 21, 55};
    const std::set<int32_t> dirty = {13, 15, 16, 17, 18, 19, 20, 21, 41, 44, 45, 50, 53, 55, 56, 57,
                                     58, 59, 65, 66, 67, 76, 77, 80, 82, 86, 88, 90, 91, 93, 96};
    ASSERT_EQ(server->GetValues().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const VValueController* value = server->GetValues()[i];
        EXPECT_EQ(value->GetName().ToStdString(), expected[i].first) << i;
        EXPECT_EQ(value->GetControllerType(), expected[i].second) << i;
        EXPECT_EQ(value->IsHistoryActive(), history.count(expected[i].second) == 1) << i;
        EXPECT_EQ(value->NeedsIsDirty8ZVariable(), dirty.count(expected[i].second) == 1) << i;
    }
    EXPECT_EQ(server->GetSharedProgressIndicatorVC(), server->GetValues()[1]);
    EXPECT_EQ(server->GetUsersArray()->GetName().ToStdString(), "_Moni_US");
    EXPECT_EQ(server->GetProcessesArray()->GetGlobalUpdateVariableName().ToStdString(), "Moni_X_Process_List_U");
    EXPECT_EQ(server->GetConsoleArray()->GetSortIsNeededVariableName().ToStdString(), "Moni_X_Console_Sort_U");
    VRefPtr<VObjectsArrayController> console =
        AdoptRef(server->RetainObjectsArrayControllerWithID(server->GetConsoleArray()->GetID()));
    EXPECT_EQ(console.Get(), server->GetConsoleArray());

    // A remote client's model holds the arrays only, unregistered.
    ClockedModel client(true);
    ASSERT_TRUE(client->Init());
    EXPECT_TRUE(client->GetValues().empty());
    EXPECT_NE(client->GetConsoleArray(), nullptr);
    EXPECT_EQ(client->RetainObjectsArrayControllerWithID(client->GetConsoleArray()->GetID()), nullptr);
}

TEST(DataModel, OneRecordPerValueAtItsLastChange)
{
    ClockedModel model;
    auto* value = new CountingValue("Moni_C_Test", 100);
    auto* still = new CountingValue("Moni_C_Still");
    model->_AddValueController(value, 0);
    model->_AddValueController(still, 0);
    model->UpdateValuesIfNeeded();   // cycle 1: first samplings
    EXPECT_EQ(model->GetVersion(), 1);
    for (int cycle = 2; cycle <= 9; ++cycle) {
        model.fNow += 1000;
        value->fReportChange = cycle == 4 || cycle == 9;
        const int64_t before = model->GetVersion();
        const uint32_t timeBefore = model->GetTimeOfLastChange();
        model->UpdateValuesIfNeeded();
        if (!value->fReportChange) {
            // Nothing changed: neither the version nor the time moves.
            EXPECT_EQ(model->GetVersion(), before) << cycle;
            EXPECT_EQ(model->GetTimeOfLastChange(), timeBefore) << cycle;
        }
    }
    EXPECT_EQ(model->GetVersion(), 3);
    EXPECT_EQ(model->GetVersionOfChange(value->GetID()), 3);
    EXPECT_EQ(model->GetChangeRecordCount(), 2u);
    std::vector<int32_t> ids;
    model->GetUpdatedValueControllerIDsSince(2, ids, nullptr);
    EXPECT_EQ(ids, std::vector<int32_t>{value->GetID()});
    ids.clear();
    model->GetUpdatedValueControllerIDsSince(3, ids, nullptr);
    EXPECT_TRUE(ids.empty());

    std::vector<VValueController*> retained;
    EXPECT_EQ(model->RetainUpdatedVVCsAndTheirVOCsSince(3, retained), 3);
    EXPECT_TRUE(retained.empty());
    EXPECT_EQ(model->RetainUpdatedVVCsAndTheirVOCsSince(0, retained), 3);
    EXPECT_EQ(retained.size(), 2u);
    V8ZServerDataController::ReleaseUpdatedVVCsAndTheirVOCs(retained);
}

// The refresh gets exactly the values changed after a version, stand-alone
// ones and row ones, whichever cycle changed them, and a value sampled before
// it joined its row keeps the version of that change.
TEST(DataModel, RefreshGetsTheValuesChangedSinceAVersion)
{
    ClockedModel model;
    auto* standalone = new CountingValue("Moni_C_Test");
    auto* quiet = new CountingValue("Moni_C_Quiet");
    model->_AddValueController(standalone, 0);
    model->_AddValueController(quiet, 0);
    auto* array = new VObjectsArrayController;
    model->_AddObjectsArrayController(array);
    auto early = AdoptRef(new CountingValue("Early"));
    (void)early->UpdateIfNeeded(0, 2);   // sampled on its own at version 2
    auto row = AdoptRef(new monitortest::TestRow);
    std::vector<VRefPtr<CountingValue>> cells;
    for (const char* name : {"A", "B", "C"}) {
        cells.push_back(AdoptRef(new CountingValue(name)));
        row->_AddValue(cells.back().Get());
    }
    row->_AddValue(early.Get());
    array->AddObject(row.Get(), 1);
    model->UpdateValuesIfNeeded();   // version 1: the first samplings
    // Version 2 changes B and the stand-alone value; version 3 changes C.
    for (CountingValue* v : {cells[1].Get(), standalone})
        v->ForceNextUpdate(false);
    model->UpdateValuesIfNeeded();
    cells[2]->ForceNextUpdate(false);
    model->UpdateValuesIfNeeded();
    ASSERT_EQ(model->GetVersion(), 3);

    auto changedSince = [&](int64_t inVersion) {
        std::vector<VValueController*> retained;
        EXPECT_EQ(model->RetainUpdatedVVCsAndTheirVOCsSince(inVersion, retained), 3);
        std::vector<VString> names;
        for (VValueController* v : retained)
            names.push_back(v->GetName());
        V8ZServerDataController::ReleaseUpdatedVVCsAndTheirVOCs(retained);
        return names;
    };
    using Names = std::vector<VString>;
    EXPECT_EQ(changedSince(3), Names{});
    EXPECT_EQ(changedSince(2), Names{VString("C")});
    EXPECT_EQ(changedSince(1), (Names{VString("Moni_C_Test"), VString("B"), VString("C"), VString("Early")}));
    EXPECT_EQ(changedSince(0), (Names{VString("Moni_C_Test"), VString("Moni_C_Quiet"), VString("A"), VString("B"),
                                      VString("C"), VString("Early")}));
    // The references the refresh took are all given back.
    EXPECT_EQ(row->GetRefCount(), 2);
    EXPECT_EQ(cells[0]->GetRefCount(), 2);
}

TEST(DataModel, CleaningPrunesRowValuesAndKeepsStandaloneOnes)
{
    ClockedModel model;
    auto* standalone = new CountingValue("Moni_C_Test");
    model->_AddValueController(standalone, 0);
    auto* array = new VObjectsArrayController;
    model->_AddObjectsArrayController(array);
    auto row = AdoptRef(new monitortest::TestRow);
    auto cell = AdoptRef(new CountingValue("Number"));
    row->_AddValue(cell.Get());
    array->AddObject(row.Get(), 1);
    model->UpdateValuesIfNeeded();   // version 1: both sampled, both recorded
    EXPECT_EQ(model->GetChangeRecordCount(), 2u);
    std::vector<int32_t> values, rows;
    model->GetUpdatedValueControllerIDsSince(0, values, &rows);
    EXPECT_EQ(rows, std::vector<int32_t>{row->GetID()});
    array->DeleteObjectWithID(row->GetID(), 2);
    std::map<int32_t, int64_t> added, deleted;
    model->GetAddedAndDeletedObjectsWithNoIntersectionSince(0, added, deleted);
    EXPECT_TRUE(added.empty() && deleted.empty());   // version 0 is below 1: asked, nothing left

    model->SetCanCleanUntilVersion(0);
    model->CleanupAddedAndDeletedObjects();   // not above what was cleaned: nothing
    EXPECT_EQ(array->GetAddedRows().GetCount(), 1);
    EXPECT_EQ(model->GetChangeRecordCount(), 2u);
    model->SetCanCleanUntilVersion(2);
    model->CleanupAddedAndDeletedObjects();
    EXPECT_EQ(array->GetAddedRows().GetCount(), 0);
    EXPECT_EQ(array->GetDeletedRows().GetCount(), 0);
    // The row value's record went; the standalone value keeps its own.
    EXPECT_EQ(model->GetChangeRecordCount(), 1u);
    EXPECT_EQ(model->GetVersionOfChange(standalone->GetID()), 1);
    EXPECT_EQ(model->GetVersionOfChange(cell->GetID()), -1);
}

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fServer->Init());
        fServer->UpdateValuesIfNeeded();
        AddConsoleRow("first");
        fServer.fNow += 1000;
        fServer->UpdateValuesIfNeeded();
        ASSERT_TRUE(fClient->Init());
    }
    void AddConsoleRow(const char* inText)
    {
        auto row = AdoptRef(new VObjectController_Console);
        for (EValueControllerType type : {83, 84, 85}) {
            VRefPtr<VValueController> cell = AdoptRef(VValueController::Factory(type));
            cell->_SetName(VString(inText));
            row->_AddValue(cell.Get());
        }
        fServer->GetConsoleArray()->AddObject(row.Get(), fServer->GetVersion() + 1);
        fRows.push_back(row.Get());
    }

    ClockedModel fServer;
    ClockedModel fClient{true};
    std::vector<VObjectController*> fRows;
};

TEST_F(StreamTest, ASnapshotThenChangesBringTheClientToTheServersState)
{
    ASSERT_EQ(Apply(fClient.fModel.Get(), Written([&](VStream& out) { WriteSnapshot(*fServer.fModel, out); })), VE_OK);
    EXPECT_EQ(fClient->GetVersion(), fServer->GetVersion());
    EXPECT_EQ(Texts(*fClient.fModel), Texts(*fServer.fModel));
    for (size_t i = 0; i < fServer->GetValues().size(); ++i) {
        EXPECT_EQ(fClient->GetValues()[i]->GetHistory(), fServer->GetValues()[i]->GetHistory()) << i;
        EXPECT_EQ(fClient->GetVersionOfChange(fClient->GetValues()[i]->GetID()),
                  fServer->GetVersionOfChange(fServer->GetValues()[i]->GetID()));
    }
    EXPECT_EQ(fClient->GetSharedProgressIndicatorVC(), fClient->GetValues()[1]);
    ASSERT_EQ(fClient->GetConsoleArray()->GetObjectCount(), 1u);
    EXPECT_EQ(fClient->GetConsoleArray()->GetObjects()[0]->GetID(), fRows[0]->GetID());

    // More cycles: a row added, the first deleted, gauges sampled again.
    for (int cycle = 0; cycle < 3; ++cycle) {
        const int64_t known = fClient->GetVersion();
        const uint32_t since = fClient->GetTimeOfLastChange();
        if (cycle == 0)
            AddConsoleRow("second");
        if (cycle == 1)
            fServer->GetConsoleArray()->DeleteObjectWithID(fRows[0]->GetID(), fServer->GetVersion() + 1);
        fServer.fNow += 1500;
        fServer->UpdateValuesIfNeeded();
        ASSERT_EQ(Apply(fClient.fModel.Get(),
                        Written([&](VStream& out) { WriteChanges(*fServer.fModel, known, since, out); })),
                  VE_OK)
            << cycle;
        EXPECT_EQ(fClient->GetVersion(), fServer->GetVersion());
        EXPECT_EQ(Texts(*fClient.fModel), Texts(*fServer.fModel)) << cycle;
        // The gauges that report every sampling as a change bring every
        // point (physical memory reports only a changed figure).
        for (size_t i = 0; i < fServer->GetValues().size(); ++i)
            if (fServer->GetValues()[i]->GetControllerType() >= 19)
                EXPECT_EQ(fClient->GetValues()[i]->GetHistory(), fServer->GetValues()[i]->GetHistory()) << i;
        // The client keeps one record per value, however many changes came.
        EXPECT_EQ(fClient->GetChangeRecordCount(), fServer->GetValues().size());
    }
    ASSERT_EQ(fClient->GetConsoleArray()->GetObjectCount(), 1u);
    EXPECT_EQ(fClient->GetConsoleArray()->GetObjects()[0]->GetID(), fRows[1]->GetID());

    // A reply of the largest version carries nothing and changes nothing.
    const int64_t version = fClient->GetVersion();
    ASSERT_EQ(Apply(fClient.fModel.Get(), Written([](VStream& out) { out.PutLong8(INT64_MAX); })), VE_OK);
    EXPECT_EQ(fClient->GetVersion(), version);
}

TEST_F(StreamTest, ASecondSnapshotReplacesTheFirst)
{
    const std::vector<uint8_t> snapshot = Written([&](VStream& out) { WriteSnapshot(*fServer.fModel, out); });
    ASSERT_EQ(Apply(fClient.fModel.Get(), snapshot), VE_OK);
    ASSERT_EQ(Apply(fClient.fModel.Get(), snapshot), VE_OK);
    EXPECT_EQ(fClient->GetValues().size(), fServer->GetValues().size());
    EXPECT_EQ(fClient->GetConsoleArray()->GetObjectCount(), 1u);
    EXPECT_EQ(fClient->GetChangeRecordCount(), fServer->GetValues().size());
}

TEST_F(StreamTest, BadStreamsStopWithAnError)
{
    const std::vector<uint8_t> snapshot = Written([&](VStream& out) { WriteSnapshot(*fServer.fModel, out); });
    const size_t valuesEnd = Written([&](VStream& out) { WriteSnapshotValues(*fServer.fModel, out); }).size();
    // Cut anywhere after the kind byte: an error, whatever was read so far;
    // but a snapshot may end right after its kind, after its values or
    // after its arrays (the main SQL row's tag and ID, 5 bytes, are
    // optional too).
    const size_t arraysEnd = snapshot.size() - 5;
    for (size_t cut = 14; cut < snapshot.size(); ++cut) {
        if (cut == valuesEnd || cut == arraysEnd)
            continue;
        ClockedModel client(true);
        ASSERT_TRUE(client->Init());
        EXPECT_NE(Apply(client.fModel.Get(), std::vector<uint8_t>(snapshot.begin(), snapshot.begin() + cut)), VE_OK)
            << "cut at " << cut;
    }
    // Cut inside the header: nothing is applied.
    for (size_t cut = 0; cut < 13; ++cut) {
        ClockedModel client(true);
        ASSERT_TRUE(client->Init());
        EXPECT_NE(Apply(client.fModel.Get(), std::vector<uint8_t>(snapshot.begin(), snapshot.begin() + cut)), VE_OK)
            << "cut at " << cut;
        EXPECT_EQ(client->GetVersion(), 0);
    }

    auto header = [](VStream& out, uint8_t inKind) {
        out.PutLong8(7);
        out.PutLong(0);
        out.PutByte(inKind);
    };
    struct Case {
        const char* name;
        std::function<void(VStream&)> write;
    };
    const Case cases[] = {
        {"an unknown value code",
         [&](VStream& out) {
             header(out, 0);
             out.PutByte(4);
             out.PutLong(1);
             out.PutLong(4000);
             out.PutLong(0);
         }},
        {"an array index of 3",
         [&](VStream& out) {
             header(out, 0);
             out.PutByte(6);
             out.PutLong(1);
             out.PutLong(3);
             out.PutLong(0);
         }},
        {"an array index below 0",
         [&](VStream& out) {
             header(out, 0);
             out.PutByte(6);
             out.PutLong(1);
             out.PutLong(-1);
             out.PutLong(0);
         }},
        {"a value count beyond the bytes",
         [&](VStream& out) {
             header(out, 0);
             out.PutByte(4);
             out.PutLong(1 << 30);
         }},
        {"a negative value count",
         [&](VStream& out) {
             header(out, 0);
             out.PutByte(4);
             out.PutLong(-5);
         }},
        {"an added row for an unknown array",
         [&](VStream& out) {
             header(out, 1);
             out.PutByte(5);
             out.PutLong(1);
             out.PutByte(1);
             out.PutLong(999999);
             out.PutLong(2);
             out.PutLong8(3);
         }},
        {"a deletion count beyond the bytes",
         [&](VStream& out) {
             header(out, 1);
             out.PutByte(3);
             out.PutByte(5);
             out.PutLong(1000);
         }},
        {"a changed value that does not exist",
         [&](VStream& out) {
             header(out, 1);
             out.PutByte(2);
             out.PutByte(4);
             out.PutLong(1);
             out.PutLong(999999);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClockedModel client(true);
        ASSERT_TRUE(client->Init());
        EXPECT_NE(Apply(client.fModel.Get(), Written(c.write)), VE_OK);
        EXPECT_EQ(client->GetVersion(), 0);
    }

    // Byte 3 then a byte other than 5: no deletions, and that byte is
    // taken for the changed-values tag (here none: the reply ends well).
    ClockedModel client(true);
    ASSERT_TRUE(client->Init());
    EXPECT_EQ(Apply(client.fModel.Get(), Written([&](VStream& out) {
                        header(out, 1);
                        out.PutByte(3);
                        out.PutByte(9);
                    })),
              VE_OK);
    EXPECT_EQ(client->GetVersion(), 7);

    ClockedModel uninitialised(true);
    EXPECT_EQ(Apply(uninitialised.fModel.Get(), snapshot), VError(65535));
    EXPECT_NE(client->ReadFromStream(nullptr), VE_OK);
}

}   // namespace
}   // namespace ovak

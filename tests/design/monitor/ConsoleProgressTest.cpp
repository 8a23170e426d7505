// The console list and the shared progress indicator: console rows travel
// whole in an array record (a number never read stays -1), the serving
// side's rows come from what its log takes, and the
// indicator fires will start, progress and did stop on the receiving side
// as its values arrive from the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "design/monitor/detail/VValueController_Console.h"
#include "platform/core/VLog.h"
#include "platform/core/VStream.h"
#include "tests/design/monitor/MonitorTestSupport.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"

namespace ovak {
namespace {

// Records each signal in the order it arrived.
class ProgressWatcher : public VObject {
public:
    void WillStart(int32_t inSource, VString inTitle)
    {
        fSeen.push_back("start " + std::to_string(inSource) + " " + inTitle.ToStdString());
    }
    void Progress(int32_t inSource, VString inTitle, double inValue)
    {
        fSeen.push_back("progress " + std::to_string(inSource) + " " + inTitle.ToStdString() + " " +
                        std::to_string(std::lround(inValue * 100)));
    }
    void DidStop(int32_t inSource) { fSeen.push_back("stop " + std::to_string(inSource)); }
    std::vector<std::string> fSeen;
};

class ProgressTest : public testing_ipc::TaskTest {};

TEST_F(ProgressTest, SignalsFollowTheValuesThatArriveFromTheStream)
{
    auto server = AdoptRef(new VValueController_ProgressIndicator);
    auto client = AdoptRef(new VValueController_ProgressIndicator);
    ProgressWatcher watcher;
    client->GetSignal_WillStart().Connect(&watcher, VTask::GetCurrent(), &ProgressWatcher::WillStart);
    client->GetSignal_Progress().Connect(&watcher, VTask::GetCurrent(), &ProgressWatcher::Progress);
    client->GetSignal_DidStop().Connect(&watcher, VTask::GetCurrent(), &ProgressWatcher::DidStop);
    server->SetTitle(VString("Backup"));
    server->SetSourceID(4);

    // 0.5 starts, 0.7 progresses, -2 stops; -3 while nothing runs fires
    // nothing but is kept.
    for (double value : {0.5, 0.7, -2.0, -3.0}) {
        server->SetReal(value);
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        ASSERT_EQ(server->WriteToStream(&out), VE_OK);
        VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        ASSERT_EQ(client->ReadFromStream(&in), VE_OK);
        EXPECT_EQ(client->GetReal(), value);
        // A value read is reported by the next cycle.
        EXPECT_TRUE(client->UpdateIfNeeded(1, 1));
    }
    (void)VTask::ExecuteMessages(true);
    EXPECT_EQ(watcher.fSeen, (std::vector<std::string>{"start 4 Backup", "progress 4 Backup 70", "stop 4"}));
    client->GetSignal_WillStart().Disconnect(&watcher);
    client->GetSignal_Progress().Disconnect(&watcher);
    client->GetSignal_DidStop().Disconnect(&watcher);
}

TEST(ConsoleList, RowsTravelInTheArrayRecord)
{
    auto console = AdoptRef(new VObjectsArrayController_Console);
    console->SetName(VString("_Moni_CO"));
    auto row = AdoptRef(new VObjectController_Console);
    for (EValueControllerType type : {83, 84, 85}) {
        VRefPtr<VValueController> cell = AdoptRef(VValueController::Factory(type));
        ASSERT_NE(cell.Get(), nullptr);
        cell->_SetName(VString(type == 83 ? "Time" : (type == 84 ? "Number" : "Text")));
        row->_AddValue(cell.Get());
    }
    console->AddObject(row.Get(), 3);
    std::vector<VValueController*> changed;
    EXPECT_FALSE(console->UpdateIfNeeded(10, changed, 4));   // without a feed nothing is added
    EXPECT_TRUE(changed.empty());

    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    ASSERT_EQ(console->WriteToStream(&out), VE_OK);
    auto back = AdoptRef(new VObjectsArrayController_Console);
    VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
    EXPECT_EQ(in.GetRemaining(), 0);
    ASSERT_EQ(back->GetObjectCount(), 1u);
    VObjectController* read = back->GetObjects()[0];
    EXPECT_EQ(read->GetID(), row->GetID());
    EXPECT_EQ(read->GetVariableName().ToStdString(), "_Moni_CO_Console");
    ASSERT_EQ(read->GetValues().size(), 3u);
    EXPECT_EQ(read->GetValues()[0]->GetValueType(), kValueType_DateAndTime);
    EXPECT_EQ(read->GetValues()[1]->GetLong(), -1);   // never read: -1
    VString text("not cleared");
    read->GetValues()[2]->GetFormattedString(text);
    EXPECT_TRUE(text.IsEmpty());
    // Rows read from a full stream are not recorded as additions.
    EXPECT_EQ(back->GetAddedRows().GetEntries(), console->GetAddedRows().GetEntries());
    EXPECT_EQ(back->GetAddedRows().GetCount(), 1);

    const std::vector<uint8_t> bytes = monitortest::BytesOf(out);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        auto partial = AdoptRef(new VObjectsArrayController_Console);
        VConstPtrStream shortIn(bytes.data(), cut);
        ASSERT_EQ(shortIn.OpenReading(), VE_OK);
        EXPECT_NE(partial->ReadFromStream(&shortIn), VE_OK) << "cut at " << cut;
    }

    EXPECT_EQ(AdoptRef(new VValueController_ConsoleProxy(99))->GetValueType(), kValueType_None);
}

// The serving side's console: what its log takes at the information level
// and above becomes rows of a time, the source the window filters on and
// the message (never an entry's fields, where secrets go); rows come once
// each, and the list keeps only the newest entries.
TEST(ConsoleList, TheServingSidesRowsAreWhatItsLogTakes)
{
    auto logger = AdoptRef(new VLogger);
    auto feed = AdoptRef(new VServerConsoleFeed);
    logger->AddOutput(feed.Get());
    VLogEntry login(kLOG_INFO, FourCC("APPL"), VString("8Z connection opened"));
    login.AddSecret("password", VString("hunter2"));
    logger->Log(login);
    logger->Log(kLOG_DEBUG, FourCC("APPL"), VString("a detail no console shows"));
    logger->Log(kLOG_WARNING, FourCC("HTTP"), VString("port 80 refused"));
    logger->Log(kLOG_ERROR, FourCC("sqps"), VString("SQL session refused"));

    auto console = AdoptRef(new VObjectsArrayController_Console);
    console->SetName(VString("_Moni_CO"));
    console->SetFeed(feed.Get());
    // The values an update reports changed come retained.
    std::vector<VValueController*> changed;
    const auto release = [](std::vector<VValueController*>& ioChanged) {
        for (VValueController* value : ioChanged)
            value->Release();
        ioChanged.clear();
    };
    EXPECT_TRUE(console->UpdateIfNeeded(10, changed, 4));
    const auto rows = [&] {
        std::vector<std::string> texts;
        for (VObjectController* row : console->GetObjects()) {
            VString text;
            row->GetValues()[2]->GetFormattedString(text);
            VTime time;
            row->GetValues()[0]->GetTime(time);
            texts.push_back(std::to_string(row->GetValues()[1]->GetLong()) + " " + text.ToStdString() +
                            (time.IsNullDate() ? " (no time)" : ""));
        }
        return texts;
    };
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"3 8Z connection opened", "1 port 80 refused", "2 SQL session refused"}));
    // The columns fill the window's arrays of the messages and sources.
    std::vector<VString> names;
    console->GetObjects()[0]->GetValueVariableNames(names);
    std::vector<std::string> texts;
    for (const VString& name : names)
        texts.push_back(name.ToStdString());
    for (const char* name : {"_Moni_CO_Console_Source_L", "_Moni_CO_Console_Message"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
    EXPECT_EQ(console->GetAddedRows().GetCount(), 3);

    // Nothing new: no row is added again.
    release(changed);
    (void)console->UpdateIfNeeded(20, changed, 5);
    EXPECT_EQ(console->GetObjectCount(), 3u);

    // More entries than are kept: the oldest rows go, the newest stay.
    for (size_t i = 0; i < VServerConsoleFeed::kKeptEntries + 50; ++i)
        logger->Log(kLOG_INFO, FourCC("APPL"), VString(("entry " + std::to_string(i)).c_str()));
    release(changed);
    EXPECT_TRUE(console->UpdateIfNeeded(30, changed, 6));
    ASSERT_EQ(console->GetObjectCount(), VServerConsoleFeed::kKeptEntries);
    const std::vector<std::string> kept = rows();
    EXPECT_EQ(kept.front(), "3 entry 50");
    EXPECT_EQ(kept.back(), "3 entry " + std::to_string(VServerConsoleFeed::kKeptEntries + 49));
    release(changed);
    console->SetFeed(nullptr);
    logger->RemoveAllOutputs();
}

}   // namespace
}   // namespace ovak

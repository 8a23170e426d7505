// The server message box's block form and the client's observer: round
// trips, damaged blocks (impossible counts, unknown tags, cut bags), the
// order of processing, waiters released by box number, and what the client
// shows or records for each kind of message.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "clientserver/detail/VServerMessageBox.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZNotifications.h"
#include "platform/core/VFolder.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VSound.h"
#include "platform/ipc/VTask.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/InterceptingPresenter.h"
#include "tests/support/WindowPresenter.h"

using namespace ovak;

namespace {

// Callers pass Get() of the returned temporary straight to VServerMessage, so the message has to
// keep the bag alive by itself once that statement ends.
VRefPtr<VValueBag> Bag(const char* inKind, const char* inText)
{
    auto bag = AdoptRef(new VValueBag());
    (void)bag->SetString(StPackedDictionaryKey("kind"), VString(inKind));
    (void)bag->SetString(StPackedDictionaryKey("text"), VString(inText));
    return bag;
}

// Taking the messages out changes the box: afterwards it is empty and its number has gone up by
// one, so a second call on the same box gives a different block. The bytes are copied into the
// vector because the stream's memory ends with this function.
std::vector<uint8_t> Block(VServerMessageBox& ioBox)
{
    VPtrStream stream;
    (void)stream.OpenWriting();
    EXPECT_EQ(ioBox.RetreiveMessages(&stream), VE_OK);
    (void)stream.CloseWriting();
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    return std::vector<uint8_t>(bytes, bytes + stream.GetDataSize());
}

// CreateFromStream hands over a reference, which AdoptRef takes without adding one. The damaged
// blocks used below still give a box, so the tests look at what it holds instead of expecting
// null.
VRefPtr<VServerMessageBox> Read(const std::vector<uint8_t>& inBytes)
{
    VConstPtrStream stream(inBytes.data(), inBytes.size());
    (void)stream.OpenReading();
    return AdoptRef(VServerMessageBox::CreateFromStream(&stream));
}

// An empty string comes back for a message without a bag, for a bag without a text and for a text
// that is empty. A test that must tell these apart has to look at IsEmpty, GetBag or GetAction as
// well.
std::string TextOf(const VServerMessage& inMessage)
{
    VString text;
    if (inMessage.GetBag() != nullptr)
        (void)inMessage.GetBag()->GetString(StPackedDictionaryKey("text"), text);
    return text.ToStdString();
}

// Overwrites four bytes in the machine's own byte order. The caller must keep inAt + 4 within the
// vector; memcpy makes any alignment of the position acceptable.
void PutLong(std::vector<uint8_t>& ioBytes, size_t inAt, int32_t inValue)
{
    std::memcpy(ioBytes.data() + inAt, &inValue, 4);
}

}   // namespace

// Sends one box through Block and Read with three shapes of message: a bag, nothing at all, and an
// action. The empty one in the middle must keep its place, so that the action is still found at
// index 2.
TEST(ServerMessageBox, ABlockCarriesItsNumberAndMessagesAndEmptiesTheBox)
{
    VServerMessageBox box(7);
    box.AddMessage(VServerMessage(Bag("a", "one").Get()));
    box.AddMessage(VServerMessage());
    auto action = AdoptRef(new VResourceAction());
    action->fKind = 1;
    action->fID = 42;
    box.AddMessage(VServerMessage(action.Get()));
    const std::vector<uint8_t> bytes = Block(box);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.GetNumber(), 8);   // the next block carries the next number
    VRefPtr<VServerMessageBox> read = Read(bytes);
    EXPECT_EQ(read->GetNumber(), 7);
    // An ASSERT, because the checks below index the messages up to 2 and must not run on a shorter
    // list.
    ASSERT_EQ(read->GetMessages().size(), 3u);
    EXPECT_EQ(TextOf(read->GetMessages()[0]), "one");
    EXPECT_TRUE(read->GetMessages()[1].IsEmpty());
    ASSERT_NE(read->GetMessages()[2].GetAction(), nullptr);
    EXPECT_EQ(read->GetMessages()[2].GetAction()->fID, 42);
    EXPECT_EQ(read->GetMessages()[2].GetBag(), nullptr);
}

// Each case damages a copy of one good block. The offsets below rely on its layout: the box number
// in bytes 0 to 3, the message count in bytes 4 to 7, then the messages from byte 8, where the
// first one's tag stands.
TEST(ServerMessageBox, DamagedBlocksKeepWhatWasReadAndNeverAllocateTheClaimedCount)
{
    VServerMessageBox box(3);
    box.AddMessage(VServerMessage(Bag("a", "one").Get()));
    box.AddMessage(VServerMessage(Bag("a", "two").Get()));
    // Block empties the box, so the good bytes are taken once and copied for each case.
    const std::vector<uint8_t> good = Block(box);
    struct Case {
        const char* fName;
        std::vector<uint8_t> fBytes;
        std::vector<std::string> fTexts;   // what the box holds after reading
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b = good;
        // With a negative count the box comes back empty, although two whole messages follow.
        PutLong(b, 4, -1);
        cases.push_back({"negative count", b, {}});
    }
    {
        std::vector<uint8_t> b = good;
        // The count becomes 2147483647, which so short a block cannot hold. Unlike the count of 3
        // below, it gives no message at all, not even the two that are there.
        PutLong(b, 4, 0x7fffffff);
        cases.push_back({"count past the data", b, {}});
    }
    {
        std::vector<uint8_t> b = good;
        PutLong(b, 4, 3);   // one more than the messages there: an empty one
        cases.push_back({"one more than written", b, {"one", "two", ""}});
    }
    {
        std::vector<uint8_t> b = good;
        b.resize(b.size() - 3);   // the second bag cut short
        // The count still says 2, so the box holds two messages: the first whole, the second empty
        // because its bag ends three bytes early.
        cases.push_back({"truncated bag", b, {"one", ""}});
    }
    {
        std::vector<uint8_t> b(good.begin(), good.begin() + 8);
        b.push_back('x');   // an unknown tag
        // Both good messages follow the unknown tag unchanged, yet neither is picked up: the
        // reader does not search for the next good tag, and the count of 2 is met with two empty
        // messages.
        b.insert(b.end(), good.begin() + 8, good.end());
        cases.push_back({"unknown tag first", b, {"", ""}});
    }
    {
        // Six bytes hold the whole box number and only half of the count.
        std::vector<uint8_t> b(good.begin(), good.begin() + 6);
        cases.push_back({"no count", b, {}});
    }
    for (const Case& c : cases) {
        VRefPtr<VServerMessageBox> read = Read(c.fBytes);
        std::vector<std::string> texts;
        for (const VServerMessage& m : read->GetMessages())
            texts.push_back(TextOf(m));
        EXPECT_EQ(texts, c.fTexts) << c.fName;
        read->ProcessMessages(nullptr);   // empty and kept messages process harmlessly
    }
}

TEST(ServerMessageBox, UnhandledKindsGoToTheDatabaseSignalInOrder)
{
    (void)VTaskMgr::Init();   // once per process; later calls answer false
    auto db = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    struct Receiver : VObject {
        void OnMail(V8ZDatabase*, VRefPtr<VValueBag> inBag)
        {
            VString text;
            (void)inBag->GetString(StPackedDictionaryKey("text"), text);
            fTexts.push_back(text.ToStdString());
        }
        std::vector<std::string> fTexts;
    } receiver;
    // The signal's name is the kind of the bags it carries. The receiver is connected with the
    // current task, so fTexts may be checked only after this task has run ExecuteMessages.
    db->CreateSignalMail(VString("server_shutdown"))->Connect(&receiver, VTask::GetCurrent(), &Receiver::OnMail);
    VServerMessageBox box(1);
    box.AddMessage(VServerMessage(Bag("server_shutdown", "first").Get()));
    // Stands between the two shutdown messages to show that it neither reaches this receiver nor
    // upsets their order.
    box.AddMessage(VServerMessage(Bag("server_net_to_8z_client_keepalive_message", "kept alive").Get()));
    box.AddMessage(VServerMessage(Bag("server_shutdown", "second").Get()));
    const std::vector<uint8_t> bytes = Block(box);
    clientserver_ReceiveMessageBox(db.Get(), bytes.data(), uint32_t(bytes.size()));
    (void)VTask::ExecuteMessages();
    EXPECT_EQ(receiver.fTexts, (std::vector<std::string>{"first", "second"}));
    // RetainObserver returns a reference already counted for the caller; false makes the VRefPtr
    // take it over. Adding another one here would keep the observer alive for good.
    VRefPtr<VServerMessageBoxObserver> observer(VServerMessageBoxObserver::RetainObserver(db.Get()), false);
    EXPECT_EQ(observer->GetLastProcessed(), 1u);
    // The observer is looked up by database, so its entry is dropped while the database still
    // exists.
    VServerMessageBoxObserver::ForgetObserver(db.Get());
}

TEST(ServerMessageBox, TheObserverReleasesWaitersUpToTheProcessedBox)
{
    auto observer = AdoptRef(new VServerMessageBoxObserver());
    // A fresh observer already counts box 0 as processed, so even a wait of zero milliseconds
    // succeeds.
    EXPECT_TRUE(observer->WaitForMessageBoxProcessed(0, 0));
    std::atomic<int> released3{0}, released5{0};
    // Starts at -1 so that the 0 expected at the end proves that the wait returned false, and not
    // merely that nothing was stored.
    std::atomic<int> released6{-1};
    std::vector<std::thread> waiters;
    waiters.emplace_back([&] { released3 += observer->WaitForMessageBoxProcessed(3, 60000) ? 1 : 0; });
    waiters.emplace_back([&] { released3 += observer->WaitForMessageBoxProcessed(3, 60000) ? 1 : 0; });
    waiters.emplace_back([&] { released5 = observer->WaitForMessageBoxProcessed(5, 60000) ? 1 : 0; });
    // Box 6 is never processed: its waiter times out.
    waiters.emplace_back([&] { released6 = observer->WaitForMessageBoxProcessed(6, 300) ? 1 : 0; });
    // Wait until the three long waiters have registered (two share one event).
    for (int i = 0; i < 60000; ++i) {
        // While the waiter for box 6 is registered too, the count can be 4, and the loop goes on
        // until that one has timed out. A waiter that registers late still succeeds, because a box
        // already processed needs no wait.
        if (observer->CountWaiters() == 3)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One call for box 5 also releases the two waiters for box 3: a waiter needs its own number or
    // a higher one to be processed, not a call naming its box.
    observer->DidMessageBoxProcessed(5);
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(released3.load(), 2);
    EXPECT_EQ(released5.load(), 1);
    EXPECT_EQ(released6.load(), 0);
    // Box 4 was not announced by itself, but it lies below 5, so it counts as processed without
    // waiting.
    EXPECT_TRUE(observer->WaitForMessageBoxProcessed(4, 0));
}

TEST(ServerMessageBox, BoxesAreProcessedInTheOrderOfTheirNumbers)
{
    (void)VTaskMgr::Init();   // once per process; later calls answer false
    auto db = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    struct Receiver : VObject {
        void OnMail(V8ZDatabase*, VRefPtr<VValueBag> inBag)
        {
            VString text;
            (void)inBag->GetString(StPackedDictionaryKey("text"), text);
            fTexts.push_back(text.ToStdString());
        }
        std::vector<std::string> fTexts;
    } receiver;
    db->CreateSignalMail(VString("server_shutdown"))->Connect(&receiver, VTask::GetCurrent(), &Receiver::OnMail);
    // Sends one box whose text is its own number, so fTexts later shows which boxes were processed
    // and in what order. Messages are run before it returns, so the checks after each call see the
    // settled state.
    auto receive = [&](int32_t inNumber) {
        VServerMessageBox box(inNumber);
        box.AddMessage(VServerMessage(Bag("server_shutdown", std::to_string(inNumber).c_str()).Get()));
        const std::vector<uint8_t> bytes = Block(box);
        clientserver_ReceiveMessageBox(db.Get(), bytes.data(), uint32_t(bytes.size()));
        (void)VTask::ExecuteMessages();
    };
    // Taken before the first box arrives: receiving must then use this same observer, or the
    // counts read below would not change.
    VRefPtr<VServerMessageBoxObserver> observer(VServerMessageBoxObserver::RetainObserver(db.Get()), false);
    receive(12);   // the first box starts the sequence, whatever its number
    EXPECT_EQ(observer->GetLastProcessed(), 12u);
    receive(14);   // ahead of its turn: waits
    EXPECT_EQ(observer->CountBoxesAhead(), 1u);
    EXPECT_EQ(observer->GetLastProcessed(), 12u);
    // Box 13 closes the gap, so this one call processes two boxes: the last processed number goes
    // from 12 to 14 and the store of boxes ahead from 1 to 0.
    receive(13);   // 13, then 14
    EXPECT_EQ(observer->GetLastProcessed(), 14u);
    EXPECT_EQ(observer->CountBoxesAhead(), 0u);
    receive(13);   // already passed: dropped
    EXPECT_EQ(receiver.fTexts, (std::vector<std::string>{"12", "13", "14"}));
    VServerMessageBoxObserver::ForgetObserver(db.Get());
}

namespace {

std::string DialogVar(V8ZDialog* inDialog, const char* inName)
{
    VString text;
    (void)inDialog->GetString(VString(inName), text);
    return text.ToStdString();
}

class ServerMessageKinds : public ::testing::Test {
protected:
    // The dialogs and the notification list are reached through globals, so the fixture puts its
    // own dialogs in place, remembers the former ones and clears what earlier tests delivered.
    void SetUp() override
    {
        (void)VTaskMgr::Init();   // once per process; later calls answer false
        VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), fStrings.Get()));
        ASSERT_TRUE(fDialogs);
        fPreviousDialogs = gDatabase_dial8z;
        gDatabase_dial8z = fDialogs.Get();
        ResetDeliveredNotifications();
        fClient = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
        fClient->SetRemote(true);
    }
    // The order matters: waiting messages run while the client and its dialogs still exist, and
    // the global is put back before fDialogs is released, so that it does not point to freed
    // dialogs.
    void TearDown() override
    {
        (void)VTask::ExecuteMessages();
        SetSQLMenuUpdater(nullptr);
        VServerMessageBoxObserver::ForgetObserver(fClient.Get());
        gDatabase_dial8z = fPreviousDialogs;
        fDialogs = nullptr;
    }
    // One box of bags received by the client, then the main task's messages.
    void Receive(const std::vector<VRefPtr<VValueBag>>& inBags)
    {
        // Numbers run 1, 2, 3 within a test. A repeated number would be dropped as already passed,
        // and a skipped one would leave the box waiting.
        VServerMessageBox box(++fNumber);
        for (const auto& bag : inBags)
            box.AddMessage(VServerMessage(bag.Get()));
        const std::vector<uint8_t> bytes = Block(box);
        clientserver_ReceiveMessageBox(fClient.Get(), bytes.data(), uint32_t(bytes.size()));
        (void)VTask::ExecuteMessages();
    }
    // Sets the kind only, so a test adds just the fields it needs and can leave one out to check
    // the default.
    static VRefPtr<VValueBag> Kind(const char* inKind)
    {
        auto bag = AdoptRef(new VValueBag());
        (void)bag->SetString(StPackedDictionaryKey("kind"), VString(inKind));
        return bag;
    }

    ApplicationStrings fStrings;
    VRefPtr<V8ZDatabase_dial8z> fDialogs;
    V8ZDatabase_dial8z* fPreviousDialogs = nullptr;
    VRefPtr<V8ZDatabase_application> fClient;
    int32_t fNumber = 0;
};

// At namespace scope so that the updater can be a lambda without captures. It outlives a single
// test, so the test that uses it sets it to 0 first.
std::atomic<int> sSQLMenuUpdates{0};

}   // namespace

TEST_F(ServerMessageKinds, AServerMessageShowsInItsDialogWithoutWaiting)
{
    auto message = Kind("server_message");
    (void)message->SetString(StPackedDictionaryKey("message"), VString("The server restarts at noon."));
    {
        // Headless: the dialog is logged with its text and gone.
        InterceptingPresenter presenter;
        Receive({message});
        EXPECT_EQ(presenter.Texts(),
                  std::vector<std::string>{"Intercepted Dialog: [attention2] The server restarts at noon."});
    }
    WindowPresenter presenter;
    Receive({message, Kind("server_message")});
    // Both dialogs are shown although nobody has answered the first, which proves that receiving
    // did not stop at it.
    ASSERT_EQ(presenter.fShown.size(), 2u);
    V8ZDialog* first = presenter.fShown[0].Get();
    EXPECT_EQ(first->GetFormName().ToStdString(), "attention2");
    EXPECT_EQ(DialogVar(first, "mess0"), "Message from 8Z Server");
    EXPECT_EQ(DialogVar(first, "mess1"), "The server restarts at noon.");
    EXPECT_EQ(DialogVar(presenter.fShown[1].Get(), "mess1"), "");   // no text: an empty message
    // Both stay up, the receiving side went on; OK closes one of them.
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(presenter.fShown[1]->IsVisible());
    first->DoObjectAction(VString("bOK"));
    EXPECT_FALSE(first->IsVisible());
    EXPECT_TRUE(presenter.fShown[1]->IsVisible());
    // Closes the second dialog as well, so that none stays open after the test.
    presenter.fShown[1]->DoObjectAction(VString("bOK"));
}

TEST_F(ServerMessageKinds, TheServersStatesReachTheClientAndItsSQLMenu)
{
    sSQLMenuUpdates = 0;
    SetSQLMenuUpdater([] { ++sSQLMenuUpdates; });
    auto sql = Kind("sql_server_message");
    (void)sql->SetBool(StPackedDictionaryKey("running"), true);
    Receive({sql});
    EXPECT_TRUE(fClient->IsRemoteSQLServerRunning());
    EXPECT_FALSE(fClient->IsRemoteSourceControlServerRunning());
    auto sourceControl = Kind("sc8z_server_message");
    (void)sourceControl->SetBool(StPackedDictionaryKey("running"), true);
    // The first message turns source control on; the second lacks the flag and so turns the SQL
    // state from true back to false.
    Receive({sourceControl, Kind("sql_server_message")});   // no "running": stopped
    EXPECT_FALSE(fClient->IsRemoteSQLServerRunning());
    EXPECT_TRUE(fClient->IsRemoteSourceControlServerRunning());
    // One update from the first box and two from the second: the source control message updates
    // the menu as well.
    EXPECT_EQ(sSQLMenuUpdates.load(), 3);
}

TEST_F(ServerMessageKinds, AMethodsErrorOnTheServerBecomesANotification)
{
    struct Row {
        int32_t fNumber;
        const char* fText;   // null: nothing shown
    };
    const Row rows[] = {
        {55, "The method  run on the server failed: The condition is not a boolean."},   // list 29
        {-43, "The method  run on the server failed: -43"},                              // the number itself
        {2999, "The method  run on the server failed: 2999"},                            // list 35 lacks it
        {0, nullptr},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so the expected count of one is this row's own and not a running
        // total.
        ResetDeliveredNotifications();
        auto error = Kind("method_execution_error");
        (void)error->SetLong(StPackedDictionaryKey("method_id"), 12);
        (void)error->SetLong(StPackedDictionaryKey("error_code"), row.fNumber);
        Receive({error});
        const auto shown = GetDeliveredNotifications();
        if (row.fText == nullptr) {
            EXPECT_TRUE(shown.empty()) << row.fNumber;
            // Code 0 means no error, so there is no notification to index below.
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << row.fNumber;
        // The whole text is compared, including the double space after "method". A code without a
        // string in the lists appears as its number.
        EXPECT_EQ(shown[0].fText.ToStdString(), row.fText);
        EXPECT_TRUE(shown[0].fTitle.IsEmpty());
    }
    // The same fallback, asked of the function directly: the number comes back as text.
    EXPECT_EQ(StoredProcErrorText(-20005), VString("-20005"));   // list 159 is not among the strings
}

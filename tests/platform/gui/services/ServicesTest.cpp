// Sounds, notifications and progress records: what is started or delivered
// is recorded, the registry keeps a sound once per start until its end is
// reported, only real sound files and known names play, and each progress
// record is a new operation of the task that made it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <unistd.h>

#include "platform/gui/VProgressRecords.h"
#include "platform/gui/VSound.h"
#include "platform/ipc/VTask.h"

using namespace ovak;

namespace {

// Sound records and notifications are kept for the whole process, so they are cleared on both
// sides of each test; TearDown simply runs SetUp again.
class Sounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        VSound::ResetRecords();
        ResetDeliveredNotifications();
    }
    void TearDown() override { SetUp(); }
};

// Two lists are compared here: GetPlaying holds what has started and not ended, GetPlayed the
// history of starts, which ends and stops leave alone.
TEST_F(Sounds, NamedSoundStartedTwiceIsRegisteredTwice)
{
    ASSERT_TRUE(VSound::PlayNamedSound(VString("bell")));
    ASSERT_TRUE(VSound::PlayNamedSound(VString("bell")));
    ASSERT_TRUE(VSound::PlayNamedSound(VString("message")));
    EXPECT_EQ(VSound::GetPlaying().size(), 3u);
    // One report ends one start. Of bell, bell, message there remain bell and message, in their
    // order.
    VSound::ReportFinished(VString("bell"));
    std::vector<VSoundRecord> playing = VSound::GetPlaying();
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_EQ(playing[0].fName.ToStdString(), "bell");
    EXPECT_EQ(playing[1].fName.ToStdString(), "message");
    VSound::ReportFinished(VString("not playing"));   // left alone
    EXPECT_EQ(VSound::GetPlaying().size(), 2u);
    VSound::Stop();
    EXPECT_TRUE(VSound::GetPlaying().empty());
    VSound::Stop();   // nothing playing: nothing happens
    // Stop emptied the registry but not the history.
    EXPECT_EQ(VSound::GetPlayed().size(), 3u);

    EXPECT_FALSE(VSound::PlayNamedSound(VString()));
    EXPECT_FALSE(VSound::PlayNamedSound(VString("no-such-sound")));
    VSound::Beep();
    std::vector<VSoundRecord> played = VSound::GetPlayed();
    // Three named sounds and the beep; the two refused names left no record.
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played.back().fKind, VSoundRecord::EKind::kBeep);
    EXPECT_TRUE(VSound::GetPlaying().empty());   // a beep is not registered
}

TEST_F(Sounds, OnlySoundFilesPlay)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("gui-sounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* fName;
        // Binary headers are given with their length, since a plain literal would end at its first
        // zero byte. The AIFF one is split after \x20 because the A that follows is a hex digit
        // and would be read into the escape.
        std::string fBytes;
        bool fPlays;
    } cases[] = {
        {"a.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), true},
        {"a.aiff", std::string("FORM\0\0\0\x20" "AIFFCOMM", 16), true},
        {"a.ogg", std::string("OggS\0\x02\0\0\0\0\0\0\0\0", 14), true},
        {"a.mp3", std::string("ID3\x03\0\0\0\0\0\0\0\0\0", 13), true},
        {"text.wav", "this is not a sound file", false},
        {"short.wav", "RIFF", false},
        {"empty.wav", "", false},
    };
    for (const Case& c : cases) {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before it is played.
        std::ofstream(dir / c.fName, std::ios::binary) << c.fBytes;
        // The content decides, not the extension: text.wav is refused, and so is short.wav, whose
        // four bytes break off after the first mark.
        EXPECT_EQ(VSound::PlaySoundFile(VFilePath(VString((dir / c.fName).string()))), c.fPlays) << c.fName;
    }
    EXPECT_FALSE(VSound::PlaySoundFile(VFilePath()));
    EXPECT_FALSE(VSound::PlaySoundFile(VFilePath(VString((dir / "missing.wav").string()))));
    EXPECT_FALSE(VSound::PlaySoundFile(VFilePath(VString(dir.string() + "/"))));   // a folder
    // The four accepted files are still registered, as no end was reported for them.
    EXPECT_EQ(VSound::GetPlaying().size(), 4u);
    EXPECT_EQ(VSound::GetPlaying()[0].fKind, VSoundRecord::EKind::kFile);
    std::filesystem::remove_all(dir);
}

// The result says whether the notification was delivered, the record that it was asked for. Here
// the first is false and the second is still made, also for an empty title.
TEST_F(Sounds, NotificationsWithoutTheBusAreRecordedButNotDelivered)
{
    EXPECT_FALSE(DeliverUserNotification(VString(), VString("Backup finished")));
    EXPECT_FALSE(DeliverUserNotification(VString("Server"), VString("Stopped")));
    std::vector<VNotificationRecord> seen = GetDeliveredNotifications();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].fTitle.IsEmpty());
    EXPECT_EQ(seen[0].fText.ToStdString(), "Backup finished");
    EXPECT_EQ(seen[1].fTitle.ToStdString(), "Server");
}

TEST(ProgressRecords, EachRecordIsANewOperationOfItsTask)
{
    VProgressIndicatorInfo a;
    VProgressIndicatorInfo b;
    EXPECT_FALSE(a.GetID().IsNullUUID());
    // Both records come from the same task, so the task's ID alone could not tell them apart.
    EXPECT_FALSE(a.GetID() == b.GetID());
    EXPECT_TRUE(a.GetTitle().IsEmpty());
    EXPECT_EQ(a.GetTaskID(), VTask::GetCurrentID());
    EXPECT_EQ(a.GetChangeCount(), 0);
    EXPECT_EQ(a.GetLevel().fValue, 0);

    a.SetTitle(VString("Indexing"));
    a.Update(5, 10, VString("Table 1"));
    a.Update(6, 10, VString("Table 1"));
    // The two updates count, the title set before them does not.
    EXPECT_EQ(a.GetChangeCount(), 2);
    EXPECT_EQ(a.GetLevel().fValue, 6);
    // Copied before the reset, to be compared with the record's ID after it.
    VUUID id = a.GetID();
    a.Reset();
    EXPECT_EQ(a.GetChangeCount(), 0);
    EXPECT_EQ(a.GetLevel().fMax, 0);
    EXPECT_TRUE(a.GetLevel().fMessage.IsEmpty());
    EXPECT_TRUE(a.GetID() == id);   // identity and title stay
    EXPECT_EQ(a.GetTitle().ToStdString(), "Indexing");

    VRemoteProgressSessionInfo remote;
    VProgressIndicatorInfo out;
    // An empty session answers false and hands out no record.
    EXPECT_FALSE(remote.Pop(out));
    remote.Push(a);
    remote.Push(b);
    remote.SetFlags(1);
    // Records leave in the order they were pushed, so a comes out and b stays behind.
    ASSERT_TRUE(remote.Pop(out));
    EXPECT_TRUE(out.GetID() == a.GetID());   // oldest first
    EXPECT_EQ(remote.GetCount(), 1u);
    // Drops the record still waiting and also the flags set above.
    remote.Clear();
    EXPECT_EQ(remote.GetCount(), 0u);
    EXPECT_EQ(remote.GetFlags(), 0u);
}

}  // namespace

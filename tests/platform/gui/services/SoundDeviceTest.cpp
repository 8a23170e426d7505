// Real sounds and notifications: sound files and theme sounds play on
// ALSA's "null" device until they end or are stopped, leaving the registry
// empty; what is not a sound, and names that could leave the theme, start
// nothing; a notification reaches a mock notification service (dbusmock's
// notification daemon on a private session bus started and stopped here),
// its title and text escaped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/VSound.h"

// POSIX leaves this declaration to the program. The children get this environment, and with it the
// bus address that the notification test sets.
extern char** environ;

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// A silent 16-bit mono WAVE file of the duration at 8000 frames a second.
void WriteWave(const fs::path& inPath, double inSeconds)
{
    // Two bytes a frame: 0.2 seconds are 1600 frames and 3200 bytes.
    const uint32_t frames = uint32_t(inSeconds * 8000), bytes = frames * 2;
    std::ofstream out(inPath, std::ios::binary);
    // Numbers go out in the machine's own byte order, which is the order WAVE wants on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size of all that follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the header of the data chunk, then the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes a second: 8000 frames of 2 bytes.
    u32(16000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    std::string silence(bytes, '\0');
    out.write(silence.data(), std::streamsize(silence.size()));
}

// Asks the condition every 10 milliseconds and returns as soon as it holds, so the limit costs
// time only when a test is failing. The steady clock keeps a change of the system time from moving
// the deadline.
bool WaitFor(const std::function<bool()>& inCondition, int inSeconds = 20)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(inSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (inCondition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked once more, for a condition that came true during the last sleep.
    return inCondition();
}

class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        VSound::ResetRecords();
        // The null device takes the sound and drops it, so the tests need no sound hardware.
        VSound::SetOutputDevice(VString("null"));
        fDir = fs::temp_directory_path() / ("ovak-sounds-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
    }
    void TearDown() override
    {
        // Order matters: the sounds are stopped and given time to leave the registry before the
        // device is changed, the records are cleared and the folder with their files is removed.
        VSound::Stop();
        (void)WaitFor([] { return VSound::GetPlaying().empty(); });
        VSound::SetOutputDevice(VString());
        VSound::ResetRecords();
        fs::remove_all(fDir);
    }
    VFilePath Path(const char* inName) const { return VFilePath(VString((fDir / inName).string().c_str())); }
    fs::path fDir;
};

TEST_F(SoundDevice, AFilePlaysToItsEndOrUntilStopped)
{
    // Thirty seconds is longer than the 20 WaitFor allows, so an empty registry within that time
    // is the work of Stop and not the natural end of the file.
    WriteWave(fDir / "long.wav", 30);
    WriteWave(fDir / "short.wav", 0.2);
    ASSERT_TRUE(VSound::PlaySoundFile(Path("long.wav")));
    ASSERT_TRUE(VSound::PlaySoundFile(Path("long.wav")));   // twice: registered twice
    EXPECT_EQ(VSound::GetPlaying().size(), 2u);
    VSound::Stop();
    // Waited for, since the registry may empty a moment after Stop has returned.
    ASSERT_TRUE(WaitFor([] { return VSound::GetPlaying().empty(); }));

    ASSERT_TRUE(VSound::PlaySoundFile(Path("short.wav")));
    EXPECT_TRUE(WaitFor([] { return VSound::GetPlaying().empty(); }));   // finished by itself
    // Two long starts and the short one; being stopped early does not take a start out of the
    // history.
    EXPECT_EQ(VSound::GetPlayed().size(), 3u);
    VSound::Stop();   // nothing playing: nothing happens
}

TEST_F(SoundDevice, ThemeSoundsPlayByNameAndHostileNamesStartNothing)
{
    ASSERT_TRUE(VSound::PlayNamedSound(VString("bell")));
    EXPECT_TRUE(WaitFor([] { return VSound::GetPlaying().empty(); }));
    // A name must be a bare one: separators and dots that lead to another folder are refused, even
    // "stereo/bell", which has no step upwards.
    for (const char* name : {"", "../stereo/bell", "stereo/bell", "..", "a\\b", "no-such-sound"})
        EXPECT_FALSE(VSound::PlayNamedSound(VString(name))) << name;
    EXPECT_EQ(VSound::GetPlayed().size(), 1u);
}

TEST_F(SoundDevice, WhatIsNotASoundStartsNothing)
{
    // A WAVE header over nothing: it looks like a sound, the decoder refuses it.
    std::ofstream(fDir / "broken.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunk";
    std::ofstream(fDir / "text.wav", std::ios::binary) << "hello, this is text";
    // The refusal is the result of the call itself, not a failure that shows up later during
    // playing.
    EXPECT_FALSE(VSound::PlaySoundFile(Path("broken.wav")));
    EXPECT_FALSE(VSound::PlaySoundFile(Path("text.wav")));
    EXPECT_FALSE(VSound::PlaySoundFile(Path("missing.wav")));
    EXPECT_FALSE(VSound::PlaySoundFile(VFilePath()));
    EXPECT_TRUE(VSound::GetPlaying().empty());
    // Nothing may be in the history either, so a refused file was not recorded and then withdrawn.
    EXPECT_TRUE(VSound::GetPlayed().empty());
}

// A program started with an argument vector, stopped by its pid.
class Child {
public:
    // The first argument must be the full path of the program, because posix_spawn does not search
    // PATH. With the default inStdout the child writes to the same output as the test.
    bool Start(const std::vector<std::string>& inArgs, int inStdout = -1)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (inStdout >= 0)
            posix_spawn_file_actions_adddup2(&actions, inStdout, 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The pointers lead into the strings of inArgs, which live until the call has returned;
        // the cast is there because the interface asks for char* without const.
        std::vector<char*> argv;
        for (const std::string& a : inArgs)
            argv.push_back(const_cast<char*>(a.c_str()));
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        bool ok = posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // After a failed start the pid has no defined value. Zero keeps the destructor from
        // signalling some other process.
        if (!ok)
            fPid = 0;
        return ok;
    }
    ~Child()
    {
        // Asks the child to end and then waits for it, so that no finished process is left
        // unclaimed. This also runs when a failed assertion leaves the test early.
        if (fPid > 0) {
            ::kill(fPid, SIGTERM);
            int status;
            (void)::waitpid(fPid, &status, 0);
        }
    }

private:
    pid_t fPid = 0;
};

// Runs a program and collects its output until it ends. The result tells whether it could be
// started, not how it ended; callers judge by the text.
int RunQuiet(const std::vector<std::string>& inArgs, std::string* outText = nullptr)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    Child child;
    // The write end must be closed here once the child has its copy, or the read loop below would
    // never come to the end of the output.
    bool started = child.Start(inArgs, fds[1]);
    ::close(fds[1]);
    std::string text;
    char buf[1024];
    ssize_t n;
    while (started && (n = ::read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    ::close(fds[0]);
    if (outText)
        *outText = text;
    return started ? 0 : -1;
}

TEST(Notifications, ANotificationReachesTheSessionBusService)
{
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0 || ::access("/usr/bin/dbus-send", X_OK) != 0 ||
        !fs::exists("/usr/lib/python3/dist-packages/dbusmock"))
        GTEST_SKIP() << "dbus or python3-dbusmock is not installed";
    // A private session bus: its address arrives on a pipe once it listens.
    int fds[2];
    // The bus inherits the write end and is told its number by --print-address, so the address
    // does not mix with other output.
    ASSERT_EQ(::pipe(fds), 0);
    // Declared before the notification daemon, and so destroyed after it: the daemon stops while
    // its bus still runs.
    Child bus;
    ASSERT_TRUE(bus.Start(
        {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=" + std::to_string(fds[1])}));
    ::close(fds[1]);
    std::string address;
    pollfd p{fds[0], POLLIN, 0};
    // Reads byte by byte up to the line end. The 30 second limit on each wait keeps a bus that
    // never speaks from hanging the test.
    while (::poll(&p, 1, 30000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        address += c;
    }
    ::close(fds[0]);
    ASSERT_FALSE(address.empty());
    const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied, because setenv may invalidate the pointer that getenv gave.
    const std::string previous = before != nullptr ? before : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    fs::path log = fs::temp_directory_path() / ("ovak-notify-" + std::to_string(::getpid()) + ".log");
    Child daemon;
    ASSERT_TRUE(
        daemon.Start({"/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon", "-l", log.string()}));
    // A started daemon is not yet a ready one: the bus is asked until the notification name has an
    // owner, or sending would come too early.
    ASSERT_TRUE(WaitFor(
        [] {
            std::string reply;
            RunQuiet({"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                      "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"},
                     &reply);
            return reply.find("boolean true") != std::string::npos;
        },
        60));

    ResetDeliveredNotifications();
    SetNotificationBusEnabled(true);
    EXPECT_TRUE(DeliverUserNotification(VString("Backup <done> & checked"), VString("All 12 files")));
    EXPECT_TRUE(DeliverUserNotification(VString(), VString("Only the text")));
    SetNotificationBusEnabled(false);
    // The daemon writes its log in another process, so the text of the second notification is
    // waited for before the log is read for the first.
    ASSERT_TRUE(WaitFor([&] {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find("Only the text") != std::string::npos;
    }));
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // The angle brackets and the ampersand of the title arrive as entities, so they are shown as
    // characters and not taken for markup.
    EXPECT_NE(text.str().find("Notify \"8Z\" 0 \"\" \"Backup &lt;done&gt; &amp; checked\" \"All 12 files\""),
              std::string::npos)
        << text.str();
    // Delivered notifications are recorded just like those that stay undelivered.
    EXPECT_EQ(GetDeliveredNotifications().size(), 2u);
    // The next tests find the bus they were given (none).
    if (previous.empty())
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        ::setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
    fs::remove(log);
}

}   // namespace

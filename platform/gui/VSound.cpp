// Sounds and notifications: the registry of playing sounds, their players
// (libsndfile decoding onto an ALSA device, one thread per sound), and the
// notification service of the session bus (GDBus). A sound file is first
// recognised by its first bytes, then opened by libsndfile only when a
// device plays it.
#include "platform/gui/VSound.h"

#include <alsa/asoundlib.h>
#include <gio/gio.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/VXMLEscape.h"

namespace ovak {

namespace {

// One sound played on the device.
struct Player {
    // The same number as in the sound's VSoundRecord; it links the player to its entry in
    // fPlaying.
    uint64_t fId = 0;
    std::string fPath;
    std::string fDevice;
    // Guards fStop. The id, path and device are set before the thread starts and only read
    // afterwards.
    std::mutex fLock;
    std::condition_variable fWake;
    bool fStop = false;
    std::thread fThread;
};

struct SoundState {
    // Guards the lists and settings below. No function here holds it together with a player's
    // fLock, so the two cannot deadlock.
    std::mutex fLock;
    // What counts as playing. A player's thread takes its own entry out when it ends, and a player
    // whose entry is gone is ready to be joined.
    std::vector<VSoundRecord> fPlaying;
    std::vector<VSoundRecord> fPlayed;
    std::vector<VNotificationRecord> fNotifications;
    std::vector<std::shared_ptr<Player>> fPlayers;
    uint64_t fNextId = 1;
    // While this is empty no player is started; sounds are only recorded.
    std::string fDevice;
    std::string fTheme = "/usr/share/sounds/freedesktop";
    bool fNotificationBus = false;

    ~SoundState()
    {
        // No player outlives the program's statics.
        for (auto& p : fPlayers) {
            {
                // The flag is set under the player's lock, so the player cannot test it, miss the
                // wake-up and then sleep on.
                std::lock_guard<std::mutex> lock(p->fLock);
                p->fStop = true;
            }
            p->fWake.notify_all();
        }
        // Joined here, while the members still exist, because each ending thread calls Unregister,
        // which uses fLock and fPlaying. fLock is not held during the join, or those threads could
        // not finish.
        for (auto& p : fPlayers)
            if (p->fThread.joinable())
                p->fThread.join();
    }
};

SoundState& State()
{
    static SoundState sState;
    return sState;
}

// The records keep the latest entries only (a long run must not grow them
// without end); the registry holds what plays, which the system bounds.
constexpr size_t kMaxRecords = 1024;

template <class T>
void Keep(std::vector<T>& ioList, const T& inEntry)
{
    // At 1024 entries the oldest is dropped first, so the list stays in order of time and does not
    // grow further.
    if (ioList.size() >= kMaxRecords)
        ioList.erase(ioList.begin());
    ioList.push_back(inEntry);
}

bool LooksLikeSound(const VFilePath& inPath)
{
    std::ifstream in(inPath.GetPath().ToStdString(), std::ios::binary);
    char head[12] = {};
    // A file shorter than 12 bytes is refused, as the WAVE and AIFF marks are read from bytes 8 to
    // 11.
    if (!in.read(head, sizeof(head)))
        return false;
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return true;
    if (std::memcmp(head, "FORM", 4) == 0 && (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0))
        return true;
    if (std::memcmp(head, "OggS", 4) == 0 || std::memcmp(head, "fLaC", 4) == 0 || std::memcmp(head, "ID3", 3) == 0)
        return true;
    // Tests for eleven set bits, the sync mark of an MPEG frame. Bytes FF FB pass; FF D8, the
    // start of a JPEG, fail, because D8 masked with E0 is C0.
    return uint8_t(head[0]) == 0xFF && (uint8_t(head[1]) & 0xE0) == 0xE0;   // an MPEG audio frame
}

// Removes the first registration of the start (a stop and a finish may race).
void Unregister(uint64_t inId)
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    auto it = std::find_if(state.fPlaying.begin(), state.fPlaying.end(),
                           [&](const VSoundRecord& r) { return r.fId == inId; });
    // Finding nothing is normal, for example after ResetRecords has cleared the list while the
    // player was still ending.
    if (it != state.fPlaying.end())
        state.fPlaying.erase(it);
}

// Decodes the file and writes it to the device at the pace of its own
// duration (a device that takes data faster, as "null" does, still plays
// the sound as long as it lasts), until its end or a stop.
void Play(const std::shared_ptr<Player>& inPlayer)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(inPlayer->fPath.c_str(), SFM_READ, &info);
    snd_pcm_t* pcm = nullptr;
    // The tests run in order, so pcm stays null unless the device was opened. If only the
    // parameters are refused, the device is open and is closed further down.
    if (file != nullptr && info.channels > 0 && info.samplerate > 0 &&
        snd_pcm_open(&pcm, inPlayer->fDevice.c_str(), SND_PCM_STREAM_PLAYBACK, 0) == 0 &&
        snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(info.channels),
                           unsigned(info.samplerate), 1, 200000) == 0) {
        // At 44100 frames a second a chunk is 2205 frames. The lower bound of 1 keeps the chunk
        // from being zero at rates under 20.
        const sf_count_t chunk = std::max(1, info.samplerate / 20);   // 50 ms
        std::vector<short> buffer(size_t(chunk) * size_t(info.channels));
        const auto start = std::chrono::steady_clock::now();
        sf_count_t played = 0;
        bool stopped = false;
        for (;;) {
            sf_count_t frames = sf_readf_short(file, buffer.data(), chunk);
            if (frames <= 0)
                break;
            snd_pcm_sframes_t written = snd_pcm_writei(pcm, buffer.data(), snd_pcm_uframes_t(frames));
            // snd_pcm_recover handles an underrun or a suspended device. When it succeeds the
            // error becomes 0 and playing goes on; otherwise the loop ends.
            if (written < 0)
                written = snd_pcm_recover(pcm, int(written), 1) == 0 ? 0 : written;
            if (written < 0)
                break;
            played += frames;
            // Counted from the start of the sound rather than from the last chunk, so small delays
            // do not add up. At 44100 frames a second, 4410 played frames are due 100000
            // microseconds after the start.
            auto due = start + std::chrono::microseconds(played * 1000000 / info.samplerate);
            std::unique_lock<std::mutex> lock(inPlayer->fLock);
            // Sleeps until the chunk is due, but a stop ends the wait at once. The predicate also
            // catches a stop set before the wait began.
            if (inPlayer->fWake.wait_until(lock, due, [&] { return inPlayer->fStop; })) {
                stopped = true;
                break;
            }
        }
        // A stop throws away what the device still has queued; a normal end waits until it has
        // been heard.
        if (stopped)
            (void)snd_pcm_drop(pcm);
        else
            (void)snd_pcm_drain(pcm);
    }
    if (pcm != nullptr)
        snd_pcm_close(pcm);
    if (file != nullptr)
        sf_close(file);
    // Done last, after the device and file are closed, and also when opening failed, so a sound
    // that could not play does not stay listed.
    Unregister(inPlayer->fId);
}

// Finished players are joined when the next sound starts or at a stop.
void JoinFinishedPlayers(std::vector<std::shared_ptr<Player>>& ioPlayers, std::vector<std::thread>& outThreads)
{
    // The caller must hold the state's lock, since both the player list and fPlaying are read
    // here.
    SoundState& state = State();
    for (auto it = ioPlayers.begin(); it != ioPlayers.end();) {
        uint64_t id = (*it)->fId;
        bool registered = std::any_of(state.fPlaying.begin(), state.fPlaying.end(),
                                      [&](const VSoundRecord& r) { return r.fId == id; });
        if (!registered) {
            // The thread is moved out before the player is erased, because destroying a
            // std::thread that is still joinable ends the program. The caller joins it later.
            outThreads.push_back(std::move((*it)->fThread));
            it = ioPlayers.erase(it);
        } else {
            ++it;
        }
    }
}

void JoinAll(std::vector<std::thread>& ioThreads)
{
    for (std::thread& t : ioThreads)
        if (t.joinable())
            t.join();
}

// Registers a start; with a device and a file, its player starts too.
bool Start(VSoundRecord::EKind inKind, const VString& inName, const std::string& inFile)
{
    SoundState& state = State();
    // Collected under the lock but joined after it is released: a thread may still need the lock
    // in Unregister, and joining it inside would deadlock.
    std::vector<std::thread> finished;
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(state.fLock);
        JoinFinishedPlayers(state.fPlayers, finished);
        // The id is used up even if the start fails below, so ids are unique but may have gaps.
        VSoundRecord record{inKind, inName, state.fNextId++};
        if (inKind != VSoundRecord::EKind::kBeep && !state.fDevice.empty() && !inFile.empty()) {
            // Not a sound libsndfile reads: nothing starts.
            SF_INFO info{};
            // Opened once as a test, so the caller learns of an unreadable file at once. The
            // player opens the file again on its own thread.
            SNDFILE* probe = sf_open(inFile.c_str(), SFM_READ, &info);
            if (probe == nullptr) {
                ok = false;
            } else {
                sf_close(probe);
                auto player = std::make_shared<Player>();
                player->fId = record.fId;
                player->fPath = inFile;
                player->fDevice = state.fDevice;
                state.fPlaying.push_back(record);
                // The thread holds its own reference to the player. If the sound ends at once, its
                // Unregister waits for the lock held here, so it finds the record and the player
                // list is complete.
                player->fThread = std::thread([player] { Play(player); });
                state.fPlayers.push_back(player);
            }
        } else if (inKind != VSoundRecord::EKind::kBeep) {
            // Without a device nothing ends this sound by itself; the entry stays until
            // ReportFinished, Stop or ResetRecords removes it.
            state.fPlaying.push_back(record);
        }
        // A beep arrives here without having been put in fPlaying, so it shows up only among the
        // played sounds.
        if (ok)
            Keep(state.fPlayed, record);
    }
    JoinAll(finished);
    return ok;
}

// The theme file of a sound name, empty when there is none.
std::string ThemeFile(const std::string& inName)
{
    std::string theme;
    {
        // The folder is copied under the lock and the disk is searched without it, so a slow file
        // system does not hold up the players.
        SoundState& state = State();
        std::lock_guard<std::mutex> lock(state.fLock);
        theme = state.fTheme;
    }
    // The order decides when a name exists in several formats: for "bell", bell.oga is taken
    // before bell.wav.
    for (const char* ext : {".oga", ".ogg", ".wav"}) {
        std::string path = theme + "/stereo/" + inName + ext;
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return path;
    }
    return {};
}

std::string EscapeMarkup(const VString& inText)
{
    std::string out;
    AppendXMLEscaped(inText.ToStdString(), out, EXMLEscaping::kText);
    return out;
}

}  // namespace

bool VSound::PlaySoundFile(const VFilePath& inPath)
{
    // Checked whether or not a device is set, so a file that is not a recognised sound is refused
    // in both cases.
    if (!inPath.IsFile() || !LooksLikeSound(inPath))
        return false;
    return Start(VSoundRecord::EKind::kFile, inPath.GetPath(), inPath.GetPath().ToStdString());
}

bool VSound::PlayNamedSound(const VString& inName)
{
    std::string name = inName.ToStdString();
    // A name never leads out of the theme.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return false;
    std::string file = ThemeFile(name);
    if (file.empty())
        return false;
    return Start(VSoundRecord::EKind::kNamed, inName, file);
}

void VSound::SetOutputDevice(const VString& inDevice)
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    // Applies to later starts. A sound already playing keeps the device name copied into its
    // player.
    state.fDevice = inDevice.ToStdString();
}

VString VSound::GetOutputDevice()
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    return VString(state.fDevice.c_str());
}

void VSound::SetThemeFolder(const VString& inFolder)
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    state.fTheme = inFolder.ToStdString();
}

void VSound::Beep() { (void)Start(VSoundRecord::EKind::kBeep, VString(), std::string()); }

void VSound::Stop()
{
    // The players of a snapshot are told outside the lock; each unregisters
    // its sound as it ends. Sounds without a player end at once.
    SoundState& state = State();
    std::vector<std::shared_ptr<Player>> snapshot;
    {
        // Players are copied as shared pointers, so they stay alive after the lock is released
        // even if a Start drops them from the list meanwhile.
        std::lock_guard<std::mutex> lock(state.fLock);
        snapshot = state.fPlayers;
        // With entries 1, 2 and 3 and a player only for 2, entries 1 and 3 go now. Entry 2 stays
        // until its thread unregisters it, so GetPlaying may still show it just after Stop
        // returns.
        state.fPlaying.erase(std::remove_if(state.fPlaying.begin(), state.fPlaying.end(),
                                            [&](const VSoundRecord& r) {
                                                return std::none_of(snapshot.begin(), snapshot.end(),
                                                                    [&](const auto& p) { return p->fId == r.fId; });
                                            }),
                             state.fPlaying.end());
    }
    for (auto& p : snapshot) {
        {
            std::lock_guard<std::mutex> lock(p->fLock);
            p->fStop = true;
        }
        p->fWake.notify_all();
    }
}

std::vector<VSoundRecord> VSound::GetPlaying()
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    // A copy made under the lock, so the caller can go through it while players come and go.
    return state.fPlaying;
}

void VSound::ReportFinished(const VString& inName)
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    std::string name = inName.ToStdString();
    // Only the first match goes, which is the earliest start. If the same name was started twice,
    // it takes two reports to clear both.
    for (auto it = state.fPlaying.begin(); it != state.fPlaying.end(); ++it) {
        if (it->fName.ToStdString() == name) {
            state.fPlaying.erase(it);
            return;
        }
    }
}

std::vector<VSoundRecord> VSound::GetPlayed()
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    return state.fPlayed;
}

void VSound::ResetRecords()
{
    // Called before the lock is taken, because Stop locks the same mutex, which cannot be locked
    // twice by one thread.
    Stop();
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    state.fPlaying.clear();
    state.fPlayed.clear();
}

void SetNotificationBusEnabled(bool inEnabled)
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    state.fNotificationBus = inEnabled;
}

bool DeliverUserNotification(const VString& inTitle, const VString& inText)
{
    SoundState& state = State();
    bool toBus = false;
    {
        std::lock_guard<std::mutex> lock(state.fLock);
        // Recorded before any attempt at delivery, so the list also holds notifications that did
        // not reach the bus.
        Keep(state.fNotifications, VNotificationRecord{inTitle, inText});
        // The switch is copied so that the bus calls below run without the lock. The Notify call
        // alone may wait up to 10 seconds, and sounds could not start or end in that time.
        toBus = state.fNotificationBus;
    }
    if (!toBus)
        return false;
    // A connection of its own each time: the bus of the environment now.
    GError* error = nullptr;
    // One error variable serves all the calls, as GLib wants it null at each one: every step runs
    // only if the one before succeeded.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GDBusConnection* bus = nullptr;
    if (address != nullptr)
        bus =
            g_dbus_connection_new_for_address_sync(address,
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, &error);
    g_free(address);
    bool delivered = false;
    if (bus != nullptr) {
        std::string title = EscapeMarkup(inTitle), text = EscapeMarkup(inText);
        GVariantBuilder actions, hints;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        // g_variant_new uses up both builders, here empty lists, so they need no clearing. The 0
        // means that no earlier notification is replaced, and the -1 leaves the display time to
        // the service. A reply of another type than one unsigned number counts as a failure.
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
            "Notify", g_variant_new("(susssasa{sv}i)", "8Z", 0u, "", title.c_str(), text.c_str(), &actions, &hints, -1),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        delivered = reply != nullptr;
        if (reply != nullptr)
            g_variant_unref(reply);
        // The connection was made for this call alone, so closing it does not disturb a shared
        // one.
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    // Reached for a failure at any step, be it the address, the connection or the call. The caller
    // only gets false; the reason goes to the error stream.
    if (error != nullptr) {
        std::fprintf(stderr, "8Z: the notification was not delivered: %s\n", error->message);
        g_error_free(error);
    }
    return delivered;
}

std::vector<VNotificationRecord> GetDeliveredNotifications()
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    return state.fNotifications;
}

void ResetDeliveredNotifications()
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    state.fNotifications.clear();
}

}  // namespace ovak

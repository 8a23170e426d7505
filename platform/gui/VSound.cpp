// The headless sound registry and the record of sounds and notifications.
// A sound file is recognised by its first bytes only: nothing else of it
// is read.
#include "platform/gui/VSound.h"

#include <cstring>
#include <fstream>
#include <mutex>

namespace ovak {

namespace {

struct SoundState {
    std::mutex fLock;
    std::vector<VSoundRecord> fPlaying;
    std::vector<VSoundRecord> fPlayed;
    std::vector<VNotificationRecord> fNotifications;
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
    if (ioList.size() >= kMaxRecords)
        ioList.erase(ioList.begin());
    ioList.push_back(inEntry);
}

const char* const kNamedSounds[] = {"bell", "message", "complete", "dialog-information", "dialog-warning",
                                    "dialog-error"};

bool LooksLikeSound(const VFilePath& inPath)
{
    std::ifstream in(inPath.GetPath().ToStdString(), std::ios::binary);
    char head[12] = {};
    if (!in.read(head, sizeof(head)))
        return false;
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return true;
    if (std::memcmp(head, "FORM", 4) == 0 && (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0))
        return true;
    if (std::memcmp(head, "OggS", 4) == 0 || std::memcmp(head, "fLaC", 4) == 0 || std::memcmp(head, "ID3", 3) == 0)
        return true;
    return uint8_t(head[0]) == 0xFF && (uint8_t(head[1]) & 0xE0) == 0xE0;   // an MPEG audio frame
}

void Register(VSoundRecord::EKind inKind, const VString& inName)
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    VSoundRecord record{inKind, inName};
    if (inKind != VSoundRecord::EKind::kBeep)
        state.fPlaying.push_back(record);
    Keep(state.fPlayed, record);
}

}  // namespace

bool VSound::PlaySoundFile(const VFilePath& inPath)
{
    if (!inPath.IsFile() || !LooksLikeSound(inPath))
        return false;
    Register(VSoundRecord::EKind::kFile, inPath.GetPath());
    return true;
}

bool VSound::PlayNamedSound(const VString& inName)
{
    std::string name = inName.ToStdString();
    for (const char* known : kNamedSounds) {
        if (name == known) {
            Register(VSoundRecord::EKind::kNamed, inName);
            return true;
        }
    }
    return false;
}

void VSound::Beep() { Register(VSoundRecord::EKind::kBeep, VString()); }

void VSound::Stop()
{
    // A real system reports each stopped sound as finished; headless the
    // registry simply empties.
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    state.fPlaying.clear();
}

std::vector<VSoundRecord> VSound::GetPlaying()
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    return state.fPlaying;
}

void VSound::ReportFinished(const VString& inName)
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    std::string name = inName.ToStdString();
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
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    state.fPlaying.clear();
    state.fPlayed.clear();
}

bool DeliverUserNotification(const VString& inTitle, const VString& inText)
{
    SoundState& state = State();
    std::lock_guard<std::mutex> lock(state.fLock);
    Keep(state.fNotifications, VNotificationRecord{inTitle, inText});
    return true;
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

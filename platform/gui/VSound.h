// Sounds and user notifications. A sound starts (a sound file, a sound of
// the freedesktop sound theme by name, or the alert beep) and stays
// registered until it finishes or is stopped; the same sound started twice
// is registered twice. With an output device (ALSA, set by the application)
// a file is decoded by libsndfile and played on a thread of its own, which
// unregisters it at its end; headless nothing is heard and
// ReportFinished stands for the end of a sound. Notifications go to the
// session bus's notification service when one is enabled. Every sound
// started and every notification delivered is recorded for tests to read.
// Thread rule: any task; one lock guards the registry and the records.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

struct VSoundRecord {
    enum class EKind { kBeep, kFile, kNamed };
    EKind fKind = EKind::kBeep;
    VString fName;      // the file's full path or the sound's name; empty for a beep
    uint64_t fId = 0;   // the start's own number
};

struct VNotificationRecord {
    VString fTitle;
    VString fText;
};

class VSound {
public:
    // Starts a sound file; false for an empty path or a file that is not a
    // sound (WAVE, AIFF, Ogg, FLAC or MP3 by its first bytes).
    [[nodiscard]] static bool PlaySoundFile(const VFilePath& inPath);
    // Starts a sound of the sound theme by name ("bell", "message",
    // "complete", "dialog-warning", ...); false for an empty or unknown
    // name and for names holding "/", "\\" or "..".
    [[nodiscard]] static bool PlayNamedSound(const VString& inName);
    // The ALSA device sounds play on ("default" for the machine's, "null"
    // to discard); empty: none (headless, the default).
    static void SetOutputDevice(const VString& inDevice);
    static VString GetOutputDevice();
    // The folder of the sound theme (default "/usr/share/sounds/freedesktop").
    static void SetThemeFolder(const VString& inFolder);
    // The alert sound (not registered: it cannot be stopped).
    static void Beep();
    // Stops every registered sound.
    static void Stop();

    // The registered sounds, in start order.
    static std::vector<VSoundRecord> GetPlaying();
    // The system's report that a sound ended: its first registration goes.
    static void ReportFinished(const VString& inName);
    // Everything started since the last reset, beeps included (the latest
    // 1024 entries).
    static std::vector<VSoundRecord> GetPlayed();
    static void ResetRecords();   // also empties the registry
};

// Hands a notification to the session bus's notification service, when
// enabled, with "<", ">" and "&" of its title and text escaped (the service
// reads markup); true when handed over. It is recorded either way.
[[nodiscard]] bool DeliverUserNotification(const VString& inTitle, const VString& inText);
void SetNotificationBusEnabled(bool inEnabled);
std::vector<VNotificationRecord> GetDeliveredNotifications();
void ResetDeliveredNotifications();

}  // namespace ovak

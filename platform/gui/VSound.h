// Sounds and user notifications. A sound starts (a sound file, a sound
// known by name, or the alert beep) and stays registered until the system
// reports it finished or it is stopped; the same sound started twice is
// registered twice. Headless nothing is heard: every sound started and
// every notification delivered is recorded for tests to read, and
// ReportFinished stands for the system's end-of-sound report.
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
    VString fName;   // the file's full path or the sound's name; empty for a beep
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
    // Starts a sound known by name ("bell", "message", "complete",
    // "dialog-information", "dialog-warning", "dialog-error"); false for an
    // empty or unknown name.
    [[nodiscard]] static bool PlayNamedSound(const VString& inName);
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

// Hands a notification to the system's notification centre (an empty title
// or text is left out of it); true when handed over.
[[nodiscard]] bool DeliverUserNotification(const VString& inTitle, const VString& inText);
std::vector<VNotificationRecord> GetDeliveredNotifications();
void ResetDeliveredNotifications();

}  // namespace ovak

// Screens, sounds and user notifications for the forms and the language:
// the area of all screens that windows may use and the main screen's
// scale, sounds started and stopped through the sound registry of the
// graphical layer (files, theme sounds by name), and notifications handed
// to the desktop's notification service.
// Thread rule: the screen helpers on the main task; sounds from any task.
#pragma once

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"

namespace CocoaDrawingHelpers {

// The visible frame of all screens together, measured from the top of the
// highest screen (zero without a screen), each side truncated to 16 bits.
void GetScreenVisibleFrame(Rect* outRect);
// The pixels per point of the main screen: 1.0.
double GetMainScreenScaleFactor();

}   // namespace CocoaDrawingHelpers

namespace CocoaSoundHelpers {

// False for an empty path or a file that is not a sound, without touching
// the device.
bool PlaySoundFile(const ovak::VFilePath& inPath);
// False for an empty, unknown or hostile name.
bool PlayNamedSound(const ovak::VString& inName);
// Stops every playing sound.
void Stop();

}   // namespace CocoaSoundHelpers

// The registry of playing sounds (the graphical layer's, under its lock):
// stopping takes a snapshot and stops each sound outside the lock.
class CocoaSoundManager {
public:
    static size_t GetPlayingCount();
    static void Stop();
};

// True when the notification was handed to the desktop's service.
bool DeliverNSUserNotification(const ovak::VString& inTitle, const ovak::VString& inText);

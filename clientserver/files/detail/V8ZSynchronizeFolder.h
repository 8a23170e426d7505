// A remote client's copy of one server folder made equal to the server's.
// A kind with a cache kind (Plug-ins, Extras, Components, Resources) is
// mirrored through its archives: the server's cache folder into the local
// cache folder, and each archive unpacked into the local folder when its
// item is missing or its archive changed; any other kind file by file.
// Thread rule: runs synchronously in the calling task; two runs on one
// folder are not serialised here.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class V8ZDatabase_application;
class VProgressIndicator;

// The error a failed run raises (not displayed), with "folder_name".
constexpr int32_t kSyncFolderError = -10517;

// 0, "ovak" 1 for a failed run, or the error of the folder listing or of a
// download (archived kinds).
[[nodiscard]] VError Synchronize8ZFolder(V8ZDatabase_application* inApp, int32_t inKind, VProgressIndicator* inProgress,
                                         void* inConnection);

// The folder name of a kind in the failure report ("Plugins", "Resources"...).
VString GetSyncFolderName(int32_t inKind);

// Shows one alert for a catalogue entry without archive; by default the
// application's alert (tests install their own).
using V8ZSyncAlert = std::function<void(const VString& inMessage)>;
void clientserver_SetSyncAlert(V8ZSyncAlert inAlert);

}   // namespace ovak

// The storage of a remote client's user settings: instead of a file of the
// client, the settings live in a file the server keeps in one of its folders
// (kind 42: the user settings of the structure; kind 51: the user settings
// of the data file), read and written whole over the main connection.
// Thread rule: the preferences layer that owns the delegate serializes its
// calls; each call runs its request in the calling task.
#pragma once

#include <cstdint>

#include "platform/core/IPreferencesDelegate.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase_application;

class VDBRemoteSettingsDelegate : public VObject, public IPreferencesDelegate {
public:
    static constexpr int32_t kStructureUserSettingsKind = 42;
    static constexpr int32_t kDataUserSettingsKind = 51;

    // inDatabase is not retained (the host database owns its settings).
    VDBRemoteSettingsDelegate(V8ZDatabase_application* inDatabase, const VString& inFileName,
                              bool inIsStructureUserSettings);

    // True when the server accepted the file; failures stay off the
    // caller's error stack.
    [[nodiscard]] bool DoWritePreferences(const VValueBag& inBag) override;
    // A new bag (held once by the caller), or null for a missing, empty or
    // unreadable file; failures stay off the caller's error stack.
    VValueBag* DoReadPreferences() override;
    // Reading happens only when asked: null, nothing read.
    VValueBag* DoReadPreferencesIfNecessary() override { return nullptr; }

    int32_t GetFolderKind() const { return fFolderKind; }
    const VString& GetFileName() const { return fFileName; }

private:
    V8ZDatabase_application* fDatabase;
    VString fFileName;
    int32_t fFolderKind;
};

}   // namespace ovak

// Writing the database settings: a scope object that gives one writer at a
// time the layer that changes go to (for the application database the data
// file's user settings, else the user settings, else the structure
// settings; for any other database a throw-away layer) and writes the
// changed layers back to their files when it ends. Each file is replaced
// atomically, so a reader sees the old or the new settings, never half. A
// binary structure's settings go back to its settings resource.
// Thread rule: any process. A writer of the host database holds the
// database settings lock of the database's user-lock manager while it
// lives, so writers of all processes (and, on a server, of all its clients)
// wait for each other; a writer made inside another one of the same task
// shares that one's lock.
#pragma once

#include "platform/core/VFilePath.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CPseudoResContainer;
class V8ZDatabase;
class V8ZDatabase_application;
class V8ZUserLock;
class VFile;
class VPreferences;
struct VOpeningSettings;

enum E8ZSettingsLayer { eSettingsLayer_Structure, eSettingsLayer_User, eSettingsLayer_UserData };

// The file a settings layer of a database is read from and written to;
// false when the layer has no file of its own that can be written (a packed
// project keeps its structure settings inside its archive, a binary
// structure in its resources; no data file).
bool opening_GetSettingsLayerPath(E8ZSettingsLayer inLayer, const VFile* inStructure, const VFile* inDataFile,
                                  VFilePath& outPath);

// Writes every changed layer to its file (a layer with a delegate, a remote
// client's, through that delegate), the data file's layer first; a layer
// that is written is no longer marked changed. False with the error
// on the task's stack when a file could not be written: that layer and the
// ones after it stay changed, and their files are as they were. The
// structure layer of a binary structure is written into inStore (its
// resource store); without one it keeps its changes in memory, and a store
// that refuses it (read-only) gives false with the layer still changed.
[[nodiscard]] bool opening_FlushDatabaseSettings(VOpeningSettings& ioSettings, const VFile* inStructure,
                                                 const VFile* inDataFile, CPseudoResContainer* inStore = nullptr);
// The same for the layers of a host database, then its changed user
// preferences.
[[nodiscard]] bool opening_FlushDatabaseSettings(V8ZDatabase_application* inDatabase);

class V8ZSettingsWriter {
public:
    // inDatabase: the database whose settings change (null: none);
    // inLock: a database settings lock the caller already holds, or null.
    explicit V8ZSettingsWriter(V8ZDatabase* inDatabase, V8ZUserLock* inLock = nullptr);
    ~V8ZSettingsWriter();
    V8ZSettingsWriter(const V8ZSettingsWriter&) = delete;
    V8ZSettingsWriter& operator=(const V8ZSettingsWriter&) = delete;

    // The layer to write into; never null.
    VPreferences* GetSettings() const { return fSettings.Get(); }

private:
    VRefPtr<V8ZUserLock> fLock;
    V8ZDatabase_application* fHost = nullptr;
    VRefPtr<VPreferences> fSettings;
    V8ZSettingsWriter* fOuter = nullptr;   // the task's enclosing writer
};

}  // namespace ovak

// The picture manager of an open database: its picture library (a binary
// database's, when it has a resource store) and the pictures of its
// pictures folder, with the washes that free what nobody uses any more.
// A component may share its host's pictures folder and keep its own
// library. The managers of the open databases are kept here by database.
// Thread rule: the registry takes its lock; a manager is used by one task
// at a time (the drawing task, or the controller when it washes).
#pragma once

#include <cstdint>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class V8ZDatabase;
class VPictureLibrary;

class V8ZPictureManager : public VObject, public IRefCountable {
public:
    // The manager of a database, with its pictures folder (empty: none).
    V8ZPictureManager(V8ZDatabase* inDatabase, const VFilePath& inPicturesFolder, int32_t inUnused = 0);
    // A component's manager sharing its host manager's pictures folder.
    V8ZPictureManager(V8ZDatabase* inDatabase, const V8ZPictureManager& inHost);
    ~V8ZPictureManager() override;

    // The registered manager of a database (retained), or null.
    static V8ZPictureManager* RetainManager(const V8ZDatabase* inDatabase);
    // Registers (retained) or, with null, drops the database's manager.
    static void SetManager(const V8ZDatabase* inDatabase, V8ZPictureManager* inManager);
    // Makes and registers the manager of a database that opens: over its
    // resources folder, or sharing the host's manager for a component.
    static void CreateForDatabase(V8ZDatabase* inDatabase, V8ZDatabase* inHost = nullptr);
    // Washes every registered manager (the controller's ten-minute round).
    static void AutoWashAll(bool inForce);
    // Brings every registered library up to date with its store (what a
    // remote client does as the server's library changes).
    static void UpdateAllLibraries();

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    VPictureLibrary* GetPictureLibrary() const { return fLibrary.Get(); }
    const VFilePath& GetPicturesFolder() const { return fPicturesFolder; }
    // The picture of a file of the pictures folder; false (and a cleared
    // picture) when there is no folder or no such file that reads.
    bool GetPictureFile(const VString& inName, VPicture& outPicture) const;
    // The library item's name of an id (0 and empty for a negative id or
    // without a library).
    void GetPictureInfo(int32_t inID, int32_t& outID, VString& outName) const;
    // The localization language of the pictures folder's variants.
    void SetDialect(const VString& inDialect) { fDialect = inDialect; }

    // Washes the library's caches when ten minutes passed since the last
    // wash, or at once with inForce; the next wash is ten minutes on.
    void AutoWash(bool inForce) { AutoWashAt(inForce, 0, false); }
    void AutoWashAt(bool inForce, uint32_t inNow, bool inNowGiven = true);
    uint32_t GetNextWashTime() const { return fNextWash; }

private:
    V8ZDatabase* fDatabase;
    VRefPtr<VPictureLibrary> fLibrary;
    VFilePath fPicturesFolder;
    VString fDialect;
    uint32_t fNextWash = 0;
};

}   // namespace ovak

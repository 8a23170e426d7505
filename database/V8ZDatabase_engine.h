// A database over an open engine base that keeps the table proxies: the
// proxy table by number (position number - 1, empty positions for numbers
// without table), its creation at opening with the subtable proxies, and
// its synchronisation with the engine's structure, with the list of engine
// objects released later and the proxies of deleted tables kept until the
// database goes. The application database builds on it.
#pragma once

#include <memory>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZBase;
class CDB8ZTable;

// Thread rule: synchronised by one task at a time (the structure editor or
// the client's structure notice); readers take GetCriticalSection().
class V8ZDatabase_engine : public V8ZDatabase {
public:
    V8ZDatabase_engine(CDB8ZBase* inBase, bool inIsProject);
    ~V8ZDatabase_engine() override;

    CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    // Gives the engine base to a database made before it (the host
    // database, whose opening chain opens the base after the object
    // exists); null forgets it. Before _Init_CritHandles only.
    void _SetDB8ZBase(CDB8ZBase* inBase);
    bool IsProject() const override { return fIsProject; }
    // A remote client learns from the server that it opens a project.
    void _SetIsProject(bool inIsProject) { fIsProject = inIsProject; }
    VDB8ZTableProxy* GetCritHandle(short inTable) const override;
    short GetLastTableNo() const override;
    short GetNextTableNo(short inTable) const override;

    // Builds a proxy for every engine table, then the subtable proxies of
    // each proxy in number order while they succeed; false when one fails.
    [[nodiscard]] bool _Init_CritHandles();
    // A proxy for a new engine table (nothing when its number has one).
    void _AddTable(CDB8ZTable* inTable);
    // Takes the proxy of a deleted table out of the numbering.
    void _RemoveTable(const VUUID& inTableID, VDB8ZReleaseList* ioReleased);
    // Brings the proxies in step with the engine's structure.
    virtual void SynchronizeFromDB8ZStructure(bool inForce, bool* outChanged);

    // The structure stamp of the last synchronisation (it changes with every
    // change of the structure), and the definition stamp of each table by
    // number from 1 to the last table number (0 for a number without table).
    int32_t GetStructureStamp() const { return fStructureStamp; }
    void GetTablesStamps(std::vector<int32_t>& outStamps) const;

    // Changes that made compiled code obsolete since the last reset.
    int GetChangeCount() const { return fChangeCount; }
    void ResetChangeCount() { fChangeCount = 0; }
    // Engine objects taken out of proxies, released by ReleaseDeferred.
    size_t CountDeferredReleases() const { return fDeferred.size(); }
    void ReleaseDeferred();
    const std::vector<VDB8ZTableProxy*>& GetRemovedProxies() const { return fRemoved; }
    // The two virtual structures (the titles of tables and fields that the
    // language's title commands set): null until the first titles are set,
    // so that a database without titles answers its own names; Make gives
    // the structure to fill, made on first use (V8ZDatabase_engineTitles.cpp).
    ::VVirtualStructure* GetVirtualStructure(bool inSecond) const override;
    ::VVirtualStructure* MakeVirtualStructure(bool inSecond);

protected:
    // The form list a new proxy gets; a proxy without one is not kept.
    virtual VFormList* _CreateTableFormList(VDB8ZTableProxy* inProxy);

private:
    VRefPtr<CDB8ZBase> fBase;
    bool fIsProject;
    std::vector<VDB8ZTableProxy*> fProxies;   // owned; null positions
    std::vector<VDB8ZTableProxy*> fRemoved;   // owned
    VDB8ZReleaseList fDeferred;
    int fChangeCount = 0;
    int32_t fStructureStamp = 0;
    mutable std::shared_ptr<::VVirtualStructure> fVirtualStructures[2];
};

}  // namespace ovak

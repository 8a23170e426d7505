// The language names of a database object: every question forwarded to the
// database's own accessors and to its table proxies, so that the language
// never needs the database's headers.
#include "database/detail/VDatabaseLanguageNames.h"

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "language/definition/VLanguageNames.h"
#include "language/streams/TokenStreams.h"
#include "values/context/VMethodInfo.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

namespace {

// Answers the language's questions about databases, tables and fields by passing them on, so
// callers need only the abstract interfaces. One class works on whichever database or table proxy
// it is given; the other takes no database and asks the free functions that serve the host
// database. Neither has data members, so one shared instance of each is enough.
// InstallDatabaseLanguageNames creates both and registers them with the language.
class VDatabaseLanguageNames final : public VLanguageNames {
public:
    bool WithDotSyntax(const V8ZDatabase& inDatabase) const override { return inDatabase.WithDotSyntax(); }
    bool WithUnicodeTokens(const V8ZDatabase& inDatabase) const override { return inDatabase.WithUnicodeTokens(); }
    short GetLastTableNo(const V8ZDatabase& inDatabase) const override { return inDatabase.GetLastTableNo(); }
    const VDB8ZTableProxy* GetTable(const V8ZDatabase& inDatabase, short inTable) const override
    {
        return inDatabase.GetCritHandle(inTable);
    }
    short FindTableNo(const V8ZDatabase& inDatabase, const VString& inName, bool inVirtual) const override
    {
        return inVirtual ? inDatabase.FindTableNoByVirtualName(inName, true) : inDatabase.FindTableNoByName(inName);
    }
    const V8ZPluginList* GetPluginList(const V8ZDatabase& inDatabase) const override
    {
        return inDatabase.GetPluginList();
    }
    const V8ZConstantsManager* GetConstantsManager(const V8ZDatabase& inDatabase) const override
    {
        return inDatabase.GetConstantsManager();
    }
    bool FindRunnableMethod(const V8ZDatabase& inDatabase, const VString& inName,
                            VLanguageMethod* outMethod) const override
    {
        VMethodInfo* info = inDatabase.RetainRunnableMethodInfo(inName);
        // An unknown name returns here with outMethod untouched, so the caller must test the
        // result before reading it.
        if (info == nullptr)
            return false;
        info->GetName(outMethod->fName);
        outMethod->fVisible = info->IsVisible(true);
        outMethod->fActionAllowed = info->Is8ZActionAllowed();
        // The retained info is let go only after the name and both flags have been written to
        // outMethod, because nothing may be read through info once this reference is given up. A
        // new early return above this line would have to release it too.
        info->Release();
        return true;
    }

    short GetTableNo(const VDB8ZTableProxy& inTable) const override { return inTable.GetTableNo(); }
    short GetFieldCount(const VDB8ZTableProxy& inTable) const override { return inTable.GetFieldCount(); }
    bool FieldExists(const VDB8ZTableProxy& inTable, short inField) const override
    {
        return inTable.FieldExists(inField);
    }
    bool IsTrashed(const VDB8ZTableProxy& inTable) const override { return inTable.IsTrashed(); }
    bool IsFieldSubTable(const VDB8ZTableProxy* inTable, short inField) const override
    {
        // The table goes as a pointer to a static function, so a null table is passed on as it is
        // and not dereferenced here. The two name getters below do the same.
        return VDB8ZTableProxy::IsFieldSubTable(inTable, inField);
    }
    const VDB8ZTableProxy* GetSubTable(const VDB8ZTableProxy& inTable, short inField) const override
    {
        return inTable.GetSubTable(inField);
    }
    short FindFieldNo(const VDB8ZTableProxy& inTable, const VString& inName, bool inVirtual) const override
    {
        return inVirtual ? inTable.FindFieldNoByVirtualName(inName, true) : inTable.FindFieldNoByName(inName);
    }
    void GetTableName(const VDB8ZTableProxy* inTable, VString& outName) const override
    {
        VDB8ZTableProxy::GetName(inTable, outName);
    }
    void GetFieldName(const VDB8ZTableProxy* inTable, short inField, VString& outName) const override
    {
        VDB8ZTableProxy::GetFieldName(inTable, inField, outName);
    }
};

// The host database's tables, as field references in streams read them.
class VHostFieldReferenceStructure final : public VFieldReferenceStructure {
public:
    // The ovak:: prefix is needed: without it the name would find this member first and the call
    // would recurse without end. GetTableNo below needs it for the same reason.
    short GetLastTableNo() const override { return ovak::GetLastTableNo(); }
    VDB8ZTableProxy* GetTable(short inTable) const override
    {
        VDB8ZTableProxy* proxy = GetCritHandle(inTable);
        if (proxy == nullptr)
            return nullptr;
        // A deleted table keeps its proxy but has no engine table.
        CDB8ZTable* table = proxy->RetainDB8ZTable();
        if (table == nullptr)
            return nullptr;
        // The engine table was retained only to learn that it exists, so it is released at once.
        // The caller gets the proxy without any reference taken here on its behalf.
        table->Release();
        return proxy;
    }
    short GetTableNo(VDB8ZTableProxy* inTable) const override { return ovak::GetTableNo(inTable); }
    VDB8ZTableProxy* GetSubTable(VDB8ZTableProxy* inTable, short inField) const override
    {
        // The field is checked first, so one that is not a subtable gives null and GetSubTable is
        // never asked about it. The check also comes before inTable is dereferenced.
        return VDB8ZTableProxy::IsFieldSubTable(inTable, inField) ? inTable->GetSubTable(inField) : nullptr;
    }
    VDB8ZTableProxy* GetMaster(VDB8ZTableProxy* inTable, short* outField) const override
    {
        return GetMasterCritHandle(inTable, outField);
    }
};

}  // namespace

// A second call is harmless: the static locals are initialised once, so the same two objects are
// registered again.
void InstallDatabaseLanguageNames()
{
    // Never destroyed: databases may still be read while the process exits.
    static const VDatabaseLanguageNames* const sNames = new VDatabaseLanguageNames();
    static VHostFieldReferenceStructure* const sHost = new VHostFieldReferenceStructure();
    SetLanguageNames(sNames);
    SetHostFieldReferenceStructure(sHost);
}

}  // namespace ovak

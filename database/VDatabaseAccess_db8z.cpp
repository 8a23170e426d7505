// The data layer's answers to the value library's database questions
// (values/context/VDatabaseAccess.h), installed by every database that is
// made, so that they are in place before anything can be asked about one.
#include "database/detail/VDatabaseAccess_db8z.h"

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VSortLines.h"
#include "values/context/VDatabaseAccess.h"

namespace {

using ovak::V8ZDatabase;
using ovak::VDB8ZTableProxy;

// Forwards the value library's database questions to the database, table proxy, context and sort
// line objects that hold the answers. The class has no data of its own, so one shared object
// serves all callers once db_InstallDatabaseAccess has registered it. Questions about a database
// or a base context's database accept null and answer null or false, while table numbers and table
// contexts are asked directly of the object passed in.
class VDB8ZDatabaseAccess : public VDatabaseAccess {
public:
    V8ZDatabase* GetHostDatabase() const override { return ovak::db_GetHostDatabase(); }
    bool LocalizeStrSharpCode(const V8ZDatabase* inDatabase, int inList, int inIndex, VString& outText) const override
    {
        return ovak::db_LocalizeStrSharpCode(inDatabase, inList, inIndex, outText);
    }
    V8ZDatabase* GetContextDatabase(const VDBBaseContext* inBase) const override
    {
        // Null is a valid question here and means there is no context database.
        return inBase != nullptr ? inBase->GetDatabase() : nullptr;
    }
    MethodPatch GetProjectMethodPatch(const V8ZDatabase* inDatabase, const ovak::VString& inName) const override
    {
        // A null result covers both a missing database and whatever null the database itself
        // returns for the name.
        return inDatabase != nullptr ? inDatabase->GetProjectMethodPatch(inName) : nullptr;
    }
    bool IsComponent(const V8ZDatabase* inDatabase) const override
    {
        return inDatabase != nullptr && inDatabase->IsComponent();
    }
    bool IsRemote(const V8ZDatabase* inDatabase) const override
    {
        return inDatabase != nullptr && inDatabase->IsRemote();
    }
    VDB8ZTableProxy* GetTable(V8ZDatabase* inDatabase, int16_t inTable) const override
    {
        // The overload taking a database looks up by table number; the one in GetSubTable takes a
        // proxy and a field number.
        return ovak::GetCritHandle(inDatabase, inTable);
    }
    VDB8ZTableProxy* GetSubTable(VDB8ZTableProxy* inProxy, int16_t inField) const override
    {
        return ovak::GetCritHandle(inProxy, inField);
    }
    bool IsFieldSubTable(const VDB8ZTableProxy* inProxy, int16_t inField) const override
    {
        return VDB8ZTableProxy::IsFieldSubTable(inProxy, inField);
    }
    uint8_t GetFieldKind(const VDB8ZTableProxy* inProxy, int16_t inField, int16_t* outLength) const override
    {
        // A local receives the length because the caller may pass null for outLength when only the
        // kind is wanted.
        short length = 0;
        const uint8_t kind = VDB8ZTableProxy::GetFieldKind(inProxy, inField, &length, false);
        if (outLength != nullptr)
            *outLength = length;
        return kind;
    }
    // The proxy is used without a test, so callers must not pass null; the same holds for
    // GetTableNumber and for the base in both GetTableContext forms.
    bool IsSubTableProxy(const VDB8ZTableProxy* inProxy) const override { return inProxy->IsSubTableProxy(); }
    int16_t GetTableNumber(const VDB8ZTableProxy* inProxy) const override { return inProxy->GetTableNumber(); }
    VDBTableContext* GetTableContext(VDBBaseContext* inBase, int16_t inTable, bool inCreate) const override
    {
        return inBase->GetTableContext(inTable, inCreate);
    }
    VDBTableContext* GetTableContext(VDBBaseContext* inBase, VDB8ZTableProxy* inProxy, bool inCreate) const override
    {
        return inBase->GetTableContext(inProxy, inCreate);
    }
    int CountSortLines(const VSortLines& inLines) const override { return inLines.Count(); }
    bool AddSortLine(VSortLines& ioLines, VDB8ZTableProxy* inProxy, int16_t inField, bool inAscending,
                     const ovak::VString& inPath, int inPosition) const override
    {
        return ioLines.AddField(inProxy, inField, inAscending, inPath, inPosition);
    }
};

}  // namespace

namespace ovak {

// Can be called repeatedly: the object is built on the first call, and later calls install that
// same one again.
void db_InstallDatabaseAccess()
{
    // Never destroyed: the answers may be asked while the program ends.
    static const VDatabaseAccess* sAccess = new VDB8ZDatabaseAccess;
    VDatabaseAccess::Install(sAccess);
}

}  // namespace ovak

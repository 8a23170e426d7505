// The host database's virtual structures asked for names and visibility,
// with the fall-back to the structure's own names when none is kept.
#include "database/VDBVirtualNames.h"

#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBVirtualStructure.h"
#include "database/dbdefinition.h"
#include "interpreter/processes/V8ZScheduler.h"

#include <atomic>

using namespace ovak;

// Answers what to call a table or field, and whether users may see it, by asking a virtual
// structure of the host database. Name and visibility questions fetch that structure again on each
// call, so nothing is cached here; when it is null they turn to the real names or to an empty
// structure. The decorated names are built from the plain ones. GetVisibleFields combines the
// field walk with the design process test, whose answer comes from an installed callback.
const VVirtualStructure* db_GetHostVirtualStructure(bool inSecond)
{
    V8ZDatabase* host = db_GetHostDatabase();
    return host != nullptr ? db_GetVirtualStructure(host, inSecond) : nullptr;
}

void GetVirtualTableName(VDB8ZTableProxy* inTable, VString& outName, bool inSecond)
{
    if (const VVirtualStructure* s = db_GetHostVirtualStructure(inSecond))
        s->GetTableName(inTable, outName);
    else
        VDB8ZTableProxy::GetName(inTable, outName);
}

void GetVirtualFieldName(VDB8ZTableProxy* inTable, short inField, VString& outName, bool inSecond)
{
    if (const VVirtualStructure* s = db_GetHostVirtualStructure(inSecond))
        s->GetFieldName(inTable, inField, outName);
    else
        VDB8ZTableProxy::GetFieldName(inTable, inField, outName);
}

// A plain table gives its title in brackets. A subtable is named through its master: field Lines
// of table Orders gives [Orders]Lines.
void GetVirtualDecoratedTableName(VDB8ZTableProxy* inTable, VString& outName, bool inSecond)
{
    short masterField = 0;
    VDB8ZTableProxy* master = GetMasterCritHandle(inTable, &masterField);
    VString title;
    if (master != nullptr) {
        // A subtable: its master's title in brackets, then the title of the
        // master's field holding it (empty titles stay empty here).
        GetVirtualTableName(master, title, inSecond);
        VString fieldTitle;
        GetVirtualFieldName(master, masterField, fieldTitle, inSecond);
        outName = VString("[");
        outName += title;
        outName += "]";
        outName += fieldTitle;
        return;
    }
    GetVirtualTableName(inTable, title, inSecond);
    outName = VString("[");
    // Only this branch replaces an empty title, so an untitled table reads [?] rather than empty
    // brackets.
    outName += title.GetLength() > 0 ? title : VString("?");
    outName += "]";
}

void GetVirtualDecoratedFieldName(VDB8ZTableProxy* inTable, short inField, VString& outName, bool inSecond)
{
    GetVirtualDecoratedTableName(inTable, outName, inSecond);
    // The apostrophe separates the field holding the subtable from the subtable's own field, as in
    // [Orders]Lines'Price.
    if (inTable != nullptr && inTable->IsSubTableProxy())
        outName += VString("'");
    VString title;
    GetVirtualFieldName(inTable, inField, title, inSecond);
    outName += title.GetLength() > 0 ? title : VString("?");
}

bool IsVirtualTableVisible(VDB8ZTableProxy* inTable, bool inRequireVisibleField)
{
    if (const VVirtualStructure* s = db_GetHostVirtualStructure(false))
        return s->IsTableVisible(inTable, inRequireVisibleField);
    // No titles: the same rules over an empty structure (tables not defined).
    VVirtualStructure none;
    return none.IsTableVisible(inTable, inRequireVisibleField);
}

bool IsVirtualFieldValid(VDB8ZTableProxy* inTable, short inField)
{
    if (const VVirtualStructure* s = db_GetHostVirtualStructure(false))
        return s->IsFieldValid(inTable, inField);
    // An empty structure has no entry for the table, so the real table decides: the number must be
    // in its range and the field must exist.
    VVirtualStructure none;
    return none.IsFieldValid(inTable, inField);
}

namespace {
std::atomic<DesignProcessNumberProc> sDesignProcessNumber{nullptr};
}

void db_SetDesignProcessNumberProc(DesignProcessNumberProc inProc) { sDesignProcessNumber = inProc; }

bool db_IsRunningInDesignProcess()
{
    // One load into a local keeps the null test and the call on the same pointer, even if another
    // is installed in between.
    DesignProcessNumberProc proc = sDesignProcessNumber.load();
    if (proc == nullptr)
        return false;
    const int32_t design = proc();
    // -1 stands for no design process, so it is ruled out before the comparison with the current
    // process id.
    return design != -1 && design == theprocessid;
}

bool db_IsDesignProcessRunning() { return db_GetDesignProcessNumber() != -1; }

int32_t db_GetDesignProcessNumber()
{
    DesignProcessNumberProc proc = sDesignProcessNumber.load();
    return proc != nullptr ? proc() : -1;
}

void GetVisibleFields(VDB8ZTableProxy* inTable, std::vector<short>& outFields, bool inUseTitles)
{
    outFields.clear();
    if (inTable == nullptr)
        return;
    const bool all = db_IsRunningInDesignProcess();
    // A null structure makes the iterator walk the table's valid fields in ascending number
    // instead of title order.
    for (VVirtualFieldIterator it(inTable, inUseTitles ? db_GetHostVirtualStructure(false) : nullptr);
         it.GetField() != 0; ++it) {
        if (all || IsFieldVisible(inTable, it.GetField()))
            outFields.push_back(it.GetField());
    }
}

// Field pointer texts and table checks over the host database's table
// proxies: "[table]field", then "'subfield" for each step of a subtable
// path the pointer carries (at most five).
#include "database/detail/VDBPointerStructure.h"

#include <cstring>

#include "database/VDB8ZTableProxy.h"
#include "values/context/V8ZPointer.h"

namespace ovak {

namespace {

int16_t ps_Word(const uint8_t* inBytes)
{
    int16_t w;
    std::memcpy(&w, inBytes, 2);
    return w;
}

void ps_AppendFieldText(const pointeurrec& inRecord, VString& ioText)
{
    const int16_t field = ps_Word(inRecord.fName);
    const int16_t table = ps_Word(inRecord.fName + 2);
    int16_t depth = ps_Word(inRecord.fName + 4);
    VDB8ZTableProxy* proxy = GetCritHandle(table);
    VString name;
    VDB8ZTableProxy::GetName(proxy, name);
    ioText += "[";
    ioText += name;
    ioText += "]";
    if (field == 0)
        return;
    VDB8ZTableProxy::GetFieldName(proxy, field, name);
    ioText += name;
    // The path entries (at most five) name the fields of nested subtables.
    if (depth > 5)
        depth = 5;
    int16_t current = field;
    for (int16_t i = 0; i < depth && VDB8ZTableProxy::IsFieldSubTable(proxy, current); ++i) {
        VDB8ZTableProxy* sub = proxy->GetSubTable(current);
        if (sub == nullptr)
            break;
        proxy = sub;
        current = ps_Word(inRecord.fName + 6 + 2 * i);
        VDB8ZTableProxy::GetFieldName(proxy, current, name);
        ioText += "'";
        ioText += name;
    }
}

bool ps_TableExists(int16_t inTable) { return GetCritHandle(inTable) != nullptr; }

}  // namespace

void db_InstallPointerStructure()
{
    V8ZPointerStructure structure;
    structure.fAppendFieldText = &ps_AppendFieldText;
    structure.fTableExists = &ps_TableExists;
    SetPointerStructure(structure);
}

}  // namespace ovak

// What the files of the transfer objects' kinds share: the stored method's
// tag, the filter manager and the method repository of a database, and the
// "[Table]Field" names that carry a field reference between databases.
// Inline, so that each file's kinds use one definition.
// Thread rule: plain functions on the caller's databases.
#pragma once

#include <cstdint>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "designlists/filters/VFilterManager.h"
#include "methods/V8ZRepository_resource.h"

namespace ovak {

inline constexpr uint32_t kMethodTag = 0x4343385A;   // "CC8Z"

inline VRefPtr<VFilterManager> small_Filters(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return nullptr;
    VRefPtr<VFilterManager> manager = VFilterManager::GetFilterManager(inDatabase);
    if (manager)
        return manager;
    return AdoptRef<VFilterManager>(VFilterManager_resource::Create(inDatabase));
}

inline V8ZRepository_resource* kinds_Repository(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr || inDatabase->GetFirstResourceContainer() == nullptr)
        return nullptr;
    return dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository());
}

// The "[Table]Field" name of a field.
inline VString kinds_DecoratedFieldName(VDB8ZTableProxy* inTable, int16_t inField)
{
    VString table, field;
    VDB8ZTableProxy::GetName(inTable, table);
    VDB8ZTableProxy::GetFieldName(inTable, inField, field);
    VString out("[");
    out.AppendString(table).AppendString(VString("]")).AppendString(field);
    return out;
}

// The table and field parts of "[Table]Field"; false when it is not one.
inline bool kinds_SplitDecorated(const VString& inName, VString& outTable, VString& outField)
{
    const std::string text = inName.ToStdString();
    if (text.size() < 2 || text[0] != '[')
        return false;
    const size_t close = text.find(']', 1);
    if (close == std::string::npos)
        return false;
    outTable.FromStdString(text.substr(1, close - 1));
    outField.FromStdString(text.substr(close + 1));
    return !outTable.IsEmpty();
}

}   // namespace ovak

// What the SQL and engine bridges need of the security manager for SQL
// schemas: find a schema or a group by name, create, drop and rename a
// schema, grant and revoke its read, write and all permissions, describe
// them, and validate a change. The security manager installs it while a
// database is open; without one no schema can be found or changed.
// Thread rule: installed at opening and closing; called from SQL threads.
#pragma once

#include <cstdint>
#include <set>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

namespace ovak {

// Groups with a fixed meaning: everyone, and nobody.
constexpr int32_t kSchemaGroup_Everybody = 0;
constexpr int32_t kSchemaGroup_Nobody = 1;
// The three permissions of a schema, in the order they are described.
constexpr int32_t kSchemaPermission_Read = 1;
constexpr int32_t kSchemaPermission_Write = 2;
constexpr int32_t kSchemaPermission_All = 3;

class VB8ZSchemaSecurity {
public:
    virtual ~VB8ZSchemaSecurity() = default;
    virtual bool SchemaExists(int32_t inSchema) = 0;
    virtual bool SchemaExists(const VString& inName) = 0;
    // 0 when no group has that name (0 is also everyone, which has no name).
    virtual int32_t FindGroupByName(const VString& inName) = 0;
    // Empty for a group that does not exist.
    virtual VString GetGroupName(int32_t inGroup) = 0;
    [[nodiscard]] virtual VError SQLSchemaCreate(int32_t inSchema, const VString& inName) = 0;
    [[nodiscard]] virtual VError SQLSchemaDelete(int32_t inSchema) = 0;
    [[nodiscard]] virtual VError SQLSchemaRename(int32_t inSchema, const VString& inNewName) = 0;
    [[nodiscard]] virtual VError SQLSchemaGrant(int32_t inPermission, int32_t inSchema, int32_t inGroup) = 0;
    [[nodiscard]] virtual VError SQLSchemaRevoke(int32_t inPermission, int32_t inSchema) = 0;
    [[nodiscard]] virtual VError SQLSchemaDescribe(int32_t inSchema, int32_t& outRead, int32_t& outWrite,
                                                   int32_t& outAll) = 0;
    virtual bool SQLSchemaAreGranted(int32_t inSchema, const std::set<int32_t>& inRead,
                                     const std::set<int32_t>& inWrite, const std::set<int32_t>& inAll) = 0;
    // Makes the changes since the last validation permanent.
    virtual void Validate() = 0;
};
// Installs the security manager's side (not owned; null: none); returns the previous one.
VB8ZSchemaSecurity* SetB8ZSchemaSecurity(VB8ZSchemaSecurity* inSecurity);
VB8ZSchemaSecurity* GetB8ZSchemaSecurity();

}   // namespace ovak

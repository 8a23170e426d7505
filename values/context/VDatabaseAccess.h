// What the calling convention and the table readers ask of databases, table
// proxies, sort criteria and the database contexts of processes. The data
// layer installs its answers when it makes its first database; before any
// database exists, the neutral answers here are the true ones.
// Thread rule: installed by the task that makes a database; each question is
// asked by the process that owns what it names.
#pragma once

#include <atomic>
#include <cstdint>

class VDBBaseContext;
class VDBTableContext;
class VSortLines;

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VString;
struct runtime8zLink;
}  // namespace ovak

class VDatabaseAccess {
public:
    virtual ~VDatabaseAccess() = default;

    // The installed answers, else the neutral ones (inline: the table and
    // picture commands ask at every call).
    static const VDatabaseAccess& Get()
    {
        const VDatabaseAccess* access = sInstalled.load(std::memory_order_acquire);
        return access != nullptr ? *access : Neutral();
    }
    // Installs the answers (kept alive by the caller for the program's life).
    static void Install(const VDatabaseAccess* inAccess);

    // The host database, or null.
    virtual ovak::V8ZDatabase* GetHostDatabase() const { return nullptr; }
    // The database of a process's database context, or null.
    virtual ovak::V8ZDatabase* GetContextDatabase(const VDBBaseContext* /*inBase*/) const { return nullptr; }
    virtual bool IsComponent(const ovak::V8ZDatabase* /*inDatabase*/) const { return false; }
    // The native handler the database binds to a project method name, or
    // null: a call of a method no code defines runs it.
    using MethodPatch = void (*)(ovak::runtime8zLink* ioLink);
    virtual MethodPatch GetProjectMethodPatch(const ovak::V8ZDatabase* /*inDatabase*/,
                                              const ovak::VString& /*inName*/) const
    {
        return nullptr;
    }
    virtual bool IsRemote(const ovak::V8ZDatabase* /*inDatabase*/) const { return false; }
    // String inIndex of list inList of the database's localization; false
    // when it has none.
    virtual bool LocalizeStrSharpCode(const ovak::V8ZDatabase* /*inDatabase*/, int /*inList*/, int /*inIndex*/,
                                      ovak::VString& /*outText*/) const
    {
        return false;
    }

    // Table inTable of the database (null for none or no such table).
    virtual ovak::VDB8ZTableProxy* GetTable(ovak::V8ZDatabase* /*inDatabase*/, int16_t /*inTable*/) const
    {
        return nullptr;
    }
    // The subtable of field inField of the table; the table itself for field 0.
    virtual ovak::VDB8ZTableProxy* GetSubTable(ovak::VDB8ZTableProxy* inProxy, int16_t inField) const
    {
        return inField == 0 ? inProxy : nullptr;
    }
    virtual bool IsFieldSubTable(const ovak::VDB8ZTableProxy* /*inProxy*/, int16_t /*inField*/) const { return false; }
    // The stored kind of a field and its text length (the kind of no field: 5).
    virtual uint8_t GetFieldKind(const ovak::VDB8ZTableProxy* /*inProxy*/, int16_t /*inField*/,
                                 int16_t* outLength) const
    {
        if (outLength != nullptr)
            *outLength = 0;
        return 5;
    }
    virtual bool IsSubTableProxy(const ovak::VDB8ZTableProxy* /*inProxy*/) const { return false; }
    virtual int16_t GetTableNumber(const ovak::VDB8ZTableProxy* /*inProxy*/) const { return 0; }

    // The process's context of a table, made when missing and asked for.
    virtual VDBTableContext* GetTableContext(VDBBaseContext* /*inBase*/, int16_t /*inTable*/, bool /*inCreate*/) const
    {
        return nullptr;
    }
    virtual VDBTableContext* GetTableContext(VDBBaseContext* /*inBase*/, ovak::VDB8ZTableProxy* /*inProxy*/,
                                             bool /*inCreate*/) const
    {
        return nullptr;
    }

    // Sort criteria: how many there are, and one more (false when refused).
    virtual int CountSortLines(const VSortLines& /*inLines*/) const { return 0; }
    [[nodiscard]] virtual bool AddSortLine(VSortLines& /*ioLines*/, ovak::VDB8ZTableProxy* /*inProxy*/,
                                           int16_t /*inField*/, bool /*inAscending*/, const ovak::VString& /*inPath*/,
                                           int /*inPosition*/) const
    {
        return false;
    }

private:
    static const VDatabaseAccess& Neutral();
    static std::atomic<const VDatabaseAccess*> sInstalled;
};

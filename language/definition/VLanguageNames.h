// The names the language resolves against a database: the settings of its
// tokens, its tables and fields by name and by number, its runnable project
// methods, its plug-in commands and its named constants. Databases and
// table proxies are opaque here; the database layer implements this
// interface and installs it when a database object is made. Until then
// every question answers as a database without structure would.
// Thread rule: installed before the first database exists, then only read;
// the answers read the database as its own accessors do.
#pragma once

#include <functional>

#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class V8ZPluginList;
class V8ZConstantsManager;

// A project method found by name, as the tokenizer needs it.
struct VLanguageMethod {
    VString fName;                // its own spelling
    bool fVisible = false;        // visible, the invisible flag not regarded
    bool fActionAllowed = false;  // may be called from a form action formula
};

class VLanguageNames {
public:
    virtual ~VLanguageNames() = default;

    // ---- a database (never null here; callers test for none).
    // Object (dot) syntax, and tokens stored in Unicode.
    virtual bool WithDotSyntax(const V8ZDatabase& /*inDatabase*/) const { return true; }
    virtual bool WithUnicodeTokens(const V8ZDatabase& /*inDatabase*/) const { return true; }
    virtual short GetLastTableNo(const V8ZDatabase& /*inDatabase*/) const { return 0; }
    // The proxy of a table number (the number is not checked); null for none.
    virtual const VDB8ZTableProxy* GetTable(const V8ZDatabase& /*inDatabase*/, short /*inTable*/) const
    {
        return nullptr;
    }
    // The table of that name (by the virtual structure's titles, falling
    // back on the names, with inVirtual); 0 when none.
    virtual short FindTableNo(const V8ZDatabase& /*inDatabase*/, const VString& /*inName*/, bool /*inVirtual*/) const
    {
        return 0;
    }
    virtual const V8ZPluginList* GetPluginList(const V8ZDatabase& /*inDatabase*/) const { return nullptr; }
    virtual const V8ZConstantsManager* GetConstantsManager(const V8ZDatabase& /*inDatabase*/) const
    {
        return nullptr;
    }
    // The project method of that name that may run (the database's own,
    // else a component's exported one); false when none.
    virtual bool FindRunnableMethod(const V8ZDatabase& /*inDatabase*/, const VString& /*inName*/,
                                    VLanguageMethod* /*outMethod*/) const
    {
        return false;
    }

    // ---- a table proxy (never null unless said).
    virtual short GetTableNo(const VDB8ZTableProxy& /*inTable*/) const { return 0; }
    virtual short GetFieldCount(const VDB8ZTableProxy& /*inTable*/) const { return 0; }
    // True when 1 <= field <= field count and the number holds a field.
    virtual bool FieldExists(const VDB8ZTableProxy& /*inTable*/, short /*inField*/) const { return false; }
    virtual bool IsTrashed(const VDB8ZTableProxy& /*inTable*/) const { return false; }
    // Null-safe: false for no table or a field number out of range.
    virtual bool IsFieldSubTable(const VDB8ZTableProxy* /*inTable*/, short /*inField*/) const { return false; }
    virtual const VDB8ZTableProxy* GetSubTable(const VDB8ZTableProxy& /*inTable*/, short /*inField*/) const
    {
        return nullptr;
    }
    // The field of that name (the virtual structure's titles, falling back
    // on the names, with inVirtual); 0 when none.
    virtual short FindFieldNo(const VDB8ZTableProxy& /*inTable*/, const VString& /*inName*/,
                              bool /*inVirtual*/) const
    {
        return 0;
    }
    // Null-safe names: empty for no table or no such field.
    virtual void GetTableName(const VDB8ZTableProxy* /*inTable*/, VString& outName) const { outName.Clear(); }
    virtual void GetFieldName(const VDB8ZTableProxy* /*inTable*/, short /*inField*/, VString& outName) const
    {
        outName.Clear();
    }
};

// The installed names (a neutral object until one is installed).
const VLanguageNames& GetLanguageNames();
// Installs the names of the database layer (null: the neutral object again).
void SetLanguageNames(const VLanguageNames* inNames);

// The methods of a database's catalogue that its code may call, in order:
// its own visible ones, then the exported ones it shares with its host or
// its components. The walker calls inVisit with each name until it answers
// false; it answers false when the database has no catalogue. The methods
// layer installs it when a database's method source is registered.
using VMethodNameVisitor = std::function<bool(const VString& inName)>;
using VMethodCatalogueWalker = bool (*)(const V8ZDatabase& inDatabase, const VMethodNameVisitor& inVisit);
void SetMethodCatalogueWalker(VMethodCatalogueWalker inWalker);
// False, visiting nothing, when no walker is installed.
bool WalkMethodCatalogue(const V8ZDatabase& inDatabase, const VMethodNameVisitor& inVisit);

}  // namespace ovak

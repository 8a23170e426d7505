// Datastores: the object view of a whole base. A datastore lists the
// base's tables as its data classes; a data class gives entity collections
// of its table: all its records, or those a query text picks. A base has
// its own datastore (identifier "") and its exposed one ("***"), made on
// first request; others (a base opened from a pair of files) are registered
// with the host base under an identifier of the caller and shared by every
// process that asks for it. The language form of a datastore is a JSON
// object whose properties are its data classes by table name; a data class
// object has the functions "all" and "query".
//
// Query texts: criteria joined by "and", "or" or "except" (left to right,
// parentheses group), each "field operator value" with the operators =, ==,
// !=, #, >, >=, <, <=; a value is a number, a quoted text ('…' or "…"),
// true, false, null (= and != only) or a placeholder :N for the N-th
// parameter after the text. A text naming no field, or a placeholder with
// no parameter, is refused with DB8Z_ERR_BAD_QUERY.
// Thread rule: a datastore may be used by any task; its data class objects
// by one task at a time (each holds its own base context).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZEntityCollection;

class CDB8ZDataStore : public VObject, public IRefCountable {
public:
    // The base's datastore for an identifier (retained): "" and "***" are
    // the base's own, made when missing if inCreate; any other one only
    // when registered. Null when there is none.
    static CDB8ZDataStore* RetainFor(CDB8ZBase* inBase, const VString& inIdentifier, bool inCreate);
    // Opens a datastore on a model (structure) file and its data file: the
    // data file is opened when it exists, else created (refused read-only).
    // The new datastore owns its base. Null with the engine's error.
    static CDB8ZDataStore* OpenFiles(const VString& inModelPath, const VString& inDataPath, bool inReadOnly,
                                     VError& outError);
    // A datastore that owns its base (retained) and keeps inKeepAlive
    // (retained, may be null: what the base needs as long as it lives, such
    // as its way to a server) until after the base is released.
    static CDB8ZDataStore* NewOwning(CDB8ZBase* inBase, IRefCountable* inKeepAlive);
    // Registers the datastore with the host base under its identifier
    // (replacing one of the same name); false for "" and "***".
    [[nodiscard]] static bool Register(CDB8ZBase* inHost, CDB8ZDataStore* inStore);

    // The base (null once it is gone).
    CDB8ZBase* GetBase() const { return fBase; }
    const VString& GetIdentifier() const { return fIdentifier; }
    void SetIdentifier(const VString& inIdentifier) { fIdentifier = inIdentifier; }

    // The records of the table that the query text picks, in record order.
    // Null with DB8Z_ERR_BAD_QUERY (pushed) for a text that does not read.
    CDB8ZEntityCollection* Query(CDB8ZTable* inTable, const VString& inText, const std::vector<VJSONValue>& inParams,
                                 CDB8ZBaseContext* inContext, VError& outError) const;
    // Every record of the table.
    CDB8ZEntityCollection* All(CDB8ZTable* inTable, CDB8ZBaseContext* inContext, VError& outError) const;

    // Engine internal: the base is destroyed.
    void _Detach() { fBase = nullptr; }
    ~CDB8ZDataStore() override;

private:
    CDB8ZDataStore(CDB8ZBase* inBase, bool inOwnsBase);
    CDB8ZBase* fBase;
    VRefPtr<IRefCountable> fKeepAlive;   // released after the owned base
    VRefPtr<CDB8ZBase> fOwnedBase;
    VString fIdentifier;
};

// The language form of a datastore. inContext (retained, may be null) is
// the base context its queries run in; without one, a context of its own
// is made on first use. A new object (the caller's reference).
VJSONObject* DB8ZNewDataStoreObject(CDB8ZDataStore* inStore, CDB8ZBaseContext* inContext);
// The datastore behind its language form (retained), else null.
CDB8ZDataStore* DB8ZRetainDataStore(const VJSONValue& inValue);

// Datastores of a server, which the client layer opens: inConnection is
// {"type": the connection type, "connection": the caller's properties
// ("hostname", "user", "password"...)}. The opener is installed once (null:
// none); without one, opening answers DB8Z_ERR_STRUCTURE_CANNOT_OPEN.
using DB8ZRemoteDataStoreOpener = CDB8ZDataStore* (*)(const VJSONObject& inConnection, VError& outError);
void DB8ZSetRemoteDataStoreOpener(DB8ZRemoteDataStoreOpener inOpener);
CDB8ZDataStore* DB8ZOpenRemoteDataStore(const VJSONObject& inConnection, VError& outError);

// Engine internal: a base that ends forgets its datastores.
void db8z_ForgetDataStores(CDB8ZBase* inBase);

}   // namespace ovak

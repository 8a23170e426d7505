// The way from an open database to its project methods: the catalogue
// (VMethodList) and the tokens of a method by identifier. Whoever opens a
// database (the opening chain, or a test) registers the database's source;
// the completion tips and the syntax commands look it up. The project
// repository (V8ZRepository_file with its catalogue) is one such source.
// Thread rule: registration happens at opening and closing; lookups from any
// process read a map under a lock. Sources are not owned by the registry.
#pragma once

#include <cstdint>

#include "platform/core/VRefPtr.h"

class V8ZTokens;

namespace ovak {

class V8ZDatabase;
class VMethodList;
class V8ZRepository_file;
class V8ZRepository_resource;
class VFileMethodRepository;

class IDatabaseMethods {
public:
    virtual ~IDatabaseMethods() = default;
    // The catalogue of the database's project methods (not retained); null
    // when the database has none.
    virtual VMethodList* GetMethodList() const = 0;
    // The tokens of a method (retained for the caller), or null with an
    // error code when they cannot be read.
    virtual V8ZTokens* RetainTokensByID(int32_t inID, int16_t* outError) = 0;
    // The registry of the database's method files (not retained); null
    // when its methods are not kept in files.
    virtual VFileMethodRepository* GetMethodFiles() const { return nullptr; }
};

// Registers (or, with null, removes) the method source of a database.
void SetDatabaseMethods(const V8ZDatabase* inDatabase, IDatabaseMethods* inMethods);
// The registered source of a database; null when none was registered.
IDatabaseMethods* GetDatabaseMethods(const V8ZDatabase* inDatabase);

// A project repository as the method source of its database: the
// repository's catalogue and the tokens of its method files.
class VRepositoryDatabaseMethods : public IDatabaseMethods {
public:
    explicit VRepositoryDatabaseMethods(V8ZRepository_file* inRepository);
    ~VRepositoryDatabaseMethods() override;
    VMethodList* GetMethodList() const override;
    V8ZTokens* RetainTokensByID(int32_t inID, int16_t* outError) override;
    VFileMethodRepository* GetMethodFiles() const override;

private:
    VRefPtr<V8ZRepository_file> fRepository;
};

// The method source of a binary database: its resource repository and the
// catalogue read from its resources (not owned; may be null).
class VResourceDatabaseMethods : public IDatabaseMethods {
public:
    VResourceDatabaseMethods(V8ZRepository_resource* inRepository, VMethodList* inList);
    ~VResourceDatabaseMethods() override;
    VMethodList* GetMethodList() const override { return fList; }
    V8ZTokens* RetainTokensByID(int32_t inID, int16_t* outError) override;

private:
    VRefPtr<V8ZRepository_resource> fRepository;
    VMethodList* fList;
};

}  // namespace ovak

// A store of a database's resources as the database reads and writes it:
// typed, numbered blocks (four-character type, 32-bit identifier) kept as
// handles or copied out, and the next store of the database's chain (the
// user forms live in the second). The database library owns the interface
// so that it reaches its forms and parameters without the resource
// subsystem; the resource containers implement it
// (resources/CPseudoResContainer.h). Errors are the containers' 16-bit codes.
// Thread rule: a store locks its own state; any task may call.
#pragma once

#include <cstdint>

#include "platform/core/VBlob.h"
#include "platform/core/VString.h"

namespace ovak {

struct VResourceInfo;

class IDBResourceStore {
public:
    // A copy of the bytes as the block's data; a null info names no name
    // and stamps the current time.
    [[nodiscard]] virtual int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                             const VResourceInfo* inInfo, uint32_t* outStamp, bool inChanged) = 0;
    // The handle itself becomes the block (the store owns it from then on).
    [[nodiscard]] virtual int16_t AddResHandle(char** inHandle, uint32_t inType, int32_t inID,
                                               const VResourceInfo* inInfo, bool inChanged) = 0;
    // The block as a handle the store keeps, or null (*outError says why).
    virtual char** GetRes(uint32_t inType, int32_t inID, int16_t* outError) = 0;
    // Copies the bytes into ioBlob; outNeedsByteSwap (may be null) tells
    // whether they are stored big-endian and still need conversion.
    [[nodiscard]] virtual int16_t GetResBlob(uint32_t inType, int32_t inID, bool inOption, VBlob& ioBlob,
                                             bool* outNeedsByteSwap) = 0;
    // Converts bytes GetResBlob said are stored big-endian into the
    // machine's order, by the store's conversion of their type.
    virtual void SwapToMachineOrder(uint32_t, void*, int32_t) {}
    // Reads a kept handle's bytes again from the store.
    virtual bool ReloadRes(char** inHandle) = 0;
    // Writes a kept handle's bytes to the store.
    [[nodiscard]] virtual int16_t WriteResource(char** inHandle) = 0;
    virtual bool FindID(uint32_t inType, int32_t inID) = 0;
    // The block's stamp, which changes at each write of it; a store that
    // keeps none answers an error and 0.
    [[nodiscard]] virtual int16_t GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp)
    {
        outStamp = 0;
        return -1;
    }
    // The identifier of the block of the type that bears the name (0: none,
    // or a store that keeps no names).
    virtual int32_t FindNamedID(uint32_t inType, const VString& inName)
    {
        (void)inType;
        (void)inName;
        return 0;
    }
    [[nodiscard]] virtual int16_t RemoveResource(uint32_t inType, int32_t inID) = 0;
    // An identifier no block of the type has yet (0 on failure).
    virtual int32_t UniqueID32(uint32_t inType, int16_t* outError) = 0;
    // 1 lock, 2 unlock, 3 purgeable, 4 not purgeable, 5 detach, 6 write.
    virtual bool ActionRes(char** inHandle, int16_t inAction) = 0;
    // The handle leaves the store: the caller owns it from then on.
    bool DetachRes(char** inHandle) { return ActionRes(inHandle, 5); }
    // The next store of the database's chain, or null.
    virtual IDBResourceStore* GetNextStore() const = 0;
    // The store this one keeps its users' data in (the user forms), or
    // null; a store of a chain without one of its own uses the next one.
    virtual IDBResourceStore* GetUserStore() const { return GetNextStore(); }

protected:
    ~IDBResourceStore() = default;
};

}   // namespace ovak

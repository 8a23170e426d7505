// Relocatable memory handles: a `char**` master pointer whose block may move
// when it is resized. The services keep the result of the last allocation or
// resize of the calling thread in `erreure` (0, or -108 when memory is short),
// which legacy code reads after every call.
// Thread rule: a handle is used by one task at a time; `erreure` and the
// failure hook are per thread.
#pragma once

#include <cassert>
#include <cstdint>

// The handle service's last error on this thread: 0 or kMacMemFullErr.
// Defined here with a constant initializer so that no thread-local wrapper
// call is needed where it is read. The initial-exec model (every library is
// linked into the executable) reaches it at a fixed offset of the thread
// pointer: the position-independent default would be a call to the
// thread-local resolver, relaxed by the linker, but still a call for the
// registers of every inline caller.
[[gnu::tls_model("initial-exec")]] inline thread_local int16_t erreure = 0;

constexpr int16_t kMacMemFullErr = -108;

// A new handle of inSize bytes (contents undefined), or null when the size
// is negative or memory is short; sets erreure.
char** nouvhandle(int32_t inSize);
// The same, every byte set to inFill.
char** nouvhandle(int32_t inSize, uint8_t inFill);
// The second entry point: the same as nouvhandle(inSize).
char** nouv2handle(int32_t inSize);

// The master block behind a handle, for the inline accessors below: the
// handle is the address of its first field (the data pointer). Only the
// handle service allocates, moves and frees it.
namespace machandles_detail {
struct MasterBlock {
    char* fData;   // must stay first: the handle points here
    int32_t fSize;
    int16_t fLock;
    uint32_t fMagic;
    // The bytes allocated for fData (at least fSize, at least 1), so that a
    // handle grown a little at a time is not reallocated at every step.
    // fSize is never below a quarter of it (a shrink past that gives the
    // rest back), so a growth within it never has room to give back.
    int32_t fCapacity;
};
constexpr uint32_t kMasterMagic = 0x48444C45;   // "HDLE": catches foreign pointers in debug builds
// The allocations or growing resizes of this thread still to fail (the
// test hook MacHandle_FailNextAllocations).
[[gnu::tls_model("initial-exec")]] inline thread_local int32_t tFailCount = 0;

inline MasterBlock* BlockOf(char** inHandle)
{
    MasterBlock* block = reinterpret_cast<MasterBlock*>(inHandle);
    assert(block->fMagic == kMasterMagic && "not a handle of the handle service");
    return block;
}

// Every resize but the one that stays within the allocation.
[[nodiscard]] int16_t Resize(char** ioHandle, int32_t inSize, bool inFill, uint8_t inFillByte);
}   // namespace machandles_detail

// Grows a handle to inSize within its allocation, as sethsize grows it (the
// size changed, erreure 0, the new bytes left as they are, the data where
// it was). False, with nothing done, when the growth takes the full resize
// (past the allocation, or a growth the test hook makes fail). inSize is
// above the handle's size.
[[gnu::always_inline]] inline bool GrowWithinRoom(char** ioHandle, int32_t inSize)
{
    machandles_detail::MasterBlock* block = machandles_detail::BlockOf(ioHandle);
    if (inSize > block->fCapacity || machandles_detail::tFailCount > 0)
        return false;
    block->fSize = inSize;
    erreure = 0;
    return true;
}

// Resizes a handle, keeping the first bytes; sets and returns erreure. On
// failure the handle keeps its size and bytes. A null handle or a negative
// size gives kMacMemFullErr.
[[nodiscard, gnu::always_inline]] inline int16_t sethsize(char** ioHandle, int32_t inSize)
{
    // Inline, the common step of a handle grown or shrunk a little: a size
    // within the allocation that gives nothing back changes the size only
    // (a growing resize the test hook makes fail takes the full path).
    if (ioHandle != nullptr && inSize >= 0) {
        machandles_detail::MasterBlock* block = machandles_detail::BlockOf(ioHandle);
        if (inSize > block->fSize) {
            if (GrowWithinRoom(ioHandle, inSize))
                return 0;
        } else if (inSize >= block->fCapacity / 4) {
            block->fSize = inSize;
            erreure = 0;
            return 0;
        }
    }
    return machandles_detail::Resize(ioHandle, inSize, false, 0);
}
// The same; bytes added by growing take inFill.
[[nodiscard]] int16_t sethsize(char** ioHandle, int32_t inSize, uint8_t inFill);
// Resizes unless the handle already has that size (then erreure is 0).
[[nodiscard]] int16_t set2hsize(char** ioHandle, int32_t inSize);

// Frees a handle (nothing for null); erreure becomes 0.
void effhandle(char** inHandle);
// Frees the handle and sets the caller's handle to null.
void effhandle(char*** ioHandle);

// The size of a handle in bytes; 0 for null.
inline int32_t GetHandleSize(char** inHandle)
{
    return inHandle == nullptr ? 0 : machandles_detail::BlockOf(inHandle)->fSize;
}

// Duplicates a handle into *outCopy; a null source gives null and 0. Returns
// and sets erreure; on failure *outCopy is null.
[[nodiscard]] int16_t handletohandle(char** inSource, char*** outCopy);
// Duplicates by allocating a handle of the same size and copying the bytes;
// false (output null) when the allocation fails. A null source gives null
// and true.
[[nodiscard]] bool handle3handle(char** inSource, char*** outCopy);

// Counted locking used by the legacy containers: a locked handle is only
// marked, the block may still move when resized (callers re-read *handle).
void MacHandle_Lock(char** inHandle);
void MacHandle_Unlock(char** inHandle);
bool MacHandle_IsLocked(char** inHandle);

// Test hook: the next inCount allocations or growing resizes of this thread
// fail as if memory were short. 0 turns it off.
void MacHandle_FailNextAllocations(int32_t inCount = 1);
// Number of live handles of the whole process (leak checks in tests).
int64_t MacHandle_GetLiveCount();

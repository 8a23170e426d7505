// The token, formula and method services of the callback entries
// (plugins/callbacks/V8ZPluginTokenCallbacks.cpp), named as the services
// tables of V8ZPluginCallbacks.cpp list them, and the token-handle checks
// and byte-order conversion they are built on.
// Thread rule: each service works in the calling process on the block it
// is given; the token-handle functions touch only the handles given.
#pragma once

#include <cstdint>

struct calcrec;
struct parm;
struct parmex;

namespace ovak::plugins_detail {

// The 32-byte header of a token handle ("TOKN", version, "XTRN", 0, the
// Unicode flag, zeros) read in either byte order: -109 for a null handle;
// without a header version 0 and a copy of the whole handle; a version up
// to 1615 gives -50; else a copy of the bytes after the header (-108 when
// it cannot be made). The copy is the caller's.
[[nodiscard]] int16_t tok_GetTokenVersion(char** inHandle, uint16_t& outVersion, bool& outSwapped, bool& outUnicode,
                                          char**& outCopy);
// The tokens of a handle checked for running or rendering (a new formula
// of the caller's); the header's errors, -50 for tokens in the other byte
// order or a token area passing the handle, or the check's error.
[[nodiscard]] int16_t tok_checktheline(char** inHandle, calcrec**& outTokens);
// Byte-swaps a token handle in place: 0, or an error with the handle as it
// was (-50 when its tokens do not convert).
[[nodiscard]] int16_t tok_ExtSwapToken(char** ioHandle);
// Walks inLength bytes of tokens of the old layout swapping their fields;
// 1 when a kind is unknown or the lengths do not end exactly at inLength.
[[nodiscard]] int16_t tok_SwapLine55(bool inToNative, int32_t inLength, uint8_t* ioTokens);

// On the extended block.
void tok_ServeTokenize(int inSelector, parmex& ioBlock, bool inExtended);
void tok_ServeDetokenize(int inSelector, parmex& ioBlock, bool inExtended);
void tok_ServeExecuteTokens(int inSelector, parmex& ioBlock, bool inExtended);
void tok_ServeExecute(int inSelector, parmex& ioBlock, bool inExtended);
void tok_ServeCallMethod(int inSelector, parmex& ioBlock, bool inExtended);
void tok_ServeMethodId(int inSelector, parmex& ioBlock, bool inExtended);
void tok_ServeMethodName(int inSelector, parmex& ioBlock, bool inExtended);
void tok_ServeExportMethodsEx(int inSelector, parmex& ioBlock, bool inExtended);

// On the short block.
void tok_ServeSwapTokens(int inSelector, parm& ioBlock);
void tok_ServeExecuteLine(int inSelector, parm& ioBlock);
void tok_ServeCommandId(int inSelector, parm& ioBlock);
void tok_ServeCommandName(int inSelector, parm& ioBlock);
void tok_ServeExportMethods(int inSelector, parm& ioBlock);

}   // namespace ovak::plugins_detail

// The object access commands that rewritten object syntax calls: property
// and element reads and writes (also in a context-level form for compiled
// code and plug-ins), setting one character of a text property, member
// calls, the iterator of For each and the holding of a shared object or
// collection for Use. Errors are numbered language errors of the process.
// Thread rule: thread-safe; each call works on the calling process's values.
#pragma once

#include <cstdint>

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"

class VDBLanguageContext;

namespace ovak {

// Raises language error inCode in the context's process and checks its
// error stack; true when the process is aborting.
bool ThrowCompiledModeError(VDBLanguageContext* inContext, short inCode);

// Context-level forms: true when the caller must stop (the error raised
// left the process aborting, or the toolbox reported an error).
bool do_ObGet(VDBLanguageContext* inContext, const champvar_template<256>& inTarget,
              const champvar_template<256>& inKey, champvar_template<256>& outResult);
// The same with a text key whose text the caller holds already (inName, as
// the key's text reads): the key is not read again.
bool do_ObGet(VDBLanguageContext* inContext, const champvar_template<256>& inTarget,
              const champvar_template<256>& inKey, const VString& inName, champvar_template<256>& outResult);
// Reads the members inNames[0..inCount) one after the other from the object
// that ioValue holds, each from the value before it as do_ObGet reads it
// with a text key, while the values on the way are plain objects: those are
// read where they lie, without a cell of their own, and nothing can be
// raised. The number of members read; ioValue then holds the last value
// read (its old value disposed). 0, with ioValue unchanged, when it holds no
// plain object.
int do_ObGetPlainMembers(VDBLanguageContext* inContext, champvar_template<256>& ioValue, const VString* inNames,
                         int inCount);
// The same read from the object that inValue holds, which stays as it is
// (a variable or a parameter read in place): the last value read goes into
// outValue, a cell that holds nothing to dispose. 0, with outValue
// untouched, when inValue holds no plain object.
int do_ObGetPlainMembers(VDBLanguageContext* inContext, const champvar_template<256>& inValue, const VString* inNames,
                         int inCount, champvar_template<256>& outValue);
bool do_ObSet(VDBLanguageContext* inContext, const champvar_template<256>& inTarget,
              const champvar_template<256>& inKey, const champvar_template<256>& inValue);
// The same with a text key whose text the caller holds already (as for
// do_ObGet).
bool do_ObSet(VDBLanguageContext* inContext, const champvar_template<256>& inTarget,
              const champvar_template<256>& inKey, const VString& inName, const champvar_template<256>& inValue);

// The command handlers (their prototypes are those of the private table).
bool do_ObGet(runtime8zLink* inLink);
bool do_ObSet(runtime8zLink* inLink);
void do_ObSetString(runtime8zLink* inLink);
void xdo_ObCall(runtime8zLink* inLink, bool inNoReturn);
void do_ObCall(runtime8zLink* inLink);
void do_ObCallNoReturn(runtime8zLink* inLink);
void do_MakeIter(runtime8zLink* inLink);
void do_NextIter(runtime8zLink* inLink);
void do_Use(runtime8zLink* inLink);
void do_EndUse(runtime8zLink* inLink);

// Runs a function implementation with the link's parameters from position 3
// on; the implementation's status, or 1 when there is none.
int CallAsFunction(runtime8zLink* inLink, VJSONObject* inFunction, IJSONObject* inImplementation,
                   VJSONObject* inThisObject, VJSONArray* inThisCollection, bool inWantResult, VString& ioName);

}  // namespace ovak

// The variable, array and pointer services of the callback entries
// (plugins/callbacks/V8ZPluginVariableCallbacks.cpp), named as the services
// tables of V8ZPluginCallbacks.cpp list them.
// Thread rule: each service works in the calling process, on the block it
// is given and on that process's variables.
#pragma once

#include "values/ChampVar.h"

struct parm;
struct parmex;

namespace ovak {
class VPicture;
}

namespace ovak::plugins_detail {

// The picture object of a variable the calling process's plug-in read
// through the extended entry, while that variable still holds it; null for
// any other pointer. The picture stays the variable's.
VPicture* var_FindVariablePicture(const void* inPointer);

// A value cell in a plug-in's form (Unicode or 8-bit texts, picture handles
// for the short form, legacy pointer records, 10-byte reals when asked) and
// back into the language's own; outConverted tells whether a new payload
// was made. 0 or a value-library code.
[[nodiscard]] int var_ConvertForPlugin(champvar_template<256>& ioCell, bool inExtended, bool inTenByteReals,
                                       bool& outConverted);
[[nodiscard]] int var_ConvertFromPlugin(champvar_template<256>& ioCell, bool inExtended, bool inTenByteReals,
                                        bool inUnicodeDatabase, bool& outConverted, bool inDisposeOriginal);

// On the extended block.
void var_ServeVariable(int inSelector, parmex& ioBlock, bool inExtended);
void var_ServeCopyVariableValue(int inSelector, parmex& ioBlock, bool inExtended);

// On the short block (the sort block continues past it with its lines).
void var_ServeGetPointer(int inSelector, parm& ioBlock);
void var_ServeSortArrays(int inSelector, parm& ioBlock);
// The pointer services learn the entry's form from the dispatcher.
void var_ServePointerValue(int inSelector, parm& ioBlock);
void var_ServeFormVariable(int inSelector, parm& ioBlock);
void var_ServePointerValueProperties(int inSelector, parm& ioBlock);
// 713: whether the value a legacy pointer designates is a picture of a
// deprecated kind.
void var_ServeIsDeprecatedPicture(int inSelector, parm& ioBlock);
void var_ServeNormalizeVariableName(int inSelector, parm& ioBlock);

}   // namespace ovak::plugins_detail

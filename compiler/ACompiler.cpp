// The making of a compiler for a database.
#include "compiler/ACompiler.h"

ACompiler* ACompiler::Create(ovak::V8ZDatabase* inDatabase)
{
    // A compiler is the interface of the compiler library, which the
    // application loads from its native components; without that library
    // no compiler can be made, and no message is shown.
    (void)inDatabase;
    return nullptr;
}

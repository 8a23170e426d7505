// A member function of collections (push, map, orderBy, ...): its name, the
// function that runs it and its prototype compiled into SYNT and GRAM bytes.
// The language definition keeps them by name; the interpreter calls them.
// Thread rule: made at start-up, then only read.
#pragma once

#include "language/definition/VCommandRegistration.h"
#include "language/definition/detail/VListSyntaxAnalyser.h"
#include "platform/core/VString.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

class V8ZMemberFunction {
public:
    V8ZMemberFunction(V8ZMemberFunctionHandler inFunction, const VString& inName, const VString& inPrototype)
        : fFunction(inFunction), fName(inName)
    {
        VString compiledName;
        unsigned long theme = 0;
        VMakeSYNT().CompilePrototype(inPrototype, fSyntax, compiledName, &theme);
        VMakeGRAM().CompilePrototype(inPrototype, fGrammar);
    }

    V8ZMemberFunctionHandler GetFunction() const { return fFunction; }
    const VString& GetName() const { return fName; }
    const VMemoryBuffer<>& GetSyntax() const { return fSyntax; }
    const VMemoryBuffer<>& GetGrammar() const { return fGrammar; }

private:
    V8ZMemberFunctionHandler fFunction;
    VString fName;
    VMemoryBuffer<> fSyntax;
    VMemoryBuffer<> fGrammar;
};

}  // namespace ovak

// The compiler interface: a compilation's list of errors and warnings
// (ACompilerError, each with the method's code descriptor, its line, the
// name of the method being compiled and a message), the name of the method
// being compiled, and the making of a compiler for a database. The compiler
// itself is a library outside the executable; Create gives null while the
// application has none (this build carries none), and its callers then
// report failure.
// Thread rule: one compiler belongs to the task that compiles.
#pragma once

#include <vector>

#include "interpreter/VCodeDescriptor.h"
#include "language/parser/V8ZParser.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class ACompilerError : public ovak::VObject, public ovak::IRefCountable {
public:
    // Keeps a reference to the method's descriptor (may be null).
    ACompilerError(ovak::VCodeDescriptor* inMethod, int inLine, const ovak::VString& inName,
                   const ovak::VString& inMessage, bool inIsError)
        : fMethod(inMethod), fLine(inLine), fName(inName), fMessage(inMessage), fIsError(inIsError)
    {
        if (fMethod != nullptr)
            fMethod->Retain(nullptr);
    }
    ~ACompilerError() override
    {
        if (fMethod != nullptr)
            fMethod->Release(nullptr);
    }
    ACompilerError(const ACompilerError&) = delete;
    ACompilerError& operator=(const ACompilerError&) = delete;

    ovak::VCodeDescriptor* GetMethod() const { return fMethod; }
    int GetLine() const { return fLine; }
    const ovak::VString& GetName() const { return fName; }
    const ovak::VString& GetMessage() const { return fMessage; }
    bool IsError() const { return fIsError; }

private:
    ovak::VCodeDescriptor* fMethod;
    int fLine;
    ovak::VString fName;
    ovak::VString fMessage;
    bool fIsError;
};

namespace ovak {
class V8ZDatabase;
}

class ACompiler : public ovak::VObject, public ovak::IRefCountable, public V8ZParseErrorSink {
public:
    ACompiler() = default;
    // A new compiler for the database (one count for the caller), or null
    // when no compiler library can be had (silently, as for a missing one).
    static ACompiler* Create(ovak::V8ZDatabase* inDatabase);
    ~ACompiler() override
    {
        for (ACompilerError* error : fErrors)
            error->Release(nullptr);
    }
    ACompiler(const ACompiler&) = delete;
    ACompiler& operator=(const ACompiler&) = delete;

    // Takes the caller's reference to the error; errors keep their order.
    virtual void AddError(ACompilerError* inError)
    {
        if (inError != nullptr)
            fErrors.push_back(inError);
    }
    const std::vector<ACompilerError*>& GetErrors() const { return fErrors; }
    // A syntax error of the parser's preprocessing.
    void AddParseError(ovak::VCodeDescriptor* inMethod, int inLine, const ovak::VString& inName,
                       const ovak::VString& inMessage) override
    {
        AddError(new ACompilerError(inMethod, inLine, inName, inMessage, true));
    }

    // The name of the method being compiled; false when there is none.
    bool GetCurrentMethodName(ovak::VString& outName) const override
    {
        outName = fCurrentName;
        return fHasCurrentName;
    }
    void SetCurrentMethodName(const ovak::VString& inName)
    {
        fCurrentName = inName;
        fHasCurrentName = true;
    }
    void ClearCurrentMethodName()
    {
        fCurrentName.Clear();
        fHasCurrentName = false;
    }

private:
    std::vector<ACompilerError*> fErrors;   // one reference each
    ovak::VString fCurrentName;
    bool fHasCurrentName = false;
};

// The callbacks the compiler library calls while it compiles: through them
// it reads the database's code and symbols, receives compiled code, the
// symbols file and errors, converts strings and lets other processes run.
// Enumerations answer by calling the compiler's declaration operations.
// Thread rule: called on the compiling process's task only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "compiler/sdk/Z8CInterface.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class ACompiler;
class ACompilerTask;
class V8ZParser;

namespace ovak {
class V8ZDatabase;
struct VPreprocessedCode;
}   // namespace ovak

class Z8Cto8Z : public I8ZCto8Z {
public:
    explicit Z8Cto8Z(ACompiler* inCompiler) : fCompiler(inCompiler) {}
    ~Z8Cto8Z() override;
    Z8Cto8Z(const Z8Cto8Z&) = delete;
    Z8Cto8Z& operator=(const Z8Cto8Z&) = delete;

    bool WithDotSyntax() override;
    Z8CHandle GetResource(uint32_t inKind, int32_t inID) override;
    int16_t SetResource(uint32_t inKind, int32_t inID, void* inData, int32_t inSize) override;
    void SetPassName(int32_t inPass, char* inName) override;
    void SetCurrentObject(int32_t inCurrent, int32_t inTotal, uint32_t inThird, int32_t inFourth,
                          const unsigned char* inName, int32_t inSixth, int32_t inSeventh) override;
    void NewError(int32_t inCodeID, int32_t inLine, const unsigned char* inName, char* inMessage, int32_t inLength,
                  bool inIsError, int32_t inSeventh, int32_t inEighth) override;
    bool Yield() override;
    bool GetDatabaseMethods() override;
    bool GetProjectMethods() override;
    void GetExternals() override;
    void GetExternalsVariables() override;
    bool GetConstants() override;
    void GetVariables() override;
    bool GetFields() override;
    bool GetForms() override;
    bool GetComponents() override;
    void DebugText(char* inText, char inKind, char* inMore, int32_t inLength) override;
    void SetVariablesDefinitions(Z8C_VariableDefinition* inDefinitions, int32_t inCount, unsigned char* inNames,
                                 int32_t inNamesLength, int32_t inMethodKind) override;
    void SetTableSymbol(const unsigned char* inText, unsigned long inLength) override;
    bool GetFormObjectsInfo(void* inContext, int32_t inFormID, int16_t inTable) override;
    void GetCommandName(int16_t inNumber, unsigned char* outName, unsigned long inSize) override;
    void BeginCodeGeneration(int32_t inPass) override;
    void EndCodeGeneration() override;
    bool ConvertToUnicode(const unsigned char*& ioSource, unsigned short*& ioDest, unsigned short* inDestEnd,
                          int32_t inCount) override;
    bool ConvertFromUnicode(const unsigned short*& ioSource, unsigned char*& ioDest, unsigned char* inDestEnd,
                            int32_t inCount) override;
    bool ConvertTokenStringToUnicode(const unsigned char*& ioSource, unsigned short*& ioDest, unsigned short* inDestEnd,
                                     int32_t inCount) override;
    void ConvertTokenStringToMacString(const unsigned char* inSource, unsigned char* outDest) override;
    void ConvertMacStringToTokenString(const unsigned char* inSource, unsigned char* outDest) override;
    void UpperCaseStripDiacritics(unsigned char* ioBuffer, unsigned long inLength) override;
    void GetStringResource(int32_t inList, int32_t inIndex, unsigned char* outText, unsigned long inSize) override;
    void Extract8ZVariables(std::vector<unsigned char*>& inSQLPieces, std::vector<unsigned char*>& inUnused,
                            Z8CHandle ioOutput, bool inAsExpression, std::vector<unsigned char*>& outInterprocessNames,
                            std::vector<unsigned char*>& outReportedNames, std::vector<int32_t>& outNumbers) override;
    void GetCommands() override;
    void DetokenizeFirstFunctionCallParameter(const void* inTokens, unsigned long inLength, int16_t inIndex,
                                              unsigned char* outText, unsigned long inSize) override;
    bool GetSucceed() override;
    void SetSucceed(bool inSucceed) override;

    // Whether a kind may name a compiled code file: four letters, digits,
    // blanks or '_' (nothing that a path could read as a folder).
    static bool IsSafeCodeKind(uint32_t inKind);

private:
    ovak::V8ZDatabase* _Database() const;
    // The compile task when the compile runs on it, else null.
    ACompilerTask* _CompileTask() const;
    // A method's packed code with object syntax preprocessed, its syntax
    // errors added to the compile; from the cache when the method is as it
    // was when last read. Null when the method has no code.
    std::shared_ptr<const ovak::VPreprocessedCode> _RetainPreprocessedCode(int32_t inID);
    ACompiler* fCompiler;   // not owned
    // The parser that preprocesses object syntax, kept from one method to
    // the next (each parse starts afresh; its token buffer stays grown).
    V8ZParser* fParser = nullptr;
};

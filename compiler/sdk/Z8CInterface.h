// The interface between the application and its compiler library: the
// compiler (IZ8CCompiler) and its option sets (IZ8CProject), which the
// library implements, and the callbacks (I8ZCto8Z), which the application
// implements and hands to the library's entry point "Z8C_Init". The slots
// of each class are in a fixed order: a library built against this header
// and the application must agree on it, so new operations go at the end.
// Standalone on purpose: a library includes only this header (and
// Z8CCodeBlock.h) and the C++ standard library.
//
// Strings: names are token strings, a length byte then at most 255 bytes of
// UTF-8 (plug-in names: the same layout in the legacy Mac encoding). Error
// messages are UTF-8 runs with a length. Handles are relocatable blocks of
// the library's own making (NewHandle); the application only passes them on.
//
// Thread rule: the library is called on the thread of the compiling
// process, and calls back on that thread only.
#pragma once

#include <cstdint>
#include <vector>

// A relocatable block: a pointer to the pointer of the bytes.
using Z8CHandle = char**;

class IZ8CProject;
class I8ZCto8Z;

// One typing declaration the compiler inferred, handed back for a typing
// method. Names are token strings in the names buffer given beside the
// declarations, at the offsets the declaration holds.
struct Z8C_VariableDefinition {
    // Entry kinds 1 and 2: offset of the variable's name; kind 3: the
    // parameter number (0 the result, -1 the variadic form, N parameter N).
    int32_t fNameOrParameter;
    int32_t fMethodName;   // kind 3: offset of the method's name
    int16_t fCommand;      // the language's typing command to write
    int16_t fLength;       // the length of commands 293 and 218
    uint8_t fEntryKind;    // 1 process, 2 interprocess, 3 method parameter
    // Kinds 1 and 2: array dimensions (0 a plain variable); kind 3 with
    // parameter -1: the count written between braces.
    uint8_t fCount;
};

// The compiler made by the entry point; destroyed by Destroy (never delete).
class IZ8CCompiler {
public:
    virtual void Destroy() = 0;
    // A block of inSize bytes copied from inData, or zeroed when it is null.
    virtual Z8CHandle NewHandle(int32_t inSize, const void* inData) = 0;
    // A new option set with the library's defaults (one reference).
    virtual IZ8CProject* NewProject() = 0;
    // Compiles synchronously, calling the callbacks; true on success.
    virtual bool Compile(IZ8CProject* inProject) = 0;

    // Declarations, called from inside the enumeration callbacks; each
    // answers true to go on.
    virtual bool AddCommand(int16_t inNumber, bool inFlag, const void* inGrammar, int32_t inSize) = 0;
    virtual bool AddProjectMethod(const unsigned char* inName, int32_t inID, int32_t inCodePass, int32_t inFlags) = 0;
    virtual bool AddDatabaseMethod(int16_t inKind, int32_t inID, int32_t inFlags) = 0;
    virtual bool AddComponent(int32_t inIndex, const unsigned char* inName, bool inUnicode, int32_t inVersion,
                              int32_t inFirstWord) = 0;
    virtual bool AddComponentMethod(int32_t inIndex, const unsigned char* inName, const int16_t* inTypes,
                                    const int16_t* inTypesEnd) = 0;
    virtual bool AddExternal(const unsigned char* inName, const unsigned char* inPrototype, int16_t inPluginID,
                             int16_t inCommand, int32_t inPluginNumber, const unsigned char* inPluginName,
                             bool inThreadSafe) = 0;
    virtual bool AddExternalVariable(const unsigned char* inName, bool inInterprocess) = 0;
    virtual bool AddConstant(const unsigned char* inName, int16_t inList, int16_t inIndex, int32_t inType,
                             const void* inValue, int32_t inLength) = 0;
    virtual bool AddVariable(const unsigned char* inNameAndType, int32_t inZero) = 0;
    virtual bool AddTable(int16_t inTable, const unsigned char* inName, int32_t inTriggerID, int32_t inFlags) = 0;
    virtual bool AddField(int16_t inTable, int16_t inField, int16_t inSubField, const unsigned char* inName,
                          int32_t inType, int16_t inLength) = 0;
    virtual bool AddForm(int16_t inTable, int32_t inFormID, const unsigned char* inName, int32_t inMethodID) = 0;
    // One object of the form being asked about (GetFormObjectsInfo), with
    // the compiler's pointer for that form: its kind (0 a field or no plain
    // variable, 1 a process variable, 2 an interprocess variable), the
    // variable's (or object's) name, two numbers (table and field of a field
    // object, else 0), its typing data type, its object method identifier
    // (0 when none or already declared), its object name and a second
    // typing code.
    virtual bool AddFormObject(void* inContext, int32_t inKind, const unsigned char* inName, int16_t inA, int16_t inB,
                               int32_t inDataType, int32_t inMethodID, const unsigned char* inObjectName,
                               uint32_t inExtra) = 0;

    // The blocks of embedded SQL analysis (Extract8ZVariables): packed
    // tokens appended to a block of the library's making, a keyword token
    // (its kind alone: kind and a zero sub-kind), and a formula block
    // registered with the output block (its index, used by the summary).
    virtual bool AppendTokenBytes(Z8CHandle ioBlock, const void* inBytes, int32_t inSize) = 0;
    virtual bool AppendToken(Z8CHandle ioBlock, int32_t inKind) = 0;
    virtual int32_t AddFormula(Z8CHandle inFormula, Z8CHandle ioOutput) = 0;

protected:
    ~IZ8CCompiler() = default;
};

// A compile's numbered integer options (see the option table of ACompiler).
class IZ8CProject {
public:
    virtual void Retain() = 0;
    virtual void Release() = 0;
    // Reads a legacy compiler settings block into the options.
    virtual bool LoadLegacySettings(const void* inData, int32_t inSize) = 0;
    virtual int32_t GetOption(int32_t inNumber) = 0;
    virtual void SetOption(int32_t inNumber, int32_t inValue) = 0;

protected:
    ~IZ8CProject() = default;
};

// The application's side, in slot order.
class I8ZCto8Z {
public:
    virtual bool WithDotSyntax() = 0;                                                               // 1
    virtual Z8CHandle GetResource(uint32_t inKind, int32_t inID) = 0;                               // 2
    virtual int16_t SetResource(uint32_t inKind, int32_t inID, void* inData, int32_t inSize) = 0;   // 3
    virtual void SetPassName(int32_t inPass, char* inName) = 0;                                     // 4
    virtual void SetCurrentObject(int32_t inCurrent, int32_t inTotal, uint32_t inThird, int32_t inFourth,
                                  const unsigned char* inName, int32_t inSixth, int32_t inSeventh) = 0;   // 5
    virtual void NewError(int32_t inCodeID, int32_t inLine, const unsigned char* inName, char* inMessage,
                          int32_t inLength, bool inIsError, int32_t inSeventh, int32_t inEighth) = 0;   // 6
    virtual bool Yield() = 0;                                                                           // 7
    virtual bool GetDatabaseMethods() = 0;                                                              // 8
    virtual bool GetProjectMethods() = 0;                                                               // 9
    virtual void GetExternals() = 0;                                                                    // 10
    virtual void GetExternalsVariables() = 0;                                                           // 11
    virtual bool GetConstants() = 0;                                                                    // 12
    virtual void GetVariables() = 0;                                                                    // 13
    virtual bool GetFields() = 0;                                                                       // 14
    virtual bool GetForms() = 0;                                                                        // 15
    virtual bool GetComponents() = 0;                                                                   // 16
    virtual void DebugText(char* inText, char inKind, char* inMore, int32_t inLength) = 0;              // 17
    // The declarations of typing method kind inMethodKind (0 process
    // variables, 1 interprocess variables, 2 arrays, 3 interprocess arrays,
    // 4 method parameters); inNamesLength bytes of names.
    virtual void SetVariablesDefinitions(Z8C_VariableDefinition* inDefinitions, int32_t inCount, unsigned char* inNames,
                                         int32_t inNamesLength,
                                         int32_t inMethodKind) = 0;                                           // 18
    virtual void SetTableSymbol(const unsigned char* inText, unsigned long inLength) = 0;                     // 19
    virtual bool GetFormObjectsInfo(void* inContext, int32_t inFormID, int16_t inTable) = 0;                  // 20
    virtual void GetCommandName(int16_t inNumber, unsigned char* outName, unsigned long inSize) = 0;          // 21
    virtual void BeginCodeGeneration(int32_t inPass) = 0;                                                     // 22
    virtual void EndCodeGeneration() = 0;                                                                     // 23
    virtual bool ConvertToUnicode(const unsigned char*& ioSource, unsigned short*& ioDest, unsigned short* inDestEnd,
                                  int32_t inCount) = 0;   // 24
    virtual bool ConvertFromUnicode(const unsigned short*& ioSource, unsigned char*& ioDest, unsigned char* inDestEnd,
                                    int32_t inCount) = 0;   // 25
    virtual bool ConvertTokenStringToUnicode(const unsigned char*& ioSource, unsigned short*& ioDest,
                                             unsigned short* inDestEnd, int32_t inCount) = 0;                // 26
    virtual void ConvertTokenStringToMacString(const unsigned char* inSource, unsigned char* outDest) = 0;   // 27
    virtual void ConvertMacStringToTokenString(const unsigned char* inSource, unsigned char* outDest) = 0;   // 28
    virtual void UpperCaseStripDiacritics(unsigned char* ioBuffer, unsigned long inLength) = 0;              // 29
    virtual void GetStringResource(int32_t inList, int32_t inIndex, unsigned char* outText,
                                   unsigned long inSize) = 0;                                                 // 30
    // The SQL text of a block (the concatenation of the token strings of
    // inSQLPieces; the second list is not read), a search condition when
    // inAsExpression: the parameter expressions become formulas registered
    // with ioOutput and the summary is appended to it. The interprocess
    // variables and the names the statements report are added as 256-byte
    // token strings allocated with new[] (the library deletes them with
    // delete[]); outNumbers receives the tables the statements name.
    virtual void Extract8ZVariables(std::vector<unsigned char*>& inSQLPieces, std::vector<unsigned char*>& inUnused,
                                    Z8CHandle ioOutput, bool inAsExpression,
                                    std::vector<unsigned char*>& outInterprocessNames,
                                    std::vector<unsigned char*>& outReportedNames,
                                    std::vector<int32_t>& outNumbers) = 0;                                    // 31
    virtual void GetCommands() = 0;                                                                           // 32
    virtual void DetokenizeFirstFunctionCallParameter(const void* inTokens, unsigned long inLength, int16_t inIndex,
                                                      unsigned char* outText, unsigned long inSize) = 0;   // 33
    virtual bool GetSucceed() = 0;                                                                         // 34
    virtual void SetSucceed(bool inSucceed) = 0;                                                           // 35

    virtual ~I8ZCto8Z() = default;
};

// The library's entry point, found by name.
extern "C" {
typedef IZ8CCompiler* (*Z8C_InitProc)(I8ZCto8Z* inCallbacks, void* inBundleRef);
}
#define Z8C_INIT_NAME "Z8C_Init"

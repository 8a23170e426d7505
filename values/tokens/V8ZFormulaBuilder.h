// The one way tokens are assembled into a formula: each Put appends the
// packed form of a token to a growable buffer, and Create makes a formula
// handle of what was put. Every token made here has sub-kind 0 and zero
// reserved and format bytes.
// Thread rule: a builder belongs to the task that uses it.
#pragma once

#include "values/tokens/TokenFormat.h"
#include "platform/core/VObject.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/ChampVar.h"

struct vardef;

class V8ZFormulaBuilder : public ovak::VObject {
public:
    V8ZFormulaBuilder() = default;
    ~V8ZFormulaBuilder() override = default;

    // Empties the builder; the buffer keeps its room.
    void Clear() { (void)fBuffer.SetSize(0); }

    // Appends the packed form of a token (nothing for kinds never stored and
    // constants with no stored form). False when the buffer cannot grow or
    // the formula would pass the 32767 bytes its header can count.
    [[nodiscard]] bool Put(const champoper& inToken);
    bool PutFormula(calcrec** inFormula);
    [[nodiscard]] bool PutKeyword(unsigned char inKind);
    bool PutOperation(unsigned char inOpCode);
    bool PutCommand(int inNumber);
    bool PutParameter(int inNumber);
    bool PutField(short inTable, short inField);
    bool PutMember(const ovak::VString& inName);
    bool PutConstant(double inValue);
    bool PutConstant(const ovak::VString& inText);
    [[nodiscard]] bool PutConstant(const champvar_template<256>& inValue);
    bool PutComment(const ovak::VString& inText);
    [[nodiscard]] bool PutVariable(const vardef& inVariable);

    // A new formula holding the tokens put so far (version 13); null when
    // memory runs out. The builder keeps its content.
    calcrec** Create() const;

    ovak::VSize GetSize() const { return fBuffer.GetDataSize(); }

private:
    bool _Append(const void* inBytes, int32_t inLength);

    ovak::VMemoryBuffer<> fBuffer;
};

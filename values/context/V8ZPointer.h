// The language pointer object (V8ZPointer) and the 42-byte legacy pointer
// record it converts to and from. Only what the value cells need so far:
// counting, the legacy record, the variable flag, the comparison of two
// pointers, the text form and the JSON object face through which a pointer
// travels inside JSON values; resolving a pointer in a language context
// belongs to the interpreter. Field pointers learn the names of their table
// and fields through V8ZPointerStructure, which the database installs.
// Thread rule: a pointer is never changed once made; the structure calls
// are installed with atomic stores and asked from any task.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include <string>

#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"

#pragma pack(push, 1)
// Variable pointer (fIsVariable 1): fKind is the scope, fName a Pascal
// name of at most 31 bytes, fIndex the element index. Field pointer
// (fIsVariable 0): int16 field number at offset 2, int16 table number at
// offset 4, int16 at offset 6, inside fName.
struct pointeurrec {
    uint8_t fIsVariable;
    uint8_t fKind;
    uint8_t fName[32];
    int32_t fIndex;
    int32_t fExtra;
};
#pragma pack(pop)
static_assert(sizeof(pointeurrec) == 42, "the legacy pointer record is 42 bytes");

class VDBLanguageContext;

namespace ovak {
class VString;
}

// What field pointers ask of the open structure: the text after the arrow
// of a pointer to a field or table of a table number other than 0
// ("[table]field" with "'subfield" for each step of a subtable path, "[]"
// when the table does not exist), and whether a table number names a table.
// The database installs these when a host database is set; until then no
// table exists.
struct V8ZPointerStructure {
    void (*fAppendFieldText)(const pointeurrec& inRecord, ovak::VString& ioText) = nullptr;
    bool (*fTableExists)(int16_t inTable) = nullptr;
};
void SetPointerStructure(const V8ZPointerStructure& inStructure);

// What variable pointers ask of the language: the stamp a context gives a
// new pointer to a variable (a local one: the current stack frame), and the
// variable reference a text holds, read with the language's tokenizer:
// scope (0 local, 1 process, 2 interprocess), name and indexes (-1 when
// absent). The reader answers 0 (an empty text: an empty name), 77 for a
// text that is not a variable, -108 when the text cannot be tokenized. The
// language runtime installs these; until then no text reads as a variable.
struct V8ZPointerLanguage {
    uint32_t (*fVariableStamp)(VDBLanguageContext* inContext, uint8_t inKind) = nullptr;
    int16_t (*fReadVariableText)(VDBLanguageContext* inContext, const ovak::VString& inText, uint8_t& outKind,
                                 ovak::VString& outName, int32_t& outIndex1, int32_t& outIndex2) = nullptr;
};
void SetPointerLanguage(const V8ZPointerLanguage& inLanguage);

class V8ZPointer : public ovak::IJSONObject, public ovak::IJSONBinaryObject {
public:
    // A new pointer (one count for the caller) from a legacy record; null for
    // the nil record or when memory is short.
    // A new pointer (one count for the caller) to a field, or to a table
    // with field 0; null when memory is short.
    static V8ZPointer* CreateFieldPointer(int16_t inTable, int16_t inField)
    {
        pointeurrec record;
        std::memset(&record, 0, sizeof record);
        std::memcpy(record.fName, &inField, sizeof(int16_t));   // offset 2 of the record
        std::memcpy(record.fName + 2, &inTable, sizeof(int16_t));   // offset 4
        return CreateFromLegacy(record);
    }
    static V8ZPointer* CreateFromLegacy(const pointeurrec& inRecord)
    {
        if (IsNil(inRecord))
            return nullptr;
        return new (std::nothrow) V8ZPointer(inRecord);
    }
    // The same with the second index of an element of a two-dimensional
    // array (-1 for none; only an element, fIndex not -1, keeps one).
    static V8ZPointer* CreateFromLegacy(const pointeurrec& inRecord, int32_t inIndex2)
    {
        V8ZPointer* pointer = CreateFromLegacy(inRecord);
        if (pointer != nullptr && inRecord.fIndex != -1)
            pointer->fIndex2 = inIndex2;
        return pointer;
    }
    // A new pointer to a variable (scope 0 local, 1 process, 2
    // interprocess) or to one of its elements (index -1: none), stamped as
    // given; null for an empty name, a name beyond the 31 bytes a variable
    // name holds, or a scope above 2.
    static V8ZPointer* CreateVariablePointerWithStackFrame(uint8_t inKind, const ovak::VString& inName,
                                                           int32_t inIndex1, int32_t inIndex2, uint32_t inStamp);
    // The same stamped by the context (without one: stamp 0).
    static V8ZPointer* CreateVariablePointer(uint8_t inKind, const ovak::VString& inName, int32_t inIndex1,
                                             int32_t inIndex2, VDBLanguageContext* inContext);
    // The pointer to the variable a text names ("$a", "<>v{2}", "t{1}{2}"),
    // read as a formula of the language; null with outError 0 for an empty
    // text, 77 for a text that is no variable, -108 when it cannot be read.
    static V8ZPointer* CreateFromString(VDBLanguageContext* inContext, const ovak::VString& inText,
                                        int16_t& outError);

    // A new pointer (one count for the caller) to element inIndex: of the
    // whole variable this one designates, or of the array element it
    // designates (an element of a two-dimensional array); null for a field
    // pointer, a pointer with both indexes, or when memory is short.
    V8ZPointer* CreateElementPointer(int32_t inIndex) const
    {
        if (!IsVariablePointer() || fIndex2 != -1)
            return nullptr;
        V8ZPointer* element = new (std::nothrow) V8ZPointer(fRecord);
        if (element == nullptr)
            return nullptr;
        if (fRecord.fIndex == -1)
            element->fRecord.fIndex = inIndex;
        else
            element->fIndex2 = inIndex;
        return element;
    }
    // The pointer to the whole variable (one count for the caller): a new
    // one, without indexes, for a pointer to an element; this one itself,
    // retained, otherwise. Null only when memory is short.
    V8ZPointer* RetainBasePointer()
    {
        if (!IsVariablePointer() || fRecord.fIndex == -1) {
            Retain();
            return this;
        }
        V8ZPointer* base = new (std::nothrow) V8ZPointer(fRecord);
        if (base != nullptr)
            base->fRecord.fIndex = -1;
        return base;
    }

    void GetLegacyPointer(pointeurrec& outRecord) const { outRecord = fRecord; }
    // The second element index of a pointer to an element of a
    // two-dimensional array, -1 otherwise (the legacy record has no room).
    int32_t GetSecondIndex() const { return fIndex2; }
    bool IsVariablePointer() const { return fRecord.fIsVariable != 0; }
    // The table and field a field pointer designates; false for a variable
    // pointer or a pointer to a table (field 0).
    bool ResolveFieldPointer(int16_t& outTable, int16_t& outField) const
    {
        if (IsVariablePointer())
            return false;
        std::memcpy(&outField, fRecord.fName, sizeof(int16_t));
        std::memcpy(&outTable, fRecord.fName + 2, sizeof(int16_t));
        return outField > 0;
    }

    // True when both designate the same target (two nil pointers included).
    static bool Equal(VDBLanguageContext*, const V8ZPointer* inA, const V8ZPointer* inB)
    {
        if (inA == nullptr || inB == nullptr)
            return inA == inB;
        return SameTarget(inA->fRecord, inB->fRecord) && inA->fIndex2 == inB->fIndex2;
    }

    // A JSON object built around a new pointer made from the record (the
    // caller owns one reference); null for a nil record or short memory.
    static ovak::VJSONObject* CreateJSONObject(const pointeurrec& inRecord)
    {
        V8ZPointer* p = CreateFromLegacy(inRecord);
        if (p == nullptr)
            return nullptr;
        ovak::VJSONObject* o = new (std::nothrow) ovak::VJSONObject(p);
        p->Release();
        return o;
    }
    // A JSON object built around this pointer (one reference for the caller).
    ovak::VJSONObject* NewJSONObject() { return new (std::nothrow) ovak::VJSONObject(this); }
    // The pointer that implements the JSON object, or null.
    static V8ZPointer* CastJSONObject(const ovak::VJSONObject* inObject)
    {
        return inObject != nullptr ? dynamic_cast<V8ZPointer*>(inObject->GetImpl()) : nullptr;
    }
    bool IJSON_IsSharable() const override { return false; }

    // The binary form, signature '8ptr': a variable pointer is written as
    // null in its place (it means nothing elsewhere); a field pointer as a
    // 64-bit count 6, then the 16-bit 0, table number and field number
    // (native order). CreateIJSONObject reads it back (the interpreter
    // registers it as the reader of the signature).
    static constexpr uint32_t sSignature = (uint32_t('8') << 24) | (uint32_t('p') << 16) | (uint32_t('t') << 8) | 'r';
    uint32_t IJSON_GetBinarySignature() const override { return sSignature; }
    bool IJSON_GetValueToWriteToBuffer(ovak::VJSONValue& outValue) const override
    {
        if (!IsVariablePointer())
            return false;
        outValue.SetNull();
        return true;
    }
    int IJSON_WriteToBuffer(std::string& ioBuffer, ovak::VError& outError) const override
    {
        if (IsVariablePointer())
            return ovak::kJSONImpl_Error;
        const uint64_t count = 6;
        int16_t words[3] = {0, 0, 0};
        std::memcpy(&words[1], fRecord.fName + 2, 2);   // table
        std::memcpy(&words[2], fRecord.fName, 2);       // field
        ioBuffer.append(reinterpret_cast<const char*>(&count), sizeof count);
        ioBuffer.append(reinterpret_cast<const char*>(words), sizeof words);
        return ovak::kJSONImpl_Handled;
    }
    // A field pointer from its binary form (one count for the caller); fewer
    // than 6 bytes or a first word other than 0: VE_STREAM_EOF and null; a
    // table number that names no table: null without error.
    static ovak::VJSONObject* CreateIJSONObject(uint32_t inSignature, const void* inData, ovak::VSize inSize,
                                                ovak::VError& outError);

    // The text form: a variable as its name, "$" first for a local and "<>"
    // for an interprocess variable, then "{index}" for an element ("n/a"
    // when the name cannot be had); a field as "[table]field" with
    // "'subfield" for each step of a subtable path, a table as "[table]"
    // and table 0 as "[]"; "->" first when asked.
    void ToString(VDBLanguageContext* inContext, ovak::VString& outText, bool inWithArrow) const;
    // "Nil" for a null pointer, otherwise the form with the arrow.
    static void ToString(const V8ZPointer* inPointer, VDBLanguageContext* inContext, ovak::VString& outText);

    static bool IsNil(const pointeurrec& inRecord)
    {
        if (inRecord.fIsVariable != 0)
            return inRecord.fName[0] == 0;
        int16_t field, table;
        std::memcpy(&field, inRecord.fName, 2);
        std::memcpy(&table, inRecord.fName + 2, 2);
        return field == 0 && table == 0;
    }

private:
    static bool SameTarget(const pointeurrec& inA, const pointeurrec& inB)
    {
        if (inA.fIsVariable != inB.fIsVariable)
            return false;
        if (inA.fIsVariable == 0)
            return std::memcmp(inA.fName, inB.fName, 6) == 0;
        size_t n = inA.fName[0] > 31 ? 31 : inA.fName[0];
        return inA.fKind == inB.fKind && inA.fName[0] == inB.fName[0] &&
               std::memcmp(inA.fName + 1, inB.fName + 1, n) == 0 && inA.fIndex == inB.fIndex &&
               inA.fExtra == inB.fExtra;
    }

    explicit V8ZPointer(const pointeurrec& inRecord) : fRecord(inRecord) {}
    pointeurrec fRecord;
    int32_t fIndex2 = -1;
};

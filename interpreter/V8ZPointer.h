// The language pointer object (V8ZPointer) and the 42-byte legacy pointer
// record it converts to and from. Only what the value cells need so far:
// counting, the legacy record and the variable flag; resolving a pointer in
// a language context belongs to the interpreter.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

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

class V8ZPointer : public ovak::IRefCountable {
public:
    // A new pointer (one count for the caller) from a legacy record; null for
    // the nil record or when memory is short.
    static V8ZPointer* CreateFromLegacy(const pointeurrec& inRecord)
    {
        if (IsNil(inRecord))
            return nullptr;
        return new (std::nothrow) V8ZPointer(inRecord);
    }
    void GetLegacyPointer(pointeurrec& outRecord) const { outRecord = fRecord; }
    bool IsVariablePointer() const { return fRecord.fIsVariable != 0; }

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
    explicit V8ZPointer(const pointeurrec& inRecord) : fRecord(inRecord) {}
    pointeurrec fRecord;
};

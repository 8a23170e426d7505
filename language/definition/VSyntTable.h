// The compiled parameter table of a command prototype (SYNT bytes): the
// kinds of its entries and one read-only view over the bytes, shared by the
// compiler that writes them, the interpreter that binds a call's arguments
// with them and the completion list that reads them.
//
// Layout (machine byte order): an int16 entry count, an int16 0, then 12
// bytes per entry: kind, 0, int16 alternative, optional, repetition role,
// separator check, 0, int16 next, int16 repetition link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ovak {

// What the argument of an entry must be.
enum ESyntKind : uint8_t {
    kSynt_Nothing = 0,   // "X": an empty alternative, takes no argument
    // Values, evaluated before the call.
    kSynt_Number = 1,        // "L", "l"
    kSynt_Real = 2,          // "R"
    kSynt_Alpha = 3,         // "a"
    kSynt_Text = 4,          // "A"
    kSynt_Date = 5,          // "D", "S", "u" and any unknown descriptor
    kSynt_Boolean = 6,       // "B"
    kSynt_Time = 7,          // "T"
    kSynt_Object = 8,        // "o"
    kSynt_Pointer = 9,       // "U"
    kSynt_Expression = 10,   // "e": any value, undefined included
    kSynt_Defined = 11,      // "E": any defined value
    kSynt_Collection = 12,   // "j"
    kSynt_Picture = 13,      // "p"
    kSynt_Blob = 14,         // "b"
    // References, passed unevaluated.
    kSynt_Variable = 15,               // "V"
    kSynt_Field = 16,                  // "C"
    kSynt_VariableOrField = 17,        // "Y"
    kSynt_TableOrField = 18,           // "F": a table, or a field with its table
    kSynt_Table = 19,                  // "f"
    kSynt_Parameter = 20,              // "$": a method parameter
    kSynt_FieldOnly = 21,              // "W"
    kSynt_VariableFieldOrParam = 22,   // "y"
    kSynt_VariableOrAnyParam = 23,     // "v": a variable or a parameter of any number
    // Operators written as arguments.
    kSynt_Star = 24,             // "*"
    kSynt_Greater = 25,          // ">"
    kSynt_Less = 26,             // "<"
    kSynt_GreaterOrEqual = 27,   // ">="
    kSynt_LessOrEqual = 28,      // "<="
    kSynt_NotEqual = 29,         // "#"
    kSynt_And = 30,              // "&"
    kSynt_Or = 31,               // "!"
    kSynt_Equal = 32,            // "="
    kSynt_PlusMinus = 33,        // "+-", "+"
    kSynt_SortOrder = 34,        // "><": either "<" or ">"
    kSynt_Formula = 35,          // "Z": a formula passed unevaluated
    kSynt_Modulo = 36,           // "%"
};

constexpr bool IsSyntValueKind(uint8_t inKind) { return inKind >= kSynt_Number && inKind <= kSynt_Blob; }
constexpr bool IsSyntReferenceKind(uint8_t inKind)
{
    return inKind >= kSynt_Variable && inKind <= kSynt_VariableOrAnyParam;
}
constexpr bool IsSyntOperatorKind(uint8_t inKind)
{
    return inKind >= kSynt_Star && inKind <= kSynt_Modulo && inKind != kSynt_Formula;
}

// The place of an entry in a repetition ("{ ... }").
enum ESyntRole : uint8_t {
    kSyntRole_None = 0,
    kSyntRole_First = 1,   // the repetition link is where matching goes on after it
    kSyntRole_Last = 2,    // the repetition link goes back to its first entry
    kSyntRole_Only = 3,    // a repetition of one entry: the link goes back to it
};

// One entry, read or to be written.
struct VSyntEntry {
    uint8_t fKind = kSynt_Nothing;
    int16_t fAlternative = -1;   // the entry tried in its place; -1 none
    uint8_t fOptional = 0;       // 1 when the descriptor carries the apostrophe
    uint8_t fRole = kSyntRole_None;
    uint8_t fSeparator = 1;   // 0 when the descriptor carries the double quote
    int16_t fNext = -1;       // -1: the end of the list
    int16_t fRepetitionLink = int16_t(0xAAAA);
};

class VSyntTable {
public:
    static constexpr size_t kHeaderSize = 4;
    static constexpr size_t kEntrySize = 12;

    // A view over SYNT bytes (null is the empty table); the bytes must hold
    // the header and every entry their count announces.
    explicit VSyntTable(const void* inBytes) : fBytes(static_cast<const uint8_t*>(inBytes)) {}

    // The bytes viewed (null for the empty table).
    const void* GetBytes() const { return fBytes; }

    // The entry count (0 for a null or negative count).
    int GetCount() const
    {
        if (fBytes == nullptr)
            return 0;
        const int16_t count = _Get16(fBytes);
        return count > 0 ? count : 0;
    }

    // Entry inNumber, counted from 1. False past either end.
    bool GetEntry(int inNumber, VSyntEntry& outEntry) const
    {
        if (inNumber < 1 || inNumber > GetCount())
            return false;
        const uint8_t* p = fBytes + kHeaderSize + kEntrySize * size_t(inNumber - 1);
        outEntry.fKind = p[0];
        outEntry.fAlternative = _Get16(p + 2);
        outEntry.fOptional = p[4];
        outEntry.fRole = p[5];
        outEntry.fSeparator = p[6];
        outEntry.fNext = _Get16(p + 8);
        outEntry.fRepetitionLink = _Get16(p + 10);
        return true;
    }

    // The kind of entry inNumber; kSynt_Nothing past either end.
    uint8_t GetKind(int inNumber) const
    {
        VSyntEntry entry;
        return GetEntry(inNumber, entry) ? entry.fKind : uint8_t(kSynt_Nothing);
    }

    // True when a repetition's last entry goes back to inNumber: a repeated
    // group starts there (and may take no argument at all).
    bool StartsRepetition(int inNumber) const
    {
        VSyntEntry entry;
        for (int i = 1; i <= GetCount(); ++i)
            if (GetEntry(i, entry) && (entry.fRole == kSyntRole_Last || entry.fRole == kSyntRole_Only) &&
                entry.fRepetitionLink == inNumber)
                return true;
        return false;
    }

    // The size of a table of inCount entries.
    static constexpr size_t SizeFor(size_t inCount) { return kHeaderSize + kEntrySize * inCount; }
    // Writes the header of inCount entries at outBytes (SizeFor(inCount) bytes, zeroed).
    static void PutCount(uint8_t* outBytes, int16_t inCount) { std::memcpy(outBytes, &inCount, 2); }
    // Writes entry inNumber (from 1).
    static void PutEntry(uint8_t* outBytes, int inNumber, const VSyntEntry& inEntry)
    {
        uint8_t* p = outBytes + kHeaderSize + kEntrySize * size_t(inNumber - 1);
        p[0] = inEntry.fKind;
        std::memcpy(p + 2, &inEntry.fAlternative, 2);
        p[4] = inEntry.fOptional;
        p[5] = inEntry.fRole;
        p[6] = inEntry.fSeparator;
        std::memcpy(p + 8, &inEntry.fNext, 2);
        std::memcpy(p + 10, &inEntry.fRepetitionLink, 2);
    }

private:
    static int16_t _Get16(const uint8_t* p)
    {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }

    const uint8_t* fBytes;
};

}   // namespace ovak

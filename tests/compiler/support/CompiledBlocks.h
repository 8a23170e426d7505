// A small, well-formed set of compiled-code blocks built field by field,
// for the loader's tests to break one field at a time: a header, the
// required link tables, a method number table and one "MX64" block per
// method (code, relocations, information words and trailer).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/runtime/detail/VCompiledCodeImage.h"
#include "compiler/sdk/Z8CCodeBlock.h"

namespace compiler_test {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& ioBytes, size_t inAt, uint32_t inValue)
{
    if (ioBytes.size() < inAt + 4)
        ioBytes.resize(inAt + 4);
    std::memcpy(ioBytes.data() + inAt, &inValue, 4);
}
inline void Append16(Bytes& ioBytes, uint16_t inValue)
{
    ioBytes.push_back(uint8_t(inValue & 0xFF));
    ioBytes.push_back(uint8_t(inValue >> 8));
}
inline void Append32(Bytes& ioBytes, uint32_t inValue) { Put32(ioBytes, ioBytes.size(), inValue); }
inline void AppendBig32(Bytes& ioBytes, uint32_t inValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        ioBytes.push_back(uint8_t(inValue >> shift));
}
inline void AppendPString(Bytes& ioBytes, const std::string& inText)
{
    ioBytes.push_back(uint8_t(inText.size()));
    ioBytes.insert(ioBytes.end(), inText.begin(), inText.end());
}

// A method's block: the code, the information words, the link to them, the
// relocations and the trailer.
inline Bytes MethodBlock(const Bytes& inCode, const std::vector<uint16_t>& inInfo,
                         const std::vector<uint32_t>& inRelocations = {},
                         uint16_t inMark = z8c_block::kTrailer_Unrelocated)
{
    Bytes block = inCode;
    for (uint16_t word : inInfo)
        Append16(block, word);
    // The link counts back from just after itself to the first word.
    Append16(block, uint16_t(-int16_t(inInfo.size() * 2 + 2)));
    for (uint32_t r : inRelocations)
        Append32(block, r);
    Append32(block, (uint32_t(inRelocations.size()) << 16) | inMark);
    return block;
}

// A link table (-5 or -6) of entries (slot, value, name, signature words).
struct LinkEntry {
    uint32_t fSlot;
    uint32_t fValue;
    std::string fName;
    std::vector<uint16_t> fSignature;   // count, result, further, params
};
inline Bytes LinkTable(const std::vector<LinkEntry>& inEntries)
{
    Bytes names, words, entries;
    for (const LinkEntry& e : inEntries) {
        Append32(entries, e.fSlot);
        Append32(entries, e.fValue);
        Append32(entries, uint32_t(names.size()));
        // The signature index i: its words start at i + 1.
        Append32(entries, uint32_t(words.size() / 2));
        Append16(words, 0);
        for (uint16_t w : e.fSignature)
            Append16(words, w);
        AppendPString(names, e.fName);
    }
    Bytes block;
    Append32(block, uint32_t(inEntries.size()));
    Append32(block, uint32_t(words.size() / 2));
    Append32(block, uint32_t(names.size()));
    block.insert(block.end(), entries.begin(), entries.end());
    block.insert(block.end(), words.begin(), words.end());
    block.insert(block.end(), names.begin(), names.end());
    return block;
}

inline Bytes ComponentTable(const std::vector<std::pair<uint32_t, std::string>>& inComponents)
{
    Bytes names, entries;
    for (const auto& c : inComponents) {
        Append32(entries, c.first);
        Append32(entries, uint32_t(names.size()));
        AppendPString(names, c.second);
    }
    Bytes block;
    Append32(block, uint32_t(inComponents.size()));
    Append32(block, uint32_t(names.size()));
    block.insert(block.end(), entries.begin(), entries.end());
    block.insert(block.end(), names.begin(), names.end());
    return block;
}

// Variable information, version 39 and later: entries, then names.
struct Variable {
    std::string fName;
    int32_t fStorage;
    uint8_t fKind;
};
inline Bytes VariableTable(const std::vector<Variable>& inVariables)
{
    Bytes entries, names;
    for (const Variable& v : inVariables) {
        Append32(entries, uint32_t(names.size()));
        AppendBig32(entries, uint32_t(v.fStorage));
        entries.push_back(v.fKind);
        entries.push_back(0);
        entries.push_back(0);
        entries.push_back(0);
        AppendPString(names, v.fName);
    }
    entries.insert(entries.end(), names.begin(), names.end());
    return entries;
}

// The blocks of a database with two methods (identifiers 101 and 102), one
// process variable and one interprocess variable, exporting the first.
struct CompiledBlocks {
    uint32_t fRoutineSlots = 72;
    uint32_t fVersion = 41;
    uint32_t fFlags = z8c_block::kFlag_UnicodeText | z8c_block::kFlag_Required;
    uint32_t fProcessOffset = 520;
    uint32_t fRuntimeOffset = 520;
    std::vector<int32_t> fMethods{101, 102};

    Bytes Header() const
    {
        Bytes h(z8c_block::kHeaderSize, 0);
        Put32(h, z8c_block::kHeaderRoutineSlotsOffset, fRoutineSlots);
        Put32(h, z8c_block::kHeaderMethodCountOffset, uint32_t(fMethods.size()));
        Put32(h, z8c_block::kHeaderProcessVariableCountOffset, 1);
        Put32(h, z8c_block::kHeaderProcessOffsetOffset, fProcessOffset);
        Put32(h, z8c_block::kHeaderInterprocessVariableCountOffset, 1);
        Put32(h, z8c_block::kHeaderRuntimeOffsetOffset, fRuntimeOffset);
        Put32(h, z8c_block::kHeaderVersionOffset, fVersion);
        Put32(h, z8c_block::kHeaderFlagsOffset, fFlags);
        return h;
    }

    void Fill(ovak::VCompiledBlockSource_memory& ioSource) const
    {
        using namespace z8c_block;
        ioSource.SetBlock(kTablesKind, kTable_Header, Header());
        Bytes numbers;
        for (int32_t id : fMethods)
            Append32(numbers, uint32_t(id));
        ioSource.SetBlock(kTablesKind, kTable_MethodNumbers, numbers);
        ioSource.SetBlock(kTablesKind, kTable_ProcessVariables, VariableTable({{"VCOUNT", -260, 9}}));
        ioSource.SetBlock(kTablesKind, kTable_InterprocessVariables, VariableTable({{"<>TOTAL", -520, 1}}));
        ioSource.SetBlock(kTablesKind, kTable_Imports, LinkTable({}));
        ioSource.SetBlock(kTablesKind, kTable_Exports,
                          LinkTable({{0, fRoutineSlots, "ALPHA", {1, 0x0900, 0x0500, 0x0900}}}));
        ioSource.SetBlock(kTablesKind, kTable_Components, ComponentTable({}));
        // mov eax, 42; ret — and a method with one relocated 64-bit constant.
        ioSource.SetBlock(kMethodKind, fMethods[0],
                          MethodBlock({0xB8, 0x2A, 0, 0, 0, 0xC3}, {1, 0x0900, 0x0500, 0x0900}));
        ioSource.SetBlock(kMethodKind, fMethods[1],
                          MethodBlock({0x48, 0xB8, 10, 0, 0, 0, 0, 0, 0, 0, 0xC3}, {0, 0x0500, 0x0500}, {1}));
    }
};

}   // namespace compiler_test

// The compiled code of a database as its blocks hold it, checked: the
// executable header ("IX64" 0), the tables ("IX64" -1 to -11) and the code
// block of every compiled method ("MX64" <identifier>). Loading reads every
// block through a block source and checks each size, count, offset and
// version against the block it lies in before anything is kept; the first
// fault refuses the whole code and names the block it was found in. Nothing
// here maps or runs code (VCodeSegment does, from a checked method block).
// Thread rule: loading runs on the opening thread; a loaded image is read
// only, by any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ovak {

// Where the blocks of compiled code are read from: the files of a project's
// compiled-code folder, a binary database's resources, or memory.
class ICompiledBlockSource {
public:
    virtual ~ICompiledBlockSource() = default;
    // The whole block, or false when there is none. A source refuses (false,
    // with outTooBig set) a block larger than kMaxBlockSize without reading it.
    virtual bool ReadBlock(uint32_t inKind, int32_t inNumber, std::vector<uint8_t>& outBytes,
                           bool& outTooBig) const = 0;

    static constexpr size_t kMaxBlockSize = size_t(256) << 20;
};

// Blocks held in memory (tests, the fuzz target, a compiler's output).
class VCompiledBlockSource_memory : public ICompiledBlockSource {
public:
    void SetBlock(uint32_t inKind, int32_t inNumber, std::vector<uint8_t> inBytes);
    void RemoveBlock(uint32_t inKind, int32_t inNumber);
    bool ReadBlock(uint32_t inKind, int32_t inNumber, std::vector<uint8_t>& outBytes, bool& outTooBig) const override;

private:
    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> fBlocks;
};

// Why compiled code was refused: the block, the link error number of the
// compiled-code runtime (6 a block missing or malformed, 9 a wrong version,
// 5 no memory; 0 a fault without a number of its own) and a short reason.
struct VCompiledCodeRefusal {
    uint32_t fKind = 0;
    int32_t fNumber = 0;
    int32_t fLinkError = 0;
    std::string fReason;

    // "IX64 -11", "MX64 12": the block as its file is named.
    std::string BlockName() const;
};

// The header fields the runtime reads, with the two size defaults applied.
struct VCompiledHeader {
    uint32_t fRoutineSlots = 0;
    uint32_t fMethodCount = 0;
    uint32_t fProcessVariableCount = 0;
    uint32_t fProcessSize = 0;
    uint32_t fProcessOffset = 0;
    uint32_t fInterprocessVariableCount = 0;
    uint32_t fInterprocessSize = 0;
    uint32_t fRuntimeOffset = 0;
    uint32_t fVersion = 0;   // without the range-checking bit
    bool fRangeChecking = false;
    uint32_t fFlags = 0;
    std::vector<uint8_t> fBytes;   // the 92 bytes as stored

    bool WithUnicodeText() const;
    // Its methods open their frame for the debug log (kFlag_LogFrames).
    bool WithLogFrames() const;
    bool WithLongNames() const { return fVersion > 38; }
    bool WithCallChain() const { return fVersion > 40; }
    // Bytes of the runtime globals block: the interprocess variables, the
    // header copy, the routine table and the entry states.
    uint64_t RuntimeBlockSize() const;
    uint32_t EntryCount() const { return fRoutineSlots + fMethodCount; }
};

// One variable of a variable table, in table (name) order.
struct VCompiledVariable {
    std::string fName;      // upper case, as stored (without its length byte)
    int32_t fStorage = 0;   // negative offset of its value cell from the globals
    uint8_t fKind = 0;
    bool fHasHeader = false;
    uint16_t fExtent = 0;
};

// One entry of the import or export table.
struct VCompiledLinkEntry {
    uint32_t fSlot = 0;
    int32_t fValue = 0;   // import: method link map index; export: routine table entry
    std::string fName;    // as stored (UTF-8 from version 39, legacy text before)
    // Declared parameter count, result word, further-parameter kind, then
    // one kind word per declared parameter.
    std::vector<uint16_t> fSignature;
};

struct VCompiledComponent {
    uint32_t fSlot = 0;
    std::string fName;
    uint8_t fRoutineSlots = 0;   // version 38: what it was compiled against
};

struct VCompiledPlugin {
    int32_t fID = 0;
    std::u16string fName;
};

// A method's code block, checked: the code is bytes [0, fCodeSize) of the
// block; every relocation lies inside the code.
struct VCompiledMethodCode {
    int32_t fID = 0;
    std::vector<uint8_t> fBlock;
    uint32_t fCodeSize = 0;
    std::vector<uint32_t> fRelocations;
    // Declared parameter count, result word, further-parameter kind, one
    // kind word per declared parameter.
    std::vector<uint16_t> fInfo;
};

class VCompiledCodeImage {
public:
    // The checked compiled code, or null with the refusal filled in.
    static std::unique_ptr<VCompiledCodeImage> Load(const ICompiledBlockSource& inSource,
                                                    VCompiledCodeRefusal& outRefusal);

    const VCompiledHeader& GetHeader() const { return fHeader; }
    // Method identifiers by compiled method number - 1.
    const std::vector<int32_t>& GetMethodNumbers() const { return fMethodNumbers; }
    // The code of compiled method n (1-based), or null out of range.
    const VCompiledMethodCode* GetMethod(uint32_t inNumber) const;
    const VCompiledMethodCode* GetMethodByID(int32_t inID) const;
    const std::vector<VCompiledVariable>& GetProcessVariables() const { return fProcessVariables; }
    const std::vector<VCompiledVariable>& GetInterprocessVariables() const { return fInterprocessVariables; }
    const std::vector<uint8_t>& GetInterprocessImage() const { return fInterprocessImage; }
    const std::vector<uint32_t>& GetConstantSlots() const { return fConstantSlots; }
    const std::u16string& GetStringPool() const { return fStringPool; }
    const std::vector<VCompiledLinkEntry>& GetImports() const { return fImports; }
    const std::vector<VCompiledLinkEntry>& GetExports() const { return fExports; }
    const std::vector<VCompiledComponent>& GetComponents() const { return fComponents; }
    const std::vector<VCompiledPlugin>& GetPlugins() const { return fPlugins; }
    // The tokenized formula stream as stored (empty: none).
    const std::vector<uint8_t>& GetFormulas() const { return fFormulas; }

private:
    class Loader;
    VCompiledHeader fHeader;
    std::vector<int32_t> fMethodNumbers;
    std::vector<VCompiledMethodCode> fMethods;   // in compiled order
    std::map<int32_t, size_t> fMethodIndex;
    std::vector<VCompiledVariable> fProcessVariables;
    std::vector<VCompiledVariable> fInterprocessVariables;
    std::vector<uint8_t> fInterprocessImage;
    std::vector<uint32_t> fConstantSlots;
    std::u16string fStringPool;
    std::vector<VCompiledLinkEntry> fImports;
    std::vector<VCompiledLinkEntry> fExports;
    std::vector<VCompiledComponent> fComponents;
    std::vector<VCompiledPlugin> fPlugins;
    std::vector<uint8_t> fFormulas;
};

// Checks one method code block on its own (the loader's check of every
// "MX64" block). False with a reason when it is malformed.
[[nodiscard]] bool CheckCompiledMethodBlock(std::vector<uint8_t> inBlock, int32_t inID, VCompiledMethodCode& outCode,
                                            std::string& outReason);

}   // namespace ovak

// The command prototype compilers: a prototype line ("B <== name : theme :
// descriptors") compiles into SYNT bytes (the parameter table that the
// interpreter, the tokenizer and the completion list walk) and into GRAM
// bytes (result type and parameter table handed to the compiler library).
// Both forms are made again from the text at every start and live in memory.
// Thread rule: a compiler object belongs to one task; no shared state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

class VStream;

// Common base of both compilers: the converted line (a length byte and at
// most 255 UTF-8 bytes), the reading position (1-based) and the table being
// built. A malformed line never fails: it compiles into the entries made up
// to the point where it stops making sense.
class VListSyntaxAnalyser : public ovak::VObject {
public:
    explicit VListSyntaxAnalyser(ovak::VStream* inStream = nullptr);
    ~VListSyntaxAnalyser() override;

    // Skips blanks; when a digit follows, reads the digits (blanks between
    // digits skipped), leaves the position on the next non-blank byte and
    // gives the value. False when no digit follows.
    [[nodiscard]] bool readint(unsigned long* outValue);

    // The name of a converted line (a length-prefixed buffer): its start
    // (1-based) and length. False for an empty line.
    [[nodiscard]] static bool ExtractCommandName(const unsigned char* inLine, int* outStart, int* outLength);
    // The same as text (UTF-8 decoded); cleared when there is none.
    [[nodiscard]] static bool ExtractCommandName(const unsigned char* inLine, ovak::VString& outName);

    // Converts a prototype to the length-prefixed UTF-8 form (cut at 255 bytes).
    static void ConvertLine(const ovak::VString& inPrototype, unsigned char outLine[256]);

    // The most entries a prototype may have (GRAM links are signed bytes).
    static constexpr int kMaxEntries = 127;

protected:
    // One parameter entry while it is built; each compiler writes its own bytes.
    struct Entry {
        uint16_t fKind = 0;   // SYNT kind or GRAM type
        int16_t fAlternative = -1;
        uint8_t fOptional = 0;
        uint8_t fRole = 0;   // 0 none, 1 first, 2 last, 3 only entry of a repetition
        uint8_t fSeparator = 1;
        int16_t fNext = -1;
        int16_t fRepetitionLink = int16_t(0xAAAA);
    };

    void _StartTable();
    bool _AtEnd() const;
    unsigned char _Byte(int inPos) const;   // 0 beyond the line
    void _SkipBlanks();
    void _CutAtComment();
    void _CutAt(int inPos);                              // the line ends before inPos
    int _Find(unsigned char inChar, int inFrom) const;   // 0 when absent
    int _FindLast(unsigned char inChar) const;

    // The recursive step shared by both compilers.
    int nexttoken(bool inFirst, bool inInRepetition);
    // The kind or type of the descriptor starting with inChar; may consume the
    // second character of a two-character descriptor.
    virtual uint16_t _DescriptorKind(unsigned char inChar) = 0;

    unsigned char fLine[256] = {};
    int32_t fPos = 1;
    bool fEmptyLine = true;
    ovak::VStream* fStream = nullptr;
    std::vector<Entry> fEntries;

private:
    static constexpr int kMaxDepth = 256;
    int fDepth = 0;
    bool fStopped = false;
    bool fSavedFirst[kMaxDepth + 1] = {};
    bool fFirstOfGroup[kMaxDepth + 1] = {};
    int fPendingAlternative[kMaxDepth + 1] = {};
    int fRepetitionStart[kMaxDepth + 1] = {};
    int fGroupContinuation[kMaxDepth + 1] = {};
};

class VMakeSYNT : public VListSyntaxAnalyser {
public:
    using VListSyntaxAnalyser::VListSyntaxAnalyser;
    // Compiles into SYNT bytes; gives the name (empty for a name starting
    // with '@') and the theme number (0 when absent).
    void CompilePrototype(const ovak::VString& inPrototype, ovak::VMemoryBuffer<>& outSynt, ovak::VString& outName,
                          unsigned long* outTheme);

protected:
    uint16_t _DescriptorKind(unsigned char inChar) override;
};

class VMakeGRAM : public VListSyntaxAnalyser {
public:
    using VListSyntaxAnalyser::VListSyntaxAnalyser;
    void CompilePrototype(const ovak::VString& inPrototype, ovak::VMemoryBuffer<>& outGram);

    // The GRAM type of a descriptor (reads a two-character descriptor's
    // second character from the line).
    uint16_t donnetype(unsigned char inChar);
    // Sets or clears the more-required flag of every entry but the last.
    void SetUpCanBeLast();
    bool HasAWayOut(int inEntry) const;

protected:
    uint16_t _DescriptorKind(unsigned char inChar) override { return donnetype(inChar); }

private:
    bool _Walk(int inEntry, int inBudget) const;
    std::vector<uint8_t> fMoreRequired;
};

// Layout of the compiled GRAM form (the SYNT form has its view in
// VSyntTable.h).
namespace langdef_detail {
constexpr size_t kGramHeaderSize = 6;
constexpr size_t kGramEntrySize = 8;
}   // namespace langdef_detail

}   // namespace ovak

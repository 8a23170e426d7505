// A writer of documents of the older spreadsheet plug-in, for the tests
// only: fields in either byte order, token blocks of formulas, and the
// fixture document that holds every section.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gridora_test {

class DocWriter {
public:
    explicit DocWriter(bool inBigEndian, bool inSignature = true) : fBig(inBigEndian)
    {
        if (inSignature)
            Raw(inBigEndian ? "GRDA" : "ADRG", 4);
        fBase = fBytes.size();
    }

    bool IsBigEndian() const { return fBig; }
    // The position of the next byte, counted from the document data.
    int32_t Pos() const { return int32_t(fBytes.size() - fBase); }

    DocWriter& Raw(const void* inData, size_t inSize)
    {
        const auto* p = static_cast<const uint8_t*>(inData);
        fBytes.insert(fBytes.end(), p, p + inSize);
        return *this;
    }
    DocWriter& Raw(const std::vector<uint8_t>& inBytes) { return Raw(inBytes.data(), inBytes.size()); }
    DocWriter& Byte(uint8_t inValue) { return Raw(&inValue, 1); }
    DocWriter& Word(int32_t inValue) { return Number(uint64_t(uint16_t(inValue)), 2); }
    DocWriter& Long(int64_t inValue) { return Number(uint64_t(uint32_t(inValue)), 4); }
    DocWriter& Long8(int64_t inValue) { return Number(uint64_t(inValue), 8); }
    DocWriter& Real(double inValue)
    {
        uint64_t bits;
        std::memcpy(&bits, &inValue, 8);
        return Number(bits, 8);
    }
    // A four-character code: its first character is the most significant byte.
    DocWriter& Code(const char* inCode)
    {
        return Long(int64_t((uint32_t(uint8_t(inCode[0])) << 24) | (uint32_t(uint8_t(inCode[1])) << 16) |
                            (uint32_t(uint8_t(inCode[2])) << 8) | uint32_t(uint8_t(inCode[3]))));
    }
    // A text field: UTF-16 (encoding 2, ASCII characters here) or 8-bit.
    DocWriter& Text(const std::string& inText, int32_t inEncoding = 2)
    {
        Long(int64_t(inText.size()));
        Long(inEncoding);
        if (inEncoding == 2) {
            for (unsigned char c : inText)
                Word(c);
            Word(0);
        } else {
            Raw(inText.data(), inText.size());
            Byte(0);
        }
        return *this;
    }
    DocWriter& Date(int inYear, int inMonth, int inDay) { return Word(inYear).Word(inMonth).Word(inDay); }
    // A fixed-width name entry of inWidth units.
    DocWriter& Name(int inID, const std::string& inName, int inWidth)
    {
        Word(inID);
        Word(int32_t(inName.size()));
        for (unsigned char c : inName)
            Word(c);
        for (int i = int(inName.size()) + 1; i < inWidth; ++i)
            Word(0);
        return *this;
    }
    // Overwrites a long written earlier at a document position.
    void PatchLong(int32_t inPos, int64_t inValue)
    {
        DocWriter w(fBig, false);
        w.Long(inValue);
        std::memcpy(fBytes.data() + fBase + size_t(inPos), w.fBytes.data(), 4);
    }

    const std::vector<uint8_t>& Bytes() const { return fBytes; }
    // The raw bytes without the signature.
    std::vector<uint8_t> Data() const { return std::vector<uint8_t>(fBytes.begin() + long(fBase), fBytes.end()); }

private:
    DocWriter& Number(uint64_t inValue, int inWidth)
    {
        for (int i = 0; i < inWidth; ++i) {
            const int shift = fBig ? 8 * (inWidth - 1 - i) : 8 * i;
            fBytes.push_back(uint8_t(inValue >> shift));
        }
        return *this;
    }

    bool fBig;
    size_t fBase = 0;
    std::vector<uint8_t> fBytes;
};

// A formula token block: tokens written in order (each one's word offset
// remembered), then the postfix table.
class TokenWriter {
public:
    explicit TokenWriter(bool inBigEndian) : fArea(inBigEndian, false), fTable(inBigEndian, false), fBig(inBigEndian) {}

    // Each adds a token and returns its word offset in the token area.
    int Op(int inCode) { return _Start(inCode); }
    int Text(int inCode, const std::string& inText)
    {
        const int at = _Start(inCode);
        _TextOperand(inText);
        return at;
    }
    int Real(double inValue)
    {
        const int at = _Start(772);
        fArea.Real(inValue);
        return at;
    }
    int Date(int64_t inSeconds)
    {
        const int at = _Start(773);
        fArea.Long8(inSeconds);
        return at;
    }
    int Time(int32_t inSeconds)
    {
        const int at = _Start(774);
        fArea.Long(inSeconds);
        return at;
    }
    int Field(int inTable, int inField)
    {
        const int at = _Start(1028);
        fArea.Word(inTable).Word(inField);
        return at;
    }
    int Ref(int32_t inColumn, int32_t inRow, int inColumnMode = 0, int inRowMode = 0)
    {
        const int at = _Start(1031);
        _RefOperand(inColumn, inRow, inColumnMode, inRowMode);
        return at;
    }
    int Range(int32_t inC1, int32_t inR1, int32_t inC2, int32_t inR2, int inMode = 0)
    {
        const int at = _Start(1032);
        _RefOperand(inC1, inR1, inMode, inMode);
        _RefOperand(inC2, inR2, inMode, inMode);
        return at;
    }
    int QualifiedRef(const std::string& inName, int32_t inColumn, int32_t inRow)
    {
        const int at = _Start(1034);
        _TextOperand(inName);
        _RefOperand(inColumn, inRow, 1, 1);
        return at;
    }

    // Postfix entries.
    TokenWriter& Operand(int inOffset)
    {
        fTable.Word(inOffset);
        ++fTableWords;
        return *this;
    }
    TokenWriter& Operator(int inOffset, int inOperands)
    {
        fTable.Word(int32_t(uint16_t(~uint16_t(inOperands))));
        fTable.Word(inOffset);
        fTableWords += 2;
        return *this;
    }
    // A raw table word (the If's branch counts and the like).
    TokenWriter& TableWord(int inWord)
    {
        fTable.Word(inWord);
        ++fTableWords;
        return *this;
    }
    int TableWords() const { return fTableWords; }

    // The block: counts, tokens ended by a code of 0, the table and its
    // closing word.
    std::vector<uint8_t> Block() const
    {
        DocWriter area = fArea;
        area.Word(0);
        DocWriter out(fBig, false);
        out.Word(int32_t(area.Bytes().size() / 2));
        out.Word(fTableWords + 1);
        out.Raw(area.Bytes());
        out.Raw(fTable.Bytes());
        out.Word(0);
        return out.Bytes();
    }

private:
    int _Start(int inCode)
    {
        const int at = int(fArea.Bytes().size() / 2);
        fArea.Word(inCode);
        return at;
    }
    void _TextOperand(const std::string& inText)
    {
        fArea.Word(int32_t(inText.size()));
        for (unsigned char c : inText)
            fArea.Word(c);
        fArea.Word(0);
    }
    void _RefOperand(int32_t inColumn, int32_t inRow, int inColumnMode, int inRowMode)
    {
        fArea.Long(inColumn).Long(inRow).Byte(uint8_t(int8_t(inColumnMode))).Byte(uint8_t(int8_t(inRowMode)));
    }

    DocWriter fArea;
    DocWriter fTable;
    bool fBig;
    int fTableWords = 0;
};

// Document sections.
void WriteHeader(DocWriter& ioDoc, int32_t inVersion, int32_t inColumns, int32_t inRows);
// The style record with its version word: bold, a back colour, format 3.
void WriteStyle(DocWriter& ioDoc, bool inWithVersion);
// The fixture document with every section.
std::vector<uint8_t> FullDocument(bool inBigEndian);

}   // namespace gridora_test

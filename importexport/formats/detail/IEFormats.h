// The file formats of the import/export engine: delimited and fixed-width
// text, DIF, SYLK, dBASE III and the system's own binary records. Each
// supplies the header, one record and the end of its files, and recognises
// its files by their first bytes (ReadHeader answers 0) or refuses them
// (-1), so that the settings can try the next format.
// Every reader checks the lengths a file claims against what remains in it
// before reading or allocating.
// Thread rule: an engine belongs to the process that runs it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "importexport/detail/IE.h"

namespace ovak::ie {

class TEXT_IE : public IE {
public:
    using IE::IE;
    uint8_t GetKind() const override { return kIE_Text; }
    int16_t ReadHeader() override;
    int16_t BuildCurrentRecord() override;
    bool WriteHeader() override;
    bool WriteRecord(int32_t inIndex) override;
    bool WriteEOF() override;
    int16_t SkipStreamRecord() override;
    int16_t GetStreamRecord() override;
    // Writes a value; one that holds a delimiter, a quote or a line end
    // goes between double quotes, its quotes doubled.
    bool Write_Value(const VString& inText);
    // Replaces every whole field or record delimiter in the text by spaces.
    void BlankEndMarkers(VString& ioText) const;

protected:
    // Writes each export entry through inWrite, the field delimiter between
    // them and the record end after the last.
    void WriteFields(const std::function<void(IE_Field&)>& inWrite);
    // The field delimiter, and the title text with the record end.
    void WriteFieldDelimiter();
    void WriteTitleLine();
    // The number of an export record in the whole run (1-based).
    VString LineNumber(int32_t inIndex) const;
    // Lines before the data: the first imported line (1-based).
    int32_t fFirstLine = 1;
    void UpdateEstimate(int32_t inRead);

private:
    // Whether the text holds a character a delimiter starts with, a line
    // end or a quote: only such texts are quoted.
    bool MayHoldEndMarkers(const VString& inText) const;
    // The field delimiter and record end in the file's encoding, encoded
    // again only when the delimiters or the character set change.
    void PrepareMarkerBytes();
    std::string fMarkerDelimiter, fMarkerEnd, fDelimiterBytes, fEndBytes;
    CharSet fMarkerSet = VTC_UNKNOWN;
    // The bytes of the value being written, kept from one value to the next.
    std::string fValueBytes;
};

class FxTEXT_IE : public TEXT_IE {
public:
    using TEXT_IE::TEXT_IE;
    uint8_t GetKind() const override { return kIE_FixedText; }
    int16_t ReadHeader() override;
    int16_t BuildCurrentRecord() override;
    bool WriteHeader() override;
    bool WriteRecord(int32_t inIndex) override;
    int16_t GetStreamRecord() override;
    void Write_PaddedStringFile(const VString& inText, int32_t inWidth, UniChar inPad);

private:
    int32_t fLineWidth = 0;
};

class DIF_IE : public IE {
public:
    using IE::IE;
    uint8_t GetKind() const override { return kIE_DIF; }
    int16_t ReadHeader() override;
    int16_t BuildCurrentRecord() override;
    bool WriteHeader() override;
    bool WriteRecord(int32_t inIndex) override;
    bool WriteEOF() override;
    int16_t SkipStreamRecord() override;
    int16_t GetStreamRecord() override;

private:
    void Write_DIF_StringFile(const VString& inText);
    void WriteLine(const char* inText);
    // One cell: its type number, the number text and the string line.
    bool ReadCell(int32_t& outType, VString& outNumber, VString& outString);
    int16_t fColumns = 0;
};

class SYLK_IE : public IE {
public:
    using IE::IE;
    uint8_t GetKind() const override { return kIE_SYLK; }
    int16_t ReadHeader() override;
    int16_t BuildCurrentRecord() override;
    bool WriteHeader() override;
    bool WriteRecord(int32_t inIndex) override;
    bool WriteEOF() override;
    int16_t SkipStreamRecord() override;
    int16_t GetStreamRecord() override;

private:
    void Write_SYLK_StringFile(const VString& inText);
    void WriteField(const IE_Field& inField, int32_t inIndex);
    int16_t ReadRow(bool inStore);
};

class DBF_IE : public IE {
public:
    using IE::IE;
    uint8_t GetKind() const override { return kIE_DBF; }
    int16_t ReadHeader() override;
    int16_t BuildCurrentRecord() override;
    bool WriteHeader() override;
    bool WriteRecord(int32_t inIndex) override;
    bool WriteEOF() override;
    int16_t SkipStreamRecord() override;
    int16_t GetStreamRecord() override;

private:
    int16_t fColumns = 0;
    int32_t fRecordLength = 0;
};

class _8Z_IE : public IE {
public:
    using IE::IE;
    uint8_t GetKind() const override { return kIE_8Z; }
    int16_t ReadHeader() override;
    int16_t BuildCurrentRecord() override;
    bool WriteHeader() override;
    bool WriteRecord(int32_t inIndex) override;
    int16_t SkipStreamRecord() override;
    int16_t GetStreamRecord() override;

    static constexpr int32_t kVersionPascal = 65537;
    static constexpr int32_t kVersionUnicode = 65538;

private:
    int32_t fVersion = kVersionPascal;
    bool fNativeValues = true;
};

// The version text written by the DIF and SYLK headers.
void Get8ZVersionString(VString& outText);

}   // namespace ovak::ie

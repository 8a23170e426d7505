// The converter of documents of the older spreadsheet plug-in: one document,
// kept by databases as a BLOB, described as one JSON object (document
// properties, columns and rows, cells with values, formulas and styles,
// names, formats, pictures, print settings, panes and view options). Each
// formula is written twice: in the plug-in's own syntax ("formula") and in
// the syntax of the spreadsheet area ("formulaPro").
//
// Every reader is bounded by the bytes left: a damaged document never makes
// the converter read outside the buffer, loop without end or allocate more
// than the document holds; it gives the keys read so far and "error": -1.
//
// Thread rule: a converter lives for one conversion on the caller's stack;
// concurrent conversions share only the key constants.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

// What the converter asks of the database and the language: names of
// tables, fields and commands, field kinds, and the rendering of stored
// language expressions. The base answers nothing (empty names, unknown
// kinds, no rendering); the language command gives the database's.
class IGridoraStructure {
public:
    virtual ~IGridoraStructure() = default;
    // inVirtual: the virtual structure's title when the database keeps one.
    virtual void GetTableName(int16_t inTable, bool inVirtual, VString& outName) const {}
    virtual void GetFieldName(int16_t inTable, int16_t inField, bool inVirtual, VString& outName) const {}
    // The language kind of the field, -1 when unknown.
    virtual int GetFieldKind(int16_t inTable, int16_t inField) const { return -1; }
    virtual void GetCommandName(int inNumber, VString& outName) const {}
    // The text of a tokenized language expression; false when there is none.
    virtual bool Detokenize(const uint8_t* inTokens, size_t inLength, VString& outText) const { return false; }
};

// The document's bytes, read in place with the document's byte order. A read
// past the end gives zeros and is remembered; positions may be set anywhere
// (a position past the end reads as the end).
class VGridoraStream {
public:
    VGridoraStream(const uint8_t* inData, size_t inSize, bool inSwap) : fData(inData), fSize(inSize), fSwap(inSwap) {}

    int64_t GetPos() const { return fPos; }
    void SetPos(int64_t inPos) { fPos = inPos < 0 ? 0 : inPos; }
    int64_t GetSize() const { return int64_t(fSize); }
    size_t GetRemaining() const { return fPos >= int64_t(fSize) ? 0 : fSize - size_t(fPos); }
    bool NeedSwap() const { return fSwap; }
    // True once a read asked for bytes that were not there.
    bool IsExhausted() const { return fExhausted; }

    // Raw bytes, never swapped; false (and zeros) when they are not all there.
    bool GetData(void* outBuffer, size_t inLength);
    // A pointer to the next inLength bytes and the position moved past them;
    // null when they are not all there.
    const uint8_t* Take(size_t inLength);
    bool Skip(size_t inLength);

    uint8_t GetByte() { return _Get<uint8_t>(); }
    int16_t GetWord() { return _Get<int16_t>(); }
    uint16_t GetUWord() { return _Get<uint16_t>(); }
    int32_t GetLong() { return _Get<int32_t>(); }
    uint32_t GetULong() { return _Get<uint32_t>(); }
    int64_t GetLong8() { return _Get<int64_t>(); }
    double GetReal() { return _Get<double>(); }

private:
    template <class T>
    T _Get();

    const uint8_t* fData;
    size_t fSize;
    int64_t fPos = 0;
    bool fSwap;
    bool fExhausted = false;
};

class VGridoraConverter : public VObject {
public:
    // A cell reference of a formula: column and row, and their modes (0
    // relative, 1 absolute, 3 bracketed relative, 4 special row; negative:
    // no longer valid).
    struct CellRef {
        int32_t fColumn = 0;
        int32_t fRow = 0;
        int8_t fColumnMode = 0;
        int8_t fRowMode = 0;
    };
    // A kept cell and its formula token block at (column, row).
    struct CellEntry {
        int32_t fColumn = 0;
        int32_t fRow = 0;
        VJSONObject* fCell = nullptr;   // held by the "cells" array
        std::vector<uint8_t> fTokens;
    };
    // The kept cells in ascending order of (column, row), one a position
    // (the last one read at a position wins): a sorted array, found by
    // halving, which costs no node a cell.
    class CellMap {
    public:
        // Adds a cell; Sort orders the cells added since, before any Find.
        CellEntry& Add(int32_t inColumn, int32_t inRow);
        void Sort();
        const CellEntry* Find(int32_t inColumn, int32_t inRow) const;
        std::vector<CellEntry>& Entries() { return fEntries; }

    private:
        std::vector<CellEntry> fEntries;
    };

    VGridoraConverter(VGridoraStream& inStream, VJSONObject& inOutput, const IGridoraStructure* inStructure = nullptr);
    ~VGridoraConverter() override;

    // The description of the document in the buffer (one reference for the
    // caller). A buffer that does not start with a document signature
    // gives the empty object; a damaged document gives what was read and
    // "error": -1.
    static VJSONObject* CreateJSONDocument(const VMemoryBuffer<>& inBuffer,
                                           const IGridoraStructure* inStructure = nullptr);
    static VJSONObject* CreateJSONDocument(const void* inData, size_t inSize,
                                           const IGridoraStructure* inStructure = nullptr);

    // Reads the whole document, in its order.
    void Convert();
    bool HasError() const { return fFaulty || fStream.IsExhausted(); }

    // Formula token blocks (native order once swapped). The legacy text of
    // a block, based at the formula cell's column and row; a block shorter
    // than 6 bytes or of odd length leaves the text as it was.
    void DecodeFormula(const std::vector<uint8_t>& inTokens, VString& ioText, int32_t inColumn, int32_t inRow) const;
    // Swaps a block written in the other byte order in place; stops at the
    // first token that runs past the block.
    static void SwapTokens(std::vector<uint8_t>& ioTokens);
    static void DecodeCommand(int inCode, VString& ioText);
    static void DecodeCellRef(VString& ioText, const CellRef& inRef, int32_t inColumn, int32_t inRow);
    static void DecodeColRef(VString& ioText, const CellRef& inRef, int32_t inBase);
    static void DecodeRowRef(VString& ioText, const CellRef& inRef, int32_t inBase);
    // The "formulaPro" of a cell from its token block.
    void BuildCellFormulaPro(VJSONObject& ioCell, int32_t inColumn, int32_t inRow, const std::vector<uint8_t>& inTokens,
                             const CellMap& inCellMap) const;

    const IGridoraStructure& GetStructure() const { return *fStructure; }

    // The object at the index of the array, growing the array first.
    static VJSONObject* GetObjectAt(VJSONArray& ioArray, size_t inIndex);

private:
    void _MarkFaulty() { fFaulty = true; }

    // Shared field readers.
    bool _ReadText(VString& outText);
    void _ReadTextInto(VJSONObject& ioTarget, const VString& inKey);
    void _ReadDate(VJSONObject& ioTarget, const VString& inKey);
    void _ReadColorInto(VJSONObject& ioTarget, const VString& inKey, bool inAlways);
    void _ReadValue(VJSONObject& ioTarget, const VString& inKey, bool inWithType);
    void _ReadFont(VJSONObject& ioTarget);
    void _ReadStyle(VJSONObject& ioParent, const VString& inKey, bool inWithVersion);
    void _ReadRanges(VJSONObject& ioParent, const VString& inKey, bool inWithVersion);
    bool _ReadNameEntry(int inWidth, int16_t& outID, VString& outName);
    void _ReadNameList(const VString& inKey, const VString& inNameKey, int inWidth);

    // Sections.
    void _ReadColumnsAndRows();
    void _ReadLines(VJSONArray& ioLines, const VString& inSizeKey, int32_t inBound);
    void _ReadCells();
    VJSONObject* _ReadCellBody(uint32_t inKind, int32_t inColumn, int32_t inRow, std::vector<uint8_t>& outTokens);
    void _StoreCellFormula(VJSONObject& ioCell, int32_t inColumn, int32_t inRow, std::vector<uint8_t>& outTokens);
    void _ReadCellNames();
    void _ReadCustomFormats();
    void _ReadEdges();
    void _ReadPictures();
    void _ReadStyleSheets();
    void _ReadLinkedRanges();
    void _ReadPrintSession();
    void _ReadPrintSettings();
    void _ReadStyleRanges();
    void _ReadTaggedBlocks();
    void _ReadPageBreaks(const VString& inKey);
    void _ReadFrozenPanes();
    void _ReadPanes(const VString& inKey, int64_t inEndPosition);
    void _ReadPreferences(int64_t inEndPosition);
    bool _ReadOldBooleanArray(std::vector<bool>& ioFlags);
    VString _ScopedName(int16_t inScope, const VString& inName) const;

    VGridoraStream& fStream;
    VJSONObject& fOutput;
    const IGridoraStructure* fStructure;
    int32_t fVersion = 0;
    int32_t fRowCount = 0;
    int32_t fColumnCount = 0;
    bool fFaulty = false;
};

}   // namespace ovak

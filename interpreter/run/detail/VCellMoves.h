// Moving and disposing value cells in the interpreter's hot paths: the
// scalar kinds own nothing and fit in a cell's first 16 bytes, so they
// move by those bytes and need no disposal call.
// Thread rule: plain functions on the caller's cells.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "values/ChampVar.h"
#include "values/detail/CellSlots.h"

namespace interp_cells {

using Cell = champvar_template<256>;

inline void cell_Undefined(Cell* c)
{
    c->fKind = CV_Undefined;
    c->fSpare = 0;
}

// What the hot paths ask of a cell's kind, one byte of marks for each of
// the 256 kinds: one load and a test where a switch took a few compares on
// every move and disposal, and where the scalars taken as they are took
// two compares before the load.
struct KindMarks {
    // Kinds whose cell owns nothing and whose value fits in its first 16
    // bytes.
    static constexpr uint8_t kScalar = 1;
    // The scalar kinds that the first step of an expression takes as they
    // are (an expression of one such operand is its value): the scalars but
    // the undefined and null cells.
    static constexpr uint8_t kTakenAsItIs = 2;
    // Kinds whose cell owns its storage (texts, BLOBs, objects and
    // collections), which the start of an expression takes as it is:
    // do_oper's start makes a copy equal to it.
    static constexpr uint8_t kMovesAsStart = 4;
    uint8_t fMarks[256] = {};
    constexpr KindMarks()
    {
        for (const uint8_t k : {CV_Real, CV_Date, CV_Undefined, CV_Bool, CV_Word, CV_Long, CV_Time, CV_Long8, CV_Null})
            fMarks[k] |= kScalar;
        for (const uint8_t k : {CV_Real, CV_Date, CV_Bool, CV_Word, CV_Long, CV_Time, CV_Long8})
            fMarks[k] |= kTakenAsItIs;
        for (const uint8_t k : {CV_StrUnicode, CV_Text, CV_Blob, CV_Object, CV_Collection})
            fMarks[k] |= kMovesAsStart;
    }
};
inline constexpr KindMarks kKindMarks{};
// The kinds taken as they are are exactly the scalars but the undefined and
// null cells: the two lists above change together.
static_assert([] {
    for (int k = 0; k < 256; ++k) {
        const uint8_t marks = kKindMarks.fMarks[k];
        const bool scalar = (marks & KindMarks::kScalar) != 0;
        const bool taken = (marks & KindMarks::kTakenAsItIs) != 0;
        if (taken != (scalar && k != CV_Undefined && k != CV_Null))
            return false;
        if (scalar && (marks & KindMarks::kMovesAsStart) != 0)
            return false;
    }
    return true;
}());
inline bool cell_IsScalar(uint8_t k) { return (kKindMarks.fMarks[k] & KindMarks::kScalar) != 0; }
inline bool cell_TakenAsItIs(uint8_t k) { return (kKindMarks.fMarks[k] & KindMarks::kTakenAsItIs) != 0; }
inline bool cell_MovesAsStart(uint8_t k) { return (kKindMarks.fMarks[k] & KindMarks::kMovesAsStart) != 0; }

// The bytes of a cell of those kinds that hold its value: the kind, the
// spare byte and at most a shared text's record (length, buffer, capacity
// and tag); a BLOB's size and handle, a text's length and handle, an
// object's or collection's pointer lie within them.
inline constexpr size_t kStartKindBytes = 24;

// Moves a cell of a kind that cell_MovesAsStart takes by the bytes that
// hold its value, not the whole cell (the source is left as it is: the
// caller forgets it).
inline void cell_MoveStartKind(Cell* outDest, const Cell* inSource) { std::memcpy(outDest, inSource, kStartKindBytes); }

// DisposeCV, without the call for cells that own nothing; a shared text
// (the most frequent owner: an argument, a name read) drops its share here.
inline void cell_Dispose(Cell* c)
{
    if (cell_IsScalar(c->fKind))
        return;
    if (c->fKind == CV_StrUnicode)
        cvdetail::CellInline(*c)->ReleaseBuffer();
    else
        DisposeCV(c);
}

// copycv into an undefined cell; a shared text takes one more share of the
// source's buffer, as copycv gives it, without its general dispatch. False
// when memory runs out. Inlined wherever it is used: a call costs more than
// its test.
[[gnu::always_inline]] inline bool cell_CopyIntoUndefined(const Cell* inSource, Cell* ioUndefined)
{
    if (inSource->fKind == CV_StrUnicode) {
        ioUndefined->fKind = CV_StrUnicode;
        cvdetail::CellInline(*ioUndefined)->InitWithString(*cvdetail::CellInline(*inSource));
        return true;
    }
    return copycv(inSource, ioUndefined);
}

// A scalar cell's kind, the given spare byte and its payload (at most 8
// bytes for every scalar kind) copied field by field. Cells are written
// field by field (the kind, then the number), and a copy of their first 16
// bytes as one load right after such writes cannot take its bytes from
// them: the load waits until the writes reach the cache. Field loads can.
inline void cell_CopyScalar(Cell* outDest, const Cell* inSource, uint8_t inSpare)
{
    uint64_t payload;
    std::memcpy(&payload, inSource->fPayload, 8);
    outDest->fKind = inSource->fKind;
    outDest->fSpare = inSpare;
    std::memcpy(outDest->fPayload, &payload, 8);
}

// Moves a cell's value (the source is left as it is: the caller forgets it).
inline void cell_Move(Cell* outDest, const Cell* inSource)
{
    if (cell_IsScalar(inSource->fKind))
        cell_CopyScalar(outDest, inSource, inSource->fSpare);
    else
        *outDest = *inSource;
}

// cell_Move for a destination whose readers read the value by its kind (a
// command's argument slot, a variable's cell taking a new value): a kind
// that cell_MovesAsStart takes moves by the bytes that hold its value and
// the rest of the destination keeps what it held; any other kind moves as
// cell_Move moves it. Where the rest must be the source's (a cell copied
// whole later, or written out byte for byte), cell_Move.
inline void cell_MoveHead(Cell* outDest, const Cell* inSource)
{
    if (cell_MovesAsStart(inSource->fKind))
        cell_MoveStartKind(outDest, inSource);
    else
        cell_Move(outDest, inSource);
}

// cell_Move for a value that carries no mark of a variable (a method's
// result): a scalar's spare byte is not read but left 0, so that the copy
// reads only the kind and the number the callee wrote last.
inline void cell_MoveValue(Cell* outDest, const Cell* inSource)
{
    if (cell_IsScalar(inSource->fKind))
        cell_CopyScalar(outDest, inSource, 0);
    else
        *outDest = *inSource;
}

// A longint into a cell's payload, the payload's other bytes cleared, the
// kind left as it is: one store of the eight bytes (the longint's four,
// little-endian as the cells are, then four zero bytes), from which a later
// read of the longint is forwarded whole.
inline void cell_SetLongintPayload(Cell& ioCell, int32_t inValue)
{
    static_assert(std::endian::native == std::endian::little);
    const uint64_t payload = uint32_t(inValue);
    std::memcpy(ioCell.fPayload, &payload, sizeof payload);
}

}   // namespace interp_cells

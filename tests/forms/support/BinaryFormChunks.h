// Chunks of stored binary forms for the tests, in either byte order: Pascal
// strings, bounds, the tail of shape and group chunks, and a field object.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/listbox/support/ChunkWriter.h"

namespace binaryformtest {

using gridtest::Writer;

inline void PString(Writer& ioWriter, const std::string& inText)
{
    ioWriter.N(inText.size(), 1);
    for (char c : inText)
        ioWriter.N(uint8_t(c), 1);
}

inline void Bounds(Writer& ioWriter, int inTop, int inLeft, int inBottom, int inRight)
{
    for (int v : {inTop, inLeft, inBottom, inRight})
        ioWriter.N(uint16_t(int16_t(v)), 2);
}

// The rest of a shape or group chunk after its bounds.
inline void ShapeTail(Writer& ioWriter, const std::string& inName, int inLook, int inBorder, int inResizing,
                      int inInvisible)
{
    PString(ioWriter, inName);
    ioWriter.N(uint32_t(inLook), 4);
    ioWriter.N(uint16_t(inBorder), 2);
    ioWriter.N(uint8_t(inResizing), 1);
    ioWriter.N(2, 1);   // layer
    ioWriter.N(1, 1);   // list row visibility
    ioWriter.N(uint8_t(inInvisible), 1);
    ioWriter.N(0, 1);   // user object
}

// A field object (bound to field 1 of table 1 unless told), with every
// field of its chunk.
inline Writer FieldChunk(bool inBig, int32_t inMethod = 77, const std::string& inName = "idField", int inTable = 1,
                         int inField = 1)
{
    Writer w{inBig, {}};
    Bounds(w, 200, 10, 220, 150);
    w.N(1, 1);   // spell check
    w.N(1, 1);   // fixed print frame
    w.N(0, 2);
    w.N(0, 2);
    w.N(0, 2);
    w.N(0, 1);   // no display format
    w.N(0, 1);   // its pad byte
    w.N(uint16_t(inField), 2);
    w.N(uint16_t(inTable), 2);
    w.N(0, 1);
    w.N(0, 1);
    w.N(0, 4);   // look
    w.N(3, 2);   // appearance
    PString(w, inName);
    w.N(0x2u, 4);           // events, low half
    w.N(0x01 | 0x04, 1);    // focusable, draggable
    w.N(0, 1);              // resizing
    w.N(0, 1);              // vertical scroll bar
    w.N(0, 4);              // old tip
    w.N(0, 1);              // transparent
    w.N(uint32_t(-2), 4);   // no keyboard layout
    w.N(0, 1);
    w.N(0, 1);
    w.N(8, 4);
    w.N(0x2u | 0x10u, 4);   // events 1 and 4
    w.N(0, 4);
    for (int i = 0; i < 6; ++i)
        w.N(0, 1);
    w.N(uint32_t(inMethod), 4);   // object method
    for (int i = 0; i < 5; ++i)
        w.N(0, 1);
    w.N(uint16_t(-1), 2);   // a help tip of its own text
    w.N(3, 2);
    for (char c : std::string("Tip"))
        w.N(uint16_t(c), 2);
    w.N(0, 1);
    w.N(0, 1);
    w.N(1, 1);   // focusable text
    w.Str("&9");
    w.Str("");
    for (int i = 0; i < 4; ++i)
        w.N(0, 1);
    w.N(0, 2);   // text angle
    w.Str("id");
    w.N(0, 1);
    return w;
}

// A variable object: a button unless told. With inFull false the chunk
// ends after its fixed block, as older forms stored it.
struct VarSpec {
    std::string name = "button";
    std::string variable = "bOK";
    int subtype = 2;
    int command = 0;
    int32_t method = 0;
    std::string format;
    const char* action = nullptr;   // null: no action name stored
    int dataType = 0;
    bool full = true;
    int legacyKey = 0, legacyKeyCode = 0, legacyModifiers = 0;
    int flags = 0x01;   // focusable
    int interprocess = 0;
    std::string shortcut;
};

inline Writer VarChunk(bool inBig, const VarSpec& inSpec)
{
    Writer w{inBig, {}};
    Bounds(w, 10, 10, 30, 110);
    w.N(0, 1);   // spell check
    w.N(0, 1);   // fixed print frame
    w.N(0, 2);
    w.N(0, 2);
    w.N(0, 2);
    PString(w, inSpec.format);   // the display format, padded to an even length
    if ((inSpec.format.size() + 1) & 1)
        w.N(0, 1);
    const size_t block = std::max<size_t>(8, inSpec.variable.size() + 1);
    w.N(block, 1);
    PString(w, inSpec.variable);
    for (size_t i = inSpec.variable.size() + 1; i < block; ++i)
        w.N(0, 1);
    w.N(uint32_t(inSpec.subtype), 4);
    w.N(uint32_t(inSpec.command), 4);
    w.N(uint8_t(inSpec.interprocess), 1);
    for (int i = 0; i < 5; ++i)
        w.N(0, 1);
    // The character is the byte the writing machine puts first.
    const int key = inSpec.legacyKey, code = inSpec.legacyKeyCode;
    w.N(uint16_t(inBig ? (key << 8) | code : (code << 8) | key), 2);
    w.N(uint16_t(inSpec.legacyModifiers), 2);
    if (!inSpec.full)
        return w;
    w.N(0, 4);   // look
    w.N(2, 2);   // appearance
    PString(w, inSpec.name);
    w.N(0x2u, 4);   // events, low half
    w.N(uint8_t(inSpec.flags), 1);
    w.N(0, 1);   // resizing
    w.N(0, 1);   // vertical scroll bar
    w.N(0, 4);   // old tip
    w.N(0, 1);   // transparent
    w.N(uint32_t(-2), 4);
    w.N(0, 1);   // no scroll bars
    w.N(1, 1);   // presence marker
    w.N(0, 1);   // horizontal scroll bar
    w.N(0, 1);   // layer
    w.N(8, 4);
    w.N(0x2u | 0x8u, 4);   // events 1 and 3
    w.N(0, 4);
    for (int i = 0; i < 6; ++i)
        w.N(0, 1);
    w.N(uint8_t(inSpec.dataType), 1);
    w.N(0, 1);   // mirror
    w.N(uint32_t(inSpec.method), 4);
    for (int i = 0; i < 5; ++i)
        w.N(0, 1);
    w.N(0, 2);   // no help tip
    w.N(0, 1);
    w.N(0, 1);
    w.N(1, 1);   // focusable text
    w.Str("");   // entry filter
    w.Str("");   // default value
    for (int i = 0; i < 4; ++i)
        w.N(0, 1);
    w.Str(inSpec.shortcut);
    w.N(0, 4);
    w.N(inSpec.shortcut.empty() ? 0 : 1, 4);   // shortcut modifiers
    w.N(0, 1);                                 // memorize
    w.N(0, 2);                                 // text angle
    w.Str("");
    w.N(0, 1);
    if (inSpec.action == nullptr)
        w.N(uint32_t(-1), 4);
    else
        w.Str(inSpec.action);
    return w;
}

// Entry attributes of the next entry object: its lists (-1 none), no
// bounds, enterable, no default value nor filter.
inline Writer SattChunk(bool inBig, int inChoice, int inRequired, int inExcluded)
{
    Writer w{inBig, {}};
    w.N(uint16_t(inChoice), 2);
    w.N(inChoice != -1 ? 1 : 0, 1);
    w.N(0, 1);
    w.N(uint16_t(inRequired), 2);
    w.N(0, 2);
    w.N(uint16_t(inExcluded), 2);
    for (int bound = 0; bound < 2; ++bound) {
        w.N(5, 1);   // none
        w.N(0, 1);
        w.b.insert(w.b.end(), 10, 0);
    }
    w.N(1, 1);   // enterable
    w.N(0, 1);
    w.N(0, 1);
    w.N(0, 1);
    return w;
}

// ---- whole forms ----------------------------------------------------------

// The start of a stored form of one page: its version, page count and the
// page chunk after which that page's objects follow.
inline Writer LayoutOfOnePage(bool inBig)
{
    Writer layo{inBig, {}};
    layo.Id("LAYO");
    Writer vers{inBig, {}};
    vers.N(6, 2);
    vers.N(0, 4);
    vers.N(15, 2);
    layo.Chunk("Vers", vers);
    Writer pages{inBig, {}};
    pages.N(1, 2);
    layo.Chunk("PAG#", pages);
    Writer page{inBig, {}};
    page.N(0, 2);
    layo.Chunk("PAGE", page);
    return layo;
}

// The stored form's bytes: the layout closed by its last page chunk.
inline std::vector<uint8_t> StoredLayout(Writer& ioLayout)
{
    Writer page{ioLayout.big, {}};
    page.N(0, 2);
    ioLayout.Chunk("PAGE", page);
    Writer doc{ioLayout.big, {}};
    doc.Chunk("FORM", ioLayout);
    return doc.b;
}

// ---- list boxes of the older layout -----------------------------------------

// The "GDTL" chunk of an older list box: its frame fields, then as much of
// the tail as inTailBytes asks (-1: all of it; the dialect is four raw
// bytes, the same in either order).
inline Writer OlderListBoxChunk(bool inBig, const std::string& inName, const std::string& inVariable, int inTailBytes)
{
    Writer w{inBig, {}};
    Bounds(w, 20, 10, 180, 290);
    PString(w, inName);
    w.N(0, 2);   // look
    w.N(1, 2);   // appearance
    w.N(2 | 8, 1);
    w.N(0, 1);
    w.Str(inVariable);
    w.N(1, 1);
    Writer tail{inBig, {}};
    tail.N(1, 1);    // draggable
    tail.N(0, 1);    // droppable
    tail.N(2, 1);    // visibility mode
    tail.N(12, 4);   // twelve bytes of flags: events 1 and 33, and a word past the 64 bits
    tail.N(1u << 1, 4);
    tail.N(1u << 1, 4);
    tail.N(0xFFFFFFFFu, 4);
    tail.N(5, 2);   // 16-bit method
    tail.N(0, 1);   // shown
    tail.b.insert(tail.b.end(), {'d', 'i', 'a', 'l'});
    tail.N(70001, 4);
    const size_t kept = inTailBytes < 0 ? tail.b.size() : size_t(inTailBytes);
    w.b.insert(w.b.end(), tail.b.begin(), tail.b.begin() + std::min(kept, tail.b.size()));
    return w;
}

// A "GRID" chunk of that many columns, one fixed; with inFontChunks its
// grid font and background chunks follow.
inline Writer OlderGrid(bool inBig, int inColumns, bool inFontChunks)
{
    Writer w{inBig, {}};
    w.N(uint32_t(inColumns), 4);
    w.N(22, 2);   // row height
    w.N(0, 2);
    w.N(1, 1);   // headers shown
    w.N(1, 1);   // horizontal scroll bar
    w.N(0, 1);
    w.N(0, 1);
    w.N(0, 1);   // not sortable
    w.N(2, 2);   // selection mode
    w.N(1, 1);
    w.N(0, 1);
    w.N(0x0000FF, 4);   // BGR: red
    w.N(0, 4);
    w.N(1, 1);   // rows movable
    w.Str("");
    w.Str("");
    w.Str("aRowBack");
    w.N(1, 4);   // fixed columns
    w.N(inFontChunks ? 1 : 0, 1);
    w.N(0, 2);
    return w;
}

// A "GFON" font of that size.
inline Writer OlderGridFont(bool inBig, int inSize)
{
    Writer w{inBig, {}};
    w.N(0, 2);   // no style sheet
    w.N(0, 2);   // font number
    w.N(uint16_t(inSize), 2);
    w.N(1, 1);   // bold
    w.N(0, 1);
    w.N(0x00FF00, 4);   // green
    return w;
}

inline Writer OlderGridColor(bool inBig, uint32_t inEven, uint32_t inOdd)
{
    Writer w{inBig, {}};
    w.N(inEven, 4);
    w.N(inOdd, 4);
    return w;
}

inline Writer OlderArrayData(bool inBig, const std::string& inArray)
{
    Writer w{inBig, {}};
    w.Str(inArray);
    w.N(1, 1);   // a process variable
    w.N(1, 1);   // of strings
    return w;
}

inline Writer OlderHeader(bool inBig, const std::string& inName, const std::string& inTitle)
{
    Writer w{inBig, {}};
    w.Str(inName);
    w.Str("");
    w.N(1, 1);
    w.Str(inTitle);
    w.N(0, 1);
    w.N(1, 1);   // icon location; the record ends here
    return w;
}

// A "GCLM" column; inFull writes every field, else it ends after the
// enterable byte.
inline Writer OlderColumn(bool inBig, const std::string& inName, int inWidth, bool inFull, int32_t inMethod = 0,
                          int16_t inChoiceList = 0, int16_t inRequiredList = 0)
{
    Writer w{inBig, {}};
    w.Str(inName);
    w.N(1, 1);   // layout visible
    w.N(uint16_t(inWidth), 2);
    w.N(10, 2);
    w.N(400, 2);
    w.N(1, 1);   // resizable
    w.N(0, 1);   // not enterable
    if (!inFull)
        return w;
    w.Str("");
    w.N(uint16_t(inChoiceList), 2);
    w.N(uint16_t(inRequiredList), 2);
    w.N(uint16_t(-1), 2);
    w.N(8, 4);   // flags as bytes: event 1
    w.b.insert(w.b.end(), {0x02, 0, 0, 0, 0, 0, 0, 0});
    w.N(0, 2);
    w.N(1, 1);   // format kind
    w.N(uint32_t(inMethod), 4);
    return w;
}

// A page of older list boxes between other objects: "people" with every
// part (two columns, the first with header, footer and column fonts, a
// format, a background and its array; the second with its array only and
// a chunk of another kind among its chunks), the shape "after"; "short",
// whose view has a font and no background and whose columns end before the
// count its view gives, and the shape
// "caption" after it; "bare", which has no view, and the oval "ring".
inline std::vector<uint8_t> OlderListBoxForm(bool inBig, int32_t inColumnMethod = 70002)
{
    Writer layo = LayoutOfOnePage(inBig);

    layo.Chunk("GDTL", OlderListBoxChunk(inBig, "people", "aSel", -1));
    layo.Chunk("GRID", OlderGrid(inBig, 2, true));
    layo.Chunk("GFON", OlderGridFont(inBig, 13));
    layo.Chunk("GCLR", OlderGridColor(inBig, 0xFFFFFF, 0xEEEEEE));
    layo.Chunk("GFON", OlderGridFont(inBig, 10));
    layo.Chunk("GHDR", OlderHeader(inBig, "hName", "Name"));
    layo.Chunk("GFON", OlderGridFont(inBig, 11));
    layo.Chunk("GFTR", Writer{inBig, {}});
    layo.Chunk("GFON", OlderGridFont(inBig, 12));
    Writer format{inBig, {}};
    format.Str("");
    format.Str("###0");
    for (int i = 0; i < 4; ++i)
        format.N(0, 1);
    format.Str("yes");
    format.Str("no");
    layo.Chunk("GFOR", format);
    layo.Chunk("GCLR", OlderGridColor(inBig, 0xCCBBAA, 0x112233));
    layo.Chunk("GVDT", OlderArrayData(inBig, "aNames"));
    layo.Chunk("GCLM", OlderColumn(inBig, "cName", 120, true, inColumnMethod, 5, 6));
    layo.Chunk("GVDT", OlderArrayData(inBig, "aAges"));
    Writer other{inBig, {}};
    other.N(0, 4);
    layo.Chunk("Thm#", other);
    layo.Chunk("GCLM", OlderColumn(inBig, "cAge", 60, false));
    Writer rect{inBig, {}};
    Bounds(rect, 190, 10, 200, 100);
    ShapeTail(rect, "after", 0, 0, 0, 0);
    layo.Chunk("RECT", rect);

    layo.Chunk("GDTL", OlderListBoxChunk(inBig, "short", "aShort", 3));
    layo.Chunk("GRID", OlderGrid(inBig, 3, true));
    layo.Chunk("GFON", OlderGridFont(inBig, 9));   // the grid's font, without its background
    layo.Chunk("GVDT", OlderArrayData(inBig, "aNames"));
    layo.Chunk("GCLM", OlderColumn(inBig, "cOnly", 80, false));
    Writer caption{inBig, {}};
    Bounds(caption, 210, 10, 230, 110);
    ShapeTail(caption, "caption", 0, 0, 0, 0);
    layo.Chunk("RECT", caption);

    layo.Chunk("GDTL", OlderListBoxChunk(inBig, "bare", "aBare", 2));
    Writer oval{inBig, {}};
    Bounds(oval, 240, 10, 260, 30);
    ShapeTail(oval, "ring", 0, 0, 0, 0);
    layo.Chunk("OVAL", oval);
    return StoredLayout(layo);
}

}   // namespace binaryformtest

// Chunks of stored binary forms for the tests, in either byte order: Pascal
// strings, bounds, the tail of shape and group chunks, and a field object.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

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

}   // namespace binaryformtest

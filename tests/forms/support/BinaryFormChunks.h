// Chunks of stored binary forms for the tests, in either byte order: Pascal
// strings, bounds, the tail of shape and group chunks, and a field object.
#pragma once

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

}   // namespace binaryformtest

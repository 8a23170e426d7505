// Builds the flat object records of the packed object lists of older
// forms, in this machine's byte order, field by field at their offsets, so
// that a test can cut, stretch or damage one field and see what the
// readers make of it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "values/LegacyForms.h"

namespace legacytest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& ioBytes, size_t inAt, int16_t inValue)
{
    if (ioBytes.size() < inAt + 2)
        ioBytes.resize(inAt + 2);
    std::memcpy(ioBytes.data() + inAt, &inValue, 2);
}

inline void Put32(Bytes& ioBytes, size_t inAt, int32_t inValue)
{
    if (ioBytes.size() < inAt + 4)
        ioBytes.resize(inAt + 4);
    std::memcpy(ioBytes.data() + inAt, &inValue, 4);
}

inline void PutBounds(Bytes& ioBytes, int16_t inTop, int16_t inLeft, int16_t inBottom, int16_t inRight)
{
    Put16(ioBytes, 0, inTop);
    Put16(ioBytes, 2, inLeft);
    Put16(ioBytes, 4, inBottom);
    Put16(ioBytes, 6, inRight);
}

// A length byte and the characters, padded to an even count.
inline void AppendPString(Bytes& ioBytes, const std::string& inText)
{
    ioBytes.push_back(uint8_t(inText.size()));
    ioBytes.insert(ioBytes.end(), inText.begin(), inText.end());
    if ((inText.size() + 1) % 2 != 0)
        ioBytes.push_back(0);
}

// The old tip of a record: a numbered one (-2, the number, the word that
// says whether entry attributes follow) or none (that word alone).
inline void AppendTip(Bytes& ioBytes, int16_t inNumber, bool inAttributesFollow)
{
    const size_t at = ioBytes.size();
    if (inNumber != 0) {
        Put16(ioBytes, at, -2);
        Put16(ioBytes, at + 2, inNumber);
        Put16(ioBytes, at + 4, inAttributesFollow ? 1 : 0);
    } else {
        Put16(ioBytes, at, inAttributesFollow ? 1 : 0);
    }
}

// The 68-byte entry attributes: choice list 7 (set), required list 3,
// excluded list 4, a real maximum and a date minimum, enterable, the
// default value.
inline Bytes Attributes(double inMaximum, const std::string& inDefault)
{
    Bytes a(68, 0);
    Put16(a, 0, 7);
    a[2] = 1;
    a[3] = 1;
    Put16(a, 4, 3);
    a[6] = 1;
    a[7] = 2;   // cleared on reading
    Put16(a, 8, 4);
    a[10] = 1;   // a real bound: 80-bit
    Convert8To10(&inMaximum, a.data() + 12);
    a[22] = 4;   // a date bound, kept as stored
    Put16(a, 24, 1999);
    Put16(a, 26, 12);
    Put16(a, 28, 31);
    a[34] = 1;
    a[36] = uint8_t(inDefault.size());
    std::memcpy(a.data() + 37, inDefault.data(), inDefault.size());
    return a;
}

// A variable object's record (subtype 0, an entry) with its tail: the
// format, the tip, and the attributes with the filter when asked.
inline Bytes VariableRecord(const std::string& inName, int16_t inSize, const std::string& inFormat, int16_t inTip,
                            bool inAttributes, const std::string& inFilter = "")
{
    Bytes r(42, 0);
    PutBounds(r, 10, 20, 30, 120);
    r[8] = uint8_t(inName.size());
    std::memcpy(r.data() + 9, inName.data(), std::min<size_t>(inName.size(), 11));
    Put16(r, 20, 3);   // legacy font number
    r[22] = 1;         // bold
    Put16(r, 24, inSize);
    r[26] = 1;   // spell check
    r[27] = 1;   // justification
    Put16(r, 28, 2);
    Put16(r, 30, 3);
    r[32] = 0;   // subtype
    r[33] = 0;
    Put16(r, 34, 17);   // method
    r[36] = 1;          // print frame
    r[37] = 0;          // default events selector
    r[38] = 'k';        // legacy shortcut
    r[39] = 40;
    Put16(r, 40, 0);
    AppendPString(r, inFormat);
    AppendTip(r, inTip, inAttributes);
    if (inAttributes) {
        const Bytes a = Attributes(42.5, "dflt");
        r.insert(r.end(), a.begin(), a.end());
        AppendPString(r, inFilter);
    }
    return r;
}

// A field object's record bound to table inTable, field inField.
inline Bytes FieldRecord(int inTable, int inField, const std::string& inFormat, bool inAttributes)
{
    Bytes r(28, 0);
    PutBounds(r, 40, 20, 60, 220);
    r[8] = 2;   // italic
    Put16(r, 10, 4);
    Put16(r, 12, 9);
    Put16(r, 14, int16_t(inField));
    r[16] = 0;
    r[17] = uint8_t(inTable);
    r[18] = 1;   // selector: the other default events
    r[19] = 0;
    r[20] = 1;
    Put16(r, 22, 1);
    Put16(r, 24, 0);
    Put16(r, 26, 23);
    AppendPString(r, inFormat);
    AppendTip(r, 0, inAttributes);
    if (inAttributes) {
        const Bytes a = Attributes(1.25, "");
        r.insert(r.end(), a.begin(), a.end());
        AppendPString(r, "");
    }
    return r;
}

// A static text's record.
inline Bytes TextRecord(const std::string& inText)
{
    Bytes r(30, 0);
    PutBounds(r, 5, 6, 25, 106);
    r[16] = 4;   // underline
    Put16(r, 18, 3);
    Put16(r, 20, 14);
    Put16(r, 22, 1);
    Put16(r, 24, 4);
    Put16(r, 26, 0);
    Put16(r, 28, int16_t(inText.size()));
    r.insert(r.end(), inText.begin(), inText.end());
    if (inText.size() % 2 != 0)
        r.push_back(0);
    return r;
}

// A shape's record: pen width 3, filled with the black pattern, a line of
// the black pattern, colours 2 and 3.
inline Bytes ShapeRecord(int16_t inTop, int16_t inLeft)
{
    Bytes r(34, 0);
    PutBounds(r, inTop, inLeft, int16_t(inTop + 50), int16_t(inLeft + 70));
    Put16(r, 8, 3);
    Put16(r, 10, 3);
    r[12] = 1;
    r[13] = 1;
    std::memset(r.data() + 14, 0xFF, 16);
    Put16(r, 30, 2);
    Put16(r, 32, 3);
    return r;
}

inline Bytes MatrixRecord(int16_t inRows, int16_t inColumns)
{
    Bytes r = ShapeRecord(0, 0);
    Put16(r, 34, inRows);
    Put16(r, 36, inColumns);
    return r;
}

inline Bytes GroupRecord()
{
    Bytes r;
    PutBounds(r, 1, 2, 3, 4);
    return r;
}

inline Bytes PictureRecord(const Bytes& inPicture)
{
    Bytes r(12, 0);
    PutBounds(r, 0, 0, 32, 32);
    Put32(r, 8, int32_t(inPicture.size()));
    r.insert(r.end(), inPicture.begin(), inPicture.end());
    if (inPicture.size() % 2 != 0)
        r.push_back(0);
    return r;
}

inline Bytes SubformRecord(uint16_t inFlags, const std::string& inList, const std::string& inDetail)
{
    Bytes r(48, 0);
    PutBounds(r, 100, 10, 300, 400);
    Put16(r, 8, int16_t(inFlags));
    Put16(r, 12, 2);
    r[14] = uint8_t(inList.size());
    std::memcpy(r.data() + 15, inList.data(), std::min<size_t>(inList.size(), 15));
    r[30] = uint8_t(inDetail.size());
    std::memcpy(r.data() + 31, inDetail.data(), std::min<size_t>(inDetail.size(), 17));
    return r;
}

// A list's record: the 2-byte head (its type code first), then the record.
inline void AppendRecord(Bytes& ioList, uint8_t inType, const Bytes& inRecord)
{
    ioList.push_back(inType);
    ioList.push_back(0);
    ioList.insert(ioList.end(), inRecord.begin(), inRecord.end());
}

// The end record of a list.
inline void AppendEnd(Bytes& ioList)
{
    ioList.push_back(0);
    ioList.push_back(0);
}

// A form of several pages: the byte 13, the page count, the lists.
inline Bytes MultiPageForm(int16_t inPages, const Bytes& inLists)
{
    Bytes f(4, 0);
    f[0] = 13;
    Put16(f, 2, inPages);
    f.insert(f.end(), inLists.begin(), inLists.end());
    return f;
}

}   // namespace legacytest

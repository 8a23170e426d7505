// Classic resource files written by the tests, big-endian as such files
// always are: a 256-byte header area, the data (each resource a 32-bit
// length and its bytes), then the map (type list, reference lists, names).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/resources/support/ResFileFixture.h"

namespace ovak::restest {

// BuildClassic turns a list of these into the bytes of a whole file. It lays out the data first
// and notes where each resource starts, then groups the resources by type to build the reference
// lists and names, and joins the parts once their sizes are known. BE and StringList prepare
// big-endian bytes of the kind fData holds.
struct ClassicRes {
    uint32_t fType;
    int16_t fID;
    std::vector<uint8_t> fData;   // as stored (big-endian)
    std::string fName;            // empty: none
    uint8_t fAttributes = 0;
};

// Offsets from the start of the file, not from the map.
struct ClassicLayout {
    size_t fMapOffset = 0, fTypeList = 0, fFirstReference = 0;
};

inline std::vector<uint8_t> BuildClassic(const std::vector<ClassicRes>& inResources, ClassicLayout* outLayout = nullptr)
{
    ByteWriter data(true);
    std::vector<uint32_t> offsets;
    for (const ClassicRes& r : inResources) {
        // Counted from the start of the data area and pointing at the length, not at the bytes
        // after it.
        offsets.push_back(uint32_t(data.Size()));
        data.Put32(uint32_t(r.fData.size()));
        data.Bytes(r.fData);
    }
    std::vector<uint32_t> types;
    for (const ClassicRes& r : inResources)
        if (std::find(types.begin(), types.end(), r.fType) == types.end())
            types.push_back(r.fType);
    // Map: fixed part (28), type list, reference lists, names.
    ByteWriter names(true);
    ByteWriter refs(true);
    ByteWriter typeList(true);
    // Counts are stored less one, so an empty list is written as 0xFFFF.
    typeList.Put16(uint16_t(types.size() - 1));
    const size_t typeListSize = 2 + 8 * types.size();
    for (uint32_t type : types) {
        uint16_t count = 0;
        // Counted from the start of the type list. With two types the lists begin at 2 + 16 = 18;
        // if the first type has one 12-byte reference, the second list is at 30.
        const size_t listAt = typeListSize + refs.Size();
        for (size_t i = 0; i < inResources.size(); ++i) {
            const ClassicRes& r = inResources[i];
            if (r.fType != type)
                continue;
            ++count;
            refs.Put16(uint16_t(r.fID));
            if (r.fName.empty()) {
                refs.Put16(0xFFFF);
            } else {
                refs.Put16(uint16_t(names.Size()));
                // One length byte, so a name can have at most 255 characters.
                names.Bytes({uint8_t(r.fName.size())});
                names.Bytes(std::vector<uint8_t>(r.fName.begin(), r.fName.end()));
            }
            // The data offset has only 24 bits, so resources must start below 16 MB.
            refs.Bytes({r.fAttributes, uint8_t(offsets[i] >> 16), uint8_t(offsets[i] >> 8), uint8_t(offsets[i])});
            refs.Put32(0);
        }
        typeList.Put32(type);
        typeList.Put16(uint16_t(count - 1));
        typeList.Put16(uint16_t(listAt));
    }
    const size_t dataOffset = 256;
    const size_t mapOffset = dataOffset + data.Size();
    const size_t mapLength = 28 + typeListSize + refs.Size() + names.Size();
    ByteWriter file(true);
    file.Put32(uint32_t(dataOffset));
    file.Put32(uint32_t(mapOffset));
    file.Put32(uint32_t(data.Size()));
    file.Put32(uint32_t(mapLength));
    // A copy, since Out gives a reference to bytes that go on growing; the map begins with these
    // same 16 bytes.
    std::vector<uint8_t> header = file.Out();
    file.PadTo(dataOffset);
    file.Bytes(data.Out());
    file.Bytes(header);
    file.PadTo(mapOffset + 24);
    file.Put16(28);
    file.Put16(uint16_t(28 + typeListSize + refs.Size()));
    file.Bytes(typeList.Out());
    file.Bytes(refs.Out());
    file.Bytes(names.Out());
    if (outLayout != nullptr)
        *outLayout = {mapOffset, mapOffset + 28, mapOffset + 28 + typeListSize};
    return file.Out();
}

inline std::vector<uint8_t> BE(const std::vector<Field>& inFields)
{
    ByteWriter w(true);
    w.Fields(inFields);
    return w.Out();
}

// A 16-bit count, then each string after its length byte: "ab" and "c" give 00 02 02 61 62 01 63.
inline std::vector<uint8_t> StringList(const std::vector<std::string>& inStrings)
{
    ByteWriter w(true);
    w.Put16(uint16_t(inStrings.size()));
    for (const std::string& s : inStrings) {
        w.Bytes({uint8_t(s.size())});
        w.Bytes(std::vector<uint8_t>(s.begin(), s.end()));
    }
    return w.Out();
}

}   // namespace ovak::restest

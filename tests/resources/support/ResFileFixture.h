// Writes resource-map files for the tests, byte by byte, in either byte
// order: a header, a page table at 64 with one bit page, the data blocks
// and the map after them. Each resource is given as fields (16-bit,
// 32-bit or raw bytes) so that the same values can be laid out big-endian
// or little-endian and compared with what the store reads back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ovak::restest {

struct Field {
    int fWidth;   // 2, 4, or 0 for raw bytes
    uint32_t fValue = 0;
    std::vector<uint8_t> fRaw;
};
inline Field W(uint16_t v) { return Field{2, v, {}}; }
inline Field L(uint32_t v) { return Field{4, v, {}}; }
inline Field Raw(std::vector<uint8_t> inBytes) { return Field{0, 0, std::move(inBytes)}; }

struct FixtureRes {
    uint32_t fType;
    int16_t fID;
    std::vector<Field> fFields;
    uint16_t fAttributes = 0;
    uint32_t fStamp = 1000;
};

class ByteWriter {
public:
    explicit ByteWriter(bool inBigEndian) : fBig(inBigEndian) {}
    void Put16(uint16_t v)
    {
        if (fBig)
            Bytes({uint8_t(v >> 8), uint8_t(v)});
        else
            Bytes({uint8_t(v), uint8_t(v >> 8)});
    }
    void Put32(uint32_t v)
    {
        if (fBig)
            Bytes({uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        else
            Bytes({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    void Bytes(const std::vector<uint8_t>& inBytes) { fOut.insert(fOut.end(), inBytes.begin(), inBytes.end()); }
    void Fields(const std::vector<Field>& inFields)
    {
        for (const Field& f : inFields) {
            if (f.fWidth == 2)
                Put16(uint16_t(f.fValue));
            else if (f.fWidth == 4)
                Put32(f.fValue);
            else
                Bytes(f.fRaw);
        }
    }
    void PadTo(size_t inSize) { fOut.resize(std::max(fOut.size(), inSize), 0); }
    void Align(size_t inGranule) { fOut.resize((fOut.size() + inGranule - 1) / inGranule * inGranule, 0); }
    size_t Size() const { return fOut.size(); }
    std::vector<uint8_t>& Out() { return fOut; }

private:
    bool fBig;
    std::vector<uint8_t> fOut;
};

// The platform's (little-endian) bytes of the fields: what the store must
// hand back after conversion.
inline std::vector<uint8_t> NativeBytes(const std::vector<Field>& inFields)
{
    ByteWriter w(false);
    w.Fields(inFields);
    return w.Out();
}

// The storage (big-endian) bytes of the fields.
inline std::vector<uint8_t> Big(const std::vector<Field>& inFields)
{
    ByteWriter w(true);
    w.Fields(inFields);
    return w.Out();
}

// Offsets of a built file, for tests that damage it.
struct FixtureLayout {
    size_t fMapOffset = 0;
    size_t fMapSize = 0;
    std::vector<size_t> fEntryOffsets;   // each entry's place in the file
};

inline std::vector<uint8_t> BuildResFile(const std::vector<FixtureRes>& inResources, bool inBigEndian,
                                         uint32_t inMagic = 0x44445558, FixtureLayout* outLayout = nullptr)
{
    ByteWriter w(inBigEndian);
    w.PadTo(64);
    w.PadTo(64 + 4096);   // the page table's reserved place
    const size_t bitPage = w.Size();
    w.PadTo(bitPage + 512);
    std::vector<std::pair<size_t, size_t>> places;
    for (const FixtureRes& r : inResources) {
        w.Align(64);
        size_t at = w.Size();
        w.Put16(0x4446);
        w.Put32(r.fType);
        w.Put16(uint16_t(r.fID));
        w.Fields(r.fFields);
        places.emplace_back(at, w.Size() - at);
    }
    w.Align(64);
    // Types in order of first appearance, each with its entries.
    std::vector<uint32_t> types;
    for (const FixtureRes& r : inResources) {
        if (std::find(types.begin(), types.end(), r.fType) == types.end())
            types.push_back(r.fType);
    }
    const size_t mapOffset = w.Size();
    FixtureLayout layout;
    layout.fEntryOffsets.resize(inResources.size());
    w.Put16(uint16_t(types.size()));
    for (uint32_t type : types) {
        uint16_t count = 0;
        for (const FixtureRes& r : inResources)
            count += r.fType == type ? 1 : 0;
        w.Put16(count);
        w.Put32(type);
        for (size_t i = 0; i < inResources.size(); ++i) {
            const FixtureRes& r = inResources[i];
            if (r.fType != type)
                continue;
            layout.fEntryOffsets[i] = w.Size();
            w.Put32(0);
            w.Put32(uint32_t(places[i].first));
            w.Put32(uint32_t(places[i].second));
            w.Put16(r.fAttributes);
            w.Put16(uint16_t(r.fID));
            w.Put32(r.fStamp);
        }
    }
    const size_t mapSize = w.Size() - mapOffset;
    // The map's place is reserved in whole kilobytes.
    w.PadTo(mapOffset + (mapSize + 1023) / 1024 * 1024);
    w.Align(64);
    const size_t end = w.Size();
    // Header and page table, written last now that the places are known.
    ByteWriter h(inBigEndian);
    h.Put32(inMagic);
    h.Put32(uint32_t(end));
    h.Put32(uint32_t(mapOffset));
    h.Put32(64);
    h.Put32(uint32_t(mapSize));
    h.PadTo(64);
    h.Put32(uint32_t(bitPage));
    std::memcpy(w.Out().data(), h.Out().data(), h.Size());
    // Every granule below the end is in use (one page's bits, least
    // significant first).
    for (size_t g = 0; g < end / 64 && g < 4096; ++g)
        w.Out()[bitPage + g / 8] |= uint8_t(1u << (g % 8));
    layout.fMapOffset = mapOffset;
    layout.fMapSize = mapSize;
    if (outLayout != nullptr)
        *outLayout = layout;
    return w.Out();
}

inline void WriteFile(const std::string& inPath, const std::vector<uint8_t>& inBytes)
{
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
}

// Puts a value at an offset in the file's order.
inline void Poke32(std::vector<uint8_t>& ioBytes, size_t inAt, uint32_t inValue, bool inBigEndian)
{
    ByteWriter w(inBigEndian);
    w.Put32(inValue);
    std::memcpy(ioBytes.data() + inAt, w.Out().data(), 4);
}
inline void Poke16(std::vector<uint8_t>& ioBytes, size_t inAt, uint16_t inValue, bool inBigEndian)
{
    ByteWriter w(inBigEndian);
    w.Put16(inValue);
    std::memcpy(ioBytes.data() + inAt, w.Out().data(), 2);
}

}   // namespace ovak::restest

// One classic resource file, read from its data fork (this platform has no
// resource forks): a 16-byte header (data and map offsets and lengths,
// big-endian), the data area (each resource a 32-bit length and its bytes)
// and the map (type list, reference lists, names). The whole map is
// checked when the file opens; a resource's bytes are read and converted to
// the platform's order by type when asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VFilePath.h"

namespace ovak {

constexpr int16_t kResError_NotFound = -192;   // no such resource
constexpr int16_t kResError_Map = -199;        // the map is damaged

// Converts the resources of classic files by type (always answers 1).
int32_t myAppByteSwapByResType(bool inToNative, uint32_t inType, int32_t inID, int32_t inSize, void* ioData);

// Thread rule: read-only once opened; any task may read it.
class VClassicResourceFile {
public:
    struct Reference {
        int16_t fID = 0;
        std::string fName;   // Mac Roman bytes; empty when it has none
        bool fHasName = false;
        uint8_t fAttributes = 0;
        uint32_t fDataOffset = 0;   // from the start of the data area
    };
    struct Type {
        uint32_t fType = 0;
        std::vector<Reference> fReferences;
    };

    // Reads and checks the file; null with outError (-43 unreadable, -199
    // not a resource file or a map that points outside the file).
    static std::shared_ptr<VClassicResourceFile> Open(const VFilePath& inPath, int16_t& outError);
    static std::shared_ptr<VClassicResourceFile> FromBytes(std::vector<uint8_t> inBytes, int16_t& outError);

    int16_t CountTypes() const { return int16_t(fTypes.size()); }
    // The n-th type (from 1), 0 when out of range.
    uint32_t GetIndType(int16_t inIndex) const;
    int16_t CountResources(uint32_t inType) const;
    // The reference of a resource, null when absent.
    const Reference* Find(uint32_t inType, int16_t inID) const;
    const Reference* FindIndex(uint32_t inType, int16_t inIndex) const;
    const Reference* FindNamed(uint32_t inType, const std::string& inName) const;
    // The resource's bytes in the platform's order; false (-199) when its
    // length runs past the data area.
    [[nodiscard]] bool ReadData(uint32_t inType, const Reference& inReference, std::vector<uint8_t>& outData) const;

private:
    std::vector<uint8_t> fBytes;
    uint32_t fDataOffset = 0, fDataLength = 0;
    std::vector<Type> fTypes;
};

}   // namespace ovak

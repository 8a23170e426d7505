// Encoding options and metadata of pictures, kept in value bags. Encoding
// options: a quality and a compression (reals, 0 to 1) and the metadata
// to write. Metadata: four groups (IPTC, TIFF, EXIF, GPS), each a child
// bag whose attributes are named after the format's tags ("Make",
// "DateTimeOriginal", "Keywords"...) and hold their values as text;
// repeated IPTC values (keywords) are joined with ";". Read from and
// written into JPEG, PNG and TIFF bytes through libexiv2.
// Thread rule: the writers and readers work on a bag that their caller
// serializes (see VValueBag); ReadPictureMetadata/WritePictureMetadata
// hold no state and may run on any task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/VValueBag.h"

namespace ovak {

namespace ImageMeta {
// The element of an encoding bag that holds the metadata to write.
inline const VValueBag::StKey Metadatas{"metadatas"};
}  // namespace ImageMeta

namespace ImageMetaIPTC {
inline const VValueBag::StKey IPTC{"IPTC"};
inline const VValueBag::StKey Keywords{"Keywords"};
inline const VValueBag::StKey ObjectName{"ObjectName"};
inline const VValueBag::StKey Caption{"Caption"};
}  // namespace ImageMetaIPTC
namespace ImageMetaTIFF {
inline const VValueBag::StKey TIFF{"TIFF"};
inline const VValueBag::StKey Make{"Make"};
inline const VValueBag::StKey Model{"Model"};
inline const VValueBag::StKey Artist{"Artist"};
inline const VValueBag::StKey ImageDescription{"ImageDescription"};
}  // namespace ImageMetaTIFF
namespace ImageMetaEXIF {
inline const VValueBag::StKey EXIF{"EXIF"};
inline const VValueBag::StKey DateTimeOriginal{"DateTimeOriginal"};
inline const VValueBag::StKey UserComment{"UserComment"};
}  // namespace ImageMetaEXIF
namespace ImageMetaGPS {
inline const VValueBag::StKey GPS{"GPS"};
inline const VValueBag::StKey GPSLatitudeRef{"GPSLatitudeRef"};
inline const VValueBag::StKey GPSLatitude{"GPSLatitude"};
}  // namespace ImageMetaGPS

namespace ImageEncoding {

inline const VValueBag::StKey ImageQuality{"ImageQuality"};
inline const VValueBag::StKey ImageCompression{"ImageCompression"};

// Writes encoding options into a bag it retains while it lives.
class stWriter {
public:
    explicit stWriter(VValueBag* inBag);
    ~stWriter();
    stWriter(const stWriter&) = delete;
    stWriter& operator=(const stWriter&) = delete;

    // Stored as reals, clamped to 0..1 (a NaN counts as 0).
    void SetImageQuality(double inQuality);
    void SetImageCompression(double inCompression);
    // The bag's existing metadata element, retained; otherwise inBag
    // (retained) or a new empty bag becomes that element and is returned
    // retained. Null only when memory runs out.
    VValueBag* CreateOrRetainMetadatas(VValueBag* inBag = nullptr);

private:
    VValueBag* fBag;
};

}  // namespace ImageEncoding

namespace ImageMeta {

// Reads the four groups of a metadata bag it retains while it lives; a
// group the bag lacks is null.
class stReader {
public:
    explicit stReader(const VValueBag* inBag);
    ~stReader();
    stReader(const stReader&) = delete;
    stReader& operator=(const stReader&) = delete;

    const VValueBag* GetIPTC() const { return fIPTC; }
    const VValueBag* GetTIFF() const { return fTIFF; }
    const VValueBag* GetEXIF() const { return fEXIF; }
    const VValueBag* GetGPS() const { return fGPS; }

private:
    const VValueBag* fBag;
    const VValueBag* fIPTC = nullptr;
    const VValueBag* fTIFF = nullptr;
    const VValueBag* fEXIF = nullptr;
    const VValueBag* fGPS = nullptr;
};

// Writes into the four groups of a metadata bag it retains while it lives,
// creating each group at its first use.
class stWriter {
public:
    explicit stWriter(VValueBag* inBag);
    ~stWriter();
    stWriter(const stWriter&) = delete;
    stWriter& operator=(const stWriter&) = delete;

    // The group, created when missing; null without a bag or memory.
    VValueBag* GetIPTC() { return Group(ImageMetaIPTC::IPTC, fIPTC); }
    VValueBag* GetTIFF() { return Group(ImageMetaTIFF::TIFF, fTIFF); }
    VValueBag* GetEXIF() { return Group(ImageMetaEXIF::EXIF, fEXIF); }
    VValueBag* GetGPS() { return Group(ImageMetaGPS::GPS, fGPS); }

private:
    VValueBag* Group(const VValueBag::StKey& inKey, VValueBag*& ioGroup);

    VValueBag* fBag;
    VValueBag* fIPTC = nullptr;
    VValueBag* fTIFF = nullptr;
    VValueBag* fEXIF = nullptr;
    VValueBag* fGPS = nullptr;
};

}  // namespace ImageMeta

namespace ImageMeta {

// Sub-keys name the parts of a structured value, kept in the text of their
// key: of EXIF "Flash", "Fired", "ReturnLight" (0-3), "Mode" (0-3),
// "Function" (a flash is present) and "RedEyeReduction", booleans given as
// "true" or "false" and the others as numbers; of GPS "GPSLatitude",
// "GPSLongitude" and "GPSDestLatitude", "GPSDestLongitude", "Degrees",
// "Minutes" and "Seconds"; of GPS "GPSTimeStamp", "Hours", "Minutes" and
// "Seconds" (decimal numbers). Names compare in any case.
// The text of a sub-key of a key whose text is inKeyValue; false for a key
// or sub-key without one, or a key text that does not read.
bool GetSubKeyValue(const VValueBag::StKey& inBlock, const VString& inKey, const VString& inSubKey,
                    const VString& inKeyValue, VString& outValue);
// The key's text with one sub-key set: inKeyValue is its text now (empty
// when it has none: the other parts are then 0). False for a key or
// sub-key without one, or a value out of its range.
bool SetSubKeyValue(const VValueBag::StKey& inBlock, const VString& inKey, const VString& inSubKey,
                    const VString& inKeyValue, const VString& inValue, VString& outKeyValue);

}   // namespace ImageMeta

// The metadata of JPEG, PNG or TIFF bytes as a new bag (the caller releases
// it); null when the bytes carry none or cannot be read.
VValueBag* ReadPictureMetadata(const uint8_t* inBytes, size_t inSize);
// The bytes again with the metadata of the bag written into them (the
// groups' attributes replace tags of the same names); an error for bytes
// of another format or values the format refuses.
[[nodiscard]] VError WritePictureMetadata(const uint8_t* inBytes, size_t inSize, const VValueBag& inMetadata,
                                          std::vector<uint8_t>& outBytes);

}  // namespace ovak

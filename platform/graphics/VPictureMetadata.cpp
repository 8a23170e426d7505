// Encoding options and metadata bags, and their reading from and writing
// into JPEG, PNG and TIFF bytes through libexiv2 (in memory only: exiv2
// opens no file). exiv2 reports failures by exceptions: every call is
// guarded, and its log is muted.
#include "platform/graphics/VPictureMetadata.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "platform/core/VError.h"
#include "platform/graphics/VPictureCodec.h"

namespace ovak {

namespace ImageEncoding {

stWriter::stWriter(VValueBag* inBag) : fBag(RetainRefCountable(inBag)) {}

stWriter::~stWriter()
{
    if (fBag != nullptr)
        fBag->Release();
}

namespace {
double Clamp01(double inValue) { return std::isnan(inValue) ? 0 : inValue < 0 ? 0 : inValue > 1 ? 1 : inValue; }
}  // namespace

void stWriter::SetImageQuality(double inQuality)
{
    if (fBag != nullptr)
        (void)fBag->SetReal(ImageQuality, Clamp01(inQuality));
}

void stWriter::SetImageCompression(double inCompression)
{
    if (fBag != nullptr)
        (void)fBag->SetReal(ImageCompression, Clamp01(inCompression));
}

VValueBag* stWriter::CreateOrRetainMetadatas(VValueBag* inBag)
{
    if (fBag == nullptr)
        return nullptr;
    if (VValueBag* existing = fBag->RetainUniqueElement(ImageMeta::Metadatas))
        return existing;
    VRefPtr<VValueBag> element = inBag != nullptr ? VRefPtr<VValueBag>(inBag) : AdoptRef(new VValueBag());
    fBag->RemoveElements(ImageMeta::Metadatas);
    if (!fBag->AddElement(ImageMeta::Metadatas, element.Get()))
        return nullptr;
    return RetainRefCountable(element.Get());
}

}  // namespace ImageEncoding

namespace ImageMeta {

stReader::stReader(const VValueBag* inBag) : fBag(RetainRefCountable(inBag))
{
    if (fBag != nullptr) {
        fIPTC = fBag->GetUniqueElement(ImageMetaIPTC::IPTC);
        fTIFF = fBag->GetUniqueElement(ImageMetaTIFF::TIFF);
        fEXIF = fBag->GetUniqueElement(ImageMetaEXIF::EXIF);
        fGPS = fBag->GetUniqueElement(ImageMetaGPS::GPS);
    }
}

stReader::~stReader()
{
    if (fBag != nullptr)
        fBag->Release();
}

stWriter::stWriter(VValueBag* inBag) : fBag(RetainRefCountable(inBag))
{
    if (fBag != nullptr) {
        fIPTC = fBag->GetUniqueElement(ImageMetaIPTC::IPTC);
        fTIFF = fBag->GetUniqueElement(ImageMetaTIFF::TIFF);
        fEXIF = fBag->GetUniqueElement(ImageMetaEXIF::EXIF);
        fGPS = fBag->GetUniqueElement(ImageMetaGPS::GPS);
    }
}

stWriter::~stWriter()
{
    if (fBag != nullptr)
        fBag->Release();
}

VValueBag* stWriter::Group(const VValueBag::StKey& inKey, VValueBag*& ioGroup)
{
    if (ioGroup != nullptr || fBag == nullptr)
        return ioGroup;
    VRefPtr<VValueBag> group = AdoptRef(new VValueBag());
    if (!fBag->AddElement(inKey, group.Get()))
        return nullptr;
    ioGroup = group.Get();   // the bag holds it
    return ioGroup;
}

}  // namespace ImageMeta

namespace {

// Each group and the exiv2 key prefix of its tags.
struct Group {
    const VValueBag::StKey* fKey;
    const char* fPrefix;
};
const Group kGroups[] = {
    {&ImageMetaTIFF::TIFF, "Exif.Image."},
    {&ImageMetaEXIF::EXIF, "Exif.Photo."},
    {&ImageMetaGPS::GPS, "Exif.GPSInfo."},
    {&ImageMetaIPTC::IPTC, "Iptc.Application2."},
};

// Once per process: exiv2's log muted, and its XMP parser initialised
// before any task reads a picture (its lazy set-up is not thread-safe).
void PrepareExiv2()
{
    static const bool sPrepared = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        return true;
    }();
    (void)sPrepared;
}

bool IsMetadataFormat(const uint8_t* inBytes, size_t inSize)
{
    const VPictureCodec* c = VPictureCodecFactory::Get().FindByData(inBytes, inSize);
    return c != nullptr && (c->MatchMimeType(VString("image/jpeg")) || c->MatchMimeType(VString("image/png")) ||
                            c->MatchMimeType(VString("image/tiff")));
}

// Adds one tag's text to its group (IPTC repeats are joined with ";").
void AddValue(VValueBag& ioBag, VRefPtr<VValueBag>* ioGroups, const std::string& inKey, const std::string& inValue)
{
    for (size_t g = 0; g < 4; ++g) {
        const std::string prefix = kGroups[g].fPrefix;
        if (inKey.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string name = inKey.substr(prefix.size());
        if (name.empty() || name.size() > 255)
            return;
        if (!ioGroups[g]) {
            ioGroups[g] = AdoptRef(new VValueBag());
            if (!ioBag.AddElement(*kGroups[g].fKey, ioGroups[g].Get()))
                return;
        }
        const VValueBag::StKey key(name.c_str());
        VString value(inValue.c_str());
        VString previous;
        if (g == 3 && ioGroups[g]->GetString(key, previous)) {
            previous += ";";
            previous += value;
            value = previous;
        }
        (void)ioGroups[g]->SetString(key, value);
        return;
    }
}

// exiv2 reads from a buffer it may write into (its memory access works on
// the caller's bytes in place): it is always given a private copy, so that
// the shared bytes of a picture never change.
Exiv2::Image::AutoPtr OpenCopy(const uint8_t* inBytes, size_t inSize, std::vector<uint8_t>& outCopy)
{
    outCopy.assign(inBytes, inBytes + inSize);
    return Exiv2::ImageFactory::open(outCopy.data(), long(outCopy.size()));
}

// Whether bytes written give back every value that was written into them,
// each as exiv2 held it before the write (in the format's own notation):
// damaged bytes (a directory entry of no valid type, two metadata
// segments, a cut file) may take a value and lose part of it.
bool ReadsBack(const std::vector<uint8_t>& inBytes, const std::vector<std::pair<std::string, std::string>>& inExif,
               const std::vector<std::pair<std::string, std::string>>& inIptc)
{
    std::vector<uint8_t> copy;
    Exiv2::Image::AutoPtr image = OpenCopy(inBytes.data(), inBytes.size(), copy);
    if (image.get() == nullptr)
        return false;
    image->readMetadata();
    for (const auto& [key, value] : inExif) {
        bool found = false;
        for (const Exiv2::Exifdatum& d : image->exifData())
            found = found || (d.key() == key && d.toString() == value);
        if (!found)
            return false;
    }
    for (const auto& [key, value] : inIptc) {
        bool found = false;
        for (const Exiv2::Iptcdatum& d : image->iptcData())
            found = found || (d.key() == key && d.toString() == value);
        if (!found)
            return false;
    }
    return true;
}

}  // namespace

namespace ImageMeta {

namespace {

// The bits of EXIF Flash by sub-key: position, width, and whether the
// sub-key is a boolean read the other way round (bit 5 is set when the
// camera has no flash).
struct FlashPart {
    const char* fName;
    int fShift;
    int fWidth;
    bool fBoolean;
    bool fInverted;
};
constexpr FlashPart kFlashParts[] = {
    {"Fired", 0, 1, true, false},   {"ReturnLight", 1, 2, false, false},    {"Mode", 3, 2, false, false},
    {"Function", 5, 1, true, true}, {"RedEyeReduction", 6, 1, true, false},
};
// The three rationals of GPS coordinates and of the GPS time.
constexpr const char* kCoordinateParts[] = {"Degrees", "Minutes", "Seconds"};
constexpr const char* kTimeParts[] = {"Hours", "Minutes", "Seconds"};
constexpr const char* kCoordinateKeys[] = {"GPSLatitude", "GPSLongitude", "GPSDestLatitude", "GPSDestLongitude"};

bool Same(const VString& inText, const char* inName) { return inText.EqualToString(VString(inName), false); }

bool SameKey(const VValueBag::StKey& inKey, const VValueBag::StKey& inOther)
{
    return inKey.EqualToBytes(inOther.GetKeyUTF8(), inOther.GetKeyLength());
}

const FlashPart* FindFlashPart(const VValueBag::StKey& inBlock, const VString& inKey, const VString& inSubKey)
{
    if (!SameKey(inBlock, ImageMetaEXIF::EXIF) || !Same(inKey, "Flash"))
        return nullptr;
    for (const FlashPart& part : kFlashParts)
        if (Same(inSubKey, part.fName))
            return &part;
    return nullptr;
}

// The index (0-2) of a sub-key of a GPS triple, or -1.
int FindTriplePart(const VValueBag::StKey& inBlock, const VString& inKey, const VString& inSubKey)
{
    if (!SameKey(inBlock, ImageMetaGPS::GPS))
        return -1;
    const char* const* parts = nullptr;
    if (Same(inKey, "GPSTimeStamp"))
        parts = kTimeParts;
    for (const char* key : kCoordinateKeys)
        if (Same(inKey, key))
            parts = kCoordinateParts;
    for (int i = 0; parts != nullptr && i < 3; ++i)
        if (Same(inSubKey, parts[i]))
            return i;
    return -1;
}

// A whole number of the text, within 0..inMax.
bool ReadWhole(const std::string& inText, uint64_t inMax, uint64_t& outValue)
{
    if (inText.empty() || inText.size() > 20 || inText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    outValue = std::stoull(inText);
    return outValue <= inMax;
}

// The three rationals of a triple's text ("41/1 24/1 1234/100"); an empty
// text is three zeros.
bool ReadTriple(const std::string& inText, std::string outParts[3])
{
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        outParts[i] = "0/1";
        while (from < inText.size() && inText[from] == ' ')
            ++from;
        if (from >= inText.size()) {
            if (inText.find_first_not_of(' ') == std::string::npos)
                continue;
            return false;
        }
        const size_t to = inText.find(' ', from);
        outParts[i] = inText.substr(from, to == std::string::npos ? to : to - from);
        const size_t slash = outParts[i].find('/');
        uint64_t n = 0, d = 0;
        if (slash == std::string::npos || !ReadWhole(outParts[i].substr(0, slash), 0xFFFFFFFFU, n) ||
            !ReadWhole(outParts[i].substr(slash + 1), 0xFFFFFFFFU, d))
            return false;
        from = to == std::string::npos ? inText.size() : to;
    }
    return true;
}

// A rational's decimal text ("1234/100" -> "12.34"); a zero denominator
// reads as 0.
std::string RationalText(const std::string& inRational)
{
    const size_t slash = inRational.find('/');
    const double n = std::stod(inRational.substr(0, slash));
    const double d = std::stod(inRational.substr(slash + 1));
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", d == 0 ? 0.0 : n / d);
    return text;
}

// A decimal number as a rational with up to six decimals; false for a
// negative or too large number, or no number.
bool DecimalRational(const std::string& inText, std::string& outRational)
{
    char* end = nullptr;
    const double value = std::strtod(inText.c_str(), &end);
    if (inText.empty() || end == inText.c_str() || *end != 0 || !(value >= 0) || value > 4000.0)
        return false;
    uint64_t denominator = 1;
    while (denominator < 1000000 &&
           std::fabs(value * double(denominator) - std::round(value * double(denominator))) > 1e-9)
        denominator *= 10;
    outRational =
        std::to_string(uint64_t(std::llround(value * double(denominator)))) + "/" + std::to_string(denominator);
    return true;
}

}   // namespace

bool GetSubKeyValue(const VValueBag::StKey& inBlock, const VString& inKey, const VString& inSubKey,
                    const VString& inKeyValue, VString& outValue)
{
    outValue.Clear();
    const std::string text = inKeyValue.ToStdString();
    if (const FlashPart* part = FindFlashPart(inBlock, inKey, inSubKey)) {
        uint64_t flash = 0;
        if (!ReadWhole(text, 0xFFFF, flash))
            return false;
        const uint64_t bits = (flash >> part->fShift) & ((1U << part->fWidth) - 1);
        if (part->fBoolean)
            outValue = VString((bits != 0) != part->fInverted ? "true" : "false");
        else
            outValue = VString(std::to_string(bits).c_str());
        return true;
    }
    const int index = FindTriplePart(inBlock, inKey, inSubKey);
    std::string parts[3];
    if (index < 0 || text.empty() || !ReadTriple(text, parts))
        return false;
    outValue = VString(RationalText(parts[index]).c_str());
    return true;
}

bool SetSubKeyValue(const VValueBag::StKey& inBlock, const VString& inKey, const VString& inSubKey,
                    const VString& inKeyValue, const VString& inValue, VString& outKeyValue)
{
    outKeyValue.Clear();
    const std::string text = inKeyValue.ToStdString();
    const std::string value = inValue.ToStdString();
    if (const FlashPart* part = FindFlashPart(inBlock, inKey, inSubKey)) {
        uint64_t flash = 0;
        if (!text.empty() && !ReadWhole(text, 0xFFFF, flash))
            return false;
        uint64_t bits = 0;
        if (part->fBoolean) {
            bool on = false;
            if (inValue.EqualToString(VString("true"), false) || value == "1")
                on = true;
            else if (!inValue.EqualToString(VString("false"), false) && value != "0")
                return false;
            bits = on != part->fInverted ? 1 : 0;
        } else if (!ReadWhole(value, (1U << part->fWidth) - 1, bits)) {
            return false;
        }
        const uint64_t mask = uint64_t((1U << part->fWidth) - 1) << part->fShift;
        flash = (flash & ~mask) | (bits << part->fShift);
        outKeyValue = VString(std::to_string(flash).c_str());
        return true;
    }
    const int index = FindTriplePart(inBlock, inKey, inSubKey);
    std::string parts[3];
    if (index < 0 || !ReadTriple(text, parts) || !DecimalRational(value, parts[index]))
        return false;
    outKeyValue = VString((parts[0] + " " + parts[1] + " " + parts[2]).c_str());
    return true;
}

}   // namespace ImageMeta

VValueBag* ReadPictureMetadata(const uint8_t* inBytes, size_t inSize)
{
    if (inBytes == nullptr || inSize == 0 || !IsMetadataFormat(inBytes, inSize))
        return nullptr;
    PrepareExiv2();
    try {
        std::vector<uint8_t> copy;
        Exiv2::Image::AutoPtr image = OpenCopy(inBytes, inSize, copy);
        if (image.get() == nullptr)
            return nullptr;
        image->readMetadata();
        VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
        VRefPtr<VValueBag> groups[4];
        for (const Exiv2::Exifdatum& d : image->exifData()) {
            // Thumbnails and undefined blobs are no text.
            if (d.typeId() == Exiv2::undefined && d.key() != "Exif.Photo.UserComment")
                continue;
            AddValue(*bag, groups, d.key(), d.toString());
        }
        for (const Exiv2::Iptcdatum& d : image->iptcData())
            AddValue(*bag, groups, d.key(), d.toString());
        if (bag->IsEmpty())
            return nullptr;
        return RetainRefCountable(bag.Get());
    } catch (...) {
        return nullptr;
    }
}

VError WritePictureMetadata(const uint8_t* inBytes, size_t inSize, const VValueBag& inMetadata,
                            std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    if (inBytes == nullptr || inSize == 0 || !IsMetadataFormat(inBytes, inSize))
        return vThrowError(VE_PICTURE_CANNOT_ENCODE);
    PrepareExiv2();
    try {
        std::vector<uint8_t> copy;
        Exiv2::Image::AutoPtr image = OpenCopy(inBytes, inSize, copy);
        if (image.get() == nullptr)
            return vThrowError(VE_PICTURE_BAD_DATA);
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        Exiv2::IptcData& iptc = image->iptcData();
        // Every value set, as exiv2 holds it: the bytes written must give
        // each back.
        std::vector<std::pair<std::string, std::string>> setExif, setIptc;
        for (size_t g = 0; g < 4; ++g) {
            const VValueBag* group = inMetadata.GetUniqueElement(*kGroups[g].fKey);
            if (group == nullptr)
                continue;
            for (VIndex i = 1; i <= group->GetAttributesCount(); ++i) {
                VString name;
                const VValueSingle* value = group->GetNthAttribute(i, &name);
                if (value == nullptr)
                    continue;
                VString text;
                value->GetString(text);
                const std::string key = std::string(kGroups[g].fPrefix) + name.ToStdString();
                const std::string content = text.ToStdString();
                if (g == 3) {
                    const Exiv2::IptcKey iptcKey(key);
                    for (auto it = iptc.findKey(iptcKey); it != iptc.end(); it = iptc.findKey(iptcKey))
                        iptc.erase(it);
                    // Repeated values (keywords) were joined with ";".
                    size_t from = 0;
                    do {
                        const size_t to = content.find(';', from);
                        const std::string part = content.substr(from, to == std::string::npos ? to : to - from);
                        Exiv2::Value::AutoPtr v = Exiv2::Value::create(Exiv2::IptcDataSets::dataSetType(
                            iptcKey.tag(), iptcKey.record()));
                        if (v->read(part) == 0 && iptc.add(iptcKey, v.get()) == 0)
                            setIptc.emplace_back(key, v->toString());
                        from = to == std::string::npos ? to : to + 1;
                    } while (from != std::string::npos);
                } else {
                    // A tag of that name is replaced, whatever type the
                    // bytes gave it: the new value takes the tag's own type.
                    const Exiv2::ExifKey exifKey(key);
                    for (auto it = exif.findKey(exifKey); it != exif.end(); it = exif.findKey(exifKey))
                        exif.erase(it);
                    exif[key] = content;
                    setExif.emplace_back(key, exif[key].toString());
                }
            }
        }
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        const long size = io.size();
        if (size <= 0)
            return vThrowError(VE_PICTURE_CANNOT_ENCODE);
        io.seek(0, Exiv2::BasicIo::beg);
        Exiv2::DataBuf buffer = io.read(size);
        outBytes.assign(buffer.pData_, buffer.pData_ + buffer.size_);
        if (!ReadsBack(outBytes, setExif, setIptc)) {
            outBytes.clear();
            return vThrowError(VE_PICTURE_CANNOT_ENCODE);
        }
    } catch (...) {
        outBytes.clear();
        return vThrowError(VE_PICTURE_CANNOT_ENCODE);
    }
    // Damaged bytes (two metadata segments, a cut file) may take the
    // metadata and still not give it back: such a write has failed. Every
    // tag written must be read again (its value in the format's own
    // notation, which may differ from the text given).
    if (!inMetadata.IsEmpty()) {
        VRefPtr<VValueBag> back = AdoptRef(ReadPictureMetadata(outBytes.data(), outBytes.size()));
        bool found = bool(back);
        for (size_t g = 0; found && g < 4; ++g) {
            const VValueBag* written = inMetadata.GetUniqueElement(*kGroups[g].fKey);
            const VValueBag* read = back->GetUniqueElement(*kGroups[g].fKey);
            for (VIndex i = 1; found && written != nullptr && i <= written->GetAttributesCount(); ++i) {
                VString name;
                (void)written->GetNthAttribute(i, &name);
                found = read != nullptr && read->GetAttribute(VValueBag::StKey(name.ToStdString().c_str())) != nullptr;
            }
        }
        if (!found) {
            outBytes.clear();
            return vThrowError(VE_PICTURE_CANNOT_ENCODE);
        }
    }
    return VE_OK;
}

}  // namespace ovak

#pragma GCC diagnostic pop

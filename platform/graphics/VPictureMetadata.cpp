// Encoding options and metadata bags, and their reading from and writing
// into JPEG, PNG and TIFF bytes through libexiv2 (in memory only: exiv2
// opens no file). exiv2 reports failures by exceptions: every call is
// guarded, and its log is muted.
#include "platform/graphics/VPictureMetadata.h"

#include <cmath>
#include <string>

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

}  // namespace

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
                        if (v->read(part) == 0)
                            iptc.add(iptcKey, v.get());
                        from = to == std::string::npos ? to : to + 1;
                    } while (from != std::string::npos);
                } else {
                    // A tag of that name is replaced, whatever type the
                    // bytes gave it: the new value takes the tag's own type.
                    const Exiv2::ExifKey exifKey(key);
                    for (auto it = exif.findKey(exifKey); it != exif.end(); it = exif.findKey(exifKey))
                        exif.erase(it);
                    exif[key] = content;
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

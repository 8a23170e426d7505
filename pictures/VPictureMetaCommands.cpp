// The picture metadata commands (see detail/VPictureMetaCommands.h): names
// route each value to a block of the metadata (IPTC, TIFF, EXIF, GPS), one
// key of a block, or the whole metadata; blocks and the whole metadata go
// through XML DOM elements, keys through text converted as the XML
// commands convert it. The metadata itself is read and written by the
// drawing layer (over exiv2); writing it keeps the picture's own bytes
// otherwise unchanged.
#include "pictures/detail/VPictureMetaCommands.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureMetadata.h"
#include "platform/xml/VXMLDom.h"
#include "soap/VXMLMgr.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak::pictcmds {

namespace {

// The XML error of an element reference that names no element.
constexpr int32_t kErrNotAnElement = 55610;
// Language errors: an array of a kind that holds no text, numbers, dates or
// times; a value of the wrong kind for its name.
constexpr int kErrArrayKind = 52;
constexpr int kErrValueKind = 54;

// The blocks by their language names (any case).
struct MetaBlock {
    const char* fName;
    const VValueBag::StKey* fKey;
};
const MetaBlock kMetaBlocks[] = {
    {"IPTC", &ImageMetaIPTC::IPTC},
    {"TIFF", &ImageMetaTIFF::TIFF},
    {"EXIF", &ImageMetaEXIF::EXIF},
    {"GPS", &ImageMetaGPS::GPS},
};
constexpr char kWholeMetadata[] = "Metadatas";

const VValueBag::StKey* BlockKey(const VString& inName)
{
    for (const MetaBlock& block : kMetaBlocks)
        if (inName.EqualToString(VString(block.fName), false))
            return block.fKey;
    return nullptr;
}

// A name as the commands read it: the whole metadata (empty or
// "Metadatas"), a block, or a path of a block, a key and, optionally, a
// sub-key (a part of the key's structured value). Parts after the third
// are not used.
struct MetaName {
    bool fWhole = false;
    const VValueBag::StKey* fBlock = nullptr;
    VString fKey;
    VString fSubKey;
    bool fPath = false;
};

bool ParseName(const VString& inName, MetaName& outName)
{
    std::vector<VString> parts;
    inName.GetSubStrings('/', parts, true);
    if (parts.size() <= 1) {
        outName.fWhole = inName.IsEmpty() || inName.EqualToString(VString(kWholeMetadata), false);
        outName.fBlock = outName.fWhole ? nullptr : BlockKey(inName);
        return outName.fWhole || outName.fBlock != nullptr;
    }
    outName.fPath = true;
    outName.fBlock = BlockKey(parts[0]);
    outName.fKey = parts[1];
    if (parts.size() >= 3) {
        outName.fSubKey = parts[2];
        if (outName.fSubKey.IsEmpty())
            return false;
    }
    return outName.fBlock != nullptr && !outName.fKey.IsEmpty();
}

// The XML settings the values are converted with: dates and times in their
// ISO forms.
const VXMLSettings& MetaXMLSettings()
{
    static const VXMLSettings sSettings = [] {
        VXMLSettings settings;
        settings.fDateEncoding = 5;
        settings.fTimeEncoding = 5;
        return settings;
    }();
    return sSettings;
}

// The element that parameter n names, or null with the XML error raised.
xc::DOMElement* ElementParam(runtime8zLink* inLink, int inNumber)
{
    VString reference;
    if (!GetStringParam(inLink, inNumber, reference))
        return nullptr;
    XML8ZDoc* document = nullptr;
    xc::DOMNode* node = nullptr;
    ExtractNodeInfoFromReference(reference, document, &node, true, VXMLMgr::Get(inLink));
    if (node == nullptr || node->getNodeType() != xc::DOMNode::ELEMENT_NODE) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kErrNotAnElement);
        return nullptr;
    }
    return static_cast<xc::DOMElement*>(node);
}

bool IsTextArrayKind(uint8_t inKind)
{
    return inKind == CV_StrArray || inKind == CV_StrUnicodeArray || inKind == CV_StrFixArray;
}

// The arrays whose elements a key's values come from: texts, numbers,
// dates and times.
bool IsValueArrayKind(uint8_t inKind)
{
    return IsTextArrayKind(inKind) || inKind == CV_RealArray || inKind == CV_ShortArray || inKind == CV_LongArray ||
           inKind == CV_DateArray || inKind == CV_TimeArray;
}

using Cell = champvar_template<256>;

// The elements of array parameter n as texts, converted as the XML
// commands convert values; false when one does not convert.
bool ArrayParamTexts(runtime8zLink* inLink, int inNumber, std::vector<VString>& outTexts)
{
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, inNumber, true));
    Cell array;   // a shallow copy, not disposed of
    BuildEmptyCV(CV_Undefined, 0, &array);
    if (!source || source->GetValue(array) != kDS_OK || !IsArrayKind(array.fKind))
        return false;
    const int count = GetArraySize(&array);
    bool ok = true;
    for (int i = 1; ok && i <= count; ++i) {
        Cell element;
        BuildEmptyCV(CV_Undefined, 0, &element);
        bool owns = false;
        VString text;
        ok = GetArrayCVElem(&array, i, -1, &element, &owns, false) == kCV_OK &&
             VXMLMgr::CvToText(element, text, false, MetaXMLSettings(), false);
        if (owns)
            DisposeCV(&element);
        outTexts.push_back(text);
    }
    return ok;
}

// A number of a value's text, with either decimal separator; false for a
// text that is not all a number.
bool NumberOfText(const VString& inText, double& outNumber)
{
    std::string text = inText.ToStdString();
    for (char& c : text)
        if (c == ',')
            c = '.';
    char* end = nullptr;
    outNumber = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(outNumber);
}

// Array parameter n, of its own kind, gets the texts; false with language
// error 52 when one does not read as its elements' kind (dates and times
// are not read back from metadata texts).
bool SetArrayParamTexts(runtime8zLink* inLink, int inNumber, uint8_t inKind, const std::vector<VString>& inTexts)
{
    if (IsTextArrayKind(inKind))
        return systemcmds::SetTextArrayParam(inLink, inNumber, inTexts);
    std::vector<double> numbers;
    for (const VString& text : inTexts) {
        double number = 0;
        const bool whole = inKind != CV_RealArray;
        const double limit = inKind == CV_ShortArray ? 32767.0 : 2147483647.0;
        if ((inKind != CV_RealArray && inKind != CV_ShortArray && inKind != CV_LongArray) ||
            !NumberOfText(text, number) || (whole && (number != std::floor(number) || std::fabs(number) > limit))) {
            zsyntax(kErrArrayKind, inLink);
            return false;
        }
        numbers.push_back(number);
    }
    VDataSource_array_link array(inLink, inNumber, false);
    const int32_t count = int32_t(numbers.size());
    if (array.GetTarget() == nullptr || !array.ResizeForKindAndReport(0, inKind, 0, true) ||
        !array.ResizeForKindAndReport(count, inKind, 0, true))
        return false;
    EDataSourceError err = kDS_OK;
    for (int32_t i = 1; i <= count && err == kDS_OK; ++i) {
        const double number = numbers[size_t(i) - 1];
        err = inKind == CV_RealArray    ? array.SetReal(i, number)
              : inKind == CV_ShortArray ? array.SetWord(i, int16_t(number))
                                        : array.SetLong(i, int32_t(number));
    }
    if (err == kDS_OK)
        err = array.Flush();
    return ReportDataSourceError(inLink->fBlock, err, inKind, false, 62);
}

// Several values of one key are kept as one text, joined as IPTC repeats
// are.
VString JoinValues(const std::vector<VString>& inValues)
{
    VString joined;
    for (size_t i = 0; i < inValues.size(); ++i) {
        if (i > 0)
            joined += ";";
        joined += inValues[i];
    }
    return joined;
}

// The metadata the picture carries now, read at the first need.
class CurrentMetadata {
public:
    explicit CurrentMetadata(const VPicture& inPicture) : fPicture(inPicture) {}
    const VValueBag* Get()
    {
        if (!fRead) {
            fRead = true;
            StErrorDrop drop;
            VRefPtr<VPictureData> data;
            if (!fPicture.IsPictEmpty() && VPictureData::CreateFromPicture(fPicture, data) == VE_OK)
                fBag = AdoptRef(data->RetainMetadatas());
        }
        return fBag.Get();
    }

private:
    const VPicture& fPicture;
    VRefPtr<VValueBag> fBag;
    bool fRead = false;
};

// One (name, value) pair into the metadata being written; false on any
// failure (the language errors raised where the rules say).
bool SetOnePair(runtime8zLink* inLink, int inName, VValueBag& ioSettings, CurrentMetadata& ioCurrent)
{
    VString text;
    if (!GetStringParam(inLink, inName, text))
        return false;
    MetaName name;
    if (!ParseName(text, name))
        return false;
    ImageEncoding::stWriter encoding(&ioSettings);
    VRefPtr<VValueBag> metadata = AdoptRef(encoding.CreateOrRetainMetadatas());
    if (!metadata)
        return false;
    if (!name.fPath) {
        xc::DOMElement* element = ElementParam(inLink, inName + 1);
        if (element == nullptr)
            return false;
        VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
        try {
            ReadBagFromDomXML(element, *bag);
        } catch (...) {
            return false;
        }
        if (name.fWhole) {
            ioSettings.RemoveElements(ImageMeta::Metadatas);
            return ioSettings.AddElement(ImageMeta::Metadatas, bag.Get());
        }
        metadata->RemoveElements(*name.fBlock);
        return metadata->AddElement(*name.fBlock, bag.Get());
    }
    VString value;
    const uint8_t kind = GetParamKind(inLink, inName + 1);
    const std::string keyName = name.fKey.ToStdString();   // the key's bytes, which the key does not own
    const VValueBag::StKey key(keyName.c_str());
    if (!name.fSubKey.IsEmpty()) {
        // One part of a key's value: the rest of the key as the metadata
        // being written has it, else as the picture has it.
        if (IsArrayKind(kind)) {
            zsyntax(kErrValueKind, inLink);
            return false;
        }
        if (!VXMLMgr::GetXMLTextParam(inLink, inName + 1, value, false, MetaXMLSettings(), false))
            return false;
        VString current;
        const VValueBag* written = metadata->GetUniqueElement(*name.fBlock);
        if (written == nullptr || !written->GetString(key, current)) {
            const VValueBag* picture = ioCurrent.Get();
            const VValueBag* block = picture != nullptr ? picture->GetUniqueElement(*name.fBlock) : nullptr;
            if (block == nullptr || !block->GetString(key, current))
                current.Clear();
        }
        VString keyValue;
        if (!ImageMeta::SetSubKeyValue(*name.fBlock, name.fKey, name.fSubKey, current, value, keyValue))
            return false;
        value = keyValue;
    } else if (IsArrayKind(kind)) {
        std::vector<VString> values;
        if (!IsValueArrayKind(kind)) {
            zsyntax(kErrArrayKind, inLink);
            return false;
        }
        if (!ArrayParamTexts(inLink, inName + 1, values)) {
            zsyntax(kErrArrayKind, inLink);
            return false;
        }
        value = JoinValues(values);
    } else if (!VXMLMgr::GetXMLTextParam(inLink, inName + 1, value, false, MetaXMLSettings(), false)) {
        return false;
    }
    VValueBag* block = metadata->GetUniqueElement(*name.fBlock);
    if (block == nullptr) {
        VRefPtr<VValueBag> created = AdoptRef(new VValueBag());
        if (!metadata->AddElement(*name.fBlock, created.Get()))
            return false;
        block = created.Get();
    }
    return block->SetString(key, value);
}

// One (name, variable) pair read from the metadata. outFound is false when
// the key is missing (the variable is then left as it was).
bool GetOnePair(runtime8zLink* inLink, int inName, const VValueBag& inMetadata, bool& outFound)
{
    outFound = true;
    VString text;
    if (!GetStringParam(inLink, inName, text))
        return false;
    MetaName name;
    if (!ParseName(text, name))
        return false;
    if (!name.fPath) {
        xc::DOMElement* element = ElementParam(inLink, inName + 1);
        if (element == nullptr)
            return false;
        const VValueBag* bag = name.fWhole ? &inMetadata : inMetadata.GetUniqueElement(*name.fBlock);
        if (bag == nullptr)
            return false;
        try {
            WriteBagToDomXML(*bag, element);
        } catch (...) {
            return false;
        }
        return true;
    }
    // The target must be a variable, field or array that takes a value.
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSource(inLink, inName + 1, false));
    if (!target) {
        zsyntax(kErrValueKind, inLink);
        return false;
    }
    const uint8_t kind = GetParamKind(inLink, inName + 1);
    if (!name.fSubKey.IsEmpty() && IsArrayKind(kind)) {
        zsyntax(kErrValueKind, inLink);
        return false;
    }
    const VValueBag* block = inMetadata.GetUniqueElement(*name.fBlock);
    VString value;
    if (block == nullptr || !block->GetString(VValueBag::StKey(name.fKey.ToStdString().c_str()), value)) {
        outFound = false;
        return true;
    }
    if (!name.fSubKey.IsEmpty()) {
        VString part;
        if (!ImageMeta::GetSubKeyValue(*name.fBlock, name.fKey, name.fSubKey, value, part)) {
            outFound = false;
            return true;
        }
        VXMLMgr::SetTextParam(part, inLink, inName + 1);
        return true;
    }
    if (IsArrayKind(kind)) {
        if (!IsValueArrayKind(kind)) {
            zsyntax(kErrArrayKind, inLink);
            return false;
        }
        std::vector<VString> values;
        value.GetSubStrings(';', values, true);
        return !values.empty() && SetArrayParamTexts(inLink, inName + 1, kind, values);
    }
    VXMLMgr::SetTextParam(value, inLink, inName + 1);
    return true;
}

}   // namespace

void do_SetPictureMeta(runtime8zLink* inLink)
{
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    VRefPtr<VValueBag> settings = AdoptRef(new VValueBag());
    CurrentMetadata current(picture);
    bool ok = true;
    for (int n = 2; ok && n + 1 <= int(inLink->fParameterCount); n += 2)
        ok = SetOnePair(inLink, n, *settings, current);
    const VValueBag* metadata = settings->GetUniqueElement(ImageMeta::Metadatas);
    VPicture written = picture;
    if (ok) {
        // The metadata go into the picture's own bytes: its pixels are not
        // encoded again. A picture whose format carries no metadata fails.
        StErrorDrop drop;
        VRefPtr<VPictureData> data;
        std::vector<uint8_t> bytes;
        ok = !picture.IsPictEmpty() && VPictureData::CreateFromPicture(picture, data) == VE_OK;
        if (ok && metadata != nullptr && !metadata->IsEmpty())
            ok = WritePictureMetadata(picture.GetDataPtr(), picture.GetDataSize(), *metadata, bytes) == VE_OK &&
                 written.FromPtr(bytes.data(), bytes.size(), data->GetKind()) == VE_OK;
    }
    if (ok)
        ok = SetVPictureParam(inLink, 1, written);
    valuecmds::SetOK(inLink, ok);
}

void do_GetPictureMeta(runtime8zLink* inLink)
{
    VPicture picture;
    if (!GetVPictureParam(inLink, 1, picture))
        return;
    VRefPtr<VValueBag> metadata;
    {
        StErrorDrop drop;
        VRefPtr<VPictureData> data;
        if (!picture.IsPictEmpty() && VPictureData::CreateFromPicture(picture, data) == VE_OK)
            metadata = AdoptRef(data->RetainMetadatas());
    }
    if (!metadata) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    bool ok = true;
    bool allFound = true;
    for (int n = 2; ok && n + 1 <= int(inLink->fParameterCount); n += 2) {
        bool found = true;
        ok = GetOnePair(inLink, n, *metadata, found);
        allFound = allFound && found;
    }
    valuecmds::SetOK(inLink, ok && allFound);
}

}   // namespace ovak::pictcmds

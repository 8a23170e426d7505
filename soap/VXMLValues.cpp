// Language values as XML text and back: numbers, booleans, dates and times
// in XML Schema lexical forms chosen by the settings, BLOBs and pictures as
// Base64 (pictures as PNG unless the settings keep their own format).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/core/VBase64Coder.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"
#include "platform/core/VTime.h"
#include "platform/mac/MacHandles.h"
#include "soap/VXMLMgr.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

namespace {

const char kXML_HEADER_BASE64[] = "data:;base64,";
const char kNoDate[] = "0000-00-00T00:00:00Z";

// Offset of local time from UTC at a UTC instant, in minutes.
int32_t xmlval_LocalOffsetMinutes(int64_t inUTCSeconds)
{
    time_t t = time_t(inUTCSeconds);
    struct tm local;
    localtime_r(&t, &local);
    return int32_t(local.tm_gmtoff / 60);
}

void xmlval_AppendOffset(int32_t inMinutes, std::string& ioText)
{
    char buffer[16];
    const char sign = inMinutes < 0 ? '-' : '+';
    const int32_t m = inMinutes < 0 ? -inMinutes : inMinutes;
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", sign, int(m / 60), int(m % 60));
    ioText += buffer;
}

// Date forms: 1 date with the local offset, 2 date, 3 date and midnight,
// 4 date in UTC, 5 date and midnight in UTC.
VString xmlval_DateText(const datum& inDate, int32_t inEncoding)
{
    if (inEncoding < 1 || inEncoding > 5)
        return VString(kNoDate);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", int(inDate.year), int(inDate.month), int(inDate.day));
    std::string text(buffer);
    switch (inEncoding) {
        case 1: {
            struct tm local {};
            local.tm_year = inDate.year - 1900;
            local.tm_mon = inDate.month - 1;
            local.tm_mday = inDate.day;
            local.tm_isdst = -1;
            xmlval_AppendOffset(xmlval_LocalOffsetMinutes(int64_t(mktime(&local))), text);
            break;
        }
        case 3: text += "T00:00:00"; break;
        case 4: text += "Z"; break;
        case 5: text += "T00:00:00Z"; break;
        default: break;
    }
    return VString(text.c_str());
}

// Time forms: 1 time of day with the local offset, 2 duration in hours,
// minutes and seconds, 3 time of day, 4 duration in seconds, 5 time of day
// in UTC.
VString xmlval_TimeText(int32_t inSeconds, int32_t inEncoding)
{
    if (inEncoding < 1 || inEncoding > 5)
        return VString(kNoDate);
    char buffer[48];
    if (inEncoding == 2 || inEncoding == 4) {
        const int64_t s = inSeconds < 0 ? -int64_t(inSeconds) : int64_t(inSeconds);
        const char* sign = inSeconds < 0 ? "-" : "";
        if (inEncoding == 4)
            std::snprintf(buffer, sizeof buffer, "%sPT%lldS", sign, (long long)s);
        else
            std::snprintf(buffer, sizeof buffer, "%sPT%lldH%lldM%lldS", sign, (long long)(s / 3600),
                          (long long)(s / 60 % 60), (long long)(s % 60));
        return VString(buffer);
    }
    // A time of today: midnight local today plus the seconds.
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = int(inSeconds);
    local.tm_isdst = -1;
    const time_t instant = mktime(&local);
    struct tm shown;
    if (inEncoding == 5)
        gmtime_r(&instant, &shown);
    else
        localtime_r(&instant, &shown);
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", shown.tm_hour, shown.tm_min, shown.tm_sec);
    std::string text(buffer);
    if (inEncoding == 1)
        xmlval_AppendOffset(int32_t(shown.tm_gmtoff / 60), text);
    else if (inEncoding == 5)
        text += "Z";
    return VString(text.c_str());
}

// Reads [date][T][time][zone]; the zone is applied; a missing zone is local
// time, a missing date today's. False when the text is none of these forms.
// Not the toolbox's ISO reader: the XML Schema values a service sends come
// as a date, a time or both, with any count of fraction digits and text
// after them, and a time alone is today's.
bool xmlval_ReadDateTime(const std::string& inText, int64_t& outUTCSeconds)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    const char* p = inText.c_str();
    bool hasDate = false;
    int used = 0;
    if (std::sscanf(p, "%d-%d-%d%n", &year, &month, &day, &used) == 3 && used >= 8) {
        hasDate = true;
        p += used;
        if (*p == 'T')
            ++p;
    }
    bool hasTime = false;
    if (std::sscanf(p, "%d:%d:%lf%n", &hour, &minute, &second, &used) == 3) {
        hasTime = true;
        p += used;
    }
    if (!hasDate && !hasTime)
        return false;
    bool zoned = false;
    int32_t offset = 0;
    if (*p == 'Z') {
        zoned = true;
    } else if (*p == '+' || *p == '-') {
        int oh = 0, om = 0;
        if (std::sscanf(p + 1, "%d:%d", &oh, &om) >= 1) {
            zoned = true;
            offset = (oh * 60 + om) * (*p == '-' ? -1 : 1);
        }
    }
    struct tm parts {};
    if (hasDate) {
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
    } else {
        time_t now = time(nullptr);
        struct tm today;
        localtime_r(&now, &today);
        parts.tm_year = today.tm_year;
        parts.tm_mon = today.tm_mon;
        parts.tm_mday = today.tm_mday;
    }
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = int(second);
    if (zoned) {
        outUTCSeconds = int64_t(timegm(&parts)) - int64_t(offset) * 60;
    } else {
        parts.tm_isdst = -1;
        outUTCSeconds = int64_t(mktime(&parts));
    }
    return true;
}

// An XML duration (PnYnMnDTnHnMnS, years as 365 days and months as 30)
// in seconds; 0 for anything else.
int64_t xmlval_ReadDuration(const std::string& inText)
{
    const char* p = inText.c_str();
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    if (*p != 'P')
        return 0;
    ++p;
    bool inTime = false;
    double total = 0;
    while (*p != 0) {
        if (*p == 'T') {
            inTime = true;
            ++p;
            continue;
        }
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        if (end == p || *end == 0)
            break;
        switch (*end) {
            case 'Y': total += value * 365 * 86400; break;
            case 'M': total += inTime ? value * 60 : value * 30 * 86400; break;
            case 'W': total += value * 7 * 86400; break;
            case 'D': total += value * 86400; break;
            case 'H': total += value * 3600; break;
            case 'S': total += value; break;
            default: return 0;
        }
        p = end + 1;
    }
    return int64_t(negative ? -total : total);
}

// The XML text of binary bytes: Base64 (after the data header when asked
// and the settings want it), or the bytes read as UTF-8.
bool xmlval_BytesToText(const void* inBytes, size_t inSize, bool inWithHeader, const VXMLSettings& inSettings,
                        bool inBinaryAsText, VString& outText)
{
    outText.Clear();
    if (inBytes == nullptr || inSize == 0)
        return true;
    if (inBinaryAsText) {
        outText.FromUTF8(static_cast<const char*>(inBytes), VSize(inSize));
        return true;
    }
    VMemoryBuffer<> encoded;
    if (!Base64Coder::Encode(inBytes, VSize(inSize), encoded))
        return false;
    if (inWithHeader && inSettings.fBinaryDataURI)
        outText.AppendCString(kXML_HEADER_BASE64);
    outText.AppendString(
        VString(std::string(static_cast<const char*>(encoded.GetDataPtr()), encoded.GetDataSize()).c_str()));
    return true;
}

// The bytes a picture is written with: PNG, or with fPictureAsPNG off its
// own format. A picture no codec reads, or that does not encode, gives none.
std::vector<uint8_t> xmlval_PictureBytes(const VPicture& inPicture, const VXMLSettings& inSettings)
{
    const uint8_t* bytes = inPicture.GetDataPtr();
    const size_t size = inPicture.GetDataSize();
    if (!inSettings.fPictureAsPNG)
        return std::vector<uint8_t>(bytes, bytes + size);
    StErrorDrop dropped;   // a picture that does not convert is written empty, not raised
    VRefPtr<VPictureData> data;
    VRefPtr<VPictureData> png;
    if (VPictureData::Create(bytes, size, inPicture.GetKindText(), data) != VE_OK ||
        data->Encode(VString("image/png"), nullptr, png) != VE_OK || png.Get() == nullptr)
        return {};
    return std::vector<uint8_t>(png->GetDataPtr(), png->GetDataPtr() + png->GetDataSize());
}

}  // namespace

bool VXMLMgr::CvToText(const champvar_template<256>& inValue, VString& outText, bool inWithHeader,
                       const VXMLSettings& inSettings, bool inBinaryAsText)
{
    const uint8_t kind = inValue.fKind;
    if (IsAlphaKind(kind))
        return CVToString(inValue, outText);
    switch (kind) {
        case CV_Real:
        case CV_Float: {
            double value = 0;
            (void)CVToReal(inValue, &value, false);
            char buffer[40];
            if (std::isnan(value))
                std::snprintf(buffer, sizeof buffer, "NaN");
            else if (std::isinf(value))
                std::snprintf(buffer, sizeof buffer, value < 0 ? "-INF" : "INF");
            else
                std::snprintf(buffer, sizeof buffer, "%.17g", value);
            // The shortest text that reads back to the same real, with an
            // exponent only where the full form needs one (50, not 5e+01).
            const bool exponent = std::strchr(buffer, 'e') != nullptr;
            for (int digits = 1; digits <= 17 && std::isfinite(value); ++digits) {
                char shorter[40];
                std::snprintf(shorter, sizeof shorter, "%.*g", digits, value);
                if (std::strtod(shorter, nullptr) == value && (exponent || std::strchr(shorter, 'e') == nullptr)) {
                    std::memcpy(buffer, shorter, sizeof shorter);
                    break;
                }
            }
            outText = VString(buffer);
            return true;
        }
        case CV_Word:
        case CV_Long:
        case CV_Long8: {
            long long value = 0;
            (void)CVToLong8(inValue, &value, false);
            outText.Clear();
            outText.AppendLong8(value);
            return true;
        }
        case CV_Bool: {
            bool value = false;
            (void)CVToBool(inValue, &value, false);
            outText = VString(value ? "true" : "false");
            return true;
        }
        case CV_Undefined: outText.Clear(); return true;
        case CV_Date: outText = xmlval_DateText(cv_Get<datum>(inValue, kCVOffPayload), inSettings.fDateEncoding); return true;
        case CV_Time:
            outText = xmlval_TimeText(cv_Get<int32_t>(inValue, kCVOffPayload), inSettings.fTimeEncoding);
            return true;
        case CV_Blob: {
            char** handle = cv_Get<char**>(inValue, kCVOffBlobHandle);
            const int32_t size = handle != nullptr ? GetHandleSize(handle) : 0;
            if (handle == nullptr || size <= 0) {
                outText.Clear();
                return true;
            }
            return xmlval_BytesToText(*handle, size_t(size), inWithHeader, inSettings, inBinaryAsText, outText);
        }
        case CV_Picture: {
            const VPicture* picture = cv_Get<VPicture*>(inValue, kCVOffPayload);
            if (picture == nullptr || picture->IsPictEmpty()) {
                outText.Clear();
                return true;
            }
            const std::vector<uint8_t> bytes = xmlval_PictureBytes(*picture, inSettings);
            return xmlval_BytesToText(bytes.data(), bytes.size(), inWithHeader, inSettings, inBinaryAsText, outText);
        }
        default:
            return false;   // pointers, objects, arrays: no XML text
    }
}

bool VXMLMgr::GetXMLTextParam(runtime8zLink* inLink, int inNumber, VString& outText, bool inWithHeader,
                              const VXMLSettings& inSettings, bool inBinaryAsText)
{
    if (inLink == nullptr || inNumber < 1 || inNumber > inLink->fParameterCount)
        return false;
    champvar_template<256> cell;
    GetParamCV(inLink, inNumber, cell);
    const bool ok = CvToText(cell, outText, inWithHeader, inSettings, inBinaryAsText);
    DisposeCV(&cell);
    return ok;
}

namespace {

// Returned by an in-place store that leaves the work to the general path.
constexpr EDataSourceError xmlval_kNotInPlace = -1000;

// A variable holding text or nothing yet takes the text as the store of a
// handed-over text value does (the old value freed, the new one in its
// place); any other kind takes the general path.
EDataSourceError xmlval_StoreText(VDSCell& ioCell, void* inText, bool& outChanged)
{
    if (ioCell.fKind != CV_StrUnicode && ioCell.fKind != CV_Undefined)
        return xmlval_kNotInPlace;
    // A text read before leaves a buffer that the next text of its length
    // or less is written into.
    if (ReplaceCVWithVString(*static_cast<const VString*>(inText), &ioCell) != kCV_OK)
        return xmlval_kNotInPlace;
    outChanged = true;
    return kDS_OK;
}

}   // namespace

bool VXMLMgr::StoreTextInPlace(const VString& inText, VDataSource* inSource)
{
    EDataSourceError err = xmlval_kNotInPlace;
    return inSource != nullptr && inSource->ChangeValueInPlace(&xmlval_StoreText, const_cast<VString*>(&inText), err) &&
           err != xmlval_kNotInPlace;
}

bool VXMLMgr::StoreTextInPlace(const VString& inText, VParamVariableHold& ioHeld)
{
    EDataSourceError err = xmlval_kNotInPlace;
    return ioHeld.ChangeInPlace(&xmlval_StoreText, const_cast<VString*>(&inText), err) && err != xmlval_kNotInPlace;
}

void VXMLMgr::SetTextParam(const VString& inText, VDataSource* inSource)
{
    if (inSource == nullptr || StoreTextInPlace(inText, inSource))
        return;
    int16_t length = 0;
    SetTextParam(inText, inSource, inSource->GetValueKind(length));
}

void VXMLMgr::SetTextParam(const VString& inText, VDataSource* inSource, uint8_t inKind)
{
    if (inSource == nullptr)
        return;
    const uint8_t kind = inKind;
    if (IsAlphaKind(kind) || kind == CV_Undefined || kind == CV_Variant) {
        (void)inSource->SetString(inText);   // text goes in as it stands
        return;
    }
    EDataSourceError err = kDS_OK;
    const std::string utf8 = inText.ToStdString();
    if (kind == CV_Real || kind == CV_Word || kind == CV_Long || kind == CV_Long8 || kind == CV_Float) {
        bool integer = true;
        for (size_t i = 0; i < utf8.size(); ++i)
            integer = integer && ((utf8[i] >= '0' && utf8[i] <= '9') || (i == 0 && utf8[i] == '-'));
        if (integer && utf8.size() <= 19) {
            int64_t value = 0;
            for (char c : utf8)
                if (c != '-')
                    value = value * 10 + (c - '0');
            err = inSource->SetLong8(!utf8.empty() && utf8[0] == '-' ? -value : value);
        } else {
            std::string copy = utf8;
            for (char& c : copy)
                if (c == ',')
                    c = '.';
            err = inSource->SetReal(VString(copy.c_str()).GetReal());
        }
    } else if (kind == CV_Date) {
        std::string copy = utf8;
        const size_t plus = copy.find('+');
        if (plus != std::string::npos) {
            copy.resize(plus);
        } else {
            const size_t first = copy.find('-');
            const size_t last = copy.rfind('-');
            if (first != std::string::npos && (first != 4 || last >= 10) && last != first)
                copy.resize(last);
            else if (first != std::string::npos && first != 4)
                copy.resize(last);
        }
        if (copy.find('Z') == std::string::npos)
            copy += "Z";
        datum date{0, 0, 0};
        int64_t seconds = 0;
        if (xmlval_ReadDateTime(copy, seconds)) {
            time_t t = time_t(seconds);
            struct tm utc;
            gmtime_r(&t, &utc);
            date.day = int16_t(utc.tm_mday);
            date.month = int16_t(utc.tm_mon + 1);
            date.year = int16_t(utc.tm_year + 1900);
        }
        err = inSource->SetDate(date);
    } else if (kind == CV_Bool) {
        const bool value = inText.EqualToString(VString("true"), false) || inText.EqualToString(VString("1"), false) ||
                           inText.EqualToString(VString("vrai"), false);
        err = inSource->SetBool(value);
    } else if (kind == CV_Time) {
        int64_t seconds = 0;
        if (!utf8.empty() && utf8[0] != 'P' && utf8.find(':') != std::string::npos) {
            int64_t instant = 0;
            if (xmlval_ReadDateTime(utf8, instant)) {
                time_t t = time_t(instant);
                struct tm local;
                localtime_r(&t, &local);
                seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
            }
        } else {
            seconds = xmlval_ReadDuration(utf8);
        }
        err = inSource->SetTime(int32_t(seconds));
    } else if (kind == CV_Picture) {
        // Base64 after an optional data header; anything else is no picture.
        const size_t comma = utf8.find(',');
        const std::string body = comma == std::string::npos ? utf8 : utf8.substr(comma + 1);
        VMemoryBuffer<> decoded;
        VPicture picture;
        if (!body.empty() && Base64Coder::Decode(body.data(), VSize(body.size()), decoded) &&
            decoded.GetDataSize() > 0) {
            const auto* bytes = static_cast<const uint8_t*>(decoded.GetDataPtr());
            const VPictureCodec* codec = VPictureCodecFactory::Get().FindByData(bytes, decoded.GetDataSize());
            if (codec != nullptr && picture.FromPtr(bytes, decoded.GetDataSize(), codec->GetIdentifier()) != VE_OK)
                picture.Clear();
        }
        err = inSource->SetVPicture(picture);
    } else if (kind == CV_Blob) {
        if (utf8.empty()) {
            err = inSource->SetBlobData(nullptr, 0);
        } else {
            const size_t comma = utf8.find(',');
            const std::string body = comma == std::string::npos ? utf8 : utf8.substr(comma + 1);
            VMemoryBuffer<> decoded;
            bool base64 = !body.empty() && body.size() % 4 == 0;
            for (char c : body)
                base64 = base64 && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=');
            if (base64 && Base64Coder::Decode(body.data(), VSize(body.size()), decoded))
                err = inSource->SetBlobData(decoded.GetDataPtr(), int64_t(decoded.GetDataSize()));
            else
                err = inSource->SetBlobData(utf8.c_str(), int64_t(utf8.size() + 1));
        }
    } else {
        int16_t definedLength = 0;
        if (inSource->GetDefinedKind(definedLength) == CV_Variant)
            err = inSource->SetString(inText);
    }
    (void)err;   // nothing is reported: a text that does not fit gives the kind's fallback
}

void VXMLMgr::SetTextParam(const VString& inText, runtime8zLink* inLink, int inNumber)
{
    if (inLink == nullptr || inNumber < 1 || inNumber > inLink->fParameterCount)
        return;
    // A variable passed by reference: its source held here, without an
    // allocation.
    VParamVariableHold held(inLink, inNumber);
    if (StoreTextInPlace(inText, held))
        return;
    if (VDataSource* source = held.HeldSource()) {
        int16_t length = 0;
        SetTextParam(inText, source, source->GetValueKind(length));
        return;
    }
    VRefPtr<VDataSource> source;
    source.Adopt(CreateDataSource(inLink, inNumber, false));
    if (source.Get() == nullptr)
        return;
    SetTextParam(inText, source.Get());
}

}  // namespace ovak

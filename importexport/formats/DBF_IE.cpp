// dBASE III table files and the system's own binary records.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "importexport/detail/IEValues.h"
#include "importexport/formats/detail/IEFormats.h"
#include "platform/mac/MacHandles.h"
#include "values/VariableBuffer.h"

namespace ovak::ie {

namespace {

void PutLE16(uint8_t* out, uint32_t v)
{
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
}
void PutLE32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(v >> (8 * i));
}
uint32_t LE16(const uint8_t* in) { return uint32_t(in[0]) | uint32_t(in[1]) << 8; }
uint32_t LE32(const uint8_t* in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}
void PutBE32(std::string& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(char(uint8_t(v >> (8 * i))));
}
void PutBE16(std::string& out, uint32_t v)
{
    out.push_back(char(uint8_t(v >> 8)));
    out.push_back(char(uint8_t(v)));
}
uint32_t BE32(const uint8_t* in)
{
    return uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | uint32_t(in[3]);
}

struct DbfColumn {
    char fType = 'C';
    int fLength = 0;
    int fDecimals = 0;
};

DbfColumn DbfColumnOf(IE_Field& ioField)
{
    DbfColumn c;
    switch (ioField.GetKind()) {
        case 0:
        case 24:
            c.fLength = ioField.GetDfltLen(128);
            break;
        case 2:
            c.fLength = 128;
            break;
        case 11:
            c.fLength = 8;
            break;
        case 1:
        case 35:
            c = {'F', 16, 2};
            ioField.SetFormat(VString(), 0);
            break;
        case 25:
            c = {'F', 10, 2};
            ioField.SetFormat(VString(), 0);
            break;
        case 4:
            c = {'D', 8, 0};
            ioField.SetFormat(VString(), 7);
            break;
        case 6:
            c = {'L', 1, 0};
            break;
        case 8:
        case 9:
            c = {'N', 10, 0};
            ioField.SetFormat(VString(), 0);
            break;
        default:
            c.fLength = 0;
            break;
    }
    return c;
}

std::string Fit(std::string inText, size_t inWidth, bool inRight)
{
    if (inText.size() > inWidth)
        inText.resize(inWidth);
    if (inRight)
        return std::string(inWidth - inText.size(), ' ') + inText;
    return inText + std::string(inWidth - inText.size(), ' ');
}

}   // namespace

// ---------------------------------------------------------------------------
// dBASE

bool DBF_IE::WriteHeader()
{
    auto& fields = fSettings->ExportFields();
    std::vector<DbfColumn> columns;
    int32_t recordLength = 1;
    for (auto& f : fields) {
        columns.push_back(DbfColumnOf(*f));
        recordLength += columns.back().fLength;
    }
    if (fields.size() > 254 || recordLength > 0xffff)
        return false;
    std::string header(32, '\0');
    auto* h = reinterpret_cast<uint8_t*>(header.data());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    h[0] = 3;
    h[1] = uint8_t(local.tm_year);
    h[2] = uint8_t(local.tm_mon + 1);
    h[3] = uint8_t(local.tm_mday);
    PutLE32(h + 4, uint32_t(GetAbsRecordCount()));
    PutLE16(h + 8, uint32_t(33 + 32 * fields.size()));
    PutLE16(h + 10, uint32_t(recordLength));
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string d(32, '\0');
        VString name;
        fields[i]->GetName(name, false);
        std::string bytes;
        EncodeText(name, bytes);
        if (bytes.size() > 10)
            bytes.resize(10);   // the eleventh byte stays the terminating NUL
        std::memcpy(d.data(), bytes.data(), bytes.size());
        d[11] = columns[i].fType;
        d[16] = char(uint8_t(columns[i].fLength));
        d[17] = char(uint8_t(columns[i].fDecimals));
        header += d;
    }
    header.push_back('\x0D');
    fRecordLength = recordLength;
    return Write_File(header.data(), header.size());
}

bool DBF_IE::WriteRecord(int32_t inIndex)
{
    std::string record(" ");
    for (auto& f : fSettings->ExportFields()) {
        const IE_Value* v = f->GetValue(inIndex);
        const DbfColumn c = DbfColumnOf(*f);
        switch (f->GetKind()) {
            case 0:
            case 2:
            case 11:
            case 24: {
                VString text;
                f->GetFormattedValue(text, inIndex, false, false);
                std::string bytes;
                EncodeText(text, bytes);
                record += Fit(bytes, size_t(c.fLength), false);
                break;
            }
            case 1:
            case 25:
            case 35: {
                char buffer[400];
                const double real = v != nullptr ? (v->fKind == CV_Real ? v->fReal : double(v->fInteger)) : 0;
                int n = std::snprintf(buffer, sizeof buffer, "%*.*f", c.fLength, c.fDecimals, real);
                if (n < 0 || n > 255 || n > c.fLength)
                    n = std::snprintf(buffer, sizeof buffer, "%*d", c.fLength, 0);
                record += Fit(std::string(buffer, size_t(n)), size_t(c.fLength), true);
                break;
            }
            case 4: {
                char buffer[32];
                const datum d = v != nullptr ? v->fDate : datum{0, 0, 0};
                if (d.year == 0 && d.month == 0 && d.day == 0)
                    record += std::string(8, ' ');
                else {
                    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", d.year, d.month, d.day);
                    record += Fit(buffer, 8, false);
                }
                break;
            }
            case 6:
                record += v != nullptr && v->fBool ? "T" : "F";
                break;
            case 8:
            case 9: {
                char buffer[32];
                int n = std::snprintf(buffer, sizeof buffer, "%*lld", 10, v != nullptr ? (long long)v->fInteger : 0LL);
                if (n > 10)
                    n = std::snprintf(buffer, sizeof buffer, "%*d", 10, 0);
                record += std::string(buffer, size_t(n));
                break;
            }
            default:
                break;
        }
    }
    return Write_File(record.data(), record.size());
}

bool DBF_IE::WriteEOF() { return Write_File("\x1A", 1); }

int16_t DBF_IE::ReadHeader()
{
    if (!OpenInputStream())
        return kIE_NotThisFormat;
    uint8_t h[32];
    if (!ReadBytes(h, sizeof h))
        return kIE_NotThisFormat;
    if (int8_t(h[0]) <= 2 || int8_t(h[2]) < 0 || int8_t(h[2]) > 12 || h[3] >= 32)
        return kIE_NotThisFormat;
    const uint32_t count = LE32(h + 4);
    const uint32_t headerLength = LE16(h + 8);
    const uint32_t recordLength = LE16(h + 10);
    // The header must hold at least its terminator and the records must fit
    // in the file: the claims are checked before anything is read by them.
    if (headerLength < 33 || int64_t(headerLength) > fFileSize || recordLength < 1)
        return kIE_NotThisFormat;
    if (int64_t(count) * int64_t(recordLength) > fFileSize - int64_t(headerLength))
        return kIE_NotThisFormat;
    int16_t columns = 0;
    int32_t sum = 1;
    while (true) {
        uint8_t first = 0;
        if (!GetByte(first))
            return kIE_NotThisFormat;
        if (first == 0x0D)
            break;
        uint8_t rest[31];
        if (!ReadBytes(rest, sizeof rest) || GetPos() > int64_t(headerLength))
            return kIE_NotThisFormat;
        sum += rest[15];
        ++columns;
    }
    if (sum != int32_t(recordLength) || columns == 0)
        return kIE_NotThisFormat;
    fColumns = columns;
    fRecordLength = int32_t(recordLength);
    fRecordCount = int32_t(count);
    fDataStart = headerLength;
    (void)SetPos(0);
    return kIE_OK;
}

int16_t DBF_IE::BuildCurrentRecord()
{
    IE::BuildCurrentRecord();
    fSettings->ImportFields().clear();
    if (!SetPos(32))
        return kIE_NotThisFormat;
    for (int16_t i = 0; i < fColumns; ++i) {
        uint8_t d[32];
        if (!ReadBytes(d, sizeof d))
            return kIE_NotThisFormat;
        std::string name(reinterpret_cast<const char*>(d), 11);
        const size_t nul = name.find('\0');
        if (nul != std::string::npos)
            name.resize(nul);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        VString text;
        DecodeBytes(name, text);
        uint8_t kind = 0;
        switch (d[11]) {
            case 'D':
                kind = 4;
                break;
            case 'F':
                kind = 1;
                break;
            case 'L':
                kind = 6;
                break;
            case 'N':
                kind = d[17] != 0 ? 1 : 9;
                break;
            default:
                break;
        }
        (void)fSettings->AddStreamField(kind, text, int16_t(d[16]));
    }
    (void)SetPos(fDataStart);
    return kIE_OK;
}

int16_t DBF_IE::SkipStreamRecord()
{
    if (fNextIndex >= fRecordCount || !SetPos(GetPos() + fRecordLength))
        return kIE_EndOfData;
    ++fNextIndex;
    return kIE_OK;
}

int16_t DBF_IE::GetStreamRecord()
{
    auto& columns = fSettings->ImportFields();
    const int32_t at = fNextIndex - fWindowStart;
    while (true) {
        if (fNextIndex >= fRecordCount)
            return kIE_EndOfData;
        std::string record(size_t(fRecordLength), '\0');
        if (!ReadBytes(record.data(), record.size())) {
            fRecordCount = fNextIndex;
            return kIE_EndOfData;
        }
        if (record[0] != ' ') {
            // A deleted record: passed over, not counted.
            --fRecordCount;
            continue;
        }
        size_t offset = 1;
        for (auto& column : columns) {
            const size_t length = size_t(uint16_t(column->GetFxLen()));
            if (offset + length > record.size())
                break;
            std::string bytes = record.substr(offset, length);
            offset += length;
            while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0'))
                bytes.pop_back();
            const uint8_t kind = column->GetKind();
            if (kind == 4 && column->GetItem() != nullptr && column->GetItem()->GetType() == 4) {
                IE_Value v;
                v.fKind = CV_Date;
                if (bytes.size() == 8) {
                    v.fDate.year = int16_t(std::atoi(bytes.substr(0, 4).c_str()));
                    v.fDate.month = int16_t(std::atoi(bytes.substr(4, 2).c_str()));
                    v.fDate.day = int16_t(std::atoi(bytes.substr(6, 2).c_str()));
                }
                column->StoreValue(v, at);
            } else if (kind == 6 && column->GetItem() != nullptr && column->GetItem()->GetType() == 6) {
                IE_Value v;
                v.fKind = CV_Bool;
                v.fBool = !bytes.empty() && std::strchr("TYty", bytes[0]) != nullptr;
                column->StoreValue(v, at);
            } else {
                VString text;
                DecodeBytes(bytes, text);
                column->SetValue(text, at, fPreview);
            }
        }
        ++fNextIndex;
        return kIE_OK;
    }
}

// ---------------------------------------------------------------------------
// Own binary records

bool _8Z_IE::WriteHeader()
{
    fVersion = kVersionPascal;
    auto& fields = fSettings->ExportFields();
    for (auto& f : fields) {
        VString name;
        f->GetName(name, false);
        std::string legacy;
        bool plain = name.GetLength() <= 127;
        if (plain && (!name.ToBlock(legacy, VTC_MacOSAnsi) || legacy.size() != size_t(name.GetLength()) ||
                      legacy.find('\0') != std::string::npos))
            plain = false;
        if (plain) {
            VString back(legacy.data(), legacy.size(), VTC_MacOSAnsi);
            plain = back.EqualToStringRaw(name);
        }
        if (!plain)
            fVersion = kVersionUnicode;
    }
    std::string header("8ZIE");
    PutBE32(header, 0x00030002);
    PutBE32(header, uint32_t(fVersion));
    header.push_back(1);
    header.push_back(0);
    PutBE32(header, uint32_t(GetAbsRecordCount()));
    PutBE16(header, uint32_t(fields.size()));
    for (auto& f : fields) {
        VString name;
        f->GetName(name, false);
        if (fVersion == kVersionPascal) {
            std::string legacy;
            (void)name.ToBlock(legacy, VTC_MacOSAnsi);
            header.push_back(char(uint8_t(legacy.size())));
            header += legacy;
        } else {
            std::string utf16;
            (void)name.ToBlock(utf16, VTC_UTF_16_BigEndian);
            PutBE32(header, uint32_t(name.GetLength()));
            header += utf16;
        }
        PutBE16(header, f->GetKind());
    }
    return Write_File(header.data(), header.size());
}

bool _8Z_IE::WriteRecord(int32_t inIndex)
{
    CBufferTemp buffer(0, 1);
    for (auto& f : fSettings->ExportFields()) {
        champvar_template<256> cell;
        const IE_Value* v = f->GetValue(inIndex);
        if (v == nullptr || !ValueToCell(*v, &cell))
            BuildEmptyCV(CV_Undefined, 0, &cell);
        const short err = AddChampVarToBuff(buffer.GetBuffer(), &cell, fContext);
        DisposeCV(&cell);
        if (err != 0 && err != kBuffCannotWrite)
            return false;
    }
    buffertemp* b = buffer.GetBuffer();
    std::string length;
    PutBE32(length, uint32_t(b->length));
    if (!Write_File(length.data(), length.size()))
        return false;
    return b->length == 0 || Write_File(*b->handle, size_t(b->length));
}

int16_t _8Z_IE::ReadHeader()
{
    if (!OpenInputStream())
        return kIE_NotThisFormat;
    fNextIndex = 0;
    fWindowStart = 0x7fffffff;
    uint8_t h[12];
    if (!ReadBytes(h, sizeof h) || std::memcmp(h, "8ZIE", 4) != 0) {
        (void)SetPos(0);
        return kIE_NotThisFormat;
    }
    const uint32_t version = BE32(h + 8);
    if (version != uint32_t(kVersionPascal) && version != uint32_t(kVersionUnicode)) {
        (void)SetPos(0);
        return kIE_NotThisFormat;
    }
    fVersion = int32_t(version);
    return kIE_OK;
}

int16_t _8Z_IE::BuildCurrentRecord()
{
    IE::BuildCurrentRecord();
    fSettings->ImportFields().clear();
    uint8_t h[8];
    if (!SetPos(12) || !ReadBytes(h, sizeof h))
        return kIE_NotThisFormat;
    fNativeValues = h[0] != 0;
    const uint32_t count = BE32(h + 2);
    const uint32_t columns = uint32_t(h[6]) << 8 | h[7];
    // Each record takes at least its 4-byte length.
    if (int64_t(count) * 4 > fFileSize - GetPos() || count > 0x7fffffffu)
        return kIE_NotThisFormat;
    for (uint32_t i = 0; i < columns; ++i) {
        VString name;
        if (fVersion == kVersionPascal) {
            uint8_t length = 0;
            std::string bytes;
            if (!GetByte(length))
                return kIE_NotThisFormat;
            bytes.resize(length);
            if (!ReadBytes(bytes.data(), bytes.size()))
                return kIE_NotThisFormat;
            name = VString(bytes.data(), bytes.size(), VTC_MacOSAnsi);
        } else {
            uint8_t l[4];
            if (!ReadBytes(l, 4))
                return kIE_NotThisFormat;
            const uint32_t length = BE32(l);
            if (int64_t(length) * 2 > fFileSize - GetPos())
                return kIE_NotThisFormat;
            std::string bytes(size_t(length) * 2, '\0');
            if (!ReadBytes(bytes.data(), bytes.size()))
                return kIE_NotThisFormat;
            name = VString(bytes.data(), bytes.size(), VTC_UTF_16_BigEndian);
        }
        uint8_t kind[2];
        if (!ReadBytes(kind, 2))
            return kIE_NotThisFormat;
        (void)fSettings->AddStreamField(kind[1], name, 0);
    }
    fRecordCount = int32_t(count);
    fDataStart = GetPos();
    return kIE_OK;
}

int16_t _8Z_IE::SkipStreamRecord()
{
    uint8_t l[4];
    if (fNextIndex >= fRecordCount || !ReadBytes(l, 4))
        return kIE_EndOfData;
    const uint32_t length = BE32(l);
    if (int64_t(length) > fFileSize - GetPos() || !SetPos(GetPos() + length))
        return kIE_NotThisFormat;
    ++fNextIndex;
    return kIE_OK;
}

int16_t _8Z_IE::GetStreamRecord()
{
    if (fNextIndex >= fRecordCount)
        return kIE_EndOfData;
    uint8_t l[4];
    if (!ReadBytes(l, 4)) {
        fRecordCount = fNextIndex;
        return kIE_EndOfData;
    }
    const uint32_t length = BE32(l);
    // A length beyond the end of the file is refused before any allocation.
    if (int64_t(length) > fFileSize - GetPos() || length > 0x7fffffffu)
        return kIE_NotThisFormat;
    char** handle = nouvhandle(int32_t(length));
    if (handle == nullptr && length > 0)
        return kIE_NotThisFormat;
    if (length > 0 && !ReadBytes(*handle, length)) {
        effhandle(handle);
        return kIE_NotThisFormat;
    }
    buffertemp buffer;
    InitBufTempForRead(&buffer, 0, handle);
    buffer.length = int32_t(length);
    const int32_t at = fNextIndex - fWindowStart;
    int16_t status = kIE_OK;
    for (auto& column : fSettings->ImportFields()) {
        champvar_template<256> cell;
        BuildEmptyCV(CV_Undefined, 0, &cell);
        if (GetChampVarFromBuff(&buffer, &cell, fContext) != 0) {
            status = kIE_NotThisFormat;
            break;
        }
        IE_Value v;
        CellToValue(cell, v);
        DisposeCV(&cell);
        column->StoreValue(v, at);
    }
    effhandle(handle);
    if (status != kIE_OK)
        return status;
    ++fNextIndex;
    return kIE_OK;
}

}   // namespace ovak::ie

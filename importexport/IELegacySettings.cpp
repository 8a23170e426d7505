// The settings block of older versions: a binary block turned into a
// settings bag with the keys of the XML settings document, so that the rest
// of the import and export only deals with bags. Every length the block
// claims is checked against what remains before anything is read.
#include <cstring>
#include <string>

#include "importexport/detail/IE.h"
#include "importexport/detail/IEBagMaps.h"
#include "platform/core/VValueBag.h"

namespace ovak::ie {

namespace {

// Reads the block's numbers in its byte order; any read past the end sets
// the failure and gives zeros.
class BlockReader {
public:
    // Keeps only the pointer, so the block must outlive the reader.
    BlockReader(const uint8_t* inBytes, size_t inLength) : fBytes(inBytes), fLength(inLength) {}

    // The failure sticks: nothing clears it, so a caller may read many values and ask once at the
    // end.
    bool Failed() const { return fFailed; }
    size_t GetPos() const { return fPos; }
    // Changes later reads only; numbers read before the call keep the value they had.
    void SetBigEndian(bool inOn) { fBig = inOn; }

    // Every read goes through here, and only here does the position move. It never passes fLength,
    // so the subtraction cannot wrap. With length 10 and position 8, Take(4) finds 4 > 2, sets the
    // failure and moves to 10.
    const uint8_t* Take(size_t inCount)
    {
        if (fFailed || inCount > fLength - fPos) {
            fFailed = true;
            fPos = fLength;
            return nullptr;
        }
        const uint8_t* at = fBytes + fPos;
        fPos += inCount;
        return at;
    }
    uint8_t Byte()
    {
        const uint8_t* p = Take(1);
        return p != nullptr ? p[0] : 0;
    }
    bool Bool() { return Byte() != 0; }
    // Builds the value from its lowest byte up, for sizes up to 4. The bytes 01 02 give 513 in
    // little-endian order and 258 in big-endian order.
    uint32_t Number(size_t inSize)
    {
        const uint8_t* p = Take(inSize);
        if (p == nullptr)
            return 0;
        uint32_t value = 0;
        for (size_t i = 0; i < inSize; ++i)
            value |= uint32_t(p[fBig ? inSize - 1 - i : i]) << (8 * i);
        return value;
    }
    int16_t Short() { return int16_t(Number(2)); }
    int32_t Long() { return int32_t(Number(4)); }
    std::string Bytes(size_t inCount)
    {
        const uint8_t* p = Take(inCount);
        return p != nullptr ? std::string(reinterpret_cast<const char*>(p), inCount) : std::string();
    }

    // A legacy string: a length, then for a positive length a kind and the
    // text with one extra unit (UTF-16 for kind 2, Mac Roman for kind 0).
    VString String()
    {
        VString out;
        const int32_t length = Long();
        // A length of zero or less is the whole string: no kind and no text follow, so only four
        // bytes are used.
        if (length <= 0 || fFailed)
            return out;
        const int32_t kind = Long();
        if (kind != 0 && kind != 2)
            return out;
        const size_t unit = kind == 2 ? 2 : 1;
        const size_t count = size_t(length) + 1;
        // Dividing what remains keeps a huge length from overflowing the product. Length 5 with
        // kind 2 needs 6 units: 12 bytes are taken and 10 converted. A kind that could not be read
        // comes back as 0 and also ends here, as nothing remains.
        if (count > (fLength - fPos) / unit) {
            (void)Take(fLength - fPos + 1);   // claims more than remains
            return out;
        }
        const uint8_t* p = Take(count * unit);
        if (kind == 0) {
            (void)out.FromBlock(p, size_t(length), VTC_MacOSAnsi);
        } else {
            (void)out.FromBlock(p, size_t(length) * 2, fBig ? VTC_UTF_16_BigEndian : VTC_UTF_16_SmallEndian);
        }
        return out;
    }

private:
    const uint8_t* fBytes;
    size_t fLength;
    size_t fPos = 0;
    bool fBig = false;
    bool fFailed = false;
};

// Unlike WriteLong of the settings bag code, this stores the value even when it is the default.
void SetLongKey(VValueBag* ioBag, const char* inKey, int32_t inValue)
{
    (void)ioBag->SetLong(VValueBag::StKey(inKey), inValue);
}
void SetBoolKey(VValueBag* ioBag, const char* inKey, bool inValue)
{
    (void)ioBag->SetBool(VValueBag::StKey(inKey), inValue);
}
void SetStringKey(VValueBag* ioBag, const char* inKey, const VString& inValue)
{
    if (!inValue.IsEmpty())
        (void)ioBag->SetString(VValueBag::StKey(inKey), inValue);
}

}   // namespace

// Returns true only when the whole block could be read. After a short read the code runs on with
// zeros, so on false the bag may hold some keys and should be dropped.
bool IE_Settings::ConvertOldStreamSettingsToBag(const void* inBlock, size_t inLength, VValueBag* ioBag,
                                                bool inUnicodeMode)
{
    if (inBlock == nullptr || ioBag == nullptr)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(inBlock);
    BlockReader in(bytes, inLength);
    (void)in.Long();
    // The version stands before the byte that tells the byte order, so it is first read as
    // little-endian and rebuilt if that byte is 1. The bytes 00 02 first give 512, then 2.
    int32_t version = uint16_t(in.Short());
    const bool big = in.Byte() == 1;
    if (big) {
        in.SetBigEndian(true);
        version = inLength >= 6 ? (int32_t(bytes[4]) << 8) | bytes[5] : 0;
    }
    if (in.Failed() || version < 1 || version > 3) {
        IE::IE_Alert(14, 0, VString());
        return false;
    }
    // These collect the text and XML options while the block is read in its own order; they join
    // the main bag at the end.
    VRefPtr<VValueBag> text(new VValueBag, false);
    VRefPtr<VValueBag> xml(new VValueBag, false);

    SetLongKey(ioBag, "table_no", in.Short());
    // Kept as a number because the BOM key and the field widths below depend on it.
    const uint8_t format = in.Byte();
    WriteBagCode(ioBag, "format", IEBagMap::kFormat, format);
    (void)in.Short();
    (void)in.Short();   // the form's position in a binary database's form list
    WriteBagCode(ioBag, "char_display_format", IEBagMap::kCharDisplay, in.Byte());
    // Each padding takes four bytes, of which the first counts; a zero there leaves the key out.
    // The empty test comes first because a failed read gives an empty string.
    for (const char* key : {"padding_alpha", "padding_numerical", "padding_date"}) {
        const std::string padding = in.Bytes(4);
        if (!padding.empty() && padding[0] != 0)
            SetLongKey(text.Get(), key, uint8_t(padding[0]));
    }
    // The keys stand in the order of the block. The bytes 0D 0A 00 00 become "13 10".
    for (const char* key : {"delimiter_field", "delimiter_record", "delimiter_file"})
        SetStringKey(text.Get(), key, DelimiterToBagString(in.Bytes(4)));
    (void)in.Byte();
    WriteBagCode(ioBag, "platform", IEBagMap::kPlatform, in.Byte());
    (void)in.Bytes(4);
    SetBoolKey(ioBag, "all_records", in.Bool());
    (void)in.Byte();
    SetBoolKey(ioBag, "create_table", in.Bool());
    const bool useTitle = in.Bool();
    SetBoolKey(text.Get(), "with_column_title", in.Bool());
    SetBoolKey(text.Get(), "with_line_number", in.Bool());
    SetLongKey(text.Get(), "first_imported_line", in.Long());
    const VString title = in.String();
    // Set directly rather than through SetStringKey: LoadSettingsFromBag takes the mere presence
    // of the key as the switch, so an empty title must be stored too.
    if (useTitle)
        (void)text->SetString(VValueBag::StKey("title"), title);
    if (format == kIE_Text || format == kIE_FixedText)
        SetBoolKey(text.Get(), "with_bom", inUnicodeMode);

    (void)in.Byte();
    WriteBagCode(ioBag, "import_mode", IEBagMap::kImportMode, in.Short());
    SetStringKey(ioBag, "table_name", in.String());
    SetStringKey(ioBag, "file_path", in.String());
    SetBoolKey(ioBag, "rebuild_indexes", in.Bool());
    // The version is tested first so that a version 1 block, which has no such flag, does not lose
    // a byte here.
    if (version >= 2 && in.Bool()) {
        SetStringKey(ioBag, "encoding", in.String());
        const bool noDTD = in.Bool();
        SetBoolKey(xml.Get(), "replace_spaces", in.Bool());
        const bool generate = in.Bool();
        const bool inside = in.Bool();
        const bool refer = in.Bool();
        const VString dtdName = in.String();
        // The flags rank in this order: no DTD, generate, refer. Generate without inside gives 2,
        // "generate-outside". The name was read in any case to keep the position right.
        const int32_t dtd = noDTD ? 0 : generate ? (inside ? 1 : 2) : refer ? 3 : 0;
        WriteBagCode(xml.Get(), "export_dtd_mode", IEBagMap::kDTDMode, dtd);
        if (dtd == 2 || dtd == 3)
            SetStringKey(xml.Get(), "export_dtd_name", dtdName);
        const bool xslOn = in.Bool();
        const bool xslRefer = in.Bool();
        const bool xslApply = in.Bool();
        const VString sheet = in.String();
        // Apply wins over refer, and neither counts unless the sheet is switched on.
        const int32_t xsl = xslOn && xslApply ? 1 : xslOn && xslRefer ? 2 : 0;
        WriteBagCode(xml.Get(), "export_xsl_mode", IEBagMap::kXSLMode, xsl);
        if (xsl != 0)
            SetStringKey(xml.Get(), "export_xsl_name", sheet);
        SetBoolKey(xml.Get(), "validate_xml", in.Bool());
        const bool alternate = in.Bool();
        const VString alternateName = in.String();
        if (alternate)
            SetStringKey(xml.Get(), "import_alternate_dtd", alternateName);
    }

    const int16_t count = in.Short();
    // A negative count gives no fields, and a count larger than the block holds ends at the first
    // failed read.
    for (int16_t i = 0; i < count && !in.Failed(); ++i) {
        VRefPtr<VValueBag> field(new VValueBag, false);
        SetLongKey(field.Get(), "table_no", in.Short());
        const int16_t number = in.Short();
        SetLongKey(field.Get(), "field_no", number);
        // Only a field numbered 0 is followed by a name, so reading one for other fields would
        // shift all that follows.
        if (number == 0)
            SetStringKey(field.Get(), "name", in.String());
        WriteBagCode(field.Get(), "kind", IEBagMap::kFieldKind, in.Byte());
        // The size is in the block for all formats, so it is read even when it is not kept.
        const int16_t size = in.Short();
        if (format == kIE_FixedText)
            SetLongKey(field.Get(), "fixed_size", size);
        SetStringKey(field.Get(), "value_format", in.String());
        SetLongKey(field.Get(), "value_format_no", in.Short());
        if (!in.Failed())
            (void)ioBag->AddElement(VValueBag::StKey("field"), field.Get());
    }
    if (!text->IsEmpty())
        (void)ioBag->AddElement(VValueBag::StKey("text_settings"), text.Get());
    // Stays empty when the block has no extended part; the loader then uses its XML defaults.
    if (!xml->IsEmpty())
        (void)ioBag->AddElement(VValueBag::StKey("xml_settings"), xml.Get());
    return !in.Failed();
}

}   // namespace ovak::ie

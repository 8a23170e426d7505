// Field and formula references of quick report columns.
#include "quickreport/detail/VQRDataRef.h"

#include <cstring>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContext_db8z.h"
#include "language/tokens/TokenSwap.h"
#include "platform/mac/MacHandles.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQRSerializer.h"
#include "quickreport/detail/QRChunkIO.h"
#include "values/VLocalizedStrings.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VDatabaseAccess.h"
#include "values/tokens/TokenFormat.h"

using ovak::VDB8ZTableProxy;
using ovak::VString;

namespace {

// Table numbers start at 1, so zero or a negative number gives null without asking the database.
VDB8ZTableProxy* HostTable(int16_t inTable)
{
    const VDatabaseAccess& access = VDatabaseAccess::Get();
    return inTable > 0 ? access.GetTable(access.GetHostDatabase(), inTable) : nullptr;
}

// The table holding the field of a reference (the subtable for a subfield)
// and the field in it; null when any of them is missing.
VDB8ZTableProxy* FieldHolder(int16_t inTable, int16_t inField, int16_t inSubfield, int16_t* outField)
{
    const VDatabaseAccess& access = VDatabaseAccess::Get();
    VDB8ZTableProxy* table = HostTable(inTable);
    if (table == nullptr || inField <= 0)
        return nullptr;
    if (inSubfield == 0) {
        *outField = inField;
        return table;
    }
    VDB8ZTableProxy* sub = access.GetSubTable(table, inField);
    // A subtable equal to the table itself counts as missing: going on would read the subfield
    // number as a field number of the main table.
    if (sub == nullptr || sub == table || inSubfield <= 0)
        return nullptr;
    *outField = inSubfield;
    return sub;
}

// Kind 5 is the code for no such field. GetKind returns the same code for a reference it can't
// resolve.
bool FieldExists(VDB8ZTableProxy* inTable, int16_t inField)
{
    return inTable != nullptr && VDatabaseAccess::Get().GetFieldKind(inTable, inField, nullptr) != 5;
}

// Tokens whose header gives a token length inside the bytes read.
bool TokensHoldTogether(const uint8_t* inBytes, int32_t inCount)
{
    if (inCount < kCalcHeaderSize)
        return false;
    int16_t length = 0;
    std::memcpy(&length, inBytes + 2, sizeof length);
    // The length counts the bytes after the header. With 10 bytes behind the header a length of 10
    // passes, while 11 or -1 is refused.
    return length >= 0 && length <= inCount - kCalcHeaderSize;
}

}   // namespace

bool qr_detail::TableExists(int16_t inTable) { return HostTable(inTable) != nullptr; }

bool VQRDocument_DataRef::KindCanBeSorted(int16_t inKind)
{
    switch (inKind) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 6:
        case 8:
        case 9:
        case 11:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 21:
        case 22:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 32:
        case 33:
        case 34:
            return true;
        default:
            return false;
    }
}

// Each kind listed here can also be sorted. Kinds 4, 6, 11, 17, 22 and 32 sort but take no manual
// format; of these, 4, 11 and 17 have the numbered formats checked in
// VQRDocument_Column::SetFormat.
bool VQRDocument_DataRef::KindCanManualFormat(int16_t inKind)
{
    switch (inKind) {
        case 0:
        case 1:
        case 2:
        case 8:
        case 9:
        case 14:
        case 15:
        case 16:
        case 18:
        case 21:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 33:
        case 34:
            return true;
        default:
            return false;
    }
}

// Builds the text from names found in the database, for example [Orders]Lines'Price for a subfield
// or [Orders]Total for a plain field. The table name is written whatever inTable is. A missing
// table and a missing field each give their own localized message instead.
void VQRDocument_FieldRef::GetRefString(VString& outText, int16_t /*inTable*/, bool /*inUserNames*/) const
{
    outText.Clear();
    VDB8ZTableProxy* table = HostTable(fTable);
    if (table == nullptr) {
        Localize8ZString("ERR_dbmg_1169", outText);
        return;
    }
    int16_t field = 0;
    VDB8ZTableProxy* holder = FieldHolder(fTable, fField, fSubfield, &field);
    if (!FieldExists(table, fField) || holder == nullptr || !FieldExists(holder, field)) {
        Localize8ZString("ERR_dbmg_1170", outText);
        return;
    }
    VString name;
    VDB8ZTableProxy::GetName(table, name);
    outText.AppendUniChar('[');
    outText.AppendString(name);
    outText.AppendUniChar(']');
    VDB8ZTableProxy::GetFieldName(table, fField, name);
    outText.AppendString(name);
    if (fSubfield != 0) {
        VDB8ZTableProxy::GetFieldName(holder, field, name);
        outText.AppendUniChar('\'');
        outText.AppendString(name);
    }
}

// Keeps what follows the first mark in the short text. In [Orders]Total the bracket sits at index
// 7 of 13 characters, which leaves the last 5, Total; for a subfield the apostrophe is the mark.
// When the mark is absent the whole text becomes the title.
void VQRDocument_FieldRef::GetDfltTitle(VString& outTitle) const
{
    VString text;
    GetRefShortString(text, fTable);
    const ovak::UniChar mark = fSubfield != 0 ? '\'' : ']';
    const ovak::UniChar* chars = text.GetCPointer();
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        if (chars[i] == mark) {
            outTitle = VString(chars + i + 1, text.GetLength() - i - 1);
            return;
        }
    }
    outTitle = text;
}

int16_t VQRDocument_FieldRef::GetKind() const
{
    int16_t field = 0;
    VDB8ZTableProxy* holder = FieldHolder(fTable, fField, fSubfield, &field);
    // FieldHolder does not test that the parent field exists, so a subfield reference checks it
    // here and falls back to 5.
    if (holder == nullptr || (fSubfield != 0 && !FieldExists(HostTable(fTable), fField)))
        return 5;
    return VDatabaseAccess::Get().GetFieldKind(holder, field, nullptr);
}

bool VQRDocument_FieldRef::IsValidForRun() const { return FieldExists(HostTable(fTable), fField); }

// Null covers a plain field, no base context and a field without a subtable; CountSubRecords,
// GotoSubRecord and NewValue rely on that to stop.
VDBTableContext* VQRDocument_FieldRef::_SubTableContext() const
{
    if (fBaseContext == nullptr || fSubfield == 0)
        return nullptr;
    const VDatabaseAccess& access = VDatabaseAccess::Get();
    VDB8ZTableProxy* table = HostTable(fTable);
    VDB8ZTableProxy* sub = table != nullptr ? access.GetSubTable(table, fField) : nullptr;
    return sub != nullptr && sub != table ? access.GetTableContext(fBaseContext, sub, true) : nullptr;
}

// A plain field counts as one subrecord, while a subfield whose context can't be found counts 0.
int32_t VQRDocument_FieldRef::CountSubRecords()
{
    if (fSubfield == 0)
        return 1;
    VDBTableContext* sub = _SubTableContext();
    return sub != nullptr ? sub->CountSelectedRecords() : 0;
}

// Numbers run from 1 here and from 0 in the selection: with 3 subrecords, 3 moves to index 2 and 4
// returns false. A plain field has no subtable context and also returns false.
bool VQRDocument_FieldRef::GotoSubRecord(int32_t inSubRecord)
{
    VDBTableContext* sub = _SubTableContext();
    if (sub == nullptr || inSubRecord < 1 || inSubRecord > sub->CountSelectedRecords())
        return false;
    return sub->GotoSelectedRecord(inSubRecord - 1, kDBGoto_ReadOnly);
}

ovak::VValueSingle* VQRDocument_FieldRef::NewValue() const
{
    // A subfield reads the current subrecord of the master's current record.
    if (fBaseContext == nullptr)
        return nullptr;
    VDBTableContext* table = fSubfield != 0 ? _SubTableContext() : fBaseContext->GetTableContext(fTable, false);
    VDBRecord* record = table != nullptr ? table->GetCurrentRecord() : nullptr;
    if (record == nullptr || (fSubfield != 0 && table->CountSelectedRecords() == 0))
        return nullptr;
    const ovak::VValueSingle* value = nullptr;
    bool owns = false;
    if (record->GetFieldVValue(fSubfield != 0 ? fSubfield : fField, false, &value, &owns) != 0 || value == nullptr)
        return nullptr;
    // The caller owns the result, as VQRDocument::GotoSubRecord does by putting it in a column. An
    // owned value is passed on as it is, and a borrowed one is cloned so that its holder keeps the
    // original.
    if (owns)
        return const_cast<ovak::VValueSingle*>(value);
    return value->Clone();
}

// Writes the three numbers as longs, in the order Load reads them back. Each step runs only if the
// one before succeeded, so the first error is the one returned.
int32_t VQRDocument_FieldRef::Save(CIFF_File& ioFile) const
{
    int32_t err = ioFile.PutCkHdr(IFF_MakeID("Fild"), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(int32_t(fTable));
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(int32_t(fField));
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(int32_t(fSubfield));
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    return err;
}

int32_t VQRDocument_FieldRef::Load(CIFF_File& ioFile)
{
    int32_t err = qr_detail::ReadLongAsWord(ioFile, fTable);
    if (err == kIFFOkay)
        err = qr_detail::ReadLongAsWord(ioFile, fField);
    if (err == kIFFOkay)
        err = qr_detail::ReadLongAsWord(ioFile, fSubfield);
    return err;
}

// Takes over inTokens, which the destructor disposes. The number goes through SetFormulaID so that
// the name is built with it.
VQRDocument_Formula::VQRDocument_Formula(calcrec** inTokens, int16_t inID, VQRDocument* inDocument)
    : fTokens(inTokens), fDocument(inDocument)
{
    SetFormulaID(inID);
}

VQRDocument_Formula::~VQRDocument_Formula()
{
    if (fTokens != nullptr)
        DisposeFormula(fTokens);
}

ovak::VValueSingle* VQRDocument_Formula::NewValue() const
{
    VDBLanguageServices* services = fLanguageContext != nullptr ? fLanguageContext->GetServices() : nullptr;
    if (services == nullptr || fTokens == nullptr)
        return nullptr;
    champvar_template<256> result;
    BuildEmptyCV(CV_Undefined, 0, &result);
    const ovak::VValueSingle* value = nullptr;
    // The conversion runs only after a successful execution. If either fails, value goes back to
    // null, and result is disposed on both paths.
    if (services->ExecuteFormula(fTokens, &result) != 0 || CVToVValue(result, &value) != 0)
        value = nullptr;
    DisposeCV(&result);
    return const_cast<ovak::VValueSingle*>(value);
}

// Copies the token bytes into a new handle, since each formula disposes its own. If no handle can
// be had, the clone has null tokens and its NewValue gives null.
VQRDocument_DataRef* VQRDocument_Formula::Clone() const
{
    calcrec** copy = nullptr;
    if (fTokens != nullptr) {
        const int32_t size = GetHandleSize(reinterpret_cast<char**>(fTokens));
        char** bytes = nouvhandle(size);
        if (bytes != nullptr) {
            std::memcpy(*bytes, *reinterpret_cast<char**>(fTokens), size_t(size));
            copy = reinterpret_cast<calcrec**>(bytes);
        }
    }
    auto* formula = new VQRDocument_Formula(copy, fFormulaID, fDocument);
    formula->fKind = fKind;
    return formula;
}

// Number and name change together: 3 gives C3. Setting fFormulaID alone would leave GetRefString
// returning the old name.
void VQRDocument_Formula::SetFormulaID(int16_t inID)
{
    fFormulaID = inID;
    fName = VString("C");
    VString number;
    number.FromLong(inID);
    fName.AppendString(number);
}

void VQRDocument_Formula::GetRefString(VString& outText, int16_t inTable, bool /*inUserNames*/) const
{
    outText.Clear();
    if (qr_detail::TableExists(inTable))
        outText = fName;
}

// The layout is a long with the byte count, the bytes, then the number as a word. Missing tokens
// are written as count 0, which Load turns back into null.
int32_t VQRDocument_Formula::Save(CIFF_File& ioFile) const
{
    const int32_t size = fTokens != nullptr ? GetHandleSize(reinterpret_cast<char**>(fTokens)) : 0;
    int32_t err = ioFile.PutCkHdr(IFF_MakeID("Frml"), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(size);
    if (err == kIFFOkay && size > 0)
        err = ioFile.IFFWriteBytes(*reinterpret_cast<char**>(fTokens), size);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteWord(fFormulaID);
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    return err;
}

int32_t VQRDocument_Formula::Load(CIFF_File& ioFile)
{
    int32_t count = 0;
    int32_t err = qr_detail::ReadLong(ioFile, count);
    if (err != kIFFOkay)
        return err;
    // The count is checked against the chunk before anything is allocated.
    if (count < 0 || count > qr_detail::Remaining(ioFile))
        return kIFFShortChunk;
    // The new tokens stay in a local until they pass the checks, so a failed read leaves the
    // formula with its old ones.
    calcrec** tokens = nullptr;
    if (count > 0) {
        char** bytes = nouvhandle(count);
        if (bytes == nullptr)
            return kIFFClientError;
        err = ioFile.IFFReadBytes(*bytes, count);
        uint8_t* raw = reinterpret_cast<uint8_t*>(*bytes);
        bool ok = err == kIFFOkay && count >= kCalcHeaderSize;
        if (ok && ioFile.GetCurrent()->swapped) {
            // The header is swapped first because the length inside it is needed, in native order,
            // to check the tokens and to tell SwapLine how far to go.
            tok_detail::SwapCalcHeader(raw);
            ok = TokensHoldTogether(raw, count);
            if (ok) {
                int16_t length = 0;
                std::memcpy(&length, raw + 2, sizeof length);
                ok = SwapLine(true, length, raw + kCalcHeaderSize) == 0;
            }
        } else if (ok) {
            ok = TokensHoldTogether(raw, count);
        }
        if (!ok) {
            effhandle(bytes);
            return err != kIFFOkay ? err : kIFFBadForm;
        }
        tokens = reinterpret_cast<calcrec**>(bytes);
    }
    if (fTokens != nullptr)
        DisposeFormula(fTokens);
    fTokens = tokens;
    // The number is optional: with fewer than two bytes left the formula keeps the one it had.
    if (qr_detail::Remaining(ioFile) >= 2) {
        int16_t id = -1;
        err = qr_detail::ReadWord(ioFile, id);
        if (err != kIFFOkay)
            return err;
        SetFormulaID(id);
    }
    fKind = 5;
    // Documents of version 20 and older kept token strings in the legacy
    // single-byte encoding, unless their holder says they are Unicode.
    auto* reader = dynamic_cast<CQR_DocumentIFFReader*>(&ioFile);
    // Version 20 is still converted and 21 is not. A file object that isn't a
    // CQR_DocumentIFFReader can't say the tokens are Unicode, so its older documents are converted
    // too.
    if (fTokens != nullptr && fDocument != nullptr && fDocument->GetVersion() <= 20 &&
        (reader == nullptr || reader->GetFormulasAreUnicode() == 0))
        ConvertAsciiFormulaToUnicode(fTokens);
    return kIFFOkay;
}

// The SQL connection commands on an ODBC data source.
#include "sql/VODBCCommands.h"
#include "sql/detail/VSQLCommandLinks.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/VDBTableContext.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VBlob.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "Sources/CoreRuntime/VSQLListBoxLoader.h"
#include "sql/detail/VBeginEndSQLSession.h"
#include "sql/VSQLBlocks.h"
#include "sql/detail/VSQLConnectDelegate.h"
#include "sql/detail/VSQLLoginSession.h"
#include "sql/detail/VStmtPreprocessor.h"
#include "sql/remote/detail/VSQLRemoteNames.h"
#include "sql/odbc/detail/VODBCConnection.h"
#include "sql/odbc/detail/VODBCParameter.h"
#include "sql/odbc/detail/VODBCRecordSet.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/calling/VDialogPresenter.h"
#include "values/Conversions.h"
#include "values/PictureFiles8Z.h"
#include "values/DataSourcesFromCalc8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/context/VarDef.h"
#include "values/datasources/VDataSources.h"
#include "language/formulas/FormulaTokenize.h"

using namespace ovak;

namespace {

// Runs the SQL connection commands on an ODBC data source. An ODBCCommands session in the language
// context's slots owns the connection; executing a statement binds its columns and parameters as
// VODBCBind objects over data sources, and loading copies each fetched row through those bindings.
// ODBCToolBox converts between value kinds and ODBC types in both directions. Several handlers
// first offer the command to the engine's own SQL counterpart and use ODBC when that does not take
// it. The order is login, parameters, execute, load, then cancel, because an executed record set
// refuses another statement.
bool IsTextKind(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode ||
           inKind == CV_Undefined;
}

// The element kind of an array kind; other kinds stand for themselves.
uint8_t ElementKind(uint8_t inKind) { return IsArrayKind(inKind) ? GuessBestArrayElementKind(inKind) : inKind; }

using sqlcmd::ContextOf;

// Read by Procerr, which is static and receives no link. Being thread local, it keeps commands on
// different threads from seeing each other's block; it is null while no CurrentBlock lives on the
// thread.
thread_local calcblock* sCurrentBlock = nullptr;

// The block of the command that runs, for the errors it raises.
struct CurrentBlock {
    // The former block is saved and put back by the destructor, so scopes can nest. A login that
    // first calls do_ODBC_Logout opens a second scope, and once that ends the login's own block is
    // current again.
    explicit CurrentBlock(runtime8zLink* inLink) : fSaved(sCurrentBlock)
    {
        sCurrentBlock = inLink != nullptr ? inLink->fBlock : nullptr;
    }
    ~CurrentBlock() { sCurrentBlock = fSaved; }
    calcblock* fSaved;
};

}   // namespace

// --- Types of parameters ----------------------------------------------------

int16_t ODBCToolBox::EightZToSQL(bool inWide, uint8_t inKind)
{
    // An array kind is reduced to its element kind first, so an array of longs binds as
    // SQL_INTEGER, the type of one element. Kinds not listed go as characters. Keep the cases in
    // step with EightZToCType, because BindParam uses both results for the same parameter.
    switch (ElementKind(inKind)) {
        case CV_Real:
            return SQL_DOUBLE;
        case CV_Date:
            return SQL_DATE;
        case CV_Bool:
            return SQL_BIT;
        case CV_Word:
            return SQL_SMALLINT;
        case CV_Long:
            return SQL_INTEGER;
        case CV_Long8:
            return SQL_BIGINT;
        case CV_Time:
            return SQL_TIME;
        case CV_Picture:
        case CV_LegacyPicture:
        case CV_Blob:
            return SQL_LONGVARBINARY;
        default:
            return inWide ? SQL_WVARCHAR : SQL_VARCHAR;
    }
}

int16_t ODBCToolBox::EightZToCType(bool inWide, uint8_t inKind)
{
    // Chooses the memory layout of the buffer. CVToColumn switches on that C type to decide how a
    // value is written, so a type added here also needs a case there; without one the value falls
    // into the text branch.
    switch (ElementKind(inKind)) {
        case CV_Real:
            return SQL_C_DOUBLE;
        case CV_Date:
            return SQL_C_DATE;
        case CV_Bool:
            return SQL_C_BIT;
        case CV_Word:
            return SQL_C_SSHORT;
        case CV_Long:
            return SQL_C_SLONG;
        case CV_Long8:
            return SQL_C_SBIGINT;
        case CV_Time:
            return SQL_C_TYPE_TIME;
        case CV_Picture:
        case CV_LegacyPicture:
        case CV_Blob:
            return SQL_C_BINARY;
        default:
            return inWide ? SQL_C_WCHAR : SQL_C_CHAR;
    }
}

int32_t ODBCToolBox::GetPrecision(int16_t inSQLType, uint8_t /*inKind*/)
{
    // Sizes in digits or characters: a date as yyyy-mm-dd takes 10, a time as hh:mm:ss takes 8.
    // BindParam comes here when a value has no size of its own. Text gives 1, so an empty string
    // still binds with a size above zero.
    switch (inSQLType) {
        case SQL_DOUBLE:
            return 15;
        case SQL_INTEGER:
            return 10;
        case SQL_SMALLINT:
            return 5;
        case SQL_BIGINT:
            return 19;
        case SQL_BIT:
            return 1;
        case SQL_DATE:
            return 10;
        case SQL_TIME:
            return 8;
        case SQL_VARCHAR:
        case SQL_WVARCHAR:
            return 1;
        default:
            return 0;
    }
}

int16_t ODBCToolBox::CVToColumn(VODBCParameter& ioParameter, const VValueSingle& inValue, int32_t inElement,
                                uint32_t inCharset)
{
    // The C type of the buffer decides the conversion, not the kind of the value, so a value of
    // another kind goes through its getters. inElement counts from 1. The result is 0 or an error
    // code, which callers test against 0.
    switch (ioParameter.GetCType()) {
        case SQL_C_DOUBLE: {
            const double v = inValue.GetReal();
            return ioParameter.SetFixed(&v, 8, inElement);
        }
        case SQL_C_SSHORT: {
            const int16_t v = int16_t(inValue.GetLong());
            return ioParameter.SetFixed(&v, 2, inElement);
        }
        case SQL_C_SLONG: {
            const int32_t v = inValue.GetLong();
            return ioParameter.SetFixed(&v, 4, inElement);
        }
        case SQL_C_SBIGINT: {
            const int64_t v = inValue.GetLong8();
            return ioParameter.SetFixed(&v, 8, inElement);
        }
        case SQL_C_BIT: {
            const uint8_t v = inValue.GetBoolean() ? 1 : 0;
            return ioParameter.SetFixed(&v, 1, inElement);
        }
        case SQL_C_DATE: {
            // A null or non-time value is written as 0, 0, 0, the date that ColumnToCV turns back
            // into a null one.
            if (inValue.GetValueKind() != VK_TIME || inValue.IsNull())
                return ioParameter.SetDate(0, 0, 0, inElement);
            int32_t y, mo, d, h, mi, s, ms;
            // The day is taken in UTC, and ColumnToCV builds it with FromUTCTime. Both sides must
            // use the same zone, or a date near midnight could come back as its neighbour.
            static_cast<const VTime&>(inValue).GetUTCTime(y, mo, d, h, mi, s, ms);
            return ioParameter.SetDate(int16_t(y), int16_t(mo), int16_t(d), inElement);
        }
        case SQL_C_TYPE_TIME: {
            // A duration gives milliseconds, any other value counts as seconds. 3725000 ms make
            // 3725 s, written as 3725 / 3600 = 1 hour, 3725 / 60 % 60 = 2 minutes and 3725 % 60 =
            // 5 seconds. Fractions of a second are dropped and hours do not wrap at 24.
            int64_t ms = inValue.GetValueKind() == VK_DURATION
                             ? static_cast<const VDuration&>(inValue).ConvertToMilliseconds()
                             : int64_t(inValue.GetLong()) * 1000;
            const int64_t sec = ms / 1000;
            return ioParameter.SetTime(int16_t(sec / 3600), int16_t(sec / 60 % 60), int16_t(sec % 60), inElement);
        }
        case SQL_C_BINARY: {
            if (inValue.GetValueKind() != VK_BLOB)
                return ioParameter.SetBytes(nullptr, 0, inElement, false);
            // Straight into the element: a long BLOB is not copied twice.
            const auto& blob = static_cast<const VBlob&>(inValue);
            char* element = ioParameter.GetBuffer().GetElement(inElement);
            // A BLOB longer than the element is cut to the element's size, and the length recorded
            // below is that of the cut data. An empty BLOB skips the copy and records length 0.
            const int32_t n = std::min<int32_t>(int32_t(blob.GetSize()), ioParameter.GetBuffer().GetElementSize());
            if (element == nullptr || (n > 0 && blob.GetData(element, size_t(n)) != VE_OK))
                return 9915;
            ioParameter.SetLength(inElement, n);
            return 0;
        }
        default: {
            VString text;
            inValue.GetString(text);
            std::string bytes;
            // The bytes are those of the connection's character set. When the conversion fails,
            // 9915 is returned before the element is touched.
            if (!text.ToBlock(bytes, CharSet(inCharset)))
                return 9915;
            return ioParameter.SetBytes(bytes.data(), int32_t(bytes.size()), inElement, false);
        }
    }
}

int16_t ODBCToolBox::ColumnToCV(VODBCDatablock& inBlock, uint8_t inKind, uint32_t inCharset,
                                std::unique_ptr<VValueSingle>& outValue)
{
    // Reads element 1 of the block. For a kind without a case here the result is still 0 but
    // outValue stays null, so a caller must test the pointer as well as the result.
    VODBCVariant& b = inBlock.GetBuffer();
    outValue.reset();
    switch (inKind) {
        case CV_Real:
            outValue = std::make_unique<VReal>(b.AsDouble(1));
            break;
        case CV_Date: {
            int16_t y, m, d;
            auto t = std::make_unique<VTime>();
            if (b.AsDate(1, y, m, d) && (y != 0 || m != 0 || d != 0))
                t->FromUTCTime(y, m, d);
            else
                t->SetNull(true);
            outValue = std::move(t);
            break;
        }
        case CV_Bool:
            outValue = std::make_unique<VBoolean>(b.AsBool(1));
            break;
        case CV_Word:
            outValue = std::make_unique<VLong>(int32_t(b.AsShort(1)));
            break;
        case CV_Long:
            outValue = std::make_unique<VLong>(b.AsLong(1));
            break;
        case CV_Long8:
            outValue = std::make_unique<VLong8>(b.AsBigint(1));
            break;
        case CV_Time: {
            int16_t h, m, sec;
            (void)b.AsTime(1, h, m, sec);
            // The hours are widened to 64 bits first, because the product in milliseconds soon
            // passes 32 bits: 600 hours are already 2160000000 ms, above 2147483647.
            outValue = std::make_unique<VDuration>((int64_t(h) * 3600 + m * 60 + sec) * 1000);
            break;
        }
        case CV_Picture:
        case CV_LegacyPicture:
        case CV_Blob: {
            // A picture is made of the bytes when they are written back.
            const std::string_view bytes = b.AsBinary(1);
            outValue = std::make_unique<VBlobWithPtr>(bytes.data(), bytes.size());
            break;
        }
        default: {
            if (!IsTextKind(inKind))
                return 0;
            auto text = std::make_unique<VString>();
            b.AsVString(1, *text, inCharset);
            // An alpha value holds 255 characters, a text 32760.
            const VIndex cap = inKind == CV_Alpha ? 255 : inKind == CV_Text ? 32760 : -1;
            // Kinds other than alpha and text get a cap of -1, which this test skips, so a string
            // variable keeps its whole text.
            if (cap > 0 && text->GetLength() > cap)
                text->Truncate(cap);
            outValue = std::move(text);
            break;
        }
    }
    return 0;
}

// --- Bindings ---------------------------------------------------------------

namespace {

// The picture binary data hold (owned by the caller); null for any other
// value or data no picture format reads.
VPicture* PictureOf(const VValueSingle& inValue)
{
    if (inValue.GetValueKind() != VK_BLOB)
        return nullptr;
    return CreateVPictureFromVBlob(static_cast<const VBlob*>(&inValue));
}

}   // namespace

VODBCBind::VODBCBind(VODBCConnection* inConnection, VDataSource* inSource, int16_t inParameterType)
    : fConnection(inConnection), fSource(inSource), fParameterType(inParameterType)
{}

// Rows that UpdateVar has put into the loaded array copy reach the variable here if nobody flushed
// them, so dropping a binding does not lose them.
VODBCBind::~VODBCBind() { Flush(); }

void VODBCBind::Flush()
{
    // The copy is dropped once written. A second call then does nothing, and the next row appended
    // loads the array afresh from its variable.
    if (fArray) {
        (void)fArray->Flush();
        fArray.reset();
    }
}

uint8_t VODBCBind::GetKind()
{
    int16_t length = 0;
    return fSource ? fSource->GetValueKind(length) : uint8_t(CV_Undefined);
}

bool VODBCBind::IsArray() { return IsArrayKind(GetKind()); }

VDBTableContext* VODBCBind::GetTableContext() const
{
    // Only a field source has a table. Callers use the null they get for a variable or array to
    // tell the two apart.
    auto* field = dynamic_cast<VDataSource_field*>(fSource.Get());
    return field != nullptr ? field->GetTableContext() : nullptr;
}

int32_t VODBCBind::ArraySize()
{
    // Tells how many rows this parameter supplies: the selected records for a field, the elements
    // for an array, 1 for a plain variable. Execute compares these numbers across the parameters
    // of a statement.
    if (VDBTableContext* table = GetTableContext())
        return table->CountSelectedRecords();
    if (IsArray()) {
        VDataSource_array array(fSource.Get());
        return array.GetCount();
    }
    return 1;
}

void VODBCBind::ResetArray()
{
    // UpdateVar appends each row after the last element, so a target array has to be emptied when
    // it is bound; otherwise new rows would follow the old contents. Targets that are not arrays
    // are left as they are.
    if (!IsArray())
        return;
    int16_t length = 0;
    const uint8_t kind = fSource->GetValueKind(length);
    VDataSource_array array(fSource.Get());
    if (array.ResizeForKind(0, kind, length, true) == kDS_OK)
        (void)array.Flush();
}

VValueSingle* VODBCBind::RetainValue(int32_t inRow)
{
    // The caller owns the value returned and must delete it. inRow selects the element of an array
    // and is ignored for other sources, which give their current value. Null means that the value
    // could not be read or converted.
    if (IsArray()) {
        VDataSource_array array(fSource.Get());
        VDSCell cell;
        bool mustFree = false;
        if (array.GetElementValue(inRow, cell, mustFree) != kDS_OK)
            return nullptr;
        const VValueSingle* v = nullptr;
        const int rc = CVToVValue(cell, &v);
        // The cell is freed after CVToVValue has read it, and only when GetElementValue asked for
        // that; a cell not flagged is not ours to free.
        if (mustFree)
            effcv(&cell);
        return rc == 0 ? const_cast<VValueSingle*>(v) : nullptr;
    }
    VValueSingle* v = nullptr;
    return fSource->GetVValue(v) == kDS_OK ? v : nullptr;
}

int32_t VODBCBind::GetPrecision(int32_t inRow)
{
    // Measures the size of the value for its buffer. Text is counted in bytes of the connection's
    // character set, because a character can take several: "é" is one character but two bytes in
    // UTF-8. If the conversion fails, the character count is used. A result of 0 makes BindParam
    // take the default of the SQL type.
    const uint8_t kind = ElementKind(GetKind());
    if (IsTextKind(kind)) {
        std::unique_ptr<VValueSingle> v(RetainValue(inRow));
        VString text;
        if (v)
            v->GetString(text);
        std::string bytes;
        if (!text.ToBlock(bytes, CharSet(fConnection != nullptr ? fConnection->GetCharset() : uint32_t(VTC_UTF_8))))
            return text.GetLength();
        return int32_t(bytes.size());
    }
    if (kind == CV_Picture || kind == CV_LegacyPicture)
        return 255;
    // A single BLOB is asked for its size through its source; an element of a BLOB array has to be
    // fetched to be measured, as done below.
    if (kind == CV_Blob && !IsArray()) {
        int32_t size = 0;
        return fSource->GetBlobSize(size) == kDS_OK ? size : 0;
    }
    if (kind == CV_Blob) {
        std::unique_ptr<VValueSingle> v(RetainValue(inRow));
        return v && v->GetValueKind() == VK_BLOB ? int32_t(static_cast<VBlob*>(v.get())->GetSize()) : 0;
    }
    return 0;
}

int16_t VODBCBind::UpdateBuffer(VODBCParameter& ioParameter, int32_t inRow)
{
    const uint32_t charset = fConnection != nullptr ? fConnection->GetCharset() : uint32_t(VTC_UTF_8);
    // Array elements count from 1, so a row of 0 is raised to 1. The value goes to element 1 of
    // the buffer, since this path sends one row per execution. A result of 1 means that there was
    // no value to read, and UpdateParam refuses the parameter.
    std::unique_ptr<VValueSingle> v(RetainValue(IsArray() ? std::max(inRow, 1) : 0));
    if (!v)
        return 1;
    return ODBCToolBox::CVToColumn(ioParameter, *v, 1, charset);
}

namespace {

// A character column read into a Boolean: drivers that give booleans as
// characters (PostgreSQL's "1" and "0" under its default, "t" and "f", or
// "true") mean true by a first character "1" or "T" in either case, as a
// character buffer reads as a Boolean; the text itself would convert to
// False whatever it says.
std::unique_ptr<VValueSingle> BooleanOfText(const VValueSingle& inValue)
{
    if (inValue.GetValueKind() != VK_STRING)
        return nullptr;
    const auto& text = static_cast<const VString&>(inValue);
    // An empty text gives 0 as its first character and therefore False.
    const UniChar first = text.GetLength() > 0 ? text.GetUniChar(1) : 0;
    return std::make_unique<VBoolean>(first == '1' || first == 'T' || first == 't');
}

}   // namespace

int16_t VODBCBind::UpdateVar(const VValueSingle* inValue)
{
    // Returns 0 when the value was stored and 1 when it was not. A null value clears the target
    // and also gives 1, so this result alone does not tell a null from a failure.
    int16_t length = 0;
    const uint8_t kind = fSource->GetValueKind(length);
    if (inValue != nullptr && (kind == CV_Bool || kind == CV_BoolArray)) {
        // BooleanOfText gives null for anything that is not a string. The Boolean passed on here
        // therefore takes the usual path in the second call, and the recursion goes one level
        // deep.
        if (std::unique_ptr<VValueSingle> boolean = BooleanOfText(*inValue))
            return UpdateVar(boolean.get());
    }
    if (IsArrayKind(kind)) {
        // Rows are appended to one loaded copy, written back once per load.
        if (!fArray)
            fArray = std::make_unique<VDataSource_array>(fSource.Get());
        // The array grows by one element per row: with 3 elements it is resized to 4 and element 4
        // is filled. The count comes from the loaded copy, which already holds the rows appended
        // before.
        const int32_t count = fArray->GetCount();
        if (fArray->ResizeForKind(count + 1, kind, length, false) != kDS_OK)
            return 1;
        // The element has already been added, so a null leaves an empty one in place. Arrays
        // filled from different columns thus keep the same index for the same record.
        if (inValue == nullptr) {
            (void)fArray->ClearElement(count + 1);
            return 1;
        }
        if (kind == CV_PictArray) {
            // Binary data become a picture; anything else leaves the
            // element empty.
            std::unique_ptr<VPicture> picture(PictureOf(*inValue));
            if (picture && fArray->SetVPicture(count + 1, *picture) != kDS_OK)
                return 1;
            return 0;
        }
        return fArray->SetVValue(count + 1, *inValue, kDSOpt_Convert) == kDS_OK ? 0 : 1;
    }
    if (inValue == nullptr) {
        (void)fSource->Clear();
        return 1;
    }
    if (kind == CV_Picture || kind == CV_LegacyPicture) {
        // Binary data become a picture; anything else leaves it unchanged.
        std::unique_ptr<VPicture> picture(PictureOf(*inValue));
        if (picture && fSource->SetVPicture(*picture) != kDS_OK)
            return 1;
        return 0;
    }
    if (IsTextKind(kind) && kind != CV_Undefined) {
        VString text;
        inValue->GetString(text);
        return fSource->SetString(text) == kDS_OK ? 0 : 1;
    }
    std::unique_ptr<VValueSingle> copy(inValue->Clone());
    // The clone is handed over to the source, hence release(); inValue still belongs to the
    // caller.
    return fSource->SetVValue(copy.release(), kDSOpt_HandOver | kDSOpt_Convert) == kDS_OK ? 0 : 1;
}

int16_t VODBCBind::UpdateVar(VODBCDatablock& inBlock)
{
    const uint32_t charset = fConnection != nullptr ? fConnection->GetCharset() : uint32_t(VTC_UTF_8);
    std::unique_ptr<VValueSingle> v;
    if (ODBCToolBox::ColumnToCV(inBlock, ElementKind(GetKind()), charset, v) != 0)
        return 1;
    // A kind that ColumnToCV has no case for gives no value. That counts as success and leaves the
    // variable alone.
    if (!v)
        return 0;
    const int16_t result = UpdateVar(v.get());
    // Written back at once, because output parameters are filled outside a row load and
    // FlushTargets reaches the column bindings only.
    Flush();
    return result;
}

// --- The session --------------------------------------------------------------

ODBCCommands::ODBCCommands(VDBLanguageContext* inContext) : fContext(inContext) {}

ODBCCommands::~ODBCCommands()
{
    // The bindings were given the connection's pointer and write back loaded arrays as they are
    // destroyed, so here they go before the connection.
    DropColumns();
    DropParams(true);
    fConnection.reset();
}

namespace {

using sqlcmd::Slots;

}   // namespace

ODBCCommands* ODBCCommands::Get(VDBLanguageContext* inContext, bool inCreate)
{
    // With inCreate false, null means that the context has no session, which handlers mostly
    // report as 9901. The slots own the session, so the pointer returned is valid only until
    // Delete is called for the context.
    auto* slots = Slots(inContext);
    if (slots == nullptr)
        return nullptr;
    if (!slots->fODBCCommands && inCreate)
        slots->fODBCCommands = std::make_unique<ODBCCommands>(inContext);
    return static_cast<ODBCCommands*>(slots->fODBCCommands.get());
}

void ODBCCommands::Delete(VDBLanguageContext* inContext)
{
    if (auto* slots = Slots(inContext))
        slots->fODBCCommands.reset();
}

void ODBCCommands::Procerr(int32_t inCode, VODBCConnection* inConnection)
{
    // Errors kept by the connection passed in are pushed first, then the command's own. The text
    // is number inCode - 9899 of string list 49: 9901 takes string 2 and 9922 string 23. The error
    // goes to the block of the running command.
    if (inConnection != nullptr)
        inConnection->PushODBCStackedErrorsOn8ZErrorsStack();
    VString text;
    Localize8ZString(49, inCode - 9899, text);
    (void)ThrowErrorAndRelease(sCurrentBlock,
                               new VError8Z_generic(inCode, VString("8Z ODBC command: internal error"), text));
}

// Looks at the connection's flag alone. Procerr called without a connection does not touch that
// flag, so handlers also have to look at the result of the method they called. Without a
// connection the answer is false.
bool ODBCCommands::HasErrors() const { return fConnection && fConnection->GetErrorFlag() != 0; }

void ODBCCommands::FlushErrors()
{
    if (fConnection)
        fConnection->FlushErrors();
}

int16_t ODBCCommands::Login(const VString& inName, const VString& inUser, const VString& inPassword, bool inEmbedded)
{
    // Bindings and parameters of an earlier connection are dropped before a new one is made.
    // Options given before the login wait in fPendingOptions: the new connection receives the
    // map's address, and ForceSetOptions applies the entries once it is connected. Returns 0, or 1
    // when connecting or applying an option failed.
    fEmbedded = inEmbedded;
    FlushErrors();
    DropColumns();
    DropParams(true);
    fConnection = std::make_unique<VODBCConnection>(&fPendingOptions);
    // The cached answer on SQLPutData, which BindParam asks for, belongs to the former driver and
    // has to be asked again.
    fPutDataCache = 0;
    if (fConnection->Connect(inName, inUser, inPassword) != 0) {
        Procerr(9921, nullptr);
        return 1;
    }
    int16_t async = 0;
    (void)fConnection->GetAsyncInfo(async);
    if (async != 0)
        AddOptions(1, VString("1"));
    return ForceSetOptions();
}

void ODBCCommands::Logout()
{
    FlushErrors();
    fConnection.reset();
    DropColumns();
    DropParams(true);
    fPendingOptions.clear();
}

// --- Options --------------------------------------------------------------------

void ODBCCommands::AddOptions(int32_t inNumber, const VString& inText)
{
    FlushErrors();
    VODBCRecordSet* set = fConnection ? fConnection->GetRecordSet() : nullptr;
    if (set != nullptr && set->IsExecuted())
        Procerr(9902, nullptr);
    if ((inNumber < 1 || inNumber > 5) && inNumber != 100)
        Procerr(9903, nullptr);
    // Options 1 to 4 wait for a record set, 5 and 100 just for a connection. One that cannot be
    // applied yet stays in the map, where a later value for the same number replaces it.
    if (fConnection && fConnection->IsConnected() && (inNumber > 4 || set != nullptr))
        (void)SetOption(inNumber, inText);
    else
        fPendingOptions[inNumber] = inText;
}

int16_t ODBCCommands::SetOption(int32_t inNumber, const VString& inText)
{
    if (!fConnection || !fConnection->IsConnected())
        return 1;
    const double v = inText.GetReal();
    // The sign is dropped, so "-30" and "30" both set a limit of 30. Option 1 only tests v for
    // being nonzero.
    const int32_t m = int32_t(std::fabs(v));
    VODBCRecordSet* set = fConnection->GetRecordSet();
    switch (inNumber) {
        case 1: {
            int16_t mode = 0;
            (void)fConnection->GetAsyncInfo(mode);
            // Mode 1 switches asynchronous work on the connection, mode 2 on the record set. For
            // any other mode the option is accepted without effect.
            if (mode == 1)
                return fConnection->xSetAsyncAttr(v != 0);
            if (mode == 2)
                return set != nullptr ? set->xSetAsyncAttr(v != 0) : 1;
            return 0;
        }
        case 2:
            if (set == nullptr || set->SetMaxRows(m) != 0) {
                Procerr(9922, nullptr);
                return 1;
            }
            return 0;
        case 3:
            // The connection is tried first and the record set only if it refuses; the error is
            // raised when neither takes the limit. GetOptions asks them in the same order.
            if (fConnection->SetMaxDatas(m) != 0 && (set == nullptr || set->SetMaxDataLength(m) != 0)) {
                Procerr(9922, nullptr);
                return 1;
            }
            return 0;
        case 4:
            if (set == nullptr || set->SetQueryTimeout(m) != 0) {
                Procerr(9922, nullptr);
                return 1;
            }
            return 0;
        case 5:
            if (fConnection->SetConnectionTimeout(m) != 0) {
                Procerr(9921, nullptr);
                return 1;
            }
            return 0;
        case 100: {
            // "auto" is replaced by the set the server names, which then has to pass the same test
            // as a name typed in. As a number, 106 is accepted. A refusal returns 1 without
            // raising an error and leaves the former character set in place.
            VString name = inText;
            if (name.EqualToString(VString("WCHAR"), true))
                return 1;
            if (name.EqualToString(VString("auto"), true))
                (void)fConnection->GetServerCharSet(name);
            // Only the sets the statement text can cross in: UTF-8 and the
            // single-byte Latin set.
            if (name.EqualToString(VString("UTF-8")) || v == 106)
                fConnection->SetCharset(VTC_UTF_8);
            else
                return 1;
            return 0;
        }
        default:
            return 1;
    }
}

int16_t ODBCCommands::ForceSetOptions()
{
    int16_t result = 0;
    // The first option that fails stops the rest, and its result becomes that of the login. The
    // map is emptied in either case, so a later login does not apply the same options again.
    for (const auto& [number, text] : fPendingOptions) {
        if ((result = SetOption(number, text)) != 0)
            break;
    }
    fPendingOptions.clear();
    return result;
}

void ODBCCommands::GetOptions(int32_t inNumber, VString& outText)
{
    FlushErrors();
    VODBCRecordSet* set = fConnection ? fConnection->GetRecordSet() : nullptr;
    // A record set is required even for options 5 and 100, which are read from the connection.
    // Without one, outText is left as the caller passed it.
    if (set == nullptr) {
        Procerr(9901, nullptr);
        return;
    }
    int32_t value = 0;
    bool ok = true;
    switch (inNumber) {
        case 1: {
            int16_t mode = 0;
            (void)fConnection->GetAsyncInfo(mode);
            bool on = false;
            if (mode == 1 && fConnection->GetAsynchronous(on) != 0)
                Procerr(9921, nullptr);
            if (mode == 2 && set->GetAsynchronous(on) != 0)
                Procerr(9922, nullptr);
            value = on ? 1 : 0;
            break;
        }
        case 2:
            ok = set->GetMaxRows(value) == 0;
            break;
        case 3:
            ok = fConnection->GetMaxDatas(value) == 0 || set->GetMaxDataLength(value) == 0;
            break;
        case 4:
            ok = set->GetQueryTimeout(value) == 0;
            break;
        case 5:
            if (fConnection->GetConnectionTimeout(value) != 0)
                Procerr(9921, nullptr);
            break;
        case 100:
            // UTF-8 is given by name, any other set by its number. This case returns directly,
            // because the common end of the method would write value, still 0, over the text.
            outText = VString(fConnection->GetCharset() == VTC_UTF_8 ? "UTF-8" : "");
            if (outText.IsEmpty())
                outText.FromLong(int32_t(fConnection->GetCharset()));
            return;
        default:
            outText.Clear();
            return;
    }
    if (!ok)
        Procerr(9922, nullptr);
    outText.FromLong(value);
}

int32_t ODBCCommands::GetConnectionTimeOut() const
{
    // Turns the seconds of option 5 into milliseconds: 20 gives 20000. When the option is missing,
    // zero or negative, the result is 15000. Only pending options are looked at, not one already
    // applied to the connection.
    auto it = fPendingOptions.find(5);
    const int32_t seconds = it != fPendingOptions.end() ? it->second.GetLong() : 0;
    return seconds > 0 ? seconds * 1000 : 15000;
}

// --- Statements -------------------------------------------------------------------

void ODBCCommands::FlushTargets()
{
    // Array targets gather their rows in memory until this runs. LoadRows calls it once after its
    // loop, so a long load writes each array back one time and not per row.
    for (auto& [column, bind] : fColumnBinds)
        bind->Flush();
}

std::unique_ptr<ISQLListBoxLoader> ODBCCommands::GetListbox(runtime8zLink* inLink)
{
    // Looked up anew at each call. Null means that no list box source is set or no loader was
    // found for it, and Execute relies on this to fall back to binding the variable as a column.
    if (!fListBoxSource)
        return nullptr;
    return FindSQLListBoxLoader(inLink, fListBoxSource.Get());
}

void ODBCCommands::BeforeWriteRecords()
{
    // Acts only when columns are bound to fields. After the selection is emptied here, each row
    // loaded goes through InitRec, which creates a record, the column bindings, which fill it, and
    // WriteRec, which saves it.
    if (fFieldTargetCount > 0 && fFieldTableContext != nullptr)
        fFieldTableContext->ReduceCurrentSelection(0);
}

void ODBCCommands::InitRec()
{
    if (fFieldTargetCount > 0 && fFieldTableContext != nullptr)
        (void)fFieldTableContext->CreateRecord(0);
}

void ODBCCommands::WriteRec()
{
    if (fFieldTargetCount > 0 && fFieldTableContext != nullptr)
        (void)fFieldTableContext->SaveCurrentRecord(1);
}

void ODBCCommands::DropColumns()
{
    fFieldTargetCount = 0;
    fFieldTable = 0;
    fFieldTableContext = nullptr;
    // Clearing the map destroys the bindings, and their destructors write back arrays that are
    // still loaded.
    fColumnBinds.clear();
    fListBoxSource = nullptr;
    fListBoxColumns = 0;
    fListBoxRows = 0;
}

void ODBCCommands::DropParams(bool inAll)
{
    // With inAll false the parameters noted for the next statement stay; with true they are
    // forgotten too. Either way the counter restarts, so the next parameter is number 1.
    fParameterBinds.clear();
    fParametersUsed = false;
    fRemainingRows = 0;
    fParameterCounter = 0;
    fArraySize = 0;
    if (inAll)
        fPendingParameters.clear();
}

int16_t ODBCCommands::Bindcol(int16_t inColumn, const Target& inTarget)
{
    if (!fConnection || fConnection->GetRecordSet() == nullptr)
        return 1;
    if (!inTarget.fSource) {
        Procerr(9904, nullptr);
        return 1;
    }
    auto bind = std::make_unique<VODBCBind>(fConnection.get(), inTarget.fSource.Get(), 0);
    // A row fills one record, so once a field is bound every later target must be a field of the
    // same table. After a field of table 1, a field of table 2 gives 9909 and a variable gives
    // 9910.
    if (inTarget.fField) {
        VDBTableContext* table = bind->GetTableContext();
        const int16_t number = table != nullptr ? table->GetTableNumber() : 0;
        if (fFieldTable != 0 && fFieldTable != number) {
            Procerr(9909, nullptr);
            return 1;
        }
        ++fFieldTargetCount;
        fFieldTable = number;
        fFieldTableContext = table;
    } else {
        if (fFieldTargetCount > 0) {
            Procerr(9910, nullptr);
            return 1;
        }
        bind->ResetArray();
    }
    fColumnBinds[inColumn] = std::move(bind);
    return 0;
}

int16_t ODBCCommands::_AddParam(const Target& inTarget, int16_t inType)
{
    // Makes the real binding during Execute, whereas AddParam just notes a parameter for later.
    // Parameters are numbered from 1 in the order they arrive.
    if (fParametersUsed)
        DropParams(true);
    ++fParameterCounter;
    if (!fConnection) {
        Procerr(9901, nullptr);
        return 1;
    }
    if (!inTarget.fSource) {
        Procerr(9904, nullptr);
        return 1;
    }
    fParameterBinds[fParameterCounter] = std::make_unique<VODBCBind>(fConnection.get(), inTarget.fSource.Get(), inType);
    return 0;
}

void ODBCCommands::AddParam(runtime8zLink* /*inLink*/, const Target& inTarget, int16_t inType)
{
    // The parameters of the last execution stay until a new one comes. The first new one drops
    // them and clears fParametersUsed, so those that follow add up to a fresh list.
    if (fParametersUsed)
        DropParams(true);
    if (!fConnection) {
        Procerr(9901, nullptr);
        return;
    }
    if (!inTarget.fSource) {
        Procerr(9904, nullptr);
        return;
    }
    // The counter moves only once the parameter is accepted, so a refused one leaves no gap in the
    // numbering.
    ++fParameterCounter;
    // Target and type are kept without a binding. Execute turns them into VODBCBind objects, and
    // only when the statement text has no placeholders of its own.
    fPendingParameters[fParameterCounter] = {inTarget, inType};
}

namespace {

// Whether a statement begins with INSERT, UPDATE or DELETE.
bool WritesRows(const VString& inStatement)
{
    // Blanks, control characters and opening parentheses are skipped, so "(insert ..." still
    // counts as INSERT.
    VIndex i = 1;
    while (i <= inStatement.GetLength() && (inStatement.GetUniChar(i) <= ' ' || inStatement.GetUniChar(i) == '('))
        ++i;
    std::string word;
    // Up to seven letters are read although the words sought have six. A longer word such as
    // DELETED then fails the comparison and is not cut down to DELETE.
    for (; i <= inStatement.GetLength() && word.size() < 7; ++i) {
        const UniChar c = inStatement.GetUniChar(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            break;
        word.push_back(char(c >= 'a' ? c - 'a' + 'A' : c));
    }
    return word == "INSERT" || word == "UPDATE" || word == "DELETE";
}

}   // namespace

int16_t ODBCCommands::Execute(runtime8zLink* inLink, const VString& inStatement, std::vector<Target>& inTargets)
{
    // The steps depend on each other: the text is preprocessed and prepared, then columns and
    // parameters are bound, then the row counts of the parameters are compared, and only then does
    // ExecuteWrapper run the statement. Returns 0 on success. On failure nothing has to be undone
    // by the caller, but the bindings stay until the next drop.
    FlushErrors();
    fFieldTable = 0;
    fFieldTableContext = nullptr;
    VODBCRecordSet* set = fConnection ? fConnection->GetRecordSet() : nullptr;
    if (set == nullptr || !fConnection->IsConnected()) {
        Procerr(9901, nullptr);
        return 1;
    }
    if (set->IsExecuted()) {
        Procerr(9905, nullptr);
        return 1;
    }
    VStmtPreprocessor pre(inStatement, inLink);
    pre.SkipComments();
    (void)pre.Start();
    const bool placeholders = pre.GetCount() > 0;
    // Direct execution is asked for only when no parameter will be bound, neither from a
    // placeholder in the text nor from an earlier set-parameter command. It has to be settled
    // before PrepareSQL.
    set->SetDirectExecution(!placeholders && fParameterBinds.empty() && fPendingParameters.empty());
    if (fConnection->SetAutoCommit() != 0)
        return 1;
    // Kept for CanSendRowsAtOnce. It is judged on the preprocessed text, the one the driver gets.
    fWritesRows = WritesRows(pre.GetOutput());
    if (set->PrepareSQL(pre.GetOutput()) != 0) {
        Procerr(9922, nullptr);
        return 1;
    }
    DropColumns();
    // A single process or interprocess variable that an array list box of
    // the form shows: the rows fill the list box and no column is bound.
    if (inTargets.size() == 1 && inTargets[0].fSource && !inTargets[0].fField) {
        if (auto* variable = dynamic_cast<VDataSource_variable*>(inTargets[0].fSource.Get())) {
            vardef def{};
            variable->GetVarDef(def);
            if (def.scope == 1 || def.scope == 2) {
                fListBoxSource = inTargets[0].fSource;
                // Looked up right away: if there is no list box for the variable, the source is
                // dropped again and the loop below binds the variable like any other target.
                if (!GetListbox(inLink))
                    fListBoxSource = nullptr;
            }
        }
    }
    int16_t failure = 0;
    // Targets are bound by position, the first to column 1. The loop stops at the first one
    // refused and does not run at all for a list box.
    for (size_t i = 0; !fListBoxSource && i < inTargets.size() && failure == 0; ++i)
        failure = Bindcol(int16_t(i + 1), inTargets[i]);
    if (failure == 0) {
        if (placeholders) {
            // Placeholders in the text take precedence: parameters set by command are dropped,
            // pending ones included, and each placeholder becomes an input parameter in the order
            // the preprocessor lists them.
            DropParams(true);
            for (const auto& p : pre.GetPlaceholders()) {
                Target t;
                t.fSource = p.fSource;
                t.fField = p.fKind == 0;
                if ((failure = _AddParam(t, SQL_PARAM_INPUT)) != 0)
                    break;
            }
        } else {
            auto pending = std::move(fPendingParameters);
            // Clears the bindings of the former run and restarts the counter, so the pending
            // parameters are numbered from 1 as they are bound. They are used up by this
            // execution.
            DropParams(false);
            for (auto& [number, entry] : pending) {
                if ((failure = _AddParam(entry.first, entry.second)) != 0)
                    break;
            }
            fPendingParameters.clear();
        }
    }
    if (failure == 0) {
        bool first = true;
        for (auto& [number, bind] : fParameterBinds) {
            // Parameters must supply the same number of rows. Two arrays of 3 elements make the
            // statement run for 3 rows, while an array of 3 beside a plain variable, which counts
            // 1, gives 9907. For one row fRemainingRows stays 0, and ExecuteWrapper then opens no
            // transaction.
            const int32_t count = bind->ArraySize();
            if (first) {
                fArraySize = count;
                fRemainingRows = count > 1 ? count : 0;
                first = false;
            } else if (count != fArraySize) {
                Procerr(9907, nullptr);
                failure = 1;
            }
        }
    }
    if (failure == 0 && !fParameterBinds.empty() && fArraySize == 0) {
        // Zero rows with input parameters alone leave nothing to send. If one parameter is an
        // output, the statement still goes on to ExecuteWrapper.
        bool allInput = true;
        for (auto& [number, bind] : fParameterBinds)
            allInput = allInput && bind->GetParameterType() == SQL_PARAM_INPUT;
        if (allInput) {
            Procerr(9912, nullptr);
            fParametersUsed = true;
            failure = 1;
        }
    }
    if (failure == 0)
        failure = ExecuteWrapper();
    if (failure == 0 && fListBoxSource) {
        // One column per result column titled with its name; a statement
        // without columns gives its row count in one column.
        std::unique_ptr<ISQLListBoxLoader> listBox = GetListbox(inLink);
        if (listBox) {
            std::vector<VString> titles;
            if (set->HasResultColumns()) {
                fListBoxColumns = std::max<int32_t>(set->GetNumResultColumn(), 1);
                for (int16_t c = 1; c <= fListBoxColumns; ++c) {
                    VString name;
                    set->GetName(name, c);
                    titles.push_back(name);
                }
            } else {
                fListBoxColumns = 1;
                titles.emplace_back("Rows count");
            }
            // Just the columns and their titles are set here. The rows start at 0, and LoadRow
            // adds them one at a time.
            fListBoxRows = 0;
            listBox->SetColumnsAndRowsCount(fListBoxColumns, 0, titles);
            listBox->Finish();
        } else {
            fListBoxSource = nullptr;
        }
    }
    // Comes after the statement has run, because parameters bound to fields are read from the
    // current selection, and this call empties it when the targets are fields.
    BeforeWriteRecords();
    return failure;
}

int16_t ODBCCommands::BindParam(int32_t inRow)
{
    VODBCRecordSet* set = fConnection->GetRecordSet();
    // The wide types go with the wide character set, which option 100
    // never sets: the character types are the ones bound.
    const bool wide = fConnection->GetCharset() == VTC_UTF_32;
    // Tells whether the driver has SQLPutData, with which a long value can be sent in pieces
    // during execution. fPutDataCache holds the answer from one call to the next.
    const bool pieces = fConnection->_CanDo(SQL_API_SQLPUTDATA, fPutDataCache);
    int16_t i = 1;
    for (auto& [number, bind] : fParameterBinds) {
        const uint8_t kind = bind->GetKind();
        const int16_t cType = ODBCToolBox::EightZToCType(wide, kind);
        const int16_t sqlType = ODBCToolBox::EightZToSQL(wide, kind);
        // Measured for the row about to be sent. ExecuteWrapper binds again before each row, so
        // every row gets a buffer that fits its own value.
        int32_t precision = bind->GetPrecision(std::max(inRow, 1));
        const uint8_t element = ElementKind(kind);
        // Any text or BLOB that is not empty counts, whatever its length. This must be decided
        // before the default size below, which gives an empty text size 1 and would make it count
        // too.
        const bool large = precision > 0 && (IsTextKind(element) || element == CV_Blob);
        if (precision == 0)
            precision = ODBCToolBox::GetPrecision(sqlType, kind);
        const int16_t type = bind->GetParameterType();
        // A value the driver writes back needs room for what it may write,
        // not only for the value sent: an alpha holds 255 characters, other
        // texts, BLOBs and pictures get 128 KB (longer values are cut).
        if (type != SQL_PARAM_INPUT &&
            (IsTextKind(element) || element == CV_Blob || element == CV_Picture || element == CV_LegacyPicture))
            precision = std::max(precision, element == CV_Alpha ? 255 * 4 : 131072);
        // Only values that go to the driver alone can be sent at execution:
        // the buffer of an output or input/output parameter must be there
        // for the driver to fill.
        const bool sent = type == SQL_PARAM_INPUT;
        const int16_t mode = pieces && large && sent ? VODBCParameter::kBindAtExecution : VODBCParameter::kBindDirect;
        if (set->BindParam(i, type, cType, sqlType, precision, 0, mode) != 0) {
            Procerr(9922, nullptr);
            return 1;
        }
        ++i;
    }
    return 0;
}

int16_t ODBCCommands::UpdateParam(bool inInput, int32_t inRow)
{
    VODBCRecordSet* set = fConnection->GetRecordSet();
    std::vector<VDBTableContext*> tables;
    bool reachedLast = false;
    int16_t i = 1;
    for (auto& [number, bind] : fParameterBinds) {
        // ExecuteWrapper calls this twice per row: with inInput true before the execution, to copy
        // variables into the buffers, and with false after it, to copy what the driver wrote back.
        // An input/output parameter takes part in both.
        const int16_t type = bind->GetParameterType();
        if (inInput && (type == SQL_PARAM_INPUT || type == SQL_PARAM_INPUT_OUTPUT)) {
            VODBCParameter* p = set->GetParam(i);
            if (p == nullptr)
                return 1;
            if (VDBTableContext* table = bind->GetTableContext()) {
                // Positions in the selection count from 0.
                if (inRow <= 1)
                    (void)table->GotoSelectedRecord(0, 0);
                tables.push_back(table);
            }
            // A reference whose value cannot be read is refused here, not
            // sent as whatever the buffer held.
            if (bind->UpdateBuffer(*p, inRow) != 0) {
                Procerr(9904, nullptr);
                return 1;
            }
            // Noted before the selection moves, when this row is the last one of a parameter.
            reachedLast = reachedLast || bind->ArraySize() == inRow;
            (void)set->RebindIfNull(i);
            p->SetAtExecutionLength();
        } else if (!inInput && (type == SQL_PARAM_OUTPUT || type == SQL_PARAM_INPUT_OUTPUT)) {
            VODBCParameter* p = set->GetParam(i);
            if (p == nullptr || bind->UpdateVar(*p) != 0)
                return 1;
        }
        ++i;
    }
    // Tables move on only after the loop, so that several fields of one table are read from the
    // same record. inRow counts from 1 and positions from 0, so after row 2 position 2 is the
    // third record. After the last row the selection returns to its first record.
    for (VDBTableContext* table : tables) {
        if (reachedLast)
            (void)table->GotoSelectedRecord(0, 0);
        else
            (void)table->GotoSelectedRecord(inRow, 0);
    }
    return 0;
}

int16_t ODBCCommands::ExecuteWrapper()
{
    VODBCRecordSet* set = fConnection ? fConnection->GetRecordSet() : nullptr;
    if (set == nullptr)
        return 1;
    // The rows of parameter arrays are one write: they run in one
    // transaction, committed after the last row, and a row that fails (or a
    // stopped progress) takes back the rows before it. A commit per row
    // would also make a long array crawl.
    const bool transaction = fRemainingRows > 1;
    if (transaction) {
        if (fConnection->BeginTransaction() != 0) {
            Procerr(9921, nullptr);
            // Marked as used even when it failed, so the next set-parameter command starts a new
            // list and does not add to this one.
            fParametersUsed = true;
            return 1;
        }
        set->ProgressStart(VString("Binding in progress..."), fRemainingRows);
    }
    int16_t result = 0;
    int32_t row = 0;
    // Many rows to one execution where the driver takes parameter arrays;
    // else (or when it takes none) one execution per row.
    const int16_t atOnce = transaction && CanSendRowsAtOnce() ? ExecuteRowsAtOnce() : int16_t(-1);
    if (atOnce >= 0) {
        // A result of 0 or 1 from the batched path is final and the loop below is skipped. -1
        // means that nothing was sent, and the loop starts at row 1.
        result = atOnce;
        fRemainingRows = result == 0 ? 0 : fRemainingRows;
    }
    for (; atOnce < 0;) {
        ++row;
        // The buffers must be bound before they are filled, because UpdateParam writes into the
        // parameters that BindParam set up on the record set.
        if ((result = BindParam(row)) != 0 || (result = UpdateParam(true, row)) != 0)
            break;
        // A single execution is committed here. Within a transaction the commit waits for
        // EndTransaction after the last row.
        if (set->Execute() != 0 || (!transaction && fConnection->Commit() != 0)) {
            Procerr(9922, nullptr);
            result = 1;
            break;
        }
        // What the driver wrote into output parameters goes back to their
        // variables, one element per row for arrays.
        if ((result = UpdateParam(false, fArraySize > 1 ? row : 0)) != 0)
            break;
        // For 3 rows the counter goes 3, 2, 1, 0, and the loop ends after the execution that found
        // 1. A single row starts at 0 and ends after one execution.
        const int32_t before = fRemainingRows;
        if (fRemainingRows > 0)
            --fRemainingRows;
        if (before <= 1)
            break;
        // Next row: the statement runs again with the next elements.
        if (!set->ProgressRun()) {
            result = 1;
            break;
        }
    }
    if (transaction) {
        // A commit that fails turns success into failure. When a row had already failed, this call
        // takes the rows back and no second error is raised.
        if (fConnection->EndTransaction(result == 0) != 0 && result == 0) {
            Procerr(9922, nullptr);
            result = 1;
        }
        // Without this, LoadRow could take the rows left over for work still to do and execute the
        // statement again.
        if (result != 0)
            fRemainingRows = 0;
    }
    if (result == 0 && fRemainingRows == 0 && fArraySize > 1)
        set->ProgressStop();
    fParametersUsed = true;
    return result;
}

namespace {

// Rows sent to the driver in one execution: few enough to keep the buffers
// small, many enough that a long array takes few round trips; long texts
// send fewer rows, so that the rows of one execution stay under a size.
constexpr int32_t kRowsAtOnce = 1000;
constexpr int64_t kBytesAtOnce = 4 * 1024 * 1024;

}   // namespace

bool ODBCCommands::CanSendRowsAtOnce()
{
    // Sends rows together only when nothing has to come back per row: a row-writing statement
    // whose parameters are all input arrays of text, number or Boolean elements. Dates, times,
    // BLOBs, pictures and fields, whose selection must be walked record by record, go through the
    // loop of ExecuteWrapper.
    if (!fWritesRows || fArraySize <= 1 || fParameterBinds.empty() || fConnection->GetCharset() == VTC_UTF_32)
        return false;
    for (auto& [number, bind] : fParameterBinds) {
        if (bind->GetParameterType() != SQL_PARAM_INPUT || bind->GetTableContext() != nullptr || !bind->IsArray())
            return false;
        const uint8_t element = ElementKind(bind->GetKind());
        const bool text = IsTextKind(element) && element != CV_Undefined;
        if (!text && element != CV_Real && element != CV_Long && element != CV_Word && element != CV_Long8 &&
            element != CV_Bool)
            return false;
    }
    return true;
}

int16_t ODBCCommands::ExecuteRowsAtOnce()
{
    VODBCRecordSet* set = fConnection->GetRecordSet();
    const uint32_t charset = fConnection->GetCharset();
    std::vector<int32_t> precisions(fParameterBinds.size());
    // first is the array row that opens a batch, counted from 1: 2500 rows of short values go as
    // 1000, 1000 and 500. Returns 0 when all rows were sent, 1 after a failure or a stop, and -1
    // when the driver declines the first batch.
    for (int32_t first = 1; first <= fArraySize;) {
        int32_t rows = std::min(kRowsAtOnce, fArraySize - first + 1);
        // A text parameter holds the longest text of its rows.
        int64_t rowBytes = 0;
        size_t k = 0;
        for (auto& [number, bind] : fParameterBinds) {
            const uint8_t kind = bind->GetKind();
            int32_t& precision = precisions[k++];
            precision = 0;
            if (IsTextKind(ElementKind(kind))) {
                for (int32_t r = first; r < first + rows; ++r)
                    precision = std::max(precision, bind->GetPrecision(r));
                // When every text of the batch is empty, the elements still need a size above
                // zero.
                precision = std::max(precision, 1);
            } else {
                precision = ODBCToolBox::GetPrecision(ODBCToolBox::EightZToSQL(false, kind), kind);
            }
            // The amount added per parameter keeps rowBytes above zero for the division below.
            rowBytes += int64_t(precision) + 16;
        }
        // With one text parameter whose longest value has 10000 bytes, rowBytes is 10016 and
        // 4194304 / 10016 gives 418 rows. A row above the limit still goes alone, thanks to the
        // lower bound of 1. The sizes were measured over the larger range, so they fit the
        // shortened batch as well.
        rows = int32_t(std::max<int64_t>(1, std::min<int64_t>(rows, kBytesAtOnce / rowBytes)));
        int16_t i = 1;
        k = 0;
        for (auto& [number, bind] : fParameterBinds) {
            const uint8_t kind = bind->GetKind();
            const int16_t cType = ODBCToolBox::EightZToCType(false, kind);
            const int16_t sqlType = ODBCToolBox::EightZToSQL(false, kind);
            if (set->BindParam(i, SQL_PARAM_INPUT, cType, sqlType, precisions[k++], 0, VODBCParameter::kBindDirect,
                               int16_t(rows)) != 0) {
                Procerr(9922, nullptr);
                return 1;
            }
            VODBCParameter* p = set->GetParam(i);
            // Array rows and buffer elements count differently: when first is 1001, r = 0 copies
            // array element 1001 into buffer element 1.
            for (int32_t r = 0; p != nullptr && r < rows; ++r) {
                std::unique_ptr<VValueSingle> v(bind->RetainValue(first + r));
                // Clearing p ends the loop and marks the failure, so the test below covers both a
                // missing parameter and a value that could not be read or written.
                if (!v || ODBCToolBox::CVToColumn(*p, *v, r + 1, charset) != 0)
                    p = nullptr;
            }
            if (p == nullptr) {
                Procerr(9904, nullptr);
                return 1;
            }
            ++i;
        }
        const int16_t rc = set->ExecuteRows(int16_t(rows));
        // A driver without parameter arrays says so before anything is sent.
        if (rc < 0 && first == 1)
            return -1;
        // A negative result after the first batch also ends here as a failure. Earlier rows have
        // been sent by then, and starting over row by row would send them twice.
        if (rc != 0) {
            Procerr(9922, nullptr);
            return 1;
        }
        first += rows;
        // After the first 1000 of 2500 rows, first is 1001 and 1500 remain. After the last batch
        // the result is 0.
        fRemainingRows = std::max(fArraySize - first + 1, 0);
        // Called once per row, so the progress counts rows just as in the one-by-one path. A stop
        // returns 1, and ExecuteWrapper then takes the whole transaction back.
        for (int32_t r = 0; r < rows; ++r) {
            if (!set->ProgressRun())
                return 1;
        }
    }
    return 0;
}

int16_t ODBCCommands::LoadRow(ISQLListBoxLoader* inListBox)
{
    FlushErrors();
    VODBCRecordSet* set = fConnection ? fConnection->GetRecordSet() : nullptr;
    if (set == nullptr) {
        Procerr(9901, nullptr);
        Procerr(9921, nullptr);
        return 1;
    }
    for (;;) {
        // Loading past the end is an error, so callers ask IsEOF first, as LoadRows does.
        if (set->IsEOF()) {
            Procerr(9921, nullptr);
            return 1;
        }
        if (!set->IsExecuted())
            Procerr(9906, nullptr);
        if (set->MoveNext() != 0) {
            Procerr(9921, nullptr);
            return 1;
        }
        // Reaching the end during this fetch is no error. With no parameter rows left it returns 0
        // before InitRec, so no empty record is created for it.
        if (set->IsEOF()) {
            if (fRemainingRows > 0)
                return ExecuteWrapper();
            return 0;
        }
        break;
    }
    // The record is created before the columns are copied, because field targets write into the
    // current record, and it is saved after the last column. For variables and arrays InitRec and
    // WriteRec do nothing.
    InitRec();
    int16_t result = 0;
    if (inListBox != nullptr && fListBoxSource) {
        ++fListBoxRows;
        // The row is added before its cells are set. The titles are left empty here, since Execute
        // gave them.
        inListBox->SetColumnsAndRowsCount(fListBoxColumns, fListBoxRows, {});
        for (int32_t c = 1; c <= fListBoxColumns; ++c) {
            std::unique_ptr<VValueSingle> v(set->CreateVValue(int16_t(c), true));
            inListBox->SetRowValue(c, fListBoxRows, v.get());
        }
    } else {
        for (auto& [column, bind] : fColumnBinds) {
            // UpdateVar also returns 1 for a null column, so its result is not counted as a failed
            // row.
            std::unique_ptr<VValueSingle> v(set->CreateVValue(int16_t(column), false));
            (void)bind->UpdateVar(v.get());
        }
    }
    WriteRec();
    return result;
}

bool ODBCCommands::IsEOF() const
{
    VODBCRecordSet* set = fConnection ? fConnection->GetRecordSet() : nullptr;
    // Without a record set the answer is true, so a loop that loads until the end stops.
    return set == nullptr || set->IsEOF();
}

void ODBCCommands::CancelLoadRow()
{
    // Drops bindings, parameters and pending options and closes the results, but keeps the
    // connection, so another statement can follow without a new login.
    DropColumns();
    DropParams(true);
    fPendingOptions.clear();
    VODBCRecordSet* set = fConnection ? fConnection->GetRecordSet() : nullptr;
    if (set == nullptr) {
        Procerr(9901, nullptr);
        return;
    }
    set->Close();
}

// --- Command handlers ------------------------------------------------------------

namespace {

using sqlcmd::SetOK;

// OK from the session: 1 when its connection pushed no error since the last
// flush.
void SetOKFromSession(runtime8zLink* inLink)
{
    ODBCCommands* s = ODBCCommands::Get(ContextOf(inLink), false);
    // Without a session OK keeps the value it had.
    if (s != nullptr)
        SetOK(inLink, !s->HasErrors());
}

bool LastIsStar(runtime8zLink* inLink)
{
    return inLink != nullptr && inLink->fParameterCount >= 1 && IsStarParam(inLink, inLink->fParameterCount);
}

ODBCCommands::Target TargetOf(runtime8zLink* inLink, int inNumber)
{
    ODBCCommands::Target t;
    VDataSource* source = CreateDataSource(inLink, inNumber, false);
    // Passing false takes over the reference the source came with; retaining it again would leave
    // one reference too many.
    t.fSource = VRefPtr<VDataSource>(source, false);
    t.fField = dynamic_cast<VDataSource_field*>(source) != nullptr;
    if (source != nullptr && !t.fField) {
        int16_t length = 0;
        const uint8_t kind = source->GetValueKind(length);
        // A source that is still a pointer cannot take a column value. Emptying it makes Bindcol
        // refuse the target with 9904.
        if (kind == CV_LegacyPtr || kind == CV_Pointer)
            t.fSource = nullptr;
    }
    return t;
}

void LogoutHandler(runtime8zLink* inLink)
{
    VDBLanguageContext* context = ContextOf(inLink);
    ODBCCommands* s = ODBCCommands::Get(context, false);
    if (s == nullptr) {
        ODBCCommands::Procerr(9901, nullptr);
        SetOK(inLink, false);
        return;
    }
    const bool embedded = s->IsEmbedded();
    s->Logout();
    // Blocks no longer pass through to the source: a remote client's
    // session keeps its connection to the server, a login made for blocks
    // leaves them to the engine again.
    VRefPtr<VBeginEndSQLSession> blocks(sql_RetainBeginEndSQLSession(context), false);
    if (blocks && inLink != nullptr && inLink->IsHostDatabaseRemote())
        blocks->SetPassThroughDNS(VString());
    else if (blocks && embedded)
        sql_SetBeginEndSQLSession(context, nullptr);
    // Must come before Delete: afterwards there is no session to ask, and OK would stay as it was.
    SetOKFromSession(inLink);
    ODBCCommands::Delete(context);
}

// Loads inRows rows (-1: all) into the bound targets or the list box of
// the calling code's form, and writes array targets back; false when a row
// failed.
bool LoadRows(runtime8zLink* inLink, ODBCCommands* inSession, int32_t inRows)
{
    bool ok = true;
    std::unique_ptr<ISQLListBoxLoader> listBox = inSession->GetListbox(inLink);
    if (inRows != 0 && !inSession->IsEOF()) {
        // A count of 3 loads a row and becomes 2, loads and becomes 1, then loads the last and
        // stops. -1 is not counted down, so the loop runs until the end of the results or a
        // failure. If the results are at their end from the start, nothing is loaded and the
        // answer is true.
        for (;;) {
            const int16_t rc = inSession->LoadRow(listBox.get());
            ok = rc == 0;
            if (inRows == 1 || rc != 0 || inSession->IsEOF())
                break;
            if (inRows > 0)
                --inRows;
        }
    }
    inSession->FlushTargets();
    if (listBox)
        listBox->Finish();
    return ok;
}

}   // namespace

int16_t sql_ODBCPassThroughStatement(runtime8zLink* inLink, const VString& inStatement,
                                     std::vector<ODBCCommands::Target>& inTargets)
{
    ODBCCommands* s = ODBCCommands::Get(ContextOf(inLink), false);
    if (s == nullptr || s->GetConnection() == nullptr) {
        ODBCCommands::Procerr(9901, nullptr);
        return 9901;
    }
    const int16_t failure = s->Execute(inLink, inStatement, inTargets);
    // A failure code from Execute is passed on as it is. -1 stands for an error flagged by the
    // connection although Execute itself returned 0.
    if (failure != 0 || s->HasErrors())
        return failure != 0 ? failure : int16_t(-1);
    const bool loaded = inTargets.empty() || LoadRows(inLink, s, -1);
    // The statement's results are closed either way, so that the next
    // statement of the block can run on the same statement handle.
    s->FlushErrors();
    s->CancelLoadRow();
    return loaded ? 0 : int16_t(-1);
}

bool sql_ODBCLoginHandler(runtime8zLink* inLink, const VString& inName, const VString& inUser,
                          const VString& inPassword, bool inEmbedded)
{
    VDBLanguageContext* context = ContextOf(inLink);
    // Names of servers of the system log in to their SQL engine.
    if (sqlremote::IsNativePassThroughDSN(inName)) {
        VString name = inName, user = inUser, password = inPassword;
        (void)do_ODBC_SQL_Login(inLink, false, name, user, password);
        // Success is judged by whether the context holds an engine login session afterwards, not
        // by what the login call returned.
        return sql_GetSQLLoginSession(context) != nullptr;
    }
    // A new login replaces the connection: blocks no longer pass through
    // to the old source.
    if (ODBCCommands* old = ODBCCommands::Get(context, false); old != nullptr && old->GetConnection() != nullptr) {
        ODBCCommands::Delete(context);
        VRefPtr<VBeginEndSQLSession> blocks(sql_RetainBeginEndSQLSession(context), false);
        if (blocks)
            blocks->SetPassThroughDNS(VString());
    }
    ODBCCommands* s = ODBCCommands::Get(context, true);
    if (s == nullptr)
        return false;
    (void)s->Login(inName, inUser, inPassword, inEmbedded);
    // The state of the connection decides here, not the result of Login. A session whose login
    // failed is deleted along with its options, so later commands report that there is no
    // connection.
    if (s->HasErrors() || s->GetConnection() == nullptr || !s->GetConnection()->IsConnected()) {
        SetOK(inLink, false);
        ODBCCommands::Delete(context);
        return false;
    }
    SetOKFromSession(inLink);
    return true;
}

void sql_ODBCLogoutHandler(runtime8zLink* inLink) { LogoutHandler(inLink); }

namespace {

// Connection state: 1 an engine SQL login, 2 an ODBC connection, 0 none.
int ConnectionState(runtime8zLink* inLink)
{
    VDBLanguageContext* context = ContextOf(inLink);
    // The engine's login is looked for first, so if both kinds were present a logout would end
    // that one.
    if (sql_GetSQLServer() != nullptr && sql_GetSQLLoginSession(context) != nullptr)
        return 1;
    ODBCCommands* s = ODBCCommands::Get(context, false);
    return s != nullptr && s->GetConnection() != nullptr ? 2 : 0;
}

void do_ODBC_Logout(runtime8zLink* inLink)
{
    CurrentBlock cb(inLink);
    if (ConnectionState(inLink) == 1)
        (void)do_ODBC_SQL_Logout(inLink);
    else
        LogoutHandler(inLink);
}

void do_ODBC_Login(runtime8zLink* inLink)
{
    CurrentBlock cb(inLink);
    // A login first ends the session the process holds, of either kind.
    if (ConnectionState(inLink) != 0)
        do_ODBC_Logout(inLink);
    VString name, user, password;
    // The engine's own names; without parameters the login dialog chooses
    // (cancelled, everything stays as it was).
    if (do_ODBC_SQL_Login(inLink, true, name, user, password))
        return;
    // A closing star is not counted: with a name and "*" there are 2 parameters and count is 1.
    // The star is handed on as inEmbedded, which LogoutHandler later uses to decide about the
    // blocks.
    const int32_t count = inLink != nullptr ? inLink->fParameterCount - (LastIsStar(inLink) ? 1 : 0) : 0;
    if (count >= 1) {
        if (!GetStringParam(inLink, 1, name))
            return;
        if (count >= 2 && !GetStringParam(inLink, 2, user))
            return;
        if (count >= 3 && !GetStringParam(inLink, 3, password))
            return;
        // An empty name given as a parameter opens the dialog, which may fill in name, user and
        // password. Any result other than 0 ends the command with nothing changed by the ODBC
        // login.
        if (name.IsEmpty() && SQLConnectDelegate::Show(inLink, name, user, password, true) != 0)
            return;
    } else if (name.IsEmpty()) {
        // No parameters, and the engine's login call above left the name empty, so there is no
        // source to log in to.
        return;
    }
    (void)sql_ODBCLoginHandler(inLink, name, user, password, LastIsStar(inLink));
}

void Options(runtime8zLink* inLink, bool inSet)
{
    CurrentBlock cb(inLink);
    // A session is created when there is none, so that options can be given before the login.
    // sql_ODBCLoginHandler replaces a session only if it has a connection, so this one and its
    // pending options survive until then.
    ODBCCommands* s = ODBCCommands::Get(ContextOf(inLink), true);
    if (s == nullptr)
        return;
    const int32_t number = GetLongParam(inLink, 1);
    if (inSet) {
        VString text;
        const uint8_t kind = GetParamKind(inLink, 2);
        if (IsTextKind(kind) && kind != CV_Undefined) {
            if (!GetStringParam(inLink, 2, text))
                return;
        } else {
            const double v = GetRealParam(inLink, 2);
            // Whole numbers are written without decimals, so 30 becomes "30". The bound keeps the
            // cast within the range of a 64-bit integer.
            if (v == std::floor(v) && std::fabs(v) < 2e18)
                text.FromLong8(int64_t(v));
            else
                text.FromReal(v);
        }
        s->AddOptions(number, text);
    } else {
        VString text;
        s->GetOptions(number, text);
        const uint8_t kind = GetParamKind(inLink, 2);
        // A parameter of undefined kind receives a number, except for option 100, whose answer can
        // be a name such as UTF-8.
        if (IsTextKind(kind) && (kind != CV_Undefined || number == 100))
            SetStringParam(inLink, 2, text);
        else
            SetRealParam(inLink, 2, text.GetReal());
    }
    SetOKFromSession(inLink);
}

void do_ODBC_SetOptions(runtime8zLink* inLink) { Options(inLink, true); }
void do_ODBC_GetOption(runtime8zLink* inLink) { Options(inLink, false); }

void do_ODBC_Execute(runtime8zLink* inLink)
{
    CurrentBlock cb(inLink);
    if (do_ODBC_SQL_Execute(inLink))
        return;
    VString statement;
    if (inLink != nullptr && inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, statement))
        return;
    std::vector<ODBCCommands::Target> targets;
    // Parameter 1 is the statement; the targets for columns 1, 2 and so on follow from parameter
    // 2.
    for (int32_t i = 2; inLink != nullptr && i <= inLink->fParameterCount; ++i)
        targets.push_back(TargetOf(inLink, i));
    ODBCCommands* s = ODBCCommands::Get(ContextOf(inLink), false);
    if (s == nullptr || s->GetConnection() == nullptr) {
        ODBCCommands::Procerr(9901, nullptr);
        SetOK(inLink, false);
        return;
    }
    const int16_t failure = s->Execute(inLink, statement, targets);
    SetOKFromSession(inLink);
    // Failures raised through Procerr alone do not set the connection's flag, so OK is cleared
    // here a second time.
    if (failure != 0)
        SetOK(inLink, false);
}

void do_ODBC_IsEOF(runtime8zLink* inLink)
{
    CurrentBlock cb(inLink);
    if (do_ODBC_SQL_IsEOF(inLink))
        return;
    ODBCCommands* s = ODBCCommands::Get(ContextOf(inLink), false);
    if (s == nullptr || s->GetConnection() == nullptr) {
        ODBCCommands::Procerr(9901, nullptr);
        // Without a connection the answer is true, so a loop that runs until the end of the
        // results does not go on forever.
        returnBool(inLink, true);
        return;
    }
    // Errors of earlier commands are cleared first, so OK tells about this call alone.
    s->FlushErrors();
    returnBool(inLink, s->IsEOF());
    SetOKFromSession(inLink);
}

void do_ODBC_LoadRow(runtime8zLink* inLink)
{
    CurrentBlock cb(inLink);
    // One row is loaded when the parameter is left out. 0 loads nothing, and -1 loads all that
    // remain.
    int32_t rows = 1;
    (void)GetLongOptParam(inLink, 1, rows);
    if (rows < -1) {
        VString text("ODBC LOAD RECORDS: Wrong parameter - should be -1(ODBC all records)<=Parameter<=2E9");
        (void)ThrowErrorAndRelease(inLink != nullptr ? inLink->fBlock : nullptr,
                                   new VError8Z_generic(9922, VString("SQLS 1001"), text));
        SetOK(inLink, false);
        return;
    }
    if (do_ODBC_SQL_LoadRecord(inLink, rows))
        return;
    ODBCCommands* s = ODBCCommands::Get(ContextOf(inLink), false);
    if (s == nullptr || s->GetConnection() == nullptr) {
        ODBCCommands::Procerr(9901, nullptr);
        SetOK(inLink, false);
        return;
    }
    const bool ok = LoadRows(inLink, s, rows);
    SetOKFromSession(inLink);
    if (!ok)
        SetOK(inLink, false);
}

void do_ODBC_SetParam(runtime8zLink* inLink)
{
    CurrentBlock cb(inLink);
    if (do_ODBC_SQL_SetParameter(inLink))
        return;
    ODBCCommands* s = ODBCCommands::Get(ContextOf(inLink), false);
    if (s == nullptr) {
        ODBCCommands::Procerr(9901, nullptr);
        return;
    }
    ODBCCommands::Target t;
    VDataSource* source = CreateDataSource(inLink, 1, true);
    t.fSource = VRefPtr<VDataSource>(source, false);
    t.fField = dynamic_cast<VDataSource_field*>(source) != nullptr;
    int16_t type = int16_t(GetLongParam(inLink, 2));
    // Any other number is treated as an input parameter.
    if (type != SQL_PARAM_INPUT && type != SQL_PARAM_INPUT_OUTPUT && type != SQL_PARAM_OUTPUT)
        type = SQL_PARAM_INPUT;
    // The parameter is only noted. Its value is read when the statement executes, so a change made
    // to the variable in between is what gets sent.
    s->AddParam(inLink, t, type);
    SetOKFromSession(inLink);
}

void do_ODBC_CancelLoad(runtime8zLink* inLink)
{
    CurrentBlock cb(inLink);
    if (do_ODBC_SQL_CancelLoad(inLink))
        return;
    ODBCCommands* s = ODBCCommands::Get(ContextOf(inLink), false);
    if (s == nullptr || s->GetConnection() == nullptr) {
        ODBCCommands::Procerr(9901, nullptr);
        return;
    }
    s->FlushErrors();
    s->CancelLoadRow();
    SetOKFromSession(inLink);
}

void do_ODBC_GetLastErr(runtime8zLink* inLink)
{
    CurrentBlock cb(inLink);
    ODBCCommands* s = ODBCCommands::Get(ContextOf(inLink), false);
    if (s == nullptr)
        return;
    int32_t native = 0;
    VString state, message;
    // The errors are not flushed before this, unlike in the commands that work on rows, since that
    // would clear what is to be reported. Parameter 1 receives 9900 or 0 for found or not, and the
    // driver's own number goes to parameter 4.
    const bool found = s->GetConnection() != nullptr && s->GetConnection()->GetLastError(native, state, message);
    SetLongParam(inLink, 1, found ? 9900 : 0);
    SetStringParam(inLink, 2, message);
    SetStringParam(inLink, 3, state);
    SetLongParam(inLink, 4, native);
    SetOKFromSession(inLink);
}

}   // namespace

void sql_InstallODBCCommands()
{
    // Checklist: the numbers are those of the command table's rows 817-825
    // and 872.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ExternalSqlLogin, &do_ODBC_Login},           {kCmd_ExternalSqlSetOptions, &do_ODBC_SetOptions},
        {kCmd_ExternalSqlGetOption, &do_ODBC_GetOption},   {kCmd_ExternalSqlExecute, &do_ODBC_Execute},
        {kCmd_ExternalSqlIsEof, &do_ODBC_IsEOF},           {kCmd_ExternalSqlLoadRow, &do_ODBC_LoadRow},
        {kCmd_ExternalSqlSetParam, &do_ODBC_SetParam},     {kCmd_ExternalSqlCancelLoad, &do_ODBC_CancelLoad},
        {kCmd_ExternalSqlGetLastErr, &do_ODBC_GetLastErr}, {kCmd_ExternalSqlLogout, &do_ODBC_Logout}};
    // The handlers are local to this source, so the table is what makes them reachable by command
    // number. A new command needs a row here.
    AddCommandHandlers(kHandlers);
}

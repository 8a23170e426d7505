// Parameters and results of command handlers over the data-source family:
// value cells of the wanted kind are read and written in place, everything
// else goes through a data source whose failures become language errors.
#include "values/calling/VCommandParams.h"

#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VHandedParams.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "platform/core/VDefended.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTextConverter.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "values/VLocalizedStrings.h"
#include "values/datasources/VDataSources.h"
#include "values/detail/CellSlots.h"

namespace ovak {

namespace {

using Cell = champvar_template<256>;

// Parameter 3 is element 2. Zero, negative numbers and numbers past fParameterCount answer null,
// which GetLongParam, for one, turns into 0. Since a null link answers null as well, the helpers
// that run after a successful lookup use the link without testing it again.
Cell* cp_Cell(runtime8zLink* inLink, int inNumber)
{
    // Every handler is called with a link; a missing one is the caller's fault.
    if (OVAK_NEVER(inLink == nullptr))
        return nullptr;
    if (inLink->fParameters == nullptr || inNumber < 1 || inNumber > inLink->fParameterCount)
        return nullptr;
    return inLink->fParameters[inNumber - 1];
}

bool cp_IsReference(const Cell& inCell) { return inCell.fSpare == kParamMode_Reference; }

calcblock* cp_Block(runtime8zLink* inLink) { return inLink != nullptr ? inLink->fBlock : nullptr; }

// The context's default options with kDSOpt_Convert added, so a source bound to a parameter may
// convert a value of another kind. Without a context the defaults count as 0 and conversion is
// still on.
uint32_t cp_Options(runtime8zLink* inLink)
{
    VDBLanguageContext* c = runtime8zLink::LanguageContextOf(inLink);
    return (c != nullptr ? c->DefaultDataSourceOptions() : 0) | kDSOpt_Convert;
}

bool cp_IsTextKind(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode;
}
bool cp_IsNumericKind(uint8_t inKind)
{
    return inKind == CV_Real || inKind == CV_Word || inKind == CV_Long || inKind == CV_Long8 || inKind == CV_Float;
}

// True for a whole variable passed by reference. Fields (xcritere) and parameters of the calling
// code (parametre) are references too, but CreateDataSource builds other sources for them, so they
// answer false.
bool cp_IsVariableReference(const Cell& inCell)
{
    if (!cp_IsReference(inCell))
        return false;
    const uint8_t kind = inCell.fKind;
    return kind == variab || kind == localvar || kind == globglobvar || kind == tokenVariable;
}

// The scope and name of a variable token: a token string at offset 2
// (length byte).
uint8_t cp_VariableName(const Cell& inCell, const uint8_t** outName)
{
    // The name stays in the cell: outName points into inCell and lasts no longer than it does.
    // Scope is 0 for localvar, 1 for variab and 2 for globglobvar. A tokenVariable has its scope
    // in the byte at offset 2, so its name starts at offset 3.
    const uint8_t* payload = cv_Bytes(inCell) + 2;
    uint8_t scope = 1;
    const uint8_t kind = inCell.fKind;
    if (kind == localvar)
        scope = 0;
    else if (kind == globglobvar)
        scope = 2;
    else if (kind == tokenVariable)
        scope = payload[0], payload += 1;   // in-memory variable token: scope byte, then the name
    *outName = payload;
    return scope;
}

// The stack frame a tokenVariable reference names (0: the running one).
uint32_t cp_VariableFrame(const Cell& inCell)
{
    // MakePointerReference stores a frame in tokenVariable cells. The other kinds belong to no
    // named frame, so 0 is answered without reading those bytes.
    if (inCell.fKind != tokenVariable)
        return 0;
    return cv_Get<uint32_t>(inCell, kPointedLocal_Frame);
}

// The entry of parameter n that the caller found when it bound the call,
// or null.
const VBoundVariable* cp_Bound(const runtime8zLink* inLink, int inNumber)
{
    // The mask has 32 bits, so parameter 33 and those after it count as not bound; the range test
    // also keeps the shift between 0 and 31. Parameter 3 tests the mask value 4 and answers
    // fBound[2].
    const uint32_t bit = inNumber >= 1 && inNumber <= 32 ? 1u << (inNumber - 1) : 0;
    return (inLink->fBoundMask & bit) != 0 ? &inLink->fBound[inNumber - 1] : nullptr;
}

// The entry of parameter n, a whole variable passed by reference, when the
// caller handed it and it still holds (no entry removed since), else null:
// the accessors then read the variable through its source. The reads that
// take it here answer what that source would read in the same cell.
const VVariableEntry* cp_HeldEntry(const runtime8zLink* inLink, const Cell& inCell, int inNumber)
{
    const VBoundVariable* bound = cp_Bound(inLink, inNumber);
    return bound != nullptr && cp_IsVariableReference(inCell) ? bound->Get() : nullptr;
}

// Builds the source of a variable passed by reference (parameter n, its
// cell inCell) at inWhere: with the entry the caller found, when it did.
VDataSource_variable* cp_MakeVariableSource(void* inWhere, runtime8zLink* inLink, int inNumber, const Cell& inCell)
{
    // Constructs in storage supplied by the caller, which must be large enough and aligned for the
    // class: the heap in cp_VariableSource, the stack in cp_StackVariable, fStorage in
    // VParamVariableHold. The place decides how the source ends: by Release on the heap, by a
    // direct destructor call in the other two.
    const uint8_t* name = nullptr;
    const uint8_t scope = cp_VariableName(inCell, &name);
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    VDataSource_variable* source = nullptr;
    if (const VBoundVariable* bound = cp_Bound(inLink, inNumber))
        source = new (inWhere) VDataSource_variable(context, scope, name, *bound, cp_Options(inLink));
    else
        source = new (inWhere) VDataSource_variable(context, scope, name, cp_Options(inLink));
    // A local of another frame, reached through a pointer a caller passed.
    if (const uint32_t frame = cp_VariableFrame(inCell); frame != 0)
        source->SetOwner(frame);
    return source;
}

VDataSource* cp_VariableSource(runtime8zLink* inLink, int inNumber, const Cell& inCell)
{
    // The nothrow form answers null when memory runs out; no constructor is run then, and the
    // caller sees a missing source.
    void* where = ::operator new(sizeof(VDataSource_variable), std::nothrow);
    return where != nullptr ? cp_MakeVariableSource(where, inLink, inNumber, inCell) : nullptr;
}

// A source of a variable passed by reference, made on the stack for one
// access.
class cp_StackVariable {
public:
    cp_StackVariable(runtime8zLink* inLink, int inNumber, const Cell& inCell)
        : fSource(cp_MakeVariableSource(fStorage, inLink, inNumber, inCell))
    {}
    // The storage is a member, so the source is destroyed directly and nothing goes back to the
    // heap. A getter that kept the source beyond its call would hold a dead object.
    ~cp_StackVariable() { fSource->~VDataSource_variable(); }
    // fSource points into the fStorage of the same object. A copy would point into the other
    // object's storage and destroy that source a second time.
    cp_StackVariable(const cp_StackVariable&) = delete;
    cp_StackVariable& operator=(const cp_StackVariable&) = delete;
    VDataSource_variable& operator*() const { return *fSource; }

private:
    // Plain bytes have no alignment to rely on; alignas makes it valid to construct the source in
    // them.
    alignas(VDataSource_variable) unsigned char fStorage[sizeof(VDataSource_variable)];
    VDataSource_variable* fSource;
};

// A wrong-kind syntax error by the kind asked for.
int16_t cp_WrongKindError(uint8_t inKind)
{
    // The number depends on the kind asked for, not on the kind found: a refused longint read
    // raises 7, a refused date read 32. Array kinds without a case of their own share 52, and the
    // remaining kinds 54.
    switch (inKind) {
        case CV_Alpha: case CV_Text: case CV_StrVar: case CV_StrUnicode: return 8;
        case CV_Real: case CV_Word: case CV_Long: return 7;
        case CV_LegacyPicture: case CV_Picture: return 64;
        case CV_Date: return 32;
        case CV_Bool: return 55;
        case CV_RealArray: case CV_ShortArray: case CV_LongArray: return 73;
        case CV_LegacyPtrArray: case CV_PointerArray: return 72;
        default: return IsArrayKind(inKind) ? 52 : 54;
    }
}

// Reads a parameter through its read-only data source and the getter.
template <class Getter>
void cp_ReadThrough(runtime8zLink* inLink, int inNumber, uint8_t inKind, Getter inGetter)
{
    // A variable passed by reference, the common case, is read through the
    // source CreateDataSource would make, held here for this one read.
    if (const Cell* cell = cp_Cell(inLink, inNumber); cell != nullptr && cp_IsVariableReference(*cell)) {
        cp_StackVariable variable(inLink, inNumber, *cell);
        (void)ReportDataSourceError(cp_Block(inLink), inGetter(*variable), inKind);
        return;
    }
    // Value cells, fields and parameters of the calling code come here. A missing source ends the
    // read silently and the value the caller preset stands, unlike in cp_WriteThrough, which
    // raises 45.
    VDataSource* ds = CreateDataSource(inLink, inNumber, true);
    if (ds == nullptr)
        return;
    // The code is kept in err so that the source is released after success and failure alike,
    // before an error is raised.
    EDataSourceError err = inGetter(*ds);
    ds->Release();
    (void)ReportDataSourceError(cp_Block(inLink), err, inKind);
}

// The setter runs at most once, on whichever source fits the parameter. Its code becomes the
// language error for inKind, and the answer is true when it was kDS_OK.
template <class Setter>
bool cp_WriteThrough(runtime8zLink* inLink, int inNumber, uint8_t inKind, Setter inSetter)
{
    // A variable passed by reference: as for reading, through a source held
    // here for this one write.
    if (const Cell* cell = cp_Cell(inLink, inNumber); cell != nullptr && cp_IsVariableReference(*cell)) {
        cp_StackVariable variable(inLink, inNumber, *cell);
        return ReportDataSourceError(cp_Block(inLink), inSetter(*variable), inKind);
    }
    // Asked for without read-only access, so a value cell gives no source unless it is marked
    // kParamMode_Overwritable. No source means that nothing can be written, and 45 is raised.
    VDataSource* ds = CreateDataSource(inLink, inNumber, false);
    if (ds == nullptr) {
        SyntaxError(cp_Block(inLink), 45);
        return false;
    }
    EDataSourceError err = inSetter(*ds);
    ds->Release();
    return ReportDataSourceError(cp_Block(inLink), err, inKind);
}

}  // namespace

// ---------------------------------------------------------------- data sources

VDataSource* CreateDataSource(runtime8zLink* inLink, int inNumber, bool inReadOnlyAllowed)
{
    // The source is chosen by what the cell designates: a reference leads to the field, variable
    // or parameter it names, while a value cell is wrapped itself. The caller owns the answer and
    // must Release it. Null stands for a missing parameter, an unusable reference, a cell that may
    // not be written or a lack of memory; telling the user is left to the caller.
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return nullptr;
    const uint32_t options = cp_Options(inLink);
    if (cp_IsReference(*cell)) {
        switch (cell->fKind) {
            case xcritere: {
                int16_t field = cv_Get<int16_t>(*cell, 2);
                int16_t table = cv_Get<int16_t>(*cell, 4);
                calcblock* b = cp_Block(inLink);
                // Table 0 stands for the block's fTable. A reference to field 3 of table 0, in a
                // block whose fTable is 5, leads to field 3 of table 5.
                if (table == 0 && b != nullptr)
                    table = b->fTable;
                VDBLanguageContext* c = runtime8zLink::LanguageContextOf(inLink);
                VDBLanguageServices* s = c != nullptr ? c->GetServices() : nullptr;
                // A reference to a whole table has field number 0 and gets no source, nor does a
                // table for which the services answer null.
                IFieldTable* t = s != nullptr && field > 0 ? s->GetFieldTable(table) : nullptr;
                return t != nullptr ? new (std::nothrow) VDataSource_field(t, field, options) : nullptr;
            }
            case variab:
            case localvar:
            case globglobvar:
            case tokenVariable:
                return cp_VariableSource(inLink, inNumber, *cell);
            case parametre: {
                calcblock* b = cp_Block(inLink);
                // The number may be stored negative and its size alone counts, so -2 means
                // parameter 2. It is widened to 32 bits first, so that negating -32768 does not
                // overflow.
                int32_t n = cv_Get<int16_t>(*cell, 2);
                if (n < 0)
                    n = -n;
                // The calling code may have received fewer parameters than the reference names.
                // Without this test the source would be bound past the ones that were passed.
                if (b == nullptr || !b->HasParameters() || n > b->fParameterCount)
                    return nullptr;
                return new (std::nothrow) VDataSource_parameter(b, n, options);
            }
            default:
                return nullptr;
        }
    }
    // For reading, the cell is wrapped as a constant whatever its mode; the mode matters for the
    // write case below.
    if (inReadOnlyAllowed)
        return new (std::nothrow) VDataSource_const_value(cell, options);
    // An overwritable cell is given out for writing once. Its mark is cleared as the source is
    // made, so a second writable request for the same parameter answers null and cp_WriteThrough
    // raises 45.
    if (cell->fSpare == kParamMode_Overwritable) {
        cell->fSpare = kParamMode_Value;
        return new (std::nothrow) VDataSource_value(cell, true, options);
    }
    return nullptr;
}

VParamVariableHold::VParamVariableHold(runtime8zLink* inLink, int inNumber)
{
    // The header fixes the storage as a plain number of bytes. Should the source class outgrow it,
    // the build stops here, and kStorageSize has to be raised.
    static_assert(sizeof(VDataSource_variable) <= kStorageSize && alignof(VDataSource_variable) <= 16);
    const Cell* cell = cp_Cell(inLink, inNumber);
    // For other parameters the hold stays empty: fHeld and fLink are null, HeldSource answers null
    // and the options stay 0. Its users then fall back on the plain functions.
    if (cell == nullptr || !cp_IsVariableReference(*cell))
        return;
    fOptions = cp_Options(inLink);
    // A set fLink means that a source can be built but is not yet; a set fHeld means that it is
    // built; with both null there is none. A set fLink also promises that cp_Bound answers
    // non-null, which ChangeHandedInPlace relies on.
    if (cp_Bound(inLink, inNumber) != nullptr) {
        fLink = inLink;   // built when asked for
        fNumber = inNumber;
        return;
    }
    fHeld = cp_MakeVariableSource(fStorage, inLink, inNumber, *cell);
}

void VParamVariableHold::Build()
{
    // The constructor has checked the cell, so it is used here without a null test; the link and
    // its parameters must stay as they were while the hold lives. Clearing fLink afterwards keeps
    // HeldSource from building twice and sends ChangeHandedInPlace's callers to the source.
    fHeld = cp_MakeVariableSource(fStorage, fLink, fNumber, *cp_Cell(fLink, fNumber));
    fLink = nullptr;
}

bool VParamVariableHold::ChangeHandedInPlace(VDSCellChange inChange, void* inUserData, EDataSourceError& outError)
{
    // What the source would do with the entry it would be given.
    if (fHeld == nullptr && fLink != nullptr) {
        // Get() answers null when the entry no longer holds. Nothing has run by then, and false
        // sends the caller to the source.
        if (VVariableEntry* e = cp_Bound(fLink, fNumber)->Get()) {
            outError = e->ChangeInPlace(inChange, inUserData);
            // True says that the change was tried; how it went is in outError, so true together
            // with an error is possible.
            return true;
        }
    }
    return false;
}

bool VParamVariableHold::ChangeInPlace(VDSCellChange inChange, void* inUserData, EDataSourceError& outError)
{
    // The handed entry comes first because it needs no source; HeldSource builds one when this
    // fails. A true answer ends the attempt even with an error in outError, so the change is not
    // run a second time.
    if (ChangeHandedInPlace(inChange, inUserData, outError))
        return true;
    VDataSource* ds = HeldSource();
    return ds != nullptr && ds->ChangeValueInPlace(inChange, inUserData, outError);
}

VParamVariableHold::~VParamVariableHold()
{
    // Nothing was built in fStorage: the hold is empty, or the handed entry served the whole
    // access.
    if (fHeld == nullptr)
        return;
    // Every accessor that retained it has released it.
    (void)OVAK_NEVER(fHeld->GetRefCount() != 1);
    // The cast names the class that was built in fStorage, so its own destructor runs. The bytes
    // belong to the hold and are not freed.
    static_cast<VDataSource_variable*>(fHeld)->~VDataSource_variable();
}

int32_t GetLongParam(runtime8zLink* inLink, int inNumber, VParamVariableHold& ioHold, bool* outFailed)
{
    // The variable's number read in its cell, as its source's GetLong does.
    ds_detail::LongRead read{0, (ioHold.GetOptions() & kDSOpt_BoolsAsNumbers) != 0};
    EDataSourceError err = kDS_OK;
    bool reported = true;
    int32_t v = 0;
    // The ways are tried from cheapest to dearest: in the variable's cell, through the held
    // source, then by the plain reader when the hold is empty. An in-place change serves for
    // reading here, as ReadLongInCell leaves the number in read.
    if (ioHold.ChangeInPlace(&ds_detail::ReadLongInCell, &read, err)) {
        reported = ReportDataSourceError(cp_Block(inLink), err, CV_Long);
        v = read.fValue;
    } else if (VDataSource* ds = ioHold.HeldSource(); ds != nullptr) {
        reported = ReportDataSourceError(cp_Block(inLink), ds->GetLong(v), CV_Long);
    } else {
        v = GetLongParam(inLink, inNumber);
    }
    if (outFailed != nullptr)
        *outFailed = !reported;
    return v;
}

void SetLongParam(runtime8zLink* inLink, int inNumber, int32_t inValue, VParamVariableHold& ioHold)
{
    // Stored in the variable's cell when its kind takes it there, as its
    // source's SetLong does; else through the source.
    ds_detail::LongWrite write{inValue, (ioHold.GetOptions() & kDSOpt_Convert) != 0};
    EDataSourceError err = kDS_OK;
    // kNotInPlace is a refusal and not an error: the cell does not take the number where it lies.
    // The write then goes on to the source, while another code, success included, is reported and
    // ends it here.
    if (ioHold.ChangeInPlace(&ds_detail::WriteLongInCell, &write, err) && err != ds_detail::kNotInPlace) {
        (void)ReportDataSourceError(cp_Block(inLink), err, CV_Long);
        return;
    }
    VDataSource* ds = ioHold.HeldSource();
    // An empty hold means that the parameter is missing or is not a whole variable; the plain
    // setter finds its source or raises 45.
    if (ds == nullptr) {
        SetLongParam(inLink, inNumber, inValue);
        return;
    }
    (void)ReportDataSourceError(cp_Block(inLink), ds->SetLong(inValue), CV_Long);
}

// Reading and writing back go through the same Hold(), so SetGeneral can use the source that this
// read built. The outcome of the read is kept in fFailed.
int32_t VParamLongVariable::GetGeneral() { return GetLongParam(fLink, fNumber, Hold(), &fFailed); }

void VParamLongVariable::SetGeneral(int32_t inValue) { SetLongParam(fLink, fNumber, inValue, Hold()); }

// ---------------------------------------------------------------- pointers as references

EPointerReference MakePointerReference(const Cell& inPointer, uint8_t inAccepts, uint32_t inCurrentFrame, Cell* outSlot)
{
    // The slot is overwritten without being released, so it must not own data when it comes in.
    // Clearing it first means that a refusal leaves an undefined cell with no half-made token.
    std::memset(static_cast<void*>(outSlot), 0, sizeof(Cell));
    outSlot->fKind = CV_Undefined;
    VRefPtr<V8ZPointer> pointer;
    // An undefined or null cell counts as a nil pointer, while one of another kind that does not
    // convert is kNoPointer. DescribePointerReference words the two differently.
    if (inPointer.fKind == CV_Undefined || inPointer.fKind == CV_Null)
        return EPointerReference::kNil;
    if (!CVToPointer(inPointer, pointer))
        return EPointerReference::kNoPointer;
    if (pointer.IsNull())
        return EPointerReference::kNil;
    pointeurrec record;
    pointer->GetLegacyPointer(record);
    if (V8ZPointer::IsNil(record))
        return EPointerReference::kNil;
    uint8_t* bytes = cv_Bytes(*outSlot);
    // A pointer that is no variable has binary numbers in fName, the field in bytes 0 and 1 and
    // the table in bytes 2 and 3. Field 0 designates the whole table. For field 2 of table 7, a
    // caller that accepts tables alone is answered kField.
    if (record.fIsVariable == 0) {
        int16_t field = 0, table = 0;
        std::memcpy(&field, record.fName, 2);
        std::memcpy(&table, record.fName + 2, 2);
        if (table <= 0)
            return EPointerReference::kNil;   // "->[]" designates nothing
        if (field == 0 && (inAccepts & kPointerRef_Table) == 0)
            return EPointerReference::kTable;
        if (field != 0 && (inAccepts & kPointerRef_Field) == 0)
            return EPointerReference::kField;
        // The record's field, table, path count and path are the token's
        // bytes after its kind byte.
        bytes[0] = xcritere;
        // With the copy starting at offset 2, the field number lands at offset 2 and the table
        // number at offset 4, where CreateDataSource reads them.
        std::memcpy(bytes + 2, record.fName, 16);
        outSlot->fSpare = kParamMode_Reference;
        return EPointerReference::kMade;
    }
    if ((inAccepts & kPointerRef_Variable) == 0)
        return EPointerReference::kVariable;
    // An index of -1 marks the whole variable. Elements are refused even when variables are
    // accepted, because the tokens built below carry a name and perhaps a frame, but no index.
    if (record.fIndex != -1)
        return EPointerReference::kElement;
    const uint8_t length = record.fName[0];
    // The name is a length byte followed by 1 to 31 characters, and the scope is 0, 1 or 2. A
    // record outside these ranges gives no token and is answered as nil.
    if (record.fKind > 2 || length == 0 || length > 31)
        return EPointerReference::kNil;
    const uint32_t frame = uint32_t(record.fExtra);
    // A localvar token carries no frame and so means the running one. A local of another frame
    // needs the tokenVariable form, whose frame number cp_VariableFrame reads back. With 9 as the
    // current frame, a pointer into frame 7 takes this form, while frames 9 and 0 take the short
    // one.
    if (record.fKind == 0 && frame != 0 && frame != inCurrentFrame) {
        bytes[0] = tokenVariable;
        bytes[kPointedLocal_Scope] = 0;
        std::memcpy(bytes + kPointedLocal_Name, record.fName, size_t(length) + 1);
        cv_Set<uint32_t>(*outSlot, kPointedLocal_Frame, frame);
    } else {
        bytes[0] = record.fKind == 0 ? localvar : record.fKind == 1 ? variab : globglobvar;
        // One byte more than the length takes in the length byte itself: a name of 5 characters
        // copies 6 bytes.
        std::memcpy(bytes + 2, record.fName, size_t(length) + 1);
    }
    // This mode makes cp_IsReference take the cell for a token; without it the token bytes would
    // be read as a value.
    outSlot->fSpare = kParamMode_Reference;
    return EPointerReference::kMade;
}

VString DescribePointerReference(EPointerReference inAnswer)
{
    switch (inAnswer) {
        case EPointerReference::kTable:
            return gs("LANG_PointerToTable", "a pointer to a table");
        case EPointerReference::kField:
            return gs("LANG_PointerToField", "a pointer to a field");
        case EPointerReference::kVariable:
            return gs("LANG_PointerToVariable", "a pointer to a variable");
        case EPointerReference::kElement:
            return gs("LANG_PointerToElement", "a pointer to an array element");
        case EPointerReference::kNoPointer:
            return gs("LANG_NoPointer", "no pointer");
        case EPointerReference::kNil:
        case EPointerReference::kMade:
            break;
    }
    // Reached for kNil and kMade alike, so a caller that wants the text of a refusal must test for
    // kMade first.
    return gs("LANG_NilPointer", "a nil pointer");
}

VDataSource* CreateDataSourceFromPointerParam(runtime8zLink* inLink, int inNumber)
{
    // The source is that of the pointer's target, not of the parameter, so a write through it
    // changes the target. An error in reading the pointer itself is raised by GetPointerParam.
    VRefPtr<V8ZPointer> p;
    GetPointerParam(inLink, inNumber, p);
    return CreateDataSourceFromPointer(p.Get(), runtime8zLink::LanguageContextOf(inLink), cp_Options(inLink));
}

// ---------------------------------------------------------------- errors

bool ReportDataSourceError(calcblock* inBlock, EDataSourceError inCode, uint8_t inKind, bool, int16_t inAction)
{
    // Action 0 stands for 110, while the array functions pass 62. The action counts for the codes
    // that go to procerr7; the syntax errors carry a number of their own.
    const int16_t action = inAction == 0 ? 110 : inAction;
    switch (inCode) {
        case kDS_OK: return true;
        case kDS_NoTarget: SyntaxError(inBlock, 48); break;
        case kDS_WrongKind: SyntaxError(inBlock, cp_WrongKindError(inKind)); break;
        case kDS_NoMemory: procerr7(inBlock, action, -108); break;
        case kDS_NotAllowed: SyntaxError(inBlock, 59); break;
        case kDS_ReadOnly: SyntaxError(inBlock, 45); break;
        case kDS_OutOfRange: SyntaxError(inBlock, 53); break;
        default:
            // A code without a case becomes -50, unless an error is already recorded, which then
            // stands alone. The answer is false either way.
            if (vGetLastError() == VE_OK)
                procerr7(inBlock, action, -50);
            break;
    }
    return false;
}

void zsyntax(int inNumber, runtime8zLink* inLink) { SyntaxError(cp_Block(inLink), int16_t(inNumber)); }

// ---------------------------------------------------------------- kinds

namespace {

// The kind of parameter n: the cell's own kind, or for a reference the kind
// its data source answers (current or defined kind, as asked).
uint8_t cp_ParamKind(runtime8zLink* inLink, int inNumber, bool inDefined)
{
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return CV_Undefined;
    // A value cell has no declared kind apart from its value, so both questions get the same
    // answer.
    if (!cp_IsReference(*cell))
        return cell->fKind;
    int16_t length = 0;
    // A variable whose entry the caller handed: its cell's kind, as its
    // source reads it there (a declared variant answers as one).
    if (const VVariableEntry* e = cp_HeldEntry(inLink, *cell, inNumber)) {
        // This test is made for the defined kind alone. A declared variant that holds a longint
        // answers CV_Variant to GetDefinedParamKind, while GetParamKind answers the kind of the
        // value in it.
        if (inDefined && ((e->fAttributes & kVarAttr_DeclaredVariant) != 0 || e->fValue.fSpare == 2))
            return CV_Variant;
        short cellLength = 0;
        return GetCVKind(e->fValue, &cellLength);
    }
    // A variable passed by reference: asked through a source held here, as
    // its read is.
    if (cp_IsVariableReference(*cell)) {
        cp_StackVariable variable(inLink, inNumber, *cell);
        return inDefined ? (*variable).GetDefinedKind(length) : (*variable).GetValueKind(length);
    }
    VDataSource* ds = CreateDataSource(inLink, inNumber, true);
    // A reference that leads nowhere has no kind, and asking for it raises no error here.
    if (ds == nullptr)
        return CV_Undefined;
    uint8_t kind = inDefined ? ds->GetDefinedKind(length) : ds->GetValueKind(length);
    ds->Release();
    return kind;
}

}  // namespace

uint8_t GetParamKind(runtime8zLink* inLink, int inNumber) { return cp_ParamKind(inLink, inNumber, false); }

uint8_t GetDefinedParamKind(runtime8zLink* inLink, int inNumber) { return cp_ParamKind(inLink, inNumber, true); }

// ---------------------------------------------------------------- readers

bool IsStarParam(runtime8zLink* inLink, int inNumber) { return IsStarParamInline(inLink, inNumber); }

int32_t GetLongParam(runtime8zLink* inLink, int inNumber)
{
    Cell* cell = cp_Cell(inLink, inNumber);
    // A missing parameter reads as 0 without an error; a value that does not convert also gives 0,
    // but raises 7.
    if (cell == nullptr)
        return 0;
    int32_t v = 0;
    if (!cp_IsReference(*cell)) {
        // A whole real within the longint range (the number of a document,
        // an object, a property) is itself, as CVToLong reads it, without
        // the call.
        if (cell->fKind == CV_Real) {
            const double raw = cv_Get<double>(*cell, kCVOffPayload);
            // The range is tested before the cast because converting a double outside int32_t is
            // undefined; NaN fails the test too. 42.0 survives the round trip and answers 42,
            // while 2.5 becomes 2, differs, and goes on to CVToLong.
            if (raw >= -2147483648.0 && raw <= 2147483647.0 && double(int32_t(raw)) == raw)
                return int32_t(raw);
        }
        if (!CVToLong(*cell, &v, false, nullptr)) {
            SyntaxError(cp_Block(inLink), 7);
            return 0;
        }
        return v;
    }
    // The getter writes v through the captured reference. When there is no source it does not run,
    // and the 0 set above is the answer.
    cp_ReadThrough(inLink, inNumber, CV_Long, [&](VDataSource& ds) { return ds.GetLong(v); });
    return v;
}

int16_t GetShortParam(runtime8zLink* inLink, int inNumber)
{
    int32_t v = GetLongParam(inLink, inNumber);
    // 40000 raises 53 and answers 0 instead of wrapping to -25536. A failed longint read arrives
    // as 0, passes this test and raises nothing more.
    if (v < -32768 || v > 32767) {
        SyntaxError(cp_Block(inLink), 53);
        return 0;
    }
    return int16_t(v);
}

double GetRealParam(runtime8zLink* inLink, int inNumber)
{
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return 0.0;
    // Two cases do without a source: a value cell that holds a real, and a variable handed with
    // the call whose cell holds one. The rest goes to cp_ReadThrough, which deals with conversion
    // and errors.
    if (!cp_IsReference(*cell)) {
        if (cell->fKind == CV_Real)
            return cv_Get<double>(*cell, kCVOffPayload);
    } else if (const VVariableEntry* e = cp_HeldEntry(inLink, *cell, inNumber);
               e != nullptr && e->fValue.fKind == CV_Real) {
        return cv_Get<double>(e->fValue, kCVOffPayload);   // the handed variable's real, where it lies
    }
    double v = 0;
    cp_ReadThrough(inLink, inNumber, CV_Real, [&](VDataSource& ds) { return ds.GetReal(v); });
    return v;
}

bool GetBoolParam(runtime8zLink* inLink, int inNumber)
{
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return false;
    // Numbers are looked for first, by the kind of the value behind the parameter, and are read as
    // longints. A result other than zero is true, so 3 and -1 both answer true.
    if (cp_IsNumericKind(GetParamKind(inLink, inNumber)))
        return GetLongParam(inLink, inNumber) != 0;
    if (!cp_IsReference(*cell) && cell->fKind == CV_Bool)
        return cell->fPayload[0] != 0;
    bool v = false;
    cp_ReadThrough(inLink, inNumber, CV_Bool, [&](VDataSource& ds) { return ds.GetBool(v); });
    return v;
}

void GetDateParam(runtime8zLink* inLink, int inNumber, datum& outDate)
{
    // Set before the parameter is looked up, so a missing one answers the date 0, 0, 0 and not
    // what the caller had there.
    outDate = datum{0, 0, 0};
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return;
    if (!cp_IsReference(*cell) && cell->fKind == CV_Date) {
        outDate = cv_Get<datum>(*cell, kCVOffPayload);
        return;
    }
    cp_ReadThrough(inLink, inNumber, CV_Date, [&](VDataSource& ds) { return ds.GetDate(outDate); });
}

int32_t GetTimeParam(runtime8zLink* inLink, int inNumber)
{
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return 0;
    // A time value is a 32-bit number in the payload and is read where it lies; other kinds go
    // through a source, which may convert.
    if (!cp_IsReference(*cell) && cell->fKind == CV_Time)
        return cv_Get<int32_t>(*cell, kCVOffPayload);
    int32_t v = 0;
    cp_ReadThrough(inLink, inNumber, CV_Time, [&](VDataSource& ds) { return ds.GetTime(v); });
    return v;
}

namespace {

// An object or collection parameter: a value cell of that kind directly,
// anything else through a data source; errors reported unless quiet.
template <class T, class Getter>
T* cp_RetainJSON(runtime8zLink* inLink, int inNumber, bool inQuiet, uint8_t inKind, Getter inGetter)
{
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell != nullptr && !cp_IsReference(*cell)) {
        // The caller gets a count of its own, which it must release. A value cell of another kind
        // is refused without trying a conversion.
        if (cell->fKind == inKind)
            return RetainRefCountable(cvdetail::CellPtr<T>(*cell));
        if (!inQuiet)
            (void)ReportDataSourceError(cp_Block(inLink), kDS_WrongKind, inKind);
        return nullptr;
    }
    VDataSource* ds = CreateDataSource(inLink, inNumber, true);
    // A missing parameter ends here as well as a reference that leads nowhere, and both are
    // reported as the wrong kind.
    if (ds == nullptr) {
        if (!inQuiet)
            (void)ReportDataSourceError(cp_Block(inLink), kDS_WrongKind, inKind);
        return nullptr;
    }
    T* object = nullptr;
    const EDataSourceError err = inGetter(*ds, object);
    ds->Release();
    if (err != kDS_OK && !inQuiet)
        (void)ReportDataSourceError(cp_Block(inLink), err, inKind);
    return object;
}

}  // namespace

// CV_Object is both the kind looked for in a value cell and the one that chooses the error number.
// With inQuiet, null may mean a failure that raised nothing.
VJSONObject* RetainJSONObjectParam(runtime8zLink* inLink, int inNumber, bool inQuiet)
{
    return cp_RetainJSON<VJSONObject>(inLink, inNumber, inQuiet, CV_Object,
                                      [](VDataSource& ds, VJSONObject*& out) { return ds.RetainJSONObject(out); });
}

VJSONArray* RetainJSONArrayParam(runtime8zLink* inLink, int inNumber, bool inQuiet)
{
    return cp_RetainJSON<VJSONArray>(inLink, inNumber, inQuiet, CV_Collection,
                                     [](VDataSource& ds, VJSONArray*& out) { return ds.RetainJSONArray(out); });
}

VSize GetBOMSizeIfUnicodeAndAdjustCharSet(CharSet& ioCharSet, const void* inBytes, VSize inCount)
{
    // The sets numbered 1 to 4 and UTF-8 count as Unicode. For the others the bytes are not looked
    // at, and 0 says that there is no mark to skip.
    const bool unicode = (ioCharSet >= 1 && ioCharSet <= 4) || ioCharSet == VTC_UTF_8;
    if (!unicode || inBytes == nullptr)
        return 0;
    // The parser works on a copy, so ioCharSet changes only when a mark was found. For UTF-8 text
    // that starts with EF BB BF the mark takes 3 bytes, and the text proper begins after them.
    CharSet marked = ioCharSet;
    const VSize size = VTextConverters::ParseBOM(inBytes, inCount, marked);
    if (size > 0)
        ioCharSet = marked;
    return size;
}

bool GetVPictureParam(runtime8zLink* inLink, int inNumber, VPicture& outPicture)
{
    outPicture.Clear();
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return false;
    if (!cp_IsReference(*cell) && cell->fKind == CV_Picture) {
        // A picture cell may hold a null pointer. That is an empty picture and not an error:
        // outPicture stays cleared and the answer is true.
        if (const VPicture* picture = cvdetail::CellPtr<VPicture>(*cell))
            outPicture = *picture;
        return true;
    }
    VDataSource* ds = CreateDataSource(inLink, inNumber, true);
    if (ds == nullptr)
        return false;
    EDataSourceError err = ds->GetVPicture(outPicture);
    ds->Release();
    // The getter may have put something in outPicture before it failed; clearing it again keeps
    // that from the caller.
    if (err != kDS_OK)
        outPicture.Clear();
    return ReportDataSourceError(cp_Block(inLink), err, CV_Picture);
}

bool GetStringParam(runtime8zLink* inLink, int inNumber, VString& outString)
{
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return false;
    if (!cp_IsReference(*cell)) {
        // A value cell must already be text: a number raises 8 instead of being converted. A
        // reference may be converted, since its source gets kDSOpt_Convert from cp_Options.
        if (!cp_IsTextKind(cell->fKind)) {
            outString.Clear();
            SyntaxError(cp_Block(inLink), 8);
            return false;
        }
        return CVToString(*cell, outString);
    }
    VDataSource* ds = CreateDataSource(inLink, inNumber, true);
    if (ds == nullptr)
        return false;
    EDataSourceError err = ds->GetString(outString);
    ds->Release();
    return ReportDataSourceError(cp_Block(inLink), err, CV_Text);
}

bool PeekUnicodeParam(runtime8zLink* inLink, int inNumber, const UniChar*& outUnits, VIndex& outLength)
{
    // Lends the characters of a Unicode value cell without a copy. References and other kinds
    // answer false with no error, so that the caller can turn to GetStringParam. The units belong
    // to the cell and must not be used once it changes or is released.
    const Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr || cp_IsReference(*cell) || cell->fKind != CV_StrUnicode)
        return false;
    const VInlineString* s = cvdetail::CellInline(*cell);
    outUnits = s->fString;
    // Null units and lengths of 0 or less both count as empty text, so a caller may loop up to
    // outLength without testing the pointer.
    outLength = s->fString != nullptr && s->fLength > 0 ? s->fLength : 0;
    return true;
}

bool PeekSharedUnicodeParam(runtime8zLink* inLink, int inNumber, VString& outText)
{
    const Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr || cp_IsReference(*cell) || cell->fKind != CV_StrUnicode)
        return false;
    const VInlineString* s = cvdetail::CellInline(*cell);
    // A null buffer, an empty text or a length beyond the buffer's size is answered as empty text,
    // and no buffer is shared.
    if (s->fString == nullptr || s->fLength <= 0 || s->fLength > s->fMaxLength) {
        outText.Clear();
        return true;
    }
    // The count is taken for outText before it adopts the buffer, so that cell and string own it
    // together. Without it, the release by one would take the text away from the other.
    VStringBuffer::Retain(s->fString, s->fMaxLength);
    outText.AdoptSharedBuffer(s->fString, s->fLength, s->fMaxLength);
    return true;
}

bool GetBlobParam(runtime8zLink* inLink, int inNumber, VMemoryBuffer<>& outBuffer)
{
    VDataSource* ds = CreateDataSource(inLink, inNumber, true);
    // Without a source the answer is false and nothing is raised here; a read that fails does
    // raise its error.
    if (ds == nullptr)
        return false;
    EDataSourceError err = ds->GetBlob(outBuffer);
    ds->Release();
    return ReportDataSourceError(cp_Block(inLink), err, CV_Blob);
}

void GetPointerParam(runtime8zLink* inLink, int inNumber, VRefPtr<V8ZPointer>& outPointer)
{
    // Cleared first, so that after a failed read a pointer from an earlier use is not taken for
    // this parameter's.
    outPointer = nullptr;
    cp_ReadThrough(inLink, inNumber, CV_LegacyPtr, [&](VDataSource& ds) { return ds.GetPointer(outPointer); });
}

void GetParamCV(runtime8zLink* inLink, int inNumber, champvar_template<256>& outValue)
{
    // The old contents are overwritten, not released, so the caller must not pass a cell that
    // still owns data.
    std::memset(&outValue, 0, sizeof outValue);
    outValue.fKind = CV_Undefined;
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return;
    if (!cp_IsReference(*cell)) {
        if (!copycv(cell, &outValue))
            procerr7(cp_Block(inLink), 110, -108);
        // The mode byte tells how a parameter was passed, which has no meaning in the caller's own
        // cell, so the copy is made a plain value.
        outValue.fSpare = 0;
        return;
    }
    Cell shallow;
    bool read = false;
    cp_ReadThrough(inLink, inNumber, CV_Variant, [&](VDataSource& ds) {
        // This cell is not released here and counts as a view of the source's value. It is copied
        // while the source still lives, which makes outValue independent of it; a failed copy is
        // reported as a lack of memory.
        EDataSourceError err = ds.GetValue(shallow);
        if (err == kDS_OK) {
            read = true;
            err = copycv(&shallow, &outValue) ? kDS_OK : kDS_NoMemory;
        }
        return err;
    });
    (void)read;
}

void GetParamJSONValue(runtime8zLink* inLink, int inNumber, VJSONValue& outValue)
{
    // A missing parameter leaves outValue as the caller set it, without an error. A value cell is
    // converted directly, with the context's options or 0 when there is no context.
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return;
    if (!cp_IsReference(*cell)) {
        VDBLanguageContext* c = runtime8zLink::LanguageContextOf(inLink);
        int err = CVToVJSONValue(*cell, outValue, c != nullptr ? c->DefaultCVToJSONOptions() : 0);
        (void)ReportDataSourceError(cp_Block(inLink), err, CV_Variant);
        return;
    }
    cp_ReadThrough(inLink, inNumber, CV_Variant, [&](VDataSource& ds) { return ds.GetJSONValue(outValue); });
}

// ---------------------------------------------------------------- optional readers

VOptParam GetStringOptParam(runtime8zLink* inLink, int inNumber, VString& ioString)
{
    // A parameter of another kind counts as absent and not as an error. Numbers below 1 end the
    // same way, because GetParamKind answers CV_Undefined for them.
    if (inLink == nullptr || inNumber > inLink->fParameterCount || !cp_IsTextKind(GetParamKind(inLink, inNumber)))
        return VOptParam::kAbsent;
    return GetStringParam(inLink, inNumber, ioString) ? VOptParam::kRead : VOptParam::kFailed;
}

namespace {

// Reads a present parameter through its required reader, which raises its
// error and answers a neutral value when the read fails.
template <typename T, typename Reader>
VOptParam cp_ReadOptional(T& ioValue, Reader inRead)
{
    // The mark must be in place before the read, since it tells a real 0 from the 0 that a failed
    // reader answers. The caller's value is written after the check, so its default survives a
    // failure.
    StErrorMark mark;
    const T value = inRead();
    if (mark.HasErrors())
        return VOptParam::kFailed;
    ioValue = value;
    return VOptParam::kRead;
}

}   // namespace

VOptParam GetRealOptParam(runtime8zLink* inLink, int inNumber, double& ioValue)
{
    if (inLink == nullptr || inNumber > inLink->fParameterCount || !cp_IsNumericKind(GetParamKind(inLink, inNumber)))
        return VOptParam::kAbsent;
    return cp_ReadOptional(ioValue, [&] { return GetRealParam(inLink, inNumber); });
}

VOptParam GetShortOptParam(runtime8zLink* inLink, int inNumber, int16_t& ioValue)
{
    // Presence is judged by kind and the range by the reader: 40000 is present, but GetShortParam
    // raises 53 for it, so the answer is kFailed and ioValue keeps its value.
    if (inLink == nullptr || inNumber > inLink->fParameterCount || !cp_IsNumericKind(GetParamKind(inLink, inNumber)))
        return VOptParam::kAbsent;
    return cp_ReadOptional(ioValue, [&] { return GetShortParam(inLink, inNumber); });
}

VOptParam GetBoolOptParam(runtime8zLink* inLink, int inNumber, bool& ioValue)
{
    if (inLink == nullptr || inNumber > inLink->fParameterCount)
        return VOptParam::kAbsent;
    uint8_t kind = GetParamKind(inLink, inNumber);
    // Numbers are accepted beside booleans because GetBoolParam reads them too, as true when not
    // zero.
    if (kind != CV_Bool && !cp_IsNumericKind(kind))
        return VOptParam::kAbsent;
    return cp_ReadOptional(ioValue, [&] { return GetBoolParam(inLink, inNumber); });
}

VOptParam GetLongOptParam(runtime8zLink* inLink, int inNumber, int32_t& ioValue)
{
    // This one tries the read instead of testing the kind first, and a failed read counts as
    // absent: kFailed is not among its answers and no syntax error is raised here. The caller's
    // value changes only together with kRead.
    Cell* cell = cp_Cell(inLink, inNumber);
    if (cell == nullptr)
        return VOptParam::kAbsent;
    int32_t v = 0;
    if (!cp_IsReference(*cell)) {
        if (!CVToLong(*cell, &v, false, nullptr))
            return VOptParam::kAbsent;
    } else {
        VDataSource* ds = CreateDataSource(inLink, inNumber, true);
        if (ds == nullptr)
            return VOptParam::kAbsent;
        EDataSourceError err = ds->GetLong(v);
        ds->Release();
        if (err != kDS_OK)
            return VOptParam::kAbsent;
    }
    ioValue = v;
    return VOptParam::kRead;
}

// ---------------------------------------------------------------- writers

void SetLongParam(runtime8zLink* inLink, int inNumber, int32_t inValue)
{
    (void)cp_WriteThrough(inLink, inNumber, CV_Long, [&](VDataSource& ds) { return ds.SetLong(inValue); });
}
// The kind given here and in the other setters built on cp_WriteThrough serves the error report
// alone; fitting the value to the parameter's own kind is the source's work.
void SetBoolParam(runtime8zLink* inLink, int inNumber, bool inValue)
{
    (void)cp_WriteThrough(inLink, inNumber, CV_Bool, [&](VDataSource& ds) { return ds.SetBool(inValue); });
}
void SetTimeParam(runtime8zLink* inLink, int inNumber, int32_t inSeconds)
{
    (void)cp_WriteThrough(inLink, inNumber, CV_Time, [&](VDataSource& ds) { return ds.SetTime(inSeconds); });
}
void SetDateParam(runtime8zLink* inLink, int inNumber, const datum& inDate)
{
    (void)cp_WriteThrough(inLink, inNumber, CV_Date, [&](VDataSource& ds) { return ds.SetDate(inDate); });
}
void SetRealParam(runtime8zLink* inLink, int inNumber, double inValue)
{
    (void)cp_WriteThrough(inLink, inNumber, CV_Real, [&](VDataSource& ds) { return ds.SetReal(inValue); });
}
void SetStringParam(runtime8zLink* inLink, int inNumber, const VString& inValue)
{
    (void)cp_WriteThrough(inLink, inNumber, CV_Text, [&](VDataSource& ds) { return ds.SetString(inValue); });
}
bool SetVPictureParam(runtime8zLink* inLink, int inNumber, const VPicture& inPicture)
{
    return cp_WriteThrough(inLink, inNumber, CV_Picture, [&](VDataSource& ds) { return ds.SetVPicture(inPicture); });
}
namespace {

// Carries the caller's function and data through the untyped argument of an in-place change.
// fFound brings back what the function answered, apart from the error code.
struct cp_PictureFill {
    bool (*fFill)(VPicture&, void*);
    void* fData;
    bool fFound;
};

// The variable's own picture filled where it lies, as SetVPicture's write
// in place stores a picture there; any other cell is left to the general
// store.
EDataSourceError cp_FillPictureInCell(VDSCell& ioCell, void* ioFill, bool& outChanged)
{
    VPicture* picture = ioCell.fKind == CV_Picture ? cvdetail::CellPtr<VPicture>(ioCell) : nullptr;
    // Refused before the caller's function runs, so the general store in FillVPictureParam can
    // call it without running it twice.
    if (picture == nullptr)
        return ds_detail::kNotInPlace;
    auto& fill = *static_cast<cp_PictureFill*>(ioFill);
    fill.fFound = fill.fFill(*picture, fill.fData);
    // Set even when the function answered false, since it was given the variable's own picture and
    // may have altered it.
    outChanged = true;
    return kDS_OK;
}

}   // namespace

bool FillVPictureParam(runtime8zLink* inLink, int inNumber, bool (*inFill)(VPicture& ioPicture, void* inData),
                       void* inData, bool& outFound)
{
    cp_PictureFill fill{inFill, inData, false};
    EDataSourceError err = ds_detail::kNotInPlace;
    bool changed = false;
    // A variable whose entry the call handed is filled in that entry, as
    // its source would, without making the source.
    const Cell* cell = cp_Cell(inLink, inNumber);
    if (VVariableEntry* entry =
            cell != nullptr && cp_IsVariableReference(*cell) ? GetHandedEntry(inLink, inNumber) : nullptr) {
        err = entry->ChangeInPlace(&cp_FillPictureInCell, &fill);
        // The entry answers with a code alone, so changed is set here and err decides below
        // whether the picture was filled in place.
        changed = true;
    } else {
        VParamVariableHold hold(inLink, inNumber);
        changed = hold.ChangeInPlace(&cp_FillPictureInCell, &fill, err);
    }
    if (changed && err != ds_detail::kNotInPlace) {
        outFound = fill.fFound;
        return err == kDS_OK || ReportDataSourceError(cp_Block(inLink), err, CV_Picture);
    }
    // The general store fills a picture aside and then writes it. The write is made even when
    // inFill answers false, so the parameter then takes whatever inFill left in the picture.
    VPicture picture;
    outFound = inFill(picture, inData);
    return SetVPictureParam(inLink, inNumber, picture);
}

void SetPointerParam(runtime8zLink* inLink, int inNumber, V8ZPointer* inPointer)
{
    (void)cp_WriteThrough(inLink, inNumber, CV_LegacyPtr, [&](VDataSource& ds) { return ds.SetPointer(inPointer); });
}

bool SetBlobParam(runtime8zLink* inLink, int inNumber, char** inHandle)
{
    // The handle passes to this function on both paths, so the caller must neither use nor free it
    // afterwards. cp_WriteThrough would not do here: without a source it returns before the setter
    // runs, and the handle would be lost.
    VDataSource* ds = CreateDataSource(inLink, inNumber, false);
    if (ds == nullptr) {
        effhandle(inHandle);   // handed over: never left to the caller
        SyntaxError(cp_Block(inLink), 45);
        return false;
    }
    EDataSourceError err = ds->SetBlob(inHandle);
    ds->Release();
    return ReportDataSourceError(cp_Block(inLink), err, CV_Blob);
}

bool SetBlobParam(runtime8zLink* inLink, int inNumber, const void* inBytes, int64_t inCount)
{
    return cp_WriteThrough(inLink, inNumber, CV_Blob,
                           [&](VDataSource& ds) { return ds.SetBlobData(inBytes, inCount); });
}

// ---------------------------------------------------------------- results

namespace {

template <class Setter>
void cp_Return(runtime8zLink* inLink, uint8_t inKind, uint32_t inOptions, Setter inSetter)
{
    // A call without a result cell stores nothing and raises no error.
    if (OVAK_NEVER(inLink == nullptr) || inLink->fResult == nullptr)
        return;
    VDataSource_value ds(inLink->fResult, false, inOptions);
    (void)ReportDataSourceError(cp_Block(inLink), inSetter(ds), inKind);
}

// A fresh cell of a flag written by 16-byte stores, its head (kind, spare
// and the flag) in one: a write of the cell's constant size is otherwise
// made a string store, whose start-up costs more than the whole write, and
// the caller's read of the head then finds it in a single store.
template <size_t... I>
[[gnu::always_inline]] inline void cp_WriteChunks(unsigned char* ioBytes, std::index_sequence<I...>)
{
    struct Chunk {
        uint64_t fLow, fHigh;
    };
    const Chunk zero{};
    (std::memcpy(ioBytes + sizeof(Chunk) * (I + 1), &zero, sizeof(Chunk)), ...);
}

[[gnu::always_inline]] inline void cp_WriteFreshFlag(Cell* ioCell, bool inValue)
{
    // The kind, the mode and the flag must lie within the first 16 bytes, because the head below
    // is the one store that carries them.
    static_assert(kCVOffPayload < 16 && offsetof(Cell, fKind) == 0 && offsetof(Cell, fSpare) == 1);
    auto* bytes = reinterpret_cast<unsigned char*>(ioCell);
    unsigned char head[16] = {};
    head[0] = CV_Bool;
    head[kCVOffPayload] = inValue ? 1 : 0;
    std::memcpy(bytes, head, sizeof head);
    // Counts the full 16-byte pieces with the head among them, so one zero chunk fewer follows and
    // the memset covers what is left. A cell of 264 bytes, for example, would be a head, 15 chunks
    // and a tail of 8.
    constexpr size_t kChunks = sizeof(Cell) / 16;
    cp_WriteChunks(bytes, std::make_index_sequence<kChunks - 1>());
    std::memset(bytes + kChunks * 16, 0, sizeof(Cell) - kChunks * 16);
}

// Unlike cp_Options, this does not add kDSOpt_Convert, so whether an object or collection result
// converts is up to the context's defaults.
uint32_t cp_ObjectOptions(runtime8zLink* inLink)
{
    VDBLanguageContext* c = runtime8zLink::LanguageContextOf(inLink);
    return c != nullptr ? c->DefaultDataSourceOptions() : 0;
}

}  // namespace

void returnLong(runtime8zLink* inLink, int32_t inValue)
{
    Cell* r = inLink != nullptr ? inLink->fResult : nullptr;
    // An untyped result becomes a longint and a longint stays one. A result of another kind, such
    // as CV_Real, goes through the source, which is asked to convert.
    if (r != nullptr && (r->fKind == CV_Undefined || r->fKind == CV_Long)) {
        r->fKind = CV_Long;
        cv_Set(*r, kCVOffPayload, inValue);
        return;
    }
    cp_Return(inLink, CV_Long, kDSOpt_Convert, [&](VDataSource& ds) { return ds.SetLong(inValue); });
}

void returnReal(runtime8zLink* inLink, double inValue)
{
    Cell* r = inLink != nullptr ? inLink->fResult : nullptr;
    if (r != nullptr && (r->fKind == CV_Undefined || r->fKind == CV_Real)) {
        r->fKind = CV_Real;
        cv_Set(*r, kCVOffPayload, inValue);
        return;
    }
    cp_Return(inLink, CV_Real, kDSOpt_Convert, [&](VDataSource& ds) { return ds.SetReal(inValue); });
}

void returnString(runtime8zLink* inLink, const VString& inValue)
{
    Cell* r = inLink != nullptr ? inLink->fResult : nullptr;
    if (r != nullptr && (r->fKind == CV_Undefined || r->fKind == CV_StrUnicode)) {
        // The new text is built aside, so a failure leaves the result as it was. On success the
        // old text is released and the new cell moves in byte for byte; fresh must not be released
        // after that, as the result now owns its data.
        Cell fresh;
        std::memset(&fresh, 0, sizeof fresh);
        fresh.fKind = CV_Undefined;
        if (VStringToCV(inValue, &fresh) != kCV_OK) {
            effcv(&fresh);
            procerr7(cp_Block(inLink), 110, -108);
            return;
        }
        if (r->fKind == CV_StrUnicode)
            effcv(r);
        std::memcpy(r, &fresh, sizeof fresh);
        return;
    }
    cp_Return(inLink, CV_Text, kDSOpt_Convert, [&](VDataSource& ds) { return ds.SetString(inValue); });
}

void returnUniChars(runtime8zLink* inLink, const UniChar* inUnits, VIndex inCount)
{
    Cell* r = inLink != nullptr ? inLink->fResult : nullptr;
    // A result of another kind needs a conversion, which returnString leaves to the source at the
    // price of a string in between.
    if (r == nullptr || (r->fKind != CV_Undefined && r->fKind != CV_StrUnicode)) {
        returnString(inLink, VString(inUnits, inCount));
        return;
    }
    // The units go straight into a new result text: no string in between.
    Cell fresh;
    std::memset(&fresh, 0, sizeof fresh);
    fresh.fKind = CV_StrUnicode;
    VInlineString* s = cvdetail::CellInline(fresh);
    if (!s->InitWithUniChars(inUnits, inCount)) {
        effcv(&fresh);
        procerr7(cp_Block(inLink), 110, -108);
        return;
    }
    // The old text goes after the new one is complete, so inUnits may point into the result that
    // is being replaced.
    if (r->fKind == CV_StrUnicode)
        effcv(r);
    std::memcpy(r, &fresh, sizeof fresh);
}

void returnBool(runtime8zLink* inLink, bool inValue)
{
    // Every command answering true or false passes here: a result cell of
    // no kind yet, or a boolean already, takes the flag where it lies, as
    // the value source would write it (a fresh cell of the flag alone).
    Cell* r = inLink != nullptr ? inLink->fResult : nullptr;
    if (r != nullptr && r->fKind == CV_Undefined) {
        cp_WriteFreshFlag(r, inValue);
        return;
    }
    if (r != nullptr && r->fKind == CV_Bool) {
        // The cell keeps its kind, its mode and its other bytes; the flag alone is replaced.
        cv_Set(*r, kCVOffPayload, uint8_t(inValue ? 1 : 0));
        return;
    }
    cp_Return(inLink, CV_Bool, kDSOpt_Convert, [&](VDataSource& ds) { return ds.SetBool(inValue); });
}
// Dates, times, pointers, pictures and BLOBs have no shortcut for an untyped result; they go
// through the value source whatever kind the result has.
void returnDate(runtime8zLink* inLink, const datum& inValue)
{
    cp_Return(inLink, CV_Date, kDSOpt_Convert, [&](VDataSource& ds) { return ds.SetDate(inValue); });
}
void returnTime(runtime8zLink* inLink, int32_t inSeconds)
{
    cp_Return(inLink, CV_Time, kDSOpt_Convert, [&](VDataSource& ds) { return ds.SetTime(inSeconds); });
}
void returnPointer(runtime8zLink* inLink, V8ZPointer* inPointer)
{
    cp_Return(inLink, CV_LegacyPtr, kDSOpt_Convert, [&](VDataSource& ds) { return ds.SetPointer(inPointer); });
}
void returnVPicture(runtime8zLink* inLink, const VPicture& inPicture)
{
    cp_Return(inLink, CV_Picture, kDSOpt_Convert, [&](VDataSource& ds) { return ds.SetVPicture(inPicture); });
}
void returnBlob(runtime8zLink* inLink, const void* inBytes, int64_t inCount)
{
    cp_Return(inLink, CV_Blob, kDSOpt_Convert, [&](VDataSource& ds) { return ds.SetBlobData(inBytes, inCount); });
}
namespace {

// An object or collection returned into an empty result (nearly every
// call): the result takes one reference more, the copy the value data
// source makes into an undefined cell, without the data source. False when
// the result is not empty.
template <typename T>
bool cp_ReturnIntoEmpty(runtime8zLink* inLink, uint8_t inKind, T* inValue)
{
    Cell* r = inLink != nullptr ? inLink->fResult : nullptr;
    if (r == nullptr || r->fKind != CV_Undefined)
        return false;
    // The head is written by hand, with mode 0 for a plain value. The added reference belongs to
    // the result cell, so the caller keeps its own and still has to release it.
    r->fKind = inKind;
    r->fSpare = 0;
    cvdetail::SetCellPtr(*r, RetainRefCountable(inValue));
    return true;
}

}   // namespace

void returnJSONObject(runtime8zLink* inLink, VJSONObject* inObject)
{
    // A result that already has a kind is left to the source, which deals with the old value.
    if (cp_ReturnIntoEmpty(inLink, CV_Object, inObject))
        return;
    cp_Return(inLink, CV_Object, cp_ObjectOptions(inLink), [&](VDataSource& ds) { return ds.SetJSONObject(inObject); });
}
void returnJSONArray(runtime8zLink* inLink, VJSONArray* inArray)
{
    if (cp_ReturnIntoEmpty(inLink, CV_Collection, inArray))
        return;
    cp_Return(inLink, CV_Collection, cp_ObjectOptions(inLink), [&](VDataSource& ds) { return ds.SetJSONArray(inArray); });
}
void returnJSONValue(runtime8zLink* inLink, const VJSONValue& inValue, uint8_t inKind)
{
    // The text kinds are folded into CV_StrUnicode and the legacy pointer into CV_Pointer, for the
    // store and the error report alike. A request for CV_Alpha is therefore stored as
    // CV_StrUnicode.
    uint8_t kind = inKind;
    if (cp_IsTextKind(inKind))
        kind = CV_StrUnicode;
    else if (inKind == CV_LegacyPtr)
        kind = CV_Pointer;
    cp_Return(inLink, kind, cp_ObjectOptions(inLink), [&](VDataSource& ds) { return ds.SetJSONValue(inValue, kind); });
}

int32_t GetCarriageReturnModeParameter(runtime8zLink* inLink, int inNumber)
{
    // The answers differ from the numbers passed: 1 and 3 both give 3, 2 and 4 stay as they are,
    // and other numbers give 1. A missing parameter reads as 0 and so gives 1.
    switch (GetLongParam(inLink, inNumber)) {
        case 1: return 3;
        case 2: return 2;
        case 3: return 3;
        case 4: return 4;
        default: return 1;
    }
}

namespace {

// A set of ours by its number (a MIB enum or the toolbox's own).
CharSet CharSetOfNumber(int32_t inNumber)
{
    // The listed numbers win over the default, so 4 means ISO-8859-1 and 3 US-ASCII even if the
    // toolbox has sets of its own under those numbers.
    switch (inNumber) {
        case 106:
            return VTC_UTF_8;
        case 1013:
            return VTC_UTF_16_BigEndian;
        case 1014:
            return VTC_UTF_16_SmallEndian;
        case 1015:
            return VTC_UTF_16;
        case 4:
            return VTextConverters::GetCharSetFromName("ISO-8859-1");
        case 3:
            return VTextConverters::GetCharSetFromName("US-ASCII");
        case 2027:
            return VTextConverters::GetCharSetFromName("macintosh");
        case 2252:
            return VTextConverters::GetCharSetFromName("windows-1252");
        default:
            // Another number is taken as the toolbox's own when a name is known for it; this
            // lookup is the test that keeps an arbitrary number from passing as a set.
            return VTextConverters::GetNameFromCharSet(CharSet(inNumber)) != nullptr ? CharSet(inNumber) : VTC_UNKNOWN;
    }
}

}   // namespace

bool GetCharsetParameter(runtime8zLink* inLink, int inNumber, CharSet& outSet)
{
    const uint8_t kind = GetParamKind(inLink, inNumber);
    if (kind == CV_StrUnicode || kind == CV_Text || kind == CV_Alpha || kind == CV_StrVar) {
        VString name;
        // A failed read has been reported, and outSet keeps the caller's value.
        if (!GetStringParam(inLink, inNumber, name))
            return false;
        outSet = VTextConverters::GetCharSetFromName(name.ToStdString());
        return true;
    }
    // A number that matches no set still answers true, with VTC_UNKNOWN in outSet, so the caller
    // has to test outSet as well as the answer.
    outSet = CharSetOfNumber(GetLongParam(inLink, inNumber));
    return true;
}

}  // namespace ovak

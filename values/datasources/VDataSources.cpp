// The bound data sources: variables through the language context's
// variable store, method parameters of an execution block, fields of the
// current record, parts of another source's value, pointer targets and
// expressions evaluated once per request.
#include "values/datasources/VDataSources.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/CellBytes.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "values/detail/CellSlots.h"

namespace {

// Clears the whole cell without releasing what it held, so a cell that owns storage must go
// through effcv first; ForgetBuilt and ForgetLast keep that order. It is also what gives a fresh
// stack cell a defined content before it is handed out.
void dsv_Undefined(VDSCell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

// Returns null for a null context. The callers read null as "no variable store" and answer
// kDS_NoTarget, false or nothing at all instead of failing.
VDBLanguageServices* dsv_Services(VDBLanguageContext* inContext)
{
    return inContext != nullptr ? inContext->GetServices() : nullptr;
}

// Stores the name as a length byte followed by its bytes. The length must fit that one byte, so a
// name of 300 bytes keeps its first 255. The bytes after the name stay as they were.
void dsv_SetName(vardef& ioDef, const unsigned char* inBytes, size_t inLength)
{
    if (inLength > 255)
        inLength = 255;
    ioDef.name[0] = uint8_t(inLength);
    if (inLength > 0)
        std::memcpy(ioDef.name + 1, inBytes, inLength);
}

// Only the name's length byte is set: the bytes after the name are never
// read (GetVarDef hands out a copy whose tail is cleared), and clearing the
// whole name would cost as much as the rest of a one-access source.
vardef dsv_Def(uint8_t inScope, int32_t inIndex, int32_t inIndex2)
{
    vardef d;
    d.index1 = inIndex;
    d.index2 = inIndex2;
    d.scope = inScope;
    d.flags = 0;
    d.name[0] = 0;
    return d;
}

}  // namespace

// ====================================================================== variable

VDataSource_variable::VDataSource_variable(VDBLanguageContext* inContext, const vardef& inDef, uint32_t inOptions)
    : VDataSource(inOptions), fContext(inContext), fDef(inDef)
{
    // An index of -2 asks for the array's current element. The flag records that and the index
    // goes back to -1, so ElementIndex takes the position from the array at each access and
    // follows it when another element is selected.
    if (fDef.index1 == -2) {
        fCurrentElement = true;
        fDef.index1 = -1;
    }
    Normalize();
}

VDataSource_variable::VDataSource_variable(VDBLanguageContext* inContext, uint8_t inScope,
                                           const unsigned char* inPascalName, uint32_t inOptions)
    : VDataSource_variable(inContext, inScope, inPascalName, -1, -1, inOptions)
{
}

VDataSource_variable::VDataSource_variable(VDBLanguageContext* inContext, uint8_t inScope,
                                           const unsigned char* inPascalName, const VBoundVariable& inBound,
                                           uint32_t inOptions)
    : VDataSource(inOptions), fContext(inContext), fDef(dsv_Def(inScope, -1, -1)), fBound(inBound)
{
    if (inPascalName != nullptr)
        dsv_SetName(fDef, inPascalName + 1, inPascalName[0]);
    // The name is the one the interpreter found the entry by, so it needs
    // no normalising (a context with a variable store normalises nothing).
    if (fBound.fEntry == nullptr)
        Normalize();
}

// The name is stored as UTF-8, so the limit of 255 applied by dsv_SetName counts bytes, not
// characters.
VDataSource_variable::VDataSource_variable(VDBLanguageContext* inContext, uint8_t inScope, const ovak::VString& inName,
                                           uint32_t inOptions)
    : VDataSource(inOptions), fContext(inContext), fDef(dsv_Def(inScope, -1, -1))
{
    std::string utf8 = inName.ToStdString();
    dsv_SetName(fDef, reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
    Normalize();
}

VDataSource_variable::VDataSource_variable(VDBLanguageContext* inContext, uint8_t inScope,
                                           const unsigned char* inPascalName, int32_t inIndex, int32_t inIndex2,
                                           uint32_t inOptions)
    : VDataSource(inOptions), fContext(inContext), fDef(dsv_Def(inScope, inIndex, inIndex2))
{
    if (inPascalName != nullptr)
        dsv_SetName(fDef, inPascalName + 1, inPascalName[0]);
    if (inIndex == -2) {
        fCurrentElement = true;
        fDef.index1 = -1;
    }
    Normalize();
}

// Scope and name are taken from the pointer's record as they stand, without Normalize. A null
// pointer, or one that is not to a variable, leaves the empty name set by dsv_Def, which Lookup
// and SetValue treat as a source without target.
VDataSource_variable::VDataSource_variable(VDBLanguageContext* inContext, const V8ZPointer* inPointer,
                                           uint32_t inOptions)
    : VDataSource(inOptions), fContext(inContext), fDef(dsv_Def(1, -1, -1))
{
    if (inPointer != nullptr && inPointer->IsVariablePointer()) {
        pointeurrec r;
        inPointer->GetLegacyPointer(r);
        fDef.scope = r.fKind;
        // At most 31 characters are taken from the record, the same limit RetainSourcePointer
        // applies when it fills one.
        dsv_SetName(fDef, r.fName + 1, r.fName[0] > 31 ? 31 : r.fName[0]);
        fDef.index1 = r.fIndex;
        // A local is the one of the frame the pointer was made in.
        fOwnerID = r.fKind == 0 ? uint32_t(r.fExtra) : 0;
        // The second index is never kept: a pointer to an element of a
        // two-dimensional array binds its row.
    }
}

// The bound entry and the element cell are left out on purpose: the copy finds the variable by
// scope, name and owner, and the storage in fElementValue is freed by inOther alone. Sharing that
// cell would free it twice. The name was settled when inOther was built, so it is not normalised
// again.
VDataSource_variable::VDataSource_variable(const VDataSource_variable& inOther)
    : VDataSource(inOther), fContext(inOther.fContext), fDef(inOther.fDef), fOwnerID(inOther.fOwnerID),
      fCurrentElement(inOther.fCurrentElement)
{}

VDataSource_variable::~VDataSource_variable() { ForgetElementValue(); }

// The services receive the name and the address of the owner ID, so both may change here. This has
// to run after the name is set and before the first look-up; without services the name stays as
// given.
void VDataSource_variable::Normalize()
{
    if (VDBLanguageServices* s = dsv_Services(fContext))
        s->NormalizeVariableName(fDef.scope, fDef.name, &fOwnerID);
}

VDataSource* VDataSource_variable::Clone() const { return new (std::nothrow) VDataSource_variable(*this); }

// The element cell is only meaningful while fHasElementValue is set: a
// source that never read an element neither clears nor frees it.
void VDataSource_variable::ForgetElementValue()
{
    if (!fHasElementValue)
        return;
    effcv(&fElementValue);
    fHasElementValue = false;
}

// Copies the fixed part and the used bytes of the name, then clears the rest, because dsv_Def
// leaves the tail uninitialised. A name of 5 characters uses 6 bytes with its length byte, and
// what follows those 6 is zeroed.
void VDataSource_variable::GetVarDef(vardef& outDef) const
{
    const size_t used = 1 + size_t(fDef.name[0]);
    std::memcpy(&outDef, &fDef, offsetof(vardef, name) + used);
    std::memset(outDef.name + used, 0, sizeof outDef.name - used);
}

// Gives a shallow copy of the variable's cell: its storage still belongs to the variable and must
// not be freed by the caller. A bound entry is tried first, then the services by scope, name and
// owner. The attributes are preset to "kind fixed" and the stamp to 0, so a source with no
// services or no name reports a variable that cannot change kind.
bool VDataSource_variable::Lookup(VDSCell& outValue, uint16_t* outAttributes, uint32_t* outStamp)
{
    if (outAttributes != nullptr)
        *outAttributes = kVarAttr_KindFixed;
    if (outStamp != nullptr)
        *outStamp = 0;
    if (const VVariableEntry* e = fBound.Get()) {
        // As the services' look-up answers for the entry.
        outValue = e->fValue;   // shallow: the table keeps the storage
        // Dimming is held apart from the attribute bits in the entry, and is merged here so that
        // IsDimmed can test one word whichever way the variable was found.
        if (outAttributes != nullptr)
            *outAttributes = uint16_t(e->fAttributes | (e->fDimmed ? kVarAttr_Dimmed : 0));
        if (outStamp != nullptr)
            *outStamp = e->fStamp;
        return true;
    }
    VDBLanguageServices* s = dsv_Services(fContext);
    if (s == nullptr || fDef.name[0] == 0) {
        dsv_Undefined(outValue);
        return false;
    }
    return s->GetVariable(fDef.scope, fDef.name, fOwnerID, &outValue, outAttributes, outStamp);
}

// For the current element the index is read from the array cell just looked up, so the caller must
// pass the fresh cell and not one kept from an earlier access.
int32_t VDataSource_variable::ElementIndex(const VDSCell& inArray) const
{
    return fCurrentElement ? GetArrayCurrentIndex(inArray) : fDef.index1;
}

// The cell returned is borrowed. For a whole variable it shares the variable's storage; for an
// element it shares the array's, or that of fElementValue when the element had to be built. The
// caller must not free it, and an element that was built lasts until the next successful look-up
// of an element here or the end of this source.
EDataSourceError VDataSource_variable::GetValue(VDSCell& outValue)
{
    // The whole variable is looked up straight into the caller's cell.
    if (!IsElement()) {
        if (Lookup(outValue, nullptr, nullptr))
            return kDS_OK;
        dsv_Undefined(outValue);
        return kDS_NoTarget;
    }
    VDSCell var;
    if (!Lookup(var, nullptr, nullptr)) {
        dsv_Undefined(outValue);
        return kDS_NoTarget;
    }
    // The element built by the previous read is released only once the variable has been found, so
    // a failed look-up leaves the cell given out earlier intact.
    ForgetElementValue();
    dsv_Undefined(outValue);
    bool owns = false;
    int err = GetArrayCVElem(&var, ElementIndex(var), fCurrentElement ? -1 : fDef.index2, &outValue, &owns, false);
    // GetArrayCVElem sets owns when the element needed storage of its own. Keeping the cell here
    // gives that storage an owner; without it nobody would free it, since the caller only borrows.
    if (err == kCV_OK && owns) {
        std::memcpy(&fElementValue, &outValue, sizeof outValue);
        fHasElementValue = true;
    }
    return err;
}

// An element is stored through a shallow copy of the array cell, then the cell is put back in the
// variable; a whole variable goes through AssignVariable. When there is no target, a handed-over
// value is still disposed of, because the caller has already given it up.
EDataSourceError VDataSource_variable::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    VDBLanguageServices* s = dsv_Services(fContext);
    if (IsElement()) {
        VDSCell var;
        if (!Lookup(var, nullptr, nullptr)) {
            ds_DisposeHandedOver(ioValue, inFlags);
            return kDS_NoTarget;
        }
        int err = SetArrayCVElem(&var, ElementIndex(var), fCurrentElement ? -1 : fDef.index2, &ioValue, inFlags);
        if (err != kCV_OK)
            return err;
        // The array's storage changed in place: store the cell back (its
        // storage is the variable's own, so it is handed over and only the
        // cell is updated) and advance the variable's stamp.
        return s->SetVariable(fDef.scope, fDef.name, fOwnerID, &var, kDSOpt_Touch | kDSOpt_HandOver, nullptr,
                              nullptr);
    }
    if (s == nullptr || fDef.name[0] == 0) {
        ds_DisposeHandedOver(ioValue, inFlags);
        return kDS_NoTarget;
    }
    return s->AssignVariable(fDef.scope, fDef.name, fOwnerID, &ioValue, inFlags);
}

// False means the change was not attempted and the caller must take the general path; true means
// the outcome is in outError. Elements are refused because the cell at hand would be the whole
// array's, not the element's.
bool VDataSource_variable::ChangeValueInPlace(VDSCellChange inChange, void* inUserData, EDataSourceError& outError)
{
    if (IsElement())
        return false;
    if (VVariableEntry* e = fBound.Get()) {
        outError = e->ChangeInPlace(inChange, inUserData);
        return true;
    }
    VDBLanguageServices* s = dsv_Services(fContext);
    if (s == nullptr || fDef.name[0] == 0)
        return false;
    return s->ChangeVariableInPlace(fDef.scope, fDef.name, fOwnerID, inChange, inUserData, outError);
}

// A value that does not convert yields 0 together with kDS_WrongKind, through the comma
// expression. The changed flag is left untouched, so a read made through ChangeValueInPlace is not
// reported as a change.
EDataSourceError ds_detail::ReadLongInCell(VDSCell& inCell, void* ioRead, bool&)
{
    auto& r = *static_cast<LongRead*>(ioRead);
    return CVToLong(inCell, &r.fValue, r.fBoolsAsNumbers, nullptr) ? kDS_OK : (r.fValue = 0, kDS_WrongKind);
}

// A Long stored into a Long variable, as a handed-over scalar cell would be
// (the rest of the cell cleared), or into a Real variable that converts it
// as the store does (a cleared Real cell); any other kind takes the general
// path.
EDataSourceError ds_detail::WriteLongInCell(VDSCell& ioCell, void* inWrite, bool& outChanged)
{
    // With the value 5, a Long cell receives 5, and a Real cell receives 5.0 when conversion is
    // allowed. A Real without conversion, or any other kind, returns kNotInPlace before the cell
    // is touched. Both accepted kinds keep their number inside the cell, so clearing it loses no
    // storage.
    const auto& w = *static_cast<const LongWrite*>(inWrite);
    if (ioCell.fKind == CV_Long) {
        dsv_Undefined(ioCell);
        ioCell.fKind = CV_Long;
        cv_Set<int32_t>(ioCell, kCVOffPayload, w.fValue);
    } else if (ioCell.fKind == CV_Real && w.fConvert) {
        dsv_Undefined(ioCell);
        ioCell.fKind = CV_Real;
        cv_Set<double>(ioCell, kCVOffPayload, double(w.fValue));
    } else {
        return kNotInPlace;
    }
    outChanged = true;
    return kDS_OK;
}

// Reads the number straight from the variable's cell. The base class takes over where
// ChangeValueInPlace refuses, as it does for an array element.
EDataSourceError VDataSource_variable::GetLong(int32_t& outValue)
{
    ds_detail::LongRead read{0, BoolsAsNumbers()};
    EDataSourceError err = kDS_OK;
    if (ChangeValueInPlace(&ds_detail::ReadLongInCell, &read, err)) {
        outValue = read.fValue;
        return err;
    }
    return VDataSource::GetLong(outValue);
}

EDataSourceError VDataSource_variable::SetLong(int32_t inValue)
{
    ds_detail::LongWrite write{inValue, (GetOptions() & kDSOpt_Convert) != 0};
    EDataSourceError err = kDS_OK;
    // kNotInPlace is a signal between WriteLongInCell and this method and must not reach the
    // caller: it means the cell is unchanged and the store still has to be done by the base class.
    // Any other result, errors included, is final.
    if (ChangeValueInPlace(&ds_detail::WriteLongInCell, &write, err) && err != ds_detail::kNotInPlace)
        return err;
    return VDataSource::SetLong(inValue);
}

int VDBLanguageServices::AssignVariable(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID,
                                        VDSCell* ioValue, uint32_t inFlags)
{
    VDSCell var;
    // The kind of the new value is tested first, so the variable is looked up only when a number
    // is being assigned.
    if (IsNumericalKind(ioValue->fKind) && GetVariable(inScope, inName, inOwnerID, &var, nullptr, nullptr) &&
        IsArrayKind(var.fKind)) {
        // Assigning a number to an array variable selects that element.
        SetArrayCurrentIndex(var, int16_t(cv2long(ioValue)));
        // The selected index lives in the cell, and var is only a copy of it, so the cell must be
        // stored back for the selection to last. Its storage is already the variable's own, hence
        // the hand-over, which spares a copy of the array. Assigning 3 to an array variable thus
        // selects element 3 and leaves the elements alone.
        return SetVariable(inScope, inName, inOwnerID, &var, inFlags | kDSOpt_HandOver, nullptr, nullptr);
    }
    return SetVariable(inScope, inName, inOwnerID, ioValue, inFlags, nullptr, nullptr);
}

bool VDataSource_variable::IsDimmed()
{
    VDSCell var;
    uint16_t attributes = 0;
    return Lookup(var, &attributes, nullptr) && (attributes & kVarAttr_Dimmed) != 0;
}

// A null value goes with the flag, so the call carries a new dimmed state and no new content.
void VDataSource_variable::SetDimmed(bool inDimmed)
{
    if (VDBLanguageServices* s = dsv_Services(fContext))
        (void)s->SetVariable(fDef.scope, fDef.name, fOwnerID, nullptr, 0, &inDimmed, nullptr);
}

// Tells the kind an element reads as, without reading it. Only the two-dimensional case looks at
// the index: for the other kinds the answer does not depend on it, so an index outside the array
// still gets the element kind.
uint8_t VDataSource_variable::GetArrayElementValueKind(const VDSCell& inArray, int32_t inIndex, int32_t inIndex2,
                                                       int16_t& outLength)
{
    outLength = 0;
    switch (inArray.fKind) {
        case CV_Array2D: {
            // Row 0 exists beside rows 1 to count, so an array of 3 rows accepts 0 to 3. An index
            // outside that range, or an array with no storage, has no kind to report.
            if (inIndex < 0 || inIndex > cv_ArrayCount(inArray) || cv_ArrayHandle(inArray) == nullptr)
                return CV_Undefined;
            VDSCell row;
            cvdetail::RowToCell(reinterpret_cast<const uint8_t*>(*cv_ArrayHandle(inArray)) +
                                    size_t(inIndex) * kCVRowSize,
                                row);
            // Without a second index the element is the row itself, and the answer is an array
            // kind. With one, the row is treated as a plain array and the question is asked again
            // of it.
            if (inIndex2 < 0) {
                if (row.fKind == CV_StrFixArray)
                    outLength = int16_t(cv_ElementSize(row) - 1);
                return row.fKind;
            }
            return GetArrayElementValueKind(row, inIndex2, -1, outLength);
        }
        case CV_StrFixArray:
            // The element size counts one byte more than the text can hold, so a size of 21 gives
            // a length of 20.
            outLength = int16_t(cv_ElementSize(inArray) - 1);
            return CV_StrVar;
        case CV_Blob: return CV_Long;
        default: return GuessBestArrayElementKind(inArray.fKind);
    }
}

namespace {

struct dsv_KindRead {
    uint8_t fKind;
    int16_t fLength;
};

// GetCVKind may fill in a length for other kinds as well; it is passed on for the two string kinds
// only and is 0 otherwise, the rule GetValueKind follows on its slower path too.
EDataSourceError dsv_ReadKind(VDSCell& inCell, void* ioRead, bool&)
{
    auto& r = *static_cast<dsv_KindRead*>(ioRead);
    short length = 0;
    r.fKind = GetCVKind(inCell, &length);
    r.fLength = (r.fKind == CV_StrVar || r.fKind == CV_StrFixArray) ? length : 0;
    return kDS_OK;
}

}   // namespace

uint8_t VDataSource_variable::GetValueKind(int16_t& outLength)
{
    outLength = 0;
    // The whole variable's kind is read in its cell, without a copy.
    dsv_KindRead read{CV_Undefined, 0};
    EDataSourceError err = kDS_OK;
    if (ChangeValueInPlace(&dsv_ReadKind, &read, err)) {
        outLength = read.fLength;
        return read.fKind;
    }
    // Reached when the in-place read was refused: for an element, or where there is no store or
    // name to read from. An element's kind is worked out from the array's cell.
    VDSCell var;
    if (!Lookup(var, nullptr, nullptr))
        return CV_Undefined;
    if (IsElement())
        return GetArrayElementValueKind(var, ElementIndex(var), fCurrentElement ? -1 : fDef.index2, outLength);
    short length = 0;
    uint8_t kind = GetCVKind(var, &length);
    outLength = (kind == CV_StrVar || kind == CV_StrFixArray) ? length : 0;
    return kind;
}

// Tells what the variable was declared as, where GetValueKind tells what it holds now. A variant
// holding a Long answers CV_Variant here and CV_Long there. Elements have no declaration of their
// own and answer with their present kind.
uint8_t VDataSource_variable::GetDefinedKind(int16_t& outLength)
{
    if (IsElement())
        return GetValueKind(outLength);
    VDSCell var;
    uint16_t attributes = 0;
    if (Lookup(var, &attributes, nullptr) && ((attributes & kVarAttr_DeclaredVariant) != 0 || var.fSpare == 2)) {
        outLength = 0;
        return CV_Variant;
    }
    return GetValueKind(outLength);
}

bool VDataSource_variable::CanChangeKind()
{
    if (IsElement())
        return false;
    VDSCell var;
    uint16_t attributes = 0;
    (void)Lookup(var, &attributes, nullptr);
    // The result of the look-up is ignored because Lookup presets the attributes to "kind fixed":
    // with no services or no name the answer is therefore false. An element is refused earlier,
    // its kind being set by its array.
    return (attributes & kVarAttr_KindFixed) == 0;
}

// Fills a legacy pointer record from the definition and gives the caller a pointer to release.
// Null is returned for a source without a name.
V8ZPointer* VDataSource_variable::RetainSourcePointer()
{
    if (fDef.name[0] == 0)
        return nullptr;
    pointeurrec r;
    std::memset(&r, 0, sizeof r);
    r.fIsVariable = 1;
    r.fKind = fDef.scope;
    size_t n = fDef.name[0] > 31 ? 31 : fDef.name[0];
    r.fName[0] = uint8_t(n);
    std::memcpy(r.fName + 1, fDef.name + 1, n);
    r.fIndex = fDef.index1;
    r.fExtra = fDef.index2;
    // The position of the current element is fixed at this moment: if element 4 is selected now,
    // the pointer keeps designating element 4 after another one is selected. Nothing is returned
    // when the variable cannot be found or is no longer an array.
    if (fCurrentElement) {
        VDSCell var;
        if (!Lookup(var, nullptr, nullptr) || !IsArrayKind(var.fKind))
            return nullptr;
        r.fIndex = GetArrayCurrentIndex(var);
        r.fExtra = -1;
    }
    return V8ZPointer::CreateFromLegacy(r);
}

uint32_t VDataSource_variable::GetStamp()
{
    VDSCell var;
    uint32_t stamp = 0;
    (void)Lookup(var, nullptr, &stamp);
    return stamp;
}

// The null value with kDSOpt_Touch advances the stamp and leaves the content as it is.
void VDataSource_variable::TouchStamp()
{
    if (VDBLanguageServices* s = dsv_Services(fContext))
        (void)s->SetVariable(fDef.scope, fDef.name, fOwnerID, nullptr, kDSOpt_Touch, nullptr, nullptr);
}

// ====================================================================== parameter

VDSCell* VDataSource_parameter::Cell() const { return fBlock != nullptr ? fBlock->GetParameter(fNumber) : nullptr; }

VDataSource* VDataSource_parameter::Clone() const
{
    return new (std::nothrow) VDataSource_parameter(fBlock, fNumber, fOptions);
}

// A bytewise copy, so the caller shares the parameter's storage and must not free it. The fSpare
// mark is copied along with the rest.
EDataSourceError ds_detail::ParameterCellGetValue(const VDSCell* inCell, VDSCell& outValue)
{
    if (inCell == nullptr) {
        dsv_Undefined(outValue);
        return kDS_NoTarget;
    }
    std::memcpy(&outValue, inCell, sizeof outValue);
    return kDS_OK;
}

EDataSourceError ds_detail::ParameterCellSetValue(VDSCell* ioCell, VDSCell& ioValue, uint32_t inFlags)
{
    if (ioCell == nullptr) {
        ds_DisposeHandedOver(ioValue, inFlags);
        return kDS_NoTarget;
    }
    // fSpare tells whether the parameter has a declared kind: 0 means none, so the store may
    // change the kind. The mark belongs to the parameter and not to the value, and storing may
    // overwrite the whole cell, so it is saved before and put back after, on failure too.
    const uint8_t declared = ioCell->fSpare;
    const int err = DataSourceSetValue(ioCell, &ioValue, declared == 0, inFlags);
    ioCell->fSpare = declared;
    return err;
}

EDataSourceError VDataSource_parameter::GetValue(VDSCell& outValue)
{
    return ds_detail::ParameterCellGetValue(Cell(), outValue);
}

EDataSourceError VDataSource_parameter::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    return ds_detail::ParameterCellSetValue(Cell(), ioValue, inFlags);
}

// With no declared kind the parameter is a variant whatever it holds. With one, the kind of the
// present value is the declared kind, since RedefineParameterCell brings the value to that kind
// before it sets the mark.
uint8_t VDataSource_parameter::GetDefinedKind(int16_t& outLength)
{
    outLength = 0;
    VDSCell* cell = Cell();
    if (cell == nullptr)
        return CV_Undefined;
    if (cell->fSpare == 0)
        return CV_Variant;
    short length = 0;
    uint8_t kind = GetCVKind(*cell, &length);
    outLength = kind == CV_StrVar ? length : 0;
    return kind;
}

bool VDataSource_parameter::CanChangeKind()
{
    VDSCell* cell = Cell();
    return cell != nullptr && cell->fSpare == 0;
}

VDBLanguageContext* VDataSource_parameter::GetLanguageContext()
{
    return fBlock != nullptr ? fBlock->GetLanguageContext() : nullptr;
}

// Gives the kind declared by a command number, or 0 for a number that is not listed. A caller must
// test for 0 before it passes the result on as a kind.
uint8_t DeclaredKindOfCommand(int32_t inCommand)
{
    switch (inCommand) {
        case 282:
        case 283:
        case 352:
            return CV_Long;
        case 284:
            return CV_StrUnicode;
        case 285:
            return CV_Real;
        case 286:
            return CV_Picture;
        case 293:
            return CV_StrUnicode;   // texts are Unicode: the length is not kept
        case 301:
            return CV_Pointer;
        case 305:
            return CV_Bool;
        case 306:
            return CV_Time;
        case 307:
            return CV_Date;
        case 604:
            return CV_Blob;
        case 1216:
            return CV_Object;
        case 1488:
            return CV_Collection;
        case 1683:
            return CV_Variant;
        default:
            return 0;
    }
}

// Declares the kind of a parameter and converts the value already in it. Arrays are refused before
// anything changes. Redefining as a variant only removes the mark and keeps the value, which may
// then change kind freely.
EDataSourceError RedefineParameterCell(VDSCell& ioCell, uint8_t inKind, int16_t inLength)
{
    if (IsArrayKind(inKind))
        return kDS_NotAllowed;
    if (inKind == CV_Variant) {
        ioCell.fSpare = 0;
        return kDS_OK;
    }
    short length = 0;
    uint8_t kind = GetCVKind(ioCell, &length);
    // A fixed-length string must match in length as well as in kind: one of length 20 redefined to
    // length 10 goes through the conversion, while a Long redefined as a Long is left alone and
    // only gets its mark.
    if (kind != inKind || (inKind == CV_StrVar && length != inLength)) {
        VDSCell converted;
        dsv_Undefined(converted);
        // The conversion counts only when it succeeds and gives exactly the kind asked for.
        // Otherwise the parameter gets the empty value of that kind, so its cell agrees with its
        // declaration in either case.
        if (!copycv_adjustetype_uninitialized(&ioCell, &converted, inKind, inLength, 0) || converted.fKind != inKind) {
            if (converted.fKind == inKind)
                effcv(&converted);
            BuildEmptyCV(inKind, inLength, &converted);
        }
        // The old value is released after the conversion has read it, and before its cell is
        // overwritten. The converted cell's storage moves to the parameter and is not freed here.
        effcv(&ioCell);
        std::memcpy(&ioCell, &converted, sizeof converted);
    }
    // Set last, because the copy above replaced the entire cell, this mark included.
    ioCell.fSpare = 1;
    return kDS_OK;
}

EDataSourceError VDataSource_parameter::Redefine(uint8_t inKind, int16_t inLength)
{
    if (IsArrayKind(inKind))
        return kDS_NotAllowed;
    VDSCell* cell = Cell();
    if (cell == nullptr)
        return kDS_NoTarget;
    return RedefineParameterCell(*cell, inKind, inLength);
}

// ============================================================ query by example

VDataSource_field_qbe::VDataSource_field_qbe(int16_t inTable, int16_t inField, uint8_t inFieldKind)
    : VDataSource(0), fTable(inTable), fField(inField), fFieldKind(inFieldKind)
{
    // The cell must be valid from the start: the first GetValue, and the destructor, release it
    // without testing whether anything was built.
    dsv_Undefined(fBuilt);
}

VDataSource_field_qbe::~VDataSource_field_qbe() { ForgetBuilt(); }

// Clearing the cell after the release makes a second call harmless: the destructor may follow a
// GetValue that has just emptied it.
void VDataSource_field_qbe::ForgetBuilt()
{
    effcv(&fBuilt);
    dsv_Undefined(fBuilt);
}

// A copy starts with nothing entered.
VDataSource* VDataSource_field_qbe::Clone() const
{
    return new (std::nothrow) VDataSource_field_qbe(fTable, fField, fFieldKind);
}

// Builds the cell from what was entered: the choice as a Long for a Boolean field, the text for
// any other field. The result stays owned by fBuilt, so an earlier cell from this source becomes
// invalid as soon as this is called again.
EDataSourceError VDataSource_field_qbe::GetValue(VDSCell& outValue)
{
    ForgetBuilt();
    if (IsBooleanField()) {
        fBuilt.fKind = CV_Long;
        cv_Set<int32_t>(fBuilt, kCVOffPayload, fChoice);
    } else if (VStringToCV(fText, &fBuilt) != 0) {
        dsv_Undefined(fBuilt);
        dsv_Undefined(outValue);
        return kDS_NoMemory;
    }
    // The caller's shallow copy lives until the next read.
    std::memcpy(&outValue, &fBuilt, sizeof outValue);
    return kDS_OK;
}

// A value that does not convert leaves the earlier entry as it was and returns kDS_WrongKind. Only
// a converted copy is kept, so a handed-over value is disposed of on success and on failure alike.
EDataSourceError VDataSource_field_qbe::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    EDataSourceError result = kDS_OK;
    if (IsBooleanField()) {
        int32_t choice = 0;
        if (CVToLong(ioValue, &choice, true, nullptr))
            fChoice = choice;
        else
            result = kDS_WrongKind;
    } else {
        ovak::VString text;
        if (CVToString(ioValue, text))
            fText = text;
        else
            result = kDS_WrongKind;
    }
    ds_DisposeHandedOver(ioValue, inFlags);
    return result;
}

// A Boolean field has a numeric choice and no text, so string access is refused both here and in
// SetString, while GetLong gives the choice directly.
EDataSourceError VDataSource_field_qbe::GetString(ovak::VString& outValue)
{
    if (IsBooleanField()) {
        outValue.Clear();
        return kDS_WrongKind;
    }
    outValue = fText;
    return kDS_OK;
}

EDataSourceError VDataSource_field_qbe::SetString(const ovak::VString& inValue)
{
    if (IsBooleanField())
        return kDS_WrongKind;
    fText = inValue;
    return kDS_OK;
}

EDataSourceError VDataSource_field_qbe::GetLong(int32_t& outValue)
{
    if (IsBooleanField()) {
        outValue = fChoice;
        return kDS_OK;
    }
    return VDataSource::GetLong(outValue);
}

// The answer follows from the field alone, so it is the same before and after something is
// entered.
uint8_t VDataSource_field_qbe::GetValueKind(int16_t& outLength)
{
    outLength = 0;
    return IsBooleanField() ? uint8_t(CV_Long) : uint8_t(CV_StrUnicode);
}

// ====================================================================== field

VDataSource_field::VDataSource_field(IFieldTable* inTable, int16_t inField, uint32_t inOptions)
    : VDataSource(inOptions), fTable(inTable), fField(inField)
{
    dsv_Undefined(fLast);
}

VDataSource_field::~VDataSource_field() { ForgetLast(); }

void VDataSource_field::ForgetLast()
{
    effcv(&fLast);
    dsv_Undefined(fLast);
}

VDataSource* VDataSource_field::Clone() const { return new (std::nothrow) VDataSource_field(fTable, fField, fOptions); }

namespace {
// The record is fetched anew for each operation, so a source kept for a while follows the table's
// current record. Null covers both a missing table and a table without a current record.
IFieldRecord* dsv_Record(IFieldTable* inTable) { return inTable != nullptr ? inTable->GetCurrentRecord() : nullptr; }
}  // namespace

EDataSourceError VDataSource_field::GetValue(VDSCell& outValue)
{
    dsv_Undefined(outValue);
    IFieldRecord* r = dsv_Record(fTable);
    if (r == nullptr)
        return kDS_NoTarget;
    // Ends the life of the cell given out by the previous read. It comes after the test for a
    // record, so a read that finds no record leaves that earlier cell usable.
    ForgetLast();
    int err = r->GetFieldValue(fField, false, &outValue);
    // The caller's copy stays valid while this source keeps the value.
    std::memcpy(&fLast, &outValue, sizeof outValue);
    return err;
}

EDataSourceError VDataSource_field::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    IFieldRecord* r = dsv_Record(fTable);
    if (r == nullptr) {
        ds_DisposeHandedOver(ioValue, inFlags);
        return kDS_NoTarget;
    }
    // Covers a caller that reads the field, changes the value in place and hands the same cell
    // back. Its storage is then also in fLast, and ForgetLast would later free what the record now
    // owns.
    if ((inFlags & kDSOpt_HandOver) != 0 && EqualCVReferences(ioValue, fLast))
        dsv_Undefined(fLast);   // the record takes this storage: forget it, do not free it
    return r->SetFieldValue(fField, &ioValue, inFlags);
}

// Reads through the record without passing by fLast, so a cell obtained earlier from GetValue is
// not released by this call.
EDataSourceError VDataSource_field::GetString(ovak::VString& outValue)
{
    outValue.Clear();
    IFieldRecord* r = dsv_Record(fTable);
    return r != nullptr ? r->GetFieldString(fField, false, outValue) : kDS_NoTarget;
}

EDataSourceError VDataSource_field::SetString(const ovak::VString& inValue)
{
    IFieldRecord* r = dsv_Record(fTable);
    return r != nullptr ? r->SetFieldString(fField, inValue) : kDS_NoTarget;
}

EDataSourceError VDataSource_field::SetBlobData(const void* inBytes, int64_t inCount)
{
    // The record takes a 32-bit count, so the 64-bit one is checked before it is narrowed:
    // 2147483647 bytes pass, one more returns kDS_NoMemory and leaves the field as it was.
    if (inCount < 0 || inCount > 2147483647)
        return kDS_NoMemory;
    IFieldRecord* r = dsv_Record(fTable);
    return r != nullptr ? r->SetFieldBlobData(fField, inBytes, int32_t(inCount)) : kDS_NoTarget;
}

// The bytes are copied into the field and the handle is then freed, whether or not the store
// succeeded, so the caller must not use it afterwards. A null handle stores an empty BLOB.
EDataSourceError VDataSource_field::SetBlob(char** inHandle)
{
    EDataSourceError err = inHandle != nullptr ? SetBlobData(*inHandle, GetHandleSize(inHandle))
                                               : SetBlobData(nullptr, 0);
    // The data source took the handle over, also when it is empty.
    effhandle(inHandle);
    return err;
}

EDataSourceError VDataSource_field::GetBlobSize(int32_t& outSize)
{
    outSize = 0;
    IFieldRecord* r = dsv_Record(fTable);
    return r != nullptr ? r->GetFieldBlobSize(fField, &outSize) : kDS_NoTarget;
}

EDataSourceError VDataSource_field::SetBlobSize(int32_t inSize, bool inFill, uint8_t inFillByte)
{
    IFieldRecord* r = dsv_Record(fTable);
    return r != nullptr ? r->SetFieldBlobSize(fField, inSize, inFill, inFillByte) : kDS_NoTarget;
}

// Translates the kinds fields are stored with into those the values are read as; a length is
// reported for alphanumeric fields only. The table is asked and not the record, so the kind is
// known even when there is no current record.
uint8_t VDataSource_field::GetValueKind(int16_t& outLength)
{
    outLength = 0;
    if (fTable == nullptr)
        return CV_Undefined;
    int16_t length = 0;
    uint8_t kind = fTable->GetFieldKind(fField, &length);
    switch (kind) {
        case CV_Float: return CV_Real;
        case CV_LegacyPicture: return CV_Picture;
        case CV_Alpha: outLength = length; return CV_StrVar;
        default: return kind;
    }
}

VDBLanguageContext* VDataSource_field::GetLanguageContext()
{
    return fTable != nullptr ? fTable->GetLanguageContext() : nullptr;
}

uint32_t VDataSource_field::GetStamp() { return fTable != nullptr ? fTable->GetCurrentRecordFieldStamp(fField) : 0; }

void VDataSource_field::TouchStamp()
{
    if (IFieldRecord* r = dsv_Record(fTable))
        r->TouchField(fField);
}

// The pointer names the table and the field and not the record, so it does not stay tied to the
// record that is current now.
V8ZPointer* VDataSource_field::RetainSourcePointer()
{
    return fTable != nullptr ? V8ZPointer::CreateFieldPointer(fTable->GetTableNumber(), fField) : nullptr;
}

// ====================================================================== element

VDataSource_element::VDataSource_element(VDataSource* inParent, EIndexingMode inMode, int32_t inIndex,
                                         VDataSource* inIndexSource, bool inSubscript, uint32_t inOptions)
    : VDataSource(inOptions), fParent(ovak::RetainRefCountable(inParent)), fMode(inMode), fIndex(inIndex),
      fIndexSource(ovak::RetainRefCountable(inIndexSource)), fSubscript(inSubscript)
{
    dsv_Undefined(fBuilt);
}

VDataSource_element* VDataSource_element::CreateWithIndex(VDataSource* inParent, int32_t inIndex, bool inSubscript,
                                                          uint32_t inOptions)
{
    // A parent is required: the other methods and the destructor use fParent without testing it.
    // The three creators all make this check, so the constructor should not be called with null
    // directly.
    if (inParent == nullptr)
        return nullptr;
    return new (std::nothrow) VDataSource_element(inParent, kIndexMode, inIndex, nullptr, inSubscript, inOptions);
}

VDataSource_element* VDataSource_element::CreateWithSpecialIndex(VDataSource* inParent, EIndexingMode inMode,
                                                                 uint32_t inOptions)
{
    if (inParent == nullptr)
        return nullptr;
    // The mode alone decides what is accessed: the current element, or the number of the current
    // element. The index passed here is just a filler.
    return new (std::nothrow) VDataSource_element(inParent, inMode, 0, nullptr, false, inOptions);
}

VDataSource_element* VDataSource_element::CreateWithIndexSource(VDataSource* inParent, VDataSource* inIndexSource,
                                                                bool inSubscript, uint32_t inOptions)
{
    if (inParent == nullptr)
        return nullptr;
    // The index is read from the source at each access, so the same element source moves as that
    // value changes. A null index source is accepted and leaves the fixed index 0.
    return new (std::nothrow) VDataSource_element(inParent, kIndexMode, 0, inIndexSource, inSubscript, inOptions);
}

VDataSource_element::~VDataSource_element()
{
    if (fHasBuilt)
        effcv(&fBuilt);
    if (fIndexSource != nullptr)
        fIndexSource->Release();
    fParent->Release();
}

// The copy retains the same parent and the same index source instead of cloning them. The built
// value is not shared, since each source frees its own.
VDataSource* VDataSource_element::Clone() const
{
    return new (std::nothrow) VDataSource_element(fParent, fMode, fIndex, fIndexSource, fSubscript, fOptions);
}

// Returns a fixed index, or reads it from the index source. A source holding something other than
// a number may give a property name instead: for the text "name" that does not convert, the result
// is 0 with outHasName true. 0 is also the answer to any failure, so a caller that accepts names
// must look at outHasName before the index.
int32_t VDataSource_element::GetIndex(ovak::VString* outName, bool* outHasName)
{
    if (outHasName != nullptr)
        *outHasName = false;
    if (fIndexSource == nullptr)
        return fIndex;
    int32_t index = 0;
    EDataSourceError err = fIndexSource->GetLong(index);
    if (err == kDS_OK)
        return index;
    if (err == kDS_WrongKind && outName != nullptr && fIndexSource->GetString(*outName) == kDS_OK &&
        outHasName != nullptr)
        *outHasName = true;
    return 0;
}

// Takes over the storage of a cell that the caller will only borrow. fBuilt must have been emptied
// before, since it is overwritten without a release; GetValue does that at its start.
void VDataSource_element::KeepBuilt(const VDSCell& inValue)
{
    std::memcpy(&fBuilt, &inValue, sizeof inValue);
    fHasBuilt = true;
}

EDataSourceError VDataSource_element::ConvertJSON(const ovak::VJSONValue& inValue, VDSCell& outValue)
{
    int err = VJSONValueToCV_uninitialized(inValue, outValue, GetJSONOptions());
    // The cell is kept even when the conversion reports an error, so whatever it left there is
    // released by the next read.
    KeepBuilt(outValue);
    return err;
}

// Reads one part of the parent's value: an element of an array or a collection, a property of an
// object or a byte of a BLOB. The result is borrowed, either from the parent or from fBuilt, and
// may end with the next read of this source. A parent of any other kind gives an undefined value
// with kDS_OK.
EDataSourceError VDataSource_element::GetValue(VDSCell& outValue)
{
    dsv_Undefined(outValue);
    if (fHasBuilt)
        effcv(&fBuilt);
    fHasBuilt = false;
    dsv_Undefined(fBuilt);
    VDSCell parent;
    EDataSourceError err = fParent->GetValue(parent);
    if (err != kDS_OK)
        return err;
    if (IsArrayKind(parent.fKind)) {
        // In this mode the value is the number of the selected element and not its content: with
        // element 3 selected, the result is the Long 3.
        if (fMode == kCurrentIndexMode) {
            outValue.fKind = CV_Long;
            cv_Set<int32_t>(outValue, kCVOffPayload, GetArrayCurrentIndex(parent));
            return kDS_OK;
        }
        int32_t index = fMode == kCurrentElementMode ? GetArrayCurrentIndex(parent) : GetIndex(nullptr, nullptr);
        bool owns = false;
        err = GetArrayCVElem(&parent, index, -1, &outValue, &owns, false);
        if (err == kCV_OK && owns)
            KeepBuilt(outValue);
        return err;
    }
    switch (parent.fKind) {
        case CV_Collection: {
            ovak::VJSONArray* a = cvdetail::CellPtr<ovak::VJSONArray>(parent);
            int32_t index = GetIndex(nullptr, nullptr);
            // Positions count from 0, so a collection of 3 elements accepts 0 to 2 and gives
            // kDS_OutOfRange for 3.
            if (a == nullptr || index < 0 || size_t(index) >= a->GetCount())
                return kDS_OutOfRange;
            return ConvertJSON(a->GetAt(size_t(index)), outValue);
        }
        case CV_Object: {
            ovak::VJSONObject* o = cvdetail::CellPtr<ovak::VJSONObject>(parent);
            if (o == nullptr)
                return kDS_OK;
            ovak::VString name;
            bool hasName = false;
            int32_t index = GetIndex(&name, &hasName);
            // A name is preferred over a position. Without one the index picks the property by
            // rank from 0, and a rank beyond the last property gives an undefined value with
            // kDS_OK, where a collection would report an error.
            if (hasName)
                return ConvertJSON(o->GetProperty(name), outValue);
            if (index >= 0 && index < o->GetCount()) {
                const ovak::VJSONValue* v = o->GetNthValue(index);
                return v != nullptr ? ConvertJSON(*v, outValue) : kDS_OK;
            }
            return kDS_OK;
        }
        case CV_Blob:
            return GetByteInBlob(parent, GetIndex(nullptr, nullptr), &outValue);
        default:
            return kDS_OK;
    }
}

// Stores into the parent's value through a shallow copy of its cell, which reaches the storage the
// parent itself uses. What the cell holds directly, such as the current index, has to be set back
// in the parent.
EDataSourceError VDataSource_element::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    VDSCell parent;
    if (fParent->GetValue(parent) != kDS_OK) {
        ds_DisposeHandedOver(ioValue, inFlags);
        return kDS_NoTarget;
    }
    if (IsArrayKind(parent.fKind)) {
        if (fSubscript) {
            ds_DisposeHandedOver(ioValue, inFlags);
            return kDS_WrongKind;
        }
        int err;
        // The number is converted before the value is disposed of, and the array is touched only
        // if that worked. Setting the index in the local copy changes nothing for the parent until
        // the cell is given back to it.
        if (fMode == kCurrentIndexMode) {
            short n = 0;
            bool ok = CVToWord(ioValue, &n, false);
            ds_DisposeHandedOver(ioValue, inFlags);
            if (!ok)
                return kDS_WrongKind;
            SetArrayCurrentIndex(parent, n);
            // The current element lives in the parent's own cell.
            err = fParent->SetValue(parent, kDSOpt_HandOver);
        } else {
            int32_t index = fMode == kCurrentElementMode ? GetArrayCurrentIndex(parent) : GetIndex(nullptr, nullptr);
            err = SetArrayCVElem(&parent, index, -1, &ioValue, inFlags);
        }
        if (err != kCV_OK)
            return err;
        // The parent did not see the store into its array, so its stamp is advanced by hand;
        // otherwise consumers comparing stamps would miss the change.
        fParent->TouchStamp();
        return kDS_OK;
    }
    EDataSourceError result = kDS_OK;
    // An option counts if either the call or the source itself asks for it.
    const uint32_t all = inFlags | fOptions;
    switch (parent.fKind) {
        case CV_Collection: {
            ovak::VJSONArray* a = cvdetail::CellPtr<ovak::VJSONArray>(parent);
            int32_t index = GetIndex(nullptr, nullptr);
            if (!fSubscript)
                result = kDS_WrongKind;
            else if (a == nullptr || index < 0 || size_t(index) >= a->GetCount())
                result = kDS_OutOfRange;
            else {
                ovak::VJSONValue json;
                result = CVToVJSONValue(ioValue, json, GetJSONOptions());
                if (result == kDS_OK) {
                    // With Booleans treated as numbers, the element's former type decides. Over
                    // true, a 0 is stored as false and a 1 as true, but a 2 remains the number 2.
                    // Over a number, true is stored as 1 and false as 0.
                    if ((all & kDSOpt_BoolsAsNumbers) != 0) {
                        // Keep the JSON type of the element being replaced.
                        ovak::VJSONValue old = a->GetAt(size_t(index));
                        if (old.IsBool() && json.IsNumber() && (json.GetNumber() == 0 || json.GetNumber() == 1))
                            json = ovak::VJSONValue::Bool(json.GetNumber() == 1);
                        else if (old.IsNumber() && json.IsBool())
                            json = ovak::VJSONValue(json.IsTrue() ? 1.0 : 0.0);
                    }
                    if (!a->SetAt(size_t(index), json))
                        result = kDS_NoMemory;
                }
            }
            // For collections and objects the parent's stamp advances only when asked for by
            // option, unlike arrays and BLOBs, where a successful store advances it without being
            // asked.
            if ((all & kDSOpt_TouchParent) != 0)
                fParent->TouchStamp();
            break;
        }
        case CV_Object: {
            ovak::VJSONObject* o = cvdetail::CellPtr<ovak::VJSONObject>(parent);
            if (!fSubscript)
                result = kDS_WrongKind;
            else if (o != nullptr) {
                ovak::VString name;
                bool hasName = false;
                (void)GetIndex(&name, &hasName);
                // Only a property given by name is written. A numeric index, or a value that
                // becomes undefined in JSON, changes nothing and leaves the result kDS_OK.
                if (hasName) {
                    ovak::VJSONValue json;
                    result = CVToVJSONValue(ioValue, json, GetJSONOptions());
                    if (result == kDS_OK && !json.IsUndefined() && !o->SetProperty(name, json))
                        result = kDS_NoMemory;
                }
            }
            if ((all & kDSOpt_TouchParent) != 0)
                fParent->TouchStamp();
            break;
        }
        case CV_Blob: {
            if (fSubscript) {
                result = kDS_WrongKind;
                break;
            }
            result = SetByteInBlob(&parent, GetIndex(nullptr, nullptr), ioValue);
            if (result == kDS_OK)
                fParent->TouchStamp();
            break;
        }
        default:
            break;
    }
    // Only a converted copy was stored.
    ds_DisposeHandedOver(ioValue, inFlags);
    return result;
}

// An element has no stamp of its own and answers with its parent's, so a change to a neighbouring
// element shows here too. A changed stamp means the value may differ, not that it does.
uint32_t VDataSource_element::GetStamp()
{
    if (fSubscript) {
        VDSCell parent;
        if (fParent->GetValue(parent) == kDS_OK) {
            if (parent.fKind == CV_Object) {
                // Objects keep no stamp per property here: the parent's serves.
                return fParent->GetStamp();
            }
        }
    }
    return fParent->GetStamp();
}

// The parent and the index source are both brought up to date, because either one can change which
// value the next read finds.
void VDataSource_element::Recompute(uint32_t inStackFrameID)
{
    fParent->Recompute(inStackFrameID);
    if (fIndexSource != nullptr)
        fIndexSource->Recompute(inStackFrameID);
}

// ====================================================================== pointer

VDataSource_pointer::VDataSource_pointer(VDataSource* inPointerSource, uint32_t inOptions)
    : VDataSource(inOptions), fPointerSource(ovak::RetainRefCountable(inPointerSource))
{
}

VDataSource_pointer::~VDataSource_pointer()
{
    if (fTarget != nullptr)
        fTarget->Release();
    if (fPointerSource != nullptr)
        fPointerSource->Release();
}

VDataSource* VDataSource_pointer::Clone() const { return new (std::nothrow) VDataSource_pointer(fPointerSource, fOptions); }

// Resolves the pointer at first use and keeps the target until Recompute. If the pointer is null
// or cannot be resolved, a VDataSource_null is kept in its place, so callers need no null test; a
// pointer assigned later is then noticed only after Recompute. The result is not retained for the
// caller.
VDataSource* VDataSource_pointer::Target()
{
    if (fTarget != nullptr)
        return fTarget;
    ovak::VRefPtr<V8ZPointer> p;
    if (fPointerSource != nullptr && fPointerSource->GetPointer(p) == kDS_OK && p.Get() != nullptr)
        fTarget = CreateDataSourceFromPointer(p.Get(), fPointerSource->GetLanguageContext(), fOptions);
    if (fTarget == nullptr)
        fTarget = new VDataSource_null();
    return fTarget;
}

// The pointer source is recomputed and the old target dropped, so the next call to Target follows
// the new pointer value.
void VDataSource_pointer::Recompute(uint32_t inStackFrameID)
{
    if (fPointerSource != nullptr)
        fPointerSource->Recompute(inStackFrameID);
    if (fTarget != nullptr)
        fTarget->Release();
    fTarget = nullptr;
}

V8ZPointer* VDataSource_element::RetainSourcePointer()
{
    // Only an element at a fixed index can be described by a pointer. The selected element, an
    // index read from a source and an object or collection subscript all give null.
    if (fMode != kIndexMode || fIndexSource != nullptr || fSubscript || fParent == nullptr)
        return nullptr;
    V8ZPointer* parent = fParent->RetainSourcePointer();
    if (parent == nullptr)
        return nullptr;
    V8ZPointer* element = parent->CreateElementPointer(fIndex);
    // The parent's pointer was retained for this call only and is released whether or not an
    // element pointer could be made. The caller receives the reference to the element pointer.
    parent->Release();
    return element;
}

// Returns the pointer held by the source, not a pointer to the variable that holds it. The local
// reference ends with this method, so the caller is given one of its own.
V8ZPointer* VDataSource_pointer::RetainSourcePointer()
{
    ovak::VRefPtr<V8ZPointer> p;
    if (fPointerSource == nullptr || fPointerSource->GetPointer(p) != kDS_OK)
        return nullptr;
    return ovak::RetainRefCountable(p.Get());
}

// ====================================================================== expression

namespace {

// The expression keeps a handle of its own, so its life does not depend on the caller's formula,
// and each clone can free its copy.
calcrec** dsv_CopyFormula(calcrec** inFormula)
{
    if (inFormula == nullptr)
        return nullptr;
    char** src = reinterpret_cast<char**>(inFormula);
    int32_t size = GetHandleSize(src);
    char** copy = nouvhandle(size);
    if (copy != nullptr && size > 0)
        std::memcpy(*copy, *src, size_t(size));
    return reinterpret_cast<calcrec**>(copy);
}

}  // namespace

VDataSource_expression::VDataSource_expression(VDBLanguageContext* inContext, calcrec** inFormula, bool inErrorsAsText,
                                               uint32_t inOptions)
    : VDataSource(inOptions | (inContext != nullptr ? inContext->DefaultDataSourceOptions() : 0)),
      fContext(inContext), fFormula(dsv_CopyFormula(inFormula)), fErrorsAsText(inErrorsAsText)
{
    dsv_Undefined(fResult);
}

VDataSource_expression::~VDataSource_expression()
{
    effcv(&fResult);
    if (fFormula != nullptr)
        effhandle(reinterpret_cast<char**>(fFormula));
}

// The result is not copied: fComputed is not carried over, so the clone evaluates the formula at
// its own first read.
VDataSource* VDataSource_expression::Clone() const
{
    auto* e = new (std::nothrow) VDataSource_expression(fContext, fFormula, fErrorsAsText, fOptions);
    if (e != nullptr)
        e->fInContext = fInContext;
    return e;
}

// Evaluates the formula once and then returns the same result until Recompute. It answers kDS_OK
// even when the evaluation failed; the error is found through GetLastExecutionError. The cell is
// borrowed and ends when a later evaluation replaces fResult.
EDataSourceError VDataSource_expression::GetValue(VDSCell& outValue)
{
    if (!fComputed)
        Execute();
    std::memcpy(&outValue, &fResult, sizeof outValue);
    return kDS_OK;
}

EDataSourceError VDataSource_expression::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    ds_DisposeHandedOver(ioValue, inFlags);
    return kDS_ReadOnly;
}

// Evaluates at once, whether or not a result is already there. The frame is recorded only for an
// expression marked as running in context.
void VDataSource_expression::Recompute(uint32_t inStackFrameID)
{
    if (fInContext)
        fStackFrameID = inStackFrameID;
    Execute();
}

void VDataSource_expression::Execute()
{
    VDSCell result;
    dsv_Undefined(result);
    VDBLanguageServices* s = dsv_Services(fContext);
    int err = -1;
    if (s != nullptr) {
        // Error reporting is off only while the formula runs and is turned on again right after,
        // so a failing expression is recorded in fLastError instead of being reported. Without
        // services the error stays -1.
        s->SetErrorReportingDisabled(true);
        err = s->ExecuteFormula(fFormula, &result);
        s->SetErrorReportingDisabled(false);
    }
    fLastError = int16_t(err);
    // fLastError must be set by now, since GetLastExecutionError makes the text from it. The
    // partial result is released first, and an error of -1 becomes the value "Error in the
    // formula: -1".
    if (fErrorsAsText && fLastError != 0) {
        effcv(&result);
        dsv_Undefined(result);
        ovak::VString text;
        (void)GetLastExecutionError(&text);
        (void)VStringToCV(text, &result);
    }
    // Two results are the same here only if both hold the same object, by address. The new
    // reference is dropped and the stamp stays. Any other result replaces the old one and advances
    // the stamp, even a number equal to the previous one, as when 5 follows 5.
    if (fLastError == 0 && result.fKind == CV_Object && fResult.fKind == CV_Object &&
        cvdetail::CellPtr<void>(result) == cvdetail::CellPtr<void>(fResult)) {
        // The same object again: the consumers need no refresh.
        effcv(&result);
    } else {
        effcv(&fResult);
        std::memcpy(&fResult, &result, sizeof result);
        ++fStamp;
    }
    fComputed = true;
}

int16_t VDataSource_expression::GetLastExecutionError(ovak::VString* outText) const
{
    // The text is cleared before the error is tested, so it comes back empty after a successful
    // evaluation and does not keep what the caller had in it.
    if (outText != nullptr) {
        outText->Clear();
        if (fLastError != 0) {
            std::string t = "Error in the formula: " + std::to_string(fLastError);
            *outText = ovak::VString(t.c_str());
        }
    }
    return fLastError;
}

// ====================================================================== pointers

VDataSource* CreateDataSourceFromPointer(const V8ZPointer* inPointer, VDBLanguageContext* inContext,
                                         uint32_t inOptions)
{
    // Null is returned for a null pointer, a table pointer, a field whose table cannot be found,
    // or lack of memory. A caller must allow for it, as VDataSource_pointer::Target does with its
    // substitute.
    if (inPointer == nullptr)
        return nullptr;
    if (inPointer->IsVariablePointer())
        return new (std::nothrow) VDataSource_variable(inContext, inPointer, inOptions);
    pointeurrec r;
    inPointer->GetLegacyPointer(r);
    // When the pointer is not to a variable, the name area of the record holds two 16-bit numbers,
    // the field first and then the table. They are copied out bytewise, since the area has no
    // alignment to rely on.
    int16_t field, table;
    std::memcpy(&field, r.fName, 2);
    std::memcpy(&table, r.fName + 2, 2);
    if (field <= 0)
        return nullptr;   // a table pointer
    VDBLanguageServices* s = dsv_Services(inContext);
    IFieldTable* t = s != nullptr ? s->GetFieldTable(table) : nullptr;
    return t != nullptr ? new (std::nothrow) VDataSource_field(t, field, inOptions) : nullptr;
}

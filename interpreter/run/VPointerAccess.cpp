// Pointers in interpreted code: "->" before a variable makes a pointer to it
// (or to one of its elements), "->" after a pointer value reads the variable
// it points to, and "->" after an assignment target writes through it. A
// pointer to a local variable carries the identifier of its call-stack
// frame, so that it designates that frame's variable from a called method.
#include <cstring>

#include "values/context/V8ZPointer.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "values/context/VLanguageErrors.h"
#include "platform/core/VError.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"

namespace {

using Cell = champvar_template<256>;

constexpr int pa_kErrNilPointer = 85;
constexpr int pa_kErrPointerExpected = 56;
constexpr int pa_kErrPointerToMember = -10717;

bool pa_IsVariableKind(uint8_t k) { return k == variab || k == localvar || k == globglobvar; }
uint8_t pa_Scope(uint8_t k) { return k == localvar ? 0 : k == variab ? 1 : 2; }

// The variable target of a pointer cell and the second element index of a
// pointer to an element of a two-dimensional array (-1 for none); false for
// no pointer or a nil one.
bool pa_Resolve(const Cell& inValue, pointeurrec& outRecord, int32_t& outIndex2)
{
    ovak::VRefPtr<V8ZPointer> pointer;
    outIndex2 = -1;
    if (!CVToPointer(inValue, pointer) || pointer.IsNull())
        return false;
    pointer->GetLegacyPointer(outRecord);
    outIndex2 = outRecord.fIndex != -1 ? pointer->GetSecondIndex() : -1;
    return !V8ZPointer::IsNil(outRecord);
}

// Field pointers travel in the JSON binary form as themselves.
const bool sPointerFactoryRegistered =
    (ovak::RegisterJSONBinaryObjectFactory(V8ZPointer::sSignature, &V8ZPointer::CreateIJSONObject), true);

}   // namespace

void calculLink::MakePointer(Cell* outValue)
{
    Next();
    const champoper* t = fToken;
    if (t->kind == xcritere) {
        MakeFieldPointer(t, outValue);
        return;
    }
    if (!pa_IsVariableKind(t->kind)) {
        syntax(pa_kErrPointerExpected);
        return;
    }
    pointeurrec record{};
    record.fIsVariable = 1;
    record.fKind = pa_Scope(t->kind);
    if (t->payload[0] > 31) {
        // The pointer record holds names of up to 31 bytes.
        syntax(pa_kErrPointerExpected);
        return;
    }
    std::memcpy(record.fName, t->payload, size_t(t->payload[0]) + 1);
    record.fIndex = -1;
    record.fExtra = record.fKind == 0 ? fContext->GetCurrentFrameID() : 0;
    int32_t index2 = -1;
    if (PeekKind() == leftbracket) {
        Next();
        int32_t index = 0;
        if (!ReadIndex(&index))
            return;
        V8ZVariables::Entry* e = fContext->FindVariable(record.fKind, record.fName, false);
        if (e == nullptr || !IsArrayKind(e->fValue.fKind)) {
            syntax(ovak::kLangErr_NotAnArray);
            return;
        }
        record.fIndex = index;
        // ->a{i}{j}: an element of an array of two dimensions.
        if (PeekKind() == leftbracket) {
            Next();
            if (!ReadIndex(&index2))
                return;
        }
    }
    const uint8_t next = PeekKind();
    if (next == tokenMember || next == tokenLeftSubscript) {
        syntax(pa_kErrPointerToMember);
        return;
    }
    V8ZPointer* pointer = V8ZPointer::CreateFromLegacy(record, index2);
    if (pointer == nullptr) {
        syntax(-108);
        return;
    }
    outValue->fKind = CV_Pointer;
    outValue->fSpare = 0;
    cv_Set(*outValue, kCVOffPayload, pointer);   // the cell owns the count
}

void calculLink::ApplyDereference(Cell* ioValue)
{
    // A pointer read through a pointer is followed again.
    while (!Failed() && PeekKind() == pointeur) {
        if (ioValue->fKind == CV_Undefined || ioValue->fKind == CV_Null) {
            Next();
            syntax(pa_kErrNilPointer);
            return;
        }
        if (ioValue->fKind != CV_Pointer && ioValue->fKind != CV_LegacyPtr)
            return;   // "->" after anything else is left to the caller
        Next();
        ReadThroughPointer(ioValue);
    }
}

void calculLink::ReadThroughPointer(Cell* ioValue)
{
    pointeurrec record{};
    int32_t index2 = -1;
    if (!pa_Resolve(*ioValue, record, index2)) {
        syntax(pa_kErrNilPointer);
        return;
    }
    if (record.fIsVariable == 0) {
        ReadThroughFieldPointer(record.fName, ioValue);
        return;
    }
    int32_t index = record.fIndex;
    if (index == -1 && !ReadPointerIndexes(index, index2))
        return;
    V8ZVariables::Entry* entry =
        fContext->FindVariableInFrame(record.fKind, record.fName, uint32_t(record.fExtra), false);
    Cell value;
    value.fKind = CV_Undefined;
    value.fSpare = 0;
    if (index == -1) {
        // A variable that does not exist reads as undefined.
        if (entry != nullptr && !copycv(&entry->fValue, &value))
            syntax(-108);
    } else {
        if (entry == nullptr || !IsArrayKind(entry->fValue.fKind)) {
            syntax(ovak::kLangErr_NotAnArray);
            return;
        }
        Cell element;
        element.fKind = CV_Undefined;
        bool owns = false;
        const int err = GetArrayCVElem(&entry->fValue, index, index2, &element, &owns, false);
        if (err != kCV_OK) {
            syntax(err == kCV_OutOfRange ? ovak::kLangErr_IndexOutOfRange : ovak::kLangErr_NotAnArray);
            return;
        }
        if (!copycv(&element, &value))
            syntax(-108);
        if (owns)
            DisposeCV(&element);
    }
    value.fSpare = 0;
    DisposeCV(ioValue);
    *ioValue = value;
}

bool calculLink::TargetFromPointer(const Cell& inPointer, uint8_t& outScope, unsigned char* outName, uint32_t& outFrame,
                                   int32_t& outIndex1, int32_t& outIndex2)
{
    pointeurrec record{};
    if (!pa_Resolve(inPointer, record, outIndex2)) {
        syntax(pa_kErrNilPointer);
        return false;
    }
    if (record.fIsVariable == 0) {
        // A field pointer: the field becomes the target (the caller writes it).
        std::memcpy(&fTargetField, record.fName, 2);
        std::memcpy(&fTargetTable, record.fName + 2, 2);
        fTargetIsField = true;
        return false;
    }
    outScope = record.fKind;
    std::memcpy(outName, record.fName, size_t(record.fName[0]) + 1);
    outFrame = uint32_t(record.fExtra);
    outIndex1 = record.fIndex;
    return outIndex1 != -1 || ReadPointerIndexes(outIndex1, outIndex2);
}

bool calculLink::ReadPointerIndexes(int32_t& outIndex1, int32_t& outIndex2)
{
    // "p->{i}" or "p->{i}{j}" after a pointer to a whole array.
    if (PeekKind() != leftbracket)
        return true;
    Next();
    if (!ReadIndex(&outIndex1))
        return false;
    if (PeekKind() != leftbracket)
        return true;
    Next();
    return ReadIndex(&outIndex2);
}

bool calculLink::FollowTargetPointer(uint8_t& ioScope, unsigned char* ioName, uint32_t& ioFrame, int32_t& ioIndex1,
                                     int32_t& ioIndex2)
{
    while (PeekKind() == pointeur) {
        V8ZVariables::Entry* entry = fContext->FindVariableInFrame(ioScope, ioName, ioFrame, false);
        Cell holder;
        holder.fKind = CV_Undefined;
        bool owns = false;
        const Cell* value = entry != nullptr ? &entry->fValue : nullptr;
        if (value != nullptr && ioIndex1 != -1) {
            if (GetArrayCVElem(&entry->fValue, ioIndex1, ioIndex2, &holder, &owns, false) != kCV_OK) {
                syntax(ovak::kLangErr_IndexOutOfRange);
                return false;
            }
            value = &holder;
        }
        Cell pointer;
        pointer.fKind = CV_Undefined;
        if (value != nullptr && !copycv(const_cast<Cell*>(value), &pointer))
            pointer.fKind = CV_Undefined;
        if (owns)
            DisposeCV(&holder);
        Next();
        const bool ok = TargetFromPointer(pointer, ioScope, ioName, ioFrame, ioIndex1, ioIndex2);
        DisposeCV(&pointer);
        if (!ok)
            return false;
    }
    return true;
}

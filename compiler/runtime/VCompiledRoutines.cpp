// The runtime routines of compiled code and the routine table's slots.
// Every routine has the one shape the code calls: the runtime globals and
// the process globals first, then its operands as arguments 3, 5 and 6 with
// the process globals again as argument 4. Reals travel by address. A slot
// whose routine this runtime does not carry yet holds a routine that stops
// the process with a fault naming the slot, so that code reaching it never
// jumps through a null address.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compiler/runtime/detail/VCompiledRuntime.h"
#include "compiler/sdk/Z8CCodeBlock.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDBLanguageRoot_compiled.h"
#include "interpreter/context/VDatabaseCalls.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "interpreter/run/VOperators.h"
#include "values/ArrayElements.h"
#include "values/context/VLanguageErrors.h"
#include "language/parser/V8ZObjectPrimitives.h"
#include "platform/mac/MacHandles.h"
#include "toolbox/VInlineString.h"
#include "values/CellBytes.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "values/calling/VCommandParams.h"
#include "toolbox/VJSONIter.h"

using ovak::UniChar;
using ovak::VCompiledProcess;
using ovak::VCompiledRuntime;
using ovak::VIndex;
using ovak::VInlineString;

namespace {

using Routine = int64_t (*)(tRtGlobals*, tProcessGlobals*, uint64_t, tProcessGlobals*, uint64_t, uint64_t);

VCompiledProcess* rtr_Process(tRtGlobals* inRt, tProcessGlobals* inPg)
{
    return VCompiledProcess::FromGlobals(inRt, inPg);
}

void rtr_Fault(tRtGlobals* inRt, tProcessGlobals* inPg, int32_t inError)
{
    if (VCompiledProcess* process = rtr_Process(inRt, inPg))
        process->RaiseFault(inError);
}

// Runtime error n of compiled code.
void rtr_RuntimeError(tRtGlobals* inRt, tProcessGlobals* inPg, int32_t inN) { rtr_Fault(inRt, inPg, -20000 - inN); }

double rtr_Real(uint64_t inAddress)
{
    double value = 0;
    std::memcpy(&value, reinterpret_cast<const void*>(inAddress), sizeof value);
    return value;
}

void rtr_SetReal(uint64_t inAddress, double inValue)
{
    std::memcpy(reinterpret_cast<void*>(inAddress), &inValue, sizeof inValue);
}

double rtr_Epsilon(tRtGlobals* inRt)
{
    VCompiledRuntime* runtime = VCompiledRuntime::FromGlobals(inRt);
    return runtime != nullptr ? runtime->GetEpsilon() : 0.000001;
}

// A Unicode text the code hands over: the address of the inline string in
// its value cell (the cell's payload).
VInlineString* rtr_Text(uint64_t inAddress) { return reinterpret_cast<VInlineString*>(inAddress); }

// Range errors (4, 5, 6) are raised only when the code checks ranges.
void rtr_RangeError(tRtGlobals* inRt, tProcessGlobals* inPg, int32_t inN)
{
    if (inPg->fRangeChecking != 0)
        rtr_RuntimeError(inRt, inPg, inN);
}

// Leaves the text empty, without a buffer, under a new tag.
void rtr_ClearText(VInlineString& ioText)
{
    ioText.ReleaseBuffer();
    ioText.fLength = 0;
    ioText.fString = nullptr;
    ioText.fMaxLength = 0;
    ioText.fTag = VInlineString::NextTag();
}

using Cell = champvar_template<256>;

// A cell made undefined and empty, ready to be read or copied into.
void rtr_ClearCell(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

// The kind marks of a result cell's second byte that the code sets before a
// read: a value of any kind, taken as it is.
constexpr uint8_t kAnyKindMark = 0xFF;
// Bits beside the kind read: an undefined value taken as the kind's empty
// value (an assignment), or raising the interpreter's error of an operator
// on an undefined value (an operator's side).
constexpr uint8_t kReadUndefinedAsEmpty = 0x40, kReadUndefinedOperand = 0x80;
constexpr int32_t kUndefinedOperandError = 15;
// Both marks: the value read is a condition; with the loop mark, that of a
// While or an Until.
constexpr uint8_t kReadCondition = kReadUndefinedAsEmpty | kReadUndefinedOperand, kReadLoopCondition = 0x20;
constexpr int32_t kNoBooleanConditionError = 55;
// Both marks without the loop one, on a kind other than a Boolean: the
// value goes into a declared local of that kind (the older text kind
// standing for a text), converted as the interpreter converts a value
// assigned to a declared variable, or the interpreter's error of such an
// assignment.
constexpr uint8_t kDeclaredTextMark = CV_Text;
constexpr int32_t kDeclaredAssignmentError = 54;

// The language's errors of pointers: none where one is expected, a nil
// one followed.
constexpr int32_t kPointerExpectedError = 56;
constexpr int32_t kNilPointerError = 85;

// A value read for the code (a member, a variable) into its result cell,
// whose second byte named the kind the code reads: a longint read as a real
// is converted, a collection is read where an object is, any kind is taken
// with the mark of any kind; another kind is runtime error 8 (where a
// pointer is followed, the interpreter's error of a nil pointer) and leaves
// the empty value of the kind read. inStop: the read failed and the code is to
// stop; inRaised: the read raised its own error (1 handled, 2 stop), which
// is not runtime error 8 as well.
void rtr_TakeRead(tRtGlobals* inRt, tProcessGlobals* inPg, Cell& ioRead, Cell* outResult, uint8_t inExpected,
                  bool inStop, int inRaised)
{
    const bool stop = inStop || inRaised == 2;
    // An error the read raised and the method caught ends the code's
    // statement, as the interpreter leaves the line.
    if (inRaised != 0)
        inPg->fFaulted = 1;
    // The bits beside the kind: what an undefined value gives.
    uint8_t undefined = 0;
    bool loop = false, declared = false;
    if (inExpected != kAnyKindMark) {
        undefined = inExpected & (kReadUndefinedAsEmpty | kReadUndefinedOperand);
        inExpected &= uint8_t(~(kReadUndefinedAsEmpty | kReadUndefinedOperand));
        if (undefined == kReadCondition && (inExpected & kReadLoopCondition) != 0) {
            loop = true;
            inExpected &= uint8_t(~kReadLoopCondition);
        } else if (undefined == kReadCondition && inExpected != CV_Bool) {
            declared = true;
            undefined = kReadUndefinedAsEmpty;
            if (inExpected == kDeclaredTextMark)
                inExpected = CV_StrUnicode;
        }
    }
    if (inExpected == CV_Real && ioRead.fKind == CV_Long) {
        const double value = double(cv_Get<int32_t>(ioRead, kCVOffPayload));
        ioRead.fKind = CV_Real;
        cv_Set(ioRead, kCVOffPayload, value);
    }
    const bool taken = !stop && (inExpected == kAnyKindMark || ioRead.fKind == inExpected ||
                                 (inExpected == CV_Object && ioRead.fKind == CV_Collection));
    if (taken) {
        std::memcpy(outResult, &ioRead, sizeof ioRead);
        outResult->fSpare = 3;
        return;
    }
    const bool wasUndefined = ioRead.fKind == CV_Undefined;
    if (declared && !stop && inRaised == 0 && !wasUndefined) {
        Cell converted;
        std::memset(&converted, 0, sizeof converted);
        const bool done =
            copycv_adjustetype_uninitialized(&ioRead, &converted, inExpected, 0, 0) && converted.fKind == inExpected;
        DisposeCV(&ioRead);
        if (done) {
            std::memcpy(outResult, &converted, sizeof converted);
        } else {
            DisposeCV(&converted);
            BuildEmptyCV(inExpected, 0, outResult);
        }
        outResult->fSpare = 3;
        if (!done)
            rtr_Fault(inRt, inPg, kDeclaredAssignmentError);
        return;
    }
    DisposeCV(&ioRead);
    BuildEmptyCV(inExpected == kAnyKindMark ? uint8_t(CV_Undefined) : inExpected, 0, outResult);
    outResult->fSpare = 3;
    if (stop)
        inPg->fAbort = 1;
    else if (inRaised != 0)
        return;
    else if (undefined == kReadCondition) {
        // A condition: an undefined value is false (a loop's fails); a
        // value of another kind is the interpreter's error of a condition
        // without a Boolean.
        if (!wasUndefined || loop)
            rtr_Fault(inRt, inPg, kNoBooleanConditionError);
    } else if (wasUndefined && undefined == kReadUndefinedAsEmpty)
        return;   // assigned, it is the empty value, as the interpreter's assignment leaves it
    else if (wasUndefined && undefined == kReadUndefinedOperand)
        rtr_Fault(inRt, inPg, kUndefinedOperandError);
    else if (inExpected == CV_Pointer)
        rtr_Fault(inRt, inPg, kNilPointerError);   // followed: the interpreter's error of a nil pointer
    else
        rtr_RuntimeError(inRt, inPg, 8);
}

// The interpreted context of the process, whose variables compiled code
// shares; null when the code runs without one.
VDBLanguageContext_interpreted* rtr_Interpreted(VCompiledProcess* inProcess)
{
    return inProcess != nullptr ? inProcess->GetInterpretedContext() : nullptr;
}

// What a variable read of the code asks for (the operand's second byte).
constexpr uint8_t kReadValue = 0, kReadElement = 1, kReadCount = 2;

// Reads variable inName of scope inScope (1 process, 2 interprocess) for
// the code, as the interpreter reads it, into *outRead: its value (an array
// as the number of its current element), element inIndex of its array, or
// its array's count. 0, or the language error the interpreter raises.
int32_t rtr_ReadVariable(VDBLanguageContext_interpreted& inContext, uint8_t inScope, const unsigned char* inName,
                         uint8_t inWhat, int32_t inIndex, Cell& outRead, uint32_t inFrame = 0, int32_t inIndex2 = -1)
{
    // A local (scope 0) of frame inFrame, the current one for 0.
    const V8ZVariables::Entry* entry = inContext.FindVariableInFrame(inScope, inName, inFrame, false);
    const bool array = entry != nullptr && IsArrayKind(entry->fValue.fKind);
    switch (inWhat) {
        case kReadValue:
            if (array) {
                outRead.fKind = CV_Real;
                outRead.fSpare = 3;
                cv_Set(outRead, kCVOffPayload, double(GetArrayCurrentIndex(entry->fValue)));
                return 0;
            }
            if (entry != nullptr && !copycv(&entry->fValue, &outRead))
                return -108;
            return 0;
        case kReadCount:
            if (!array)
                return ovak::kLangErr_NotAnArray;
            outRead.fKind = CV_Long;
            outRead.fSpare = 3;
            cv_Set(outRead, kCVOffPayload, cv_ArrayCount(entry->fValue));
            return 0;
        case kReadElement: {
            if (!array)
                return ovak::kLangErr_NotAnArray;
            Cell element;
            rtr_ClearCell(element);
            bool owns = false;
            const int err = GetArrayCVElem(&entry->fValue, inIndex, inIndex2, &element, &owns, false);
            if (err != kCV_OK)
                return err == kCV_OutOfRange ? ovak::kLangErr_IndexOutOfRange : ovak::kLangErr_NotAnArray;
            const bool copied = copycv(&element, &outRead);
            if (owns)
                DisposeCV(&element);
            return copied ? 0 : -108;
        }
        default:
            return ovak::kLangErr_NotAnArray;
    }
}

// The second index of an element of an array of two dimensions, in the
// high half of a variable operation's scope word (-1 for none).
int32_t rtr_SecondIndex(uint64_t inScopeWord)
{
    return (inScopeWord & 0x10000) != 0 ? int32_t(uint32_t(inScopeWord >> 32)) : -1;
}

// ioValue (handed over) assigned to element inIndex of the variable of
// inEntry as the interpreter assigns one: converted to the array's kind, a
// BLOB taking the value's low byte at its index; 0, or the error the
// interpreter raises.
int32_t rtr_AssignElement(V8ZVariables::Entry& ioEntry, int32_t inIndex, Cell& ioValue, int32_t inIndex2 = -1)
{
    Cell* slot = &ioEntry.fValue;
    if (slot->fKind == CV_Blob && inIndex2 == -1) {
        const int err = SetBlobByte(*slot, inIndex, ioValue);
        DisposeCV(&ioValue);
        ++ioEntry.fStamp;
        return err == kCV_OK ? 0 : err == kCV_OutOfRange ? ovak::kLangErr_IndexOutOfRange : 54;
    }
    if (!IsArrayKind(slot->fKind)) {
        DisposeCV(&ioValue);
        return ovak::kLangErr_NotAnArray;
    }
    const int err = SetArrayCVElem(slot, inIndex, inIndex2, &ioValue, kCVSetHandOver | kCVSetConvert);
    ++ioEntry.fStamp;
    return err == kCV_OK ? 0 : err == kCV_OutOfRange ? ovak::kLangErr_IndexOutOfRange : err == kCV_BadKind ? 54 : -108;
}

// The table and field of a field token for the code of a process: the
// default table is that of the block the code runs in. False when they do
// not resolve, or name a table only.
bool rtr_ResolveField(VDBLanguageContext_interpreted& inContext, const uint8_t* inToken,
                      ovak::VDB8ZTableProxy*& outTable, short& outField)
{
    const ovak::V8ZDatabaseCalls& db = ovak::GetDatabaseCalls();
    const calcblock* block = inContext.GetExecutingBlock();
    outTable = nullptr;
    outField = 0;
    return db.fResolveFieldToken != nullptr &&
           db.fResolveFieldToken(inToken, block != nullptr ? block->fTable : 0, &inContext, &outTable, &outField) &&
           outField != 0;
}

// For each over something that is neither a collection nor an object, and
// the end position that means the end of the collection.
constexpr int32_t kNotIterableError = 314;
constexpr int32_t kIterateToEnd = -2000000000;

// The variable a pointer of the code points to, as the interpreter follows
// one: its record (a variable pointer that is not nil); 0, or the error the
// interpreter raises.
// *outIndex2 (when given): the second index of a pointer to an element of
// an array of two dimensions, -1 for none.
int32_t rtr_PointedVariable(const Cell* inPointer, pointeurrec& outRecord, int32_t* outIndex2 = nullptr)
{
    ovak::VRefPtr<V8ZPointer> pointer;
    if (outIndex2 != nullptr)
        *outIndex2 = -1;
    if (inPointer == nullptr || !CVToPointer(*inPointer, pointer) || pointer.IsNull())
        return kNilPointerError;
    pointer->GetLegacyPointer(outRecord);
    if (outIndex2 != nullptr && outRecord.fIndex != -1)
        *outIndex2 = pointer->GetSecondIndex();
    if (V8ZPointer::IsNil(outRecord))
        return kNilPointerError;
    // Pointers to variables are followed (a local in the frame it was made
    // in), and to fields (the caller reads or writes the field).
    if (outRecord.fIsVariable == 0)
        return 0;
    if (outRecord.fKind > 2)
        return kPointerExpectedError;
    return 0;
}

// The field a field pointer points to, read from the current record of its
// table as the interpreter reads one; a table pointer reads nothing.
int32_t rtr_ReadPointedField(VDBLanguageContext_interpreted& inContext, const pointeurrec& inRecord, Cell& outRead)
{
    int16_t field = 0, table = 0;
    std::memcpy(&field, inRecord.fName, 2);
    std::memcpy(&table, inRecord.fName + 2, 2);
    if (field == 0)
        return 0;
    const ovak::V8ZDatabaseCalls& db = ovak::GetDatabaseCalls();
    ovak::VDB8ZTableProxy* proxy = db.fTableOfContext != nullptr ? db.fTableOfContext(&inContext, table) : nullptr;
    if (proxy != nullptr && db.fReadField(proxy, field, &outRead, &inContext) == ovak::kFieldCall_BlobRefused)
        return -108;
    outRead.fSpare = 3;
    return 0;
}

// The element index the code gives after a pointer (the longint cell at
// inIndexCell, none for 0) taken into the pointer's record, as the
// interpreter reads p->{i} after a pointer to a whole array; a pointer to
// an element takes no index of its own.
// With the longint cell inSecondCell, the second index of p->{i}{j} into
// *ioIndex2.
int32_t rtr_PointerIndex(pointeurrec& ioRecord, uint64_t inIndexCell, uint64_t inSecondCell = 0,
                         int32_t* ioIndex2 = nullptr)
{
    if (inIndexCell == 0)
        return 0;
    if (ioRecord.fIndex != -1)
        return ovak::kLangErr_UnexpectedToken;
    int32_t index = 0;
    if (!CVToLong(*reinterpret_cast<const Cell*>(inIndexCell), &index, false, nullptr))
        index = 0;
    ioRecord.fIndex = index;
    if (inSecondCell != 0 && ioIndex2 != nullptr) {
        if (!CVToLong(*reinterpret_cast<const Cell*>(inSecondCell), &index, false, nullptr))
            index = 0;
        *ioIndex2 = index;
    }
    return 0;
}

// The entry of the process (scope 1) or interprocess (scope 2) variable
// inName that the code at inSite names, or null: from the process's slot
// of that site while the variable's table has freed no entry since it was
// found there, else found by name and kept in the slot. Other scopes are
// found by name each time.
V8ZVariables::Entry* rtr_SiteVariable(VCompiledProcess* inProcess, VDBLanguageContext_interpreted& inContext,
                                      const void* inSite, uint8_t inScope, const unsigned char* inName)
{
    if (inProcess == nullptr || inSite == nullptr || (inScope != 1 && inScope != 2))
        return inContext.FindVariable(inScope, inName, false);
    V8ZVariables* table = inContext.GetVariables(inScope);
    if (table == nullptr || inName == nullptr)
        return nullptr;
    const uint8_t length = inName[0];
    VCompiledProcess::VariableSite& site = inProcess->VariableSiteOf(inSite);
    if (site.fSite == inSite && site.fTable == table && site.fScope == inScope &&
        site.fRemovals == *table->RemovalCount() && site.fName[0] == length) {
        // Names are short: compared byte by byte, without a call.
        uint8_t at = 1;
        while (at <= length && site.fName[at] == inName[at])
            ++at;
        if (at > length)
            return static_cast<V8ZVariables::Entry*>(site.fEntry);
    }
    V8ZVariables::Entry* entry = table->Find(inName);
    if (entry != nullptr && length > 0 && size_t(length) < sizeof site.fName) {
        site.fSite = inSite;
        site.fTable = table;
        site.fScope = inScope;
        site.fRemovals = *table->RemovalCount();
        std::memcpy(site.fName, inName, size_t(length) + 1);
        site.fEntry = entry;
    }
    return entry;
}

// The quick forms of a variable's element read and write for the code
// (the operands of 2067 and 2068) on a longint or real array of one
// dimension with a number index and value, as GetArrayCVElem and
// SetArrayCVElem give them, without their cell-wide copies. False, with
// nothing done, for every other case, which the general read or write then
// takes (its errors among them).
bool rtr_ReadNumberElement(VCompiledProcess* inProcess, const void* inSite, VDBLanguageContext_interpreted* inContext,
                           const uint64_t* inWords, Cell& ioResult)
{
    // A read of any kind takes the element as it is.
    const bool any = ioResult.fSpare == kAnyKindMark;
    auto expected = uint8_t(ioResult.fSpare & ~(kReadUndefinedAsEmpty | kReadUndefinedOperand));
    if (inContext == nullptr || inWords[3] == 0 || uint8_t(inWords[2] >> 8) != kReadElement ||
        rtr_SecondIndex(inWords[2]) != -1 || (!any && expected != CV_Real && expected != CV_Long) ||
        (ioResult.fKind != CV_Real && ioResult.fKind != CV_Long && ioResult.fKind != CV_Undefined))
        return false;
    const Cell& indexCell = *reinterpret_cast<const Cell*>(inWords[3]);
    if (indexCell.fKind != CV_Long && indexCell.fKind != CV_Real)
        return false;
    const V8ZVariables::Entry* entry = rtr_SiteVariable(inProcess, *inContext, inSite, uint8_t(inWords[2]),
                                                        reinterpret_cast<const unsigned char*>(inWords[1]));
    if (entry == nullptr || (entry->fValue.fKind != CV_LongArray && entry->fValue.fKind != CV_RealArray))
        return false;
    int32_t index = 0;
    Cell element;
    if (!CVToLong(indexCell, &index, false, nullptr) || GetArrayNumberElem(entry->fValue, index, element) != kCV_OK ||
        (!any && element.fKind == CV_Real && expected == CV_Long))
        return false;
    if (any)
        expected = element.fKind;
    ioResult.fKind = expected;
    ioResult.fSpare = 3;
    if (expected == CV_Real && element.fKind == CV_Long)
        cv_Set(ioResult, kCVOffPayload, double(cv_Get<int32_t>(element, kCVOffPayload)));
    else
        std::memcpy(cv_Bytes(ioResult) + kCVOffPayload, cv_Bytes(element) + kCVOffPayload, 8);
    return true;
}

bool rtr_WriteNumberElement(V8ZVariables::Entry& ioEntry, const Cell& inIndex, const Cell& inValue)
{
    if ((inIndex.fKind != CV_Long && inIndex.fKind != CV_Real) ||
        (ioEntry.fValue.fKind != CV_LongArray && ioEntry.fValue.fKind != CV_RealArray))
        return false;
    int32_t index = 0;
    if (!CVToLong(inIndex, &index, false, nullptr) || SetArrayNumberElem(ioEntry.fValue, index, inValue) != kCV_OK)
        return false;
    ++ioEntry.fStamp;
    return true;
}

// The array commands compiled code runs on an array's cell where it lies:
// "Append to array", "Insert in array" and "Delete from array".
constexpr int32_t kAppendToArrayCommand = 911, kInsertInArrayCommand = 227, kDeleteFromArrayCommand = 228;
// The reference cells of the interpreted code's process and interprocess
// variables the code hands by name (the name length-prefixed at byte 2).
constexpr uint8_t kProcessReferenceCell = 9, kInterprocessReferenceCell = 35;
// The reference cell of a local the code keeps among the interpreter's
// locals of its frame (an array of a kind the code holds none of).
constexpr uint8_t kLocalReferenceCell = 26;
constexpr uint8_t kParamModeReference = 1;

// Runs array command inCommand on the cells the code gives (inCells[0] the
// result, then the inCount parameters, the first the array: a local
// array's own cell, or a process or interprocess variable or a local of the
// interpreter's frame by name), on the
// array where it lies, as the interpreter's command runs on a variable's
// entry: the same element routine, the same growth. True when it ran and
// succeeded; false, with nothing changed, when the command is to run as
// the interpreter's own (a variable that is no array of one dimension, a
// value handed by reference, a failure whose error the command raises).
bool rtr_ArrayCommandInPlace(VCompiledProcess* inProcess, const void* inSite, int32_t inCommand, int32_t inCount,
                             Cell* const* inCells)
{
    if (inCount < 2 || inCells[1] == nullptr)
        return false;
    Cell* array = inCells[1];
    VVariableEntry* entry = nullptr;
    if (array->fKind == kProcessReferenceCell || array->fKind == kInterprocessReferenceCell) {
        VDBLanguageContext_interpreted* context = rtr_Interpreted(inProcess);
        if (context == nullptr)
            return false;
        const uint8_t scope = array->fKind == kInterprocessReferenceCell ? 2 : 1;
        entry = rtr_SiteVariable(inProcess, *context, inSite, scope, cv_Bytes(*array) + 2);
        if (entry == nullptr)
            return false;
        array = &entry->fValue;
    } else if (array->fKind == kLocalReferenceCell) {
        VDBLanguageContext_interpreted* context = rtr_Interpreted(inProcess);
        entry = context != nullptr ? context->FindVariableInFrame(0, cv_Bytes(*array) + 2, 0, false) : nullptr;
        if (entry == nullptr)
            return false;
        array = &entry->fValue;
    }
    if (!IsArrayKind(array->fKind) || array->fKind == CV_Array2D)
        return false;
    for (int32_t p = 2; p <= inCount; ++p)
        if (inCells[p] == nullptr || inCells[p]->fSpare == kParamModeReference)
            return false;
    int err = kCV_OK;
    if (inCommand == kAppendToArrayCommand) {
        if (inCount != 2)
            return false;
        err = AddCVToArray(array, *inCells[2]);
    } else {
        int32_t position = 0, count = 1;
        if (inCount > 3 || !CVToLong(*inCells[2], &position, false, nullptr) ||
            (inCount == 3 && !CVToLong(*inCells[3], &count, false, nullptr)))
            return false;
        err = inCommand == kInsertInArrayCommand ? InsertArrayElems(array, position, count)
                                                 : DeleteArrayElems(array, position, count);
    }
    if (err != kCV_OK)
        return false;
    if (entry != nullptr)
        entry->MarkChanged();
    return true;
}

// One call of a special operation: the globals, the four operand words
// (and their address), the sixth argument, the calling process and the
// place in the code that calls, where its variables are kept found.
struct rtr_Special {
    tRtGlobals* fRt;
    tProcessGlobals* fPg;
    const uint64_t* fWords;
    uint64_t fOperands;
    uint64_t fSixth;
    VCompiledProcess* fProcess;
    const void* fSite;
};

// What a special's read gives: the error it raised (0 for none), and
// whether the code stops (no interpreted code to read from).
struct rtr_ReadOutcome {
    int32_t fError;
    bool fStop;
};

// A special that reads a value for the code into the result cell of
// word 0 (the kind read in its second byte), from what word 1 names:
// the value of the last read released, inRead reading into an empty
// cell, its error raised at the code's line, and the value taken as
// the kind read.
template <typename Read>
void rtr_ReadSpecial(const rtr_Special& inCall, Read&& inRead)
{
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[1] == 0)
        return;
    auto* result = reinterpret_cast<Cell*>(inCall.fWords[0]);
    const uint8_t expected = result->fSpare;
    DisposeCV(result);
    Cell read;
    rtr_ClearCell(read);
    const rtr_ReadOutcome outcome = inRead(read);
    if (outcome.fError != 0)
        rtr_Fault(inCall.fRt, inCall.fPg, outcome.fError);
    rtr_TakeRead(inCall.fRt, inCall.fPg, read, result, expected, outcome.fStop, outcome.fError != 0 ? 1 : 0);
}

// The runtime error of a field's write that failed.
int32_t rtr_WriteFieldError(int inErr)
{
    return inErr == ovak::kFieldCall_OutOfRange ? 53 : inErr == ovak::kFieldCall_BadKind ? 18 : 54;
}

// Word 3's value assigned to the variable of ioEntry as the interpreter
// assigns one: to element inIndex (inIndex2 the second index) of its
// array when inElement, else to the whole variable; no entry, or no
// memory for the copy, is error -108.
void rtr_AssignWord3(const rtr_Special& inCall, V8ZVariables::Entry* ioEntry, bool inElement, int32_t inIndex,
                     int32_t inIndex2)
{
    Cell value;
    rtr_ClearCell(value);
    if (ioEntry == nullptr || !copycv(reinterpret_cast<const Cell*>(inCall.fWords[3]), &value)) {
        rtr_Fault(inCall.fRt, inCall.fPg, -108);
        return;
    }
    const int32_t err = inElement ? rtr_AssignElement(*ioEntry, inIndex, value, inIndex2)
                                  : int32_t(AssignCell(ioEntry, &ioEntry->fValue, &value));
    if (err != 0)
        rtr_Fault(inCall.fRt, inCall.fPg, err);
}

// The result cell of word 0 of a special that makes a pointer: its last
// value released, the nil pointer (an undefined cell) until one is made.
Cell* rtr_PointerResult(const rtr_Special& inCall)
{
    auto* result = reinterpret_cast<Cell*>(inCall.fWords[0]);
    DisposeCV(result);
    result->fKind = CV_Undefined;
    result->fSpare = 3;
    return result;
}

void rts_AnyOperator(const rtr_Special& inCall)
{
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[1] == 0 || inCall.fWords[2] == 0)
        return;
    // The result cell holds the value of the last run (or is
    // undefined): released before the operator writes the new one.
    auto* result = reinterpret_cast<Cell*>(inCall.fWords[0]);
    const uint8_t mark = result->fSpare;
    DisposeCV(result);
    result->fKind = CV_Undefined;
    result->fSpare = mark;
    const int err = do_oper(reinterpret_cast<Cell*>(inCall.fWords[1]), reinterpret_cast<Cell*>(inCall.fWords[2]),
                            uint8_t(inCall.fWords[3]), result, 0,
                            inCall.fProcess != nullptr ? inCall.fProcess->GetLanguageContext() : nullptr);
    if (err != 0)
        rtr_Fault(inCall.fRt, inCall.fPg, err);
}

void rts_RaiseError(const rtr_Special& inCall)
{
    if (inCall.fWords != nullptr)
        rtr_Fault(inCall.fRt, inCall.fPg, int16_t(inCall.fWords[1]));
}

// The line of the For each header that line inLine of inTokens ends (an
// End for each), or inLine itself when it is the header; null for another
// line.
calcrec** rtr_ForEachHeader(const V8ZTokens& inTokens, int32_t inLine)
{
    auto kindOf = [&](int32_t inAt) -> uint8_t {
        calcrec** formula = inTokens.GetLine(inAt);
        if (formula == nullptr)
            return plusrien;
        short position = 0;
        const champoper* token = nullptr;
        get2champ(formula, &token, &position);
        return token->kind;
    };
    const uint8_t kind = kindOf(inLine);
    if (kind == tokenForEach)
        return inTokens.GetLine(inLine);
    if (kind != tokenEndForEach)
        return nullptr;
    int depth = 0;
    for (int32_t at = inLine - 1; at >= 1; --at) {
        const uint8_t above = kindOf(at);
        if (above == tokenEndForEach)
            ++depth;
        else if (above == tokenForEach && depth-- == 0)
            return inTokens.GetLine(at);
    }
    return nullptr;
}

void rts_InterpretLine(const rtr_Special& inCall)
{
    // The statement of the code's current line, run by the interpreter on
    // the method's own tokens in the process's context: a query or a sort
    // by formula, whose formula the interpreter evaluates record by record,
    // or a statement calling a plug-in command.
    // Its error is handled as a command's (the error-catching method hears
    // of it; uncaught, the run ends).
    VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
    VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
    const VDBLanguageRoot_compiled* compiled = root != nullptr ? root->GetRoot_compiled() : nullptr;
    uint32_t method = 0;
    int32_t line = 0;
    inCall.fProcess->GetCurrentPosition(method, line);
    const ovak::VString name = compiled != nullptr ? compiled->GetCompiledMethodName(method) : ovak::VString();
    ovak::VRefPtr<V8ZTokens> tokens =
        ovak::AdoptRef(root != nullptr && !name.IsEmpty() ? root->RetainMethod(name) : nullptr);
    // The condition of a For each's While or Until clause is read from its
    // header, the loop testing it at its End for each as the interpreter
    // does (where its errors are raised).
    Cell* condition = inCall.fWords != nullptr ? reinterpret_cast<Cell*>(inCall.fWords[3]) : nullptr;
    const auto argument = condition != nullptr ? int32_t(inCall.fSixth) : 0;
    calcrec** statement = !tokens                                            ? nullptr
                          : argument == z8c_block::kInterpretClauseCondition ? rtr_ForEachHeader(*tokens, line)
                                                                             : tokens->GetLine(line);
    if (statement == nullptr) {
        rtr_Fault(inCall.fRt, inCall.fPg, -108);
        return;
    }
    {
        // Run as a statement (an assignment, or a command alone that gives
        // nothing), as the interpreter runs the method's line; the locals
        // it names are those of the method's frame. Its parameters are the
        // call's: word 0 the caller's cells (word 1 of them), word 2 the
        // cell that holds the result ($0), or none. The interpreter reads
        // them from one run of cells, which takes them over for the line
        // and hands them back after it, as it left them.
        const int32_t count = inCall.fWords != nullptr ? std::max(int32_t(inCall.fWords[1]), 0) : 0;
        Cell** passed = count > 0 ? reinterpret_cast<Cell**>(inCall.fWords[0]) : nullptr;
        Cell* result = inCall.fWords != nullptr ? reinterpret_cast<Cell*>(inCall.fWords[2]) : nullptr;
        std::vector<Cell> cells(size_t(count) + 1);
        for (size_t i = 0; i < cells.size(); ++i) {
            Cell* from = i == 0 ? result : passed != nullptr ? passed[i - 1] : nullptr;
            if (from != nullptr)
                std::memcpy(&cells[i], from, sizeof(Cell));
            else
                rtr_ClearCell(cells[i]);
        }
        calcblock block(context);
        block.fParameters = cells.data();
        block.fParameterCount = count;
        calculLink link(context, &block, statement);
        // Word 3: the cell that takes the value of the condition of a line
        // that opens a block, or none for a statement.
        if (condition != nullptr) {
            Cell value;
            rtr_ClearCell(value);
            // The sixth word: 0 for the condition of the line, the number
            // of the argument of its keyword (a For's bound), or the
            // condition of the clause after the keyword's parenthesis (a
            // For each's While or Until).
            if (argument == z8c_block::kInterpretClauseCondition) {
                const uint8_t clause = link.EvaluateClauseCondition(&value);
                if (value.fKind != CV_Bool) {
                    // As the interpreter's For each: a condition that
                    // failed or gives no Boolean (its error then) ends the
                    // loop.
                    if (context->GetError() == 0)
                        ovak::RaiseLanguageError(ovak::kLangErr_BadKindForCondition);
                    DisposeCV(&value);
                    rtr_ClearCell(value);
                    value.fKind = CV_Bool;
                    value.fPayload[0] = clause == tantque ? 0 : 1;
                }
            } else if (argument != 0)
                link.EvaluateKeywordArgument(argument, &value);
            else
                link.EvaluateCondition(&value);
            const uint8_t mark = condition->fSpare;
            DisposeCV(condition);
            std::memcpy(condition, &value, sizeof(Cell));
            condition->fSpare = mark;
        } else {
            link.Execute(nullptr);
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            Cell* to = i == 0 ? result : passed != nullptr ? passed[i - 1] : nullptr;
            if (to != nullptr)
                std::memcpy(to, &cells[i], sizeof(Cell));
            else
                DisposeCV(&cells[i]);
        }
    }
    (void)context->CheckErrorStack();
    if (!context->HandleCompiledError(name, line, ovak::CompiledCallersText(*inCall.fProcess, *compiled)))
        inCall.fPg->fAbort = 1;
}

void rts_Redefine(const rtr_Special& inCall)
{
    // The value cell of word 1 (a parameter's copy) redefined as the
    // kind of word 2, as a declaration redefines a parameter the
    // method received: converted, or the kind's empty value when it
    // cannot be; one not received stays as it is.
    if (inCall.fWords == nullptr || inCall.fWords[1] == 0)
        return;
    auto* cell = reinterpret_cast<Cell*>(inCall.fWords[1]);
    const auto kind = uint8_t(inCall.fWords[2]);
    if (cell->fKind == CV_Undefined || cell->fKind == kind)
        return;
    const uint8_t spare = cell->fSpare;
    Cell converted;
    rtr_ClearCell(converted);
    if (!copycv_adjustetype_uninitialized(cell, &converted, kind, 0, 0) || converted.fKind != kind) {
        if (converted.fKind == kind)
            DisposeCV(&converted);
        BuildEmptyCV(kind, 0, &converted);
    }
    DisposeCV(cell);
    std::memcpy(cell, &converted, sizeof converted);
    cell->fSpare = spare;
}

void rts_ReadField(const rtr_Special& inCall)
{
    // The field of the current record named by the token of word 1
    // read into the result cell, as the interpreter reads a field.
    rtr_ReadSpecial(inCall, [&](Cell& ioRead) {
        VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
        int32_t err = 0;
        ovak::VDB8ZTableProxy* table = nullptr;
        short field = 0;
        if (context != nullptr &&
            rtr_ResolveField(*context, reinterpret_cast<const uint8_t*>(inCall.fWords[1]), table, field) &&
            ovak::GetDatabaseCalls().fReadField(table, field, &ioRead, context) == ovak::kFieldCall_BlobRefused)
            err = -108;
        ioRead.fSpare = 3;
        return rtr_ReadOutcome{err, context == nullptr};
    });
}

void rts_StoreField(const rtr_Special& inCall)
{
    // Word 3's value stored into the field of the current record
    // named by the token of word 1, as the interpreter stores one: a
    // table, or a field that does not resolve, stores nothing.
    VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
    if (inCall.fWords == nullptr || inCall.fWords[1] == 0 || inCall.fWords[3] == 0 || context == nullptr) {
        inCall.fPg->fAbort = 1;
        return;
    }
    ovak::VDB8ZTableProxy* table = nullptr;
    short field = 0;
    if (!rtr_ResolveField(*context, reinterpret_cast<const uint8_t*>(inCall.fWords[1]), table, field))
        return;
    const int err =
        ovak::GetDatabaseCalls().fWriteField(table, field, reinterpret_cast<const Cell*>(inCall.fWords[3]), context);
    if (err != ovak::kFieldCall_OK)
        rtr_Fault(inCall.fRt, inCall.fPg, rtr_WriteFieldError(err));
}

void rts_ReadThrough(const rtr_Special& inCall)
{
    // What the pointer cell of word 1 points to, read into the
    // result cell as the interpreter reads it; with the longint cell
    // of word 3, that element of the array it points to.
    rtr_ReadSpecial(inCall, [&](Cell& ioRead) {
        VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
        if (context == nullptr)
            return rtr_ReadOutcome{0, true};
        pointeurrec record{};
        int32_t index2 = -1;
        int32_t err = rtr_PointedVariable(reinterpret_cast<const Cell*>(inCall.fWords[1]), record, &index2);
        if (err == 0 && record.fIsVariable == 0) {
            // A field of the current record of its table, read as
            // the interpreter reads one (a table: nothing).
            err =
                inCall.fWords[3] != 0 ? ovak::kLangErr_UnexpectedToken : rtr_ReadPointedField(*context, record, ioRead);
            return rtr_ReadOutcome{err, false};
        }
        if (err == 0)
            err = rtr_PointerIndex(record, inCall.fWords[3], inCall.fSixth, &index2);
        if (err == 0)
            err = rtr_ReadVariable(*context, uint8_t(record.fKind), record.fName,
                                   record.fIndex == -1 ? kReadValue : kReadElement, record.fIndex, ioRead,
                                   uint32_t(record.fExtra), index2);
        return rtr_ReadOutcome{err, false};
    });
}

void rts_PointerReference(const rtr_Special& inCall)
{
    // The pointer cell of word 1 made the reference a command takes in the
    // parameter cell of word 0, of the kinds its third byte names: what
    // the pointer points to, handed as the interpreter hands "p->" (a nil
    // pointer is its error 85, a value that is no pointer 56, a pointer of
    // another kind 59).
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[1] == 0) {
        inCall.fPg->fAbort = 1;
        return;
    }
    auto* slot = reinterpret_cast<Cell*>(inCall.fWords[0]);
    const uint8_t accepts = cv_Bytes(*slot)[2];
    VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
    const ovak::EPointerReference made =
        ovak::MakePointerReference(*reinterpret_cast<const Cell*>(inCall.fWords[1]), accepts,
                                   context != nullptr ? context->GetCurrentFrameID() : 0, slot);
    if (made == ovak::EPointerReference::kMade)
        return;
    rtr_Fault(inCall.fRt, inCall.fPg,
              made == ovak::EPointerReference::kNil         ? 85
              : made == ovak::EPointerReference::kNoPointer ? 56
                                                            : 59);
}

void rts_AssignThrough(const rtr_Special& inCall)
{
    // Word 3's value assigned to what the pointer cell of word 1
    // points to, as the interpreter assigns one; with the longint
    // cell of word 2, to that element of the array it points to.
    VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
    if (inCall.fWords == nullptr || inCall.fWords[1] == 0 || inCall.fWords[3] == 0 || context == nullptr) {
        inCall.fPg->fAbort = 1;
        return;
    }
    pointeurrec record{};
    int32_t index2 = -1;
    int32_t pointed = rtr_PointedVariable(reinterpret_cast<const Cell*>(inCall.fWords[1]), record, &index2);
    if (pointed == 0 && record.fIsVariable == 0) {
        // A field of the current record of its table, stored as the
        // interpreter stores one.
        if (inCall.fWords[2] != 0) {
            rtr_Fault(inCall.fRt, inCall.fPg, ovak::kLangErr_UnexpectedToken);
            return;
        }
        int16_t field = 0, table = 0;
        std::memcpy(&field, record.fName, 2);
        std::memcpy(&table, record.fName + 2, 2);
        const ovak::V8ZDatabaseCalls& db = ovak::GetDatabaseCalls();
        ovak::VDB8ZTableProxy* proxy =
            field != 0 && db.fTableOfContext != nullptr ? db.fTableOfContext(context, table) : nullptr;
        if (proxy == nullptr)
            return;
        const int err = db.fWriteField(proxy, field, reinterpret_cast<const Cell*>(inCall.fWords[3]), context);
        if (err != ovak::kFieldCall_OK)
            rtr_Fault(inCall.fRt, inCall.fPg, rtr_WriteFieldError(err));
        return;
    }
    if (pointed == 0)
        pointed = rtr_PointerIndex(record, inCall.fWords[2], inCall.fSixth, &index2);
    if (pointed != 0) {
        rtr_Fault(inCall.fRt, inCall.fPg, pointed);
        return;
    }
    V8ZVariables::Entry* entry =
        context->FindVariableInFrame(uint8_t(record.fKind), record.fName, uint32_t(record.fExtra), true);
    if (entry == nullptr) {
        // A local of a method that has returned.
        rtr_Fault(inCall.fRt, inCall.fPg, kNilPointerError);
        return;
    }
    rtr_AssignWord3(inCall, entry, record.fIndex != -1, record.fIndex, index2);
}

void rts_TakeValue(const rtr_Special& inCall)
{
    // The value cell of word 1 taken for the code into the result
    // cell.
    rtr_ReadSpecial(inCall, [&](Cell& ioRead) {
        const bool copied = copycv(reinterpret_cast<const Cell*>(inCall.fWords[1]), &ioRead);
        return rtr_ReadOutcome{copied ? 0 : -108, false};
    });
}

void rts_MakePointer(const rtr_Special& inCall)
{
    // A pointer to the variable named by word 1 of scope word 2, made
    // as the interpreter makes one, into the result cell (word 0).
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[1] == 0)
        return;
    Cell* result = rtr_PointerResult(inCall);
    const auto* name = reinterpret_cast<const unsigned char*>(inCall.fWords[1]);
    if (name[0] > 31) {
        // A pointer record holds names of up to 31 bytes.
        rtr_Fault(inCall.fRt, inCall.fPg, kPointerExpectedError);
        return;
    }
    pointeurrec record{};
    record.fIsVariable = 1;
    record.fKind = uint8_t(inCall.fWords[2]);
    std::memcpy(record.fName, name, size_t(name[0]) + 1);
    record.fIndex = -1;
    // A local's: the frame it lives in.
    VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
    record.fExtra = record.fKind == 0 && context != nullptr ? int32_t(context->GetCurrentFrameID()) : 0;
    if (inCall.fWords[3] != 0) {
        // An element of the variable's array (the longint cell of
        // word 3), which must be an array, as the interpreter wants.
        int32_t index = 0;
        if (!CVToLong(*reinterpret_cast<const Cell*>(inCall.fWords[3]), &index, false, nullptr))
            index = 0;
        const V8ZVariables::Entry* entry =
            context != nullptr ? context->FindVariable(record.fKind, record.fName, false) : nullptr;
        if (entry == nullptr || !IsArrayKind(entry->fValue.fKind)) {
            rtr_Fault(inCall.fRt, inCall.fPg, ovak::kLangErr_NotAnArray);
            return;
        }
        record.fIndex = index;
    }
    // An element of an array of two dimensions: the second index in
    // the high half of word 2.
    V8ZPointer* pointer = V8ZPointer::CreateFromLegacy(record, rtr_SecondIndex(inCall.fWords[2]));
    if (pointer == nullptr) {
        rtr_Fault(inCall.fRt, inCall.fPg, -108);
        return;
    }
    result->fKind = CV_Pointer;
    cv_Set(*result, kCVOffPayload, pointer);   // the cell owns the count
}

void rts_MakeIterator(const rtr_Special& inCall)
{
    // The For each iterator over the collection or object of the
    // cell of word 1, from the position in the cell of word 2 up
    // to before that of word 3 (undefined cells when not given),
    // made as the interpreter makes one into the object cell of
    // word 0; runtime error 314 for anything else.
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[1] == 0 || inCall.fWords[2] == 0 ||
        inCall.fWords[3] == 0) {
        inCall.fPg->fAbort = 1;
        return;
    }
    auto* result = reinterpret_cast<Cell*>(inCall.fWords[0]);
    const auto* target = reinterpret_cast<const Cell*>(inCall.fWords[1]);
    int32_t start = 0, end = kIterateToEnd;
    const auto* startCell = reinterpret_cast<const Cell*>(inCall.fWords[2]);
    const auto* endCell = reinterpret_cast<const Cell*>(inCall.fWords[3]);
    if (startCell->fKind != CV_Undefined && !CVToLong(*startCell, &start, false, nullptr))
        start = 0;
    const bool hasEnd = endCell->fKind != CV_Undefined && CVToLong(*endCell, &end, false, nullptr);
    const bool toEnd = !hasEnd || end == kIterateToEnd;
    auto* object = target->fKind == CV_Object ? cv_Get<ovak::VJSONObject*>(*target, kCVOffPayload) : nullptr;
    auto* collection = target->fKind == CV_Collection ? cv_Get<ovak::VJSONArray*>(*target, kCVOffPayload) : nullptr;
    ovak::VRefPtr<ovak::VJSONIter> iterator;
    if (object != nullptr)
        iterator = ovak::VRefPtr<ovak::VJSONIter>(new (std::nothrow) ovak::VJSONIter(object, start, end, toEnd), false);
    else if (collection != nullptr)
        iterator =
            ovak::VRefPtr<ovak::VJSONIter>(new (std::nothrow) ovak::VJSONIter(collection, start, end, toEnd), false);
    else {
        rtr_Fault(inCall.fRt, inCall.fPg, kNotIterableError);
        return;
    }
    auto* wrapper = iterator ? new (std::nothrow) ovak::VJSONObject(iterator.Get()) : nullptr;
    if (wrapper == nullptr) {
        rtr_Fault(inCall.fRt, inCall.fPg, -108);
        return;
    }
    DisposeCV(result);
    std::memset(result, 0, sizeof *result);
    result->fKind = CV_Object;
    cv_Set(*result, kCVOffPayload, wrapper);   // the cell owns the count
}

void rts_NextItem(const rtr_Special& inCall)
{
    // The next item of the iterator in the object cell of word 1
    // into the cell of any kind of word 3, as the interpreter's
    // For each gives it; the Boolean cell of word 0 says whether
    // one came (the cell of word 3 is left as it was when none did).
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[1] == 0 || inCall.fWords[3] == 0) {
        inCall.fPg->fAbort = 1;
        return;
    }
    auto* came = reinterpret_cast<Cell*>(inCall.fWords[0]);
    std::memset(came, 0, sizeof *came);
    came->fKind = CV_Bool;
    const auto* holder = reinterpret_cast<const Cell*>(inCall.fWords[1]);
    auto* object = holder->fKind == CV_Object ? cv_Get<ovak::VJSONObject*>(*holder, kCVOffPayload) : nullptr;
    auto* iterator = object != nullptr ? dynamic_cast<ovak::VJSONIter*>(object->GetImpl()) : nullptr;
    ovak::VJSONValue item;
    if (iterator == nullptr || !iterator->NextValue(item))
        return;
    came->fPayload[0] = 1;
    Cell value;
    rtr_ClearCell(value);
    VDBLanguageContext* context = inCall.fProcess != nullptr ? inCall.fProcess->GetLanguageContext() : nullptr;
    if (VJSONValueToCV(item, value, context != nullptr ? context->DefaultCVToJSONOptions() : 0, nullptr) != 0) {
        DisposeCV(&value);
        rtr_ClearCell(value);
    }
    auto* target = reinterpret_cast<Cell*>(inCall.fWords[3]);
    DisposeCV(target);
    std::memcpy(target, &value, sizeof value);
    target->fSpare = 3;
}

void rts_OpenLocals(const rtr_Special& inCall)
{
    // The interpreter's frame of the method starting (for its
    // locals that pointers point to, word 0, and the debug log):
    // the one of the compiled run when the method is its first
    // (word 1, its caller's frame record, is null), else one of its
    // own, known by the method's frame record (word 2); word 3 the
    // method's count word and arguments.
    if (inCall.fWords != nullptr && inCall.fWords[1] != 0 && inCall.fWords[2] != 0 && inCall.fProcess != nullptr)
        inCall.fProcess->OpenFrame(true, inCall.fWords[2], inCall.fWords[0] != 0, inCall.fWords[3]);
}

void rts_CloseLocals(const rtr_Special& inCall)
{
    // The method's way out: the frame it opened closed.
    if (inCall.fWords != nullptr && inCall.fWords[2] != 0 && inCall.fProcess != nullptr)
        inCall.fProcess->OpenFrame(false, inCall.fWords[2], inCall.fWords[0] != 0);
}

void rts_MakeFieldPointer(const rtr_Special& inCall)
{
    // A pointer to the field (or table) of the token of word 1 (the
    // table of the block the code runs in for none), made as the
    // interpreter makes one, into the result cell (word 0).
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[1] == 0)
        return;
    Cell* result = rtr_PointerResult(inCall);
    const auto* token = reinterpret_cast<const uint8_t*>(inCall.fWords[1]);
    int16_t field = 0, table = 0;
    std::memcpy(&field, token + 2, 2);
    std::memcpy(&table, token + 4, 2);
    VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
    const calcblock* block = context != nullptr ? context->GetExecutingBlock() : nullptr;
    if (table == 0 && block != nullptr)
        table = block->fTable;
    pointeurrec record{};
    record.fIsVariable = 0;
    std::memcpy(record.fName, &field, 2);
    std::memcpy(record.fName + 2, &table, 2);
    V8ZPointer* pointer = V8ZPointer::CreateFromLegacy(record);
    if (pointer == nullptr)
        return;   // a pointer to no table is the nil pointer
    result->fKind = CV_Pointer;
    cv_Set(*result, kCVOffPayload, pointer);   // the cell owns the count
}

void rts_ReadVariable(const rtr_Special& inCall)
{
    // A variable of the process's interpreted code read into the
    // result cell (word 0, the kind read in its second byte): word
    // 1 its length-prefixed name, word 2 its scope (low byte) and
    // what is read (next byte), word 3 the cell of an element's
    // index.
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[1] == 0)
        return;
    auto* result = reinterpret_cast<Cell*>(inCall.fWords[0]);
    const uint8_t expected = result->fSpare;
    if (rtr_ReadNumberElement(inCall.fProcess, inCall.fSite, rtr_Interpreted(inCall.fProcess), inCall.fWords, *result))
        return;
    DisposeCV(result);
    Cell read;
    rtr_ClearCell(read);
    VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
    int32_t err = 0;
    if (context != nullptr) {
        int32_t index = 0;
        if (inCall.fWords[3] != 0 &&
            !CVToLong(*reinterpret_cast<const Cell*>(inCall.fWords[3]), &index, false, nullptr))
            index = 0;
        err = rtr_ReadVariable(*context, uint8_t(inCall.fWords[2]),
                               reinterpret_cast<const unsigned char*>(inCall.fWords[1]), uint8_t(inCall.fWords[2] >> 8),
                               index, read, 0, rtr_SecondIndex(inCall.fWords[2]));
        if (err != 0)
            rtr_Fault(inCall.fRt, inCall.fPg, err);
    }
    rtr_TakeRead(inCall.fRt, inCall.fPg, read, result, expected, context == nullptr, err != 0 ? 1 : 0);
}

void rts_AssignElementCharacter(const rtr_Special& inCall)
{
    // The character at the position of the longint cell inSixth of
    // the element of the variable's array (named as for 2068, the
    // index in the cell of word 0) replaced by the first character
    // of word 3's text, as the interpreter assigns v{i}[[j]]:=value.
    VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[1] == 0 || inCall.fWords[3] == 0 ||
        inCall.fSixth == 0 || context == nullptr) {
        inCall.fPg->fAbort = 1;
        return;
    }
    V8ZVariables::Entry* entry = context->FindVariable(uint8_t(inCall.fWords[2]),
                                                       reinterpret_cast<const unsigned char*>(inCall.fWords[1]), true);
    if (entry == nullptr) {
        rtr_Fault(inCall.fRt, inCall.fPg, ovak::kLangErr_NotAnArray);
        return;
    }
    int32_t index = 0, position = 0;
    if (!CVToLong(*reinterpret_cast<const Cell*>(inCall.fWords[0]), &index, false, nullptr))
        index = 0;
    if (!CVToLong(*reinterpret_cast<const Cell*>(inCall.fSixth), &position, false, nullptr))
        position = 0;
    const int err = AssignElementCharacter(&entry->fValue, index, rtr_SecondIndex(inCall.fWords[2]), position,
                                           *reinterpret_cast<const Cell*>(inCall.fWords[3]));
    if (err != 0)
        rtr_Fault(inCall.fRt, inCall.fPg, err);
    else
        ++entry->fStamp;
}

void rts_ForStart(const rtr_Special& inCall)
{
    // A For's start (the number cell of word 3) into the counter of
    // any kind of word 0, as the interpreter assigns it: a counter
    // that holds a value of another kind takes the start converted
    // to that kind, or the start itself when it does not convert.
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[3] == 0) {
        inCall.fPg->fAbort = 1;
        return;
    }
    auto* counter = reinterpret_cast<Cell*>(inCall.fWords[0]);
    auto* start = reinterpret_cast<Cell*>(inCall.fWords[3]);
    const uint8_t spare = counter->fSpare;
    int err = kCV_OK;
    if (counter->fKind != CV_Undefined && counter->fKind != start->fKind && !IsArrayKind(counter->fKind)) {
        err = DataSourceSetValue(counter, start, true, kCVSetConvert);
    } else {
        Cell copy;
        rtr_ClearCell(copy);
        if (copycv(start, &copy)) {
            DisposeCV(counter);
            std::memcpy(counter, &copy, sizeof copy);
        } else {
            err = kCV_NoMemory;
        }
    }
    counter->fSpare = spare;
    if (err != kCV_OK)
        rtr_Fault(inCall.fRt, inCall.fPg, err == kCV_NoMemory ? -108 : 54);
}

void rts_ForStep(const rtr_Special& inCall)
{
    // A For's counter of any kind (word 0) at the loop's end: the
    // step (the real at word 2) added as its kind adds it when word
    // 1 says so, and its value as a real into the cell of word 3,
    // as the interpreter steps and compares it.
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[2] == 0 || inCall.fWords[3] == 0) {
        inCall.fPg->fAbort = 1;
        return;
    }
    auto* counter = reinterpret_cast<Cell*>(inCall.fWords[0]);
    double step = 0;
    std::memcpy(&step, reinterpret_cast<const void*>(inCall.fWords[2]), sizeof step);
    double value = 0;
    if (counter->fKind == CV_Real) {
        value = cv_Get<double>(*counter, kCVOffPayload);
        if (inCall.fWords[1] != 0) {
            value += step;
            cv_Set(*counter, kCVOffPayload, value);
        }
    } else {
        value = StepForCounter(*counter, step, inCall.fWords[1] != 0);
    }
    auto* out = reinterpret_cast<Cell*>(inCall.fWords[3]);
    out->fKind = CV_Real;
    cv_Set(*out, kCVOffPayload, value);
}

void rts_AssignCellCharacter(const rtr_Special& inCall)
{
    // The character of the value cell of word 1 (a parameter's)
    // at the position in the longint cell of word 2 replaced by the
    // first character of word 3's value, as the interpreter assigns
    // v[[i]]:=value: a cell that holds no text is its error 8.
    if (inCall.fWords == nullptr || inCall.fWords[1] == 0 || inCall.fWords[2] == 0 || inCall.fWords[3] == 0) {
        inCall.fPg->fAbort = 1;
        return;
    }
    int32_t position = 0;
    if (!CVToLong(*reinterpret_cast<const Cell*>(inCall.fWords[2]), &position, false, nullptr))
        position = 0;
    const int err = ReplaceTextCharacter(reinterpret_cast<Cell*>(inCall.fWords[1]), position,
                                         *reinterpret_cast<const Cell*>(inCall.fWords[3]));
    if (err != 0)
        rtr_Fault(inCall.fRt, inCall.fPg, err);
}

// The code reads and changes variables' entries where they lie.
static_assert(offsetof(VVariableEntry, fValue) == 0);
static_assert(offsetof(VVariableEntry, fStamp) == z8c_block::kVariableEntryStampAt);
static_assert(CV_LongArray == 16 && CV_RealArray == 14, "the kinds the code's element reads and appends test");

void rts_BindVariable(const rtr_Special& inCall)
{
    if (inCall.fWords == nullptr || inCall.fWords[0] == 0 || inCall.fWords[1] == 0)
        return;
    auto* site = reinterpret_cast<uint8_t*>(inCall.fWords[0]);
    std::memset(site, 0, z8c_block::kVariableSiteSize);
    VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
    const auto scope = uint8_t(inCall.fWords[2]);
    V8ZVariables* table = context != nullptr && (scope == 1 || scope == 2) ? context->GetVariables(scope) : nullptr;
    if (table == nullptr)
        return;
    V8ZVariables::Entry* entry = table->Find(reinterpret_cast<const unsigned char*>(inCall.fWords[1]));
    if (entry == nullptr)
        return;
    const uint32_t* removals = table->RemovalCount();
    const uint32_t seen = *removals, key = uint32_t(inCall.fWords[3]);
    std::memcpy(site + z8c_block::kVariableSiteEntry, &entry, 8);
    std::memcpy(site + z8c_block::kVariableSiteRemovals, &removals, 8);
    std::memcpy(site + z8c_block::kVariableSiteSeen, &seen, 4);
    std::memcpy(site + z8c_block::kVariableSiteKey, &key, 4);
}

void rts_ArrayCommand(const rtr_Special& inCall)
{
    // An array command (the low half of inSixth its number, the
    // high half its parameter count) on the cells at inOperands,
    // laid out as a command's: run on the array where it lies, or
    // else as the interpreter's command, which raises its errors.
    const auto command = int32_t(uint32_t(inCall.fSixth));
    const auto count = int32_t(inCall.fSixth >> 32);
    auto* const* cells = reinterpret_cast<Cell* const*>(inCall.fOperands);
    if (cells == nullptr || inCall.fProcess == nullptr) {
        inCall.fPg->fAbort = 1;
        return;
    }
    if (command != kAppendToArrayCommand && command != kInsertInArrayCommand && command != kDeleteFromArrayCommand) {
        inCall.fPg->fAbort = 1;
        return;
    }
    if (rtr_ArrayCommandInPlace(inCall.fProcess, inCall.fSite, command, count, cells))
        return;
    if (!inCall.fProcess->RunCommand(command, count, reinterpret_cast<void* const*>(inCall.fOperands)))
        inCall.fPg->fAbort = 1;
}

void rts_AssignVariable(const rtr_Special& inCall)
{
    // Word 3's value assigned to the variable named by word 1 of
    // scope word 2, as the interpreter assigns one (a declared kind
    // kept, an array given a number selecting that element); when
    // the next byte of word 2 says an element, to the element of
    // its array whose index is in the cell of word 0.
    VDBLanguageContext_interpreted* context = rtr_Interpreted(inCall.fProcess);
    if (inCall.fWords == nullptr || inCall.fWords[1] == 0 || inCall.fWords[3] == 0 || context == nullptr) {
        inCall.fPg->fAbort = 1;
        return;
    }
    V8ZVariables::Entry* entry = context->FindVariable(uint8_t(inCall.fWords[2]),
                                                       reinterpret_cast<const unsigned char*>(inCall.fWords[1]), true);
    if (entry != nullptr && uint8_t(inCall.fWords[2] >> 8) == kReadElement && rtr_SecondIndex(inCall.fWords[2]) == -1 &&
        inCall.fWords[0] != 0 &&
        rtr_WriteNumberElement(*entry, *reinterpret_cast<const Cell*>(inCall.fWords[0]),
                               *reinterpret_cast<const Cell*>(inCall.fWords[3])))
        return;
    const bool element = uint8_t(inCall.fWords[2] >> 8) == kReadElement;
    int32_t index = 0;
    if (element && inCall.fWords[0] != 0 &&
        !CVToLong(*reinterpret_cast<const Cell*>(inCall.fWords[0]), &index, false, nullptr))
        index = 0;
    rtr_AssignWord3(inCall, entry, element, index, rtr_SecondIndex(inCall.fWords[2]));
}

}   // namespace

extern "C" {

// Runs a language command: the absolute value of inCommand is its number,
// inValues the addresses of the result cell and of the inCount parameters.
// A positive number lets the process do its pending work after the
// command. A count of -1 runs nothing. Gives the abort flag.
int64_t rt_CallRuntime8Z2(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inCommand, tProcessGlobals*,
                          uint64_t inCount, uint64_t inValues)
{
    const auto count = int32_t(inCount);
    if (count == -1)
        return inPg->fAbort;
    const auto command = int32_t(inCommand);
    VCompiledProcess* process = rtr_Process(inRt, inPg);
    if (process == nullptr || count < 0 || inValues == 0 ||
        !process->RunCommand(command < 0 ? -command : command, count, reinterpret_cast<void* const*>(inValues)))
        inPg->fAbort = 1;
    return inPg->fAbort;
}

// Special operations, of the selectors of z8c_block::ESpecialSelector:
// inOperands holds the result address (word 0), the operands (words 1 and
// 2) and a third word; inSixth a further operand some of them read (the
// longint cell of a character's position for kSpecial_AssignElementCharacter,
// the second index of an element of two dimensions after a pointer for
// kSpecial_ReadThrough and kSpecial_AssignThrough, 0 for none). Any other
// selector does nothing. Gives the abort flag.
int64_t rt_CallRuntime8ZSpec2(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inSelector, tProcessGlobals*,
                              uint64_t inOperands, uint64_t inSixth)
{
    // The place in the code that calls: where its variables are kept found.
    const rtr_Special call{inRt,
                           inPg,
                           reinterpret_cast<const uint64_t*>(inOperands),
                           inOperands,
                           inSixth,
                           rtr_Process(inRt, inPg),
                           __builtin_return_address(0)};
    switch (uint32_t(inSelector)) {
        case z8c_block::kSpecial_AnyOperator:
            rts_AnyOperator(call);
            break;
        case z8c_block::kSpecial_RaiseError:
            rts_RaiseError(call);
            break;
        case z8c_block::kSpecial_InterpretLine:
            rts_InterpretLine(call);
            break;
        case z8c_block::kSpecial_Redefine:
            rts_Redefine(call);
            break;
        case z8c_block::kSpecial_ReadField:
            rts_ReadField(call);
            break;
        case z8c_block::kSpecial_StoreField:
            rts_StoreField(call);
            break;
        case z8c_block::kSpecial_ReadThrough:
            rts_ReadThrough(call);
            break;
        case z8c_block::kSpecial_AssignThrough:
            rts_AssignThrough(call);
            break;
        case z8c_block::kSpecial_PointerReference:
            rts_PointerReference(call);
            break;
        case z8c_block::kSpecial_TakeValue:
            rts_TakeValue(call);
            break;
        case z8c_block::kSpecial_MakePointer:
            rts_MakePointer(call);
            break;
        case z8c_block::kSpecial_MakeIterator:
            rts_MakeIterator(call);
            break;
        case z8c_block::kSpecial_NextItem:
            rts_NextItem(call);
            break;
        case z8c_block::kSpecial_OpenLocals:
            rts_OpenLocals(call);
            break;
        case z8c_block::kSpecial_CloseLocals:
            rts_CloseLocals(call);
            break;
        case z8c_block::kSpecial_MakeFieldPointer:
            rts_MakeFieldPointer(call);
            break;
        case z8c_block::kSpecial_ReadVariable:
            rts_ReadVariable(call);
            break;
        case z8c_block::kSpecial_AssignElementCharacter:
            rts_AssignElementCharacter(call);
            break;
        case z8c_block::kSpecial_ForStart:
            rts_ForStart(call);
            break;
        case z8c_block::kSpecial_ForStep:
            rts_ForStep(call);
            break;
        case z8c_block::kSpecial_AssignCellCharacter:
            rts_AssignCellCharacter(call);
            break;
        case z8c_block::kSpecial_BindVariable:
            rts_BindVariable(call);
            break;
        case z8c_block::kSpecial_ArrayCommand:
            rts_ArrayCommand(call);
            break;
        case z8c_block::kSpecial_AssignVariable:
            rts_AssignVariable(call);
            break;
        default:
            break;
    }
    return inPg->fAbort;
}

// The method's exit: inList holds a 16-bit count and that many 32-bit
// offsets from inFrame of memory handles, each disposed when not null, then
// a 16-bit count and the offsets of value cells, each disposed. Nothing is
// done after a stack overflow of code without a call chain (its frame was
// never set up).
int64_t rt_DISPHDL(tRtGlobals*, tProcessGlobals* inPg, uint64_t inFrame, tProcessGlobals*, uint64_t inList, uint64_t)
{
    if (inList == 0 || inFrame == 0 || (inPg->fCurrentLine < 0 && inPg->fCallChain == 0))
        return 0;
    const auto* list = reinterpret_cast<const uint8_t*>(inList);
    auto* frame = reinterpret_cast<uint8_t*>(inFrame);
    int16_t handles = 0;
    std::memcpy(&handles, list, 2);
    const uint8_t* at = list + 2;
    for (int16_t h = 0; h < handles; ++h, at += 4) {
        int32_t offset = 0;
        std::memcpy(&offset, at, 4);
        char** handle = nullptr;
        std::memcpy(&handle, frame + offset, sizeof handle);
        if (handle != nullptr)
            effhandle(handle);
        std::memset(frame + offset, 0, sizeof handle);
    }
    int16_t cells = 0;
    std::memcpy(&cells, at, 2);
    at += 2;
    for (int16_t c = 0; c < cells; ++c, at += 4) {
        int32_t offset = 0;
        std::memcpy(&offset, at, 4);
        DisposeCV(reinterpret_cast<champvar_template<256>*>(frame + offset));
    }
    return 0;
}

// Clears the value cell at inCell when its kind owns memory (texts,
// pictures, pointers, BLOBs, objects, collections; a legacy text unless
// its second byte marks a reference): the value released, the kind kept.
int64_t rt_DispAnyT(tRtGlobals*, tProcessGlobals*, uint64_t, tProcessGlobals*, uint64_t inCell, uint64_t)
{
    auto* cell = reinterpret_cast<champvar_template<256>*>(inCell);
    if (cell == nullptr)
        return 0;
    switch (cell->fKind) {
        case 2:
        case 10:
        case 23:
        case 30:
        case 33:
        case 38:
        case 40:
        case 42:
            ClearCV(cell);
            break;
        case 3:
            if (cell->fSpare != 1)
                ClearCV(cell);
            break;
        default:
            break;
    }
    return 0;
}

// Objects. The code hands value cells: a reference is copied into the
// target cell (its previous value released); a member is read into the
// result cell, whose kind before the call is the kind the code reads
// (a number read as a real), or set from the value cell, as the language
// reads and sets members. A member of another kind is runtime error 8 and
// leaves the empty value of the kind read. Gives the abort flag.
// (The kind read is the result cell's second byte.)
int64_t rt_CopyObject(tRtGlobals*, tProcessGlobals* inPg, uint64_t inSource, tProcessGlobals*, uint64_t inTarget,
                      uint64_t)
{
    using Cell = champvar_template<256>;
    if (inSource != 0 && inTarget != 0 &&
        !copycv(reinterpret_cast<const Cell*>(inSource), reinterpret_cast<Cell*>(inTarget)))
        inPg->fAbort = 1;   // no memory for the copy
    return inPg->fAbort;
}

int64_t rt_DoIGetMember(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inTarget, tProcessGlobals*, uint64_t inKey,
                        uint64_t inResult)
{
    using Cell = champvar_template<256>;
    VCompiledProcess* process = rtr_Process(inRt, inPg);
    VDBLanguageContext* context = process != nullptr ? process->GetLanguageContext() : nullptr;
    auto* result = reinterpret_cast<Cell*>(inResult);
    // The kind read is in the cell's second byte; the cell holds the value
    // of the last read.
    const uint8_t expected = result->fSpare;
    DisposeCV(result);
    Cell read;
    rtr_ClearCell(read);
    const bool stop = context == nullptr || ovak::do_ObGet(context, *reinterpret_cast<const Cell*>(inTarget),
                                                           *reinterpret_cast<const Cell*>(inKey), read);
    // An error the read raised is the code's, at its line; it is not
    // runtime error 8 as well.
    const int raised = context != nullptr ? process->CheckRaisedError() : 0;
    rtr_TakeRead(inRt, inPg, read, result, expected, stop, raised);
    return inPg->fAbort;
}

int64_t rt_DoISetMember(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inTarget, tProcessGlobals*, uint64_t inKey,
                        uint64_t inValue)
{
    using Cell = champvar_template<256>;
    VCompiledProcess* process = rtr_Process(inRt, inPg);
    VDBLanguageContext* context = process != nullptr ? process->GetLanguageContext() : nullptr;
    if (context == nullptr ||
        ovak::do_ObSet(context, *reinterpret_cast<const Cell*>(inTarget), *reinterpret_cast<const Cell*>(inKey),
                       *reinterpret_cast<const Cell*>(inValue)) ||
        process->CheckRaisedError() == 2)
        inPg->fAbort = 1;
    return inPg->fAbort;
}

int64_t rt_Compar2X(tRtGlobals* inRt, tProcessGlobals*, uint64_t inA, tProcessGlobals*, uint64_t inB, uint64_t)
{
    const double a = rtr_Real(inA), b = rtr_Real(inB);
    if (std::fabs(a - b) <= rtr_Epsilon(inRt))
        return 0;
    return a > b ? 1 : -1;
}

int64_t rt_Compar2Xstrict(tRtGlobals* inRt, tProcessGlobals*, uint64_t inA, tProcessGlobals*, uint64_t inB, uint64_t)
{
    const double a = rtr_Real(inA), b = rtr_Real(inB);
    if (std::fabs(a - b) <= rtr_Epsilon(inRt))
        return 0;
    return a > b ? 1 : a < b ? -1 : 0;   // unordered counts as equal
}

int64_t rt_LIDiv(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t, tProcessGlobals*, uint64_t, uint64_t)
{
    rtr_RuntimeError(inRt, inPg, 11);
    return 0;
}

int64_t rt_DoCheckTab(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inIndex, tProcessGlobals*, uint64_t inSize,
                      uint64_t inKind)
{
    const int32_t index = int32_t(inIndex), size = int32_t(inSize);
    if (uint8_t(inKind) == 5 || index < 0 || index > size) {
        rtr_RuntimeError(inRt, inPg, 1);
        return 1;
    }
    return 0;
}

int64_t rt_DoCheckParam(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inNumber, tProcessGlobals*, uint64_t inCount,
                        uint64_t)
{
    const uint32_t number = uint32_t(inNumber), count = uint32_t(inCount);
    if ((number == 0 && count == 0) || count < number) {
        rtr_RuntimeError(inRt, inPg, 2);
        return 1;
    }
    return 0;
}

int64_t rt_DoCheckStack(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inFrameSize, tProcessGlobals*, uint64_t,
                        uint64_t)
{
    const auto here = reinterpret_cast<uint64_t>(__builtin_frame_address(0));
    const uint64_t used = inFrameSize + (inPg->fStackStart > here ? inPg->fStackStart - here : 0);
    // While the process writes the debug log the code's limit is 1: the
    // process's own one is checked, and a method that fits opens its frame
    // for the log (2).
    const VCompiledProcess* process = inPg->fDebugLog != 0 ? rtr_Process(inRt, inPg) : nullptr;
    const uint64_t limit = process != nullptr ? process->GetStackLimit() : inPg->fStackLimit;
    if (limit != 0 && used > limit) {
        rtr_Fault(inRt, inPg, -9996);
        // Code without a call chain marks the overflow in its line.
        if (z8c_block::HeaderVersion(inRt->fHeader.fVersion) <= 40)
            inPg->fCurrentLine = -1;
        return 1;
    }
    return process != nullptr ? 2 : 0;
}

int64_t rt_DoFPPOW(tRtGlobals*, tProcessGlobals*, uint64_t inExponent, tProcessGlobals*, uint64_t inBase,
                   uint64_t inResult)
{
    rtr_SetReal(inResult, std::pow(rtr_Real(inBase), rtr_Real(inExponent)));
    return 0;
}

int64_t rt_DoSaneTrap(tRtGlobals*, tProcessGlobals*, uint64_t inSelector, tProcessGlobals*, uint64_t inSource,
                      uint64_t inDestination)
{
    auto* source = reinterpret_cast<const void*>(inSource);
    auto* destination = reinterpret_cast<void*>(inDestination);
    switch (inSelector) {
        case z8c_block::kConversion_LongintToReal: {
            int32_t value = 0;
            std::memcpy(&value, source, sizeof value);
            rtr_SetReal(inDestination, double(value));
            break;
        }
        case z8c_block::kConversion_RealToLongint: {
            const int32_t value = Num2Longint(rtr_Real(inSource));
            std::memcpy(destination, &value, sizeof value);
            break;
        }
        case z8c_block::kConversion_IntegerToReal: {
            int16_t value = 0;
            std::memcpy(&value, source, sizeof value);
            rtr_SetReal(inDestination, double(value));
            break;
        }
        case z8c_block::kConversion_RealToInteger: {
            const auto value = int16_t(Num2Longint(rtr_Real(inSource)));
            std::memcpy(destination, &value, sizeof value);
            break;
        }
        case z8c_block::kConversion_Negate:
            rtr_SetReal(inDestination, -rtr_Real(inSource));
            break;
        default:
            break;
    }
    return 0;
}

int64_t rt_DoAbort(tRtGlobals*, tProcessGlobals* inPg, uint64_t, tProcessGlobals*, uint64_t, uint64_t)
{
    inPg->fAbort = 1;
    return 1;
}

int64_t rt_DoCallDebug(tRtGlobals*, tProcessGlobals*, uint64_t inMessage, tProcessGlobals*, uint64_t, uint64_t)
{
    const auto* message = reinterpret_cast<const unsigned char*>(inMessage);
    if (message != nullptr)
        std::fprintf(stderr, "%.*s\n", int(message[0]), reinterpret_cast<const char*>(message + 1));
    else
        std::fputs("8Z debugger called!\n", stderr);
    return 0;
}

// The target shares the source's buffer.
int64_t rt_Ass2Text_unicode(tRtGlobals*, tProcessGlobals*, uint64_t inSource, tProcessGlobals*, uint64_t inTarget,
                            uint64_t)
{
    VInlineString* target = rtr_Text(inTarget);
    target->FromString(*rtr_Text(inSource));
    target->fTag = VInlineString::NextTag();
    return 0;
}

// left + right into result; any of the three may be the same text. The
// result's own buffer is reused when nobody shares it and it is not
// wastefully large, so that appending to one variable again and again
// does not allocate each time.
int64_t rt_AddTTT_unicode(tRtGlobals*, tProcessGlobals*, uint64_t inRight, tProcessGlobals*, uint64_t inLeft,
                          uint64_t inResult)
{
    VInlineString* result = rtr_Text(inResult);
    const VInlineString left = *rtr_Text(inLeft), right = *rtr_Text(inRight);
    if (right.fLength <= 0 || right.fString == nullptr) {
        if (result != rtr_Text(inLeft))
            result->FromString(left);
        result->fTag = VInlineString::NextTag();
        return 0;
    }
    if (left.fLength <= 0 || left.fString == nullptr) {
        if (result != rtr_Text(inRight))
            result->FromString(right);
        result->fTag = VInlineString::NextTag();
        return 0;
    }
    const int64_t total = int64_t(left.fLength) + right.fLength;
    if (total > int64_t(0x3FFFFFFF)) {
        // More than a text can hold: empty, as when the memory runs out.
        rtr_ClearText(*result);
        return 0;
    }
    const auto n = VIndex(total);
    UniChar* own = result->fString;
    const VIndex capacity = result->fMaxLength;
    const bool reuse = own != nullptr && ovak::VStringBuffer::GetCount(own, capacity) == 1 && capacity >= n &&
                       (capacity < 33 || (capacity - n <= n / 2 && capacity - n <= 1048576));
    if (reuse) {
        // The right side first: it may lie at the start of this buffer,
        // where the left side goes.
        std::memmove(own + left.fLength, right.fString, size_t(right.fLength) * sizeof(UniChar));
        if (left.fString != own)
            std::memmove(own, left.fString, size_t(left.fLength) * sizeof(UniChar));
        own[n] = 0;
        result->fLength = n;
        result->fTag = VInlineString::NextTag();
        return 0;
    }
    // Appending to the result itself gets spare room (as much as half the
    // length, at most 1048576 units: what the reuse above accepts), so that
    // a loop appending to one text does not copy it on each pass.
    const bool appending = result == rtr_Text(inLeft);
    const VIndex spare = appending ? std::min<VIndex>(n / 2, 1048576) : 0;
    const VIndex room = n <= 0x3FFFFFFF - spare ? n + spare : n;
    UniChar* buffer = ovak::VStringBuffer::Allocate(room);
    if (buffer == nullptr) {
        rtr_ClearText(*result);
        return 0;
    }
    std::memcpy(buffer, left.fString, size_t(left.fLength) * sizeof(UniChar));
    std::memcpy(buffer + left.fLength, right.fString, size_t(right.fLength) * sizeof(UniChar));
    buffer[n] = 0;
    // Released after the copy: the old buffer may hold one of the sides.
    result->ReleaseBuffer();
    result->fString = buffer;
    result->fLength = n;
    result->fMaxLength = room;
    result->fTag = VInlineString::NextTag();
    return 0;
}

// A new one-unit text of the unit at position (1-based), or error 5 and
// an empty text.
int64_t rt_GetCharT_unicode(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inPosition, tProcessGlobals*,
                            uint64_t inText, uint64_t inResult)
{
    const VInlineString* text = rtr_Text(inText);
    VInlineString* result = rtr_Text(inResult);
    const auto position = int32_t(inPosition);
    if (position < 1 || position > text->fLength || text->fString == nullptr) {
        rtr_ClearText(*result);
        rtr_RangeError(inRt, inPg, 5);
        return 0;
    }
    const UniChar unit = text->fString[position - 1];
    result->FromUniChar(unit);
    result->fTag = VInlineString::NextTag();
    return 0;
}

// The unit at position (1-based) of the target becomes the first unit of
// the source: in the target's own buffer when nobody shares it, otherwise
// in a private copy of it. An empty source is error 6, a position outside
// the target error 5; the target is then unchanged.
int64_t rt_SetChar_unicode(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inPosition, tProcessGlobals*,
                           uint64_t inSource, uint64_t inTarget)
{
    const VInlineString* source = rtr_Text(inSource);
    VInlineString* target = rtr_Text(inTarget);
    if (source->fLength < 1 || source->fString == nullptr) {
        rtr_RangeError(inRt, inPg, 6);
        return 0;
    }
    const auto position = int32_t(inPosition);
    if (position < 1 || position > target->fLength || target->fString == nullptr) {
        rtr_RangeError(inRt, inPg, 5);
        return 0;
    }
    // Read before the copy: the source may share the target's buffer.
    const UniChar unit = source->fString[0];
    if (ovak::VStringBuffer::GetCount(target->fString, target->fMaxLength) > 1 && !target->_Copy())
        return 0;
    target->fString[position - 1] = unit;
    target->fTag = VInlineString::NextTag();
    return 0;
}

// The first unit of a text, 0 for an empty one.
int64_t rt_DoAsciiText_unicode(tRtGlobals*, tProcessGlobals*, uint64_t, tProcessGlobals*, uint64_t inText, uint64_t)
{
    const VInlineString* text = rtr_Text(inText);
    return text->fLength > 0 && text->fString != nullptr ? int64_t(text->fString[0]) : 0;
}

int64_t rt_DoGetTextLength_unicode(tRtGlobals*, tProcessGlobals*, uint64_t, tProcessGlobals*, uint64_t inText, uint64_t)
{
    const VInlineString* text = rtr_Text(inText);
    return text->fString != nullptr && text->fLength > 0 ? int64_t(text->fLength) : 0;
}

// Drops the text's share of its buffer (the cell is not used again).
int64_t rt_DoDisposeText_unicode(tRtGlobals*, tProcessGlobals*, uint64_t, tProcessGlobals*, uint64_t inText, uint64_t)
{
    VInlineString* text = rtr_Text(inText);
    text->ReleaseBuffer();
    text->fString = nullptr;
    text->fLength = 0;
    text->fMaxLength = 0;
    return 0;
}

int64_t rt_DoClearText_unicode(tRtGlobals*, tProcessGlobals*, uint64_t, tProcessGlobals*, uint64_t inText, uint64_t)
{
    rtr_ClearText(*rtr_Text(inText));
    return 0;
}

// A slot whose routine this runtime does not carry: the process stops.
int64_t rt_NotAvailable(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t, tProcessGlobals*, uint64_t, uint64_t)
{
    rtr_RuntimeError(inRt, inPg, 0);
    inPg->fAbort = 1;
    return 1;
}

int64_t DoCallRemoteStub(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t, uint64_t)
{
    // Remote methods are sent to the server before they reach compiled
    // code; code calling one directly stops its process.
    return rt_NotAvailable(inRt, inPg, 0, inPg, 0, 0);
}

int64_t DoCallUnloadedSegmentStub(tRtGlobals*, tProcessGlobals* inPg, uint64_t, uint64_t)
{
    inPg->fAbort = 1;
    return 0;
}

}   // extern "C"

namespace ovak {

namespace {

struct SlotRoutine {
    const char* fName;
    Routine fPlain;
    Routine fUnicode;                     // the same as plain unless the Unicode code has its own
    uint32_t fFromCount;                  // filled when the routine slot count reaches this
    const char* fUnicodeName = nullptr;   // when the Unicode routine has a name of its own
};

constexpr Routine kNone = nullptr;
constexpr Routine kLater = &rt_NotAvailable;

// Slot by slot; "kLater" marks a routine this runtime does not carry yet.
constexpr SlotRoutine kSlots[] = {
    {"rt_CallRuntime8Z2", &rt_CallRuntime8Z2, &rt_CallRuntime8Z2, 0},
    {"rt_Compar2X", &rt_Compar2X, &rt_Compar2X, 0},
    {"rt_Cmp2Ptr", kLater, kLater, 0},
    {"rt_AssStrText", kLater, kNone, 0},
    {"rt_Ass2Text", kLater, &rt_Ass2Text_unicode, 0, "rt_Ass2Text_unicode"},
    {"rt_Ass2Str", kLater, kNone, 0},
    {"rt_AssTextStr", kLater, kNone, 0},
    {"rt_AddTTT", kLater, &rt_AddTTT_unicode, 0, "rt_AddTTT_unicode"},
    {"rt_AddSTT", kLater, kNone, 0},
    {"rt_AddTST", kLater, kNone, 0},
    {"rt_AddSST", kLater, kNone, 0},
    {"rt_AddTTS", kLater, kNone, 0},
    {"rt_AddSTS", kLater, kNone, 0},
    {"rt_AddTSS", kLater, kNone, 0},
    {"rt_AddSSS", kLater, kNone, 0},
    {"rt_GetCharF", kLater, kNone, 0},
    {"rt_GetCharT", kLater, &rt_GetCharT_unicode, 0, "rt_GetCharT_unicode"},
    {"", kNone, kNone, 0},
    {"rt_LIDiv", &rt_LIDiv, &rt_LIDiv, 0},
    {"", kNone, kNone, 0},
    {"rt_TabToStr", kLater, kNone, 0},
    {"rt_StrToTab", kLater, kNone, 0},
    {"", kNone, kNone, 0},
    {"rt_DISPHDL", &rt_DISPHDL, &rt_DISPHDL, 0},
    {"rt_stToPtr", kLater, kLater, 0},
    {"rt_CopyPtrToVal", kLater, kLater, 0},
    {"rt_CopyPtr", kLater, kLater, 0},
    {"", kNone, kNone, 0},
    {"rt_CopyPtrToRef", kLater, kLater, 0},
    {"rt_CopyBlob", kLater, kLater, 0},
    {"rt_CopyPict", kLater, kLater, 0},
    {"rt_DispAnyT", &rt_DispAnyT, &rt_DispAnyT, 0},
    {"rt_DoAbort", &rt_DoAbort, &rt_DoAbort, 0},
    {"rt_SetChar", kLater, &rt_SetChar_unicode, 0, "rt_SetChar_unicode"},
    {"rt_RTCallExt", kLater, kLater, 0},
    {"rt_CopyTabPict", kLater, kLater, 0},
    {"rt_CopyTPictTab", kLater, kLater, 0},
    {"rt_DoClear", kLater, kLater, 0},
    {"rt_DoCheckTab", &rt_DoCheckTab, &rt_DoCheckTab, 0},
    {"rt_DoCheckParam", &rt_DoCheckParam, &rt_DoCheckParam, 0},
    {"rt_DoCheckStack", &rt_DoCheckStack, &rt_DoCheckStack, 0},
    {"", kNone, kNone, 0},
    {"rt_Compar2Xstrict", &rt_Compar2Xstrict, &rt_Compar2Xstrict, 0},
    {"rt_DoCopyInitVarRef", kLater, kLater, 0},
    {"rt_DoAsciiText", kLater, &rt_DoAsciiText_unicode, 0, "rt_DoAsciiText_unicode"},
    {"rt_DoAsciiPString", kLater, kNone, 0},
    {"rt_DoGetTextLength", kLater, &rt_DoGetTextLength_unicode, 0, "rt_DoGetTextLength_unicode"},
    {"rt_DoClearText", kLater, &rt_DoDisposeText_unicode, 0, "rt_DoDisposeText_unicode"},
    {"rt_DoClearText", kLater, &rt_DoClearText_unicode, 0, "rt_DoClearText_unicode"},
    {"rt_DoCallDebug", &rt_DoCallDebug, &rt_DoCallDebug, 0},
    {"rt_DoTrapDisposeHandle", kLater, kLater, 0},
    {"rt_DoDisposePicture", kLater, kLater, 0},
    {"rt_DoFPPOW", &rt_DoFPPOW, &rt_DoFPPOW, 0},
    {"rt_DoSaneTrap", &rt_DoSaneTrap, &rt_DoSaneTrap, 0},
    {"rt_CallRuntime8ZSpec2", &rt_CallRuntime8ZSpec2, &rt_CallRuntime8ZSpec2, 0},
    {"rt_CopyObject", &rt_CopyObject, &rt_CopyObject, 56},
    {"rt_CopyObjectTab", kLater, kLater, 56},
    {"rt_CopyTabObject", kLater, kLater, 56},
    {"rt_CopyTabBlob", kLater, kLater, 56},
    {"rt_CopyTBlobTab", kLater, kLater, 56},
    {"rt_DoDisposeObject", kLater, kLater, 61},
    {"rt_CastToPtr_field", kLater, kLater, 62},
    {"rt_CastToPtr_varLocal", kLater, kLater, 62},
    {"rt_CastToPtr_varGlobal", kLater, kLater, 62},
    {"rt_CastToPtr_varInterProcess", kLater, kLater, 62},
    {"rt_DoDisposePointer", kLater, kLater, 62},
    {"rt_CopyPointer", kLater, kLater, 62},
    {"rt_DoCopyCollection", kLater, kLater, 68},
    {"rt_DoDisposeCollection", kLater, kLater, 68},
    {"rt_DoIGetMember", &rt_DoIGetMember, &rt_DoIGetMember, 70},
    {"rt_DoISetMember", &rt_DoISetMember, &rt_DoISetMember, 70},
    {"rt_DoCheckPendingErrors", kLater, kLater, 72},
};
constexpr uint32_t kSlotCount = sizeof(kSlots) / sizeof(kSlots[0]);
static_assert(kSlotCount == z8c_block::kRoutineSlotCount, "the routine table names every slot");
// The slots generated code calls hold the routines their names say.
static_assert(kSlots[z8c_block::kSlot_Command].fPlain == &rt_CallRuntime8Z2);
static_assert(kSlots[z8c_block::kSlot_RealCompare].fPlain == &rt_Compar2X);
static_assert(kSlots[z8c_block::kSlot_AssignText].fUnicode == &rt_Ass2Text_unicode);
static_assert(kSlots[z8c_block::kSlot_JoinTexts].fUnicode == &rt_AddTTT_unicode);
static_assert(kSlots[z8c_block::kSlot_CharacterOfText].fUnicode == &rt_GetCharT_unicode);
static_assert(kSlots[z8c_block::kSlot_Disposal].fPlain == &rt_DISPHDL);
static_assert(kSlots[z8c_block::kSlot_DisposeValue].fPlain == &rt_DispAnyT);
static_assert(kSlots[z8c_block::kSlot_SetCharacter].fUnicode == &rt_SetChar_unicode);
static_assert(kSlots[z8c_block::kSlot_StackCheck].fPlain == &rt_DoCheckStack);
static_assert(kSlots[z8c_block::kSlot_FirstCode].fUnicode == &rt_DoAsciiText_unicode);
static_assert(kSlots[z8c_block::kSlot_TextLength].fUnicode == &rt_DoGetTextLength_unicode);
static_assert(kSlots[z8c_block::kSlot_DisposeText].fUnicode == &rt_DoDisposeText_unicode);
static_assert(kSlots[z8c_block::kSlot_ClearText].fUnicode == &rt_DoClearText_unicode);
static_assert(kSlots[z8c_block::kSlot_NumericConversion].fPlain == &rt_DoSaneTrap);
static_assert(kSlots[z8c_block::kSlot_SpecialOperation].fPlain == &rt_CallRuntime8ZSpec2);
static_assert(kSlots[z8c_block::kSlot_CopyObject].fPlain == &rt_CopyObject);
static_assert(kSlots[z8c_block::kSlot_GetMember].fPlain == &rt_DoIGetMember);
static_assert(kSlots[z8c_block::kSlot_SetMember].fPlain == &rt_DoISetMember);

}   // namespace

const void* GetRoutineForSlot(uint32_t inSlot, bool inUnicode, uint32_t inRoutineSlots)
{
    if (inSlot >= kSlotCount || inSlot >= inRoutineSlots || inRoutineSlots < kSlots[inSlot].fFromCount)
        return nullptr;
    const Routine routine = inUnicode ? kSlots[inSlot].fUnicode : kSlots[inSlot].fPlain;
    return reinterpret_cast<const void*>(routine);
}

const char* GetRoutineNameForSlot(uint32_t inSlot, bool inUnicode)
{
    if (inSlot >= kSlotCount)
        return "";
    const SlotRoutine& s = kSlots[inSlot];
    if ((inUnicode ? s.fUnicode : s.fPlain) == nullptr)
        return "";
    return inUnicode && s.fUnicodeName != nullptr ? s.fUnicodeName : s.fName;
}

}   // namespace ovak

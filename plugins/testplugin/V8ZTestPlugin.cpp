// The built-in test plug-in's commands and the helpers through which it
// calls back into the application (each fills an extended parameter block
// and calls entreeexterneex).
#include "plugins/testplugin/detail/V8ZTestPlugin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "toolbox/VInlineString.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/context/V8ZPointer.h"

namespace ovak {

namespace {

using Cell = champvar_template<256>;

constexpr size_t kTestNameUnits = 255;
constexpr int32_t kTestLowercaseCommand = 14;

std::unique_ptr<parmex> NewBlock() { return std::make_unique<parmex>(); }

// The plug-in gives a text of the application back.
void ReleaseText(EightZInlineString& ioText)
{
    VInlineString held;
    std::memcpy(&held, &ioText, sizeof held);
    held.ReleaseBuffer();
    std::memset(&ioText, 0, sizeof ioText);
}

Cell EmptyCell()
{
    Cell cell;
    std::memset(&cell, 0, sizeof cell);
    cell.fKind = CV_Undefined;
    return cell;
}

VString TextOf(const EightZInlineString& inText)
{
    return inText.fString != nullptr && inText.fLength > 0
               ? VString(reinterpret_cast<const UniChar*>(inText.fString), inText.fLength)
               : VString();
}

// At most inMost units of the text, NUL-terminated, into outUnits.
void CopyUnits(const VString& inText, uint16_t* outUnits, size_t inMost)
{
    const size_t count = std::min<size_t>(size_t(inText.GetLength()), inMost);
    std::memcpy(outUnits, inText.GetCPointer(), count * sizeof(uint16_t));
    outUnits[count] = 0;
}

// A text of the application (612) for a result or a value cell.
EightZInlineString NewText(const VString& inText)
{
    std::vector<uint16_t> units(size_t(inText.GetLength()) + 1, 0);
    std::memcpy(units.data(), inText.GetCPointer(), size_t(inText.GetLength()) * sizeof(uint16_t));
    auto block = NewBlock();
    block->shortBlock.handle = units.data();
    entreeexterneex(cbTextFromString, block.get());
    return block->uniText;
}

void SetResultText(int64_t* ioResult, const VString& inText)
{
    auto* result = reinterpret_cast<EightZInlineString*>(intptr_t(*ioResult));
    if (result != nullptr)
        *result = NewText(inText);
}

// A value cell of kind 33 holding the text.
Cell TextCell(const VString& inText)
{
    Cell cell = EmptyCell();
    (void)VStringToCV(inText, &cell);
    return cell;
}

// The handle services (434).
char** HandleCall(int64_t inOperation, char** inHandle, int64_t inSize, int64_t* outValue3 = nullptr)
{
    auto block = NewBlock();
    block->shortBlock.value1 = inOperation;
    block->shortBlock.value2 = inSize;
    block->shortBlock.handle = inHandle;
    entreeexterneex(cbHandles, block.get());
    if (outValue3 != nullptr)
        *outValue3 = block->shortBlock.value3;
    return static_cast<char**>(block->shortBlock.handle);
}

// A handle of inCount cell addresses for 636 and 720; null when none.
char** CellsHandle(Cell** inCells, int32_t inCount)
{
    char** handle = HandleCall(1, nullptr, int64_t(inCount) * int64_t(sizeof(Cell*)));
    if (handle == nullptr)
        return nullptr;
    int64_t address = 0;
    (void)HandleCall(5, handle, 0, &address);
    if (address != 0 && inCount > 0)
        std::memcpy(reinterpret_cast<void*>(intptr_t(address)), inCells, size_t(inCount) * sizeof(Cell*));
    return handle;
}

void DisposeCellsHandle(char** inHandle)
{
    (void)HandleCall(6, inHandle, 0);
    (void)HandleCall(2, inHandle, 0);
}

// The object services: 702 reads, 701 writes; kind 38 by property name,
// 42 by element index. The status 701 answers.
int16_t ObjectAccess(int inSelector, void* inTarget, int16_t inKind, const VString& inName, int32_t inIndex,
                     Cell* ioValue)
{
    auto block = NewBlock();
    block->object = inTarget;
    block->object2 = ioValue;
    block->shortBlock.wordValue = inKind;
    block->shortBlock.longValue = inIndex;
    EightZInlineString name = NewText(inName);
    block->uniText = name;
    entreeexterneex(inSelector, block.get());
    ReleaseText(block->uniText);
    return block->shortBlock.error;
}

double RealOf(const Cell& inCell)
{
    double value = 0;
    (void)CVToReal(inCell, &value, true);
    return value;
}

Cell RealCell(double inValue)
{
    Cell cell = EmptyCell();
    cell.fKind = CV_Real;
    cv_Set<double>(cell, kCVOffPayload, inValue);
    return cell;
}

// Reads a property or element, adds 1 to its number and writes it back;
// the status of the write.
int16_t BumpMember(void* inTarget, int16_t inKind, const VString& inName, int32_t inIndex)
{
    Cell value = EmptyCell();
    (void)ObjectAccess(cbObjectGet, inTarget, inKind, inName, inIndex, &value);
    Cell bumped = RealCell(RealOf(value) + 1);
    effcv(&value);
    return ObjectAccess(cbObjectSet, inTarget, inKind, inName, inIndex, &bumped);
}

// The helpers of the test plug-in.
VString PA_LocaliseString(const VString& inText, bool inPlugin)
{
    auto block = NewBlock();
    CopyUnits(inText, block->uniName, kTestNameUnits);
    block->shortBlock.value1 = inPlugin ? 0x504C5547 : 0;   // "PLUG"
    entreeexterneex(cbLocalizeString, block.get());
    const VString text = TextOf(block->uniText);
    ReleaseText(block->uniText);
    return text;
}

int32_t PA_GetCommandID(const VString& inName)
{
    auto block = NewBlock();
    CopyUnits(inName, block->uniName, kTestNameUnits);
    entreeexterneex(cbCommandId, block.get());
    return int32_t(block->shortBlock.value1);
}

void PA_GetCommandName(int32_t inID, uint16_t* outName)
{
    auto block = NewBlock();
    block->shortBlock.wordValue = int16_t(inID);
    entreeexterneex(cbCommandName, block.get());
    if (outName != nullptr) {
        const size_t count = std::min<size_t>(kTestNameUnits, 255);
        size_t n = 0;
        while (n < count && block->uniName2[n] != 0) {
            outName[n] = block->uniName2[n];
            ++n;
        }
        outName[n] = 0;
    }
}

Cell PA_ExecuteCommandByID(int32_t inID, Cell** inValues, int32_t inCount)
{
    Cell result = EmptyCell();
    char** handle = CellsHandle(inValues, inCount);
    if (handle == nullptr)
        return result;
    auto block = NewBlock();
    block->shortBlock.value1 = inID;
    block->shortBlock.value2 = inCount;
    block->object = handle;
    block->object2 = &result;
    entreeexterneex(cbRunCommand, block.get());
    DisposeCellsHandle(handle);
    return result;
}

Cell PA_GetCollectionProperty(VJSONArray* inCollection, int32_t inIndex)
{
    Cell value = EmptyCell();
    (void)ObjectAccess(cbObjectGet, inCollection, 42, VString(), inIndex, &value);
    return value;
}

Cell ExecuteMember(void* inTarget, bool inCollection, const VString& inName, Cell** inValues, int32_t inCount)
{
    Cell result = EmptyCell();
    Cell target = EmptyCell();
    target.fKind = inCollection ? CV_Collection : CV_Object;
    cv_Set<void*>(target, kCVOffPayload, inTarget);
    Cell name = TextCell(inName);
    std::vector<Cell*> cells = {&target, &name};
    for (int32_t i = 0; i < inCount; ++i)
        cells.push_back(inValues[i]);
    char** handle = CellsHandle(cells.data(), int32_t(cells.size()));
    if (handle != nullptr) {
        auto block = NewBlock();
        block->shortBlock.value2 = int64_t(cells.size());
        block->object = handle;
        block->object2 = &result;
        entreeexterneex(cbObjectCall, block.get());
        DisposeCellsHandle(handle);
    }
    effcv(&name);
    return result;
}

Cell PA_ExecuteCollectionMethod(VJSONArray* inCollection, const VString& inName, Cell** inValues, int32_t inCount)
{
    return ExecuteMember(inCollection, true, inName, inValues, inCount);
}

Cell PA_ExecuteObjectMethod(VJSONObject* inObject, const VString& inName, Cell** inValues, int32_t inCount)
{
    return ExecuteMember(inObject, false, inName, inValues, inCount);
}

}   // namespace

void testPluginEntryPoint(int32_t inSelector, void* inParams, void**, int64_t* ioResult)
{
    if (inSelector < 1 || inSelector > 25 || ioResult == nullptr)
        return;
    void** p = static_cast<void**>(inParams);
    const auto param = [&](int inIndex) -> void* { return p != nullptr ? p[inIndex] : nullptr; };
    const auto text = [&](int inIndex) {
        const auto* record = static_cast<const EightZInlineString*>(param(inIndex));
        return record != nullptr ? TextOf(*record) : VString();
    };
    const auto longParam = [&](int inIndex) {
        const auto* value = static_cast<const int32_t*>(param(inIndex));
        return value != nullptr ? *value : 0;
    };
    switch (inSelector) {
        case 2: {
            const auto* b = static_cast<const int16_t*>(param(0));
            const int16_t value = b != nullptr ? *b : 0;
            *ioResult = value == 0 || value == 1 ? 1 - value : 999;
            break;
        }
        case 4: {
            auto* out = reinterpret_cast<datum*>(intptr_t(*ioResult));
            const auto* in = static_cast<const datum*>(param(0));
            if (out != nullptr && in != nullptr)
                *out = {int16_t(in->day + 1), int16_t(in->month + 1), int16_t(in->year + 1)};
            break;
        }
        case 5: {
            auto* out = reinterpret_cast<double*>(intptr_t(*ioResult));
            const auto* in = static_cast<const double*>(param(0));
            if (out != nullptr && in != nullptr)
                *out = *in + 1;
            break;
        }
        case 6: {
            VString prefixed("42");
            prefixed += text(0);
            SetResultText(ioResult, prefixed);
        } break;
        case 7: {
            char** const* given = static_cast<char** const*>(param(0));
            char** source = given != nullptr ? *given : nullptr;
            const int64_t size = source != nullptr ? GetHandleSize(source) : 0;
            char** copy = HandleCall(1, nullptr, size + 1);
            if (copy != nullptr) {
                (*copy)[0] = 42;
                if (size > 0)
                    std::memcpy(*copy + 1, *source, size_t(size));
                *ioResult = int64_t(reinterpret_cast<intptr_t>(copy));
            }
            break;
        }
        case 8: {
            const auto* record = static_cast<const pointeurrec*>(param(0));
            static const pointeurrec kNil = {};
            if (record == nullptr || std::memcmp(record, &kNil, sizeof kNil) == 0) {
                *ioResult = -999;
            } else if (record->fIsVariable == 0) {
                int16_t field = 0, table = 0;
                std::memcpy(&field, reinterpret_cast<const uint8_t*>(record) + 2, 2);
                std::memcpy(&table, reinterpret_cast<const uint8_t*>(record) + 4, 2);
                *ioResult = int64_t(table) * 65536 + field;
            } else {
                *ioResult = record->fIndex;
            }
            break;
        }
        case 9: {
            const auto* array = static_cast<const Cell*>(param(0));
            int count = 0, current = 0;
            *ioResult = array != nullptr && GetArrayInfo(*array, &count, &current) ? count : -1;
            break;
        }
        case 10: {
            auto* array = static_cast<Cell*>(param(0));
            int count = 0, current = 0;
            if (array != nullptr && GetArrayInfo(*array, &count, &current) && count >= 1)
                (void)AddStringToArray(array, text(1));
            break;
        }
        case 11: {
            auto* array = static_cast<Cell*>(param(0));
            const auto* value = static_cast<const Cell*>(param(1));
            int count = 0, current = 0;
            if (array != nullptr && value != nullptr && GetArrayInfo(*array, &count, &current))
                (void)AddCVToArray(array, *value);
            break;
        }
        case 12:
        case 15: {
            auto* const* object = static_cast<VJSONObject* const*>(param(1));
            const int16_t status = object != nullptr && *object != nullptr ? BumpMember(*object, 38, text(0), 0) : -1;
            if (inSelector == 15)
                *ioResult = status;
            break;
        }
        case 13:
        case 16: {
            auto* const* collection = static_cast<VJSONArray* const*>(param(1));
            if (collection != nullptr && *collection != nullptr) {
                Cell value = PA_GetCollectionProperty(*collection, longParam(0));
                Cell bumped = RealCell(RealOf(value) + 1);
                effcv(&value);
                (void)ObjectAccess(cbObjectSet, *collection, 42, VString(), longParam(0), &bumped);
            }
            break;
        }
        case 14:
            *ioResult = int64_t(longParam(0)) + 100;
            break;
        case 17: {
            auto block = NewBlock();
            block->shortBlock.value3 = 0x46415354;   // "FAST"
            entreeexterneex(cbEnvironment, block.get());
            uint16_t answer = 0;
            std::memcpy(&answer, &block->shortBlock.value1, sizeof answer);
            char digits[8];
            std::snprintf(digits, sizeof digits, "%04X", unsigned(answer));
            *ioResult = std::strtol(digits, nullptr, 10);
            break;
        }
        case 18:
            *ioResult = PA_GetCommandID(text(0));
            break;
        case 19: {
            uint16_t name[kTestNameUnits + 1] = {};
            PA_GetCommandName(longParam(0), name);
            VIndex length = 0;
            while (name[length] != 0)
                ++length;
            SetResultText(ioResult, VString(reinterpret_cast<const UniChar*>(name), length));
            break;
        }
        case 20: {
            Cell argument = TextCell(text(0));
            Cell* arguments[] = {&argument};
            Cell result = PA_ExecuteCommandByID(kTestLowercaseCommand, arguments, 1);
            VString lowered;
            (void)CVToString(result, lowered);
            SetResultText(ioResult, lowered);
            effcv(&result);
            effcv(&argument);
            break;
        }
        case 21: {
            char** const* given = static_cast<char** const*>(param(0));
            auto block = NewBlock();
            block->shortBlock.value1 = 4;
            block->shortBlock.handle = given != nullptr ? *given : nullptr;
            std::string bytes(size_t(block->shortBlock.handle != nullptr
                                         ? GetHandleSize(static_cast<char**>(block->shortBlock.handle))
                                         : 0),
                              '\0');
            block->shortBlock.value3 = int64_t(reinterpret_cast<intptr_t>(bytes.data()));
            entreeexterneex(cbConvertText, block.get());
            const int64_t size = block->shortBlock.value4;
            auto second = NewBlock();
            second->shortBlock.value1 = 5;
            second->shortBlock.value3 = int64_t(reinterpret_cast<intptr_t>(bytes.data()));
            second->shortBlock.value4 = std::min<int64_t>(size, int64_t(bytes.size()));
            entreeexterneex(cbConvertText, second.get());
            *ioResult = int64_t(reinterpret_cast<intptr_t>(second->shortBlock.handle));
            break;
        }
        case 22:
            SetResultText(ioResult, PA_LocaliseString(text(0), false));
            break;
        case 23: {
            auto* const* collection = static_cast<VJSONArray* const*>(param(0));
            Cell argument = EmptyCell();
            argument.fKind = CV_Long;
            cv_Set<int32_t>(argument, kCVOffPayload, longParam(2));
            Cell* arguments[] = {&argument};
            Cell result =
                PA_ExecuteCollectionMethod(collection != nullptr ? *collection : nullptr, text(1), arguments, 1);
            effcv(&result);
            break;
        }
        case 24: {
            auto* const* object = static_cast<VJSONObject* const*>(param(0));
            Cell result = PA_ExecuteObjectMethod(object != nullptr ? *object : nullptr, text(1), nullptr, 0);
            effcv(&result);
            break;
        }
        case 25: {
            auto* const* object = static_cast<VJSONObject* const*>(param(0));
            Cell argument = TextCell(text(2));
            Cell* arguments[] = {&argument};
            Cell result = PA_ExecuteObjectMethod(object != nullptr ? *object : nullptr, text(1), arguments, 1);
            VString answer;
            (void)CVToString(result, answer);
            SetResultText(ioResult, answer);
            effcv(&result);
            effcv(&argument);
            break;
        }
        default:   // 1, 3 and the selectors without a row of their own
            *ioResult = int64_t(longParam(0)) + 1;
            break;
    }
}

}   // namespace ovak

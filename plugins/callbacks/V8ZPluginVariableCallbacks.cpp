// The variable, array and pointer services of the callback entries: a
// process or interprocess variable read into the plug-in's value cell (in
// the plug-in's form, the converted payload kept by the value keeper) or
// written from it, a deep copy of a variable, pointers made from fields and
// names, the target of a pointer read and written, and arrays sorted
// together. The form services (redraw, go to area) find no running form
// here and do nothing.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/callbacks/PluginCV_GarbageCollector.h"
#include "plugins/callbacks/detail/DataCallbacks.h"
#include "plugins/callbacks/detail/VariableCallbacks.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/PictureFiles8Z.h"
#include "values/PluginPictures.h"
#include "values/ProcessNumbers8Z.h"
#include "values/ArrayElements.h"
#include "values/ArraySort.h"
#include "values/ChampVar.h"
#include "values/LegacyForms.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSources.h"
#include "values/context/VDBLanguageServices.h"
#include "values/tokens/TokenFormat.h"

namespace ovak::plugins_detail {

namespace {

using Cell = champvar_template<256>;

constexpr int16_t kVarErrBadTable = 4001;
constexpr int16_t kVarErrBadField = 4003;
constexpr int16_t kVarErrNotPossible = -1;
constexpr int16_t kVarErrNoMemory = -108;
constexpr int16_t kVarErrNotAnArray = 52;
constexpr int32_t kPointerRecordSize = 42;
constexpr size_t kSortLineSize = 50;
constexpr int16_t kMostSortLines = 20;
constexpr uint8_t kSortDescending = 5;

VDBLanguageServices* CallerServices()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    return context != nullptr && context->fLanguageContext != nullptr ? context->fLanguageContext->GetServices()
                                                                      : nullptr;
}

// The variable's name as the language looks it up: the short block's
// Pascal name, or the extended block's uniName as a token name.
// An interprocess name may come with its "<>" mark, which the variables
// are not stored under.
void VariableName(const parmex& inBlock, bool inExtended, unsigned char (&outName)[256], int inScope = 1)
{
    outName[0] = 0;
    if (inExtended) {
        // Names of 7-bit characters are their own token form.
        size_t length = 0;
        bool plain = true;
        while (length < 255 && inBlock.uniName[length] != 0) {
            plain = plain && inBlock.uniName[length] < 0x80;
            outName[length + 1] = uint8_t(inBlock.uniName[length]);
            ++length;
        }
        if (plain && (length < 255 || inBlock.uniName[255] == 0))
            outName[0] = uint8_t(length);
        else
            (void)VStringToTokenString(sys_UniField(inBlock.uniName, 256), outName, sizeof outName);
    } else
        std::memcpy(outName, inBlock.shortBlock.name, sizeof outName);
    if (inScope == 2 && outName[0] >= 2 && outName[1] == '<' && outName[2] == '>') {
        std::memmove(outName + 1, outName + 3, size_t(outName[0] - 2));
        outName[0] = uint8_t(outName[0] - 2);
    }
}

bool WantsTenByteReals(const parm& inBlock) { return inBlock.nativeReals == 0; }

// The picture objects of variables read through the extended entry, by
// process and name: the plug-in uses such a picture as the variable's
// own, so each use reads the variable again and takes the pointer only
// while the variable still holds it (a stale pointer is refused, never
// followed).
struct VariablePictures {
    std::mutex fMutex;
    std::map<std::pair<int32_t, std::string>, const void*> fRead;
};
VariablePictures& ReadPictures()
{
    static VariablePictures* sPictures = new VariablePictures;   // outlives the plug-ins' last calls
    return *sPictures;
}
constexpr int32_t kInterprocessOwner = INT32_MIN;
int32_t PictureOwner(int inScope) { return inScope == 2 ? kInterprocessOwner : processid(); }
void NoteVariablePicture(int inScope, const unsigned char (&inName)[256], const Cell& inCell)
{
    std::string name(reinterpret_cast<const char*>(inName + 1), inName[0]);
    const int32_t owner = PictureOwner(inScope);
    const void* picture = inCell.fKind == CV_Picture ? cv_Get<const void*>(inCell, kCVOffPayload) : nullptr;
    VariablePictures& read = ReadPictures();
    std::lock_guard<std::mutex> lock(read.fMutex);
    if (picture != nullptr)
        read.fRead[{owner, std::move(name)}] = picture;
    else
        read.fRead.erase({owner, name});
}

}   // namespace

VPicture* var_FindVariablePicture(const void* inPointer)
{
    VDBLanguageServices* services = CallerServices();
    if (inPointer == nullptr || services == nullptr)
        return nullptr;
    std::vector<std::pair<int32_t, std::string>> names;
    const int32_t process = PictureOwner(1);
    {
        VariablePictures& read = ReadPictures();
        std::lock_guard<std::mutex> lock(read.fMutex);
        for (const auto& [key, picture] : read.fRead)
            if (picture == inPointer && (key.first == kInterprocessOwner || key.first == process))
                names.push_back(key);
    }
    for (const auto& [owner, text] : names) {
        const int scope = owner == kInterprocessOwner ? 2 : 1;
        unsigned char name[256];
        name[0] = uint8_t(text.size());
        std::memcpy(name + 1, text.data(), text.size());
        Cell cell{};
        BuildEmptyCV(CV_Undefined, 0, &cell);
        uint16_t attributes = 0;
        uint32_t stamp = 0;
        // The cell shares the variable's payload: nothing to free.
        if (services->GetVariable(uint8_t(scope), name, 0, &cell, &attributes, &stamp) && cell.fKind == CV_Picture &&
            cv_Get<const void*>(cell, kCVOffPayload) == inPointer)
            return static_cast<VPicture*>(const_cast<void*>(inPointer));
    }
    return nullptr;
}

// The variable's own payload is left alone: a conversion makes a new one.
int var_ConvertForPlugin(Cell& ioCell, bool inExtended, bool inTenByteReals, bool& outConverted)
{
    outConverted = false;
    bool converted = false;
    int error = ConformToUnicodePolicy(inExtended, &ioCell, false, &converted);
    outConverted |= converted;
    if (error == 0 && !inExtended && (ioCell.fKind == CV_Picture || ioCell.fKind == CV_PictArray)) {
        error = ConvertVPictureToPicHandle(&ioCell, false, &converted);
        outConverted |= converted;
    }
    if (error == 0) {
        error = ConvertV8ZPointerToPointeurrec(&ioCell, false, &converted);
        outConverted |= converted;
    }
    if (error == 0 && inTenByteReals && ioCell.fKind == CV_Real) {
        unsigned char extended[10];
        Convert8To10(cv_Bytes(ioCell) + kCVOffPayload, extended);
        std::memcpy(cv_Bytes(ioCell) + kCVOffPayload, extended, sizeof extended);
    }
    return error;
}

int var_ConvertFromPlugin(Cell& ioCell, bool inExtended, bool inTenByteReals, bool inUnicodeDatabase,
                          bool& outConverted, bool inDisposeOriginal)
{
    outConverted = false;
    bool converted = false;
    if (inTenByteReals && ioCell.fKind == CV_Real) {
        double value = 0;
        Convert10To8(cv_Bytes(ioCell) + kCVOffPayload, &value);
        cv_Set(ioCell, kCVOffPayload, value);
    }
    int error = ConformToUnicodePolicy(inUnicodeDatabase, &ioCell, inDisposeOriginal, &converted);
    outConverted |= converted;
    if (error == 0 && !inExtended && ioCell.fKind == CV_Picture) {
        error = ConvertPicHandleToVPicture(&ioCell, 0, inDisposeOriginal, 0, &converted);
        outConverted |= converted;
    }
    if (error == 0) {
        error = ConvertPointeurrecToV8ZPointer(&ioCell, inDisposeOriginal, &converted);
        outConverted |= converted;
    }
    return error;
}

namespace {

void GetVariableForPlugin(int inScope, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    auto* cell = static_cast<Cell*>(block.handle);
    VDBLanguageServices* services = CallerServices();
    if (cell == nullptr || services == nullptr)
        return;
    unsigned char name[256];
    VariableName(ioBlock, inExtended, name, inScope);
    uint16_t attributes = 0;
    uint32_t stamp = 0;
    if (!services->GetVariable(uint8_t(inScope), name, 0, cell, &attributes, &stamp))
        BuildEmptyCV(CV_Undefined, 0, cell);
    if (inExtended)
        NoteVariablePicture(inScope, name, *cell);
    bool wouldConvert = false;
    TestConformToUnicodePolicy(inExtended, *cell, false, &wouldConvert);
    bool more = false;
    if (!inExtended) {
        TestConvertVPictureToPicHandle(*cell, &more);
        wouldConvert |= more;
    }
    TestConvertV8ZPointerToPointeurrec(*cell, &more);
    wouldConvert |= more;
    const bool tenByteReals = WantsTenByteReals(block) && cell->fKind == CV_Real;
    if (!wouldConvert) {
        if (tenByteReals) {
            bool converted = false;
            (void)var_ConvertForPlugin(*cell, inExtended, true, converted);
        }
        return;   // the variable's own payload
    }
    PluginCV_GarbageCollector* keeper = PluginCV_GarbageCollector::GetGarbageCollector(inScope);
    VString keyName;
    if (!MacStringToVString(name + 1, name[0], keyName))
        keyName.Clear();
    PluginCV_GarbageCollector::_PluginCV* kept = nullptr;
    if (keeper != nullptr && keeper->Find(keyName, &kept) && kept->stamp == stamp && kept->unicodeForm == inExtended) {
        PluginCV_GarbageCollector::_copy2cv(&kept->value, cell, inExtended);
        return;
    }
    bool converted = false;
    const int error = var_ConvertForPlugin(*cell, inExtended, WantsTenByteReals(block), converted);
    if (error == 0 && converted && keeper != nullptr)
        keeper->Collect(keyName, cell, inExtended, stamp, true);
    if (error != 0)
        block.error = error == kCV_NoMemory ? kVarErrNoMemory : kVarErrNotPossible;
}

void SetVariableFromPlugin(int inScope, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    auto* cell = static_cast<Cell*>(block.handle);
    VDBLanguageServices* services = CallerServices();
    if (cell == nullptr || services == nullptr)
        return;
    unsigned char name[256];
    VariableName(ioBlock, inExtended, name, inScope);
    if (PluginCV_GarbageCollector* keeper = PluginCV_GarbageCollector::GetGarbageCollector(inScope))
        keeper->Remove(*cell);
    bool converted = false;
    const int error =
        var_ConvertFromPlugin(*cell, inExtended, WantsTenByteReals(block), services->IsUnicode(), converted, true);
    if (error != 0) {
        block.error = error == kCV_NoMemory ? kVarErrNoMemory : kVarErrNotPossible;
        return;
    }
    // The variable takes the payload: the plug-in must not free it. A
    // picture the plug-in made is the variable's from then on, no longer
    // the plug-in's to delete.
    const void* picture = cell->fKind == CV_Picture ? cv_Get<const void*>(*cell, kCVOffPayload) : nullptr;
    const int stored =
        services->SetVariable(uint8_t(inScope), name, 0, cell, kCVSetHandOver | kCVSetConvert, nullptr, nullptr);
    if (stored != 0)
        block.error = kVarErrNotPossible;
    else if (picture != nullptr)
        (void)ForgetPluginPicture(picture);
}

// A legacy pointer record: 16-bit 0, the field number, the table number,
// zeros.
char** NewPointerRecordHandle(int16_t inTable, int16_t inField)
{
    char** handle = nouvhandle(kPointerRecordSize, 0);
    if (handle != nullptr) {
        std::memcpy(*handle + 2, &inField, sizeof inField);
        std::memcpy(*handle + 4, &inTable, sizeof inTable);
    }
    return handle;
}

}   // namespace

void var_ServeVariable(int inSelector, parmex& ioBlock, bool inExtended)
{
    const int scope = inSelector == cbGetInterprocessVariable || inSelector == cbSetInterprocessVariable ? 2 : 1;
    if (inSelector == cbGetVariable || inSelector == cbGetInterprocessVariable)
        GetVariableForPlugin(scope, ioBlock, inExtended);
    else
        SetVariableFromPlugin(scope, ioBlock, inExtended);
}

// 677: a deep copy of a variable, owned by the plug-in.
void var_ServeCopyVariableValue(int, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    auto* target = static_cast<Cell*>(block.handle);
    if (target == nullptr) {
        block.error = kVarErrNotPossible;
        return;
    }
    const int scope = ioBlock.shortBlock.flagA != 0 ? 2 : 1;
    unsigned char name[256];
    VariableName(ioBlock, inExtended, name, scope);
    Cell local{};
    BuildEmptyCV(CV_Undefined, 0, &local);
    VDBLanguageServices* services = CallerServices();
    uint16_t attributes = 0;
    uint32_t stamp = 0;
    if (services == nullptr || !services->GetVariable(uint8_t(scope), name, 0, &local, &attributes, &stamp))
        BuildEmptyCV(CV_Undefined, 0, &local);
    bool converted = false;
    const int result = var_ConvertForPlugin(local, inExtended, WantsTenByteReals(block), converted);
    BuildEmptyCV(CV_Undefined, 0, target);
    if (result != 0) {
        if (converted)
            effcv(&local);
        block.error = result == kCV_NoMemory ? kVarErrNoMemory : result == -1 ? kVarErrNotPossible : int16_t(-2);
        return;
    }
    if (converted) {
        *target = local;   // the new payload is the plug-in's
    } else if (!copycv(&local, target)) {
        block.error = kVarErrNoMemory;
        return;
    }
    block.error = 0;
}

// 513: a legacy pointer record to a field or table, or from a name.
void var_ServeGetPointer(int, parm& ioBlock)
{
    ioBlock.error = 0;
    ioBlock.handle = nullptr;
    if (ioBlock.tableNum != 0) {
        VDB8ZTableProxy* proxy =
            ioBlock.tableNum >= 1 && ioBlock.tableNum <= GetLastTableNo() ? GetCritHandle(ioBlock.tableNum) : nullptr;
        if (proxy == nullptr) {
            ioBlock.error = kVarErrBadTable;
            return;
        }
        if (ioBlock.fieldNum != 0 && (ioBlock.fieldNum < 1 || ioBlock.fieldNum > proxy->GetFieldCount() ||
                                      !proxy->FieldExists(ioBlock.fieldNum))) {
            ioBlock.error = kVarErrBadField;
            return;
        }
        ioBlock.handle = NewPointerRecordHandle(ioBlock.tableNum, ioBlock.fieldNum);
        if (ioBlock.handle == nullptr)
            ioBlock.error = kVarErrNoMemory;
        return;
    }
    char** handle = nouvhandle(kPointerRecordSize, 0);
    if (handle == nullptr) {
        ioBlock.error = kVarErrNoMemory;
        return;
    }
    ioBlock.handle = handle;
    // The name is read as the language reads a pointer's text.
    VString text;
    if (!MacStringToVString(ioBlock.name + 1, ioBlock.name[0], text))
        text.Clear();
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    int16_t error = 0;
    V8ZPointer* pointer =
        V8ZPointer::CreateFromString(context != nullptr ? context->fLanguageContext : nullptr, text, error);
    ioBlock.error = error;
    if (pointer != nullptr) {
        pointeurrec record{};
        pointer->GetLegacyPointer(record);
        std::memcpy(*handle, &record, sizeof record);
        pointer->Release();
    }
}

// 585 and 586: the target of a legacy pointer record (value1) read into or
// written from the plug-in's cell (handle).
void var_ServePointerValue(int inSelector, parm& block)
{
    const bool inExtended = data_IsExtendedCall();
    block.error = kVarErrNotPossible;
    const auto* record = reinterpret_cast<const pointeurrec*>(intptr_t(block.value1));
    auto* cell = static_cast<Cell*>(block.handle);
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    if (record == nullptr || cell == nullptr || context == nullptr)
        return;
    V8ZPointer* pointer = V8ZPointer::CreateFromLegacy(*record);
    VDataSource* source =
        pointer != nullptr ? CreateDataSourceFromPointer(pointer, context->fLanguageContext, 0) : nullptr;
    if (pointer != nullptr)
        pointer->Release();
    if (source == nullptr)
        return;
    if (inSelector == cbGetPointerValue) {
        BuildEmptyCV(CV_Undefined, 0, cell);
        Cell local{};
        BuildEmptyCV(CV_Undefined, 0, &local);
        if (source->GetValue(local) == EDataSourceError(0) && copycv(&local, cell)) {
            bool converted = false;
            Cell copy = *cell;
            if (var_ConvertForPlugin(*cell, inExtended, WantsTenByteReals(block), converted) == 0) {
                if (converted)
                    effcv(&copy);   // the deep copy's first form
                block.error = 0;
            }
        }
    } else {
        // A picture handle of the short form holds a device-independent
        // image when value2 says "DIMG".
        constexpr int64_t kDeviceIndependent = 0x44494D47;
        if (!inExtended && cell->fKind == CV_Picture) {
            bool converted = false;
            if (ConvertPicHandleToVPicture(cell, block.value2 == kDeviceIndependent ? 1u : 0u, true, 0, &converted) !=
                0) {
                source->Release();
                return;
            }
        }
        if (source->SetValue(*cell, kDSOpt_Touch | kDSOpt_Convert) == EDataSourceError(0))
            block.error = 0;
    }
    source->Release();
}

namespace {

// The data source (retained) of what the legacy pointer record at the
// address designates, in the calling plug-in's context; null when there is
// no record, no call or nothing designated.
VDataSource* SourceOfLegacyPointer(int64_t inAddress)
{
    const auto* record = reinterpret_cast<const pointeurrec*>(intptr_t(inAddress));
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    if (record == nullptr || context == nullptr)
        return nullptr;
    V8ZPointer* pointer = V8ZPointer::CreateFromLegacy(*record);
    VDataSource* source =
        pointer != nullptr ? CreateDataSourceFromPointer(pointer, context->fLanguageContext, 0) : nullptr;
    if (pointer != nullptr)
        pointer->Release();
    return source;
}

}   // namespace

// 662: the kind of the value a legacy pointer record (at value1) designates,
// and its element count when it is an array.
void var_ServePointerValueProperties(int, parm& ioBlock)
{
    ioBlock.error = kVarErrNotPossible;
    VDataSource* source = SourceOfLegacyPointer(ioBlock.value1);
    if (source == nullptr)
        return;
    int16_t length = 0;
    const uint8_t kind = source->GetValueKind(length);
    ioBlock.value1 = kind;
    ioBlock.value3 = 0;
    if (IsArrayKind(kind)) {
        Cell value{};
        BuildEmptyCV(CV_Undefined, 0, &value);
        // A shallow copy: the value stays the variable's.
        if (source->GetValue(value) == EDataSourceError(0))
            ioBlock.value3 = cv_ArrayCount(value);
    }
    ioBlock.error = 0;
    source->Release();
}

// 713: value2 1 when the legacy pointer in value1 designates a value that
// can be read, then, for a picture, 1 only when its kind is deprecated.
void var_ServeIsDeprecatedPicture(int, parm& ioBlock)
{
    ioBlock.value2 = 0;
    VDataSource* source = SourceOfLegacyPointer(ioBlock.value1);
    if (source == nullptr)
        return;
    Cell value{};
    BuildEmptyCV(CV_Undefined, 0, &value);
    // A shallow copy: the value stays the variable's.
    if (source->GetValue(value) == EDataSourceError(0)) {
        ioBlock.value2 = 1;
        if (value.fKind == CV_Picture)
            if (const auto* picture = cv_Get<const VPicture*>(value, kCVOffPayload))
                ioBlock.value2 = IsDeprecatedPicture(*picture) ? 1 : 0;
    }
    source->Release();
}

// 532: a variable name rewritten in place into the form variables are
// looked up by (interprocess with flagA).
void var_ServeNormalizeVariableName(int, parm& ioBlock)
{
    VDBLanguageServices* services = CallerServices();
    if (services == nullptr) {
        ioBlock.error = -1;
        return;
    }
    uint32_t owner = 0;
    services->NormalizeVariableName(ioBlock.flagA != 0 ? 2 : 1, ioBlock.name, &owner);
    ioBlock.error = 0;
}

// 518 and 553: arrays sorted together by the block's lines.
void var_ServeSortArrays(int, parm& ioBlock)
{
    const auto* tail = reinterpret_cast<const uint8_t*>(&ioBlock) + sizeof(parm);
    int16_t lineCount = 0;
    std::memcpy(&lineCount, tail, sizeof lineCount);
    VDBLanguageServices* services = CallerServices();
    if (lineCount <= 0 || services == nullptr) {
        ioBlock.error = 0;
        return;
    }
    const uint8_t* lines = tail + sizeof(int16_t);
    struct Named {
        uint8_t fScope;
        unsigned char fName[256];
    };
    std::vector<Named> variables;
    std::vector<Cell> cells;
    sortarraysLink link;
    char** order = nullptr;
    int16_t error = 0;
    for (int16_t n = 0; n < std::min(lineCount, kMostSortLines) && error == 0; ++n) {
        const uint8_t* line = lines + size_t(n) * kSortLineSize;
        int16_t scope = 0;
        std::memcpy(&scope, line + 2, sizeof scope);
        const uint8_t direction = line[6];
        Cell cell{};
        BuildEmptyCV(CV_Undefined, 0, &cell);
        if (scope == -1) {
            std::memcpy(&order, line + 8, sizeof order);
            if (order == nullptr || cells.empty()) {
                error = kVarErrNotAnArray;
                break;
            }
            // The order the plug-in receives: 0 to n sorted along.
            const int32_t count = cv_ArrayCount(cells.front());
            if (sethsize(order, (count + 1) * 4) != 0) {
                error = kVarErrNoMemory;
                break;
            }
            for (int32_t i = 0; i <= count; ++i)
                std::memcpy(*order + 4 * i, &i, 4);
            cell.fKind = CV_LongArray;
            cv_SetArrayCount(cell, count);
            cv_SetArrayHandle(cell, order);
        } else {
            Named named{uint8_t(scope), {}};
            const uint8_t length = std::min<uint8_t>(line[8], 41);
            named.fName[0] = length;
            std::memcpy(named.fName + 1, line + 9, length);
            uint16_t attributes = 0;
            uint32_t stamp = 0;
            if (!services->GetVariable(named.fScope, named.fName, 0, &cell, &attributes, &stamp)) {
                error = kVarErrNotAnArray;
                break;
            }
            variables.push_back(named);
        }
        if (cell.fKind != CV_StrUnicodeArray && (cell.fKind < 13 || cell.fKind > 22)) {
            error = kVarErrNotAnArray;
            break;
        }
        if (direction != 0 && link.fNbKeys < kSortArraysMaxKeys) {
            link.fKeys[link.fNbKeys].fArray = int32_t(cells.size());
            link.fKeys[link.fNbKeys].fAscending = direction != kSortDescending;
            ++link.fNbKeys;
        }
        cells.push_back(cell);
    }
    if (error == 0 && !cells.empty())
        error = int16_t(SortArrayCells(link, cells.data(), int32_t(cells.size()), nullptr));
    // Bound objects redraw: the variables are touched.
    for (Named& named : variables)
        (void)services->SetVariable(named.fScope, named.fName, 0, nullptr, 1, nullptr, nullptr);
    ioBlock.error = error;
}

// 511 and 306: the form objects of a variable; no running form is reached
// from a plug-in call here, so nothing is redrawn or focused.
void var_ServeFormVariable(int, parm& ioBlock) { ioBlock.error = 0; }

}   // namespace ovak::plugins_detail

// The extended services of texts, language values, objects and commands:
// texts of the application that a plug-in holds, language commands and
// object members run on value cells the plug-in made, properties and
// elements read and written, and localized strings.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "database/V8ZDatabase.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/parser/V8ZObjectPrimitives.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/callbacks/detail/LanguageCallbacks.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "toolbox/VInlineString.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/LegacyForms.h"
#include "values/calling/Runtime8zLink.h"
#include "values/context/VApplicationDatabases.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"

namespace ovak::plugins_detail {

namespace {

using Cell = champvar_template<256>;

constexpr int16_t kLangErrNoService = -1;
constexpr uint32_t kCodePlug = 0x504C5547;        // "PLUG"
constexpr uint32_t kCodeStrList = 0x53545223;     // "STR#"
constexpr uint32_t kCodeUnicode = 0x554E4931;     // "UNI1"
constexpr uint32_t kCodeNoUnicode = 0x554E4930;   // "UNI0"
// A parameter cell the runner may take as it is: its flag byte (the
// second byte of the cell) is set for the call and cleared after it.
constexpr uint8_t kCellLentFlag = 4;

const V8ZPluginContext* CallerPluginContext() { return V8ZPluginContext::GetCurrent(); }

VDBLanguageContext* CallerLanguageContext()
{
    const V8ZPluginContext* context = CallerPluginContext();
    return context != nullptr ? context->fLanguageContext : nullptr;
}

// The execution block of the plug-in call the task is in, else the block
// its language context runs.
calcblock* CallerBlock()
{
    const V8ZPluginContext* context = CallerPluginContext();
    if (context == nullptr)
        return nullptr;
    if (context->fBlock != nullptr)
        return context->fBlock;
    VDBLanguageServices* services =
        context->fLanguageContext != nullptr ? context->fLanguageContext->GetServices() : nullptr;
    return services != nullptr ? services->GetExecutingBlock() : nullptr;
}

VString UnitsUpToNul(const uint16_t* inUnits)
{
    if (inUnits == nullptr)
        return VString();
    VIndex length = 0;
    while (inUnits[length] != 0)
        ++length;
    return VString(reinterpret_cast<const UniChar*>(inUnits), length);
}

// The cells of a call: the handle at `object` holds `count` cell
// addresses.
Cell** CellsOf(const parmex& inBlock, int64_t inCount)
{
    auto** handle = static_cast<char**>(inBlock.object);
    if (inCount <= 0)
        return nullptr;
    if (handle == nullptr || *handle == nullptr || GetHandleSize(handle) < int32_t(inCount * int64_t(sizeof(Cell*))))
        return nullptr;
    return reinterpret_cast<Cell**>(*handle);
}

// Runs a handler on the plug-in's cells: cells the plug-in made lend
// their values for the call, pointers come back in the legacy form.
template <typename Run>
void RunOnCells(parmex& ioBlock, int64_t inCount, Run inRun)
{
    parm& block = ioBlock.shortBlock;
    calcblock* execution = CallerBlock();
    auto* result = static_cast<Cell*>(ioBlock.object2);
    Cell** cells = CellsOf(ioBlock, inCount);
    if (execution == nullptr || result == nullptr || (inCount > 0 && cells == nullptr) || inCount > 255) {
        block.error = kLangErrNoService;
        return;
    }
    for (int64_t i = 0; i < inCount; ++i)
        if (cells[i] != nullptr && cells[i]->fSpare == 0)
            cells[i]->fSpare = kCellLentFlag;
    runtime8zLink link;
    link.fResult = result;
    link.fBlock = execution;
    link.fParameters = cells;
    link.fParameterCount = int32_t(inCount);
    block.error = int16_t(inRun(link));
    for (int64_t i = 0; i < inCount; ++i) {
        if (cells[i] == nullptr || cells[i]->fSpare != kCellLentFlag)
            continue;
        cells[i]->fSpare = 0;
        (void)ConvertV8ZPointerToPointeurrec(cells[i], true, nullptr);
    }
}

}   // namespace

// 612: a new text of the application from the plug-in's UTF-16 string.
void lang_ServeTextFromString(int, parmex& ioBlock, bool)
{
    sys_SetUniText(UnitsUpToNul(static_cast<const uint16_t*>(ioBlock.shortBlock.handle)), ioBlock.uniText);
}

// 613: the same into the text the plug-in holds, and the Unicode mode.
void lang_ServeTextAndUnicodeMode(int, parmex& ioBlock, bool)
{
    const VString text = UnitsUpToNul(static_cast<const uint16_t*>(ioBlock.shortBlock.handle));
    VInlineString held;
    std::memcpy(&held, &ioBlock.uniText, sizeof held);
    if (held.AssignUnitsInPlace(text.GetCPointer(), text.GetLength())) {
        std::memcpy(&ioBlock.uniText, &held, sizeof held);
    } else {
        held.ReleaseBuffer();
        sys_SetUniText(text, ioBlock.uniText);
    }
    const V8ZDatabase* database = GetApplicationDatabase();
    const bool unicode = database == nullptr || database->WithUnicodeLanguage();
    ioBlock.shortBlock.value1 = unicode ? kCodeUnicode : kCodeNoUnicode;
}

// 614: the plug-in gives its text back.
void lang_ServeReleaseText(int, parmex& ioBlock, bool)
{
    VInlineString held;
    std::memcpy(&held, &ioBlock.uniText, sizeof held);
    held.ReleaseBuffer();
    held = VInlineString{0, nullptr, 0, VInlineString::NextTag()};
    std::memcpy(&ioBlock.uniText, &held, sizeof held);
}

// 615: the text form of a value cell.
void lang_ServeValueToText(int, parmex& ioBlock, bool)
{
    const auto* cell = static_cast<const Cell*>(ioBlock.shortBlock.handle);
    VString text;
    if (cell != nullptr)
        (void)CVToString(*cell, text);
    sys_SetUniText(text, ioBlock.uniText);
}

// 636: language command value1 on value2 cells; the runner's answer.
void lang_ServeRunCommand(int, parmex& ioBlock, bool)
{
    const auto number = int32_t(ioBlock.shortBlock.value1);
    RunOnCells(ioBlock, ioBlock.shortBlock.value2, [&](runtime8zLink& ioLink) -> int32_t {
        ioLink.fCommandNumber = number;
        auto* context = VDBLanguageContext_interpreted::From(ioLink.GetLanguageContext());
        return context != nullptr ? context->ExecuteCommand(ioLink) : kLangErrNoService;
    });
}

void lang_ServeRunCommandNoBlock(int, parmex& ioBlock, bool) { ioBlock.shortBlock.error = kLangErrNoService; }

// 720: a member of the object or collection of cell 1, named by cell 2,
// called with the cells after them.
void lang_ServeObjectCall(int, parmex& ioBlock, bool)
{
    RunOnCells(ioBlock, ioBlock.shortBlock.value2, [&](runtime8zLink& ioLink) -> int32_t {
        do_ObCall(&ioLink);
        auto* context = VDBLanguageContext_interpreted::From(ioLink.GetLanguageContext());
        const int32_t error = context != nullptr ? context->CheckErrorStack() : 0;
        (void)ConvertV8ZPointerToPointeurrec(ioLink.fResult, true, nullptr);
        return error;
    });
}

namespace {

// The key of 701 and 702: property uniText of an object (38), element
// longValue of a collection (42); false for any other kind.
bool ObjectKey(const parmex& inBlock, bool inReading, Cell& outKey)
{
    std::memset(&outKey, 0, sizeof outKey);
    const VString name = sys_UniField(inBlock.uniText.fString, size_t(std::max(inBlock.uniText.fLength, 0)));
    switch (inBlock.shortBlock.wordValue) {
        case 38:
            return VStringToCV(name, &outKey) == 0;
        case 42:
            if (inReading && !name.IsEmpty() && inBlock.shortBlock.longValue == -1)
                return VStringToCV(name, &outKey) == 0;
            outKey.fKind = CV_Long;
            cv_Set<int32_t>(outKey, kCVOffPayload, inBlock.shortBlock.longValue);
            return true;
        default:
            return false;
    }
}

// The object or collection of `object` as a cell of its kind.
Cell TargetCell(const parmex& inBlock)
{
    Cell target;
    std::memset(&target, 0, sizeof target);
    target.fKind = inBlock.shortBlock.wordValue == 42 ? CV_Collection : CV_Object;
    cv_Set<void*>(target, kCVOffPayload, inBlock.object);
    return target;
}

void ServeObjectAccess(parmex& ioBlock, bool inReading)
{
    parm& block = ioBlock.shortBlock;
    block.error = 0;
    VDBLanguageContext* context = CallerLanguageContext();
    auto* value = static_cast<Cell*>(ioBlock.object2);
    if (context == nullptr || value == nullptr || ioBlock.object == nullptr)
        return;
    Cell key;
    if (!ObjectKey(ioBlock, inReading, key)) {
        block.error = -2;
        return;
    }
    const Cell target = TargetCell(ioBlock);
    const bool stopped = inReading ? do_ObGet(context, target, key, *value) : do_ObSet(context, target, key, *value);
    effcv(&key);
    block.error = stopped ? int16_t(-1) : int16_t(0);
}

}   // namespace

void lang_ServeObjectSet(int, parmex& ioBlock, bool) { ServeObjectAccess(ioBlock, false); }
void lang_ServeObjectGet(int, parmex& ioBlock, bool) { ServeObjectAccess(ioBlock, true); }

// 703: cell object2 becomes a copy of cell object.
void lang_ServeCopyValue(int, parmex& ioBlock, bool)
{
    auto* source = static_cast<const Cell*>(ioBlock.object);
    auto* target = static_cast<Cell*>(ioBlock.object2);
    if (source == nullptr || target == nullptr) {
        ioBlock.shortBlock.error = kLangErrNoService;
        return;
    }
    std::memset(target, 0, sizeof(Cell));
    target->fKind = CV_Undefined;
    if (!copycv(source, target))
        ioBlock.shortBlock.error = kLangErrNoService;
}

// 410: cell object emptied.
void lang_ServeClearValue(int, parmex& ioBlock, bool)
{
    if (auto* cell = static_cast<Cell*>(ioBlock.object))
        effcv(cell);
}

// 635: the area record at object names a variable (a Pascal name at byte
// 60, interprocess when byte 92 is set): its value goes into the cell at
// handle, pictures as picture handles and pointers as legacy records;
// value1 receives the record's number at byte 38.
void lang_ServeAreaVariableValue(int, parmex& ioBlock, bool)
{
    constexpr size_t kNumberOffset = 38, kNameOffset = 60, kInterprocessOffset = 92;
    const auto* record = static_cast<const unsigned char*>(ioBlock.object);
    auto* target = static_cast<Cell*>(ioBlock.shortBlock.handle);
    if (record == nullptr || record[kNameOffset] == 0 || target == nullptr)
        return;
    int32_t number = 0;
    std::memcpy(&number, record + kNumberOffset, sizeof number);
    ioBlock.shortBlock.value1 = number;
    unsigned char name[33] = {};
    const size_t length = std::min<size_t>(record[kNameOffset], 31);   // variable names are at most 31 bytes
    name[0] = uint8_t(length);
    std::memcpy(name + 1, record + kNameOffset + 1, length);
    VDBLanguageContext* context = CallerLanguageContext();
    VDBLanguageServices* services = context != nullptr ? context->GetServices() : nullptr;
    if (services == nullptr)
        return;
    Cell found;
    uint16_t attributes = 0;
    uint32_t stamp = 0;
    if (!services->GetVariable(record[kInterprocessOffset] != 0 ? 2 : 1, name, 0, &found, &attributes, &stamp))
        return;
    std::memset(target, 0, sizeof(Cell));
    target->fKind = CV_Undefined;
    if (!copycv(&found, target))
        return;
    (void)ConvertVPictureToPicHandle(target, true, nullptr);
    (void)ConvertV8ZPointerToPointeurrec(target, true, nullptr);
}

// 637: a string of the calling plug-in's database ("PLUG") or of the
// application's: entry value4 of list value3 ("STR#"), else the string of
// the key in uniName (the key itself when it is not found).
void lang_ServeLocalizeString(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    const V8ZDatabase* database = nullptr;
    if (uint32_t(block.value1) == kCodePlug) {
        const V8ZPluginContext* context = CallerPluginContext();
        database = context != nullptr ? GetPluginDatabase(context->fPluginIndex, true) : nullptr;
    } else {
        database = GetApplicationDatabase();
    }
    if (database == nullptr) {
        block.error = -1;
        return;
    }
    const V8ZLocalizationManager* manager = database->GetLocalizationManager();
    if (manager == nullptr) {
        block.error = -2;
        return;
    }
    VString text;
    bool found;
    if (uint32_t(block.value2) == kCodeStrList) {
        found = manager->LocalizeStrSharpCode(int(block.value3), int(block.value4), text);
    } else {
        const VString key = sys_UniField(ioBlock.uniName, 256);
        found = manager->LocalizeStringWithKey(key, text);
        if (!found)
            text = key;
    }
    sys_SetUniText(text, ioBlock.uniText);
    block.error = found ? int16_t(0) : int16_t(-3);
}

}   // namespace ovak::plugins_detail

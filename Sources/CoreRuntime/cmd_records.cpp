// The record commands of the language: selecting all records, navigating,
// saving, creating, deleting and counting records of one table of the
// calling process, its record stack, the state of the current record, the
// read-only state of tables, the default table and emptying a table. Each
// handler acts on the process's table context and keeps no state.
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include <cstdint>
#include <vector>

#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/VProcessChannel.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/VDBBaseContext.h"
#include "database/VDBPackedRecord.h"
#include "database/VDBTableContext.h"
#include "interpreter/V8ZPointer.h"
#include "language/definition/VCommandRegistration.h"
#include "toolbox/VMemoryBuffer.h"
#include "toolbox/VRefPtr.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"

namespace ovak::coreruntime {

namespace {


VDBTableContext* rc_RequiredTable(runtime8zLink* inLink, int* outNext = nullptr)
{
    int16_t table = 0;
    const int next = ParseFirstTableParam(inLink, table, true);
    if (outNext != nullptr)
        *outNext = next;
    return table != 0 ? inLink->GetTableContext(table) : nullptr;
}

void do_general(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    if (t == nullptr)
        return;
    switch (inLink->GetCommandNumber()) {
        case 47: t->AllRecords(0); break;
        case 50: (void)t->FirstRecord(0); break;
        case 51: (void)t->NextRecord(0); break;
        case 110: (void)t->PreviousRecord(0); break;
        case 200: (void)t->LastRecord(0); break;
        case 52: {
            int32_t p = t->GetCurrentSelectedRecordNumber();
            if (p >= 0) {
                (void)t->UnloadCurrentRecord(true);
                (void)t->GotoSelectedRecord(p, 0);
            }
            break;
        }
        case 53: (void)t->SaveCurrentRecord(1); break;
        case 58: (void)t->DeleteCurrentRecord(t->IsCurrentRecordLoaded() ? 0 : 2); break;
        case 66: (void)t->DeleteSelectedRecords(valuecmds::Context(inLink)); break;
        case 68: (void)t->CreateRecord(0); break;
        case 176:
            if (!t->PushRecord())
                datacmds::RaiseError(inLink, 42);
            break;
        case 177: (void)t->PullRecord(); break;
        case 189: (void)t->OneRecordSelect(); break;
        case 212: (void)t->UnloadCurrentRecord(true); break;
        case 225: (void)t->DetachCurrentRecord(); break;
        default: break;
    }
}

void do_gotorec(runtime8zLink* inLink)
{
    int next = 1;
    VDBTableContext* t = rc_RequiredTable(inLink, &next);
    if (t == nullptr)
        return;
    int32_t n = GetLongParam(inLink, next);
    if (inLink->GetCommandNumber() == 242) {
        if (t->GotoRecord(n, 64))
            (void)t->OneRecordSelect();
        return;
    }
    if (n == 0)
        (void)t->UnloadCurrentRecord(false);
    else if (n >= 1 && n <= t->CountSelectedRecords())
        (void)t->GotoSelectedRecord(n - 1, 0);
}

void do_recnum(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    int32_t result = 0;
    if (t != nullptr) {
        switch (inLink->GetCommandNumber()) {
            case 243: result = t->GetCurrentLoadedRecordNumber(); break;
            case 244: result = t->GetSequenceNumber(); break;
            case 246: {
                int32_t p = t->GetCurrentSelectedRecordNumber();
                result = p >= 0 && t->IsCurrentRecordLoaded() ? p + 1 : 0;
                break;
            }
            default: break;
        }
    }
    returnLong(inLink, result);
}

void do_RecordsInSelection(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    returnLong(inLink, t != nullptr ? t->CountSelectedRecords() : 0);
}

void do_RecordsInTable(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    returnLong(inLink, t != nullptr ? t->CountRecords() : 0);
}

void do_TableFlags(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    bool result = false;
    if (t != nullptr) {
        switch (inLink->GetCommandNumber()) {
            case 36: result = t->EndSelection(); break;
            case 198: result = t->BeforeSelection(); break;
            case 147: result = t->IsCurrentRecordLoaded() && t->IsCurrentRecordReadOnly(); break;
            case 314: result = t->IsCurrentRecordModified(false); break;
            case 668: result = t->GetCurrentLoadedRecordNumber() == -3; break;
            case 669: result = t->IsCurrentRecordLoaded(); break;
            default: break;
        }
    }
    returnBool(inLink, result);
}

void do_SetReadOnly(runtime8zLink* inLink)
{
    const bool readOnly = inLink->GetCommandNumber() == 145;
    if (valuecmds::IsStarParam(inLink, 1)) {
        VDBBaseContext* base = datacmds::BaseContext(inLink);
        if (base != nullptr)
            base->SetAllTablesReadOnly(readOnly);
        return;
    }
    VDBTableContext* t = rc_RequiredTable(inLink);
    if (t != nullptr)
        t->SetReadOnly(readOnly);
}

void do_readonlystate(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    if (t != nullptr)
        returnBool(inLink, t->IsReadOnly());
}

void do_default(runtime8zLink* inLink)
{
    int16_t table = 0;
    if (tableparams::IsTableParam(inLink, 1, &table))
        tableparams::SetDefaultTable(inLink, table);
}

void do_NoDefaultTable(runtime8zLink* inLink) { tableparams::SetDefaultTable(inLink, 0); }

void do_currentdeffile(runtime8zLink* inLink)
{
    const int16_t table = tableparams::GetDefaultTable(inLink);
    VRefPtr<V8ZPointer> pointer;
    if (table != 0)
        pointer = VRefPtr<V8ZPointer>(V8ZPointer::CreateFieldPointer(table, 0), false);
    returnPointer(inLink, pointer.Get());
}

// The serial port carries each byte b as 0x40 | (b >> 4), 0x40 | (b & 0x0F).
std::vector<uint8_t> rc_Expand(const uint8_t* inBytes, size_t inCount)
{
    std::vector<uint8_t> out(inCount * 2);
    for (size_t i = 0; i < inCount; ++i) {
        out[2 * i] = uint8_t(0x40 | (inBytes[i] >> 4));
        out[2 * i + 1] = uint8_t(0x40 | (inBytes[i] & 0x0F));
    }
    return out;
}

std::vector<uint8_t> rc_Shrink(const std::vector<uint8_t>& inBytes)
{
    std::vector<uint8_t> out(inBytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t((inBytes[2 * i] << 4) | ((inBytes[2 * i + 1] - 0x40) & 0x0F));
    return out;
}

void do_envfic(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    VDBRecord* record = t != nullptr ? t->GetCurrentRecord() : nullptr;
    IProcessChannel* channel = GetProcessChannel(valuecmds::Context(inLink));
    if (record == nullptr || record->GetDB8ZRecord() == nullptr || channel == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VMemoryBuffer<> packed;
    if (db_PackDB8ZRecord(record->GetDB8ZRecord(), packed) != 0 || packed.GetDataSize() == 0) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(packed.GetDataPtr());
    std::vector<uint8_t> data(bytes, bytes + packed.GetDataSize());
    if (!channel->IsDocument())
        data = rc_Expand(data.data(), data.size());
    if (data.size() > size_t(INT32_MAX) || !putlong(channel, int32_t(data.size()))) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    valuecmds::SetOK(inLink, channel->PutBytes(data.data(), int64_t(data.size())));
}

// Reads exactly inCount bytes in bounded pieces, so that a length the
// sender claims is never allocated before the bytes are really there.
bool rc_ReadExactly(IProcessChannel* inChannel, int32_t inCount, std::vector<uint8_t>& outBytes)
{
    constexpr int64_t kPiece = 64 * 1024;
    outBytes.clear();
    int64_t left = inCount;
    while (left > 0) {
        const int64_t want = left < kPiece ? left : kPiece;
        const size_t at = outBytes.size();
        outBytes.resize(at + size_t(want));
        const int64_t got = inChannel->GetBytes(outBytes.data() + at, want);
        if (got != want)
            return false;
        left -= want;
    }
    return true;
}

void do_recfic(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    IProcessChannel* channel = GetProcessChannel(valuecmds::Context(inLink));
    if (t == nullptr || channel == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    int32_t length = 0;
    bool ok = getlong(channel, length);
    if (ok) {
        (void)t->UnloadCurrentRecord(true);
        std::vector<uint8_t> bytes;
        ok = length >= 0 && rc_ReadExactly(channel, length, bytes);
        if (ok && !channel->IsDocument())
            bytes = rc_Shrink(bytes);
        if (ok && bytes.size() >= 3) {
            VDBRecord* record = t->CreateRecord(0) ? t->GetCurrentRecord() : nullptr;
            uint8_t kind = 0;
            ok = record != nullptr && record->GetDB8ZRecord() != nullptr &&
                 db_UnpackIntoDB8ZRecord(record->GetDB8ZRecord(), bytes.data(), VSize(bytes.size()), &kind) == 0;
        }
    }
    if (!ok)
        (void)t->CreateRecord(0);
    valuecmds::SetOK(inLink, ok);
}

// Who holds the lock on the current record: process number, user alias,
// session user name and process name in the four outputs after the table.
void do_wholockedrec(runtime8zLink* inLink)
{
    int next = 1;
    VDBTableContext* t = rc_RequiredTable(inLink, &next);
    if (t == nullptr)
        return;
    int32_t task = 0;
    int32_t user = 0;
    VString userName, hostName, taskName, alias;
    const int32_t status = t->WhoLockedCurrentRecord(&task, &user, userName, hostName, taskName, alias);
    if (status == 5 || status == 6)
        task = -1;
    const int count = inLink->fParameterCount;
    if (next <= count)
        SetLongParam(inLink, next, task);
    if (next + 1 <= count)
        SetStringParam(inLink, next + 1, alias);
    if (next + 2 <= count)
        SetStringParam(inLink, next + 2, userName);
    if (next + 3 <= count)
        SetStringParam(inLink, next + 3, taskName);
}

void do_TruncateTable(runtime8zLink* inLink)
{
    VDBTableContext* t = rc_RequiredTable(inLink);
    valuecmds::SetOK(inLink, t != nullptr && t->Truncate());
}

}  // namespace

void InstallCommands_records()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {47, &do_general},   {50, &do_general},    {51, &do_general},   {110, &do_general},
        {200, &do_general},  {52, &do_general},    {53, &do_general},   {58, &do_general},
        {66, &do_general},   {68, &do_general},    {176, &do_general},  {177, &do_general},
        {189, &do_general},  {212, &do_general},   {225, &do_general},  {242, &do_gotorec},
        {245, &do_gotorec},  {243, &do_recnum},    {244, &do_recnum},   {246, &do_recnum},
        {76, &do_RecordsInSelection},              {83, &do_RecordsInTable},
        {36, &do_TableFlags}, {198, &do_TableFlags}, {147, &do_TableFlags}, {314, &do_TableFlags},
        {668, &do_TableFlags}, {669, &do_TableFlags},
        {145, &do_SetReadOnly}, {146, &do_SetReadOnly}, {362, &do_readonlystate},
        {46, &do_default},   {993, &do_NoDefaultTable}, {363, &do_currentdeffile}, {1051, &do_TruncateTable}, {78, &do_envfic}, {353, &do_wholockedrec}, {79, &do_recfic},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime

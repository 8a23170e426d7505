// fuzz-libs: conversion_transfer conversion_legacy formeditor forms pictures designlists coreruntime opening methods resources database interpreter language values prefs project platform_gui platform_engine platform_ipc platform_mac platform_core toolbox
// Reads hostile bytes as a design transfer: a 32-bit little-endian length,
// that many bytes of envelope bag, then one kind's data (the kind chosen by
// the byte after the envelope: a method, a choice list or a form). The objects the envelope names take their
// payloads from the data, and every payload is checked as its kind's
// data, as a paste checks it before writing anything.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "conversion/transfer/detail/V8ZObject.h"
#include "conversion/transfer/detail/V8ZObjectKinds.h"
#include "conversion/transfer/VDBMover.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    static bool sInit = [] {
        VDBMover::Init(nullptr);
        return true;
    }();
    (void)sInit;
    if (inSize < 5)
        return 0;
    uint32_t length = 0;
    std::memcpy(&length, inData, 4);
    const size_t rest = inSize - 4;
    if (length > rest - 1)
        length = uint32_t(rest - 1);
    VValueBag envelope;
    V8ZObjectList& list = *VDBMover::sList;
    if (envelope.ReadFromBytes(inData + 4, length))
        list.FromValueBag(envelope);
    const uint8_t which = inData[4 + length];
    const char* const kinds[] = {DBMOVER_SCRAP_KIND_EDITOR_METHOD, DBMOVER_SCRAP_KIND_TOOLBOX_LIST,
                                 DBMOVER_SCRAP_KIND_EDITOR_FORM, DBMOVER_SCRAP_KIND_EDITOR_METHOD};
    const VString kind(kinds[which & 3]);
    const uint8_t* data = inData + 5 + length;
    const size_t dataSize = inSize - 5 - length;
    (void)list.ReadKindData(kind, data, dataSize);
    for (V8ZObject* object : list)
        (void)object->CheckPayload();
    // The same bytes as the payload of each kind.
    V8ZProjectMethod method(nullptr, 0);
    V8ZList choices(nullptr, 0);
    V8ZForm form(nullptr, 0);
    V8ZFilter filter(VString(DBMOVER_SCRAP_KIND_TOOLBOX_FILTER), nullptr, 0);
    V8ZTip tip(nullptr, 0);
    for (V8ZObject* object :
         {static_cast<V8ZObject*>(&method), static_cast<V8ZObject*>(&choices), static_cast<V8ZObject*>(&form),
          static_cast<V8ZObject*>(&filter), static_cast<V8ZObject*>(&tip)}) {
        if (object->GetPayload().AddData(data, dataSize))
            (void)object->CheckPayload();
    }
    list.Clear();
    for (V8ZObject* shared : VDBMover::sSharedObjects)
        delete shared;
    VDBMover::sSharedObjects.clear();
    return 0;
}

// fuzz-libs: conversion_legacy opening methods resources database platform_mac platform_core toolbox
// Reads arbitrary bytes as the resources of a structure of the older
// resource format and loads its model (VDatabaseConverter2004::Load), then
// asks every table and subtable for its names, visibility and UUIDs,
// completes parameters with it and builds its catalog (its alerts are
// dropped). The input is a sequence of resources, each
// a 2-byte length then its bytes, taken in order as "PR8Z" 0, "WN8Z" 0,
// "#GRP" 0, "TRI2" -3, "cmps" -1, then "FI8Z" 1, 2, ... No reading may pass
// the end of a resource.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "conversion/legacy/detail/VDatabaseConverter2004.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/core/VBlob.h"
#include "platform/core/VValueBag.h"
#include "resources/CPseudoResContainer.h"

namespace {

class FuzzStore : public ovak::CPseudoResContainer {
public:
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, ovak::VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fRes.find({inType, inID});
        if (it == fRes.end())
            return ovak::kPseudoRes_NotFound;
        if (ioBlob.SetSize(0) != ovak::VE_OK || ioBlob.PutData(it->second.data(), it->second.size()) != ovak::VE_OK)
            return -1;
        return 0;
    }
    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> fRes;
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const bool sQuiet = [] {
        ovak::VOpeningHost host;
        host.fAlert = [](const ovak::VString&) {};
        ovak::opening_SetHost(host);
        return true;
    }();
    (void)sQuiet;
    using ovak::FourCC;
    const std::pair<uint32_t, int32_t> fixed[] = {
        {FourCC("PR8Z"), 0}, {FourCC("WN8Z"), 0}, {FourCC("#GRP"), 0}, {FourCC("TRI2"), -3}, {FourCC("cmps"), -1}};
    FuzzStore store;
    size_t at = 0;
    for (int32_t n = 0; at + 2 <= size; ++n) {
        uint16_t length = 0;
        std::memcpy(&length, data + at, 2);
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        const auto key = n < 5 ? fixed[n] : std::make_pair(FourCC("FI8Z"), n - 4);
        store.fRes[key].assign(data + at, data + at + take);
        at += take;
    }
    ovak::VDatabaseConverter2004 model;
    if (!model.Load(&store))
        return 0;
    std::vector<const ovak::VLegacyTableRecord*> records;
    for (int32_t t = 1; t <= model.CountMainTables(); ++t) {
        const ovak::VLegacyTableRecord* table = model.GetTableRecord(t);
        records.push_back(table);
        if (table != nullptr)
            for (int32_t k = 1; k <= table->FieldCount(); ++k)
                if (const ovak::VLegacyTableRecord* sub = model.GetSubtableRecord(table, k))
                    records.push_back(sub);
    }
    for (const ovak::VLegacyTableRecord* record : records) {
        ovak::VString name;
        ovak::VUUID uuid;
        (void)model.GetTableName(record, name);
        (void)model.IsVisible(record);
        (void)model._GetDestinationTableNo(record);
        model.CreateTableUUID(record, uuid);
        const int32_t fields = record != nullptr ? record->FieldCount() : 0;
        for (int32_t k = 0; k <= fields + 1; ++k) {
            (void)model.GetFieldName(record, k, name);
            (void)model.GetRelationName(record, k, records.front(), k, 1, name);
            model.CreateFieldUUID(record, k, uuid);
        }
    }
    std::vector<uint8_t> params(94 + 24 * size_t(model.CountMainTables()), 0);
    const int16_t count = model.CountMainTables();
    std::memcpy(params.data() + 2, &count, 2);
    (void)model.AdjustParam(params);
    (void)ovak::AdoptRef(model.CreateBag());
    return 0;
}

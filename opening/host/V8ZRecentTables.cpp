#include "opening/host/V8ZRecentTables.h"

#include <algorithm>
#include <cmath>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"

namespace ovak {

V8ZRecentTables* V8ZRecentTables::sInstance = nullptr;

V8ZRecentTables::V8ZRecentTables() { sInstance = this; }

V8ZRecentTables::~V8ZRecentTables()
{
    if (sInstance == this)
        sInstance = nullptr;
}

bool V8ZRecentTables::IsUsable(const V8ZDatabase* inDatabase, int16_t inTable)
{
    if (inDatabase == nullptr || inTable <= 0)
        return false;
    const VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(inTable);
    return proxy != nullptr && !proxy->IsTrashed();
}

void V8ZRecentTables::Load(const V8ZDatabase* inDatabase)
{
    fTables.clear();
    fKnown.clear();
    if (inDatabase == nullptr)
        return;
    if (const V8ZProject* project = inDatabase->GetProject()) {
        VRefPtr<VFile> file = AdoptRef(project->RetainRecentTablesFile(eCheckExists));
        VString text;
        VJSONValue value;
        if (file && file->GetContentAsString(text, VTC_UTF_8) == VE_OK &&
            VJSONImporter::ParseString(text, value) == VE_OK && value.GetArray() != nullptr) {
            const VJSONArray* array = value.GetArray();
            for (size_t i = 0; i < array->GetCount() && fTables.size() < kMaxTables; ++i) {
                const VJSONValue* element = array->GetAtPtr(i);
                if (element == nullptr || !element->IsNumber())
                    continue;
                const double n = std::trunc(element->GetNumber());
                if (n < 1 || n > 32767)
                    continue;
                const auto table = int16_t(n);
                if (IsUsable(inDatabase, table) && std::find(fTables.begin(), fTables.end(), table) == fTables.end())
                    fTables.push_back(table);
            }
        }
    }
    for (int16_t t = 1; t <= inDatabase->GetLastTableNo(); ++t)
        fKnown.insert(t);
    ++fChanges;
}

bool V8ZRecentTables::Save(const V8ZDatabase* inDatabase) const
{
    const V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr)
        return false;
    VRefPtr<VFile> file = AdoptRef(project->RetainRecentTablesFile(eCheckCreate));
    if (!file)
        return false;
    auto array = AdoptRef(new VJSONArray);
    for (size_t i = 0; i < fTables.size() && i < kMaxTables; ++i)
        if (!array->Push(VJSONValue(double(fTables[i]))))
            return false;
    VString text;
    VJSONWriter writer;
    if (writer.StringifyArray(array.Get(), text) != VE_OK)
        return false;
    return file->SetContentAsString(text, VTC_UTF_8) == VE_OK;
}

void V8ZRecentTables::_PutFirst(int16_t inTable)
{
    auto found = std::find(fTables.begin(), fTables.end(), inTable);
    if (found != fTables.end())
        fTables.erase(found);
    else if (fTables.size() >= kMaxTables)
        fTables.pop_back();
    fTables.insert(fTables.begin(), inTable);
}

void V8ZRecentTables::SetCurrentTable(int16_t inTable)
{
    if (inTable <= 0 || (!fTables.empty() && fTables.front() == inTable))
        return;
    _PutFirst(inTable);
    ++fChanges;
}

bool V8ZRecentTables::Synchronize(const V8ZDatabase* inDatabase, int32_t inStructureStamp, int16_t inCurrentTable)
{
    const int32_t before = fChanges;
    if (inDatabase != nullptr && inStructureStamp != fStructureStamp) {
        fStructureStamp = inStructureStamp;
        std::erase_if(fTables, [&](int16_t t) { return !IsUsable(inDatabase, t); });
        for (int16_t t = 1; t <= inDatabase->GetLastTableNo(); ++t) {
            const VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(t);
            if (proxy == nullptr || !proxy->IsVisible() || proxy->IsTrashed() || fKnown.count(t) != 0)
                continue;
            fKnown.insert(t);
            if (std::find(fTables.begin(), fTables.end(), t) == fTables.end())
                _PutFirst(t);
        }
        ++fChanges;
    }
    SetCurrentTable(inCurrentTable);
    return fChanges != before;
}

}   // namespace ovak

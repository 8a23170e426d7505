// The JSON form editor's choice lists, control definitions and manager.
#include "formeditor/VFormEditorMgr_JSON.h"

#include <algorithm>
#include <atomic>

#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "platform/core/VJSONWriter.h"

namespace ovak {

namespace {

bool LessRaw(const VString& inA, const VString& inB) { return inA.ToStdString() < inB.ToStdString(); }

bool SameValue(const VJSONValue& inA, const VJSONValue& inB)
{
    if (inA.GetType() != inB.GetType())
        return false;
    if (inA.IsNumber())
        return inA.GetNumber() == inB.GetNumber();
    VString a, b;
    VJSONWriter writer;
    if (writer.StringifyValue(inA, a) != VE_OK || writer.StringifyValue(inB, b) != VE_OK)
        return false;
    return a.EqualToStringRaw(b);
}

std::atomic<VFormEditorMgr_JSON*> sManager{nullptr};

}   // namespace

int VChoiceListEx::IndexFromJSONProp(const VJSONValue& inValue) const
{
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (SameValue(fEntries[i].fValue, inValue))
            return int(i) + 1;
    return 0;
}

LayoutEditor_Globals_JSONForm::LayoutEditor_Globals_JSONForm() : fLists(&LessRaw) {}

VChoiceListEx* LayoutEditor_Globals_JSONForm::GetChoiceListEx(const VString& inName) const
{
    auto it = fLists.find(inName);
    return it != fLists.end() ? it->second.get() : nullptr;
}

void LayoutEditor_Globals_JSONForm::SetChoiceListEx(const VString& inName, std::vector<VChoiceListEx::Entry> inEntries)
{
    auto it = fLists.find(inName);
    if (it != fLists.end())
        it->second->SetEntries(std::move(inEntries));
    else
        fLists.emplace(inName, std::make_unique<VChoiceListEx>(std::move(inEntries)));
}

bool LayoutEditor_Globals_JSONForm::Synchronize_ToolTips()
{
    VChoiceListEx* tips = GetChoiceListEx(VString("tooltip"));
    const uint32_t stamp = tips != nullptr ? tips->GetStamp() : 0;
    const bool changed = stamp != fTipsStamp;
    fTipsStamp = stamp;
    return changed;
}

void LayoutEditor_Globals_JSONForm::Synchronize_SizingNames(const std::vector<VString>& inNames)
{
    std::vector<VChoiceListEx::Entry> entries;
    entries.push_back({VJSONValue(1.0), VString("Automatic size")});
    entries.push_back({VJSONValue(2.0), VString("Fixed size")});
    for (const VString& name : inNames)
        entries.push_back({VJSONValue(name), name});
    VChoiceListEx* list = GetChoiceListEx(VString("OP_FormSizing"));
    if (list != nullptr && list->GetEntries().size() == entries.size() &&
        std::equal(entries.begin(), entries.end(), list->GetEntries().begin(),
                   [](const VChoiceListEx::Entry& a, const VChoiceListEx::Entry& b) {
                       return a.fLabel.EqualToStringRaw(b.fLabel) && SameValue(a.fValue, b.fValue);
                   }))
        return;   // unchanged: its stamp stays, and the list is not rebuilt
    SetChoiceListEx(VString("OP_FormSizing"), std::move(entries));
}

void LayoutEditor_Globals_JSONForm::Synchronize_SubformTable(short inTable, const VJSONLayoutDocument& inDocument)
{
    V8ZDatabase* database = inDocument.GetDatabase();
    if (database == fSubformDatabase && inTable == fSubformTable)
        return;
    fSubformDatabase = database;
    fSubformTable = inTable;
    VDB8ZTableProxy* table = inTable > 0 && database != nullptr ? database->GetCritHandle(inTable) : nullptr;
    std::vector<VChoiceListEx::Entry> details, lists;
    if (database != nullptr && (inTable <= 0 || table != nullptr))
        for (VFormListIterator it(database, table, 0); it.IsValid(); ++it) {
            const VChoiceListEx::Entry entry{VJSONValue(it->fName), it->fName};
            const int16_t kind = it->fKind;
            if (table == nullptr || kind == 0 || kind == 1 || kind == 3)
                details.push_back(entry);
            if (table == nullptr || kind == 0 || kind == 2 || kind == 4)
                lists.push_back(entry);
        }
    SetChoiceListEx(VString(kSubformDetailForms), std::move(details));
    SetChoiceListEx(VString(table != nullptr ? kSubformListForms : kSubformProjectForms), std::move(lists));
}

void LayoutEditor_Globals_JSONForm::SetControlDefinition(int inKind, std::set<int32_t> inIDs)
{
    fControls[inKind] = std::move(inIDs);
}

void LayoutEditor_Globals_JSONForm::SetSubObjectDefinition(int inKind, std::set<int32_t> inIDs)
{
    fSubObjects[inKind] = std::move(inIDs);
}

bool LayoutEditor_Globals_JSONForm::IsListed(int inKind, bool inSubObject, int32_t inID) const
{
    const auto& definitions = inSubObject ? fSubObjects : fControls;
    auto it = definitions.find(inKind);
    return it == definitions.end() || it->second.count(inID) != 0;
}

void LayoutEditor_Globals_JSONForm::SetTransformKindList(int inIndex, std::vector<int32_t> inKinds, VJSONArray* inNames)
{
    if (inIndex < 0 || inIndex >= kTransformKindLists)
        return;
    fKindLists[inIndex].fKinds = std::move(inKinds);
    fKindLists[inIndex].fNames = VRefPtr<VJSONArray>(inNames);
}

const std::vector<int32_t>* LayoutEditor_Globals_JSONForm::GetTransformKindList(int inIndex) const
{
    return inIndex >= 0 && inIndex < kTransformKindLists ? &fKindLists[inIndex].fKinds : nullptr;
}

VJSONArray* LayoutEditor_Globals_JSONForm::GetTransformKindNames(const std::vector<int32_t>* inList) const
{
    for (const KindList& list : fKindLists)
        if (&list.fKinds == inList)
            return list.fNames.Get();
    return nullptr;
}

void LayoutEditor_Globals_JSONForm::SetKindNames(int inKind, VJSONArray* inNames)
{
    fKindNames[inKind] = VRefPtr<VJSONArray>(inNames);
}

VJSONArray* LayoutEditor_Globals_JSONForm::GetKindNames(int inKind) const
{
    auto it = fKindNames.find(inKind);
    return it != fKindNames.end() ? it->second.Get() : nullptr;
}

VFormEditorMgr_JSON* VFormEditorMgr_JSON::Get() { return sManager.load(); }

void VFormEditorMgr_JSON::Init(bool)
{
    static std::once_flag sOnce;
    std::call_once(sOnce, [] {
        // The manager lives as long as the process and holds the widgets'
        // defaults for that long; they are read at the first lookup.
        VJsonWidgetDefaultForm::Init(false);
        sManager.store(new VFormEditorMgr_JSON());
    });
}

}   // namespace ovak

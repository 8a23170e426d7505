// The JSON form editor's shared state: the choice lists the property list
// offers by name (formats, visibility, alignments, help tips, actions...),
// the property ids each object kind lists, and the base names of new
// objects.
// VChoiceListEx: one such list: its entries, each a JSON value and the
// label the list shows, in order.
// Thread rule: made once (Init) and read by the task of the form editor;
// the lists change only through their owner's Set and Synchronize calls.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class V8ZDatabase;
class VJSONLayoutDocument;

class VChoiceListEx {
public:
    struct Entry {
        VJSONValue fValue;
        VString fLabel;
    };
    VChoiceListEx() = default;
    explicit VChoiceListEx(std::vector<Entry> inEntries) : fEntries(std::move(inEntries)) {}

    const std::vector<Entry>& GetEntries() const { return fEntries; }
    void SetEntries(std::vector<Entry> inEntries)
    {
        fEntries = std::move(inEntries);
        ++fStamp;
    }
    // The 1-based position of the value (compared as JSON values of the
    // same kind), below 1 when it is not in the list.
    int IndexFromJSONProp(const VJSONValue& inValue) const;
    // Changes with every new content.
    uint32_t GetStamp() const { return fStamp; }

private:
    std::vector<Entry> fEntries;
    uint32_t fStamp = 1;
};

class LayoutEditor_Globals_JSONForm {
public:
    LayoutEditor_Globals_JSONForm();

    // Null for an unknown name.
    VChoiceListEx* GetChoiceListEx(const VString& inName) const;
    void SetChoiceListEx(const VString& inName, std::vector<VChoiceListEx::Entry> inEntries);

    // The lists that follow the project (help tips, entry filters, choice
    // lists) are brought up to date by whoever owns the project's lists;
    // true when the help tips changed since the last call.
    bool Synchronize_ToolTips();
    void Synchronize_Filters() {}
    // "OP_FormSizing": automatic size (1), fixed size (2), then the names
    // of the form's objects that may anchor its size.
    void Synchronize_SizingNames(const std::vector<VString>& inNames);
    void Synchronize_Enums() {}
    // The lists a subform picks its forms from, for a table of the
    // document's database (0: the project forms): "subform::detailForms"
    // (a table's forms of kinds 0, 1 and 3, else every project form) and
    // "subform::listForms" (a table's forms of kinds 0, 2 and 4) or
    // "subform::projectForms". Built again only for another table or
    // database, or after ForgetSubformTable.
    static constexpr const char* kSubformDetailForms = "subform::detailForms";
    static constexpr const char* kSubformListForms = "subform::listForms";
    static constexpr const char* kSubformProjectForms = "subform::projectForms";
    void Synchronize_SubformTable(short inTable, const VJSONLayoutDocument& inDocument);
    void ForgetSubformTable() { fSubformTable = -1; }

    // The property ids the list shows for an object kind (and for a
    // sub-object kind). A kind without a definition lists every id.
    void SetControlDefinition(int inKind, std::set<int32_t> inIDs);
    void SetSubObjectDefinition(int inKind, std::set<int32_t> inIDs);
    bool IsListed(int inKind, bool inSubObject, int32_t inID) const;

    // The kinds an object may be turned into: the editor's kind lists
    // (kTransformKindLists of them), each with the names of its kinds, and
    // the names of every object kind.
    static constexpr int kTransformKindLists = 9;
    void SetTransformKindList(int inIndex, std::vector<int32_t> inKinds, VJSONArray* inNames);
    // Null for an index outside the lists.
    const std::vector<int32_t>* GetTransformKindList(int inIndex) const;
    VJSONArray* GetTransformKindNames(const std::vector<int32_t>* inList) const;
    void SetKindNames(int inKind, VJSONArray* inNames);
    VJSONArray* GetKindNames(int inKind) const;

private:
    struct KindList {
        std::vector<int32_t> fKinds;
        VRefPtr<VJSONArray> fNames;
    };
    KindList fKindLists[kTransformKindLists];
    std::map<int, VRefPtr<VJSONArray>> fKindNames;
    std::map<VString, std::unique_ptr<VChoiceListEx>, bool (*)(const VString&, const VString&)> fLists;
    std::map<int, std::set<int32_t>> fControls, fSubObjects;
    uint32_t fTipsStamp = 0;
    short fSubformTable = -1;
    const V8ZDatabase* fSubformDatabase = nullptr;
};

class VFormEditorMgr_JSON {
public:
    // Null before Init.
    static VFormEditorMgr_JSON* Get();
    // Makes the manager and its globals once.
    static void Init(bool inUnused);

    LayoutEditor_Globals_JSONForm& GetGlobals() { return fGlobals; }

private:
    VFormEditorMgr_JSON() = default;
    LayoutEditor_Globals_JSONForm fGlobals;
};

}   // namespace ovak

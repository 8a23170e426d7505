// The table of the product's widget classes, filled from the list of form
// object kinds: each kind registers its widget from its widget's file.
#include "formeditor/widgets/detail/VJsonWidgets.h"

#include <algorithm>
#include <vector>

namespace ovak {
namespace VJsonWidgets {

namespace {

std::vector<WidgetKind>& Storage()
{
    static std::vector<WidgetKind> sEntries;
    return sEntries;
}

// The entries with their type words as strings, made once: every object of
// a form read looks its type up here.
struct Table {
    const std::vector<WidgetKind>* fEntries;
    std::vector<VString> fWords;
};

const Table& Filled()
{
    static const Table sTable = [] {
#define OVAK_REGISTER_WIDGET_KIND(name) widgetkind_##name();
#define OVAK_NO_WIDGET_KIND(name)
        OVAK_FORM_OBJECT_KINDS(OVAK_REGISTER_WIDGET_KIND, OVAK_NO_WIDGET_KIND)
#undef OVAK_REGISTER_WIDGET_KIND
#undef OVAK_NO_WIDGET_KIND
        Table table{&Storage(), {}};
        for (const WidgetKind& e : Storage())
            table.fWords.emplace_back(e.fType);
        return table;
    }();
    return sTable;
}

}   // namespace

void Register(const WidgetKind& inKind) { Storage().push_back(inKind); }

const std::vector<VString>& WidgetTypeWords() { return Filled().fWords; }

VJsonLayoutObject::Builder FindBuilder(const VString& inType)
{
    const Table& table = Filled();
    for (size_t i = 0; i < table.fWords.size(); ++i)
        if (inType.EqualToStringRaw(table.fWords[i]))
            return (*table.fEntries)[i].fLoad;
    return nullptr;
}

NewBuilder FindNewBuilder(const VString& inType, VString* outType)
{
    const Table& table = Filled();
    for (size_t i = 0; i < table.fWords.size(); ++i)
        if (inType.EqualToString(table.fWords[i], false)) {
            if (outType != nullptr)
                *outType = table.fWords[i];
            return (*table.fEntries)[i].fCreate;
        }
    return nullptr;
}

int EditorKindOf(const VString& inType)
{
    const Table& table = Filled();
    for (size_t i = 0; i < table.fWords.size(); ++i)
        if (inType.EqualToStringRaw(table.fWords[i]))
            return (*table.fEntries)[i].fEditorKind;
    return -1;
}

const WidgetKind* FindEditorKind(int inEditorKind)
{
    const int kind = std::min(inEditorKind, 100);
    for (const WidgetKind& entry : *Filled().fEntries)
        if (entry.fEditorKind == kind)
            return &entry;
    return nullptr;
}

}   // namespace VJsonWidgets
}   // namespace ovak

// Reading the mover's bag of dragged design objects.
#include "formeditor/widgets/detail/VJsonWidgetMoverScrap.h"

#include "forms/runtime/VFormDragDrop.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VScrap.h"

namespace ovak {
namespace widgetscrap {

namespace {

const VValueBag::StKey kMoverObjects("objects");
const VValueBag::StKey kMoverKind("kind");
const VValueBag::StKey kMoverName("name");
const VValueBag::StKey kMoverTableID("table_id");
const VValueBag::StKey kMoverFieldID("field_id");

// Calls inEach with every object of the kind in the mover's bag until it
// answers false.
template <class Each>
void ForEachMoverObject(const VScrap& inScrap, const char* inKind, Each inEach)
{
    // The bag lives only for this call and the array comes out of it, so inEach must copy what it
    // needs and keep no reference to the object.
    VValueBag bag;
    if (!inScrap.GetBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), bag))
        return;
    const VBagArray* objects = bag.GetElements(kMoverObjects);
    if (objects == nullptr)
        return;
    const VString kind(inKind);
    // Positions start at 1 and include GetCount(); an empty array runs no turn.
    for (VIndex i = 1; i <= objects->GetCount(); ++i) {
        const VValueBag* object = objects->GetNth(i);
        VString objectKind;
        // A null entry, one without a kind, or one of another kind is passed over and does not end
        // the walk.
        if (object == nullptr || !object->GetString(kMoverKind, objectKind) || !objectKind.EqualToStringRaw(kind))
            continue;
        if (!inEach(*object))
            return;
    }
}

}   // namespace

// Asks only whether the kind is present and never opens the bag, so true does not promise that
// GetDraggedFields finds anything.
bool HasDraggedFields(const VScrap& inScrap) { return inScrap.IsDataAvailable(VString(DBMOVER_SCRAP_KIND_FIELD)); }

// Appends to both vectors without clearing them first.
void GetDraggedFields(const VScrap& inScrap, std::vector<int>& outTables, std::vector<int>& outFields)
{
    ForEachMoverObject(inScrap, DBMOVER_SCRAP_KIND_FIELD, [&](const VValueBag& inObject) {
        int32_t table = 0, field = 0;
        // Both ids must be there before either is pushed, so that entry i of one vector always
        // belongs to entry i of the other.
        if (inObject.GetLong(kMoverTableID, table) && inObject.GetLong(kMoverFieldID, field)) {
            outTables.push_back(table);
            outFields.push_back(field);
        }
        return true;
    });
}

// On false, outTable and outName keep the values the caller gave them.
bool GetDraggedForm(const VScrap& inScrap, int& outTable, VString& outName)
{
    bool found = false;
    ForEachMoverObject(inScrap, DBMOVER_SCRAP_KIND_EDITOR_FORM, [&](const VValueBag& inObject) {
        VString name;
        // A form without a name is skipped and the search goes on to the next one.
        if (!inObject.GetString(kMoverName, name) || name.IsEmpty())
            return true;
        int32_t table = 0;
        (void)inObject.GetLong(kMoverTableID, table);   // absent: a project form
        outTable = table;
        outName = name;
        found = true;
        // Answering false ends the walk, so the first named form wins.
        return false;
    });
    return found;
}

}   // namespace widgetscrap
}   // namespace ovak

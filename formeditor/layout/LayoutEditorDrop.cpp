// Drops into the binary form editor: which drags it takes, the objects a
// drop makes (the objects of another form, field objects for dragged
// fields, a picture or a text), their preview while the drag passes, the
// object under the mouse that takes a drop itself, and the drop as one undo
// step.
#include <algorithm>
#include <vector>

#include "database/V8ZDatabase.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/widgets/detail/VJsonWidgetMoverScrap.h"
#include "forms/runtime/VFormDragDrop.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VScrap.h"

namespace ovak {

namespace {

const VValueBag::StKey kLydr_FormID("form_fo8z_id");
const VValueBag::StKey kLydr_SourceUUID("source_database_uuid");

// The identity of the document's database as drags name it: its engine
// base's UUID (empty: none, which no drag matches).
VString lydr_DatabaseUUID(const VIFFLayoutContent* inDocument)
{
    VString uuid;
    V8ZDatabase* database = inDocument != nullptr ? inDocument->GetDatabase() : nullptr;
    if (database != nullptr && database->GetDB8ZBase() != nullptr)
        database->GetDB8ZBase()->GetUUID().GetString(uuid);
    return uuid;
}

// An empty UUID in the bag matches nothing, even when the document has none either; otherwise two
// databases without an identity would pass for the same one.
bool lydr_SameDatabase(const VIFFLayoutContent* inDocument, const VValueBag& inBag)
{
    VString uuid;
    (void)inBag.GetString(kLydr_SourceUUID, uuid);
    return !uuid.IsEmpty() && uuid == lydr_DatabaseUUID(inDocument);
}

bool lydr_MoverBag(const VScrap& inDrag, VValueBag& outBag)
{
    return inDrag.GetBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), outBag);
}

void lydr_Offset(::LayoutObject* ioObject, int inDH, int inDV)
{
    Rect r = ioObject->GetBounds();
    r.left = int16_t(r.left + inDH);
    r.right = int16_t(r.right + inDH);
    r.top = int16_t(r.top + inDV);
    r.bottom = int16_t(r.bottom + inDV);
    ioObject->SetBounds(r);
}

// Centres a new object of its default size on a form point.
void lydr_CentreOn(::LayoutObject* ioObject, Point inForm)
{
    const Rect r = ioObject->GetBounds();
    const int width = r.right - r.left, height = r.bottom - r.top;
    // The far edges are computed from the near ones and not by adding half the size again, so odd
    // sizes survive: a height of 15 centred on 100 gives 93 to 108, not 93 to 107.
    ioObject->SetBounds(Rect{int16_t(inForm.v - height / 2), int16_t(inForm.h - width / 2),
                             int16_t(inForm.v - height / 2 + height), int16_t(inForm.h - width / 2 + width)});
}

}   // namespace

// fDragged owns its chain until a drop hands it on. Resetting it makes a second call harmless and
// lets CreateDroppedObjects work again, as that refuses while a chain is held.
void LayoutEditor::DeleteDragged()
{
    if (fDragged != nullptr)
        VIFFDeleteChain(fDragged);
    fDragged = nullptr;
}

// A drag with a layout editor bag is judged by that bag alone and does not fall through to the
// picture and text tests. Forms and fields need a mover bag from this database.
bool LayoutEditor::DoCanAcceptDrag(const VScrap* inDrag) const
{
    if (inDrag == nullptr || fDocument == nullptr)
        return false;
    VValueBag source;
    if (inDrag->GetBag(VString(SCRAP_KIND_LAYOUT_EDITOR), source)) {
        int32_t formID = 0;
        // Without a form number the origin cannot be compared with this form, so the drag is
        // refused. The number alone would not do either, since another database can use the same
        // one.
        if (!source.GetLong(kLydr_FormID, formID))
            return false;
        // Objects dragged from this very form are refused.
        if (lydr_SameDatabase(fDocument, source) && formID == fDocument->GetFormID())
            return false;
        return inDrag->IsDataAvailable(VString(SCRAP_KIND_LAYOUT_OBJECT));
    }
    VValueBag mover;
    const bool sameDatabase = lydr_MoverBag(*inDrag, mover) && lydr_SameDatabase(fDocument, mover);
    if (inDrag->IsDataAvailable(VString(DBMOVER_SCRAP_KIND_EDITOR_FORM)) && sameDatabase) {
        int table = 0;
        VString name;
        // A form of another table becomes a subform; its own table's form
        // never shows inside itself.
        if (widgetscrap::GetDraggedForm(*inDrag, table, name) && table != 0 && table != fDocument->GetFormTable())
            return true;
    }
    if (inDrag->IsDataAvailable(VString(DBMOVER_SCRAP_KIND_FIELD)) && sameDatabase)
        return true;
    // Also reached by form and field drags that the tests above did not take, which then count as
    // any other picture or text.
    return inDrag->IsPictureAvailable() || inDrag->IsTextAvailable();
}

// Leaves the new objects in fDragged, and true means that it holds some. The kinds are tried in a
// fixed order, from layout objects down to plain text, since one drag can carry several of them.
bool LayoutEditor::CreateDroppedObjects(Point inViewPoint, const VScrap* inDrag, bool inPreview)
{
    if (fDragged != nullptr || !IsUnlocked() || inDrag == nullptr || fDocument == nullptr)
        return false;
    const Point form = ViewToForm(inViewPoint);
    VValueBag bag;
    if (inDrag->GetBag(VString(SCRAP_KIND_LAYOUT_EDITOR), bag) &&
        inDrag->IsDataAvailable(VString(SCRAP_KIND_LAYOUT_OBJECT))) {
        // Library objects are not built while the drag passes; DoReceiveDrag calls again with
        // inPreview false and makes them then.
        if (inPreview && inDrag->IsDataAvailable(VString(SCRAP_KIND_OBJECT_LIBRARY)))
            return false;
        fDragged = fDocument->GetLayoutObjectsFromScrap(*inDrag);
        (void)MoveDraggedObjects(inViewPoint, false);
        return fDragged != nullptr;
    }
    if (inDrag->IsDataAvailable(VString(DBMOVER_SCRAP_KIND_EDITOR_FORM)) && DoCanAcceptDrag(inDrag)) {
        int table = 0;
        VString name;
        if (widgetscrap::GetDraggedForm(*inDrag, table, name) && table != 0) {
            ::LayoutObject* object = fDocument->CreateNewObject(ObjectKindFromToolKind(60), form, true, false);
            if (auto* subform = dynamic_cast<SubformObject*>(object)) {
                subform->SetAppearance(4);
                subform->SetDroppedForm(*fDocument, int16_t(table), name);
                const Rect r = subform->GetBounds();
                // The height is set to 100 and the width stays that of the new object.
                subform->SetBounds(Rect{r.top, r.left, int16_t(r.top + 100), r.right});
                fDragged = subform;
                (void)MoveDraggedObjects(inViewPoint, false);
                return true;
            }
            VIFFDeleteChain(object);
        }
    }
    if (inDrag->IsDataAvailable(VString(DBMOVER_SCRAP_KIND_FIELD))) {
        std::vector<int> tables, fields;
        widgetscrap::GetDraggedFields(*inDrag, tables, fields);
        ::LayoutObject* last = nullptr;
        const int16_t defaultTable = fDocument->GetDefaultTable();
        for (size_t i = 0; i < tables.size() && i < fields.size(); ++i) {
            // Numbers a structure cannot have name no field.
            if (tables[i] < 1 || tables[i] > 32767 || fields[i] < 1 || fields[i] > 32767)
                continue;
            // A field object of its default size, each 10 below the one
            // before.
            fDocument->SetDefaultTable(int16_t(tables[i]));
            ::LayoutObject* object = fDocument->CreateNewObject(12, Point{0, 0}, true, false);
            // Restored before the null test, so that a failed creation cannot leave the document
            // with the dragged field's table as its default.
            fDocument->SetDefaultTable(defaultTable);
            if (object == nullptr)
                continue;
            auto* field = dynamic_cast<FieldObject*>(object);
            if (field != nullptr) {
                field->fTableNumber = int16_t(tables[i]);
                field->fFieldNumber = int16_t(fields[i]);
            }
            // The column is built from 0,0 and moved to the mouse as a whole afterwards. With
            // fields 15 high the tops are 0, 25 and 50.
            const int16_t top = last != nullptr ? int16_t(last->GetBounds().bottom + 10) : 0;
            const Rect r = object->GetBounds();
            object->SetBounds(Rect{top, 0, int16_t(top + r.bottom - r.top), int16_t(r.right - r.left)});
            if (last == nullptr)
                fDragged = object;
            else {
                // Both directions are linked, as the chain is walked by its next pointers and
                // handed on as one list.
                last->SetNextObject(object);
                object->SetPreviousObject(last);
            }
            last = object;
        }
        (void)MoveDraggedObjects(inViewPoint, false);
        return fDragged != nullptr;
    }
    if (inPreview)
        return false;   // pictures and texts show nothing while dragged
    if (inDrag->IsPictureAvailable() || inDrag->IsDataAvailable(VString(SCRAP_KIND_VPICTURE_PROXY))) {
        // When no picture object can be made, the drag still gets its chance as text below.
        if (::LayoutObject* picture = CreatePictObjFromScrap(*inDrag)) {
            lydr_CentreOn(picture, form);
            fDragged = picture;
            return true;
        }
    }
    VString text;
    if (inDrag->IsTextAvailable() && inDrag->GetText(text) && !text.IsEmpty()) {
        ::LayoutObject* object = fDocument->CreateNewObject(7, form, true, false);
        auto* textObject = dynamic_cast<TextObject*>(object);
        if (textObject == nullptr) {
            VIFFDeleteChain(object);
            return false;
        }
        textObject->_SetText(text);
        lydr_CentreOn(object, form);
        fDragged = object;
        return true;
    }
    return false;
}

// Moves the whole chain by the distance between its head and the mouse, so the objects keep their
// places relative to each other. A head at 10,20 with the mouse at 110,70 shifts each object by
// 100 and 50. False means that nothing moved.
bool LayoutEditor::MoveDraggedObjects(Point inViewPoint, bool inCenter)
{
    if (fDragged == nullptr)
        return false;
    const Rect head = fDragged->GetBounds();
    // A Point takes its vertical value first, hence v before h.
    const Point target{ScreenToForm(inViewPoint.v, false), ScreenToForm(inViewPoint.h, true)};
    int dh = target.h - head.left, dv = target.v - head.top;
    if (inCenter) {
        dh -= (head.right - head.left) / 2;
        dv -= (head.bottom - head.top) / 2;
    }
    if (dh == 0 && dv == 0)
        return false;
    for (::LayoutObject* o = fDragged; o != nullptr; o = o->GetNextObject())
        lydr_Offset(o, dh, dv);
    return true;
}

void LayoutEditor::DoDragEnter(Point inViewPoint, const VScrap& inDrag) { DoDragOver(inViewPoint, inDrag); }

void LayoutEditor::DoDragOver(Point inViewPoint, const VScrap& inDrag)
{
    if (fDocument == nullptr)
        return;
    const Point form = ViewToForm(inViewPoint);
    ::LayoutObject* under = QuelObject(form, false);
    // AllowDrop is asked when the object under the mouse differs from the present target. An
    // object that refused leaves the target null, so it is asked again at the next move.
    if (under != fDropTarget) {
        fDropTarget = under != nullptr && fDocument->AllowDrop(*under, inDrag, form) ? under : nullptr;
        RedrawContent();
    }
    // A target and a preview exclude each other: over an object that takes the drop itself, the
    // preview chain is deleted, and it is built again once the mouse has left that object.
    if (fDropTarget != nullptr) {
        DeleteDragged();
        return;
    }
    if (fDragged == nullptr)
        (void)CreateDroppedObjects(inViewPoint, &inDrag, true);
    if (MoveDraggedObjects(inViewPoint, false))
        RedrawContent();
}

void LayoutEditor::DoDragLeave()
{
    // Tested before the two members are cleared, since afterwards nothing would tell that a
    // preview or target was showing.
    if (fDragged != nullptr || fDropTarget != nullptr)
        RedrawContent();
    DeleteDragged();
    fDropTarget = nullptr;
}

bool LayoutEditor::DoReceiveDrag(Point inViewPoint, const VScrap& inDrag)
{
    if (fDocument == nullptr)
        return false;
    if (!IsUnlocked()) {
        DoDragLeave();
        return false;
    }
    const Point form = ViewToForm(inViewPoint);
    // The target is asked again at the point of the drop, because the last answer may date from
    // another position. If it refuses or HandleDrop fails, the drop goes on as one onto the page.
    if (fDropTarget != nullptr && fDocument->AllowDrop(*fDropTarget, inDrag, form) &&
        fDocument->HandleDrop(*fDropTarget, inDrag)) {
        ::LayoutObject* target = fDropTarget;
        fDropTarget = nullptr;
        DeleteDragged();
        SelectObject(target);
        ++fDocument->GetHeader().geometryStamp;
        SetNeedsUpdatateAfterDrop(true);
        RedrawContent();
        return true;
    }
    fDropTarget = nullptr;
    if (!DoCanAcceptDrag(&inDrag)) {
        DeleteDragged();
        return false;
    }
    // A preview chain is reused as it stands. Kinds without a preview, such as pictures and texts,
    // are made here for the first time.
    if (fDragged == nullptr)
        (void)CreateDroppedObjects(inViewPoint, &inDrag, false);
    if (fDragged == nullptr)
        return false;
    ::LayoutObject* chain = fDragged;
    // Cleared before the chain is handed on, so that a later DeleteDragged cannot delete objects
    // that the page has taken over. From here the local pointer is the sole hold on them, which is
    // why the failure below deletes the chain itself.
    fDragged = nullptr;
    // Dropped from another database, the design objects they use are
    // saved there first, as for a paste; a cancelled transfer drops nothing.
    if (!fDocument->PasteDependencies(chain, inDrag)) {
        VIFFDeleteChain(chain);
        RedrawContent();
        return false;
    }
    // One undo step; the objects end the page, named uniquely and
    // selected.
    fDocument->PasteLayoutObjects(chain, false);
    SetNeedsUpdatateAfterDrop(true);
    RedrawContent();
    return true;
}

}   // namespace ovak

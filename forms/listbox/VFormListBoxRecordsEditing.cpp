// Editing the cells of a list box over records (see the header): the row's
// record loaded for the edit, the stored value saved into it, and the
// record unloaded when the edit leaves its row.
#include "database/VDBTableContext.h"
#include "forms/listbox/detail/VFormListBoxRecords.h"
#include "forms/runtime/VListDataEntry.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridDataExpression.h"
#include "listbox/VGridView.h"
#include "interpreter/run/VFormulaObject.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VTickClock.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// Loads the record for writing, with its many-to-one records.
constexpr uint32_t kGotoForEdit = 2;
// A field column's value is saved with its many-to-one records.
constexpr uint32_t kSaveWithLinks = 2;

}   // namespace

bool VFormListBoxRecords::LoadRowRecord(int32_t inRow, bool& outLoaded)
{
    outLoaded = false;
    VDBTableContext* t = TableContext();
    if (t == nullptr)
        return false;
    if (fKind == kGrid_NamedSelection) {
        const int32_t record = GetRecordNumberAt(inRow);
        if (record < 0)
            return false;
        if (t->IsCurrentRecordLoaded() && t->GetCurrentLoadedRecordNumber() == record)
            return true;
        outLoaded = true;
        return t->GotoRecord(record, kGotoForEdit) && t->IsCurrentRecordLoaded();
    }
    if (t->GetCurrentSelectedRecordNumber() == inRow - 1 && t->IsCurrentRecordLoaded())
        return true;
    outLoaded = true;
    return t->GotoSelectedRecord(inRow - 1, kGotoForEdit) && t->IsCurrentRecordLoaded();
}

void VFormListBoxRecords::RereadRow(int32_t inRow)
{
    if (inRow < fCacheFirst || inRow >= fCacheFirst + int32_t(fLoaded.size()))
        return;
    ReadRowValues(CachedData(), inRow);
}

VJSONValue VFormListBoxRecords::EditedElement(int32_t inRow) const
{
    if (inRow < 1 || inRow > GetDataRowCount())
        return VJSONValue(JSON_null);
    if (fArray)
        return size_t(inRow) <= fArray->GetCount() ? fArray->GetAt(size_t(inRow - 1)) : VJSONValue(JSON_null);
    if (!fEntities)
        return VJSONValue(JSON_null);
    // An entity read for the row alone would lose the typed value at the
    // next read: only the current item's entity, which keeps its changes
    // until a method saves them, is edited.
    VRefPtr<CDB8ZEntity> current = CurrentEntity();
    if (!current || inRow - 1 != fCollectionPosition || current->GetRecordID() != fEntities->GetRecordID(inRow - 1))
        return VJSONValue(JSON_null);
    VRefPtr<VJSONObject> object = AdoptRef(CDB8ZManager::Get()->NewEntityObject(current.Get()));
    return VJSONValue(object.Get());
}

bool VFormListBoxRecords::_LoadCellData(int32_t inColumn, int32_t inRow, bool inReport)
{
    VGridDataExpression* data = ColumnData(inColumn);
    if (GetGridView() == nullptr || inRow < 1 || inRow > GetDataRowCount() || data == nullptr)
        return false;
    // A collection's cell is written through its element as This: an
    // object element, or the entity the current item holds.
    if (fKind == kGrid_Collection)
        return !data->IsReadOnly() && EditedElement(inRow).IsObject();
    if (ColumnField(inColumn) == 0)
        return !data->IsReadOnly();
    // Another row loaded for an edit is left first, without saving.
    if (fLoadedRow >= 0 && fLoadedRow != inRow - 1)
        _UnloadRowData(fLoadedRow + 1, false);
    VDBTableContext* t = TableContext();
    bool loadedHere = false;
    const bool kept = IsKeptRecordCurrent();
    const bool loaded = LoadRowRecord(inRow, loadedHere);
    if (loaded && !t->IsCurrentRecordReadOnly()) {
        // A record already loaded for this row stays the edit's; one kept
        // from an earlier edit is this edit's and waits no more for idle.
        if (fLoadedRow != inRow - 1)
            fLoadedForEdit = loadedHere || (kept && IsKeptRecordCurrent());
        if (IsKeptRecordCurrent())
            ForgetServerRecord();
        fLoadedRow = inRow - 1;
        return true;
    }
    // Held by another process: told once, and the cell stays read-only.
    if (loaded && !t->IsReadOnly() && inReport)
        dejaoccupe(t, GetZ() != nullptr ? GetZ()->GetWindow() : VWindow());
    if (loadedHere)
        (void)t->UnloadCurrentRecord(true);
    return false;
}

void VFormListBoxRecords::_UnloadRowData(int32_t inRow, bool inSave)
{
    (void)inRow;
    if (fLoadedRow < 0)
        return;
    VDBTableContext* t = TableContext();
    const int32_t row = fLoadedRow;
    const bool loadedHere = fLoadedForEdit;
    fLoadedRow = -1;
    fLoadedForEdit = false;
    if (t == nullptr || !t->IsCurrentRecordLoaded())
        return;
    const bool current = fKind == kGrid_NamedSelection ? t->GetCurrentLoadedRecordNumber() == GetRecordNumberAt(row + 1)
                                                       : t->GetCurrentSelectedRecordNumber() == row;
    if (!current)
        return;
    bool saved = true;
    if (inSave)
        saved = t->SaveCurrentRecord(kSaveWithLinks);
    // The record that was current before the edit stays loaded; the
    // position stays on the row. A remote client keeps the edit's record a
    // while, once nothing of it waits to be saved (a cancelled edit's
    // record goes, with what it held).
    if (loadedHere && saved && IsServedRemotely() && !t->IsCurrentRecordModified(false))
        KeepRecordForServerRelease();
    else if (loadedHere)
        (void)t->UnloadCurrentRecord(true);
}

bool VFormListBoxRecords::_SetCellValue(int32_t inColumn, int32_t inRow, const VGridCellValue& inNewValue,
                                        const VGridCellValue& inOldValue)
{
    (void)inOldValue;
    VGridDataExpression* data = ColumnData(inColumn);
    if (GetGridView() == nullptr || data == nullptr || inRow < 1 || inRow > GetDataRowCount())
        return false;
    if (fKind == kGrid_Collection) {
        const VJSONValue element = EditedElement(inRow);
        VDBLanguageContext* language = Language();
        if (language == nullptr || !element.IsObject())
            return false;
        PushThisObject(language, element);
        const int32_t error = data->SetRowValue(inRow, inNewValue, -10000, nullptr);
        PopThisObject(language);
        if (error != 0)
            return false;
        // The element changed in place: the rows and footers are read again.
        TouchDataCache();
        RequestInval(false);
        return true;
    }
    if (ColumnField(inColumn) == 0) {
        // The expression assigns the value; the rows are read again.
        if (data->SetRowValue(inRow, inNewValue, -10000, nullptr) != 0)
            return false;
        TouchDataCache();
        RequestInval(false);
        return true;
    }
    VDBTableContext* t = TableContext();
    bool loadedHere = false;
    const bool kept = IsKeptRecordCurrent();
    if (!LoadRowRecord(inRow, loadedHere) || t->IsCurrentRecordReadOnly()) {
        if (loadedHere)
            (void)t->UnloadCurrentRecord(true);
        return false;
    }
    // The record kept from an earlier edit of the row is this one's.
    const bool fromEdit = loadedHere || (kept && IsKeptRecordCurrent() && fLoadedRow != inRow - 1);
    bool saved = false;
    if (data->SetRowValue(inRow, inNewValue, 0, nullptr) == 0) {
        // The other columns of the row may depend on the field.
        RereadRow(inRow);
        saved = t->SaveCurrentRecord(kSaveWithLinks);
    }
    // A remote client keeps the saved record loaded a while: the row's
    // next edits find it loaded and locked.
    if (fromEdit && saved && IsServedRemotely() && !t->IsCurrentRecordModified(false)) {
        KeepRecordForServerRelease();
    } else if (fromEdit) {
        ForgetServerRecord();
        (void)t->UnloadCurrentRecord(true);
    }
    RequestInval(false);
    return saved;
}

bool VFormListBoxRecords::IsServedRemotely() const
{
    VDBTableContext* t = TableContext();
    CDB8ZBaseContext* context = t != nullptr ? t->GetDB8ZBaseContext() : nullptr;
    return context != nullptr && context->GetBase() != nullptr && context->GetBase()->IsRemote();
}

bool VFormListBoxRecords::IsKeptRecordCurrent() const
{
    VDBTableContext* t = TableContext();
    return fServerRecord >= 0 && t != nullptr && t->IsCurrentRecordLoaded() &&
           t->GetCurrentLoadedRecordNumber() == fServerRecord;
}

void VFormListBoxRecords::KeepRecordForServerRelease()
{
    VDBTableContext* t = TableContext();
    if (t == nullptr || !t->IsCurrentRecordLoaded())
        return;
    fServerRecord = t->GetCurrentLoadedRecordNumber();
    fServerReleaseAt = VTickClock::GetTicks() + kServerRecordReleaseDelay;
    fServerReleasePending = true;
}

void VFormListBoxRecords::ForgetServerRecord()
{
    fServerRecord = -1;
    fServerReleasePending = false;
}

void VFormListBoxRecords::GiveBackKeptRecord()
{
    const bool current = IsKeptRecordCurrent();
    ForgetServerRecord();
    if (current && fLoadedRow < 0)
        (void)TableContext()->UnloadCurrentRecord(true);
}

void VFormListBoxRecords::_DoIdleWork()
{
    // Tick counts wrap: the difference tells whether the time has come.
    if (fServerReleasePending && int32_t(VTickClock::GetTicks() - fServerReleaseAt) >= 0)
        GiveBackKeptRecord();
}

void VFormListBoxRecords::DoPageClosed(int32_t inPage)
{
    // An edit under way ends first; then the record it kept goes.
    VFormListBox::DoPageClosed(inPage);
    if (fServerRecord >= 0)
        GiveBackKeptRecord();
}

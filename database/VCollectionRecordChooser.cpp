// The record chooser's collection (labels built column by column) and the
// choice of a record through the "Select Record" dialog procedure.
#include "database/detail/VCollectionRecordChooser.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBVirtualNames.h"
#include "values/VTree.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"

using namespace ovak;

namespace {

// Used until another procedure is installed. It reports a cancel, so ChooseRecordInSelection
// returns false instead of waiting for a user who cannot answer.
bool dbrc_HeadlessSelectRecord(const VSelectRecordDialog& inDialog, int32_t& ioSelected)
{
    std::fprintf(stderr, "Select Record: %s, %s records (cancelled: no display)\n",
                 inDialog.vTitre.ToStdString().c_str(), inDialog.vNbRecords.ToStdString().c_str());
    ioSelected = -1;
    return false;
}

// Atomic, so it can be replaced while another process is choosing. It starts non-null and the
// setter keeps it so, which lets the caller use it without a test.
std::atomic<dbrc_detail::SelectRecordProc> gSelectRecordProc{&dbrc_HeadlessSelectRecord};

}  // namespace

void dbrc_detail::SetSelectRecordProc(SelectRecordProc inProc)
{
    gSelectRecordProc = inProc != nullptr ? inProc : &dbrc_HeadlessSelectRecord;
}

// Builds one label over successive calls, so column 1 must come before column 2 of the same row.
// "Smith" then "Paris" gives "Smith  (Paris)"; an empty second column adds no brackets. A value
// that cannot be converted counts as empty text.
VError VCollectionRecordChooser::SetNthElement(int32_t inRow, int32_t inColumn, const VValueSingle& inValue)
{
    champvar_template<256> cell{};
    VString text;
    if (VValueToCV(inValue, &cell) == 0)
        (void)CVToString(cell, text);
    DisposeCV(&cell);   // a text cell holds its own buffer
    if (inColumn == 1) {
        fPending = text;
    } else if (text.GetLength() > 0) {
        fPending += VString("  (");
        fPending += text;
        fPending += VString(")");
    }
    // Without a choice field column 1 already completes the row; with one, the item waits for
    // column 2. The row number goes with the item because two records may have the same label.
    const bool rowComplete = fChoiceField == nullptr || inColumn == 2;
    if (rowComplete && fTree != nullptr) {
        VTreeItem* item = fTree->NewChild(fPending, 0, nullptr);
        VTreeCustomData::SetCustomDataXl(item, inRow);
    }
    return VE_OK;
}

// The collection is filled through SetNthElement alone; these other operations fail at once and
// leave the tree as it is.
VError VCollectionRecordChooser::SetNthElementRawData() const { return VE_UNKNOWN_ERROR; }
VError VCollectionRecordChooser::GetNthElement() const { return VE_UNKNOWN_ERROR; }
VError VCollectionRecordChooser::AddOneElement() const { return VE_UNKNOWN_ERROR; }
VError VCollectionRecordChooser::PutInto() const { return MakeDB8ZError(1091); }
VError VCollectionRecordChooser::GetFrom() const { return MakeDB8ZError(1091); }

// Returns true only when the dialog is validated; *outChosen is then the row number that
// SetNthElement stored with the item. It is 0 whenever the result is false.
bool ChooseRecordInSelection(CDB8ZBaseContext* inContext, CDB8ZSelection* inSelection, short inField,
                             short inChoiceField, ::VFormContext* inForm, int64_t* outChosen)
{
    if (outChosen != nullptr)
        *outChosen = 0;
    if (inSelection == nullptr)
        return false;
    VRefPtr<VTree> tree(new VTree(db_GetHostDatabase()), false);
    const int32_t count = inSelection->CountRecords();
    VDB8ZTableProxy* table = GetCritHandle(inSelection->GetTableNum());
    if (table == nullptr)
        return false;
    {
        VRefPtr<CDB8ZField> field(table->RetainDB8ZField(inField), false);
        VRefPtr<CDB8ZField> choice(inChoiceField >= 1 ? table->RetainDB8ZField(inChoiceField) : nullptr, false);
        if (!field)
            return false;
        VCollectionRecordChooser chooser(tree.Get(), field.Get(), choice.Get());
        // Zero-based number of the last row to list: 3 records give 2, an empty selection gives
        // -1.
        const int32_t last = std::min(count, dbrc_detail::kMaxListedRecords) - 1;
        if (DB8ZDeliverSelection(*inSelection, inContext, chooser, 0, last) != VE_OK)
            VErrorContext::Current().Clear();   // what was delivered is still offered
    }
    if (!tree->HasChildren())
        return false;

    VSelectRecordDialog dialog;
    GetVirtualTableName(table, dialog.vTitre, false);
    // The full count of the selection, even when the list itself is cut at kMaxListedRecords.
    dialog.vNbRecords = VString(std::to_string(count).c_str());
    if (count > dbrc_detail::kMaxListedRecords) {
        V8ZDatabase* host = db_GetHostDatabase();
        dialog.fTruncated = true;
        if (host == nullptr || !db_LocalizeStrSharpCode(host, 852, 51, dialog.vWarning))
            dialog.vWarning.Clear();
    }
    dialog.tRecords = tree.Get();
    dialog.fParentForm = inForm;
    int32_t selected = 0;   // the first item
    const bool validated = gSelectRecordProc.load()(dialog, selected);
    if (!validated)
        return false;
    // A validated dialog with a negative selection leaves item null, so the result is true with 0
    // chosen.
    const VTreeItem* item = selected >= 0 ? tree->GetChildAt(size_t(selected)) : nullptr;
    if (outChosen != nullptr)
        *outChosen = item != nullptr ? VTreeCustomData::GetCustomDataXl(item) : 0;
    return true;
}

// The record chooser: the values of a selection's records collected into a
// list (one item per record: the field's value, then the choice field's
// value in parentheses), and the "Select Record" dialog that lets the user
// pick one of them. The dialog itself is run by the GUI layer through a
// procedure it installs; headless, the choice is logged and cancelled.
// Thread rule: the chooser belongs to the caller's task.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/engine/DB8ZCollection.h"

namespace ovak {
class CDB8ZBaseContext;
class CDB8ZField;
class CDB8ZSelection;
class VTree;
class VValueSingle;
}   // namespace ovak

class VFormContext;

class VCollectionRecordChooser : public ovak::VObject, public ovak::DB8ZCollectionManager {
public:
    VCollectionRecordChooser(ovak::VTree* inTree, ovak::CDB8ZField* inField, ovak::CDB8ZField* inChoiceField)
        : fTree(inTree), fField(inField), fChoiceField(inChoiceField)
    {}

    int32_t GetNumberOfColumns() const override { return fChoiceField != nullptr ? 2 : 1; }
    ovak::CDB8ZField* GetColumnRef(int32_t inColumn) const override { return inColumn == 1 ? fField : fChoiceField; }
    void GetColumnAttributeRef(int32_t inColumn, ovak::VString& outPath) const override { outPath.Clear(); }
    [[nodiscard]] ovak::VError SetNthElement(int32_t inRow, int32_t inColumn,
                                             const ovak::VValueSingle& inValue) override;
    [[nodiscard]] ovak::VError SetCollectionSize(int32_t inSize) override { return ovak::VE_OK; }
    int32_t GetCollectionSize() const override { return 0; }
    bool AcceptRawData() const override { return false; }
    uint32_t GetSignature() const override { return 0; }
    int32_t GetNthElementSpace() const { return 0; }
    int32_t WriteNthElementToPtr() const { return 0; }
    // Not supported by a chooser: toolbox error 1.
    [[nodiscard]] ovak::VError SetNthElementRawData() const;
    [[nodiscard]] ovak::VError GetNthElement() const;
    [[nodiscard]] ovak::VError AddOneElement() const;
    // Not supported by a chooser: engine error 1091.
    [[nodiscard]] ovak::VError PutInto() const;
    [[nodiscard]] ovak::VError GetFrom() const;

private:
    ovak::VTree* fTree;               // not owned
    ovak::CDB8ZField* fField;         // not owned
    ovak::CDB8ZField* fChoiceField;   // not owned, may be null
    ovak::VString fPending;           // the label of the row being built
};

// What the "Select Record" dialog shows, by its variable names.
struct VSelectRecordDialog {
    ovak::VString vTitre;       // the table's name
    ovak::VString vNbRecords;   // the selection's record count, as text
    ovak::VString vWarning;     // string 51 of list 852 when only the first 1000 are listed
    bool fTruncated = false;    // only the first 1000 records are listed
    ovak::VTree* tRecords = nullptr;
    ::VFormContext* fParentForm = nullptr;   // the dialog's parent window's form, may be null
};

// Lets the user choose a record of the selection in the "Select Record"
// dialog. True when a record was validated; outChosen gets its 1-based
// position in the selection (0 when cancelled or nothing could be listed).
[[nodiscard]] bool ChooseRecordInSelection(ovak::CDB8ZBaseContext* inContext, ovak::CDB8ZSelection* inSelection,
                                           short inField, short inChoiceField, ::VFormContext* inForm,
                                           int64_t* outChosen);

namespace dbrc_detail {
// Runs the dialog modally with the first item selected (ioSelected, a
// 0-based item index, -1 for none); "bok" is enabled only while an item is
// selected. True when validated. The default logs the dialog on stderr and
// cancels (headless).
using SelectRecordProc = bool (*)(const VSelectRecordDialog& inDialog, int32_t& ioSelected);
void SetSelectRecordProc(SelectRecordProc inProc);   // null: the default
inline constexpr int32_t kMaxListedRecords = 1000;
}   // namespace dbrc_detail

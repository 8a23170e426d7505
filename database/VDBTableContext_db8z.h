// The engine-backed table contexts of a process. VDBTableContext_db8z owns
// the engine table, installs and stamps the current record, runs the record
// stack of the language and the internal stack, and saves engine records
// turning three engine errors into language errors.
// VDBTableContext_db8z_Table adds the current selection and everything that
// moves through it: going to a record by position or number (locked unless
// read-only), creating, saving and deleting records, reducing the selection,
// and "LockedSet", the records an operation could not lock or delete.
// Thread rule: used only by the owning process's task; locking records
// across processes is the engine's.
#pragma once

#include <vector>

#include "database/VDBTableContext.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class CDB8ZSet;
}

class VDBBaseContext_db8z;
class VNamedSet;

// Flags of the record loads.
enum : uint32_t {
    kDBGoto_OneToMany = 0x01,
    kDBGoto_ManyToOne = 0x02,
    kDBGoto_ReadOnly = 0x04,
    kDBGoto_NewIfNone = 0x08,
    kDBGoto_DoNotLoad = 0x10,
    kDBGoto_Silent = 0x20,
    kDBGoto_ForceError = 0x40,
};

// Language errors of saving and loading records.
enum : int32_t {
    kDBErr_DuplicatedKey = -9998,
    kDBErr_SaveRefused1120 = -9987,
    kDBErr_SaveRefused1153 = -9999,
    kDBErr_RecordNotLoadable = -10503,
};

class VDBTableContext_db8z : public VDBTableContext {
public:
    VDBTableContext_db8z(VDBBaseContext_db8z* inBaseContext, ovak::VDB8ZTableProxy* inProxy);
    ~VDBTableContext_db8z() override;

    uint8_t GetFieldKind(int16_t inField, int16_t* outLength) override;
    VDBLanguageContext* GetLanguageContext() override;

    VDBBaseContext* GetBaseContext() const override;
    int32_t GetCurrentSelectedRecordNumber() const override;
    uint16_t GetCurrentRecordStamp() const override { return fStamp; }
    uint32_t GetCurrentRecordFieldStamp(int16_t inField) override;
    bool IsCurrentRecordModified(bool inIncludeManyToOne) const override;
    bool IsCurrentRecordReadOnly() const override;
    bool UnloadCurrentRecord(bool inKeepPosition) override;
    bool DetachCurrentRecord() override { return true; }

    void PopAllRecords() override;
    bool PushRecord() override;
    bool PullRecord() override;
    bool PushCurrentRecordInternally() override;
    bool PullCurrentRecordInternally() override;
    bool SwapCurrentRecordInternally() override;
    bool PopCurrentRecordInternally() override;

    ovak::CDB8ZTable* GetDB8ZTable() const override { return fTable.Get(); }
    ovak::CDB8ZBaseContext* GetDB8ZBaseContext() const override;

    // The current selection handed to the caller (none here).
    virtual ovak::CDB8ZSelection* GetAndForgetDB8ZSelection() { return nullptr; }
    // Installs a record (none: the null record) at a 1-based position.
    virtual void _SetCurrentRecord(int64_t inPosition, ovak::CDB8ZRecord* inRecord);

    // The engine record of the current record, none for the null record.
    ovak::CDB8ZRecord* GetCurrentDB8ZRecord() const;
    int64_t GetPosition() const { return fPosition; }
    void SetPosition(int64_t inPosition) { fPosition = inPosition; }
    VDBBaseContext_db8z* GetDB8ZBaseContextObject() const { return fBaseContext; }

    // Saves an engine record of any context: true when it was not modified,
    // is read-only or was written.
    [[nodiscard]] static bool _SaveRecord(ovak::CDB8ZRecord* inRecord);

protected:
    struct RecordInfo {
        VDBRecord* fRecord;   // one reference
        int64_t fPosition;
        uint16_t fStamp;
    };

    ovak::VRefPtr<ovak::CDB8ZTable> fTable;
    VDBBaseContext_db8z* fBaseContext;
    uint16_t fStamp = 0;
    int64_t fPosition = 0;
    std::vector<ovak::CDB8ZRecord*> fRecordStack;   // one reference each
    std::vector<RecordInfo> fInternalStack;
};

class VDBTableContext_db8z_Table : public VDBTableContext_db8z {
public:
    VDBTableContext_db8z_Table(VDBBaseContext_db8z* inBaseContext, ovak::VDB8ZTableProxy* inProxy);
    ~VDBTableContext_db8z_Table() override;

    int32_t CountRecords() const override;
    int32_t CountSelectedRecords() const override;
    int32_t GetSelectionStamp() const override;
    void AllRecords(uint32_t inFlags) override;
    void ReduceCurrentSelection(int32_t inCount) override;
    int32_t GetSequenceNumber() const override;
    int32_t GetCurrentSelectedRecordNumber() const override;

    bool GotoSelectedRecord(int32_t inIndex, uint32_t inFlags) override;
    bool GotoRecord(int32_t inRecordNumber, uint32_t inFlags) override;
    bool SaveCurrentRecord(uint32_t inFlags) override;
    bool CreateRecord(uint32_t inFlags) override;
    bool NextRecordAfterEndSelection() override;
    bool DeleteSelectedRecord(int32_t inIndex, uint32_t inMode) override;
    bool DeleteSelectedRecords(VDBLanguageContext* inContext) override;
    bool Truncate() override;
    bool DeleteRecord(int32_t inRecordNumber) override;
    bool AddNewRecordToSelection() override;
    bool AddRecordToSelection(int32_t inRecordNumber) override;
    bool OneRecordSelect() override;
    bool IsSubTable() const override { return false; }
    bool IsReadOnly() const override;
    void SetReadOnly(bool inReadOnly) override;
    int32_t GetSelectedRecordNumber(int32_t inRecordNumber) override;
    int32_t GetRecordNumber(int32_t inIndex) const override;
    bool IsRecordLoadable(int32_t inRecordNumber) const override;

    ovak::CDB8ZSelection* GetDB8ZSelection() const override { return fSelection; }
    void SetDB8ZSelection(ovak::CDB8ZSelection* inSelection) override { _SetCurrentSelection(inSelection); }
    ovak::CDB8ZSelection* GetAndForgetDB8ZSelection() override;
    void _SetCurrentRecord(int64_t inPosition, ovak::CDB8ZRecord* inRecord) override;

    void ExcludeFromAutoLinkActivation() override;
    void IncludeInAutoLinkActivation() override;
    // Loads the records of the automatic relations of the current record
    // (VDBAutomaticRelations.h), in the directions asked.
    void ActivateAutomaticLinks(bool inManyToOne, bool inOneToMany, bool inFlag) override;
    // Relations followed on request (VDBTableContextRelationOps.cpp).
    VDBTableContext* GetLinkDestination(int16_t inField, int16_t* outField) override;
    void ActivateManyToOneLink(int16_t inField, bool inOption) override;
    void ActivateOneToManyLinks() override;
    void ActivateOneToManyLinks(int16_t inField, bool inOption) override;
    // The one record of a relation field chosen (VDBTableContextChooseOne.cpp).
    bool ChooseManyToOneRecord(bool inActivateLinks, int16_t inField, bool inRelationOption, int16_t inChoiceField,
                               bool inCascade, VFormContext* inForm) override;
    void GetAutomaticManyToOneContexts(std::set<VDBTableContext*>& outContexts) const override;
    void GetAutomaticOneToManyContexts(std::set<VDBTableContext*>& outContexts) const override;
    bool IsExcludedFromAutoLinkActivation() const override;
    // The process's auto-load switches of the relations starting at a
    // field, or ending at it (VDBTableContextLinks.cpp).
    bool WithAutoManyToOneLink(int16_t inField) const override;
    bool WithAutoOneToManyLink(int16_t inField) const override;
    ELinkAutoLoadState GetAutoAller(int16_t inField) const override;
    ELinkAutoLoadState GetAutoRetour(int16_t inField) const override;
    [[nodiscard]] bool SetLinkAutoLoad(int16_t inField, ELinkAutoLoadState inManyToOne,
                                       ELinkAutoLoadState inOneToMany) override;
    void SetLinkAutoLoadAllFields(ELinkAutoLoadState inManyToOne, ELinkAutoLoadState inOneToMany) override;
    bool IsAutoOneToManyLinkTarget(int16_t inField) override;
    [[nodiscard]] uint64_t SetDB8ZSelectionFromStream(ovak::VStream* ioStream, bool inLoadRecord,
                                                      int32_t inPosition) override;

    int32_t WhoLockedCurrentRecord(int32_t* outTask, int32_t* outUser, ovak::VString& outUserName,
                                   ovak::VString& outHostName, ovak::VString& outTaskName,
                                   ovak::VString& outUserAlias) const override;

    // Saves the records on the one side of automatic relations (the
    // relation layer fills it in; nothing to save here).
    virtual bool SaveManyToOneLinkedRecords() { return true; }

    void _SetCurrentSelection(ovak::CDB8ZSelection* inSelection);
    [[nodiscard]] bool _BuildSingleRecordSelection(int32_t inRecordNumber);
    void _GotoFirstSelectedRecord(ovak::CDB8ZRecord* inFirst, uint32_t inFlags);
    [[nodiscard]] bool _GotoRecord(ovak::CDB8ZRecord* inRecord, int64_t inRecordID, int64_t inPosition,
                                   uint32_t inFlags);
    // Replaces "LockedSet" of the table: the records an operation could not
    // lock (none: empty). The process's named sets take it over when they
    // exist; until then the context keeps it.
    void _SetLockedSet(VDBLanguageContext* inContext, ovak::CDB8ZSet* inSet);
    ovak::CDB8ZSet* GetLockedSet() const { return fLockedSet; }

    // The table's user set (the records highlighted in its list form), made
    // on first use when inCreate; dropped by Reinit.
    VNamedSet* GetUserSet(bool inCreate);
    void _ReleaseUserSet();
    // A later request starts with a new user set.
    void ReleaseRequestState() override { _ReleaseUserSet(); }
    // Also drops the user set.
    void ReleaseDependencies() override;

    // Subtable contexts of this context's subtable fields, told of every
    // change of the current record (VDBSubTableContext.cpp).
    VDBTableContext* CreateSubTableContext(ovak::VDB8ZTableProxy* inProxy, int16_t inField) override;
    void _NotifySubTableContexts();
    void _ReleaseSubTableContexts();

private:
    ovak::CDB8ZSelection* fSelection = nullptr;    // one reference
    mutable ovak::CDB8ZRecord* fSpareNewRecord = nullptr;   // one reference
    ovak::CDB8ZSet* fLockedSet = nullptr;          // one reference
    VNamedSet* fUserSet = nullptr;                 // one reference
    std::vector<VDBTableContext*> fSubTableContexts;   // one reference each
    int16_t fTableNumberOfProxy = 0;
    bool fReadOnly = false;
    mutable int32_t fLastEngineSelectionStamp = 0;
    mutable int32_t fSelectionStamp = 0;
};

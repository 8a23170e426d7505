// The database state of one process in one database: its table contexts
// (one per table, made on first use), the stack of running triggers, the
// forced automatic-relation switches and the read-only states of tables.
// The engine implementation (VDBBaseContext_db8z.h) adds transactions and
// the engine-backed table contexts; VDBTableContext_void stands in for a
// table that no engine context can serve. Triggers run through an
// interface (IDBTriggerServices) that the process services install.
// Thread rule: a base context and its table contexts belong to one process
// and are used only by its task; nothing here takes a lock.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "database/VDBTableContext.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class V8ZDatabase;
class VStream;
}  // namespace ovak

// Database event codes of triggers.
enum : uint8_t {
    kDBTrigger_SaveNew = 1,
    kDBTrigger_SaveExisting = 2,
    kDBTrigger_Delete = 3,
    kDBTrigger_Load = 4,
};

// What running a trigger needs of the database and the language: whether
// the host database defines a trigger for a table and event, whether all
// triggers are enabled, and the run of the table's trigger method, which
// answers a language error (0 success) and puts the method's result in
// ioResult.
class IDBTriggerServices {
public:
    virtual ~IDBTriggerServices() = default;
    virtual bool IsTriggerDefined(ovak::VDB8ZTableProxy* inTable, uint8_t inAction) = 0;
    virtual bool AreAllTriggersEnabled() = 0;
    [[nodiscard]] virtual int32_t ExecuteTrigger(VDBLanguageContext* inContext, ovak::VDB8ZTableProxy* inTable,
                                                 uint8_t inAction, int32_t inOption,
                                                 champvar_template<256>* ioResult) = 0;
};

class VDBBaseContext : public ovak::VObject, public ovak::IRefCountable {
public:
    explicit VDBBaseContext(ovak::V8ZDatabase* inDatabase);
    ~VDBBaseContext() override;
    VDBBaseContext(const VDBBaseContext&) = delete;
    VDBBaseContext& operator=(const VDBBaseContext&) = delete;

    // One running trigger of the process.
    struct TriggerInfo {
        int32_t fRecordNumber;
        uint8_t fAction;
        int16_t fTableNumber;
    };

    virtual void PopAllRecords();
    [[nodiscard]] virtual bool StartTransaction() = 0;
    [[nodiscard]] virtual bool CommitTransaction() = 0;
    [[nodiscard]] virtual bool RollBackTransaction() = 0;
    virtual int GetTransactionLevel() const = 0;
    virtual bool InTransaction() const { return GetTransactionLevel() != 0; }
    virtual void PauseTransaction() = 0;
    virtual void ResumeTransaction() = 0;
    virtual bool CurrentTransActive() = 0;
    virtual void SetForcedLinksAuto(bool inManyToOne, bool inOneToMany);
    // Unregisters and releases every table context.
    void ReleaseDependencies() override;
    virtual ovak::CDB8ZBaseContext* GetDB8ZBaseContext() const = 0;
    virtual void SetDB8ZBaseContext(ovak::CDB8ZBaseContext* inContext) = 0;
    virtual void ExecutePeriodicActions() {}
    // The engine-backed context of a table, or null.
    virtual VDBTableContext* DoCreateTableContext(ovak::VDB8ZTableProxy* inProxy) = 0;

    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }

    // The process's context of a table (not retained): made on demand when
    // inCreate; a context without data when the engine cannot serve it.
    VDBTableContext* GetTableContext(ovak::VDB8ZTableProxy* inProxy, bool inCreate);
    VDBTableContext* GetTableContext(int16_t inTableNumber, bool inCreate);
    VDBTableContext* RetainTableContext(ovak::VDB8ZTableProxy* inProxy);
    // The registered contexts, in registration order.
    const std::vector<VDBTableContext*>& GetTableContexts() const { return fOrder; }

    // Read-only states. With true every table of the database gets its
    // context, made read-only; with false only existing contexts change.
    void SetAllTablesReadOnly(bool inReadOnly);
    void DidSetTableReadOnly(int16_t inTable, bool inReadOnly);
    // While the engine runs formulas of the process every table reads as
    // read-only.
    bool AreAllTablesReadOnly() const { return fEngineFormulaDepth > 0; }
    void IncrementEngineFormulaDepth() { ++fEngineFormulaDepth; }
    void DecrementEngineFormulaDepth() { --fEngineFormulaDepth; }
    // One byte per table up to the last table number: 1 read-write, 0
    // read-only, 255 excluded from automatic relation loading.
    [[nodiscard]] ovak::VError FillTableReadOnlyStates(std::vector<uint8_t>& outStates) const;
    // An int32 byte count, then one bit per table (bit t-1 for a read-only
    // table t that has a context).
    void StreamTableReadOnlyStates(ovak::VStream* ioStream);
    // The states when they changed since the last time, else an int32 0.
    bool StreamTableReadOnlyStatesIfNecessary(ovak::VStream* ioStream);

    bool IsForcedManyToOneAuto() const { return fForcedManyToOne; }
    bool IsForcedOneToManyAuto() const { return fForcedOneToMany; }
    int32_t GetHighestTableNumber() const { return fHighestTable; }

    // Triggers. The services are not owned; null: no trigger runs.
    void SetTriggerServices(IDBTriggerServices* inServices) { fTriggerServices = inServices; }
    IDBTriggerServices* GetTriggerServices() const { return fTriggerServices; }
    // Runs the trigger of the record's table for the action with the
    // record made current; the trigger's result (0 when none runs).
    int16_t CallTrigger(VDBLanguageContext* inContext, VDBRecord* inRecord, uint8_t inAction);
    // The n-th running trigger, from 1 at the outermost.
    bool GetNthTriggerAttributes(int32_t inN, int16_t* outTable, uint8_t* outAction, int32_t* outRecord) const;
    uint8_t GetCurrentTriggerAction() const { return fTriggers.empty() ? 0 : fTriggers.back().fAction; }
    int32_t GetTriggerDepth() const { return int32_t(fTriggers.size()); }

    // The language context of the process in this database (not owned).
    // The engine side learns it too (DidChangeLanguageContext), so that
    // formulas and triggers the engine runs for this process find it.
    void SetLanguageContext(VDBLanguageContext* inContext);
    VDBLanguageContext* GetLanguageContext() const { return fLanguageContext; }

    // Back to the state of a new request: switches off, every table context
    // reinitialised (they stay registered).
    void Reinit();

    // State a command theme keeps for the process in this database (the
    // pending query settings, for one), under the theme's own key. The
    // context holds a reference and lets it go with its dependencies.
    void SetCommandState(int inKey, ovak::IRefCountable* inState);
    ovak::IRefCountable* GetCommandState(int inKey) const;

protected:
    virtual void DidChangeLanguageContext(VDBLanguageContext* /*inOld*/) {}

private:
    void _Register(ovak::VDB8ZTableProxy* inProxy, VDBTableContext* inContext);

    std::unordered_map<ovak::VDB8ZTableProxy*, ovak::VRefPtr<VDBTableContext>> fContexts;
    std::vector<VDBTableContext*> fOrder;   // the same contexts, in registration order
    ovak::V8ZDatabase* fDatabase;
    std::vector<TriggerInfo> fTriggers;
    int32_t fReadOnlyChanges = 0;
    int32_t fLastStreamedChanges = 0;
    bool fForcedManyToOne = false;
    bool fForcedOneToMany = false;
    int32_t fHighestTable = 0;
    int32_t fEngineFormulaDepth = 0;
    IDBTriggerServices* fTriggerServices = nullptr;
    VDBLanguageContext* fLanguageContext = nullptr;
    std::unordered_map<int, ovak::VRefPtr<ovak::IRefCountable>> fCommandStates;
};

// The table context without data: answers every operation harmlessly.
class VDBTableContext_void : public VDBTableContext {
public:
    VDBTableContext_void(VDBBaseContext* inBaseContext, ovak::VDB8ZTableProxy* inProxy);

    uint8_t GetFieldKind(int16_t inField, int16_t* outLength) override;
    VDBLanguageContext* GetLanguageContext() override;
    VDBBaseContext* GetBaseContext() const override { return fBaseContext; }
    int32_t GetSequenceNumber() const override { return -1; }
    int32_t GetCurrentSelectedRecordNumber() const override { return -1; }
    bool GotoSelectedRecord(int32_t inPosition, uint32_t) override { return inPosition == -1; }
    bool GotoRecord(int32_t inRecord, uint32_t) override { return inRecord == -1; }
    bool SaveCurrentRecord(uint32_t) override { return true; }
    bool CreateRecord(uint32_t) override { return true; }
    bool UnloadCurrentRecord(bool) override { return true; }
    bool DeleteSelectedRecord(int32_t, uint32_t) override { return true; }
    bool DeleteSelectedRecords(VDBLanguageContext*) override { return true; }
    bool OneRecordSelect() override { return true; }
    bool IsSubTable() const override;
    bool IsReadOnly() const override { return false; }
    int32_t GetSelectedRecordNumber(int32_t) override { return -1; }
    int32_t GetRecordNumber(int32_t) const override { return -1; }
    bool PushCurrentRecordInternally() override { return true; }
    bool PullCurrentRecordInternally() override { return true; }
    bool SwapCurrentRecordInternally() override { return true; }
    bool PopCurrentRecordInternally() override { return true; }
    bool DetachCurrentRecord() override { return true; }
    bool IsExcludedFromAutoLinkActivation() const override { return false; }

private:
    VDBBaseContext* fBaseContext;
};

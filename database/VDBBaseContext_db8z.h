// The database context of a process whose database is served by the
// engine: it holds the process's engine base context, drives transactions
// through it, creates the engine-backed table contexts, installs related
// records that the engine loaded in one go, counts the tables excluded from
// automatic relation loading and tells the engine, at most once a second,
// that the process dropped records and selections.
// Thread rule: used only by the owning process's task; no locks.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "database/VDBBaseContext.h"

namespace ovak {
class CDB8ZContext;
class CDB8ZRelation;
}  // namespace ovak

class VDBTableContext_db8z_Table;

class VDBBaseContext_db8z : public VDBBaseContext {
public:
    // One element of the related records the engine loads in one go.
    struct CachedRelatedRecord {
        int16_t fTableNumber = 0;
        ovak::CDB8ZRecord* fRecord = nullptr;         // may be none
        ovak::CDB8ZSelection* fSelection = nullptr;   // may be none
    };

    // Opens the process's base context on the database's engine base
    // (none when the database has no engine base).
    VDBBaseContext_db8z(ovak::V8ZDatabase* inDatabase, ovak::CDB8ZContext* inContext);
    ~VDBBaseContext_db8z() override;

    [[nodiscard]] bool StartTransaction() override;
    [[nodiscard]] bool CommitTransaction() override;
    [[nodiscard]] bool RollBackTransaction() override;
    int GetTransactionLevel() const override;
    void PauseTransaction() override;
    void ResumeTransaction() override;
    bool CurrentTransActive() override;
    ovak::CDB8ZBaseContext* GetDB8ZBaseContext() const override;
    // Works on the engine context and names the process's language context
    // to it.
    void SetDB8ZBaseContext(ovak::CDB8ZBaseContext* inContext) override;
    // Works on another process's engine context (a web process serving its
    // calls and triggers): the context goes on naming that process's
    // language context, which this one never changes.
    void BorrowDB8ZBaseContext(ovak::CDB8ZBaseContext* inContext);
    void ExecutePeriodicActions() override;
    VDBTableContext* DoCreateTableContext(ovak::VDB8ZTableProxy* inProxy) override;
    // Every change of a table context's current record calls it.
    virtual void DidThingsToForget();

    // The engine records of the current records of the registered contexts.
    void GetCurrentRecords(std::vector<ovak::CDB8ZRecord*>& outRecords) const;
    // The context of the table at one end of a relation (made on demand),
    // and the field number there.
    VDBTableContext* _GetRelationTarget(ovak::CDB8ZRelation* inRelation, bool inToOneSide, short* outField);
    [[nodiscard]] ovak::VError InstallCachedRecords(std::vector<CachedRelatedRecord>& ioRecords);

    // Nested exclusions from automatic relation loading, per table context.
    void ExcludeTableFromAutoLinkActivation(const VDBTableContext_db8z_Table* inContext);
    void IncludeTableInAutoLinkActivation(const VDBTableContext_db8z_Table* inContext);
    bool IsTableExcludedFromAutoLinkActivation(const VDBTableContext_db8z_Table* inContext) const;

    // The process's auto-load states of relations, in the engine coding
    // (1 automatic, 2 manual, 3 as set in the structure, the default), one
    // per direction. IsRelationAutomatic answers whether the relation loads
    // automatically in that direction for this process: always while the
    // forced switch of the direction is on, else by the state (state 3
    // reads the relation's own setting).
    int16_t GetRelationAutoLoadState(const ovak::CDB8ZRelation* inRelation, bool inManyToOne) const;
    void SetRelationAutoLoadState(const ovak::CDB8ZRelation* inRelation, bool inManyToOne, int16_t inEngineState);
    bool IsRelationAutoLoadInContext(const ovak::CDB8ZRelation* inRelation, bool inManyToOne) const;
    bool IsRelationAutomatic(const ovak::CDB8ZRelation* inRelation, bool inManyToOne) const;

    // The forgetting clock in ticks of 1/60 s; the tick forms let a caller
    // give the time.
    void _DidThingsToForgetAt(uint32_t inTicks);
    void _ExecutePeriodicActionsAt(uint32_t inTicks);
    bool IsForgetPending() const { return fForgetPending; }
    // How many times the dropped engine objects were flushed.
    int32_t GetForgetFlushCount() const { return fForgetFlushes; }

    // Fills the identification bag of an engine base context for a process
    // (its number and name, the login and host names); with inOnlyIfMissing
    // a context that already has one keeps it.
    static void UpdateDB8ZBaseContextExtraData(ovak::CDB8ZBaseContext* inContext, ovak::V8ZDatabase* inDatabase,
                                               int32_t inTaskNumber, const ovak::VString& inTaskName,
                                               bool inOnlyIfMissing);

protected:
    // The engine base context names the process's language context as its
    // attached data (the engine's formulas and triggers look it up there).
    void DidChangeLanguageContext(VDBLanguageContext* inOld) override;

private:
    void _SetContext(ovak::CDB8ZBaseContext* inContext, bool inBorrowed);

    ovak::CDB8ZBaseContext* fContext = nullptr;   // one reference
    bool fBorrowed = false;                       // fContext's attachment is another process's
    uint32_t fForgetTime = 0;
    bool fForgetPending = false;
    int32_t fForgetFlushes = 0;
    std::map<const VDBTableContext_db8z_Table*, int32_t> fExclusions;
    // By relation UUID bytes: many-to-one state, one-to-many state.
    std::map<std::string, std::pair<int16_t, int16_t>> fAutoLoadStates;
};

// The toolbox tick count (1/60 s since an arbitrary start).
uint32_t dbctx_CurrentTicks();

// The check of the primary keys of a database's tables: the engine reports
// every table whose key holds duplicates or nulls or that has none; the
// validator counts those still in the structure (and those of them that
// take part in the journal), and lists them with a message per table for
// the dialog that shows them. The opening chain and the journal settings
// use it. Thread rule: runs in the calling process; may last long.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;
class VJSONObject;

class VPrimaryKeyValidator : public VObject {
public:
    // One faulty table as the dialog lists it.
    struct Row {
        VString fName;
        VString fMessage;
        int32_t fState = 0;
    };

    explicit VPrimaryKeyValidator(V8ZDatabase* inDatabase);
    ~VPrimaryKeyValidator() override;
    VPrimaryKeyValidator(const VPrimaryKeyValidator&) = delete;
    VPrimaryKeyValidator& operator=(const VPrimaryKeyValidator&) = delete;

    // Asks the engine to check every table (waiting while its base is
    // busy), then counts the tables of the report. The engine's own errors
    // stay out of the caller's error context. The toolbox's generic error
    // without database or engine base; 0 otherwise.
    [[nodiscard]] uint64_t CheckValidity();
    int32_t GetFaultyTablesCount() const { return fFaultyTables; }
    int32_t GetFaultyJournaledTablesCount() const { return fFaultyJournaledTables; }
    // The engine's report of the last check (not retained; null before).
    const VJSONObject* GetReport() const { return fReport; }
    // Replaces the report (retained), as a check would leave it, and counts it.
    void _SetReport(VJSONObject* inReport);

    // The tables of the report that still exist, in report order, with the
    // message of their state ("PrimaryKeyContainsDuplicateValuesMsg",
    // "PrimaryKeyContainsNullValuesMsg", "PrimaryKeyIsMissingMsg", localized
    // when the string exists). outCompiledOnly: the database holds compiled
    // code without source (inCompiledOnlyDatabase) or no listed table lacks
    // its key. False (nothing listed) before any check.
    [[nodiscard]] bool GetDialogRows(bool inCompiledOnlyDatabase, std::vector<Row>& outRows,
                                     bool& outCompiledOnly) const;

    // Shows the dialog "PRIMARY_KEYS_ERRORS" that lists the tables of the
    // last check with their messages ("PKerrorContext" is inContext) and
    // gives the user's choice: 0 or 2 for those buttons, 1 for any other
    // answer. Without database, engine base or check: 1 with the toolbox's
    // generic error in outError (0 otherwise).
    int32_t ShowErrorDialog(uint64_t& outError, uint32_t inContext) const;

private:
    void _Count();
    V8ZDatabase* fDatabase;        // not owned
    VJSONObject* fReport = nullptr;   // one reference
    int32_t fFaultyTables = 0;
    int32_t fFaultyJournaledTables = 0;
};

// The opening's check of the primary keys, once the data file is open: a
// remote database, a check that cannot run or finds no faulty table lets the
// opening go on. When faulty tables take part in the journal while the
// structure's journal flag is on, the alert "PrimaryKeyErrorsFoundAndQuitMsg"
// stops it; otherwise the user confirms "PotentialPrimaryKeyIssuesFound"
// (continue: true, close: false). The alert and the question go through
// hooks (null restores the defaults); headless, the defaults log the alert
// and answer continue, so that an unattended opening is not refused for a
// table without key.
[[nodiscard]] bool db_CheckPrimaryKeysBeforeOpening(V8ZDatabase* inDatabase);
// What the dialog "PRIMARY_KEYS_ERRORS" is given, by its object names, and
// what it answers.
struct VPrimaryKeyErrorsDialog {
    std::vector<VString> tTxt_tables;
    std::vector<VString> tTxt_messages;
    int32_t PKerrorContext = 0;
    bool pkCompiledOnly = false;
};

namespace dbpk_detail {
// Runs the dialog modally and gives its "PKresult". The default logs the
// tables and messages on stderr and answers 1 (headless).
using ErrorDialogProc = int32_t (*)(const VPrimaryKeyErrorsDialog& inDialog);
void SetErrorDialogProc(ErrorDialogProc inProc);   // null: the default
using AlertProc = void (*)(const char* inKey);
using ConfirmProc = bool (*)(const char* inKey);
void SetOpeningProcs(AlertProc inAlert, ConfirmProc inConfirm);
}  // namespace dbpk_detail

}  // namespace ovak

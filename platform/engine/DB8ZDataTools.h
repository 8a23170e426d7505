// The engine's data tools: a data file opened for verification, compaction
// and repair (a "raw" data base over the tables and indexes of a structure),
// and the interface through which it reports problems and progress.
//
// Verification maps onto SQLite's own checks: the file's header and
// identity, the tables, columns and indexes the structure names, then each
// table and each index checked with the integrity check of that table
// (problems naming an index are reported for the index). Compaction writes
// a new file with VACUUM INTO. Repair reads every readable row of every
// table, stepping over damaged pages, into a new file with the same schema.
// The damaged file is only read: the caller swaps the files afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"

namespace ovak {

class CDB8ZBase;
class DB8ZDataKey;
namespace db8z {
class Connection;
}

// Problem bag keys and levels.
namespace db8zproblem {
extern const char* const kProblemType;       // long: one of the kinds below
extern const char* const kErrorNumber;       // long
extern const char* const kErrorLevel;        // long: 2 error, 3 warning
extern const char* const kErrorText;         // text
extern const char* const kProblemTypeText;   // text
constexpr int32_t kLevelError = 2;
constexpr int32_t kLevelWarning = 3;
enum EKind : int32_t {
    kFile = 1,        // the file's header, pages or identity
    kStructure = 2,   // a table, column or index of the structure missing in the file
    kTable = 3,       // the records of a table
    kIndex = 4,       // an index
    kRecovery = 5,    // rows that could not be read back
};
}   // namespace db8zproblem

// What the engine calls back while it checks or rewrites a data file.
class IDB8Z_DataToolsIntf {
public:
    virtual ~IDB8Z_DataToolsIntf() = default;
    // One problem (keys above). 0 goes on, -1 stops the operation.
    virtual int32_t AddProblem(const VValueBag& inProblem) = 0;
    virtual void OpenProgression(const VString& inTitle, int64_t inMaximum) = 0;
    virtual void CloseProgression() = 0;
    // VE_OK goes on; another code stops the operation with that code.
    [[nodiscard]] virtual VError Progress(int64_t inValue, int64_t inMaximum) = 0;
    virtual void SetProgressTitle(const VString& inTitle) = 0;
    virtual bool AcceptDotsInTableAndFieldNames() = 0;
};

// What a scan found in one table.
struct DB8ZScannedTable {
    int16_t fNumber = 0;   // 0: an internal table of the engine
    std::string fName;     // SQLite name
    int64_t fReadable = 0;
    bool fDamaged = false;
};

class CDB8ZRawDataBase : public VObject, public IRefCountable {
public:
    ~CDB8ZRawDataBase() override;

    // Opens a data file over the tables of a structure base (retained; its
    // own data file, when open, is not used). Read-only unless inReadWrite.
    // The file is not changed by opening. Errors pushed: 1011 naming the
    // file when it is missing, 1700 when it is not a data file.
    static CDB8ZRawDataBase* Open(CDB8ZBase* inStructure, const VString& inDataPath, bool inReadWrite,
                                  IDB8Z_DataToolsIntf* inFeedback, VError& outError);

    void SetFeedback(IDB8Z_DataToolsIntf* inFeedback) { fFeedback = inFeedback; }
    CDB8ZBase* GetStructure() const { return fStructure.Get(); }
    const VString& GetDataPath() const { return fDataPath; }
    // The data file's information: "uuid", "structure_uuid", and
    // "journal_path" when the structure's base has a journal open on it.
    const VValueBag& GetInformation() const { return fInformation; }

    // Structure checks: the file's header and identity; every table, column
    // and index of the structure present in the file; the file's schema
    // readable with every index on an existing table.
    [[nodiscard]] VError CheckStruct_DataSegs();
    [[nodiscard]] VError CheckStruct_Elems();
    [[nodiscard]] VError CheckStruct_RecordsAndIndexes();
    // Forgets what an earlier run of the table checks found for indexes.
    [[nodiscard]] VError PrepareCheckData();
    // The records of one table (and, kept for CheckData_OneIndex, the
    // problems of its indexes). DB8Z_ERR_TABLE_NOT_FOUND for a number
    // without a table.
    [[nodiscard]] VError CheckData_OneTable(int16_t inTable);
    [[nodiscard]] VError CheckData_OneIndex(int32_t inIndex);
    // The whole file in one check (every page, the free list, every table
    // and index).
    [[nodiscard]] VError CheckAll();
    // What the checks above found first, for the user: "the data file is
    // damaged: table T, page N" (the table or the page left out when the
    // damage does not say it); empty while nothing was found.
    VString GetDamageDescription() const;

    int16_t CountTables() const;
    VString GetTableName(int16_t inTable) const;
    // Index numbers (1-based, as CDB8ZBase::RetainNthIndex) of a table, of
    // one field of a table.
    [[nodiscard]] VError GetTableIndexes(int16_t inTable, std::vector<int32_t>& outIndexes) const;
    [[nodiscard]] VError GetFieldIndexes(int16_t inTable, int16_t inField, std::vector<int32_t>& outIndexes) const;
    [[nodiscard]] VError GetIndexInfo(int32_t inIndex, VString& outName) const;

    // Before a compaction: the quick check of the whole file. Problems are
    // reported; the result tells whether the file is sound.
    [[nodiscard]] bool PreCheck();
    // The record-count report: a JSON object whose "tables" array holds one
    // object per table of the structure found in the file, with
    // "tableNumber", "countRecords" and "maxEntries" (the highest record
    // address in use plus one). A table that cannot be read is left out.
    [[nodiscard]] VError GetRecordCountReport(VString& outJSON);
    // The space report of the data file in bytes: [0] pages, [1] pages in
    // use, [2] free pages, [3] the file, [4] the records' pages, [5] the
    // indexes' pages, [6] the page size, [7] the write-ahead log.
    [[nodiscard]] VError GetSpaceReport(uint64_t outCounters[8]);
    // A compacted copy into a new file (refused when it exists). A failure
    // removes what was written. With a pass phrase the copy is encrypted
    // with a key derived from it (a new salt), with an empty one it is
    // written in the clear; without, the table of keys of the file layer
    // decides (DB8ZFileIO.h). The same encrypted with a data key.
    [[nodiscard]] VError CompactInto(const VString& inTargetPath, const VString* inNewPassPhrase = nullptr);
    [[nodiscard]] VError CompactInto(const VString& inTargetPath, const DB8ZDataKey& inNewDataKey);
    // Reads every table row by row: the readable rows and whether damage
    // was met.
    [[nodiscard]] VError Scan(std::vector<DB8ZScannedTable>& outTables);
    // A new file (refused when it exists) with the schema of this one and
    // every readable row of the tables (all when inTables is empty, else
    // the engine's internal tables and the named ones). Rows lost are
    // reported as warnings. A failure removes what was written.
    [[nodiscard]] VError RebuildInto(const VString& inTargetPath, const std::vector<std::string>& inTables,
                                     std::vector<DB8ZScannedTable>* outTables = nullptr);

    // Closes the connection to the data file.
    void Close();

private:
    CDB8ZRawDataBase() = default;
    [[nodiscard]] VError _CompactInto(const VString& inTargetPath, const VString* inNewPassPhrase,
                                      const DB8ZDataKey* inNewDataKey);
    int32_t _Report(int32_t inKind, int32_t inLevel, int32_t inNumber, const VString& inText);
    std::string _TableSQLName(int16_t inTable) const;   // unquoted
    [[nodiscard]] VError _RunIntegrity(const std::string& inPragma, std::vector<std::string>& outLines);
    void _ReportIntegrityLine(const std::string& inLine, int32_t inKind);
    // The number of the structure's table of that SQLite name (0: none).
    int16_t _TableNumberOf(const std::string& inSQLName) const;
    // Whether a statement runs to its end (a walk of a b-tree).
    bool _Walks(const std::string& inSQL);
    int16_t _TableOfIndexName(const std::string& inName) const;
    int32_t _IndexOfName(const std::string& inName) const;

    VRefPtr<CDB8ZBase> fStructure;
    std::unique_ptr<db8z::Connection> fConnection;
    IDB8Z_DataToolsIntf* fFeedback = nullptr;
    VString fDataPath;
    VValueBag fInformation;
    bool fReadWrite = false;
    // Index problems found by the table checks, by index number.
    std::map<int32_t, std::vector<std::string>> fIndexProblems;
    std::map<int16_t, bool> fTablesChecked;
    // The first damage the checks found (a table number of 0: not known).
    void _NoteDamage(int16_t inTable, const std::string& inLine);
    bool fDamageNoted = false;
    VString fDamageTable;
    int64_t fDamagePage = 0;
};

// Whether a data or structure file on disk is whole: SQLite's integrity
// check of the file, opened read only. A file that is not one of this
// engine's, or whose check finds a problem, is DB8Z_ERR_DATA_DAMAGED naming
// it (pushed); an encrypted file whose key this process does not hold
// cannot be checked and passes.
[[nodiscard]] VError db8z_CheckFileIntegrity(const VString& inPath);

}   // namespace ovak

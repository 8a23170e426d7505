// The bindings of one SQL statement on the engine's SQL server component,
// shared by Begin SQL/End SQL blocks and the connection commands on an
// engine SQL login: names of the language bound to variables, arrays or
// fields; the checks of one side of a statement; the values of one
// execution row; the executions of a statement (once, per array element or
// per record of a parameter table); and the loaders of result rows into
// variables, arrays and list boxes.
// Thread rule: everything runs in the calling process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Sources/CoreRuntime/VSQLListBoxLoader.h"
#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSource.h"

class CSQL8ZConnection;
class VSQL8ZResultSet;

namespace ovak {
class CDB8ZBaseContext;
class CDB8ZRecord;
class CSQLServer;
class VValueSingle;
struct runtime8zLink;
}   // namespace ovak

namespace sqlremote {
struct Parameter;
}

namespace sqlbind {

// A name bound to what it designates in the process: a variable or array
// (fSource), or a field of one table (fField, read from each record of the
// table in turn); or a value given as it stands (fValue).
struct Bound {
    std::shared_ptr<const ovak::VValueSingle> fValue;
    ovak::VRefPtr<VDataSource> fSource;
    uint8_t fKind = CV_Undefined;
    int16_t fLength = 0;
    bool fArray = false;
    int32_t fCount = 0;
    int16_t fTable = -1;
    int16_t fField = -1;
};

struct Binding {
    std::vector<Bound> fBound;
    // The array list box of the form named as the only INTO target.
    std::unique_ptr<ovak::ISQLListBoxLoader> fListBox;
    int32_t fArraySize = -1;   // common element count of array names
    bool fArrays = false;
    bool fScalars = false;
    int16_t fTable = -1;   // the table of field names, -1 when none
};

// The process's engine base context on the application's base.
ovak::CDB8ZBaseContext* ProcessBaseContext(ovak::runtime8zLink* inLink);

// Checks the names of one side: arrays of one size (INTO keeps the first),
// never arrays with scalars, fields of one table and nothing else.
[[nodiscard]] ovak::VError Validate(ovak::runtime8zLink* inLink, const std::vector<ovak::VString>& inNames, bool inInto,
                                    Binding& outBinding, ovak::VString& ioText);
// The values of one execution row: element row + 1 of arrays, the fields of
// inRecord for field names.
[[nodiscard]] ovak::VError Gather(const Binding& inBinding, int32_t inRow,
                                  std::vector<std::unique_ptr<ovak::VValueSingle>>& outValues,
                                  const ovak::CDB8ZRecord* inRecord = nullptr);

// The value of a result cell (null for SQL NULL), owned by the caller.
using ValueAt =
    std::function<ovak::VError(int32_t inRow, int32_t inColumn, std::unique_ptr<ovak::VValueSingle>& outValue)>;
ValueAt FromServer(ovak::CSQLServer* inServer, int64_t inSession, int32_t inIndex);
ValueAt FromResultSet(const VSQL8ZResultSet& inResult);

// Row 0 into scalar targets; inRows rows into array targets (each resized
// to inRows); arrays resized; the rows into a list box.
[[nodiscard]] ovak::VError LoadScalars(const ValueAt& inValueAt, const Binding& inInto, int32_t inColumns);
[[nodiscard]] ovak::VError LoadArrays(const ValueAt& inValueAt, const Binding& inInto, int32_t inRows,
                                      int32_t inColumns);
[[nodiscard]] ovak::VError ResizeArrays(const Binding& inInto, int32_t inSize);
[[nodiscard]] ovak::VError LoadListBox(const ValueAt& inValueAt, ovak::ISQLListBoxLoader& ioListBox, int32_t inRows,
                                       int32_t inColumns, const std::vector<ovak::VString>& inTitles);

// Runs a statement once, once per array element, or once per record of the
// table of field parameters (its records at the start); hands back the
// counts of the last execution.
[[nodiscard]] ovak::VError Execute(ovak::runtime8zLink* inLink, ovak::CSQLServer* inServer, int64_t inSession,
                                   int32_t inIndex, const Binding& inParameters, bool inQueryBySQL, int32_t& outRows,
                                   int32_t& outColumns, ovak::VString& ioText,
                                   std::vector<ovak::VString>* outColumnNames = nullptr);

// The parameters of a remote execution: values of row 0, or with arrays one
// toolbox array per parameter holding every element.
[[nodiscard]] ovak::VError RemoteParameters(const Binding& inBinding, std::vector<sqlremote::Parameter>& outParameters);

}   // namespace sqlbind

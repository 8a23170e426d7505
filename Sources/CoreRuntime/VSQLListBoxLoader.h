// Loading the rows of an SQL result into an array list box of the running
// form: the SQL statements find, through the finder the forms layer
// installs, the list box that shows the variable named as their only INTO
// target, and fill it column by column.
// Thread rule: the language process that runs the statement, inside its form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VString.h"
#include "values/calling/Runtime8zLink.h"

class VDataSource;

namespace ovak {

class VValueSingle;

class ISQLListBoxLoader {
public:
    virtual ~ISQLListBoxLoader() = default;
    // Shows every column, adds columns (unique names) until there are
    // inColumns, titles the first columns' headers with inTitles and gives
    // every column inRows rows.
    virtual void SetColumnsAndRowsCount(int32_t inColumns, int32_t inRows, const std::vector<VString>& inTitles) = 0;
    // Writes a value (null clears the element) into row inRow of column
    // inColumn, both from 1; a column whose array cannot hold the value
    // takes the value's kind.
    virtual void SetRowValue(int32_t inColumn, int32_t inRow, const VValueSingle* inValue) = 0;
    // The rows are in: the list box shows them.
    virtual void Finish() = 0;
};

// A loader of the array list box of the calling code's form that shows
// inSource's variable, or null when there is none.
using VSQLListBoxFinder = std::unique_ptr<ISQLListBoxLoader> (*)(runtime8zLink* inLink, VDataSource* inSource);
void SetSQLListBoxFinder(VSQLListBoxFinder inFinder);
std::unique_ptr<ISQLListBoxLoader> FindSQLListBoxLoader(runtime8zLink* inLink, VDataSource* inSource);

}   // namespace ovak

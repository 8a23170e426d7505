// The data file's own record of its tables and fields (each table's
// definition kept in db8z_tables beside its rows) followed at the opening:
// a table or field that the structure knows by the same UUID under another
// name is renamed in the data file, so that it keeps its rows and values,
// and a field whose type changed is checked against the values it holds.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/core/VDefended.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

namespace {

using Key = StPackedDictionaryKey;
const Key kKeptField("field"), kKeptName("name"), kKeptUuid("uuid"), kKeptType("type");

// One field as the data file's record of its table has it.
struct KeptField {
    VUUID fUUID;
    std::string fName;   // UTF-8
    int16_t fType = 0;
};

// One table as the data file's record has it.
struct KeptTable {
    std::string fName;   // UTF-8
    std::vector<KeptField> fFields;
};

// A rename waiting for its second step: the column or table first takes a
// name of its own, so that two of them may swap their names.
struct PendingRename {
    std::string fOldName, fParkedName, fNewName;
};

std::string Lower(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(), ::tolower);
    return inText;
}

bool ReadKeptTable(const void* inBytes, size_t inSize, KeptTable& outTable)
{
    VValueBag bag;
    VConstPtrStream stream(inBytes, inSize);
    StErrorDrop dropped;   // a record that cannot be read is no record
    VError err = stream.OpenReading();
    if (err == VE_OK)
        err = bag.ReadFromStream(&stream);
    (void)stream.CloseReading();
    if (err != VE_OK)
        return false;
    VRefPtr<VBagArray> fields(bag.RetainElements(kKeptField), false);
    for (VIndex i = 1; fields && i <= fields->GetCount(); ++i) {
        const VValueBag* fb = fields->GetNth(i);
        KeptField f;
        VString text;
        int32_t type = 0;
        if (!fb->GetString(kKeptUuid, text) || !f.fUUID.FromHexString(text) || f.fUUID.IsNullUUID())
            continue;
        if (!fb->GetString(kKeptName, text))
            continue;
        f.fName = text.ToStdString();
        (void)fb->GetLong(kKeptType, type);
        f.fType = int16_t(type);
        outTable.fFields.push_back(std::move(f));
    }
    return true;
}

// The column names of a table of the data file, lower case (none when the
// table is not there).
VError ReadColumnNames(db8z::Connection& inConn, const std::string& inTable, std::vector<std::string>& outNames)
{
    outNames.clear();
    VError err = VE_OK;
    sqlite3_stmt* st = inConn.Prepare("SELECT name FROM pragma_table_info(?)", err);
    if (st == nullptr)
        return err;
    sqlite3_bind_text(st, 1, inTable.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        outNames.push_back(Lower(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? VE_OK : inConn.ThrowLast(rc);
}

bool TableExists(db8z::Connection& inConn, const std::string& inTable, VError& outError)
{
    outError = VE_OK;
    sqlite3_stmt* st =
        inConn.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", outError);
    if (st == nullptr)
        return false;
    sqlite3_bind_text(st, 1, inTable.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        outError = inConn.ThrowLast(rc);
    return rc == SQLITE_ROW;
}

// The class of SQLite column a field type is declared with (db8z::ColumnDecl).
enum class ColumnClass { kInteger, kReal, kText, kBlob };

ColumnClass ClassOfType(int16_t inType)
{
    switch (inType) {
        case DB8Z_Real:
        case DB8Z_Float:
            return ColumnClass::kReal;
        case DB8Z_String:
        case DB8Z_Text:
            return ColumnClass::kText;
        case DB8Z_Image:
        case DB8Z_Blob:
        case DB8Z_Object:
            return ColumnClass::kBlob;
        default:
            return ColumnClass::kInteger;
    }
}

bool IsPlainInteger(int16_t inType)
{
    return inType == DB8Z_Bool || inType == DB8Z_Byte || inType == DB8Z_Word || inType == DB8Z_Long ||
           inType == DB8Z_Long8;
}

bool IsNumber(int16_t inType) { return IsPlainInteger(inType) || inType == DB8Z_Real || inType == DB8Z_Float; }

// Whether the field types read the same stored values with the same
// meaning, whatever the values: only their names differ.
bool SameStorage(int16_t inFrom, int16_t inTo)
{
    if (inFrom == inTo)
        return true;
    const bool texts = (inFrom == DB8Z_String || inFrom == DB8Z_Text) && (inTo == DB8Z_String || inTo == DB8Z_Text);
    return texts;
}

// Whether one stored cell of a number field keeps its value when read as
// the new number type.
bool CellFitsNumber(sqlite3_stmt* inStmt, int inColumn, int16_t inTo)
{
    const int kind = sqlite3_column_type(inStmt, inColumn);
    if (kind != SQLITE_INTEGER && kind != SQLITE_FLOAT)
        return false;
    const double real = sqlite3_column_double(inStmt, inColumn);
    const int64_t whole = sqlite3_column_int64(inStmt, inColumn);
    // 2^53: the integers a real keeps exactly.
    constexpr int64_t kExact = int64_t(1) << 53;
    if (inTo == DB8Z_Real)
        return kind == SQLITE_FLOAT || (whole >= -kExact && whole <= kExact);
    if (inTo == DB8Z_Float) {
        if (kind == SQLITE_INTEGER)
            return whole >= -(int64_t(1) << 24) && whole <= (int64_t(1) << 24);
        return std::isfinite(real) ? double(float(real)) == real : true;
    }
    if (kind == SQLITE_FLOAT) {
        if (!std::isfinite(real) || std::trunc(real) != real || std::fabs(real) > double(kExact))
            return false;
    }
    const int64_t v = kind == SQLITE_FLOAT ? int64_t(real) : whole;
    switch (inTo) {
        case DB8Z_Bool:
            return v == 0 || v == 1;
        case DB8Z_Byte:
            return v >= 0 && v <= 255;
        case DB8Z_Word:
            return v >= INT16_MIN && v <= INT16_MAX;
        case DB8Z_Long:
            return v >= INT32_MIN && v <= INT32_MAX;
        case DB8Z_Long8:
            return true;
        default:
            return false;
    }
}

// What a type change does to a column: nothing (the values read the same),
// a new empty column of the new declaration (the column holds no value), or
// a refusal (values the new type cannot keep).
enum class TypeChange { kKeep, kRemake, kRefuse };

VError CheckTypeChange(db8z::Connection& inConn, const std::string& inTable, const std::string& inColumn,
                       int16_t inFrom, int16_t inTo, TypeChange& outChange)
{
    outChange = TypeChange::kKeep;
    if (SameStorage(inFrom, inTo))
        return VE_OK;
    VError err = VE_OK;
    sqlite3_stmt* st =
        inConn.Prepare("SELECT " + inColumn + " FROM " + inTable + " WHERE " + inColumn + " IS NOT NULL", err);
    if (st == nullptr)
        return err;
    const bool numbers = IsNumber(inFrom) && IsNumber(inTo);
    bool any = false, fits = true;
    int rc = SQLITE_DONE;
    while (fits && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        any = true;
        fits = numbers && CellFitsNumber(st, 0, inTo);
    }
    sqlite3_reset(st);
    if (fits && rc != SQLITE_DONE)
        return inConn.ThrowLast(rc);
    if (!any)
        outChange = ClassOfType(inFrom) == ClassOfType(inTo) ? TypeChange::kKeep : TypeChange::kRemake;
    else
        outChange = fits ? TypeChange::kKeep : TypeChange::kRefuse;
    return VE_OK;
}

// The indexes of the data file over a column (they go with the column and
// the synchronisation builds the structure's again).
VError DropIndexesOn(db8z::Connection& inConn, const std::string& inTable, const std::string& inColumn)
{
    VError err = VE_OK;
    sqlite3_stmt* st =
        inConn.Prepare("SELECT DISTINCT il.name FROM pragma_index_list(?1) il, pragma_index_info(il.name) ii "
                       "WHERE ii.name = ?2 COLLATE NOCASE",
                       err);
    if (st == nullptr)
        return err;
    sqlite3_bind_text(st, 1, inTable.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, inColumn.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        return inConn.ThrowLast(rc);
    for (const std::string& name : names)
        if ((err = inConn.Exec("DROP INDEX IF EXISTS " + db8z::QuoteIdent(name))) != VE_OK)
            return err;
    return VE_OK;
}

VError ThrowTypeChange(const CDB8ZTable& inTable, const CDB8ZField& inField, int16_t inFrom)
{
    VString detail;
    detail.AppendCString("[");
    detail.AppendString(inTable.GetName());
    detail.AppendCString("]");
    detail.AppendString(inField.GetName());
    detail.AppendCString(": type ");
    detail.AppendLong(inFrom);
    detail.AppendCString(" in the data file, ");
    detail.AppendLong(inField.GetTyp());
    detail.AppendCString(" in the structure");
    return db8z_ThrowError(DB8Z_ERR_TYPE_CHANGE_LOSES_VALUES, &detail);
}

// Renames in two steps, each old name first parked under a name of its
// own: a rename whose new name is taken by something else at the end
// (a table or column that the structure also has) goes back to its old name,
// as the data file had it.
template <class Rename, class Exists>
VError RunRenames(std::vector<PendingRename>& ioRenames, Rename&& inRename, Exists&& inExists)
{
    for (const PendingRename& r : ioRenames)
        if (VError err = inRename(r.fOldName, r.fParkedName); err != VE_OK)
            return err;
    for (const PendingRename& r : ioRenames) {
        bool taken = false;
        if (VError err = inExists(r.fNewName, taken); err != VE_OK)
            return err;
        if (VError err = inRename(r.fParkedName, taken ? r.fOldName : r.fNewName); err != VE_OK)
            return err;
    }
    return VE_OK;
}

}   // namespace

VError CDB8ZBase::_FollowKeptDefinitions()
{
    if (OVAK_NEVER(!fDataConn))
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    db8z::Connection& c = *fDataConn;
    VError err = VE_OK;
    // A data file written before definitions were kept has no record.
    if (!TableExists(c, "db8z_tables", err))
        return err;
    // The kept tables by UUID: of two records of one table (one left under
    // an older name), the one whose rows are there.
    std::map<std::string, std::vector<KeptTable>> kept;
    {
        sqlite3_stmt* st = c.Prepare("SELECT name, uuid, definition FROM db8z_tables", err);
        if (st == nullptr)
            return err;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const char* uuid = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (name == nullptr || uuid == nullptr)
                continue;
            KeptTable table;
            table.fName = name;
            if (ReadKeptTable(sqlite3_column_blob(st, 2), size_t(sqlite3_column_bytes(st, 2)), table))
                kept[uuid].push_back(std::move(table));
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            return c.ThrowLast(rc);
    }
    std::vector<PendingRename> tableRenames;
    // The tables whose rows stand under the record's name, with that name.
    std::vector<std::pair<CDB8ZTable*, const KeptTable*>> followed;
    for (auto& t : fTables) {
        if (!t)
            continue;
        VString uuidText;
        t->GetUUID().GetString(uuidText);
        auto found = kept.find(uuidText.ToStdString());
        if (found == kept.end())
            continue;
        const KeptTable* record = nullptr;
        for (const KeptTable& k : found->second) {
            const bool there = TableExists(c, k.fName, err);
            if (err != VE_OK)
                return err;
            if (there && (record == nullptr || Lower(k.fName) == Lower(t->GetName().ToStdString())))
                record = &k;
        }
        if (record == nullptr)
            continue;
        followed.emplace_back(t.Get(), record);
        const std::string name = t->GetName().ToStdString();
        if (Lower(record->fName) != Lower(name))
            tableRenames.push_back({record->fName, "db8z_renaming_t_" + uuidText.ToStdString(), name});
    }
    auto renameTable = [&](const std::string& inFrom, const std::string& inTo) {
        return c.Exec("ALTER TABLE " + db8z::QuoteIdent(inFrom) + " RENAME TO " + db8z::QuoteIdent(inTo));
    };
    auto tableTaken = [&](const std::string& inName, bool& outTaken) {
        outTaken = TableExists(c, inName, err);
        return err;
    };
    if ((err = RunRenames(tableRenames, renameTable, tableTaken)) != VE_OK)
        return err;
    // The records of renamed tables are written again under their new
    // names by the synchronisation: the old ones go.
    for (const PendingRename& r : tableRenames) {
        bool still = TableExists(c, r.fOldName, err);
        if (err != VE_OK)
            return err;
        if (still)
            continue;
        sqlite3_stmt* st = c.Prepare("DELETE FROM db8z_tables WHERE name = ?", err);
        if (st == nullptr)
            return err;
        sqlite3_bind_text(st, 1, r.fOldName.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            return c.ThrowLast(rc);
    }
    // Fields, table by table, under the tables' names as they are now.
    for (auto& [table, record] : followed) {
        const std::string tableName = table->GetName().ToStdString();
        // A table whose new name another table of the file had kept its old
        // one: the record's fields are not those of the table of that name.
        if (Lower(record->fName) != Lower(tableName)) {
            const bool oldStays = TableExists(c, record->fName, err);
            if (err != VE_OK)
                return err;
            if (oldStays)
                continue;
        }
        const std::string sqlTable = db8z::QuoteIdent(tableName);
        std::vector<std::string> columns;
        if ((err = ReadColumnNames(c, tableName, columns)) != VE_OK)
            return err;
        auto hasColumn = [&](const std::string& inName) {
            return std::find(columns.begin(), columns.end(), Lower(inName)) != columns.end();
        };
        std::vector<PendingRename> fieldRenames;
        for (int16_t n = 1; n <= table->CountFields(); ++n) {
            CDB8ZField* field = table->GetField(n);
            auto k = std::find_if(record->fFields.begin(), record->fFields.end(), [&](const KeptField& f) {
                return f.fUUID.CompareToSameKind(field->GetUUID()) == CR_EQUAL;
            });
            if (k == record->fFields.end() || !hasColumn(k->fName))
                continue;
            const std::string name = field->GetName().ToStdString();
            if (k->fType != field->GetTyp() && db8z_IsValidFieldType(k->fType)) {
                TypeChange change = TypeChange::kKeep;
                if ((err = CheckTypeChange(c, sqlTable, db8z::QuoteIdent(k->fName), k->fType, field->GetTyp(),
                                           change)) != VE_OK)
                    return err;
                if (change == TypeChange::kRefuse)
                    return ThrowTypeChange(*table, *field, k->fType);
                if (change == TypeChange::kRemake) {
                    // An empty column of the old declaration would convert
                    // what the new type writes (a text of digits into a
                    // number): it is made again, under its new name, by the
                    // synchronisation.
                    if ((err = DropIndexesOn(c, tableName, k->fName)) != VE_OK)
                        return err;
                    if ((err = c.Exec("ALTER TABLE " + sqlTable + " DROP COLUMN " + db8z::QuoteIdent(k->fName))) !=
                        VE_OK)
                        return err;
                    continue;
                }
            }
            if (Lower(k->fName) == Lower(name))
                continue;
            VString uuidText;
            field->GetUUID().GetString(uuidText);
            fieldRenames.push_back({k->fName, "db8z_renaming_f_" + uuidText.ToStdString(), name});
        }
        auto renameColumn = [&](const std::string& inFrom, const std::string& inTo) {
            return c.Exec("ALTER TABLE " + sqlTable + " RENAME COLUMN " + db8z::QuoteIdent(inFrom) + " TO " +
                          db8z::QuoteIdent(inTo));
        };
        auto columnTaken = [&](const std::string& inName, bool& outTaken) {
            VError read = ReadColumnNames(c, tableName, columns);
            outTaken = hasColumn(inName);
            return read;
        };
        if ((err = RunRenames(fieldRenames, renameColumn, columnTaken)) != VE_OK)
            return err;
        if (!fieldRenames.empty() || Lower(record->fName) != Lower(tableName))
            table->_ForgetLoadSQL();
    }
    return VE_OK;
}

}   // namespace ovak

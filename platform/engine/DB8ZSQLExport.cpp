// The SQL export: statements built table by table and written into files
// of at most the size limit.
#include "platform/engine/DB8ZSQLExport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/VBlob.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VString.h"
#include "platform/core/VValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZTypes.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// Wraps a table or column name in double quotes and doubles each double quote inside it, so a name
// such as a"b becomes "a""b" and can't end the identifier early.
std::string QuotedName(const VString& inName)
{
    std::string out = "\"";
    for (char c : inName.ToStdString()) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Same scheme for string literals with the single quote: it's becomes 'it''s'. An empty string
// gives '', which stays distinct from the NULL that Literal writes for null values.
std::string QuotedText(const std::string& inText)
{
    std::string out = "'";
    for (char c : inText) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

// Gives the column type used in CREATE TABLE. Literal switches on the same type codes to format
// the values, so a change to a case here usually needs a matching look there.
const char* SQLType(int16_t inType)
{
    switch (inType) {
        case DB8Z_Bool:
            return "BOOLEAN";
        case DB8Z_Byte:
        case DB8Z_Word:
            return "SMALLINT";
        case DB8Z_Long:
            return "INT";
        case DB8Z_Long8:
            return "INT64";
        case DB8Z_Real:
            return "REAL";
        case DB8Z_Float:
            return "NUMERIC";
        case DB8Z_Time:
            return "TIMESTAMP";
        case DB8Z_Duration:
            return "DURATION";
        case DB8Z_String:
            return "VARCHAR";
        case DB8Z_Text:
            return "TEXT";
        case DB8Z_UUIDStorage:
            return "UUID";
        case DB8Z_Blob:
            return "BLOB";
        case DB8Z_Object:
            return "TEXT";
        default:
            return "BLOB";
    }
}

// The fields a statement carries: subtables are not columns.
std::vector<CDB8ZField*> ExportedFields(CDB8ZTable* inTable)
{
    // Field numbers start at 1. CREATE TABLE, the INSERT column list and the row values are all
    // built by walking this one vector, which keeps names and values in step.
    std::vector<CDB8ZField*> fields;
    for (int16_t n = 1; n <= inTable->CountFields(); ++n)
        if (CDB8ZField* field = inTable->GetField(n))
            if (field->GetTyp() != DB8Z_SubTable && field->GetTyp() != DB8Z_SubTableKey)
                fields.push_back(field);
    return fields;
}

// Formats one value for a VALUES row, choosing the form by the field's type rather than by the
// value's own class. A missing value and a null value both become NULL.
std::string Literal(const VValueSingle* inValue, int16_t inType)
{
    if (inValue == nullptr || inValue->IsNull())
        return "NULL";
    switch (inType) {
        case DB8Z_Bool:
            return inValue->GetBoolean() ? "TRUE" : "FALSE";
        case DB8Z_Byte:
        case DB8Z_Word:
        case DB8Z_Long:
        case DB8Z_Long8:
            return std::to_string(inValue->GetLong8());
        case DB8Z_Real:
        case DB8Z_Float: {
            char text[40];
            // Seventeen significant digits are enough for a double to be read back as the same
            // number.
            std::snprintf(text, sizeof text, "%.17g", inValue->GetReal());
            return text;
        }
        case DB8Z_Blob: {
            const auto* blob = dynamic_cast<const VBlob*>(inValue);
            if (blob == nullptr)
                return "NULL";
            std::vector<unsigned char> bytes(size_t(blob->GetSize()));
            // The empty check skips the read for a blob of size zero, which then comes out as X''.
            if (!bytes.empty() && blob->GetData(bytes.data(), VSize(bytes.size())) != VE_OK)
                return "NULL";
            static const char kHex[] = "0123456789ABCDEF";
            std::string out = "X'";
            for (unsigned char b : bytes) {
                // High half first, then low half: the byte 0x3A gives index 3 and index 10,
                // written as 3A.
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
            return out + "'";
        }
        default: {
            VString text;
            inValue->GetString(text);
            return QuotedText(text.ToStdString());
        }
    }
}

// The files of one export, each written whole once complete.
class SQLFiles {
public:
    // The folder is held by reference, so it must outlive this object. A limit of zero or less
    // turns splitting off, and all text then collects in memory until the final Flush.
    SQLFiles(const VFolder& inFolder, int64_t inMaxSize) : fFolder(inFolder), fMaxSize(inMaxSize) {}
    // Adds one statement; a full file is written before it when the limit
    // would be passed.
    VError Add(const std::string& inStatement)
    {
        // With a limit of 1000, 900 bytes held and a statement of 200, the sum of 1100 forces a
        // flush first. Statements are never split: one longer than the limit is accepted when the
        // buffer is empty, and the empty check avoids writing an empty file ahead of it.
        if (fMaxSize > 0 && !fText.empty() && int64_t(fText.size() + inStatement.size()) > fMaxSize)
            if (VError err = Flush(); err != VE_OK)
                return err;
        fText += inStatement;
        return VE_OK;
    }
    VError Flush()
    {
        // The count rises before the name is built, so the files are Export.sql, Export_2.sql,
        // Export_3.sql and so on.
        ++fCount;
        const std::string name = fCount == 1 ? "Export.sql" : "Export_" + std::to_string(fCount) + ".sql";
        VFilePath path = fFolder.GetPath();
        path.ToSubFile(VString(name.c_str()));
        VFile file(path);
        const VError err = file.SetContent(fText.data(), VSize(fText.size()), true);
        // The buffer is emptied whether or not the write succeeded, so a failed file's text is not
        // carried into the next one.
        fText.clear();
        return err;
    }

private:
    const VFolder& fFolder;
    int64_t fMaxSize;
    std::string fText;
    int32_t fCount = 0;
};

// Adds one table's statements to ioFiles but does not flush at the end; the caller does that after
// its last table. A null selection still allows the structure to be written.
VError ExportTable(CDB8ZTable* inTable, const CDB8ZSelection* inSelection, CDB8ZBaseContext* inContext,
                   SQLFiles& ioFiles, VProgressIndicator* inProgress, const DB8ZSQLExportOptions& inOptions)
{
    const std::vector<CDB8ZField*> fields = ExportedFields(inTable);
    const std::string table = QuotedName(inTable->GetName());
    std::string columns;
    for (size_t i = 0; i < fields.size(); ++i)
        columns += (i == 0 ? "" : ", ") + QuotedName(fields[i]->GetName());
    if (inOptions.fWithStructure != 0) {
        std::string create = "CREATE TABLE IF NOT EXISTS " + table + " (";
        for (size_t i = 0; i < fields.size(); ++i)
            create += (i == 0 ? "" : ", ") + QuotedName(fields[i]->GetName()) + " " + SQLType(fields[i]->GetTyp());
        if (VError err = ioFiles.Add(create + ");\n"); err != VE_OK)
            return err;
    }
    if (inOptions.fWithData == 0 || inSelection == nullptr || fields.empty())
        return VE_OK;
    // With the default of 200, 450 loaded records give two INSERT statements of 200 rows and a
    // last one of 50.
    const int32_t perStatement = inOptions.fRowsPerStatement > 0 ? inOptions.fRowsPerStatement : 200;
    std::string statement;
    int32_t rows = 0;
    for (int32_t pos = 1; pos <= inSelection->CountRecords(); ++pos) {
        // Stopping drops the statement being built and whatever ioFiles still buffers, since
        // callers skip the final Flush on an error. Files already written stay in the folder.
        if (inProgress != nullptr && !inProgress->Increment(1))
            return VE_DB8Z_SQL_EXPORT_STOPPED;
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> record(inTable->LoadRecord(inSelection->GetRecordID(pos), DB8Z_ReadOnly, inContext, err),
                                    false);
        if (!record)
            continue;   // deleted meanwhile
        std::string values = "(";
        for (size_t i = 0; i < fields.size(); ++i)
            values +=
                (i == 0 ? "" : ", ") + Literal(record->GetFieldValue(fields[i]->GetPosInRec()), fields[i]->GetTyp());
        values += ")";
        // rows counts only records that were loaded, so a skipped record leaves no stray comma,
        // and the INSERT header always precedes the first real row.
        statement += (rows == 0 ? "INSERT INTO " + table + " (" + columns + ") VALUES\n" : ",\n") + values;
        if (++rows == perStatement) {
            if (VError add = ioFiles.Add(statement + ";\n"); add != VE_OK)
                return add;
            statement.clear();
            rows = 0;
        }
    }
    // Writes the last, partly filled statement; rows is zero here when the count came out even or
    // no record was loaded.
    if (rows > 0)
        return ioFiles.Add(statement + ";\n");
    return VE_OK;
}

}   // namespace

VError DB8ZExportSelectionAsSQL(CDB8ZTable* inTable, const CDB8ZSelection* inSelection, CDB8ZBaseContext* inContext,
                                const VFolder& inFolder, VProgressIndicator* inProgress,
                                const DB8ZSQLExportOptions& inOptions)
{
    if (inTable == nullptr || !inFolder.Exists())
        return VE_INVALID_PARAMETER;
    SQLFiles files(inFolder, inOptions.fMaxFileSize);
    if (inProgress != nullptr)
        inProgress->BeginSession(inSelection != nullptr ? inSelection->CountRecords() : 0, VString(), true);
    VError err = ExportTable(inTable, inSelection, inContext, files, inProgress, inOptions);
    // The session is closed before the result is looked at, so a stopped or failed export ends it
    // too.
    if (inProgress != nullptr)
        inProgress->EndSession();
    return err == VE_OK ? files.Flush() : err;
}

VError DB8ZExportBaseAsSQL(CDB8ZBase* inBase, CDB8ZBaseContext* inContext, const VFolder& inFolder,
                           VProgressIndicator* inProgress, const DB8ZSQLExportOptions& inOptions)
{
    if (inBase == nullptr || !inFolder.Exists())
        return VE_INVALID_PARAMETER;
    // One SQLFiles serves all tables, so a file can hold several small tables and the numbering
    // runs on across them.
    SQLFiles files(inFolder, inOptions.fMaxFileSize);
    for (int16_t n = 1; n <= inBase->CountTables(); ++n) {
        VRefPtr<CDB8ZTable> table(inBase->RetainTable(n), false);
        if (!table)
            continue;
        VError err = VE_OK;
        VRefPtr<CDB8ZSelection> all(table->AllRecords(inContext, err), false);
        if (err != VE_OK)
            return err;
        if (inProgress != nullptr)
            inProgress->BeginSession(all ? all->CountRecords() : 0, table->GetName(), true);
        err = ExportTable(table.Get(), all.Get(), inContext, files, inProgress, inOptions);
        if (inProgress != nullptr)
            inProgress->EndSession();
        if (err != VE_OK)
            return err;
    }
    // Writes what is still buffered. It runs even when nothing was added, so a successful export
    // leaves at least Export.sql.
    return files.Flush();
}

}   // namespace ovak

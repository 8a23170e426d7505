// The values of BLOB, picture and text fields kept outside the data file
// (see CDB8ZRecord::GetFieldOutsidePath): each record's outside paths are
// rows of the data file's table db8z_outside_paths, by table and field UUID
// and record number; the files lie where the paths say, relative paths and
// the engine's own place ("*") beside the data file.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace fs = std::filesystem;

namespace ovak {

namespace {

constexpr const char* kOutsideTable =
    "CREATE TABLE IF NOT EXISTS db8z_outside_paths(tbl TEXT NOT NULL, fld TEXT NOT NULL, rec INTEGER NOT NULL, "
    "path TEXT NOT NULL, PRIMARY KEY(tbl, fld, rec))";
const VString kEnginePlace("*");

std::string UUIDText(const VUUID& inUUID)
{
    VString text;
    inUUID.GetString(text);
    return text.ToStdString();
}

// Whether the data file has the table of outside paths (most files never
// make it). Right after the connection has written a record's row, its
// loaded schema is current (that statement checked it), so a save looks
// the table up there: scanning the schema table on every save cost about
// a fifth of an insert. Other callers ask the schema table itself, which
// also sees a table another connection has made since.
bool HasOutsideTable(db8z::Connection* inConn, bool inJustWritten)
{
    if (inJustWritten)
        return sqlite3_table_column_metadata(inConn->Get(), "main", "db8z_outside_paths", nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr) == SQLITE_OK;
    StErrorDrop dropped;
    VError err = VE_OK;
    sqlite3_stmt* st =
        inConn->Prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'db8z_outside_paths'", err);
    if (st == nullptr)
        return false;
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    return found;
}

// A statement run on the connection without pushing errors: false when the
// table is not there yet, or the statement cannot be prepared or fails.
// The statement is the connection's cached one, reset when done, so that a
// record saved costs no statement prepared.
// RunKnown runs it on a connection known to have the table.
bool RunKnown(db8z::Connection* inConn, const char* inSQL, const std::string& inTable, const std::string& inField,
              int64_t inRecord, const std::string* inPath, std::string* outPath)
{
    sqlite3_stmt* st = nullptr;
    {
        StErrorDrop dropped;
        VError err = VE_OK;
        st = inConn->Prepare(inSQL, err);
    }
    if (st == nullptr)
        return false;
    int idx = 1;
    sqlite3_bind_text(st, idx++, inTable.c_str(), -1, SQLITE_TRANSIENT);
    if (!inField.empty())
        sqlite3_bind_text(st, idx++, inField.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, idx++, inRecord);
    if (inPath != nullptr)
        sqlite3_bind_text(st, idx++, inPath->c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && outPath != nullptr)
        outPath->assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool RunQuiet(db8z::Connection* inConn, const char* inSQL, const std::string& inTable, const std::string& inField,
              int64_t inRecord, const std::string* inPath, std::string* outPath)
{
    return HasOutsideTable(inConn, false) && RunKnown(inConn, inSQL, inTable, inField, inRecord, inPath, outPath);
}

// The kind of a picture by its file's extension; inKept when unknown.
VString PictureKindOfFile(const fs::path& inFile, const VString& inKept)
{
    std::string ext = inFile.extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png")
        return VString("image/png");
    if (ext == ".jpg" || ext == ".jpeg")
        return VString("image/jpeg");
    if (ext == ".gif")
        return VString("image/gif");
    if (ext == ".tif" || ext == ".tiff")
        return VString("image/tiff");
    if (ext == ".bmp")
        return VString("image/bmp");
    if (ext == ".svg")
        return VString("image/svg+xml");
    return inKept;
}

}   // namespace

bool CDB8ZRecord::_HasOutsideKind(int16_t inField) const
{
    CDB8ZField* field = inField >= 1 && size_t(inField) <= fValues.size() ? fTable->GetField(inField) : nullptr;
    return field != nullptr && field->_MayKeepValueOutside();
}

VString CDB8ZRecord::_StoredOutsidePath(int16_t inField) const
{
    if (IsNew())
        return VString();
    db8z::Connection* c = fContext->_GetConnection();
    std::string path;
    if (c == nullptr ||
        !RunQuiet(c, "SELECT path FROM db8z_outside_paths WHERE tbl = ? AND fld = ? AND rec = ?",
                  UUIDText(fTable->GetUUID()), UUIDText(fTable->GetField(inField)->GetUUID()), fID, nullptr, &path))
        return VString();
    VString text;
    text.FromStdString(path);
    return text;
}

VString CDB8ZRecord::GetFieldOutsidePath(int16_t inField) const
{
    if (!_HasOutsideKind(inField))
        return VString();
    const auto changed = fOutsidePaths.find(inField);
    return changed != fOutsidePaths.end() ? changed->second : _StoredOutsidePath(inField);
}

VString CDB8ZRecord::GetFieldOutsideFile(int16_t inField) const
{
    const VString path = GetFieldOutsidePath(inField);
    if (path.IsEmpty())
        return VString();
    const fs::path dataFile(fTable->GetOwner()->_GetDataPath());
    const fs::path folder = dataFile.parent_path();
    fs::path file;
    if (path.EqualToStringRaw(kEnginePlace)) {
        // Beside the data file: one folder a table and a field, one file a record.
        if (IsNew() || dataFile.empty())
            return VString();
        file = folder / (dataFile.stem().string() + ".ExternalData") / UUIDText(fTable->GetUUID()) /
               UUIDText(fTable->GetField(inField)->GetUUID()) / std::to_string(fID);
    } else {
        const fs::path given(path.ToStdString());
        file = given.is_absolute() ? given : folder / given;
    }
    VString text;
    text.FromStdString(file.lexically_normal().string());
    return text;
}

VError CDB8ZRecord::SetFieldOutsidePath(int16_t inField, const VString& inPosixPath)
{
    if (inField < 1 || size_t(inField) > fValues.size())
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    if (!_HasOutsideKind(inField))
        return VE_OK;
    _KeepOld(size_t(inField) - 1);
    fOutsidePaths[inField] = inPosixPath;
    fModified[size_t(inField) - 1] = 1;
    return VE_OK;
}

VError CDB8ZRecord::ReloadFieldFromOutsidePath(int16_t inField)
{
    if (inField < 1 || size_t(inField) > fValues.size())
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    const VString name = GetFieldOutsideFile(inField);
    if (name.IsEmpty())
        return VE_OK;
    const fs::path file(name.ToStdString());
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return VE_OK;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    _KeepOld(size_t(inField) - 1);
    VValueSingle& value = *fValues[size_t(inField) - 1];
    VError err = VE_OK;
    switch (fTable->GetField(inField)->GetTyp()) {
        case DB8Z_Blob: {
            auto& blob = static_cast<VBlob&>(value);
            err = blob.SetSize(bytes.size());
            if (err == VE_OK && !bytes.empty())
                err = blob.PutData(bytes.data(), bytes.size());
            break;
        }
        case DB8Z_Image: {
            auto& picture = static_cast<VPicture&>(value);
            err = picture.FromPtr(bytes.data(), bytes.size(), PictureKindOfFile(file, picture.GetKindText()));
            break;
        }
        default:
            value.FromString(VString(bytes.c_str()));
            break;
    }
    if (err != VE_OK)
        return err;
    value.SetNull(false);
    fModified[size_t(inField) - 1] = 1;
    return VE_OK;
}

VError CDB8ZRecord::_SaveOutsidePaths(bool inWasNew, const std::vector<int16_t>& inWritten)
{
    // The caller asked the kinds first: without a path to store, a record
    // of a table with no field of those kinds has nothing to run or write
    // (field kinds never change and fields are never taken away, so such a
    // table never had an outside path). Nor does one of a data file that
    // never made the table of paths (most never do); the table's key text
    // is not made.
    db8z::Connection* c = fContext->_GetConnection();
    if (c == nullptr)
        return VE_OK;
    if (fOutsidePaths.empty() && !HasOutsideTable(c, true))
        return VE_OK;
    const std::string table = UUIDText(fTable->GetUUID());
    if (!fOutsidePaths.empty()) {
        if (VError err = c->Exec(kOutsideTable); err != VE_OK)
            return err;
    }
    // A record number given again keeps nothing of the record it had before.
    if (inWasNew)
        (void)RunKnown(c, "DELETE FROM db8z_outside_paths WHERE tbl = ? AND rec = ?", table, std::string(), fID,
                       nullptr, nullptr);
    for (const auto& [field, path] : fOutsidePaths) {
        const std::string fieldKey = UUIDText(fTable->GetField(field)->GetUUID());
        const std::string text = path.ToStdString();
        const bool stored = path.IsEmpty()
                                ? RunQuiet(c, "DELETE FROM db8z_outside_paths WHERE tbl = ? AND fld = ? AND rec = ?",
                                           table, fieldKey, fID, nullptr, nullptr)
                                : RunQuiet(c, "INSERT OR REPLACE INTO db8z_outside_paths VALUES(?, ?, ?, ?)", table,
                                           fieldKey, fID, &text, nullptr);
        if (!stored)
            return db8z_ThrowError(DB8Z_ERR_SQLITE);
    }
    const std::map<int16_t, VString> changed = std::move(fOutsidePaths);
    fOutsidePaths.clear();
    // The value goes to its file when it was written or its path changed.
    for (int16_t field = 1; field <= int16_t(fValues.size()); ++field) {
        const bool written = std::find(inWritten.begin(), inWritten.end(), field) != inWritten.end();
        if (!_HasOutsideKind(field) || (!written && changed.count(field) == 0))
            continue;
        const VString name = GetFieldOutsideFile(field);
        if (name.IsEmpty())
            continue;
        const fs::path file(name.ToStdString());
        std::string bytes;
        const VValueSingle& value = *fValues[size_t(field) - 1];
        switch (fTable->GetField(field)->GetTyp()) {
            case DB8Z_Blob: {
                const auto& blob = static_cast<const VBlob&>(value);
                bytes.resize(blob.GetSize());
                if (!bytes.empty() && blob.GetData(bytes.data(), bytes.size()) != VE_OK)
                    return db8z_ThrowError(DB8Z_ERR_OUTSIDE_FILE);
                break;
            }
            case DB8Z_Image: {
                const auto& picture = static_cast<const VPicture&>(value);
                bytes.assign(reinterpret_cast<const char*>(picture.GetDataPtr()), picture.GetDataSize());
                break;
            }
            default: {
                VString text;
                value.GetString(text);
                bytes = text.ToStdString();
                break;
            }
        }
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
            const VString detail = name;
            return db8z_ThrowError(DB8Z_ERR_OUTSIDE_FILE, &detail);
        }
    }
    return VE_OK;
}

}   // namespace ovak

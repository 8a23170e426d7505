// The data file's extra properties, in the bag stream form, in the data
// file's information table.
#include "platform/engine/DB8ZDataProperties.h"

#include <sqlite3.h>

#include <memory>

#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZJournal.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

namespace {
// Bags read back are bounded like every other outside input.
constexpr int kMaxPropertiesBytes = 1 << 20;
}   // namespace

namespace {

VValueBag* ReadProperties(db8z::Connection* conn)
{
    VError err;
    sqlite3_stmt* st = conn->Prepare("SELECT value FROM db8z_info WHERE key = 'data_extra_properties'", err);
    if (st == nullptr)
        return nullptr;
    VValueBag* bag = nullptr;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const void* bytes = sqlite3_column_blob(st, 0);
        const int size = sqlite3_column_bytes(st, 0);
        if (bytes != nullptr && size > 0 && size <= kMaxPropertiesBytes) {
            VConstPtrStream stream(bytes, VSize(size));
            auto read = std::make_unique<VValueBag>();
            if (stream.OpenReading() == VE_OK && read->ReadFromStream(&stream) == VE_OK)
                bag = read.release();
            (void)stream.CloseReading();
        }
    }
    sqlite3_reset(st);
    return bag;
}

}   // namespace

VValueBag* db8z_RetainDataFileExtraProperties(const CDB8ZBase* inBase)
{
    if (inBase == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(inBase->_GetMutex());
    db8z::Connection* conn = inBase->_GetDataConnection();
    return conn != nullptr ? ReadProperties(conn) : nullptr;
}

VValueBag* db8z_RetainDataFileExtraPropertiesOfFile(const VString& inPath)
{
    VError err;
    std::unique_ptr<db8z::Connection> conn = db8z::Connection::Open(inPath.ToStdString(), false, false, err);
    return conn ? ReadProperties(conn.get()) : nullptr;
}

VError db8z_RebuildDataFileFromJournal(CDB8ZBase* inBase, const VString& inDataPath, const VString& inJournalPath,
                                       const VUUID& inDataLink, int64_t& outDone)
{
    outDone = 0;
    if (inBase == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    CDB8ZJournalReader reader;
    int64_t count = 0;
    if (VError err = reader.Open(inJournalPath, count); err != VE_OK)
        return err;
    if (!reader.MatchesLink(inDataLink))
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_MATCHING, &inJournalPath);
    CDB8ZJournalData* first = nullptr;
    if (count == 0 || reader.ReadOperation(1, &first) != VE_OK)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &inJournalPath);
    const bool whole = first->GetGlobalOperationNumber() == 1;
    first->Release();
    if (!whole)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &inJournalPath);
    if (inBase->IsDataFileOpen())
        inBase->CloseDataFile();
    if (VError err = inBase->CreateDataFile(inDataPath); err != VE_OK)
        return err;
    // The new file is the journal's data file: it takes the link as its UUID.
    VString link;
    inDataLink.GetString(link);
    const std::string text = link.ToStdString();
    VError err;
    {
        std::lock_guard<std::recursive_mutex> lock(inBase->_GetMutex());
        db8z::Connection* conn = inBase->_GetDataConnection();
        sqlite3_stmt* st =
            conn != nullptr ? conn->Prepare("UPDATE db8z_info SET value = ? WHERE key = 'uuid'", err) : nullptr;
        if (st == nullptr)
            return err != VE_OK ? err : db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            return conn->ThrowLast(rc);
    }
    inBase->CloseDataFile();
    if ((err = inBase->OpenDataFile(inDataPath, true)) != VE_OK)
        return err;
    return reader.Integrate(inBase, 0, 0, outDone);
}

VError db8z_SetDataFileExtraProperties(CDB8ZBase* inBase, const VValueBag* inBag)
{
    if (inBase == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    std::lock_guard<std::recursive_mutex> lock(inBase->_GetMutex());
    db8z::Connection* conn = inBase->_GetDataConnection();
    if (conn == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    VError err;
    if (inBag == nullptr)
        return conn->Exec("DELETE FROM db8z_info WHERE key = 'data_extra_properties'");
    VPtrStream stream;
    if ((err = stream.OpenWriting()) != VE_OK || (err = inBag->WriteToStream(&stream)) != VE_OK ||
        (err = stream.CloseWriting()) != VE_OK)
        return err;
    sqlite3_stmt* st =
        conn->Prepare("INSERT OR REPLACE INTO db8z_info(key, value) VALUES('data_extra_properties', ?)", err);
    if (st == nullptr)
        return err;
    sqlite3_bind_blob64(st, 1, stream.GetDataPtr(), stream.GetDataSize(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? VE_OK : conn->ThrowLast(rc);
}

}   // namespace ovak

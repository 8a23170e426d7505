// The data file's extra properties, in the bag stream form, in the data
// file's information table.
#include "platform/engine/DB8ZDataProperties.h"

#include <sqlite3.h>

#include <memory>

#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

namespace {
// Bags read back are bounded like every other outside input.
constexpr int kMaxPropertiesBytes = 1 << 20;
}   // namespace

VValueBag* db8z_RetainDataFileExtraProperties(const CDB8ZBase* inBase)
{
    db8z::Connection* conn = inBase != nullptr ? inBase->_GetDataConnection() : nullptr;
    if (conn == nullptr)
        return nullptr;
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

VError db8z_SetDataFileExtraProperties(CDB8ZBase* inBase, const VValueBag* inBag)
{
    db8z::Connection* conn = inBase != nullptr ? inBase->_GetDataConnection() : nullptr;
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

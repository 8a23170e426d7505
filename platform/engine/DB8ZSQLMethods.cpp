// Project methods called from SQL statements: the engine's SQL function
// "db8z_method" hands the call to the application's side with its
// arguments as toolbox values and gives SQLite the method's result.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VBlob.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

namespace {

// Lets SQL text call methods of the application while a statement runs. MethodFunction takes the
// name from the first argument and the result type from the last, turns those between into toolbox
// values, has the registered application object run the method and hands the value back to SQLite.
// A failure both ends the call with an SQLite error and raises a flag of the thread.
// TakeMethodCallFailure reads and lowers that flag, so it has to be called on the thread that
// stepped the statement.
std::atomic<ISQL_ApplicationIntf*> sApplication{nullptr};
// SQLite reports a failed function as a general error, so this flag is what lets FailSQLite tell a
// failed method from other execution errors. It is one per thread because SQLite runs a function
// on the thread that steps the statement.
thread_local bool tMethodCallFailed = false;

// The toolbox value of one argument; null for SQL's null.
std::unique_ptr<VValueSingle> ArgumentValue(sqlite3_value* inValue)
{
    switch (sqlite3_value_type(inValue)) {
        case SQLITE_INTEGER:
            return std::make_unique<VLong8>(sqlite3_value_int64(inValue));
        case SQLITE_FLOAT:
            return std::make_unique<VReal>(sqlite3_value_double(inValue));
        case SQLITE_BLOB:
            return std::make_unique<VBlobWithPtr>(sqlite3_value_blob(inValue), VSize(sqlite3_value_bytes(inValue)));
        case SQLITE_TEXT:
            // The byte count is halved to give UTF-16 units: a text of three ASCII letters has 6
            // bytes and so 3 units.
            return std::make_unique<VString>(static_cast<const UniChar*>(sqlite3_value_text16(inValue)),
                                             VIndex(sqlite3_value_bytes16(inValue) / 2));
        default:
            return nullptr;
    }
}

void GiveResult(sqlite3_context* ioContext, const VValueSingle* inResult)
{
    if (inResult == nullptr || inResult->IsNull()) {
        sqlite3_result_null(ioContext);
        return;
    }
    switch (inResult->GetValueKind()) {
        case VK_BOOLEAN:
        case VK_BYTE:
        case VK_WORD:
        case VK_LONG:
        case VK_LONG8:
        case VK_DURATION:
            sqlite3_result_int64(ioContext, inResult->GetLong8());
            return;
        case VK_REAL:
        case VK_FLOAT:
            sqlite3_result_double(ioContext, inResult->GetReal());
            return;
        case VK_BLOB: {
            std::vector<uint8_t> bytes(static_cast<const VBlob*>(inResult)->GetSize());
            if (!bytes.empty() && static_cast<const VBlob*>(inResult)->GetData(bytes.data(), bytes.size()) != VE_OK) {
                sqlite3_result_error_nomem(ioContext);
                return;
            }
            // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns; the vector
            // ends with this block, so a pointer kept by SQLite would dangle.
            sqlite3_result_blob64(ioContext, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
            return;
        }
        case VK_IMAGE: {
            VPtrStream stream;
            if (stream.OpenWriting() != VE_OK || inResult->WriteToStream(&stream) != VE_OK ||
                stream.CloseWriting() != VE_OK) {
                sqlite3_result_null(ioContext);
                return;
            }
            sqlite3_result_blob64(ioContext, stream.GetDataPtr(), stream.GetDataSize(), SQLITE_TRANSIENT);
            return;
        }
        // Kinds not listed above, times among them, reach SQL as their text.
        default: {
            VString text;
            inResult->GetString(text);
            sqlite3_result_text16(ioContext, text.GetCPointer(), int(text.GetLength() * 2), SQLITE_TRANSIENT);
            return;
        }
    }
}

void FailCall(sqlite3_context* ioContext, const std::string& inMessage)
{
    tMethodCallFailed = true;
    sqlite3_result_error(ioContext, inMessage.c_str(), -1);
}

}   // namespace

ISQL_ApplicationIntf* DB8ZSetSQLApplicationIntf(ISQL_ApplicationIntf* inIntf) { return sApplication.exchange(inIntf); }

namespace db8z {

bool TakeMethodCallFailure()
{
    // The flag is lowered as it is read. Left up, it would blame a method for the next unrelated
    // failure on this thread.
    const bool failed = tMethodCallFailed;
    tMethodCallFailed = false;
    return failed;
}

void MethodFunction(sqlite3_context* ioContext, int inArgc, sqlite3_value** inArgv)
{
    if (inArgc < 2 || sqlite3_value_type(inArgv[0]) != SQLITE_TEXT) {
        FailCall(ioContext, "A method call needs a method name and a result type.");
        return;
    }
    const VString name(static_cast<const UniChar*>(sqlite3_value_text16(inArgv[0])),
                       VIndex(sqlite3_value_bytes16(inArgv[0]) / 2));
    ISQL_ApplicationIntf* application = sApplication.load();
    if (application == nullptr) {
        FailCall(ioContext, "The method " + name.ToStdString() + " cannot be called: no application runs methods.");
        return;
    }
    // In "db8z_method('F', 5, ?, 10)" inArgc is 4: the result type is argument 3, and the loop
    // below hands on arguments 1 and 2. With two arguments the method gets no parameters.
    const auto resultType = uint16_t(sqlite3_value_int(inArgv[inArgc - 1]));
    std::vector<std::unique_ptr<VValueSingle>> owned;
    // Bare pointers to the values held in "owned". That vector may move its smart pointers as it
    // grows, but the values stay in place. An SQL null is a null pointer here and keeps its
    // position.
    std::vector<VValueSingle*> params;
    for (int i = 1; i < inArgc - 1; ++i) {
        owned.push_back(ArgumentValue(inArgv[i]));
        params.push_back(owned.back().get());
    }
    VError error = VE_OK;
    std::unique_ptr<VValueSingle> result(application->Execute8ZMethod(name, resultType, params, error));
    if (error != VE_OK) {
        FailCall(ioContext, "The method " + name.ToStdString() + " called from SQL failed (error " +
                                std::to_string(ErrorNumber(error)) + ").");
        return;
    }
    GiveResult(ioContext, result.get());
}

}   // namespace db8z

}   // namespace ovak

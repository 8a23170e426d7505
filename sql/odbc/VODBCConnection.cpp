// The ODBC connection over the driver manager: the data source, user and
// password cross through the wide connect call as 32-bit characters; the
// statement text and character data cross in the connection's character
// set (UTF-8 unless an option changes it).
#include "sql/odbc/detail/VODBCConnection.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "opening/dialogs/VStandardDialogs.h"
#include "platform/ipc/VTask.h"
#include "sql/odbc/detail/VODBCRecordSet.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

void ODBC_SleepWhileExecuting() { VTask::Sleep(33); }

// The address of one driver manager function stands for the whole library; ODBC_LINKED takes such
// an address and reads null as a missing driver manager.
const void* ODBC_EntryPoint() { return reinterpret_cast<const void*>(&SQLAllocHandle); }

// Answers true without side effects for a non-null entry point; for null it shows the alert and
// answers false, so a caller has no message of its own to add.
bool ODBC_LINKED(const void* inEntryPoint)
{
    if (inEntryPoint != nullptr)
        return true;
    // The user is told once per attempt, in an alert; nothing is raised.
    VString text;
    Localize8ZString(49, 13, text);
    attention(text, nullptr);
    return false;
}

// The conversions below mix SQLWCHAR and wchar_t freely and put one whole code point in each
// element. With 16-bit characters the surrogate handling would be wrong, so such a build stops
// here.
static_assert(std::is_same_v<SQLWCHAR, wchar_t> && sizeof(SQLWCHAR) == 4,
              "the driver manager's wide characters are 32-bit");

// Appends without a terminating zero, which the caller adds. A surrogate pair becomes one element:
// 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner is
// passed on as it stands.
void ODBC_AppendWide(const VString& inText, std::vector<wchar_t>& ioWide)
{
    for (VIndex i = 1; i <= inText.GetLength(); ++i) {
        uint32_t c = inText.GetUniChar(i);
        if (c >= 0xD800 && c < 0xDC00 && i < inText.GetLength()) {
            const uint32_t low = inText.GetUniChar(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                // The low half is already consumed; without this step it would be appended a
                // second time as a character of its own.
                ++i;
            }
        }
        ioWide.push_back(SQLWCHAR(c));
    }
}

// The reverse of ODBC_AppendWide. Reading stops at the first zero or after inCapacity elements, so
// a full buffer without a terminator is not overrun.
VString ODBC_FromWide(const SQLWCHAR* inWide, size_t inCapacity)
{
    VString text;
    for (size_t i = 0; i < inCapacity && inWide[i] != 0; ++i) {
        const uint32_t c = uint32_t(inWide[i]);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // Splits a code point above 0xFFFF into its two halves: 0x1F600 leaves v = 0xF600,
            // whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
            const uint32_t v = c - 0x10000;
            text.AppendUniChar(UniChar(0xD800 + (v >> 10)));
            text.AppendUniChar(UniChar(0xDC00 + (v & 0x3FF)));
        } else {
            // Values beyond 0x10FFFF are no Unicode characters and become the replacement
            // character 0xFFFD.
            text.AppendUniChar(UniChar(c <= 0xFFFF ? c : 0xFFFD));
        }
    }
    return text;
}

VODBCConnection::VODBCConnection(const std::map<int32_t, VString>* inOptions) : fCharset(VTC_UTF_8)
{
    // Of the options only entry 5, the timeout, is read here. It is merely stored: no handle
    // exists yet, and SetConnectionTimeout is what passes a timeout to the driver.
    if (inOptions != nullptr) {
        auto it = inOptions->find(5);
        if (it != inOptions->end())
            fTimeout = int32_t(it->second.GetLong());
    }
}

VODBCConnection::~VODBCConnection() { Disconnect(); }

// Allocates whichever of the two handles is still null and answers 0 when both are there, so
// methods can call it first at little cost. It does not connect to a data source.
int16_t VODBCConnection::Init()
{
    if (fEnvironment == nullptr) {
        SQLHENV env = SQL_NULL_HENV;
        if (!ODBC_Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
            fEnvironment = nullptr;
            PushODBCStackedErrorsOn8ZErrorsStack();
            return 1;
        }
        fEnvironment = env;
        // The ODBC version has to be declared before a connection handle is allocated from the
        // environment; the driver manager refuses the allocation otherwise. Version 2 also decides
        // which SQLSTATE codes come back.
        if (!ODBC_Succeeded(
                SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), SQL_IS_UINTEGER)))
            return 1;
    }
    if (fConnection == nullptr) {
        SQLHDBC dbc = SQL_NULL_HDBC;
        if (!ODBC_Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, fEnvironment, &dbc))) {
            fConnection = nullptr;
            PushODBCStackedErrorsOn8ZErrorsStack();
            // An environment without a connection is not kept: both members return to null, and
            // the next call starts again from the beginning.
            SQLFreeHandle(SQL_HANDLE_ENV, fEnvironment);
            fEnvironment = nullptr;
            return 1;
        }
        fConnection = dbc;
    }
    return 0;
}

// Answers 0 when connected with a record set ready, 1 when the handles could not be allocated, and
// -1 when the connection or its record set failed.
int16_t VODBCConnection::Connect(const VString& inName, const VString& inUser, const VString& inPassword)
{
    if (int16_t rc = Init(); rc != 0)
        return rc;
    VString name = inName;
    // The prefix belongs to the language's way of naming a source, not to the driver manager:
    // "ODBC:Sales" connects to "Sales".
    if (name.BeginsWith(VString("ODBC:"), true))
        name = VString(name.GetCPointer() + 5, name.GetLength() - 5);
    fDSN = name;
    fUser = inUser;
    // One block of 32-bit characters: the name, the user and the password,
    // each followed by a zero (an empty user or password stays an empty
    // string, never null).
    std::vector<SQLWCHAR> block;
    // Offsets, not pointers, because the block may move while it grows. For "Sales", "bob" and an
    // empty password they are 0, 6 and 10, in a block of 11 characters.
    size_t at[3] = {};
    const VString* texts[3] = {&name, &inUser, &inPassword};
    for (size_t i = 0; i < 3; ++i) {
        at[i] = block.size();
        ODBC_AppendWide(*texts[i], block);
        block.push_back(0);
    }
    const int16_t rc = ODBC_Wait([&] {
        return SQLConnectW(fConnection, block.data() + at[0], SQL_NTS, block.data() + at[1], SQL_NTS,
                           block.data() + at[2], SQL_NTS);
    });
    // The password lives only in this block while the driver connects.
    std::fill(block.begin(), block.end(), SQLWCHAR(0));
    if (ODBC_Succeeded(rc)) {
        if (GetRecordSet() != nullptr)
            return 0;
        PushODBCStackedErrorsOn8ZErrorsStack();
        return -1;
    }
    // The errors are read before Disconnect, since the diagnostic records belong to the handles it
    // frees.
    PushODBCStackedErrorsOn8ZErrorsStack();
    Disconnect();
    return -1;
}

// Can be called in any state and more than once, as each handle is tested and set to null. The
// order is fixed: record set, connection, environment, each depending on the one after it.
int16_t VODBCConnection::Disconnect()
{
    // The record set works with a statement handle of this connection, so it goes while the
    // connection still exists.
    fRecordSet.reset();
    if (fConnection != nullptr) {
        SQLDisconnect(fConnection);
        SQLFreeHandle(SQL_HANDLE_DBC, fConnection);
        fConnection = nullptr;
    }
    if (fEnvironment != nullptr) {
        SQLFreeHandle(SQL_HANDLE_ENV, fEnvironment);
        fEnvironment = nullptr;
    }
    fAutoCommit = false;
    fDSN.Clear();
    fUser.Clear();
    return 0;
}

// Creates the record set at first use and keeps ownership. The pointer is valid until Disconnect,
// or until a call made while not connected, which drops the record set and answers null.
VODBCRecordSet* VODBCConnection::GetRecordSet()
{
    if (!IsConnected()) {
        fRecordSet.reset();
        return nullptr;
    }
    if (!fRecordSet)
        fRecordSet = std::make_unique<VODBCRecordSet>(this);
    return fRecordSet.get();
}

// Builds for example "DSN=Sales;UID=bob"; the password is not part of it. After Disconnect both
// values are empty.
void VODBCConnection::GetConnStr(VString& outText) const
{
    outText = VString("DSN=");
    outText += fDSN;
    outText += VString(";UID=");
    outText += fUser;
}

// Raises every diagnostic record of one handle as an error. The answer describes the first record
// that counts: 1 for a warning (SQLSTATE class 01), -1 for anything else, 0 when there was none.
int16_t VODBCConnection::_EnstackODBC(void* inHandle, int16_t inKind)
{
    if (inHandle == nullptr)
        return 0;
    int16_t result = 0;
    bool fixed = false;
    // Records are numbered from 1, and the loop ends when the driver manager has no further one to
    // give.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {0};
        SQLSMALLINT length = 0;
        if (!ODBC_Succeeded(SQLGetDiagRec(inKind, inHandle, record, state, &native, message, 511, &length)))
            break;
        std::string st(reinterpret_cast<char*>(state));
        // State 00000 means success, so the record is neither raised nor counted in the answer.
        if (st.find("00000") != std::string::npos)
            continue;
        if (!fixed) {
            result = st.rfind("01", 0) == 0 ? 1 : -1;
            fixed = true;
        }
        // Keeps the first record, with its message uncut by the steps below, for GetLastError to
        // use once the handles no longer have it.
        if (!fLastPushed.fValid) {
            fLastPushed.fValid = true;
            fLastPushed.fNative = native;
            fLastPushed.fState = VString(st.c_str());
            fLastPushed.fMessage.FromUTF8(reinterpret_cast<char*>(message),
                                          strnlen(reinterpret_cast<char*>(message), 511));
        }
        // A message longer than the buffer comes cut to it.
        std::string text(reinterpret_cast<char*>(message), strnlen(reinterpret_cast<char*>(message), 511));
        // Drop the bracketed names of driver manager, driver and server.
        if (size_t close = text.rfind(']'); close != std::string::npos)
            text.erase(0, close + 1);
        // The line ends that drivers leave after their words.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        // By now "[DM][Driver]Login failed.\n" has been reduced to "Login failed."; the SQLSTATE
        // travels separately as the action description.
        VString words;
        words.FromUTF8(text.data(), text.size());
        VString action;
        action.FromUTF8(st.data(), st.size());
        // The driver's number is the driver's, not a language error: read
        // as one, it would take the words of that language error and reach
        // the error-catching method as that error.
        auto* error = new VErrorBase(MakeError(kODBCDriverComponent, uint32_t(native)));
        error->SetMessage(words);
        error->SetString("action_description", action);
        (void)ThrowErrorAndRelease(nullptr, error);
    }
    return result;
}

void VODBCConnection::PushODBCStackedErrorsOn8ZErrorsStack()
{
    fErrorFlag = -1;
    int16_t r = 0;
    if (fRecordSet && fRecordSet->GetHandle() != nullptr)
        r = _EnstackODBC(fRecordSet->GetHandle(), SQL_HANDLE_STMT);
    // The connection is asked as well when the statement had nothing or began with a warning.
    // After a real statement error (-1) its records are left out.
    if (r == 0 || r == 1)
        (void)_EnstackODBC(fConnection, SQL_HANDLE_DBC);
}

// Reads only the first record and raises nothing. The outputs are emptied first, so a false answer
// leaves 0 and empty texts.
bool VODBCConnection::_GetLastODBCError(void* inHandle, int16_t inKind, int32_t& outNative, VString& outState,
                                        VString& outMessage)
{
    outNative = 0;
    outState.Clear();
    outMessage.Clear();
    if (inHandle == nullptr)
        return false;
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {0};
    SQLSMALLINT length = 0;
    if (!ODBC_Succeeded(SQLGetDiagRec(inKind, inHandle, 1, state, &native, message, 1023, &length)))
        return false;
    outNative = native;
    outState = VString(reinterpret_cast<char*>(state));
    outMessage.FromUTF8(reinterpret_cast<char*>(message), strnlen(reinterpret_cast<char*>(message), 1023));
    return true;
}

// Goes from the most specific source to the least: statement, connection, then the saved copy. The
// copy matters after a failed Connect, where Disconnect has already freed both handles.
bool VODBCConnection::GetLastError(int32_t& outNative, VString& outState, VString& outMessage)
{
    if (fRecordSet && _GetLastODBCError(fRecordSet->GetHandle(), SQL_HANDLE_STMT, outNative, outState, outMessage))
        return true;
    if (_GetLastODBCError(fConnection, SQL_HANDLE_DBC, outNative, outState, outMessage))
        return true;
    if (!fLastPushed.fValid)
        return false;
    outNative = fLastPushed.fNative;
    outState = fLastPushed.fState;
    outMessage = fLastPushed.fMessage;
    return true;
}

int16_t VODBCConnection::SetAutoCommit()
{
    int16_t result = Init();
    if (result == 0 &&
        !ODBC_Succeeded(SQLSetConnectAttr(fConnection, SQL_ATTR_AUTOCOMMIT,
                                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_INTEGER)))
        result = 1;
    fAutoCommit = true;
    return result;
}

int16_t VODBCConnection::Commit()
{
    // Under automatic commit each statement is already committed, and without a connection there
    // is nothing to end.
    if (fAutoCommit || fConnection == nullptr)
        return 0;
    if (!ODBC_Succeeded(SQLEndTran(SQL_HANDLE_DBC, fConnection, SQL_COMMIT)))
        PushODBCStackedErrorsOn8ZErrorsStack();
    return 0;
}

// ODBC has no call to begin a transaction: with automatic commit off, the next statement opens
// one. EndTransaction closes it and switches automatic commit on again.
int16_t VODBCConnection::BeginTransaction()
{
    if (Init() != 0 || fConnection == nullptr)
        return 1;
    if (!ODBC_Succeeded(SQLSetConnectAttr(fConnection, SQL_ATTR_AUTOCOMMIT,
                                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_INTEGER))) {
        PushODBCStackedErrorsOn8ZErrorsStack();
        return 1;
    }
    // Cleared only once the driver has accepted; while the flag is true, Commit and EndTransaction
    // do nothing.
    fAutoCommit = false;
    return 0;
}

// Answers 1 when either the end of the transaction or the return to automatic commit failed. A
// refused commit therefore pushes its errors, rolls back, restores automatic commit and still
// answers 1.
int16_t VODBCConnection::EndTransaction(bool inCommit)
{
    if (fAutoCommit || fConnection == nullptr)
        return 0;
    int16_t result = 0;
    if (!ODBC_Succeeded(SQLEndTran(SQL_HANDLE_DBC, fConnection, inCommit ? SQL_COMMIT : SQL_ROLLBACK))) {
        PushODBCStackedErrorsOn8ZErrorsStack();
        result = 1;
        // Switching automatic commit on would commit what is left open:
        // a refused commit takes it back first.
        if (inCommit)
            (void)SQLEndTran(SQL_HANDLE_DBC, fConnection, SQL_ROLLBACK);   // the refusal is already pushed
    }
    // Back to what every other statement runs under.
    if (SetAutoCommit() != 0)
        result = 1;
    return result;
}

int16_t VODBCConnection::SetConnectionTimeout(int32_t inSeconds)
{
    if (Init() != 0 || fConnection == nullptr)
        return 1;
    // The attribute's value travels in the pointer argument itself, not behind it; intptr_t brings
    // the number to pointer width first.
    if (!ODBC_Succeeded(SQLSetConnectAttr(fConnection, SQL_ATTR_CONNECTION_TIMEOUT,
                                          reinterpret_cast<SQLPOINTER>(intptr_t(inSeconds)), SQL_IS_INTEGER))) {
        PushODBCStackedErrorsOn8ZErrorsStack();
        return 1;
    }
    fTimeout = inSeconds;
    return 0;
}

// Asks the driver rather than answering fTimeout. On failure outSeconds is left as it was and no
// error is pushed.
int16_t VODBCConnection::GetConnectionTimeout(int32_t& outSeconds)
{
    if (Init() != 0 || fConnection == nullptr)
        return 1;
    SQLUINTEGER value = 0;
    if (!ODBC_Succeeded(SQLGetConnectAttr(fConnection, SQL_ATTR_CONNECTION_TIMEOUT, &value, SQL_IS_INTEGER, nullptr)))
        return 1;
    outSeconds = int32_t(value);
    return 0;
}

int16_t VODBCConnection::SetMaxDatas(int32_t inBytes)
{
    if (Init() != 0 || fConnection == nullptr)
        return 1;
    return ODBC_Succeeded(SQLSetConnectAttr(fConnection, SQL_ATTR_MAX_LENGTH,
                                            reinterpret_cast<SQLPOINTER>(intptr_t(inBytes)), SQL_IS_INTEGER))
               ? 0
               : 1;
}

int16_t VODBCConnection::GetMaxDatas(int32_t& outBytes)
{
    if (Init() != 0 || fConnection == nullptr)
        return 1;
    SQLULEN value = 0;
    // Unlike the setter, this hands back the ODBC return code itself. The zero set above is what
    // the caller gets when the driver writes no value.
    const int16_t rc = SQLGetConnectAttr(fConnection, SQL_ATTR_MAX_LENGTH, &value, SQL_IS_INTEGER, nullptr);
    outBytes = int32_t(value);
    return rc;
}

int16_t VODBCConnection::xSetAsyncAttr(bool inOn)
{
    if (Init() != 0 || fConnection == nullptr)
        return 1;
    return ODBC_Succeeded(SQLSetConnectAttr(fConnection, SQL_ATTR_ASYNC_ENABLE,
                                            reinterpret_cast<SQLPOINTER>(intptr_t(inOn ? 1 : 0)), SQL_IS_INTEGER))
               ? 0
               : 1;
}

int16_t VODBCConnection::GetAsynchronous(bool& outOn)
{
    if (Init() != 0 || fConnection == nullptr)
        return 1;
    // Zeroed at full width, so that a driver writing only 32 bits leaves no stray upper half to be
    // taken for "on".
    SQLULEN value = 0;
    if (!ODBC_Succeeded(SQLGetConnectAttr(fConnection, SQL_ATTR_ASYNC_ENABLE, &value, SQL_IS_INTEGER, nullptr))) {
        PushODBCStackedErrorsOn8ZErrorsStack();
        return 1;
    }
    outOn = value != 0;
    return 0;
}

// Does not call Init: without a connection handle it answers 1 and mode 0, which is SQL_AM_NONE,
// no asynchronous support.
int16_t VODBCConnection::GetAsyncInfo(int16_t& outMode)
{
    outMode = 0;
    if (fConnection == nullptr)
        return 1;
    SQLUINTEGER mode = 0;
    const int16_t rc = SQLGetInfo(fConnection, SQL_ASYNC_MODE, &mode, sizeof mode, nullptr);
    outMode = int16_t(mode & 0xFFFF);
    return rc;
}

// The name is kept after the first call, whether the driver gave it or the default "UTF-8" was
// taken, so later calls do not ask the driver again.
int16_t VODBCConnection::GetServerCharSet(VString& outName)
{
    int16_t result = 0;
    if (fServerCharset.IsEmpty()) {
        char buffer[256] = {0};
        if (Init() == 0 && fConnection != nullptr) {
            SQLSMALLINT length = 0;
            if (ODBC_Succeeded(SQLGetInfo(fConnection, SQL_COLLATION_SEQ, buffer, 255, &length)))
                fServerCharset = VString(buffer);
            else
                result = 1;
        }
    }
    if (fServerCharset.IsEmpty())
        fServerCharset = VString("UTF-8");
    outName = fServerCharset;
    return result;
}

// The cache byte holds both "known" and the answer: bits 1 to 6 set mean the driver was asked, bit
// 0 is its answer. So 0x7f is yes, 0x7e is no, and 0 is not asked yet. If the question fails the
// byte stays as it is, and the next call asks again.
bool VODBCConnection::_CanDo(uint16_t inFunction, uint8_t& ioCache)
{
    if ((ioCache & 0x7e) == 0 && Init() == 0 && fConnection != nullptr) {
        SQLUSMALLINT supported = 0;
        if (ODBC_Succeeded(SQLGetFunctions(fConnection, inFunction, &supported)))
            ioCache = supported ? 0x7f : 0x7e;
    }
    return (ioCache & 1) != 0;
}

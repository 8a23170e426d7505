// The one doorway to an ODBC data source: an environment and a connection
// handle of the driver manager, connected by data source name, user and
// password; its one current statement; the driver's diagnostic records
// turned into errors on the process's error stack; and the connection
// attributes the SQL connection commands read and change.
// Thread rule: a connection belongs to the process that logged in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class VODBCRecordSet;

// The component of the errors that carry a driver's diagnostic record: the
// driver's native error number, its words as the message and its SQLSTATE
// as "action_description".
constexpr ovak::OsType kODBCDriverComponent = ovak::FourCC("ODBC");

// True when the driver manager's entry point is there (its address given);
// false after an alert when it is missing.
bool ODBC_LINKED(const void* inEntryPoint);
// The address of the driver manager's handle-allocation entry point.
const void* ODBC_EntryPoint();

// Texts of the driver manager's wide calls: 32-bit characters (its
// SQLWCHAR), appended without terminator; read up to the first zero or the
// capacity.
void ODBC_AppendWide(const ovak::VString& inText, std::vector<wchar_t>& ioWide);
ovak::VString ODBC_FromWide(const wchar_t* inWide, size_t inCapacity);

void ODBC_SleepWhileExecuting();
// Repeats a driver call while it answers "still executing", sleeping the
// process 33 ms between the calls.
template <typename Call>
int16_t ODBC_Wait(Call&& inCall)
{
    int16_t rc;
    while ((rc = int16_t(inCall())) == 2)
        ODBC_SleepWhileExecuting();
    return rc;
}
inline bool ODBC_Succeeded(int16_t inCode) { return inCode == 0 || inCode == 1; }

class VODBCConnection : public ovak::VObject {
public:
    // inOptions: the pending options of the command session (option 5 is
    // the login time-out in seconds).
    explicit VODBCConnection(const std::map<int32_t, ovak::VString>* inOptions);
    ~VODBCConnection() override;

    int16_t Init();
    // 0 connected, 1 when the handles could not be made, -1 refused.
    int16_t Connect(const ovak::VString& inName, const ovak::VString& inUser, const ovak::VString& inPassword);
    int16_t Disconnect();
    bool IsConnected() const { return fEnvironment != nullptr && fConnection != nullptr; }
    VODBCRecordSet* GetRecordSet();
    void* GetHandle() const { return fConnection; }

    // "DSN=" name ";UID=" user: never the password.
    void GetConnStr(ovak::VString& outText) const;
    void GetDSNName(ovak::VString& outName) const { outName = fDSN; }

    void PushODBCStackedErrorsOn8ZErrorsStack();
    // The first diagnostic record of the statement, else of the connection.
    bool GetLastError(int32_t& outNative, ovak::VString& outState, ovak::VString& outMessage);
    void FlushErrors()
    {
        fErrorFlag = 0;
        fLastPushed = LastDiagnostic();
    }
    int16_t GetErrorFlag() const { return fErrorFlag; }

    int16_t SetAutoCommit();
    int16_t Commit();
    // One transaction around the rows of parameter arrays: automatic commit
    // off until EndTransaction commits (inCommit) or takes everything back.
    // 0 on success; a refused end pushes the driver's diagnostics and
    // answers 1, automatic commit is on again in every case.
    [[nodiscard]] int16_t BeginTransaction();
    [[nodiscard]] int16_t EndTransaction(bool inCommit);
    int16_t SetConnectionTimeout(int32_t inSeconds);
    int16_t GetConnectionTimeout(int32_t& outSeconds);
    int16_t SetMaxDatas(int32_t inBytes);
    int16_t GetMaxDatas(int32_t& outBytes);
    int16_t xSetAsyncAttr(bool inOn);
    int16_t GetAsynchronous(bool& outOn);
    int16_t GetAsyncInfo(int16_t& outMode);
    void SetCharset(uint32_t inSet) { fCharset = inSet; }
    uint32_t GetCharset() const { return fCharset; }
    int16_t GetServerCharSet(ovak::VString& outName);
    int32_t GetLoginTimeout() const { return fTimeout; }
    bool _CanDo(uint16_t inFunction, uint8_t& ioCache);

    // Pushes the diagnostic records of a handle (2 connection, 3 statement):
    // 1 when the first kept record is a warning, -1 an error, 0 none.
    int16_t _EnstackODBC(void* inHandle, int16_t inKind);
    bool _GetLastODBCError(void* inHandle, int16_t inKind, int32_t& outNative, ovak::VString& outState,
                           ovak::VString& outMessage);

private:
    void* fEnvironment = nullptr;
    void* fConnection = nullptr;
    std::unique_ptr<VODBCRecordSet> fRecordSet;
    ovak::VString fUser;
    ovak::VString fDSN;
    bool fAutoCommit = true;
    uint32_t fCharset;
    ovak::VString fServerCharset;
    int32_t fTimeout = 0;
    int16_t fErrorFlag = 0;
    // The first record pushed since the last flush: a driver manager in
    // ODBC 2 behaviour hands each record out once, so the last-error
    // command reads it here after it went onto the error stack.
    struct LastDiagnostic {
        bool fValid = false;
        int32_t fNative = 0;
        ovak::VString fState;
        ovak::VString fMessage;
    } fLastPushed;
};

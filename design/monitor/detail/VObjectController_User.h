// The user rows of the data model: one row per connected client of the
// server, made by the users array when the server's users version moves,
// flagged when its server user detaches, with nine columns: login name,
// machine name, session name, machine type, address, login time,
// connection type, and the processor time and activity its process rows
// charge to it.
// Thread rule: under the users array's lock inside the data model's.
#pragma once

#include <cstdint>

#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController.h"
#include "platform/core/VTime.h"

namespace ovak {

class V8ZServer;
class V8ZServerUser;

// Types 30 to 40, one column of a user row.
class VValueController_UserProxy : public VValueController {
public:
    // inUser is retained (null on a remote client).
    VValueController_UserProxy(EValueControllerType inType, V8ZServerUser* inUser);
    ~VValueController_UserProxy() override;

    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override;
    int32_t GetLong() const override;
    double GetReal() const override { return fType == 40 ? fActivity : 0; }
    void GetTime(VTime& outTime) const override;
    void GetFormattedString(VString& outText) const override;
    // The totals of the user's processes (39 and 40).
    void AddToLong(int32_t inValue) override;
    void AddToReal(double inValue) override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

    bool IsLoginTimeKnown() const { return fLoginTimeKnown; }

protected:
    void _Init() override;

private:
    EValueControllerType fType;
    V8ZServerUser* fUser;   // retained
    VString fText;          // login, machine or session name, or address
    VTime fLoginTime;
    bool fLoginTimeKnown = false;
    int32_t fMachineType = 0;
    int32_t fCPUTime = 0;
    int32_t fReportedCPUTime = 0;
    double fActivity = 0;   // -1 while the user sleeps
    double fReportedActivity = 0;
};

class VObjectController_User : public VObjectController {
public:
    // An empty row, filled by a stream.
    VObjectController_User();
    // A row for a server user (retained), with its nine columns.
    explicit VObjectController_User(V8ZServerUser* inUser);
    ~VObjectController_User() override;

    EObjectControllerType GetControllerType() const override { return kObjectType_User; }
    int32_t GetCountOfVVCsInOneRow() const override { return 9; }
    bool UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged, int64_t inVersion) override;
    void AutoCheckNeedsTobeDeleted() override;
    void _AddValue(VValueController* inValue) override;

    V8ZServerUser* GetServerUser() const { return fUser; }
    V8ZServerUser* RetainServerUser() const;
    void AddToCPUTime(int32_t inSeconds);
    void AddToCPUActivity(double inPercent);

private:
    V8ZServerUser* fUser = nullptr;               // retained
    VValueController* fCPUTimeValue = nullptr;    // retained
    VValueController* fActivityValue = nullptr;   // retained
};

class VObjectsArrayController_Users : public VObjectsArrayController {
public:
    EObjectControllerType GetControllerType() const override { return kObjectType_User; }
    // Adds a row for each user the server added since the last look (users
    // without a client connection get none), lets every row check itself
    // when users were removed, then updates the rows.
    bool UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged, int64_t inVersion) override;

    // The row of a server user, retained, or null.
    VObjectController_User* RetainVOCUserForV8ZServerUser(const V8ZServerUser* inUser) const;
    // The server the rows stand for (the application's when none is set).
    void SetServer(V8ZServer* inServer) { fServer = inServer; }

private:
    V8ZServer* fServer = nullptr;   // not owned
    uint32_t fUsersVersion = 0;
    uint32_t fRemovedUsersVersion = 0;
};

}   // namespace ovak

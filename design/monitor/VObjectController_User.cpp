// User rows: the columns of one connected client (names, address, login
// time, and the processor time and activity its processes charge to it),
// the users array that follows the server's users versions, and their
// value parts in the stream.
#include "design/monitor/detail/VObjectController_User.h"

#include <vector>

#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "platform/core/VStream.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// The columns of a user row, in order.
struct UserColumn {
    // Becomes both the value's name, through _SetName, and the last part of its window variable
    // name.
    const char* fName;
    // Selects the branch in the proxy's switches. A type with no case there falls to the defaults:
    // a string value, sampled once, with no data of its own in the stream.
    int32_t fType;
};
// The row constructor adds the values in this order.
constexpr UserColumn kUserColumns[] = {
    {"Name", 30},      {"MachineName", 31},    {"SessionName", 32},     {"MachineType_L", 33}, {"IPAdress", 34},
    {"LoginDate", 35}, {"ConnectionType", 38}, {"ProcessorTime_L", 39}, {"RTActivity", 40},
};

// Whether the data model samples user rows now (a model that is not the
// monitor's, as in tests, always does).
bool UserRowsAreSampled()
{
    // A monitor's existence is tested first, so Get is reached only when there is one.
    if (!V8ZMonitor::Exists(false))
        return true;
    V8ZServerDataController* model = V8ZMonitor::Get()->GetDataController();
    // A monitor without a data controller counts as sampling too; otherwise the model decides.
    return model == nullptr || model->DoUpdateUsersVVCs();
}

// Stores a text that differs; whether it did.
bool StoreUserText(VString& ioStored, const VString& inText)
{
    // The result doubles as the "changed" answer of _UpdateValue, so an identical text is not
    // reported again.
    if (inText.EqualToStringRaw(ioStored))
        return false;
    ioStored = inText;
    return true;
}

}   // namespace

// ================================================================ columns

VValueController_UserProxy::VValueController_UserProxy(EValueControllerType inType, V8ZServerUser* inUser)
    : fType(inType), fUser(RetainRefCountable(inUser))
{
    // fType is already set by the initializer list, which _Init needs to choose the interval.
    // Called from a constructor, this runs this class's version even if a derived class overrides
    // it.
    _Init();
}

VValueController_UserProxy::~VValueController_UserProxy()
{
    // Balances the retain in the constructor; a value without a user has nothing to release.
    if (fUser != nullptr)
        fUser->Release();
}

// Sets how often the base class samples the column, in milliseconds. Types 31, 32, 34 and 35 start
// at one second and switch themselves to -1 in _UpdateValue once their value is known. The user
// name (30) and the two totals (39, 40) stay periodic because they can change while the row lives.
// With -1 the base samples once and then stops.
void VValueController_UserProxy::_Init()
{
    switch (fType) {
        case 30:
            SetMinimumIntervalUpdate(2000);
            break;
        case 31:
        case 32:
        case 34:
        case 35:
        case 39:
        case 40:
            SetMinimumIntervalUpdate(1000);
            break;
        default:
            SetMinimumIntervalUpdate(-1);
            break;
    }
    if (fType == 35)
        fLoginTimeKnown = false;
    if (fType == 39)
        fCPUTime = fReportedCPUTime = 0;
    if (fType == 40)
        fActivity = 0;
}

// Tells a reader which getter holds the value: GetLong for 33 and 39, GetTime for 35, GetReal for
// 40, and the formatted text for the rest.
int32_t VValueController_UserProxy::GetValueType() const
{
    switch (fType) {
        case 33:
        case 39:
            return kValueType_Long;
        case 35:
            return kValueType_DateAndTime;
        case 40:
            return kValueType_Real;
        default:
            return kValueType_String;
    }
}

int32_t VValueController_UserProxy::GetLong() const
{
    if (fType == 33)
        return fMachineType;
    return fType == 39 ? fCPUTime : 0;
}

// Leaves outTime untouched for other types, so a caller must check the type or set a default
// first.
void VValueController_UserProxy::GetTime(VTime& outTime) const
{
    if (fType == 35)
        outTime = fLoginTime;
}

// Numeric and date columns give an empty text here; their values come from the typed getters. Type
// 38 has no stored value and shows a fixed dash.
void VValueController_UserProxy::GetFormattedString(VString& outText) const
{
    outText.Clear();
    switch (fType) {
        case 30:
        case 31:
        case 32:
        case 34:
            outText = fText;
            break;
        case 38:
            outText = VString("-");
            break;
        default:
            break;
    }
}

// Moves the running total without reporting it. The next _UpdateValue compares it with
// fReportedCPUTime, so a charge of 3 and a take-back of -3 between two updates report nothing.
void VValueController_UserProxy::AddToLong(int32_t inValue)
{
    if (fType == 39)
        fCPUTime += inValue;
}

void VValueController_UserProxy::AddToReal(double inValue)
{
    if (fType != 40)
        return;
    // A sleeping user shows -1; its processes' shares count from 0.
    fActivity = (fActivity < 0 ? 0 : fActivity) + inValue;
}

// Samples one column from the live user and answers whether the shown value moved. A value read
// from a stream has no user and keeps what the stream gave it.
bool VValueController_UserProxy::_UpdateValue(uint32_t)
{
    if (fUser == nullptr)
        return false;
    VObjectController* row = GetParentObjectController();
    if (!fUser->IsAttached()) {
        // A detached user ends the row: it is flagged here for deletion, and the last values stay
        // as they are. The flag is tested first so that it is set once.
        if (row != nullptr && !row->GetObjectNeedsToBeDeleted())
            row->SetObjectNeedsToBeDeleted(true);
        return false;
    }
    VString text;
    switch (fType) {
        case 30:
            fUser->Get8ZLoginUserName(text, true);
            // An empty login name is ignored, so the row keeps the last name it had.
            return !text.IsEmpty() && StoreUserText(fText, text);
        case 31:
            fUser->GetHostName(text);
            // Sampling goes on each second until the host name is known, then stops for good. The
            // address in type 34 follows the same rule.
            if (!text.IsEmpty())
                SetMinimumIntervalUpdate(-1);
            return StoreUserText(fText, text);
        case 32:
            fUser->GetSystemLoginUserName(text);
            if (text.IsEmpty() || !StoreUserText(fText, text))
                return false;
            SetMinimumIntervalUpdate(-1);
            return true;
        case 33:
            // False does not hide the value: the base class reports the first sample as a change
            // whatever this returns, and with an interval of -1 no periodic sample follows.
            fMachineType = fUser->GetHostType();
            return false;
        case 34:
            fUser->GetHostIP(text);
            if (!text.IsEmpty())
                SetMinimumIntervalUpdate(-1);
            return StoreUserText(fText, text);
        case 35:
            // The login time does not change, so one reading is enough and sampling ends here.
            fLoginTime = fUser->GetLoginTime();
            fLoginTimeKnown = true;
            SetMinimumIntervalUpdate(-1);
            return true;
        case 39:
            if (fCPUTime == fReportedCPUTime)
                return false;
            fReportedCPUTime = fCPUTime;
            return true;
        case 40:
            // -1 marks a sleeping user with no activity. A sleeping user whose processes still
            // show activity, say 4.5, keeps that figure. On waking, -1 goes back to 0, which
            // differs from the reported -1 and so is sent as a change.
            if (fUser->IsSleeping() && (fActivity == 0 || fActivity == -1))
                fActivity = -1;
            else if (fActivity == -1)
                fActivity = 0;
            if (fActivity == fReportedActivity)
                return false;
            fReportedActivity = fActivity;
            return true;
        default:
            return false;
    }
}

// The fields and their order must match ReadValueFromStream for the same type, or the values after
// this one are misread.
VError VValueController_UserProxy::WriteValueToStream(VStream* ioStream) const
{
    switch (fType) {
        case 30:
        case 31:
        case 32:
        case 34:
            return ioStream->PutValue(fText);
        case 33:
            return ioStream->PutLong(fMachineType);
        case 35:
            ioStream->PutValue(fLoginTime);
            // Tells the reader whether the time before it was really sampled or is still the
            // initial one.
            return ioStream->PutByte(fLoginTimeKnown ? 1 : 0);
        case 39:
            return ioStream->PutLong(fCPUTime);
        case 40:
            return ioStream->PutReal(fActivity);
        default:
            return ioStream->GetLastError();
    }
}

VError VValueController_UserProxy::ReadValueFromStream(VStream* ioStream)
{
    switch (fType) {
        case 30:
        case 31:
        case 32:
        case 34:
            return fText.ReadFromStream(ioStream);
        case 33:
            fMachineType = ioStream->GetLong();
            return ioStream->GetLastError();
        case 35:
            // Stops before the flag byte when the time cannot be read, so fLoginTimeKnown keeps
            // its old state.
            if (fLoginTime.ReadFromStream(ioStream) != VE_OK)
                return ioStream->GetLastError();
            fLoginTimeKnown = ioStream->GetByte() >= 1;
            return ioStream->GetLastError();
        case 39:
            fCPUTime = ioStream->GetLong();
            return ioStream->GetLastError();
        case 40:
            fActivity = ioStream->GetReal();
            return ioStream->GetLastError();
        default:
            return ioStream->GetLastError();
    }
}

// ================================================================ rows

VObjectController_User::VObjectController_User() : VObjectController(VString("User")) {}

VObjectController_User::VObjectController_User(V8ZServerUser* inUser)
    : VObjectController(VString("User")), fUser(RetainRefCountable(inUser))
{
    for (const UserColumn& column : kUserColumns) {
        auto* value = new VValueController_UserProxy(column.fType, inUser);
        value->_SetName(VString(column.fName));
        // Inside the constructor this resolves to this class's _AddValue, which also fills the two
        // total slots for types 39 and 40.
        _AddValue(value);
        // Drops the reference from new; the row's own keeps the value alive.
        value->Release();
    }
}

VObjectController_User::~VObjectController_User()
{
    // These are the extra references taken in _AddValue, apart from the row's own list.
    for (VValueController* value : {fCPUTimeValue, fActivityValue})
        if (value != nullptr)
            value->Release();
    if (fUser != nullptr)
        fUser->Release();
}

void VObjectController_User::_AddValue(VValueController* inValue)
{
    VObjectController::_AddValue(inValue);
    if (inValue == nullptr)
        return;
    // The two totals are kept at hand, from a user or from a stream.
    VValueController** slot = nullptr;
    if (inValue->GetControllerType() == 39)
        slot = &fCPUTimeValue;
    else if (inValue->GetControllerType() == 40)
        slot = &fActivityValue;
    // Fills an empty slot only. A second value of the same type would otherwise overwrite a
    // retained pointer and leak it.
    if (slot != nullptr && *slot == nullptr)
        *slot = RetainRefCountable(inValue);
}

// The caller owns the returned reference and must release it.
V8ZServerUser* VObjectController_User::RetainServerUser() const { return RetainRefCountable(fUser); }

void VObjectController_User::AutoCheckNeedsTobeDeleted()
{
    // Works without sampling the columns, so a departed user is noticed even while user rows are
    // not updated. A row filled from a stream has no user and is never flagged here.
    if (fUser != nullptr && !GetObjectNeedsToBeDeleted() && !fUser->IsAttached())
        SetObjectNeedsToBeDeleted(true);
}

bool VObjectController_User::UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged,
                                            int64_t inVersion)
{
    // A flagged row is no longer sampled, nor is one whose model has user updates switched off.
    if (GetObjectNeedsToBeDeleted() || !UserRowsAreSampled())
        return false;
    return VObjectController::UpdateIfNeeded(inTime, ioChanged, inVersion);
}

void VObjectController_User::AddToCPUTime(int32_t inSeconds)
{
    // A row without this column, such as an empty one not yet filled, ignores the charge.
    if (fCPUTimeValue != nullptr)
        fCPUTimeValue->AddToLong(inSeconds);
}

void VObjectController_User::AddToCPUActivity(double inPercent)
{
    if (fActivityValue != nullptr)
        fActivityValue->AddToReal(inPercent);
}

// ================================================================ array

bool VObjectsArrayController_Users::UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged,
                                                   int64_t inVersion)
{
    // A server set on the array takes precedence over the application's; with neither, just the
    // existing rows are updated.
    V8ZServer* server = fServer != nullptr ? fServer : clientserver_GetApplicationServer();
    bool added = false;
    if (server != nullptr) {
        const uint32_t version = server->GetNewUsersVersion();
        if (version != fUsersVersion) {
            std::vector<VUUID> uuids;
            // Asks for users newer than the version last seen, so fUsersVersion must be moved on
            // after this call, not before it.
            server->GetServerUsersUIDs(uuids, fUsersVersion);
            fUsersVersion = version;
            StLocker lock(GetLock());
            for (const VUUID& uuid : uuids) {
                VRefPtr<V8ZServerUser> user(server->RetainServerUserByUID(uuid), false);
                // A user without a client connection of its own is not one
                // the window lists.
                if (!user || !user->IsRemote())
                    continue;
                auto* row = new VObjectController_User(user.Get());
                AddObject(row, inVersion);
                // The array holds its own reference from AddObject, so the one from new is given
                // up.
                row->Release();
                added = true;
            }
        }
        // Departures have their own counter, so a logout does not cause the list of new users to
        // be read again.
        const uint32_t removed = server->GetRemovedUsersVersion();
        if (removed != fRemovedUsersVersion) {
            fRemovedUsersVersion = removed;
            StLocker lock(GetLock());
            // Rows are flagged here, not removed, so the list is not changed while it is being
            // walked.
            for (VObjectController* row : GetObjects())
                row->AutoCheckNeedsTobeDeleted();
        }
    }
    // Runs even when rows were added, so new rows get their first sample in the same cycle. Its
    // result is kept in a variable because placing the call after "added ||" would skip it.
    const bool changed = VObjectsArrayController::UpdateIfNeeded(inTime, ioChanged, inVersion);
    return added || changed;
}

// Matches by the user object's address, not by name. The row found is retained for the caller, who
// must release it; null means no row or no user.
VObjectController_User* VObjectsArrayController_Users::RetainVOCUserForV8ZServerUser(const V8ZServerUser* inUser) const
{
    if (inUser == nullptr)
        return nullptr;
    for (VObjectController* row : GetObjects()) {
        auto* user = dynamic_cast<VObjectController_User*>(row);
        if (user != nullptr && user->GetServerUser() == inUser)
            return RetainRefCountable(user);
    }
    return nullptr;
}

}   // namespace ovak

// The activity snapshot command: the long operations running now, from
// the progress manager of this application or, on a remote client asked
// with "*", of its server. One element per running operation goes into
// each array given: an object array of the operations' descriptions, or
// arrays of identifiers, start times, durations and messages (and an
// object array of their details).
#include <algorithm>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VProgressRecords.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace coreruntime {

namespace {

constexpr int kErrWrongParameterCount = 48;
constexpr int kErrBadActivity = 54;

// What the arrays forms append, one entry per operation.
struct ActivityArrays {
    std::vector<VString> fIDs;
    std::vector<VString> fStarts;
    std::vector<int32_t> fDurations;
    std::vector<VString> fMessages;
    std::vector<VRefPtr<VJSONObject>> fDetails;
};

// The server's activity, when the host database is remote and the star
// was given; false with the request's error raised when the request
// failed. outFromServer tells whether the server was asked.
bool ServerActivity(bool inStar, VJSONValue& outActivity, bool& outFromServer)
{
    outFromServer = false;
    IProcessServerRequests* server = GetProcessServerRequests();
    if (!inStar || gDatabase_application == nullptr || !gDatabase_application->IsRemote() || server == nullptr)
        return true;
    outFromServer = true;
    VString text;
    VError error = VE_OK;
    if (!server->GetServerActivity(text, error)) {
        vThrowError(error);
        return false;
    }
    // A reply that does not read or parse gives nothing.
    outActivity = VJSONValue();
    if (!text.IsEmpty() && VJSONImporter::ParseString(text, outActivity) != VE_OK)
        outActivity = VJSONValue();
    return true;
}

// The objects of the server's activity; false for a value that is neither
// an array, null nor undefined.
bool ServerObjects(const VJSONValue& inActivity, std::vector<VRefPtr<VJSONObject>>& outObjects)
{
    if (inActivity.IsNull() || inActivity.IsUndefined())
        return true;
    const VJSONArray* array = inActivity.GetArray();
    if (array == nullptr)
        return false;
    for (size_t i = 0; i < array->GetCount(); ++i)
        if (VJSONObject* object = array->GetAtPtr(i)->GetObject())
            outObjects.push_back(VRefPtr<VJSONObject>(object));
    return true;
}

// The details object of one operation: its extra properties and its
// nested operations.
VRefPtr<VJSONObject> DetailsOf(const VJSONObject* inProperties, const VJSONValue& inNested)
{
    auto details = AdoptRef(new VJSONObject);
    if (inProperties != nullptr)
        for (VIndex i = 0; i < inProperties->GetCount(); ++i)
            (void)details->SetProperty(*inProperties->GetNthName(i), *inProperties->GetNthValue(i));
    if (inNested.GetArray() != nullptr)
        (void)details->SetProperty(VString("subOperations"), inNested);
    else
        (void)details->SetProperty(VString("subOperations"), VJSONValue(AdoptRef(new VJSONArray).Get()));
    return details;
}

// The server's activity into the arrays; false at the first element that
// lacks one of the four required properties.
bool ServerArrays(const VJSONValue& inActivity, bool inDetails, ActivityArrays& ioArrays)
{
    const VJSONArray* array = inActivity.GetArray();
    if (array == nullptr)
        return true;
    for (size_t i = 0; i < array->GetCount(); ++i) {
        const VJSONObject* object = array->GetAtPtr(i)->GetObject();
        if (object == nullptr)
            continue;
        VString uuid, message, start;
        const VJSONValue duration = object->GetProperty(VString("duration"));
        if (!object->GetPropertyAsString(VString("uuid"), uuid) ||
            !object->GetPropertyAsString(VString("message"), message) ||
            !object->GetPropertyAsString(VString("startTime"), start) || !duration.IsNumber())
            return false;
        ioArrays.fIDs.push_back(uuid);
        ioArrays.fStarts.push_back(start);
        ioArrays.fDurations.push_back(int32_t(duration.GetNumber()));
        ioArrays.fMessages.push_back(message);
        if (inDetails) {
            auto extra = AdoptRef(new VJSONObject);
            for (const char* name : {"dbContextInfo", "dbOperationDetails"}) {
                const VJSONValue value = object->GetProperty(VString(name));
                if (value.GetObject() != nullptr)
                    (void)extra->SetProperty(VString(name), value);
            }
            ioArrays.fDetails.push_back(DetailsOf(extra.Get(), object->GetProperty(VString("subOperations"))));
        }
    }
    return true;
}

// This application's running operations into the arrays.
void LocalArrays(bool inDetails, ActivityArrays& ioArrays)
{
    std::vector<VRefPtr<VRefCountedSessionInfo>> sessions;
    VProgressManager::GetAllProgressInfo(sessions);
    const int64_t now = VProgressIndicator::NowMs();
    for (const VRefPtr<VRefCountedSessionInfo>& session : sessions) {
        if (session->fOperations.empty())
            continue;
        const VProgressIndicatorInfo& main = session->fOperations.front();
        VRefPtr<VJSONObject> form = main.GetJSONObject(now);
        VString uuid, start;
        main.GetID().GetString(uuid);
        (void)form->GetPropertyAsString(VString("startTime"), start);
        ioArrays.fIDs.push_back(uuid);
        ioArrays.fStarts.push_back(start);
        ioArrays.fDurations.push_back(int32_t(std::max<int64_t>(0, now - main.GetStartMs())));
        ioArrays.fMessages.push_back(main.GetMessage());
        if (inDetails) {
            auto nested = AdoptRef(new VJSONArray);
            for (size_t i = 1; i < session->fOperations.size(); ++i)
                (void)nested->Push(VJSONValue(session->fOperations[i].GetJSONObject(now).Get()));
            ioArrays.fDetails.push_back(DetailsOf(main.GetExtraInfo(), VJSONValue(nested.Get())));
        }
    }
}

bool SetArrays(runtime8zLink* inLink, bool inDetails, const ActivityArrays& inArrays)
{
    return systemcmds::SetTextArrayParam(inLink, 1, inArrays.fIDs) &&
           systemcmds::SetTextArrayParam(inLink, 2, inArrays.fStarts) &&
           systemcmds::SetLongArrayParam(inLink, 3, inArrays.fDurations) &&
           systemcmds::SetTextArrayParam(inLink, 4, inArrays.fMessages) &&
           (!inDetails || systemcmds::SetObjectArrayParam(inLink, 5, inArrays.fDetails));
}

}   // namespace

// 1277: the long operations running now.
void do_GetActivitySnapshot(runtime8zLink* inLink)
{
    int count = inLink->fParameterCount;
    const bool star = count > 0 && IsStarParam(inLink, count);
    if (star)
        --count;
    if (count != 1 && count != 4 && count != 5) {
        zsyntax(kErrWrongParameterCount, inLink);
        return;
    }
    VJSONValue activity;
    bool fromServer = false;
    if (!ServerActivity(star, activity, fromServer))
        return;
    if (count == 1) {
        std::vector<VRefPtr<VJSONObject>> objects;
        bool good = true;
        if (fromServer) {
            good = ServerObjects(activity, objects);
        } else {
            VRefPtr<VJSONArray> local = VProgressManager::GetActivityJSON();
            for (size_t i = 0; i < local->GetCount(); ++i)
                if (VJSONObject* object = local->GetAtPtr(i)->GetObject())
                    objects.push_back(VRefPtr<VJSONObject>(object));
        }
        if (!systemcmds::SetObjectArrayParam(inLink, 1, objects))
            return;
        if (!good) {
            (void)ReportDataSourceError(inLink->fBlock, kDS_NotAllowed, CV_ObjectArray);
            zsyntax(kErrBadActivity, inLink);
        }
        return;
    }
    const bool details = count == 5;
    ActivityArrays arrays;
    bool good = true;
    if (fromServer)
        good = ServerArrays(activity, details, arrays);
    else
        LocalArrays(details, arrays);
    if (!SetArrays(inLink, details, arrays))
        return;
    if (!good) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_NotAllowed, CV_StrUnicodeArray);
        zsyntax(kErrBadActivity, inLink);
    }
}

void InstallCommands_monitor()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_GetActivitySnapshot, &do_GetActivitySnapshot},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace coreruntime

}   // namespace ovak

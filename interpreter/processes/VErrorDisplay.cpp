// The error display, the error log file and the ignored errors.
#include "interpreter/processes/VErrorDisplay.h"

#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

#include "interpreter/processes/V8ZTask.h"
#include "platform/core/VError.h"

namespace ovak {

namespace {

struct DisplayState {
    std::mutex fMutex;
    VErrorDialogPresenter fPresenter;
    VErrorDialogShower fShower;
    std::string fLogPath;
    std::set<std::string> fIgnored;
};

DisplayState& State()
{
    static DisplayState* s = new DisplayState;   // lives to the end: processes may outlive statics
    return *s;
}

// Each value of a log entry is cut to at most 4095 bytes of UTF-8.
std::string Cut(const VString& inText)
{
    std::string s = inText.ToStdString();
    if (s.size() > 4095)
        s.resize(4095);
    return s;
}

}   // namespace

void SetErrorDialogPresenter(VErrorDialogPresenter inPresenter)
{
    std::lock_guard<std::mutex> lock(State().fMutex);
    State().fPresenter = std::move(inPresenter);
}

void SetErrorDialogShower(VErrorDialogShower inShower)
{
    std::lock_guard<std::mutex> lock(State().fMutex);
    State().fShower = std::move(inShower);
}

bool HasErrorDialogShower()
{
    std::lock_guard<std::mutex> lock(State().fMutex);
    return bool(State().fShower);
}

bool SetErrorLogFile(const VString& inName, const VString& inBaseFolder)
{
    std::lock_guard<std::mutex> lock(State().fMutex);
    State().fLogPath.clear();
    if (inName.IsEmpty())
        return true;
    std::string name = inName.ToStdString();
    if (name[0] != '/')
        name = inBaseFolder.ToStdString() + "/" + name;
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved) == nullptr)
        return false;
    State().fLogPath = resolved;
    return true;
}

void WriteErrorLogEntry(const VString& inError, const VString& inAction, const VString& inLocation, int32_t inLine)
{
    std::lock_guard<std::mutex> lock(State().fMutex);
    std::string& path = State().fLogPath;
    if (path.empty())
        return;
    FILE* f = std::fopen(path.c_str(), "a");
    if (f == nullptr) {
        std::fprintf(stderr, "8Z can't open error log file at %s\n", path.c_str());
        path.clear();
        return;
    }
    char date[128];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof(date), "%A, %B %d, %Y %I:%M:%S %p", &local);
    std::fprintf(f, "date: %s\n", date);
    if (!inError.IsEmpty())
        std::fprintf(f, "error: %s\n", Cut(inError).c_str());
    if (!inAction.IsEmpty())
        std::fprintf(f, "action: %s\n", Cut(inAction).c_str());
    if (!inLocation.IsEmpty())
        std::fprintf(f, "location: %s, line %d\n", Cut(inLocation).c_str(), int(inLine));
    std::fprintf(f, "\n");
    std::fclose(f);
}

void AddIgnoredError(const VString& inIdentifier)
{
    std::lock_guard<std::mutex> lock(State().fMutex);
    State().fIgnored.insert(inIdentifier.ToStdString());
}

bool IsIgnoredError(const VString& inIdentifier)
{
    std::lock_guard<std::mutex> lock(State().fMutex);
    return State().fIgnored.count(inIdentifier.ToStdString()) != 0;
}

VJSONObject* BuildErrorDialogDescription(VDBLanguageContext* inContext)
{
    VErrorBase* newest = VErrorContext::Current().GetLast();
    VString errMess, actionMess, location;
    if (newest != nullptr) {
        newest->GetErrorDescription(errMess);
        (void)newest->GetString("action_description", actionMess);
    }
    int32_t line = 0;
    IV8ZLanguageBridge* bridge = GetLanguageBridge();
    if (inContext != nullptr)
        bridge->GetCurrentMethodName(inContext, location, line);
    // A report made once the method ended (the run's error, shown by its
    // caller) carries the place itself.
    if (location.IsEmpty() && newest != nullptr && newest->GetString("method", location)) {
        VString number;
        if (newest->GetString("line", number))
            line = int32_t(number.GetLong());
    }
    VString identifier(location);
    identifier += ";";
    identifier.AppendLong(line);
    identifier += ";";
    identifier += errMess;
    auto* d = new VJSONObject;
    (void)d->SetPropertyAsString("errMess", errMess);
    (void)d->SetPropertyAsString("actionMess", actionMess);
    (void)d->SetPropertyAsString("location", location);
    (void)d->SetProperty("locationLine", VJSONValue(double(line)));
    (void)d->SetPropertyAsString("errorIdentifier", identifier);
    (void)d->SetPropertyAsBool("canTrace", inContext != nullptr && bridge->CanTrace(inContext));
    (void)d->SetPropertyAsBool("canEdit", inContext != nullptr && bridge->CanEdit(inContext));
    (void)d->SetPropertyAsBool("canAbort", inContext != nullptr);
    return d;
}

bool DisplayErrorDialog(VDBLanguageContext* inContext, int32_t* outAction)
{
    if (outAction != nullptr)
        *outAction = kErrorAction_None;
    VErrorContext& errors = VErrorContext::Current();
    if (errors.IsEmpty())
        return true;
    IV8ZLanguageBridge* bridge = GetLanguageBridge();
    VTask* task = VTask::GetCurrent();
    if ((inContext != nullptr && bridge->GetErrorDisablingCount(inContext) > 0) ||
        (task != nullptr && task->IsDying())) {
        errors.Clear();
        return false;
    }
    VRefPtr<VJSONObject> description = AdoptRef(BuildErrorDialogDescription(inContext));
    VString errMess, actionMess, location, identifier;
    (void)description->GetPropertyAsString("errMess", errMess);
    (void)description->GetPropertyAsString("actionMess", actionMess);
    (void)description->GetPropertyAsString("location", location);
    (void)description->GetPropertyAsString("errorIdentifier", identifier);
    double line = 0;
    (void)description->GetPropertyAsNumber("locationLine", line);
    // The stack is copied and cleared before anything is shown.
    std::vector<VRefPtr<VErrorBase>> copy;
    for (size_t i = 1; i <= errors.GetCount(); ++i)
        copy.emplace_back(errors.GetNth(i));
    errors.Clear();

    WriteErrorLogEntry(errMess, actionMess, location, int32_t(line));
    int32_t action = kErrorAction_Abort;
    if (IsIgnoredError(identifier)) {
        action = kErrorAction_Continue;
    } else {
        VErrorDialogPresenter presenter;
        VErrorDialogShower shower;
        {
            std::lock_guard<std::mutex> lock(State().fMutex);
            presenter = State().fPresenter;
            shower = State().fShower;
        }
        if (shower)
            action = shower(inContext, *description, copy);
        if (action == kErrorAction_NotShown) {
            action = kErrorAction_Abort;
            shower = nullptr;
        }
        if (!shower && presenter) {
            for (auto& e : copy) {
                VString text;
                e->GetErrorDescription(text);
                presenter(text, true);
            }
        }
    }
    // Without a context nothing can trace, go on or stop.
    if (inContext == nullptr)
        action = action == kErrorAction_Continue ? action : kErrorAction_Abort;
    switch (action) {
        case kErrorAction_Continue:
            break;
        case kErrorAction_Trace:
            if (bridge->CanTrace(inContext)) {
                bridge->Trace(inContext, kTraceReason_Request);
                break;
            }
            action = kErrorAction_Abort;
            [[fallthrough]];
        default:
            // Edit needs a method editor the context offers (CanEdit); none
            // offered, it ends the method as Abort does.
            action = kErrorAction_Abort;
            if (inContext != nullptr)
                bridge->Abort(inContext, false);
            break;
    }
    if (outAction != nullptr)
        *outAction = action;
    errors.Clear();
    return false;
}

}   // namespace ovak

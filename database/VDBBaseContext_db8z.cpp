// The engine-backed database context of a process: transactions through its
// engine base context, creation of the table contexts, relation targets,
// installation of related records loaded in one go, exclusion counts and
// the once-a-second forgetting of dropped engine objects.
#include "database/VDBBaseContext_db8z.h"
#include "database/V8ZDatabase.h"

#include <new>
#include <string>
#include <time.h>
#include <unistd.h>

#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext_db8z.h"
#include "platform/engine/DB8Z.h"

using namespace ovak;

uint32_t dbctx_CurrentTicks()
{
    // The monotonic clock as of the last timer interrupt (a few
    // milliseconds at most behind, well under a tick): asked at each record
    // made current, so it must cost next to nothing.
    struct timespec now {};
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        (void)::clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
    return uint32_t(ms * 60 / 1000);
}

VDBBaseContext_db8z::VDBBaseContext_db8z(V8ZDatabase* inDatabase, CDB8ZContext* inContext)
    : VDBBaseContext(inDatabase)
{
    CDB8ZBase* base = inDatabase != nullptr ? db_GetEngineBase(inDatabase) : nullptr;
    if (inContext != nullptr && base != nullptr)
        fContext = inContext->RetainDataBaseContext(base, true);
}

VDBBaseContext_db8z::~VDBBaseContext_db8z()
{
    // The table contexts hold engine records of this base context: they go
    // first.
    ReleaseDependencies();
    if (fContext != nullptr) {
        // The engine context may outlive this one: it must not keep naming
        // a language context that is no longer ours.
        if (!fBorrowed)
            (void)fContext->DetachData(GetLanguageContext());
        fContext->Release();
    }
    fExclusions.clear();
}

bool VDBBaseContext_db8z::StartTransaction() { return fContext != nullptr && fContext->StartTransaction() == VE_OK; }

bool VDBBaseContext_db8z::CommitTransaction() { return fContext != nullptr && fContext->CommitTransaction() == VE_OK; }

bool VDBBaseContext_db8z::RollBackTransaction()
{
    return fContext != nullptr && fContext->RollBackTransaction() == VE_OK;
}

int VDBBaseContext_db8z::GetTransactionLevel() const
{
    return fContext != nullptr ? fContext->CurrentTransactionLevel() : 0;
}

bool VDBBaseContext_db8z::CurrentTransActive() { return GetTransactionLevel() > 0; }

void VDBBaseContext_db8z::GetCurrentRecords(std::vector<CDB8ZRecord*>& outRecords) const
{
    for (VDBTableContext* context : GetTableContexts()) {
        VDBRecord* record = context->GetCurrentRecord();
        if (CDB8ZRecord* engine = record != nullptr ? record->GetDB8ZRecord() : nullptr)
            outRecords.push_back(engine);
    }
}

void VDBBaseContext_db8z::PauseTransaction()
{
    // The engine keeps the records and locks of a paused transaction by
    // itself; the current records need not be handed over.
    if (fContext != nullptr)
        (void)fContext->PauseTransaction();
}

void VDBBaseContext_db8z::ResumeTransaction()
{
    if (fContext != nullptr)
        (void)fContext->ResumeTransaction();
}

CDB8ZBaseContext* VDBBaseContext_db8z::GetDB8ZBaseContext() const { return fContext; }

void VDBBaseContext_db8z::SetDB8ZBaseContext(CDB8ZBaseContext* inContext) { _SetContext(inContext, false); }

void VDBBaseContext_db8z::BorrowDB8ZBaseContext(CDB8ZBaseContext* inContext) { _SetContext(inContext, true); }

void VDBBaseContext_db8z::_SetContext(CDB8ZBaseContext* inContext, bool inBorrowed)
{
    if (inContext == fContext)
        return;
    if (inContext != nullptr) {
        inContext->Retain();
        if (!inBorrowed && GetLanguageContext() != nullptr)
            inContext->SetAttachedData(GetLanguageContext());
    }
    if (fContext != nullptr) {
        if (!fBorrowed)
            (void)fContext->DetachData(GetLanguageContext());
        fContext->Release();
    }
    fContext = inContext;
    fBorrowed = inBorrowed;
}

void VDBBaseContext_db8z::DidChangeLanguageContext(VDBLanguageContext* inOld)
{
    if (fContext == nullptr || fBorrowed)
        return;
    if (VDBLanguageContext* now = GetLanguageContext())
        fContext->SetAttachedData(now);
    else
        (void)fContext->DetachData(inOld);
}

VDBTableContext* VDBBaseContext_db8z::DoCreateTableContext(VDB8ZTableProxy* inProxy)
{
    VRefPtr<CDB8ZTable> table(inProxy != nullptr ? inProxy->RetainDB8ZTable() : nullptr, false);
    if (!table || fContext == nullptr)
        return nullptr;
    // A base without a data file serves no records.
    if (!fContext->GetBase()->IsDataFileOpen())
        return nullptr;
    return new (std::nothrow) VDBTableContext_db8z_Table(this, inProxy);
}

VDBTableContext* VDBBaseContext_db8z::_GetRelationTarget(CDB8ZRelation* inRelation, bool inToOneSide,
                                                         short* outField)
{
    if (inRelation == nullptr)
        return nullptr;
    CDB8ZField* field = inToOneSide ? inRelation->GetDestination() : inRelation->GetSource();
    if (field == nullptr || field->GetOwner() == nullptr)
        return nullptr;
    if (outField != nullptr)
        *outField = field->GetPosInRec();
    return GetTableContext(field->GetOwner()->GetNum(), true);
}

VError VDBBaseContext_db8z::InstallCachedRecords(std::vector<CachedRelatedRecord>& ioRecords)
{
    for (CachedRelatedRecord& element : ioRecords) {
        auto* context = dynamic_cast<VDBTableContext_db8z_Table*>(GetTableContext(element.fTableNumber, true));
        if (context == nullptr || context->IsExcludedFromAutoLinkActivation())
            continue;
        context->_SetCurrentSelection(element.fSelection);
        CDB8ZRecord* current = context->GetCurrentDB8ZRecord();
        // A record this process holds locked beats its read-only copy.
        if (current != nullptr && element.fRecord != nullptr && current->GetID() == element.fRecord->GetID() &&
            element.fRecord->IsReadOnly() && !current->IsReadOnly()) {
            context->SetPosition(1);
            continue;
        }
        context->_SetCurrentRecord(element.fRecord != nullptr ? 1 : 0, element.fRecord);
    }
    return VE_OK;
}

void VDBBaseContext_db8z::ExcludeTableFromAutoLinkActivation(const VDBTableContext_db8z_Table* inContext)
{
    ++fExclusions[inContext];
}

void VDBBaseContext_db8z::IncludeTableInAutoLinkActivation(const VDBTableContext_db8z_Table* inContext)
{
    auto it = fExclusions.find(inContext);
    if (it == fExclusions.end())
        return;
    if (--it->second <= 0)
        fExclusions.erase(it);
}

bool VDBBaseContext_db8z::IsTableExcludedFromAutoLinkActivation(const VDBTableContext_db8z_Table* inContext) const
{
    auto it = fExclusions.find(inContext);
    return it != fExclusions.end() && it->second > 0;
}

void VDBBaseContext_db8z::DidThingsToForget() { _DidThingsToForgetAt(dbctx_CurrentTicks()); }

void VDBBaseContext_db8z::_DidThingsToForgetAt(uint32_t inTicks)
{
    fForgetTime = inTicks;
    fForgetPending = true;
}

void VDBBaseContext_db8z::ExecutePeriodicActions() { _ExecutePeriodicActionsAt(dbctx_CurrentTicks()); }

void VDBBaseContext_db8z::_ExecutePeriodicActionsAt(uint32_t inTicks)
{
    if (!fForgetPending || uint32_t(inTicks - fForgetTime) <= 60)
        return;
    // This engine frees released records and selections at once, so the
    // flush has nothing to hand over; the count shows when one is due.
    ++fForgetFlushes;
    fForgetPending = false;
}

namespace {

// The login name of the session that started the application: read once,
// as it cannot change while the application runs (the system's look-up
// opens files, and every new process's base context asks for it).
const std::string& dbctx_LoginName()
{
    static const std::string sLogin = [] {
        const char* login = ::getlogin();
        return std::string(login != nullptr ? login : "");
    }();
    return sLogin;
}

}   // namespace

void VDBBaseContext_db8z::UpdateDB8ZBaseContextExtraData(CDB8ZBaseContext* inContext, V8ZDatabase* inDatabase,
                                                         int32_t inTaskNumber, const VString& inTaskName,
                                                         bool inOnlyIfMissing)
{
    if (inContext == nullptr || inDatabase == nullptr)
        return;
    VValueBag& bag = inContext->GetExtraData();
    if (inOnlyIfMissing && bag.GetAttributesCount() > 0)
        return;
    bag.SetLong(DB8ZBagKeys::task_id, inTaskNumber);
    bag.SetString(DB8ZBagKeys::user_name, VString(dbctx_LoginName().c_str()));
    char host[256] = {0};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = 0;
    bag.SetString(DB8ZBagKeys::host_name, VString(host));
    bag.SetString(DB8ZBagKeys::task_name, inTaskName);
    bag.SetString(DB8ZBagKeys::user8z_alias, inDatabase->GetUserAlias());
    bag.SetBool(DB8ZBagKeys::is_remote_context, db_IsRemote(inDatabase));
}

// ---- per-process auto-load states of relations

namespace {
std::string dbctx_RelationKey(const CDB8ZRelation* inRelation)
{
    const uint8_t* bytes = inRelation->GetUUID().GetBuffer();
    return std::string(reinterpret_cast<const char*>(bytes), VUUID::kSize);
}
}  // namespace

int16_t VDBBaseContext_db8z::GetRelationAutoLoadState(const CDB8ZRelation* inRelation, bool inManyToOne) const
{
    if (inRelation == nullptr)
        return 3;
    auto it = fAutoLoadStates.find(dbctx_RelationKey(inRelation));
    if (it == fAutoLoadStates.end())
        return 3;
    return inManyToOne ? it->second.first : it->second.second;
}

void VDBBaseContext_db8z::SetRelationAutoLoadState(const CDB8ZRelation* inRelation, bool inManyToOne,
                                                   int16_t inEngineState)
{
    if (inRelation == nullptr)
        return;
    if (inEngineState != 1 && inEngineState != 2)
        inEngineState = 3;
    auto& states = fAutoLoadStates.try_emplace(dbctx_RelationKey(inRelation), int16_t(3), int16_t(3)).first->second;
    (inManyToOne ? states.first : states.second) = inEngineState;
}

bool VDBBaseContext_db8z::IsRelationAutoLoadInContext(const CDB8ZRelation* inRelation, bool inManyToOne) const
{
    if (inRelation == nullptr)
        return false;
    switch (GetRelationAutoLoadState(inRelation, inManyToOne)) {
        case 1:
            return true;
        case 3:
            return inManyToOne ? inRelation->IsAutoLoadNto1() : inRelation->IsAutoLoad1toN();
        default:
            return false;
    }
}

bool VDBBaseContext_db8z::IsRelationAutomatic(const CDB8ZRelation* inRelation, bool inManyToOne) const
{
    if (inRelation == nullptr)
        return false;
    if (inManyToOne ? IsForcedManyToOneAuto() : IsForcedOneToManyAuto())
        return true;
    return IsRelationAutoLoadInContext(inRelation, inManyToOne);
}

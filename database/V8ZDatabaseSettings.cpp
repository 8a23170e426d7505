// What a database keeps beside its structure in the engine: the extra
// properties of the structure (journal flag, structure opener, the stamps
// of source and compiled code and the last opening mode, from which the
// database type follows), and the named signals through which services of
// the database post value bags to their subscribers.
#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {

VValueBag* V8ZDatabase::RetainExtraProperties() const
{
    CDB8ZBase* base = GetDB8ZBase();
    return base != nullptr ? base->RetainExtraProperties() : nullptr;
}

VValueBag* V8ZDatabase::CopyExtraProperties() const
{
    VRefPtr<VValueBag> bag(RetainExtraProperties(), false);
    return bag ? bag->Clone() : new VValueBag();
}

bool V8ZDatabase::SetExtraProperties(const VValueBag* inBag)
{
    CDB8ZBase* base = GetDB8ZBase();
    return base != nullptr && inBag != nullptr && base->SetExtraProperties(inBag) == VE_OK;
}

bool V8ZDatabase::SetStructJournalFlagEnabled(bool inEnabled)
{
    if (GetDB8ZBase() == nullptr)
        return false;
    VRefPtr<VValueBag> bag(CopyExtraProperties(), false);
    VValueBag* journal = bag->GetUniqueElement(DB8ZBagKeys::journal_file);
    if (journal == nullptr) {
        VRefPtr<VValueBag> made(new VValueBag(), false);
        if (!bag->AddElement(DB8ZBagKeys::journal_file, made.Get()))
            return false;
        journal = made.Get();
    }
    if (!journal->SetBool(DB8ZBagKeys::journal_file_enabled, inEnabled))
        return false;
    return SetExtraProperties(bag.Get());
}

bool V8ZDatabase::GetStructJournalFlagEnabled() const
{
    VRefPtr<VValueBag> bag(RetainExtraProperties(), false);
    const VValueBag* journal = bag ? bag->GetUniqueElement(DB8ZBagKeys::journal_file) : nullptr;
    bool enabled = false;
    return journal != nullptr && journal->GetBool(DB8ZBagKeys::journal_file_enabled, enabled) && enabled;
}

bool V8ZDatabase::IsStructureFileOpener() const
{
    VRefPtr<VValueBag> bag(RetainExtraProperties(), false);
    return DB8ZBagKeys::structure_opener.Get(bag.Get());
}

int32_t V8ZDatabase::GetDatabaseTypeFromBag(const VValueBag* inBag, ECompilerLastOpeningMode* outMode)
{
    const uint32_t sourceStamp = DB8ZBagKeys::source_code_stamp.Get(inBag);
    const bool sourceAvailable = DB8ZBagKeys::source_code_available.Get(inBag);
    const uint32_t compiledStamp = DB8ZBagKeys::intel64_code_stamp.Get(inBag);
    const bool compiledValid = compiledStamp != 0 && compiledStamp == sourceStamp;
    int32_t type = 1;
    ECompilerLastOpeningMode mode = kLastOpeningMode_Compiled;
    if (sourceAvailable && compiledValid) {
        type = 2;
        mode = DB8ZBagKeys::last_opening_mode.Get(inBag) == 1 ? kLastOpeningMode_Compiled
                                                               : kLastOpeningMode_Interpreted;
    } else if (sourceAvailable) {
        type = 0;
        mode = kLastOpeningMode_Interpreted;
    }
    if (outMode != nullptr)
        *outMode = mode;
    return type;
}

int32_t V8ZDatabase::GetType() const
{
    VRefPtr<VValueBag> bag(RetainExtraProperties(), false);
    return GetDatabaseTypeFromBag(bag.Get(), nullptr);
}

bool V8ZDatabase::SetLastOpeningMode(ECompilerLastOpeningMode inMode)
{
    if (GetDB8ZBase() == nullptr)
        return false;
    if (GetLastOpeningMode() == inMode)
        return true;
    VRefPtr<VValueBag> bag(CopyExtraProperties(), false);
    DB8ZBagKeys::last_opening_mode.Set(bag.Get(), int32_t(inMode));
    return SetExtraProperties(bag.Get());
}

ECompilerLastOpeningMode V8ZDatabase::GetLastOpeningMode() const
{
    VRefPtr<VValueBag> bag(RetainExtraProperties(), false);
    return DB8ZBagKeys::last_opening_mode.Get(bag.Get()) == 1 ? kLastOpeningMode_Compiled
                                                              : kLastOpeningMode_Interpreted;
}

V8ZDatabase::SignalMail* V8ZDatabase::CreateSignalMail(const VString& inName)
{
    SignalMail*& signal = fSignals[inName.ToStdString()];
    if (signal == nullptr)
        signal = new SignalMail(VSignal::ESM_Posted);
    return signal;
}

V8ZDatabase::SignalMail* V8ZDatabase::GetSignalMail(const VString& inName) const
{
    auto it = fSignals.find(inName.ToStdString());
    return it != fSignals.end() ? it->second : nullptr;
}

void V8ZDatabase::_ReleaseSignals()
{
    std::map<std::string, SignalMail*> signals;
    signals.swap(fSignals);
    for (auto& [name, signal] : signals)
        signal->Release();
}

int V8ZDatabase::PostSignalMail(VValueBag* inBag)
{
    if (inBag == nullptr)
        return 0;
    VString kind;
    if (const VValueSingle* value = inBag->GetAttribute(VValueBag::StKey("kind")))
        value->GetString(kind);
    if (kind.IsEmpty())
        return 0;
    VRefPtr<SignalMail> signal(GetSignalMail(kind));
    if (!signal)
        return 0;
    return signal->Trigger(this, VRefPtr<VValueBag>(inBag));
}

}  // namespace ovak

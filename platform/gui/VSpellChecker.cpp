// The application-wide spell checker: its settings, the current finding,
// the delegate, the engine and the dialog, each read and written under the
// checker's critical section.
#include "platform/gui/VSpellChecker.h"

#include <cctype>
#include <string>
#include <utility>

namespace ovak {

VSpellChecker& VSpellChecker::Get()
{
    static VSpellChecker sChecker;
    return sChecker;
}

bool VSpellChecker::IsActive() const
{
    StLocker lock(&fLock);
    return fActive;
}

void VSpellChecker::SetActive(bool inActive)
{
    StLocker lock(&fLock);
    fActive = inActive;
}

ISpellCheckerClient* VSpellChecker::GetClient() const
{
    StLocker lock(&fLock);
    return fClient;
}

void VSpellChecker::SetClient(ISpellCheckerClient* inClient)
{
    StLocker lock(&fLock);
    fClient = inClient;
}

ISpellCheckerDelegate* VSpellChecker::GetDelegate() const
{
    StLocker lock(&fLock);
    return fDelegate;
}

void VSpellChecker::SetDelegate(ISpellCheckerDelegate* inDelegate)
{
    StLocker lock(&fLock);
    if (inDelegate != fDelegate) {
        // A finding belongs to the text it was made in.
        fDelegate = inDelegate;
        fCurResult.reset();
        fCurResultVoid = false;
        fContinuousDirty = true;
    }
}

void VSpellChecker::ForgetDelegate(ISpellCheckerDelegate* inDelegate)
{
    StLocker lock(&fLock);
    if (inDelegate == nullptr)
        return;
    if (fDelegate == inDelegate)
        SetDelegate(nullptr);
    for (auto& [slot, remembered] : fRemembered) {
        if (remembered == inDelegate)
            remembered = nullptr;
    }
}

size_t VSpellChecker::RememberDelegate()
{
    StLocker lock(&fLock);
    const size_t slot = fNextSlot++;
    fRemembered[slot] = fDelegate;
    return slot;
}

ISpellCheckerDelegate* VSpellChecker::TakeRememberedDelegate(size_t inSlot)
{
    StLocker lock(&fLock);
    auto it = fRemembered.find(inSlot);
    if (it == fRemembered.end())
        return nullptr;
    ISpellCheckerDelegate* remembered = it->second;
    fRemembered.erase(it);
    return remembered;
}

uint32_t VSpellChecker::GetDocumentID() const
{
    StLocker lock(&fLock);
    return fDocumentID;
}

void VSpellChecker::SetDocumentID(uint32_t inID)
{
    StLocker lock(&fLock);
    fDocumentID = inID;
}

bool VSpellChecker::GetCurSpellCheckResult(SpellCheckResult& outResult) const
{
    StLocker lock(&fLock);
    if (!fActive || fDelegate == nullptr || !fCurResult || fCurResultVoid)
        return false;
    outResult = *fCurResult;
    return true;
}

void VSpellChecker::SetCurSpellCheckResult(const SpellCheckResult& inResult)
{
    StLocker lock(&fLock);
    fCurResult = inResult;
    fCurResultVoid = false;
}

void VSpellChecker::SetCurSpellCheckResultVoid(bool inVoid)
{
    StLocker lock(&fLock);
    fCurResultVoid = inVoid;
}

void VSpellChecker::ClearCurSpellCheckResult()
{
    StLocker lock(&fLock);
    fCurResult.reset();
    fCurResultVoid = false;
}

bool VSpellChecker::IsEnabledContinuousSpellCheck() const
{
    StLocker lock(&fLock);
    return fContinuous;
}

void VSpellChecker::EnableContinuousSpellCheck(bool inEnabled)
{
    StLocker lock(&fLock);
    if (inEnabled != fContinuous) {
        fContinuous = inEnabled;
        fContinuousDirty = true;
    }
}

bool VSpellChecker::IsContinuousSpellCheckDirty() const
{
    StLocker lock(&fLock);
    return !fActive || fContinuousDirty;
}

void VSpellChecker::SetContinuousSpellCheckDirty(bool inDirty)
{
    StLocker lock(&fLock);
    fContinuousDirty = inDirty;
}

uint32_t VSpellChecker::GetDictionaryID() const
{
    StLocker lock(&fLock);
    return fDictionaryID;
}

void VSpellChecker::SetDictionaryID(uint32_t inID)
{
    StLocker lock(&fLock);
    fDictionaryID = inID;
}

bool VSpellChecker::IsSpellDialogVisible() const
{
    StLocker lock(&fLock);
    return fDialog != nullptr && fDialog->IsSpellDialogVisible();
}

bool VSpellChecker::HasClientSpellDialog() const
{
    StLocker lock(&fLock);
    return fClient != nullptr && fClient->HasSpellDialog();
}

void VSpellChecker::SetDialogDelegate(ISpellCheckerDialog* inDialog)
{
    StLocker lock(&fLock);
    if (!fAllowsDialogDelegate)
        return;
    if (inDialog == nullptr && fClient != nullptr)
        inDialog = fClient->GetSpellDialog();
    fDialog = inDialog;
}

ISpellCheckerDialog* VSpellChecker::GetDialogDelegate() const
{
    StLocker lock(&fLock);
    return fDialog;
}

void VSpellChecker::SetAllowsDialogDelegate(bool inAllows)
{
    StLocker lock(&fLock);
    fAllowsDialogDelegate = inAllows;
}

VIntlMgr* VSpellChecker::RetainIntlMgr() const
{
    StLocker lock(&fLock);
    if (fIntlMgr)
        return fIntlMgr.Retain();
    return fDelegate != nullptr ? fDelegate->SC_RetainIntlMgr() : nullptr;
}

void VSpellChecker::SetIntlMgr(VIntlMgr* inMgr)
{
    StLocker lock(&fLock);
    fIntlMgr = inMgr;
}

ISpellCheckerClient* VSpellChecker::ActiveClient() const
{
    return fActive ? fClient : nullptr;
}

bool VSpellChecker::OnSpellCheckContextMenuSelectItem(int32_t inCommand, const VString& inValue)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = ActiveClient();
    return client != nullptr && client->OnSpellCheckContextMenuSelectItem(inCommand, inValue);
}

bool VSpellChecker::SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t inPosition,
                                                                 std::vector<int32_t>& outEnabledCommands,
                                                                 std::vector<int32_t>& outCheckedCommands,
                                                                 bool inSelectMisspelledWord)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = ActiveClient();
    return client != nullptr && client->SpellCheckAtCharPosAndGetStatusForCommandIDs(
                                    inPosition, outEnabledCommands, outCheckedCommands, inSelectMisspelledWord);
}

bool VSpellChecker::GetSpellCheckContextMenuItems(VMenu& ioMenu, uint32_t inPosition, bool inAddSeparator,
                                                  std::vector<VString>& outSuggestions)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = ActiveClient();
    return client != nullptr && client->GetSpellCheckContextMenuItems(ioMenu, inPosition, inAddSeparator, outSuggestions);
}

void VSpellChecker::Reset()
{
    StLocker lock(&fLock);
    fActive = false;
    fClient = nullptr;
    fDelegate = nullptr;
    fDialog = nullptr;
    fAllowsDialogDelegate = true;
    fDocumentID = 0;
    fRemembered.clear();
    fCurResult.reset();
    fCurResultVoid = false;
    fContinuous = false;
    fContinuousDirty = true;
    fDictionaryID = 0;
    fIntlMgr = nullptr;
}

int32_t SpellCommandOfIdentifier(const VString& inIdentifier, int32_t* outSuggestion)
{
    if (outSuggestion != nullptr)
        *outSuggestion = 0;
    const std::string id = inIdentifier.ToStdString();
    static const std::pair<const char*, int32_t> kCommands[] = {
        {"spelllearn", kSpellCommand_Learn},
        {"spellunlearn", kSpellCommand_UnLearn},
        {"spellignore", kSpellCommand_Ignore},
        {"spellforgetignore", kSpellCommand_ForgetIgnore},
    };
    auto lower = [](std::string inText) {
        for (char& c : inText)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return inText;
    };
    const std::string folded = lower(id);
    for (const auto& [name, command] : kCommands)
        if (folded == name)
            return command;
    const std::string suggestion = "spellsuggestion?";
    if (folded.compare(0, suggestion.size(), suggestion) != 0)
        return 0;
    const std::string number = id.substr(suggestion.size());
    int32_t n = 0;
    bool digits = !number.empty() && number.size() <= 9;
    for (char c : number) {
        digits = digits && std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (digits)
            n = n * 10 + (c - '0');
    }
    if (outSuggestion != nullptr)
        *outSuggestion = digits ? n : 0;
    return kSpellCommand_Replace;
}

}  // namespace ovak

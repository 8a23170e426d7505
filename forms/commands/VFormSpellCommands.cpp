// The spell checking commands: checking the focused object of the form with
// the spelling dialog, checking a text word by word with suggestions,
// listing, reading and choosing the dictionary, and adding words to the
// personal dictionary. They all go through the application's one checker,
// so the dictionary one process chooses is every process's.
#include <pthread.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <vector>

#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "platform/core/VIntlMgr.h"
#include "platform/gui/VSpellChecker.h"
#include "platform/ipc/VMessage.h"
#include "platform/ipc/VTask.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSourceProxy.h"

namespace ovak {

namespace {

// Loading a Hunspell dictionary needs more stack than this.
constexpr size_t kSpellStackNeeded = 0x3FFFF;

// The free bytes of the calling thread's stack (unknown: plenty).
size_t spellcmd_FreeStack()
{
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0)
        return SIZE_MAX;
    void* base = nullptr;
    size_t size = 0;
    const bool known = ::pthread_attr_getstack(&attributes, &base, &size) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!known || base == nullptr)
        return SIZE_MAX;
    const char here = 0;
    const char* low = static_cast<const char*>(base);   // stacks grow down
    return &here > low ? size_t(&here - low) : 0;
}

bool spellcmd_StackIsShort()
{
    return VSpellChecker::Get().UsesHunspell() && spellcmd_FreeStack() <= kSpellStackNeeded;
}

bool spellcmd_OnMainTask()
{
    VTask* task = VTask::GetCurrent();
    return task == nullptr || task->IsMain();
}

// The name of the dialect's language in the current manager's language
// ("French (Canada)" in English); false for an unknown dialect.
bool spellcmd_LanguageName(int32_t inDialect, VString& outName)
{
    outName.Clear();
    VString code;
    if (!VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(inDialect, code, UniChar('_')))
        return false;
    VIntlMgr* current = VIntlMgr::GetDefaultMgr();
    const std::string display = current != nullptr ? current->GetLocaleName() : std::string("en_US");
    UChar name[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayName(code.ToStdString().c_str(), display.c_str(), name, 256, &status);
    if (U_FAILURE(status) || length <= 0)
        return false;
    outName = VString(reinterpret_cast<const UniChar*>(name), VIndex(std::min(length, int32_t(256))));
    return true;
}

// A name is tried as a dictionary's file name, then as a language.
bool spellcmd_Choose(const VString& inName, uint32_t inID)
{
    VSpellChecker& checker = VSpellChecker::Get();
    if (inID != 0)
        return checker.SetDictionaryID(inID);
    return checker.SetDictionaryName(inName) || checker.SetLanguage(inName);
}

}   // namespace

// The dictionary change of a worker whose stack is too short, run on the
// main task while the worker waits for the answer.
class VMessage_SpellSetCurrentDictionary : public VMessage {
public:
    VMessage_SpellSetCurrentDictionary(const VString* inName, uint32_t inID) : fName(inName), fID(inID) {}
    bool GetResult() const { return fResult; }

    // What the main task runs, with the stack check of the main task itself.
    static bool Change(const VString& inName, uint32_t inID, VDBLanguageContext* inContext)
    {
        if (spellcmd_StackIsShort()) {
            AlertStack(inContext);
            return false;
        }
        return spellcmd_Choose(inName, inID);
    }

protected:
    void DoExecute() override { fResult = Change(*fName, fID, nullptr); }

private:
    const VString* fName;
    uint32_t fID;
    bool fResult = false;
};

namespace {

// 900: the focused object of the calling process's form checks its text
// with the spelling dialog. Nothing happens without a form or a focused
// object; OK is not changed.
void do_SpellChecking(runtime8zLink* inLink)
{
    VFormContext_runtime* form = VFormContext_runtime::From(GetCommandFormContext(inLink));
    if (form == nullptr || form->GetZ() == nullptr)
        return;
    if (auto* object = dynamic_cast<VFormObject_runtime*>(form->GetZ()->GetFocusedObject()))
        object->SpellCheck();
}

// 904: one parameter, a dictionary ID (a number) or a name or language (a
// text). A task whose stack is too short for loading a dictionary hands the
// change to the main task (the main task itself gets the stack alert).
void do_SpellSetCurrentDictionary(runtime8zLink* inLink)
{
    if (inLink->fParameterCount != 1) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const bool onMain = spellcmd_OnMainTask();
    const bool shortStack = spellcmd_StackIsShort();
    if (shortStack && onMain) {
        AlertStack(runtime8zLink::LanguageContextOf(inLink));
        valuecmds::SetOK(inLink, false);
        return;
    }
    VString name;
    uint32_t id = 0;
    if (IsAlphaKind(GetParamKind(inLink, 1)))
        (void)GetStringParam(inLink, 1, name);
    else
        id = uint32_t(GetLongParam(inLink, 1));
    if (!shortStack) {
        valuecmds::SetOK(inLink, spellcmd_Choose(name, id));
        return;
    }
    if (id == 0 && name.IsEmpty()) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VRefPtr<VMessage_SpellSetCurrentDictionary> message = AdoptRef(new VMessage_SpellSetCurrentDictionary(&name, id));
    VTask* main = VTaskMgr::GetMainTask();
    const bool sent = main != nullptr && message->SendTo(main);
    valuecmds::SetOK(inLink, sent && message->GetResult());
}

// 1204: the IDs, file names and language names of the dictionaries, in
// three arrays; with fewer than three parameters nothing changes.
void do_SpellGetDictionaryList(runtime8zLink* inLink)
{
    if (inLink->fParameterCount < 3)
        return;
    std::vector<VString> names;
    std::vector<uint32_t> ids;
    VSpellChecker::Get().GetAvailableDictionaries(names, ids);
    std::vector<int32_t> numbers;
    std::vector<VString> languages;
    for (size_t i = 0; i < names.size(); ++i) {
        numbers.push_back(int32_t(ids[i]));
        const int32_t dialect = VSpellChecker::DictionaryNameToDialectCode(names[i]);
        VString language;
        if (dialect == VSpellChecker::kUnknownDialect || !spellcmd_LanguageName(dialect, language))
            language = VString("unknown");
        languages.push_back(language);
    }
    (void)systemcmds::SetLongArrayParam(inLink, 1, numbers);
    (void)systemcmds::SetTextArrayParam(inLink, 2, names);
    (void)systemcmds::SetTextArrayParam(inLink, 3, languages);
}

// 1205: the ID of the current dictionary.
void do_SpellGetCurrentDictionary(runtime8zLink* inLink)
{
    returnLong(inLink, int32_t(VSpellChecker::Get().GetDictionaryID()));
}

// 1214: a text, or each element of a text array, learned into the personal
// dictionary. OK is not changed.
void do_SpellAddToUserDictionary(runtime8zLink* inLink)
{
    if (inLink->fParameterCount < 1)
        return;
    VSpellChecker& checker = VSpellChecker::Get();
    if (IsAlphaKind(GetParamKind(inLink, 1))) {
        VString word;
        if (GetStringParam(inLink, 1, word))
            checker.LearnWord(word);
        return;
    }
    std::vector<VString> words;
    if (!systemcmds::GetTextArrayParam(inLink, 1, words))
        return;
    for (const VString& word : words)
        checker.LearnWord(word);
}

// 1215: the first misspelled word of the text whose last character lies
// at or after the position (1-based): its start (1-based) and length, and
// its suggestions in the optional fifth parameter. OK is 1 when there is
// none, 0 when one was found.
void do_SpellCheckText(runtime8zLink* inLink)
{
    // The text shares the parameter's buffer when it can: a method walking
    // a long text calls once per word, and the checker knows the text it
    // checked last by its buffer.
    VString text;
    if (!PeekSharedUnicodeParam(inLink, 1, text))
        (void)GetStringParam(inLink, 1, text);
    const UniChar* units = text.GetCPointer();
    const int32_t position = GetLongParam(inLink, 4);
    SpellCheckResult result;
    const SpellCheckResult* found =
        VSpellChecker::Get().FindMisspelledWordFrom(text, uint32_t(std::max(position, 0)), result) ? &result : nullptr;
    SetLongParam(inLink, 2, found != nullptr ? int32_t(found->fStart) + 1 : 0);
    SetLongParam(inLink, 3, found != nullptr ? int32_t(found->fEnd - found->fStart) : 0);
    valuecmds::SetOK(inLink, found == nullptr);
    if (inLink->fParameterCount == 5) {
        std::vector<VString> guesses;
        if (found != nullptr) {
            const VString word(units + found->fStart, VIndex(found->fEnd - found->fStart));
            VSpellChecker::Get().GetGuessesForWord(word, guesses);
        }
        (void)systemcmds::SetTextArrayParam(inLink, 5, guesses);
    }
}

}   // namespace

}   // namespace ovak

void InstallFormSpellCommands()
{
    using namespace ovak;
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SpellChecking, &do_SpellChecking},
        {kCmd_SpellSetCurrentDictionary, &do_SpellSetCurrentDictionary},
        {kCmd_SpellGetDictionaryList, &do_SpellGetDictionaryList},
        {kCmd_SpellGetCurrentDictionary, &do_SpellGetCurrentDictionary},
        {kCmd_SpellAddToUserDictionary, &do_SpellAddToUserDictionary},
        {kCmd_SpellCheckText, &do_SpellCheckText},
    };
    AddCommandHandlers(kHandlers);
}

// The design-object checks of binary databases for the verify and compact
// tools. The registries of the code, form and form list resources met so
// far grow step by step, which is what lets the last steps tell orphans and
// shared resources: the order of the steps is fixed.
#include "maintenance/detail/VPseudoResourceVerifyAndFixManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "project/V8ZFileExtensions.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/dbdefinition.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "designlists/VTreeMenu.h"
#include "forms/binary/VIFFFormReader.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/GroupMgr.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/V8ZPictureProxy.h"
#include "pictures/VPictureLibrary.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/chain/GenericDataTools.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VSwapMgr.h"
#include "security/VSecurityManager.h"
#include "values/PictureFiles8Z.h"
#include "designlists/filters/VFilterManager.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// The report calls name a text by list and item in these string lists, and _Text looks up the
// titles of the steps the same way. A text that is already composed is reported with list 0 and
// item 0.
constexpr int32_t kStepList = 8010;
constexpr int32_t kReportList = 8011;
constexpr int32_t kNamesList = 8012;
constexpr int32_t kObjectsList = 8007;
constexpr int32_t kChoiceListsList = 8014;
constexpr int32_t kTipsList = 8022;
constexpr int32_t kDatabaseMethodCount = 18;
// The method code of a method whose byte-order conversion failed.
constexpr int32_t kSwapFailedCode = 23;

VString Text(const std::string& inText) { return VString(inText.c_str()); }

VString Number(int64_t inValue) { return Text(std::to_string(inValue)); }

bool HasObjectCharacters(const VString& inName)
{
    const std::string text = inName.ToStdString();
    return text.find_first_of(".[]") != std::string::npos;
}

// Whether a variable token of the name (a process, local or interprocess
// variable) holds ".", "[" or "]", read without the dot syntax.
bool VariableHasObjectCharacters(V8ZDatabase* inDatabase, const VString& inName)
{
    // Most names hold none of the three characters, and the parser is spared for them.
    if (!HasObjectCharacters(inName))
        return false;
    CParser parser(false, inDatabase, false, nullptr, CParser::kObjectSyntaxOff);
    (void)parser.Parse(nullptr, inName, false, nullptr);
    const CTokenArray& tokens = parser.GetTokenArray();
    const std::u16string text = inName.ToU16String();
    for (int i = 0; i < tokens.GetCount(); ++i) {
        const CToken* token = tokens.Get(i);
        const uint8_t kind = token->fToken.kind;
        // Brackets or dots that lie in tokens of other kinds do not count, since the test is about
        // the variable's own name.
        if (kind != 9 && kind != 26 && kind != 35)
            continue;
        // Token positions are brought into the text's range: a negative start becomes 0 and an end
        // past the text becomes its length. An end at or before the start leaves nothing to look
        // at.
        const size_t start = size_t(std::max(token->fStart, 0));
        const size_t end = std::min(text.size(), size_t(std::max(token->fEnd, 0)));
        for (size_t c = start; c < end; ++c)
            if (text[c] == u'.' || text[c] == u'[' || text[c] == u']')
                return true;
    }
    return false;
}

// Whether a form resource reads as a binary form document (its IFF tag, in
// either byte order).
bool ReadsAsForm(CPseudoResContainer* inStore, int32_t inID)
{
    // False covers a resource that is absent, unreadable, shorter than four bytes or of another
    // content. A caller that must tell absent from damaged asks the container for the number, as
    // _CheckOneForm does.
    VBlobWithPtr bytes;
    bool swap = false;
    if (inStore == nullptr || inStore->GetResBlob(kFormResourceTypeFO8Z, inID, false, bytes, &swap) != 0 ||
        bytes.GetSize() < 4)
        return false;
    const auto* p = static_cast<const uint8_t*>(bytes.GetDataPtr());
    return std::memcmp(p, "FORM", 4) == 0 || std::memcmp(p, "MROF", 4) == 0;
}

}   // namespace

VPseudoResourceVerifyAndFixManager::VPseudoResourceVerifyAndFixManager(V8ZDatabase_application* inDatabase,
                                                                       GenericDataTools* inTools)
    : fDatabase(inDatabase), fTools(inTools)
{
    // The cast gives null when the database keeps its methods in another kind of repository. The
    // method checks then do nothing, and _CheckOneMethod answers that the method is sound.
    if (fDatabase != nullptr)
        fRepository = dynamic_cast<V8ZRepository_resource*>(fDatabase->GetRepository());
}

VPseudoResourceVerifyAndFixManager::~VPseudoResourceVerifyAndFixManager() = default;

void VPseudoResourceVerifyAndFixManager::Verify()
{
    fRepair = false;
    _Run();
}

void VPseudoResourceVerifyAndFixManager::Repair()
{
    fRepair = true;
    _Run();
}

// Verify and Repair run the same steps, which consult fRepair where the two differ. The name check
// comes first and takes no part in the registries.
void VPseudoResourceVerifyAndFixManager::_Run()
{
    if (fDatabase == nullptr || fTools == nullptr)
        return;
    _CheckNames();
    using Step = void (VPseudoResourceVerifyAndFixManager::*)();
    // Later steps read what earlier ones collect. The picture library comes before the forms and
    // menu bars, which look up its deprecated pictures. The form orphans come after both kinds of
    // form lists, and may still add methods to the registry. The method orphans come last, when
    // the methods of the database, triggers, project, forms and form objects have been registered.
    static const Step kSteps[] = {
        &VPseudoResourceVerifyAndFixManager::_CheckDatabaseMethods,
        &VPseudoResourceVerifyAndFixManager::_CheckTriggerMethods,
        &VPseudoResourceVerifyAndFixManager::_CheckProjectMethods,
        &VPseudoResourceVerifyAndFixManager::_CheckPictureLib,
        &VPseudoResourceVerifyAndFixManager::_CheckProjectForms,
        &VPseudoResourceVerifyAndFixManager::_CheckTableForms,
        &VPseudoResourceVerifyAndFixManager::_CheckOrphansFO8Z,
        &VPseudoResourceVerifyAndFixManager::_CheckUsersAndGroups,
        &VPseudoResourceVerifyAndFixManager::_CheckTips,
        &VPseudoResourceVerifyAndFixManager::_CheckExplorerFolders,
        &VPseudoResourceVerifyAndFixManager::_CheckMenuBars,
        &VPseudoResourceVerifyAndFixManager::_CheckEnums,
        &VPseudoResourceVerifyAndFixManager::_CheckOrphansCC8Z,
    };
    for (Step step : kSteps) {
        // An abort leaves the registries half filled. Stopping here keeps the orphan steps from
        // taking resources that were not visited yet for orphans.
        if (fTools->IsAbort())
            break;
        (this->*step)();
    }
}

// When the localized list has no text, the list and item numbers stand in for it, such as
// "8010/14", so a report is not blank.
VString VPseudoResourceVerifyAndFixManager::_Text(int32_t inList, int32_t inIndex) const
{
    VString text;
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager())
        if (manager->LocalizeStrSharpCode(inList, inIndex, text) && !text.IsEmpty())
            return text;
    return Text(std::to_string(inList) + "/" + std::to_string(inIndex));
}

// Opens a level of the log that _EndProgression closes. A step that returns early after this call
// must close it too, or what follows is logged one level too deep.
void VPseudoResourceVerifyAndFixManager::_BeginProgression(int32_t inList, int32_t inIndex)
{
    fTools->BeginLogIndentation(_Text(inList, inIndex));
}

void VPseudoResourceVerifyAndFixManager::_EndProgression() { fTools->EndLogIndentation(); }

// With the dot syntax on, a name holding ".", "[" or "]" is an error; with it off the same name is
// a warning.
void VPseudoResourceVerifyAndFixManager::_ReportDotted(int32_t inList, int32_t inIndex, const VString& inName,
                                                       const VString& inName2)
{
    if (fDatabase->WithDotSyntax())
        fTools->ReportError(inList, inIndex, inName, inName2);
    else
        fTools->ReportWarning(inList, inIndex, inName, inName2);
}

// The registry maps a resource number to the name of its first user. If "A" registers 120 and "B"
// then names 120, outShared becomes true, the entry stays with "A", and a verification reports "B"
// together with "A". In repair the sharing is only returned, because the caller tries to give the
// second user a resource of its own.
void VPseudoResourceVerifyAndFixManager::_Register(Registry& ioRegistry, int32_t inID, const VString& inName,
                                                   int32_t inSharedItem, bool& outShared)
{
    outShared = false;
    auto found = ioRegistry.find(inID);
    if (found == ioRegistry.end()) {
        ioRegistry.emplace(inID, inName);
        return;
    }
    outShared = true;
    if (!fRepair)
        fTools->ReportError(kReportList, inSharedItem, inName, found->second);
}

// ---------------------------------------------------------------------------
// Methods

bool VPseudoResourceVerifyAndFixManager::_CheckOneMethod(const VString& inName, int32_t inMethodID,
                                                         VDB8ZTableProxy* inTable, bool& outShared, int16_t& ioError,
                                                         bool inCheckName)
{
    ioError = 0;
    outShared = false;
    // When methods are not checked the answer is sound, not shared and without error, so callers
    // have nothing to count or repair.
    if (!fCheckStructure || fRepository == nullptr)
        return true;
    if (inCheckName && HasObjectCharacters(inName))
        _ReportDotted(kNamesList, 32709, inName);
    fTools->BeginLogIndentation(inName);
    // The destructor closes the log level on each of the returns below.
    struct StEnd {
        GenericDataTools* fTools;
        ~StEnd() { fTools->EndLogIndentation(); }
    } end{fTools};
    // Code of the other byte order is converted while it loads; a failure
    // there shows in the byte-swap error flag, cleared first so that an
    // earlier conversion is not taken for this method's.
    VSwapMgr::SetErrSwap(false);
    VRefPtr<V8ZTokens> tokens = AdoptRef(fRepository->RetainTokensByID(inMethodID, &ioError));
    const bool swapFailed = VSwapMgr::GetErrSwap();
    // A missing resource is reported but not registered. Callers recognise it by ioError, and may
    // then clear the reference or make the method again.
    if (ioError == kPseudoRes_NotFound) {
        fTools->ReportError(kReportList, 9, inName);
        return false;
    }
    // Registered before the damage is looked at: code that is damaged still has a user, and must
    // not turn up as an orphan in the last step.
    _Register(fMethodResources, inMethodID, inName, 3, outShared);
    if (swapFailed) {
        // Damaged tokens, not analysed further.
        fTools->ReportWarning(0, 0, Text("[l.0] : " + _Text(kNamesList, kSwapFailedCode).ToStdString()));
        return false;
    }
    if (ioError != 0) {
        fTools->ReportError(kReportList, 9, inName);
        return false;
    }
    // No error and no tokens either leaves nothing to analyse, and the method counts as sound.
    if (!tokens)
        return true;
    int line = 0;
    VCheckNames names;
    const int16_t code = checkmethodlines(fDatabase, inTable, tokens.Get(), &line, &names);
    bool sound = true;
    std::vector<std::pair<int, VString>> dotted;
    // The pairs are turned round to put the line first, then sorted by line. The stable sort keeps
    // names of the same line in the order they came.
    for (const auto& [name, at] : names)
        dotted.emplace_back(at, name);
    std::stable_sort(dotted.begin(), dotted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, name] : dotted) {
        // Gives for example "[l.12]a.b: " followed by the localized text. The level of the report
        // depends on the dot syntax, but the method counts as unsound either way.
        const std::string text =
            "[l." + std::to_string(at) + "]" + name.ToStdString() + ": " + _Text(kNamesList, 32708).ToStdString();
        _ReportDotted(0, 0, Text(text));
        sound = false;
    }
    if (code != 0) {
        const std::string text = "[l." + std::to_string(line) + "] : " + _Text(kNamesList, code).ToStdString();
        fTools->ReportWarning(0, 0, Text(text));
        sound = false;
    }
    if (fReportLineCounts)
        fTools->ReportInfo(
            Text(inName.ToStdString() + " : " + std::to_string(uint32_t(tokens->GetCount())) + " lines"));
    return sound;
}

// Stores a copy of a method's code under a new number and returns that number, or 0 when a step
// fails. Callers take 0 as "no copy" and keep the reference as it is, except _DuplicateForm, which
// writes it into the new form. The copy is not registered here: the caller does that, usually once
// the reference has been changed.
int32_t VPseudoResourceVerifyAndFixManager::_CopyCC8Z(int32_t inID)
{
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    if (store == nullptr)
        return 0;
    int16_t error = 0;
    char** shared = store->GetRes(kMethodCodeResourceType, inID, &error);
    if (shared == nullptr)
        return 0;
    const int32_t size = GetHandleSize(shared);
    // The handle from GetRes is the container's, so its bytes go into a new one. That one is freed
    // here as long as it could not be added, and is left to the container afterwards.
    char** copy = nouvhandle(size, 0);
    if (copy == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(*copy, *shared, size_t(size));
    const int32_t id = store->UniqueID32(kMethodCodeResourceType, &error);
    if (id == 0 || error != 0 || store->AddResHandle(copy, kMethodCodeResourceType, id, nullptr, true) != 0) {
        effhandle(copy);
        return 0;
    }
    return store->WriteResource(copy) == 0 ? id : 0;
}

// Stores a copy of a form under a new number, with copies of its objects' methods, so that the two
// forms share no code the reader can see. Returns 0 when the form cannot be read or added.
int32_t VPseudoResourceVerifyAndFixManager::_DuplicateForm(int32_t inID)
{
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    VBlobWithPtr bytes;
    bool swap = false;
    if (store == nullptr || store->GetResBlob(kFormResourceTypeFO8Z, inID, false, bytes, &swap) != 0)
        return 0;
    const auto* data = static_cast<const uint8_t*>(bytes.GetDataPtr());
    // The numbers are patched in a private copy of the bytes, and the original form stays as it
    // was.
    std::vector<uint8_t> copy(data, data + bytes.GetSize());
    // The copy's objects get copies of their methods (none when the code is
    // missing); objects of kinds the reader skips keep the original's.
    std::vector<VBinaryFormObject> objects;
    bool complete = false;
    if (ReadBinaryFormObjects(copy.data(), copy.size(), fDatabase, nullptr, objects, complete)) {
        for (const VBinaryFormObject& object : objects) {
            // An object without a method, or whose four-byte number would not lie wholly inside
            // the form, is left as it was copied.
            if (object.methodID == 0 || object.methodOffset < 0 || size_t(object.methodOffset) + 4 > copy.size())
                continue;
            const int32_t method = _CopyCC8Z(object.methodID);
            if (method != 0) {
                // Without this entry the last step would not know the new code resource and would
                // list it as an orphan.
                bool shared = false;
                _Register(fMethodResources, method, Text("newCC8Z"), 3, shared);
            }
            const uint32_t value = uint32_t(method);
            // Writes the number in the byte order of the form: 0x00012345 becomes 00 01 23 45 when
            // bigEndian is set, and 45 23 01 00 otherwise.
            for (int i = 0; i < 4; ++i) {
                const int shift = object.bigEndian ? 8 * (3 - i) : 8 * i;
                copy[size_t(object.methodOffset) + size_t(i)] = uint8_t(value >> shift);
            }
        }
    }
    int16_t error = 0;
    const int32_t id = store->UniqueID32(kFormResourceTypeFO8Z, &error);
    if (id == 0 || error != 0 ||
        store->AddResData(copy.data(), int32_t(copy.size()), kFormResourceTypeFO8Z, id, nullptr, nullptr, true) != 0)
        return 0;
    return id;
}

// Makes a missing method again under its old number, holding a single comment, so that whatever
// names that number needs no change. It refuses when a resource of that number exists, which keeps
// existing code from being overwritten.
bool VPseudoResourceVerifyAndFixManager::_NewMissingCC8Z(int32_t inID)
{
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    if (fRepository == nullptr || store == nullptr || store->FindID(kMethodCodeResourceType, inID))
        return false;
    return fRepository->WriteCommentMethod(inID, VString(kRepairedMissingComment)) == 0;
}

void VPseudoResourceVerifyAndFixManager::_CheckNames()
{
    if (fDatabase->GetDB8ZBase() == nullptr)
        return;
    _BeginProgression(kStepList, 14);
    // Table numbers start at 1 and may have gaps; a number without a table gives no proxy and is
    // passed over. Fields are treated likewise through FieldExists.
    for (int16_t n = 1; n <= fDatabase->GetLastTableNo(); ++n) {
        VDB8ZTableProxy* proxy = fDatabase->GetCritHandle(n);
        if (proxy == nullptr)
            continue;
        VString table;
        VDB8ZTableProxy::GetName(proxy, table);
        // Table and field names are reported in both modes and not changed by the repair.
        if (HasObjectCharacters(table))
            _ReportDotted(kNamesList, 32710, table);
        for (int16_t f = 1; f <= proxy->GetFieldCount(); ++f) {
            if (!proxy->FieldExists(f))
                continue;
            VString field;
            VDB8ZTableProxy::GetFieldName(proxy, f, field);
            if (HasObjectCharacters(field))
                _ReportDotted(kNamesList, 32711, table, field);
        }
    }
    _EndProgression();
}

void VPseudoResourceVerifyAndFixManager::_CheckDatabaseMethods()
{
    if (!fCheckStructure || fRepository == nullptr)
        return;
    _BeginProgression(kStepList, 1);
    // The i-th string names database method i (empty past the group's end).
    std::vector<VString> names;
    (void)fDatabase->GetOrderedStringsOfGroup(VString("DatabaseMethodNames"), names);
    for (int16_t i = 1; i <= kDatabaseMethodCount && !fTools->IsAbort(); ++i) {
        if (!fRepository->IsDatabaseMethodDefined(i))
            continue;
        const int32_t id = fRepository->GetDatabaseMethodID(i);
        // The method is said to be defined but has no number, so there is nothing to check. This
        // goes to the log as an internal error, not as damage of the database.
        if (id == 0) {
            fTools->NotifyInternalError("_CheckDatabaseMethods: GetDatabaseMethodID failed.");
            continue;
        }
        // Methods count from 1 and the vector from 0, so method 1 takes names[0]. A method past
        // the end of the names is checked under an empty name.
        const VString name = size_t(i) <= names.size() ? names[size_t(i) - 1] : VString();
        bool shared = false;
        int16_t error = 0;
        (void)_CheckOneMethod(name, id, nullptr, shared, error, true);
        if (!fRepair)
            continue;
        // The first user met keeps a shared resource, and this method moves to a copy. When the
        // code is missing, the reference is set to 0 instead.
        if (shared) {
            if (const int32_t copy = _CopyCC8Z(id); copy != 0 && fRepository->RepairDatabaseMethodID(i, copy))
                _Register(fMethodResources, copy, name, 3, shared);
        } else if (error == kPseudoRes_NotFound) {
            (void)fRepository->RepairDatabaseMethodID(i, 0);
        }
    }
    _EndProgression();
}

void VPseudoResourceVerifyAndFixManager::_CheckTriggerMethods()
{
    if (!fCheckStructure)
        return;
    _BeginProgression(kStepList, 3);
    for (int16_t n = 1; n <= fDatabase->GetLastTableNo() && !fTools->IsAbort(); ++n) {
        VDB8ZTableProxy* proxy = fDatabase->GetCritHandle(n);
        // A table without a proxy and a trigger number of 0 are handled alike: there is no trigger
        // to check.
        const int32_t id = proxy != nullptr ? fDatabase->GetTriggerMethodID(proxy) : 0;
        if (id == 0)
            continue;
        VString name;
        VDB8ZTableProxy::GetName(proxy, name);
        bool shared = false;
        int16_t error = 0;
        (void)_CheckOneMethod(name, id, proxy, shared, error, true);
        // Damage inside the code is reported by the check and left alone; the repair deals with a
        // shared or a missing resource.
        if (!fRepair || (!shared && error != kPseudoRes_NotFound))
            continue;
        // A shared trigger gets the number of its copy. A missing one gets 0, which takes the
        // trigger away from the table.
        const int32_t replacement = shared ? _CopyCC8Z(id) : 0;
        // The copy failed. Writing the 0 here would remove a trigger whose code exists, so the
        // table keeps the shared one.
        if (shared && replacement == 0)
            continue;
        // The trigger's number lies in the table's entry of the parameter block. An entry offset
        // of 0 means that the table has none, and the edit is then ended with Flush(false);
        // Flush(true) follows a number that was set.
        StParamEdit edit(fDatabase);
        std::vector<uint8_t>* block = edit.GetBlock();
        const size_t entry = block != nullptr ? db_GetParamTableEntryOffset(*block, n) : 0;
        if (entry == 0 || !db_SetParamLong(*block, entry + kParamEntryOffset_TriggerMethod, replacement)) {
            (void)edit.Flush(false);
            continue;
        }
        (void)edit.Flush(true);
        if (replacement != 0)
            _Register(fMethodResources, replacement, name, 3, shared);
    }
    _EndProgression();
}

void VPseudoResourceVerifyAndFixManager::_CheckProjectMethods()
{
    auto* list = dynamic_cast<VMethodList_resource*>(fDatabase->GetProjectMethodList());
    if (!fCheckStructure || list == nullptr)
        return;
    _BeginProgression(kStepList, 2);
    // toRepair holds positions in the list, toRemove holds method numbers. They are worked off
    // after the loop, so the list is not changed while it is walked, and the removals come last so
    // that they cannot move the positions the repairs use.
    std::vector<int32_t> toRepair, toRemove;
    int32_t damaged = 0;
    const int32_t count = list->GetCount();
    for (int32_t n = 1; n <= count && !fTools->IsAbort(); ++n) {
        fTools->Progress(n, count);
        VRefPtr<VMethodInfo> info = AdoptRef(list->RetainNthMethodInfo(n));
        if (!info)
            continue;
        VString name;
        info->GetName(name);
        const int32_t id = info->GetID();
        bool shared = false;
        if (id != 0) {
            int16_t error = 0;
            if (!_CheckOneMethod(name, id, nullptr, shared, error, true)) {
                ++damaged;
                int32_t size = 0;
                // A method whose stored size is 0 is told from one that could not be read for
                // another reason. In repair it is handled like a missing one.
                const bool empty = error == -1 && list->GetMethodSizeByIndex(n, size) == 0 && size == 0;
                if (fRepair && (error == kPseudoRes_NotFound || empty)) {
                    // A missing method that already lies in the trash is dropped from the list;
                    // one still in use is given code again.
                    if (info->IsTrashed())
                        toRemove.push_back(id);
                    else
                        toRepair.push_back(n);
                }
            }
        } else {
            // An entry without a resource number cannot go through _CheckOneMethod, so it is
            // counted here, and reported when verifying. The position is noted in both modes but
            // used only in repair.
            toRepair.push_back(n);
            ++damaged;
            if (!fRepair)
                fTools->ReportError(kReportList, 9, name);
        }
        // A shared method is repaired even when its code is sound. Looking at the last position
        // avoids noting the same method twice, since positions are added in rising order.
        if (fRepair && shared && (toRepair.empty() || toRepair.back() != n))
            toRepair.push_back(n);
    }
    if (fRepair) {
        for (int32_t n : toRepair) {
            // The repair of an empty method is tried first. If it does not apply, RepairMethod
            // gives the entry another resource, whose number is registered so that the last step
            // finds it in use.
            if (list->RepairEmptyMethod(n))
                continue;
            int32_t newID = 0;
            bool shared = false;
            if (list->RepairMethod(n, newID))
                _Register(fMethodResources, newID, VString("newCC8Z"), 3, shared);
        }
        for (int32_t id : toRemove)
            (void)list->Remove(id, nullptr);
    }
    fTools->ReportInfo(Text(std::to_string(count) + " project methods"));
    if (damaged > 0)
        fTools->ReportInfo(Text(std::to_string(damaged) + " damaged project methods"));
    _EndProgression();
}

// ---------------------------------------------------------------------------
// Forms

bool VPseudoResourceVerifyAndFixManager::_CheckFormObjects(CPseudoResContainer* inStore, VDB8ZTableProxy* inTable,
                                                           const VString& inFormName, int32_t inID)
{
    VBlobWithPtr bytes;
    bool swap = false;
    std::vector<VBinaryFormObject> objects;
    bool complete = false;
    if (inStore->GetResBlob(kFormResourceTypeFO8Z, inID, false, bytes, &swap) != 0 ||
        !ReadBinaryFormObjects(static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize(), fDatabase, inTable,
                               objects, complete)) {
        fTools->ReportError(kReportList, 2, inFormName);
        // The methods of this form's objects could not be registered. The flag makes
        // _CheckOrphansCC8Z give up, because it might otherwise take those methods for orphans.
        fFormObjectsUnknown = true;
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(bytes.GetDataPtr());
    // The object checks patch method and list numbers in this working copy at the offsets the
    // reader gave, so its length must not change. It is written back once, after the last object.
    std::vector<uint8_t> form(data, data + bytes.GetSize());
    bool changed = false;
    // Objects of kinds the reader skips may have methods of their own.
    if (!complete)
        fFormObjectsUnknown = true;
    bool sound = true;
    std::vector<VString> names;
    for (const VBinaryFormObject& object : objects) {
        // Object paths start like "Input.Page2", to which _CheckOneObject adds the object's name.
        const VString formPath = Text(inFormName.ToStdString() + ".Page" + std::to_string(object.page));
        if (!_CheckOneObject(formPath, inTable, object, form, changed))
            sound = false;
        // Names are unique in a form, whatever the page. The form is not
        // written back, so a duplicate is reported in both modes.
        if (std::find(names.begin(), names.end(), object.name) != names.end()) {
            fTools->ReportWarning(kObjectsList, 2, object.name, inFormName, Number(object.page));
            sound = false;
        } else {
            names.push_back(object.name);
        }
    }
    // Objects whose methods were mended: the form is written back.
    if (changed && fRepair &&
        inStore->WriteResourceData(kFormResourceTypeFO8Z, inID, form.data(), form.size(), nullptr) != 0)
        fTools->ReportError(kReportList, 2, inFormName);
    return sound;
}

bool VPseudoResourceVerifyAndFixManager::_CheckObjectMethod(const VString& inPath, VDB8ZTableProxy* inTable,
                                                            const VBinaryFormObject& inObject, int32_t inMethodID,
                                                            std::vector<uint8_t>& ioForm, bool& ioChanged)
{
    bool shared = false;
    int16_t error = 0;
    // The name is not tested for object characters here: the path is built with dots, as in
    // "Input.Page2.Button", and would be reported each time.
    const bool checked = _CheckOneMethod(inPath, inMethodID, inTable, shared, error, false);
    // A shared method, or a missing one, gives the object a new method of
    // its own holding one comment; its number is mended in the stored form.
    const bool mendable = inMethodID == inObject.methodID && inObject.methodOffset >= 0 &&
                          size_t(inObject.methodOffset) + 4 <= ioForm.size();
    if (fRepair && mendable && fRepository != nullptr && (shared || (error == kPseudoRes_NotFound && !checked))) {
        int32_t fresh = 0;
        if (fRepository->CreateCommentMethod(VString(kRepairedMissingComment), fresh) == 0 && fresh != 0) {
            for (int i = 0; i < 4; ++i) {
                const int shift = inObject.bigEndian ? 8 * (3 - i) : 8 * i;
                ioForm[size_t(inObject.methodOffset) + size_t(i)] = uint8_t(uint32_t(fresh) >> shift);
            }
            bool again = false;
            _Register(fMethodResources, fresh, Text("newCC8Z"), 3, again);
            // Tells _CheckFormObjects to write the form back; without it the new number would
            // exist in memory only.
            ioChanged = true;
            // A mended object still counts as unsound, so the form shows among the damaged ones of
            // this run.
            return false;
        }
    }
    // Otherwise the object keeps the shared code: reported in both modes.
    if (shared && fRepair)
        fTools->ReportError(kReportList, 3, inPath, fMethodResources[inMethodID]);
    return checked && !shared;
}

// The style sheets are fetched at the first question and kept for the run. If no manager can be
// retained for the database, one is filled from its resources instead.
bool VPseudoResourceVerifyAndFixManager::_StyleSheetExists(int32_t inID)
{
    if (!fStyleSheets) {
        fStyleSheets = AdoptRef<VStyleSheetManager>(VStyleSheetManager::RetainManager(fDatabase));
        if (!fStyleSheets) {
            auto sheets = AdoptRef(new VStyleSheetManager_resource(fDatabase));
            (void)sheets->InitFromPseudoResource();
            fStyleSheets = VRefPtr<VStyleSheetManager>(sheets.Get());
        }
    }
    return fStyleSheets->FindStyleId(inID);
}

bool VPseudoResourceVerifyAndFixManager::_ChoiceListExists(int32_t inID)
{
    if (!fChoiceListsRead) {
        // The flag is set before the reading, so a failed attempt is not repeated for each object
        // of each form. Without a manager the answer is that the list does not exist.
        fChoiceListsRead = true;
        fChoiceLists = AdoptRef<VEnumManager>(VEnumManager_resource::Create(fDatabase));
    }
    VString name;
    return fChoiceLists && fChoiceLists->FindByID(int(inID), name);
}

// outSingle is written only when the picture is found; callers give it a starting value.
bool VPseudoResourceVerifyAndFixManager::_IsPictureLibPictureDeprecated(int32_t inNumber, bool* outSingle) const
{
    auto found = fDeprecatedPictures.find(inNumber);
    if (found == fDeprecatedPictures.end())
        return false;
    if (outSingle != nullptr)
        *outSingle = found->second;
    return true;
}

// True when the URL names a picture of the library by number and _CheckPictureLib marked that
// picture. What remains after the tag must be made of digits and minus signs: "12" is looked up,
// "12a" and an empty remainder are not.
bool VPseudoResourceVerifyAndFixManager::_IsDeprecatedLibraryURL(const VString& inURL, bool* outSingle) const
{
    short prefix = 0;
    if (V8ZPictureProxy::GetProxyKindFromURL(inURL, prefix) != V8ZPictureProxy::kKind_PictureLibrary)
        return false;
    VString bare = inURL;
    (void)V8ZPictureProxy::RemoveURLTag(bare);
    const std::string digits = bare.ToStdString();
    if (digits.empty() || digits.find_first_not_of("-0123456789") != std::string::npos)
        return false;
    return _IsPictureLibPictureDeprecated(int32_t(std::atol(digits.c_str())), outSingle);
}

void VPseudoResourceVerifyAndFixManager::_ReportDeprecatedObjectPicture(const VString& inPath, int32_t inNumber)
{
    VString name;
    auto found = fDeprecatedPictureNames.find(inNumber);
    if (found != fDeprecatedPictureNames.end())
        name = found->second;
    // A picture without a name is shown as a pair of quotes, so the report does not end in a
    // blank.
    if (name.IsEmpty())
        name = Text("\"\"");
    // Every picture value holds one representation: the single form.
    fTools->ReportWarning(kReportList, 33, inPath, Number(inNumber), name);
}

void VPseudoResourceVerifyAndFixManager::_CheckPictureLib()
{
    if (fDatabase == nullptr || fDatabase->GetFirstResourceContainer() == nullptr)
        return;
    _BeginProgression(kStepList, 13);
    // The open database's library, or one read for the check.
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fDatabase));
    VRefPtr<VPictureLibrary> library(manager ? manager->GetPictureLibrary() : nullptr);
    if (!library)
        library = AdoptRef(new VPictureLibrary(fDatabase));
    for (const VRefPtr<VPictureLibraryEntry>& entry : library->GetEntryList()) {
        if (fTools->IsAbort())
            break;
        VPicture picture;
        if (!library->GetPicture(entry->GetID(), picture) || !IsDeprecatedPicture(picture))
            continue;
        // The checks of forms and menu bars look in these two maps and do not read the pictures
        // again, so this step has to run before them.
        fDeprecatedPictures[entry->GetID()] = true;
        fDeprecatedPictureNames[entry->GetID()] = entry->GetName();
        VString name = entry->GetName();
        if (name.IsEmpty())
            name = Text("\"\"");
        fTools->ReportWarning(kReportList, 34, Number(entry->GetID()), name);
    }
    _EndProgression();
}

void VPseudoResourceVerifyAndFixManager::_CheckObjectPictures(const VString& inPath, const VBinaryFormObject& inObject)
{
    // A picture of a "PICT" or "cicn" resource.
    auto checkURL = [&](const VString& inURL) {
        short prefix = 0;
        const int kind = V8ZPictureProxy::GetProxyKindFromURL(inURL, prefix);
        VString bare = inURL;
        (void)V8ZPictureProxy::RemoveURLTag(bare);
        // A library picture is reported when it is deprecated, and a "PICT" or "cicn" resource
        // whatever it holds. URLs of other kinds pass in silence.
        if (kind == V8ZPictureProxy::kKind_PictureLibrary) {
            if (_IsDeprecatedLibraryURL(inURL))
                _ReportDeprecatedObjectPicture(inPath, int32_t(std::atol(bare.ToStdString().c_str())));
            return;
        }
        if (kind != V8ZPictureProxy::kKind_PICTResource && kind != V8ZPictureProxy::kKind_CICNResource)
            return;
        fTools->ReportWarning(kReportList, 32, inPath,
                              VString(kind == V8ZPictureProxy::kKind_PICTResource ? "PICT" : "cicn"), bare);
    };
    // The n-th field (1-based) of a ";"-separated display format.
    auto formatField = [&](int inField) {
        // For the format "a;b;c", field 2 starts after the first semicolon and gives "b", field 3
        // gives "c", and field 4 gives an empty string because no further semicolon is found.
        const std::string text = inObject.format.ToStdString();
        size_t start = 0;
        for (int i = 1; i < inField; ++i) {
            start = text.find(';', start);
            if (start == std::string::npos)
                return VString();
            ++start;
        }
        const size_t end = text.find(';', start);
        return Text(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    };
    const int16_t kind = inObject.kind;
    // Where the pictures are named depends on the kind: fields 2 and 3 of the format for this
    // group, field 3 alone for the next. An empty field goes through the same URL test.
    if (inObject.isVariable && (kind == 15 || kind == 21 || kind == 23)) {
        checkURL(formatField(2));
        checkURL(formatField(3));
    } else if (inObject.isVariable && (kind == 18 || kind == 24 || kind == 29)) {
        checkURL(formatField(3));
    } else if (kind == 6) {
        short prefix = 0;
        // The picture number counts unless the URL names a resource file. A negative number is
        // reported as a "PICT" resource; one from 0 up is looked up among the library's deprecated
        // pictures.
        if (V8ZPictureProxy::GetProxyKindFromURL(inObject.pictureURL, prefix) != V8ZPictureProxy::kKind_ResourceFile) {
            if (inObject.pictureNumber < 0)
                fTools->ReportWarning(kReportList, 32, inPath, VString("PICT"), Number(inObject.pictureNumber));
            else if (_IsPictureLibPictureDeprecated(inObject.pictureNumber))
                _ReportDeprecatedObjectPicture(inPath, inObject.pictureNumber);
        }
    } else if (kind == 5 && inObject.pictureKept) {
        // Kept in an older format only: one representation, deprecated.
        fTools->ReportWarning(kReportList, 35, inPath);
    }
}

bool VPseudoResourceVerifyAndFixManager::_CheckOneObject(const VString& inFormPath, VDB8ZTableProxy* inTable,
                                                         const VBinaryFormObject& inObject,
                                                         std::vector<uint8_t>& ioForm, bool& ioChanged)
{
    // The name with its invisible characters as spaces, and as their codes.
    std::u16string shown, revealed;
    bool invisible = false;
    for (VIndex i = 0; i < inObject.name.GetLength(); ++i) {
        const UniChar c = inObject.name.GetUniChar(i + 1);
        // Characters below 32 become a space in one text and "%" with their decimal code in the
        // other. A name made of A, a tab and B is shown as "A B" and revealed as "A%9B".
        if (c < 32) {
            invisible = true;
            shown.push_back(u' ');
            for (char digit : "%" + std::to_string(int(c)))
                revealed.push_back(char16_t(digit));
        } else {
            shown.push_back(char16_t(c));
            revealed.push_back(char16_t(c));
        }
    }
    VString name, reveal;
    name.FromUniString(reinterpret_cast<const UniChar*>(shown.data()), VIndex(shown.size()));
    reveal.FromUniString(reinterpret_cast<const UniChar*>(revealed.data()), VIndex(revealed.size()));
    VString path = inFormPath;
    path.AppendChar('.').AppendString(name);
    // The report puts both forms side by side, as in "Input.Page1.A B (A%9B)", since the first
    // alone would look like an ordinary name.
    if (invisible) {
        VString text = path;
        text.AppendString(Text(" (")).AppendString(reveal).AppendChar(')');
        fTools->ReportWarning(kObjectsList, 1, text);
    }
    // A variable object is shown with its variable, whose name must not
    // hold what the dot syntax reads as object notation.
    if (inObject.isVariable) {
        path.AppendString(Text(" (")).AppendString(inObject.variable).AppendChar(')');
        if (VariableHasObjectCharacters(fDatabase, inObject.variable))
            _ReportDotted(kNamesList, 32712, inObject.variable, inFormPath);
    }
    bool sound = true;
    if (inObject.methodID != 0 && !_CheckObjectMethod(path, inTable, inObject, inObject.methodID, ioForm, ioChanged))
        sound = false;
    // Methods of columns go through the same check, so they are registered too and do not turn up
    // as orphans.
    for (int32_t method : inObject.columnMethods)
        if (!_CheckObjectMethod(path, inTable, inObject, method, ioForm, ioChanged))
            sound = false;
    _CheckObjectPictures(path, inObject);
    // A named entry filter must exist. The form is not rewritten, so a
    // missing one is reported in both modes.
    if (inObject.entryFilter.GetLength() > 1 && inObject.entryFilter.GetUniChar(1) == '|') {
        // The name follows the bar: "|Phone" has six characters, and the five from the second on
        // give "Phone".
        VString name, value;
        inObject.entryFilter.GetSubString(2, inObject.entryFilter.GetLength() - 1, name);
        VRefPtr<VFilterManager> filters = VFilterManager::GetFilterManager(fDatabase);
        if (!filters || !filters->GetFilterValue(name, value))
            fTools->ReportWarning(kReportList, 22, path);
    }
    if (inObject.styleSheet != -1 && inObject.styleSheet != -32000 && !_StyleSheetExists(inObject.styleSheet))
        fTools->ReportWarning(kReportList, 1, path);
    // The choice, required and excluded lists of its entry attributes must
    // exist; the repair takes a missing one away in the stored attributes
    // (their numbers lie at fixed places of their chunk).
    const int32_t at = inObject.attributesOffset;
    // The three numbers take two bytes each at 0, 4 and 8 from the offset, so ten bytes must lie
    // inside the form. A negative offset means there are no stored attributes to check or mend.
    if (at >= 0 && size_t(at) + 10 <= ioForm.size()) {
        const struct {
            int16_t list;
            size_t offset;
        } lists[] = {{inObject.choiceList, 0}, {inObject.requiredList, 4}, {inObject.excludedList, 8}};
        bool missing = false;
        for (const auto& entry : lists) {
            if (entry.list == -1 || _ChoiceListExists(entry.list))
                continue;
            missing = true;
            if (!fRepair)
                continue;
            // Two bytes of 0xFF read as -1, which stands for no list, in either byte order, so
            // this write needs no swapping.
            ioForm[size_t(at) + entry.offset] = 0xFF;
            ioForm[size_t(at) + entry.offset + 1] = 0xFF;
            if (entry.offset == 0)
                ioForm[size_t(at) + 2] = 0;   // the choice list is used no more
            ioChanged = true;
            sound = false;
        }
        // One warning covers the object, however many of its three lists are missing.
        if (missing && !fRepair)
            fTools->ReportWarning(kReportList, 7, path);
    }
    if (inObject.isField) {
        // The table number is checked against the range before it is used for a lookup. A missing
        // table is reported as such, and the field is judged only when its table exists.
        VDB8ZTableProxy* table = inObject.table >= 1 && inObject.table <= fDatabase->GetLastTableNo()
                                     ? fDatabase->GetCritHandle(inObject.table)
                                     : nullptr;
        if (table == nullptr)
            fTools->ReportWarning(kReportList, 5, path);
        else if (inObject.field < 1 || inObject.field > table->GetFieldCount() || !table->FieldExists(inObject.field))
            fTools->ReportWarning(kReportList, 6, path);
    }
    return sound;
}

bool VPseudoResourceVerifyAndFixManager::_CheckOneForm(VDB8ZTableProxy* inTable, const VString& inName, int32_t inID,
                                                       bool& outShared, bool& outMissing)
{
    outShared = false;
    outMissing = false;
    if (inID == 0) {
        fTools->NotifyInternalError("_CheckOneForm: inId is 0.");
        return true;
    }
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    bool sound = true;
    if (!ReadsAsForm(store, inID)) {
        // A form that exists but does not read as one is damaged, not missing. The difference
        // matters in repair, where only a missing number is filled with an empty form and damaged
        // bytes are left in place.
        outMissing = store == nullptr || !store->FindID(kFormResourceTypeFO8Z, inID);
        sound = false;
        // A missing form is made again, empty, under its number.
        if (outMissing && fRepair && store != nullptr) {
            const std::vector<uint8_t> empty = MakeEmptyBinaryForm();
            if (!empty.empty() && store->AddResData(empty.data(), int32_t(empty.size()), kFormResourceTypeFO8Z, inID,
                                                    nullptr, nullptr, true) == 0) {
                // The form made again must be registered like one that was found, or the orphan
                // step would list it a second time.
                _Register(fFormResources, inID, inName, 21, outShared);
                sound = true;
            }
        }
    } else {
        // Registered before its objects are checked, so a form with damaged objects still counts
        // as used.
        _Register(fFormResources, inID, inName, 21, outShared);
        sound = !outShared;
        // A shared form's objects are the other form's: checked once. Damaged
        // objects make a damaged form, reported object by object.
        if (!outShared && !_CheckFormObjects(store, inTable, inName, inID))
            return false;
    }
    // Sharing is not reported here: a verification already did so in _Register, and in repair
    // _CheckFormList makes the copy.
    if (!sound && !outShared) {
        if (outMissing)
            fTools->ReportError(kReportList, 28, inName, Number(inID));
        else
            fTools->ReportError(kReportList, 2, inName);
    }
    return sound;
}

int32_t VPseudoResourceVerifyAndFixManager::_CheckFormList(VFormList_resource* inList, VDB8ZTableProxy* inTable,
                                                           int32_t& outDamaged)
{
    outDamaged = 0;
    VString owner("Project Form List");
    VString decoratedTable;
    if (inTable != nullptr) {
        VDB8ZTableProxy::GetName(inTable, owner);
        GetDecoratedTableName(inTable, decoratedTable);
    }
    bool shared = false;
    _Register(fFormListResources, inList->GetResourceID(), owner, 23, shared);
    // Two tables naming the same list would change each other's forms. The second gets a copy,
    // whose number is put in its entry of the parameter block. The project list has no such entry,
    // so this is done for tables only.
    if (shared && fRepair && inTable != nullptr) {
        int32_t copy = 0;
        if (inList->Repair_DuplicatTF8ZWithNewID(copy)) {
            StParamEdit edit(fDatabase);
            std::vector<uint8_t>* block = edit.GetBlock();
            const size_t entry = block != nullptr ? db_GetParamTableEntryOffset(*block, inTable->GetTableNumber()) : 0;
            if (entry != 0 && db_SetParamLong(*block, entry + kParamEntryOffset_FormList, copy))
                (void)edit.Flush(true);
            else
                (void)edit.Flush(false);
            _Register(fFormListResources, copy, owner, 23, shared);
        }
    }
    auto decorate = [&](const VString& inName) {
        return inTable != nullptr ? Text(decoratedTable.ToStdString() + "." + inName.ToStdString()) : inName;
    };
    std::vector<VString> seen;
    const int32_t count = inList->GetCount();
    for (int32_t n = 1; n <= count && !fTools->IsAbort(); ++n) {
        rform record;
        // A record that cannot be read is skipped but remains in the returned count, which is the
        // length of the list.
        if (!inList->GetNthLegacyInfo(n, record))
            continue;
        const VString name = VFormList_resource::GetLegacyName(record);
        fTools->BeginLogIndentation(decorate(name));
        fTools->Progress(n, count);
        bool sound = true;
        if (record.methodID != 0) {
            bool methodShared = false;
            int16_t error = 0;
            // The form's name is tested for object characters for project forms only, that is,
            // when there is no table.
            sound = _CheckOneMethod(name, record.methodID, inTable, methodShared, error, inTable == nullptr);
            if (fRepair && methodShared) {
                // The copy is registered only if the form's record took its number. A missing
                // method is treated the other way round below: it is made again under its old
                // number and the record stays as it is.
                if (const int32_t copy = _CopyCC8Z(record.methodID);
                    copy != 0 && inList->Repair_SetNthFormMethodID(n, copy))
                    _Register(fMethodResources, copy, name, 3, methodShared);
            } else if (fRepair && error == kPseudoRes_NotFound && _NewMissingCC8Z(record.methodID)) {
                _Register(fMethodResources, record.methodID, name, 3, methodShared);
            }
        }
        // Names alike under the collator (diacritics ignored) in one list.
        const bool duplicate = std::any_of(seen.begin(), seen.end(),
                                           [&](const VString& inSeen) { return inSeen.EqualToString(name, false); });
        // The first form with a name keeps it. A later one is reported when verifying, or given a
        // unique name in repair.
        if (!duplicate) {
            seen.push_back(name);
        } else if (!fRepair) {
            fTools->ReportError(kReportList, 25, name);
            sound = false;
        } else {
            const VString unique = inList->MakeUniqueName(name);
            if (!unique.IsEmpty() && inList->Repair_SetNthFormName(n, unique)) {
                fTools->ReportWarning(kReportList, 26, decorate(name), decorate(unique));
                // The new name joins those seen, so a later form that happens to bear it is
                // recognised as a duplicate as well.
                seen.push_back(unique);
            } else {
                fTools->ReportError(kReportList, 27, name);
            }
        }
        bool formShared = false, missing = false;
        if (!_CheckOneForm(inTable, name, record.formID, formShared, missing))
            sound = false;
        // The menu bar the form names must exist.
        const int32_t bar = record.menubarID < 0 ? -record.menubarID : record.menubarID;
        if (!formShared && bar != 0 && !_MenuBarExists(bar)) {
            fTools->ReportError(kReportList, 10, name);
            sound = false;
        }
        // The record is pointed to a copy whose objects have methods of their own. This form's
        // objects were not checked, as they are those of the first form that named the resource.
        if (formShared && fRepair) {
            if (const int32_t copy = _DuplicateForm(record.formID);
                copy != 0 && inList->Repair_SetNthFormResourceID(n, copy))
                _Register(fFormResources, copy, name, 21, formShared);
        }
        fTools->EndLogIndentation();
        if (!sound)
            ++outDamaged;
    }
    return count;
}

void VPseudoResourceVerifyAndFixManager::_CheckProjectForms()
{
    auto* list = dynamic_cast<VFormList_resource*>(fDatabase->GetProjectFormList());
    if (list == nullptr)
        return;
    _BeginProgression(kStepList, 4);
    int32_t damaged = 0;
    const int32_t count = _CheckFormList(list, nullptr, damaged);
    fTools->ReportInfo(Text(std::to_string(count) + " project forms"));
    if (damaged > 0)
        fTools->ReportInfo(Text(std::to_string(damaged) + " damaged project forms"));
    _EndProgression();
}

void VPseudoResourceVerifyAndFixManager::_CheckTableForms()
{
    _BeginProgression(kStepList, 5);
    int32_t total = 0;
    for (int16_t n = 1; n <= fDatabase->GetLastTableNo() && !fTools->IsAbort(); ++n) {
        VDB8ZTableProxy* proxy = fDatabase->GetCritHandle(n);
        auto* list = proxy != nullptr ? dynamic_cast<VFormList_resource*>(proxy->GetFormList()) : nullptr;
        // A table whose list has resource number 0 has no stored forms, and registering 0 for
        // several such tables would make them look shared.
        if (list == nullptr || list->GetResourceID() == 0)
            continue;
        int32_t damaged = 0;
        total += _CheckFormList(list, proxy, damaged);
    }
    fTools->ReportInfo(Text(std::to_string(total) + " table forms"));
    _EndProgression();
}

void VPseudoResourceVerifyAndFixManager::_CheckOrphansFO8Z()
{
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    auto* project = dynamic_cast<VFormList_resource*>(fDatabase->GetProjectFormList());
    std::vector<int32_t> ids;
    if (store == nullptr || store->GetResIDList(kFormResourceTypeFO8Z, ids) != 0)
        return;
    _BeginProgression(kStepList, 12);
    for (int32_t id : ids) {
        // The two steps before registered the forms that the lists name, so a number that is not
        // in the registry belongs to no list.
        if (fFormResources.count(id) != 0)
            continue;
        if (!fRepair) {
            fTools->ReportWarning(kReportList, 24, Number(id));
            // Its objects are not known either.
            fFormObjectsUnknown = true;
            continue;
        }
        if (project == nullptr)
            continue;
        // Resource 57 is offered as "___Orphan___57". The function passed along answers true for a
        // name the project list already uses, so that another one is tried.
        const VString name = VFormList_resource::FirstFreeLegacyName(
            Text("___Orphan___" + std::to_string(id)),
            [project](const VString& inName) { return project->GetFormIDFromName(inName) != 0; });
        rform record;
        // The record starts zeroed, so the recovered form names no method and no menu bar.
        std::memset(&record, 0, sizeof record);
        VFormList_resource::SetLegacyName(record, name);
        if (!project->AddFormWithLegacyInfo(id, record, nullptr))
            continue;
        // Checking the recovered form registers it and the methods of its objects, which the
        // method orphan step then finds in use.
        bool shared = false, missing = false;
        (void)_CheckOneForm(nullptr, name, id, shared, missing);
    }
    _EndProgression();
}

// ---------------------------------------------------------------------------
// Tips and choice lists

void VPseudoResourceVerifyAndFixManager::_CheckTips()
{
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    if (store == nullptr)
        return;
    _BeginProgression(kStepList, 9);
    VTipsManager_resource tips(fDatabase);
    std::vector<std::pair<VString, int32_t>> problems;
    (void)tips.SanityCheck(fRepair, problems);
    // What the check found is reported in both modes, whether or not it was also asked to repair.
    for (const auto& [text, number] : problems)
        fTools->ReportWarning(kTipsList, 1, Number(number), text);
    _EndProgression();
}

// Looks for list resources that the list manager does not know by number. A verification reports
// them; the repair gives each an entry.
void VPseudoResourceVerifyAndFixManager::_CheckEnums()
{
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    std::vector<int32_t> ids;
    if (store == nullptr || store->GetResIDList(VEnumManager_resource::kListType, ids) != 0)
        return;
    VRefPtr<VEnumManager_resource> lists = AdoptRef(VEnumManager_resource::Create(fDatabase));
    if (!lists)
        return;
    fTools->BeginLogIndentation(Text("Check Lists"));
    bool added = false;
    for (int32_t id : ids) {
        VString name;
        if (lists->FindByID(id, name))
            continue;
        if (fRepair) {
            lists->Repair_AddEntry(id);
            added = true;
        } else {
            fTools->ReportError(kChoiceListsList, 1, Number(id));
        }
    }
    // The manager is saved once, after the last entry was added, and not at all when nothing was
    // missing.
    if (added)
        (void)lists->Repair_SaveEnum();
    fTools->EndLogIndentation();
}

// ---------------------------------------------------------------------------
// Menu bars and menus

namespace {

constexpr int32_t kMenusList = 8013;
// Standard actions above this number do not exist.
constexpr int64_t kLastStandardAction = 40;

bool ReadMenuBag(CPseudoResContainer* inStore, uint32_t inType, int32_t inID, VValueBag& outBag)
{
    VBlobWithPtr data;
    bool swap = false;
    // An empty resource counts as unreadable, and callers leave such a menu or bar out.
    if (inStore->GetResBlob(inType, inID, false, data, &swap) != 0 || data.GetSize() == 0)
        return false;
    VConstPtrStream stream(data.GetDataPtr(), VSize(data.GetSize()));
    const bool read = stream.OpenReading() == VE_OK && outBag.ReadFromStream(&stream) == VE_OK;
    (void)stream.CloseReading();
    return read;
}

bool WriteMenuBag(CPseudoResContainer* inStore, uint32_t inType, int32_t inID, const VValueBag& inBag)
{
    VPtrStream stream;
    VError err = stream.OpenWriting();
    if (err == VE_OK)
        err = inBag.WriteToStream(&stream);
    // The stream is closed even after a failed write. Nothing is stored unless both the writing
    // and the closing went well, so a half-written bag does not replace the old menu.
    if (stream.CloseWriting() != VE_OK || err != VE_OK)
        return false;
    return inStore->WriteResourceData(inType, inID, stream.GetDataPtr(), stream.GetDataSize(), nullptr) == 0;
}

}   // namespace

bool VPseudoResourceVerifyAndFixManager::_MenuBarExists(int32_t inNumber)
{
    // The numbers are read once, from the first list resource. If there is none, or it cannot be
    // read, fMenuBars stays empty and no bar is found.
    if (!fMenuBarsRead) {
        fMenuBarsRead = true;
        CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
        std::vector<int32_t> lists;
        VBlobWithPtr list;
        bool swap = false;
        if (store != nullptr && store->GetResIDList(kMenuBarListType, lists) == 0 && !lists.empty() &&
            store->GetResBlob(kMenuBarListType, lists.front(), false, list, &swap) == 0)
            (void)ReadMenuBarList(list.GetDataPtr(), list.GetSize(), fMenuBars);
    }
    return std::find(fMenuBars.begin(), fMenuBars.end(), inNumber) != fMenuBars.end();
}

// Checks the items of a menu and of its submenus, and returns whether an action was reset in
// ioMenu. The caller then has to write the bag back, as nothing is stored here.
bool VPseudoResourceVerifyAndFixManager::_CheckMenuItems(const VString& inMenuName, VValueBag& ioMenu, int inDepth)
{
    bool changed = false;
    const VBagArray* items = ioMenu.GetElements(VValueBag::StKey("MenuItem"));
    for (VIndex i = 1; items != nullptr && i <= items->GetCount(); ++i) {
        // The bag hands out its items as const. The cast lets the repair change them in place,
        // inside the caller's bag.
        VValueBag* item = const_cast<VValueBag*>(items->GetNth(i));
        if (item == nullptr)
            continue;
        VString title;
        (void)item->GetString(VValueBag::StKey("String"), title);
        VValueBag* data = const_cast<VValueBag*>(item->GetUniqueElement(VValueBag::StKey("CustomData")));
        bool separator = false;
        int32_t action = 0;
        VString icon;
        if (data != nullptr) {
            (void)data->GetBool(VValueBag::StKey(kMenuItem_Separator), separator);
            (void)data->GetLong(VValueBag::StKey(kMenuItem_StandardAction), action);
            (void)data->GetString(VValueBag::StKey(kMenuItem_Icon), icon);
        }
        // An icon in the custom data goes first, and the item's own attribute is read when there
        // is none.
        if (icon.IsEmpty())
            (void)item->GetString(VValueBag::StKey("ItemIcon"), icon);
        const VString shown = separator ? VString("Separator") : title;
        // The action starts at 0, so a value above 40 can only have come from the custom data, and
        // data is not null here. Action 41, for example, is set to 0 in repair and reported
        // otherwise.
        if (action > kLastStandardAction) {
            if (fRepair) {
                (void)data->SetLong(VValueBag::StKey(kMenuItem_StandardAction), 0);
                changed = true;
            } else {
                fTools->ReportError(kMenusList, 1, inMenuName, shown);
            }
        }
        if (!separator && !icon.IsEmpty()) {
            short prefix = 0;
            const int kind = V8ZPictureProxy::GetProxyKindFromURL(icon, prefix);
            VString bare = icon;
            (void)V8ZPictureProxy::RemoveURLTag(bare);
            bool single = false;
            if (kind == 0)
                fTools->ReportWarning(kMenusList, 4, inMenuName, title, icon);
            else if (kind == V8ZPictureProxy::kKind_PictureLibrary && _IsDeprecatedLibraryURL(icon, &single) && single)
                fTools->ReportWarning(kMenusList, 2, inMenuName, title, bare);
            else if (kind == V8ZPictureProxy::kKind_PICTResource || kind == V8ZPictureProxy::kKind_CICNResource)
                fTools->ReportWarning(kMenusList, 3, inMenuName, title,
                                      VString(kind == V8ZPictureProxy::kKind_PICTResource ? "PICT" : "cicn"), bare);
        }
        // Depth counts from 0, and menus below depth 16 are not entered, which bounds the
        // recursion. The call stands before "|| changed" on purpose: the other way round, a change
        // already made would cut the evaluation short and leave the submenu unchecked.
        if (inDepth < 16)
            if (VValueBag* sub = const_cast<VValueBag*>(item->GetUniqueElement(VValueBag::StKey("Menu"))))
                changed = _CheckMenuItems(inMenuName, *sub, inDepth + 1) || changed;
    }
    return changed;
}

void VPseudoResourceVerifyAndFixManager::_CheckMenuBars()
{
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    if (store == nullptr)
        return;
    // The call of _MenuBarExists(0) that follows is made for its side effect: it fills fMenuBars,
    // which the loop then walks, in case no form has asked for a bar yet.
    _BeginProgression(kStepList, 10);
    (void)_MenuBarExists(0);
    // The picture of each bar.
    for (int32_t number : fMenuBars) {
        VValueBag bar;
        if (!ReadMenuBag(store, kMenuBarType, number, bar))
            continue;
        VString name, url;
        if (store->GetResName(kMenuBarType, number, name) != 0)
            name.Clear();
        if (const VValueBag* data = bar.GetUniqueElement(VValueBag::StKey("CustomData")))
            (void)data->GetString(VValueBag::StKey("8Z_menu_bar_picture"), url);
        // A bar without a picture has nothing more to check here; its menus are covered by the
        // loop over the menu resources.
        if (url.IsEmpty())
            continue;
        short prefix = 0;
        const int kind = V8ZPictureProxy::GetProxyKindFromURL(url, prefix);
        VString bare = url;
        (void)V8ZPictureProxy::RemoveURLTag(bare);
        bool single = false;
        if (kind == 0)
            fTools->ReportWarning(kMenusList, 7, name, url);
        else if (kind == V8ZPictureProxy::kKind_PictureLibrary && _IsDeprecatedLibraryURL(url, &single) && single)
            fTools->ReportWarning(kMenusList, 5, name, bare);
        else if (kind == V8ZPictureProxy::kKind_PICTResource || kind == V8ZPictureProxy::kKind_CICNResource)
            fTools->ReportWarning(kMenusList, 6, name,
                                  VString(kind == V8ZPictureProxy::kKind_PICTResource ? "PICT" : "cicn"), bare);
    }
    // The items of each menu; a repaired menu is written back.
    std::vector<int32_t> menus;
    if (store->GetResIDList(kMenuType, menus) == 0) {
        for (int32_t id : menus) {
            VValueBag menu;
            // Once aborted, the remaining menus are passed over one by one and the step still
            // closes its log level.
            if (fTools->IsAbort() || !ReadMenuBag(store, kMenuType, id, menu))
                continue;
            VString name;
            if (store->GetResName(kMenuType, id, name) != 0 || name.IsEmpty())
                name = Number(id);
            // A menu that cannot be written back is reported again next time.
            if (_CheckMenuItems(name, menu, 0) && fRepair)
                (void)WriteMenuBag(store, kMenuType, id, menu);
        }
    }
    _EndProgression();
}

// ---------------------------------------------------------------------------
// Users, groups and orphan methods

void VPseudoResourceVerifyAndFixManager::_CheckUsersAndGroups()
{
    // The security manager serves the open host database: a structure
    // opened apart for the tool has its users checked when it is opened.
    if (db_GetHostDatabase() != fDatabase)
        return;
    VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
    if (!security)
        return;
    _BeginProgression(kStepList, 6);
    // The first pass only looks. In repair it gets no tools to report to, because the second pass
    // reports what it finds; otherwise each problem would be logged twice.
    const int32_t found = security->SanityCheck(false, fRepair ? nullptr : fTools);
    // The second pass runs only if the first found something. Unless it answers -1, Validate is
    // called after it.
    if (found > 0 && fRepair && security->SanityCheck(true, fTools) != -1)
        security->Validate(false);
    _EndProgression();
}

void VPseudoResourceVerifyAndFixManager::_CheckExplorerFolders()
{
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    std::vector<int32_t> ids;
    if (store == nullptr || store->GetResIDList(GroupMgr::kGroupResourceType, ids) != 0)
        return;
    _BeginProgression(kStepList, 8);
    for (int32_t id : ids) {
        int16_t error = 0;
        char** handle = store->GetRes(GroupMgr::kGroupResourceType, id, &error);
        if (handle == nullptr)
            continue;
        VString name;
        if (store->GetResName(GroupMgr::kGroupResourceType, id, name) != 0 || name.IsEmpty())
            name = Number(id);
        fTools->BeginLogIndentation(name);
        // The group is checked in a copy, since the repair may change its length. The container's
        // handle stays as it was until the result is written back.
        std::vector<uint8_t> data(size_t(GetHandleSize(handle)));
        if (!data.empty())
            std::memcpy(data.data(), *handle, data.size());
        std::vector<std::pair<int32_t, int32_t>> problems;
        const bool changed = Object8ZGroup::VerifyAndRepairGroup(fDatabase, problems, data, id);
        for (const auto& [kind, number] : problems) {
            // The kinds found by the group check are mapped to items of the report list. An
            // unlisted kind is reported by the number of the kind itself, not by that of the
            // object.
            switch (kind) {
                case 1:
                    fTools->ReportWarning(kReportList, 15, Number(number));
                    break;
                case 2:
                    fTools->ReportWarning(kReportList, 16, Number(number));
                    break;
                case 24:
                    fTools->ReportWarning(kReportList, 17, Number(number));
                    break;
                case 23:
                    fTools->ReportError(kReportList, 20, Number(number));
                    break;
                default:
                    fTools->ReportWarning(kReportList, 18, Number(kind));
                    break;
            }
        }
        // The copy may have grown or shrunk, so the handle is resized before the bytes go in. It
        // is dereferenced again afterwards, because resizing can move its block. In a verification
        // the change is dropped with the copy.
        if (changed && fRepair && sethsize(handle, int32_t(data.size())) == 0) {
            std::memcpy(*handle, data.data(), data.size());
            erreure = store->WriteResource(handle);
        }
        fTools->EndLogIndentation();
    }
    _EndProgression();
}

void VPseudoResourceVerifyAndFixManager::_CheckOrphansCC8Z()
{
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    auto* methods = dynamic_cast<VMethodList_resource*>(fDatabase->GetProjectMethodList());
    std::vector<int32_t> ids;
    if (!fCheckStructure || store == nullptr || store->GetResIDList(kMethodCodeResourceType, ids) != 0)
        return;
    _BeginProgression(kStepList, 7);
    // Object methods live in the form documents: while a form's objects
    // are unknown, a code resource nothing else names may be one of them.
    if (fFormObjectsUnknown) {
        fTools->ReportInfo(VString("Method resources not checked for orphans: the forms' object methods are unknown."));
        _EndProgression();
        return;
    }
    for (int32_t id : ids) {
        // By now the methods met in the earlier steps are registered, copies and recreated ones
        // included, so a number not found here has no known user.
        if (fMethodResources.count(id) != 0)
            continue;
        if (!fRepair) {
            fTools->ReportWarning(kReportList, 4, Number(id));
            continue;
        }
        if (methods == nullptr)
            continue;
        bool shared = false;
        // Resource 88 joins the project methods as "___Orphan___88" or a free variant, keeping its
        // number and code. An empty name means it was not added, and it is then not registered.
        const VString name = methods->AddMethodUnderFreeName(id, Text("___Orphan___" + std::to_string(id)));
        if (!name.IsEmpty())
            _Register(fMethodResources, id, name, 3, shared);
    }
    _EndProgression();
}

// ---------------------------------------------------------------------------
// From the tools

namespace {

// Passes the opening's reports on to the running tool, except a first step
// that fails: a structure whose resources cannot be opened (one the engine
// made alone, checked read-only) has no design objects to check, which is
// no problem of the structure.
class VOpeningReports : public GenericDataTools {
public:
    // Holds a reference, not a copy, so the tool must outlive this object. It is used here just
    // while a database is being opened.
    explicit VOpeningReports(GenericDataTools& inTarget) : fTarget(inTarget) {}
    bool OpenStructReadWrite() const override { return fTarget.OpenStructReadWrite(); }
    void ReportProblem(EProblemKind inKind, int32_t inList, int32_t inItem,
                       const std::vector<VString>& inValues) override
    {
        // The step's name arrives with its quotes, so they are part of the comparison. Other
        // reports, including those of later steps that fail, go on to the tool.
        if (inList == kReportList && inItem == kOpeningStepKind && !inValues.empty() &&
            inValues[0].ToStdString() == "\"OpenDB8Z\"")
            return;
        fTarget.ReportProblem(inKind, inList, inItem, inValues);
    }

private:
    GenericDataTools& fTarget;
};

}   // namespace

void maint_CheckStructureResources(GenericDataTools& ioTools, bool inRepair)
{
    const VString path = ioTools.GetStructurePath();
    if (path.IsEmpty())
        return;
    const VFilePath structurePath(path);
    // A compiled structure goes through the run as well, but with the method checks switched off
    // by SetCheckStructure further down.
    const bool structureFile = structurePath.MatchExtension(k8ZStructureFileExtension);
    if (!structureFile && !structurePath.MatchExtension(k8ZCompiledStructureFileExtension))
        return;   // projects keep no design resources
    // Keeps a database opened here alive until the function ends. It stays null when the tool
    // works on the current database, which is not owned here.
    VRefPtr<V8ZDatabase_application> opened;
    V8ZDatabase_application* database = nullptr;
    if (ioTools.IsCurrentDatabaseMode()) {
        database = dynamic_cast<V8ZDatabase_application*>(db_GetHostDatabase());
    } else {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto file = AdoptRef(new VFile(structurePath));
        params->SetStructureFileToOpen(file.Get(), false);
        // The structure is opened without a data file, as the checks below concern its design
        // objects.
        params->SetDataless(true);
        VOpeningReports reports(ioTools);
        opened = AdoptRef(V8ZDatabase_application_impl::OpenForTools(params.Get(), &reports));
        database = opened.Get();
    }
    // Null after a failed opening, or when the host database is of another class. There is nothing
    // to check in either case.
    if (database == nullptr || database->IsProject())
        return;
    // Declared after the reference to the opened database, so it is destroyed before it, together
    // with the style sheets and lists it took from that database.
    VPseudoResourceVerifyAndFixManager manager(database, &ioTools);
    manager.SetCheckStructure(structureFile);
    if (inRepair)
        manager.Repair();
    else
        manager.Verify();
}

}   // namespace ovak

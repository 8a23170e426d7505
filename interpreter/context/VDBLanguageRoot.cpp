// The language root's method registry (names are matched without case),
// its nesting, and the registry of the language contexts made for it.
#include "interpreter/context/VDBLanguageRoot.h"

#include "platform/core/VIntlMgr.h"
#include "platform/core/VObject.h"
#include "platform/ipc/VShortSectionLock.h"

#include "interpreter/processes/V8ZSemaphore.h"
#include "interpreter/context/VContextDatabaseCalls.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot_compiled.h"
#include "interpreter/context/VDebugLogger.h"
#include "interpreter/context/VInterpreterDebug.h"

#include <algorithm>
#include <string_view>

// Both seeds are advanced before use, so the first root gets ID 1 and the first registered context
// takes sequence number 1. They are shared by all roots, which keeps context numbers from
// repeating between roots until the 22 bits left by the shift in RegisterLanguageContext wrap.
std::atomic<int32_t> VDBLanguageRoot::sLanguageRootID_seed{0};
std::atomic<uint32_t> VDBLanguageRoot::sLanguageContextID_seed{0};

// A root later made at the same address must not find this one's semaphores.
VDBLanguageRoot::~VDBLanguageRoot()
{
    if (VDebugLogger* logger = fDebugLogger.exchange(nullptr))
        logger->Release();
    // Either end of a link may go first: a component outliving its host is
    // no longer linked, and a host outliving a component no longer lists it.
    for (VDBLanguageRoot* component : fComponents) {
        component->fComponentIndex = 0;
        component->SetParent(nullptr);
    }
    // Only a linked component is listed by its parent. A root given a parent through SetParent
    // alone has index 0 and has nothing to erase there.
    if (fParent != nullptr && fComponentIndex != 0)
        std::erase(fParent->fComponents, this);
    V8ZSemaphoreList::ForgetRoot(this);
    // The interprocess named sets and selections go with the root.
    ctxdb_ForgetRootLists(this);
}

const ovak::VIntlMgr* VDBLanguageRoot::ChooseVariableNameCollator(const ovak::VIntlMgr* inIntl)
{
    if (inIntl == nullptr)
        return nullptr;
    // Czech (1029), Turkish (1055), Estonian (1061), Lithuanian (1063).
    const std::string& locale = inIntl->GetLocaleName();
    // The whole language part is compared, not its first two letters: "tr_TR" and "tr" both give
    // "tr", while "csb_PL" gives "csb" and keeps its own collator. With no separator,
    // find_first_of returns npos and substr takes the full name.
    const std::string_view language = std::string_view(locale).substr(0, locale.find_first_of("_-@."));
    if (language != "cs" && language != "tr" && language != "et" && language != "lt")
        return inIntl;
    // Made once, kept to the end of the program: contexts hold it unretained.
    static ovak::VIntlMgr* const sEnglish = ovak::VIntlMgr::Create("en_US");
    // The static is initialized once, so a failed creation is not tried again: from then on these
    // four languages get inIntl back.
    return sEnglish != nullptr ? sEnglish : inIntl;
}

VDBLanguageRoot* VDBLanguageRoot::GetRootOf(VDBLanguageContext* inContext)
{
    VDBLanguageContext_interpreted* c = VDBLanguageContext_interpreted::From(inContext);
    return c != nullptr ? c->GetRoot() : nullptr;
}

namespace {

std::mutex lr_sHostRootLock;
std::function<VDBLanguageRoot*()> lr_sHostRootProvider;

}   // namespace

void VDBLanguageRoot::SetHostRootProvider(std::function<VDBLanguageRoot*()> inProvider)
{
    std::lock_guard<std::mutex> lock(lr_sHostRootLock);
    lr_sHostRootProvider = std::move(inProvider);
}

VDBLanguageRoot* VDBLanguageRoot::GetHostRoot()
{
    // The provider is copied under the lock and called after its release, so it may itself call
    // SetHostRootProvider without deadlock. In return, an old provider can still be running just
    // after another one has been set.
    std::function<VDBLanguageRoot*()> provider;
    {
        std::lock_guard<std::mutex> lock(lr_sHostRootLock);
        provider = lr_sHostRootProvider;
    }
    return provider ? provider() : nullptr;
}

// Folds only the ASCII letters. The bytes of multi-byte UTF-8 characters lie outside 'A' to 'Z'
// and stay as they are, so "MyMethod" and "MYMETHOD" share a key but "É" and "é" do not.
// RetainMethodByTokenName repeats this folding on its own and must stay in step with it, or token
// names would miss their methods.
std::string VDBLanguageRoot::MethodKey(const ovak::VString& inName)
{
    std::string key = inName.ToStdString();
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return key;
}

void VDBLanguageRoot::AddMethod(const ovak::VString& inName, V8ZTokens* inTokens)
{
    std::lock_guard<std::mutex> lock(fMutex);
    ovak::VRefPtr<V8ZTokens>& slot = fMethods[MethodKey(inName)];
    // The compiled numbers are keyed by raw address, so the entry must go before the old tokens
    // can be freed: new tokens made at the same address would otherwise inherit a compiled number.
    // Registering the same tokens again keeps their number.
    if (slot && slot.Get() != inTokens)
        fCompiledByTokens.erase(slot.Get());
    slot = ovak::VRefPtr<V8ZTokens>(inTokens);
    // Moved while the lock is still held: a caller that sees the new number and then looks the
    // method up waits for the lock and finds the new tokens.
    fMethodsGeneration.fetch_add(1, std::memory_order_acq_rel);
}

bool VDBLanguageRoot::RemoveMethod(const ovak::VString& inName)
{
    ovak::VRefPtr<V8ZTokens> dropped;   // released once the lock is given back
    std::lock_guard<std::mutex> lock(fMutex);
    const std::string key = MethodKey(inName);
    // The export mark goes even when no method has that name. In that case the generation stays
    // put, since no lookup result has changed.
    fExported.erase(key);
    auto it = fMethods.find(key);
    if (it == fMethods.end())
        return false;
    dropped = std::move(it->second);
    if (dropped)
        fCompiledByTokens.erase(dropped.Get());
    fMethods.erase(it);
    fMethodsGeneration.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void VDBLanguageRoot::SetRoot_compiled(std::shared_ptr<VDBLanguageRoot_compiled> inRoot)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fCompiled = std::move(inRoot);
    fCompiledByTokens.clear();
    if (!fCompiled)
        return;
    // Binding goes by the folded key, so FindCompiledMethod receives the name in ASCII lower case.
    // A result of 0 means no compiled code, and such tokens get no entry, which CompiledNumberOf
    // reports as 0 again.
    for (const auto& [key, tokens] : fMethods) {
        if (!tokens)
            continue;
        if (const uint32_t number = fCompiled->FindCompiledMethod(ovak::VString(key.c_str())))
            fCompiledByTokens[tokens.Get()] = number;
    }
    // Calls that remembered a method before look it up again.
    fMethodsGeneration.fetch_add(1, std::memory_order_acq_rel);
}

uint32_t VDBLanguageRoot::CompiledNumberOf(const V8ZTokens* inTokens) const
{
    // The pointer serves only as a key and is not dereferenced.
    std::lock_guard<std::mutex> lock(fMutex);
    const auto found = fCompiledByTokens.find(inTokens);
    return found != fCompiledByTokens.end() ? found->second : 0;
}

V8ZTokens* VDBLanguageRoot::RetainMethod(const ovak::VString& inName) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fMethods.find(MethodKey(inName));
    if (it == fMethods.end() || !it->second)
        return nullptr;
    // Retained before the lock is given back: otherwise RemoveMethod or AddMethod on another
    // thread could drop the last reference between the lookup and the retain.
    it->second->Retain(nullptr);
    return it->second.Get();
}

namespace {

bool root_SameName(const unsigned char* inA, const unsigned char* inB)
{
    // The first byte is the length, so names of different length part here and the loop can use
    // one bound for both. The index is wider than a byte so that it can pass 255 and end the loop.
    if (inA[0] != inB[0])
        return false;
    for (size_t i = 1; i <= inA[0]; ++i) {
        const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
        if (fold(inA[i]) != fold(inB[i]))
            return false;
    }
    return true;
}

// Whether a line of tokens assigns the process variable, points to it or
// hands it alone to a call (between a parenthesis or a semicolon and a
// semicolon or a parenthesis).
bool root_LineMayGive(calcrec** inLine, const unsigned char* inName)
{
    // The end marker doubles as "nothing before", so a name that opens the line matches only by
    // what follows it, as in "x:=1".
    uint8_t before = plusrien;
    short at = 0;
    const champoper* t = nullptr;
    get2champ(inLine, &t, &at);
    while (t->kind != plusrien) {
        const champoper* named = t;
        const champoper* next = nullptr;
        get2champ(inLine, &next, &at);
        if (named->kind == variab && root_SameName(named->payload, inName)) {
            if (before == pointeur || next->kind == assigne || next->kind == leftbracket)
                return true;
            if ((before == pareng || before == virgule) && (next->kind == virgule || next->kind == parend))
                return true;
        }
        before = named->kind;
        t = next;
    }
    return false;
}

}   // namespace

bool VDBLanguageRoot::MayGiveProcessVariable(const unsigned char* inName) const
{
    if (inName == nullptr || inName[0] == 0)
        return false;
    // The references are copied under the lock and the lines scanned after its release, so a long
    // scan does not hold up other lookups, and a method removed meanwhile keeps its tokens until
    // the scan ends.
    std::vector<ovak::VRefPtr<V8ZTokens>> methods;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        methods.reserve(fMethods.size());
        for (const auto& [key, tokens] : fMethods)
            if (tokens)
                methods.push_back(tokens);
    }
    for (const ovak::VRefPtr<V8ZTokens>& tokens : methods)
        for (int32_t line = 1; line <= tokens->GetCount(); ++line)
            if (calcrec** code = tokens->GetLine(line); code != nullptr && root_LineMayGive(code, inName))
                return true;
    // The search climbs to the parent but not down to linked components. This root's lock is
    // already free, so two registry locks are not held at once.
    return fParent != nullptr && fParent->MayGiveProcessVariable(inName);
}

V8ZTokens* VDBLanguageRoot::RetainMethodByTokenName(const unsigned char* inName) const
{
    if (inName == nullptr)
        return nullptr;
    // Token names are UTF-8, as MethodKey makes its keys; ASCII case folded.
    char key[256];
    const size_t length = inName[0];
    for (size_t i = 0; i < length; ++i) {
        const char c = char(inName[i + 1]);
        key[i] = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    }
    std::lock_guard<std::mutex> lock(fMutex);
    // The map's transparent comparator accepts the string_view, so this lookup builds no
    // std::string.
    auto it = fMethods.find(std::string_view(key, length));
    if (it == fMethods.end() || !it->second)
        return nullptr;
    it->second->Retain(nullptr);
    return it->second.Get();
}

bool VDBLanguageRoot::HasMethod(const ovak::VString& inName) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    // Tests the key alone: a name registered with null tokens counts here, though RetainMethod
    // returns null for it.
    return fMethods.count(MethodKey(inName)) != 0;
}

// The mark is kept apart from the method: it can be set before the method is registered, it
// survives a replacement by AddMethod, and RemoveMethod clears it. RetainExportedMethod therefore
// requires both the mark and the tokens.
void VDBLanguageRoot::SetMethodExported(const ovak::VString& inName, bool inExported)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (inExported)
        fExported.insert(MethodKey(inName));
    else
        fExported.erase(MethodKey(inName));
}

bool VDBLanguageRoot::IsMethodExported(const ovak::VString& inName) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fExported.count(MethodKey(inName)) != 0;
}

V8ZTokens* VDBLanguageRoot::RetainExportedMethod(const ovak::VString& inName) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    const std::string key = MethodKey(inName);
    if (fExported.count(key) == 0)
        return nullptr;
    auto it = fMethods.find(key);
    if (it == fMethods.end() || !it->second)
        return nullptr;
    it->second->Retain(nullptr);
    return it->second.Get();
}

bool VDBLanguageRoot::LinkComponents(const std::vector<VDBLanguageRoot*>& inComponents)
{
    // The whole list is checked before anything changes, so a refusal leaves the present links as
    // they were.
    for (size_t i = 0; i < inComponents.size(); ++i) {
        VDBLanguageRoot* component = inComponents[i];
        if (component == nullptr || component == this ||
            std::count(inComponents.begin(), inComponents.end(), component) != 1)
            return false;
    }
    // The old links are all undone before the new ones are set, so a component in both lists ends
    // up linked. Going from A, B to B, C leaves A with index 0 and no parent, B with index 1 and C
    // with index 2. No lock guards the list, so linking must not overlap a RetainLinkedMethod on
    // another thread.
    for (VDBLanguageRoot* old : fComponents) {
        old->fComponentIndex = 0;
        old->SetParent(nullptr);
    }
    fComponents = inComponents;
    for (size_t i = 0; i < fComponents.size(); ++i) {
        fComponents[i]->SetParent(this);
        fComponents[i]->fComponentIndex = int32_t(i + 1);
    }
    return true;
}

V8ZTokens* VDBLanguageRoot::RetainLinkedMethod(const ovak::VString& inName, VDBLanguageRoot** outOwner) const
{
    if (outOwner != nullptr)
        *outOwner = nullptr;
    // The host's root, and the components in load order; a component
    // looks at its host first.
    const VDBLanguageRoot* host = fComponentIndex != 0 && fParent != nullptr ? fParent : this;
    std::vector<VDBLanguageRoot*> candidates;
    if (host != this)
        candidates.push_back(const_cast<VDBLanguageRoot*>(host));
    for (VDBLanguageRoot* component : host->fComponents) {
        // The calling root is skipped even when it exports the name. For the second of three
        // components the order is host, first, third.
        if (component != this)
            candidates.push_back(component);
    }
    for (VDBLanguageRoot* root : candidates) {
        // Each candidate takes and frees its own method lock in turn, so two roots searching each
        // other cannot deadlock.
        if (V8ZTokens* tokens = root->RetainExportedMethod(inName)) {
            if (outOwner != nullptr)
                *outOwner = root;
            return tokens;
        }
    }
    return nullptr;
}

void VDBLanguageRoot::SetParent(VDBLanguageRoot* inParent)
{
    fParent = inParent;
    // While there is a parent, GetAssertEnabled reads the switch on the parent owner. This copy is
    // what the root answers with once it has neither parent nor owner, since unlinking leaves the
    // value alone.
    if (inParent != nullptr)
        fAssertEnabled.store(inParent->GetAssertEnabled(), std::memory_order_release);
}

VDBLanguageRoot* VDBLanguageRoot::GetParentOwner()
{
    // When an owner is set, it is the owner's parent that is followed, not this root's. With
    // wrapper W owning host root H and a component C whose parent is H, C leads to H and then to
    // W. Only one parent level is climbed. The result is worked out anew at each call, so the
    // links must not change while contexts are registered, or UnregisterLanguageContext would
    // search another registry.
    VDBLanguageRoot* root = fOwner != nullptr ? fOwner : this;
    if (root->fParent != nullptr) {
        root = root->fParent;
        if (root->fOwner != nullptr)
            root = root->fOwner;
    }
    return root;
}

// The registry's entries are made and freed outside its lock: the contexts
// of new web sessions are made ahead while the session before serves its
// request, and the one that ends leaves the registry with its process's run
// token held (an allocation under the lock would keep both waiting).
void VDBLanguageRoot::RegisterLanguageContext(VDBLanguageContext_interpreted* inContext, uint32_t* outID)
{
    VDBLanguageRoot* owner = GetParentOwner();
    const uint32_t byRoot = uint32_t(fRootID) % 1024;
    // The fifth context registered, by root 3, gets 5 * 1024 + 3 = 5123. Root 1027 shares the low
    // bits of root 3, so those bits name a root only modulo 1024.
    const uint32_t id = (++sLanguageContextID_seed << 10) | byRoot;
    decltype(fContexts) byID;
    byID.emplace(id, inContext);
    decltype(fContextsByRoot) byRootEntry;
    byRootEntry.emplace(byRoot, inContext);
    decltype(fContextsByRootEntries) entryOf;
    // The iterator is a placeholder: the real one exists only once the node is in the by-root
    // multimap, and is filled in below under the lock. It can be stored because multimap iterators
    // stay valid while other entries come and go.
    entryOf.emplace(inContext, decltype(fContextsByRoot)::iterator());
    auto byIDNode = byID.extract(byID.begin());
    auto byRootNode = byRootEntry.extract(byRootEntry.begin());
    auto entryNode = entryOf.extract(entryOf.begin());
    {
        ovak::StShortSectionLock lock(owner->fRegistryLock);
        // The sequence number wraps after 4194303, so an ID may still belong to a living context;
        // the newer context then takes that ID over.
        if (auto taken = owner->fContexts.insert(std::move(byIDNode)); !taken.inserted)
            taken.position->second = inContext;
        const auto entry = owner->fContextsByRoot.insert(std::move(byRootNode));
        entryNode.mapped() = entry;
        auto known = owner->fContextsByRootEntries.insert(std::move(entryNode));
        if (!known.inserted) {
            // Registered again: its first entry goes, as its unregistering would.
            owner->fContextsByRoot.erase(known.position->second);
            known.position->second = entry;
        }
    }
    if (outID != nullptr)
        *outID = id;
}

void VDBLanguageRoot::UnregisterLanguageContext(VDBLanguageContext_interpreted* inContext)
{
    VDBLanguageRoot* owner = GetParentOwner();
    // Freed once the lock is given back.
    decltype(fContexts)::node_type byIDNode;
    decltype(fContextsByRoot)::node_type byRootNode;
    decltype(fContextsByRootEntries)::node_type entryNode;
    ovak::StShortSectionLock lock(owner->fRegistryLock);
    // Found by the ID it was registered under, else by a look at each.
    auto it = owner->fContexts.find(inContext->GetContextID());
    // An ID match is not enough, as the entry must also hold this very context; otherwise another
    // context would be removed.
    if (it == owner->fContexts.end() || it->second != inContext)
        it = std::find_if(owner->fContexts.begin(), owner->fContexts.end(),
                          [inContext](const auto& entry) { return entry.second == inContext; });
    if (it == owner->fContexts.end())
        return;
    byIDNode = owner->fContexts.extract(it);
    if (auto entry = owner->fContextsByRootEntries.find(inContext); entry != owner->fContextsByRootEntries.end()) {
        // The by-root node goes first because its iterator is stored in the entry extracted next.
        // An unknown context has already returned above, so unregistering twice does nothing.
        byRootNode = owner->fContextsByRoot.extract(entry->second);
        entryNode = owner->fContextsByRootEntries.extract(entry);
    }
}

VDBLanguageContext_interpreted*
VDBLanguageRoot::GetLanguageContextByID(const VDBLanguageContext_interpreted* inRequester, uint32_t inID,
                                        bool inByRoot) const
{
    const VDBLanguageRoot* owner = GetParentOwner();
    // A null requester is treated as cooperative.
    const bool preemptive = inRequester != nullptr && inRequester->IsPreemptive();
    ovak::StShortSectionLock lock(owner->fRegistryLock);
    VDBLanguageContext_interpreted* found = nullptr;
    if (inByRoot) {
        if (preemptive)
            return nullptr;
        // The modulo accepts either a root ID or a whole context ID: 5123 and 3 both look under
        // key 3.
        auto it = owner->fContextsByRoot.find(inID % 1024);
        found = it != owner->fContextsByRoot.end() ? it->second : nullptr;
    } else {
        auto it = owner->fContexts.find(inID);
        found = it != owner->fContexts.end() ? it->second : nullptr;
    }
    if (found == nullptr)
        return nullptr;
    if (preemptive)
        return found->GetParentOwner() == inRequester->GetParentOwner() ? found : nullptr;
    // The pointer is returned with no reference taken and the lock released, so it is good only as
    // long as the context itself lives.
    return found->IsPreemptive() ? nullptr : found;
}

size_t VDBLanguageRoot::CountLanguageContexts() const
{
    const VDBLanguageRoot* owner = GetParentOwner();
    ovak::StShortSectionLock lock(owner->fRegistryLock);
    // Counts the contexts of the host and of its components together, since they share one
    // registry.
    return owner->fContexts.size();
}

void VDBLanguageRoot::SetAssertEnabledAllContexts(bool inEnabled)
{
    VDBLanguageRoot* owner = GetParentOwner();
    ovak::StShortSectionLock lock(owner->fRegistryLock);
    // The setter runs under the registry lock, which is not recursive, so it must not call back
    // into the registry. The same holds for the loop in ResetHasActiveDebugLogger.
    for (auto& c : owner->fContextsByRoot)
        c.second->SetAssertionsEnabled(inEnabled);
    owner->fAssertEnabled.store(inEnabled, std::memory_order_release);
}

ovak::VString VDBLanguageRoot::GetNextRestartUserParam() const
{
    const VDBLanguageRoot* owner = GetParentOwner();
    ovak::StShortSectionLock lock(owner->fRegistryLock);
    return owner->fNextRestartUserParam;
}

void VDBLanguageRoot::SetNextRestartUserParam(const ovak::VString& inParam)
{
    VDBLanguageRoot* owner = GetParentOwner();
    ovak::StShortSectionLock lock(owner->fRegistryLock);
    owner->fNextRestartUserParam = inParam;
}

void VDBLanguageRoot::SetFileManager(std::unique_ptr<ovak::VObject> inManager)
{
    // Installing a manager destroys the one held before, so nobody may still be using that one.
    GetParentOwner()->fFileManager = std::move(inManager);
}

void VDBLanguageRoot::SetDebugLogger(VDebugLogger* inLogger)
{
    if (inLogger == nullptr)
        return;
    VDebugLogger* expected = nullptr;
    // Retained before it is published: once the exchange succeeds the reference belongs to the
    // root, whose destructor releases it. When a logger is already there, the exchange fails and
    // the extra reference is given back.
    inLogger->Retain();
    if (!fDebugLogger.compare_exchange_strong(expected, inLogger, std::memory_order_acq_rel))
        inLogger->Release();   // the root keeps the first
    ResetHasActiveDebugLogger();
}

void VDBLanguageRoot::ResetHasActiveDebugLogger()
{
    VDBLanguageRoot* owner = GetParentOwner();
    ovak::StShortSectionLock lock(owner->fRegistryLock);
    for (auto& [id, context] : owner->fContexts)
        context->ResetHasActiveDebugLogger();
}

// Kept on this very root, unlike the file and XML managers, which go to the parent owner: a
// component's root does not see its host's debugger through GetDebugger.
void VDBLanguageRoot::SetDebugger(std::unique_ptr<IInterpDebugger> inDebugger) { fDebugger = std::move(inDebugger); }

void VDBLanguageRoot::SetXMLManager(std::unique_ptr<ovak::VObject> inManager)
{
    GetParentOwner()->fXMLManager = std::move(inManager);
}

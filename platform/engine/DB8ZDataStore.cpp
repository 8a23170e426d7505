// Datastores of a base, their query texts and their language forms.
#include "platform/engine/DB8ZDataStore.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/core/VJSONFunctionContext.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8ZEntity.h"
#include "platform/engine/DB8ZTypes.h"

namespace ovak {

namespace {

const char* const kOwnIdentifier = "";
const char* const kExposedIdentifier = "***";

// The datastores of each live base, by identifier.
struct Registry {
    std::mutex fLock;
    std::unordered_map<const CDB8ZBase*, std::map<std::string, VRefPtr<CDB8ZDataStore>>> fStores;
};

Registry& GetRegistry()
{
    static Registry* registry = new Registry;   // lives as long as the program
    return *registry;
}

bool IsOwnIdentifier(const std::string& inIdentifier)
{
    return inIdentifier == kOwnIdentifier || inIdentifier == kExposedIdentifier;
}

// --- Query texts -----------------------------------------------------------

struct Token {
    enum Kind { kWord, kNumber, kText, kPlaceholder, kOperator, kOpen, kClose, kEnd } fKind = kEnd;
    std::string fText;
};

class QueryReader {
public:
    QueryReader(const std::string& inText, const std::vector<VJSONValue>& inParams, CDB8ZTable* inTable)
        : fText(inText), fParams(inParams), fTable(inTable)
    {}

    // Fills the query; false when the text does not read.
    bool Read(CDB8ZQuery& ioQuery)
    {
        if (!Tokenize())
            return false;
        if (!Sequence(ioQuery))
            return false;
        return fTokens[fPos].fKind == Token::kEnd;
    }

private:
    bool Tokenize()
    {
        size_t i = 0;
        while (i < fText.size()) {
            const char c = fText[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            Token t;
            if (c == '(' || c == ')') {
                t.fKind = c == '(' ? Token::kOpen : Token::kClose;
                ++i;
            } else if (c == '\'' || c == '"') {
                const size_t end = fText.find(c, i + 1);
                if (end == std::string::npos)
                    return false;
                t.fKind = Token::kText;
                t.fText = fText.substr(i + 1, end - i - 1);
                i = end + 1;
            } else if (c == ':') {
                size_t j = i + 1;
                while (j < fText.size() && std::isdigit(static_cast<unsigned char>(fText[j])))
                    ++j;
                if (j == i + 1)
                    return false;
                t.fKind = Token::kPlaceholder;
                t.fText = fText.substr(i + 1, j - i - 1);
                i = j;
            } else if (c == '=' || c == '!' || c == '#' || c == '<' || c == '>') {
                size_t j = i + 1;
                if (j < fText.size() && fText[j] == '=')
                    ++j;
                t.fKind = Token::kOperator;
                t.fText = fText.substr(i, j - i);
                i = j;
            } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
                size_t j = i + 1;
                while (j < fText.size() && (std::isdigit(static_cast<unsigned char>(fText[j])) || fText[j] == '.'))
                    ++j;
                t.fKind = Token::kNumber;
                t.fText = fText.substr(i, j - i);
                i = j;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
                       (static_cast<unsigned char>(c) & 0x80)) {
                size_t j = i + 1;
                while (j < fText.size() && (std::isalnum(static_cast<unsigned char>(fText[j])) || fText[j] == '_' ||
                                            (static_cast<unsigned char>(fText[j]) & 0x80)))
                    ++j;
                t.fKind = Token::kWord;
                t.fText = fText.substr(i, j - i);
                i = j;
            } else {
                return false;
            }
            fTokens.push_back(std::move(t));
        }
        fTokens.push_back(Token());
        return true;
    }

    static bool IsWord(const Token& inToken, const char* inWord)
    {
        if (inToken.fKind != Token::kWord || inToken.fText.size() != std::char_traits<char>::length(inWord))
            return false;
        for (size_t i = 0; i < inToken.fText.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(inToken.fText[i])) != inWord[i])
                return false;
        return true;
    }

    bool Sequence(CDB8ZQuery& ioQuery)
    {
        if (!Term(ioQuery))
            return false;
        for (;;) {
            const Token& t = fTokens[fPos];
            int16_t conjunction = 0;
            if (IsWord(t, "and"))
                conjunction = DB8Z_And;
            else if (IsWord(t, "or"))
                conjunction = DB8Z_Or;
            else if (IsWord(t, "except"))
                conjunction = DB8Z_Except;
            else
                return true;
            ++fPos;
            if (!ioQuery.AddLogicalOperator(conjunction) || !Term(ioQuery))
                return false;
        }
    }

    bool Term(CDB8ZQuery& ioQuery)
    {
        if (fTokens[fPos].fKind == Token::kOpen) {
            ++fPos;
            if (!ioQuery.OpenParenthesis() || !Sequence(ioQuery) || fTokens[fPos].fKind != Token::kClose)
                return false;
            ++fPos;
            return ioQuery.CloseParenthesis();
        }
        return Criterion(ioQuery);
    }

    bool Criterion(CDB8ZQuery& ioQuery)
    {
        const Token& name = fTokens[fPos];
        if (name.fKind != Token::kWord)
            return false;
        VRefPtr<CDB8ZField> field = AdoptRef(fTable->RetainFieldByName(VString(name.fText.c_str())));
        if (!field)
            return false;
        const Token& op = fTokens[fPos + 1];
        if (op.fKind != Token::kOperator)
            return false;
        int16_t code = 0;
        if (op.fText == "=")
            code = DB8Z_Equal;
        else if (op.fText == "==")
            code = DB8Z_EqualStrict;
        else if (op.fText == "!=" || op.fText == "#")
            code = DB8Z_NotEqual;
        else if (op.fText == ">")
            code = DB8Z_Greater;
        else if (op.fText == ">=")
            code = DB8Z_GreaterOrEqual;
        else if (op.fText == "<")
            code = DB8Z_Less;
        else if (op.fText == "<=")
            code = DB8Z_LessOrEqual;
        else
            return false;
        fPos += 2;
        VJSONValue value;
        if (!Value(value))
            return false;
        if (value.IsNull() || value.IsUndefined()) {
            if (code != DB8Z_Equal && code != DB8Z_EqualStrict && code != DB8Z_NotEqual)
                return false;
            return ioQuery.AddCriterion(field.Get(), code == DB8Z_NotEqual ? DB8Z_IsNotNull : DB8Z_IsNull, nullptr);
        }
        std::unique_ptr<VValueSingle> single;
        if (value.IsBool())
            single = std::make_unique<VBoolean>(value.IsTrue());
        else if (value.IsNumber())
            single = std::make_unique<VReal>(value.GetNumber());
        else if (value.IsString())
            single = std::make_unique<VString>(*value.GetStringPtr());
        else
            return false;   // objects and collections compare with no field
        return ioQuery.AddCriterion(field.Get(), code, single.get());
    }

    bool Value(VJSONValue& outValue)
    {
        const Token& t = fTokens[fPos];
        switch (t.fKind) {
            case Token::kText:
                outValue = VJSONValue(VString(t.fText.c_str()));
                break;
            case Token::kNumber: {
                char* end = nullptr;
                const double d = std::strtod(t.fText.c_str(), &end);
                if (end == nullptr || *end != 0)
                    return false;
                outValue = VJSONValue(d);
                break;
            }
            case Token::kPlaceholder: {
                const unsigned long n = std::stoul(t.fText);
                if (n < 1 || n > fParams.size())
                    return false;
                outValue = fParams[n - 1];
                break;
            }
            case Token::kWord:
                if (IsWord(t, "true") || IsWord(t, "false"))
                    outValue = VJSONValue::Bool(IsWord(t, "true"));
                else if (IsWord(t, "null"))
                    outValue = VJSONValue(JSON_null);
                else
                    return false;
                break;
            default:
                return false;
        }
        ++fPos;
        return true;
    }

    const std::string& fText;
    const std::vector<VJSONValue>& fParams;
    CDB8ZTable* fTable;
    std::vector<Token> fTokens;
    size_t fPos = 0;
};

}   // namespace

// --- Datastores ------------------------------------------------------------

CDB8ZDataStore::CDB8ZDataStore(CDB8ZBase* inBase, bool inOwnsBase) : fBase(inBase)
{
    if (inOwnsBase)
        fOwnedBase = inBase;
}

CDB8ZDataStore::~CDB8ZDataStore() = default;

CDB8ZDataStore* CDB8ZDataStore::RetainFor(CDB8ZBase* inBase, const VString& inIdentifier, bool inCreate)
{
    if (inBase == nullptr)
        return nullptr;
    const std::string id = inIdentifier.ToStdString();
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> g(r.fLock);
    auto& stores = r.fStores[inBase];
    if (auto it = stores.find(id); it != stores.end())
        return RetainRefCountable(it->second.Get());
    if (!inCreate || !IsOwnIdentifier(id)) {
        if (stores.empty())
            r.fStores.erase(inBase);
        return nullptr;
    }
    VRefPtr<CDB8ZDataStore> made = AdoptRef(new CDB8ZDataStore(inBase, false));
    made->fIdentifier = inIdentifier;
    stores[id] = made;
    return made.Forget();
}

CDB8ZDataStore* CDB8ZDataStore::OpenFiles(const VString& inModelPath, const VString& inDataPath, bool inReadOnly,
                                          VError& outError)
{
    outError = VE_OK;
    VRefPtr<CDB8ZBase> base = AdoptRef(CDB8ZManager::Get()->OpenBase(inModelPath, 0, !inReadOnly, outError));
    if (!base) {
        if (outError == VE_OK)
            outError = db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN);
        return nullptr;
    }
    std::error_code ec;
    if (std::filesystem::is_regular_file(inDataPath.ToStdString(), ec)) {
        outError = base->OpenDataFile(inDataPath, !inReadOnly);
    } else if (inReadOnly) {
        outError = db8z_ThrowError(DB8Z_ERR_DATA_READ_ONLY);
    } else {
        outError = base->CreateDataFile(inDataPath);
    }
    if (outError != VE_OK)
        return nullptr;
    return new CDB8ZDataStore(base.Get(), true);
}

CDB8ZDataStore* CDB8ZDataStore::NewOwning(CDB8ZBase* inBase, IRefCountable* inKeepAlive)
{
    if (inBase == nullptr)
        return nullptr;
    auto* store = new CDB8ZDataStore(inBase, true);
    store->fKeepAlive = inKeepAlive;
    return store;
}

namespace {
std::atomic<DB8ZRemoteDataStoreOpener> sRemoteOpener{nullptr};
}

void DB8ZSetRemoteDataStoreOpener(DB8ZRemoteDataStoreOpener inOpener) { sRemoteOpener.store(inOpener); }

CDB8ZDataStore* DB8ZOpenRemoteDataStore(const VJSONObject& inConnection, VError& outError)
{
    outError = VE_OK;
    DB8ZRemoteDataStoreOpener opener = sRemoteOpener.load();
    if (opener == nullptr) {
        const VString detail("no way to a server");
        outError = db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN, &detail);
        return nullptr;
    }
    CDB8ZDataStore* store = opener(inConnection, outError);
    if (store == nullptr && outError == VE_OK)
        outError = db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN);
    return store;
}

bool CDB8ZDataStore::Register(CDB8ZBase* inHost, CDB8ZDataStore* inStore)
{
    if (inHost == nullptr || inStore == nullptr)
        return false;
    const std::string id = inStore->fIdentifier.ToStdString();
    if (IsOwnIdentifier(id))
        return false;
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> g(r.fLock);
    r.fStores[inHost][id] = inStore;
    return true;
}

CDB8ZEntityCollection* CDB8ZDataStore::Query(CDB8ZTable* inTable, const VString& inText,
                                             const std::vector<VJSONValue>& inParams, CDB8ZBaseContext* inContext,
                                             VError& outError) const
{
    outError = VE_OK;
    if (inTable == nullptr || fBase == nullptr) {
        outError = db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
        return nullptr;
    }
    const std::string text = inText.ToStdString();
    VRefPtr<CDB8ZQuery> query = AdoptRef(new CDB8ZQuery(inTable->GetNum()));
    QueryReader reader(text, inParams, inTable);
    if (!reader.Read(*query)) {
        const VString detail(text.c_str());
        outError = db8z_ThrowError(DB8Z_ERR_BAD_QUERY, &detail);
        return nullptr;
    }
    DB8ZQueryOptions options;
    options.fWantsSet = false;
    VRefPtr<CDB8ZQueryResult> result = AdoptRef(inTable->ExecuteQuery(query.Get(), inContext, options, outError));
    if (!result || outError != VE_OK)
        return nullptr;
    return new CDB8ZEntityCollection(inTable, result->GetSelection());
}

CDB8ZEntityCollection* CDB8ZDataStore::All(CDB8ZTable* inTable, CDB8ZBaseContext* inContext, VError& outError) const
{
    outError = VE_OK;
    if (inTable == nullptr || fBase == nullptr) {
        outError = db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
        return nullptr;
    }
    VRefPtr<CDB8ZSelection> all = AdoptRef(inTable->AllRecords(inContext, outError));
    if (!all || outError != VE_OK)
        return nullptr;
    return new CDB8ZEntityCollection(inTable, all.Get());
}

void db8z_ForgetDataStores(CDB8ZBase* inBase)
{
    std::map<std::string, VRefPtr<CDB8ZDataStore>> gone;
    {
        Registry& r = GetRegistry();
        std::lock_guard<std::mutex> g(r.fLock);
        auto it = r.fStores.find(inBase);
        if (it == r.fStores.end())
            return;
        gone.swap(it->second);
        r.fStores.erase(it);
    }
    for (auto& [id, store] : gone)
        if (store->GetBase() == inBase)
            store->_Detach();
    // The datastores opened on other bases are released here, outside the lock.
}

// --- The language forms ------------------------------------------------------

namespace {

// The base context the objects of one datastore object run their queries
// in: the caller's when it is a context of the datastore's base, else one
// made on first use.
class ContextHolder : public IRefCountable {
public:
    ContextHolder(CDB8ZDataStore* inStore, CDB8ZBaseContext* inContext) : fStore(inStore)
    {
        if (inContext != nullptr && inContext->GetBase() == inStore->GetBase())
            fContext = inContext;
    }
    CDB8ZBaseContext* Get()
    {
        if (!fContext && fStore->GetBase() != nullptr)
            fContext = AdoptRef(fStore->GetBase()->NewContext());
        return fContext.Get();
    }
    VRefPtr<CDB8ZDataStore> fStore;

private:
    VRefPtr<CDB8ZBaseContext> fContext;
};

// "all" and "query" of a data class: entity collections of its table.
class DataClassFunction : public IJSONObject {
public:
    DataClassFunction(ContextHolder* inHolder, CDB8ZTable* inTable, bool inQuery)
        : fHolder(inHolder), fTable(inTable), fQuery(inQuery)
    {}
    int IJSON_CallAsFunction(VJSONObject*, IJSONFunctionContext& ioContext) override
    {
        std::vector<VJSONValue> params;
        ioContext.GetParametersAsJSONValues(params);
        VError err = VE_OK;
        VRefPtr<CDB8ZEntityCollection> entities;
        if (!fQuery) {
            entities = AdoptRef(fHolder->fStore->All(fTable.Get(), fHolder->Get(), err));
        } else {
            VString text;
            if (!params.empty() && params[0].IsString())
                text = *params[0].GetStringPtr();
            const std::vector<VJSONValue> rest(params.empty() ? params.end() : params.begin() + 1, params.end());
            entities = AdoptRef(fHolder->fStore->Query(fTable.Get(), text, rest, fHolder->Get(), err));
        }
        if (!entities)
            return kJSONImpl_Error;
        VRefPtr<VJSONObject> object = AdoptRef(CDB8ZManager::Get()->NewEntityCollectionObject(entities.Get()));
        ioContext.SetResult(VJSONValue(object.Get()));
        return kJSONImpl_Handled;
    }
    bool IJSON_IsSharable() const override { return false; }

private:
    VRefPtr<ContextHolder> fHolder;
    VRefPtr<CDB8ZTable> fTable;
    bool fQuery;
};

VJSONObject* NewFunction(ContextHolder* inHolder, CDB8ZTable* inTable, bool inQuery)
{
    VRefPtr<DataClassFunction> impl = AdoptRef(new DataClassFunction(inHolder, inTable, inQuery));
    return new VJSONObject(impl.Get());
}

// A data class: the functions of its table.
class DataClassImpl : public IJSONObject {
public:
    DataClassImpl(ContextHolder* inHolder, CDB8ZTable* inTable) : fHolder(inHolder), fTable(inTable) {}
    int IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const override
    {
        const bool query = inName.EqualToStringRaw(VString("query"));
        if (!query && !inName.EqualToStringRaw(VString("all")))
            return kJSONImpl_NotHandled;
        VRefPtr<VJSONObject> function = AdoptRef(NewFunction(fHolder.Get(), fTable.Get(), query));
        outValue = VJSONValue(function.Get());
        return kJSONImpl_Handled;
    }
    bool IJSON_GetPropertyNames(std::vector<VString>& outNames) const override
    {
        outNames = {VString("all"), VString("query")};
        return true;
    }
    bool IJSON_IsSharable() const override { return false; }

private:
    VRefPtr<ContextHolder> fHolder;
    VRefPtr<CDB8ZTable> fTable;
};

// A datastore: its data classes by table name, in table order.
class DataStoreImpl : public IJSONObject {
public:
    explicit DataStoreImpl(ContextHolder* inHolder) : fHolder(inHolder) {}
    int IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const override
    {
        CDB8ZBase* base = fHolder->fStore->GetBase();
        VRefPtr<CDB8ZTable> table = AdoptRef(base != nullptr ? base->RetainTableByName(inName) : nullptr);
        if (!table || !table->GetName().EqualToStringRaw(inName))
            return kJSONImpl_NotHandled;
        VRefPtr<DataClassImpl> impl = AdoptRef(new DataClassImpl(fHolder.Get(), table.Get()));
        VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject(impl.Get()));
        outValue = VJSONValue(object.Get());
        return kJSONImpl_Handled;
    }
    bool IJSON_GetPropertyNames(std::vector<VString>& outNames) const override
    {
        outNames.clear();
        CDB8ZBase* base = fHolder->fStore->GetBase();
        const int16_t count = base != nullptr ? base->CountTables() : 0;
        for (int16_t n = 1; n <= count; ++n) {
            VRefPtr<CDB8ZTable> table = AdoptRef(base->RetainTable(n));
            if (table)
                outNames.push_back(table->GetName());
        }
        return true;
    }
    bool IJSON_IsSharable() const override { return false; }
    VRefPtr<ContextHolder> fHolder;
};

}   // namespace

VJSONObject* DB8ZNewDataStoreObject(CDB8ZDataStore* inStore, CDB8ZBaseContext* inContext)
{
    if (inStore == nullptr)
        return nullptr;
    VRefPtr<ContextHolder> holder = AdoptRef(new ContextHolder(inStore, inContext));
    VRefPtr<DataStoreImpl> impl = AdoptRef(new DataStoreImpl(holder.Get()));
    return new VJSONObject(impl.Get());
}

CDB8ZDataStore* DB8ZRetainDataStore(const VJSONValue& inValue)
{
    const VJSONObject* object = inValue.IsObject() ? inValue.GetObject() : nullptr;
    const auto* impl = object != nullptr ? dynamic_cast<const DataStoreImpl*>(object->GetImpl()) : nullptr;
    return impl != nullptr ? RetainRefCountable(impl->fHolder->fStore.Get()) : nullptr;
}

}   // namespace ovak

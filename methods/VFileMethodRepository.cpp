// The method file repository: identifiers of method files, their cached
// tokens, and the method file format (attributes line, then the code with
// one tab per block depth, UTF-8 with LF line ends on disk).
#include "methods/VFileMethodRepository.h"

#include <atomic>

#include "database/V8ZDatabase.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VTokensToText.h"
#include "values/tokens/TokenFormat.h"
#include "language/tokens/V8ZTokens.h"
#include "language/tokens/VBlockLevels.h"
#include "methods/detail/MethodFileSupport.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

namespace ovak {

namespace {

// Gives each method file an identifier and caches its tokens. Entries sit in a list that only
// grows; fByPath and fByID map a path or an identifier to a position in it, so the three must
// change together under fLock. Reading turns a file into CR text and then tokens, dropping a
// leading attributes line; saving renders the tokens, puts the attributes line in front and writes
// LF. GetMap and SetMap carry the identifiers out and in as JSON. _Find and _NextID take no lock
// themselves, so their callers must hold it.
const char* const kLineCommentMarker = "//";
const char* const kAttributesKey = "%attributes";
const char* const kAttributesSeparator = " = ";

// One language for all repositories, used both to tokenize and to render. It is not retained here,
// so whoever sets it must keep it alive while it is in use.
std::atomic<VLegacyLanguage*> sTokenizeLanguage{nullptr};

bool mrepo_PathLess(const VString& inA, const VString& inB)
{
    // Paths are compared exactly, as the file reports them.
    const VIndex n = inA.GetLength() < inB.GetLength() ? inA.GetLength() : inB.GetLength();
    for (VIndex i = 0; i < n; ++i) {
        if (inA[i] != inB[i])
            return inA[i] < inB[i];
    }
    // A path that is the start of the other sorts first, as "ab" before "abc". Equal paths give
    // false both ways, which the map takes as the same key.
    return inA.GetLength() < inB.GetLength();
}

VString mrepo_MarkerAndKey()
{
    VString s(kLineCommentMarker);
    s.AppendCString(kAttributesKey);
    return s;
}

VFile* mrepo_RetainMethodFile(VFileMethodRepository* inFiles, int32_t inMethodID)
{
    return inFiles->RetainMethodFile(inMethodID);
}

// A method file of the project that is not numbered yet (a form's, before
// the form first loads) gets its number: a break point kept for it must
// find it in the next run. Files outside the project get none.
int32_t mrepo_GetMethodID(VFileMethodRepository* inFiles, const VFile* inFile)
{
    const bool inside = inFile != nullptr && inFile->GetPath().IsInside(inFiles->GetProjectFolder());
    return inFiles->GetMethodID(inFile, inside);
}

}  // namespace

VFileMethodRepository::VFileMethodRepository(V8ZDatabase* inDatabase, const VFilePath& inProjectFolder)
    : fDatabase(inDatabase), fProjectFolder(inProjectFolder), fByPath(&mrepo_PathLess)
{
    // Code descriptors give the method files of form methods in their JSON form.
    VCodeDescMethodFileCalls calls;
    // Both functions receive the repository as an argument, so it does not matter which instance
    // installed them last.
    calls.fRetainMethodFile = &mrepo_RetainMethodFile;
    calls.fGetMethodID = &mrepo_GetMethodID;
    SetCodeDescMethodFileCalls(calls);
}

VFileMethodRepository::~VFileMethodRepository()
{
    // Only the cache's own reference is given up; tokens handed out by RetainTokens carry one of
    // their own.
    for (auto& entry : fEntries) {
        if (entry.fTokens != nullptr)
            entry.fTokens->Release();
        entry.fTokens = nullptr;
    }
}

void VFileMethodRepository::SetTokenizeLanguage(VLegacyLanguage* inLanguage)
{
    sTokenizeLanguage.store(inLanguage);
}

// The entry belongs to the list: use the pointer only while fLock is held. An identifier forgotten
// by Delete gives null.
VFileMethodRepository::Entry* VFileMethodRepository::_Find(int32_t inID)
{
    auto it = fByID.find(inID);
    if (it == fByID.end())
        return nullptr;
    return &fEntries[it->second];
}

int32_t VFileMethodRepository::_NextID()
{
    // Identifiers restored from the compiled-code map may lie below the
    // counter: skip them so that no two files share one.
    int32_t id = fNextID--;
    while (id > 0 && fByID.count(id) != 0)
        id = fNextID--;
    return id;
}

int32_t VFileMethodRepository::GetMethodID(const VFile* inFile, bool inCreate)
{
    if (inFile == nullptr)
        return 0;
    StLocker lock(&fLock);
    const VString& path = inFile->GetPath().GetPath();
    auto it = fByPath.find(path);
    // A known path keeps its identifier even when its file has gone from the disk; existence is
    // checked only before a new number is given.
    if (it != fByPath.end())
        return fEntries[it->second].fID;
    if (!inCreate || !inFile->Exists())
        return 0;
    Entry entry;
    entry.fID = _NextID();
    // The entry gets a file object of its own, so it does not depend on the caller's.
    entry.fFile = VRefPtr<VFile>(new VFile(inFile->GetPath()), false);
    // The size before the push is the index of the new entry, and that index is what both maps
    // store.
    const size_t position = fEntries.size();
    fEntries.push_back(entry);
    fByPath[path] = position;
    fByID[entry.fID] = position;
    return entry.fID;
}

V8ZTokens* VFileMethodRepository::RetainTokens(int32_t inID, int16_t* outError)
{
    StLocker lock(&fLock);
    Entry* entry = _Find(inID);
    if (entry == nullptr) {
        if (outError != nullptr)
            *outError = kMethodRepo_UnknownID;
        return nullptr;
    }
    int16_t code = kMethodRepo_OK;
    // Tokens that have a stamp are returned without a look at the disk; the file is read only when
    // there are no tokens or the stamp is null.
    if (entry->fTokens == nullptr || entry->fStamp.IsNullDate()) {
        if (!entry->fFile->Exists()) {
            code = kMethodRepo_FileMissing;
        } else {
            // The time is taken before the read: if the file is written meanwhile, the stamp is
            // older than the file and never newer than what was read.
            VTime stamp = mrepo::GetModificationTime(*entry->fFile);
            V8ZTokens* tokens = CreateTokensFromFile(fDatabase, entry->fFile.Get());
            if (tokens != nullptr) {
                if (entry->fTokens != nullptr)
                    entry->fTokens->Release();
                entry->fTokens = tokens;
                entry->fStamp = stamp;
            } else {
                code = kMethodRepo_Unreadable;
            }
        }
    }
    // Tokens still in the cache win over a failed read: the caller then gets them with
    // kMethodRepo_OK. The code of the failure is reported only when there is nothing to return.
    if (entry->fTokens != nullptr) {
        if (outError != nullptr)
            *outError = kMethodRepo_OK;
        entry->fTokens->Retain();
        return entry->fTokens;
    }
    if (outError != nullptr)
        *outError = code;
    return nullptr;
}

int16_t VFileMethodRepository::GetLastModifiedDate(int32_t inID, VTime& outTime)
{
    StLocker lock(&fLock);
    Entry* entry = _Find(inID);
    if (entry == nullptr)
        return kMethodRepo_UnknownID;
    if (!entry->fFile->Exists())
        return kMethodRepo_FileMissing;
    // The time comes from the disk and not from the cached stamp. On either error outTime is left
    // as it was.
    outTime = mrepo::GetModificationTime(*entry->fFile);
    return kMethodRepo_OK;
}

bool VFileMethodRepository::Exists(int32_t inID)
{
    StLocker lock(&fLock);
    // Tells whether the identifier is known, not whether its file is on the disk.
    return _Find(inID) != nullptr;
}

VFile* VFileMethodRepository::RetainMethodFile(int32_t inID)
{
    StLocker lock(&fLock);
    Entry* entry = _Find(inID);
    if (entry == nullptr)
        return nullptr;
    // Retained while the lock is held, so that a Delete or Move on another task cannot drop the
    // file first. The caller releases it.
    entry->fFile->Retain();
    return entry->fFile.Get();
}

V8ZTokens* VFileMethodRepository::CreateTokensFromFile(V8ZDatabase* inDatabase, const VFile* inFile)
{
    if (inFile == nullptr)
        return nullptr;
    VString text;
    if (mrepo::ReadTextWithCR(*inFile, text) != VE_OK)
        return nullptr;
    V8ZTokens* tokens = TokenizeText(inDatabase, text);
    if (tokens == nullptr || tokens->GetCount() < 1)
        return tokens;
    V8ZTokenIterator first(tokens->GetLine(1));
    if (first.IsValid() && first.GetToken().kind == comment) {
        // Inside this block the name hides the token kind compared just above.
        VString comment;
        TokenStringToVString(first.GetToken().payload + 2, comment);
        const std::string bytes = comment.ToStdString();
        // The key is 11 bytes long and at least one more must follow, so a comment of
        // "%attributes" alone stays in the code. Dropping the line keeps attributes out of the
        // tokens; the save methods write it anew from the JSON object.
        if (bytes.size() >= 12 && bytes.compare(0, 11, kAttributesKey) == 0)
            (void)tokens->DeleteLine(1);
    }
    return tokens;
}

V8ZTokens* VFileMethodRepository::TokenizeText(V8ZDatabase* inDatabase, const VString& inText)
{
    // The tokenizer asks its database about tables and methods: without one,
    // a database with no structure answers.
    static V8ZDatabase sNeutral;
    if (inDatabase == nullptr)
        inDatabase = &sNeutral;
    VLegacyLanguage* language = sTokenizeLanguage.load();
    return language != nullptr ? V8ZTokens::CreateTokens(inDatabase, language, false, nullptr, inText)
                               : V8ZTokens::CreateTokens(inDatabase, nullptr, inText);
}

VIndex VFileMethodRepository::_FindAttributesLineLength(const VString& inText)
{
    const VIndex cr = inText.FindUniChar('\r');
    // Positions count from 1, so 0 or less means that no CR was found; a text without one has no
    // attributes line.
    if (cr <= 0)
        return 0;
    VString line;
    inText.GetSubString(1, cr, line);
    const VString markerAndKey = mrepo_MarkerAndKey();
    // The raw search comes first: the trimmed comparison alone ignores accents.
    VIndex found = line.Find(markerAndKey, 1, true);
    if (found <= 0)
        return 0;
    line.TrimeSpaces();
    if (!line.BeginsWith(markerAndKey, false))
        return 0;
    // The length includes the CR, so that removing it takes the whole line: "//%attributes = {}"
    // and its CR give 19.
    return cr;
}

VJSONObject* VFileMethodRepository::CreateAttributesFromMethodCode(const VString& inText)
{
    const VIndex length = _FindAttributesLineLength(inText);
    if (length <= 0)
        return nullptr;
    VString line;
    inText.GetSubString(1, length, line);
    line.TrimeSpaces();
    VString json;
    const VIndex equal = line.FindUniChar('=');
    if (equal > 0) {
        // The object runs from the first brace after the equal sign to the last one of the line,
        // so nested objects stay whole. In //%attributes = {"a":{"b":1}} open is 17 and close 29,
        // which gives 13 characters.
        const VIndex open = line.FindUniChar('{', equal + 1);
        const VIndex close = line.FindLast('}');
        if (open > 0 && close >= open)
            line.GetSubString(open, close - open + 1, json);
    }
    if (json.IsEmpty())
        return nullptr;
    VJSONValue value;
    {
        StErrorSilence silent;
        if (VJSONImporter::ParseString(json, value) != VE_OK)
            return nullptr;
    }
    VJSONObject* object = value.GetObject();
    if (object == nullptr)
        return nullptr;
    // The local value gives up its reference on return, so the object needs one more for the
    // caller, who releases it.
    object->Retain();
    return object;
}

void VFileMethodRepository::_BuildAttributesLine(const VJSONObject* inAttributes, VString& outLine)
{
    outLine = mrepo_MarkerAndKey();
    outLine.AppendCString(kAttributesSeparator);
    VString json;
    bool written = false;
    if (inAttributes != nullptr) {
        VJSONWriter writer(0);
        StErrorSilence silent;
        written = writer.StringifyObject(inAttributes, json) == VE_OK;
    }
    // No attributes, or ones that cannot be written as JSON, still give a complete line with an
    // empty object.
    outLine.AppendString(written ? json : VString("{}"));
    outLine.AppendUniChar('\r');
}

void VFileMethodRepository::RenderMethodText(V8ZTokens* inTokens, const VDB8ZTableProxy* inTable, VString& outText,
                                             bool inWithTokens)
{
    outText.Clear();
    if (inTokens == nullptr)
        return;
    VLegacyLanguage* language = sTokenizeLanguage.load();
    // The depth is carried from line to line, while lineDepth is the indentation of the current
    // line alone, worked out from the kind of its first token.
    int depth = 0;
    for (int32_t n = 1; n <= inTokens->GetCount(); ++n) {
        calcrec** line = inTokens->GetLine(n);
        V8ZTokenIterator first(line);
        const uint8_t kind = first.IsValid() ? first.GetToken().kind : uint8_t(plusrien);
        int lineDepth = 0;
        tok_BlockLevels(kind, depth, lineDepth);
        VString text;
        if (line != nullptr) {
            CTokens2Text renderer(line, inTable, false, inWithTokens, true, language);
            renderer.GetText(text);
        }
        // The renderer puts two spaces before a comment; the indentation
        // comes from the block depth alone.
        VIndex lead = 0;
        // Indexing counts from 0 but Remove counts from 1: for "  // note" lead ends at 2 and the
        // first two characters go.
        while (lead < text.GetLength() && text[lead] == ' ')
            ++lead;
        if (lead > 0)
            text.Remove(1, lead);
        // The CR stands between lines, so the text does not end with one. An empty line gets no
        // tabs, but keeps its place.
        if (n > 1)
            outText.AppendUniChar('\r');
        if (!text.IsEmpty())
            for (int d = 0; d < lineDepth; ++d)
                outText.AppendUniChar('\t');
        outText.AppendString(text);
    }
}

VError VFileMethodRepository::SaveMethodFile(VFile* inFile, V8ZTokens* inTokens, const VJSONObject* inAttributes,
                                             const VDB8ZTableProxy* inTable)
{
    if (inFile == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    VString text;
    RenderMethodText(inTokens, inTable, text);
    // Without attributes no line is written at all, unlike SaveMethodAttributes, which then writes
    // an empty object.
    if (inAttributes != nullptr) {
        VString line;
        _BuildAttributesLine(inAttributes, line);
        text.Insert(line, 1);
    }
    return mrepo::WriteTextWithLF(*inFile, text);
}

VError VFileMethodRepository::SaveMethod(int32_t inID, V8ZTokens* inTokens, const VJSONObject* inAttributes,
                                         const VDB8ZTableProxy* inTable)
{
    StLocker lock(&fLock);
    Entry* entry = _Find(inID);
    if (entry == nullptr)
        return vThrowError(VE_UNIMPLEMENTED);
    // The cache takes a reference to the new tokens and drops the old ones. When the caller saves
    // the very tokens that are cached, the references stay as they are.
    if (inTokens != entry->fTokens) {
        if (inTokens != nullptr)
            inTokens->Retain();
        if (entry->fTokens != nullptr)
            entry->fTokens->Release();
        entry->fTokens = inTokens;
    }
    return SaveMethodFile(entry->fFile.Get(), inTokens, inAttributes, inTable);
}

VError VFileMethodRepository::SaveMethodAttributes(int32_t inID, const VJSONObject* inAttributes)
{
    StLocker lock(&fLock);
    Entry* entry = _Find(inID);
    // An unknown identifier is quietly accepted here and nothing is written, whereas SaveMethod
    // throws an error.
    if (entry == nullptr)
        return VE_OK;
    VString text;
    VError err = mrepo::ReadTextWithCR(*entry->fFile, text);
    if (err != VE_OK)
        return err;
    const VIndex length = _FindAttributesLineLength(text);
    // The old line goes first, so the file never gathers two; the code below it is kept as text
    // and not rendered again. The cached tokens need no update, as they hold no attributes line.
    if (length > 0)
        text.Remove(1, length);
    VString line;
    _BuildAttributesLine(inAttributes, line);
    text.Insert(line, 1);
    return mrepo::WriteTextWithLF(*entry->fFile, text);
}

VError VFileMethodRepository::Delete(int32_t inID)
{
    StLocker lock(&fLock);
    auto it = fByID.find(inID);
    if (it == fByID.end())
        return VE_OK;
    Entry& entry = fEntries[it->second];
    VError err = entry.fFile->Delete();
    // The disk decides, not the error: a file that was already gone is forgotten too, and the
    // error of the deletion is still returned.
    if (entry.fFile->Exists())
        return err;   // still there: the identifier stays valid
    // The path key must be erased while the entry still has its file. The entry itself stays in
    // the list with identifier 0, because removing it would shift the positions that both maps
    // hold for later entries.
    fByPath.erase(entry.fFile->GetPath().GetPath());
    fByID.erase(it);
    entry.fID = 0;
    entry.fFile = nullptr;
    if (entry.fTokens != nullptr)
        entry.fTokens->Release();
    entry.fTokens = nullptr;
    return err;
}

VError VFileMethodRepository::Move(int32_t inID, const VFile* inDestination)
{
    StLocker lock(&fLock);
    auto it = fByID.find(inID);
    if (it == fByID.end() || inDestination == nullptr)
        return vThrowError(VE_UNIMPLEMENTED);
    const size_t position = it->second;
    Entry& entry = fEntries[position];
    if (!entry.fFile->Exists())
        return vThrowError(VE_METHOD_FILE_NOT_PLAIN, entry.fFile->GetPath().GetPath());
    VError err = entry.fFile->Move(inDestination->GetPath(), nullptr, false);
    if (err != VE_OK)
        return err;
    // The old key is found through the old file object, so it is erased before that object is
    // replaced. The position, the identifier and the cached tokens stay the same.
    fByPath.erase(entry.fFile->GetPath().GetPath());
    entry.fFile = VRefPtr<VFile>(new VFile(inDestination->GetPath()), false);
    fByPath[entry.fFile->GetPath().GetPath()] = position;
    return VE_OK;
}

void VFileMethodRepository::GetMap(VJSONValue& outValue)
{
    StLocker lock(&fLock);
    VRefPtr<VJSONArray> array(new VJSONArray(), false);
    for (const auto& entry : fEntries) {
        // Identifier 0 marks an entry emptied by Delete.
        if (entry.fID == 0)
            continue;
        VString relative;
        // A file outside the project folder is listed with its full path.
        if (!entry.fFile->GetPath().GetRelativePosixPath(fProjectFolder, relative))
            relative = entry.fFile->GetPath().GetPath();
        VRefPtr<VJSONObject> item(new VJSONObject(), false);
        // A double holds every 32-bit integer exactly. If a property or the push fails the loop
        // ends, and the items gathered so far are still given out.
        if (!item->SetProperty(VString("id"), VJSONValue(double(entry.fID))) ||
            !item->SetProperty(VString("path"), VJSONValue(relative)) ||
            !array->Push(VJSONValue(item.Get())))
            break;
    }
    outValue.SetArray(array.Get());
}

void VFileMethodRepository::SetMap(const VJSONValue& inValue)
{
    const VJSONArray* array = inValue.GetArray();
    if (array == nullptr)
        return;
    StLocker lock(&fLock);
    // Items are added to the entries already present. One that is no object, or lacks a numeric id
    // or a string path, is skipped and the rest are still read.
    for (size_t i = 0; i < array->GetCount(); ++i) {
        const VJSONValue* element = array->GetAtPtr(i);
        const VJSONObject* object = element != nullptr ? element->GetObject() : nullptr;
        if (object == nullptr)
            continue;
        VJSONValue id = object->GetProperty(VString("id"));
        VJSONValue path = object->GetProperty(VString("path"));
        if (!id.IsNumber() || !path.IsString())
            continue;
        VString relative;
        path.GetString(relative);
        const int32_t identifier = int32_t(id.GetNumber());
        VFilePath full(fProjectFolder, relative, FPS_POSIX);
        // A path leaving the project folder is not a method file of it.
        if (identifier == 0 || !full.IsFile() || !full.IsInside(fProjectFolder))
            continue;
        const size_t position = fEntries.size();
        Entry entry;
        entry.fID = identifier;
        entry.fFile = VRefPtr<VFile>(new VFile(full), false);
        fEntries.push_back(entry);
        // Unlike an assignment, emplace leaves an existing key alone: a path or identifier that is
        // already known keeps its first position.
        fByPath.emplace(full.GetPath(), position);
        fByID.emplace(identifier, position);
    }
}

int32_t VFileMethodRepository::RetainTemporaryID()
{
    StLocker lock(&fLock);
    // The identifier released last is reused first: after releasing 7 and then 5, the next call
    // gives 5. Otherwise a new one comes from the counter shared with the method files, and it
    // gets no entry, so the lookups do not know it.
    if (!fReleasedTemporaryIDs.empty()) {
        int32_t id = fReleasedTemporaryIDs.back();
        fReleasedTemporaryIDs.pop_back();
        return id;
    }
    return _NextID();
}

void VFileMethodRepository::ReleaseTemporaryID(int32_t inID)
{
    StLocker lock(&fLock);
    // Nothing is checked here: the identifier must come from RetainTemporaryID and be released
    // once, as a second release would hand it to two callers.
    fReleasedTemporaryIDs.push_back(inID);
}

}  // namespace ovak

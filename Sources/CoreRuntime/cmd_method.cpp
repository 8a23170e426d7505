// The method access commands: every piece of code of a database named by a
// method path (project method, database method, trigger, form method, form
// object method); listing, building and resolving paths, reading and
// replacing code with its attributes line, and method attributes. Paths
// resolve only through the method, form and table lists of the database,
// never by turning a path part into a file name; every write first takes
// the design-object locks, with the process's method access mode.
#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/VMethodNames.h"
#include "Sources/CoreRuntime/VMethodAnalysis.h"
#include "Sources/CoreRuntime/VMethodAttributes.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "project/V8ZProject.h"
#include "project/VMethodPath.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDesignNotices.h"
#include "database/dbdefinition.h"
#include "methods/VCommentManager.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VCurrentCode.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/GroupMgr.h"
#include "methods/V8ZRepository.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VFileMethodRepository.h"
#include "methods/VMethodList_json.h"
#include "methods/VMethodList_resource.h"
#include "methods/detail/MethodFileSupport.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "opening/V8ZDatabase_application.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VWildcard.h"
#include "resources/CPseudoResContainer.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "security/VSecurityManager.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace {
// Null means that no analysis is installed. The pointer is atomic because it can be set while
// commands on other threads read it.
std::atomic<VMethodAnalysisHook> sMethodAnalysis{nullptr};
}   // namespace

void SetMethodAnalysisHook(VMethodAnalysisHook inHook) { sMethodAnalysis.store(inHook); }

namespace coreruntime {

namespace {

using Cell = champvar_template<256>;

// Every kind of path the commands deal in, as a bit mask. The listing commands cut the caller's
// types down to these bits, and the resolving contexts use it to accept any kind.
constexpr int32_t kAllKinds = VMethodPath::kProjectMethod | VMethodPath::kDatabaseMethod | VMethodPath::kProjectForm |
                              VMethodPath::kTrigger | VMethodPath::kTableForm;
// Last index, inclusive, that the listing of database methods tries. Indexes start at 1.
constexpr int16_t kLastDatabaseMethod = 18;

// These values go straight to the error functions, so changing one changes what the running code
// is told. Some have a form for one path and a form for arrays, such as kErr_CommentLocked and
// kErr_CommentsLocked.
enum : int32_t {
    kErr_BadType = -9761,
    kErr_Compiled = -9762,
    kErr_Component = -9763,
    kErr_CommentLocked = -9764,
    kErr_CommentsLocked = -9765,
    kErr_MethodLocked = -9766,
    kErr_ListLocked = -9767,
    kErr_NoCode = -9768,
    kErr_BadAttribute = -9769,
    kErr_NoInfo = -9770,
    kErr_AttributesNotStored = -9771,
    kErr_CommentNotRead = -9772,
    kErr_CommentNotWritten = -9773,
    kErr_CodeNotLoaded = -9774,
    kErr_CodeNotSaved = -9775,
    kErr_NotCreated = -9776,
    kErr_OtherLanguage = -9777,
    kErr_EditorNotOpened = -9801,
    kErr_SameObjectName = -9802,
    kErr_UnnamedObject = -9803,
};

// Milliseconds between 0001-01-01 and 2000-01-01 (UTC) in toolbox stamps.
int64_t mp_StampOrigin()
{
    // Worked out on the first call and then kept. The language guarantees that a local static is
    // initialised once even when several threads arrive together.
    static const int64_t origin = [] {
        VTime t;
        t.FromUTCTime(2000, 1, 1);
        return t.GetStamp();
    }();
    return origin;
}

// Stamps count milliseconds from the start of 2000, so a time one second after it gives 1000 and
// an earlier time gives a negative number.
int64_t VTimeToStamp(const VTime& inTime) { return inTime.GetStamp() - mp_StampOrigin(); }

// ---------------------------------------------------------------------------
// Shared helpers

bool mp_SameName(const VString& inA, const VString& inB) { return inA.EqualToString(inB, false); }

VString mp_Concat(std::initializer_list<VString> inParts)
{
    VString text;
    for (const VString& part : inParts)
        text.AppendString(part);
    return text;
}

V8ZRepository_file* mp_Files(V8ZDatabase* inDatabase)
{
    // The repository's dynamic type is what tells a project from a binary database. Callers test
    // the result for null to choose their branch, and a null database gives null as well.
    return inDatabase != nullptr ? dynamic_cast<V8ZRepository_file*>(inDatabase->GetRepository()) : nullptr;
}

V8ZProject* mp_Project(V8ZDatabase* inDatabase)
{
    V8ZRepository_file* files = mp_Files(inDatabase);
    return files != nullptr ? files->GetProject() : nullptr;
}

// The repository of a binary database, whose code, stamps and method list
// are resources of its store.
V8ZRepository_resource* mp_Resources(V8ZDatabase* inDatabase)
{
    return inDatabase != nullptr ? dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository()) : nullptr;
}

CPseudoResContainer* mp_BinaryStore(V8ZDatabase* inDatabase)
{
    // Null for a project, so a non-null result also serves as the test for a binary database
    // wherever store stamps are used.
    return mp_Resources(inDatabase) != nullptr ? inDatabase->GetFirstResourceContainer() : nullptr;
}

// ---------------------------------------------------------------------------
// Method code of either kind of repository: the files of a project, the
// code resources of a binary database.

V8ZTokens* mp_RetainTokens(V8ZDatabase* inDatabase, int32_t inID, int16_t* outError)
{
    // The result is retained and the caller must adopt it. With neither kind of repository, null
    // comes back and outError is left as the caller set it, which is why GetCode gives its
    // variable a value first.
    if (V8ZRepository_file* files = mp_Files(inDatabase))
        return files->RetainTokensByID(inID, outError);
    if (V8ZRepository_resource* resources = mp_Resources(inDatabase))
        return resources->RetainTokensByID(inID, outError);
    return nullptr;
}

int16_t mp_GetLastModifiedDate(V8ZDatabase* inDatabase, int32_t inID, VTime& outTime)
{
    // Returns 0 on success. A database without either kind of repository gives -5, so callers can
    // treat any non-zero value as "no time known".
    if (V8ZRepository_file* files = mp_Files(inDatabase))
        return files->GetLastModifiedDate(inID, outTime);
    if (V8ZRepository_resource* resources = mp_Resources(inDatabase))
        return resources->GetLastModifiedDate(inID, outTime);
    return -5;
}

// A project method's file keeps its attributes line; a code resource holds
// the code alone.
int16_t mp_SaveTokens(V8ZDatabase* inDatabase, int32_t inID, V8ZTokens* inTokens, bool inProjectMethod)
{
    if (V8ZRepository_file* files = mp_Files(inDatabase))
        return files->SaveMethod(inID, inTokens, inProjectMethod);
    if (V8ZRepository_resource* resources = mp_Resources(inDatabase))
        return resources->SaveMethod(inID, inTokens);
    return -1;
}

// The identifier of a new project method (a file of that name, or a new
// code resource).
int16_t mp_CreateProjectMethod(V8ZDatabase* inDatabase, const VString& inName, int32_t& outID)
{
    // Zeroed first so that a failed creation cannot leave an old identifier behind; SetCode checks
    // both the returned error and this value. The resource repository gets no name here, because
    // the name is attached later by the method list's AddMethod.
    outID = 0;
    if (V8ZRepository_file* files = mp_Files(inDatabase))
        return files->CreateProjectMethod(inName, outID);
    if (V8ZRepository_resource* resources = mp_Resources(inDatabase))
        return resources->CreateProjectMethod(outID);
    return -1;
}

void mp_DeleteMethod(V8ZDatabase* inDatabase, int32_t inID)
{
    // Used to undo a creation that failed half way. The error is already being reported by then,
    // so the outcome of the deletion is dropped.
    if (V8ZRepository_file* files = mp_Files(inDatabase))
        (void)files->DeleteMethod(inID);
    else if (V8ZRepository_resource* resources = mp_Resources(inDatabase))
        (void)resources->DeleteMethod(inID);
}

void mp_InvalidateCompiledCode(V8ZDatabase* inDatabase)
{
    if (V8ZRepository_file* files = mp_Files(inDatabase))
        files->InvalidateCompiledCode();
    else if (V8ZRepository_resource* resources = mp_Resources(inDatabase))
        resources->InvalidateCompiledCode();
}

bool mp_HasCode(V8ZDatabase* inDatabase)
{
    // SetCode asks this before it writes, so that a database without a code repository is refused
    // at the same point as code that cannot be tokenized.
    return mp_Files(inDatabase) != nullptr || mp_Resources(inDatabase) != nullptr;
}

// The database of the running code; the host database for a component
// when the star was given.
V8ZDatabase* GetDatabase(runtime8zLink* inLink, bool inStar)
{
    V8ZDatabase* database = tableparams::Database(inLink);
    // The star changes something only for a component. If there is no host database, the component
    // itself is returned, so a caller that needs a host must still test IsComponent().
    if (database != nullptr && database->IsComponent() && inStar)
        if (V8ZDatabase* host = db_GetHostDatabase())
            return host;
    return database;
}

bool mp_Star(runtime8zLink* inLink, int inNumber)
{
    // The lower bound serves mp_TrailingStar, which passes 0 when the call has no parameters at
    // all.
    return inNumber >= 1 && inNumber <= inLink->fParameterCount && IsStarParam(inLink, inNumber);
}

// The star as the last parameter of the call.
bool mp_TrailingStar(runtime8zLink* inLink) { return mp_Star(inLink, inLink->fParameterCount); }

// The first table in number order with that name; null when it is in the
// trash or none matched.
VDB8ZTableProxy* FindTable(V8ZDatabase* inDatabase, const VString& inName)
{
    if (inDatabase == nullptr)
        return nullptr;
    // Table numbers start at 1 and may have gaps, hence the null test on each handle.
    for (short n = 1; n <= inDatabase->GetLastTableNo(); ++n) {
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(n);
        if (proxy == nullptr)
            continue;
        VString name;
        VDB8ZTableProxy::GetName(proxy, name);
        if (mp_SameName(name, inName))
            return proxy->IsTrashed() ? nullptr : proxy;
    }
    return nullptr;
}

VString mp_TableName(VDB8ZTableProxy* inTable)
{
    VString name;
    if (inTable != nullptr)
        VDB8ZTableProxy::GetName(inTable, name);
    return name;
}

// Number 0 stands for "no table", which is how project forms are addressed in the project's folder
// functions and in the layout cache key.
int16_t mp_TableNo(VDB8ZTableProxy* inTable) { return inTable != nullptr ? inTable->GetTableNo() : 0; }

VFormList* mp_FormList(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    if (inDatabase == nullptr)
        return nullptr;
    // A null table selects the project forms. A caller that failed to find a table must therefore
    // stop before it gets here, or it would work on the wrong list.
    return inTable != nullptr ? inDatabase->GetTableFormList(inTable) : inDatabase->GetProjectFormList();
}

// The forms of a list that are not in the trash, in list order.
void mp_FormNames(const VFormList* inList, std::vector<std::pair<int32_t, VString>>& outForms)
{
    if (inList == nullptr)
        return;
    std::vector<VFormInfoMinimal> infos;
    // Callers get identifier and name together, but listing uses the name, since the form's files
    // are found by name.
    inList->GetFormInfos(infos, 0);
    for (const VFormInfoMinimal& info : infos)
        outForms.emplace_back(info.fID, info.fName);
}

bool mp_Matches(const VString& inName, const VString& inFilter)
{
    // An empty pattern lets every name through, so an omitted parameter and an empty text behave
    // alike.
    return inFilter.IsEmpty() || MatchWildcard(inName, inFilter);
}

void mp_RaiseWithPath(runtime8zLink* inLink, int32_t inError, const VString& inPath)
{
    (void)ThrowError8ZWithPath(inLink->fBlock, inError, inPath);
}

void mp_RaiseWith(runtime8zLink* inLink, int32_t inError, const char* inKey, const VString& inValue)
{
    // The value travels in a bag under the given key, for errors whose text needs something other
    // than a path, such as the form name of an unnamed object.
    VValueBag bag;
    (void)bag.SetString(VValueBag::StKey(inKey), inValue);
    (void)ThrowError8Z(inLink->fBlock, inError, bag);
}

// ---------------------------------------------------------------------------
// Forms as layout documents: the named objects of a form's pages, in page
// order, with whether each has an object method. A form method and object
// methods are the form folder's "method.8zm" and "ObjectMethods/<name>.8zm".

struct LayoutObject {
    VString fName;
    // Taken from the form's JSON, not from the disk: it says that the object names a method.
    // Whether the file exists is found out later by mp_FormFileID.
    bool fHasMethod = false;
};

struct LayoutDocument {
    bool fRead = false;
    bool fHasFormMethod = false;
    std::vector<LayoutObject> fObjects;   // unnamed ones too, in order
    // The form's folder, against which the method files are resolved. It is set before the form
    // file is read, so it can be present even when the object list is empty.
    VRefPtr<VFolder> fFolder;
};

void mp_ReadLayout(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inForm, LayoutDocument& outDoc)
{
    // Starting from an empty document means that every early return below leaves no objects and no
    // form method, not remains of an earlier read.
    outDoc = LayoutDocument();
    V8ZProject* project = mp_Project(inDatabase);
    if (project == nullptr)
        return;
    outDoc.fFolder = AdoptRef(project->RetainFormFolder(mp_TableNo(inTable), inForm, eCheckExists));
    VRefPtr<VFile> file = AdoptRef(project->RetainFormFile(mp_TableNo(inTable), inForm, eCheckExists));
    VJSONValue value;
    // A missing file, unreadable JSON and a root that is not an object are treated alike: no error
    // is raised, and the form simply appears to have no methods.
    if (file == nullptr || !mrepo::ReadJSONFile(*file, value) || value.GetObject() == nullptr)
        return;
    outDoc.fRead = true;
    const VJSONObject* form = value.GetObject();
    VString method;
    // A "method" property that is absent, not a string or empty counts as no form method.
    outDoc.fHasFormMethod = form->GetPropertyAsString(VString("method"), method) && !method.IsEmpty();
    VJSONArray* pages = form->GetProperty(VString("pages")).GetArray();
    // The null tests sit in the loop conditions, so a form without "pages", or a page without
    // "objects", contributes nothing and the walk goes on.
    for (size_t p = 0; pages != nullptr && p < pages->GetCount(); ++p) {
        VJSONObject* page = pages->GetAt(p).GetObject();
        VJSONObject* objects = page != nullptr ? page->GetProperty(VString("objects")).GetObject() : nullptr;
        for (VIndex i = 0; objects != nullptr && i < objects->GetCount(); ++i) {
            const VJSONValue* object = objects->GetNthValue(i);
            LayoutObject entry;
            // The property name is the object's name unless the object carries its own "name". An
            // entry "Button1" with a non-empty "method" and no "name" therefore gives fName
            // "Button1" and fHasMethod true.
            entry.fName = *objects->GetNthName(i);
            VString objectMethod;
            entry.fHasMethod = object != nullptr && object->GetObject() != nullptr &&
                               object->GetObject()->GetPropertyAsString(VString("method"), objectMethod) &&
                               !objectMethod.IsEmpty();
            // An object may carry its own name; an empty one makes it unnamed.
            VString own;
            if (object != nullptr && object->GetObject() != nullptr &&
                object->GetObject()->GetPropertyAsString(VString("name"), own))
                entry.fName = own;
            outDoc.fObjects.push_back(entry);
        }
    }
}

// The method identifier of a file of the form folder (registered on first
// use); 0 when the file does not exist.
int32_t mp_FormFileID(V8ZDatabase* inDatabase, const LayoutDocument& inDoc, const VString& inRelative)
{
    V8ZRepository_file* files = mp_Files(inDatabase);
    if (files == nullptr || inDoc.fFolder == nullptr)
        return 0;
    // The relative name uses forward slashes, as in "ObjectMethods/<name>.8zm", so it is joined as
    // a POSIX path on every platform.
    VFilePath path = inDoc.fFolder->GetPath();
    path = VFilePath(path, inRelative, FPS_POSIX);
    VFile file(path);
    // The existence test comes before the lookup because the lookup registers the file: without
    // it, a method named in the JSON but absent from the disk would get an identifier.
    if (!file.Exists())
        return 0;
    return files->GetMethodFileRepository()->GetMethodID(&file, true);
}

int32_t mp_FormMethodID(V8ZDatabase* inDatabase, const LayoutDocument& inDoc)
{
    // Both conditions are needed: the form must name a method in its JSON and the file must exist.
    // Either one missing gives 0.
    return inDoc.fHasFormMethod ? mp_FormFileID(inDatabase, inDoc, VString("method.8zm")) : 0;
}

int32_t mp_ObjectMethodID(V8ZDatabase* inDatabase, const LayoutDocument& inDoc, const VString& inObject)
{
    // The object's fHasMethod flag is not looked at here. Both callers test it first, so that a
    // leftover file of an object that names no method is not taken for its code.
    return mp_FormFileID(inDatabase, inDoc, V8ZProject::GetFormObjectMethodFileName(inObject));
}

const LayoutObject* FindLayoutObject(const LayoutDocument& inDoc, const VString& inName)
{
    // Unnamed objects are passed over, so an empty search name finds nothing. The returned pointer
    // leads into the document's vector and is good only while that document lives unchanged.
    for (const LayoutObject& object : inDoc.fObjects)
        if (!object.fName.IsEmpty() && mp_SameName(object.fName, inName))
            return &object;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Listing paths

class VMethodPathSearchContext : public VObject {
public:
    // One context serves one listing: it carries the database, the mask of wanted kinds and the
    // optional stamp filter through all the listing functions, and gathers the highest stamp on
    // the way.
    VMethodPathSearchContext(V8ZDatabase* inDatabase, int32_t inTypes) : fDatabase(inDatabase), fTypes(inTypes) {}

    // A project compares each method file's time with the stamp; a binary
    // database fetches once the identifiers of the code resources its store
    // stamped after it.
    void SetStampFilter(int64_t inStamp)
    {
        fStamp = inStamp;
        // The state is reset before the early return, so a stamp of 0 or less switches an earlier
        // filter off and the listing is complete again.
        fModified.clear();
        fActive = false;
        if (inStamp <= 0 || fDatabase == nullptr)
            return;
        if (CPseudoResContainer* store = mp_BinaryStore(fDatabase)) {
            // Store stamps are 32-bit: a larger stamp is later than all of them.
            if (inStamp < int64_t(INT32_MAX))
                (void)store->GetResIDListGreaterStamp(kMethodCodeResourceType, uint32_t(inStamp), fModified);
            // IsFilteredMethodID searches this list with a binary search, which needs it sorted.
            std::sort(fModified.begin(), fModified.end());
        }
        // Set even when the list of changed resources is empty. An active filter with an empty
        // list means "nothing changed", whereas an inactive one lets everything through.
        fActive = true;
    }
    // False when the method is to be skipped; in a project the method's
    // stamp updates the highest stamp seen.
    bool IsFilteredMethodID(int32_t inID)
    {
        // Identifier 0 means that there is no code, so nothing is listed for it, with or without a
        // filter.
        if (inID == 0)
            return false;
        if (mp_Resources(fDatabase) != nullptr)
            return !fActive || std::binary_search(fModified.begin(), fModified.end(), inID);
        V8ZRepository_file* files = mp_Files(fDatabase);
        VTime time;
        // In a project, a method whose file time cannot be read is left out even when no stamp was
        // given.
        if (files == nullptr || files->GetLastModifiedDate(inID, time) != 0 || time.IsNullDate())
            return false;
        const int64_t stamp = VTimeToStamp(time);
        // Updated before the filter is applied, so unchanged methods count too. If only listed
        // methods counted, a call that found nothing new would hand back 0 and the next call would
        // list everything again.
        fHighest = std::max(fHighest, stamp);
        // Strictly later: after a call that handed back 5000, a method stamped 5000 is not listed
        // again, while one stamped 5001 is.
        return !fActive || stamp > fStamp;
    }
    // A binary listing with a stamp is complete once it holds as many
    // paths as changed code resources.
    bool IsComplete(size_t inListed) const
    {
        // Lets the loops stop early: in a binary listing each path counted has passed the search
        // in fModified, so once the counts match there is nothing left to find. A project has no
        // such list and is walked to the end.
        return fActive && mp_Resources(fDatabase) != nullptr && inListed >= fModified.size();
    }
    // The stamp handed back: the highest seen in a project, the store's
    // own stamp in a binary database.
    int64_t GetHandedBackStamp() const
    {
        // A binary database gives its store's stamp whatever was listed, since fHighest is updated
        // for projects only.
        if (CPseudoResContainer* store = mp_BinaryStore(fDatabase))
            return int64_t(store->GetDatabaseStamp());
        return fHighest;
    }
    // One common bit is enough, so a call with two kinds asks whether either is wanted.
    bool Accepts(int32_t inKind) const { return (fTypes & inKind) != 0; }

    V8ZDatabase* fDatabase;
    int32_t fTypes;
    int64_t fStamp = 0;
    bool fActive = false;
    // Stays 0 when no method file with a readable time was met, and so does the stamp handed back
    // for a project.
    int64_t fHighest = 0;
    std::vector<int32_t> fModified;   // binary databases: sorted identifiers
};

// Paths are gathered first, then handed to the array at once.
using PathList = std::vector<VString>;

VString mp_PathText(const VMethodPath& inPath)
{
    VString text;
    inPath.GetPath(text);
    return text;
}

// The form method and object methods of one form; 0 or the error raised.
int32_t GetFormMethodsPaths(runtime8zLink* inLink, VMethodPathSearchContext& ioContext, VDB8ZTableProxy* inTable,
                            const VString& inForm, PathList& ioPaths)
{
    // The form is read anew for each listing. Its methods are found from the names in its JSON, so
    // a stray method file that no object refers to is not listed.
    LayoutDocument doc;
    mp_ReadLayout(ioContext.fDatabase, inTable, inForm, doc);
    const VString table = mp_TableName(inTable);
    VMethodPath path;
    // The identifier test comes first and the filter second, because the filter also records the
    // stamp and should do so only for a method that exists.
    if (const int32_t id = mp_FormMethodID(ioContext.fDatabase, doc); id != 0 && ioContext.IsFilteredMethodID(id)) {
        if (inTable != nullptr)
            path.InitFromTableFormMethod(table, inForm);
        else
            path.InitFromProjectFormMethod(inForm);
        ioPaths.push_back(mp_PathText(path));
    }
    std::vector<VString> seen;
    for (const LayoutObject& object : doc.fObjects) {
        if (object.fName.IsEmpty()) {
            // An unnamed object without a method is harmless and skipped. With a method it stops
            // the listing, since its path could not be written.
            if (!object.fHasMethod)
                continue;
            VString form = inForm;
            // The error shows a table form as "[table]form" and a project form by its name alone.
            if (inTable != nullptr)
                form = mp_Concat({VString("["), table, VString("]"), inForm});
            mp_RaiseWith(inLink, kErr_UnnamedObject, "form", form);
            return kErr_UnnamedObject;
        }
        if (inTable != nullptr)
            path.InitFromTableFormObjectMethod(table, inForm, object.fName);
        else
            path.InitFromProjectFormObjectMethod(inForm, object.fName);
        // Names must be unique over all pages of the form, because the path holds no page. Objects
        // without a method count as well: two objects called "Total" are an error even if only one
        // of them has code.
        const bool again = std::any_of(seen.begin(), seen.end(),
                                       [&](const VString& inSeen) { return mp_SameName(inSeen, object.fName); });
        if (again) {
            mp_RaiseWithPath(inLink, kErr_SameObjectName, mp_PathText(path));
            return kErr_SameObjectName;
        }
        seen.push_back(object.fName);
        if (!object.fHasMethod)
            continue;
        // The path was built above, before the duplicate test needed it, and is used here only if
        // the method file exists and passes the filter.
        const int32_t id = mp_ObjectMethodID(ioContext.fDatabase, doc, object.fName);
        if (id != 0 && ioContext.IsFilteredMethodID(id))
            ioPaths.push_back(mp_PathText(path));
    }
    return 0;
}

int32_t mp_ListForms(runtime8zLink* inLink, VMethodPathSearchContext& ioContext, VDB8ZTableProxy* inTable,
                     PathList& ioPaths, const VString& inFilter = VString())
{
    std::vector<std::pair<int32_t, VString>> forms;
    mp_FormNames(mp_FormList(ioContext.fDatabase, inTable), forms);
    for (const auto& [id, name] : forms) {
        if (!mp_Matches(name, inFilter))
            continue;
        // The first bad form ends the whole listing, and its error is passed up. Paths gathered
        // before it stay in ioPaths, which the commands still hand to the caller.
        if (const int32_t err = GetFormMethodsPaths(inLink, ioContext, inTable, name, ioPaths))
            return err;
    }
    return 0;
}

int32_t GetAllMethodsPaths(runtime8zLink* inLink, VMethodPathSearchContext& ioContext, PathList& ioPaths)
{
    // The order of the result is fixed by this sequence: project methods, project forms, database
    // methods, then table by table the trigger followed by the table's forms.
    V8ZDatabase* database = ioContext.fDatabase;
    VMethodPath path;
    if (ioContext.Accepts(VMethodPath::kProjectMethod))
        if (VMethodList* list = database->GetProjectMethodList())
            for (VMethodListIterator it(list); it.GetCurrent() != nullptr && !ioContext.IsComplete(ioPaths.size());
                 it._Next()) {
                VMethodInfo* info = it.GetCurrent();
                // The trash test stands before the filter so that a trashed method does not raise
                // the highest stamp seen.
                if (info->IsTrashed() || !ioContext.IsFilteredMethodID(info->GetID()))
                    continue;
                VString name;
                info->GetName(name);
                path.InitFromProjectMethod(name);
                ioPaths.push_back(mp_PathText(path));
            }
    if (ioContext.Accepts(VMethodPath::kProjectForm))
        if (const int32_t err = mp_ListForms(inLink, ioContext, nullptr, ioPaths))
            return err;
    // A component offers only its project methods and project forms. Nothing below, neither
    // database methods nor anything attached to a table, applies to it.
    if (database->IsComponent())
        return 0;
    if (ioContext.Accepts(VMethodPath::kDatabaseMethod))
        for (int16_t index = 1; index <= kLastDatabaseMethod && !ioContext.IsComplete(ioPaths.size()); ++index) {
            const int32_t id = database->GetDatabaseMethodID(index);
            VString name;
            // Three reasons to skip an index: no code, no path name for it, or no change since the
            // stamp. The filter is last because it records the stamp of what it is asked about.
            if (id == 0 || !VMethodPath::GetDatabaseMethodPathName(index, name) || !ioContext.IsFilteredMethodID(id))
                continue;
            path.InitFromDatabaseMethod(name);
            ioPaths.push_back(mp_PathText(path));
        }
    // The walk over the tables is saved when neither of its two kinds was asked for.
    if (!ioContext.Accepts(VMethodPath::kTrigger | VMethodPath::kTableForm))
        return 0;
    for (short n = 1; n <= database->GetLastTableNo() && !ioContext.IsComplete(ioPaths.size()); ++n) {
        VDB8ZTableProxy* table = database->GetCritHandle(n);
        // Numbers without a table and tables in the trash are passed over, along with the triggers
        // and forms that belong to them.
        if (table == nullptr || table->IsTrashed())
            continue;
        if (ioContext.Accepts(VMethodPath::kTrigger)) {
            const int32_t id = database->GetTriggerMethodID(table);
            if (id != 0 && ioContext.IsFilteredMethodID(id)) {
                path.InitFromTriggerMethod(mp_TableName(table));
                ioPaths.push_back(mp_PathText(path));
            }
        }
        if (ioContext.Accepts(VMethodPath::kTableForm))
            if (const int32_t err = mp_ListForms(inLink, ioContext, table, ioPaths))
                return err;
    }
    return 0;
}

int32_t GetMethodsPathsFromGroup(runtime8zLink* inLink, VMethodPathSearchContext& ioContext, const GroupMgr& inGroups,
                                 const Object8ZGroup& inGroup, PathList& ioPaths, int inDepth)
{
    V8ZDatabase* database = ioContext.fDatabase;
    VMethodPath path;
    std::vector<VString> members;
    inGroup.GetMemberNames(eGroupObj_Method, members);
    if (ioContext.Accepts(VMethodPath::kProjectMethod))
        if (VMethodList* list = database->GetProjectMethodList())
            for (const VString& name : members) {
                VRefPtr<VMethodInfo> info = AdoptRef(list->RetainMethodInfo(name));
                // Groups refer to methods by name, so a name may no longer lead to a method. Such
                // members are skipped without an error.
                if (info == nullptr || info->IsTrashed() || !ioContext.IsFilteredMethodID(info->GetID()))
                    continue;
                // The path is built from the name in the method list, not from the group's entry,
                // so its spelling is that of the method itself.
                VString own;
                info->GetName(own);
                path.InitFromProjectMethod(own);
                ioPaths.push_back(mp_PathText(path));
            }
    inGroup.GetMemberNames(eGroupObj_Table, members);
    if (ioContext.Accepts(VMethodPath::kTrigger))
        for (const VString& name : members) {
            VDB8ZTableProxy* table = FindTable(database, name);
            // FindTable gives null for an unknown or trashed table. Turning that into identifier 0
            // lets one test cover both "no table" and "no trigger".
            const int32_t id = table != nullptr ? database->GetTriggerMethodID(table) : 0;
            if (id != 0 && ioContext.IsFilteredMethodID(id)) {
                path.InitFromTriggerMethod(mp_TableName(table));
                ioPaths.push_back(mp_PathText(path));
            }
        }
    inGroup.GetMemberNames(eGroupObj_Form, members);
    for (const VString& entry : members) {
        // "[table]form" for a table form, the name alone for a project form.
        VDB8ZTableProxy* table = nullptr;
        VString form = entry;
        // Positions are 1-based. In "[Invoices]Entry" the bracket closes at 10, so the table name
        // is 8 characters from 2 and the form name is the 5 characters from 11.
        const VIndex close = entry.FindUniChar(']');
        if (entry.GetLength() > 0 && entry[0] == '[' && close > 1) {
            VString tableName;
            entry.GetSubString(2, close - 2, tableName);
            entry.GetSubString(close + 1, entry.GetLength() - close, form);
            table = FindTable(database, tableName);
            // An entry with an unknown table must be dropped here: with a null table the code
            // below would look for a project form of that name.
            if (table == nullptr)
                continue;
        }
        if (!ioContext.Accepts(table != nullptr ? VMethodPath::kTableForm : VMethodPath::kProjectForm))
            continue;
        VFormList* list = mp_FormList(database, table);
        // Checked against the form list before any path is turned into files, so a stale group
        // entry is skipped.
        if (list == nullptr || list->GetFormIDFromName(form) == 0)
            continue;
        if (const int32_t err = GetFormMethodsPaths(inLink, ioContext, table, form, ioPaths))
            return err;
    }
    // Groups form a tree; the depth bound defends the walk.
    inGroup.GetMemberNames(eGroupObj_Group, members);
    // The first call has depth 0 and a subgroup is entered while the depth is below 64, so a group
    // that contains itself ends the recursion instead of exhausting the stack. Unknown subgroup
    // names are passed over.
    for (const VString& name : members)
        if (const Object8ZGroup* sub = inGroups.FindGroupByName(name); sub != nullptr && inDepth < 64)
            if (const int32_t err = GetMethodsPathsFromGroup(inLink, ioContext, inGroups, *sub, ioPaths, inDepth + 1))
                return err;
    return 0;
}

// ---------------------------------------------------------------------------
// Arrays of the calling convention

bool mp_IsTextValue(runtime8zLink* inLink, int inNumber)
{
    // Tells the two forms of many commands apart: a text in this position means one path, and
    // anything else is read as an array of paths.
    const uint8_t kind = GetParamKind(inLink, inNumber);
    return IsAlphaKind(kind) && !IsArrayKind(kind);
}

int mp_ArraySize(runtime8zLink* inLink, int inNumber, uint8_t& outKind)
{
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, inNumber, true));
    Cell array;
    BuildEmptyCV(CV_Undefined, 0, &array);
    // Returns -1 for anything that is not a readable array, which keeps "no array" apart from an
    // empty array with size 0. outKind is then undefined, not left over from an earlier call.
    outKind = CV_Undefined;
    if (!source || source->GetValue(array) != kDS_OK || !IsArrayKind(array.fKind))
        return -1;
    outKind = array.fKind;
    return GetArraySize(&array);
}

// The paths and texts of a writing command: a path and a text, or two text
// arrays of one size (syntax error 74 otherwise); false when refused.
bool mp_ReadPathsAndTexts(runtime8zLink* inLink, bool inSingle, std::vector<VString>& outPaths,
                          std::vector<VString>& outTexts)
{
    // The caller decides the form from the first parameter and passes it in, so that its own later
    // branches and this function agree.
    if (inSingle) {
        VString path, text;
        if (!GetStringParam(inLink, 1, path) || !GetStringParam(inLink, 2, text))
            return false;
        outPaths.push_back(path);
        outTexts.push_back(text);
        return true;
    }
    uint8_t kind = 0;
    const int pathCount = mp_ArraySize(inLink, 1, kind);
    // Worked out before the next call because that call overwrites kind. An array kind is turned
    // into the kind of its elements, which lets any text array pass and not just one exact array
    // type.
    const bool textPaths = pathCount >= 0 && IsAlphaKind(GuessBestArrayElementKind(kind));
    const int textCount = mp_ArraySize(inLink, 2, kind);
    const bool textTexts = textCount >= 0 && IsAlphaKind(GuessBestArrayElementKind(kind));
    // Path i belongs to text i, so arrays of different sizes are refused before anything is read
    // or locked.
    if (!textPaths || !textTexts || pathCount != textCount) {
        SyntaxError(inLink->fBlock, 74);
        return false;
    }
    return systemcmds::GetTextArrayParam(inLink, 1, outPaths) && systemcmds::GetTextArrayParam(inLink, 2, outTexts);
}

// Hands a text array to the array variable of a parameter.
bool mp_WriteTextArray(runtime8zLink* inLink, int inNumber, const std::vector<VString>& inTexts)
{
    // The array is built in a local cell first, so the variable of the caller is not touched until
    // every element has been added.
    Cell array;
    BuildEmptyCV(CV_Undefined, 0, &array);
    if (NewArray(&array, CV_StrUnicodeArray, 0, 0) != kCV_OK)
        return false;
    bool ok = true;
    for (size_t i = 0; i < inTexts.size() && ok; ++i)
        ok = AddStringToArray(&array, inTexts[i]) == kCV_OK;
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSource(inLink, inNumber, false));
    if (!ok || !target) {
        // Until SetValue is called with the hand-over option, the cell belongs to this function
        // and must be disposed of on each failure after NewArray succeeded.
        DisposeCV(&array);
        (void)ReportDataSourceError(inLink->fBlock, kDS_NoMemory, CV_StrUnicodeArray);
        return false;
    }
    // With kDSOpt_HandOver the array passes to the target, so there is no disposal here.
    return ReportDataSourceError(inLink->fBlock, target->SetValue(array, kDSOpt_HandOver), CV_StrUnicodeArray);
}

bool mp_WriteText(runtime8zLink* inLink, int inNumber, const VString& inText)
{
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSource(inLink, inNumber, false));
    return target && ReportDataSourceError(inLink->fBlock, target->SetString(inText), CV_StrUnicode);
}

bool mp_WriteReal(runtime8zLink* inLink, int inNumber, double inValue)
{
    // Stamps go back to the language as reals. A double holds every whole number up to
    // 9007199254740992 exactly, far more milliseconds than present dates need.
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSource(inLink, inNumber, false));
    return target && ReportDataSourceError(inLink->fBlock, target->SetReal(inValue), CV_Real);
}

// The optional parameter at inNumber that is not the star: true with its
// value when present.
bool mp_OptionalText(runtime8zLink* inLink, int inNumber, VString& outText)
{
    // False covers three cases: the parameter is missing, it is the star, or it cannot be read as
    // text. The star test keeps a call such as "array, *" from taking the star for a pattern.
    if (inNumber > inLink->fParameterCount || mp_Star(inLink, inNumber))
        return false;
    return GetStringParam(inLink, inNumber, outText);
}

bool mp_HasParam(runtime8zLink* inLink, int inNumber)
{
    // Looks only at presence, not at the type, so it suits numbers and stamps as well as texts.
    return inNumber <= inLink->fParameterCount && !mp_Star(inLink, inNumber);
}

// ---------------------------------------------------------------------------
// Resolution

class VCodeDescriptorSearchContext : public VObject {
public:
    // One context serves all the paths of a command. inKinds limits which paths resolve,
    // inFormObjects admits object methods, and inExistingOnly refuses paths whose code has yet to
    // be created.
    VCodeDescriptorSearchContext(V8ZDatabase* inDatabase, int32_t inKinds, bool inFormObjects, bool inExistingOnly)
        : fDatabase(inDatabase), fKinds(inKinds), fFormObjects(inFormObjects), fExistingOnly(inExistingOnly)
    {}
    // The layout document of a form, read once per context.
    const LayoutDocument& GetLayout(VDB8ZTableProxy* inTable, int32_t inFormID, const VString& inForm)
    {
        // The table number is part of the key because a form identifier alone need not be unique
        // between tables. Project forms use table number 0.
        auto key = std::make_pair(mp_TableNo(inTable), inFormID);
        auto it = fLayouts.find(key);
        // The document is stored even when the form could not be read, so a broken form is tried
        // once and not for each path. Map entries do not move, so the returned reference stays
        // good while the context lives.
        if (it == fLayouts.end()) {
            it = fLayouts.emplace(key, LayoutDocument()).first;
            mp_ReadLayout(fDatabase, inTable, inForm, it->second);
        }
        return it->second;
    }

    V8ZDatabase* fDatabase;
    int32_t fKinds;
    // When false, a path with an object name resolves to nothing instead of falling back to the
    // method of its form.
    bool fFormObjects;
    // When false, a descriptor with method identifier 0 may come back. It stands for code that can
    // be created, and callers must test for it before using the identifier.
    bool fExistingOnly;
    std::map<std::pair<int16_t, int32_t>, LayoutDocument> fLayouts;
};

VCodeDescriptor* RetainFormCodeDescriptor(VCodeDescriptorSearchContext& ioContext, const VMethodPath& inPath,
                                          VDB8ZTableProxy* inTable)
{
    VFormList* list = mp_FormList(ioContext.fDatabase, inTable);
    // The identifier is found from the path's name and the name is then read back from the list,
    // so the descriptor and the layout use the list's own spelling.
    const int32_t formID = list != nullptr ? list->GetFormIDFromName(inPath.GetName()) : 0;
    if (formID == 0)
        return nullptr;
    VString formName;
    (void)list->GetFormNameFromID(formID, formName);
    const LayoutDocument& doc = ioContext.GetLayout(inTable, formID, formName);
    if (!inPath.GetObjectName().IsEmpty()) {
        if (!ioContext.fFormObjects)
            return nullptr;
        const LayoutObject* object = FindLayoutObject(doc, inPath.GetObjectName());
        if (object == nullptr)
            return nullptr;
        // An object that names no method, or whose file is missing, has identifier 0. The next
        // test refuses that if existing code was asked for; otherwise the descriptor marks a
        // method still to be made.
        const int32_t id = object->fHasMethod ? mp_ObjectMethodID(ioContext.fDatabase, doc, object->fName) : 0;
        if (id == 0 && ioContext.fExistingOnly)
            return nullptr;
        return new VFormObjectMethodDesc(ioContext.fDatabase, inTable, formID, id, formName, object->fName,
                                         object->fName);
    }
    const int32_t id = mp_FormMethodID(ioContext.fDatabase, doc);
    if (id == 0 && ioContext.fExistingOnly)
        return nullptr;
    // The descriptor is new and unowned, and the caller has to adopt it. RetainCodeDescriptor
    // passes it on under the same rule.
    return new VFormMethodDesc(ioContext.fDatabase, inTable, id, formID, formName);
}

// A retained descriptor of the code a path names, or null with the error
// raised (-9768 with the path when nothing more precise was).
VCodeDescriptor* RetainCodeDescriptor(runtime8zLink* inLink, const VString& inPath,
                                      VCodeDescriptorSearchContext& ioContext, int32_t& outError)
{
    outError = 0;
    VMethodPath path(inPath);
    V8ZDatabase* database = ioContext.fDatabase;
    VCodeDescriptor* found = nullptr;
    // Masking turns a kind the command does not accept into 0, which matches no branch below, so
    // such a path ends with the same error as one that names nothing.
    const int32_t kind = path.GetKind() & ioContext.fKinds;
    if (database != nullptr && kind == VMethodPath::kProjectMethod && !path.GetName().IsEmpty()) {
        VMethodList* list = database->GetProjectMethodList();
        VRefPtr<VMethodInfo> info = AdoptRef(list != nullptr ? list->RetainMethodInfo(path.GetName()) : nullptr);
        // A trashed method resolves to nothing, even when creation is allowed: the branch for new
        // methods asks for a null info, so the name of a trashed method cannot be created a second
        // time through a path.
        if (info != nullptr && !info->IsTrashed()) {
            VString name;
            info->GetName(name);
            found = new VProjectMethodDesc(database, name, info->GetID());
        } else if (info == nullptr && !ioContext.fExistingOnly) {
            // Identifier 0 marks a project method that does not exist yet. The name comes from the
            // path and is checked for validity only when SetCode creates the method.
            found = new VProjectMethodDesc(database, path.GetName(), 0);
        }
    } else if (database != nullptr && kind == VMethodPath::kProjectForm && !path.GetName().IsEmpty()) {
        found = RetainFormCodeDescriptor(ioContext, path, nullptr);
    } else if (database != nullptr && !database->IsComponent()) {
        int32_t index = 0;
        if (kind == VMethodPath::kDatabaseMethod &&
            VMethodPath::GetDatabaseMethodIndexFromPathName(path.GetName(), index)) {
            // Database methods, triggers and table forms are reached only when the database is not
            // a component, in line with what GetAllMethodsPaths lists.
            if (database->GetDatabaseMethodID(int16_t(index)) != 0 || !ioContext.fExistingOnly)
                found = new VDatabaseMethodDesc(database, int16_t(index));
        } else if (kind == VMethodPath::kTrigger && !path.GetTableName().IsEmpty()) {
            VDB8ZTableProxy* table = FindTable(database, path.GetTableName());
            if (table != nullptr && (database->GetTriggerMethodID(table) != 0 || !ioContext.fExistingOnly))
                found = new VTriggerMethodDesc(table);
        } else if (kind == VMethodPath::kTableForm && !path.GetTableName().IsEmpty() && !path.GetName().IsEmpty()) {
            if (VDB8ZTableProxy* table = FindTable(database, path.GetTableName()))
                found = RetainFormCodeDescriptor(ioContext, path, table);
        }
    }
    if (found == nullptr) {
        // The one place where an unresolved path is reported. Callers that get null must not raise
        // the same error again.
        outError = kErr_NoCode;
        mp_RaiseWithPath(inLink, kErr_NoCode, inPath);
    }
    return found;
}

// The path of the code the process runs, or an empty text.
VString mp_CurrentPath(runtime8zLink* inLink)
{
    VRefPtr<VCodeDescriptor> descriptor =
        AdoptRef(RetainCurrentCodeDescriptor(valuecmds::Interpreted(inLink), tableparams::Database(inLink)));
    VMethodPath path;
    // Code that has no path, or no descriptor, gives an empty text and raises nothing.
    return descriptor != nullptr && descriptor->GetMethodPath(path) ? mp_PathText(path) : VString();
}

// ---------------------------------------------------------------------------
// Locks

// The method access mode of each process (0 to 2; 0 until set), by the
// identifier of the process's outermost language context. Identifiers are
// never given twice, so a process never finds the mode of an earlier one.
class VMethodAccessModes {
public:
    static int32_t Get(uint32_t inContextID)
    {
        std::lock_guard<std::mutex> guard(sMutex);
        auto it = sModes.find(inContextID);
        // A process that never set a mode has no entry and gets 0.
        return it != sModes.end() ? it->second : 0;
    }
    static void Set(uint32_t inContextID, int32_t inMode)
    {
        std::lock_guard<std::mutex> guard(sMutex);
        // Mode 0 is the default, so storing it means removing the entry. The map holds only the
        // processes that asked for something else.
        if (inMode == 0)
            sModes.erase(inContextID);
        else
            sModes[inContextID] = inMode;
    }

private:
    // Guards the map, which processes running on different threads share. Both functions hold it
    // for the whole of their access.
    static inline std::mutex sMutex;
    static inline std::map<uint32_t, int32_t> sModes;
};

// The identifier of the language context that owns the calling process;
// 0 without one.
uint32_t mp_OwnerContextID(runtime8zLink* inLink)
{
    // Goes up from the running context to the one that owns the process, so that a mode set in one
    // method holds for the commands run by its other methods. A missing link in the chain gives 0.
    VDBLanguageContext_interpreted* context = valuecmds::Interpreted(inLink);
    VDBLanguageContext* owner = context != nullptr ? context->GetParentOwner() : nullptr;
    VDBLanguageContext_interpreted* interpreted =
        owner != nullptr ? VDBLanguageContext_interpreted::From(owner) : nullptr;
    return interpreted != nullptr ? interpreted->GetContextID() : 0;
}

int32_t mp_AccessMode(runtime8zLink* inLink)
{
    const uint32_t id = mp_OwnerContextID(inLink);
    // Identifier 0 means that no owner was found. It is not looked up and counts as mode 0.
    return id != 0 ? VMethodAccessModes::Get(id) : 0;
}

uint32_t mp_LockOptions(runtime8zLink* inLink)
{
    // Mode 1 tries again for a while, mode 2 asks the user, and mode 0 gives up after a single
    // attempt.
    switch (mp_AccessMode(inLink)) {
        case 1:
            return V8ZUserLockManager::kLockOption_Retry;
        case 2:
            return V8ZUserLockManager::kLockOption_AskUser;
        default:
            return V8ZUserLockManager::kLockOption_OneAttempt;
    }
}

// The design-object locks one command holds; all go when it returns.
class VMethodResourcesUserLock : public VObject {
public:
    // Declare it as a local of the command: the locks are reference-counted members, so they are
    // let go when it goes out of scope, on every return path.
    VMethodResourcesUserLock(V8ZDatabase* inDatabase, uint32_t inOptions) : fDatabase(inDatabase), fOptions(inOptions)
    {}

    bool AcquireProjectMethodList() { return _Acquire(fMethodList, {{"method_list", 0}}, nullptr); }
    bool AcquireMethod(VCodeDescriptor* inDescriptor)
    {
        const int32_t id = inDescriptor != nullptr ? inDescriptor->GetMethodID() : 0;
        // A method that does not exist yet has no identifier to lock. Callers test for that first
        // and rely on the method list lock when they create one.
        if (id == 0)
            return false;
        // A second request for the same method succeeds at once with the lock already held,
        // instead of competing with itself.
        if (fMethods.count(id) != 0)
            return true;
        VRefPtr<V8ZUserLock> lock;
        if (!_Acquire(lock, {{"method", id}}, "LOCKED_CS_ExplainCantEdit"))
            return false;
        // Stored only after success, so a refused lock leaves no entry that would later pass for a
        // held one.
        fMethods[id] = lock;
        return true;
    }
    bool AcquireMultipleMethods(const std::vector<VCodeDescriptor*>& inDescriptors)
    {
        // Can be used once per object: a second set of methods cannot be added to the lock already
        // held.
        if (fSeveral != nullptr)
            return false;
        std::vector<V8ZLockedObject> objects;
        for (VCodeDescriptor* descriptor : inDescriptors)
            if (descriptor->GetMethodID() != 0 && fMethods.count(descriptor->GetMethodID()) == 0)
                objects.push_back({"method", descriptor->GetMethodID()});
        // All the methods go into one request, so one answer covers the entire set. With nothing
        // left to lock, for instance when every path is new, the result is true.
        return objects.empty() || _Acquire(fSeveral, objects, "LOCKED_CS_ExplainCantEdit");
    }
    bool AcquireGroupManager() { return _Acquire(fGroups, {{"explorer_groups", 0}}, nullptr); }
    // Null until AcquireProjectMethodList has succeeded. The method list functions that change
    // names or attributes are given this lock, so the list must be locked before they are called.
    V8ZUserLock* GetMethodListLock() const { return fMethodList.Get(); }

private:
    bool _Acquire(VRefPtr<V8ZUserLock>& ioLock, const std::vector<V8ZLockedObject>& inObjects, const char* inExplain)
    {
        // Asking again for a lock already held is a success, so callers need not keep track of
        // what they have taken.
        if (ioLock != nullptr)
            return true;
        V8ZUserLockManager* manager = fDatabase != nullptr ? fDatabase->GetUserLockManager() : nullptr;
        if (manager == nullptr)
            return false;
        ioLock = AdoptRef(manager->AcquireWithOptions("LOCKED_CS_Method",
                                                      inExplain != nullptr ? inExplain : "LOCKED_CS_ExplainRetryLater",
                                                      nullptr, fOptions, inObjects));
        return ioLock != nullptr;
    }

    V8ZDatabase* fDatabase;
    uint32_t fOptions;
    VRefPtr<V8ZUserLock> fMethodList;
    std::map<int32_t, VRefPtr<V8ZUserLock>> fMethods;
    VRefPtr<V8ZUserLock> fSeveral;
    VRefPtr<V8ZUserLock> fGroups;
};

// ---------------------------------------------------------------------------
// Code text

const char kAttributesMarker[] = "%attributes";

// The two-letter code of the command language in use.
VString mp_LanguageCode()
{
    // Two codes are possible: "fr" for a current language that is not US English and has dialect
    // 1036, and "en" for everything else, including no language at all. SetCode compares the code
    // in an attributes line with it.
    VLegacyLanguage* language = VLegacyLanguage::GetCurrent();
    return VString(language != nullptr && !language->IsEnglishUS() && language->GetLanguageDialect() == 1036 ? "fr"
                                                                                                             : "en");
}

bool GetAttributes(VMethodInfo* inInfo, V8ZDatabase* inDatabase, VJSONObject& ioObject, bool inWithAccess,
                   bool inWithFolder);
VJSONObject* mp_NewMethodAttributes(V8ZDatabase* inDatabase);

// "//%attributes = {...} comment added and reserved by 8Z."; empty when the
// JSON cannot be written. A binary method's stored attributes are those of
// its legacy record, its groups by name.
void GetMethodAttributesString(VMethodInfo* inInfo, V8ZDatabase* inDatabase, bool inWithFolder, VString& outText)
{
    // Cleared first, so that each early return below leaves the empty text that signals failure.
    outText.Clear();
    VRefPtr<VJSONObject> attributes = AdoptRef(new VJSONObject);
    if (inInfo != nullptr) {
        VRefPtr<VJSONObject> stored = AdoptRef(inInfo->RetainAttributes());
        // The stored attributes are cloned because the next lines remove and add keys. Without the
        // copy, reading a method's code would change its attributes in the list.
        if (stored != nullptr)
            attributes = AdoptRef(mrepo::CloneObject(stored.Get()));
        else if (!GetAttributes(inInfo, inDatabase, *attributes, true, false))
            return;
        (void)attributes->RemoveProperty(VString("folder"));
        (void)attributes->RemoveProperty(VString("lang"));
        // The folder is looked up now instead of being taken from the stored attributes, so the
        // line shows where the method is at this moment. A method outside every folder gets no
        // "folder" key.
        if (inWithFolder) {
            GroupMgr groups(inDatabase);
            VString name;
            inInfo->GetName(name);
            if (const Object8ZGroup* group = groups.FindGroupOfMethod(name))
                if (!attributes->SetPropertyAsString(VString("folder"), group->GetName()))
                    return;
        }
    }
    // Added for every kind of method. Without an info, as for a trigger, the object holds just
    // this key and the line reads //%attributes = {"lang":"en"} comment added and reserved by 8Z.
    if (!attributes->SetPropertyAsString(VString("lang"), mp_LanguageCode()))
        return;
    VString json;
    VJSONWriter writer(0);
    if (writer.StringifyObject(attributes.Get(), json) != VE_OK)
        return;
    outText = mp_Concat({VString("//"), VString(kAttributesMarker), VString(" = "), json,
                         VString(" comment added and reserved by 8Z.")});
}

// Whether a line (leading blanks ignored) is an attributes comment.
bool mp_IsAttributesLine(const VString& inLine)
{
    // The index operator counts from 0 and GetSubString from 1, hence start + 1 below. With two
    // leading blanks start is 2 and the substring begins at character 3.
    VIndex start = 0;
    while (start < inLine.GetLength() && (inLine[start] == ' ' || inLine[start] == '\t'))
        ++start;
    VString rest;
    inLine.GetSubString(start + 1, inLine.GetLength() - start, rest);
    const VString marker = mp_Concat({VString("//"), VString(kAttributesMarker)});
    // Only the beginning of the line is tested; what follows the marker does not matter, so a line
    // with damaged JSON is still recognised and taken out of the code.
    return rest.GetLength() >= marker.GetLength() && rest.Find(marker, 1, true) == 1;
}

std::vector<VString> mp_SplitLines(const VString& inText)
{
    std::vector<VString> lines;
    // Positions are 1-based. An empty text gives one empty line, and a text ending in a line end
    // gives an empty last line: "a\r" becomes "a" and "". mp_JoinLines therefore restores the
    // exact text.
    VIndex start = 1;
    const VIndex length = inText.GetLength();
    while (start <= length + 1) {
        VIndex end = start;
        while (end <= length && inText[end - 1] != '\r')
            ++end;
        VString line;
        inText.GetSubString(start, end - start, line);
        lines.push_back(line);
        start = end + 1;
        if (end > length)
            break;
    }
    return lines;
}

VString mp_JoinLines(const std::vector<VString>& inLines)
{
    VString text;
    for (size_t i = 0; i < inLines.size(); ++i) {
        if (i > 0)
            text.AppendUniChar('\r');
        text.AppendString(inLines[i]);
    }
    return text;
}

VMethodInfo* mp_RetainInfo(VCodeDescriptor* inDescriptor)
{
    // Only project methods have an entry in the method list. For other kinds, for a null
    // descriptor and for a method not yet created the result is null, which callers treat as "no
    // attributes".
    if (inDescriptor == nullptr || inDescriptor->GetKind() != eCodeType_ProjectMethod ||
        inDescriptor->GetMethodID() == 0)
        return nullptr;
    VMethodList* list = inDescriptor->GetDatabase()->GetProjectMethodList();
    // The reference is the caller's to adopt.
    return list != nullptr ? list->RetainMethodInfo(inDescriptor->GetMethodID()) : nullptr;
}

// The code of a method with its attributes line first (option bit 1: the
// tokenized rendering); 0 or the error.
int32_t GetCode(runtime8zLink* inLink, const VString& inPath, VCodeDescriptor* inDescriptor, int32_t inOption,
                VString& outText)
{
    // Emptied first, so a caller that stores the text whatever the result, as the array form does,
    // gets an empty element for a failed path.
    outText.Clear();
    int16_t error = -5;
    VRefPtr<V8ZTokens> tokens =
        AdoptRef(mp_RetainTokens(inDescriptor->GetDatabase(), inDescriptor->GetMethodID(), &error));
    if (tokens == nullptr) {
        mp_RaiseWithPath(inLink, kErr_CodeNotLoaded, inPath);
        return kErr_CodeNotLoaded;
    }
    VString body;
    VFileMethodRepository::RenderMethodText(tokens.Get(), inDescriptor->GetAssociatedTable(), body,
                                            (inOption & 1) != 0);
    std::vector<VString> lines = mp_SplitLines(body);
    // Attributes lines found in the stored code are removed wherever they stand, because a fresh
    // line is put in front below. Otherwise each reading and writing back could add another.
    std::erase_if(lines, mp_IsAttributesLine);
    // The line end that closes a file is no line of code.
    while (!lines.empty() && lines.back().IsEmpty())
        lines.pop_back();
    VRefPtr<VMethodInfo> info = AdoptRef(mp_RetainInfo(inDescriptor));
    VString attributes;
    GetMethodAttributesString(info.Get(), inDescriptor->GetDatabase(), true, attributes);
    // The attributes text takes the first line even when it is empty, so the code itself starts on
    // the second line in every case.
    lines.insert(lines.begin(), attributes);
    outText = mp_JoinLines(lines);
    return 0;
}

// The method of a database with a project's folders: moves a method when a
// folder was named (empty: out of every folder; unknown: no change).
void mp_MoveToFolder(VMethodResourcesUserLock& ioLocks, V8ZDatabase* inDatabase, const VString& inMethod,
                     const VString& inFolder)
{
    // When the folders cannot be locked the method stays where it is and no error is raised. A
    // caller that must report this has to take the lock itself first, as do_MethodSetAttribute
    // does.
    if (!ioLocks.AcquireGroupManager())
        return;
    GroupMgr groups(inDatabase);
    const Object8ZGroup* current = groups.FindGroupOfMethod(inMethod);
    // Nothing is changed for an unknown folder or for the folder the method is already in, which
    // avoids a needless rewrite of the groups.
    if (!inFolder.IsEmpty() && (groups.FindGroupByName(inFolder) == nullptr ||
                                (current != nullptr && mp_SameName(current->GetName(), inFolder))))
        return;
    // An empty name means "out of every folder", so a method that is in none has nothing to do.
    if (inFolder.IsEmpty() && current == nullptr)
        return;
    (void)groups.MoveMethod(inMethod, inFolder);
}

// A method written with "publishedSoap" true is analysed again by the
// web-service manager of the host database.
void _AnalyzeProcMethodById(V8ZDatabase* inDatabase, int32_t inMethodID, const VJSONObject* inAttributes)
{
    // The host's design lists and Explorer show the method as saved (and a
    // remote client tells its server).
    if (inMethodID != 0 && inDatabase != nullptr && inDatabase == db_GetHostDatabase())
        UpdateProcInList(inMethodID, 1, 0, 1);
    // A missing "publishedSoap" leaves this false, so the analysis runs only when the attributes
    // passed in set it to true.
    bool soap = false;
    if (inMethodID == 0 || inAttributes == nullptr ||
        !inAttributes->GetPropertyAsBool(VString("publishedSoap"), soap) || !soap)
        return;
    // Read once into a local, so the pointer that was tested is the one that is called even if the
    // hook is replaced meanwhile. For a component the host database is passed.
    if (VMethodAnalysisHook hook = sMethodAnalysis.load())
        hook(inDatabase != nullptr && inDatabase->IsComponent() ? db_GetHostDatabase() : inDatabase, inMethodID);
}

// Writes the code of a path; 0 or the error raised. Nothing is written
// when the code or its attributes line is refused.
int32_t SetCode(runtime8zLink* inLink, const VString& inPath, VCodeDescriptor* inDescriptor, const VString& inCode,
                VMethodResourcesUserLock& ioLocks)
{
    V8ZDatabase* database = inDescriptor->GetDatabase();
    const bool hasCode = mp_HasCode(database);
    VString code = inCode;
    // The pair must be replaced before the single line feed. The other way round "a\r\nb" would
    // become "a\r\rb", with a blank line added between the two.
    code.ExchangeAll(VString("\r\n"), VString("\r"));
    code.ExchangeAll(VString("\n"), VString("\r"));
    {
        // A trial run on the whole text: code that cannot be tokenized is refused before anything
        // is changed. These tokens are dropped at the end of the block, because the attributes
        // lines have yet to be taken out.
        VRefPtr<V8ZTokens> check = AdoptRef(VFileMethodRepository::TokenizeText(database, code));
        if (check == nullptr || !hasCode) {
            mp_RaiseWithPath(inLink, kErr_CodeNotSaved, inPath);
            return kErr_CodeNotSaved;
        }
    }
    // The attributes lines go; the JSON of the first one is kept.
    std::vector<VString> kept;
    VString attributesText;
    bool seen = false;
    for (const VString& line : mp_SplitLines(code)) {
        if (!mp_IsAttributesLine(line)) {
            kept.push_back(line);
            continue;
        }
        // Further attributes lines are removed from the code as well, but their JSON is ignored:
        // the first line decides, even if no JSON could be found in it.
        if (seen)
            continue;
        seen = true;
        // In //%attributes = {"shared":true} comment the equal sign is at 15, the opening brace at
        // 17 and the last closing brace at 31, so 15 characters from 17 are taken. Searching for
        // the last brace keeps nested objects whole.
        const VIndex equal = line.FindUniChar('=');
        const VIndex open = equal > 0 ? line.FindUniChar('{', equal + 1) : 0;
        const VIndex close = line.FindLast('}');
        if (open > 0 && close >= open)
            line.GetSubString(open, close - open + 1, attributesText);
    }
    const bool projectMethod = inDescriptor->GetKind() == eCodeType_ProjectMethod;
    VRefPtr<VJSONObject> attributes;
    bool withFolder = false;
    VString folder;
    if (projectMethod && !attributesText.IsEmpty()) {
        VJSONValue value;
        // Keeps a parsing error from reaching the user. Broken JSON leaves attributes null, so the
        // code is still written and an existing method keeps the attributes it has.
        StErrorSilence silent;
        // The parsed value owns the object and goes away with this block, so a reference of our
        // own is taken here and not an adopted one.
        if (VJSONImporter::ParseString(attributesText, value) == VE_OK && value.GetObject() != nullptr)
            attributes = VRefPtr<VJSONObject>(value.GetObject());
    }
    if (attributes != nullptr) {
        VString lang;
        // Code written in the other command language is refused. An attributes line without "lang"
        // passes, since there is nothing to compare.
        if (attributes->GetPropertyAsString(VString("lang"), lang) && !mp_SameName(lang, mp_LanguageCode())) {
            mp_RaiseWithPath(inLink, kErr_OtherLanguage, inPath);
            return kErr_OtherLanguage;
        }
        // withFolder records that the key was there, whatever its value. An empty text takes the
        // method out of its folder, while a missing key leaves it in place.
        withFolder = attributes->GetPropertyAsString(VString("folder"), folder);
        (void)attributes->RemoveProperty(VString("folder"));
        (void)attributes->RemoveProperty(VString("lang"));
    }
    // Tokenized a second time, now without the attributes lines. These are the tokens that get
    // saved.
    VRefPtr<V8ZTokens> tokens = AdoptRef(VFileMethodRepository::TokenizeText(database, mp_JoinLines(kept)));
    if (tokens == nullptr) {
        mp_RaiseWithPath(inLink, kErr_CodeNotSaved, inPath);
        return kErr_CodeNotSaved;
    }
    VMethodList* list = database->GetProjectMethodList();
    VString name;
    // The name stays empty for other kinds of code, and the steps below that use it are limited to
    // project methods.
    if (auto* project = dynamic_cast<VProjectMethodDesc*>(inDescriptor))
        project->GetMethodName(name);
    if (inDescriptor->GetMethodID() != 0) {
        // A compiler method declares variables the code editor suggests.
        if (projectMethod && name.BeginsWith(VString("Compiler_"), true))
            if (VLegacyLanguageSyntax* syntax = VLegacyLanguageSyntax::Get())
                syntax->SetVariablesToRebuild();
        // The code is saved before the attributes and the folder. An error in a later step is
        // reported for that step, with the new code already in place.
        if (mp_SaveTokens(database, inDescriptor->GetMethodID(), tokens.Get(), projectMethod) != 0) {
            mp_RaiseWithPath(inLink, kErr_CodeNotSaved, inPath);
            return kErr_CodeNotSaved;
        }
        // Without a usable attributes line the stored attributes are not touched.
        if (projectMethod && attributes != nullptr) {
            if (list == nullptr || !list->SetMethodAttributes(inDescriptor->GetMethodID(), attributes.Get(),
                                                              ioLocks.GetMethodListLock())) {
                mp_RaiseWithPath(inLink, kErr_AttributesNotStored, inPath);
                return kErr_AttributesNotStored;
            }
        }
        // Done after the save, and without an error of its own: if the folders are locked or the
        // folder is unknown, the write still counts as successful.
        if (projectMethod && withFolder)
            mp_MoveToFolder(ioLocks, database, name, folder);
        if (projectMethod)
            _AnalyzeProcMethodById(database, inDescriptor->GetMethodID(), attributes.Get());
        return 0;
    }
    switch (inDescriptor->GetKind()) {
        case eCodeType_ProjectMethod: {
            // The name is checked before any file is made.
            int32_t id = 0;
            // The order of the tests matters: the creation comes after the name and list checks
            // and is not reached if either fails. An identifier of 0 counts as a failure even when
            // no error came back.
            if (!IsValidMethodName(name) || list == nullptr || mp_CreateProjectMethod(database, name, id) != 0 ||
                id == 0) {
                mp_RaiseWithPath(inLink, kErr_NotCreated, inPath);
                return kErr_NotCreated;
            }
            // A new method needs an attributes object for its list entry, so defaults are made
            // when the code brought none.
            if (attributes == nullptr)
                attributes = AdoptRef(mp_NewMethodAttributes(database));
            if (!list->AddMethod(id, name, attributes.Get(), ioLocks.GetMethodListLock()) ||
                mp_SaveTokens(database, id, tokens.Get(), true) != 0) {
                // The list entry is removed only if the name leads to the identifier just created.
                // When AddMethod itself failed, the name may belong to another method, which must
                // stay.
                if (list->GetMethodIDFromName(name) == id)
                    (void)list->Remove(id, ioLocks.GetMethodListLock());
                mp_DeleteMethod(database, id);
                mp_RaiseWithPath(inLink, kErr_NotCreated, inPath);
                return kErr_NotCreated;
            }
            // Unlike for an existing method, an empty folder name needs no action: a method just
            // created is in no folder yet.
            if (withFolder && !folder.IsEmpty())
                mp_MoveToFolder(ioLocks, database, name, folder);
            _AnalyzeProcMethodById(database, id, attributes.Get());
            return 0;
        }
        // The host database makes them under its database method list and
        // settings locks (and refuses in a packed project).
        case eCodeType_DatabaseMethod:
            // A non-zero result is the sign of success here. A zero result, or a database of
            // another type, leaves the switch and ends in the common error below.
            if (auto* host = dynamic_cast<V8ZDatabase_application*>(database))
                if (host->CreateDatabaseMethod(static_cast<VDatabaseMethodDesc*>(inDescriptor)->GetDatabaseMethodKind(),
                                               tokens.Get()) != 0)
                    return 0;
            break;
        case eCodeType_Trigger:
            if (auto* host = dynamic_cast<V8ZDatabase_application*>(database))
                if (host->CreateTriggerMethod(inDescriptor->GetAssociatedTable(), tokens.Get()) != 0)
                    return 0;
            break;
        default:
            break;
    }
    mp_RaiseWithPath(inLink, kErr_NotCreated, inPath);
    return kErr_NotCreated;
}

// The locks a write of a path needs, taken before anything is written; 0
// or the error raised.
int32_t mp_LockForWrite(runtime8zLink* inLink, VCodeDescriptor* inDescriptor, VMethodResourcesUserLock& ioLocks,
                        bool inLockExisting)
{
    const bool projectMethod = inDescriptor->GetKind() == eCodeType_ProjectMethod;
    // The method list lock is taken for an existing method too, because writing its code may also
    // change its attributes, and that needs this lock.
    if (projectMethod && !ioLocks.AcquireProjectMethodList()) {
        (void)ThrowError8Z(inLink->fBlock, kErr_ListLocked);
        return kErr_ListLocked;
    }
    if (inDescriptor->GetMethodID() != 0) {
        // For arrays inLockExisting is false: do_MethodSetCode then locks all the existing methods
        // together, after every path has been through here.
        if (inLockExisting && !ioLocks.AcquireMethod(inDescriptor)) {
            (void)ThrowError8Z(inLink->fBlock, kErr_MethodLocked);
            return kErr_MethodLocked;
        }
        return 0;
    }
    // A new form method or object method cannot be made in a project: its
    // form list is not a resource that can be locked.
    const int16_t kind = inDescriptor->GetKind();
    if (kind == eCodeType_FormMethod || kind == eCodeType_FormObjectMethod) {
        (void)ThrowError8Z(inLink->fBlock, kErr_ListLocked);
        return kErr_ListLocked;
    }
    return 0;
}

bool mp_CheckWritable(runtime8zLink* inLink, V8ZDatabase* inDatabase)
{
    // A null database is refused here with the error for components. After a true result callers
    // may therefore use the database without testing it again.
    if (inDatabase == nullptr || inDatabase->IsComponent()) {
        (void)ThrowError8Z(inLink->fBlock, kErr_Component);
        return false;
    }
    if (inDatabase->IsCompiled()) {
        (void)ThrowError8Z(inLink->fBlock, kErr_Compiled);
        return false;
    }
    // A packed project's methods are a copy that goes when it closes.
    return CheckDesignWritable(inLink, inDatabase);
}

// ---------------------------------------------------------------------------
// Attributes

struct AttributeKey {
    // The number used by the attribute commands, next to the name used in the attributes object.
    int32_t fNumber;
    const char* fKey;
};
// Each number here needs its own case in GetAttributes, or its value is given out as false.
// Numbers not in the table, such as 6, are refused by the attribute commands; 1024 is handled
// apart because its value is a text.
constexpr AttributeKey kAttributeKeys[] = {
    {1, "invisible"}, {2, "publishedWeb"}, {3, "publishedSoap"},    {4, "publishedWsdl"},
    {5, "shared"},    {7, "publishedSql"}, {8, "executedOnServer"},
};

const char* mp_AttributeKey(int32_t inNumber)
{
    for (const AttributeKey& key : kAttributeKeys)
        if (key.fNumber == inNumber)
            return key.fKey;
    return nullptr;
}

// The name of a group of the security manager; empty when it has none.
VString mp_GroupName(int32_t inGroup)
{
    VString name;
    VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager());
    // Group 0 means no group and is not looked up. An unknown group leaves the name empty, and
    // callers then omit the key.
    if (manager != nullptr && inGroup != 0)
        (void)manager->GetGroupNameByID(inGroup, name);
    return name;
}

// The attributes of a project method as the commands hand them out; with
// access, first the names of its access and owner groups.
bool GetAttributes(VMethodInfo* inInfo, V8ZDatabase* inDatabase, VJSONObject& ioObject, bool inWithAccess,
                   bool inWithFolder)
{
    if (inInfo == nullptr)
        return false;
    // Each step has "&& ok" at its end, so every property is still written after one fails, and
    // the final result tells whether all of them were.
    bool ok = true;
    if (inWithAccess) {
        if (const VString access = mp_GroupName(inInfo->GetCodePass()); !access.IsEmpty())
            ok = ioObject.SetPropertyAsString(VString("access"), access) && ok;
        if (const VString owner = mp_GroupName(inInfo->GetModifPass()); !owner.IsEmpty())
            ok = ioObject.SetPropertyAsString(VString("owner"), owner) && ok;
    }
    // Every boolean is written, including the false ones, so a caller can rely on the keys being
    // there.
    for (const AttributeKey& key : kAttributeKeys) {
        bool value = false;
        switch (key.fNumber) {
            case 1:
                value = inInfo->GetInvisibleFlag();
                break;
            case 2:
                value = inInfo->Is8ZActionAllowed();
                break;
            case 3:
                value = inInfo->IsWebService();
                break;
            case 4:
                value = inInfo->IsPublishedInWSDL();
                break;
            case 5:
                value = inInfo->IsExported();
                break;
            case 7:
                value = inInfo->IsSQLCallable();
                break;
            case 8:
                value = inInfo->IsRemote();
                break;
        }
        ok = ioObject.SetPropertyAsBool(VString(key.fKey), value) && ok;
    }
    // 0 reads as "indifferent", 2 as "capable" and any other value as "incapable".
    // UpdateLegacyInfosWithAttributes uses the same numbers the other way round.
    const uint8_t safety = inInfo->GetThreadSafety();
    ok = ioObject.SetPropertyAsString(VString("preemptive"), VString(safety == 0   ? "indifferent"
                                                                     : safety == 2 ? "capable"
                                                                                   : "incapable")) &&
         ok;
    uint8_t mode = inInfo->GetRESTMode();
    VString scope("none");
    // A mode without a matching scope is treated as none, so that no table is added for it below.
    if (!RESTModeToRESTScopeAttribute(mode, scope))
        mode = eMethodREST_None;
    VRefPtr<VJSONObject> rest = AdoptRef(new VJSONObject);
    ok = rest->SetPropertyAsString(VString("scope"), scope) && ok;
    // The table is named only for modes 1 to 3, and only if its number still leads to a table. The
    // "published8ZMobile" object itself is written in each case.
    if (mode >= 1 && mode <= 3)
        if (VDB8ZTableProxy* table = inDatabase->GetCritHandle(inInfo->GetRESTTable()))
            ok = rest->SetPropertyAsString(VString("table"), mp_TableName(table)) && ok;
    ok = ioObject.SetProperty(VString("published8ZMobile"), VJSONValue(rest.Get())) && ok;
    if (inWithFolder) {
        GroupMgr groups(inDatabase);
        VString name;
        inInfo->GetName(name);
        if (const Object8ZGroup* group = groups.FindGroupOfMethod(name))
            ok = ioObject.SetPropertyAsString(VString("folder"), group->GetName()) && ok;
    }
    return ok;
}

// Writes the keys of an attributes object into the legacy record of a
// binary method; the keys absent leave their fields as they are. 0, or -1
// without a database (nothing changed).
int32_t UpdateLegacyInfosWithAttributes(const VJSONObject* inObject, V8ZDatabase* inDatabase, procrec& ioRecord,
                                        bool inWithGroups)
{
    if (inDatabase == nullptr)
        return -1;
    if (inObject == nullptr)
        return 0;
    // Only a real boolean changes a field. A missing key, a number or a text leaves the record as
    // it was, which allows objects that hold just some of the keys.
    auto flag = [&](const char* inKey, uint8_t& ioField) {
        const VJSONValue value = inObject->GetProperty(VString(inKey));
        if (value.IsBool())
            ioField = value.IsTrue() ? 1 : 0;
    };
    flag("invisible", ioRecord.invisible);
    flag("publishedWeb", ioRecord.actionAllowed);
    flag("publishedSoap", ioRecord.webService);
    flag("shared", ioRecord.exported);
    flag("publishedSql", ioRecord.sqlCallable);
    flag("executedOnServer", ioRecord.remote);
    // Must follow the update of webService above: once SOAP is switched off the WSDL flag goes
    // too, even if the object does not mention it.
    if (ioRecord.webService == 0)
        ioRecord.publishedWSDL = 0;
    // The WSDL flag goes on only with the SOAP flag.
    if (const VJSONValue wsdl = inObject->GetProperty(VString("publishedWsdl")); wsdl.IsBool())
        ioRecord.publishedWSDL = wsdl.IsTrue() && ioRecord.webService != 0 ? 1 : 0;
    VString text;
    if (inObject->GetPropertyAsString(VString("preemptive"), text)) {
        // The three words must match exactly. Another text leaves the thread safety unchanged.
        if (text.EqualToStringRaw(VString("capable")))
            ioRecord.threadSafety = 2;
        else if (text.EqualToStringRaw(VString("incapable")))
            ioRecord.threadSafety = 1;
        else if (text.EqualToStringRaw(VString("indifferent")))
            ioRecord.threadSafety = 0;
    }
    if (const VJSONObject* rest = inObject->GetProperty(VString("published8ZMobile")).GetObject()) {
        // Starts from the record's own mode, so an object that gives a table and no scope changes
        // the table alone.
        uint8_t mode = ioRecord.restMode;
        VString scope;
        const bool withScope = rest->GetPropertyAsString(VString("scope"), scope);
        // An unknown scope leaves both the mode and the table as they were.
        if (!withScope || RESTScopeAttributeToRESTMode(scope, mode)) {
            if (mode == eMethodREST_None) {
                ioRecord.restMode = 0;
                // Without publishing no table applies, so the old number is cleared together with
                // the mode.
                ioRecord.restTable = 0;
            } else {
                VString tableName;
                VDB8ZTableProxy* table =
                    rest->GetPropertyAsString(VString("table"), tableName) ? FindTable(inDatabase, tableName) : nullptr;
                // Mode and table change together or not at all. A scope other than none whose
                // table is missing or unknown therefore has no effect.
                if (table != nullptr) {
                    ioRecord.restMode = mode;
                    ioRecord.restTable = table->GetTableNo();
                }
            }
        }
    }
    if (inWithGroups) {
        VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager());
        auto group = [&](const char* inKey, int32_t& ioField) {
            VString name;
            // Without a security manager, or without the key, the record keeps its group.
            if (manager == nullptr || !inObject->GetPropertyAsString(VString(inKey), name))
                return;
            // An unknown name keeps the group the record has.
            if (const int32_t id = manager->FindGroupByName(name); id != 0)
                ioField = id;
        };
        group("access", ioRecord.codePass);
        group("owner", ioRecord.modifPass);
    }
    return 0;
}

// The attributes of a new project method written without any: none in a
// project; in a binary database the current user's default owner group.
VJSONObject* mp_NewMethodAttributes(V8ZDatabase* inDatabase)
{
    auto* attributes = new VJSONObject;
    // The owner is looked up for binary databases only. In a project the object stays empty, and
    // the caller adopts it in both cases.
    if (mp_Resources(inDatabase) != nullptr) {
        const VString owner = mp_GroupName(V8ZCurrentUser(GetAppSecurity()).GetCurrentUserDefaultOwner());
        if (!owner.IsEmpty())
            (void)attributes->SetPropertyAsString(VString("owner"), owner);
    }
    return attributes;
}

// Merges an object into a method's stored attributes; 0 or the error.
int32_t SetAttributes(runtime8zLink* inLink, const VString& inPath, V8ZDatabase* inDatabase,
                      VMethodResourcesUserLock& ioLocks, const VJSONObject* inObject)
{
    // Accepts project methods that exist and nothing else, so attributes cannot be set on a name
    // whose code has yet to be created.
    VCodeDescriptorSearchContext context(inDatabase, VMethodPath::kProjectMethod, false, true);
    int32_t error = 0;
    VRefPtr<VCodeDescriptor> descriptor = AdoptRef(RetainCodeDescriptor(inLink, inPath, context, error));
    if (descriptor == nullptr)
        return error;
    VRefPtr<VMethodInfo> info = AdoptRef(mp_RetainInfo(descriptor.Get()));
    VRefPtr<VJSONObject> stored = AdoptRef(info != nullptr ? info->RetainAttributes() : nullptr);
    // Changes are made on a copy. If one of them fails, the attributes in the list are still the
    // old ones.
    VRefPtr<VJSONObject> merged = AdoptRef(mrepo::CloneObject(stored.Get()));
    bool ok = info != nullptr && inObject != nullptr;
    // Keys present in both are overwritten and all others are kept. For a stored
    // {"shared":true,"invisible":false} and a given {"invisible":true}, the result has both set to
    // true. A nested object is replaced as a whole.
    for (VIndex i = 0; ok && i < inObject->GetCount(); ++i)
        ok = merged->SetProperty(*inObject->GetNthName(i), *inObject->GetNthValue(i));
    VMethodList* list = inDatabase->GetProjectMethodList();
    if (!ok || list == nullptr ||
        !list->SetMethodAttributes(descriptor->GetMethodID(), merged.Get(), ioLocks.GetMethodListLock())) {
        mp_RaiseWithPath(inLink, kErr_AttributesNotStored, inPath);
        return kErr_AttributesNotStored;
    }
    // The given object is passed, not the merged one, so the web-service analysis runs only when
    // this very call sets "publishedSoap" to true.
    _AnalyzeProcMethodById(inDatabase, descriptor->GetMethodID(), inObject);
    return 0;
}

// ---------------------------------------------------------------------------
// Commands

// 1163: the paths of the methods of a database or of one Explorer folder.
void do_MethodGetPaths(runtime8zLink* inLink)
{
    // With a folder the parameters are folder, types, array[, stamp][, *].
    const bool withFolder = mp_IsTextValue(inLink, 1);
    // Index of the types parameter. The array follows at first + 1 and the stamp at first + 2, so
    // with a folder these are 2, 3 and 4, and without one 1, 2 and 3.
    const int first = withFolder ? 2 : 1;
    const int32_t types = GetLongParam(inLink, first);
    // At least one known bit is needed. Unknown bits beside it are dropped when the context is
    // made.
    if ((types & kAllKinds) == 0) {
        (void)ThrowError8Z(inLink->fBlock, kErr_BadType);
        return;
    }
    const bool withStamp = mp_HasParam(inLink, first + 2);
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    PathList paths;
    // An empty array is written before the listing starts. It clears the caller's old content and
    // shows at once whether the target can be written, before time is spent on the walk.
    if (!mp_WriteTextArray(inLink, first + 1, paths) || database == nullptr)
        return;
    VMethodPathSearchContext context(database, types & kAllKinds);
    if (withStamp) {
        VRefPtr<VDataSource> stamp = AdoptRef(CreateDataSource(inLink, first + 2, true));
        // The stamp parameter is read here and written at the end, so the same variable can be
        // passed from call to call to get only what changed in between.
        double value = 0;
        if (stamp != nullptr && stamp->GetReal(value) == kDS_OK)
            context.SetStampFilter(int64_t(value));
    }
    if (withFolder) {
        VString folder;
        if (!GetStringParam(inLink, 1, folder))
            return;
        // A component has no folders to offer, so the array stays empty. An unknown folder does
        // the same, without an error.
        if (!database->IsComponent()) {
            GroupMgr groups(database);
            if (const Object8ZGroup* group = groups.FindGroupByName(folder))
                (void)GetMethodsPathsFromGroup(inLink, context, groups, *group, paths, 0);
        }
    } else {
        (void)GetAllMethodsPaths(inLink, context, paths);
    }
    // What was listed before an error stays.
    if (mp_WriteTextArray(inLink, first + 1, paths) && withStamp)
        (void)mp_WriteReal(inLink, first + 2, double(context.GetHandedBackStamp()));
}

// 1164: the path of a type and names; the method need not exist.
void do_ObjectGetPath(runtime8zLink* inLink)
{
    const int32_t type = GetLongParam(inLink, 1);
    VMethodPath path;
    VString name, object;
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    // Shared by the trigger and table form cases. It raises its own syntax error whenever it
    // returns null, so the callers just return.
    auto table = [&](int inNumber) -> VDB8ZTableProxy* {
        // A table reference, or a table number.
        int16_t number = 0;
        VDB8ZTableProxy* given = nullptr;
        if (IsNumericalKind(GetParamKind(inLink, inNumber))) {
            number = GetShortParam(inLink, inNumber);
        } else if (GetTableOrSubTableParam(inLink, inNumber, given, true) && given != nullptr) {
            number = given->GetTableNo();
        } else {
            SyntaxError(inLink->fBlock, 17);
            return nullptr;
        }
        // A number is checked against the host's tables, so a component cannot build a path to a
        // table here.
        VDB8ZTableProxy* proxy =
            database != nullptr && !database->IsComponent() ? database->GetCritHandle(number) : nullptr;
        if (proxy == nullptr)
            SyntaxError(inLink->fBlock, 5);
        return proxy;
    };
    switch (type) {
        case VMethodPath::kProjectMethod:
            if (!GetStringParam(inLink, 2, name))
                return;
            path.InitFromProjectMethod(name);
            break;
        case VMethodPath::kDatabaseMethod: {
            if (!GetStringParam(inLink, 2, name))
                return;
            int32_t index = 0;
            // The name is turned into its index and back, so the path contains the list's own name
            // and not the spelling the caller used.
            if (!VMethodPath::GetDatabaseMethodIndexFromPathName(name, index)) {
                SyntaxError(inLink->fBlock, 21);
                return;
            }
            VString own;
            (void)VMethodPath::GetDatabaseMethodPathName(index, own);
            path.InitFromDatabaseMethod(own);
            break;
        }
        case VMethodPath::kProjectForm:
            if (!GetStringParam(inLink, 2, name))
                return;
            // An empty object name is treated like an omitted one and gives the path of the form
            // method.
            if (mp_OptionalText(inLink, 3, object) && !object.IsEmpty())
                path.InitFromProjectFormObjectMethod(name, object);
            else
                path.InitFromProjectFormMethod(name);
            break;
        case VMethodPath::kTrigger: {
            VDB8ZTableProxy* proxy = table(2);
            if (proxy == nullptr)
                return;
            path.InitFromTriggerMethod(mp_TableName(proxy));
            break;
        }
        case VMethodPath::kTableForm: {
            VDB8ZTableProxy* proxy = table(2);
            if (proxy == nullptr)
                return;
            // The form name is taken as given and not looked up in the form list, since the path
            // of a form that does not exist may be asked for.
            if (!GetStringParam(inLink, 3, name))
                return;
            if (mp_OptionalText(inLink, 4, object) && !object.IsEmpty())
                path.InitFromTableFormObjectMethod(mp_TableName(proxy), name, object);
            else
                path.InitFromTableFormMethod(mp_TableName(proxy), name);
            break;
        }
        default:
            (void)ThrowError8Z(inLink->fBlock, kErr_BadType);
            return;
    }
    returnString(inLink, mp_PathText(path));
}

// 1165: the kind, table, name and object name of a path.
void do_ObjectResolvePath(runtime8zLink* inLink)
{
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    VMethodPath path(text);
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    const int32_t kind = path.GetKind();
    VString name, object;
    VDB8ZTableProxy* table = nullptr;
    // Records whether the path has all the parts its kind needs: a table for triggers and table
    // forms, a name for everything except triggers.
    bool complete = kind != VMethodPath::kNone;
    if (kind == VMethodPath::kTrigger || kind == VMethodPath::kTableForm) {
        complete = complete && !path.GetTableName().IsEmpty();
        // A component does not look its tables up, so a path with a table resolves there without a
        // table pointer and without the error for an unknown table.
        if (complete && database != nullptr && !database->IsComponent()) {
            table = FindTable(database, path.GetTableName());
            if (table == nullptr) {
                SyntaxError(inLink->fBlock, 36);
                return;
            }
        }
    }
    if (kind != VMethodPath::kTrigger)
        complete = complete && !path.GetName().IsEmpty();
    // The error does not end the command: the outputs below are still written, with kind 0, so the
    // caller's variables do not keep values from an earlier call.
    if (!complete) {
        mp_RaiseWithPath(inLink, kErr_NoCode, text);
    }
    const bool inComponent = database != nullptr && database->IsComponent();
    // In a component, the name and object name of a table form are left empty.
    if (kind != VMethodPath::kTableForm || !inComponent) {
        name = path.GetName();
        object = path.GetObjectName();
    }
    VRefPtr<VDataSource> kindOut = AdoptRef(CreateDataSource(inLink, 2, false));
    if (kindOut != nullptr)
        (void)ReportDataSourceError(inLink->fBlock, kindOut->SetLong(complete ? kind : 0), CV_Long);
    // Stays null for kinds without a table, which clears the caller's pointer. Field number 0
    // makes it a pointer to the table itself.
    VRefPtr<V8ZPointer> pointer;
    if (table != nullptr)
        pointer = AdoptRef(V8ZPointer::CreateFieldPointer(table->GetTableNo(), 0));
    VRefPtr<VDataSource> tableOut = AdoptRef(CreateDataSource(inLink, 3, false));
    if (tableOut != nullptr)
        (void)ReportDataSourceError(inLink->fBlock, tableOut->SetPointer(pointer.Get()), CV_Pointer);
    (void)mp_WriteText(inLink, 4, name);
    (void)mp_WriteText(inLink, 5, object);
}

// 1166: the project method names, optionally matching a pattern.
void do_MethodGetNames(runtime8zLink* inLink)
{
    VString filter;
    (void)mp_OptionalText(inLink, 2, filter);
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    std::vector<VString> names;
    // Without a database or a method list the names stay empty, and the empty array is still
    // written.
    VMethodList* list = database != nullptr ? database->GetProjectMethodList() : nullptr;
    if (list != nullptr)
        for (VMethodListIterator it(list); it.GetCurrent() != nullptr; it._Next()) {
            VString name;
            it.GetCurrent()->GetName(name);
            if (!it.GetCurrent()->IsTrashed() && mp_Matches(name, filter))
                names.push_back(name);
        }
    (void)mp_WriteTextArray(inLink, 1, names);
}

// The table of 1167 and 1168 when the first parameter is one.
int mp_TableParam(runtime8zLink* inLink, V8ZDatabase* inDatabase, VDB8ZTableProxy*& outTable)
{
    outTable = nullptr;
    // The result is the position of the array parameter: 1 when the call starts with the array, 2
    // when a table comes before it. The pattern and the stamp are then counted from there.
    if (IsArrayKind(GetParamKind(inLink, 1)))
        return 1;
    VDB8ZTableProxy* proxy = nullptr;
    if (GetTableOrSubTableParam(inLink, 1, proxy, true))
        outTable = proxy;
    (void)inDatabase;
    return 2;
}

// The stamp of a form's file (0 when it cannot be read).
int64_t mp_FormStamp(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inForm)
{
    V8ZProject* project = mp_Project(inDatabase);
    VRefPtr<VFile> file =
        AdoptRef(project != nullptr ? project->RetainFormFile(mp_TableNo(inTable), inForm, eCheckExists) : nullptr);
    if (file == nullptr)
        return 0;
    const VTime time = mrepo::GetModificationTime(*file);
    // 0 means "unknown" to the caller, which lists such a form whatever stamp was given. A binary
    // database has no form file and gets 0 too.
    return time.IsNullDate() ? 0 : VTimeToStamp(time);
}

// 1167: the form names of a table or of the project.
void do_FormGetNames(runtime8zLink* inLink)
{
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    VDB8ZTableProxy* table = nullptr;
    const int arrayAt = mp_TableParam(inLink, database, table);
    VString filter;
    const bool withFilter = mp_OptionalText(inLink, arrayAt + 1, filter);
    // The stamp stands after the pattern, so it is looked for only when a pattern was given.
    const bool withStamp = withFilter && mp_HasParam(inLink, arrayAt + 2);
    int64_t given = 0, highest = 0;
    if (withStamp) {
        VRefPtr<VDataSource> stamp = AdoptRef(CreateDataSource(inLink, arrayAt + 2, true));
        double value = 0;
        if (stamp != nullptr && stamp->GetReal(value) == kDS_OK)
            given = int64_t(value);
    }
    std::vector<std::pair<int32_t, VString>> forms;
    mp_FormNames(mp_FormList(database, table), forms);
    std::vector<VString> names;
    for (const auto& [id, name] : forms) {
        if (!mp_Matches(name, filter))
            continue;
        if (withStamp) {
            const int64_t stamp = mp_FormStamp(database, table, name);
            // Raised before the comparison, so forms that are then skipped as unchanged still
            // count towards the stamp handed back.
            highest = std::max(highest, stamp);
            // Only a known stamp that is not later than the given one excludes a form. With 5000
            // given, stamps 0 and 5001 are listed and 5000 is not.
            if (given > 0 && stamp != 0 && stamp <= given)
                continue;
        }
        names.push_back(name);
    }
    // A binary database hands back its store's stamp.
    if (CPseudoResContainer* store = mp_BinaryStore(database))
        highest = int64_t(store->GetDatabaseStamp());
    // The stamp is handed back only if the names were delivered. Otherwise the caller would move
    // on to a later stamp without having seen the changes.
    if (mp_WriteTextArray(inLink, arrayAt, names) && withStamp)
        (void)mp_WriteReal(inLink, arrayAt + 2, double(highest));
}

// 1168: the method paths of the forms of a table or of the project.
void do_FormGetPaths(runtime8zLink* inLink)
{
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    VDB8ZTableProxy* table = nullptr;
    const int arrayAt = mp_TableParam(inLink, database, table);
    VString filter;
    (void)mp_OptionalText(inLink, arrayAt + 1, filter);
    const bool withStamp = mp_HasParam(inLink, arrayAt + 2);
    PathList paths;
    if (database == nullptr || !mp_WriteTextArray(inLink, arrayAt, paths))
        return;
    // The kinds are not a parameter of this command. mp_ListForms does not test them, so the table
    // chosen above alone decides which forms are listed.
    VMethodPathSearchContext context(database, kAllKinds);
    if (withStamp) {
        VRefPtr<VDataSource> stamp = AdoptRef(CreateDataSource(inLink, arrayAt + 2, true));
        double value = 0;
        if (stamp != nullptr && stamp->GetReal(value) == kDS_OK)
            context.SetStampFilter(int64_t(value));
    }
    (void)mp_ListForms(inLink, context, table, paths, filter);
    if (mp_WriteTextArray(inLink, arrayAt, paths) && withStamp)
        (void)mp_WriteReal(inLink, arrayAt + 2, double(context.GetHandedBackStamp()));
}

// 1170: the date and time of the last change of the code of paths.
void do_MethodGetModificationDate(runtime8zLink* inLink)
{
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    // One context for all paths, so a form whose layout is needed for several object methods is
    // read a single time.
    VCodeDescriptorSearchContext context(database, kAllKinds, true, true);
    auto when = [&](const VString& inPath, datum& outDate, int32_t& outSeconds) {
        // Both outputs are set before anything can fail, because the array form adds them to its
        // arrays whatever the result.
        outDate = datum{0, 0, 0};
        outSeconds = 0;
        int32_t error = 0;
        VRefPtr<VCodeDescriptor> descriptor = AdoptRef(RetainCodeDescriptor(inLink, inPath, context, error));
        VTime time;
        if (descriptor == nullptr || mp_GetLastModifiedDate(database, descriptor->GetMethodID(), time) != 0)
            return false;
        int32_t y, m, d, h, mi, s, ms;
        time.GetLocalTime(y, m, d, h, mi, s, ms);
        outDate = datum{int16_t(d), int16_t(m), int16_t(y)};
        // Local time as seconds since midnight: 14:05:09 is 50400 + 300 + 9 = 50709.
        outSeconds = h * 3600 + mi * 60 + s;
        return true;
    };
    if (mp_IsTextValue(inLink, 1)) {
        VString path;
        if (!GetStringParam(inLink, 1, path))
            return;
        datum date;
        int32_t seconds;
        // With a single path the caller's two variables are left alone on failure, the error
        // having been raised.
        if (when(path, date, seconds)) {
            SetDateParam(inLink, 2, date);
            SetTimeParam(inLink, 3, seconds);
        }
        return;
    }
    std::vector<VString> paths;
    if (!systemcmds::GetTextArrayParam(inLink, 1, paths))
        return;
    Cell dates, times;
    BuildEmptyCV(CV_Undefined, 0, &dates);
    BuildEmptyCV(CV_Undefined, 0, &times);
    if (NewArray(&dates, CV_DateArray, 0, 0) != kCV_OK)
        return;
    if (NewArray(&times, CV_TimeArray, 0, 0) != kCV_OK) {
        // From the first successful NewArray on, each early return must dispose of what has been
        // made so far.
        DisposeCV(&dates);
        return;
    }
    bool ok = true;
    // A failing path still adds a zero date and a zero time, so element i of both results belongs
    // to path i.
    for (const VString& path : paths) {
        datum date;
        int32_t seconds;
        (void)when(path, date, seconds);
        ok = ok && AddDateToArray(&dates, date) == kCV_OK && AddTimeToArray(&times, seconds) == kCV_OK;
    }
    VRefPtr<VDataSource> dateOut = AdoptRef(CreateDataSource(inLink, 2, false));
    VRefPtr<VDataSource> timeOut = AdoptRef(CreateDataSource(inLink, 3, false));
    if (!ok || dateOut == nullptr || timeOut == nullptr) {
        // The arrays still belong to this function at this point. After the test they are handed
        // over to their targets and must not be disposed of here.
        DisposeCV(&dates);
        DisposeCV(&times);
        return;
    }
    (void)ReportDataSourceError(inLink->fBlock, dateOut->SetValue(dates, kDSOpt_HandOver), CV_DateArray);
    (void)ReportDataSourceError(inLink->fBlock, timeOut->SetValue(times, kDSOpt_HandOver), CV_TimeArray);
}

// 1190: the code of paths with their attributes line.
void do_MethodGetCode(runtime8zLink* inLink)
{
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    // Code is refused for a compiled database. A component is not refused here, unlike in the
    // commands that write.
    if (database != nullptr && database->IsCompiled()) {
        (void)ThrowError8Z(inLink->fBlock, kErr_Compiled);
        return;
    }
    VCodeDescriptorSearchContext context(database, kAllKinds, true, true);
    // The option follows the two parameters of either form.
    const int32_t option = mp_HasParam(inLink, 3) ? GetLongParam(inLink, 3) : 0;
    auto read = [&](const VString& inPath, VString& outCode) {
        int32_t error = 0;
        VRefPtr<VCodeDescriptor> descriptor = AdoptRef(RetainCodeDescriptor(inLink, inPath, context, error));
        return descriptor != nullptr && GetCode(inLink, inPath, descriptor.Get(), option, outCode) == 0;
    };
    if (mp_IsTextValue(inLink, 1)) {
        VString path, code;
        if (!GetStringParam(inLink, 1, path))
            return;
        if (read(path, code))
            (void)mp_WriteText(inLink, 2, code);
        return;
    }
    std::vector<VString> paths, codes;
    if (!systemcmds::GetTextArrayParam(inLink, 1, paths))
        return;
    // A path that fails adds an empty text, which keeps the codes in step with the paths, and the
    // remaining paths are still read.
    for (const VString& path : paths) {
        VString code;
        (void)read(path, code);
        codes.push_back(code);
    }
    (void)mp_WriteTextArray(inLink, 2, codes);
}

// 1191: the process's method access mode (0 to 2; other values ignored).
void do_MethodSetAccessMode(runtime8zLink* inLink)
{
    const int32_t mode = GetLongParam(inLink, 1);
    const uint32_t id = mp_OwnerContextID(inLink);
    // Values outside 0 to 2 and a process without an owner context leave the mode as it was, with
    // no error.
    if (id != 0 && mode >= 0 && mode <= 2)
        VMethodAccessModes::Set(id, mode);
}

// 1194: replaces (or creates) the code of paths.
void do_MethodSetCode(runtime8zLink* inLink)
{
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    const bool single = mp_IsTextValue(inLink, 1);
    std::vector<VString> paths, codes;
    if (!mp_ReadPathsAndTexts(inLink, single, paths, codes))
        return;
    // Checked after the parameters are read and before the locks are made, because the locks and
    // the context need a database that is not null.
    if (!mp_CheckWritable(inLink, database))
        return;
    VMethodResourcesUserLock locks(database, mp_LockOptions(inLink));
    // Existing code is not required here: an unknown name gives a descriptor with identifier 0,
    // which SetCode takes as a request to create it.
    VCodeDescriptorSearchContext context(database, kAllKinds, true, false);
    // These references keep the descriptors alive for the raw pointers gathered in existing, up to
    // the end of the command.
    std::vector<VRefPtr<VCodeDescriptor>> descriptors;
    std::vector<VCodeDescriptor*> existing;
    for (const VString& path : paths) {
        int32_t error = 0;
        VRefPtr<VCodeDescriptor> descriptor = AdoptRef(RetainCodeDescriptor(inLink, path, context, error));
        if (descriptor != nullptr) {
            // The single form locks the method itself (-9766); the array
            // form locks the existing ones together below.
            if (const int32_t err = mp_LockForWrite(inLink, descriptor.Get(), locks, single)) {
                if (!single && err == kErr_MethodLocked)
                    (void)ThrowError8Z(inLink->fBlock, kErr_ListLocked);
                // A refused lock ends the command before any code has been written, so arrays are
                // not left half done for want of a lock.
                return;
            }
            if (descriptor->GetMethodID() != 0)
                existing.push_back(descriptor.Get());
        }
        // A path that did not resolve adds a null, so that index i still means the same path, code
        // and descriptor in the writing loop.
        descriptors.push_back(descriptor);
    }
    if (!single && !locks.AcquireMultipleMethods(existing)) {
        (void)ThrowError8Z(inLink->fBlock, kErr_ListLocked);
        return;
    }
    // From here on each path stands alone: one that fails raises its error and the next is still
    // written.
    int written = 0;
    for (size_t i = 0; i < paths.size(); ++i)
        if (descriptors[i] != nullptr && SetCode(inLink, paths[i], descriptors[i].Get(), codes[i], locks) == 0)
            ++written;
    // Done once after the loop, and only if some code really changed, since the compiled code no
    // longer matches it.
    if (written > 0)
        mp_InvalidateCompiledCode(database);
}

// 1201: the path of the running code.
void do_CurrentMethodPath(runtime8zLink* inLink) { returnString(inLink, mp_CurrentPath(inLink)); }

// 1206: the Explorer folder names, optionally matching a pattern.
void do_MethodGetFolders(runtime8zLink* inLink)
{
    VString filter;
    (void)mp_OptionalText(inLink, 2, filter);
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    std::vector<VString> names;
    // In a component the array comes back empty. Folders in the trash are left out here.
    if (database != nullptr && !database->IsComponent()) {
        GroupMgr groups(database);
        for (const Object8ZGroup* group : groups.GetGroups())
            if (!group->IsTrashed() && mp_Matches(group->GetName(), filter))
                names.push_back(group->GetName());
    }
    (void)mp_WriteTextArray(inLink, 1, names);
}

// 1213: no editor opens; the path is checked and the call refused.
void do_MethodOpenPath(runtime8zLink* inLink)
{
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    if (database == nullptr || database->IsComponent()) {
        (void)ThrowError8Z(inLink->fBlock, kErr_Component);
        return;
    }
    if (database->IsCompiled()) {
        (void)ThrowError8Z(inLink->fBlock, kErr_Compiled);
        return;
    }
    VString path;
    if (!GetStringParam(inLink, 1, path))
        return;
    VCodeDescriptorSearchContext context(database, kAllKinds, true, true);
    int32_t error = 0;
    // Resolving is done for its error alone: a wrong path raises kErr_NoCode first, and the
    // refusal that follows is raised for right and wrong paths alike.
    VRefPtr<VCodeDescriptor> descriptor = AdoptRef(RetainCodeDescriptor(inLink, path, context, error));
    mp_RaiseWithPath(inLink, kErr_EditorNotOpened, path);
}

// 1169: one boolean attribute of a project method.
void do_MethodGetAttribute(runtime8zLink* inLink)
{
    VString path;
    if (!GetStringParam(inLink, 1, path))
        return;
    // The key is found before the path is resolved, so an unsupported number is reported even for
    // a path that does not exist.
    const char* key = mp_AttributeKey(GetLongParam(inLink, 2));
    if (key == nullptr) {
        mp_RaiseWithPath(inLink, kErr_BadAttribute, path);
        returnBool(inLink, false);
        return;
    }
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    VCodeDescriptorSearchContext context(database, VMethodPath::kProjectMethod, false, true);
    int32_t error = 0;
    VRefPtr<VCodeDescriptor> descriptor = AdoptRef(RetainCodeDescriptor(inLink, path, context, error));
    VRefPtr<VMethodInfo> info = AdoptRef(mp_RetainInfo(descriptor.Get()));
    VRefPtr<VJSONObject> attributes = AdoptRef(new VJSONObject);
    // Raised only when the path did resolve, since RetainCodeDescriptor has reported the other
    // case. The command then goes on and returns false.
    if (descriptor != nullptr && !GetAttributes(info.Get(), database, *attributes, false, false)) {
        mp_RaiseWithPath(inLink, kErr_NoInfo, path);
    }
    bool value = false;
    (void)attributes->GetPropertyAsBool(VString(key), value);
    returnBool(inLink, value);
}

// 1192: attributes of a project method by number (1024: its folder).
void do_MethodSetAttribute(runtime8zLink* inLink)
{
    VString path;
    if (!GetStringParam(inLink, 1, path))
        return;
    // All pairs are collected first and stored in one step, so an error in a later pair leaves the
    // method untouched.
    VRefPtr<VJSONObject> changes = AdoptRef(new VJSONObject);
    bool withFolder = false;
    VString folder;
    int pairs = 0;
    int n = 2;
    // Reads number and value pairs up to the end or the star. In a call with path, 5, True, 1,
    // False, * the pairs start at 2 and 4, and the star at 6 ends the loop.
    for (; n <= inLink->fParameterCount && !mp_Star(inLink, n); n += 2, ++pairs) {
        const int32_t number = GetLongParam(inLink, n);
        const bool valuePresent = n + 1 <= inLink->fParameterCount && !mp_Star(inLink, n + 1);
        const char* key = mp_AttributeKey(number);
        // 1024 has no key of its own in the table and has to be let through explicitly.
        if (number != 1024 && key == nullptr) {
            mp_RaiseWithPath(inLink, kErr_BadAttribute, path);
            return;
        }
        if (!valuePresent) {
            SyntaxError(inLink->fBlock, number == 1024 ? 8 : 55);
            mp_RaiseWithPath(inLink, kErr_BadAttribute, path);
            return;
        }
        if (number == 1024) {
            // Kept apart from the boolean changes because a folder is not stored with the
            // attributes: it is changed through the groups, under another lock.
            withFolder = true;
            if (!GetStringParam(inLink, n + 1, folder))
                return;
            continue;
        }
        const bool value = GetBoolParam(inLink, n + 1);
        bool ok = changes->SetPropertyAsBool(VString(key), value);
        // Switching the web service off also switches its WSDL publication off, which matches the
        // rule the legacy record follows.
        if (number == 3 && !value)
            ok = changes->SetPropertyAsBool(VString("publishedWsdl"), false) && ok;
        if (!ok)
            return;
    }
    // A call without a single pair is an error, not a silent success.
    if (pairs == 0) {
        mp_RaiseWithPath(inLink, kErr_BadAttribute, path);
        return;
    }
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    if (!mp_CheckWritable(inLink, database))
        return;
    VCodeDescriptorSearchContext context(database, VMethodPath::kProjectMethod, false, true);
    int32_t error = 0;
    VRefPtr<VCodeDescriptor> descriptor = AdoptRef(RetainCodeDescriptor(inLink, path, context, error));
    if (descriptor == nullptr)
        return;
    VMethodResourcesUserLock locks(database, mp_LockOptions(inLink));
    // Just the locks that are needed are taken, both before the first change, so a locked folder
    // list cannot leave the attributes changed and the folder not.
    if ((!changes->IsEmpty() && !locks.AcquireProjectMethodList()) || (withFolder && !locks.AcquireGroupManager())) {
        mp_RaiseWithPath(inLink, kErr_AttributesNotStored, path);
        return;
    }
    if (!changes->IsEmpty() && SetAttributes(inLink, path, database, locks, changes.Get()) != 0)
        return;
    if (withFolder) {
        VString name;
        // The cast is sound because the context accepts project method paths only, and these
        // resolve to this type.
        static_cast<VProjectMethodDesc*>(descriptor.Get())->GetMethodName(name);
        mp_MoveToFolder(locks, database, name, folder);
    }
}

// 1334: the attributes of paths as objects.
void do_MethodGetAttributes(runtime8zLink* inLink)
{
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    VCodeDescriptorSearchContext context(database, VMethodPath::kProjectMethod, false, true);
    auto fill = [&](const VString& inPath, VJSONObject& ioObject) {
        int32_t error = 0;
        VRefPtr<VCodeDescriptor> descriptor = AdoptRef(RetainCodeDescriptor(inLink, inPath, context, error));
        if (descriptor == nullptr)
            return false;
        VRefPtr<VMethodInfo> info = AdoptRef(mp_RetainInfo(descriptor.Get()));
        if (!GetAttributes(info.Get(), database, ioObject, false, false)) {
            mp_RaiseWithPath(inLink, kErr_NoInfo, inPath);
            return false;
        }
        return true;
    };
    if (mp_IsTextValue(inLink, 1)) {
        VString path;
        if (!GetStringParam(inLink, 1, path))
            return;
        // The target is opened before the attributes are read, as it may already hold an object to
        // be filled.
        VRefPtr<VDataSource> target = AdoptRef(CreateDataSource(inLink, 2, false));
        if (target == nullptr)
            return;
        VJSONObject* held = nullptr;
        VRefPtr<VJSONObject> object;
        // An object already in the variable is filled in place: its other keys stay, and everyone
        // who refers to it sees the new values. That is why it is not written back afterwards.
        if (target->RetainJSONObject(held) == kDS_OK && held != nullptr)
            object = AdoptRef(held);
        const bool isNew = object == nullptr;
        if (isNew)
            object = AdoptRef(new VJSONObject);
        // A newly made object reaches the variable only after it has been filled, so a failing
        // path does not leave an empty object there.
        if (fill(path, *object) && isNew)
            (void)ReportDataSourceError(inLink->fBlock, target->SetJSONObject(object.Get()), CV_Object);
        return;
    }
    std::vector<VString> paths;
    if (!systemcmds::GetTextArrayParam(inLink, 1, paths))
        return;
    std::vector<VRefPtr<VJSONObject>> objects;
    for (const VString& path : paths) {
        VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
        // A failing path gives a null element in its place, so that the objects keep the order of
        // the paths.
        objects.push_back(fill(path, *object) ? object : VRefPtr<VJSONObject>());
    }
    (void)systemcmds::SetObjectArrayParam(inLink, 2, objects);
}

// 1335: merges objects into the attributes of paths.
void do_MethodSetAttributes(runtime8zLink* inLink)
{
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    const bool single = mp_IsTextValue(inLink, 1);
    std::vector<VString> paths;
    std::vector<VRefPtr<VJSONObject>> objects;
    if (single) {
        VString path;
        if (!GetStringParam(inLink, 1, path))
            return;
        paths.push_back(path);
        // May be null when the parameter holds no object. SetAttributes then refuses the path with
        // kErr_AttributesNotStored.
        objects.push_back(AdoptRef(RetainJSONObjectParam(inLink, 2, false)));
    } else {
        uint8_t kind = 0;
        const int pathCount = mp_ArraySize(inLink, 1, kind);
        const bool textPaths = pathCount >= 0 && IsAlphaKind(GuessBestArrayElementKind(kind));
        const int objectCount = mp_ArraySize(inLink, 2, kind);
        // The second array must hold objects and have as many elements as there are paths. kind
        // refers to that second array by now, as the path kind was used before it was overwritten.
        if (!textPaths || objectCount < 0 || kind != CV_ObjectArray || pathCount != objectCount) {
            SyntaxError(inLink->fBlock, 74);
            return;
        }
        if (!systemcmds::GetTextArrayParam(inLink, 1, paths))
            return;
        VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, 2, true));
        Cell array;
        BuildEmptyCV(CV_Undefined, 0, &array);
        if (source == nullptr || source->GetValue(array) != kDS_OK)
            return;
        // Array elements of the language are numbered from 1, while the vector filled here starts
        // at 0, so element i lands at index i - 1 beside its path.
        for (int i = 1; i <= objectCount; ++i) {
            Cell element;
            BuildEmptyCV(CV_Undefined, 0, &element);
            bool owns = false;
            VRefPtr<VJSONObject> object;
            if (GetArrayCVElem(&array, i, -1, &element, &owns, false) == kCV_OK) {
                VDataSource_value view(&element, false, 0);
                VJSONObject* held = nullptr;
                if (view.RetainJSONObject(held) == kDS_OK)
                    object = AdoptRef(held);
            }
            // The element is released after the object has been retained through the view, so the
            // reference kept in the vector does not depend on the cell.
            if (owns)
                DisposeCV(&element);
            objects.push_back(object);
        }
    }
    if (!mp_CheckWritable(inLink, database))
        return;
    VMethodResourcesUserLock locks(database, mp_LockOptions(inLink));
    // The list lock covers the attributes of every method, so single methods are not locked here.
    if (!locks.AcquireProjectMethodList()) {
        (void)ThrowError8Z(inLink->fBlock, kErr_ListLocked);
        return;
    }
    // Each path is handled on its own. An error for one is raised and the others are still
    // changed.
    for (size_t i = 0; i < paths.size(); ++i)
        (void)SetAttributes(inLink, paths[i], database, locks, objects[i].Get());
}

// ---------------------------------------------------------------------------
// Comments, through the database's comment manager: a table's comment lives
// in the structure; a method's, a form's in the database's resource store,
// which a project does not have (their comments read as empty there, and a
// project writes only the comments of its tables).

// The table whose comment a path names, or null.
VDB8ZTableProxy* mp_CommentTable(VCodeDescriptor* inDescriptor)
{
    // A trigger path stands for its table as far as comments go, so it has a comment even when no
    // trigger code was written.
    return inDescriptor != nullptr && inDescriptor->GetKind() == eCodeType_Trigger ? inDescriptor->GetAssociatedTable()
                                                                                   : nullptr;
}

// The comment of a resolved path: a trigger path the table's, a form path
// the form's (by form ID), any other the method's (by method ID); null when
// there is none to have (no resource store, no ID).
VComment* mp_RetainComment(V8ZDatabase* inDatabase, VCodeDescriptor* inDescriptor, bool inForm, bool inReadOnly,
                           uint32_t inLockOptions)
{
    // The order of the tests decides the owner of the comment: the table first, then the form,
    // then the method. A form path must not reach the last step, where it would be looked up by
    // the identifier of its method.
    if (VDB8ZTableProxy* table = mp_CommentTable(inDescriptor))
        return VCommentManager::LoadTableComment(inDatabase, table, inReadOnly, inLockOptions);
    if (inForm) {
        auto* form = dynamic_cast<VFormMethodDesc*>(inDescriptor);
        return form != nullptr && form->GetFormID() != 0
                   ? VCommentManager::LoadObjectComment(inDatabase, VCommentManager::kFormComment, form->GetFormID(),
                                                        inReadOnly, inLockOptions)
                   : nullptr;
    }
    // A method not created yet has no identifier, and so no comment to load. Callers get null and
    // decide for themselves whether to report it.
    return inDescriptor != nullptr && inDescriptor->GetMethodID() != 0
               ? VCommentManager::LoadObjectComment(inDatabase, VCommentManager::kMethodComment,
                                                    inDescriptor->GetMethodID(), inReadOnly, inLockOptions)
               : nullptr;
}

bool mp_IsFormPath(const VMethodPath& inPath)
{
    return inPath.GetKind() == VMethodPath::kProjectForm || inPath.GetKind() == VMethodPath::kTableForm;
}

// 1189: the comments of paths in span text.
void do_MethodGetComments(runtime8zLink* inLink)
{
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    // Existing code is not required, because a form without a form method and a table without a
    // trigger can still have comments. read() below sorts out the plain methods that do not exist.
    VCodeDescriptorSearchContext context(database, kAllKinds, false, false);
    auto read = [&](const VString& inPath, VString& outComment) {
        outComment.Clear();
        VMethodPath path(inPath);
        const bool form = mp_IsFormPath(path);
        // An object method has no comment of its own.
        if (!path.GetObjectName().IsEmpty() && form)
            return;
        int32_t error = 0;
        VRefPtr<VCodeDescriptor> descriptor = AdoptRef(RetainCodeDescriptor(inLink, inPath, context, error));
        if (descriptor == nullptr ||
            (mp_CommentTable(descriptor.Get()) == nullptr && !form && descriptor->GetMethodID() == 0)) {
            mp_RaiseWithPath(inLink, kErr_CommentNotRead, inPath);
            return;
        }
        VRefPtr<VComment> comment = AdoptRef(mp_RetainComment(database, descriptor.Get(), form, true, 0));
        // No comment object is not an error when reading: the text simply stays empty.
        if (comment == nullptr)
            return;
        // The plain export shows whether there is any text. Exporting an empty comment straight as
        // span text could return markup around nothing, which the caller could not tell from a
        // real comment.
        VString plain;
        comment->Export(plain, VComment::kFormat_Plain);
        if (!plain.IsEmpty())
            comment->Export(outComment, VComment::kFormat_Span);
    };
    if (mp_IsTextValue(inLink, 1)) {
        VString path, comment;
        if (!GetStringParam(inLink, 1, path))
            return;
        read(path, comment);
        (void)mp_WriteText(inLink, 2, comment);
        return;
    }
    std::vector<VString> paths, comments;
    if (!systemcmds::GetTextArrayParam(inLink, 1, paths))
        return;
    for (const VString& path : paths) {
        VString comment;
        read(path, comment);
        // Added for failing paths too, so comment i goes with path i.
        comments.push_back(comment);
    }
    (void)mp_WriteTextArray(inLink, 2, comments);
}

// 1193: the comments of paths; a project writes only those of tables.
void do_MethodSetComments(runtime8zLink* inLink)
{
    V8ZDatabase* database = GetDatabase(inLink, mp_TrailingStar(inLink));
    const bool single = mp_IsTextValue(inLink, 1);
    std::vector<VString> paths, comments;
    if (!mp_ReadPathsAndTexts(inLink, single, paths, comments))
        return;
    if (!mp_CheckWritable(inLink, database))
        return;
    // Every comment is had and locked before any is written.
    const bool project = database->GetProject() != nullptr;
    // Holding the comments keeps them locked from this first pass until the second one has written
    // them. A null entry marks a path to be skipped.
    std::vector<VRefPtr<VComment>> held;
    VCodeDescriptorSearchContext context(database, kAllKinds, false, false);
    for (const VString& text : paths) {
        VMethodPath path(text);
        // In a project one path that is not a trigger path refuses the whole call, with nothing
        // written for the paths before it either.
        if (project && path.GetKind() != VMethodPath::kTrigger) {
            mp_RaiseWithPath(inLink, kErr_CommentNotWritten, text);
            return;
        }
        const bool form = mp_IsFormPath(path);
        if (!path.GetObjectName().IsEmpty() && form) {
            held.emplace_back();   // an object method: skipped
            continue;
        }
        int32_t error = 0;
        VRefPtr<VCodeDescriptor> descriptor = AdoptRef(RetainCodeDescriptor(inLink, text, context, error));
        VRefPtr<VComment> comment = AdoptRef(
            descriptor != nullptr ? mp_RetainComment(database, descriptor.Get(), form, false, mp_LockOptions(inLink))
                                  : nullptr);
        if (comment == nullptr) {
            // With arrays a path without a comment is skipped without this error; with a single
            // path it is reported.
            if (single)
                mp_RaiseWithPath(inLink, kErr_CommentNotWritten, text);
            held.emplace_back();
            continue;
        }
        // A comment that came back but cannot be written is held by someone else. That ends the
        // command in both forms, before the first write, and the comments already held are let go
        // on return.
        if (!comment->IsWritable()) {
            if (single) {
                (void)ThrowError8Z(inLink->fBlock, kErr_CommentLocked);
                mp_RaiseWithPath(inLink, kErr_CommentNotWritten, text);
            } else {
                (void)ThrowError8Z(inLink->fBlock, kErr_CommentsLocked);
            }
            return;
        }
        held.push_back(comment);
    }
    // The second pass runs only when no path stopped the first. held has one entry per path, so
    // the three vectors share their index.
    for (size_t i = 0; i < paths.size(); ++i) {
        if (held[i] == nullptr)
            continue;
        held[i]->Import(comments[i], VComment::kFormat_Span);
        (void)held[i]->Save();
    }
}

// 1522: the Explorer folders of the host database as one object.
void do_ExportExplorerGroups(runtime8zLink* inLink)
{
    // Passing true in place of the star makes a component work on its host's folders, as the
    // import does.
    GroupMgr groups(GetDatabase(inLink, true));
    VRefPtr<VJSONObject> exported = AdoptRef(groups.ExportGroups());
    // The caller gets an empty object instead of none when the folders cannot be exported.
    if (exported == nullptr)
        exported = AdoptRef(new VJSONObject);
    returnJSONObject(inLink, exported.Get());
}

// 1523: replaces the Explorer folders of the host database.
void do_ImportExplorerGroups(runtime8zLink* inLink)
{
    V8ZDatabase* host = GetDatabase(inLink, true);
    if (host != nullptr && host->IsCompiled()) {
        (void)ThrowError8Z(inLink->fBlock, kErr_Compiled);
        return;
    }
    VRefPtr<VJSONObject> object = AdoptRef(RetainJSONObjectParam(inLink, 1, false));
    // Without an object there is nothing to import, and the folders stay as they are.
    if (object == nullptr || host == nullptr)
        return;
    VMethodResourcesUserLock locks(host, mp_LockOptions(inLink));
    // If another user holds the folders the import does nothing and raises no error of its own.
    if (!locks.AcquireGroupManager())
        return;
    GroupMgr groups(host);
    (void)groups.ImportGroups(object.Get());
}

}   // namespace

bool GetMethodAttributes(VMethodInfo* inInfo, V8ZDatabase* inDatabase, VJSONObject& ioAttributes, bool inWithAccess)
{
    if (inInfo == nullptr)
        return false;
    // Stored attributes are copied as they are, and inWithAccess then plays no part. Only a method
    // without them has its attributes built from its flags, with the folder left out.
    VRefPtr<VJSONObject> stored = AdoptRef(inInfo->RetainAttributes());
    if (!stored)
        return GetAttributes(inInfo, inDatabase, ioAttributes, inWithAccess, false);
    for (VIndex i = 0; i < stored->GetCount(); ++i)
        if (!ioAttributes.SetProperty(*stored->GetNthName(i), *stored->GetNthValue(i)))
            return false;
    return true;
}

void InstallCommands_method()
{
    // Ties each command number to its function. The tables are static, so they stay valid after
    // this function returns.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_MethodGetPaths, &do_MethodGetPaths},
        {kCmd_ObjectGetPath, &do_ObjectGetPath},
        {kCmd_ObjectResolvePath, &do_ObjectResolvePath},
        {kCmd_MethodGetNames, &do_MethodGetNames},
        {kCmd_FormGetNames, &do_FormGetNames},
        {kCmd_FormGetPaths, &do_FormGetPaths},
        {kCmd_MethodGetAttribute, &do_MethodGetAttribute},
        {kCmd_MethodGetModificationDate, &do_MethodGetModificationDate},
        {kCmd_MethodGetComments, &do_MethodGetComments},
        {kCmd_MethodGetCode, &do_MethodGetCode},
        {kCmd_MethodSetAccessMode, &do_MethodSetAccessMode},
        {kCmd_MethodSetAttribute, &do_MethodSetAttribute},
        {kCmd_MethodSetComments, &do_MethodSetComments},
        {kCmd_MethodSetCode, &do_MethodSetCode},
        {kCmd_CurrentMethodPath, &do_CurrentMethodPath},
        {kCmd_MethodGetFolders, &do_MethodGetFolders},
        {kCmd_MethodOpenPath, &do_MethodOpenPath},
        {kCmd_MethodGetAttributes, &do_MethodGetAttributes},
        {kCmd_MethodSetAttributes, &do_MethodSetAttributes},
    };
    AddCommandHandlers(kHandlers);
    // The binary method list stores attributes through this conversion.
    VMethodList_resource::SetAttributesConverter(&UpdateLegacyInfosWithAttributes);
    // The two folder commands are registered separately from the public ones, through their own
    // call.
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_ExportExplorerGroups, &do_ExportExplorerGroups},
        {kPrivateCmd_ImportExplorerGroups, &do_ImportExplorerGroups},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}

}   // namespace coreruntime

}   // namespace ovak

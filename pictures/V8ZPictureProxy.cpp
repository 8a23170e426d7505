// Picture references, the kinds of picture URLs, and references to picture
// files loaded from a folder of resources or a full path.
#include "pictures/V8ZPictureProxy.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseFromID.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureOperations.h"
#include "platform/graphics/VPictureServices.h"
#include "platform/gui/VScrap.h"
#include "platform/xml/VDialects.h"
#include "values/datasources/VDataSources.h"

namespace {

// One row of the prefix table: the long and the short prefix of a kind,
// and whether the rest of the URL is a number.
struct PictureProxyTag {
    const char* fLong;
    const char* fShort;
    bool fNumeric;
    int fKind;
};

// The prefixes of picture URLs. A URL's kind is that of the first row whose
// long or short prefix begins it (long first); building a URL takes the
// first row of the kind. The "path:" row has one form for both.
constexpr PictureProxyTag sPictureProxyTagList[] = {
    {"var:", "!", false, V8ZPictureProxy::kKind_Variable},
    {"file:", "#", false, V8ZPictureProxy::kKind_ResourceFile},
    {"8Z:", "|", false, V8ZPictureProxy::kKind_ResourceFile},
    {"PICT:", ":", true, V8ZPictureProxy::kKind_PICTResource},
    {"cicn:", "*", true, V8ZPictureProxy::kKind_CICNResource},
    {"pictlib:", "?", true, V8ZPictureProxy::kKind_PictureLibrary},
    {"path:", "path:", false, V8ZPictureProxy::kKind_Path},
};

// The keys of a reference's pasteboard bag.
namespace PictureProxyBagKey {
// AppendToScrap writes the bag under these two keys and CreateFromScrap reads it back under them,
// so a change here changes both sides.
const ovak::VValueBag::StKey databaseid{"databaseid"};
const ovak::VValueBag::StKey pictureurl{"pictureurl"};
}   // namespace PictureProxyBagKey

// The URL after its prefix (of that length).
ovak::VString URLRest(const ovak::VString& inURL, short inPrefixLength)
{
    ovak::VString rest;
    // String positions count from 1. For "file:a.png" the length is 10 and the prefix 5, so five
    // characters are taken from position 6: "a.png". A URL that is no longer than its prefix gives
    // an empty string.
    if (inURL.GetLength() > inPrefixLength)
        inURL.GetSubString(inPrefixLength + 1, inURL.GetLength() - inPrefixLength, rest);
    return rest;
}

}  // namespace

V8ZPictureProxy::V8ZPictureProxy() = default;

// The kind stays 0 even when a URL is given: the URL is a note of where the picture came from, and
// Synchronize does not read the picture again from it.
V8ZPictureProxy::V8ZPictureProxy(const ovak::VPicture& inPicture, const ovak::VString* inURL, int)
    : fPicture(inPicture)
{
    if (inURL != nullptr)
        fURL = *inURL;
}

// The fields are listed by hand, so a new field has to be added here too, or a copy starts with
// that field's default value. fData and fDecoded go together: the copy shares a picture already
// decoded instead of decoding it again.
V8ZPictureProxy::V8ZPictureProxy(const V8ZPictureProxy& inOther)
    : ovak::VObject(inOther), ovak::IRefCountable(inOther), fKind(inOther.fKind), fPicture(inOther.fPicture),
      fURL(inOther.fURL), fDatabase(inOther.fDatabase), fFolderCache(inOther.fFolderCache),
      fFileCache(inOther.fFileCache), fName(inOther.fName), fFile(inOther.fFile), fStamp(inOther.fStamp),
      fLibraryID(inOther.fLibraryID), fContext(inOther.fContext), fVariable(inOther.fVariable), fScope(inOther.fScope),
      fVariableStamp(inOther.fVariableStamp), fVariableRead(inOther.fVariableRead), fData(inOther.fData),
      fDecoded(inOther.fDecoded)
{}

V8ZPictureProxy::~V8ZPictureProxy() = default;

// Nothing is loaded here. The caller fills in the fields that its kind reads from (variable or
// file) and then loads.
V8ZPictureProxy* V8ZPictureProxy::NewOfKind(int inKind, const ovak::VString& inURL, ovak::V8ZDatabase* inDatabase)
{
    auto* proxy = new V8ZPictureProxy();
    proxy->fKind = inKind;
    proxy->fURL = inURL;
    proxy->fDatabase = inDatabase;
    return proxy;
}

V8ZPictureProxy* V8ZPictureProxy::CreateFromPictureURL(ovak::V8ZDatabase* inDatabase, VDBLanguageContext* inContext,
                                                       const ovak::VString& inURL)
{
    short length = 0;
    const int kind = GetProxyKindFromURL(inURL, length);
    // A prefix with nothing after it names nothing.
    if (kind == 0 || inURL.GetLength() <= length)
        return nullptr;
    // From here on the prefix is gone from rest, while inURL keeps it for the reference's own URL.
    // A bare name has already been refused above, unlike in CreateFromFolderCache, which accepts
    // one.
    const ovak::VString rest = URLRest(inURL, length);
    if (kind == kKind_Variable) {
        // For "var: <> total" the name starts as " <> total", is trimmed to "<> total", loses its
        // first two characters and is trimmed again to "total", with scope 2. The second trim is
        // what allows spaces after the "<>".
        ovak::VString name(rest);
        name.TrimeSpaces();
        uint8_t scope = 1;
        if (name.BeginsWith(ovak::VString("<>"), true)) {
            name.Remove(1, 2);
            name.TrimeSpaces();
            scope = 2;
        }
        if (inContext == nullptr || name.IsEmpty())
            return nullptr;
        V8ZPictureProxy* proxy = NewOfKind(kKind_Variable, inURL, inDatabase);
        proxy->fContext = inContext;
        proxy->fVariable = name;
        proxy->fScope = scope;
        (void)proxy->LoadFromVariable();
        // The result of the load is not looked at: a variable that is missing or holds no picture
        // still gives a reference, with an empty picture, and a later Synchronize picks up the
        // picture once the variable's stamp changes.
        return proxy;
    }
    if (kind == kKind_Path)
        return CreateProxyUsingFileSystem(inDatabase, nullptr, rest);
    // The number is read from the text after the prefix: "pictlib:12" and "?12" both ask for
    // picture 12.
    if (kind == kKind_PictureLibrary)
        return inDatabase != nullptr ? CreatePictureLibProxy(inDatabase, int(rest.GetLong())) : nullptr;
    // PICT and cicn URLs are recognised by the prefix table but have no loader here, so they end
    // as null.
    if (kind != kKind_ResourceFile)
        return nullptr;
    // "8Z:" and "|" name a file of the built-in dialogs' database.
    ovak::V8ZDatabase* database =
        Is8ZRessourceFolderURL(inURL) ? ovak::db_GetDatabaseFromID(ovak::VString("/dial8Z")) : inDatabase;
    ovak::VRefPtr<ovak::VPictureProxyCache_LocalizedFolder> cache = FolderCacheOf(database);
    V8ZPictureProxy* proxy = cache ? CreateFromFolderCache(cache.Get(), inURL) : nullptr;
    // The reference remembers the database whose folder was searched, which for an "8Z:" or "|"
    // URL is the dialogs' database and not the one passed in. AppendToScrap later writes that
    // database's id beside the URL.
    if (proxy != nullptr)
        proxy->fDatabase = database;
    return proxy;
}

ovak::VRefPtr<ovak::VPictureProxyCache_LocalizedFolder> V8ZPictureProxy::FolderCacheOf(ovak::V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return {};
    ovak::VRefPtr<ovak::V8ZPictureManager> manager = ovak::AdoptRef(ovak::V8ZPictureManager::RetainManager(inDatabase));
    // The manager's answer is final: when it has no folder cache the result is null, and the
    // resources folder is not tried. The returned pointer takes its own count, because
    // GetFolderCache hands out a plain pointer and the local hold on the manager ends here.
    if (manager)
        return ovak::VRefPtr<ovak::VPictureProxyCache_LocalizedFolder>(manager->GetFolderCache());
    // A database without a manager yet: its resources folder, read by this
    // reference alone.
    const ovak::VFilePath folder = PicturesFolderOf(inDatabase);
    if (folder.IsEmpty())
        return {};
    // This cache belongs to the references that hold it and goes with the last of them. It is made
    // with no dialects.
    return ovak::AdoptRef(
        new ovak::VPictureProxyCache_LocalizedFolder(folder, ovak::kDialect_None, ovak::kDialect_None));
}

ovak::VFilePath V8ZPictureProxy::PicturesFolderOf(ovak::V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return {};
    ovak::VRefPtr<ovak::V8ZPictureManager> manager = ovak::AdoptRef(ovak::V8ZPictureManager::RetainManager(inDatabase));
    if (manager)
        return manager->GetPicturesFolder();
    ovak::VFilePath path;
    // RetainResourcesFolder hands over a count, so the path is copied out first and the folder
    // released after.
    if (ovak::VFolder* folder = inDatabase->RetainResourcesFolder()) {
        path = folder->GetPath();
        folder->Release();
    }
    return path;
}

V8ZPictureProxy* V8ZPictureProxy::CreateProxyUsingFileSystem(ovak::V8ZDatabase* inDatabase,
                                                             ovak::VFileSystemNamespace* inNamespace,
                                                             const ovak::VString& inPath)
{
    // The namespace given by the caller comes first, then the database's. With neither,
    // ResolvePathURL takes the path as a plain full path.
    ovak::VFileSystemNamespace* names = inNamespace != nullptr  ? inNamespace
                                        : inDatabase != nullptr ? inDatabase->GetFileSystemNamespace()
                                                                : nullptr;
    ovak::VFilePath file;
    if (inPath.IsEmpty() || !ResolvePathURL(names, inPath, file))
        return nullptr;
    // The URL keeps the path as it was written, for instance "/NAME/a.png", while fFile holds the
    // file it resolved to. GetURL and GetName work from the first, loading and stamp checks from
    // the second.
    V8ZPictureProxy* proxy = NewOfKind(kKind_Path, MakePictureProxyURL(kKind_Path, inPath, false), inDatabase);
    proxy->fFile = file;
    // Through the database's cache of files, shared by its references.
    ovak::VRefPtr<ovak::V8ZPictureManager> manager =
        ovak::AdoptRef(inDatabase != nullptr ? ovak::V8ZPictureManager::RetainManager(inDatabase) : nullptr);
    // Without a manager or its file cache, the reference gets a cache of its own, so LoadFile
    // finds one in either case.
    proxy->fFileCache = manager && manager->GetFileCache() != nullptr
                            ? ovak::VRefPtr<ovak::VPictureProxyFileCache>(manager->GetFileCache())
                            : ovak::AdoptRef(new ovak::VPictureProxyFileCache);
    // Nobody else holds the new reference yet, so a failed load can delete it directly.
    if (!proxy->LoadFile()) {
        delete proxy;
        return nullptr;
    }
    return proxy;
}

bool V8ZPictureProxy::ResolvePathURL(ovak::VFileSystemNamespace* inNamespace, const ovak::VString& inPath,
                                     ovak::VFilePath& outFile)
{
    // The result is cleared first, so a path that the namespace refuses leaves it empty. When the
    // path resolves but is no file, it still holds the path that was tried, so callers must go by
    // the return value.
    outFile = ovak::VFilePath();
    ovak::VFileSystemNamespace* names = inNamespace;
    if (names == nullptr) {
        outFile = ovak::VFilePath(inPath);
        return outFile.IsFile();
    }
    // "/NAME/..." stays inside the file system NAME; a full path that names
    // no file system is taken as it is. Nothing of a refusal reaches the
    // error stack: a reference that cannot be made is only null.
    ovak::StErrorDrop drop;
    ovak::VRefPtr<ovak::VFile> file =
        ovak::AdoptRef(names->RetainFile(inPath, nullptr, ovak::FSN_LookInParents | ovak::FSN_AllowFullPaths));
    if (!file)
        return false;
    outFile = file->GetPath();
    return outFile.IsFile();
}

V8ZPictureProxy* V8ZPictureProxy::CreateFileProxy(ovak::V8ZDatabase* inDatabase, const ovak::VString& inName)
{
    ovak::VRefPtr<ovak::VPictureProxyCache_LocalizedFolder> cache = FolderCacheOf(inDatabase);
    if (!cache || inName.IsEmpty())
        return nullptr;
    // Adding the prefix keeps the name from being read as a URL itself: "#a.png" becomes
    // "file:#a.png", from which one prefix is removed, leaving the file name "#a.png".
    V8ZPictureProxy* proxy = CreateFromFolderCache(cache.Get(), MakePictureProxyURL(kKind_ResourceFile, inName, false));
    if (proxy != nullptr)
        proxy->fDatabase = inDatabase;
    return proxy;
}

V8ZPictureProxy* V8ZPictureProxy::CreateFromResourcesFolder(const ovak::VFilePath& inFolder, const ovak::VString& inURL)
{
    ovak::VRefPtr<ovak::VPictureProxyCache_LocalizedFolder> cache = ovak::AdoptRef(
        new ovak::VPictureProxyCache_LocalizedFolder(inFolder, ovak::kDialect_None, ovak::kDialect_None));
    // The reference takes its own hold on the cache, which therefore outlives this call. Its
    // database stays null, so AppendToScrap can put its picture on the pasteboard but no bag.
    return CreateFromFolderCache(cache.Get(), inURL);
}

V8ZPictureProxy* V8ZPictureProxy::CreateFromFolderCache(ovak::VPictureProxyCache_LocalizedFolder* inCache,
                                                        const ovak::VString& inURL)
{
    ovak::VString relative(inURL);
    short length = 0;
    const int kind = GetProxyKindFromURL(relative, length);
    // Kind 0 is let through here because a bare relative path is accepted as well as a file URL.
    // The prefixes of the other kinds are refused.
    if (kind != 0 && kind != kKind_ResourceFile)
        return nullptr;
    (void)RemoveURLTag(relative);
    ovak::VFilePath file;
    // The resolved path serves only as a check that the name leads to a file of the folder. The
    // reference keeps the relative name and lets the cache find the file again at each load.
    if (inCache == nullptr || !inCache->ResolveFile(relative, file))
        return nullptr;
    auto* proxy = new V8ZPictureProxy();
    proxy->fKind = kKind_ResourceFile;
    proxy->fURL = inURL;
    // A bare "img/a.png" gets the URL "file:img/a.png", since GetURL needs a prefix to work from.
    // A URL that came with its prefix, such as "#img/a.png", is kept as it is.
    if (kind == 0) {
        proxy->fURL = ovak::VString("file:");
        proxy->fURL += inURL;
    }
    proxy->fFolderCache = inCache;
    proxy->fName = relative;
    if (!proxy->LoadFile()) {
        delete proxy;
        return nullptr;
    }
    return proxy;
}

bool V8ZPictureProxy::LoadFile()
{
    // The file is read into local values, so a failed read leaves the old picture and its stamp in
    // place. As the old stamp still differs from the file's, the next Synchronize tries again.
    ovak::VPicture picture;
    uint64_t stamp = 0;
    const bool read = fFolderCache ? fFolderCache->GetPicture(fName, picture, stamp)
                                   : fFileCache && fFileCache->GetPicture(fFile, picture, stamp);
    if (!read)
        return false;
    fPicture = picture;
    fStamp = stamp;
    // The decoded form belongs to the previous picture. Both fields are reset so that
    // GetPictureData decodes the new one at its next call.
    fData = nullptr;
    fDecoded = false;
    return true;
}

// A file whose stamp cannot be obtained counts as changed. A library reference has neither cache
// and so answers true whatever the library holds, which is why Synchronize deals with that kind
// before it asks here.
bool V8ZPictureProxy::CheckTimeStamp() const
{
    if (fKind == kKind_Variable)
        return fVariableRead && VariableStamp() == fVariableStamp;
    uint64_t stamp = 0;
    if (fFolderCache)
        return fFolderCache->GetTimeStamp(fName, stamp) && stamp == fStamp;
    if (fFileCache)
        return ovak::VPictureProxyFileCache::GetFileStamp(fFile, stamp) && stamp == fStamp;
    return true;
}

bool V8ZPictureProxy::LoadFromLibrary()
{
    ovak::VRefPtr<ovak::V8ZPictureManager> manager = ovak::AdoptRef(ovak::V8ZPictureManager::RetainManager(fDatabase));
    ovak::VPictureLibrary* library = manager ? manager->GetPictureLibrary() : nullptr;
    ovak::VPicture picture;
    // An item or library that is gone empties the reference's picture, whereas a file that no
    // longer reads leaves the last picture in place.
    if (library == nullptr || !library->GetPicture(fLibraryID, picture))
        picture.Clear();
    return TakePicture(picture);
}

bool V8ZPictureProxy::TakePicture(const ovak::VPicture& inPicture)
{
    // An unchanged picture returns early so that its decoded form is kept and the caller is told
    // that nothing changed. Two empty pictures need their own test to count as unchanged.
    if (inPicture.SharesDataWith(fPicture) || (inPicture.IsPictEmpty() && fPicture.IsPictEmpty()))
        return false;
    fPicture = inPicture;
    fData = nullptr;
    fDecoded = false;
    return true;
}

namespace {

// The variable of a variable reference, looked up by name only.
ovak::VRefPtr<VDataSource> VariableSource(VDBLanguageContext* inContext, uint8_t inScope, const ovak::VString& inName)
{
    return ovak::AdoptRef<VDataSource>(new VDataSource_variable(inContext, inScope, inName, 0));
}

}   // namespace

// A source is made for the question and dropped after it. The reference holds the variable's name,
// scope and context between calls, but no pointer to the variable itself.
uint32_t V8ZPictureProxy::VariableStamp() const { return VariableSource(fContext, fScope, fVariable)->GetStamp(); }

bool V8ZPictureProxy::LoadFromVariable()
{
    ovak::VRefPtr<VDataSource> source = VariableSource(fContext, fScope, fVariable);
    // The stamp is taken before the value. Should the variable change between the two, the older
    // stamp is the one remembered, and the next check sees a difference and reads again.
    const uint32_t stamp = source->GetStamp();
    // fVariableRead forces the first read: a missing variable has stamp 0, which equals the
    // field's starting value. After that the stamp decides: with 7 remembered, 7 returns here and
    // 8 reads again.
    if (fVariableRead && stamp == fVariableStamp)
        return false;
    fVariableRead = true;
    // The stamp is remembered even when no picture comes of it, so a variable holding something
    // else is not read again until it changes.
    fVariableStamp = stamp;
    ovak::VPicture picture;
    // The value starts as null, so the delete below does nothing if none was handed over. A value
    // of another type fails the cast and leaves the picture empty.
    ovak::VValueSingle* value = nullptr;
    if (source->GetVValue(value) == kDS_OK)
        if (const auto* held = dynamic_cast<const ovak::VPicture*>(value))
            picture = *held;
    delete value;
    return TakePicture(picture);
}

bool V8ZPictureProxy::Synchronize()
{
    // No stamp is compared for a library picture: the library is asked at each call, and
    // TakePicture decides whether the answer is a change.
    if (fKind == kKind_PictureLibrary)
        return LoadFromLibrary();
    if (fKind == kKind_Variable)
        return LoadFromVariable();
    // A reference with neither cache has no file to follow. For the others, the result is false
    // both when the file is unchanged and when it changed but no longer reads.
    if ((!fFolderCache && !fFileCache) || CheckTimeStamp())
        return false;
    return LoadFile();
}

ovak::VPictureData* V8ZPictureProxy::GetPictureData() const
{
    if (!fDecoded) {
        // This is set before the attempt, so a picture that does not decode is tried once and not
        // at each draw or measure. LoadFile and TakePicture clear it when they store a new
        // picture.
        fDecoded = true;
        ovak::VRefPtr<ovak::VPictureData> data;
        if (!fPicture.IsPictEmpty() && ovak::VPictureData::CreateFromPicture(fPicture, data) == ovak::VE_OK)
            fData = data;
    }
    // The pointer carries no count of its own. The reference holds the data until its picture is
    // replaced, so a caller that keeps it across a Synchronize must retain it.
    return fData.Get();
}

// The first call to measure or draw decodes the picture; later calls use the decoded form that was
// kept.
int32_t V8ZPictureProxy::GetWidth() const
{
    const ovak::VPictureData* data = GetPictureData();
    return data != nullptr ? data->GetWidth() : 0;
}

int32_t V8ZPictureProxy::GetHeight() const
{
    const ovak::VPictureData* data = GetPictureData();
    return data != nullptr ? data->GetHeight() : 0;
}

void V8ZPictureProxy::Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inDest, bool inGrey,
                           const ovak::VRect* inSource) const
{
    const ovak::VPictureData* data = GetPictureData();
    if (data == nullptr || inDest.IsEmpty())
        return;
    // RetainSurface hands over a count, and each way out from here on has to give it back.
    cairo_surface_t* surface = data->RetainSurface();
    if (surface == nullptr)
        return;
    if (inGrey) {
        cairo_surface_t* grey = ovak::CreateGreyImage(surface);
        // The coloured surface is released before the grey one is tested, so a failed conversion
        // leaves nothing held.
        cairo_surface_destroy(surface);
        surface = grey;
        if (surface == nullptr)
            return;
    }
    // A missing or empty source rectangle stands for the whole picture, while an empty destination
    // has already ended the call above.
    const ovak::VRect source = inSource != nullptr && !inSource->IsEmpty() ? *inSource : data->GetBounds();
    ioContext.DrawSurface(surface, source, inDest);
    cairo_surface_destroy(surface);
}

V8ZPictureProxy* V8ZPictureProxy::CreatePictureLibProxy(ovak::V8ZDatabase* inDatabase, int inNumber)
{
    V8ZPictureProxy* proxy = new V8ZPictureProxy();
    proxy->fKind = kKind_PictureLibrary;
    proxy->fURL = ovak::VString("pictlib:");
    proxy->fURL.AppendLong(inNumber);
    proxy->fDatabase = inDatabase;
    // The database and the number must both be set before the load below, which reads them. The
    // reference is returned even when the library has no such picture; it is then empty.
    proxy->fLibraryID = inNumber;
    (void)proxy->LoadFromLibrary();
    return proxy;
}

int V8ZPictureProxy::GetProxyKindFromURL(const ovak::VString& inURL, short& outPrefixLength)
{
    // The order of the rows matters only where one prefix could begin another. "pictlib:12" passes
    // the "PICT:" row, whose fifth character is a colon, and reaches its own row with length 8 and
    // kind 6; "?12" gives the same kind with length 1. A bare file name that starts with one of
    // the one-character prefixes is taken for a URL.
    for (const PictureProxyTag& tag : sPictureProxyTagList)
        for (const char* prefix : {tag.fLong, tag.fShort})
            if (inURL.BeginsWith(ovak::VString(prefix), false)) {
                // The prefixes are plain ASCII, so their byte count is also their length in
                // characters, which is what URLRest expects.
                outPrefixLength = short(std::strlen(prefix));
                return tag.fKind;
            }
    outPrefixLength = 0;
    return 0;
}

bool V8ZPictureProxy::IsProxyURL(const ovak::VString& inURL)
{
    // Only the prefix is tested: "file:" alone passes here, although CreateFromPictureURL refuses
    // it because it names nothing.
    short length = 0;
    return GetProxyKindFromURL(inURL, length) != 0;
}

bool V8ZPictureProxy::Is8ZRessourceFolderURL(const ovak::VString& inURL)
{
    // Both rows of file prefixes give kind 1, so the kind cannot tell the dialogs' database from
    // the current one and the text has to be looked at. The lengths are tested before the
    // characters are read.
    if (inURL.GetLength() >= 1 && inURL.GetUniChar(1) == '|')
        return true;
    return inURL.GetLength() >= 3 && inURL.GetUniChar(1) == '8' &&
           (inURL.GetUniChar(2) == 'Z' || inURL.GetUniChar(2) == 'z') && inURL.GetUniChar(3) == ':';
}

bool V8ZPictureProxy::RemoveURLTag(ovak::VString& ioURL)
{
    short length = 0;
    if (GetProxyKindFromURL(ioURL, length) == 0)
        return false;
    // One prefix is removed, not a chain of them, and a URL that is nothing but a prefix becomes
    // empty while the result is still true.
    ioURL = URLRest(ioURL, length);
    return true;
}

ovak::VString V8ZPictureProxy::MakePictureProxyURL(int inKind, const ovak::VString& inName, bool inShort)
{
    // Such a name is already a complete URL. Putting "file:" in front would make it name a file in
    // the current database's folder instead of the dialogs' one.
    if (inKind == kKind_ResourceFile && Is8ZRessourceFolderURL(inName))
        return inName;
    for (const PictureProxyTag& tag : sPictureProxyTagList)
        if (tag.fKind == inKind) {
            // Kind 1 with "a.png" gives "file:a.png", or "#a.png" in the short form. The "8Z:" row
            // is not reached, because the "file:" row of the same kind comes first.
            ovak::VString url(inShort ? tag.fShort : tag.fLong);
            url += inName;
            return url;
        }
    return {};
}

ovak::VString V8ZPictureProxy::MakePictureProxyURL(int inKind, int32_t inID, bool inShort)
{
    // The number goes through the text form: kind 6 with 12 gives "pictlib:12", or "?12" when
    // short.
    ovak::VString id;
    id.AppendLong(inID);
    return MakePictureProxyURL(inKind, id, inShort);
}

bool V8ZPictureProxy::IsFileSystemURL(const ovak::VFileSystemNamespace* inNamespace, const ovak::VFilePath& inFile,
                                      ovak::VString& outURL)
{
    outURL.Clear();
    if (inNamespace == nullptr)
        return false;
    std::vector<ovak::VString> names = inNamespace->GetFileSystemNames();
    // Sorting makes the choice between candidates of equal length depend on the names and not on
    // the order in which the namespace lists them.
    std::sort(names.begin(), names.end(),
              [](const ovak::VString& inA, const ovak::VString& inB) { return inA.ToStdString() < inB.ToStdString(); });
    for (const ovak::VString& name : names) {
        ovak::VRefPtr<ovak::VFileSystem> system = ovak::AdoptRef(inNamespace->RetainFileSystem(name, false));
        ovak::VString relative;
        if (!system || !system->Contains(inFile) || !inFile.GetRelativePosixPath(system->GetRoot(), relative))
            continue;
        // Say DATA is rooted at /data and PICS at /data/pics. The file /data/pics/a.png gives
        // "/DATA/pics/a.png" with 16 characters and "/PICS/a.png" with 11, so the second is
        // returned. It carries no "path:" prefix; the caller adds it.
        ovak::VString candidate("/");
        candidate += name;
        candidate += "/";
        candidate += relative;
        // The shortest wins; the first of equals.
        if (outURL.IsEmpty() || candidate.GetLength() < outURL.GetLength())
            outURL = candidate;
    }
    return !outURL.IsEmpty();
}

bool V8ZPictureProxy::GetURL(ovak::VString& outURL, bool inShort) const
{
    outURL.Clear();
    if (fKind == kKind_Picture || fKind == kKind_Variable)
        return false;
    // The URL of a library picture is rebuilt from its number and not from the stored text.
    if (fKind == kKind_PictureLibrary) {
        outURL = MakePictureProxyURL(fKind, fLibraryID, inShort);
        return true;
    }
    short length = 0;
    if (GetProxyKindFromURL(fURL, length) == 0)
        return false;
    // The old prefix is taken off and the wanted one put on: "file:a.png" becomes "#a.png" when
    // short. A URL of the dialogs' database is returned as written, whatever form was asked for.
    outURL = Is8ZRessourceFolderURL(fURL) ? fURL : MakePictureProxyURL(fKind, URLRest(fURL, length), inShort);
    return !outURL.IsEmpty();
}

void V8ZPictureProxy::GetName(ovak::VString& outName) const
{
    outName.Clear();
    if (fKind == kKind_PictureLibrary) {
        ovak::VRefPtr<ovak::V8ZPictureManager> manager =
            ovak::AdoptRef(ovak::V8ZPictureManager::RetainManager(fDatabase));
        // The name is asked of the library at each call, so a renamed item shows its new name.
        // Without a manager or library the name stays empty.
        if (ovak::VPictureLibrary* library = manager ? manager->GetPictureLibrary() : nullptr)
            (void)library->GetPictureName(fLibraryID, outName);
        return;
    }
    if (fKind == kKind_ResourceFile || fKind == kKind_Path) {
        // What is left after the prefix is the name: "path:/NAME/a.png" gives "/NAME/a.png".
        outName = fURL;
        (void)RemoveURLTag(outName);
    }
}

bool V8ZPictureProxy::AppendToScrap(ovak::VScrap& ioScrap, bool inWithPicture)
{
    bool put = false;
    ovak::VString url;
    // A loaded picture or a variable has no URL to give, and a reference without a database could
    // not be found again, so neither gets a bag; their picture can still go below.
    if (fDatabase != nullptr && GetURL(url, false)) {
        ovak::VString id;
        fDatabase->GetID(id);
        ovak::VValueBag bag;
        bag.SetString(PictureProxyBagKey::pictureurl, url);
        bag.SetString(PictureProxyBagKey::databaseid, id);
        // Without its picture the reference can only be pasted back into
        // this process, which holds the database it names.
        if (!inWithPicture)
            (void)ioScrap.PutPID();
        put = ioScrap.PutBag(ovak::VString(SCRAP_KIND_VPICTURE_PROXY), bag);
    }
    if (inWithPicture) {
        (void)Synchronize();
        // PutPicture stands to the left of the "or" so that it runs even when the bag was already
        // put. The other way round, a successful bag would keep the picture off the pasteboard.
        if (!fPicture.IsPictEmpty())
            put = ioScrap.PutPicture(fPicture) || put;
    }
    return put;
}

V8ZPictureProxy* V8ZPictureProxy::CreateFromScrap(const ovak::VScrap& inScrap, ovak::V8ZDatabase* inDatabase,
                                                  bool inAllowFileSystems)
{
    V8ZPictureProxy* proxy = nullptr;
    const ovak::VString kind(SCRAP_KIND_VPICTURE_PROXY);
    ovak::VValueBag bag;
    // AppendToScrap marks the process only when the picture does not go along, and the bag is used
    // only if that mark matches this process. Otherwise the file and picture steps below take
    // over.
    if (inScrap.IsDataAvailable(kind) && inScrap.SamePID() && inScrap.GetBag(kind, bag)) {
        ovak::VString id, url;
        (void)bag.GetString(PictureProxyBagKey::databaseid, id);
        ovak::V8ZDatabase* database = ovak::db_GetDatabaseFromID(id);
        // A database that is no longer found leaves the reference null and the search goes on
        // below. No language context is passed, so a variable URL could not become a reference
        // here.
        if (database != nullptr && bag.GetString(PictureProxyBagKey::pictureurl, url))
            proxy = CreateFromPictureURL(database, nullptr, url);
    }
    bool fromFile = false;
    if (proxy == nullptr && !inScrap.IsPictureAvailable(&fromFile))
        return nullptr;
    ovak::VFilePath file;
    if (proxy == nullptr && inDatabase != nullptr && inScrap.GetFirstFilePath(file)) {
        const ovak::VFilePath folder = PicturesFolderOf(inDatabase);
        ovak::VString relative;
        // The pictures folder is tried before the file systems, so a file that lies in both
        // becomes a "file:" reference. If that file does not load, the file systems are not tried,
        // and what remains is the pasteboard's picture.
        if (!folder.IsEmpty() && file.IsInside(folder, true) && file.GetRelativePosixPath(folder, relative)) {
            proxy = CreateFileProxy(inDatabase, relative);
        } else if (inAllowFileSystems && IsFileSystemURL(inDatabase->GetFileSystemNamespace(), file, relative)) {
            proxy = CreateFromPictureURL(inDatabase, nullptr, MakePictureProxyURL(kKind_Path, relative, false));
        }
    }
    if (proxy == nullptr) {
        ovak::VPicture picture;
        if (!inScrap.GetPicture(picture) || picture.IsPictEmpty())
            return nullptr;
        // The last resort holds the picture itself, with kind 0 and no URL or database, so it does
        // not follow changes to the file it may have come from.
        return new V8ZPictureProxy(picture, nullptr, 0);
    }
    (void)proxy->Synchronize();
    return proxy;
}

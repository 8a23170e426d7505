// V8ZPictureProxy: a reference to a picture as forms and their objects hold
// it: either a picture already loaded (kind 0) with the URL it came from,
// or a URL naming where the picture lives. The URL's prefix gives its kind:
// 1 a resource file ("file:", "#"; "8Z:", "|" in the built-in dialogs'
// database), 2 a path ("path:": "/NAME/..." in one of the database's named
// file systems, or a full path), 3 a variable ("var:", "!"), 4 a PICT
// resource ("PICT:", ":"), 5 a CICN resource ("cicn:", "*"), 6 a picture of
// the picture library ("pictlib:", "?"). A URL with nothing after its
// prefix names nothing.
// The one table of these prefixes (long and short forms) reads and writes
// every picture URL; other folders ask this class rather than compare
// prefixes of their own.
// A reference to a file ("file:" in a folder of resources, "path:") loads the picture from the file and loads it again when the file
// changes; a reference to a variable ("var:name", "var:<>name" for an
// interprocess one) reads the picture the variable holds and reads it again
// when the variable changes. The decoded picture is kept for drawing and
// measuring.
// Thread rule: a reference is built by one task and then only read.
#pragma once

#include <cstdint>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;
namespace ovak {
class V8ZDatabase;
class VFileSystemNamespace;
class VGraphicContext;
class VPictureData;
class VPictureProxyCache_LocalizedFolder;
class VPictureProxyFileCache;
class VScrap;
}   // namespace ovak

// The pasteboard kind of a picture reference: a value bag with the
// database's id and the reference's URL (long form).
inline constexpr char SCRAP_KIND_VPICTURE_PROXY[] = "dur.8i.roravez.edaviredaziz";

class V8ZPictureProxy : public ovak::VObject, public ovak::IRefCountable {
public:
    enum : int {
        kKind_Picture = 0,
        kKind_ResourceFile = 1,
        kKind_Path = 2,
        kKind_Variable = 3,
        kKind_PICTResource = 4,
        kKind_CICNResource = 5,
        kKind_PictureLibrary = 6,
    };

    V8ZPictureProxy();
    // A reference holding a loaded picture and, when given, its URL.
    V8ZPictureProxy(const ovak::VPicture& inPicture, const ovak::VString* inURL, int inUnused);
    V8ZPictureProxy(const V8ZPictureProxy& inOther);
    V8ZPictureProxy& operator=(const V8ZPictureProxy&) = delete;
    ~V8ZPictureProxy() override;

    // A new reference (the caller owns it) for a picture URL of a
    // database: "file:" names a file of the database's resources folder,
    // "path:" a full path, "var:" a variable of the language context (not
    // owned: it outlives the reference), which need not exist yet. Null
    // when the URL is of another kind, names a file outside the resources
    // folder or no file that reads, or a variable without a context or
    // name. Naming a variable only looks it up: nothing is evaluated.
    static V8ZPictureProxy* CreateFromPictureURL(ovak::V8ZDatabase* inDatabase, VDBLanguageContext* inContext,
                                                 const ovak::VString& inURL);
    // The same for a "file:" URL (or a bare relative path) inside a folder
    // of resources; links are followed and must stay inside it.
    static V8ZPictureProxy* CreateFromResourcesFolder(const ovak::VFilePath& inFolder, const ovak::VString& inURL);

    // A reference to a file of the database's pictures folder by its name
    // there; null without a database or pictures folder,
    // or for a name outside the folder or of no file that reads.
    static V8ZPictureProxy* CreateFileProxy(ovak::V8ZDatabase* inDatabase, const ovak::VString& inName);

    // A reference to a file by its path ("/NAME/..." in one of the named
    // file systems of the namespace, the database's when none is given, or
    // a full path without any), read through the database's cache of files;
    // its URL is "path:" and the path. Null when the path leaves the file
    // system it names, or names no file that reads.
    static V8ZPictureProxy* CreateProxyUsingFileSystem(ovak::V8ZDatabase* inDatabase,
                                                       ovak::VFileSystemNamespace* inNamespace,
                                                       const ovak::VString& inPath);

    // A reference to the picture of that number in the database's picture
    // library, read from it at once (no picture when the library has none).
    static V8ZPictureProxy* CreatePictureLibProxy(ovak::V8ZDatabase* inDatabase, int inNumber);

    // A reference read back from the pasteboard: a reference that this
    // process put there (to the same item of the same database), else a
    // file of the database's pictures folder as a "file:" reference, else,
    // with inAllowFileSystems, a file inside one of its named file systems
    // as a "path:" reference, else the pasteboard's picture. Null when the
    // pasteboard holds none of them.
    static V8ZPictureProxy* CreateFromScrap(const ovak::VScrap& inScrap, ovak::V8ZDatabase* inDatabase,
                                            bool inAllowFileSystems);

    // The kind of a URL by its prefix (0 when it has none of them) and the
    // length of that prefix.
    static int GetProxyKindFromURL(const ovak::VString& inURL, short& outPrefixLength);
    static bool IsProxyURL(const ovak::VString& inURL);
    // True for a file URL of the built-in dialogs' database ("|", "8Z:").
    static bool Is8ZRessourceFolderURL(const ovak::VString& inURL);
    // Removes a known prefix; false when the URL has none.
    static bool RemoveURLTag(ovak::VString& ioURL);
    // The URL of a kind and a name (or number): the kind's short or long
    // prefix, then the name; a file URL of the dialogs' database stays as
    // it is. Empty for a kind without a prefix.
    static ovak::VString MakePictureProxyURL(int inKind, const ovak::VString& inName, bool inShort);
    static ovak::VString MakePictureProxyURL(int inKind, int32_t inID, bool inShort);
    // The "/NAME/relative" form of a file inside one of the namespace's
    // file systems (the shortest when several hold it); false when none
    // does.
    static bool IsFileSystemURL(const ovak::VFileSystemNamespace* inNamespace, const ovak::VFilePath& inFile,
                                ovak::VString& outURL);

    // 0 for a loaded picture, else the kind of the URL.
    int GetKind() const { return fKind; }
    const ovak::VPicture& GetPicture() const { return fPicture; }
    const ovak::VString& GetURL() const { return fURL; }
    // The reference's URL in its short or long form (none for a variable
    // or a loaded picture); false when empty.
    bool GetURL(ovak::VString& outURL, bool inShort) const;
    // The name of a library item (its current one in the library), or of a
    // file (relative to the pictures folder, or its path); empty otherwise.
    void GetName(ovak::VString& outName) const;
    // Puts the reference on the pasteboard: a reference to a file or a
    // library item as a bag of its database and URL, marked with this
    // process unless the picture goes too; with inWithPicture the picture
    // (brought up to date). False when nothing could be put.
    bool AppendToScrap(ovak::VScrap& ioScrap, bool inWithPicture);
    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    // Brings a reference to a file, a variable or a library picture up to
    // date with it: true when the picture was read again. A loaded picture
    // has nothing to do.
    bool Synchronize();
    // False when the file or the variable changed since the picture was read.
    bool CheckTimeStamp() const;

    // The size of the picture in pixels (0 x 0 when it does not decode).
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    // Draws the part inSource of the picture (in its pixels; empty: all of
    // it) into inDest, as its grey version with inGrey. Nothing is drawn
    // when it does not decode.
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inDest, bool inGrey,
              const ovak::VRect* inSource = nullptr) const;
    // The decoded picture (null when it does not decode).
    ovak::VPictureData* GetPictureData() const;

private:
    // A new reference of that kind, URL and database (the caller's).
    static V8ZPictureProxy* NewOfKind(int inKind, const ovak::VString& inURL, ovak::V8ZDatabase* inDatabase);
    // The pictures folder of a database: its picture manager's, else its
    // resources folder; empty for none.
    static ovak::VFilePath PicturesFolderOf(ovak::V8ZDatabase* inDatabase);
    // The file of a "path:" URL's path: through the namespace's named file
    // systems when there is one, else a full path. False when it names no
    // file, or leaves the file system it names.
    static bool ResolvePathURL(ovak::VFileSystemNamespace* inNamespace, const ovak::VString& inPath,
                               ovak::VFilePath& outFile);
    // The cache of a database's pictures folder: its manager's, else one
    // of the reference's own over its resources folder; null for none.
    static ovak::VRefPtr<ovak::VPictureProxyCache_LocalizedFolder> FolderCacheOf(ovak::V8ZDatabase* inDatabase);
    // A reference to a file of a pictures folder by its URL or bare name
    // there, read through the folder's cache; null when it names no file
    // that reads.
    static V8ZPictureProxy* CreateFromFolderCache(ovak::VPictureProxyCache_LocalizedFolder* inCache,
                                                  const ovak::VString& inURL);
    // Holds the picture unless it is the one held (or both are empty);
    // true when it changed.
    bool TakePicture(const ovak::VPicture& inPicture);
    bool LoadFile();
    // The library picture of the reference; true when it changed.
    bool LoadFromLibrary();
    // The variable's picture (none when it holds no picture); true when it
    // changed.
    bool LoadFromVariable();
    // The variable's change stamp (0 when there is no such variable).
    uint32_t VariableStamp() const;

    int fKind = kKind_Picture;
    ovak::VPicture fPicture;
    ovak::VString fURL;
    ovak::V8ZDatabase* fDatabase = nullptr;
    // A reference to a file goes through the cache of its pictures folder
    // (kind 1, by its name there) or of files by path (kind 2, by its
    // path), and keeps the stamp the cache gave with the picture.
    ovak::VRefPtr<ovak::VPictureProxyCache_LocalizedFolder> fFolderCache;
    ovak::VRefPtr<ovak::VPictureProxyFileCache> fFileCache;
    ovak::VString fName;
    ovak::VFilePath fFile;
    uint64_t fStamp = 0;
    int fLibraryID = 0;   // the picture of a library reference
    // The variable of a variable reference: its context, name, scope (1
    // process, 2 interprocess) and the stamp its picture was read at.
    VDBLanguageContext* fContext = nullptr;
    ovak::VString fVariable;
    uint8_t fScope = 1;
    uint32_t fVariableStamp = 0;
    bool fVariableRead = false;
    mutable ovak::VRefPtr<ovak::VPictureData> fData;
    mutable bool fDecoded = false;
};

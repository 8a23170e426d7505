// The key chain of data keys (in memory only), the key files found on the
// removable devices, and the language form of a data key: an object that
// holds the key and shows none of its bytes (its text is "[object
// DataKey]", it lists no property).
#include <dirent.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZFileIO.h"

namespace ovak {

// Holds data keys in one list for the whole process and finds the key that opens an encrypted data
// file. Pass phrases come from the language or from the first line of key files on device folders;
// db8z_NewDataKey turns them into keys, which db8z_AddToKeyChain stores once each. LookForDataKey
// ties the parts together: it tries the key the file already has, then the chain, then scans the
// devices and tries the chain again. The chain and the folder list each have their own mutex, and
// files are tested against a copy of the chain.
const char* const kDB8ZKeyFileExtension = "8ZKey";

namespace {

// Bounds what is read of a key file, however large it is: a first line longer than this is cut
// here.
constexpr size_t kMaxKeyFileBytes = 4096;
constexpr size_t kMaxKeyFilesPerFolder = 64;

std::mutex sChainMutex;
std::vector<DB8ZDataKeyRef> sChain;   // guarded by sChainMutex

// Callers walk the copy without the lock, so testing keys against a file does not hold up other
// tasks that use the chain. The copied references also keep the keys usable if the chain is
// cleared meanwhile.
std::vector<DB8ZDataKeyRef> ChainCopy()
{
    std::lock_guard<std::mutex> lock(sChainMutex);
    return sChain;
}

std::mutex sFoldersMutex;
std::vector<std::string> sDeviceFolders;   // guarded by sFoldersMutex; empty: the default ones

// stat follows symbolic links, so a link to a folder counts as a folder. outStat is written only
// when the result is true.
bool IsFolder(const std::string& inPath, struct stat* outStat = nullptr)
{
    struct stat st;
    if (::stat(inPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (outStat != nullptr)
        *outStat = st;
    return true;
}

// The sub-folders of a folder, by name; with inMountPointsOnly, those on
// another device than the folder (what is mounted there).
void AddSubFolders(const std::string& inFolder, bool inMountPointsOnly, std::vector<std::string>& ioFolders)
{
    struct stat parent;
    if (!IsFolder(inFolder, &parent))
        return;
    DIR* dir = ::opendir(inFolder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = inFolder + "/" + name;
        struct stat st;
        // A mounted file system has another device number than the folder it is mounted in. With
        // inMountPointsOnly a stick mounted at /media/stick is kept, and a plain folder
        // /media/data on the same device as /media is left out.
        if (IsFolder(path, &st) && (!inMountPointsOnly || st.st_dev != parent.st_dev))
            found.push_back(path);
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting makes the order of the search repeatable.
    std::sort(found.begin(), found.end());
    // Several calls fill the same list, so a path an earlier call added is not added twice.
    for (std::string& path : found)
        if (std::find(ioFolders.begin(), ioFolders.end(), path) == ioFolders.end())
            ioFolders.push_back(std::move(path));
}

// Goes by the effective user; an empty result makes the caller leave out the folders named after
// the user.
std::string UserName()
{
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_name != nullptr)
        return user->pw_name;
    return std::string();
}

bool HasKeyFileExtension(const std::string& inName)
{
    const size_t length = std::strlen(kDB8ZKeyFileExtension);
    // At least one character must stand before the dot. The extension has 5 characters, so
    // ".8ZKey" with 6 is refused, while "a.8ZKey" with 7 passes: its index 7 - 5 - 1 = 1 holds the
    // dot. Testing the size first also keeps that index from going below zero.
    if (inName.size() <= length + 1 || inName[inName.size() - length - 1] != '.')
        return false;
    return ::strcasecmp(inName.c_str() + inName.size() - length, kDB8ZKeyFileExtension) == 0;
}

// The key files at the top of a folder, by name, at most the limit.
std::vector<std::string> KeyFilesIn(const std::string& inFolder)
{
    std::vector<std::string> files;
    DIR* dir = ::opendir(inFolder.c_str());
    if (dir == nullptr)
        return files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st;
        const std::string path = inFolder + "/" + name;
        // The name is tested first, so stat runs only for names that match; a folder that bears
        // the extension is left out.
        if (HasKeyFileExtension(name) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back(path);
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end());
    // Cut after the sort, so the files kept are the first by name and do not depend on the order
    // of readdir.
    if (files.size() > kMaxKeyFilesPerFolder)
        files.resize(kMaxKeyFilesPerFolder);
    return files;
}

// The language form of a data key.
class DataKeyImpl : public IJSONObject {
public:
    explicit DataKeyImpl(DB8ZDataKeyRef inKey) : fKey(std::move(inKey)) {}

    int IJSON_Stringify(const VJSONObject*, VJSONWriter&, VString& outText, VError& outError) const override
    {
        // The quotes belong to the text, which makes the result a valid JSON string.
        outText = VString("\"[object DataKey]\"");
        outError = VE_OK;
        return kJSONImpl_Handled;
    }
    int IJSON_GetDescription(const VJSONObject*, VString& outText) const override
    {
        outText = VString("DataKey");
        return kJSONImpl_Handled;
    }
    bool IJSON_GetClassName(VString& outName) const override
    {
        outName = VString("DataKey");
        return true;
    }
    // A copy holds the same key (it never changes).
    int IJSON_Clone(const VJSONObject*, VJSONCloner&, VJSONValue& outClone, VError& outError) const override
    {
        VRefPtr<DataKeyImpl> impl = AdoptRef(new DataKeyImpl(fKey));
        VRefPtr<VJSONObject> clone = AdoptRef(new VJSONObject(impl.Get()));
        outClone = VJSONValue(clone.Get());
        outError = VE_OK;
        return kJSONImpl_Handled;
    }
    bool IJSON_IsSharable() const override { return true; }

    // GetDataKey reads the key from here once its cast has shown that the object is a data key.
    DB8ZDataKeyRef fKey;
};

}   // namespace

// True means that the chain holds the key afterwards, whether it was added now or was there
// before; only a null key gives false. The search and the push share one lock, so two tasks adding
// the same key cannot both append it.
bool db8z_AddToKeyChain(DB8ZDataKeyRef inKey)
{
    if (!inKey)
        return false;
    std::lock_guard<std::mutex> lock(sChainMutex);
    for (const DB8ZDataKeyRef& held : sChain)
        if (held->SameAs(*inKey))
            return true;
    sChain.push_back(std::move(inKey));
    return true;
}

// True means that the file has its key set, also when it had one before the call, in which case
// the chain is not consulted. A file that is not encrypted gives false.
bool db8z_SetFileKeyFromKeyChain(const std::string& inPath)
{
    if (db8z_GetFileEncryption(inPath) != DB8ZFileEncryption::kEncrypted)
        return false;
    if (db8z_HasFileKey(inPath))
        return true;
    for (const DB8ZDataKeyRef& key : ChainCopy()) {
        if (!db8z_DataKeyOpensFile(inPath, *key))
            continue;
        StErrorDrop drop;
        // The first key that opens the file decides: if setting it fails, the result is false and
        // no later key is tried.
        return db8z_SetFileKey(inPath, *key) == VE_OK && db8z_HasFileKey(inPath);
    }
    return false;
}

// Only answers the question: unlike db8z_SetFileKeyFromKeyChain it sets no key for the file.
bool db8z_KeyChainOpensFile(const std::string& inPath)
{
    if (db8z_GetFileEncryption(inPath) != DB8ZFileEncryption::kEncrypted)
        return false;
    for (const DB8ZDataKeyRef& key : ChainCopy())
        if (db8z_DataKeyOpensFile(inPath, *key))
            return true;
    return false;
}

void db8z_ClearKeyChain()
{
    // Declared outside the locked block, so that the references taken from the chain are released
    // after the mutex is free. Keys still referenced elsewhere, as by a language object, live on.
    std::vector<DB8ZDataKeyRef> keys;
    {
        std::lock_guard<std::mutex> lock(sChainMutex);
        keys.swap(sChain);
    }
}

// True means that the file could be read, not that it holds a phrase: an empty file or an empty
// first line gives true with an empty phrase, which the caller has to test for.
bool db8z_ReadKeyFileLine(const std::string& inPath, VString& outPassPhrase)
{
    outPassPhrase.Clear();
    const int fd = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One byte more than is read: the phrase always ends in a zero.
    std::string line(kMaxKeyFileBytes + 1, '\0');
    const ssize_t got = ::read(fd, line.data(), kMaxKeyFileBytes);
    ::close(fd);
    if (got < 0) {
        OPENSSL_cleanse(line.data(), line.size());
        return false;
    }
    // Either character ends the line, so files with CR LF line ends give the same phrase: for
    // "abc", CR, LF, "xyz" the end is 3 and the phrase "abc". Without a line end, all the bytes
    // read count.
    size_t end = line.find_first_of("\r\n");
    if (end == std::string::npos || end > size_t(got))
        end = size_t(got);
    line[end] = '\0';
    outPassPhrase = VString(line.c_str());
    // Clears the whole buffer, including what followed the first line; a plain fill before the
    // string is destroyed could be optimised away.
    OPENSSL_cleanse(line.data(), line.size());
    return true;
}

void db8z_SetKeyDeviceFolders(const std::vector<std::string>& inFolders)
{
    std::lock_guard<std::mutex> lock(sFoldersMutex);
    sDeviceFolders = inFolders;
}

std::vector<std::string> db8z_GetKeyDeviceFolders()
{
    {
        std::lock_guard<std::mutex> lock(sFoldersMutex);
        // Folders that were set replace the default ones entirely and are returned without a
        // check; one that cannot be opened simply yields no key files.
        if (!sDeviceFolders.empty())
            return sDeviceFolders;
    }
    std::vector<std::string> folders;
    const std::string user = UserName();
    if (!user.empty()) {
        // Under the user's own folder every sub-folder counts, mounted or not; directly under
        // /media and /mnt only mount points do.
        AddSubFolders("/media/" + user, false, folders);
        AddSubFolders("/run/media/" + user, false, folders);
    }
    AddSubFolders("/media", true, folders);
    AddSubFolders("/mnt", true, folders);
    return folders;
}

// True means that at least one key file gave a key, even one the chain already held, so it does
// not prove that the chain has grown.
bool db8z_ScanDevicesForKeys()
{
    bool found = false;
    for (const std::string& folder : db8z_GetKeyDeviceFolders()) {
        for (const std::string& file : KeyFilesIn(folder)) {
            VString phrase;
            if (!db8z_ReadKeyFileLine(file, phrase) || phrase.IsEmpty())
                continue;
            DB8ZDataKeyRef key = db8z_NewDataKey(phrase);
            phrase.Clear();
            // The call stands left of the || so that it runs for every file; the other way round,
            // keys after the first would not be added.
            found = db8z_AddToKeyChain(std::move(key)) || found;
        }
    }
    return found;
}

// Returns null when no key can be made of the phrase; otherwise the new object belongs to the
// caller.
VJSONObject* CDB8ZManager::NewDataKeyObject(const VString& inPassPhrase) const
{
    DB8ZDataKeyRef key = db8z_NewDataKey(inPassPhrase);
    if (!key)
        return nullptr;
    VRefPtr<DataKeyImpl> impl = AdoptRef(new DataKeyImpl(std::move(key)));
    return new VJSONObject(impl.Get());
}

// A string is taken as a pass phrase and makes a new key; a data key object gives the key it
// holds. Other values, including objects of another kind, give null, which AddToKeyChain turns
// into false.
DB8ZDataKeyRef CDB8ZManager::GetDataKey(const VJSONValue& inValue) const
{
    if (inValue.IsString()) {
        VString phrase;
        inValue.GetString(phrase);
        DB8ZDataKeyRef key = db8z_NewDataKey(phrase);
        phrase.Clear();
        return key;
    }
    const VJSONObject* object = inValue.IsObject() ? inValue.GetObject() : nullptr;
    const auto* impl = object != nullptr ? dynamic_cast<const DataKeyImpl*>(object->GetImpl()) : nullptr;
    return impl != nullptr ? impl->fKey : nullptr;
}

bool CDB8ZManager::AddToKeyChain(const VJSONValue& inKeyOrPassPhrase)
{
    return db8z_AddToKeyChain(GetDataKey(inKeyOrPassPhrase));
}

bool CDB8ZManager::ScanDevicesForKeys() { return db8z_ScanDevicesForKeys(); }

bool CDB8ZBase::LookForDataKey()
{
    std::string path;
    {
        // The path is copied under the lock and the lock released at once, so the base is not held
        // while files and devices are read.
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        path = fDataPath;
    }
    if (path.empty() || db8z_GetFileEncryption(path) != DB8ZFileEncryption::kEncrypted)
        return false;
    if (db8z_HasFileKey(path) || db8z_SetFileKeyFromKeyChain(path))
        return true;
    // The scan only fills the chain, so the chain is tried a second time; when no key file gives a
    // key, that second try is skipped.
    return db8z_ScanDevicesForKeys() && db8z_SetFileKeyFromKeyChain(path);
}

}   // namespace ovak

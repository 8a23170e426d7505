// The logical backup archive: a catalogue of entries ("FPBK", version 4,
// "LIST", one "file" entry per archived file with its stored path, sizes,
// type and creator), then one data section ("Fdat") and one resource
// section ("Frez") per entry, in catalogue order. VArchiveStream writes it
// into any stream; VArchiveUnStream reads the catalogue back and extracts
// the entries below a destination folder.
//
// A stored path is "./" and the path relative to the folder it was added
// from, then "::" and an extra string: empty, or a JSON object naming a
// link ("symLink", "alias", "winShortcut") and its text.
//
// Extraction stays inside the destination: a stored path that is not
// "./name/name..." with plain names is refused, no file is written through
// a link that the same archive made, and no permission comes from the
// bytes of a file. Every size and count read back is bounded.
// Thread rule: a writer or reader belongs to the task running it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VFileDesc.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

enum eCallBackAction : int32_t {
    CB_OpenProgress = 0,               // measured progress, the total as maximum
    CB_OpenProgressUndetermined = 1,   // progress without a measure
    CB_UpdateProgress = 2,             // value out of total
    CB_CloseProgress = 3
};

// Called in the running task; sets outCancel to stop the run.
using ArchiveProgressCallBack = void (*)(VProgressIndicator* inIndicator, eCallBackAction inAction, uint64_t inValue,
                                         uint64_t inTotal, bool& outCancel);

// The progress callback of a run and its indicator (retained).
struct VArchiveProgress {
    ArchiveProgressCallBack fCallBack = nullptr;
    VRefPtr<VProgressIndicator> fIndicator;
    void Set(ArchiveProgressCallBack inCallBack, VProgressIndicator* inIndicator)
    {
        fCallBack = inCallBack;
        fIndicator = inIndicator;
    }
    // False when the callback asks to stop.
    bool Report(eCallBackAction inAction, uint64_t inValue, uint64_t inTotal) const
    {
        bool cancel = false;
        if (fCallBack != nullptr)
            fCallBack(fIndicator.Get(), inAction, inValue, inTotal, cancel);
        return !cancel;
    }
};

// The path as the system takes it: POSIX, without a folder's final "/".
std::string ArchiveNativePath(const VFilePath& inPath);

// The option of AddFile that stores a file under its parent folder's name.
extern const char* const kArchivePreserveParent;

class VArchiveStream : public VObject {
public:
    static constexpr uint32_t kArchiveVersion = 4;
    static constexpr VSize kTransferSize = 1048576;

    VArchiveStream();
    ~VArchiveStream() override;

    void SetRelativeFolderSource(const VFilePath& inFolder);
    void SetDestinationFile(VFile* inFile) { fDestination = inFile; }
    VFile* GetDestinationFile() const { return fDestination.Get(); }
    void SetStreamer(VStream* inStream) { fStream = inStream; }
    void SetProgressCallBack(ArchiveProgressCallBack inCallBack, VProgressIndicator* inIndicator = nullptr)
    {
        fProgress.Set(inCallBack, inIndicator);
    }

    [[nodiscard]] VError AddFile(VFile* inFile, const VString& inExtra, bool inCheckAlias);
    [[nodiscard]] VError AddFile(VFile* inFile, bool inPreserveParent);
    // A file kept open elsewhere (the data file), read through its descriptor.
    [[nodiscard]] VError AddFileDesc(VFileDesc* inDesc, const VString& inExtra);
    [[nodiscard]] VError AddFolder(VFolder* inFolder);
    [[nodiscard]] VError AddFolder(VFolder* inFolder, const VString& inExtra);
    [[nodiscard]] VError AddFolder(const VFilePath& inFolder);
    bool ContainsFile(const VFile* inFile) const;

    // Writes the archive into the stream: 0 or the first error.
    [[nodiscard]] virtual VError Proceed();

protected:
    struct Item {
        VFilePath fPath;
        VString fExtra;
        VFilePath fRelativeSource;
        VFileDesc* fDesc = nullptr;
        bool fLink = false;   // stored as a link: no data
        int64_t fDataSize = 0;
    };

    [[nodiscard]] virtual VError _WriteCatalog(Item& ioItem);
    [[nodiscard]] virtual VError _WriteFile(Item& inItem);
    bool _Progress(eCallBackAction inAction, uint64_t inValue, uint64_t inTotal);
    [[nodiscard]] VError _AddPath(const VFilePath& inPath, const VString& inExtra, bool inCheckAlias);
    [[nodiscard]] VError _ExpandFolder(const VFilePath& inFolder, const VString& inExtra, const VFilePath& inSource);

    VFilePath fRelativeSource;
    VRefPtr<VFile> fDestination;
    VStream* fStream = nullptr;
    VArchiveProgress fProgress;
    std::vector<Item> fDescs;
    std::vector<Item> fFiles;
    struct FolderItem {
        VFilePath fPath;
        VString fExtra;
        VFilePath fRelativeSource;
    };
    std::vector<FolderItem> fFolders;
    std::set<std::string> fPaths;
    uint64_t fTotal = 0;
    uint64_t fDone = 0;
    bool fCancelled = false;
    std::vector<char> fBuffer;
};

// One entry of a catalogue as read back.
class VArchiveCatalog : public VObject {
public:
    enum ELinkKind : int32_t { kLinkNone = 0, kLinkAlias = 1, kLinkSymbolic = 2, kLinkShortcut = 3 };

    VArchiveCatalog(const VFilePath& inTarget, const VString& inStoredPath, const VString& inExtra, int64_t inDataSize,
                    int64_t inResourceSize, uint32_t inType, uint32_t inCreator);

    VFile* GetFile() const { return fFile.Get(); }
    const VString& GetStoredPath() const { return fStoredPath; }
    const VString& GetExtra() const { return fExtra; }
    void SetExtractFlag(bool inExtract) { fExtract = inExtract; }
    bool GetExtractFlag() const { return fExtract; }
    int64_t GetDataSize() const { return fDataSize; }
    int64_t GetResourceSize() const { return fResourceSize; }
    uint32_t GetType() const { return fType; }
    uint32_t GetCreator() const { return fCreator; }
    ELinkKind GetLinkKind() const { return fLinkKind; }
    const VString& GetLinkText() const { return fLinkText; }

private:
    VRefPtr<VFile> fFile;
    VString fStoredPath;
    VString fExtra;
    int64_t fDataSize;
    int64_t fResourceSize;
    uint32_t fType;
    uint32_t fCreator;
    bool fExtract = true;
    ELinkKind fLinkKind = kLinkNone;
    VString fLinkText;
};

class VArchiveUnStream : public VObject {
public:
    // Bounds of what a catalogue may claim.
    static constexpr int64_t kMaxEntries = int64_t(1) << 24;
    static constexpr int32_t kMaxPathUnits = 32768;

    VArchiveUnStream();
    ~VArchiveUnStream() override;

    virtual void SetSourceFile(VFile* inFile) { fSource = inFile; }
    virtual void SetDestinationFolder(VFolder* inFolder);
    virtual void SetDestinationFolder(const VFilePath& inFolder);
    virtual void SetStreamer(VStream* inStream) { fStream = inStream; }
    virtual void SetProgressCallBack(ArchiveProgressCallBack inCallBack, VProgressIndicator* inIndicator = nullptr)
    {
        fProgress.Set(inCallBack, inIndicator);
    }

    // Header and catalogue, then the sections; Proceed runs both.
    [[nodiscard]] virtual VError Proceed();
    [[nodiscard]] virtual VError ProceedCatalog();
    [[nodiscard]] virtual VError ProceedFile();
    const std::vector<VArchiveCatalog*>& GetCatalog() const { return fCatalog; }
    uint64_t GetTotalSize() const { return fTotal; }

protected:
    [[nodiscard]] VError _ExtractFile(VArchiveCatalog* inEntry, int inFD, int64_t inLength);
    bool _Progress(eCallBackAction inAction, uint64_t inValue, uint64_t inTotal) const
    {
        return fProgress.Report(inAction, inValue, inTotal);
    }
    [[nodiscard]] VError _ReadPathString(VString& outText);
    [[nodiscard]] VError _MakeTarget(const VString& inStoredPath, VFilePath& outTarget,
                                     std::vector<std::string>& outNames);
    [[nodiscard]] VError _ExtractEntry(VArchiveCatalog* inEntry);

    VRefPtr<VFile> fSource;
    VFilePath fDestination;
    VStream* fStream = nullptr;
    VArchiveProgress fProgress;
    std::vector<VArchiveCatalog*> fCatalog;
    // The names below the destination of each entry, as checked.
    std::vector<std::vector<std::string>> fNames;
    // Links this reader made: nothing is written through them.
    std::set<std::string> fLinksMade;
    uint64_t fTotal = 0;
    uint64_t fDone = 0;
    std::vector<char> fBuffer;
};

}   // namespace ovak

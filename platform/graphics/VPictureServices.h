// Small services around pictures: the data provider that reads a
// picture's bytes from its data source, the caches of pictures loaded by
// reference (files by path, files of a pictures folder), and the drag
// image of a drag (the picture or a thumbnail of it, with its offset).
// Thread rule: each object is used by one task at a time (its owner's),
// except the caches of files, which take their own locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// The error a provider without a data source gives: number 1 of the
// component "ovak".
constexpr VError VE_PICTURE_NO_DATA_SOURCE = MakeError(kCOMPONENT_TOOLBOX, 1);

class VPictureDataProvider : public VObject, public IRefCountable {
public:
    // A provider over shared bytes (null: no data source).
    explicit VPictureDataProvider(std::shared_ptr<const std::vector<uint8_t>> inSource = nullptr);

    // Copies up to inSize bytes from inOffset into ioBuffer (outRead: how
    // many; fewer at the end of the data). Without a data source the error
    // VE_PICTURE_NO_DATA_SOURCE. Either way the temporary object of a
    // direct access is released and the result kept as the last error.
    [[nodiscard]] VError GetData(void* ioBuffer, size_t inOffset, size_t inSize, size_t* outRead = nullptr);
    // The bytes themselves until EndDirectAccess (null without a source);
    // the provider holds them meanwhile.
    const uint8_t* BeginDirectAccess();
    [[nodiscard]] VError EndDirectAccess();
    [[nodiscard]] VError GetLastError() const { return fLastError; }
    size_t GetDataSize() const { return fSource ? fSource->size() : 0; }

private:
    std::shared_ptr<const std::vector<uint8_t>> fSource;
    std::shared_ptr<const std::vector<uint8_t>> fDirectAccess;   // the temporary object
    VError fLastError = VE_OK;
};

// The time base of the picture caches' washes: milliseconds of the coarse
// monotonic clock, wrapping at 32 bits.
uint32_t PictureCacheClock();

// The cache of pictures loaded by reference, with the kind of reference it
// serves (1 files of a pictures folder, 2 paths, 6 a picture library); the
// base keeps nothing.
class VPictureProxyCache : public VObject {
public:
    explicit VPictureProxyCache(int inKind = 0) : fKind(inKind) {}
    ~VPictureProxyCache() override = default;
    int GetKind() const { return fKind; }
    // Forgets the picture of that name; the base version does nothing.
    virtual void _Clear(const VString& inName);

private:
    int fKind;
};

// One decoded picture of a cache, with the stamp of its source when it was
// read, the stamp of the source's owner then (a library's time stamp), and
// its last use (PictureCacheClock).
class VPictureCacheBlock : public VObject, public IRefCountable {
public:
    VPicture fPicture;
    uint64_t fStamp = 0;
    uint32_t fParentStamp = 0;
    uint32_t fLastUse = 0;
};

// The pictures of files by their full paths (kind 2): a file is read once
// for each stamp (its modification time and size) and shared by every
// reference to it; a file that changed is read again at its next read.
// Files over 1 GiB, missing files and folders give no picture.
// Thread rule: any task; the cache takes its own lock.
class VPictureProxyFileCache : public VPictureProxyCache, public IRefCountable {
public:
    VPictureProxyFileCache();
    ~VPictureProxyFileCache() override;

    // The picture of the file and its stamp; false (and a cleared picture)
    // when the file does not read.
    bool GetPicture(const VFilePath& inFile, VPicture& outPicture, uint64_t& outStamp);
    // The file's stamp as it is now; false when there is no such file.
    static bool GetFileStamp(const VFilePath& inFile, uint64_t& outStamp);
    // Frees the pictures nobody else holds that were not used for ten
    // minutes before inNow (all of those with inForce).
    void AutoWash(bool inForce) { AutoWashAt(inForce, PictureCacheClock()); }
    void AutoWashAt(bool inForce, uint32_t inNow);
    void _Clear(const VString& inPath) override;
    size_t CountBlocks() const;
    // How many times a file was read.
    uint64_t CountReads() const;

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};

// The picture files of a pictures folder by their names in it (kind 1),
// with localized variants: a name is looked for first in the language
// folders ("<language>.lproj") of the alternate dialect, then of the
// dialect, then in the folder itself. A name that leaves the folder (links
// followed) names nothing. Pictures are read through a file cache of the
// folder's own.
// Thread rule: any task; the alternate dialect may change while others
// read.
class VPictureProxyCache_LocalizedFolder : public VPictureProxyCache, public IRefCountable {
public:
    // The dialects are 32-bit dialect codes; kDialect_None (-2) for none.
    VPictureProxyCache_LocalizedFolder(const VFilePath& inFolder, uint32_t inDialect, uint32_t inAlternateDialect);
    ~VPictureProxyCache_LocalizedFolder() override;

    const VFilePath& GetFolder() const { return fFolder; }
    uint32_t GetDialect() const { return fDialect; }
    uint32_t GetAlternateDialect() const { return fAlternateDialect.load(std::memory_order_relaxed); }
    void SetAlternateDialect(uint32_t inDialect) { fAlternateDialect.store(inDialect, std::memory_order_relaxed); }

    // The file a name stands for now; false when there is none.
    bool ResolveFile(const VString& inName, VFilePath& outFile) const;
    // The picture of a name and its stamp (which changes with the file and
    // with the variant chosen); false (and a cleared picture) when the name
    // names no file that reads.
    bool GetPicture(const VString& inName, VPicture& outPicture, uint64_t& outStamp);
    // The stamp a name has now; false when it names no file.
    bool GetTimeStamp(const VString& inName, uint64_t& outStamp) const;
    // The name of a file relative to the folder; false when it lies
    // outside.
    bool IsInFolder(const VFilePath& inFile, VString& outName) const;

    void AutoWash(bool inForce) { fFiles->AutoWash(inForce); }
    void AutoWashAt(bool inForce, uint32_t inNow) { fFiles->AutoWashAt(inForce, inNow); }
    void _Clear(const VString& inName) override;
    VPictureProxyFileCache& GetFileCache() const { return *fFiles; }

private:
    VFilePath fFolder;
    uint32_t fDialect;
    std::atomic<uint32_t> fAlternateDialect;   // set by the owner while other tasks read
    VRefPtr<VPictureProxyFileCache> fFiles;
};

class VDragImageInfo {
public:
    static constexpr int32_t kThumbnailSide = 256;

    // The drag image: with inThumbnail and a picture wider or higher than
    // 256, a thumbnail of at most 256 x 256 (proportional and centred, on
    // opaque white) with the offset (128, 128); otherwise the picture and
    // the given offset. Every call counts as a change.
    void SetDragImage(const VPicture& inPicture, const VPoint& inOffset, bool inThumbnail);
    const VPicture& GetPicture() const { return fPicture; }
    const VPoint& GetOffset() const { return fOffset; }
    uint32_t GetChangeCount() const { return fChangeCount; }

private:
    VPicture fPicture;
    VPoint fOffset;
    uint32_t fChangeCount = 0;
};

}  // namespace ovak

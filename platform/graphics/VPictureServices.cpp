// The picture data provider, the caches of pictures loaded by reference
// (files by path, files of a pictures folder) and the drag image.
#include "platform/graphics/VPictureServices.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/VError.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VPictureOperations.h"
#include "platform/xml/VDialects.h"

namespace ovak {

// Copies byte ranges out of a shared buffer, keeps decoded pictures keyed by file path, and picks
// a drag picture. A name in a pictures folder is first turned into a real path by ResolveFile, and
// that path goes to the folder's own file cache, which stats the file and decodes it only when its
// stamp differs from the one kept. GetPicture and GetTimeStamp of the folder cache must build
// stamps the same way, since a caller can compare one with the other. One mutex guards the file
// cache's blocks and read count. A block is washed away only when nobody outside holds its
// picture's bytes.
VPictureDataProvider::VPictureDataProvider(std::shared_ptr<const std::vector<uint8_t>> inSource)
    : fSource(std::move(inSource))
{
}

// Each call replaces fLastError, on success too, so GetLastError speaks of the latest call and not
// of the latest failure.
VError VPictureDataProvider::GetData(void* ioBuffer, size_t inOffset, size_t inSize, size_t* outRead)
{
    if (outRead != nullptr)
        *outRead = 0;
    fDirectAccess.reset();
    VError err = VE_OK;
    if (!fSource) {
        err = vThrowError(VE_PICTURE_NO_DATA_SOURCE);
    } else if (ioBuffer == nullptr && inSize != 0) {
        err = vThrowError(VE_INVALID_PARAMETER);
    } else if (inOffset > fSource->size()) {
        // An offset equal to the size is no error: with 10 bytes, offset 10 reads 0 bytes and
        // gives VE_OK, while offset 11 gives VE_STREAM_EOF.
        err = vThrowError(VE_STREAM_EOF);
    } else {
        // The test above keeps this subtraction from wrapping below zero. With 10 bytes, offset 8
        // and size 5, n is min(5, 2) = 2.
        const size_t n = std::min(inSize, fSource->size() - inOffset);
        // A null buffer is accepted when inSize is 0, and memcpy must not get a null pointer even
        // for zero bytes.
        if (n != 0)
            std::memcpy(ioBuffer, fSource->data() + inOffset, n);
        if (outRead != nullptr)
            *outRead = n;
    }
    fLastError = err;
    return err;
}

// Shares ownership and copies nothing. A source of zero bytes may also give null here, so null
// alone does not prove that the source is missing.
const uint8_t* VPictureDataProvider::BeginDirectAccess()
{
    fDirectAccess = fSource;
    return fDirectAccess ? fDirectAccess->data() : nullptr;
}

VError VPictureDataProvider::EndDirectAccess()
{
    fDirectAccess.reset();
    // The result depends only on whether there is a source; ending an access that was never begun
    // still gives VE_OK.
    fLastError = fSource ? VE_OK : vThrowError(VE_PICTURE_NO_DATA_SOURCE);
    return fLastError;
}

uint32_t PictureCacheClock()
{
    // The coarse monotonic clock: the kernel's last timer tick (a few
    // milliseconds apart), read at a fraction of the fine clock's cost on
    // every picture read; ample for washes counted in minutes.
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        (void)clock_gettime(CLOCK_MONOTONIC, &now);
    // The sum is made in 64 bits and cut to 32 at the end: 5 s and 250000000 ns give 5250. The
    // value wraps after about 49.7 days, so times must be compared by their difference, as
    // AutoWashAt does.
    return uint32_t(uint64_t(now.tv_sec) * 1000U + uint64_t(now.tv_nsec) / 1000000U);
}

void VPictureProxyCache::_Clear(const VString&) {}

// ---- files by path

namespace {

constexpr uint32_t kFileCacheWashDelay = 600000;              // ten minutes
constexpr uint64_t kLargestPictureFile = uint64_t(1) << 30;   // 1 GiB

// The stamp of a file: its modification time in nanoseconds mixed with its
// size, so that a rewrite within one clock tick that changes the size
// still counts as a change.
bool StatFile(const std::string& inPath, uint64_t& outStamp, uint64_t& outSize)
{
    struct stat info {};
    // stat follows links, so a link to a regular file counts as that file. On false neither output
    // is written.
    if (::stat(inPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    outSize = uint64_t(info.st_size);
    const uint64_t nanoseconds = uint64_t(info.st_mtim.tv_sec) * 1000000000ULL + uint64_t(info.st_mtim.tv_nsec);
    outStamp = nanoseconds ^ (outSize * 0x9E3779B97F4A7C15ULL);
    return true;
}

}   // namespace

struct VPictureProxyFileCache::Impl {
    mutable std::mutex fMutex;
    std::map<std::string, VRefPtr<VPictureCacheBlock>> fBlocks;
    // Counts the reads that decoded, not the attempts; guarded by fMutex like the map.
    uint64_t fReads = 0;
};

VPictureProxyFileCache::VPictureProxyFileCache() : VPictureProxyCache(2), fImpl(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
VPictureProxyFileCache::~VPictureProxyFileCache() = default;

bool VPictureProxyFileCache::GetFileStamp(const VFilePath& inFile, uint64_t& outStamp)
{
    uint64_t size = 0;
    return StatFile(inFile.GetPath().ToStdString(), outStamp, size);
}

bool VPictureProxyFileCache::GetPicture(const VFilePath& inFile, VPicture& outPicture, uint64_t& outStamp)
{
    const std::string path = inFile.GetPath().ToStdString();
    uint64_t stamp = 0, size = 0;
    // Held through the stat, the read and the decoding, so two tasks asking for the same new file
    // decode it once; the price is that requests for other files wait meanwhile.
    std::lock_guard<std::mutex> guard(fImpl->fMutex);
    auto found = fImpl->fBlocks.find(path);
    // The stamp is taken before the bytes are read. If the file is rewritten in between, the block
    // keeps the older stamp and the next call reads again. A file of exactly 1 GiB is still
    // accepted.
    if (!StatFile(path, stamp, size) || size > kLargestPictureFile) {
        if (found != fImpl->fBlocks.end())
            fImpl->fBlocks.erase(found);
        outPicture.Clear();
        return false;
    }
    // Any difference counts, not just a later time, so a file replaced by an older copy is read
    // again too.
    if (found == fImpl->fBlocks.end() || found->second->fStamp != stamp) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes;
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        VPicture picture;
        // Finding the last dot or slash keeps a dot in a folder name from passing for an
        // extension: "/a.b/pic" stops at the slash and gives "", "/a/pic.png" gives ".png".
        const size_t dot = path.find_last_of("./");
        const VString extension(dot != std::string::npos && path[dot] == '.' ? path.substr(dot).c_str() : "");
        if (!in.good() && !in.eof()) {
            outPicture.Clear();
            return false;
        }
        // Decoding goes into a local picture, so a failure leaves an existing block with its old
        // picture and stamp. As that stamp still differs, the next call tries again.
        if (picture.FromPtr(bytes.data(), bytes.size(), extension) != VE_OK) {
            outPicture.Clear();
            return false;
        }
        ++fImpl->fReads;
        if (found == fImpl->fBlocks.end())
            found = fImpl->fBlocks.emplace(path, AdoptRef(new VPictureCacheBlock)).first;
        found->second->fPicture = picture;
        found->second->fStamp = stamp;
    }
    VPictureCacheBlock& block = *found->second;
    block.fLastUse = PictureCacheClock();
    outPicture = block.fPicture;
    outStamp = block.fStamp;
    return true;
}

void VPictureProxyFileCache::AutoWashAt(bool inForce, uint32_t inNow)
{
    std::lock_guard<std::mutex> guard(fImpl->fMutex);
    // May wrap below zero, which is intended. With inNow 100000 the threshold is 4294467296; a
    // last use of 4294967000 differs from it by +499704 and is recent, one of 4294467000 by -296
    // and is old.
    const uint32_t threshold = inNow - kFileCacheWashDelay;
    for (auto it = fImpl->fBlocks.begin(); it != fImpl->fBlocks.end();) {
        const VPictureCacheBlock& block = *it->second;
        // The block holds one use of the bytes; a picture handed out holds
        // another.
        const bool unused = block.fPicture.GetDataUseCount() <= 1;
        const bool old = int32_t(block.fLastUse - threshold) < 0;
        // inForce waives the age only; a picture still in use stays. The lock keeps GetPicture
        // from handing out the block between the test and the erase.
        if (unused && (old || inForce))
            it = fImpl->fBlocks.erase(it);
        else
            ++it;
    }
}

// The path must be spelled as it was for GetPicture, since the map compares strings. An unknown
// path changes nothing.
void VPictureProxyFileCache::_Clear(const VString& inPath)
{
    std::lock_guard<std::mutex> guard(fImpl->fMutex);
    fImpl->fBlocks.erase(inPath.ToStdString());
}

size_t VPictureProxyFileCache::CountBlocks() const
{
    std::lock_guard<std::mutex> guard(fImpl->fMutex);
    return fImpl->fBlocks.size();
}

uint64_t VPictureProxyFileCache::CountReads() const
{
    std::lock_guard<std::mutex> guard(fImpl->fMutex);
    return fImpl->fReads;
}

// ---- files of a pictures folder

VPictureProxyCache_LocalizedFolder::VPictureProxyCache_LocalizedFolder(const VFilePath& inFolder, uint32_t inDialect,
                                                                       uint32_t inAlternateDialect)
    : VPictureProxyCache(1), fFolder(inFolder), fDialect(inDialect), fAlternateDialect(inAlternateDialect),
      fFiles(AdoptRef(new VPictureProxyFileCache))
{}

VPictureProxyCache_LocalizedFolder::~VPictureProxyCache_LocalizedFolder() = default;

// Looks at the disk on every call and remembers nothing, so a variant added or removed later, or a
// new alternate dialect, takes effect at the next call.
bool VPictureProxyCache_LocalizedFolder::ResolveFile(const VString& inName, VFilePath& outFile) const
{
    outFile = VFilePath();
    if (inName.IsEmpty() || inName.GetUniChar(1) == '/' || !fFolder.IsFolder())
        return false;
    // A file that exists and stays inside the folder, links followed.
    auto inside = [this](const VFilePath& inCandidate) {
        uint64_t stamp = 0;
        return inCandidate.IsFile() && VPictureProxyFileCache::GetFileStamp(inCandidate, stamp) &&
               inCandidate.IsInside(fFolder, true);
    };
    const std::string folder = fFolder.GetPath().ToStdString();
    for (uint32_t dialect : {GetAlternateDialect(), fDialect}) {
        if (dialect == kDialect_None || dialect == 0)
            continue;
        for (const std::string& language : l10n_detail::LanguageFoldersForDialect(folder, dialect)) {
            VFilePath variant(fFolder, VString((language + "/").c_str()));
            VFilePath candidate(variant, inName);
            // Normalized before the test, so that the path tested is the very one returned and
            // used as the cache key.
            candidate.Normalize();
            if (inside(candidate)) {
                outFile = candidate;
                return true;
            }
        }
    }
    VFilePath candidate(fFolder, inName);
    candidate.Normalize();
    if (!inside(candidate))
        return false;
    outFile = candidate;
    return true;
}

bool VPictureProxyCache_LocalizedFolder::GetPicture(const VString& inName, VPicture& outPicture, uint64_t& outStamp)
{
    VFilePath file;
    if (!ResolveFile(inName, file)) {
        outPicture.Clear();
        return false;
    }
    uint64_t stamp = 0;
    // The file cache has already cleared outPicture when this fails; outStamp is left as it was.
    if (!fFiles->GetPicture(file, outPicture, stamp))
        return false;
    // Another variant of the name is another picture, even with the same
    // file stamp.
    outStamp = stamp ^ std::hash<std::string>()(file.GetPath().ToStdString());
    return true;
}

bool VPictureProxyCache_LocalizedFolder::GetTimeStamp(const VString& inName, uint64_t& outStamp) const
{
    VFilePath file;
    uint64_t stamp = 0;
    if (!ResolveFile(inName, file) || !VPictureProxyFileCache::GetFileStamp(file, stamp))
        return false;
    // Must stay the same mix as in GetPicture, or an unchanged picture would look changed.
    outStamp = stamp ^ std::hash<std::string>()(file.GetPath().ToStdString());
    return true;
}

bool VPictureProxyCache_LocalizedFolder::IsInFolder(const VFilePath& inFile, VString& outName) const
{
    outName.Clear();
    return !fFolder.IsEmpty() && inFile.IsInside(fFolder, true) && inFile.GetRelativePosixPath(fFolder, outName) &&
           !outName.IsEmpty();
}

// Drops the file the name resolves to now; a variant read earlier under another alternate dialect
// keeps its block.
void VPictureProxyCache_LocalizedFolder::_Clear(const VString& inName)
{
    VFilePath file;
    if (ResolveFile(inName, file))
        fFiles->_Clear(file.GetPath());
}

void VDragImageInfo::SetDragImage(const VPicture& inPicture, const VPoint& inOffset, bool inThumbnail)
{
    ++fChangeCount;
    // The full picture and given offset are set first, so each early return or failed step below
    // leaves a usable drag image.
    fPicture = inPicture;
    fOffset = inOffset;
    if (!inThumbnail || inPicture.IsPictEmpty())
        return;
    StErrorDrop dropped;
    VRefPtr<VPictureData> data, thumbnail;
    // The order matters: data exists only once the first call succeeds. A 600 x 400 picture asks
    // for a 256 x 256 thumbnail; one of exactly 256 x 256 is not reduced and keeps the given
    // offset.
    if (VPictureData::CreateFromPicture(inPicture, data) == VE_OK &&
        (data->GetWidth() > kThumbnailSide || data->GetHeight() > kThumbnailSide) &&
        BuildThumbnail(*data, std::min(data->GetWidth(), kThumbnailSide), std::min(data->GetHeight(), kThumbnailSide),
                       kPictureShrunkCentered, VColor(255, 255, 255, 255), thumbnail) == VE_OK &&
        thumbnail->ToPicture(fPicture) == VE_OK) {
        fOffset = {128, 128};
    }
    // A picture that does not decode is dragged as it is.
}

}  // namespace ovak

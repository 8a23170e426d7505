// GZIP through zlib's deflate and inflate with the GZIP wrapper: level 9
// writes XFL 2 and level 1 XFL 4 in the header, as readers of older files
// expect. Expansion reads concatenated members and grows its output in
// steps, never by what the stream's trailer claims.
#include "platform/zip/VZipComponent.h"

#include <zlib.h>

#include <atomic>
#include <limits>

namespace ovak {

namespace {

std::atomic<int32_t> sRetainCount{0};
VZipComponent sComponent;

constexpr VSize kZipStep = 256 * 1024;

}  // namespace

VZipComponent* VZipComponent::Get() { return sRetainCount.load() > 0 ? &sComponent : nullptr; }

void VZipComponent::Retain() { ++sRetainCount; }

void VZipComponent::Release()
{
    if (sRetainCount.load() > 0)
        --sRetainCount;
}

VError VZipComponent::CompressGzip(const void* inData, VSize inLength, int32_t inCompression,
                                   VMemoryBuffer<>& outStream) const
{
    outStream.Clear();
    int level = 0;
    if (inCompression == kGzipBest)
        level = 9;
    else if (inCompression == kGzipFastest)
        level = 1;
    else
        return vThrowError(VE_ZIP_BAD_METHOD);
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return vThrowError(VE_MEMORY_FULL);
    const uLong bound = deflateBound(&z, uLong(inLength));
    // The bound is taken without zeroing it first: deflate writes every
    // byte that is kept.
    if (!outStream._Allocate(VSize(bound))) {
        deflateEnd(&z);
        return vThrowError(VE_MEMORY_FULL);
    }
    const unsigned char* in = static_cast<const unsigned char*>(inData);
    VSize fed = 0;
    int rc = Z_OK;
    z.next_out = static_cast<Bytef*>(outStream.GetDataPtr());
    z.avail_out = uInt(bound > std::numeric_limits<uInt>::max() ? std::numeric_limits<uInt>::max() : bound);
    while (rc == Z_OK) {
        if (z.avail_in == 0 && fed < inLength) {
            const VSize chunk = std::min<VSize>(inLength - fed, std::numeric_limits<uInt>::max());
            z.next_in = const_cast<Bytef*>(in + fed);
            z.avail_in = uInt(chunk);
            fed += chunk;
        }
        if (z.avail_out == 0) {
            const VSize used = VSize(z.total_out);
            if (!outStream.SetSize(used + kZipStep)) {
                deflateEnd(&z);
                outStream.Clear();
                return vThrowError(VE_MEMORY_FULL);
            }
            z.next_out = static_cast<Bytef*>(outStream.GetDataPtr()) + used;
            z.avail_out = uInt(kZipStep);
        }
        rc = deflate(&z, fed < inLength ? Z_NO_FLUSH : Z_FINISH);
    }
    const VSize produced = VSize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        outStream.Clear();
        return vThrowError(VE_ZIP_BAD_STREAM);
    }
    (void)outStream.SetSize(produced);
    // The unused part of the bound goes back.
    (void)outStream._Reallocate(produced);
    return VE_OK;
}

VError VZipComponent::ExpandGzip(const void* inData, VSize inLength, VMemoryBuffer<>& outBytes, VSize inMaxSize) const
{
    outBytes.Clear();
    const unsigned char* in = static_cast<const unsigned char*>(inData);
    if (inLength < 18 || in[0] != 0x1F || in[1] != 0x8B || in[2] != 0x08)
        return vThrowError(VE_ZIP_BAD_STREAM);
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK)
        return vThrowError(VE_MEMORY_FULL);
    VSize fed = 0;
    VSize produced = 0;
    // The first block holds what the last member's trailer says it expands
    // to, but never more than 16 times the stream (nor the limit): a lying
    // trailer costs at most that, and the output still grows in steps
    // beyond it. Inflate writes every byte that is kept, so that block is
    // not zeroed.
    {
        const uint32_t claimed = uint32_t(in[inLength - 4]) | (uint32_t(in[inLength - 3]) << 8) |
                                 (uint32_t(in[inLength - 2]) << 16) | (uint32_t(in[inLength - 1]) << 24);
        const VSize bounded = inLength > std::numeric_limits<VSize>::max() / 16 ? inMaxSize : inLength * 16;
        const VSize first =
            std::min<VSize>(std::min<VSize>(std::max<VSize>(VSize(claimed), kZipStep), bounded), inMaxSize);
        if (first > 0 && !outBytes._Allocate(first)) {
            inflateEnd(&z);
            return vThrowError(VE_MEMORY_FULL);
        }
    }
    int rc = Z_OK;
    for (;;) {
        if (z.avail_in == 0 && fed < inLength) {
            const VSize chunk = std::min<VSize>(inLength - fed, std::numeric_limits<uInt>::max());
            z.next_in = const_cast<Bytef*>(in + fed);
            z.avail_in = uInt(chunk);
            fed += chunk;
        }
        if (produced == outBytes.GetDataSize()) {
            if (produced >= inMaxSize) {
                inflateEnd(&z);
                outBytes.Clear();
                return vThrowError(VE_ZIP_TOO_LARGE);
            }
            const VSize grow = std::min<VSize>(std::max<VSize>(kZipStep, produced), inMaxSize - produced);
            if (!outBytes.SetSize(produced + grow)) {
                inflateEnd(&z);
                outBytes.Clear();
                return vThrowError(VE_MEMORY_FULL);
            }
        }
        const VSize room = std::min<VSize>(outBytes.GetDataSize() - produced, std::numeric_limits<uInt>::max());
        z.next_out = static_cast<Bytef*>(outBytes.GetDataPtr()) + produced;
        z.avail_out = uInt(room);
        rc = inflate(&z, Z_NO_FLUSH);
        produced += room - z.avail_out;
        if (rc == Z_STREAM_END) {
            // Another member may follow (concatenated streams).
            if (z.avail_in == 0 && fed == inLength)
                break;
            // Bytes after the last member that start no member are left.
            if (z.avail_in < 2 || z.next_in[0] != 0x1F || z.next_in[1] != 0x8B)
                break;
            if (inflateReset(&z) != Z_OK)
                break;
            continue;
        }
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0)) {
            inflateEnd(&z);
            outBytes.Clear();
            return vThrowError(VE_ZIP_BAD_STREAM);
        }
        if (rc == Z_OK && z.avail_in == 0 && fed == inLength && z.avail_out != 0) {
            // The input ended before the stream did.
            inflateEnd(&z);
            outBytes.Clear();
            return vThrowError(VE_ZIP_BAD_STREAM);
        }
    }
    inflateEnd(&z);
    (void)outBytes.SetSize(produced);
    // What a trailer claimed beyond the real size goes back.
    if (outBytes.GetAllocatedSize() - produced > produced / 4)
        (void)outBytes._Reallocate(produced);
    return VE_OK;
}

}  // namespace ovak

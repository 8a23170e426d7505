// The archive file on disk: building the filter stack for writing and,
// from the header of the first segment file, for reading.
#include "maintenance/archive/VArchiveStreamWrapper.h"

#include "maintenance/archive/VArchiveErrors.h"
#include "platform/core/VError.h"

namespace ovak {

// Builds the stack of filters between the logical archive and its segment files, and hands the top
// of it to the base class as its stream. The cutter goes in first, then interlacing, redundancy
// and compression, each only when its setting asks for it, so written bytes pass through them in
// the reverse order. The reader takes the settings from the header of the first segment and
// repeats the same build order; a different order would not undo what the writer did. Each filter
// holds a plain pointer to the one below, and fFilters owns them all.
VArchiveStreamWrapper::VArchiveStreamWrapper() = default;

VArchiveStreamWrapper::~VArchiveStreamWrapper()
{
    // Top first: a filter never outlives the one below it.
    while (!fFilters.empty())
        fFilters.pop_back();
}

VError VArchiveStreamWrapper::Proceed()
{
    VFile* destination = GetDestinationFile();
    VFilePath folder;
    if (destination == nullptr || !destination->GetPath().GetFolder(folder))
        return VE_ARCHIVE_NO_STREAM;
    VString name;
    destination->GetName(name);
    fFilters.clear();
    auto cutter = std::make_unique<VArchiveCutter>(folder, name);
    cutter->SetSegmentSize(fSegmentSize);
    cutter->SetSettings(fCompression, fRedundancy, fInterlacing);
    fFilters.push_back(std::move(cutter));
    if (fInterlacing != 0)
        fFilters.push_back(std::make_unique<VInterlacingStream>(fFilters.back().get(), fInterlacing));
    if (fRedundancy != 0)
        fFilters.push_back(std::make_unique<VRedundancyStream>(fFilters.back().get(), fRedundancy));
    if (fCompression == 1 || fCompression == 2)
        fFilters.push_back(std::make_unique<VCompressStream>(fFilters.back().get(), false, fCompression, true));
    SetStreamer(fFilters.back().get());
    // A failure of a filter below shows on the error stack when the run
    // itself reports none.
    VErrorContext& stack = VErrorContext::Current();
    StErrorMark errorMark;
    VError err = VArchiveStream::Proceed();
    if (err == VE_OK && errorMark.HasErrors())
        err = stack.GetLastErrorCode();
    // The filters stay in fFilters after the run, but the base class must not keep a pointer to a
    // stack that a later run replaces.
    SetStreamer(nullptr);
    return err;
}

VArchiveUnStreamWrapper::VArchiveUnStreamWrapper() = default;

VArchiveUnStreamWrapper::~VArchiveUnStreamWrapper() { _Release(); }

// Runs before each catalogue read and on destruction. Reading is closed while the whole stack
// still exists, and the base class loses its pointer to the destroyed top.
void VArchiveUnStreamWrapper::_Release()
{
    if (!fFilters.empty() && fFilters.back()->IsReading())
        (void)fFilters.back()->CloseReading();
    while (!fFilters.empty())
        fFilters.pop_back();
    SetStreamer(nullptr);
}

VError VArchiveUnStreamWrapper::ProceedCatalog()
{
    _Release();
    // Set before anything can fail, so ProceedFile does not repeat a failed read by itself. If the
    // failure came before the stack was built, ProceedFile finds it empty and returns
    // VE_ARCHIVE_NO_STREAM.
    fCatalogRead = true;
    VFilePath folder;
    if (!fSource || !fSource->GetPath().GetFolder(folder))
        return VE_ARCHIVE_NO_STREAM;
    VString name;
    fSource->GetName(name);
    auto cutter = std::make_unique<VArchiveCutter>(folder, name);
    if (VError err = cutter->ReadFileHeader(); err != VE_OK)
        return err;
    int32_t compression = cutter->GetCompression();
    uint32_t redundancy = cutter->GetRedundancy(), interlacing = cutter->GetInterlacing();
    // Settings that would make buffers out of proportion are not an archive.
    if (redundancy > VRedundancyStream::kMaxRecords || interlacing > VInterlacingStream::kMaxStep)
        return VE_ARCHIVE_FORMAT;
    // Only an accepted cutter enters the stack, so a refused header leaves fFilters empty.
    fFilters.push_back(std::move(cutter));
    if (interlacing != 0)
        fFilters.push_back(std::make_unique<VInterlacingStream>(fFilters.back().get(), interlacing));
    if (redundancy != 0)
        fFilters.push_back(std::make_unique<VRedundancyStream>(fFilters.back().get(), redundancy));
    if (compression == 1 || compression == 2)
        fFilters.push_back(std::make_unique<VCompressStream>(fFilters.back().get(), false, compression, true));
    SetStreamer(fFilters.back().get());
    if (VError err = fFilters.back()->OpenReading(); err != VE_OK)
        return err;
    return VArchiveUnStream::ProceedCatalog();
}

VError VArchiveUnStreamWrapper::ProceedFile()
{
    if (!fCatalogRead)
        if (VError err = ProceedCatalog(); err != VE_OK)
            return err;
    if (fFilters.empty())
        return VE_ARCHIVE_NO_STREAM;
    VError err = VArchiveUnStream::ProceedFile();
    // The filters are kept, closed or not, so GetCurrentSegmentPath can still name the segment
    // reached.
    if (err == VE_OK && fFilters.back()->IsReading())
        (void)fFilters.back()->CloseReading();
    return err;
}

VError VArchiveUnStreamWrapper::Proceed() { return ProceedFile(); }

VFilePath VArchiveUnStreamWrapper::GetCurrentSegmentPath() const
{
    // The cast relies on ProceedCatalog putting the cutter in first.
    if (!fFilters.empty())
        return static_cast<const VArchiveCutter*>(fFilters.front().get())
            ->GetSegmentPath(static_cast<const VArchiveCutter*>(fFilters.front().get())->GetCurrentSegment());
    return fSource ? fSource->GetPath() : VFilePath();
}

}   // namespace ovak

// VFSObjectIterator: walks the files or the sub-folders of a folder through
// a platform iterator that gives retained objects one by one (null at the
// end). VFileIterator and VFolderIterator are its two instances. The current
// object is null before the first and after the last; the count is the
// number of objects given so far.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/core/VFile.h"
#include "platform/core/VFileIterators.h"
#include "platform/core/VFolder.h"
#include "platform/core/VObject.h"

namespace ovak {

// Thread rule: an iterator belongs to one task.
template <class T, class PlatformIterator>
class VFSObjectIterator : public VObject {
public:
    // The folder may be null: the iterator is then at its end at once.
    VFSObjectIterator(const VFolder* inFolder, uint32_t inOptions = FI_Default)
        : fFolder(RetainRefCountable(inFolder)), fOptions(inOptions)
    {
        _Init();
    }
    VFSObjectIterator(const VFSObjectIterator&) = delete;
    VFSObjectIterator& operator=(const VFSObjectIterator&) = delete;

    ~VFSObjectIterator() override
    {
        delete fIterator;
        fIterator = nullptr;
        ReleaseRefCountable(&fFolder);
        ReleaseRefCountable(&fCurrent);
    }

    // Moves to the next object; at the end nothing changes.
    void Next()
    {
        if (fIterator == nullptr)
            return;
        ReleaseRefCountable(&fCurrent);
        fCurrent = fIterator->Next();
        if (fCurrent != nullptr) {
            ++fCount;
        } else {
            delete fIterator;
            fIterator = nullptr;
        }
    }
    VFSObjectIterator& operator++()
    {
        Next();
        return *this;
    }

    T* Current() const { return fCurrent; }
    T* operator->() const { return fCurrent; }
    T& operator*() const { return *fCurrent; }
    bool IsValid() const { return fCurrent != nullptr; }
    explicit operator bool() const { return fCurrent != nullptr; }
    int32_t GetPos() const { return fCount; }
    int32_t GetCount() const { return fCount; }
    uint32_t GetOptions() const { return fOptions; }
    const VFolder* GetFolder() const { return fFolder; }

private:
    void _Init()
    {
        fCount = 0;
        if (fFolder == nullptr)
            return;
        // A listing never leaves out the kind it is for.
        uint32_t options = fOptions;
        if constexpr (std::is_same_v<T, VFile>)
            options &= ~uint32_t(2);
        else if constexpr (std::is_same_v<T, VFolder>)
            options &= ~uint32_t(4);
        fIterator = new PlatformIterator(fFolder, options);
        Next();
    }

    const VFolder* fFolder = nullptr;
    T* fCurrent = nullptr;
    int32_t fCount = 0;
    uint32_t fOptions;
    PlatformIterator* fIterator = nullptr;
};

using VFileIterator = VFSObjectIterator<VFile, VPosixFileIterator>;
using VFolderIterator = VFSObjectIterator<VFolder, VPosixFolderIterator>;

}   // namespace ovak

// Moving the settings bag of a binary database to and from its "DBSt"
// resource. Failures are quiet false results: the caller keeps its
// previous settings.
#include "resources/VDBSettingsDelegate.h"

#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "resources/CPseudoResContainer.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// The bag is first written whole to a memory stream, so a bag that fails to serialize never
// reaches the container and the stored resource stays as it was.
bool VDBSettingsDelegate::WritePreferences(CPseudoResContainer* inContainer, const VValueBag& inBag)
{
    if (inContainer == nullptr)
        return false;
    VPtrStream stream;
    if (stream.OpenWriting() != VE_OK)
        return false;
    VError err = inBag.WriteToStream(&stream);
    // Closed before either result is tested, so the stream is closed after a failed write too.
    VError closeErr = stream.CloseWriting();
    if (err != VE_OK || closeErr != VE_OK)
        return false;
    // AddResData is given a signed 32-bit length; a larger size would not survive the cast.
    if (stream.GetDataSize() > VSize(INT32_MAX))
        return false;
    int16_t result = inContainer->AddResData(stream.GetDataPtr(), int32_t(stream.GetDataSize()), kDBSettingsResType,
                                             kDBSettingsResID, nullptr, nullptr, true);
    return result == kPseudoRes_OK;
}

bool VDBSettingsDelegate::ReadPreferences(CPseudoResContainer* inContainer, VValueBag& ioBag)
{
    if (inContainer == nullptr)
        return false;
    VBlobWithPtr blob;
    // Only the bytes matter: a missing resource leaves the block empty.
    (void)inContainer->GetResBlob(kDBSettingsResType, kDBSettingsResID, false, blob, nullptr);
    if (blob.GetSize() == 0) {
        ioBag.Destroy();
        return true;
    }
    VConstPtrStream stream(blob.GetDataPtr(), blob.GetSize());
    if (stream.OpenReading() != VE_OK)
        return false;
    VError err = ioBag.ReadFromStream(&stream);
    (void)stream.CloseReading();
    return err == VE_OK;
}

bool VDBSettingsDelegate::DoWritePreferences(const VValueBag& inBag)
{
    return WritePreferences(fContainer, inBag);
}

// Null stands for a failure, while a missing resource gives an empty bag. VRefPtr releases the bag
// when reading fails; on success Forget hands its reference to the caller, who must release it.
VValueBag* VDBSettingsDelegate::DoReadPreferences()
{
    if (fContainer == nullptr)
        return nullptr;
    VRefPtr<VValueBag> bag = AdoptRef(new (std::nothrow) VValueBag);
    if (!bag || !ReadPreferences(fContainer, *bag))
        return nullptr;
    return bag.Forget();
}

}  // namespace ovak

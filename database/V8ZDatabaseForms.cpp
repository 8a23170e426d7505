// Binary forms of a database at run time: a form resource handed to the
// binary form model to build its run-time records, and the one-time
// conversion of the forms that an old version left in the older format.
// The resources come from the database's resource chain (the first
// container; user forms from the next one).
#include <cstring>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "database/VIFFLayoutDocument.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VTypes.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {
constexpr uint32_t kFormResourceType = FourCC("FO8Z");
constexpr uint32_t kOldFormsListType = FourCC("FOV5");
constexpr int32_t kFormLoadFailed = -5;

// The IFF tag "FORM", in either byte order.
bool dbform_HasFormTag(const VBlobWithPtr& inBytes)
{
    if (inBytes.GetSize() < 4)
        return false;
    const auto* p = static_cast<const uint8_t*>(inBytes.GetDataPtr());
    return std::memcmp(p, "FORM", 4) == 0 || std::memcmp(p, "MROF", 4) == 0;
}
}  // namespace

int32_t V8ZDatabase::LoadFormForRuntime(VDB8ZTableProxy* inTable, int32_t inFormID, int32_t inUserFormID,
                                        VFormRuntimeRecords** outRecords)
{
    if (outRecords != nullptr)
        *outRecords = nullptr;
    if (inFormID == 0)
        return kFormLoadFailed;
    CPseudoResContainer* container = GetFirstResourceContainer();
    if (container != nullptr && inUserFormID != 0)
        container = container->_GetNext();   // user forms live in the next file of the chain
    if (container == nullptr)
        return kFormLoadFailed;
    VBlobWithPtr bytes;
    bool swap = false;
    if (container->GetResBlob(kFormResourceType, inUserFormID != 0 ? inUserFormID : inFormID, false, bytes, &swap) !=
            0 ||
        !dbform_HasFormTag(bytes))
        return kFormLoadFailed;
    VFormRuntimeRecords* records =
        VIFFLayoutDocument::LoadForRuntime(this, inTable, inFormID, inUserFormID,
                                           static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize());
    if (records == nullptr)
        return kFormLoadFailed;
    if (outRecords != nullptr)
        *outRecords = records;
    else
        delete records;
    return 0;
}

bool V8ZDatabase::_ConvertV5Forms()
{
    CPseudoResContainer* container = GetFirstResourceContainer();
    if (container == nullptr)
        return true;
    VBlobWithPtr list;
    bool swap = false;
    if (container->GetResBlob(kOldFormsListType, 1, false, list, &swap) != 0)
        return true;   // nothing to convert
    // Without a binary form model the forms cannot be converted now; the
    // list stays for a version that can, instead of being dropped with the
    // forms still in the older format.
    if (!VIFFLayoutDocument::CanConvert())
        return true;
    const size_t count = list.GetSize() / 4;
    const auto* bytes = static_cast<const uint8_t*>(list.GetDataPtr());
    VFormList* forms = GetProjectFormList();
    bool converted = true;
    for (size_t i = 0; i < count && converted; ++i) {
        int32_t id = 0;
        std::memcpy(&id, bytes + 4 * i, sizeof id);
        if (swap)
            id = ByteSwapValue(id);
        VString name;
        if (forms == nullptr || !forms->GetFormNameFromID(id, name))
            continue;   // a form that no longer exists has nothing to convert
        VIFFLayoutDocument document(nullptr, id, 0, this);
        converted = document.ReadLayout() && document.Save();
    }
    (void)container->RemoveResource(kOldFormsListType, 1);
    return converted;
}

}  // namespace ovak

// fuzz-libs: design_monitor clientserver opening values platform_gui platform_ipc platform_core toolbox
// Feeds arbitrary bytes to the record readers of the monitor data stream:
// the first byte chooses the reader (a value record after its type code,
// a history block, an array record, a version record, a sibling block, a
// whole monitor data stream read by a remote client's data model);
// the second the byte order. Every read must stop at the end of the bytes
// without reading past them or allocating what a count claims.
#include <cstddef>
#include <cstdint>

#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    VConstPtrStream in(data + 2, size - 2);
    if (in.OpenReading() != VE_OK)
        return 0;
    (data[1] & 1) != 0 ? in.SetBigEndian() : in.SetLittleEndian();
    switch (data[0] % 6) {
        case 0: {
            VValueController* value = VValueController::Factory(in.GetLong());
            if (value != nullptr) {
                (void)value->ReadFromStream(&in);
                value->Release();
            }
            break;
        }
        case 1: {
            VValueController* value = VValueController::Factory(0);
            (void)value->ReadHistoryFromStream(&in);
            value->Release();
            break;
        }
        case 2: {
            VObjectsArrayController* array = new VObjectsArrayController;
            (void)array->ReadFromStream(&in);
            array->Release();
            break;
        }
        case 3: {
            VVersionToIDMultimap map;
            (void)map.ReadFromStream(&in);
            break;
        }
        case 4: {
            VObjectsArrayController* array = new VObjectsArrayController;
            (void)array->ReadModifiedSiblingsFromStream(&in);
            array->Release();
            break;
        }
        default: {
            V8ZServerDataController* model = new V8ZServerDataController;
            model->SetRemoteForTest(true);
            (void)model->Init();
            (void)model->ReadFromStream(&in);
            model->Release();
            break;
        }
    }
    VErrorContext::Current().Clear();
    return 0;
}

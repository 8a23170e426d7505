// fuzz-libs: design_debugger forms coreruntime interpreter database language values platform_gui platform_mac platform_core toolbox
// Reads hostile bytes as the stream form of watch rows (what a drop or the
// pasteboard may carry under the watch rows' kind) into a watch list. The
// rows that load write again, and those bytes load the same number of rows
// into a fresh list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "design/debugger/detail/VWatchViewDelegate.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/gui/VFrame.h"

using namespace ovak;

namespace {

struct FuzzList {
    FuzzList() : fDelegate(kWatchView_Writable, false)
    {
        fTree.reset(ATreeView_Mac::Create(&fFrame, nullptr, VRect{0, 0, 200, 200}, 0.5,
                                          kTVStyle_Selectable | kTVStyle_TwoColumns | kTVStyle_SendDeleted,
                                          &VWatchViewDelegate::TreeCallBack, &fDelegate, nullptr));
        fDelegate.SetTree(fTree.get());
    }
    ~FuzzList() { fTree.reset(); }

    VFrame fFrame{VRect{0, 0, 200, 200}};
    VWatchViewDelegate fDelegate;
    std::unique_ptr<ATreeView_Mac> fTree;
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    FuzzList first;
    AWatchContext context(&first.fDelegate, nullptr);
    const int32_t loaded = context.LoadWatches(data, int32_t(size));
    VPtrStream out;
    if (context.GetWatches(false, &out, nullptr) != VE_OK)
        std::abort();
    FuzzList second;
    AWatchContext again(&second.fDelegate, nullptr);
    if (again.LoadWatches(out.GetDataPtr(), int32_t(out.GetDataSize())) != loaded)
        std::abort();
    VErrorContext::Current().Clear();
    return 0;
}

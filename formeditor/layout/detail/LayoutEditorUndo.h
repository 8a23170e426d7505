// The undo records of the binary form editor's own changes. A marker
// record keeps the form's output markers with both counts (breaks and
// extra headers), so that undoing the deletion of an extra header gives
// back the marker and its count.
// Thread rule: the task of the form editor.
#pragma once

#include <array>
#include <cstdint>

#include "formeditor/shared/detail/VUndoLayout.h"

class VIFFLayoutContent;

namespace ovak {

class VUndoChangeTaquet : public VUndoCmd {
public:
    static constexpr size_t kLines = 23;
    // The markers of the document as they are now.
    explicit VUndoChangeTaquet(VIFFLayoutContent* inDocument);
    // Puts the kept markers back; the record of the markers replaced.
    VUndoCmd* Run() override;

private:
    VIFFLayoutContent* fDocument;
    std::array<int16_t, kLines> fLines{};
    int32_t fBreakCount = 0, fHeaderCount = 0;
};

}   // namespace ovak

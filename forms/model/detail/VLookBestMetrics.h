// VLookBestMetrics: the sizes that objects of one form definition need for
// their font, type and text, measured once per distinct signature and kept
// for the life of the definition (entries are never removed or replaced);
// the figures of every definition are also shared by the process, so other
// definitions take a signature measured before without measuring it again.
// Controls measure as the control drawing sizes them; an empty type or
// "text" measures the text in the font.
// Thread rule: owned by one form definition and used by the task that
// builds its objects; no lock (the process's shared figures have their own).
#pragma once

#include <cstdint>
#include <unordered_map>

#include "forms/model/VLayoutObjectFontSpec.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VLookBestMetrics : public VObject {
public:
    // Height, then width, in pixels.
    struct Metrics {
        double height = 0;
        double width = 0;
    };

    // What is measured. The style takes part in the signature only.
    struct Descriptor {
        const VLayoutObjectFontSpec* font = nullptr;
        VString type;
        VString style;
        VString text;
        // type "." style "." text "." face "." (automatic type, else font
        // name) "." size.
        VString Signature() const;
    };

    VLookBestMetrics();
    ~VLookBestMetrics() override;

    // From the cache, measured and stored on a miss.
    Metrics GetMetrics(const Descriptor& inDescriptor);
    // The measurement itself.
    static Metrics ComputeMetrics(const Descriptor& inDescriptor);

    // How many signatures this definition needed (misses of its own cache,
    // measured or taken from the process's shared figures).
    int32_t GetMeasureCount() const { return fMeasureCount; }
    size_t GetCount() const { return fMetrics.size(); }

private:
    // Signatures compare exactly.
    std::unordered_map<VString, Metrics, hash_VString, hash_VString::equal_to> fMetrics;
    int32_t fMeasureCount = 0;
};

}   // namespace ovak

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
#include <string>
#include <string_view>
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
        // The same units written over outUnits.
        void WriteSignature(std::u16string& outUnits) const;
    };
    // Signatures as keys: found by a view of their units, so that a lookup
    // takes no string of its own.
    struct SignatureHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view inUnits) const { return std::hash<std::u16string_view>()(inUnits); }
    };
    using SignatureMap = std::unordered_map<std::u16string, Metrics, SignatureHash, std::equal_to<>>;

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
    SignatureMap fMetrics;
    std::u16string fSignature;   // the units of the signature looked up last
    int32_t fMeasureCount = 0;
};

}   // namespace ovak

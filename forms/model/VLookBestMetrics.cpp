// The best-metrics cache of a form definition and the measurements behind
// it: control best sizes, font line heights and text extents, each in a
// computing context with the bundled fonts.
#include "forms/model/detail/VLookBestMetrics.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "forms/model/detail/VControlBestSize.h"
#include "platform/graphics/VComputingGraphicContext.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "toolbox/VStr.h"

namespace ovak {

namespace {

constexpr double kBestSizeLimit = 1000;
// The rendering mode under which the system font heights are measured.
constexpr uint32_t kMeasureRenderingMode = 16;

// The font a spec draws with (retained): the system font of its automatic
// type, else its name, face and size at 72 dpi; the standard font when the
// spec has no name.
VFont* RetainSpecFont(const VLayoutObjectFontSpec* inFont)
{
    VLayoutObjectFontSpec fallback;
    const VLayoutObjectFontSpec& spec = inFont != nullptr ? *inFont : fallback;
    if (spec.GetAutomatic() != kAutoStyleSheet_None) {
        const VAutomaticFont& system = GetAutomaticFont(spec.GetAutomatic());
        VLayoutObjectFontSpec face;
        face.SetFace(system.face);
        return VFontMgr::RetainFont(VString(system.family), face.GetVFontFace(), system.size, 72);
    }
    if (spec.GetFontName().IsEmpty())
        return VFontMgr::RetainFont(VFontMgr::GetStdFontName(), spec.GetVFontFace(), spec.GetSize(), 72);
    return VFontMgr::RetainFont(spec.GetFontName(), spec.GetVFontFace(), spec.GetSize(), 72);
}

// The figures measured by every definition of the process, by signature:
// a measurement depends on nothing but its descriptor (the bundled fonts at
// 72 dpi), so a form opened again, or another form with the same types,
// fonts and titles, takes them without laying the texts out again. Emptied
// when it passes kSharedLimit signatures.
constexpr size_t kSharedLimit = 4096;

struct SharedMetrics {
    std::mutex fLock;
    VLookBestMetrics::SignatureMap fMetrics;
};

SharedMetrics& Shared()
{
    static SharedMetrics* sShared = new SharedMetrics;   // never destroyed: forms may load during exit
    return *sShared;
}

}  // namespace

VString VLookBestMetrics::Descriptor::Signature() const
{
    std::u16string units;
    WriteSignature(units);
    return VString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()));
}

void VLookBestMetrics::Descriptor::WriteSignature(std::u16string& outUnits) const
{
    // "type.style.text.face.font.size", the font by its automatic style when
    // it has one, else by name; written unit by unit into the caller's
    // buffer, since every object of a form asks for its signature.
    static const VLayoutObjectFontSpec sFallback;
    const VLayoutObjectFontSpec& spec = font != nullptr ? *font : sFallback;
    const bool automatic = spec.GetAutomatic() != kAutoStyleSheet_None;
    const VString& fontName = spec.GetFontName();
    const size_t length = size_t(type.GetLength()) + size_t(style.GetLength()) + size_t(text.GetLength()) +
                          (automatic ? 0 : size_t(fontName.GetLength())) + 5 + 3 * 12;
    outUnits.resize(length);
    char16_t* out = outUnits.data();
    char16_t* const begin = out;
    auto put = [&out](const VString& inText) {
        std::memcpy(out, inText.GetCPointer(), size_t(inText.GetLength()) * sizeof(UniChar));
        out += inText.GetLength();
    };
    auto number = [&out](int32_t inValue) {
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, inValue).ptr;
        for (const char* d = digits; d < end; ++d)
            *out++ = char16_t(*d);
    };
    put(type);
    *out++ = '.';
    put(style);
    *out++ = '.';
    put(text);
    *out++ = '.';
    number(spec.GetFace());
    *out++ = '.';
    if (automatic)
        number(int32_t(spec.GetAutomatic()));
    else
        put(fontName);
    *out++ = '.';
    number(spec.GetSize());
    outUnits.resize(size_t(out - begin));
}

VLookBestMetrics::VLookBestMetrics() : fMetrics(10) {}

VLookBestMetrics::~VLookBestMetrics() = default;

VLookBestMetrics::Metrics VLookBestMetrics::GetMetrics(const Descriptor& inDescriptor)
{
    inDescriptor.WriteSignature(fSignature);
    const std::u16string_view signature(fSignature);
    auto found = fMetrics.find(signature);
    if (found != fMetrics.end())
        return found->second;
    SharedMetrics& shared = Shared();
    Metrics metrics;
    bool known = false;
    {
        std::lock_guard lock(shared.fLock);
        auto s = shared.fMetrics.find(signature);
        if (s != shared.fMetrics.end()) {
            metrics = s->second;
            known = true;
        }
    }
    if (!known) {
        metrics = ComputeMetrics(inDescriptor);
        std::lock_guard lock(shared.fLock);
        if (shared.fMetrics.size() >= kSharedLimit)
            shared.fMetrics.clear();
        shared.fMetrics.emplace(signature, metrics);
    }
    ++fMeasureCount;
    fMetrics.emplace(signature, metrics);
    return metrics;
}

VLookBestMetrics::Metrics VLookBestMetrics::ComputeMetrics(const Descriptor& inDescriptor)
{
    Metrics out;
    bool isText = inDescriptor.type.EqualToStringRaw(VString("text"));
    VRefPtr<VFont> font(RetainSpecFont(inDescriptor.font), false);
    if (!inDescriptor.type.IsEmpty() && !isText) {
        const VControlBestSizeRow* row = FindControlBestSizeRow(inDescriptor.type);
        if (row == nullptr)
            return out;
        VString title = inDescriptor.text.IsEmpty() ? VString("hello") : inDescriptor.text;
        double width = 0, height = 0;
        GetControlBestSize(*row, font.Get(), title, kBestSizeLimit, width, height);
        out.height = std::ceil(height);
        out.width = std::ceil(width);
        return out;
    }
    VRefPtr<VComputingGraphicContext> context(new VComputingGraphicContext, false);
    if (!isText) {
        context->SetTextRenderingMode(kMeasureRenderingMode);
        context->SetFont(font.Get());
        VFontMetrics metrics = context->GetFontMetrics();
        out.height = metrics.GetNormalizedTextHeight();
        out.width = inDescriptor.text.IsEmpty() ? 0 : metrics.GetTextWidth(inDescriptor.text);
        return out;
    }
    VString text = inDescriptor.text.IsEmpty() ? VString("hello") : inDescriptor.text;
    context->SetFont(font.Get(), 1);
    double width = kBestSizeLimit, height = 0;
    context->GetTextBoxSize(text, width, height, true);
    out.height = std::ceil(height);
    out.width = std::ceil(width);
    return out;
}

}  // namespace ovak

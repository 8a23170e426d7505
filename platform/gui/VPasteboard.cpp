// The in-memory pasteboard.
#include "platform/gui/VPasteboard.h"

namespace ovak {

namespace {
const char kTextKind[] = "public.utf8-plain-text";
}

VPasteboard& VPasteboard::Get()
{
    static VPasteboard sPasteboard;
    return sPasteboard;
}

void VPasteboard::Clear()
{
    fData.clear();
    ++fChangeCount;
}

void VPasteboard::SetData(const VString& inKind, const std::vector<uint8_t>& inData)
{
    fData[inKind.ToStdString()] = inData;
    ++fChangeCount;
}

bool VPasteboard::GetData(const VString& inKind, std::vector<uint8_t>& outData) const
{
    auto it = fData.find(inKind.ToStdString());
    if (it == fData.end())
        return false;
    outData = it->second;
    return true;
}

bool VPasteboard::HasData(const VString& inKind) const { return fData.count(inKind.ToStdString()) != 0; }

std::vector<VString> VPasteboard::GetKinds() const
{
    std::vector<VString> kinds;
    for (const auto& [kind, data] : fData)
        kinds.emplace_back(kind.c_str());
    return kinds;
}

void VPasteboard::SetText(const VString& inText)
{
    std::string utf8 = inText.ToStdString();
    SetData(VString(kTextKind), std::vector<uint8_t>(utf8.begin(), utf8.end()));
}

bool VPasteboard::GetText(VString& outText) const
{
    std::vector<uint8_t> bytes;
    if (!GetData(VString(kTextKind), bytes))
        return false;
    outText = VString(reinterpret_cast<const char*>(bytes.data()), VSize(bytes.size()));
    return true;
}

}  // namespace ovak

// The document variables: kept by name, read from a layout's page numbers,
// named for the language.
#include "platform/text/VCache8ZVariables.h"

#include <iterator>

#include "platform/text/VDocTextLayout.h"

namespace ovak {

// Keeps document variables in a map ordered by name, so an index is a position in name order and
// reaching it means walking there from the first entry. SyncFromDocLayout feeds the map through
// SetVariable with the layout's page number and page count; the getters then hand out copies of
// names and values. GetLanguageName stands apart: it uses no stored state.
VString VCache8ZVariables::GetNthName(size_t inIndex) const
{
    if (inIndex >= fValues.size())
        return VString();
    auto it = std::next(fValues.begin(), std::ptrdiff_t(inIndex));
    VString name;
    name.FromStdString(it->first);
    return name;
}

VJSONValue VCache8ZVariables::GetNthValue(size_t inIndex) const
{
    if (inIndex >= fValues.size())
        return VJSONValue();
    return std::next(fValues.begin(), std::ptrdiff_t(inIndex))->second;
}

bool VCache8ZVariables::GetVariable(const VString& inName, VJSONValue& outValue) const
{
    auto it = fValues.find(inName.ToStdString());
    if (it == fValues.end())
        return false;
    outValue = it->second;
    return true;
}

void VCache8ZVariables::SetVariable(const VString& inName, const VJSONValue& inValue)
{
    // Adds the name or overwrites its value; a new name shifts the index of those sorted after it.
    fValues[inName.ToStdString()] = inValue;
}

void VCache8ZVariables::SyncFromDocLayout(VDocTextLayout* inLayout)
{
    _setFromDocLayout(inLayout, VString(kPageNumber));
    _setFromDocLayout(inLayout, VString(kPageCount));
}

void VCache8ZVariables::_setFromDocLayout(VDocTextLayout* inLayout, const VString& inName)
{
    if (inLayout == nullptr)
        return;
    if (inName == kPageNumber)
        SetVariable(inName, VJSONValue(double(inLayout->GetCurrentPageNumber())));
    else if (inName == kPageCount)
        SetVariable(inName, VJSONValue(double(inLayout->GetCurrentPageCount())));
}

VString VCache8ZVariables::GetLanguageName(const VString& inName)
{
    std::string name = "dc_" + inName.ToStdString();
    // With 27 ASCII letters and then a two-byte character the name has 32 bytes: byte 31 is a
    // continuation byte, so the cut moves to 30 and the whole character goes.
    if (name.size() > 31) {
        size_t cut = 31;
        // Back to the start of a character: never half of one.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    VString out;
    out.FromStdString(name);
    return out;
}

}   // namespace ovak

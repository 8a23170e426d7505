/*
 * Looks up the tool bar's named values and tool keys without adding an entry: a name that was
 * never set reads as 0, as empty text or as disabled. FindToolKey searches the list that
 * LoadKeyLayoutData fills, so it finds nothing until a table is loaded. The user-mode query is
 * shared by all instances.
 */
#include "formeditor/shared/VEditorToolBarValues.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace ovak {

namespace {

// 'A' the arrow, 'T' the text tools and so on; -1 takes the button's
// shown tool.
const VEditorToolBarValues::KeyLayoutInfo kFormEditorKeys[] = {
    {'A', 12, 0},  {'T', 1, -1}, {'F', 2, -1}, {'B', 5, -1}, {'H', 14, 1}, {'Z', 15, 0}, {'C', 7, -1},
    {'D', 10, -1}, {'I', 8, -1}, {'L', 3, -1}, {'P', 4, -1}, {'R', 6, -1}, {'S', 9, -1}, {'X', 11, -1},
};
const VEditorToolBarValues::KeyLayoutInfo kUserFormKeys[] = {
    {'A', 12, -1}, {'T', 1, 0}, {'F', 2, 0}, {'B', 5, -1}, {'H', 16, 1}, {'Z', 17, 0},
};

bool (*sUserModeQuery)() = nullptr;

}   // namespace

void VEditorToolBarValues::SetUserModeQuery(bool (*inQuery)()) { sUserModeQuery = inQuery; }

bool VEditorToolBarValues::InUserMode() { return sUserModeQuery != nullptr && sUserModeQuery(); }

int32_t VEditorToolBarValues::GetLong(const std::string& inName) const
{
    auto it = fValues.find(inName);
    return it != fValues.end() ? it->second : 0;
}

const std::string& VEditorToolBarValues::GetText(const std::string& inName) const
{
    // Static, so that the reference returned for an unknown name outlives the call.
    static const std::string sNone;
    auto it = fTexts.find(inName);
    return it != fTexts.end() ? it->second : sNone;
}

bool VEditorToolBarValues::IsEnabled(const std::string& inName) const
{
    auto it = fEnabled.find(inName);
    return it != fEnabled.end() && it->second;
}

// Tables add up: a second one goes behind the first, and FindToolKey takes the first match.
void VEditorToolBarValues::LoadKeyLayoutData(int inTable)
{
    if (inTable == 10000)
        fKeyLayout.insert(fKeyLayout.end(), std::begin(kFormEditorKeys), std::end(kFormEditorKeys));
    else if (inTable == 10001)
        fKeyLayout.insert(fKeyLayout.end(), std::begin(kUserFormKeys), std::end(kUserFormKeys));
}

// The result points into fKeyLayout, so a later LoadKeyLayoutData can leave it dangling. With
// table 10000 loaded, 'h' is raised to 'H' and gives button 14, index 1.
const VEditorToolBarValues::KeyLayoutInfo* VEditorToolBarValues::FindToolKey(char inKey) const
{
    const uint32_t key = uint32_t(std::toupper(static_cast<unsigned char>(inKey)));
    auto it = std::find_if(fKeyLayout.begin(), fKeyLayout.end(), [&](const KeyLayoutInfo& k) { return k.fKey == key; });
    return it != fKeyLayout.end() ? &*it : nullptr;
}

}   // namespace ovak

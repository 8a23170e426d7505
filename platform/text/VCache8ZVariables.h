// The variables of a styled document while its expressions are computed:
// an ordered map from a name to a JSON value, filled from a layout (its
// current page number "pageNumber" and page count "pageCount"). The
// language sees each variable as a local variable named "dc_" and the name
// ("$dc_pageNumber" in source text), the name cut to 31 bytes.
// Thread rule: used by the task that lays out or paints the document.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VDocTextLayout;

class VCache8ZVariables : public VObject, public IRefCountable {
public:
    static constexpr const char* kPageNumber = "pageNumber";
    static constexpr const char* kPageCount = "pageCount";

    size_t GetCount() const { return fValues.size(); }
    // The name and value of variable inIndex (0-based, in name order);
    // empty and undefined outside.
    VString GetNthName(size_t inIndex) const;
    VJSONValue GetNthValue(size_t inIndex) const;
    bool GetVariable(const VString& inName, VJSONValue& outValue) const;
    void SetVariable(const VString& inName, const VJSONValue& inValue);

    // Every variable a layout gives, and one of them ("pageNumber" or
    // "pageCount"; another name changes nothing): the layout's current page
    // and count, read without laying it out again.
    void SyncFromDocLayout(VDocTextLayout* inLayout);
    void _setFromDocLayout(VDocTextLayout* inLayout, const VString& inName);

    // The name of a variable in the language ("dc_" and the name, cut to 31
    // bytes of UTF-8 without splitting a character).
    static VString GetLanguageName(const VString& inName);

private:
    std::map<std::string, VJSONValue> fValues;   // by UTF-8 name
};

}   // namespace ovak

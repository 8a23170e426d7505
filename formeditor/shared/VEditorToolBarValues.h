// The controls of a form editor window's tool bar kept as named values
// ("P1" the shown tool of button 1, "fe_tool_select", "fe_tool_perm", ...),
// with the tool keys of the form editor and of user forms. Both editors'
// windows keep them the same way.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ovak {

class VEditorToolBarValues {
public:
    // A tool key: the key (upper case), its tool button, and the tool's
    // index within the button or -1 to take the button's shown tool (the
    // next one when stepping).
    struct KeyLayoutInfo {
        uint32_t fKey;
        int16_t fButton;
        int16_t fIndex;
    };

    int32_t GetLong(const std::string& inName) const;
    void SetLong(const std::string& inName, int32_t inValue) { fValues[inName] = inValue; }
    const std::string& GetText(const std::string& inName) const;
    bool IsEnabled(const std::string& inName) const;
    // Appends the tool keys of the form editor (10000) or of user forms
    // (10001); any other table adds nothing.
    void LoadKeyLayoutData(int inTable);
    // The tool key of inKey (either case), null when it has none.
    const KeyLayoutInfo* FindToolKey(char inKey) const;

    // Whether the application runs in the User environment, as the query
    // the application sets at start-up says (false without one): the run
    // buttons of both editors' windows run a form only there.
    static void SetUserModeQuery(bool (*inQuery)());
    static bool InUserMode();

protected:
    std::vector<KeyLayoutInfo> fKeyLayout;
    std::map<std::string, int32_t> fValues;
    std::map<std::string, std::string> fTexts;
    std::map<std::string, bool> fEnabled;
};

}   // namespace ovak

// Standard action strings taken apart: an action name, optionally
// followed by "?" and parameters "name=value" joined by "&"
// ("gotoPage?value=3").
#pragma once

#include <map>
#include <string>

#include "platform/core/VString.h"

namespace ovak {

class StdActionURL {
public:
    // The text before the first "?" (all of it without one; empty when it
    // begins with "?").
    static VString GetActionName(const VString& inURL);
    // The parameters after the first "?", by name: each piece with a "="
    // adds its pair unless the name is already there. The number of
    // entries.
    static int32_t GetActionParams(const VString& inURL, std::map<std::string, VString>& ioParams);
    // The "value" parameter, else the "index" one; false without either.
    static bool GetValueParameter(const VString& inURL, VString& outValue);
    // The same as an integer; false also when it is not a whole number.
    static bool GetValueParameter(const VString& inURL, int& outValue);
};

}   // namespace ovak

namespace ovak {

// An action string taken apart: the part of a document it aims at (a
// first segment "spell", "doc", "paragraph", "image", "section", "header"
// or "footer"), its side ("inside" or "outside"), and either its action
// name (fBaseName) or, for a parameterised action ("fontSize?value=12pt",
// "font/showDialog", "paragraph/inside/borderColor/showDialog"), the
// segment carrying the parameter (fName) and the value (fValue, "?" for
// showDialog). Spaces inside segment names are dropped; a name that is
// the whole input keeps them. Names compare without regard to case.
struct stCompositeAction {
    enum ETarget : int32_t {
        kTarget_Spell = 0,
        kTarget_Doc = 1,
        kTarget_Paragraph = 2,
        kTarget_Image = 3,
        kTarget_Section = 4,
        kTarget_Header = 5,
        kTarget_Footer = 6,
        kTarget_None = 7,
    };
    enum ESide : int32_t { kSide_None = 0, kSide_Inside = 1, kSide_Outside = 2 };

    explicit stCompositeAction(const VString& inAction);
    virtual ~stCompositeAction() = default;

    VString fFullAction;
    ETarget fTarget = kTarget_None;
    ESide fSide = kSide_None;
    bool fHasParameter = false;
    VString fName;       // the parameter's segment
    VString fValue;      // the parameter's value, trimmed
    VString fBaseName;   // the action name (empty with a parameter)
    // Written by a status computation ("fontSize?value=12pt"), read back by
    // the status pass.
    mutable VString fValueForUpdate;

    bool IsAction(const char* inName) const;
    bool IsParameterAction(const char* inName) const;
};

}   // namespace ovak

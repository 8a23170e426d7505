// The constants of the language as the line tokenizer and the renderer of
// tokens see them: a named constant becomes a token, and a constant token
// gives back its name. The constants manager of the interpreter fills in
// the rest of this class (constant lists, plug-in constants, themes).
// Thread rule: filled when the database opens, then only read.
#pragma once

#include <vector>

#include "values/tokens/TokenFormat.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"

namespace ovak {

class V8ZConstantsManager : public VObject {
public:
    ~V8ZConstantsManager() override = default;

    // Fills the token of a named constant (the first constant list that knows
    // the name); false when no list knows it.
    virtual bool BuildTokenFromName(const VString& inName, champoper* outToken) const = 0;
    // The name of an `xconstant` token; false when it names nothing.
    virtual bool GetName(const champoper& inToken, VString& outName) const = 0;
    // Appends the names beginning with inText, list by list in order; unless
    // inAll is set it stops after a list once more than 2 names are found.
    virtual void FindBeginsWith(const VString& inText, std::vector<VString>& ioNames, bool inAll) const
    {
        (void)inText; (void)ioNames; (void)inAll;
    }
    // The value of an `xconstant` token as a language value (a cell that
    // owns nothing on entry); false, the cell undefined, for an unknown one.
    virtual bool GetValue(const champoper& inToken, champvar_template<256>& outValue) const
    {
        (void)inToken;
        outValue.fKind = CV_Undefined;
        outValue.fSpare = 0;
        return false;
    }
};

}  // namespace ovak

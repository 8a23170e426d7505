// DefaultValuesDelegate: the dialog ("Dflt Strings") in which the user
// types a list of values, one a line: the default values of an object or
// the items of a list kept in the form.
// Thread rule: the task of the form editor.
#pragma once

#include <vector>

#include "opening/dialogs/V8ZDialog.h"

namespace ovak {

class DefaultValuesDelegate : public I8ZDialogDelegate {
public:
    // Runs the dialog on the values; true when it was accepted, ioValues
    // then holding the lines typed (none for an empty text; an empty line
    // between others is an empty value).
    static bool Ask(std::vector<VString>& ioValues);
    // The values as the dialog shows them and the lines of a text (line
    // endings of any system).
    static VString JoinLines(const std::vector<VString>& inValues);
    static std::vector<VString> SplitLines(const VString& inText);

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;

private:
    VString fText;
};

}   // namespace ovak

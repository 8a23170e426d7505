// The default-values dialog: the values as lines of one text.
#include "formeditor/layoutDialogs/detail/DefaultValuesDelegate.h"

#include <string>

namespace ovak {

namespace {

// Lets the user edit a list of values as one text, a line for each. Ask joins the values into
// fText, the dialog shows it and hands it back on closing, and Ask splits it again if the dialog
// was accepted.
const VString kDvText("vTexte");

}   // namespace

VString DefaultValuesDelegate::JoinLines(const std::vector<VString>& inValues)
{
    VString text;
    for (size_t i = 0; i < inValues.size(); ++i) {
        if (i > 0)
            text.AppendUniChar('\n');
        text.AppendString(inValues[i]);
    }
    return text;
}

std::vector<VString> DefaultValuesDelegate::SplitLines(const VString& inText)
{
    std::vector<VString> lines;
    const std::string text = inText.ToStdString();
    // Empty text means no values, not one empty value.
    if (text.empty())
        return lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(line.c_str());
            line.clear();
            // A CR LF pair counts as one break: "a\r\nb" gives "a" and "b", without an empty line
            // between.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // The last line has no break after it, so it is added here; "a\n" gives "a" and an empty
    // value.
    lines.emplace_back(line.c_str());
    return lines;
}

bool DefaultValuesDelegate::Ask(std::vector<VString>& ioValues)
{
    DefaultValuesDelegate delegate;
    delegate.fText = JoinLines(ioValues);
    // Cancelling leaves the caller's values untouched.
    if (V8ZDialog::RunModal(VString("Dflt Strings"), &delegate) != V8ZDialog::kModal_Validated)
        return false;
    ioValues = SplitLines(delegate.fText);
    return true;
}

void DefaultValuesDelegate::DoDialogLoaded(V8ZDialog* inDialog) { inDialog->SetString(kDvText, fText, false); }

void DefaultValuesDelegate::DoDialogWillClose(V8ZDialog* inDialog)
{
    // Accepted: the text as the user left it.
    if (inDialog->IsValidated())
        (void)inDialog->GetString(kDvText, fText);
}

}   // namespace ovak

// The headless print and page set-up dialogs: the question asked of the
// scripted answers, each field of the answer checked strictly (whole
// numbers, known names, absolute paths), and the settings changed only
// when every field fits.
#include "platform/graphics/VPrintDialogs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/graphics/VScriptedAnswers.h"

namespace ovak {

namespace {

// Turns scripted answers into changes of print settings. Each Run asks its question through
// AskQuestion, copies the caller's settings, applies the answered fields to the copy with the
// parsers here, and assigns the copy back as its last step. A cancelled or invalid answer
// therefore returns with the caller's settings untouched. A parser may write its output even when
// it returns false, so callers use the value only after true.
bool ParseInt(const VString& inText, int32_t& outValue)
{
    const std::string text = inText.ToStdString();
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, outValue);
    // from_chars stops at the first character that does not fit, so "12a" yields 12 with ptr short
    // of the end and is refused. Leading blanks, a plus sign and numbers beyond 32 bits fail as
    // well.
    return error == std::errc() && ptr == end && !text.empty();
}

bool ParseReal(const VString& inText, double& outValue)
{
    const std::string text = inText.ToStdString();
    // strtod consumes nothing of an empty text, so its end would equal the text's end and the test
    // below would accept it as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    outValue = std::strtod(text.c_str(), &end);
    // isfinite refuses "inf", "nan" and overflowing numbers such as "1e999", all of which strtod
    // reads to the end.
    return end == text.c_str() + text.size() && std::isfinite(outValue);
}

bool ParseBool(const VString& inText, bool& outValue)
{
    if (inText == "true" || inText == "1") {
        outValue = true;
        return true;
    }
    if (inText == "false" || inText == "0") {
        outValue = false;
        return true;
    }
    return false;
}

VScriptedAnswer AskQuestion(EQuestionKind inKind, const char* inTitle)
{
    VScriptedQuestion question;
    question.fKind = inKind;
    question.fTitle = VString(inTitle);
    return VScriptedAnswers::Get().Ask(question);
}

}  // namespace

int32_t VPrintJobDialog::Run(VPrintSettings& ioSettings, bool inAllowPreview)
{
    const VScriptedAnswer answer = AskQuestion(EQuestionKind::kPrint, "Print");
    if (answer.fCancel)
        return kPrintDialogCancelled;
    VPrintSettings chosen(ioSettings);
    int32_t first, last;
    // Starts from the current range, so an answer may give only one end. With pages 2 to 5 set,
    // "from" 7 alone is refused, while "from" 7 with "to" "end" is accepted.
    chosen.GetPageRange(first, last);
    for (const auto& [name, value] : answer.fFields) {
        if (name == "printer") {
            VRefPtr<VPrinter> printer = VPrinter::RetainPrinterByName(value);
            if (!printer)
                return kPrintDialogInvalidAnswer;
            chosen.SetVPrinter(printer.Get());
        } else if (name == "copies") {
            int32_t copies;
            if (!ParseInt(value, copies) || copies < 1 || copies > VPrintSettings::kMaxCopies)
                return kPrintDialogInvalidAnswer;
            chosen.SetCopies(copies);
        } else if (name == "from") {
            if (!ParseInt(value, first) || first < 1)
                return kPrintDialogInvalidAnswer;
        } else if (name == "to") {
            if (value == "end")
                last = VPrintSettings::kLastPage;
            else if (!ParseInt(value, last) || last < 1)
                return kPrintDialogInvalidAnswer;
        } else if (name == "file") {
            const std::filesystem::path path(value.ToStdString());
            // A path ending in a slash, such as "/tmp/out/", has an empty filename and is refused.
            // Only the text is checked here, not the disk.
            if (!path.is_absolute() || path.filename().empty())
                return kPrintDialogInvalidAnswer;
            chosen.SetOutputPath(path);
        } else if (name == "preview" && inAllowPreview) {
            bool preview;
            if (!ParseBool(value, preview))
                return kPrintDialogInvalidAnswer;
            chosen.SetPrintPreview(preview);
        } else {
            return kPrintDialogInvalidAnswer;
        }
    }
    // Checked after the loop because "from" and "to" may come in either order. kLastPage is
    // exempt, as it stands for an open end and not a page to compare.
    if (last != VPrintSettings::kLastPage && last < first)
        return kPrintDialogInvalidAnswer;
    chosen.SetPageRange(first, last);
    // Also switches off a preview that the incoming settings carried.
    if (!inAllowPreview)
        chosen.SetPrintPreview(false);
    ioSettings = chosen;
    return kPrintDialogAccepted;
}

int32_t VPageSetupDialog::Run(VPrintSettings& ioSettings)
{
    const VScriptedAnswer answer = AskQuestion(EQuestionKind::kPageSetup, "Page Setup");
    if (answer.fCancel)
        return kPrintDialogCancelled;
    VPrintSettings chosen(ioSettings);
    for (const auto& [name, value] : answer.fFields) {
        if (name == "paper") {
            // With a printer chosen, the name is looked up among that printer's papers, otherwise
            // through VPaper's own lookup; the same name may thus be accepted or refused depending
            // on the printer.
            VRefPtr<VPaper> paper =
                chosen.HasPrinter() ? chosen.GetVPrinter()->RetainPaperByName(value) : VPaper::RetainPaperByName(value);
            if (!paper)
                return kPrintDialogInvalidAnswer;
            chosen.SetPaper(paper.Get());
        } else if (name == "orientation") {
            if (value == "portrait")
                chosen.SetPageOrientation(EPrintOrientation::kPortrait);
            else if (value == "landscape")
                chosen.SetPageOrientation(EPrintOrientation::kLandscape);
            else
                return kPrintDialogInvalidAnswer;
        } else if (name == "scale") {
            double scale;
            // Both limits are accepted values. NaN would slip past these two comparisons, but
            // ParseReal has already refused it.
            if (!ParseReal(value, scale) || scale < VPrintSettings::kMinScale || scale > VPrintSettings::kMaxScale)
                return kPrintDialogInvalidAnswer;
            chosen.SetPageScale(scale);
        } else {
            return kPrintDialogInvalidAnswer;
        }
    }
    // No field here depends on another, so the copy needs no final check before it is assigned.
    ioSettings = chosen;
    return kPrintDialogAccepted;
}

}  // namespace ovak

// Print settings to and from their stored text form.
#include "platform/graphics/VPrintSettingsStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ovak {

namespace {

// Writer and reader share this first line, and the reader wants an exact match, so changing it
// makes texts stored earlier unreadable.
constexpr const char* kHeader = "8ZPrintSettings 1";

std::string pss_Number(double inValue)
{
    char buffer[64];
    // Seventeen significant digits bring any finite double back exactly, while whole numbers stay
    // short: 100 is written as "100".
    std::snprintf(buffer, sizeof buffer, "%.17g", inValue);
    return buffer;
}

// A number of the whole text, or false.
bool pss_ParseNumber(const std::string& inText, double& outValue)
{
    // The empty text must be refused here: strtod would consume nothing, and the end test below
    // would then accept it as 0.
    if (inText.empty() || inText.size() > 40)
        return false;
    char* end = nullptr;
    outValue = std::strtod(inText.c_str(), &end);
    // The whole text must be used, so "12pt" fails at the "p". The finite test refuses "inf" and
    // "nan", which strtod itself accepts.
    return end == inText.c_str() + inText.size() && std::isfinite(outValue);
}

}   // namespace

// Builds the header and then one key=value row per setting. The job name, preview wish, output
// path and last error are not stored, so Apply leaves those of its target as they are.
std::vector<uint8_t> VPrintSettingsWriter::Write(const VPrintSettings& inSettings, bool inWithPlatformData)
{
    std::string text = kHeader;
    // Each row brings the newline before it, which ends the header or the previous row; the last
    // row gets its own at the end.
    auto line = [&text](const char* inKey, const std::string& inValue) {
        text += '\n';
        text += inKey;
        text += '=';
        text += inValue;
    };
    if (VPrinter* printer = inSettings.GetVPrinter())
        line("printer", printer->GetName().ToStdString());
    if (VPaper* paper = inSettings.GetPaper()) {
        line("paper", paper->GetName().ToStdString());
        line("paperWidth", pss_Number(paper->GetWidth()));
        line("paperHeight", pss_Number(paper->GetHeight()));
        line("paperCustom", paper->IsCustom() ? "1" : "0");
    }
    // The enum's number is stored, and Apply takes 2 as landscape, so renumbering the enum would
    // change the meaning of stored texts.
    line("orientation", pss_Number(double(int32_t(inSettings.GetPageOrientation()))));
    line("scale", pss_Number(inSettings.GetPageScale()));
    line("copies", pss_Number(inSettings.GetCopies()));
    int32_t first = 1, last = VPrintSettings::kLastPage;
    inSettings.GetPageRange(first, last);
    line("firstPage", pss_Number(first));
    line("lastPage", pss_Number(last));
    const VPrintMargins& m = inSettings.GetMargins();
    line("marginLeft", pss_Number(m.fLeft));
    line("marginTop", pss_Number(m.fTop));
    line("marginRight", pss_Number(m.fRight));
    line("marginBottom", pss_Number(m.fBottom));
    const VPrintOutputOptions& output = inSettings.GetOutputOptions();
    line("destination", pss_Number(output.fDestination));
    line("duplex", pss_Number(output.fDuplex));
    line("maxPages", pss_Number(output.fMaxPages));
    line("platformData", inWithPlatformData ? "1" : "0");
    text += '\n';
    return std::vector<uint8_t>(text.begin(), text.end());
}

// fValid is set only after every row has been split, so one malformed row makes Apply refuse the
// whole text.
VPrintSettingsReader::VPrintSettingsReader(const uint8_t* inBytes, size_t inSize)
{
    if (inBytes == nullptr || inSize == 0 || inSize > kMaxSize)
        return;
    const std::string text(reinterpret_cast<const char*>(inBytes), inSize);
    // A header with no newline is accepted: pos is npos, substr takes the whole text and the loop
    // does not run.
    size_t pos = text.find('\n');
    if (text.substr(0, pos) != kHeader)
        return;
    // Here pos is the newline before the next row; the size test ends the loop at a closing
    // newline.
    while (pos != std::string::npos && pos + 1 < text.size()) {
        const size_t start = pos + 1;
        pos = text.find('\n', start);
        const std::string row = text.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        if (row.empty())
            continue;
        // Only the first equal sign splits the row, so a value may hold others: "printer=A=B"
        // gives the value "A=B". An empty value is allowed, an empty key is not.
        const size_t equal = row.find('=');
        if (equal == std::string::npos || equal == 0)
            return;   // not a line of ours: the whole text is refused
        fValues.emplace_back(row.substr(0, equal), row.substr(equal + 1));
    }
    for (const auto& [key, value] : fValues)
        if (key == "platformData")
            fPlatformData = value == "1";
    fValid = true;
}

VString VPrintSettingsReader::GetPrinterName() const
{
    for (const auto& [key, value] : fValues)
        if (key == "printer")
            return VString(value.c_str());
    return VString();
}

// Values that depend on one another are collected first and set after the loop, so the order of
// rows does not matter for them. Absent or unknown keys and unreadable numbers change nothing, and
// for a repeated key the later usable row wins.
bool VPrintSettingsReader::Apply(VPrintSettings& ioSettings) const
{
    if (!fValid)
        return false;
    VString paperName;
    double width = 0, height = 0;
    bool custom = false;
    VPrintMargins margins = ioSettings.GetMargins();
    int32_t first = 1, last = VPrintSettings::kLastPage;
    ioSettings.GetPageRange(first, last);
    VPrintOutputOptions output = ioSettings.GetOutputOptions();
    for (const auto& [key, value] : fValues) {
        double n = 0;
        const bool isNumber = pss_ParseNumber(value, n);
        if (key == "printer") {
            // A printer name not found here leaves the settings' current printer in place.
            if (VRefPtr<VPrinter> printer = VPrinter::RetainPrinterByName(VString(value.c_str())))
                ioSettings.SetVPrinter(printer.Get());
        } else if (key == "paper") {
            paperName = VString(value.c_str());
        } else if (key == "paperWidth" && isNumber) {
            width = n;
        } else if (key == "paperHeight" && isNumber) {
            height = n;
        } else if (key == "paperCustom") {
            custom = value == "1";
        } else if (key == "orientation" && isNumber) {
            ioSettings.SetPageOrientation(n == 2 ? EPrintOrientation::kLandscape : EPrintOrientation::kPortrait);
        } else if (key == "scale" && isNumber) {
            ioSettings.SetPageScale(n);
        } else if (key == "copies" && isNumber) {
            // Clamping comes before the conversion, because a double too large for the integer
            // type has no defined result. 2.6 copies become 3.
            ioSettings.SetCopies(int32_t(std::lround(std::clamp(n, 1.0, double(VPrintSettings::kMaxCopies)))));
        } else if (key == "firstPage" && isNumber) {
            first = int32_t(std::clamp(n, 1.0, 1e9));
        } else if (key == "lastPage" && isNumber) {
            // The lower limit of -1 lets kLastPage through, and SetPageRange also turns 0 into it.
            last = int32_t(std::clamp(n, -1.0, 1e9));
        } else if (key == "marginLeft" && isNumber) {
            margins.fLeft = n;
        } else if (key == "marginTop" && isNumber) {
            margins.fTop = n;
        } else if (key == "marginRight" && isNumber) {
            margins.fRight = n;
        } else if (key == "marginBottom" && isNumber) {
            margins.fBottom = n;
        } else if (key == "destination" && isNumber) {
            output.fDestination = int32_t(std::clamp(n, 0.0, 4.0));
        } else if (key == "duplex" && isNumber) {
            output.fDuplex = int32_t(std::clamp(n, 0.0, 2.0));
        } else if (key == "maxPages" && isNumber) {
            output.fMaxPages = int32_t(std::clamp(n, 0.0, 1e9));
        }
    }
    VRefPtr<VPaper> paper;
    // A standard paper is looked up by name first and by size if that fails. A custom paper skips
    // the name lookup and is built from its stored size. If neither way gives a paper, the
    // settings keep the one they have.
    if (!custom && !paperName.IsEmpty())
        paper = VPaper::RetainPaperByName(paperName);
    if (!paper && width > 0 && height > 0)
        paper = custom ? VPaper::CreateCustomPaper(paperName.IsEmpty() ? VString("Other") : paperName, VString("Other"),
                                                   width, height, margins)
                       : VPaper::RetainPaperBySize(width, height, false, 1);
    if (paper)
        ioSettings.SetPaper(paper.Get());
    ioSettings.SetPageRange(first, last);
    // This must follow SetPaper, which may replace the page margins with those of a custom paper;
    // the stored margins have the last word.
    ioSettings.SetMargins(margins);
    ioSettings.SetOutputOptions(output);
    return true;
}

}   // namespace ovak

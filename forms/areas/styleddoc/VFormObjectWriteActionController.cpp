// The styled-document area's papers and texts for the standard actions
// (see VFormObjectWriteActionController.h).
#include "forms/areas/styleddoc/VFormObjectWriteActionController.h"

#include <iterator>

#include "platform/graphics/VPrinter.h"
#include "values/VLocalizedStrings.h"

using ovak::VPaper;
using ovak::VPrinter;
using ovak::VRefPtr;
using ovak::VString;

// The result refers to the member itself, so a later Clear empties what the caller is looking at.
// Copy the vector to keep it longer.
const std::vector<VRefPtr<VPaper>>& VWritePrintInfo::GetPapers()
{
    if (fPapersValid)
        return fPapers;
    fPapers.clear();
    fPrinterName.Clear();
    if (VRefPtr<VPrinter> printer = VPrinter::RetainSystemDefaultPrinter()) {
        fPrinterName = printer->GetName();
        fPapers = printer->GetPaperList();
    }
    // Set even when there is no default printer. The empty list then counts as read, and the
    // printer is not asked for again until Clear.
    fPapersValid = true;
    return fPapers;
}

void VWritePrintInfo::Clear()
{
    fPapersValid = false;
    fPapers.clear();
    fPrinterName.Clear();
}

void VFormObjectWriteActionController::LocalizeString(const VString& inKey, VString& outText)
{
    Localize8ZString(inKey, outText);
    // A result that begins with this prefix marks a key without a text, so the key replaces it and
    // the prefix never reaches the user.
    if (outText.BeginsWith(VString(":xliff:"), true))
        outText = inKey;
}

void VFormObjectWriteActionController::GetMenuItemName(uint32_t inEntry, VString& outName)
{
    // Bullets (222 to 227), then numberings (228 to 241), in the order of
    // the list style values.
    static const char* const kSamples[] = {
        "\u2022",
        "\u25E6",
        "\u25AA",
        "\u25A1",
        "\u25C6",
        "\u2663",
        "1 2 3",
        "01 02 03",
        "a b c",
        "i ii iii",
        "A B C",
        "I II III",
        "\u03B1 \u03B2 \u03B3",
        "\u03B1\u02B9 \u03B2\u02B9 \u03B3\u02B9",
        "\u0531 \u0532 \u0533",
        "\u10D0 \u10D1 \u10D2",
        "\u05D0 \u05D1 \u05D2",
        "\u3042 \u3044 \u3046",
        "\u30A2 \u30A4 \u30A6",
        "\u4E00 \u4E8C \u4E09",
    };
    static_assert(std::size(kSamples) == 20);
    // The first entry maps to index 0 and the last to 19, so 228 gives index 6, "1 2 3". The
    // assertion above ties the table's length to this range; change both together.
    if (inEntry >= 222 && inEntry <= 241)
        outName = VString(kSamples[inEntry - 222]);
    else
        outName.Clear();
}

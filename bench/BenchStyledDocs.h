// What the styled-document benchmarks share: the paragraphs they lay out
// and a document of them,
// a folder for the PDF files they print, and one harness running the
// language's commands on documents.
#pragma once

#include <filesystem>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/text/VDocText.h"

namespace benchdocs {

// The text of paragraph inIndex: a few lines at the width of a page.
inline std::string ParagraphText(int inIndex)
{
    return "Paragraph " + std::to_string(inIndex) +
           ": a few lines of words that wrap at the width of the page, as a letter or a report holds "
           "them, with nothing more than the plain style of the document.";
}

// A document of inCount paragraphs of that text, in one section.
inline ovak::VRefPtr<ovak::VDocText> ParagraphDocument(int inCount)
{
    ovak::VRefPtr<ovak::VDocText> doc(new ovak::VDocText(), false);
    doc->EnsureParagraph();
    ovak::VString text;
    for (int i = 1; i <= inCount; ++i) {
        if (i > 1)
            text += "\r";
        text += ovak::VString(ParagraphText(i).c_str());
    }
    doc->ReplaceText(0, 0, text);
    return doc;
}

// A folder of the temporary directory, made if need be.
inline std::string BenchFolder(const char* inName)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / inName;
    std::filesystem::create_directories(folder);
    return folder.string();
}

// The harness, made once with the form commands installed.
inline interp_test::Harness& TheHarness()
{
    static interp_test::Harness* harness = [] {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
        return new interp_test::Harness();
    }();
    return *harness;
}

}   // namespace benchdocs

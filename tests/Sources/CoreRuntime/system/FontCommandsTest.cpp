// Font commands as method lines, cross-checked with fc-list: the family and
// full-name lists, the faces of a family, the recent fonts, the file of a
// font, and the refused list kind. The machine's fonts are those of the
// project's fontconfig file (the test program's environment names it), so
// both see the bundled family and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;
using namespace ovak;

namespace {

// The distinct first names of each line fc-list prints for one property.
std::set<std::string> FcList(const std::string& inArgs)
{
    std::set<std::string> out;
    if (FILE* pipe = ::popen(("fc-list " + inArgs + " 2>/dev/null").c_str(), "r")) {
        char buffer[1024];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            std::string line(buffer);
            line = line.substr(0, line.find_first_of(",\n"));
            // fc-list escapes some characters with a backslash.
            std::string clean;
            for (size_t i = 0; i < line.size(); ++i)
                if (line[i] != '\\')
                    clean += line[i];
            if (!clean.empty())
                out.insert(clean);
        }
        ::pclose(pipe);
    }
    return out;
}

std::set<std::string> Array(Harness& h, const std::string& inName)
{
    EXPECT_EQ(h.Run("vAll:=\"\"\nFor($i;1;Array length(" + inName + "))\nvAll:=vAll+" + inName +
                    "{$i}+Character of code(10)\nEnd for"),
              0);
    std::set<std::string> out;
    std::istringstream in(h.Text("vAll"));
    std::string line;
    while (std::getline(in, line))
        out.insert(line);
    return out;
}

// The families of the bundled fonts, as fc-list names them.
const std::set<std::string> kBundled = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"};

}   // namespace

TEST(FontCommands, ListsMatchFcList)
{
    const std::set<std::string> families = FcList("--format '%{family}\\n'");
    ASSERT_EQ(families, kBundled) << "fc-list (fontconfig) should list the bundled fonts (fonts-dejavu-core)";
    Harness h;
    ASSERT_EQ(h.Run("Declare text array(aF;0)\nDeclare text array(aA;0)\nDeclare text array(aN;0)\n"
                    "Font list(aF)\nFont list(aA;1)\nFont list(aN;*)"),
              0);
    EXPECT_EQ(Array(h, "aF"), families);
    EXPECT_EQ(Array(h, "aA"), families);
    EXPECT_EQ(Array(h, "aN"), FcList("--format '%{fullname}\\n'"));

    // The faces of the first family, as fc-list gives its styles.
    const std::string family = *families.begin();
    ASSERT_EQ(h.Run("Declare text array(aS;0)\nDeclare text array(aFull;0)\nFont style list(\"" + family +
                    "\";aS;aFull)\nvSame:=(Array length(aS)=Array length(aFull))"),
              0);
    EXPECT_EQ(Array(h, "aS"), FcList("'" + family + "' --format '%{style}\\n'"));
    EXPECT_TRUE(h.Bool("vSame"));
}

TEST(FontCommands, RecentFontsFileAndRefusals)
{
    const std::set<std::string> families = FcList("--format '%{family}\\n'");
    ASSERT_EQ(families, kBundled) << "fc-list (fontconfig) should list the bundled fonts (fonts-dejavu-core)";
    const std::string family = *families.begin();
    Harness h;
    ASSERT_EQ(h.Run("Declare text array(aR;2)\naR{1}:=\"No Such Font 64\"\naR{2}:=\"" + family +
                    "\"\nSet recent fonts(aR)\nvOK:=OK\nDeclare text array(aGot;0)\nFont list(aGot;2)\n"
                    "vFirst:=aGot{1}\nvCount:=Array length(aGot)\nvNone:=Font file(\"No Such Font 64\")\n"
                    "vNoneKind:=Value type(vNone)\nvFile:=Font file(\"" +
                    family + "\")\nvPath:=vFile.platformPath\nvR:=1\nSet recent fonts(vR)\nvOK2:=OK"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Real("vCount"), 1);   // the unknown name was skipped
    EXPECT_EQ(h.Text("vFirst"), family);
    EXPECT_EQ(h.Real("vNoneKind"), 5);   // undefined
    const std::set<std::string> files = FcList("'" + family + "' --format '%{file}\\n'");
    EXPECT_EQ(files.count(h.Text("vPath")), 1u) << h.Text("vPath");
    EXPECT_EQ(h.Real("vOK2"), 0);

    // Kind 3: error 59 and the array untouched.
    Harness k;
    (void)k.Run("Declare text array(aK;1)\naK{1}:=\"kept\"\nFont list(aK;3)");
    ASSERT_EQ(k.Run("vK:=aK{1}"), 0);
    EXPECT_EQ(k.Text("vK"), "kept");
    bool raised = false;
    (void)k.Run("Font list(aK;3)");
    for (const auto& e : k.Context().GetLastErrors())
        raised = raised || LanguageErrorNumber(e->GetError()) == 59;
    EXPECT_TRUE(raised);
}

// "Convert gridora" run by a method: a BLOB read from a file gives the
// description the converter makes of it; a BLOB that is no document gives
// the empty object.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "GridoraDocWriter.h"
#include "InterpreterHarness.h"
#include "areas/gridora/VGridoraCommands.h"

using namespace ovak;

namespace {

std::string WriteTemp(const std::string& inName, const std::vector<uint8_t>& inBytes)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / inName;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(inBytes.data()), long(inBytes.size()));
    return path.string();
}

}   // namespace

TEST(GridoraCommand, AMethodConvertsADocumentHeldInABlob)
{
    gridora_InstallCommands();
    const std::vector<uint8_t> bytes = gridora_test::FullDocument(false);
    const std::string path = WriteTemp("gridora-command.grd", bytes);
    const std::string refused = WriteTemp("gridora-refused.grd", {'N', 'O', 'P', 'E', 1, 2, 3});
    interp_test::Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB)\nDeclare blob(vN)\nFile to blob(\"" + path +
                    "\";vB)\nvR:=Convert gridora(vB)\n"
                    "vT:=Json stringify(vR)\nvK:=vR.cells.length\nvF:=vR.cells[9].formula\n"
                    "File to blob(\"" +
                    refused + "\";vN)\nvE:=Json stringify(Convert gridora(vN))"),
              0);
    EXPECT_GT(h.Real("vK"), 10);
    EXPECT_EQ(h.Text("vF"), "A1+B1");
    EXPECT_EQ(h.Text("vE"), "{}");
    EXPECT_FALSE(h.Text("vT").empty());
    EXPECT_NE(h.Text("vT").find("\"formulaPro\":\"=A1+B1\""), std::string::npos);
}

// The "formulaPro" texts that have standard spreadsheet equivalents, put in
// a Gnumeric sheet beside the fixture's value cells and evaluated by
// ssconvert, give the values the legacy document carries for them.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GridoraDocWriter.h"
#include "areas/gridora/detail/VGridoraConverter.h"
#include "platform/core/VRefPtr.h"

// POSIX leaves this declaration to the program. RunProgram hands it on so that the child gets the
// test's own environment.
extern char** environ;

using namespace ovak;

namespace {

// Escapes text for use between tags, where quotes may stay as they are: "A1>2" becomes "A1&gt;2".
// Working from the input one character at a time keeps the "&" of an added entity from being
// escaped again.
std::string XMLEscaped(const std::string& inText)
{
    std::string out;
    for (char c : inText) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

std::string Property(const VJSONObject& inCell, const char* inKey)
{
    VString text;
    (void)inCell.GetPropertyAsString(VString(inKey), text);
    return text.ToStdString();
}

// Finds the program through PATH, waits for it and returns its exit code, or -1 when it could not
// be started or did not exit normally. The list must hold at least the program's name, as argv[0]
// is read.
int RunProgram(const std::vector<std::string>& inArguments)
{
    std::vector<char*> argv;
    for (const std::string& a : inArguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The spawn call finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // The program's own output is not the test's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    (void)waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits at each comma without regard to quotes, so the sheet's texts must hold none. A trailing
// empty field is not returned, and a file that cannot be opened gives no rows; callers must check
// sizes before indexing.
std::vector<std::vector<std::string>> ReadCSV(const std::string& inPath)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(inPath);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, ','))
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

}   // namespace

TEST(GridoraSheetEvaluation, ConvertedFormulasGiveTheDocumentsValues)
{
    // A missing program may show as a failed spawn (-1) or as exit code 127; both differ from 0
    // and skip the test.
    if (RunProgram({"ssconvert", "--version"}) != 0)
        GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
    const std::vector<uint8_t> bytes = gridora_test::FullDocument(true);
    VRefPtr<VJSONObject> doc = AdoptRef(VGridoraConverter::CreateJSONDocument(bytes.data(), bytes.size()));
    VJSONArray* cells = doc->GetProperty(VString("cells")).GetArray();
    ASSERT_NE(cells, nullptr);
    // Formula cells with standard equivalents, by (column, row).
    const std::vector<std::pair<int, int>> checked = {{4, 4}, {5, 4}, {6, 4}, {7, 4}, {2, 6}, {4, 6}};
    std::ostringstream sheet;
    sheet << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">\n"
             "<gnm:SheetNameIndex><gnm:SheetName>Sheet1</gnm:SheetName></gnm:SheetNameIndex>\n"
             "<gnm:Sheets><gnm:Sheet><gnm:Name>Sheet1</gnm:Name><gnm:MaxCol>10</gnm:MaxCol>"
             "<gnm:MaxRow>10</gnm:MaxRow><gnm:Cells>\n";
    struct Expected {
        int fColumn, fRow;
        VJSONValue fValue;
    };
    std::vector<Expected> expected;
    for (size_t i = 0; i < cells->GetCount(); ++i) {
        VJSONObject* cell = cells->GetAt(i).GetObject();
        const int column = int(cell->GetProperty(VString("column")).GetNumber());
        const int row = int(cell->GetProperty(VString("row")).GetNumber());
        // The document counts columns and rows from 1, Gnumeric from 0: the cell at column 5, row
        // 4 becomes Row="3" Col="4".
        const std::string at = "Row=\"" + std::to_string(row - 1) + "\" Col=\"" + std::to_string(column - 1) + "\"";
        const VJSONValue value = cell->GetProperty(VString("value"));
        const std::string kind = Property(*cell, "kind");
        if (kind == "value" && value.IsNumber()) {
            sheet << "<gnm:Cell " << at << " ValueType=\"40\">" << value.GetNumber() << "</gnm:Cell>\n";
        } else if (kind == "value" && value.IsString() && Property(*cell, "valueType") == "string") {
            sheet << "<gnm:Cell " << at << " ValueType=\"60\">" << XMLEscaped(Property(*cell, "value"))
                  << "</gnm:Cell>\n";
        } else if (kind == "formula") {
            for (const auto& [c, r] : checked) {
                if (c == column && r == row) {
                    // The cell is written without a ValueType, so its content is parsed as an
                    // entry and evaluated. The document's value stays out of the sheet and is kept
                    // in expected for the comparison.
                    sheet << "<gnm:Cell " << at << ">" << XMLEscaped(Property(*cell, "formulaPro")) << "</gnm:Cell>\n";
                    expected.push_back({column, row, value});
                }
            }
        }
    }
    sheet << "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n";
    // Without this check, formula cells lost in conversion would simply go uncompared and the test
    // would still pass.
    ASSERT_EQ(expected.size(), checked.size());

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gridora-sheet";
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "sheet.gnumeric").string(), output = (folder / "sheet.csv").string();
    // Removes the result of an earlier run, which could otherwise be read as this one's.
    std::filesystem::remove(output);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // ssconvert opens it.
    std::ofstream(input) << sheet.str();
    ASSERT_EQ(RunProgram({"ssconvert", input, output}), 0);
    const auto rows = ReadCSV(output);
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::to_string(e.fColumn) + "," + std::to_string(e.fRow));
        // Rows and fields can be fewer than expected, so both indexes are checked before use.
        ASSERT_LT(size_t(e.fRow - 1), rows.size());
        ASSERT_LT(size_t(e.fColumn - 1), rows[e.fRow - 1].size());
        const std::string got = rows[e.fRow - 1][e.fColumn - 1];
        // Numbers come back as text and are compared with a small tolerance, strings exactly. Text
        // that is no number reads as 0 and fails, since the numbers the fixture stores for the
        // checked cells (6.5, 43230, 2.5 and 1) are not 0.
        if (e.fValue.IsNumber())
            EXPECT_NEAR(std::strtod(got.c_str(), nullptr), e.fValue.GetNumber(), 1e-9) << got;
        else
            EXPECT_EQ(got, e.fValue.GetStringPtr()->ToStdString());
    }
}

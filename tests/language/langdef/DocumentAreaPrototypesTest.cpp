// The prototypes of the styled-document commands that have a handler:
// each line's parameters (how many, which optional, which an object) and
// result, as the command reads them. A line and its handler change
// together.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"

namespace {

// The lines of the prototype file by command number (1-based).
std::vector<std::string> PrototypeLines()
{
    std::ifstream in(langdef_test::kAppResources + "/gram.8zsyntax", std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}   // namespace

TEST(DocumentAreaPrototypes, ParametersFollowTheHandlers)
{
    struct Row {
        int fNumber;
        const char* fResult;       // "" without one
        const char* fParameters;   // as written after the theme, blanks dropped
    };
    // Target first, an object (an area: "*" and its name, or its variable);
    // then what each handler reads.
    const Row rows[] = {
        {1317, "o", "E';L'"},           // new: a text, a BLOB or a target to copy
        {1318, "o", "E;L'"},            // open: the file path
        {1319, "", "o;y;L';E'"},        // export: the variable that receives it; format; option
        {1337, "", "o;E;L';E'"},        // save: the file path; format; option
        {1340, "o", "(*;a)|y"},         // get selected range: the area
        {1341, "o", "o;L;L"},           // get text range: start and end
        {1342, "", "o;{a;E'}"},         // set attributes: name and value pairs
        {1343, "", "o;L'"},             // print: target; option 0 or 1
        {1344, "", "o;{a}"},            // remove attributes: names
        {1345, "", "o;{a;V'}"},         // get attributes: name and variable pairs
        {1346, "o", "o"},               // get paragraphs
        {1347, "o", "o"},               // get pictures
        {1348, "", "(*;a)|y;E';E'"},    // select: area or target; target, or start and end
        {1358, "", "o"},                // page setup: the document
        {1363, "B", "o;a"},             // is font style supported: an attribute name
        {1411, "", "o;o;L;L'"},         // set fragment: source document; mode; range behaviour
        {1412, "L", "o"},               // page count
        {1413, "", "o;L;L;L'"},         // insert break: kind; mode; range behaviour
        {1415, "", "o;a"},              // create bookmark: its name
        {1416, "o", "o;a"},             // get bookmark range: the name
        {1417, "", "o;Y"},              // get bookmark array: the text array
        {1419, "", "o;a"},              // delete bookmark: the name
        {1437, "", "o;E;L;L'"},         // insert picture: path or picture; mode; range behaviour
        {1473, "o", "o;L;L';L';L'"},    // table insert: mode; range behaviour; columns; rows
        {1474, "o", "o;{E'}"},          // table append row: one value per cell
        {1475, "o", "o;L';L'"},         // table get rows: first row; count
        {1476, "o", "o;L';L'"},         // table get columns: first column; count
        {1477, "o", "o;L';L';L';L'"},   // table get cells: first column and row; counts
        {1503, "o", "o;L';L'"},         // get header: section; subsection kind
        {1504, "o", "o;L';L'"},         // get footer: section; subsection kind
        {1516, "o", "o"},               // get body
        {1536, "o", "o;E'"},            // add picture: path or picture
        {1549, "o", "o;a"},             // get element by id: the identifier
        {1550, "j", "o;L'"},            // get elements: the kind
        {1553, "o", "o"},               // get tables
        {1574, "", "o;a;L;L'"},         // set text: text; mode; range behaviour
        {1575, "S", "o;L'"},            // get text: expression mode
        {1580, "j", "o"},               // get sections
        {1581, "o", "o;L'"},            // get section: its number
        {1582, "o", "o;L'"},            // get sub section: its kind
        {1583, "o", "o;L'"},            // create sub section: its kind
        {1584, "", "o;L'"},             // delete sub section: its kind
        {1586, "o", "o"},               // new header
        {1587, "o", "o"},               // new footer
        {1588, "", "o"},                // delete header
        {1589, "", "o"},                // delete footer
        {1642, "", "o;o"},              // insert link: the link object
        {1643, "j", "o"},               // get links
        {1648, "", "(*;a)|y;o"},        // set area view: the area; the view properties
        {1649, "o", "(*;a)|y"},         // get area view: the area
        {1650, "o", "o;L;a"},           // new style sheet: kind; name
        {1652, "", "o;a'"},             // delete style sheet: name, or the sheet itself
        {1655, "j", "o;L'"},            // get style sheets: kind
        {1656, "o", "o;a"},             // get style sheet: name
        {1673, "", "o;o"},              // import style sheets: the source document
        {1691, "o", "o;L';L'"},         // table insert rows: row; count
        {1692, "o", "o;L';L'"},         // table insert columns: column; count
        {1693, "", "o;L';L'"},          // table delete rows: first row; count
        {1694, "", "o;L';L'"},          // table delete columns: first column; count
    };
    const std::vector<std::string> lines = PrototypeLines();
    ASSERT_GT(lines.size(), 1575u);
    for (const Row& row : rows) {
        const std::string& line = lines[size_t(row.fNumber - 1)];
        SCOPED_TRACE(std::to_string(row.fNumber) + ": " + line);
        EXPECT_NE(line.find("Document area "), std::string::npos);
        const size_t arrow = line.find("<==");
        std::string result = arrow == std::string::npos ? std::string() : line.substr(0, arrow);
        result.erase(std::remove(result.begin(), result.end(), ' '), result.end());
        EXPECT_EQ(result, row.fResult);
        const size_t first = line.find(':');
        const size_t second = line.find(':', first + 1);
        ASSERT_NE(second, std::string::npos);
        std::string parameters = line.substr(second + 1);
        parameters.erase(std::remove(parameters.begin(), parameters.end(), ' '), parameters.end());
        EXPECT_EQ(parameters, row.fParameters);
    }
}

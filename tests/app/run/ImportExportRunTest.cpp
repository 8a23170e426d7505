// Runs the built sample application headless with a start-up method that
// exports the customers as delimited text with the delimiters it sets,
// exports an empty selection, and imports the file back into the emptied
// table: the OK and Document variables after each command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../startup/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The whole sequence runs in one start-up method and leaves its results as "shop: ie ..." lines.
// The test reads those lines from the output after the run and compares them with the files left
// in the temporary folder.
TEST(ImportExportRun, DelimitedTextCommandsOnTheSample)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    // The bundle is copied because the test deletes its data folder and overwrites its packed
    // project. With the old data and inuse.txt gone, the run below starts on a data file made by
    // --create-data.
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const std::string project = temp.Path() + "/Project";
    // The project is copied as well, since the methods written below would otherwise land in the
    // source tree.
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    const std::string file = temp.Path() + "/customers.txt";
    const std::string none = temp.Path() + "/none.txt";
    // A refused import raises its error: the method's error handler logs it
    // and the method goes on.
    apptest::WriteFile(project + "/Sources/Methods/IECaught.8zm", "ShopLog(\"ie caught\")\n");
    // The order of the steps matters. $n is taken while every customer is selected, before the
    // selection is reduced and the table emptied, so it still holds the count to compare with
    // after the import. The error method is installed just for the import of the missing file and
    // removed again before the deletion and the real import, so an error in those is not logged as
    // "ie caught".
    apptest::WriteFile(
        project + "/Sources/DatabaseMethods/onStartup.8zm",
        "ShopCatalog\nShopOrders\nShopData\n"
        "Select all records([Customer])\n"
        "$n:=Records in selection([Customer])\n"
        "FldDelimit:=59\nRecDelimit:=10\n"
        "Export delimited text([Customer];\"" +
            file +
            "\")\n"
            "ShopLog(\"ie export \"+Value to text(OK)+\" \"+Document)\n"
            "Reduce selection([Customer];0)\n"
            "Export delimited text([Customer];\"" +
            none +
            "\")\n"
            "ShopLog(\"ie empty \"+Value to text(OK)+\" \"+Document)\n"
            "On error call(\"IECaught\")\n"
            "Import delimited text([Customer];\"" +
            temp.Path() +
            "/missing.txt\")\n"
            "On error call(\"\")\n"
            "ShopLog(\"ie missing \"+Value to text(OK)+\" [\"+Document+\"]\")\n"
            "Select all records([Customer])\n"
            "Delete selected records([Customer])\n"
            "Import delimited text([Customer];\"" +
            file +
            "\")\n"
            "ShopLog(\"ie import \"+Value to text(OK)+\" \"+Value to text(Records in table([Customer]))"
            "+\" of \"+Value to text($n)+\" selected \"+Value to text(Records in selection([Customer])))\n");
    // Packing over Sample.8ZZ puts the changed start-up method into the bundle. If it failed, the
    // run would execute the project the bundle came with, hence the ASSERT.
    auto pack = apptest::Run(OVAK_8ZPACK_EXE, {project, bundle + "/Database/Sample.8ZZ"}, home);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;
    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    // The newline in the searched text makes Document equal the path exactly, with nothing after
    // it.
    EXPECT_NE(r.fOut.find("shop: ie export 1 " + file + "\n"), std::string::npos) << r.fOut << r.fErr;
    // Exporting an empty selection counts as a success and sets Document, yet creates no file.
    EXPECT_NE(r.fOut.find("shop: ie empty 1 " + none + "\n"), std::string::npos) << r.fOut;
    EXPECT_FALSE(fs::exists(none));
    // Both lines are searched as one text, so the error method must have logged immediately before
    // the method went on, with OK at 0 and Document empty.
    EXPECT_NE(r.fOut.find("shop: ie caught\nshop: ie missing 0 []\n"), std::string::npos) << r.fOut;
    // The method's delimiters: semicolons between values, LF after records.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.find('\r'), std::string::npos);
    EXPECT_NE(s.find(';'), std::string::npos);
    // Each record ends with one LF, so the LFs give the number of exported records. This holds as
    // long as no customer value contains an LF itself.
    const size_t records = size_t(std::count(s.begin(), s.end(), '\n'));
    // The count from the file must appear three times: records in the table, $n and the selection.
    // With 3 records the line is "shop: ie import 1 3 of 3 selected 3", so the import also leaves
    // the new records selected.
    const std::string expected = "shop: ie import 1 " + std::to_string(records) + " of " + std::to_string(records) +
                                 " selected " + std::to_string(records) + "\n";
    EXPECT_NE(r.fOut.find(expected), std::string::npos) << r.fOut;
}

// Commands 665 and 666 with settings a method gives: an XML export of all
// customers, the settings written back, the file imported again into the
// emptied table; asked for the dialog while headless, the export does not
// run.
TEST(ImportExportRun, SettingsCommandsOnTheSample)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const std::string project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    const std::string file = temp.Path() + "/customers.xml";
    const std::string dom = temp.Path() + "/customers.txt";
    // $q holds a double quote, which lets the method build the XML attributes without quotes
    // inside its text literals. The selection is cut to one record so that only all_records can
    // explain a full export, and $n therefore counts the table, not the selection.
    apptest::WriteFile(project + "/Sources/DatabaseMethods/onStartup.8zm",
                       "ShopCatalog\nShopOrders\nShopData\n"
                       "$q:=Character of code(34)\n"
                       "$s:=\"<?xml version=\"+$q+\"1.0\"+$q+\"?><settings-import-export table_no=\"+$q+\"1\"+$q+"
                       "\" format=\"+$q+\"xml\"+$q+\" all_records=\"+$q+\"true\"+$q+\"/>\"\n"
                       "Reduce selection([Customer];1)\n"
                       "$n:=Records in table([Customer])\n"
                       "$back:=\"\"\n"
                       "Export with settings(\"" +
                           file +
                           "\";$s)\n"
                           "ShopLog(\"ie xml \"+Value to text(OK)+\" \"+Document)\n"
                           "Select all records([Customer])\n"
                           "Delete selected records([Customer])\n"
                           "Import with settings(\"" +
                           file +
                           "\";$s)\n"
                           "ShopLog(\"ie xml import \"+Value to text(OK)+\" \"+Document+\" \"+Value to text(Records in "
                           "table([Customer]))+\" of \"+Value to text($n))\n"
                           "Export with settings(\"\";$s)\n"
                           "ShopLog(\"ie dialog \"+Value to text(OK))\n"
                           // Settings held in a DOM element.
                           "$ref:=Create xml ref(\"settings-import-export\")\n"
                           "Set xml attribute($ref;\"table_no\";\"1\";\"format\";\"text\";\"all_records\";\"true\")\n"
                           "$text:=Create xml element($ref;\"text_settings\";\"delimiter_field\";\"59\";"
                           "\"delimiter_record\";\"13\")\n"
                           "Export with settings(\"" +
                           dom +
                           "\";$ref)\n"
                           "ShopLog(\"ie dom \"+Value to text(OK)+\" \"+Document)\n"
                           "Close xml($ref)\n");
    auto pack = apptest::Run(OVAK_8ZPACK_EXE, {project, bundle + "/Database/Sample.8ZZ"}, home);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;
    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    // All records, although the selection held one.
    EXPECT_NE(r.fOut.find("shop: ie xml 1 " + file + "\n"), std::string::npos) << r.fOut << r.fErr;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    // rfind with position 0 matches only at the start, so nothing may precede the XML declaration.
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml.substr(0, 200);
    const size_t position = r.fOut.find("shop: ie xml import 1 " + file + " ");
    ASSERT_NE(position, std::string::npos) << r.fOut;
    const std::string counts = r.fOut.substr(position, r.fOut.find('\n', position) - position);
    // The counts are cut out from the end of the line, so spaces in the file's path do no harm.
    // For "... customers.xml 12 of 12" the last " of " is found, then the space before the first
    // 12, and the tail is "12 of 12".
    const std::string tail = counts.substr(counts.rfind(' ', counts.rfind(" of ") - 1) + 1);
    // "<imported> of <before>": every customer came back.
    const std::string imported = tail.substr(0, tail.find(' '));
    const std::string before = tail.substr(tail.rfind(' ') + 1);
    EXPECT_EQ(imported, before) << counts;
    // Without this check an empty table would pass, as "0 of 0" has equal counts.
    EXPECT_NE(before, "0") << counts;
    EXPECT_NE(r.fOut.find("shop: ie dialog 0\n"), std::string::npos) << r.fOut;
    // The DOM element's settings: every customer, semicolons between values.
    EXPECT_NE(r.fOut.find("shop: ie dom 1 " + dom + "\n"), std::string::npos) << r.fOut << r.fErr;
    std::ifstream domIn(dom, std::ios::binary);
    std::stringstream domText;
    domText << domIn.rdbuf();
    const std::string rows = domText.str();
    // No "<" in the rows shows that the element's text format was applied and not the XML of the
    // first export.
    EXPECT_EQ(rows.find('<'), std::string::npos) << rows.substr(0, 200);
    EXPECT_EQ(rows.find('\t'), std::string::npos);
    EXPECT_NE(rows.find(';'), std::string::npos);
    // Records end with CR here (delimiter 13), so 12 customers give 12 CRs and the text "12". The
    // export runs after the table was emptied and filled again, so it also covers the imported
    // records.
    EXPECT_EQ(std::to_string(std::count(rows.begin(), rows.end(), '\r')), before) << rows.substr(0, 200);
}

}   // namespace

// A Begin SQL block run in a form with an array list box: the list box's
// variable as the only INTO target fills the list box, one column per result
// column titled with the column names, columns added where it has too few,
// each array taking the kind of its values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VPictureValue.h"
#include "sql/VODBCCommands.h"
#include "sql/VSQLBlocks.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

namespace datatest {
namespace {

const bool sInstalled = [] {
    sql_InstallCommands();
    sql_InstallODBCCommands();
    InstallListBoxCommands();
    return true;
}();

const char* kForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":360,"height":200,"dataSource":"aSel",
       "columns":[{"name":"cFirst","dataSource":"aFirst","width":120,"header":{"name":"hFirst","text":"First"}}]}
}}]})";

class SQLListBox : public DataFixture {
protected:
    virtual const char* FormText() const { return kForm; }
    virtual const char* Declarations() const { return "Declare text array(aFirst;0)\nDeclare boolean array(aSel;0)"; }
    void SetUp() override
    {
        ASSERT_TRUE(sInstalled);
        DataFixture::SetUp();
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        (void)VI_Manager::Init();
        AddClient("ann", 1, 10.5);
        AddClient("bob", 2, 20.25);
        AddClient("cy", 3, 30);
        ASSERT_EQ(fHarness->Run(Declarations()), 0);
        ovak::VJSONValue definition;
        ASSERT_EQ(ovak::VJSONImporter::ParseString(ovak::VString(FormText()), definition), ovak::VE_OK);
        fForm = ovak::AdoptRef(
            new ovak::VJSONForm(nullptr, nullptr, ovak::VString("Lists"), nullptr, definition.GetObject()));
        fContext = std::make_unique<VFormContext_runtime>(nullptr, nullptr, &fHarness->Context());
        ASSERT_TRUE(fContext->LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBox*>(fContext->FindObjectByName(ovak::VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext->Synchronize();
        (void)fGrid->DoSynchronize(true);
    }
    void TearDown() override
    {
        if (fHarness)
            ODBCCommands::Delete(&fHarness->Context());
        fContext.reset();
        fForm = nullptr;
        DataFixture::TearDown();
    }
    int RunInForm(const std::string& inText)
    {
        fContext->PushFormEvent(1, nullptr);
        const int error = fHarness->Run(inText);
        fContext->PopFormEvent();
        return error;
    }
    // The elements of a column's array (its level of a hierarchical column)
    // as texts.
    std::vector<std::string> Column(int32_t inColumn, int32_t inLevel = 0)
    {
        std::vector<std::string> out;
        VGridDataArray* data = fGrid->GetColumnArray(inColumn);
        VDataSource* source = data != nullptr ? data->GetDataSource(inLevel) : nullptr;
        if (source == nullptr)
            return out;
        VDataSource_array array(source);
        for (int32_t i = 1; i <= array.GetCount(); ++i) {
            VDSCell cell;
            bool mustFree = false;
            ovak::VString text;
            if (array.GetElementValue(i, cell, mustFree) == kDS_OK) {
                if (cell.fKind == CV_Long)
                    text.AppendLong(cv_Get<int32_t>(cell, kCVOffPayload));
                else if (cell.fKind == CV_Real)
                    text = ovak::VString(std::to_string(cv_Get<double>(cell, kCVOffPayload)).c_str());
                else
                    (void)CVToString(cell, text);
                if (mustFree)
                    effcv(&cell);
            }
            out.push_back(text.ToStdString());
        }
        return out;
    }
    uint8_t Kind(int32_t inColumn)
    {
        VGridDataArray* data = fGrid->GetColumnArray(inColumn);
        int16_t length = 0;
        return data != nullptr && data->GetDataSource(0) != nullptr ? data->GetDataSource(0)->GetValueKind(length) : 0;
    }

    ovak::VRefPtr<ovak::VJSONForm> fForm;
    std::unique_ptr<VFormContext_runtime> fContext;
    VFormListBox* fGrid = nullptr;
};

}   // namespace

TEST_F(SQLListBox, TheListBoxVariableAsIntoTargetLoadsEveryColumnAndRow)
{
    ASSERT_EQ(RunInForm("Begin SQL\nSELECT Name, Code, Amount FROM Clients ORDER BY Code INTO :aSel;\nEnd SQL"), 0);
    ASSERT_EQ(fGrid->GetColumnCount(), 3);
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetTitle().ToStdString(), "Name");
    EXPECT_EQ(fGrid->GetColumn(2)->GetHeader()->GetTitle().ToStdString(), "Code");
    EXPECT_EQ(fGrid->GetColumn(3)->GetHeader()->GetTitle().ToStdString(), "Amount");
    EXPECT_EQ(Column(1), (std::vector<std::string>{"ann", "bob", "cy"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Kind(2), CV_LongArray);
    EXPECT_EQ(Kind(3), CV_RealArray);
    EXPECT_EQ(fGrid->_GetRowsCount(), 3);
    // The columns made are named after their place.
    EXPECT_EQ(fGrid->GetColumn(2)->GetName().ToStdString(), "sql_column2");
    EXPECT_EQ(fGrid->GetColumn(3)->GetName().ToStdString(), "sql_column3");
    EXPECT_EQ(fGrid->GetColumn(3)->GetHeader()->GetName().ToStdString(), "sql_header3");
    // Their headers and footers have temporary variables: a longint and a real.
    for (int32_t c : {2, 3}) {
        VGridHeader* header = fGrid->GetColumn(c)->GetHeader();
        ASSERT_TRUE(header->GetVariable() != nullptr && header->GetVariable()->GetDataSource() != nullptr) << c;
        int16_t length = 0;
        EXPECT_EQ(header->GetVariable()->GetDataSource()->GetValueKind(length), CV_Long) << c;
        VGridFooter* footer = fGrid->GetColumn(c)->GetFooter();
        ASSERT_TRUE(footer != nullptr && footer->GetVariable() != nullptr &&
                    footer->GetVariable()->GetDataSource() != nullptr)
            << c;
        EXPECT_EQ(footer->GetVariable()->GetDataSource()->GetValueKind(length), CV_Real) << c;
    }
    // Whole numbers into the real column keep its kind and its rows; texts
    // into the longint column make it a text array.
    ASSERT_EQ(RunInForm("Begin SQL\nSELECT Name, Name, Code FROM Clients ORDER BY Code INTO :aSel;\nEnd SQL"), 0);
    EXPECT_EQ(Kind(2), CV_StrUnicodeArray);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"ann", "bob", "cy"}));
    EXPECT_EQ(Kind(3), CV_RealArray);
    EXPECT_EQ(Column(3), (std::vector<std::string>{"1.000000", "2.000000", "3.000000"}));
    // Reals into the longint column make it a real array (before, they were
    // cut to whole numbers).
    ASSERT_EQ(RunInForm("Begin SQL\nSELECT Name, Code, Amount FROM Clients ORDER BY Code INTO :aSel;\nEnd SQL"), 0);
    ASSERT_EQ(RunInForm("Begin SQL\nSELECT Name, Amount FROM Clients ORDER BY Code INTO :aSel;\nEnd SQL"), 0);
    EXPECT_EQ(Kind(2), CV_RealArray);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"10.500000", "20.250000", "30.000000"}));
    // The first column kept its own array, now holding the names.
    ASSERT_EQ(fHarness->Run("vSecond:=aFirst{2}"), 0);
    EXPECT_EQ(fHarness->Text("vSecond"), "bob");
    // A result without rows empties the list box but keeps its columns.
    ASSERT_EQ(RunInForm("Begin SQL\nSELECT Name, Code FROM Clients WHERE Code > 99 INTO :aSel;\nEnd SQL"), 0);
    EXPECT_EQ(fGrid->GetColumnCount(), 3);
    EXPECT_TRUE(Column(1).empty());
    EXPECT_TRUE(fGrid->GetColumn(3)->IsHidden()) << "beyond the result's columns";
    EXPECT_FALSE(fGrid->GetColumn(2)->IsHidden());
}

// Outside the form's events the variable is an ordinary boolean array: the
// list box is left as it is (the codes do not convert to booleans, which
// the error-catching method counts).
TEST_F(SQLListBox, OutsideTheFormsEventsTheListBoxIsLeftAlone)
{
    fHarness->AddMethod("catch", "<>errors:=<>errors+1");
    ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
    fHarness->Context().SetOnErrorMethod(ovak::VString("catch"));
    (void)fHarness->Run("Begin SQL\nSELECT Name, Code FROM Clients ORDER BY Code INTO :aSel;\nEnd SQL");
    EXPECT_EQ(fGrid->GetColumnCount(), 1);
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetTitle().ToStdString(), "First");
    EXPECT_TRUE(Column(1).empty());
}

// The connection commands on an ODBC data source (the SQLite ODBC driver
// through a test-local odbc.ini): the list box's variable as the single
// target of an execution gets one column per result column, titled with the
// column names, and the rows as they are loaded; a statement without
// columns gives its row count in a column "Rows count".
TEST_F(SQLListBox, ODBCRowsFillTheListBoxOfTheSingleTarget)
{
    const char* const driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
    if (!std::filesystem::exists(driver))
        GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    std::ofstream(fDir + "/odbcinst.ini") << "[SQLite3]\nDriver=" << driver << "\n";
    std::ofstream(fDir + "/odbc.ini") << "[ODBC Data Sources]\nshop=SQLite3\n\n[shop]\nDriver=SQLite3\nDatabase="
                                      << fDir << "/odbc.db\n";
    ::setenv("ODBCINI", (fDir + "/odbc.ini").c_str(), 1);
    ::setenv("ODBCINSTINI", (fDir + "/odbcinst.ini").c_str(), 1);
    ::setenv("ODBCSYSINI", fDir.c_str(), 1);
    fHarness->AddMethod("catch", "<>errors:=<>errors+1");
    ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
    fHarness->Context().SetOnErrorMethod(ovak::VString("catch"));
    ASSERT_EQ(RunInForm("External sql login(\"shop\";\"\";\"\")\n"
                        "External sql execute(\"CREATE TABLE c (who TEXT, code INTEGER, amount REAL)\")\n"
                        "External sql load row(-1)\n"
                        "External sql execute(\"INSERT INTO c VALUES ('ann', 1, 1.5), ('bob', 2, 2.5), "
                        "('cy', 3, 3.5)\")\n"
                        "External sql load row(-1)\n"
                        "External sql execute(\"SELECT who, code, amount FROM c ORDER BY code\";aSel)\n"
                        "vAfterExecute:=Array length(aFirst)\n"
                        "External sql load row(2)\nvOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Real("vAfterExecute"), 0);
    ASSERT_EQ(fGrid->GetColumnCount(), 3);
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetTitle().ToStdString(), "who");
    EXPECT_EQ(fGrid->GetColumn(3)->GetHeader()->GetTitle().ToStdString(), "amount");
    EXPECT_EQ(Column(1), (std::vector<std::string>{"ann", "bob"}));
    // The rest comes with the next load, appended.
    ASSERT_EQ(RunInForm("External sql load row(-1)\nvEnd:=External sql is eof"), 0);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"ann", "bob", "cy"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Kind(3), CV_RealArray);
    EXPECT_EQ(fHarness->Real("vEnd"), 1);
    EXPECT_EQ(fGrid->_GetRowsCount(), 3);

    ASSERT_EQ(RunInForm("External sql execute(\"UPDATE c SET amount = amount + 1\";aSel)\n"
                        "External sql load row(-1)\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetTitle().ToStdString(), "Rows count");
    EXPECT_EQ(Column(1), (std::vector<std::string>{"3"}));

    // Outside the form's events the variable is a plain target again.
    ASSERT_EQ(fHarness->Run("External sql execute(\"SELECT who FROM c\";aFirst)\nExternal sql load row(-1)\n"
                            "vCount:=Array length(aFirst)"),
              0);
    EXPECT_EQ(fHarness->Real("vCount"), 3);
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetTitle().ToStdString(), "Rows count");
}

// A column on a row of a two-dimensional array cannot become an array of
// another kind: a value it cannot hold is not written. A BLOB becomes a
// picture.
TEST_F(SQLListBox, ValuesAColumnCannotTakeLeaveItAndBLOBsArePictures)
{
    ASSERT_EQ(fHarness->Run("Declare longint array(a2D;2;0)"), 0);
    ovak::VRefPtr<VDataSource> row =
        ovak::AdoptRef<VDataSource>(new VDataSource_variable(&fHarness->Context(), 1,
                                                             reinterpret_cast<const unsigned char*>("\x03"
                                                                                                    "a2D"),
                                                             1, -1, 0));
    fGrid->GetColumnArray(1)->SetDataSource(row.Get(), 0);
    ASSERT_EQ(Kind(1), CV_LongArray);
    ASSERT_EQ(RunInForm("Begin SQL\nSELECT Amount, Name, X'89504E470D0A1A0A' FROM Clients ORDER BY Code "
                        "INTO :aSel;\nEnd SQL"),
              0);
    ASSERT_EQ(fGrid->GetColumnCount(), 3);
    EXPECT_EQ(Kind(1), CV_LongArray);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"0", "0", "0"})) << "sized to the rows, nothing written";
    EXPECT_EQ(Column(2), (std::vector<std::string>{"ann", "bob", "cy"}));
    EXPECT_EQ(Kind(3), CV_PictArray);
    VDataSource_array pictures(fGrid->GetColumnArray(3)->GetDataSource(0));
    ASSERT_EQ(pictures.GetCount(), 3);
    VDSCell cell;
    bool mustFree = false;
    ASSERT_EQ(pictures.GetElementValue(2, cell, mustFree), kDS_OK);
    ASSERT_EQ(cell.fKind, CV_Picture);
    const auto* picture = cv_Get<ovak::VPicture*>(cell, kCVOffPayload);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetDataSize(), 8u);
    if (mustFree)
        effcv(&cell);
}

namespace {

// A hierarchical list box: column 1 shows a level array and a data array,
// column 2 one more; the list box and column 2 have background colour
// arrays, the list box a row control array.
const char* kHierarchicalForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":360,"height":200,"dataSource":"aSel",
       "rowFillSource":"aFill","rowControlSource":"aHide",
       "columns":[{"name":"c1","dataSource":["aLevel","aData"],"header":{"name":"h1","text":"First"}},
                  {"name":"c2","dataSource":"aOther","rowFillSource":"aColFill","header":{"name":"h2"}}]}
}}]})";

class SQLHierarchicalListBox : public SQLListBox {
protected:
    const char* FormText() const override { return kHierarchicalForm; }
    const char* Declarations() const override
    {
        return "Declare text array(aLevel;0)\nDeclare longint array(aData;0)\nDeclare text array(aOther;0)\n"
               "Declare boolean array(aSel;0)\nDeclare boolean array(aHide;0)\n"
               "Declare longint array(aFill;2)\naFill{1}:=255\naFill{2}:=65280\n"
               "Declare longint array(aColFill;1)\naColFill{1}:=7";
    }
    std::vector<std::string> Longs(const char* inName)
    {
        std::vector<std::string> out;
        const champvar_template<256>* cell = fHarness->Cell(inName);
        for (int i = 1; cell != nullptr && IsArrayKind(cell->fKind) && i <= cv_ArrayCount(*cell); ++i) {
            ovak::VString text;
            (void)GetStringFromArrayWithFormat(*cell, i, text, 0, ovak::VString(), nullptr);
            out.push_back(text.ToStdString());
        }
        return out;
    }
};

}   // namespace

// Column 1's arrays are the first result columns, the next ones go to the
// other columns; the style and row control arrays follow the rows, their
// new elements meaning no style.
TEST_F(SQLHierarchicalListBox, ColumnOnesArraysTakeTheFirstResultColumns)
{
    ASSERT_TRUE(fGrid->IsHierarchical());
    ASSERT_EQ(RunInForm("Begin SQL\nSELECT Name, Code, Amount FROM Clients ORDER BY Code INTO :aSel;\nEnd SQL"), 0);
    EXPECT_EQ(fGrid->GetColumnCount(), 2) << "three result columns are column 1's two arrays and column 2";
    EXPECT_EQ(Column(1, 0), (std::vector<std::string>{"ann", "bob", "cy"}));
    EXPECT_EQ(Column(1, 1), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Kind(2), CV_RealArray);
    EXPECT_EQ(Longs("aOther"), (std::vector<std::string>{"10.5", "20.25", "30"}));
    // Column 1 shows the data array: its header takes that column's name.
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetTitle().ToStdString(), "Code");
    EXPECT_EQ(fGrid->GetColumn(2)->GetHeader()->GetTitle().ToStdString(), "Amount");
    EXPECT_EQ(Longs("aFill"), (std::vector<std::string>{"255", "65280", "-255"}));
    EXPECT_EQ(Longs("aColFill"), (std::vector<std::string>{"7", "-255", "-255"}));
    EXPECT_EQ(Longs("aHide").size(), 3u);
    EXPECT_EQ(Longs("aSel").size(), 3u);
    EXPECT_EQ(fGrid->_GetRowsCount(), 3);
    EXPECT_EQ(fGrid->GetGridRowCount(), 6) << "a break and a data row for each name";

    // A fourth result column makes a column after column 2.
    ASSERT_EQ(RunInForm("Begin SQL\nSELECT Name, Code, Amount, Code FROM Clients ORDER BY Code INTO :aSel;\n"
                        "End SQL"),
              0);
    ASSERT_EQ(fGrid->GetColumnCount(), 3);
    EXPECT_EQ(fGrid->GetColumn(3)->GetName().ToStdString(), "sql_column3");
    EXPECT_EQ(Column(3), (std::vector<std::string>{"1", "2", "3"}));

    // Fewer result columns than column 1 has arrays: column 1 keeps its
    // first ones, the other columns hide.
    ASSERT_EQ(RunInForm("Begin SQL\nSELECT Name FROM Clients ORDER BY Code INTO :aSel;\nEnd SQL"), 0);
    ASSERT_EQ(fGrid->GetColumnArray(1)->GetVariableCount(), 1);
    EXPECT_EQ(Column(1, 0), (std::vector<std::string>{"ann", "bob", "cy"}));
    EXPECT_TRUE(fGrid->GetColumn(2)->IsHidden());
    EXPECT_TRUE(fGrid->GetColumn(3)->IsHidden());
}

}   // namespace datatest

// A library database opened on a project folder and on a packed project
// lists the design it holds: its tables, its project methods and its project and table
// forms, with its method files registered while it is open; read-only and
// packed libraries are not writable; a file that is no
// structure and a damaged archive are refused with an error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../support/TestZipArchives.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "methods/VDatabaseMethods.h"
#include "values/context/VMethodInfo.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

const char* const kCatalog = "<base name=\"Lib\">"
                             "<table name=\"Customer\" id=\"1\"><field name=\"ID\" type=\"4\" id=\"1\"/></table>"
                             "<table name=\"Invoice\" id=\"2\"><field name=\"Total\" type=\"6\" id=\"1\"/></table>"
                             "</base>";

class LibraryDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("library_db_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        const fs::path project = fRoot / "Lib/Project";
        Write(project / "Lib.8ZProject", "{}");
        Write(project / "Sources/catalog.8ZCatalog", kCatalog);
        Write(project / "Sources/Methods/Alpha.8zm", "$0:=1\n");
        Write(project / "Sources/Methods/Beta.8zm", "//%attributes = {\"shared\":true}\n$0:=2\n");
        Write(project / "Sources/Forms/Dialog/form.8ZForm", "{}");
        Write(project / "Sources/TableForms/2/Entry/form.8ZForm", "{}");
        VErrorContext::Current().Clear();
    }
    void TearDown() override
    {
        fs::remove_all(fRoot);
        VErrorContext::Current().Clear();
    }
    static void Write(const fs::path& inPath, const std::string& inText)
    {
        fs::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary) << inText;
    }
    // The project folder packed as a ZIP archive.
    fs::path Pack()
    {
        const fs::path archive = fRoot / "Lib.8ZZ";
        const fs::path folder = fRoot / "Lib/Project";
        EXPECT_TRUE(ziptest::PackFolder(folder, archive));
        return archive;
    }
    static VFile FileAt(const fs::path& inPath) { return VFile(VFilePath(VString(inPath.c_str()))); }

    // "n:name" for each table, in number order.
    static std::vector<std::string> Tables(const V8ZDatabase_Library& inLibrary)
    {
        std::vector<std::string> out;
        for (short n = inLibrary.GetNextTableNo(0); n > 0; n = inLibrary.GetNextTableNo(n)) {
            VString name;
            VDB8ZTableProxy::GetName(inLibrary.GetCritHandle(n), name);
            out.push_back(std::to_string(n) + ":" + name.ToStdString());
        }
        return out;
    }
    static std::string Form(const V8ZDatabase_Library& inLibrary, int32_t inID)
    {
        VString name;
        int16_t table = -1;
        if (!inLibrary.FindFormByID(inID, name, &table))
            return "<none>";
        return std::to_string(table) + ":" + name.ToStdString();
    }
    static std::string MethodName(const V8ZDatabase_Library& inLibrary, const char* inName)
    {
        return inLibrary.GetMethodIDFromName(VString(inName)) > 0 ? inName : "<none>";
    }

    fs::path fRoot;
};

TEST_F(LibraryDatabase, AProjectAndItsPackedCopyListTheirDesign)
{
    const fs::path archive = Pack();
    // The private copies and engine bases go to a folder of this test.
    const fs::path tmp = fRoot / "tmp";
    fs::create_directories(tmp);
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved != nullptr ? saved : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    struct Case {
        fs::path file;
        bool readOnly;
        bool writable;
        const char* id;
    } cases[] = {
        {fRoot / "Lib/Project/Lib.8ZProject", false, true, "Lib.8ZProject"},
        {fRoot / "Lib/Project/Lib.8ZProject", true, false, "Lib.8ZProject"},
        {archive, false, false, "Lib.8ZZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string() + (c.readOnly ? " read-only" : ""));
        VRefPtr<V8ZDatabase_Library> library = AdoptRef(V8ZDatabase_Library::Open(FileAt(c.file), c.readOnly));
        ASSERT_TRUE(library) << VErrorContext::Current().GetCount();
        VString text;
        library->GetName(text, true);
        EXPECT_EQ(text.ToStdString(), "Lib");
        library->GetID(text);
        EXPECT_EQ(text.ToStdString(), c.id);
        EXPECT_EQ(library->IsStructureWritable(), c.writable);
        EXPECT_NE(library->GetDB8ZBase(), nullptr);
        EXPECT_EQ(library->GetStructureFile()->GetPath().GetPath().ToStdString(), c.file.string());

        // The project's engine numbers its tables in the catalog's order.
        EXPECT_EQ(Tables(*library), (std::vector<std::string>{"1:Customer", "2:Invoice"}));
        EXPECT_EQ(library->GetCritHandle(3), nullptr);
        EXPECT_EQ(library->GetNextTableNo(2), 0);
        EXPECT_EQ(library->GetLastTableNo(), 2);
        EXPECT_EQ(db_GetParamWord(library->GetParamBlock(), kParamOffset_TableCount), 2);

        EXPECT_EQ(MethodName(*library, "Alpha"), "Alpha");
        EXPECT_EQ(MethodName(*library, "Beta"), "Beta");
        EXPECT_EQ(MethodName(*library, "Gamma"), "<none>");
        VMethodInfo* exported = library->RetainExportedMethodInfo(VString("Beta"));
        EXPECT_NE(exported, nullptr);
        if (exported != nullptr)
            exported->Release();

        // Forms by number: the project forms first, then the forms of each
        // table (numbers of the process-wide counter).
        ASSERT_NE(library->GetProjectFormList(), nullptr);
        const int32_t dialog = library->GetProjectFormList()->GetFormIDFromName(VString("Dialog"));
        EXPECT_EQ(Form(*library, dialog), "0:Dialog");
        EXPECT_EQ(Form(*library, 0), "<none>");
        VFormList* entry = library->GetTableFormList(library->GetCritHandle(2));
        ASSERT_NE(entry, nullptr);
        const int32_t entryID = entry->GetFormIDFromName(VString("Entry"));
        EXPECT_NE(entryID, 0);
        EXPECT_EQ(Form(*library, entryID), "2:Entry");

        // Its method files are registered as a host project's are (a form
        // object's method written in it joins them), while it is open.
        IDatabaseMethods* methods = GetDatabaseMethods(library.Get());
        ASSERT_NE(methods, nullptr);
        EXPECT_NE(methods->GetMethodFiles(), nullptr);
        EXPECT_EQ(methods->GetMethodList(), library->GetProjectMethodList());
        const V8ZDatabase* key = library.Get();
        library = VRefPtr<V8ZDatabase_Library>();
        EXPECT_EQ(GetDatabaseMethods(key), nullptr);
    }
    if (previous.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", previous.c_str(), 1);
    // Nothing of the unpacked copy or of the engine bases is left once the
    // libraries go; the archive stays.
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_TRUE(fs::exists(archive));
}

TEST_F(LibraryDatabase, FilesThatAreNoProjectAreRefused)
{
    Write(fRoot / "Old.8ZB", "binary");
    Write(fRoot / "Broken.8ZZ", "not an archive");
    Write(fRoot / "Bad/Project/Bad.8ZProject", "{}");
    Write(fRoot / "Bad/Project/Sources/catalog.8ZCatalog", "<notabase/>");
    for (const char* file : {"Old.8ZB", "Broken.8ZZ", "Bad/Project/Bad.8ZProject"}) {
        SCOPED_TRACE(file);
        VErrorContext::Current().Clear();
        EXPECT_EQ(V8ZDatabase_Library::Open(FileAt(fRoot / file), true), nullptr);
        EXPECT_FALSE(VErrorContext::Current().IsEmpty());
    }
}

}   // namespace

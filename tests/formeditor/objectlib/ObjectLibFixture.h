// Library files the object library tests build in a temporary folder: a
// project folder with categorized forms, its packed copy made with the zip
// tool, a ".8ZLibrary" package, and a binary library (".8QL") whose forms
// are binary forms of objects made by the form editor's document.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "conversion/legacy/VLibraryConversion.h"
#include "conversion/transfer/VDBMover.h"
#include "database/IDBResourceStore.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "formeditor/objectlib/VObjectLibConversion.h"
#include "formeditor/objectlib/VObjectLibDoc.h"
#include "formeditor/objectlib/VObjectLibManager.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFFormReader.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/mac/IFFChunks.h"
#include "project/V8ZProductFolders.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/ProgramOutput.h"

namespace objlibtest {

namespace fs = std::filesystem;

// A project form of JSON objects ({name: definition} of page 1).
inline std::string FormText(const std::string& inObjects)
{
    // inObjects is pasted in raw, without outer braces, so several objects are passed as one
    // string joined with commas. The null at index 0 of "pages" pushes the objects to index 1, the
    // same page MakeBinary selects for its binary forms.
    return "{\"destination\":\"detailScreen\",\"pages\":[null,{\"objects\":{" + inObjects + "}}]}";
}

// The name serves as both the object's key and its label, and nothing is escaped, so it must not
// contain quotes or backslashes. inExtra lands directly after the "text" value and must therefore
// start with its own comma, as in ",\"method\":\"ObjectMethods/Run.8zm\"".
inline std::string Button(const std::string& inName, int inLeft, const std::string& inExtra = "")
{
    return "\"" + inName + "\":{\"type\":\"button\",\"left\":" + std::to_string(inLeft) +
           ",\"top\":10,\"width\":80,\"height\":24,\"text\":\"" + inName + "\"" + inExtra + "}";
}

// Gives each test an empty folder tree and resets the process-wide state around it: environment
// variables, host database, error context, executable path and library manager. The Make functions
// report failures with EXPECT, which does not stop the test, so a returned path does not prove
// that the file behind it is complete.
class ObjectLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root is worked out before TMPDIR is redirected below. TearDown unsets TMPDIR again,
        // otherwise the next SetUp would ask for a temporary folder that has just been deleted.
        // The process id keeps test programs running in parallel apart, while tests within one
        // process reuse the same path, hence the remove_all first.
        fRoot = fs::temp_directory_path() / ("objectlib_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        fs::create_directories(fRoot / "tmp");
        // Home and XDG folders point into the root, so code that resolves them through the
        // environment stays away from the real user's settings.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        ::setenv("TMPDIR", (fRoot / "tmp").c_str(), 1);
        ovak::InstallBinaryFormModel();
        ovak::SetHostDatabase(nullptr);
        ovak::VErrorContext::Current().Clear();
        // The application's resources folder of this test, where the
        // standard library lies.
        fs::create_directories(fRoot / "app/bin");
        fs::create_directories(fRoot / "app/Resources");
        // Only the path matters here, as no file named "tests" is created. It places the program
        // in app/bin, with app/Resources as the sibling of that folder.
        ovak::SetExecutablePathForTesting(ovak::VFilePath(Text(fRoot / "app/bin/tests")));
        fUser = std::make_unique<dialogtest::ScriptedUser>();
        // The conversion's answers, as the application installs them.
        ovak::objectlib_SetConversion({&ovak::ConvertLibraryToFP, &ovak::VDBMover::IsSame8ZDatabase});
        ovak::VObjectLibManager::Init();
    }
    void TearDown() override
    {
        // The manager goes first, while the scripted user, the executable path and the files on
        // disk still exist. The folder is removed last.
        ovak::VObjectLibManager::Deinit();
        fUser.reset();
        ovak::SetExecutablePathForTesting(ovak::VFilePath());
        ovak::SetHostDatabase(nullptr);
        ovak::VScriptedAnswers::Get().Reset();
        ovak::VErrorContext::Current().Clear();
        ::unsetenv("TMPDIR");
        fs::remove_all(fRoot);
    }

    static void Write(const fs::path& inPath, const std::string& inText)
    {
        // Creating the parents here lets callers write files in any order.
        fs::create_directories(inPath.parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // Write returns. An existing file is overwritten.
        std::ofstream(inPath, std::ios::binary) << inText;
    }
    static ovak::VString Text(const fs::path& inPath) { return ovak::VString(inPath.c_str()); }

    // A project library: "Buttons;OK" and "Buttons;Cancel", "Shapes;Box",
    // "Plain", and "Scripted" whose button has an object method.
    fs::path MakeProject(const std::string& inName)
    {
        // The returned path is the project file inside "Project", so the folder that holds the
        // whole project is two levels up, at fRoot / inName.
        const fs::path project = fRoot / inName / "Project";
        Write(project / (inName + ".8ZProject"), "{}");
        Write(project / "Sources/catalog.8ZCatalog", "<base name=\"" + inName + "\"></base>");
        // The semicolon in the folder name separates category from form name: "Buttons;OK" is form
        // "OK" in category "Buttons". "Plain" below has no semicolon and so no category.
        Write(project / "Sources/Forms/Buttons;OK/form.8ZForm", FormText(Button("OK", 10)));
        Write(project / "Sources/Forms/Buttons;Cancel/form.8ZForm", FormText(Button("Cancel", 10)));
        Write(project / "Sources/Forms/Shapes;Box/form.8ZForm",
              FormText("\"Box\":{\"type\":\"rectangle\",\"left\":5,\"top\":5,\"width\":40,\"height\":30}"));
        Write(project / "Sources/Forms/Plain/form.8ZForm", FormText(Button("Plain", 20)));
        // The method path is relative to the form's own folder and must match the file written
        // next.
        Write(project / "Sources/Forms/Scripted/form.8ZForm",
              FormText(Button("Run", 10, ",\"method\":\"ObjectMethods/Run.8zm\"")));
        Write(project / "Sources/Forms/Scripted/ObjectMethods/Run.8zm", "ALERT(\"run\")\n");
        return project / (inName + ".8ZProject");
    }

    // The project folder packed with the zip tool (the folder's content at
    // the archive's root).
    fs::path PackWithZip(const fs::path& inProjectFolder, const fs::path& inArchive)
    {
        fs::create_directories(inArchive.parent_path());
        // env -C changes the directory before zip runs, so entries are stored relative to the
        // project folder. For the same reason inArchive must be an absolute path.
        auto out = testsupport::ProgramOutput(
            {"env", "-C", inProjectFolder.string(), "zip", "-q", "-r", inArchive.string(), "."});
        EXPECT_TRUE(out.has_value()) << "zip";
        return inArchive;
    }

    // A binary structure at inFile (no data file), with the binary forms
    // given as project forms of the structure: name and page-1 objects.
    struct BinaryForm {
        std::string name;
        // Called with the database and page 1 already set on the content; it only has to add the
        // objects, which are packed right afterwards.
        std::function<void(VIFFLayoutContent&)> fill;
    };
    ovak::V8ZDatabase_application* OpenBinary(const fs::path& inFile)
    {
        auto structure = ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(Text(inFile))));
        auto params = ovak::AdoptRef(new ovak::VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataless(true);
        return ovak::V8ZDatabase_application_impl::Open(params.Get(), false, true);
    }
    fs::path MakeBinary(const std::string& inName, const std::vector<BinaryForm>& inForms,
                        std::vector<int32_t>* outMethods = nullptr)
    {
        const fs::path def = fRoot / (inName + ".xml");
        // The definition declares one table with one field. The stream closes at the end of this
        // statement, before the definition is read.
        std::ofstream(def) << "<base name=\"" << inName
                           << "\"><table name=\"T\"><field name=\"ID\" type=\"4\"/></table></base>";
        const fs::path file = fRoot / (inName + ".8QL");
        auto structure = ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(Text(file))));
        auto definition = ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(Text(def))));
        EXPECT_TRUE(ovak::CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
        ovak::SetHostDatabase(nullptr);
        ovak::V8ZDatabase_application* db = OpenBinary(file);
        EXPECT_NE(db, nullptr);
        if (db == nullptr)
            return file;
        auto* list = dynamic_cast<ovak::VFormList_resource*>(db->GetProjectFormList());
        EXPECT_NE(list, nullptr);
        // Incremented before use, so the first form gets 101 and the second 102. The same id goes
        // to the packed resource and to the form list entry, which ties the two together.
        int32_t id = 100;
        for (const BinaryForm& form : inForms) {
            VIFFLayoutContent content;
            content.SetDatabase(db);
            content.SetCurrentPage(1);
            form.fill(content);
            std::vector<uint8_t> bytes;
            EXPECT_EQ(content.PackFormat(bytes), kIFFOkay);
            ++id;
            EXPECT_EQ(db->GetFirstResourceStore()->AddResData(bytes.data(), int32_t(bytes.size()),
                                                              ovak::kFormResourceTypeFO8Z, id, nullptr, nullptr, true),
                      0);
            rform record;
            // Clears the whole record, since only the name is filled in before it is handed to the
            // list.
            std::memset(&record, 0, sizeof record);
            ovak::VFormList_resource::SetLegacyName(record, ovak::VString(form.name.c_str()));
            EXPECT_TRUE(list != nullptr && list->AddFormWithLegacyInfo(id, record, nullptr));
        }
        (void)outMethods;
        ovak::SetHostDatabase(nullptr);
        return file;
    }

    // The number of resources of a type in the binary library's resource
    // base, read by the sqlite3 tool.
    int CountResources(const fs::path& inLibrary, uint32_t inType)
    {
        // The first candidate that exists and yields output decides the result.
        for (const char* suffix : {"-resources-data", "-resources"}) {
            const fs::path base = inLibrary.string() + suffix;
            std::error_code error;
            if (!fs::is_regular_file(base, error))
                continue;
            // The type is cast to signed, so a value with the top bit set is looked up as a
            // negative number: 0xFFFFFFFF becomes -1.
            auto out = testsupport::ProgramOutput(
                {"sqlite3", "-readonly", base.string(),
                 "select count(*) from \"Resources\" where \"type\" = " + std::to_string(int32_t(inType)) + ";"});
            if (out && !out->empty())
                return std::stoi(*out);
        }
        // -1 means no count could be read, as distinct from 0 for a base without resources of that
        // type.
        return -1;
    }

    // Flattens the items into strings in the document's own order: category "Buttons" with display
    // name "OK" gives "Buttons/OK", and an item without a category gives its bare name.
    static std::vector<std::string> ItemNames(const ovak::VObjectLibDoc& inDoc)
    {
        std::vector<std::string> out;
        for (const auto& item : inDoc.GetItems())
            out.push_back((item->GetCategory().IsEmpty() ? "" : item->GetCategory().ToStdString() + "/") +
                          item->GetDisplayName().ToStdString());
        return out;
    }

    fs::path fRoot;
    ApplicationStrings fStrings;
    // The user of the dialogs: alerts are read and acknowledged, windows open.
    std::unique_ptr<dialogtest::ScriptedUser> fUser;
};

}   // namespace objlibtest

// Language paths and the document parameter readers: the ':' syntax and
// POSIX texts resolved against a database folder in a temporary tree, a
// volume bound to a mount point, trailing dots, not-found errors, the open
// and save dialogs (scripted, or logged and cancelled) and the Document
// variable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/values/calling/LinkBuilder.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/folders/V8ZFolders.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"

using namespace dstest;
using namespace ovak;
using Errors = std::vector<int>;
namespace fs = std::filesystem;

namespace {

// Presenter for a session without windows: a dialog that would open leaves its text in fLog and
// goes no further, so a test can check which dialog was asked for although nobody can answer it.
class LoggingPresenter : public I8ZDialogPresenter {
public:
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString& inText) override
    {
        fLog.push_back(inText.ToStdString());
        return true;
    }
    bool IsHeadless() const override { return true; }
    std::vector<std::string> fLog;
};

// Answer given by ScriptedFileDialog; the empty string means that the user cancelled. It outlives
// the fixture, so TearDown clears it to keep one test's choice out of the next.
std::string gChosenPath;
bool ScriptedFileDialog(const VLanguageFileDialogRequest&, VFilePath& outPath)
{
    if (gChosenPath.empty())
        return false;
    // The path is passed on exactly as scripted. An extension that later shows up in Document was
    // therefore added by the reader, not by the dialog.
    outPath.FromPosix(VString(gChosenPath.c_str()));
    return true;
}

// Builds a temporary tree with two roots, db for the database and vol for the mounted volume. Both
// hold an Exports folder, so a text resolved against the wrong root gives a visibly different
// absolute path.
class LanguagePaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so the pattern has to be a writable string, and
        // fRoot can be taken from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "ovak_langpaths_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = fs::path(pattern);
        fs::create_directories(fRoot / "db" / "Exports");
        fs::create_directories(fRoot / "vol" / "Exports");
        Touch("db/Data");
        Touch("db/report.txt");
        Touch("db/Exports/a b.csv");
        // The trailing slash marks a folder, and the expected paths in the tests are formed by
        // appending a name directly to it.
        fBase = (fRoot / "db").string() + "/";
        // The structure file is only named and never created on disk; the tests rely on its path
        // and not on its content.
        fDatabase.fStructureFile = AdoptRef(new VFile(VFilePath(VString((fBase + "Shop.8ZP").c_str()))));
        fDatabase.fPackageFolder = AdoptRef(new VFolder(VFilePath(VString(fBase.c_str()))));
        // The application's folder database, the presenter and the mount point are process-wide.
        // The old values are kept here because TearDown must put them back before fDatabase is
        // destroyed with the fixture.
        fPrevious = Get8ZApplicationFolderDatabase();
        Set8ZApplicationFolderDatabase(&fDatabase);
        // From here on "TestDisk:Exports:x" means vol/Exports/x in the temporary tree.
        VFilePath::SetVolumeMountPoint(VString("TestDisk"), VFilePath(VString(((fRoot / "vol").string() + "/").c_str())));
        fPreviousPresenter = I8ZDialogPresenter::Current();
    }
    void TearDown() override
    {
        I8ZDialogPresenter::Current() = fPreviousPresenter;
        SetLanguageFileDialogRunner(nullptr);
        gChosenPath.clear();
        VFilePath::RemoveVolumeMountPoint(VString("TestDisk"));
        Set8ZApplicationFolderDatabase(fPrevious);
        // With an error code the removal does not throw, so a failed clean-up cannot turn a
        // passing test into a failing one.
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the next one runs. It does not create folders, which is why SetUp makes them first.
    void Touch(const char* inRelative) { std::ofstream(fRoot / inRelative) << "x"; }
    // The null database makes the lookup use the application's one from SetUp. A text that cannot
    // be resolved comes back as an empty string.
    std::string Resolve(const char* inText, bool inAsFolder)
    {
        VFilePath path;
        GetVFilePathFromLanguagePath(nullptr, VString(inText), path, inAsFolder);
        return path.GetPath().ToStdString();
    }
    // "<unset>" tells a variable that was never assigned from one assigned an empty text, so a
    // test expecting "" also proves that the reader wrote to Document.
    static std::string Document(LinkBuilder& inBuilder)
    {
        dstest::Variable* v = inBuilder.fServices.Find(1, "Document");
        return v != nullptr ? AsText(v->fValue) : std::string("<unset>");
    }

    fs::path fRoot;
    std::string fBase;
    St8ZFolderDatabase fDatabase;
    const St8ZFolderDatabase* fPrevious = nullptr;
    I8ZDialogPresenter* fPreviousPresenter = nullptr;
};

}  // namespace

TEST_F(LanguagePaths, RelativeTestAndResolution)
{
    // A leading ':' or no ':' at all makes a text relative, while a name before the first ':' is a
    // volume. A '/' makes it absolute only in first place, and the empty text is not relative.
    struct {
        const char* text;
        bool relative;
    } relatives[] = {
        {"report.txt", true}, {":Exports:report.txt", true}, {"Disk:Exports:report.txt", false},
        {"", false},          {"/home/x/report.txt", false}, {"sub/report.txt", true},
    };
    for (auto& c : relatives)
        EXPECT_EQ(Is8ZLanguageRelativePath(VString(c.text)), c.relative) << c.text;

    const std::string vol = (fRoot / "vol").string() + "/";
    // Resolution works on the text alone: vol/Exports/x does not exist and still resolves. The
    // folder flag adds the closing slash, so "Exports" gives db/Exports/ with it and db/Exports
    // without. An unknown volume gives an empty path instead of falling back to the database
    // folder.
    struct {
        const char* text;
        bool asFolder;
        std::string expected;
    } cases[] = {
        {":Exports:", true, fBase + "Exports/"},
        {"Exports", true, fBase + "Exports/"},
        {"Exports", false, fBase + "Exports"},
        {"report.txt", false, fBase + "report.txt"},
        {":Exports:a b.csv", false, fBase + "Exports/a b.csv"},
        {"Exports/a b.csv", false, fBase + "Exports/a b.csv"},
        {"TestDisk:Exports:x", false, vol + "Exports/x"},
        {"TestDisk:Exports", true, vol + "Exports/"},
        {"/var/tmp/x", false, "/var/tmp/x"},
        {"/var/tmp", true, "/var/tmp/"},
        {"", false, ""},
        {"NoSuchVolume:x", false, ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(Resolve(c.text, c.asFolder), c.expected) << c.text;

    // The closing ':' makes this a folder text, so no file object is made even though vol/Exports
    // exists.
    VRefPtr<VFile> folderText = AdoptRef(CreateVFileFromLanguagePath(nullptr, VString("TestDisk:Exports:")));
    EXPECT_FALSE(folderText);
    VRefPtr<VFile> missing = AdoptRef(CreateVFileFromLanguagePath(nullptr, VString("TestDisk:Exports:x")));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->Exists());
    // With the last argument true, a bare volume name gives the mount point itself, not a TestDisk
    // folder beside the database.
    VRefPtr<VFolder> folder = AdoptRef(CreateVFolderFromLanguagePath(nullptr, VString("TestDisk"), true));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetPath().GetPath().ToStdString(), vol);

    // Without a database folder a relative text resolves to nothing.
    Set8ZApplicationFolderDatabase(nullptr);
    St8ZFolderDatabase empty;
    VFilePath none;
    GetVFilePathFromLanguagePath(&empty, VString("report.txt"), none, false);
    EXPECT_FALSE(none.IsValid());
}

TEST_F(LanguagePaths, FindsFoldersAndFilesWithOneTrailingDot)
{
    // The text goes in and out: textAfter is what the caller holds after the search. "Data.."
    // becomes "Data." and the search stops there, although a second pass would have reached Data.
    struct {
        const char* text;
        bool found, isFile;
        const char* textAfter;
    } cases[] = {
        {"Data.", true, true, "Data"},         // the dot typed after the name is dropped
        {"Data..", false, false, "Data."},     // one dot lost, no second search
        {"Exports", true, false, "Exports"},   // a folder named without its ':'
        {"Data:", false, false, "Data:"},      // a folder text never finds a file
        {":Exports:a b.csv", true, true, ":Exports:a b.csv"},
        {"", false, false, ""},
    };
    for (auto& c : cases) {
        VString text(c.text);
        VFile* file = nullptr;
        VFolder* folder = nullptr;
        EXPECT_EQ(RetainVFileOrVFolderFrom8ZLanguagePath(nullptr, text, file, folder), c.found) << c.text;
        // On success exactly one of the two pointers is set, and on failure neither is.
        EXPECT_EQ(file != nullptr, c.found && c.isFile) << c.text;
        EXPECT_EQ(folder != nullptr, c.found && !c.isFile) << c.text;
        EXPECT_EQ(text.ToStdString(), c.textAfter);
        ReleaseRefCountable(&file);
        ReleaseRefCountable(&folder);
    }
}

TEST_F(LanguagePaths, FileAndFolderReadersRaiseNotFoundAndStillGiveTheObject)
{
    LinkBuilder b;
    // Parameters are numbered from 1 in the order added here: a missing file, a file with a
    // trailing dot, a number, a missing folder and the volume name.
    b.Value(Text("missing.txt")).Value(Text("Data.")).Value(Long(3)).Value(Text("NoFolder")).Value(Text("TestDisk"));
    ErrorWatch w;
    VFile* file = nullptr;
    // The third argument asks for the file to exist. The object is handed over even when the
    // reader returns false, so the caller has to release it on that path too; the same call with
    // false raises nothing.
    EXPECT_FALSE(RetainVFileParam(b.Link(), 1, true, file));
    EXPECT_EQ(w.Numbers(), Errors{-43});
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetPath().GetPath().ToStdString(), fBase + "missing.txt");
    ReleaseRefCountable(&file);
    w.Reset();
    EXPECT_TRUE(RetainVFileParam(b.Link(), 1, false, file));
    EXPECT_TRUE(w.Numbers().empty());
    ReleaseRefCountable(&file);

    EXPECT_TRUE(RetainVFileParam(b.Link(), 2, true, file));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetPath().GetPath().ToStdString(), fBase + "Data");
    ReleaseRefCountable(&file);

    // A value of the wrong type differs from a missing file: error 8 and no object.
    EXPECT_FALSE(RetainVFileParam(b.Link(), 3, false, file));
    EXPECT_EQ(w.Numbers(), Errors{8});
    EXPECT_EQ(file, nullptr);
    w.Reset();

    VFolder* folder = nullptr;
    EXPECT_FALSE(RetainVFolderParam(b.Link(), 4, false, true, folder));
    EXPECT_EQ(w.Numbers(), Errors{-120});
    ASSERT_NE(folder, nullptr);
    ReleaseRefCountable(&folder);
    w.Reset();

    // The exact name of a volume is the volume, not a folder of the database.
    EXPECT_TRUE(RetainVFolderParam(b.Link(), 5, true, true, folder));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetPath().GetPath().ToStdString(), (fRoot / "vol").string() + "/");
    ReleaseRefCountable(&folder);
    // With the third argument false the volume name is not looked for, so the text is a plain
    // relative folder. db/TestDisk does not exist, but the existence flag is off as well and no
    // error follows.
    EXPECT_TRUE(RetainVFolderParam(b.Link(), 5, false, false, folder));
    EXPECT_EQ(folder->GetPath().GetPath().ToStdString(), fBase + "TestDisk/");
    ReleaseRefCountable(&folder);
    EXPECT_TRUE(w.Numbers().empty());
}

TEST_F(LanguagePaths, OpenDialogReaderSetsDocument)
{
    LoggingPresenter presenter;
    I8ZDialogPresenter::Current() = &presenter;
    LinkBuilder b;
    b.Value(Text("")).Value(Text("report")).Value(Text("nothing"));
    ErrorWatch w;
    VFile* file = nullptr;

    // Headless: the dialog is logged and cancelled, without error.
    SetLanguageFileDialogRunner(&ScriptedFileDialog);
    // An existing file is scripted on purpose: if the headless presenter did not stop the dialog,
    // Document would hold this path instead of "".
    gChosenPath = fBase + "Data";
    EXPECT_FALSE(RetainVFileParam_WithGetDialog(b.Link(), 1, VString("txt"), true, file, false, false));
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(Document(b), "");
    EXPECT_EQ(presenter.fLog, std::vector<std::string>{"Open file dialog (txt)"});
    EXPECT_TRUE(w.Numbers().empty());

    // An optional parameter that is absent asks as an empty name does.
    EXPECT_FALSE(RetainVFileParam_WithGetDialog(b.Link(), 9, VString("txt"), true, file, true, false));
    EXPECT_EQ(presenter.fLog.size(), 2u);
    EXPECT_TRUE(w.Numbers().empty());

    // A name without extension finds the file with the kind's extension.
    EXPECT_TRUE(RetainVFileParam_WithGetDialog(b.Link(), 2, VString("txt"), true, file, false, false));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Document(b), fBase + "report.txt");
    ReleaseRefCountable(&file);

    // "nothing" becomes nothing.txt before the search, and Document keeps that full path although
    // the reader fails with -43.
    EXPECT_FALSE(RetainVFileParam_WithGetDialog(b.Link(), 3, VString("txt"), true, file, false, false));
    EXPECT_EQ(w.Numbers(), Errors{-43});
    EXPECT_EQ(Document(b), fBase + "nothing.txt");
    ReleaseRefCountable(&file);
    w.Reset();

    // With a user to answer, the chosen file.
    I8ZDialogPresenter::Current() = nullptr;
    EXPECT_TRUE(RetainVFileParam_WithGetDialog(b.Link(), 1, VString("txt"), true, file, false, false));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Document(b), fBase + "Data");
    ReleaseRefCountable(&file);
    // Not in path mode, a chosen file that does not exist gives none.
    gChosenPath = fBase + "gone";
    EXPECT_FALSE(RetainVFileParam_WithGetDialog(b.Link(), 1, VString(), false, file, false, false));
    // The last argument selects path mode: the same missing choice now succeeds and its path goes
    // to Document. Neither call raises an error.
    EXPECT_TRUE(RetainVFileParam_WithGetDialog(b.Link(), 1, VString(), false, file, false, true));
    EXPECT_EQ(Document(b), fBase + "gone");
    ReleaseRefCountable(&file);
    EXPECT_TRUE(w.Numbers().empty());
}

TEST_F(LanguagePaths, SaveDialogReaderAndExtensions)
{
    LinkBuilder b;
    b.Value(Text("out.csv")).Value(Text(":Exports:out")).Value(Text("")).Value(Bool(true));
    ErrorWatch w;
    VFile* file = nullptr;
    // An extension already in the name wins, so out.csv stays as it is. The file need not exist,
    // since it is a place to save to.
    EXPECT_TRUE(RetainVFileParam_WithPutDialog(b.Link(), 1, VString("txt"), true, file));
    EXPECT_EQ(Document(b), fBase + "out.csv");
    ReleaseRefCountable(&file);
    EXPECT_TRUE(RetainVFileParam_WithPutDialog(b.Link(), 2, VString("txt"), true, file));
    EXPECT_EQ(Document(b), fBase + "Exports/out.txt");
    ReleaseRefCountable(&file);
    // The fourth argument controls the added extension: with true ":Exports:out" became out.txt,
    // with false it stays out.
    EXPECT_TRUE(RetainVFileParam_WithPutDialog(b.Link(), 2, VString("txt"), false, file));
    EXPECT_EQ(Document(b), fBase + "Exports/out");
    ReleaseRefCountable(&file);

    // Cancelled (no one to answer): no file, Document emptied, no error.
    EXPECT_FALSE(RetainVFileParam_WithPutDialog(b.Link(), 3, VString("txt"), true, file));
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(Document(b), "");
    SetLanguageFileDialogRunner(&ScriptedFileDialog);
    gChosenPath = fBase + "chosen";
    // The kind may be written with its dot: "chosen" and ".txt" give chosen.txt, not two dots.
    EXPECT_TRUE(RetainVFileParam_WithPutDialog(b.Link(), 3, VString(".txt"), true, file));
    EXPECT_EQ(Document(b), fBase + "chosen.txt");
    ReleaseRefCountable(&file);
    EXPECT_TRUE(w.Numbers().empty());

    // A Boolean is no file name: error 8, and the path left in Document by the previous call is
    // emptied.
    EXPECT_FALSE(RetainVFileParam_WithPutDialog(b.Link(), 4, VString("txt"), true, file));
    EXPECT_EQ(w.Numbers(), Errors{8});
    EXPECT_EQ(Document(b), "");
}

TEST_F(LanguagePaths, FileOrURLReader)
{
    const std::string url = "file://" + fBase + "Exports/a%20b.csv";
    LinkBuilder b;
    b.Value(Text(url.c_str()))
        .Value(Text("https://example.org/a"))
        .Value(Text((fBase + "Data").c_str()))
        .Value(Text("file:///tmp/%00x"))
        .Value(Text("file://%"))
        .Value(Text(("file://localhost" + fBase + "Data").c_str()))
        .Value(Text(("file://elsewhere" + fBase + "Data").c_str()));
    // A parameter ends up either as a file or as a URL, never as both. A local file URL is
    // decoded, so %20 becomes a space, and the host localhost counts as local. Another host, an
    // encoded null character or a broken escape leaves the text untouched as a URL.
    struct {
        int param;
        std::string file, url;
    } cases[] = {
        {1, fBase + "Exports/a b.csv", ""},
        {2, "", "https://example.org/a"},
        {3, fBase + "Data", ""},
        {4, "", "file:///tmp/%00x"},
        {5, "", "file://%"},
        {6, fBase + "Data", ""},
        {7, "", "file://elsewhere" + fBase + "Data"},
    };
    for (auto& c : cases) {
        // The old content shows that the reader clears the URL when it returns a file.
        VString outURL("stale");
        VFile* file = nullptr;
        RetainVFileOrURLParam(b.Link(), c.param, outURL, file);
        EXPECT_EQ(file != nullptr ? file->GetPath().GetPath().ToStdString() : std::string(), c.file) << c.param;
        EXPECT_EQ(outURL.ToStdString(), c.url) << c.param;
        ReleaseRefCountable(&file);
    }
}

// The two caches of project form lists, headless on a fixture project: the
// "formAttributes.json" file in DerivedData (destinations and shared flags
// kept with the form files' times, read instead of the form files while a
// time is unchanged; a damaged file is ignored and written again), and the
// descriptors kept while every file read for them is unchanged.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "forms/records/VFormInfo.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

class ProjectFormListCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallFormInfoProcs();
        std::string tmpl = (fs::temp_directory_path() / "ovak-formcache-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = tmpl;
        fs::create_directories(fRoot / "Project");
        std::ofstream(fRoot / "Project/Base.8ZProject") << "{}";
        Write("Project/Sources/Forms/Card/form.8ZForm", R"({"destination":"detailScreen","shared":true,"pages":[]})");
        Write("Project/Sources/Forms/List/form.8ZForm", R"({"destination":"listScreen","css":"list.css","pages":[]})");
        Write("Project/Sources/Forms/List/list.css", "rect { fill: red; }");
        Write("Project/Sources/Forms/Broken/form.8ZForm", "{ not json");
        Write("Project/Trash/Forms/Gone/form.8ZForm", R"({"destination":"listPrinter"})");
        fDatabase = AdoptRef(new V8ZDatabase);
        VFile project(VFilePath(VString((fRoot / "Project/Base.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&project));
    }
    void TearDown() override
    {
        fDatabase = nullptr;
        fs::remove_all(fRoot);
    }
    void Write(const std::string& inPath, const std::string& inText)
    {
        fs::create_directories((fRoot / inPath).parent_path());
        std::ofstream(fRoot / inPath) << inText;
    }
    // Moves a file's modification time by inSeconds.
    void Touch(const std::string& inPath, int inSeconds)
    {
        const fs::path path = fRoot / inPath;
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(inSeconds));
    }
    fs::path Attributes() const { return fRoot / "Project/DerivedData/formAttributes.json"; }
    std::string ReadAttributes() const
    {
        std::ifstream in(Attributes());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The "forms" object of the attributes file (retained), or null.
    VJSONObject* AttributeForms() const
    {
        VJSONValue root;
        if (VJSONImporter::ParseString(VString(ReadAttributes().c_str()), root) != VE_OK || !root.IsObject())
            return nullptr;
        return RetainRefCountable(root.GetObject()->GetProperty(VString("forms")).GetObject());
    }
    std::unique_ptr<VFormList_json> Open()
    {
        return std::unique_ptr<VFormList_json>(VFormList_json::Create(fDatabase.Get(), 0));
    }
    static std::vector<std::pair<std::string, int>> Kinds(const VFormList_json& inList, uint32_t inFlags)
    {
        std::vector<VFormInfoMinimal> infos;
        inList.GetFormInfos(infos, inFlags);
        std::vector<std::pair<std::string, int>> kinds;
        for (const VFormInfoMinimal& info : infos)
            kinds.emplace_back(info.fName.ToStdString(), info.fKind);
        return kinds;
    }
    using Kinds_t = std::vector<std::pair<std::string, int>>;

    fs::path fRoot;
    VRefPtr<V8ZDatabase> fDatabase;
};

}   // namespace

// Without the file nothing is read: kinds stay 0 and the file written holds
// empty stamps; the next opening parses every form file and keeps its time.
TEST_F(ProjectFormListCache, FirstOpeningWritesEmptyStampsAndTheNextReadsTheForms)
{
    {
        auto list = Open();
        EXPECT_EQ(Kinds(*list, 0), (Kinds_t{{"Broken", 0}, {"Card", 0}, {"List", 0}}));
        VRefPtr<VJSONObject> forms = AdoptRef(AttributeForms());
        ASSERT_TRUE(forms);
        EXPECT_EQ(forms->GetCount(), 3);   // the trashed form is not kept
        VString stamp;
        forms->GetProperty(VString("Card")).GetObject()->GetProperty(VString("timeStamp")).GetString(stamp);
        EXPECT_TRUE(stamp.IsEmpty());
    }
    auto list = Open();
    EXPECT_EQ(Kinds(*list, 0), (Kinds_t{{"Broken", 0}, {"Card", 1}, {"List", 2}}));
    std::vector<VFormInfoMinimal> shared;
    list->GetFormInfos(shared, kFormInfos_SharedOnly);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].fName.ToStdString(), "Card");
    VRefPtr<VJSONObject> forms = AdoptRef(AttributeForms());
    ASSERT_TRUE(forms);
    const VJSONObject* card = forms->GetProperty(VString("Card")).GetObject();
    ASSERT_NE(card, nullptr);
    VString stamp, destination;
    card->GetProperty(VString("timeStamp")).GetString(stamp);
    card->GetProperty(VString("destination")).GetString(destination);
    EXPECT_EQ(stamp.GetLength(), 24);   // "2026-12-30T07:00:00.000Z"
    EXPECT_EQ(destination.ToStdString(), "detailScreen");
    EXPECT_TRUE(card->GetProperty(VString("shared")).IsTrue());
    EXPECT_FALSE(forms->GetProperty(VString("List")).GetObject()->GetProperty(VString("shared")).IsTrue());
}

// While a form file keeps its time, its entry is trusted and the file is
// not parsed: an entry that disagrees with the file wins. A new time makes
// the file read again.
TEST_F(ProjectFormListCache, CurrentEntriesAreReadInsteadOfTheFormFiles)
{
    // The second opening writes the stamps of the files.
    (void)Open();
    (void)Open();
    std::string text = ReadAttributes();
    const std::string from = "\"listScreen\"";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "\"listPrinter\"");
    std::ofstream(Attributes()) << text;
    {
        auto list = Open();
        EXPECT_EQ(Kinds(*list, 0), (Kinds_t{{"Broken", 0}, {"Card", 1}, {"List", 4}}));
    }
    Touch("Project/Sources/Forms/List/form.8ZForm", 5);
    auto list = Open();
    EXPECT_EQ(Kinds(*list, 0), (Kinds_t{{"Broken", 0}, {"Card", 1}, {"List", 2}}));
}

// A damaged file, one that is not an object, or entries of the wrong kinds
// are ignored (no error reaches the caller) and the file is written again.
TEST_F(ProjectFormListCache, DamagedAttributeFilesAreIgnoredAndRewritten)
{
    const char* damaged[] = {"{ \"forms\": ", "[1, 2]", R"({"forms": 3})",
                             R"({"forms": {"Card": 5, "List": {"timeStamp": 12, "destination": true}}})"};
    for (const char* text : damaged) {
        fs::create_directories(Attributes().parent_path());
        std::ofstream(Attributes()) << text;
        VErrorContext::Current().Clear();
        auto list = Open();
        EXPECT_TRUE(VErrorContext::Current().IsEmpty()) << text;
        EXPECT_EQ(list->GetCount(), 4) << text;
        VRefPtr<VJSONObject> forms = AdoptRef(AttributeForms());
        ASSERT_TRUE(forms) << text;
        EXPECT_TRUE(forms->GetProperty(VString("Card")).GetObject() != nullptr) << text;
    }
}

// A descriptor is kept while the files read for it keep their times: the
// form file and its style sheet. A rename or a save drops it too.
TEST_F(ProjectFormListCache, DescriptorsAreKeptWhileTheirFilesAreUnchanged)
{
    auto list = Open();
    const int32_t id = list->GetFormIDFromName(VString("List"));
    ASSERT_NE(id, 0);
    VRefPtr<VFormInfo> first = AdoptRef(list->RetainFormInfo(id));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetFormID(), id);
    EXPECT_EQ(first->GetFormList(), list.get());
    EXPECT_EQ(first->GetType(), 2);
    VRefPtr<VFormInfo> again = AdoptRef(list->RetainFormInfo(VString("List")));
    EXPECT_EQ(again.Get(), first.Get());

    Touch("Project/Sources/Forms/List/list.css", 3);
    VRefPtr<VFormInfo> afterCSS = AdoptRef(list->RetainFormInfo(id));
    ASSERT_TRUE(afterCSS);
    EXPECT_NE(afterCSS.Get(), first.Get());
    EXPECT_EQ(AdoptRef(list->RetainFormInfo(id)).Get(), afterCSS.Get());

    // A save reports the new root: the list takes its attributes, and the
    // next descriptor is built again.
    VJSONValue root;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"destination":"detailPrinter","shared":true})"), root), VE_OK);
    list->FormDidChanged(VString("List"), root.GetObject());
    list->FormDidChanged(VString("NoSuchForm"), root.GetObject());
    list->FormDidChanged(VString("List"), nullptr);
    EXPECT_EQ(Kinds(*list, kFormInfos_SharedOnly), (Kinds_t{{"List", 3}}));
    VRefPtr<VFormInfo> afterSave = AdoptRef(list->RetainFormInfo(id));
    ASSERT_TRUE(afterSave);
    EXPECT_NE(afterSave.Get(), afterCSS.Get());

    ASSERT_TRUE(list->SetFormName(id, VString("Rows"), nullptr));
    VRefPtr<VFormInfo> renamed = AdoptRef(list->RetainFormInfo(id));
    ASSERT_TRUE(renamed);
    VString name;
    renamed->GetName(name);
    EXPECT_EQ(name.ToStdString(), "Rows");
}

// The walk of descriptors passes over a form whose file does not load;
// trashed forms are walked with their trash state.
TEST_F(ProjectFormListCache, WalkPassesOverFormsThatDoNotLoad)
{
    auto list = Open();
    EXPECT_EQ(list->RetainFormInfo(VString("Broken")), nullptr);
    std::vector<std::string> walked;
    for (VFormInfoIterator it(list.get()); it.IsValid(); ++it) {
        VString name;
        it.Get()->GetName(name);
        walked.push_back(name.ToStdString() + (it.Get()->IsVisible() ? "" : " (trashed)"));
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"Card", "List", "Gone (trashed)"}));
}

TEST(FormInfoCacheStamp, StampIsEmptyWhenAFileIsGone)
{
    const fs::path dir = fs::temp_directory_path() / ("ovak-stamp-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.txt") << "a";
    std::vector<VRefPtr<IFile>> files{AdoptRef<IFile>(new VFile(VFilePath(VString((dir / "a.txt").c_str()))))};
    const VString one = VFormInfoCache::ComputeStamp(files);
    EXPECT_EQ(one.GetLength(), 24);
    files.push_back(AdoptRef<IFile>(new VFile(VFilePath(VString((dir / "gone.txt").c_str())))));
    VErrorContext::Current().Clear();
    EXPECT_TRUE(VFormInfoCache::ComputeStamp(files).IsEmpty());
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    EXPECT_TRUE(VFormInfoCache::ComputeStamp({}).IsEmpty());
    fs::remove_all(dir);
}

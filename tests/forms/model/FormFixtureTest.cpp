// A project form holding every object type, loaded through the loader with
// its two style sheets, dumped page by page as text and compared with the
// golden dump kept beside it. After a deliberate change of the records, run
// the test with OVAK_UPDATE_GOLDEN=1 to write the golden file again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VValueBag.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Any value other than "1", such as "0" or an empty one, leaves the golden file untouched. The
// null test comes first because getenv returns null for an unset variable and strcmp cannot take
// one.
bool UpdatingGolden()
{
    const char* v = std::getenv("OVAK_UPDATE_GOLDEN");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

fs::path DataFile(const char* inName) { return fs::path(OVAK_TEST_DATA_DIR) / inName; }

// Writes one line for the header and one per object, in page and list order. The golden file holds
// this exact text, so a change in the wording or order of the fields here needs a new golden file
// as well.
std::string Dump(obj** inHeader)
{
    std::ostringstream out;
    const debut* header = ObjRecord<debut>(inHeader);
    out << "header title=\"" << header->windowTitle.ToStdString() << "\" lastPage=" << header->lastPage
        << " sizeDynamic=" << int(header->sizeDynamic) << "\n";
    for (size_t p = 0; p < header->pages.size(); ++p) {
        // Records are reached through handles, pointers to pointers, and a page chains its records
        // by next until null. An empty page adds no line.
        for (obj** r = header->pages[p].first; r != nullptr; r = (*r)->next) {
            const obj* o = *r;
            // The edges are printed as top, left, bottom, right. The casts to int matter for
            // one-byte fields, which a stream would otherwise print as characters.
            out << "page " << p << " type=" << int(o->type) << " name=" << o->name.ToStdString() << " rect=("
                << o->bounds.top << "," << o->bounds.left << "," << o->bounds.bottom << "," << o->bounds.right
                << ") flags=" << int(o->flags) << " resize=" << int(o->resizeFlags);
            // The type decides which larger record the object really is, so it must be tested
            // before the cast.
            if (o->type == kObjType_Active) {
                const auto* a = static_cast<const lienobj*>(o);
                // The format is a length byte followed by its text, hence the explicit length.
                out << " kind=" << int(a->controlKind) << " value=" << int(a->valueKind) << " format=\""
                    << std::string(reinterpret_cast<const char*>(a->format + 1), a->format[0]) << "\"";
            } else if (o->type == kObjType_PluginArea || o->type == kObjType_PluginArea24 ||
                       o->type == kObjType_PluginArea26) {
                out << " area=" << static_cast<const pcplugin*>(o)->areaKind.ToStdString();
            } else if (o->type == kObjType_Listbox) {
                const auto* lb = static_cast<const listboxobj*>(o);
                const VValueBag* view = lb->gridBag->GetUniqueElement(VValueBag::StKey("view"));
                // Starts at 0 because the result of GetLong is ignored.
                int32_t columns = 0;
                (void)view->GetLong(VValueBag::StKey("columns"), columns);
                out << " variant=" << int(lb->variant) << " columns=" << columns;
            }
            out << "\n";
        }
    }
    return out.str();
}

}  // namespace

TEST(FormFixture, EveryObjectTypeMatchesTheGoldenDump)
{
    VJSONFormLoader::Environment env;
    env.fNamespace = AdoptRef(new VFileSystemNamespace());
    // The file system PROJECT is mapped to the fixture folder. The slash is added by hand, since
    // DataFile returns the path without one.
    ASSERT_TRUE(env.fNamespace->RegisterFileSystem(AdoptRef(
        VFileSystem::Create(VString("PROJECT"), VFilePath(VString((DataFile("fixture").string() + "/").c_str()))))));
    VRefPtr<IFile> file = AdoptRef<IFile>(new VFile(VFilePath(VString(DataFile("fixture/form.8ZForm").c_str()))));
    std::vector<VRefPtr<IFile>> dependencies;
    VRefPtr<VJSONForm> form =
        AdoptRef(VJSONFormLoader::CreateForm(env, nullptr, nullptr, file.Get(), VString(), &dependencies));
    ASSERT_TRUE(form);
    EXPECT_EQ(dependencies.size(), 3u);   // the form, then its two sheets
    // No name was passed to the loader, so it comes from the file name without its extension.
    EXPECT_EQ(form->GetName().ToStdString(), "form");
    obj** header = form->CreateObjectList();
    ASSERT_NE(header, nullptr);
    // The dump is a copy in text, so it can be compared after the records have been cleared.
    std::string dump = Dump(header);

    // Every type of the dispatch table is on the form.
    std::set<int> seen;
    const debut* h = ObjRecord<debut>(header);
    size_t count = 0;
    for (const VObjPage& page : h->pages)
        for (obj** r = page.first; r != nullptr; r = (*r)->next)
            ++count;
    // Compared by number: a type added to the dispatch table fails here until the fixture form
    // gets another object.
    EXPECT_EQ(count, VJSONForm::GetObjectTypeCount() + 1);   // and one more text on page 2
    ClearForm(&header, false);

    const fs::path golden = DataFile("fixture-objects.txt");
    if (UpdatingGolden()) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before it is read back below. Binary mode keeps the line ends the same on all platforms.
        std::ofstream(golden, std::ios::binary) << dump;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing: run with OVAK_UPDATE_GOLDEN=1 to make it";
    // An update run goes through this comparison too, which confirms that the file was written in
    // full.
    std::ifstream in(golden, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(dump, expected.str());
}

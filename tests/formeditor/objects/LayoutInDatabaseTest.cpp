// Binary form objects in real databases of a temporary folder: objects
// copied with their methods from one database and pasted into another
// opened after it (the method travels on the clipboard and becomes a new
// method resource where the objects land, with the same code; a method
// that does not read is refused and its object comes without); field
// objects choosing their field by name in the structure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/IDBResourceStore.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/runtime/VFormDragDrop.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridView.h"
#include "language/tokens/V8ZTokens.h"
#include "opening/V8ZDatabase_application.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/gui/VScrap.h"
#include "platform/mac/IFFChunks.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "tests/support/ApplicationStrings.h"
#include "forms/records/VDisplayFormat.h"
#include "values/VLocalizedStrings.h"

namespace fs = std::filesystem;

namespace {

// Four characters packed with the first in the highest byte, the resource type MethodText asks
// for. On a little-endian machine the same value lies in memory in the opposite order, which is
// how the clipboard search in the first test spells it.
constexpr uint32_t kMethodType = uint32_t('C') << 24 | uint32_t('C') << 16 | uint32_t('8') << 8 | 'Z';

// Gives each test an empty folder, a home directory inside it and no host database. Tests get
// their databases from Open and read methods back through MethodText, so what they compare has
// passed through a resource store and not just through memory.
class LayoutInDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs running at the same time apart. Tests within one
        // process share the path.
        fRoot = fs::temp_directory_path() / ("clipboard_methods_" + std::to_string(::getpid()));
        // Several tests create a database called Source or Target, so files left at this path
        // would collide with the new ones.
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        // The last argument of setenv overwrites values already set, so code that looks up its
        // folders through these variables lands under fRoot and not in the user's own settings.
        // The variables stay set after the test; the next SetUp makes the folder again at the same
        // path.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        ovak::InstallBinaryFormModel();
        // Cleared here and again in TearDown, so no test starts with the host database of another.
        ovak::SetHostDatabase(nullptr);
    }
    void TearDown() override
    {
        ovak::SetHostDatabase(nullptr);
        // Errors raised during a test are dropped here, otherwise the next test would start with
        // them in its context.
        ovak::VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    // Writes an XML definition with the single table Person, builds the structure file from it and
    // opens the result. The order of the elements in inFields gives the field numbers the tests
    // rely on: the second field element is field 2. A failed opening is reported here and also
    // returned as null, so callers assert on the result before using it.
    ovak::V8ZDatabase_application* Open(const std::string& inName,
                                        const std::string& inFields = "<field name=\"ID\" type=\"4\"/>")
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // definition must be complete on disk before CreateDatabaseStructureFromDefinition reads
        // it below.
        std::ofstream(fRoot / (inName + ".xml"))
            << "<base name=\"" << inName << "\"><table name=\"Person\">" << inFields << "</table></base>";
        // A VFile names a path. AdoptRef takes over the reference that new created, so the object
        // is released when Open returns.
        auto structure =
            ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fRoot / (inName + ".8ZB")).c_str()))));
        auto data =
            ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fRoot / (inName + ".8ZD")).c_str()))));
        auto definition =
            ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fRoot / (inName + ".xml")).c_str()))));
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function returns a pointer.
        EXPECT_TRUE(ovak::CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
        // Anything the creation reported is dropped, so that opening starts with an empty error
        // context.
        ovak::VErrorContext::Current().Clear();
        auto params = ovak::AdoptRef(new ovak::VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        ovak::V8ZDatabase_application* database = ovak::V8ZDatabase_application_impl::Open(params.Get(), false, true);
        EXPECT_NE(database, nullptr) << inName;
        return database;
    }
    // The method's code as text, or "(none)".
    std::string MethodText(ovak::V8ZDatabase* inDatabase, int32_t inID)
    {
        // Three outcomes are kept apart: the text, "(none)" when the store has no such resource,
        // and "(damaged)" when there is one but its bytes give no tokens. A test that compares two
        // results should first rule out "(none)", or two missing methods would count as equal.
        ovak::VBlobWithPtr blob;
        bool swap = false;
        if (inDatabase->GetFirstResourceStore()->GetResBlob(kMethodType, inID, false, blob, &swap) != 0)
            return "(none)";
        short error = 0;
        V8ZTokens* tokens = V8ZTokens::CreateTokens(blob.GetDataPtr(), blob.GetSize(), &error);
        if (tokens == nullptr)
            return "(damaged)";
        ovak::VString text;
        tokens->GetText(nullptr, 0, text);
        // The text has been copied into the string by now, so the reference CreateTokens gave can
        // go.
        tokens->Release();
        return text.ToStdString();
    }

    fs::path fRoot;
    ovak::V8ZDatabase_application* fSource = nullptr;
    ovak::V8ZDatabase_application* fTarget = nullptr;
};

// Follows one method from the source's store through the clipboard to the target's store, then
// repeats the paste with the method's bytes spoiled. The code is compared as text and not by
// number, because each database gives out its own numbers.
TEST_F(LayoutInDatabase, ACopiedMethodBecomesAMethodOfTheDatabaseItIsPastedInto)
{
    // Copied in one database; the application then opens the other, the
    // clipboard kept.
    fSource = Open("Source");
    ASSERT_NE(fSource, nullptr);
    V8ZTokens* code =
        V8ZTokens::CreateTokens(nullptr, interp_test::EnglishLanguage(), false, nullptr, ovak::VString("$x:=1+2"));
    ASSERT_NE(code, nullptr);
    int sourceID = 0;
    // Stores the tokens as a new method of the source and writes its number to sourceID; 0 means
    // success. The tokens can be released afterwards, since MethodText reads the stored copy.
    ASSERT_EQ(code->AddResource(fSource, &sourceID), 0);
    code->Release();
    const std::string sourceText = MethodText(fSource, sourceID);
    // Without this check a method missing on both sides would give "(none)" twice and pass the
    // comparison after the paste.
    ASSERT_NE(sourceText, "(none)");

    VIFFLayoutContent source;
    source.SetDatabase(fSource);
    auto* button = static_cast<VarObject*>(source.CreateNewObject(14, Point{10, 10}, true, true));
    // The object refers to its method by number, and that number has a meaning in the source
    // database alone. This is why the paste must give the copy a new one.
    button->fNumProc = sourceID;
    // A second object without a method, to show that such an object travels along unharmed.
    LayoutObject* frame = source.CreateNewObject(1, Point{40, 40}, true, true);
    // The selection is rebuilt from nothing, so the clipboard holds exactly the button and the
    // frame.
    source.DeselectAll();
    button->SelectObject();
    frame->SelectObject();
    ovak::VScrap scrap;
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, true));
    std::vector<uint8_t> picture;
    ovak::VString kind;
    EXPECT_TRUE(scrap.GetPictureData(kind, picture)) << "the clipboard holds a preview";

    fTarget = Open("Target");
    ASSERT_NE(fTarget, nullptr);
    VIFFLayoutContent target;
    target.SetDatabase(fTarget);
    // The target has an object of the button's name already.
    target.CreateNewObject(14, Point{0, 0}, true, true)->SetName(button->GetName());
    ASSERT_TRUE(target.PasteLayoutObjectFromScrap(&scrap));
    // After a paste the new objects are the selection. They come in the order they had in the
    // source, so index 0 is the button.
    const std::vector<LayoutObject*> pasted = target.GetSelection();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_FALSE(pasted[0]->GetName().EqualToString(button->GetName())) << "the name was made unique";
    // The number is looked up in fTarget below. It may happen to equal sourceID, so the test asks
    // that it is not zero and that its code matches, not that it differs.
    const int32_t pastedID = static_cast<VarObject*>(pasted[0])->fNumProc;
    ASSERT_NE(pastedID, 0) << "the method was not carried";
    EXPECT_EQ(MethodText(fTarget, pastedID), sourceText);

    // A carried method that does not read is refused.
    std::vector<uint8_t> form;
    ASSERT_TRUE(scrap.GetData(ovak::VString(SCRAP_KIND_LAYOUT_OBJECT), form));
    const char tag[4] = {'Z', '8', 'C', 'C'};   // "CC8Z" as this machine writes it
    // One method was copied, so the first match is the start of its chunk.
    auto at = std::search(form.begin(), form.end(), std::begin(tag), std::end(tag));
    ASSERT_NE(at, form.end());
    int32_t size = 0;
    // The chunk is a four-byte tag, a four-byte size in the machine's own order, then the data.
    // The size is fetched with memcpy because its place in the byte vector need not be aligned for
    // an int32_t.
    std::memcpy(&size, &*(at + 4), 4);
    // The data alone is overwritten; tag and size stay. With a size of 20, the bytes from at + 8
    // up to at + 27 change, so a reader can still step over the chunk to what follows and the
    // method is the one part that fails.
    std::fill(at + 8, at + 8 + size, uint8_t(0xFF));
    ovak::VScrap damaged;
    ASSERT_TRUE(damaged.PutData(ovak::VString(SCRAP_KIND_LAYOUT_OBJECT), form));
    VIFFLayoutContent other;
    other.SetDatabase(fTarget);
    // The paste still succeeds and brings both objects. Refusing the method must not cost the user
    // the object.
    ASSERT_TRUE(other.PasteLayoutObjectFromScrap(&damaged));
    ASSERT_EQ(other.GetSelection().size(), 2u);
    // Zero means no method. Keeping the source's number would leave the button pointing at
    // whatever the target has under it.
    EXPECT_EQ(static_cast<VarObject*>(other.GetSelection()[0])->fNumProc, 0);
}

// A library picture's reference typed into the property list is looked up
// in the picture library of the form's database: the picture's name and
// number, its number alone (the name taken) or its name alone; one that
// names no picture there, or a form without a database, beeps and changes
// nothing, a negative number needs no library.
TEST_F(LayoutInDatabase, APictureReferenceIsLookedUpInTheDatabasesPictureLibrary)
{
    fSource = Open("Pictures");
    ASSERT_NE(fSource, nullptr);
    // A small image handed over as bytes, so the test needs no picture file. Its content plays no
    // part here: the library entry just has to exist under a name and a number.
    static const uint8_t kPixel[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                     0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                                     0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
                                     0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
                                     0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    ovak::VPicture pixel;
    ASSERT_EQ(pixel.FromPtr(kPixel, sizeof kPixel, ovak::VString(".png")), ovak::VE_OK);
    // The application makes the picture manager of each database it opens.
    ovak::V8ZPictureManager::CreateForDatabase(fSource);
    // Takes the manager away from the database when the test ends, also when an ASSERT returns
    // early. It is declared before the manager reference below, and locals are destroyed in
    // reverse order, so that reference is gone before the manager is unregistered.
    struct Unregister {
        ovak::V8ZDatabase* database;
        ~Unregister() { ovak::V8ZPictureManager::SetManager(database, nullptr); }
    } unregister{fSource};
    // RetainManager returns a counted reference; AdoptRef takes it over without counting it a
    // second time.
    ovak::VRefPtr<ovak::V8ZPictureManager> manager = ovak::AdoptRef(ovak::V8ZPictureManager::RetainManager(fSource));
    ASSERT_TRUE(manager && manager->GetPictureLibrary() != nullptr);
    // AddPicture writes the number it gave the picture here. The cases below are built from it, so
    // they hold whatever number that is.
    int32_t logo = 0;
    ASSERT_EQ(manager->GetPictureLibrary()->AddPicture(nullptr, logo, ovak::VString("logo"), pixel,
                                                       ovak::VPictureLibrary::kAddNewID),
              ovak::VE_OK);

    // One typed text and its two expected results. If the picture got number 1, then "1" and
    // "LOGO" both end as "logo/1" in the object and in the command, the name in the library's
    // spelling. "logo/2" names no picture, so the object stays at "old/3" and the command keeps
    // the typed "logo/2".
    struct Case {
        std::string typed;
        bool withDatabase;
        std::string reference;   // what the object answers after
        std::string echoed;      // what the command holds after
    } cases[] = {
        {"logo/" + std::to_string(logo), true, "logo/" + std::to_string(logo), "logo/" + std::to_string(logo)},
        {std::to_string(logo), true, "logo/" + std::to_string(logo), "logo/" + std::to_string(logo)},
        {"LOGO", true, "logo/" + std::to_string(logo), "logo/" + std::to_string(logo)},
        {"logo/" + std::to_string(logo + 1), true, "old/3", "logo/" + std::to_string(logo + 1)},
        {"nothing", true, "old/3", "nothing"},
        {std::to_string(logo), false, "old/3", std::to_string(logo)},
        {"-5", false, "-5", "-5"},
    };
    // Each case gets a document and an object of its own, so an accepted reference cannot leak
    // into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + (c.withDatabase ? " in the database" : " without one"));
        VIFFLayoutContent doc;
        if (c.withDatabase)
            doc.SetDatabase(fSource);
        auto* picture = new LibraryImageObject();
        picture->SetBounds(Rect{0, 0, 20, 20});
        // A starting reference of "old/3", which matches no typed text, makes an unchanged object
        // easy to tell from a changed one.
        picture->SetPictName(ovak::VString("old"));
        picture->SetPictID(3);
        doc.AppendObject(1, picture);
        // The document applies a property to its selected objects, so the picture must be selected
        // first.
        picture->SelectObject();
        ovak::VJSONLayoutCommand command;
        command.SetString(ovak::VString(c.typed.c_str()), false);
        // The answer is true for refused texts as well, so it does not tell whether the reference
        // was taken. The two comparisons below do.
        EXPECT_TRUE(doc.SetProperty(352, &command)) << "answered in every case";
        EXPECT_EQ(picture->GetReference().ToStdString(), c.reference);
        EXPECT_EQ(command.GetString().ToStdString(), c.echoed);
    }
}

// A library picture draws, in the editor and the previews, the picture its
// number names in the form's database's library; one of a number the
// library does not have, or in a form without a database, draws its frame.
TEST_F(LayoutInDatabase, ALibraryPictureDrawsThePictureOfTheDatabasesLibrary)
{
    fSource = Open("Drawn");
    ASSERT_NE(fSource, nullptr);
    ovak::V8ZPictureManager::CreateForDatabase(fSource);
    // The same guard as in the previous test: it unregisters the manager on every way out of the
    // function.
    struct Unregister {
        ovak::V8ZDatabase* database;
        ~Unregister() { ovak::V8ZPictureManager::SetManager(database, nullptr); }
    } unregister{fSource};
    ovak::VRefPtr<ovak::V8ZPictureManager> manager = ovak::AdoptRef(ovak::V8ZPictureManager::RetainManager(fSource));
    ASSERT_TRUE(manager && manager->GetPictureLibrary() != nullptr);
    // The library picture is drawn in memory and encoded as PNG; the drawing context is gone once
    // the block ends.
    std::vector<uint8_t> png;
    {
        ovak::VImageGraphicContext source(4, 4);
        source.SetFillColor(ovak::VColor(0, 0, 255));
        source.FillRect(ovak::VRect{0, 0, 4, 4});
        ASSERT_TRUE(source.GetPNGBytes(png));
    }
    ovak::VPicture blue;
    ASSERT_EQ(blue.FromPtr(png.data(), png.size(), ovak::VString(".png")), ovak::VE_OK);
    int32_t id = 0;
    ASSERT_EQ(manager->GetPictureLibrary()->AddPicture(nullptr, id, ovak::VString("sky"), blue,
                                                       ovak::VPictureLibrary::kAddNewID),
              ovak::VE_OK);
    // The first case is the one where number and database agree. The second asks for a number one
    // past the added picture, the third has the right number but no library to look in.
    struct Case {
        int number;
        bool withDatabase, blue;
    } cases[] = {{id, true, true}, {id + 1, true, false}, {id, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + (c.withDatabase ? " in the database" : " without one"));
        VIFFLayoutContent doc;
        if (c.withDatabase)
            doc.SetDatabase(fSource);
        auto* picture = new LibraryImageObject();
        picture->SetBounds(Rect{0, 0, 20, 20});
        // The object takes a 16-bit number, so the library's number has to fit that range.
        picture->SetPictID(int16_t(c.number));
        // The name is right in all three cases. That the second case still draws no picture shows
        // that the number decides and the name is no fallback.
        picture->SetPictName(ovak::VString("sky"));
        doc.AppendObject(1, picture);
        ovak::VImageGraphicContext image(20, 20);
        // A white ground makes an undrawn middle differ from the blue picture.
        image.SetFillColor(ovak::VColor(255, 255, 255));
        image.FillRect(ovak::VRect{0, 0, 20, 20});
        doc.DrawPreview(image, false, 1, false, nullptr, Rect{0, 0, 20, 20}, 0, 0);
        // The middle of the 20 by 20 image, well away from the edge where a frame would be drawn.
        const ovak::VColor inside = image.GetPixel(10, 10);
        // Blue alone would not do, because the white ground also has a blue value of 255. Red
        // tells them apart: 0 in the picture, 255 on the ground.
        EXPECT_EQ(inside.GetBlue() == 255 && inside.GetRed() == 0, c.blue);
    }
}

// The members of a copied group carry their methods too, nested groups
// included; pasted, each member has a method of the target of the same
// code.
TEST_F(LayoutInDatabase, MembersOfACopiedGroupCarryTheirMethods)
{
    fSource = Open("Source");
    ASSERT_NE(fSource, nullptr);
    // Stores a text as a new method of the source and returns its number. It uses EXPECT because a
    // lambda that returns a value cannot hold an ASSERT.
    auto addMethod = [this](const char* inText) {
        V8ZTokens* code =
            V8ZTokens::CreateTokens(nullptr, interp_test::EnglishLanguage(), false, nullptr, ovak::VString(inText));
        EXPECT_NE(code, nullptr);
        int id = 0;
        EXPECT_EQ(code->AddResource(fSource, &id), 0);
        code->Release();
        return id;
    };
    const int first = addMethod("$x:=1+2"), second = addMethod("$y:=3*4");
    const std::vector<std::string> texts{MethodText(fSource, first), MethodText(fSource, second)};
    // The two codes must differ, or methods swapped between the members would go unnoticed.
    ASSERT_NE(texts[0], texts[1]);

    VIFFLayoutContent source;
    source.SetDatabase(fSource);
    auto* outer = static_cast<VarObject*>(source.CreateNewObject(14, Point{10, 10}, true, true));
    outer->fNumProc = first;
    auto* inner = static_cast<VarObject*>(source.CreateNewObject(14, Point{60, 10}, true, true));
    inner->fNumProc = second;
    LayoutObject* frame = source.CreateNewObject(1, Point{60, 60}, true, true);
    source.DeselectAll();
    inner->SelectObject();
    frame->SelectObject();
    // Groups the selection, here the inner button and the frame. The second call below puts this
    // group and the outer button into another, which gives outer, then a nested group of inner and
    // frame.
    GroupObject* nested = source.Group();
    ASSERT_NE(nested, nullptr);
    source.DeselectAll();
    outer->SelectObject();
    nested->SelectObject();
    ASSERT_NE(source.Group(), nullptr);
    source.DeselectAll();
    ovak::VScrap scrap;
    // Nothing is selected at this point and the second argument is false, where the other tests
    // select objects and pass true. The group is copied all the same.
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, false));

    fTarget = Open("Target");
    ASSERT_NE(fTarget, nullptr);
    VIFFLayoutContent target;
    target.SetDatabase(fTarget);
    ASSERT_TRUE(target.PasteLayoutObjectFromScrap(&scrap));
    // The selection holds the outer group alone; its members are reached through the iterator.
    ASSERT_EQ(target.GetSelection().size(), 1u);
    LayoutObject* group = target.GetSelection()[0];
    ASSERT_TRUE(group->IsGroup());
    std::vector<std::string> methods;
    // The walk goes down into the nested group. The cast lets the two buttons through, in the
    // order outer, inner, which is the order of texts.
    for (LayoutGroupIterator it(group, true, true); it.GetCurrent() != nullptr; it.Advance())
        if (auto* var = dynamic_cast<VarObject*>(it.GetCurrent()))
            methods.push_back(var->fNumProc == 0 ? "(no method)" : MethodText(fTarget, var->fNumProc));
    // One comparison covers the number of methods, their order and their code. A lost method shows
    // up as "(no method)".
    EXPECT_EQ(methods, texts);
}

}   // namespace

namespace {

// A list box copied from one database into another keeps its columns; a
// column method of the source travels with its column and becomes a method
// of the target, one the source does not have is dropped.
TEST_F(LayoutInDatabase, AListBoxPastedIntoAnotherDatabaseKeepsItsColumnsAndOnlyTheMethodsItCarries)
{
    fSource = Open("Source");
    ASSERT_NE(fSource, nullptr);
    V8ZTokens* code =
        V8ZTokens::CreateTokens(nullptr, interp_test::EnglishLanguage(), false, nullptr, ovak::VString("$c:=2*21"));
    ASSERT_NE(code, nullptr);
    int columnMethod = 0;
    ASSERT_EQ(code->AddResource(fSource, &columnMethod), 0);
    code->Release();
    const std::string columnText = MethodText(fSource, columnMethod);

    VIFFLayoutContent source;
    source.SetDatabase(fSource);
    auto* grid = dynamic_cast<VLayoutGrid*>(source.CreateNewObject(37, Point{10, 10}, true, true));
    ASSERT_NE(grid, nullptr);
    // A new list box has one column; two more inserted at position 2 make three.
    grid->InsertColumns(2, 2);
    source.NameNewSubObjects(grid);
    // Column 1 gets a method that exists, column 2 stays without one and column 3 gets a number
    // with nothing behind it, so the paste meets all three situations at once.
    grid->SetColumnProc(1, columnMethod);
    grid->SetColumnProc(3, 999999);   // names no method of the source
    source.DeselectAll();
    grid->SelectObject();
    ovak::VScrap scrap;
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, true));

    fTarget = Open("Target");
    ASSERT_NE(fTarget, nullptr);
    VIFFLayoutContent target;
    target.SetDatabase(fTarget);
    // The target has a column of the first column's name already.
    auto* other = dynamic_cast<VLayoutGrid*>(target.CreateNewObject(37, Point{200, 10}, true, true));
    ASSERT_NE(other, nullptr);
    // Giving a column of the target this name forces the paste to rename the first column of the
    // copy.
    const ovak::VString taken = grid->_GetSubObject(1, 1)->GetName();
    other->_GetSubObject(1, 1)->SetName(taken);
    ASSERT_TRUE(target.PasteLayoutObjectFromScrap(&scrap));
    const std::vector<LayoutObject*> pasted = target.GetSelection();
    ASSERT_EQ(pasted.size(), 1u);
    auto* copy = dynamic_cast<VLayoutGrid*>(pasted[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetColumnCount(), 3u);
    EXPECT_FALSE(copy->_GetSubObject(1, 1)->GetName().EqualToString(taken)) << "the column's name was made unique";
    // A column's name is held both by its sub-object and by the grid view. Renaming has to change
    // both.
    EXPECT_TRUE(copy->GetGridView()->GetColumn(1)->GetName().EqualToString(copy->_GetSubObject(1, 1)->GetName()));
    const int32_t carried = copy->_GetSubObject(1, 1)->fNumProc;
    ASSERT_NE(carried, 0) << "the column method was not carried";
    EXPECT_EQ(MethodText(fTarget, carried), columnText);
    // This column had no method in the source and must not gain one.
    EXPECT_EQ(copy->_GetSubObject(2, 1)->fNumProc, 0);
    EXPECT_EQ(copy->_GetSubObject(3, 1)->fNumProc, 0) << "a method the source lacks is dropped";

    // Packed, the target's form carries the new method in the column.
    std::vector<uint8_t> packed;
    // Packing and reading back shows that the number reached the form's data and not just the
    // objects in memory. The second document has no database, so what it answers comes from the
    // packed form.
    ASSERT_EQ(target.PackFormat(packed), kIFFOkay);
    VIFFLayoutContent again;
    ASSERT_EQ(again.ReadLayout(packed.data(), packed.size()), kIFFOkay);
    VLayoutGrid* read = nullptr;
    // The form holds two list boxes, so the copy is found by its name. Page 0 and the last page
    // are both searched.
    for (int16_t page = 0; page <= again.GetLastPage(); ++page)
        for (LayoutObject* o = again.GetFirstObject(page); o != nullptr; o = o->GetNextObject())
            if (o->GetName().EqualToString(copy->GetName()))
                read = dynamic_cast<VLayoutGrid*>(o);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetGridView()->GetColumn(1)->GetScript(), carried);
    EXPECT_EQ(read->GetGridView()->GetColumn(3)->GetScript(), 0);
}

// The column menu's duplicate gives the copy a method of its own, the
// same code under a new number; a column whose method is not in the
// database is copied without one. One undo takes the copy back.
TEST_F(LayoutInDatabase, ADuplicatedListBoxColumnComesWithACopyOfItsMethod)
{
    fSource = Open("Source");
    ASSERT_NE(fSource, nullptr);
    V8ZTokens* code =
        V8ZTokens::CreateTokens(nullptr, interp_test::EnglishLanguage(), false, nullptr, ovak::VString("$d:=7"));
    ASSERT_NE(code, nullptr);
    int columnMethod = 0;
    ASSERT_EQ(code->AddResource(fSource, &columnMethod), 0);
    code->Release();

    VIFFLayoutContent doc;
    doc.SetDatabase(fSource);
    auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 10}, true, true));
    ASSERT_NE(grid, nullptr);
    // One column inserted beside the first makes two.
    grid->InsertColumns(2, 1);
    doc.NameNewSubObjects(grid);
    grid->SetColumnProc(2, columnMethod);
    grid->SetColumnProc(1, 999999);   // names no method of the database
    // The packed form before any command, kept to compare with the form after the undos.
    std::vector<uint8_t> before;
    ASSERT_EQ(doc.PackFormat(before), kIFFOkay);

    // The click picks column 2, and the column command then works on it.
    ASSERT_TRUE(grid->ClickPart(1, 2, 0, 1));
    ASSERT_TRUE(doc.RunListBoxColumnCommand(grid, 102));
    ASSERT_EQ(grid->GetColumnCount(), 3u);
    // The copy sits at the anchor, the source after it.
    const int32_t copied = grid->GetGridView()->GetColumn(2)->GetScript();
    // With the copy at position 2 the source column has moved to 3, still with its own method.
    EXPECT_EQ(grid->GetGridView()->GetColumn(3)->GetScript(), columnMethod);
    ASSERT_NE(copied, 0);
    EXPECT_NE(copied, columnMethod);
    // The grid view and the sub-object both hold the method number, so they are checked against
    // each other.
    EXPECT_EQ(grid->_GetSubObject(2, 1)->fNumProc, copied);
    EXPECT_EQ(MethodText(fSource, copied), MethodText(fSource, columnMethod));

    // Now column 1, whose number names no method. The command still succeeds, and the copy gets 0
    // rather than the dead number.
    ASSERT_TRUE(grid->ClickPart(1, 1, 0, 1));
    ASSERT_TRUE(doc.RunListBoxColumnCommand(grid, 102));
    EXPECT_EQ(grid->GetGridView()->GetColumn(1)->GetScript(), 0);
    EXPECT_EQ(grid->_GetSubObject(1, 1)->fNumProc, 0);

    // Two columns were duplicated, so it takes two undos to get back to the start.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    std::vector<uint8_t> undone;
    ASSERT_EQ(doc.PackFormat(undone), kIFFOkay);
    // Equal bytes mean that columns, names and method numbers are all back. The comparison covers
    // the form, not the method resources in the database.
    EXPECT_EQ(undone, before);
}

TEST_F(LayoutInDatabase, FieldObjectsChooseTheirFieldByNameInTheStructure)
{
    ovak::V8ZDatabase_application* database =
        Open("Fields", "<field name=\"ID\" type=\"4\"/><field name=\"Photo\" type=\"12\"/>"
                       "<field name=\"Done\" type=\"1\"/>");
    ASSERT_NE(database, nullptr);
    VIFFLayoutContent doc;
    doc.SetDatabase(database);
    // The form's table is Person, where ID is field 1, Photo 2 and Done 3. The new field object
    // starts on the first, as the name read back below shows.
    doc.SetFormTable(1);
    auto* field = static_cast<FieldObject*>(doc.CreateNewObject(12, Point{10, 10}, true, true));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetStructure(), nullptr);
    // Sends a property straight to the object, as text when inText is given and otherwise as the
    // number inLong.
    auto set = [&](int32_t inID, const char* inText, int32_t inLong = 0) {
        ovak::VJSONLayoutCommand command;
        if (inText != nullptr)
            command.SetString(ovak::VString(inText), false);
        else
            command.SetLong(inLong, false);
        bool refresh = false, redraw = false;
        return field->SetProperty(inID, &command, refresh, redraw);
    };
    auto get = [&](int32_t inID) {
        ovak::VJSONLayoutCommand command;
        EXPECT_TRUE(field->GetProperty(inID, &command));
        return command;
    };
    EXPECT_EQ(get(251).GetString(), ovak::VString("ID"));
    EXPECT_EQ(field->GetVIObjKindForAutomaticFont(), 8);

    // A picture field, in any letter case: dragging, dropping, automatic
    // drop and the context menu, the picture format 4.
    EXPECT_TRUE(set(251, "pHoTo"));
    EXPECT_EQ(field->fFieldNumber, 2);
    EXPECT_EQ(field->GetDataType(), 3);
    EXPECT_TRUE(field->fDraggable && field->fDroppable);
    EXPECT_EQ(field->fAutoDrop, 1);
    EXPECT_EQ(field->fContextMenu, 1);
    EXPECT_EQ(field->GetPictureStdFormat(), 4);

    // A boolean field: a check box titled with its name, then two texts.
    EXPECT_TRUE(set(251, "done"));
    EXPECT_EQ(field->GetDataType(), 6);
    EXPECT_EQ(get(252).GetLong(), 1);
    EXPECT_EQ(field->GetVIObjKindForAutomaticFont(), 6);
    EXPECT_TRUE(set(252, nullptr, 2));
    EXPECT_EQ(get(252).GetLong(), 2);
    EXPECT_EQ(field->GetVIObjKindForAutomaticFont(), 5);
    EXPECT_TRUE(set(252, nullptr, 1));
    // The title comes from the structure, so it reads "Done" although "done" was typed.
    EXPECT_EQ(field->GetFormatNthString(1), ovak::VString("Done"));

    // A name the table does not have keeps the field.
    EXPECT_TRUE(set(251, "Nobody"));
    // Still 3, the field chosen before, although the property was answered with true.
    EXPECT_EQ(field->fFieldNumber, 3);

    // Undone steps read the form back: its field objects find their table
    // again.
    doc.DeselectAll();
    field->SelectObject();
    ovak::VJSONLayoutCommand left;
    // Any change made through the document would serve; it gives Undo a step to take back.
    left.SetLong(40, false);
    ASSERT_TRUE(doc.SetProperty(210, &left));
    ASSERT_TRUE(doc.Undo());
    // The object is fetched from the page again and the old field pointer is no longer used,
    // because reading the form back makes new objects.
    ASSERT_NE(static_cast<FieldObject*>(doc.GetFirstObject(1))->GetStructure(), nullptr);
}

TEST_F(LayoutInDatabase, FieldsShowTheStandardFormatsOfTheirKindByName)
{
    ApplicationStrings strings;
    ovak::V8ZDatabase_application* database =
        Open("Formats", "<field name=\"Born\" type=\"8\"/><field name=\"Start\" type=\"9\"/>"
                        "<field name=\"Photo\" type=\"12\"/><field name=\"Name\" type=\"10\"/>");
    ASSERT_NE(database, nullptr);
    // Fetches one string of a list and insists that it is not empty. An empty expected text would
    // also match a field that shows nothing.
    auto item = [](int inList, int inItem) {
        ovak::VString text;
        gs(text, inList, inItem);
        EXPECT_FALSE(text.IsEmpty()) << inList << " " << inItem;
        return text.ToStdString();
    };
    auto coded = [](uint8_t inKind, uint8_t inCode) {
        BinaryUnion format;
        MakeCodedDisplayFormat(inKind, inCode, false, format);
        return format;
    };
    // A format given as text, unlike the coded ones built above.
    BinaryUnion words;
    VStringToDisplayFormat(ovak::VString("@@"), words);
    struct Case {
        const char* what;
        int16_t field;
        BinaryUnion format;
        bool answer;
        std::string shown;
    };
    // A coded format is shown as the string at the position of its code in the list for its kind:
    // code 5 on the date field gives item 5 of list 73. A text format is shown as it stands on the
    // text field, but gives no answer on a date.
    const Case cases[] = {
        {"date", 1, coded(4, 5), true, item(73, 5)},
        {"time", 2, coded(11, 1), true, item(148, 1)},
        {"picture", 3, coded(3, 2), true, item(75, 2)},
        {"a text on a date", 1, words, false, ""},   // no standard format
        {"a text", 4, words, true, "@@"},
        {"nothing", 4, BinaryUnion{}, false, ""},
    };
    for (const Case& c : cases) {
        // The object belongs to no document, so its table, field and structure are set by hand
        // before the format can be judged by the field's kind.
        FieldObject field;
        field.fTableNumber = 1;
        field.fFieldNumber = c.field;
        field.SetStructure(ovak::GetCritHandle(database, 1));
        field.fFormat = c.format;
        ovak::VString shown;
        EXPECT_EQ(field.GetDisplayFormat(shown), c.answer) << c.what;
        EXPECT_EQ(shown.ToStdString(), c.shown) << c.what;
        ovak::VJSONLayoutCommand row;
        // The property is answered even where GetDisplayFormat says false; its text is then empty.
        ASSERT_TRUE(field.GetProperty(170, &row)) << c.what;
        EXPECT_EQ(row.GetString().ToStdString(), c.shown) << c.what;
    }
}

TEST_F(LayoutInDatabase, ANewFieldObjectTakesTheDefaultsOfItsFieldsKind)
{
    ovak::V8ZDatabase_application* database =
        Open("Defaults", "<field name=\"Photo\" type=\"12\"/><field name=\"ID\" type=\"4\"/>");
    ASSERT_NE(database, nullptr);
    VIFFLayoutContent doc;
    doc.SetDatabase(database);
    // A new field object is never a picture field: it takes the next field.
    auto* made = static_cast<FieldObject*>(doc.CreateNewObject(12, Point{0, 0}, true, true));
    ASSERT_NE(made, nullptr);
    // Photo is field 1 and is passed over, which leaves ID, field 2.
    EXPECT_EQ(made->fFieldNumber, 2);
    EXPECT_FALSE(made->fDraggable || made->fDroppable);
    // Given the picture field, it takes a picture's defaults.
    FieldObject photo;
    // Table, field and structure have to be in place before DefaultObject, which picks the
    // defaults from the kind of the field it finds there.
    photo.fTableNumber = 1;
    photo.fFieldNumber = 1;
    photo.SetStructure(ovak::GetCritHandle(database, 1));
    photo.DefaultObject();
    EXPECT_EQ(photo.GetDataType(), 3);
    EXPECT_TRUE(photo.fDraggable && photo.fDroppable);
    EXPECT_EQ(photo.fVerticalScrollBar, 1);
    EXPECT_EQ(photo.GetPictureStdFormat(), 4);
}

}   // namespace

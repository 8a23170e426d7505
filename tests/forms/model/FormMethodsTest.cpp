// Methods and data sources of JSON forms: method texts, compiled method
// references with their digest (checked against md5sum), stale and
// malformed references, type hints both ways, and formulas written in the
// language's spelling.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "database/V8ZDatabase.h"
#include "forms/model/VJSONForm.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VTime.h"
#include "resources/CPseudoResContainer.h"
#include "tests/forms/support/FormJSON.h"

using namespace ovak;
using formstest::Str;

namespace {

// Resource type of compiled methods, the first half of each key in StampStore.
constexpr uint32_t kCC8Z = 0x4343385Au;   // "CC8Z"

// A store that knows the size and the modification time of its resources.
class StampStore : public CPseudoResContainer {
public:
    struct Entry {
        int32_t size;
        int64_t stamp;
    };
    // Keyed by resource type and number. Tests change entries directly to imitate a resource being
    // rewritten.
    std::map<std::pair<uint32_t, int32_t>, Entry> fEntries;

    // A resource that is not in the map has size -1, which keeps it apart from an empty one.
    int32_t GetResSize(uint32_t inType, int32_t inID) override
    {
        auto it = fEntries.find({inType, inID});
        return it == fEntries.end() ? -1 : it->second.size;
    }
    // For an unknown resource the result is false and outTime is left alone.
    bool GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime) override
    {
        auto it = fEntries.find({inType, inID});
        if (it == fEntries.end())
            return false;
        outTime.FromStamp(it->second.stamp);
        return true;
    }
};

// Differs from the plain database only in being a project, which changes how a compiled reference
// is read.
class ProjectDatabase : public V8ZDatabase {
public:
    bool IsProject() const override { return true; }
};

// The digest md5sum gives for the 16 bytes of a reference.
std::string Md5sumOf(int32_t inID, int32_t inSize, int64_t inStamp)
{
    // The digest is worked out by an outside tool, so the check does not rest on the code under
    // test.
    std::string path = (std::filesystem::temp_directory_path() / "ovak-cc8z-XXXXXX").string();
    int fd = ::mkstemp(path.data());
    EXPECT_GE(fd, 0);
    // Layout of the digested bytes: the identifier at 0 to 3, the size at 4 to 7 and the stamp at
    // 8 to 15, in the machine's own byte order and without padding.
    uint8_t bytes[16];
    std::memcpy(bytes, &inID, 4);
    std::memcpy(bytes + 4, &inSize, 4);
    std::memcpy(bytes + 8, &inStamp, 8);
    EXPECT_EQ(::write(fd, bytes, sizeof bytes), 16);
    ::close(fd);
    std::string command = std::string("md5sum ") + path;
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[128];
        // fgets returns at most 127 characters at a time, so the pieces are joined until the pipe
        // ends.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    ::unlink(path.c_str());
    // md5sum prints the digest, blanks and then the path, so the part before the first blank is
    // the digest. If the command gave nothing the result is empty, which the caller's length check
    // catches.
    return out.substr(0, out.find(' '));
}

// Fixture with a binary database whose resources are two compiled methods, 42 and 7. Number 43 is
// deliberately absent and serves as the unknown method.
class FormMethods : public ::testing::Test {
protected:
    void SetUp() override
    {
        fStore = new StampStore;
        fStore->fEntries[{kCC8Z, 42}] = {1234, 63900000000123};
        fStore->fEntries[{kCC8Z, 7}] = {16, 63900000009999};
        fDatabase = AdoptRef(new V8ZDatabase());
        fDatabase->SetFirstResourceContainer(fStore);
    }
    void TearDown() override
    {
        // Detach before deleting: fDatabase is a member and outlives TearDown, so it would
        // otherwise keep a pointer to a freed store.
        fDatabase->SetFirstResourceContainer(nullptr);
        delete fStore;
    }
    // Owned by the fixture; the database is only handed the raw pointer.
    StampStore* fStore = nullptr;
    VRefPtr<V8ZDatabase> fDatabase;
};

}  // namespace

TEST_F(FormMethods, CompiledMethodDigestMatchesMd5sum)
{
    std::string expected = Md5sumOf(42, 1234, 63900000000123);
    // An MD5 digest is 32 hexadecimal digits; any other length means that md5sum did not run
    // properly, and the comparisons would say nothing.
    ASSERT_EQ(expected.size(), 32u);
    EXPECT_EQ(Str(VJSONForm::GetCC8ZIDDigest(fDatabase.Get(), 42)), expected);
    // Zero stands for no method and 43 has no resource; both give an empty digest.
    EXPECT_EQ(Str(VJSONForm::GetCC8ZIDDigest(fDatabase.Get(), 0)), "");
    EXPECT_EQ(Str(VJSONForm::GetCC8ZIDDigest(fDatabase.Get(), 43)), "");

    VRefPtr<VJSONObject> json(new VJSONObject, false);
    VJSONForm::ConvertCC8ZIDToJSON(fDatabase.Get(), json.Get(), VString("method"), 42);
    // With no digest to write, the property is left out entirely instead of holding a broken
    // reference.
    VJSONForm::ConvertCC8ZIDToJSON(fDatabase.Get(), json.Get(), VString("missing"), 43);
    VString reference;
    ASSERT_TRUE(json->GetPropertyAsString(VString("method"), reference));
    EXPECT_EQ(Str(reference), "/CC8Z/42/" + expected);
    EXPECT_FALSE(json->GetPropertyAsString(VString("missing"), reference));
}

TEST_F(FormMethods, StaleAndMalformedReferencesGiveZero)
{
    std::string digest = Str(VJSONForm::GetCC8ZIDDigest(fDatabase.Get(), 42));
    std::string oneOff = digest;
    // Changes one digit to a value that surely differs, "a" becoming "b" and anything else "a", so
    // the text keeps its length and form but not its meaning.
    oneOff[5] = oneOff[5] == 'a' ? 'b' : 'a';
    // recognised tells whether the text starts with "/CC8Z/", in exactly that case. A recognised
    // text whose number or digest does not fit still returns true, with identifier 0, so a caller
    // does not mistake it for a method name.
    struct Case {
        std::string text;
        bool recognised;
        int id;
    } cases[] = {
        {"/CC8Z/42/" + digest, true, 42},
        {"/CC8Z/42/" + oneOff, true, 0},
        {"/CC8Z/42/" + digest + "0", true, 0},
        {"/CC8Z/42", true, 0},
        {"/CC8Z/", true, 0},
        {"/CC8Z/x/" + digest, true, 0},
        {"/CC8Z/0/", true, 0},
        {"/cc8z/42/" + digest, false, -5},
        {"CC8Z/42/" + digest, false, -5},
    };
    for (const Case& c : cases) {
        // -5 is a marker: it survives when the text is not a reference, and becomes 0 or the
        // identifier when it is.
        int id = -5;
        EXPECT_EQ(VJSONForm::GetCC8ZIDFromJSON(fDatabase.Get(), VString(c.text.c_str()), &id), c.recognised)
            << c.text;
        EXPECT_EQ(id, c.id) << c.text;
    }
    // The resource rewritten since the reference was made: the time stamp
    // changed, the reference no longer matches.
    VString reference(("/CC8Z/42/" + digest).c_str());
    // The digest is computed again from the store at each call, so one unit on the stamp is enough
    // to make the reference stale.
    fStore->fEntries[{kCC8Z, 42}].stamp += 1;
    int id = -5;
    EXPECT_TRUE(VJSONForm::GetCC8ZIDFromJSON(fDatabase.Get(), reference, &id));
    EXPECT_EQ(id, 0);
    // So is a size change alone.
    fStore->fEntries[{kCC8Z, 42}].stamp -= 1;
    // The stamp is back at its old value, so the size is the only difference, 1235 against 1234.
    fStore->fEntries[{kCC8Z, 42}].size += 1;
    EXPECT_TRUE(VJSONForm::GetCC8ZIDFromJSON(fDatabase.Get(), reference, &id));
    EXPECT_EQ(id, 0);
}

TEST_F(FormMethods, MethodTexts)
{
    std::string digest = Str(VJSONForm::GetCC8ZIDDigest(fDatabase.Get(), 7));
    VString name("unchanged");
    // Preset to true so that the change to false is visible; name is likewise preset to show when
    // it is left alone.
    bool isName = true;
    // A text of blanks counts as no method: identifier 0, and not a name.
    EXPECT_EQ(VJSONForm::GetMethodID(fDatabase.Get(), nullptr, VString("   "), name, &isName), 0);
    EXPECT_FALSE(isName);
    EXPECT_EQ(Str(name), "unchanged");
    // A compiled reference in a binary database: its identifier, the name
    // left alone.
    EXPECT_EQ(VJSONForm::GetMethodID(fDatabase.Get(), nullptr, VString((" /CC8Z/7/" + digest + " ").c_str()), name,
                                     &isName),
              7);
    EXPECT_FALSE(isName);
    EXPECT_EQ(Str(name), "unchanged");
    // The prefix makes it a reference, so a wrong digest gives 0 and not the -1 of an unknown
    // name. The last argument may be null.
    EXPECT_EQ(VJSONForm::GetMethodID(fDatabase.Get(), nullptr, VString("/CC8Z/7/stale"), name, nullptr), 0);
    // A name: looked up in the method list (-1 without one).
    EXPECT_EQ(VJSONForm::GetMethodID(fDatabase.Get(), nullptr, VString(" My method "), name, &isName), -1);
    EXPECT_TRUE(isName);
    // The name comes back trimmed at its ends, with the blank inside it kept.
    EXPECT_EQ(Str(name), "My method");
    // A method file that does not exist (no roots at all) names nothing.
    EXPECT_EQ(VJSONForm::GetMethodID(fDatabase.Get(), nullptr, VString("Methods/m.8zm"), name, &isName), 0);
    EXPECT_FALSE(isName);
    // In a project a compiled reference is only a name.
    auto project = AdoptRef(new ProjectDatabase());
    // The same store is attached, so the reference would match here too; only the kind of database
    // makes the result differ.
    project->SetFirstResourceContainer(fStore);
    VString text(("/CC8Z/7/" + digest).c_str());
    EXPECT_EQ(VJSONForm::GetMethodID(project.Get(), nullptr, text, name, &isName), -1);
    EXPECT_TRUE(isName);
    // The whole text is returned as the name, prefix and digest included.
    EXPECT_TRUE(name.EqualToStringRaw(text));
    // The store still belongs to the fixture, which deletes it in TearDown.
    project->SetFirstResourceContainer(nullptr);
}

TEST_F(FormMethods, TypeHintsBothWays)
{
    // Words are matched by case, so "Text" is no hint although "text" is. Two words may share a
    // code, as "string" and "text" do with 33.
    struct Read {
        const char* word;
        int code;   // -1: not a hint
    } reads[] = {{"string", 33}, {"text", 33},        {"number", 1},     {"integer", 9},    {"boolean", 6},
                 {"picture", 10}, {"date", 4},        {"time", 11},      {"object", 38},    {"collection", 42},
                 {"undefined", 5}, {"arrayText", 34}, {"arrayNumber", 14}, {"arrayDate", 17}, {"arrayTime", 32},
                 {"Text", -1},    {"blob", -1},       {"", -1}};
    for (const Read& r : reads) {
        // 200 is none of the expected codes, so finding it afterwards shows that an unknown word
        // left the output untouched.
        unsigned char type = 200;
        EXPECT_EQ(VJSONForm::ConvertDataSourceToTypKind(VString(r.word), &type), r.code >= 0) << r.word;
        EXPECT_EQ(int(type), r.code >= 0 ? r.code : 200) << r.word;
    }
    // Even a known word gives false when there is nowhere to store the kind.
    EXPECT_FALSE(VJSONForm::ConvertDataSourceToTypKind(VString("text"), nullptr));

    // Several codes share one word, so writing loses the exact code. For instance 3 writes
    // "picture", which reads back as 10, and 10 writes "picture" again; the round trip below
    // therefore compares words, not codes.
    struct Write {
        unsigned char code;
        const char* word;   // null: no hint
    } writes[] = {{0, "text"},      {2, "text"},       {33, "text"},     {1, "number"},      {9, "integer"},
                  {6, "boolean"},   {3, "picture"},    {10, "picture"},  {4, "date"},        {11, "time"},
                  {38, "object"},   {42, "collection"}, {12, "undefined"}, {18, "arrayText"}, {21, "arrayText"},
                  {34, "arrayText"}, {14, "arrayNumber"}, {17, "arrayDate"}, {32, "arrayTime"}, {5, "undefined"},
                  {7, nullptr}};
    VRefPtr<VJSONForm> form(new VJSONForm(nullptr, nullptr, VString("F"), nullptr, nullptr), false);
    for (const Write& w : writes) {
        VRefPtr<VJSONObject> json(new VJSONObject, false);
        VJSONForm::ConvertDataSourceToJSON(nullptr, nullptr, w.code, json.Get());
        VString word;
        EXPECT_EQ(json->GetPropertyAsString(VString("dataSourceTypeHint"), word), w.word != nullptr) << int(w.code);
        if (w.word == nullptr)
            continue;
        EXPECT_EQ(Str(word), w.word);
        // Read back: the written word gives a kind that writes it again.
        unsigned char back = 0;
        VString source("kept");
        // The object holds a hint but no "dataSource", so the result is false and source is kept,
        // yet the kind is still filled in. 99 is the default kind, which a known hint overrides.
        EXPECT_FALSE(form->GetDataSource(json.Get(), 99, source, &back));
        EXPECT_EQ(Str(source), "kept");
        VRefPtr<VJSONObject> again(new VJSONObject, false);
        VJSONForm::ConvertDataSourceToJSON(nullptr, nullptr, back, again.Get());
        VString wordAgain;
        EXPECT_TRUE(again->GetPropertyAsString(VString("dataSourceTypeHint"), wordAgain)) << int(back);
        EXPECT_EQ(Str(wordAgain), w.word);
    }
    // An unknown hint keeps the default; the pointer form makes its string.
    VJSONValue v;
    const char* text = R"({"dataSource":"[People]Name","dataSourceTypeHint":"blob"})";
    ASSERT_EQ(VJSONImporter::ParseUTF8(text, std::strlen(text), v), VE_OK);
    VString* source = nullptr;
    unsigned char type = 0;
    // This overload allocates the string, and the caller has to delete it.
    EXPECT_TRUE(form->GetDataSource(v.GetObject(), 18, &source, &type));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(Str(*source), "[People]Name");
    // "blob" is not a known hint, so the default of 18 passed in comes back.
    EXPECT_EQ(type, 18);
    delete source;
}

TEST(FormFormulas, WrittenInTheLanguageSpelling)
{
    VRefPtr<VJSONObject> json(new VJSONObject, false);
    // An empty formula is still written, as an empty string. The text is preset to "x" below so
    // that reading it back shows a real change.
    VJSONForm::ConvertFormulaToJSON(nullptr, VString(), json.Get(), VString("empty"));
    VString text("x");
    ASSERT_TRUE(json->GetPropertyAsString(VString("empty"), text));
    EXPECT_EQ(Str(text), "");
    // Blanks around operators and the case of a variable's letters are the
    // tokenizer's: the rendered text is what is written.
    VJSONForm::ConvertFormulaToJSON(nullptr, VString("$v   +  1"), json.Get(), VString("dataSource"));
    ASSERT_TRUE(json->GetPropertyAsString(VString("dataSource"), text));
    EXPECT_EQ(Str(text), "$v+1");
}

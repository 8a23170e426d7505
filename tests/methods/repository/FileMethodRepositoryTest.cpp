// The method file repository on a copy of the fixture project: identifiers,
// the attributes line (reading, writing only that line, malformed lines),
// tokens with their cache, deletion, moves, the identifier map and
// temporary identifiers.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "MethodsTestSupport.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/VFileMethodRepository.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;
using namespace methods_test;

namespace {

// Turns the parser's three outcomes into comparable strings: "null" for no object, "error" when
// the JSON writer fails, otherwise the JSON text. AdoptRef takes over the object that the Create
// call hands out, so it is released on each return path.
std::string AttributesOf(const std::string& inText)
{
    VString text(inText.c_str());
    VRefPtr<VJSONObject> object = AdoptRef(VFileMethodRepository::CreateAttributesFromMethodCode(text));
    if (!object)
        return "null";
    VString json;
    VJSONWriter writer;
    if (writer.StringifyObject(object.Get(), json) != VE_OK)
        return "error";
    return json.ToStdString();
}

// Each test gets a fresh copy of the Invoices fixture and a new repository, so identifiers start
// again at 0x7FFFFFFF and the expected values below can be exact.
class FileMethodRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { EnglishLanguage(); }
    VFile File(const std::string& inName) const { return VFile(fProject.Path(kMethods + inName)); }
    TempProject fProject{"Invoices"};
    // Declared after fProject because its initialiser reads the project's path; members are built
    // in declaration order and destroyed in reverse.
    VRefPtr<VFileMethodRepository> fRepository{
        new VFileMethodRepository(nullptr, fProject.Path("Project/")), false};
};

TEST(MethodAttributesLine, ParsingTable)
{
    struct Case {
        // Lines end with a bare CR here, the form method code has after being read with eCRM_CR;
        // files on disk use LF instead.
        const char* fText;
        // "null" stands for a null pointer from the parser, not for a JSON null.
        const char* fJSON;
    } cases[] = {
        {"//%attributes = {\"shared\":true}\rx:=1", "{\"shared\":true}"},
        {" \t//%attributes = {\"a\":1} \t\rx:=1", "{\"a\":1}"},     // spaces around the line
        {"//%attributes = {\"a\":{\"b\":2}}\r", "{\"a\":{\"b\":2}}"},   // the last brace closes
        {"//%attributes\rx:=1", "null"},                              // marker and key alone
        {"//%attributes = {\"shared\":true\rx:=1}", "null"},          // no closing brace on the line
        {"//%attributes = {\"a\":1}", "null"},                        // no CR at all
        {"//%attributes = [1]\r", "null"},                            // not an object
        {"//%attributes = {bad}\r", "null"},                          // not JSON
        {"x:=1\r//%attributes = {\"a\":1}\r", "null"},                // not the first line
        {"// %attributes = {\"a\":1}\r", "null"},                     // marker and key apart
    };
    // EXPECT lets the remaining rows run after a failure, and the streamed text names the failing
    // row.
    for (const auto& c : cases)
        EXPECT_EQ(AttributesOf(c.fText), c.fJSON) << c.fText;
}

TEST(MethodAttributesLine, BuiltLineIsOneLineOfJSON)
{
    VString line;
    VFileMethodRepository::_BuildAttributesLine(nullptr, line);
    EXPECT_EQ(line.ToStdString(), "//%attributes = {}\r");
    VRefPtr<VJSONObject> object(new VJSONObject(), false);
    ASSERT_TRUE(object->SetProperty(VString("shared"), VJSONValue::Bool(true)));
    ASSERT_TRUE(object->SetProperty(VString("preemptive"), VJSONValue(VString("capable"))));
    // The same string is used for both builds, so the exact comparison also shows that building
    // replaces the old content instead of appending to it.
    VFileMethodRepository::_BuildAttributesLine(object.Get(), line);
    EXPECT_EQ(line.ToStdString(), "//%attributes = {\"shared\":true,\"preemptive\":\"capable\"}\r");
    // The length counts the closing CR: 16 characters up to the brace, 38 of JSON and the CR make
    // 55 here. Skipping that many characters lands on the first character of the code.
    EXPECT_EQ(VFileMethodRepository::_FindAttributesLineLength(line), line.GetLength());
}

TEST_F(FileMethodRepositoryTest, IdentifiersCountDownAndHold)
{
    VFile compute = File("Compute.8zm");
    VFile plain = File("Plain.8zm");
    // With false the call is a pure lookup, and 0 means that the file has no identifier yet. With
    // true it assigns one, counting down from 0x7FFFFFFF.
    EXPECT_EQ(fRepository->GetMethodID(&compute, false), 0);
    EXPECT_EQ(fRepository->GetMethodID(&compute, true), 0x7FFFFFFF);
    EXPECT_EQ(fRepository->GetMethodID(&plain, true), 0x7FFFFFFE);
    // Asking again returns the identifier already held, even though another file was given one in
    // between.
    EXPECT_EQ(fRepository->GetMethodID(&compute, true), 0x7FFFFFFF);
    EXPECT_EQ(fRepository->GetMethodID(nullptr, true), 0);

    VFile missing = File("Missing.8zm");
    // A file that is not on disk gets 0 even when assignment is asked for.
    EXPECT_EQ(fRepository->GetMethodID(&missing, true), 0);
    EXPECT_EQ(fRepository->GetMethodID(&missing, false), 0);
    VFile next = File("Spaced.8zm");
    EXPECT_EQ(fRepository->GetMethodID(&next, true), 0x7FFFFFFD);   // the missing file took none
}

TEST_F(FileMethodRepositoryTest, TokensLeaveOutTheAttributesLine)
{
    struct Case {
        const char* fFile;
        int32_t fLines;   // code lines in the tokens
    } cases[] = {
        {"Compute.8zm", 3},   // x:=1, y:=2 and the empty last line
        {"Spaced.8zm", 2},
        {"KeyOnly.8zm", 3},   // the bare marker and key stay as a comment line
        {"Plain.8zm", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fFile);
        VFile file = File(c.fFile);
        const int32_t id = fRepository->GetMethodID(&file, true);
        // Starts at 1 so that the 0 checked below proves the call wrote its success code.
        int16_t error = 1;
        V8ZTokens* tokens = fRepository->RetainTokens(id, &error);
        ASSERT_NE(tokens, nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(tokens->GetCount(), c.fLines);
        // RetainTokens hands the caller a reference, so each successful call needs its own
        // Release.
        tokens->Release();
    }
    int16_t error = 0;
    // Identifiers are given from the top of the 32-bit range, so 12 belongs to no file here. The
    // result is null and the reason arrives through the error argument.
    EXPECT_EQ(fRepository->RetainTokens(12, &error), nullptr);
    EXPECT_EQ(error, kMethodRepo_UnknownID);
}

TEST_F(FileMethodRepositoryTest, CachedTokensWinOverTheDisk)
{
    VFile file = File("Plain.8zm");
    const int32_t id = fRepository->GetMethodID(&file, true);
    int16_t error = 0;
    V8ZTokens* first = fRepository->RetainTokens(id, &error);
    ASSERT_NE(first, nullptr);
    // The file goes behind the repository's back, through VFile and not through
    // fRepository->Delete, so the identifier and the cached tokens stay in place.
    ASSERT_EQ(file.Delete(), VE_OK);
    V8ZTokens* second = fRepository->RetainTokens(id, &error);
    // Comparing pointers, not contents, shows that the second call gave the cached object; with
    // the file gone there is nothing left to read again.
    EXPECT_EQ(second, first);
    EXPECT_EQ(error, 0);
    first->Release();
    second->Release();

    // The counterpart: no tokens were asked for before this file went, so nothing is cached and
    // the disk must be read. The identifier is still known, hence FileMissing and not UnknownID.
    VFile other = File("Compute.8zm");
    const int32_t otherID = fRepository->GetMethodID(&other, true);
    ASSERT_EQ(other.Delete(), VE_OK);
    EXPECT_EQ(fRepository->RetainTokens(otherID, &error), nullptr);
    EXPECT_EQ(error, kMethodRepo_FileMissing);
    VTime time;
    EXPECT_EQ(fRepository->GetLastModifiedDate(otherID, time), kMethodRepo_FileMissing);
}

TEST_F(FileMethodRepositoryTest, SavingAttributesRewritesOnlyTheFirstLine)
{
    // Mixes CRLF, CR and LF line ends with irregular spacing. Line ends are all written back as
    // LF, while the spacing survives, which it would not if the code were rebuilt from tokens.
    fProject.Write(kMethods + "Compute.8zm", "//%attributes = {\"shared\":true}\r\nx:=1\r  y := 2 // odd spacing\n");
    VFile file = File("Compute.8zm");
    const int32_t id = fRepository->GetMethodID(&file, true);
    VRefPtr<VJSONObject> attributes(new VJSONObject(), false);
    ASSERT_TRUE(attributes->SetProperty(VString("invisible"), VJSONValue::Bool(true)));
    // The new object replaces the old one whole: "shared" is gone afterwards, not merged with
    // "invisible".
    ASSERT_EQ(fRepository->SaveMethodAttributes(id, attributes.Get()), VE_OK);
    EXPECT_EQ(fProject.Read(kMethods + "Compute.8zm"),
              "//%attributes = {\"invisible\":true}\nx:=1\n  y := 2 // odd spacing\n");

    // A file without an attributes line gets one, its code unchanged.
    VFile plain = File("Plain.8zm");
    const int32_t plainID = fRepository->GetMethodID(&plain, true);
    // Null attributes still write a line here, with an empty object. SaveMethod treats null
    // differently and writes no line at all.
    ASSERT_EQ(fRepository->SaveMethodAttributes(plainID, nullptr), VE_OK);
    EXPECT_EQ(fProject.Read(kMethods + "Plain.8zm"), "//%attributes = {}\nx:=3\n");
}

TEST_F(FileMethodRepositoryTest, BrokenAttributesLineLosesNothing)
{
    const std::string before = fProject.Read(kMethods + "Broken.8zm");
    VFile file = File("Broken.8zm");
    VString text;
    // Converts the file's LF line ends to CR, without which the parser would find no end of the
    // first line.
    ASSERT_EQ(file.GetContentAsString(text, VTC_UTF_8, eCRM_CR), VE_OK);
    EXPECT_EQ(VFileMethodRepository::CreateAttributesFromMethodCode(text), nullptr);

    // Its first line is still an attributes line (marker and key), so
    // saving attributes replaces it and keeps the code.
    const int32_t id = fRepository->GetMethodID(&file, true);
    int16_t error = 1;
    V8ZTokens* tokens = fRepository->RetainTokens(id, &error);
    ASSERT_NE(tokens, nullptr);
    EXPECT_EQ(tokens->GetCount(), 2);   // the broken line is not code
    tokens->Release();
    // Building tokens is a read: the broken line must still be on disk, byte for byte, until
    // attributes are saved.
    EXPECT_EQ(fProject.Read(kMethods + "Broken.8zm"), before);
    ASSERT_EQ(fRepository->SaveMethodAttributes(id, nullptr), VE_OK);
    EXPECT_EQ(fProject.Read(kMethods + "Broken.8zm"), "//%attributes = {}\nx:=5\n");
}

TEST_F(FileMethodRepositoryTest, SaveMethodWritesCodeWithOrWithoutAttributes)
{
    VFile file = File("Compute.8zm");
    const int32_t id = fRepository->GetMethodID(&file, true);
    // The source text has no indentation, yet the saved file is expected to have a tab before
    // x:=2, so SaveMethod writes text produced from the tokens and not this string.
    V8ZTokens* tokens = V8ZTokens::CreateTokens(nullptr, EnglishLanguage(), false, nullptr,
                                                VString("If (x=1)\rx:=2\rEnd if"));
    ASSERT_NE(tokens, nullptr);
    VRefPtr<VJSONObject> attributes(new VJSONObject(), false);
    ASSERT_TRUE(attributes->SetProperty(VString("shared"), VJSONValue::Bool(true)));
    ASSERT_EQ(fRepository->SaveMethod(id, tokens, attributes.Get(), nullptr), VE_OK);
    const std::string saved = fProject.Read(kMethods + "Compute.8zm");
    // rfind with position 0 can match at the start only, so a result of 0 means that the file
    // begins with this text.
    EXPECT_EQ(saved.rfind("//%attributes = {\"shared\":true}\nIf", 0), 0u) << saved;
    EXPECT_NE(saved.find("\n\tx:=2\nEnd if"), std::string::npos) << saved;
    EXPECT_EQ(saved.find('\r'), std::string::npos);

    // The saved tokens are the cached ones; the file reads back the same.
    int16_t error = 1;
    V8ZTokens* cached = fRepository->RetainTokens(id, &error);
    // SaveMethod puts the very object it was given into the cache, so later callers share it.
    EXPECT_EQ(cached, tokens);
    cached->Release();
    // This static call knows nothing of the repository's cache, so it really parses what was
    // written to disk.
    V8ZTokens* reread = VFileMethodRepository::CreateTokensFromFile(nullptr, &file);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->GetCount(), tokens->GetCount());
    reread->Release();

    // Saving with null attributes drops the line written by the first save; the file then starts
    // directly with code.
    ASSERT_EQ(fRepository->SaveMethod(id, tokens, nullptr, nullptr), VE_OK);
    EXPECT_EQ(fProject.Read(kMethods + "Compute.8zm").rfind("If", 0), 0u);
    // Gives up the reference from CreateTokens, kept until now because the line count and the
    // second save still needed the tokens.
    tokens->Release();

    EXPECT_NE(fRepository->SaveMethod(42, nullptr, nullptr, nullptr), VE_OK);
}

TEST_F(FileMethodRepositoryTest, DeleteForgetsOnlyWhenTheFileIsGone)
{
    VFile file = File("Plain.8zm");
    const int32_t id = fRepository->GetMethodID(&file, true);
    ASSERT_EQ(fRepository->Delete(id), VE_OK);
    EXPECT_FALSE(fRepository->Exists(id));
    int16_t error = 0;
    // Deleting also drops the cached tokens: the answer is UnknownID, where a file removed from
    // outside would leave the identifier known.
    EXPECT_EQ(fRepository->RetainTokens(id, &error), nullptr);
    EXPECT_EQ(error, kMethodRepo_UnknownID);
    EXPECT_FALSE(fProject.Exists(kMethods + "Plain.8zm"));
    EXPECT_EQ(fRepository->Delete(id), VE_OK);   // unknown: nothing to do

    // A file whose deletion fails keeps its identifier.
    VFile compute = File("Compute.8zm");
    const int32_t kept = fRepository->GetMethodID(&compute, true);
    // On POSIX systems removing a file needs write permission on its folder, not on the file, so
    // the folder is made read-only.
    ASSERT_EQ(::chmod(fProject.Path(kMethods).GetPath().ToStdString().c_str(), 0555), 0);
    // The result is kept and checked later, so that a failing check cannot leave the folder
    // read-only and block the removal of the temporary project.
    VError err = fRepository->Delete(kept);
    ::chmod(fProject.Path(kMethods).GetPath().ToStdString().c_str(), 0755);
    if (::geteuid() != 0) {   // root deletes whatever the rights say
        EXPECT_NE(err, VE_OK);
        EXPECT_TRUE(fRepository->Exists(kept));
    }
}

TEST_F(FileMethodRepositoryTest, MoveRekeysTheIdentifier)
{
    VFile file = File("Plain.8zm");
    const int32_t id = fRepository->GetMethodID(&file, true);
    VFile destination(fProject.Path("Project/Trash/Methods/(Plain).8zm"));
    ASSERT_EQ(fRepository->Move(id, &destination), VE_OK);
    // Both lookups pass false so that they cannot assign anything: the old path has lost the
    // identifier and the new path holds the same one.
    EXPECT_EQ(fRepository->GetMethodID(&file, false), 0);
    EXPECT_EQ(fRepository->GetMethodID(&destination, false), id);
    EXPECT_EQ(fProject.Read("Project/Trash/Methods/(Plain).8zm"), "x:=3\n");

    EXPECT_NE(fRepository->Move(7, &destination), VE_OK);
    EXPECT_NE(fRepository->Move(id, nullptr), VE_OK);
    // Removes the moved file so that the identifier points at nothing; the next move then fails
    // because its source is not a plain file.
    ASSERT_EQ(destination.Delete(), VE_OK);
    VFile again = File("Plain.8zm");
    EXPECT_EQ(fRepository->Move(id, &again), VE_METHOD_FILE_NOT_PLAIN);
}

TEST_F(FileMethodRepositoryTest, MapRoundTripsAndNeverCollides)
{
    VFile compute = File("Compute.8zm");
    VFile plain = File("Plain.8zm");
    const int32_t a = fRepository->GetMethodID(&compute, true);
    const int32_t b = fRepository->GetMethodID(&plain, true);
    VJSONValue map;
    fRepository->GetMap(map);
    VString text;
    VJSONWriter writer;
    ASSERT_EQ(writer.StringifyValue(map, text), VE_OK);
    // Paths are stored relative to the project folder, and 2147483647 is 0x7FFFFFFF in decimal.
    EXPECT_EQ(text.ToStdString(), "[{\"id\":2147483647,\"path\":\"Sources/Methods/Compute.8zm\"},"
                                  "{\"id\":2147483646,\"path\":\"Sources/Methods/Plain.8zm\"}]");

    VRefPtr<VFileMethodRepository> restored(new VFileMethodRepository(nullptr, fProject.Path("Project/")), false);
    restored->SetMap(map);
    // A lookup with false on a repository that has assigned nothing itself, so the value can come
    // from the map alone.
    EXPECT_EQ(restored->GetMethodID(&compute, false), a);
    EXPECT_EQ(restored->GetMethodID(&plain, false), b);
    VFile spaced = File("Spaced.8zm");
    const int32_t c = restored->GetMethodID(&spaced, true);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // The countdown goes on below the lowest restored identifier. Starting again at 0x7FFFFFFF
    // would give this file the identifier of Compute.
    EXPECT_EQ(c, 0x7FFFFFFD);

    // Elements of another form and paths that leave the project are skipped.
    VJSONValue odd;
    // Three elements to skip: a bare number, an object whose id is a string, and a well-formed one
    // whose path climbs out of the project with "..".
    ASSERT_EQ(VJSONImporter::ParseString(
                  VString("[1,{\"id\":\"x\",\"path\":\"a\"},{\"id\":5,\"path\":\"../../etc/passwd\"}]"), odd),
              VE_OK);
    VRefPtr<VFileMethodRepository> other(new VFileMethodRepository(nullptr, fProject.Path("Project/")), false);
    other->SetMap(odd);
    EXPECT_FALSE(other->Exists(5));
}

TEST_F(FileMethodRepositoryTest, ReleasedTemporaryIdentifiersComeBackFirst)
{
    const int32_t t1 = fRepository->RetainTemporaryID();
    const int32_t t2 = fRepository->RetainTemporaryID();
    EXPECT_EQ(t1, 0x7FFFFFFF);
    EXPECT_EQ(t2, 0x7FFFFFFE);
    fRepository->ReleaseTemporaryID(t1);
    // A released identifier is handed out before the countdown moves on; once it is taken again,
    // the next call continues at 0x7FFFFFFD.
    EXPECT_EQ(fRepository->RetainTemporaryID(), t1);
    EXPECT_EQ(fRepository->RetainTemporaryID(), 0x7FFFFFFD);
    // t1 is in use at this point, but a temporary identifier has no method file behind it, so it
    // does not count as existing.
    EXPECT_FALSE(fRepository->Exists(t1));
}

}  // namespace

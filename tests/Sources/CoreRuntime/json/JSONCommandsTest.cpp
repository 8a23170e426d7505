// The JSON commands: values and arrays to JSON text (with the indented
// form), JSON text back to values of a requested kind and into arrays, and
// parse errors left on the error stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VFile.h"

using interp_test::Harness;
using vctest::Call;
using vctest::J;
using vctest::Str;
using namespace ovak;

TEST(JSONCommands, StringifyValuesAndArrays)
{
    Harness h;
    struct Case {
        const char* fJSON;
        bool fStar;
        const char* fText;
    } cases[] = {
        {"{\"a\":[1,\"x\",null]}", false, "{\"a\":[1,\"x\",null]}"},
        {"\"t\\\"q\"", false, "\"t\\\"q\""},
        {"12.5", false, "12.5"},
        {"[]", false, "[]"},
    };
    // Each case gets a Call of its own, so parameters do not pile up from one to the next. The
    // expected texts have no blanks, keep the order of the keys and escape the inner quote again.
    for (const Case& c : cases) {
        Call call(h);
        call.Json(c.fJSON);
        EXPECT_EQ(call.Command(1217).GetStringPtr()->ToStdString(), c.fText) << c.fJSON;
    }
    Call pretty(h);
    pretty.Json("{\"a\":1,\"b\":2}").Star();
    std::string text = pretty.Command(1217).GetStringPtr()->ToStdString();
    // Only the presence of a line break is fixed, not the width of the indentation. The text is
    // then parsed and written compactly to show that its values are unchanged.
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_EQ(Str(J(text.c_str())), "{\"a\":1,\"b\":2}");

    // Arrays: an empty one and a single longint give bracketed texts.
    ASSERT_EQ(h.Run("vL:=5\\1\nvT:=Json stringify array(vL)"), 0);
    EXPECT_EQ(h.Text("vT"), "[5]");
}

TEST(JSONCommands, ParseToKindsAndArrays)
{
    Harness h;
    // The same text "12.5" gives a number by default and a text when kind 2 is asked for. The
    // object is stringified again within the method, so its contents can be compared as text.
    ASSERT_EQ(h.Run("vN:=Json parse(\"12.5\")\nvT:=Json parse(\"12.5\";2)\nvS:=Json parse(\"\\\"abc\\\"\")\n"
                    "vB:=Json parse(\"true\")\nvO:=Json parse(\"{\\\"a\\\":[1,2]}\")\nvR:=Json stringify(vO)"),
              0);
    EXPECT_DOUBLE_EQ(h.Real("vN"), 12.5);
    EXPECT_EQ(h.Text("vT"), "12.5");
    EXPECT_EQ(h.Text("vS"), "abc");
    EXPECT_TRUE(h.Bool("vB"));
    EXPECT_EQ(h.Kind("vO"), CV_Object);
    EXPECT_EQ(h.Text("vR"), "{\"a\":[1,2]}");
}

TEST(JSONCommands, InvalidTextIsReported)
{
    Harness h;
    // The four texts fail in different ways: cut off after a colon, a comma before the closing
    // bracket, an incomplete literal, and nothing at all.
    for (const char* bad : {"{\"a\":", "[1,]", "nul", ""}) {
        Call call(h);
        call.Text(bad);
        // The collector stands before the command so that whatever the call raises is counted.
        vctest::Errors errors;
        VJSONValue v = call.Command(1218);
        // Undefined and null are both accepted; the test fixes that an error is reported, not
        // which of the two empty results comes back.
        EXPECT_TRUE(v.IsUndefined() || v.IsNull()) << bad;
        EXPECT_FALSE(errors.Numbers().empty()) << bad;
    }
}

// A parsed value of the wrong kind raises its one error; the command does
// not go on to parse an empty text and report that as well.
TEST(JSONCommands, AWrongKindTextRaisesOneError)
{
    Harness h;
    // Each entry adds its parameter through a different method of Call, so the table holds
    // functions. A lambda that captures nothing converts to the plain function pointer.
    const struct {
        const char* fName;
        void (*fAdd)(Call&);
    } kCases[] = {
        {"real", [](Call& c) { c.Real(5); }},
        {"long", [](Call& c) { c.Long(3); }},
        {"object", [](Call& c) { c.Json("{\"a\":1}"); }},
    };
    for (const auto& c : kCases) {
        Call call(h);
        c.fAdd(call);
        vctest::Errors errors;
        VJSONValue v = call.Command(1218);
        // Stricter than for invalid text: the result must be undefined, and null would fail.
        EXPECT_TRUE(v.IsUndefined()) << c.fName;
        EXPECT_EQ(errors.Numbers().size(), 1u) << c.fName;
    }
}

TEST(JSONCommands, ValidationAgainstASchema)
{
    Harness h;
    // The name is required and has at least two characters, age is an integer of 0 or more reached
    // through a reference inside the schema, and each tag is "a" or "b". The cases below break
    // these rules one or two at a time.
    const char* schema =
        "{\"type\":\"object\",\"required\":[\"name\"],\"properties\":{\"name\":{\"type\":\"string\",\"minLength\":2},"
        "\"age\":{\"$ref\":\"#/definitions/age\"},\"tags\":{\"type\":\"array\",\"items\":{\"enum\":[\"a\",\"b\"]}}},"
        "\"definitions\":{\"age\":{\"type\":\"integer\",\"minimum\":0}}}";
    // fErrors counts every rule broken, as validation goes on after the first error. The name "A"
    // is too short and -1 is below the minimum, which makes 2. In the last case 1.5 is no integer
    // but satisfies the minimum, so it counts once, and the tag "c" adds the second.
    struct Case {
        const char* fObject;
        bool fSuccess;
        size_t fErrors;
    } cases[] = {
        {"{\"name\":\"Al\",\"age\":3,\"tags\":[\"a\"]}", true, 0},
        {"{\"age\":3}", false, 1},
        {"{\"name\":\"A\",\"age\":-1}", false, 2},
        {"{\"name\":\"Al\",\"age\":1.5,\"tags\":[\"c\"]}", false, 2},
    };
    for (const Case& c : cases) {
        Call call(h);
        call.Json(c.fObject).Json(schema);
        VJSONValue result = call.Command(1456);
        // Asserted before GetObject, because the command can also give a plain false, as the last
        // part of this test shows.
        ASSERT_TRUE(result.IsObject()) << c.fObject;
        EXPECT_EQ(result.GetObject()->GetProperty(VString("success")).IsTrue(), c.fSuccess) << c.fObject;
        VJSONValue errors = result.GetObject()->GetProperty(VString("errors"));
        // The errors property is an array even when validation succeeds; it is then empty, not
        // absent.
        ASSERT_TRUE(errors.IsArray()) << c.fObject;
        EXPECT_EQ(errors.GetArray()->GetCount(), c.fErrors) << c.fObject << " " << Str(errors);
    }

    // An unresolvable reference in the schema: one error of code 1.
    Call unresolved(h);
    // The object itself would be acceptable. The fault lies in the schema, and it is reported in
    // the result in the same way as a validation error.
    unresolved.Json("{\"a\":1}").Json("{\"properties\":{\"a\":{\"$ref\":\"#/nowhere\"}}}");
    VJSONValue result = unresolved.Command(1456);
    ASSERT_TRUE(result.IsObject());
    EXPECT_FALSE(result.GetObject()->GetProperty(VString("success")).IsTrue());
    VJSONValue errors = result.GetObject()->GetProperty(VString("errors"));
    ASSERT_EQ(errors.GetArray()->GetCount(), 1u);
    EXPECT_EQ(errors.GetArray()->GetAt(0).GetObject()->GetProperty(VString("code")).GetNumber(), 1);

    // A schema that is not an object: false and a data-source error.
    Call notObject(h);
    notObject.Json("{\"a\":1}").Text("schema");
    vctest::Errors raised;
    // The result here is the bare value false and not an object with success and errors, so a
    // caller has to look at its type first.
    EXPECT_EQ(Str(notObject.Command(1456)), "false");
    EXPECT_FALSE(raised.Numbers().empty());
}

TEST(JSONCommands, PointersResolveInPlace)
{
    Harness h;
    // Two kinds of replacement are set up. "use" has a property beside its reference, so merging
    // gives {"x":1,"y":2}. The list element points at the number 1 and is replaced by it, which
    // shows that a target need not be an object.
    VJSONValue object = J("{\"defs\":{\"p\":{\"x\":1}},\"use\":{\"$ref\":\"#/defs/p\",\"y\":2},\"list\":[{\"$ref\":\"#/defs/p/x\"}]}");
    Call call(h);
    // The object is passed as the value itself and not as new JSON, so that the checks below can
    // see it changed.
    call.Value(object).Json("{\"merge\":true}");
    VJSONValue result = call.Command(1478);
    ASSERT_TRUE(result.IsObject());
    EXPECT_TRUE(result.GetObject()->GetProperty(VString("success")).IsTrue());
    // On success the errors property is absent, unlike in the result of the schema validation.
    EXPECT_FALSE(result.GetObject()->HasProperty(VString("errors")));
    EXPECT_EQ(Str(object), "{\"defs\":{\"p\":{\"x\":1}},\"use\":{\"x\":1,\"y\":2},\"list\":[1]}");
    // Compares the pointers: the value returned is the very object that was passed, not an equal
    // copy.
    EXPECT_EQ(result.GetObject()->GetProperty(VString("value")).GetObject(), object.GetObject());

    // Unresolvable pointers and file references leaving the root are errors.
    for (const char* bad : {"{\"a\":{\"$ref\":\"#/missing\"}}", "{\"a\":{\"$ref\":\"#\"},\"b\":{\"$ref\":\"#\"}}",
                            "{\"a\":{\"x\":{\"$ref\":\"#/b\"}},\"b\":{\"y\":{\"$ref\":\"#/a\"}}}", "{\"a\":{\"$ref\":\"../../etc/passwd#/x\"}}",
                            "{\"a\":{\"$ref\":\"/etc/passwd\"}}"}) {
        // The inputs cover a missing target, references to the whole document from inside it, two
        // objects that contain each other, a path climbing out with "..", and an absolute path.
        // The circular ones have no finite expansion, so the command must report them and come
        // back.
        Call c(h);
        c.Json(bad).Json("{\"rootFolder\":\"/tmp/\"}");
        VJSONValue r = c.Command(1478);
        ASSERT_TRUE(r.IsObject()) << bad;
        EXPECT_FALSE(r.GetObject()->GetProperty(VString("success")).IsTrue()) << bad;
        // The reason for a failure is listed in the result, so a caller can read it there.
        EXPECT_TRUE(r.GetObject()->GetProperty(VString("errors")).IsArray()) << bad;
    }
    Call missing(h);
    missing.Undefined();
    // Without a value to work on there is neither a value nor a list of errors in the result, just
    // success set to false.
    EXPECT_EQ(Str(missing.Command(1478)), "{\"success\":false}");
}

TEST(JSONCommands, FileReferencesStayBelowTheRootFolder)
{
    const std::string root = ::testing::TempDir() + "vc_json_root/";
    // With -p the command also succeeds when the folder is left from an earlier run, and the
    // quotes keep the path whole in the shell.
    ASSERT_EQ(std::system(("mkdir -p '" + root + "sub'").c_str()), 0);
    {
        // Mode "w" replaces the contents of an older file. It is closed before the command runs,
        // since the text may sit in the stream's buffer until then.
        FILE* f = std::fopen((root + "sub/defs.json").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("{\"n\":{\"v\":42}}", f);
        std::fclose(f);
    }
    Harness h;
    // The second reference passes through ".." and back into "sub". It is accepted because the
    // path it comes to is still below the root; it is not the mere presence of ".." that is
    // refused.
    VJSONValue object = J("{\"a\":{\"$ref\":\"sub/defs.json#/n\"},\"b\":{\"$ref\":\"sub/../sub/defs.json#/n/v\"}}");
    Call options(h);
    VJSONValue opts = J(("{\"rootFolder\":\"" + root + "\"}").c_str());
    options.Value(object).Value(opts);
    VJSONValue result = options.Command(1478);
    ASSERT_TRUE(result.IsObject());
    EXPECT_TRUE(result.GetObject()->GetProperty(VString("success")).IsTrue()) << Str(result);
    // "#/n" brings in the whole object {"v":42}, while "#/n/v" goes one step further and brings in
    // the number 42.
    EXPECT_EQ(Str(object), "{\"a\":{\"v\":42},\"b\":42}");

    // Without a root folder (no options, or an empty one) references are
    // read from the Resources folder beside the host database's structure.
    ASSERT_EQ(std::system(("mkdir -p '" + root + "Resources/sub' && cp '" + root + "sub/defs.json' '" + root +
                           "Resources/sub/defs.json'")
                              .c_str()),
              0);
    // A host database reduced to its structure file, whose folder is the place where "Resources"
    // is looked for.
    struct Host : ovak::V8ZDatabase {
        explicit Host(const std::string& inPath) : fStructure(ovak::VFilePath(ovak::VString(inPath.c_str()))) {}
        // The method is const but gives out a pointer that is not, hence the cast. The file
        // remains a member of the host, so the pointer is good for as long as the host lives.
        ovak::VFile* GetStructureFile() const override { return const_cast<ovak::VFile*>(&fStructure); }
        ovak::VFile fStructure;
    };
    // Made with new because it is given up through Release below. No file base.8ZB is created: the
    // path is enough to find the folder beside it.
    Host* host = new Host(root + "base.8ZB");
    ovak::db_SetHostDatabase(host);
    // The first pass gives no options parameter at all, the second gives options with an empty
    // root folder. Both must end at the same file.
    for (const char* options : {"", "{\"rootFolder\":\"\"}"}) {
        // Built anew in each pass, because resolving replaces the reference in the object itself
        // and the second pass would find nothing left to resolve.
        VJSONValue unrooted = J("{\"a\":{\"$ref\":\"sub/defs.json#/n/v\"}}");
        Call call(h);
        call.Value(unrooted);
        if (*options != 0)
            call.Json(options);
        VJSONValue r = call.Command(1478);
        EXPECT_EQ(Str(unrooted), "{\"a\":42}") << options << Str(r);
    }
    // The host is a global setting. It is cleared before the test gives up its reference, so that
    // tests run later find no host database.
    ovak::db_SetHostDatabase(nullptr);
    host->Release();
}

namespace {

// An array stringified and then declared again (smaller, larger, empty, of
// another kind) keeps working: the stringifier keeps nothing of the array.
TEST(JSONCommands, ArraysStringifiedThenRedeclaredStayUsable)
{
    Harness h;
    // The second declaration enlarges the array and keeps what it held: [1,0] becomes [1,0,0], and
    // writing element 3 gives [1,0,7].
    ASSERT_EQ(h.Run("Declare longint array(aA;2)\naA{1}:=1\n$s:=Json stringify array(aA)\n"
                    "Declare longint array(aA;3)\naA{3}:=7\nvT:=Json stringify array(aA)"),
              0);
    EXPECT_EQ(h.Text("vT"), "[1,0,7]");
    // Starts from an empty array, which has no elements to keep, so all three are at their default
    // after the second declaration.
    ASSERT_EQ(h.Run("Declare longint array(aE;0)\n$s:=Json stringify array(aE)\nDeclare longint array(aE;3)\n"
                    "vE:=Json stringify array(aE)"),
              0);
    EXPECT_EQ(h.Text("vE"), "[0,0,0]");
    // Each kind goes through the sizes 4, 1, 6 and 0 with a stringify after each, and its own text
    // is parsed back in once. The texts in between are overwritten; for those steps the check is
    // that the method ends without an error.
    for (const char* kind : {"longint", "text", "real", "boolean", "integer", "date", "time"}) {
        const std::string k(kind);
        ASSERT_EQ(h.Run("Declare " + k + " array(aK;4)\nvS:=Json stringify array(aK)\n"
                        "Json parse array(vS;aK)\nDeclare " + k + " array(aK;1)\nvS:=Json stringify array(aK)\n"
                        "Declare " + k + " array(aK;6)\nvS:=Json stringify array(aK)\nDeclare " + k + " array(aK;0)\n"
                        "vS:=Json stringify array(aK)"),
                  0)
            << kind << " " << h.Text("vS");
        EXPECT_EQ(h.Text("vS"), "[]") << kind;
    }
    ASSERT_EQ(h.Run("Declare object array(aO;3)\nvS:=Json stringify array(aO)\nDeclare object array(aO;5)\n"
                    "aO{5}:=Object new(\"a\";1)\nvS:=Json stringify array(aO)\nDeclare object array(aO;0)\n"
                    "vN:=Json stringify array(aO)"),
              0);
    // Just the element that was set is searched for, in the text made while the array had five
    // elements. The later text of the emptied array is kept apart in vN.
    EXPECT_NE(h.Text("vS").find("{\"a\":1}"), std::string::npos) << h.Text("vS");
    EXPECT_EQ(h.Text("vN"), "[]");
}

}  // namespace

namespace {

// One array as the loop below expects it: its kind, and its elements as
// the stringifier writes them (known for integers and texts only; "?"
// stands for the others). A kind nothing declared yet is empty.
struct LoopArray {
    // Empty until the first declaration, so the first declaration of any kind counts as a change
    // of kind.
    std::string fKind;
    std::vector<std::string> fElements;
    // Decides whether the JSON text is compared at the end of a round. For the other kinds the
    // number of elements is still followed and checked.
    bool Known() const { return fKind == "longint" || fKind == "integer" || fKind == "text"; }
    // Written as it appears in JSON, so a text element starts as a pair of quotes and not as
    // nothing. For unknown kinds the "?" merely holds the place, so that the count stays right.
    std::string Default() const { return fKind == "text" ? "\"\"" : Known() ? "0" : "?"; }
};

// A seeded random walk over declarations of every simple kind, element
// writes, stringify and parse, copies, insertions, deletions, sorts and
// redeclarations of the same two arrays (a redeclaration right after a
// stringify once freed storage still in use). After each method both
// arrays have the length and, for the kinds whose values are known, the
// JSON text the walk expects.
TEST(JSONCommands, ARandomWalkOfDeclarationsStringifyParseAndRedeclarationStaysSound)
{
    Harness h;
    // The fixed seed repeats the same walk on every run with the same standard library, so a
    // failing round can be reached again.
    std::mt19937 random(179);
    // Both bounds are included, so pick(0, 5) has six outcomes and pick(1, size) needs a size of
    // at least 1.
    auto pick = [&random](int inLow, int inHigh) { return std::uniform_int_distribution<int>(inLow, inHigh)(random); };
    const std::vector<std::string> kinds = {"longint", "integer", "text", "real", "boolean", "date", "time", "object"};
    const std::string names[2] = {"aA", "aB"};
    LoopArray arrays[2];
    // Adds the declaration to the method text and makes the same change to the expected array. The
    // two must stay in step in every case below, or a later comparison fails without a fault in
    // the commands.
    auto declare = [&](int inWhich, std::string& ioText) {
        LoopArray& a = arrays[inWhich];
        const std::string kind = kinds[size_t(pick(0, int(kinds.size()) - 1))];
        const int count = pick(0, 5);
        ioText += "Declare " + kind + " array(" + names[inWhich] + ";" + std::to_string(count) + ")\n";
        // Declared again of its own kind, an array keeps its elements.
        if (kind != a.fKind) {
            a.fKind = kind;
            a.fElements.clear();
        }
        // Cuts the end off or fills up with defaults. A longint array holding 7 and 8, declared
        // again with 4 elements, becomes 7, 8, 0, 0; after a change of kind every element is a
        // default.
        a.fElements.resize(size_t(count), a.Default());
    };
    // Both arrays are declared before the walk begins, so none of its steps meets a name without a
    // kind.
    std::string setUp;
    declare(0, setUp);
    declare(1, setUp);
    ASSERT_EQ(h.Run(setUp), 0) << setUp;

    // The harness and the two arrays live through all the rounds. Each round starts from what the
    // last one left, so damage done earlier can still come to light later.
    for (int round = 0; round < 150; ++round) {
        // The method opens with a comment giving the kind and length of both arrays at the start
        // of the round. A failure prints the method, and this line gives the state needed to
        // follow it.
        std::string text = "// " + arrays[0].fKind + " " + std::to_string(arrays[0].fElements.size()) + ", " +
                           arrays[1].fKind + " " + std::to_string(arrays[1].fElements.size()) + "\n";
        for (int step = pick(3, 9); step > 0; --step) {
            const int which = pick(0, 1);
            LoopArray& a = arrays[which];
            const std::string& name = names[which];
            const int size = int(a.fElements.size());
            // Eleven outcomes: ten cases and the default, which takes 10. Where a case does not
            // suit the kind or size of the array it adds nothing, and the round has one step less.
            switch (pick(0, 10)) {
                case 0:
                    declare(which, text);
                    break;
                case 1:   // stringified, then declared again at once
                    text += "$s:=Json stringify array(" + name + ")\n";
                    declare(which, text);
                    break;
                case 2:
                    // An array parsed from its own text must come out as it was, so the expected
                    // elements are left as they are.
                    text += "$s:=Json stringify array(" + name + ")\nJson parse array($s;" + name + ")\n";
                    break;
                case 3:
                    if (size > 0 && a.Known()) {
                        const int index = pick(1, size);
                        // The range fits both integer kinds, so a value is not changed by being
                        // stored.
                        const int value = pick(-999, 999);
                        // The one text serves as the literal in the method and as the expected
                        // JSON, since both put a word such as w12 in plain quotes and write a
                        // number the same way.
                        const std::string shown =
                            a.fKind == "text" ? "\"w" + std::to_string(value) + "\"" : std::to_string(value);
                        text += name + "{" + std::to_string(index) + "}:=" + shown + "\n";
                        // Elements count from 1 in the method and from 0 in the vector.
                        a.fElements[size_t(index - 1)] = shown;
                    }
                    break;
                case 4: {
                    const int other = 1 - which;
                    text += "Copy array(" + name + ";" + names[other] + ")\n";
                    // The copy takes over the kind as well as the elements, whatever the other
                    // array was before.
                    arrays[other] = a;
                    break;
                }
                case 5: {
                    // The position may be one past the last element, which inserts at the end. For
                    // an empty array it can just be 1.
                    const int at = pick(1, size + 1), count = pick(1, 3);
                    text += "Insert array elements(" + name + ";" + std::to_string(at) + ";" + std::to_string(count) +
                            ")\n";
                    a.fElements.insert(a.fElements.begin() + (at - 1), size_t(count), a.Default());
                    break;
                }
                case 6:
                    if (size > 0) {
                        // The count is limited to what is left from the position on. With 5
                        // elements and position 4 it is 1 or 2, and the largest choice removes the
                        // elements with indexes 3 and 4.
                        const int at = pick(1, size), count = pick(1, size - at + 1);
                        text += "Delete array elements(" + name + ";" + std::to_string(at) + ";" +
                                std::to_string(count) + ")\n";
                        a.fElements.erase(a.fElements.begin() + (at - 1), a.fElements.begin() + (at - 1 + count));
                    }
                    break;
                case 7:
                    if (a.fKind == "longint" || a.fKind == "integer") {
                        const int value = pick(-999, 999);
                        text += "Append to array(" + name + ";" + std::to_string(value) + ")\n";
                        a.fElements.push_back(std::to_string(value));
                    }
                    break;
                case 8:
                    if (a.fKind == "longint" || a.fKind == "integer") {
                        text += "Sort arrays(" + name + ";>)\n";
                        // The elements are held as text but have to be compared as numbers; as
                        // text, "10" would come before "9". Equal numbers have equal texts, so
                        // their order among themselves does not matter.
                        std::sort(a.fElements.begin(), a.fElements.end(),
                                  [](const std::string& inL, const std::string& inR) {
                                      return std::stoi(inL) < std::stoi(inR);
                                  });
                    }
                    break;
                case 9:
                    if (a.fKind == "longint") {
                        text += "Json parse array(\"[3,1,2]\";" + name + ")\n";
                        // The parsed text replaces the whole array, so three elements are expected
                        // whatever the length was before.
                        a.fElements = {"3", "1", "2"};
                    }
                    break;
                default:   // a local copy, stringified, dies with the method
                    text += "Copy array(" + name + ";$aL)\n$s:=Json stringify array($aL)\n";
                    break;
            }
        }
        // The lengths and texts are read at the end of the same method, under the names vN0, vT0,
        // vN1 and vT1, once every step of the round has run.
        for (int which = 0; which < 2; ++which)
            text += "vN" + std::to_string(which) + ":=Array length(" + names[which] + ")\nvT" + std::to_string(which) +
                    ":=Json stringify array(" + names[which] + ")\n";
        // Asserted and not merely expected: after a failed method the expected arrays no longer
        // match the real ones, and each later round would fail too.
        ASSERT_EQ(h.Run(text), 0) << "round " << round << ":\n" << text;
        for (int which = 0; which < 2; ++which) {
            const LoopArray& a = arrays[which];
            const std::string index = std::to_string(which);
            ASSERT_EQ(h.Real("vN" + index), double(a.fElements.size())) << "round " << round << ":\n" << text;
            const std::string json = h.Text("vT" + index);
            // An empty string has no first character to read, so a blank stands in and the
            // comparison fails in the ordinary way. For the unknown kinds the bracket is all that
            // is checked of the text.
            ASSERT_EQ(json.empty() ? ' ' : json.front(), '[') << json;
            if (a.Known()) {
                // The elements are already in their JSON form, so joining them with commas gives
                // the whole text: "3", "1" and "2" become [3,1,2].
                std::string expected = "[";
                for (size_t i = 0; i < a.fElements.size(); ++i)
                    expected += (i > 0 ? "," : "") + a.fElements[i];
                ASSERT_EQ(json, expected + "]") << "round " << round << ":\n" << text;
            }
        }
    }
}

}   // namespace
// An object array's elements without an object are null in its JSON
// text, which parses back into the array.
TEST(JSONCommands, EmptyObjectElementsStringifyAsNull)
{
    Harness h;
    // The first element is left without an object and the second is set. The text is parsed into
    // the array it came from, so the second stringify shows that null gives an empty element again
    // and keeps its place before the object.
    ASSERT_EQ(h.Run("Declare object array(aO;2)\naO{2}:=Object new(\"a\";1)\nvS:=Json stringify array(aO)\n"
                    "Json parse array(vS;aO)\nvBack:=Json stringify array(aO)"),
              0);
    EXPECT_EQ(h.Text("vS"), "[null,{\"a\":1}]");
    EXPECT_EQ(h.Text("vBack"), "[null,{\"a\":1}]");
}

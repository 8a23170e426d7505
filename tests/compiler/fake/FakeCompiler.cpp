// A scripted compiler library for the tests of the compiler interface: it
// is built as "8Z Compiler.so", reads "script.json" from its bundle folder
// when its entry point is called, does during Compile what the script says
// (enumerations to ask for, errors to report, blocks to hand back, the
// symbols text, a file to touch or a function of the program to call
// meanwhile), and records every call with its
// arguments into "calls.json" beside the script.
// Built against the library interface header only, like a real library.
#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "compiler/sdk/Z8CInterface.h"

using json = nlohmann::ordered_json;

namespace {

// Two lowercase digits per byte, so bytes that are not valid UTF-8 can still go into the JSON log:
// the byte 0xA5 gives "a5". The loop variable is unsigned because a negative char shifted right
// would index before the digit table.
std::string fake_Hex(const std::string& inBytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : inBytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 15]);
    }
    return hex;
}

// A token string is a length byte followed by that many characters, with no terminator: {3, 'o',
// 'b', 'j'} gives "obj". A null pointer reads as empty text, so the declarations can record
// optional names without testing them.
std::string fake_TokenString(const unsigned char* inBytes)
{
    return inBytes != nullptr ? std::string(reinterpret_cast<const char*>(inBytes + 1), inBytes[0]) : std::string();
}

// Packs the first four characters with the first in the highest byte and pads a shorter text with
// spaces: "AB" gives 0x41422020. Characters after the fourth are ignored. The cast to uint8_t
// keeps a negative char from filling the higher bytes with ones.
uint32_t fake_Kind(const std::string& inText)
{
    uint32_t kind = 0;
    for (size_t i = 0; i < 4; ++i)
        kind = (kind << 8) | uint8_t(i < inText.size() ? inText[i] : ' ');
    return kind;
}

// Declared ahead because a project points to its compiler. The project methods that call through
// that pointer are defined after the class, where it is complete.
class FakeCompiler;

// The count starts at one, so the caller of NewProject owns the first reference and the last
// Release deletes the object. The owner is a plain pointer: the compiler must still exist when
// options are set or legacy settings are loaded.
class FakeProject final : public IZ8CProject {
public:
    explicit FakeProject(FakeCompiler* inOwner) : fOwner(inOwner) {}
    void Retain() override { ++fCount; }
    void Release() override;
    bool LoadLegacySettings(const void* inData, int32_t inSize) override;
    int32_t GetOption(int32_t inNumber) override
    {
        // An option never set reads as 0. The lookup uses find so that a read adds no entry, since
        // Compile records the whole map.
        auto it = fOptions.find(inNumber);
        return it != fOptions.end() ? it->second : 0;
    }
    void SetOption(int32_t inNumber, int32_t inValue) override;

    FakeCompiler* fOwner;
    int fCount = 1;
    std::map<int32_t, int32_t> fOptions;
};

class FakeCompiler final : public IZ8CCompiler {
public:
    FakeCompiler(I8ZCto8Z* inCallbacks, std::string inFolder, json inScript)
        : fCallbacks(inCallbacks), fFolder(std::move(inFolder)), fScript(std::move(inScript))
    {}

    // Calls gather in memory in the order they happen; nothing reaches the disk until WriteLog.
    void Record(const std::string& inCall, json inArgs)
    {
        fCalls.push_back(json{{"call", inCall}, {"args", std::move(inArgs)}});
    }
    // Opening the stream truncates the file, so each write replaces the log with the full list of
    // calls so far. The file name is appended directly to the folder, which must therefore end
    // with a separator.
    void WriteLog() { std::ofstream(fFolder + "calls.json") << fCalls.dump(1); }
    // The script's answer to a declaration (true unless it says otherwise).
    bool Answer(const std::string& inCall)
    {
        // With "answers" holding {"AddField": false}, AddField is still recorded but answers
        // false, while the other declarations answer true.
        const json answers = fScript.value("answers", json::object());
        return !answers.contains(inCall) || answers[inCall].get<bool>();
    }

    void Destroy() override
    {
        // The call is recorded before the log is written so that the file ends with it, and calls
        // made after Compile reach the disk here too. Each handle then needs two deletes, one for
        // the block and one for the cell pointing to it.
        Record("Destroy", json::array());
        WriteLog();
        for (auto& entry : fHandles) {
            delete[] * entry.first;
            delete[] entry.first;
        }
        delete this;
    }
    Z8CHandle NewHandle(int32_t inSize, const void* inData) override
    {
        // A handle is a pointer to a cell that holds the address of the block. At least one zeroed
        // byte is allocated, so an empty handle still points to real memory. The requested size
        // goes into the map because the handle itself does not carry it.
        auto handle = new char*[1];
        *handle = new char[size_t(inSize > 0 ? inSize : 1)]();
        if (inData != nullptr && inSize > 0)
            std::memcpy(*handle, inData, size_t(inSize));
        fHandles[handle] = inSize;
        return handle;
    }
    IZ8CProject* NewProject() override
    {
        Record("NewProject", json::array());
        auto* project = new FakeProject(this);
        // The defaults go straight into the map, not through SetOption, so they leave no
        // "SetOption" entries in the log. JSON keys are text, hence the conversion: {"12": 3} sets
        // option 12 to 3.
        const json defaults = fScript.value("defaults", json::object());
        for (auto& [number, value] : defaults.items())
            project->fOptions[std::stoi(number)] = value.get<int32_t>();
        return project;
    }
    bool Compile(IZ8CProject* inProject) override;

    bool AddCommand(int16_t inNumber, bool inFlag, const void*, int32_t inSize) override
    {
        Record("AddCommand", {inNumber, inFlag, inSize});
        return Answer("AddCommand");
    }
    bool AddProjectMethod(const unsigned char* inName, int32_t inID, int32_t inPass, int32_t inFlags) override
    {
        Record("AddProjectMethod", {fake_TokenString(inName), inID, inPass, inFlags});
        // Remembered whatever the answer is, so that later script entries can name the method
        // instead of knowing its identifier. A name declared twice keeps the last identifier.
        fMethodIDs[fake_TokenString(inName)] = inID;
        return Answer("AddProjectMethod");
    }
    bool AddDatabaseMethod(int16_t inKind, int32_t inID, int32_t inFlags) override
    {
        Record("AddDatabaseMethod", {inKind, inID, inFlags});
        return Answer("AddDatabaseMethod");
    }
    bool AddComponent(int32_t inIndex, const unsigned char* inName, bool inUnicode, int32_t inVersion,
                      int32_t inFirst) override
    {
        Record("AddComponent", {inIndex, fake_TokenString(inName), inUnicode, inVersion, inFirst});
        return Answer("AddComponent");
    }
    bool AddComponentMethod(int32_t inIndex, const unsigned char* inName, const int16_t* inTypes,
                            const int16_t* inTypesEnd) override
    {
        json types = json::array();
        // The types are a half-open range, with the end pointer one past the last. A null start or
        // two equal pointers record an empty list.
        for (const int16_t* type = inTypes; type != nullptr && type < inTypesEnd; ++type)
            types.push_back(*type);
        Record("AddComponentMethod", {inIndex, fake_TokenString(inName), types});
        return Answer("AddComponentMethod");
    }
    // The prototype as its bytes after the length byte.
    bool AddExternal(const unsigned char* inName, const unsigned char* inPrototype, int16_t inPluginID,
                     int16_t inCommand, int32_t inPluginNumber, const unsigned char* inPluginName,
                     bool inThreadSafe) override
    {
        // Recorded as numbers, not text, because prototype bytes need not be valid UTF-8, which
        // the JSON writer refuses. The bytes {2, 1, 9} are recorded as [1, 9].
        json prototype = json::array();
        for (int i = 1; inPrototype != nullptr && i <= inPrototype[0]; ++i)
            prototype.push_back(inPrototype[i]);
        Record("AddExternal", {fake_TokenString(inName), prototype, inPluginID, inCommand, inPluginNumber,
                               fake_TokenString(inPluginName), inThreadSafe});
        return Answer("AddExternal");
    }
    bool AddExternalVariable(const unsigned char* inName, bool inInterprocess) override
    {
        Record("AddExternalVariable", {fake_TokenString(inName), inInterprocess});
        return Answer("AddExternalVariable");
    }
    bool AddConstant(const unsigned char* inName, int16_t inList, int16_t inIndex, int32_t inType, const void*,
                     int32_t inLength) override
    {
        Record("AddConstant", {fake_TokenString(inName), inList, inIndex, inType, inLength});
        return Answer("AddConstant");
    }
    bool AddVariable(const unsigned char* inName, int32_t inZero) override
    {
        Record("AddVariable", {fake_TokenString(inName), inZero});
        return Answer("AddVariable");
    }
    bool AddTable(int16_t inTable, const unsigned char* inName, int32_t inTrigger, int32_t inFlags) override
    {
        Record("AddTable", {inTable, fake_TokenString(inName), inTrigger, inFlags});
        return Answer("AddTable");
    }
    bool AddField(int16_t inTable, int16_t inField, int16_t inSub, const unsigned char* inName, int32_t inType,
                  int16_t inLength) override
    {
        Record("AddField", {inTable, inField, inSub, fake_TokenString(inName), inType, inLength});
        return Answer("AddField");
    }
    // The compiler asks for a form's objects while the form is declared.
    bool AddForm(int16_t inTable, int32_t inFormID, const unsigned char* inName, int32_t inMethodID) override
    {
        Record("AddForm", {inTable, inFormID, fake_TokenString(inName), inMethodID});
        // The callback runs inside the declaration, so AddFormObject calls made during it are
        // logged between "AddForm" and "GetFormObjectsInfo". The compiler passes itself as the
        // context, which AddFormObject expects to get back.
        if (fScript.value("formObjects", false)) {
            const bool objects = fCallbacks->GetFormObjectsInfo(this, inFormID, inTable);
            Record("GetFormObjectsInfo", {inFormID, inTable, objects});
        }
        return Answer("AddForm");
    }
    bool AddFormObject(void* inContext, int32_t inKind, const unsigned char* inName, int16_t inA, int16_t inB,
                       int32_t inDataType, int32_t inMethodID, const unsigned char* inObjectName,
                       uint32_t inExtra) override
    {
        // The context is logged as a comparison, not as an address, which would change from run to
        // run.
        Record("AddFormObject", {inContext == this, inKind, fake_TokenString(inName), inA, inB, inDataType, inMethodID,
                                 fake_TokenString(inObjectName), inExtra});
        return Answer("AddFormObject");
    }
    // The blocks of SQL analysis keep what is appended to them.
    bool AppendTokenBytes(Z8CHandle ioBlock, const void* inBytes, int32_t inSize) override
    {
        // A negative size, or a null pointer with a positive size, is refused and leaves the
        // block's text as it was.
        if (inSize < 0 || (inBytes == nullptr && inSize > 0))
            return false;
        fAppended[ioBlock].append(static_cast<const char*>(inBytes), size_t(inSize));
        return true;
    }
    bool AppendToken(Z8CHandle ioBlock, int32_t inKind) override
    {
        // A token is two bytes, the low byte of the kind and a zero. The explicit length of 2 is
        // needed because appending as a C string would stop at the zero: kind 65 shows as "4100"
        // in the hexadecimal output.
        const char token[2] = {char(inKind), 0};
        fAppended[ioBlock].append(token, 2);
        return true;
    }
    int32_t AddFormula(Z8CHandle inFormula, Z8CHandle) override
    {
        // The formula is copied, so later appends to its block do not change it. Numbers start at
        // 100 (one stored formula plus 99), and start there again for each SQL block because
        // Compile clears the list.
        fFormulas.push_back(fAppended[inFormula]);
        return int32_t(fFormulas.size()) + 99;
    }

    // Not owned: the callbacks must outlive the compiler's use of them in AddForm and Compile.
    I8ZCto8Z* fCallbacks;
    std::string fFolder;
    json fScript;
    json fCalls = json::array();
    // Size of each block made by NewHandle. The map also owns the blocks, which live until
    // Destroy.
    std::map<Z8CHandle, int32_t> fHandles;
    std::map<std::string, int32_t> fMethodIDs;   // declared project methods
    // Appended bytes are kept here under the handle; the memory the handle points to is not
    // changed by appending.
    std::map<Z8CHandle, std::string> fAppended;
    std::vector<std::string> fFormulas;

    // The "id" of a script entry, or the identifier of the project method
    // its "method" names.
    int32_t IDOf(const json& inEntry)
    {
        // "method" takes precedence over "id". The method must have been declared through
        // AddProjectMethod by then; an unknown name gives 0.
        if (inEntry.contains("method"))
            return fMethodIDs[inEntry["method"].get<std::string>()];
        return inEntry.value("id", 0);
    }
};

void FakeProject::Release()
{
    if (--fCount == 0)
        delete this;
}

void FakeProject::SetOption(int32_t inNumber, int32_t inValue)
{
    fOwner->Record("SetOption", {inNumber, inValue});
    fOptions[inNumber] = inValue;
}

// The legacy block of this library: pairs of bytes, option then value.
bool FakeProject::LoadLegacySettings(const void* inData, int32_t inSize)
{
    // The bytes 5, 1, 9, 0 set option 5 to 1 and option 9 to 0; an odd byte left at the end is
    // ignored. Only the load itself is logged, not each option, and null data answers false.
    fOwner->Record("LoadLegacySettings", {inSize});
    const auto* bytes = static_cast<const uint8_t*>(inData);
    for (int32_t i = 0; bytes != nullptr && i + 1 < inSize; i += 2)
        fOptions[bytes[i]] = bytes[i + 1];
    return inData != nullptr;
}

bool FakeCompiler::Compile(IZ8CProject* inProject)
{
    // Options are logged as they stand when the compile begins, in ascending number order, with
    // the numbers turned into text for the JSON keys. The cast requires a project made by this
    // library's NewProject.
    json options = json::object();
    for (auto& [number, value] : static_cast<FakeProject*>(inProject)->fOptions)
        options[std::to_string(number)] = value;
    // The array made explicitly: braces round one json copy it with clang
    // 14 and wrap it in an array with gcc 12.
    Record("Compile", json::array({options}));
    I8ZCto8Z& cb = *fCallbacks;
    Record("WithDotSyntax", {cb.WithDotSyntax()});
    const json steps = fScript.value("enumerate", json::array());
    // Steps run in script order, and a repeated name asks again. The result is logged after the
    // declarations the callback made. Callbacks without a return value log true, and so does a
    // name that matches none of the cases.
    for (const json& step : steps) {
        const std::string name = step.get<std::string>();
        bool result = true;
        if (name == "GetVariables")
            cb.GetVariables();
        else if (name == "GetDatabaseMethods")
            result = cb.GetDatabaseMethods();
        else if (name == "GetProjectMethods")
            result = cb.GetProjectMethods();
        else if (name == "GetFields")
            result = cb.GetFields();
        else if (name == "GetConstants")
            result = cb.GetConstants();
        else if (name == "GetForms")
            result = cb.GetForms();
        else if (name == "GetComponents")
            result = cb.GetComponents();
        else if (name == "GetCommands")
            cb.GetCommands();
        else if (name == "GetExternals")
            cb.GetExternals();
        else if (name == "GetExternalsVariables")
            cb.GetExternalsVariables();
        else if (name == "GetUnknownForm")
            result = cb.GetFormObjectsInfo(this, 999999, 0);
        Record(name + " result", {result});
    }
    const json requests = fScript.value("getResources", json::array());
    for (const json& request : requests) {
        // The logged number is the size given to NewHandle, so -1 for a null handle stays distinct
        // from 0 for an empty block.
        Z8CHandle handle = cb.GetResource(fake_Kind(request.value("kind", "CC8Z")), IDOf(request));
        Record("GetResource",
               {request.value("kind", "CC8Z"), IDOf(request), handle != nullptr ? fHandles[handle] : -1});
    }
    // A file the script names is changed while the compile runs, as an
    // editor saving a method would.
    if (fScript.contains("touch")) {
        // The temporary stream closes at the end of the statement, so the change is in the file
        // before the next step runs.
        std::ofstream(fScript["touch"].get<std::string>(), std::ios::app) << "// changed\n";
    }
    // A function of the program hosting the library, called while the
    // compile runs: what another process does meanwhile (saving a method).
    if (fScript.contains("hostCall")) {
        using HostCall = void (*)();
        // The lookup searches the symbols visible to the whole process, so the function must be
        // exported under exactly this name, take no arguments and return nothing. A name not found
        // is logged as false and the compile goes on.
        auto call = reinterpret_cast<HostCall>(dlsym(RTLD_DEFAULT, fScript["hostCall"].get<std::string>().c_str()));
        if (call != nullptr)
            call();
        Record("hostCall", {call != nullptr});
    }
    // A long pass: "yieldLoop" objects, each reported and followed by a
    // yield, until the yield answers false (a pause holds it, an abort
    // ends it). "pass" names the pass.
    if (fScript.contains("yieldLoop")) {
        // Kept in a string variable because the callback takes a writable character pointer.
        std::string pass = fScript.value("pass", std::string("Pass one"));
        cb.SetPassName(1, pass.data());
        const int32_t total = fScript["yieldLoop"].get<int32_t>();
        int32_t done = 0;
        while (done < total) {
            // Counted before the yield, so the object whose yield is refused is included: a
            // refusal at the third of 200 logs [3, 200].
            ++done;
            unsigned char name[8] = {3, 'o', 'b', 'j'};
            cb.SetCurrentObject(done, total, 0, 0, name, 0, 0);
            if (!cb.Yield())
                break;
        }
        Record("yieldLoop", {done, total});
        cb.SetPassName(0, pass.data());
    }
    // Typing declarations: per method kind, names (token strings laid end
    // to end in one buffer) and declarations naming them by index, or by a
    // raw offset ("nameOffset", "methodOffset") to hand back bad ones.
    const json typing = fScript.value("typing", json::array());
    for (const json& method : typing) {
        std::vector<unsigned char> names;
        std::vector<int32_t> offsets;
        for (const json& name : method.value("names", json::array())) {
            const std::string text = name.get<std::string>();
            // The offset is taken before the length byte is added, so it points to that byte. The
            // names "vA" and "vBC" get offsets 0 and 3 in a buffer of seven bytes.
            offsets.push_back(int32_t(names.size()));
            names.push_back(uint8_t(text.size()));
            names.insert(names.end(), text.begin(), text.end());
        }
        // A raw offset wins over an index and is passed on unchecked. An index past the last name
        // gives -1.
        auto offsetOf = [&offsets](const json& inEntry, const char* inIndex, const char* inRaw) {
            if (inEntry.contains(inRaw))
                return inEntry[inRaw].get<int32_t>();
            const size_t index = inEntry.value(inIndex, 0u);
            return index < offsets.size() ? offsets[index] : -1;
        };
        std::vector<Z8C_VariableDefinition> definitions;
        for (const json& entry : method.value("definitions", json::array())) {
            Z8C_VariableDefinition definition{};
            // Entry kind 3 carries a parameter number and the offset of a method name. The other
            // kinds carry a variable's name offset and leave the method offset at 0.
            definition.fEntryKind = entry.value("entry", uint8_t(1));
            definition.fNameOrParameter =
                definition.fEntryKind == 3 ? entry.value("parameter", 0) : offsetOf(entry, "name", "nameOffset");
            definition.fMethodName = definition.fEntryKind == 3 ? offsetOf(entry, "method", "methodOffset") : 0;
            definition.fCommand = entry.value("command", int16_t(0));
            definition.fLength = entry.value("length", int16_t(0));
            definition.fCount = entry.value("count", uint8_t(0));
            definitions.push_back(definition);
        }
        // The script can replace the count and the names length, so that they disagree with the
        // buffers. The log entry keeps the real number of definitions.
        cb.SetVariablesDefinitions(definitions.data(), method.value("count", int32_t(definitions.size())), names.data(),
                                   method.value("namesLength", int32_t(names.size())), method.value("kind", 0));
        Record("SetVariablesDefinitions", {method.value("kind", 0), definitions.size()});
    }
    // Embedded SQL blocks: the pieces of each are analysed into an output
    // block; what comes back is recorded (bytes as hexadecimal text).
    const json blocksSQL = fScript.value("sql", json::array());
    for (const json& block : blocksSQL) {
        std::vector<unsigned char*> pieces;
        for (const json& piece : block.value("pieces", json::array())) {
            const std::string text = piece.get<std::string>();
            // Each piece becomes a token string in a zeroed buffer of 256 bytes, so its text may
            // have at most 255.
            auto* bytes = new unsigned char[256]();
            bytes[0] = uint8_t(text.size());
            std::memcpy(bytes + 1, text.data(), text.size());
            pieces.push_back(bytes);
        }
        std::vector<unsigned char*> unused;
        std::vector<unsigned char*> interprocess;
        std::vector<unsigned char*> reported;
        std::vector<int32_t> numbers;
        // The empty handle serves as the key under which appended bytes are collected. It is not
        // freed until Destroy, so no later block can get the same address and inherit this one's
        // bytes.
        Z8CHandle output = NewHandle(0, nullptr);
        fFormulas.clear();
        cb.Extract8ZVariables(pieces, unused, output, block.value("asExpression", false), interprocess, reported,
                              numbers);
        json names = json::array();
        // The callback hands over the names in both lists: they must come from new[], as they are
        // deleted here once copied into the log.
        for (unsigned char* name : interprocess) {
            names.push_back(fake_TokenString(name));
            delete[] name;
        }
        json fields = json::array();
        for (unsigned char* name : reported) {
            fields.push_back(fake_TokenString(name));
            delete[] name;
        }
        json formulas = json::array();
        for (const std::string& formula : fFormulas)
            formulas.push_back(fake_Hex(formula));
        for (unsigned char* piece : pieces)
            delete[] piece;
        Record("Extract8ZVariables", {{{"output", fake_Hex(fAppended[output])},
                                       {"interprocess", names},
                                       {"reported", fields},
                                       {"numbers", numbers},
                                       {"formulas", formulas}}});
    }
    const json errors = fScript.value("errors", json::array());
    for (const json& error : errors) {
        const std::string name = error.value("name", "");
        unsigned char tokenName[256];
        // The length must fit in one byte, so an error's name has at most 255 characters. The
        // message needs no such limit because its size is passed separately.
        tokenName[0] = uint8_t(name.size());
        std::memcpy(tokenName + 1, name.data(), name.size());
        std::string message = error.value("message", "");
        cb.NewError(IDOf(error), error.value("line", 0), tokenName, message.data(), int32_t(message.size()),
                    error.value("isError", true), 0, 0);
    }
    const json blocks = fScript.value("setResources", json::array());
    for (const json& block : blocks) {
        // "hex" gives bytes that a JSON text cannot carry as they are.
        std::string data = block.value("text", "");
        // "hex" replaces "text" when both are present. Two digits make a byte, so "0aff" gives the
        // bytes 10 and 255, and a single digit left at the end is dropped.
        if (block.contains("hex")) {
            const std::string hex = block["hex"].get<std::string>();
            data.clear();
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                data.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        const int16_t result =
            cb.SetResource(fake_Kind(block.value("kind", "")), IDOf(block), data.data(), int32_t(data.size()));
        Record("SetResource", {block.value("kind", ""), IDOf(block), result});
    }
    if (fScript.contains("symbols")) {
        const std::string text = fScript["symbols"].get<std::string>();
        cb.SetTableSymbol(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    const json commands = fScript.value("commandNames", json::array());
    for (const json& number : commands) {
        // Zeroed so that a callback that writes nothing is logged as an empty name.
        unsigned char name[256] = {0};
        cb.GetCommandName(number.get<int16_t>(), name, sizeof name);
        Record("GetCommandName", {number, fake_TokenString(name)});
    }
    const json strings = fScript.value("strings", json::array());
    for (const json& request : strings) {
        // A request is list, index and an optional buffer size. The size defaults to the full 256
        // and must not exceed it; a smaller one shows how the callback treats a short buffer.
        unsigned char text[256] = {0};
        cb.GetStringResource(request[0].get<int32_t>(), request[1].get<int32_t>(), text,
                             request.size() > 2 ? request[2].get<unsigned long>() : 256ul);
        Record("GetStringResource", {request[0], request[1], fake_TokenString(text)});
    }
    // A real error makes the compile fail, as a library's own would.
    const bool succeeded = cb.GetSucceed();
    cb.SetSucceed(false);
    Record("GetSucceed", {succeeded, cb.GetSucceed()});
    WriteLog();
    return fScript.value("result", succeeded);
}

}   // namespace

// C linkage and default visibility let a host find the entry point by its plain name. The bundle
// reference is read as a C string holding the folder path.
extern "C" __attribute__((visibility("default"))) IZ8CCompiler* Z8C_Init(I8ZCto8Z* inCallbacks, void* inBundleRef)
{
    const std::string folder = static_cast<const char*>(inBundleRef);
    json script = json::object();
    std::ifstream in(folder + "script.json");
    if (in)
        script = json::parse(in, nullptr, false);
    if (script.is_discarded() || script.value("noInterface", false))
        return nullptr;
    // The host owns the compiler and ends it with Destroy, which deletes it.
    return new FakeCompiler(inCallbacks, folder, std::move(script));
}

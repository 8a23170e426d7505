// Methods of an interpreter harness compiled by our own compiler library,
// for the benchmarks that run the same methods compiled and interpreted.
#pragma once

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "compiler/runtime/detail/VCompiledRuntime.h"
#include "compiler/z8c/Z8CBlocks.h"
#include "compiler/z8c/Z8CFrontEnd.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/core/VMemoryBuffer.h"

namespace benchcompiled {

// Code generation and the database blocks both take this count, so they must keep using the same
// one.
constexpr uint32_t kSlots = 72;

// The methods of a harness, compiled in the order given (compiled method n
// is inNames[n - 1]) and checked; null when any does not compile.
inline std::unique_ptr<ovak::VCompiledCodeImage> Image(interp_test::Harness& ioHarness,
                                                       const std::vector<std::string>& inNames, std::string& outError)
{
    // The first loop over the names completes this directory before the second types any method,
    // so each method is typed against the signatures of all, including those later in the list.
    z8c::MethodDirectory directory;
    // The language's commands, as the compile hands them to the library:
    // all but those marked never compiled (flag 4).
    const ovak::VLegacyLanguage* language = interp_test::EnglishLanguage();
    // Command numbers start at 1. Without a language the loop does not run and the directory holds
    // no commands.
    for (int number = 1; language != nullptr && number <= language->GetCommandCount(); ++number) {
        const ovak::V8ZLanguageCommand* command = language->GetCommand(number);
        if (command == nullptr || (command->fFlags & 4) != 0)
            continue;
        const auto* bytes = static_cast<const uint8_t*>(command->fGrammar.GetDataPtr());
        // A command without grammar data still gets an entry, an empty one, unlike the skipped
        // commands, which get none.
        directory.fCommands[int16_t(number)] =
            bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + command->fGrammar.GetDataSize())
                             : std::vector<uint8_t>();
    }
    std::vector<z8c::MethodLines> lines(inNames.size());
    std::vector<z8c::Method> methods(inNames.size());
    for (size_t m = 0; m < inNames.size(); ++m) {
        ovak::VRefPtr<V8ZTokens> tokens =
            ovak::AdoptRef(ioHarness.Root().RetainMethod(ovak::VString(inNames[m].c_str())));
        ovak::VMemoryBuffer<> packed;
        // A method that is not found or does not pack returns null with outError untouched, so the
        // null result is the sign of failure, not the text.
        if (!tokens || !tokens->Pack(packed, true, false) ||
            !z8c::ReadPackedMethod(static_cast<const uint8_t*>(packed.GetDataPtr()), packed.GetDataSize(), lines[m],
                                   outError))
            return nullptr;
        // The same number serves as directory entry, method number and, further down, compiled ID.
        // The third name is 3 in each.
        const auto number = uint32_t(m + 1);
        std::string upper = inNames[m];
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // Keys are upper case, so names that differ only in case share one entry and the later
        // number replaces the earlier.
        directory.fNumbers[upper] = number;
        uint16_t parameters = 0;
        methods[m].fNumber = number;
        z8c::ScanSignature(lines[m], parameters, methods[m].fHasResult);
        // Each parameter starts as a real, and the scan below changes only the declared longints.
        // With three parameters and the second declared, the types are real, longint, real.
        methods[m].fParameters.assign(parameters, z8c::Type::kReal);
        // As the compiler library types them: the longints the first
        // lines declare are held as longints.
        const std::vector<bool> longints = z8c::ScanLeadingLongints(lines[m], parameters);
        for (uint16_t p = 0; p < parameters; ++p)
            if (longints[p])
                methods[m].fParameters[p] = z8c::Type::kLong;
        methods[m].fResult = z8c::Type::kReal;
        directory.fParameters[number] = parameters;
        directory.fResults[number] = methods[m].fHasResult;
        // The declared result is scanned only when the method has one; otherwise the entry is
        // false.
        directory.fLongResults[number] = methods[m].fHasResult && z8c::ScanDeclaredResult(lines[m]) == z8c::Type::kLong;
    }
    std::vector<z8c::CompiledMethod> compiled(inNames.size());
    uint32_t variableSites = 0;
    for (size_t m = 0; m < inNames.size(); ++m) {
        int32_t line = 0;
        if (!z8c::TypeMethod(lines[m], directory, methods[m], line, outError)) {
            outError = inNames[m] + " line " + std::to_string(line) + ": " + outError;
            return nullptr;
        }
        // Sites are numbered across the whole image, so this must be set before the code is
        // generated. If the first two methods use 3 and 2 sites, the third starts at 5.
        methods[m].fFirstVariableSite = variableSites;
        if (!z8c::GenerateMethod(methods[m], kSlots, compiled[m].fCode, outError))
            return nullptr;
        variableSites += compiled[m].fCode.fVariableSites;
        compiled[m].fID = int32_t(m + 1);
    }
    const z8c::DatabaseBlocks blocks = z8c::DatabaseBlocksOf(compiled, kSlots, true);
    ovak::VCompiledBlockSource_memory source;
    for (const auto& [number, bytes] : blocks.fTables)
        source.SetBlock(z8c_block::kTablesKind, number, bytes);
    for (const auto& [id, bytes] : blocks.fMethods)
        source.SetBlock(z8c_block::kMethodKind, id, bytes);
    ovak::VCompiledCodeRefusal refusal;
    // Loading can still refuse blocks that compiled; the error then names the refused block and
    // the reason.
    auto image = ovak::VCompiledCodeImage::Load(source, refusal);
    if (!image)
        outError = refusal.BlockName() + ": " + refusal.fReason;
    return image;
}

}   // namespace benchcompiled

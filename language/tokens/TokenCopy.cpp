// Copies of one token between its stored and runtime forms (see TokenCopy.h).
// Every length read from a token is bounded by the record it sits in, so a
// damaged token never makes a copy read or write outside either record.
#include "language/tokens/TokenCopy.h"

#include <algorithm>
#include <cstring>

#include "values/context/VarDef.h"

namespace {

constexpr size_t tc_kStoredSize = sizeof(champoper);
constexpr size_t tc_kRuntimeSize = sizeof(champoper_runtime);
// Runtime variable layouts.
constexpr size_t tc_kVariabNameRoom = 32;   // length byte and 31 bytes
constexpr size_t tc_kVariabIndex = 34;
constexpr size_t tc_kVariabKind = 38;
constexpr size_t tc_kVariabContext = 40;
constexpr size_t tc_kVarKind = 2;
constexpr size_t tc_kVarIndex1 = 4;
constexpr size_t tc_kVarIndex2 = 8;
constexpr size_t tc_kVarContext = 12;
constexpr size_t tc_kVarName = 16;

// Copies the Pascal string at inOffset of the source into the target at
// outOffset, within both records' sizes; its length byte is cut to what fits.
void tc_CopyPString(const uint8_t* inSource, size_t inOffset, size_t inSourceSize, uint8_t* outTarget,
                    size_t outOffset, size_t inTargetRoom)
{
    if (inOffset >= inSourceSize || inTargetRoom == 0)
        return;
    size_t length = inSource[inOffset];
    length = std::min({length, inSourceSize - inOffset - 1, inTargetRoom - 1});
    outTarget[outOffset] = uint8_t(length);
    std::memcpy(outTarget + outOffset + 1, inSource + inOffset + 1, length);
}

// Bytes of a field reference: number, table, count and its path entries.
size_t tc_FieldSize(const uint8_t* inToken, size_t inRecordSize)
{
    int16_t count;
    std::memcpy(&count, inToken + 6, 2);
    const size_t maxCount = (inRecordSize - 8) / 2;
    const size_t entries = count < 0 ? 0 : std::min(size_t(count), maxCount);
    return 8 + 2 * entries;
}

// The kinds whose first bytes are the same in both forms.
bool tc_CopyCommon(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize)
{
    switch (in[0]) {
        case operation: out[2] = in[2]; return true;
        case parametre: std::memcpy(out + 2, in + 2, 2); return true;
        case xcritere: std::memcpy(out + 2, in + 2, std::min(tc_FieldSize(in, inSize), outSize) - 2); return true;
        default: return false;
    }
}

size_t tc_ConstantValueSize(uint8_t inType)
{
    switch (inType) {
        case kConstReal:
        case kConstLong8: return 8;
        case kConstDate: return 6;
        case kConstLong:
        case kConstTime: return 4;
        default: return 0;
    }
}

}  // namespace

void CopyChampOper(const champoper* inSource, champoper* outTarget)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(inSource);
    uint8_t* out = reinterpret_cast<uint8_t*>(outTarget);
    out[0] = in[0];
    out[1] = in[1];
    switch (in[0]) {
        case operation: out[2] = in[2]; break;
        case fonction:
        case parametre: std::memcpy(out + 2, in + 2, 2); break;
        case constante:
            // The value's type and the byte after it, then the value.
            out[2] = in[2];
            out[3] = in[3];
            if (in[2] == kConstText)
                tc_CopyPString(in, 4, tc_kStoredSize, out, 4, tc_kStoredSize - 4);
            else
                std::memcpy(out + 4, in + 4, tc_ConstantValueSize(in[2]));
            break;
        case xcritere: std::memcpy(out + 2, in + 2, tc_FieldSize(in, tc_kStoredSize) - 2); break;
        case variab:
        case xproc:
        case extern8z:
        case localvar:
        case globglobvar:
        case xconstant: tc_CopyPString(in, 2, tc_kStoredSize, out, 2, tc_kStoredSize - 2); break;
        case comment:
            if (in[1] == kCommentBlockOpen || in[1] == kCommentBlockClose)
                break;
            [[fallthrough]];
        case errchar:
        case codeSQL:
            out[2] = in[2];
            out[3] = in[3];
            tc_CopyPString(in, 4, tc_kStoredSize, out, 4, tc_kStoredSize - 4);
            break;
        default: break;
    }
}

void CopyChampOper(const champoper* inSource, champoper_runtime* outTarget, const vardef* inDefinition,
                   int32_t inValue)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(inSource);
    uint8_t* out = reinterpret_cast<uint8_t*>(outTarget);
    out[0] = in[0];
    if (tc_CopyCommon(in, tc_kStoredSize, out, tc_kRuntimeSize)) {
        out[1] = in[1];
        return;
    }
    if (in[0] != variab && in[0] != localvar && in[0] != globglobvar)
        return;
    out[0] = tokenVariable;
    out[1] = 0;
    tc_CopyPString(in, 2, tc_kStoredSize, out, tc_kVarName, tc_kRuntimeSize - tc_kVarName);
    const int32_t index1 = inDefinition != nullptr ? inDefinition->index1 : -1;
    const int32_t index2 = inDefinition != nullptr ? inDefinition->index2 : -1;
    out[tc_kVarKind] = inDefinition != nullptr ? inDefinition->scope : 0;
    std::memcpy(out + tc_kVarIndex1, &index1, 4);
    std::memcpy(out + tc_kVarIndex2, &index2, 4);
    std::memcpy(out + tc_kVarContext, &inValue, 4);
}

void CopyChampOper(const champoper_runtime* inSource, champoper_runtime* outTarget)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(inSource);
    uint8_t* out = reinterpret_cast<uint8_t*>(outTarget);
    out[0] = in[0];
    if (tc_CopyCommon(in, tc_kRuntimeSize, out, tc_kRuntimeSize)) {
        out[1] = in[1];
        return;
    }
    switch (in[0]) {
        case variab:
            out[1] = in[1];
            tc_CopyPString(in, 2, tc_kVariabNameRoom + 2, out, 2, tc_kVariabNameRoom);
            std::memcpy(out + tc_kVariabIndex, in + tc_kVariabIndex, 4);
            out[tc_kVariabKind] = in[tc_kVariabKind];
            std::memcpy(out + tc_kVariabContext, in + tc_kVariabContext, 4);
            break;
        case tokenVariable:
            out[1] = in[1];
            out[tc_kVarKind] = in[tc_kVarKind];
            std::memcpy(out + tc_kVarIndex1, in + tc_kVarIndex1, 12);   // both indexes and the context
            tc_CopyPString(in, tc_kVarName, tc_kRuntimeSize, out, tc_kVarName, tc_kRuntimeSize - tc_kVarName);
            break;
        default: break;
    }
}

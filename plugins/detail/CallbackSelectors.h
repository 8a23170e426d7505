// The vocabulary of the two callback entries, shared by their dispatchers
// and the tests: every selector of the short form (1 to 719) and of the
// extended form (1 to 729) with its name, how it is served and the
// conversion masks applied around it; the selectors accepted without a
// service and those refused in the Design process; and the conversions
// between the short and the extended block with their mask bits.
// Thread rule: the tables are constant; the conversions touch only the
// blocks they are given.
#pragma once

#include <cstddef>
#include <cstdint>

class calcblock;
struct parm;
struct parmex;

namespace ovak {

// How a row is served.
enum ECallbackRowKind : uint8_t {
    kRow_ShortService,      // short table: a service written for the short block
    kRow_ExtendedService,   // short table: a service written for the extended block, with the row's masks
    kRow_Fixed,             // short table: a fixed answer
    kRow_Entry,             // extended table: served by the entry, before the thread rule
    kRow_Variant,           // extended table: an extended variant of a short service
    kRow_InPlace,           // extended table: a short service run in place with the row's masks
    kRow_ExtendedOnly,      // extended table: an extended-only service
};

struct VCallbackSelectorRow {
    int16_t fSelector;
    const char* fName;
    ECallbackRowKind fKind;
    uint16_t fInMask;     // before the service
    uint16_t fBackMask;   // after it
};

// The conversion mask.
enum : uint32_t {
    convName = 0x001,
    convName2 = 0x002,
    convText = 0x004,
    convNewText = 0x008,
    convHandleText = 0x010,
    convNewHandle = 0x020,
    convReleaseText = 0x040,
    convInPlace = 0x080,
    convNameC = 0x100,
    convName2C = 0x200,
    convDisposeHandle = 0x400,
};

constexpr int kLastShortSelector = 719;
constexpr int kLastExtendedSelector = 729;

namespace plugins_detail {

// The rows in selector order.
const VCallbackSelectorRow* ShortSelectors(size_t& outCount);
const VCallbackSelectorRow* ExtendedSelectors(size_t& outCount);
// The row of a selector, or null.
const VCallbackSelectorRow* FindShortSelector(int inSelector);
const VCallbackSelectorRow* FindExtendedSelector(int inSelector);
// Answered with error 0 and nothing changed.
bool IsAcceptedShort(int inSelector);
bool IsAcceptedExtended(int inSelector);
// Answered with error 0 and nothing changed when the Design process calls.
bool IsRefusedInDesignShort(int inSelector);
bool IsRefusedInDesignExtended(int inSelector);
// A service of that row name has landed (else the row answers -1).
bool HasService(const char* inName);

}   // namespace plugins_detail

// The call records that travel with a block inside the application.
struct entreeexterneLink {
    parm* params;
    int16_t selector;
    int16_t pluginNumber;
    calcblock* execBlock;
};
struct entreeexterneLinkex {
    parmex* params;
    int16_t selector;
    int16_t pluginNumber;
    calcblock* execBlock;
};

// Short to extended: the 424 bytes into shortBlock, then the strings and
// text the mask names (the others empty), then uniText prepared for export.
void parmtoparmex(parm* inShort, parmex* ioExtended, unsigned inMask);
// Extended to short: shortBlock copied into the short block, then
// convertparmextoparm.
void parmextoparm(parm* ioShort, parmex* inExtended, unsigned inMask);
// The strings and text the mask names, from the extended block into the
// short one: names cut to 255 bytes, short strings to 81.
void convertparmextoparm(parm* ioShort, parmex* ioExtended, unsigned inMask);
void linktolinkex(entreeexterneLink& inLink, entreeexterneLinkex& ioLinkex, unsigned inMask);
void linkextolink(entreeexterneLink& ioLink, entreeexterneLinkex& inLinkex, unsigned inMask);

// The dispatchers behind the two entries.
void entreeexterne_sub(entreeexterneLink& ioLink, entreeexterneLinkex& ioWork);
void entreeexterne_subex(entreeexterneLinkex& ioLinkex);

}   // namespace ovak

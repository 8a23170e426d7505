// Where the named sets and selections of the language live, chosen by the
// first characters of their names: the process, the language root shared by
// every process (interprocess), or the client process of a remote client;
// the decoding and decorating of those names, and every set and selection
// operation called by name (ens_ for sets, sel_ for selections).
// All functions run in the calling process and give a language error
// (0 on success): 39 no such set, 35 set of another table, -108 object not
// made, -9977 and -9946 no such named selection (use, clear).
// Thread rule: the process lists belong to their process; the interprocess
// lists are thread-safe and their registry is guarded by a mutex.
#pragma once

#include <vector>

#include <cstdint>

#include "database/VDBNamedSelections.h"
#include "database/VDBNamedSets.h"

class VDBLanguageRoot;

enum ENamedSetRange : int16_t { eNamedSetRange_Process = 1, eNamedSetRange_Interprocess = 2, eNamedSetRange_Client = 3 };
enum ENamedSelectionRange : int16_t {
    eNamedSelectionRange_Process = 1,
    eNamedSelectionRange_Interprocess = 2,
    eNamedSelectionRange_Client = 3
};

// The error numbers of the set and selection functions.
enum : short {
    kNamedSetErr_NoSuchSet = 39,
    kNamedSetErr_OtherTable = 35,
    kNamedSetErr_NotMade = -108,
    kNamedSelErr_NoSuchSelectionToUse = -9977,
    kNamedSelErr_NoSuchSelectionToClear = -9946
};

// Whether the process's host database is a remote client (names of the
// process range then live on the server).
bool ens_IsRemoteClient(VDBLanguageContext* inContext);

// Decoding: the range of a name and, when outBare is given, the bare name.
ENamedSetRange ens_GetRangeFromDecoratedName(VDBLanguageContext* inContext, const ovak::VString& inName,
                                             ovak::VString* outBare);
ENamedSetRange ens_GetRangeFromDecoratedName(bool inRemote, const ovak::VString& inName, ovak::VString* outBare);
ENamedSelectionRange sel_GetRangeFromDecoratedName(VDBLanguageContext* inContext, const ovak::VString& inName,
                                                   ovak::VString* outBare);
ENamedSelectionRange sel_GetRangeFromDecoratedName(bool inRemote, const ovak::VString& inName,
                                                   ovak::VString* outBare);
// Decorating a bare name for a range; an unknown range leaves outName as it is.
void ens_GetDecoratedName(short inRange, const ovak::VString& inBare, ovak::VString& outName);
void sel_GetDecoratedName(short inRange, const ovak::VString& inBare, ovak::VString& outName);

// The lists of a range for a process (the root's for range 2), made when
// inCreate; null otherwise when there is none.
VNamedSetList* ens_GetNamedSetList(VDBLanguageContext* inContext, short inRange, bool inCreate);
VNamedSelectionList* sel_GetNamedSelectionList(VDBLanguageContext* inContext, short inRange, bool inCreate);
// The names of the interprocess sets (inSelections: named selections) of a
// language root, as the server lists them for its clients.
void ens_GetInterprocessNames(const VDBLanguageRoot* inRoot, bool inSelections, std::vector<ovak::VString>& outNames);
// Drops the process lists of a context that ends, or the shared lists of a
// root (the language context and the root call these when they end).
void ens_ForgetProcessLists(VDBLanguageContext* inContext);
void ens_ForgetInterprocessLists(VDBLanguageContext* inContextOfRoot);
void ens_ForgetRootLists(const VDBLanguageRoot* inRoot);

// Sets.
ovak::VRefPtr<VNamedSet> ens_GetNamedSet(VDBLanguageContext* inContext, const ovak::VString& inName);
ovak::VRefPtr<VNamedSet> ens_GetLocalNamedSet(VDBLanguageContext* inContext, short inRange,
                                              const ovak::VString& inBare);
void ens_SetLocalNamedSet(VDBLanguageContext* inContext, short inRange, const ovak::VRefPtr<VNamedSet>& inSet);
[[nodiscard]] short ens_DeleteNamedSet(VDBLanguageContext* inContext, short inRange, const ovak::VString& inBare);
[[nodiscard]] short ens_cardinal(VDBLanguageContext* inContext, const ovak::VString& inName, int* outCount);
[[nodiscard]] short ens_isdedans_currentrecord(VDBLanguageContext* inContext, const ovak::VString& inName,
                                               bool* outIn);
[[nodiscard]] short ens_createset(VDBLanguageContext* inContext, const ovak::VString& inName, short inTable,
                                  ovak::CDB8ZSet* inSet, int inRecord, int inPosition);
[[nodiscard]] short ens_createset(VDBLanguageContext* inContext, const ovak::VString& inName, short inTable,
                                  ovak::CDB8ZSelection* inSelection, int inRecord, int inPosition);
[[nodiscard]] short ens_createset(VDBLanguageContext* inContext, const ovak::VString& inName, short inTable,
                                  VNamedSelection* inSelection, int inRecord, int inPosition);
[[nodiscard]] short ens_createemptyset(VDBLanguageContext* inContext, const ovak::VString& inName, short inTable);
[[nodiscard]] short ens_addtoset(VDBLanguageContext* inContext, const ovak::VString& inName, short inTable,
                                 int inRecord, bool inAdd);
[[nodiscard]] short ens_addrangetoset(VDBLanguageContext* inContext, const ovak::VString& inName, short inTable,
                                      VNamedSelection* inSelection, int inFrom, int inTo);
[[nodiscard]] short ens_removeall(VDBLanguageContext* inContext, const ovak::VString& inName, short inTable);
[[nodiscard]] short ens_deleteset(VDBLanguageContext* inContext, const ovak::VString& inName);
[[nodiscard]] short ens_useset(VDBLanguageContext* inContext, const ovak::VString& inName, bool inSetCurrent,
                               short* outTable, int* outPosition);
// Operation 1 intersection, 2 union, 3 difference (first - second).
[[nodiscard]] short ens_melange(VDBLanguageContext* inContext, short inOperation, const ovak::VString& inFirst,
                                const ovak::VString& inSecond, const ovak::VString& inResult);
[[nodiscard]] short ens_melange_local(VDBLanguageContext* inContext, short inOperation,
                                      const ovak::VRefPtr<VNamedSet>& inFirst, const ovak::VRefPtr<VNamedSet>& inSecond,
                                      const ovak::VString& inBareResult, ovak::VRefPtr<VNamedSet>& ioResult);
[[nodiscard]] short ens_copyset(VDBLanguageContext* inContext, const ovak::VString& inSource,
                                const ovak::VString& inTarget);

// Selections.
ovak::VRefPtr<VNamedSelection> sel_GetNamedSelection(VDBLanguageContext* inContext, const ovak::VString& inName);
ovak::VRefPtr<VNamedSelection> sel_GetLocalNamedSelection(VDBLanguageContext* inContext, short inRange,
                                                          const ovak::VString& inBare);
void sel_SetLocalNamedSelection(VDBLanguageContext* inContext, short inRange,
                                const ovak::VRefPtr<VNamedSelection>& inSelection);
[[nodiscard]] bool sel_DeleteNamedSelection(VDBLanguageContext* inContext, short inRange, const ovak::VString& inBare,
                                            bool inFlag);
[[nodiscard]] short sel_supselect(VDBLanguageContext* inContext, const ovak::VString& inName);
[[nodiscard]] short sel_creselect(VDBLanguageContext* inContext, const ovak::VString& inName, short inTable);
[[nodiscard]] short sel_creselect(VDBLanguageContext* inContext, const ovak::VString& inName, short inTable,
                                  ovak::CDB8ZSelection* inSelection, int inPosition, bool inMoved);
[[nodiscard]] short sel_moveselect(VDBLanguageContext* inContext, const ovak::VString& inName, short inTable);
[[nodiscard]] short sel_useselect(VDBLanguageContext* inContext, const ovak::VString& inName, bool inSetCurrent);

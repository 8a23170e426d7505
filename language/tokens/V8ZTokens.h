// A tokenized method: a list of formula handles, one per code line, that is
// edited line by line and packed into the stored byte form of methods
// (stamp, version, negated line count, then each line with its length and
// an end token) and read back from it. V8ZTokenIterator walks one formula.
// Thread rule: a list belongs to the task that uses it; a list shared by
// several holders is only read. The form attached to a list (below) may be
// attached by any holder: the first one attached stays.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "values/tokens/TokenFormat.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VLegacyLanguage;
}  // namespace ovak

// What a runner of the code derives from a list once and keeps with it
// (the interpreter's executable form of a method). The list drops it
// whenever one of its lines changes; a runner that retained it keeps it to
// the end of its run.
class V8ZTokensForm : public ovak::IRefCountable {
public:
    ~V8ZTokensForm() override;
};

class V8ZTokens : public ovak::VObject, public ovak::IRefCountable {
public:
    // A new empty list (count 0, version 13), or null.
    static V8ZTokens* Create();
    // A list read from the packed form, or null; *outError (may be null)
    // receives 0, -1 for damaged data or -108 when memory runs out.
    static V8ZTokens* CreateTokens(const void* inData, size_t inSize, short* outError);
    // A list made from method text (textToTabcalchandle, language/formulas),
    // or null; the first form uses the shared language definition and
    // actionMethodsOnly false.
    static V8ZTokens* CreateTokens(ovak::V8ZDatabase* inDatabase, ovak::VDB8ZTableProxy* inTable,
                                   const ovak::VString& inText);
    static V8ZTokens* CreateTokens(ovak::V8ZDatabase* inDatabase, ovak::VLegacyLanguage* inLanguage,
                                   bool inActionMethodsOnly, ovak::VDB8ZTableProxy* inTable,
                                   const ovak::VString& inText);

    ~V8ZTokens() override;

    int32_t GetCount() const { return fCount; }
    int16_t GetVersion() const { return fVersion; }
    // A number that no other list of the run has had, nor this list before
    // its last change of a line: what is derived from the lines and kept
    // elsewhere stays valid while the revision it was made from does.
    uint64_t GetRevision() const { return fRevision; }
    // Line n (1 to count), or null; the list keeps it.
    calcrec** GetLine(int inLine) const;
    calcrec**** GetLines() const { return fLines; }

    // The list takes the line on success; on false the line stays the
    // caller's, except when the array cannot grow (the line is then freed).
    [[nodiscard]] bool AddLine(calcrec** inLine);
    [[nodiscard]] bool InsertLine(int inLine, calcrec** inNewLine);
    [[nodiscard]] bool SetLine(int inLine, calcrec** inNewLine);
    [[nodiscard]] bool DeleteLine(int inLine);

    // A new list with copies of every line, or null; the copy has no form.
    V8ZTokens* Clone() const;

    // The form attached to the list, retained for the caller, or null.
    V8ZTokensForm* RetainForm() const;
    // The form attached now, not retained (null: none): a caller that keeps
    // a form of its own learns whether it is still the list's.
    const V8ZTokensForm* PeekForm() const { return fForm.load(std::memory_order_acquire); }
    // Attaches inForm (retained by the list) unless a form is already
    // attached; gives the attached form, retained for the caller.
    V8ZTokensForm* AttachForm(V8ZTokensForm* inForm) const;
    // The packed form; unicode false stores the token strings in the legacy
    // encoding (version 12). A swap is refused: no byte-order converter of
    // the resource store exists here.
    [[nodiscard]] bool Pack(ovak::VMemoryBuffer<>& outData, bool inUnicode, bool inSwap) const;

    // The text line on which code line n ends (continuation tokens count).
    int CodeLineToTextLine(int inLine) const;

    // The method as text, its lines separated by carriage returns; line
    // continuations are written when the version has them. inFlags: 1 the
    // numbered forms of tokens, 2 indented by blocks (tabs), 4 with the
    // English-US language definition rather than the current one.
    void GetText(ovak::VDB8ZTableProxy* inTable, unsigned inFlags, ovak::VString& outText) const;

    // Stores the method as the "CC8Z" resource inID of the database, or
    // under a new number given back in *outID (0 on failure), through the
    // installed method resource store (VTokensResourceStore), whose
    // repository packs it with the database's Unicode setting. -38 when the
    // database keeps no resources; else the error of the pack (-108) or of
    // the store.
    [[nodiscard]] int16_t WriteResource(ovak::V8ZDatabase* inDatabase, int inID) const;
    [[nodiscard]] int16_t AddResource(ovak::V8ZDatabase* inDatabase, int* outID) const;

private:
    V8ZTokens();
    [[nodiscard]] bool _MakeRoom();
    // Every change of a line drops the form derived from the old lines and
    // gives the list a new revision.
    void _DropForm();
    static uint64_t _NextRevision();

    calcrec**** fLines = nullptr;   // handle of calcrec** entries
    mutable std::atomic<V8ZTokensForm*> fForm{nullptr};
    int32_t fCount = 0;
    int16_t fVersion = kTokenVersion;
    uint64_t fRevision;
};

// Appends the text of |inCount| lines (carriage returns between them);
// line continuations are written for versions above 11.
void tabcalchandleToText(calcrec**** inLines, int inCount, ovak::VDB8ZTableProxy* inTable, short inVersion,
                         ovak::VString& ioText);

class V8ZTokenIterator : public ovak::VObject {
public:
    explicit V8ZTokenIterator(calcrec** inFormula);
    ~V8ZTokenIterator() override = default;

    V8ZTokenIterator& operator++();
    bool IsValid() const { return fToken.kind != plusrien; }
    const champoper& GetToken() const { return fToken; }
    short GetPosition() const { return fPosition; }
    short GetNextPosition() const { return fNextPosition; }

private:
    calcrec** fFormula;
    champoper fToken;
    short fNextPosition = 0;
    short fPosition = 0;
};

// Where tokenized methods are stored as resources of a binary database: the
// methods layer installs its store when it makes a resource repository;
// without one every database answers that it keeps no resources (-38).
// Thread rule: installed before a method is written, then only read.
class VTokensResourceStore {
public:
    virtual ~VTokensResourceStore() = default;
    [[nodiscard]] virtual int16_t WriteMethod(ovak::V8ZDatabase* inDatabase, int inID,
                                              const V8ZTokens& inTokens) const = 0;
    [[nodiscard]] virtual int16_t AddMethod(ovak::V8ZDatabase* inDatabase, const V8ZTokens& inTokens,
                                            int* outID) const = 0;
};
void SetTokensResourceStore(const VTokensResourceStore* inStore);

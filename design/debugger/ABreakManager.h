// Break points and catch commands of one database, and the break manager
// that keeps them for the current user: it stamps break point identifiers
// into the statements of the running interpreted code it registered, and
// decides before each statement whether the process stops (catches first,
// then the statement's stamp). The lists are saved after every change and
// read again when the database's language runtime starts.
// Thread rule: the manager takes no locks. The language processes that
// call it take turns under the cooperative scheduler; preemptive code has
// no debug context and never reaches it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "values/tokens/TokenFormat.h"

struct cctLink;
class ABreakManager;
class V8ZTokensForm;
namespace ovak {
class V8ZDatabase;
class VCodeDescriptor;
class VFile;
class VJSONObject;
class VJSONValue;
class VLegacyLanguage;
}   // namespace ovak

// What break points and catches share: identifier (unique during a run of
// the application, never stored), condition, skip count and disabled flag.
class ATraceDesc : public ovak::VObject {
public:
    ATraceDesc();
    ~ATraceDesc() override;
    ATraceDesc(const ATraceDesc&) = delete;
    // Copies the condition, reserved word, skip count, skips left and
    // disabled flag; keeps the identifier.
    ATraceDesc& operator=(const ATraceDesc& inOther);

    int32_t GetID() const { return fID; }
    void SetID(int32_t inID) { fID = inID; }
    virtual int32_t aGetIconID() const { return fDisabled ? 878 : 851; }
    virtual void aGetLabelString(ovak::VString& outText) const = 0;
    virtual void BuildTraceReasonString(ovak::VString& outText) const = 0;
    // The common keys of the JSON form ("disabled", "skipCount",
    // "condition"), read from and written to the object.
    virtual void LoadFromJSON(ovak::V8ZDatabase* inDatabase, const ovak::VJSONObject* inObject);
    virtual void SaveToJSON(ovak::VJSONObject* ioObject) const;
    // The common part of the stream forms: reserved word, disabled flag,
    // skip count and condition.
    [[nodiscard]] ovak::VError WriteTraceToStream(ovak::VStream* ioStream) const;
    [[nodiscard]] ovak::VError ReadTraceFromStream(ovak::VStream* ioStream);
    // The data of each catch kind after the common part.
    [[nodiscard]] virtual ovak::VError WriteOwnToStream(ovak::VStream*) const { return ovak::VE_OK; }
    [[nodiscard]] virtual ovak::VError ReadOwnFromStream(ovak::VStream*) { return ovak::VE_OK; }

    bool IsDisabled() const { return fDisabled; }
    void SetDisabled(bool inDisabled) { fDisabled = inDisabled; }
    int16_t GetSkipCount() const { return fSkipCount; }
    int16_t GetSkipsLeft() const { return fSkipsLeft; }
    // Sets both the skip count and the skips left (0 to 1000).
    void SetSkipCount(int16_t inCount);
    // Tokenizes the text with the host database (none when it fails) and
    // writes the normalized text of the stored condition back.
    void SetCondition(ovak::VString& ioText);
    void GetConditionString(ovak::VString& outText) const;
    // A condition's text in normal form, as the host database tokenizes
    // it; false, the text untouched, when it does not tokenize.
    static bool NormalizeConditionText(ovak::VString& ioText);
    bool HasCondition() const { return fCondition != nullptr; }
    // The stop test: the condition holds (an evaluation error or false
    // does not; any other value does), then the skips left count down.
    bool IsConditionOK(cctLink* inLink);

protected:
    int32_t fID;
    calcrec** fCondition = nullptr;
    int16_t fReserved = -1;
    int16_t fSkipCount = 0;
    int16_t fSkipsLeft = 0;
    bool fDisabled = false;
};

enum eBreakType : int32_t { eBreakType_Simple = 1 };

class ABreakDesc : public ATraceDesc {
public:
    // Retains the code descriptor.
    ABreakDesc(eBreakType inType, ovak::VCodeDescriptor* inCode, int16_t inLine, bool inPersistent, bool inTemporary);
    ~ABreakDesc() override;
    // The trace part, type, code, line and persistent flag; the identifier
    // and temporary flag stay.
    ABreakDesc& operator=(const ABreakDesc& inOther);

    void aGetLabelString(ovak::VString& outText) const override;
    void BuildTraceReasonString(ovak::VString& outText) const override;
    void LoadFromJSON(ovak::V8ZDatabase* inDatabase, const ovak::VJSONObject* inObject) override;
    void SaveToJSON(ovak::VJSONObject* ioObject) const override;

    eBreakType GetType() const { return fType; }
    ovak::VCodeDescriptor* GetCode() const { return fCode; }
    int16_t GetLine() const { return fLine; }
    void SetLine(int16_t inLine) { fLine = inLine; }
    bool IsPersistent() const { return fPersistent; }
    bool IsTemporary() const { return fTemporary; }
    // The (database, code identifier) target of the code, database null
    // without code.
    ovak::V8ZDatabase* GetDatabase() const;
    int32_t GetCodeID() const;

private:
    eBreakType fType;
    ovak::VCodeDescriptor* fCode;
    int16_t fLine;
    bool fPersistent;
    bool fTemporary;
};

class ACatchDesc : public ATraceDesc {
public:
    // Whether the link's current statement is caught.
    virtual bool aTestCatch(cctLink* inLink) = 0;
    // The four-character kind code: 'Comm', 'Meth' or 'Expr'.
    virtual uint32_t aGetType() const = 0;
    void BuildTraceReasonString(ovak::VString& outText) const override;
    void SaveToJSON(ovak::VJSONObject* ioObject) const override;
    // A catch made from the text of a catch list row, or null: a lone
    // command, a lone method name, a lone variable or several tokens.
    static ACatchDesc* aNewCatchFromText(const ovak::VString& inText);
    // An empty catch of that kind, or null.
    static ACatchDesc* NewObject(uint32_t inKind);
};

class ACatchCommand : public ACatchDesc {
public:
    explicit ACatchCommand(int16_t inCommand = 0) : fCommand(inCommand) {}
    ~ACatchCommand() override;
    bool aTestCatch(cctLink* inLink) override;
    uint32_t aGetType() const override;
    void aGetLabelString(ovak::VString& outText) const override;
    int16_t GetCommand() const { return fCommand; }
    // Whether a line of the run calls the command: only such runs need
    // their statements checked for this catch.
    bool CallsInRun(cctLink* inLink);
    [[nodiscard]] ovak::VError WriteOwnToStream(ovak::VStream* ioStream) const override;
    [[nodiscard]] ovak::VError ReadOwnFromStream(ovak::VStream* ioStream) override;

private:
    // Which lines of an executable form call the command, found once per
    // form (the form is retained, so that its address is not reused while
    // it is cached): the test runs before every statement.
    struct FormLines {
        V8ZTokensForm* fForm;
        std::vector<uint8_t> fCalls;
        bool fAny = false;   // one of the lines calls it
    };
    const std::vector<uint8_t>* _CallsOfForm(cctLink* inLink);
    std::vector<FormLines> fForms;
    int16_t fCommand;
};

class ACatchMethod : public ACatchDesc {
public:
    explicit ACatchMethod(const ovak::VString& inPattern = ovak::VString()) : fPattern(inPattern) {}
    bool aTestCatch(cctLink* inLink) override;
    uint32_t aGetType() const override;
    void aGetLabelString(ovak::VString& outText) const override { outText = fPattern; }
    [[nodiscard]] ovak::VError WriteOwnToStream(ovak::VStream* ioStream) const override;
    [[nodiscard]] ovak::VError ReadOwnFromStream(ovak::VStream* ioStream) override;

private:
    ovak::VString fPattern;
};

class ACatchExpression : public ACatchDesc {
public:
    // Owns the tokenized expression.
    ACatchExpression(calcrec** inExpression, const ovak::VString& inText);
    ACatchExpression() = default;
    ~ACatchExpression() override;
    bool aTestCatch(cctLink* inLink) override;
    uint32_t aGetType() const override;
    void aGetLabelString(ovak::VString& outText) const override { outText = fText; }
    [[nodiscard]] ovak::VError WriteOwnToStream(ovak::VStream* ioStream) const override;
    [[nodiscard]] ovak::VError ReadOwnFromStream(ovak::VStream* ioStream) override;

private:
    calcrec** fExpression = nullptr;
    ovak::VString fText;
};

// An ordered vector of owned descriptors.
template <class Desc>
class ATraceDescArray : public ovak::VObject {
public:
    ~ATraceDescArray() override { ATraceDescArray::Clear(); }
    virtual void Clear()
    {
        for (Desc* desc : fDescs)
            delete desc;
        fDescs.clear();
    }
    size_t GetCount() const { return fDescs.size(); }
    Desc* GetAt(size_t inIndex) const { return fDescs[inIndex]; }
    Desc* FindByID(int32_t inID) const
    {
        for (Desc* desc : fDescs)
            if (desc->GetID() == inID)
                return desc;
        return nullptr;
    }
    void Append(Desc* inDesc) { fDescs.push_back(inDesc); }
    virtual bool DeleteDescByID(int32_t inID)
    {
        for (size_t i = 0; i < fDescs.size(); ++i) {
            if (fDescs[i]->GetID() == inID) {
                delete fDescs[i];
                fDescs.erase(fDescs.begin() + ptrdiff_t(i));
                return true;
            }
        }
        return false;
    }
    // The new descriptor takes the old one's place and identifier; false
    // (the new one not taken) when no element has the identifier.
    bool ReplaceDesc(int32_t inID, Desc* inDesc)
    {
        for (Desc*& desc : fDescs) {
            if (desc->GetID() == inID) {
                delete desc;
                desc = inDesc;
                inDesc->SetID(inID);
                return true;
            }
        }
        return false;
    }

protected:
    std::vector<Desc*> fDescs;
};

class ABreakDescArray : public ATraceDescArray<ABreakDesc> {
public:
    struct DatabaseAndID {
        ovak::V8ZDatabase* fDatabase;
        int32_t fCodeID;
    };
    struct DatabaseAndID_less {
        bool operator()(const DatabaseAndID& inA, const DatabaseAndID& inB) const
        {
            if (inA.fDatabase != inB.fDatabase)
                return std::less<ovak::V8ZDatabase*>()(inA.fDatabase, inB.fDatabase);
            return inA.fCodeID < inB.fCodeID;
        }
    };
    void Clear() override;
    bool DeleteDescByID(int32_t inID) override;
    void AddBreak(ABreakDesc* inBreak);
    // Whether any break point concerns that code.
    bool IsTargeted(ovak::V8ZDatabase* inDatabase, int32_t inCodeID) const
    {
        return fTargets.count(DatabaseAndID{inDatabase, inCodeID}) != 0;
    }
    // Takes every break point out of the list (and the targets) without
    // deleting them.
    std::vector<ABreakDesc*> TakeAll();
    // The persistent break points as a JSON array.
    void SaveToJSON(ovak::VJSONValue& outValue) const;
    // Replaces the list by the one of the array; a break point read again
    // with the same code and line keeps its identifier (and stays the
    // same object). Elements of the wrong shape or whose code is gone are
    // dropped.
    void LoadFromJSON(ovak::V8ZDatabase* inDatabase, const ovak::VJSONValue& inValue);
    // The stream form of binary databases (version -3, the persistent
    // break points). Reading keeps the temporary break points, merges as
    // the JSON form does, and refuses counts and sizes that do not fit in
    // what remains of the stream; on a read error the list is left empty
    // (an unknown version leaves the temporary ones only).
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream, int32_t inVersion) const;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inVersion);

private:
    void _UntargetBreak(ABreakDesc* inBreak);
    std::multiset<DatabaseAndID, DatabaseAndID_less> fTargets;
};

class ACatchDescArray : public ATraceDescArray<ACatchDesc> {
public:
    void SaveToJSON(ovak::VJSONValue& outValue) const;
    // Appends the catches of the array (the list is not emptied first).
    void LoadFromJSON(ovak::V8ZDatabase* inDatabase, const ovak::VJSONValue& inValue);
    // The stream form (version -4); any read error leaves the list empty.
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream, int32_t inVersion) const;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inVersion);
};

// The errors of the stream forms: a version the reader does not know, a
// catch of an unknown kind.
constexpr ovak::VError kBreakStreamBadVersion = ovak::MakeError(ovak::kCOMPONENT_TOOLBOX, 212);
constexpr ovak::VError kBreakStreamUnknownKind = ovak::MakeError(ovak::kCOMPONENT_TOOLBOX, 100);

class IBreakListener {
public:
    virtual ~IBreakListener() = default;
    virtual void DoBreakListChanged(ABreakManager*) {}
    virtual void DoCatchListChanged(ABreakManager*) {}
};

// Where the lists of a database are kept: a project keeps them as JSON
// files of the user preferences folder (both retained, or null); a binary
// database as the stream forms in its first resource store, numbered by
// the current user ("brkp" and "atbl").
struct ABreakListFiles {
    ovak::VFile* (*fRetainBreaksFile)(ovak::V8ZDatabase* inDatabase, bool inForWriting) = nullptr;
    ovak::VFile* (*fRetainCatchesFile)(ovak::V8ZDatabase* inDatabase, bool inForWriting) = nullptr;
    // The debugger window's expression list of a project.
    ovak::VFile* (*fRetainWatchesFile)(ovak::V8ZDatabase* inDatabase, bool inForWriting) = nullptr;
    int32_t (*fCurrentUserID)() = nullptr;
};

class ABreakManager : public ovak::VObject {
public:
    explicit ABreakManager(ovak::V8ZDatabase* inDatabase);
    ~ABreakManager() override;

    // The class-wide identifier counter (the first identifier is 1).
    static int32_t sBreaksSequenceNumber;

    // Break points.
    int32_t aAddSimpleBreak(ovak::VCodeDescriptor* inCode, int32_t inLine, bool inTemporary);
    void aRemoveBreak(ovak::VCodeDescriptor* inCode, int16_t inLine);
    void aRemoveBreak(int32_t inID);
    void aToggleBreak(int32_t inID);
    bool aSetBreakCondition(int32_t inID, ovak::VString& ioText);
    bool aSetBreakSkipCount(int32_t inID, int16_t inCount);
    void aRemoveAllBreaks();
    void aGetBreaks(ovak::VCodeDescriptor* inCode, std::vector<int>& outLines, std::vector<short>& outIDs,
                    std::vector<bool>& outDisabled);
    bool IsAnyBreak() const { return fBreaks.GetCount() != 0; }
    ABreakDesc* FindBreak(int32_t inID) const { return fBreaks.FindByID(inID); }
    const ABreakDescArray& GetBreaks() const { return fBreaks; }
    // New lines (inLines[i] for the break point inIDs[i]); the list is
    // saved when one moved. Whether one moved.
    bool aMoveBreaks(const std::vector<int32_t>& inIDs, const std::vector<int32_t>& inLines);
    void aSaveBreakList(ovak::V8ZDatabase* inDatabase);
    void aReadBreakList(ovak::V8ZDatabase* inDatabase);
    void ReloadBreakList();
    void aReinit();

    // Catches.
    int32_t aAddCatch(int32_t inCommand);
    // Appends a catch made elsewhere (aNewCatchFromText); its identifier.
    int32_t aAddCatch(ACatchDesc* inCatch);
    void aRemoveCatch(int32_t inID);
    void aToggleCatch(int32_t inID);
    void aRemoveAllCatches();
    bool aSetCatchCondition(int32_t inID, ovak::VString& ioText);
    bool aSetCatchSkipCount(int32_t inID, int16_t inCount);
    void aReplaceCatch(int32_t inID, ACatchDesc* inCatch);
    bool IsAnyCatch() const { return fCatches.GetCount() != 0; }
    // Whether a catch needs every statement of every run checked (any but
    // a command catch). A command catch needs only the runs that call its
    // command, which the debug contexts arm (aCatchesInRun), as the list
    // arms the living runs when it changes.
    bool IsAnyCatchOfEveryStatement() const;
    bool aCatchesInRun(cctLink* inLink);
    const ACatchDescArray& GetCatches() const { return fCatches; }
    void aSaveCatchList(ovak::V8ZDatabase* inDatabase);
    void aReadCatchList(ovak::V8ZDatabase* inDatabase);
    ACatchDesc* aTestCatches(cctLink* inLink);

    // Running code, registered by the debug contexts of the processes.
    void aRegisterCalc(ovak::V8ZDatabase* inDatabase, int32_t inCodeID, cctLink* inLink);
    void aUnregisterCalc(cctLink* inLink);

    void Subscribe(IBreakListener* inListener) { fListeners.insert(inListener); }
    void Unsubscribe(IBreakListener* inListener) { fListeners.erase(inListener); }
    uint32_t GetBreakChangeCount() const { return fBreakChanges; }
    // The number of break points and catches, kept as the lists change, for
    // the debug contexts that read it at every call (IInterpDebugContext::
    // IsIdle): a command catch arms only the runs registered with it.
    const std::atomic<uint32_t>* GetStopCountWord() const { return &fStopCount; }
    uint32_t GetCatchChangeCount() const { return fCatchChanges; }
    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }

    // Where every manager keeps its lists (installed by the layer that
    // opens projects; without it nothing is stored).
    static void SetListFiles(const ABreakListFiles& inFiles);
    static const ABreakListFiles& GetListFiles();
    // The current user's number as the installed list files give it (0
    // without them).
    static int32_t GetCurrentUserID();
    // The language conditions and catch labels are read in (null: the
    // shared definition); the debugger of a root installs its root's.
    static void SetLanguage(ovak::VLegacyLanguage* inLanguage);

    // Called when the catch list changes: the debugger arms the processes.
    void SetCatchesChangedCallback(void (*inCallback)(void*), void* inData)
    {
        fCatchesChanged = inCallback;
        fCatchesChangedData = inData;
    }

private:
    struct Running {
        ovak::V8ZDatabase* fDatabase;
        int32_t fCodeID;
        int32_t fCount;
    };
    void _SetBreaksInCalc(cctLink* inLink, const Running& inRunning);
    void _AddBreakInLivingCode(ovak::V8ZDatabase* inDatabase, int32_t inCodeID, int32_t inID, int32_t inLine);
    void _AddBreaksInLivingCode();
    void _NotifyBreaksChanged();
    void _CountStops()
    {
        fStopCount.store(uint32_t(fBreaks.GetCount() + fCatches.GetCount()), std::memory_order_relaxed);
    }
    void _NotifyCatchesChanged();

    std::map<cctLink*, Running> fRunning;
    ABreakDescArray fBreaks;
    std::atomic<uint32_t> fStopCount{0};
    ACatchDescArray fCatches;
    std::set<IBreakListener*> fListeners;
    ovak::V8ZDatabase* fDatabase;
    uint32_t fBreakChanges = 0;
    uint32_t fCatchChanges = 0;
    int64_t fCreationTime;
    void (*fCatchesChanged)(void*) = nullptr;
    void* fCatchesChangedData = nullptr;
};

// The break stamp value that stepping out writes into the caller.
constexpr int16_t kStepOutMark = -3;

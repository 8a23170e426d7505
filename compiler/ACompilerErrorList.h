// The errors and warnings of a compilation. ACompilerError is one of them
// (the method's code descriptor, the line, the name the compiler gives, the
// message, error or warning). ACompilerErrorList keeps them: new errors
// wait in a pending queue; processing drops duplicates, counts them and
// moves the shown ones into a two-level tree (one group per method, one
// item per error) that the compiler window shows, and the list gives them
// as JSON, as per-method arrays for the code editor, and walks from one
// method's errors to the next.
// Thread rule: used by the compiling process, or while no compile adds
// errors; no lock.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interpreter/context/VCodeDescriptor.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {
class VJSONArray;
class VJSONObject;
class VTree;
}   // namespace ovak

namespace ovak {
class V8ZDatabase;
}
class V8ZTokens;

// A method's tokens from the repository of a project or of a binary
// database (retained), or null.
V8ZTokens* compiler_RetainMethodTokens(ovak::V8ZDatabase* inDatabase, int32_t inID, int16_t* outError);

class ACompilerError : public ovak::VObject, public ovak::IRefCountable {
public:
    // Keeps a reference to the method's descriptor (may be null).
    ACompilerError(ovak::VCodeDescriptor* inMethod, int inLine, const ovak::VString& inName,
                   const ovak::VString& inMessage, bool inIsError)
        : fMethod(inMethod), fLine(inLine), fMessage(inMessage), fName(inName), fIsError(inIsError)
    {
        if (fMethod != nullptr)
            fMethod->Retain(nullptr);
    }
    ~ACompilerError() override
    {
        if (fMethod != nullptr)
            fMethod->Release(nullptr);
    }
    ACompilerError(const ACompilerError&) = delete;
    ACompilerError& operator=(const ACompilerError&) = delete;

    ovak::VCodeDescriptor* GetMethod() const { return fMethod; }
    // The group key: the descriptor's identifier, 0 without descriptor.
    int32_t GetMethodID() const { return fMethod != nullptr ? fMethod->GetMethodID() : 0; }
    int GetLine() const { return fLine; }
    const ovak::VString& GetName() const { return fName; }
    const ovak::VString& GetMessage() const { return fMessage; }
    bool IsError() const { return fIsError; }

    // Same method, line, kind and message.
    bool IsSame(const ACompilerError& inOther) const;
    // Asks the Design environment's method editor for the method's file
    // at the error's line (a project's methods only); false when nothing
    // was asked.
    bool OpenMethod() const;
    // {"name", "message", "id", "line", "isError"} and, for a method kept
    // as a file, "path" and "lineInText"; "statement" when the line's text
    // can be read (one reference for the caller).
    ovak::VJSONObject* CreateJSONObject() const;
    // The text of the statement at the error's line (trimmed, at most 200
    // characters), or empty when the error names no line of a method.
    ovak::VString GetStatement() const;
    // The error in one sentence for the log: the method, the line and the
    // statement in words, then the message.
    std::string Describe() const;

    // The duplicate key: message, identifier, ";", line, ";", kind (made
    // once: the fields do not change).
    const std::u16string& GetKey() const;
    // The key, handed over (the next GetKey makes it again).
    std::u16string TakeKey() const
    {
        (void)GetKey();
        return std::move(fKey);
    }

private:
    ovak::VCodeDescriptor* fMethod;
    int32_t fLine;
    ovak::VString fMessage;
    ovak::VString fName;
    bool fIsError;
    mutable std::u16string fKey;
};

class ACompilerErrorList : public ovak::VObject {
public:
    ACompilerErrorList();
    ~ACompilerErrorList() override;
    ACompilerErrorList(const ACompilerErrorList&) = delete;
    ACompilerErrorList& operator=(const ACompilerErrorList&) = delete;

    // Takes the caller's reference; a duplicate of a pending error is
    // released at once.
    void AddError(ACompilerError* inError);
    void DisposeErrors();
    // Moves the pending errors of the shown kinds into the tree; the stamp.
    int32_t ProcessErrors();
    void SetShowErrors(bool inShow);
    void SetShowWarnings(bool inShow);
    bool GetShowErrors() const { return fShowErrors; }
    bool GetShowWarnings() const { return fShowWarnings; }
    void SetCurrentError(ACompilerError* inError, bool inSelect);
    ACompilerError* GetCurrentError() const { return fCurrentError; }

    void GetJSONErrors(ovak::VJSONArray* ioErrors);
    // The messages, lines and kinds of one method's shown errors, appended.
    void GetCompilerErrors(const ovak::VCodeDescriptor* inMethod, std::vector<ovak::VString>& outMessages,
                           std::vector<int32_t>& outLines, std::vector<bool>& outIsError);
    // The error an item of the tree shows (by the item's reference), or
    // null for a method's item or an item of no error.
    ACompilerError* FindErrorByItemRef(int32_t inItemRef) const;
    ACompilerError* GetPreviousMethodError(const ovak::VCodeDescriptor* inMethod);
    ACompilerError* GetNextMethodError(const ovak::VCodeDescriptor* inMethod);

    int32_t GetErrorCount() const { return fErrorCount; }
    int32_t GetWarningCount() const { return fWarningCount; }
    int32_t GetStamp() const { return fStamp; }
    // Every error, pending or in the tree, in that order (a reading copy).
    std::vector<ACompilerError*> GetAllErrors() const;
    size_t GetPendingCount() const { return fPending.size(); }
    // Real errors waiting in the queue (not yet counted).
    int32_t GetPendingErrorCount() const;
    ovak::VTree* GetTree() const { return fTree; }

private:
    bool _IsHidden(const ACompilerError& inError) const { return inError.IsError() ? !fShowErrors : !fShowWarnings; }
    void _FilterErrors(bool inWarnings);
    void _UpdateGroupStyle(size_t inGroup);
    size_t _AddGroup(ACompilerError* inFirst);
    void _RebuildGroupIndex();
    int32_t _FindGroup(int32_t inMethodID) const;
    ACompilerError* _FirstError(size_t inGroup) const;
    ACompilerError* _LastError(size_t inGroup) const;

    ovak::VTree* fTree;                                     // one count
    std::vector<ACompilerError*> fPending;                  // one reference each
    std::unordered_multiset<std::u16string> fPendingKeys;   // keys of fPending
    int32_t fErrorCount = 0;
    int32_t fWarningCount = 0;
    bool fShowErrors = true;
    bool fShowWarnings = true;
    int32_t fStamp = 0;
    ACompilerError* fCurrentError = nullptr;       // not owned
    int32_t fNextItemRef = 0;                      // the last error item's reference
    std::unordered_set<std::u16string> fKeys;      // counted errors
    std::unordered_map<int32_t, size_t> fGroups;   // method identifier -> group position
};

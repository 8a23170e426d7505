// The answers to the questions a user would be asked, when no user is
// there: one queue of scripted answers consumed in order, and the record of
// every question asked. A question whose next answer is missing or of
// another kind is cancelled (the answer stays queued). This is the part the
// print dialogs need; the full queue (alerts, menus, files, colours) takes
// its place with the same names.
// Thread rule: any task; one lock guards queue and record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

enum class EQuestionKind : int32_t {
    kAlert,
    kMenu,
    kFileOpen,
    kFileSave,
    kFolder,
    kColor,
    kFont,
    kPrint,       // answer: fields ("copies", "from", "to", "printer", ...)
    kPageSetup,   // answer: fields ("paper", "orientation", ...)
};

struct VScriptedAnswer {
    EQuestionKind fKind = EQuestionKind::kAlert;
    bool fCancel = true;
    std::map<std::string, VString> fFields;   // named values of a dialog answer

    static VScriptedAnswer Cancel(EQuestionKind inKind);
    static VScriptedAnswer Fields(EQuestionKind inKind, const std::map<std::string, VString>& inFields);
};

struct VScriptedQuestion {
    EQuestionKind fKind = EQuestionKind::kAlert;
    VString fTitle;
    // Filled when answered:
    VScriptedAnswer fAnswer;      // cancelled when none fitted
    bool fScripted = false;       // an answer of the queue was used
    bool fKindMismatch = false;   // the next answer was of another kind
};

class VScriptedAnswers {
public:
    static VScriptedAnswers& Get();

    // Empties the queue and the record.
    void Reset();
    void Push(const VScriptedAnswer& inAnswer);
    size_t GetPendingCount() const;

    // Records the question and gives its answer: the next scripted answer
    // when it is of the question's kind, else a cancel.
    VScriptedAnswer Ask(const VScriptedQuestion& inQuestion);

    std::vector<VScriptedQuestion> GetQuestions() const;
    size_t GetQuestionCount() const;

private:
    VScriptedAnswers() = default;

    mutable std::mutex fLock;
    std::vector<VScriptedAnswer> fQueue;   // front first
    std::vector<VScriptedQuestion> fAsked;
};

}  // namespace ovak

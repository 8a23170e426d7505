// The answers to the questions a user would be asked (alerts, menus, file
// dialogs, the colour and font panels, print and page set-up dialogs),
// when no user is there: one queue of scripted answers, consumed in order,
// and the record of every question asked. A question whose next answer is
// missing or of another kind is cancelled (the answer stays queued, and
// the record says so), so a script that went wrong shows in the record.
// A window-system backend installs an IAnswerProvider that asks a real
// user instead. Thread rule: any task; one lock guards queue and record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"

namespace ovak {

enum class EQuestionKind : int32_t {
    kAlert,       // answer: a button index (from 0)
    kMenu,        // answer: an item by index, title or command identifier
    kFileOpen,    // answer: a path (several for a multiple choice)
    kFileSave,    // answer: a path
    kFolder,      // answer: a folder path
    kColor,       // answer: a colour
    kFont,        // answer: fields ("family", "size", "style")
    kPrint,       // answer: fields ("copies", "from", "to", "printer", ...)
    kPageSetup,   // answer: fields ("paper", "orientation", ...)
};

// The readable name of a kind ("alert", "menu", "file open", ...).
const char* GetQuestionKindName(EQuestionKind inKind);

struct VScriptedAnswer {
    EQuestionKind fKind = EQuestionKind::kAlert;
    bool fCancel = true;
    int32_t fIndex = -1;          // button or item index; -1 when not given
    VString fText;                // an item title, a command identifier, a path
    std::vector<VString> fTexts;  // further paths of a multiple choice
    VColor fColor;
    std::map<std::string, VString> fFields;   // named values of a dialog answer

    static VScriptedAnswer Cancel(EQuestionKind inKind);
    static VScriptedAnswer Button(int32_t inIndex);
    static VScriptedAnswer MenuItemAt(int32_t inIndex);
    static VScriptedAnswer MenuItemTitled(const VString& inTitle);
    static VScriptedAnswer MenuCommand(const VString& inCommandID);
    static VScriptedAnswer Path(EQuestionKind inKind, const VString& inPath);
    static VScriptedAnswer Color(const VColor& inColor);
    static VScriptedAnswer Fields(EQuestionKind inKind, const std::map<std::string, VString>& inFields);

    // What the answer names, for menus: by index, else by command, else by title.
    enum class EMenuChoice { kIndex, kCommand, kTitle };
    EMenuChoice fMenuChoice = EMenuChoice::kIndex;
};

struct VScriptedQuestion {
    EQuestionKind fKind = EQuestionKind::kAlert;
    VString fTitle;                  // the window title, the prompt or the menu title
    VString fMessage;                // an alert's message
    VString fDetail;                 // an alert's informative text, a default file name
    VString fStartFolder;            // the folder a file dialog starts in ("" for the default)
    std::vector<VString> fChoices;   // the buttons or the items offered
    int32_t fCurrent = -1;           // a pop-up menu's choice shown under the point, -1 for none
    uint64_t fParentSerial = 0;      // an alert's window (its serial), 0 for none
    // Filled when answered:
    VScriptedAnswer fAnswer;         // cancelled when none fitted
    bool fScripted = false;          // an answer of the queue was used
    bool fKindMismatch = false;      // the next answer was of another kind
};

// A source of answers other than the script (a real user). Questions of
// the kinds it does not ask are answered by the script as without it.
class IAnswerProvider {
public:
    virtual ~IAnswerProvider() = default;
    virtual bool Asks(EQuestionKind) const { return true; }
    virtual VScriptedAnswer Answer(const VScriptedQuestion& inQuestion) = 0;
};

class VScriptedAnswers {
public:
    static VScriptedAnswers& Get();

    // Empties the queue and the record; removes the provider.
    void Reset();

    void Push(const VScriptedAnswer& inAnswer);
    // Puts answers before those queued (in their order): for the steps of
    // one user action that must come before answers queued earlier.
    void PushFront(const std::vector<VScriptedAnswer>& inAnswers);
    // Drops up to inMax answers of that kind from the front; how many went.
    size_t DropFront(EQuestionKind inKind, size_t inMax);
    size_t GetPendingCount() const;

    // Records the question and gives its answer: the provider's when one is
    // installed that asks questions of its kind, else the next scripted answer when it is of the question's
    // kind, else a cancel.
    VScriptedAnswer Ask(const VScriptedQuestion& inQuestion);

    // The record keeps the latest questions only, so that a long run with a
    // real user does not grow without end.
    static constexpr size_t kMaxRecordedQuestions = 4096;

    // Every question asked since the last Reset, in order, with its answer.
    std::vector<VScriptedQuestion> GetQuestions() const;
    size_t GetQuestionCount() const;
    // The last question asked; false when none.
    bool GetLastQuestion(VScriptedQuestion& outQuestion) const;

    void SetProvider(IAnswerProvider* inProvider);

private:
    VScriptedAnswers() = default;

    mutable std::mutex fLock;
    std::vector<VScriptedAnswer> fQueue;   // front first
    std::vector<VScriptedQuestion> fAsked;
    IAnswerProvider* fProvider = nullptr;
};

}  // namespace ovak

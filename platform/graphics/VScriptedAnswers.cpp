// The queue of scripted answers and the record of the questions asked.
#include "platform/graphics/VScriptedAnswers.h"

namespace ovak {

const char* GetQuestionKindName(EQuestionKind inKind)
{
    switch (inKind) {
        case EQuestionKind::kAlert: return "alert";
        case EQuestionKind::kMenu: return "menu";
        case EQuestionKind::kFileOpen: return "file open";
        case EQuestionKind::kFileSave: return "file save";
        case EQuestionKind::kFolder: return "folder";
        case EQuestionKind::kColor: return "colour";
        case EQuestionKind::kFont: return "font";
        case EQuestionKind::kPrint: return "print";
        case EQuestionKind::kPageSetup: return "page setup";
    }
    return "unknown";
}

VScriptedAnswer VScriptedAnswer::Cancel(EQuestionKind inKind)
{
    VScriptedAnswer answer;
    answer.fKind = inKind;
    answer.fCancel = true;
    return answer;
}

VScriptedAnswer VScriptedAnswer::Button(int32_t inIndex)
{
    VScriptedAnswer answer;
    answer.fKind = EQuestionKind::kAlert;
    // A new answer starts as a cancel, so each factory for a real answer must clear the flag.
    answer.fCancel = false;
    answer.fIndex = inIndex;
    return answer;
}

VScriptedAnswer VScriptedAnswer::MenuItemAt(int32_t inIndex)
{
    VScriptedAnswer answer;
    answer.fKind = EQuestionKind::kMenu;
    answer.fCancel = false;
    answer.fIndex = inIndex;
    answer.fMenuChoice = EMenuChoice::kIndex;
    return answer;
}

VScriptedAnswer VScriptedAnswer::MenuItemTitled(const VString& inTitle)
{
    VScriptedAnswer answer;
    answer.fKind = EQuestionKind::kMenu;
    answer.fCancel = false;
    answer.fText = inTitle;
    answer.fMenuChoice = EMenuChoice::kTitle;
    return answer;
}

VScriptedAnswer VScriptedAnswer::MenuCommand(const VString& inCommandID)
{
    // The identifier travels in fText just as a title does; fMenuChoice alone tells how to read
    // it.
    VScriptedAnswer answer = MenuItemTitled(inCommandID);
    answer.fMenuChoice = EMenuChoice::kCommand;
    return answer;
}

VScriptedAnswer VScriptedAnswer::Path(EQuestionKind inKind, const VString& inPath)
{
    VScriptedAnswer answer;
    // The caller names the kind because opening, saving and choosing a folder share this form.
    // Further paths of a multiple choice go into fTexts, which stays empty here.
    answer.fKind = inKind;
    answer.fCancel = false;
    answer.fText = inPath;
    return answer;
}

VScriptedAnswer VScriptedAnswer::Color(const VColor& inColor)
{
    VScriptedAnswer answer;
    answer.fKind = EQuestionKind::kColor;
    answer.fCancel = false;
    answer.fColor = inColor;
    return answer;
}

VScriptedAnswer VScriptedAnswer::Fields(EQuestionKind inKind, const std::map<std::string, VString>& inFields)
{
    VScriptedAnswer answer;
    answer.fKind = inKind;
    answer.fCancel = false;
    answer.fFields = inFields;
    return answer;
}

VScriptedAnswers& VScriptedAnswers::Get()
{
    static VScriptedAnswers sAnswers;
    return sAnswers;
}

void VScriptedAnswers::Reset()
{
    std::lock_guard<std::mutex> lock(fLock);
    fQueue.clear();
    fAsked.clear();
    fProvider = nullptr;
}

void VScriptedAnswers::Push(const VScriptedAnswer& inAnswer)
{
    std::lock_guard<std::mutex> lock(fLock);
    fQueue.push_back(inAnswer);
}

void VScriptedAnswers::PushFront(const std::vector<VScriptedAnswer>& inAnswers)
{
    std::lock_guard<std::mutex> lock(fLock);
    // The answers keep their own order: putting A, B before a queue of C gives A, B, C.
    fQueue.insert(fQueue.begin(), inAnswers.begin(), inAnswers.end());
}

size_t VScriptedAnswers::DropFront(EQuestionKind inKind, size_t inMax)
{
    std::lock_guard<std::mutex> lock(fLock);
    size_t dropped = 0;
    // Stops at the first answer of another kind. With menu, menu, alert, menu queued, dropping up
    // to 5 menu answers removes 2.
    while (dropped < inMax && !fQueue.empty() && fQueue.front().fKind == inKind) {
        fQueue.erase(fQueue.begin());
        ++dropped;
    }
    return dropped;
}

size_t VScriptedAnswers::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fQueue.size();
}

VScriptedAnswer VScriptedAnswers::Ask(const VScriptedQuestion& inQuestion)
{
    VScriptedQuestion asked = inQuestion;
    // The record starts as a cancel and stays one unless the provider or a fitting scripted answer
    // replaces it below.
    asked.fAnswer = VScriptedAnswer::Cancel(inQuestion.fKind);
    asked.fScripted = false;
    asked.fKindMismatch = false;

    IAnswerProvider* provider = nullptr;
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Asks is called with the lock held, so it must not call back into this class: std::mutex
        // cannot be locked twice by one thread. When the provider takes the question, the queue is
        // left untouched.
        provider = fProvider != nullptr && fProvider->Asks(inQuestion.fKind) ? fProvider : nullptr;
        if (provider == nullptr && !fQueue.empty()) {
            if (fQueue.front().fKind == inQuestion.fKind) {
                asked.fAnswer = fQueue.front();
                asked.fScripted = true;
                fQueue.erase(fQueue.begin());
            } else {
                // The answer stays at the front, so later questions of other kinds are cancelled
                // too until one of its kind comes or the queue is changed.
                asked.fKindMismatch = true;
            }
        }
    }
    // A real user is asked outside the lock: the answer may take long.
    if (provider != nullptr) {
        asked.fAnswer = provider->Answer(inQuestion);
        // The kind is set here so that the recorded question and answer agree, whatever the
        // provider filled in.
        asked.fAnswer.fKind = inQuestion.fKind;
    }
    // The lock was released in between, so questions are recorded in the order they were answered;
    // one asked from within Answer comes before the outer one.
    std::lock_guard<std::mutex> lock(fLock);
    // Makes room for one more: with 4096 recorded, 4096 - 4096 + 1 = 1 is erased from the front,
    // and the new question brings the count back to 4096.
    if (fAsked.size() >= kMaxRecordedQuestions)
        fAsked.erase(fAsked.begin(), fAsked.begin() + long(fAsked.size() - kMaxRecordedQuestions + 1));
    fAsked.push_back(asked);
    return asked.fAnswer;
}

std::vector<VScriptedQuestion> VScriptedAnswers::GetQuestions() const
{
    std::lock_guard<std::mutex> lock(fLock);
    // Returns a copy, which the caller can read without the lock while other tasks go on asking.
    return fAsked;
}

size_t VScriptedAnswers::GetQuestionCount() const
{
    std::lock_guard<std::mutex> lock(fLock);
    // Counts the questions kept, so it stops growing at kMaxRecordedQuestions.
    return fAsked.size();
}

bool VScriptedAnswers::GetLastQuestion(VScriptedQuestion& outQuestion) const
{
    std::lock_guard<std::mutex> lock(fLock);
    // With nothing recorded, outQuestion is left as it was.
    if (fAsked.empty())
        return false;
    outQuestion = fAsked.back();
    return true;
}

void VScriptedAnswers::SetProvider(IAnswerProvider* inProvider)
{
    std::lock_guard<std::mutex> lock(fLock);
    // The pointer is not owned: the provider must outlive its installation and any Ask still
    // waiting for its answer. Null hands all questions back to the script.
    fProvider = inProvider;
}

}  // namespace ovak

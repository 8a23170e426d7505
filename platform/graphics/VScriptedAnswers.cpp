// The scripted answers: a queue consumed from its front when the kinds
// agree, a cancel otherwise, and every question kept with its answer.
#include "platform/graphics/VScriptedAnswers.h"

namespace ovak {

VScriptedAnswer VScriptedAnswer::Cancel(EQuestionKind inKind)
{
    VScriptedAnswer answer;
    answer.fKind = inKind;
    answer.fCancel = true;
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
    static VScriptedAnswers answers;
    return answers;
}

void VScriptedAnswers::Reset()
{
    std::lock_guard lock(fLock);
    fQueue.clear();
    fAsked.clear();
}

void VScriptedAnswers::Push(const VScriptedAnswer& inAnswer)
{
    std::lock_guard lock(fLock);
    fQueue.push_back(inAnswer);
}

size_t VScriptedAnswers::GetPendingCount() const
{
    std::lock_guard lock(fLock);
    return fQueue.size();
}

VScriptedAnswer VScriptedAnswers::Ask(const VScriptedQuestion& inQuestion)
{
    std::lock_guard lock(fLock);
    VScriptedQuestion asked = inQuestion;
    if (!fQueue.empty() && fQueue.front().fKind == inQuestion.fKind) {
        asked.fAnswer = fQueue.front();
        asked.fScripted = true;
        fQueue.erase(fQueue.begin());
    } else {
        asked.fKindMismatch = !fQueue.empty();
        asked.fAnswer = VScriptedAnswer::Cancel(inQuestion.fKind);
    }
    fAsked.push_back(asked);
    return asked.fAnswer;
}

std::vector<VScriptedQuestion> VScriptedAnswers::GetQuestions() const
{
    std::lock_guard lock(fLock);
    return fAsked;
}

size_t VScriptedAnswers::GetQuestionCount() const
{
    std::lock_guard lock(fLock);
    return fAsked.size();
}

}  // namespace ovak

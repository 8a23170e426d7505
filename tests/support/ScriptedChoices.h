// The choices the last scripted question offered, as texts (none when no
// question was asked): what a menu, a pop-up or a choice dialog showed.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/VScriptedAnswers.h"

namespace testsupport {

// inReset: the answers are reset after the reading, for the next question.
inline std::vector<std::string> LastOfferedChoices(ovak::VScriptedAnswers& ioAnswers, bool inReset)
{
    std::vector<std::string> offered;
    ovak::VScriptedQuestion question;
    if (ioAnswers.GetLastQuestion(question))
        for (const ovak::VString& choice : question.fChoices)
            offered.push_back(choice.ToStdString());
    if (inReset)
        ioAnswers.Reset();
    return offered;
}

}   // namespace testsupport

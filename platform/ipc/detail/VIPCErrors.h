// Error codes of the process-model layer (tasks, message queues, waits).
// They share the toolbox component signature; numbers 600..699 are ours.
#pragma once

#include "platform/core/VTypes.h"

namespace ovak {

constexpr VError VE_TASK_CANNOT_START = MakeError(kCOMPONENT_TOOLBOX, 600);     // thread not created
constexpr VError VE_TASK_NOT_RESPONDING = MakeError(kCOMPONENT_TOOLBOX, 601);   // target stopped serving its queue
constexpr VError VE_TASK_IS_DEAD = MakeError(kCOMPONENT_TOOLBOX, 602);          // target ended before executing
constexpr VError VE_MESSAGE_TIMEOUT = MakeError(kCOMPONENT_TOOLBOX, 603);       // wait limit reached
constexpr VError VE_MESSAGE_NO_TARGET = MakeError(kCOMPONENT_TOOLBOX, 604);     // no task accepts the message
constexpr VError VE_TASK_ALREADY_STARTED = MakeError(kCOMPONENT_TOOLBOX, 605);

}   // namespace ovak

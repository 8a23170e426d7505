// Internal to platform/ipc: the process-wide table of task queues, used by
// messaging contexts to find the queue of a task id.
#pragma once

#include "platform/ipc/VMessage.h"

namespace ovak::detail_ipc {

// Creates and registers the queue of a new task; returns the task's id.
VTaskID RegisterNewQueue();
// The queue of a task id (retained), or null when none is registered.
VRefPtr<VMessageQueue> RetainQueueOf(VTaskID inID);
void UnregisterQueue(VTaskID inID);
// The calling task's queue, or null on a thread that is not a task.
VMessageQueue* CurrentQueue();

}  // namespace ovak::detail_ipc

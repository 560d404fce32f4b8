/*
 * Keeps one process-wide hook in a function-local static; setWaitingHook() replaces it, and
 * whileWaiting() calls it only when one is set.
 */
#include "platform/store/waiting.h"

namespace platform {

namespace {

std::function<void(int)> &waitingHook()
{
    static std::function<void(int)> hook;
    return hook;
}

} // namespace

void setWaitingHook(std::function<void(int waitedMs)> hook)
{
    waitingHook() = std::move(hook);
}

void whileWaiting(int waitedMs)
{
    if (const auto &hook = waitingHook())
        hook(waitedMs);
}

} // namespace platform

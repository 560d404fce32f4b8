#pragma once

#include <functional>

namespace platform {

// How often a wait for the team's server gives the program a turn (whileWaiting()).
constexpr int waitingSliceMs = 100;

// What the program does while a statement waits for the team's server: the windows' layer
// installs a hook that keeps them painting and says that the operation is still working. It
// runs about every waitingSliceMs of waiting, on the thread that waits, given the time waited
// so far; none by default.
void setWaitingHook(std::function<void(int waitedMs)> hook);
// Runs the hook, where there is one: for the engine's waits.
void whileWaiting(int waitedMs);

} // namespace platform

#pragma once
// The host's side of a pause (pause.cpp): one wait on the pause's own wake-up and on the
// descriptors of the pause watches. One implementation per host, chosen in CMake.
#include "platform/clock.h"
#include "platform/pause.h"

namespace platform::pause_wait {

void add(PauseWatch& watch);
void remove(PauseWatch& watch);
// Makes a wait in progress, or the next one, end at once. Any thread.
void wake();
// Sleeps up to `left` microseconds, never less unless woken or a watch's descriptor became
// readable; serves every watch whose descriptor did. False when the host's wait failed.
bool wait_and_serve(Micros left);
// Sleeps `length` microseconds, never less, waiting on nothing else.
void sleep(Micros length);

}  // namespace platform::pause_wait

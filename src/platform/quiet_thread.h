#pragma once
// Helper threads that take none of the program's signals. The signals are
// the main flow's to handle (the end of a session, a resize, a stop, a
// program run from the editor ending): one taken by a helper thread would
// never wake the main flow's waits, and a request to end could pass
// without its rescue.

#include <pthread.h>

#include <csignal>
#include <thread>
#include <utility>

// Starts `body` on a new thread with every signal blocked, whichever
// thread calls it; the caller's own mask is left as it was.
template <typename Body>
std::thread start_quiet_thread(Body&& body) {
  sigset_t all, saved;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &saved);
  std::thread thread(std::forward<Body>(body));
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return thread;
}

#pragma once
// Runs a piece of a test as an ordinary user, for the cases where root's
// privileges would hide what an author meets (root writes into a read-only
// folder). As root the body runs in a child process under the user and
// group "nobody" (65534); otherwise it runs in the test's own process.
// The body's gtest expectations do not reach the test from the child: it
// returns whether what it saw was right, and the test expects that.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

inline constexpr uid_t kUnprivilegedUser = 65534;

template <typename Body>
bool run_unprivileged(Body body) {
  if (geteuid() != 0) return body();
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    bool dropped = setgid(kUnprivilegedUser) == 0 && setuid(kUnprivilegedUser) == 0;
    _exit(dropped && body() ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

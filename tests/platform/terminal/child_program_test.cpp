// A program run from the editor under /bin/sh -c: how it ended, told as
// the author would tell it, however the shell passed the end on.
#include "platform/terminal/child_program.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

TEST(ChildProgram, EndsAreToldAsTheyHappened) {
  struct EndCase {
    const char* command;
    ProgramEndKind kind;
    int number;
  };
  const EndCase cases[] = {
      {"exit 0", ProgramEndKind::kExited, 0},
      {"exit 3", ProgramEndKind::kExited, 3},
      {"exit 255", ProgramEndKind::kExited, 255},
      {"/nonexistent/player", ProgramEndKind::kExited, 127},
      // The shell itself killed.
      {"kill -KILL $$", ProgramEndKind::kKilled, 9},
      // A program the shell started, killed: the shell outlives it and
      // ends with 128 and the signal's number.
      {"sh -c 'kill -TERM $$'; exit $?", ProgramEndKind::kKilled, 15},
      {"sh -c 'kill -SEGV $$'", ProgramEndKind::kKilled, 11},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.command);
    ProgramEnd end = run_shell_command(std::string("ulimit -c 0; ") + c.command);
    EXPECT_EQ(end.kind, c.kind);
    EXPECT_EQ(end.number, c.number);
  }
}

// The end of a program is seen whichever thread the signal of its end goes
// to. On one processor, beside a thread that keeps it busy and takes that
// signal as readily as the waiting one, a program that ends at once often
// ends just before the wait sleeps; a wait that only a signal could wake
// then slept on. A watchdog wakes such a wait after a second, so the test
// ends either way and counts the ends that were missed.
TEST(ChildProgram, AnEndIsSeenWhicheverThreadTakesItsSignal) {
  using Clock = std::chrono::steady_clock;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  cpu_set_t before;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
  struct sigaction wake {}, saved_alarm {};
  wake.sa_handler = [](int) {};
  sigemptyset(&wake.sa_mask);
  sigaction(SIGALRM, &wake, &saved_alarm);

  std::atomic<bool> done{false};
  std::atomic<int64_t> call_started{0};  // ns since the clock's epoch; 0 between calls
  std::atomic<int> missed{0};
  pthread_t waiting = pthread_self();
  std::thread busy([&done] {
    while (!done) {
    }
  });
  std::thread watchdog([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int64_t started = call_started;
      if (started != 0 && Clock::now().time_since_epoch().count() - started > 1'000'000'000) {
        ++missed;
        call_started = 0;
        pthread_kill(waiting, SIGALRM);
      }
    }
  });
  for (int run = 0; run < 1000 && missed == 0; ++run) {
    call_started = Clock::now().time_since_epoch().count();
    ProgramEnd end = run_shell_command("exit 3");
    call_started = 0;
    EXPECT_EQ(end.number, 3);
  }
  done = true;
  busy.join();
  watchdog.join();
  sigaction(SIGALRM, &saved_alarm, nullptr);
  pthread_setaffinity_np(pthread_self(), sizeof before, &before);
  EXPECT_EQ(missed, 0) << "a program's end was not seen until the watchdog woke the wait";
}

}  // namespace

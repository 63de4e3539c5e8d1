// A program run from the editor under /bin/sh -c: how it ended, told as
// the author would tell it, however the shell passed the end on.
#include "platform/terminal/child_program.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace

#!/usr/bin/env bash
# A signal while a save waits on a slow disk (a flush that takes seconds,
# as on a USB stick or a network disk): the program does not end while the
# world is being written. The save finishes and nothing is lost. The slow
# disk is a small preloaded library, built here, whose fsync of a regular
# file sleeps first.
source "$(dirname "$0")/lib.sh"
: "${MYRTOOL_BINARY:?MYRTOOL_BINARY must name the built myrtool}"
export LC_ALL=C.UTF-8
command -v cc >/dev/null || { echo "slow_save_test: no C compiler, skipped"; exit 0; }

shim="$E2E_DIR/slow_fsync.so"
cat > "$E2E_DIR/slow_fsync.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <time.h>

int fsync(int descriptor) {
  static int (*real_fsync)(int);
  if (!real_fsync) real_fsync = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  struct stat info;
  if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
    struct timespec left = {3, 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
  return real_fsync(descriptor);
}
C
cc -shared -fPIC -o "$shim" "$E2E_DIR/slow_fsync.c" -ldl || e2e_fail "the slow-disk library did not build"

e2e_start_editor Hall --env "LD_PRELOAD=$shim"
e2e_keys Right Space Right
e2e_assert_at 12 31 "█"
e2e_keys S
e2e_wait_for "Save world:"
e2e_keys SLOW Enter
# The save is under way once its file beside the name exists.
for wait in $(seq 100); do
  compgen -G "$E2E_DIR/.SLOW.MYR.*" >/dev/null && break
  sleep 0.05
done
compgen -G "$E2E_DIR/.SLOW.MYR.*" >/dev/null || e2e_fail "the save did not start"
pid="$(e2e_program_pid)"
[ -n "$pid" ] || e2e_fail "the editor is not running"
kill -TERM "$pid"
e2e_wait_for "EXIT=143" 15
e2e_wait_for "TERMINAL=COOKED"
world="$E2E_DIR/SLOW.MYR"
[ -s "$world" ] || e2e_fail "the save was lost: $(ls -A "$E2E_DIR")"
"$MYRTOOL_BINARY" check "$world" >/dev/null 2>&1 || e2e_fail "the saved world does not pass check"
grep -qa "Hall" "$world" || e2e_fail "the saved world lacks the board"
compgen -G "$E2E_DIR/.SLOW.MYR.*" >/dev/null && e2e_fail "the save left its temporary file"
exit 0

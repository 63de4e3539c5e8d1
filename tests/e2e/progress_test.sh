#!/usr/bin/env bash
# On a slow disk (a flush that takes seconds, reads that crawl) the author
# sees "Saving..." and "Loading....." while the work goes on, not a screen
# frozen on the prompt that looks hung. The slow disk is a small preloaded
# library, built here: fsync of a regular file sleeps 2 s; a read of a world
# file (*.MYR) sleeps SLOW_READ_MS milliseconds first.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8
command -v cc >/dev/null || { echo "progress_test: no C compiler, skipped"; exit 0; }

shim="$E2E_DIR/slow_disk.so"
cat > "$E2E_DIR/slow_disk.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static void sleep_ms(long ms) {
  struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int fsync(int descriptor) {
  static int (*real_fsync)(int);
  if (!real_fsync) real_fsync = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  struct stat info;
  if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) sleep_ms(2000);
  return real_fsync(descriptor);
}

ssize_t read(int descriptor, void* buffer, size_t count) {
  static ssize_t (*real_read)(int, void*, size_t);
  if (!real_read) real_read = (ssize_t (*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  char link[64], path[512];
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  ssize_t length = readlink(link, path, sizeof path - 1);
  if (length > 4) path[length] = 0;
  if (length > 4 && strcmp(path + length - 4, ".MYR") == 0) {
    const char* ms = getenv("SLOW_READ_MS");
    sleep_ms(ms ? atol(ms) : 10);
  }
  return real_read(descriptor, buffer, count);
}
C
cc -shared -fPIC -o "$shim" "$E2E_DIR/slow_disk.c" -ldl || e2e_fail "the slow-disk library did not build"

# Polls the screen for `text` during `tenths` of a second; fails if it
# never shows.
seen_within() {
  local text="$1" tries=$(( $2 * 2 ))
  for _ in $(seq "$tries"); do
    e2e_screen | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  return 1
}

e2e_start_editor Dunes --env "LD_PRELOAD=$shim" --env SLOW_READ_MS=1500
e2e_keys S
e2e_wait_for "Save world"
e2e_keys DUNES Enter
seen_within "Saving..." 15 || e2e_fail "\"Saving...\" did not show while the disk flushed"
e2e_wait_gone "Saving..." 10

e2e_keys l
e2e_wait_for "MYR Worlds"
e2e_wait_for "DUNES"
e2e_keys Enter
seen_within "Loading....." 12 || e2e_fail "\"Loading.....\" did not show while the world was read"
e2e_wait_gone "Loading....." 10
e2e_wait_for " Dunes "
e2e_keys q
e2e_wait_for "EXIT=0"
exit 0

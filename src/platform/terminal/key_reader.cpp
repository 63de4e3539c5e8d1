// Sections: the state shared with the thread; the thread; the main flow's
// side (start, stop, pause, take).
#include "platform/terminal/key_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

// Chunks read and not yet taken. A program far behind its typist holds at
// most this many reads here; the rest waits in the terminal's own buffer
// and is read (and timed) once room is made.
constexpr uint32_t kSlots = 128;
// How long a pause waits for the thread to leave its read.
constexpr int kPauseAnswerMs = 200;
// How long the main flow, woken by the terminal, waits for the thread's
// read before it sleeps on the thread's signal instead. The read comes in
// microseconds when a processor is free; on a busy machine the signal's
// wake is no later than the thread.
constexpr int64_t kCatchUpUs = 1000;

// Commands to the thread, one byte each.
constexpr char kPause = 'p';
constexpr char kResume = 'r';
constexpr char kQuit = 'q';
constexpr char kRoomMade = 'w';

struct Slot {
  KeyChunk chunk;
  uint32_t epoch = 0;  // the reader's pause count when it was read
};

// The ring: the thread writes the slot at `pushed` and then counts it; the
// main flow reads the slot at `taken` and then counts it. Each side only
// writes its own counter.
Slot ring[kSlots];
std::atomic<uint32_t> pushed{0};
std::atomic<uint32_t> taken{0};
// Pauses the thread has carried out: chunks read before the latest one
// are dropped when taken.
std::atomic<uint32_t> pauses_done{0};
std::atomic<bool> ended{false};

// Descriptors, set before the thread starts and cleared after it ended;
// read by the signal handlers that pause it.
// Until a reader is started the main flow reads standard input itself.
volatile sig_atomic_t source = STDIN_FILENO;
volatile sig_atomic_t running = 0;
// Set by a pause until its resume: the terminal is another program's.
volatile sig_atomic_t paused_by_main = 0;
int control_pipe[2] = {-1, -1};  // commands to the thread
int ready_pipe[2] = {-1, -1};    // a byte for each chunk read
int answer_pipe[2] = {-1, -1};   // a byte for each pause carried out
std::thread* thread = nullptr;   // never destroyed: an exit may happen while it runs

void put_byte(int descriptor, char byte) {
  int saved_errno = errno;
  [[maybe_unused]] ssize_t written = ::write(descriptor, &byte, 1);
  errno = saved_errno;
}

void drain(int descriptor) {
  int saved_errno = errno;
  char bytes[64];
  // A read shorter than the buffer took all there was.
  while (::read(descriptor, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes)) {
  }
  errno = saved_errno;
}

void close_pair(int (&pair)[2]) {
  for (int& descriptor : pair) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
  }
}

bool open_pair(int (&pair)[2]) { return ::pipe2(pair, O_NONBLOCK | O_CLOEXEC) == 0; }

// --- the thread ----------------------------------------------------------

// The thread takes no signal of the main flow's, but a read from the
// background still stops the program as job control expects.
void block_signals_but_job_control() {
  sigset_t set;
  sigfillset(&set);
  for (int kept : {SIGTTIN, SIGTTOU, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&set, kept);
  ::pthread_sigmask(SIG_SETMASK, &set, nullptr);
}

// One read into the next slot; false when the terminal is gone.
bool read_chunk(int descriptor, uint32_t epoch) {
  uint32_t at = pushed.load(std::memory_order_relaxed);
  Slot& slot = ring[at % kSlots];
  ssize_t count = ::read(descriptor, slot.chunk.bytes, KeyChunk::kCapacity);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (count <= 0) return false;
  slot.chunk.arrived_us = key_reader_now_us();
  slot.chunk.length = static_cast<uint16_t>(count);
  slot.epoch = epoch;
  pushed.store(at + 1, std::memory_order_release);
  put_byte(ready_pipe[1], 1);
  return true;
}

// Carries out the commands waiting; false on kQuit.
bool obey(bool& paused, uint32_t& epoch) {
  char commands[16];
  ssize_t count = ::read(control_pipe[0], commands, sizeof commands);
  for (ssize_t i = 0; i < count; ++i) {
    switch (commands[i]) {
      case kPause:
        paused = true;
        pauses_done.store(++epoch, std::memory_order_release);
        put_byte(answer_pipe[1], 1);
        break;
      case kResume: paused = false; break;
      case kQuit: return false;
      default: break;  // room was made: the next poll sees it
    }
  }
  return true;
}

// Sleeps in poll until a command or a byte: never spins. Reads nothing
// while paused, while the ring is full or once the terminal is gone.
void reader_loop(int descriptor) {
  block_signals_but_job_control();
  bool paused = false;
  uint32_t epoch = pauses_done.load();
  for (;;) {
    bool full = pushed.load(std::memory_order_relaxed) - taken.load(std::memory_order_acquire) >= kSlots;
    bool reading = !paused && !full && !ended.load(std::memory_order_relaxed);
    pollfd waits[2] = {{control_pipe[0], POLLIN, 0}, {reading ? descriptor : -1, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) continue;
    if ((waits[0].revents & POLLIN) != 0 && !obey(paused, epoch)) return;
    if (paused || waits[1].revents == 0) continue;
    if (!read_chunk(descriptor, epoch)) {
      ended.store(true, std::memory_order_release);
      put_byte(ready_pipe[1], 1);
    }
  }
}

// The main flow's own read, where no thread could be started.
bool read_directly(KeyChunk& chunk) {
  if (source < 0 || ended.load()) return false;
  pollfd waiting{source, POLLIN, 0};
  if (::poll(&waiting, 1, 0) <= 0) return false;
  ssize_t count = ::read(source, chunk.bytes, KeyChunk::kCapacity);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (count <= 0) {
    ended.store(true);
    return false;
  }
  chunk.arrived_us = key_reader_now_us();
  chunk.length = static_cast<uint16_t>(count);
  return true;
}

// The oldest chunk of the ring, dropping those read before the last pause.
bool take_from_ring(KeyChunk& chunk) {
  uint32_t current = pauses_done.load(std::memory_order_acquire);
  for (;;) {
    uint32_t at = taken.load(std::memory_order_relaxed);
    uint32_t end = pushed.load(std::memory_order_acquire);
    if (at == end) return false;
    const Slot& slot = ring[at % kSlots];
    bool stale = slot.epoch != current;
    if (!stale) std::memcpy(&chunk, &slot.chunk, sizeof chunk);
    taken.store(at + 1, std::memory_order_release);
    if (end - at >= kSlots) put_byte(control_pipe[1], kRoomMade);
    if (!stale) return true;
  }
}

// The terminal is slept on beside the thread's signal only while the
// thread reads it: not paused, not full, not ended, and not since a wake
// by it that the thread did not follow with a read (the terminal stays
// readable then, and would wake every sleep at once).
bool terminal_watched = true;

// The thread's signal may hold a byte: a chunk was taken since the pipe was
// last emptied, or a sleep found the pipe readable.
bool signal_may_wait = true;

bool watch_terminal() {
  if (!terminal_watched || paused_by_main || ended.load(std::memory_order_relaxed)) return false;
  return pushed.load(std::memory_order_relaxed) - taken.load(std::memory_order_relaxed) < kSlots;
}

// Woken by the terminal: the thread is reading it. Yields the processor
// until the thread has signalled its chunk, for kCatchUpUs at most. The
// signal, not the count: it is written just after the count, and a take
// that empties the pipe in between leaves it there, to wake the next
// sleep with nothing to take.
void catch_up_with_thread() {
  int64_t until = key_reader_now_us() + kCatchUpUs;
  pollfd signalled{ready_pipe[0], POLLIN, 0};
  while (::poll(&signalled, 1, 0) == 0) {
    if (key_reader_now_us() >= until) {
      terminal_watched = false;
      return;
    }
    std::this_thread::yield();
  }
}

}  // namespace

// --- the main flow's side -----------------------------------------------------

int64_t key_reader_now_us() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

bool key_reader_start(int descriptor) {
  if (running) return true;
  source = descriptor;
  ended.store(false);
  bool opened = (ready_pipe[0] >= 0 || open_pair(ready_pipe)) && open_pair(control_pipe) && open_pair(answer_pipe);
  if (opened) {
    // Every signal blocked until the thread sets its own mask, so none is
    // ever taken on it.
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
      thread = new std::thread(reader_loop, descriptor);
    } catch (...) {
      opened = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  if (!opened) {
    close_pair(control_pipe);
    close_pair(answer_pipe);
    return false;
  }
  running = 1;
  return true;
}

void key_reader_stop() {
  if (!running) return;
  put_byte(control_pipe[1], kQuit);
  thread->join();
  delete thread;
  thread = nullptr;
  running = 0;
  close_pair(control_pipe);
  close_pair(answer_pipe);
  // The ready pipe stays until the last chunk is taken: the main flow may
  // still be about to sleep on it.
}

void key_reader_pause() {
  if (!running) return;
  paused_by_main = 1;
  drain(answer_pipe[0]);
  put_byte(control_pipe[1], kPause);
  pollfd answer{answer_pipe[0], POLLIN, 0};
  int saved_errno = errno;
  while (::poll(&answer, 1, kPauseAnswerMs) < 0 && errno == EINTR) {
  }
  errno = saved_errno;
  drain(answer_pipe[0]);
}

void key_reader_resume() {
  paused_by_main = 0;
  if (running) put_byte(control_pipe[1], kResume);
}

bool key_reader_take(KeyChunk& chunk) {
  if (take_from_ring(chunk)) {
    terminal_watched = true;
    signal_may_wait = true;
    return true;
  }
  if (!running) return read_directly(chunk);
  // Emptied before looking again: a chunk counted after the first look
  // leaves its byte in the pipe, so a sleep on it wakes at once. A pipe
  // emptied since the last chunk taken and not found readable since holds
  // nothing: the editor looks for keys several times a turn, and each
  // look would cost a read that finds nothing.
  if (signal_may_wait) {
    signal_may_wait = false;
    drain(ready_pipe[0]);
  }
  return take_from_ring(chunk);
}

bool key_reader_sleep(int timeout_ms) {
  bool terminal = running && watch_terminal();
  pollfd waits[2] = {{key_reader_ready_descriptor(), POLLIN, 0}, {terminal ? static_cast<int>(source) : -1, POLLIN, 0}};
  int woken = ::poll(waits, 2, timeout_ms);
  if (woken < 0) return false;
  // A byte left for a chunk already taken (written just after the pipe was
  // emptied) wakes this sleep: the next look empties the pipe again.
  if (waits[0].revents != 0) signal_may_wait = true;
  if (woken > 0 && waits[0].revents == 0 && waits[1].revents != 0) catch_up_with_thread();
  return true;
}

int key_reader_ready_descriptor() {
  if (running) return ready_pipe[0];
  return ended.load() ? -1 : static_cast<int>(source);
}

bool key_reader_ended() {
  // Only once every chunk read before the end has been taken.
  return ended.load(std::memory_order_acquire) &&
         taken.load(std::memory_order_relaxed) == pushed.load(std::memory_order_acquire);
}

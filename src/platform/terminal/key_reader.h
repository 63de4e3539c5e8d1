#pragma once
// The terminal's keys read as they arrive: a thread of its own waits on the
// terminal and takes each byte the moment it comes, with the time it came,
// however busy the program is meanwhile (a jingle, a window opening, a
// world loading). The key decoder then tells keys apart by when they were
// typed, not by when the program got round to them: an Escape and a letter
// typed a third of a second apart stay two keys.
//
// One reader for the one terminal, as plain functions on its state. The
// main flow is its only consumer; pause and resume may also be called from
// the main flow's signal handlers (a stop for the shell), and are safe
// there. While paused it reads nothing, so another program given the
// terminal gets every key.
#include <cstddef>
#include <cstdint>

// Bytes of one read, with their time on the steady clock in microseconds.
struct KeyChunk {
  static constexpr size_t kCapacity = 512;
  int64_t arrived_us = 0;
  uint16_t length = 0;
  uint8_t bytes[kCapacity];
};

// Starts the thread reading `descriptor`; false when it cannot (no pipe, no
// thread): the reader then reads the descriptor itself, without waiting,
// whenever it is asked for bytes, as it reads standard input before any
// start. Starting again while started does nothing.
bool key_reader_start(int descriptor);
// Stops the thread and waits for it; what it read and was not taken is kept.
void key_reader_stop();
// The thread reads nothing until key_reader_resume: returns once it is out
// of every read. Bytes read before the pause and not yet taken are dropped
// when taken: they were typed before the terminal went elsewhere.
// Async-signal-safe.
void key_reader_pause();
void key_reader_resume();

// Takes the oldest chunk read; false when none waits.
bool key_reader_take(KeyChunk& chunk);
// A descriptor that polls readable while chunks may wait (and when the
// terminal is gone): the main flow sleeps on it. Empty it with
// key_reader_take until false before sleeping again.
int key_reader_ready_descriptor();
// Sleeps until a chunk may wait or `timeout_ms` passed (-1: no limit);
// false when a signal woke it. While the thread reads, the terminal itself
// is slept on too: a key wakes the main flow with the thread, which then
// waits the few microseconds the thread takes to read it, where a wake by
// the thread's own signal would come tens of microseconds later.
bool key_reader_sleep(int timeout_ms);
// The terminal is gone (its end was read, or an error): no byte will come.
bool key_reader_ended();
// The clock the chunks' times are on: steady, in microseconds.
int64_t key_reader_now_us();

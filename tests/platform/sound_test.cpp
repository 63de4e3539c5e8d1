/*
 * These tests drive the sound layer from notation text to speaker events. A string is parsed into
 * pairs of a tone byte and a duration byte, sound_play queues the pairs under a priority, and each
 * timer tick counts down the current tone or starts the next. Most playback tests advance a
 * simulated clock and compare its timestamped tone log, or read the shared sound_state directly.
 * The last test instead runs the tick handler on a real thread against a recording backend, while
 * the main thread keeps changing the queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "platform/headless/headless_backend.h"
#include "platform/sound.h"
#include "platform/sound_tables.h"

namespace {

// Takes a flat list, tone then duration, and does not check that the count is even. Values above
// 127, such as drum byte 240, may turn negative where char is signed; comparisons still hold
// because both sides store the same char, but a single byte must be cast back to uint8_t before it
// is compared with a number.
ToneSequence pairs(std::initializer_list<int> bytes) {
  ToneSequence out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// A fresh headless clock with the sound layer started on it.
struct SoundFixture : ::testing::Test {
  // As a member initializer this runs before the constructor body, so the headless backend is in
  // place by the time sound_init is called.
  HeadlessBackend& headless = install_headless_backend();
  SoundFixture() { sound_init(); }

  // Runs exactly n more timer ticks.
  void run_ticks(int n) { headless.advance_us(tick_time_us(headless.ticks_run() + n) - headless.now_us()); }
  static int64_t tick_us(int k) { return tick_time_us(k); }
};

struct ParseCase {
  const char* text;
  ToneSequence expected;
};

TEST(ToneString, TranslatesTheNotation) {
  // A duration letter sets the ticks for what follows: "s" gives 2, "I" 4, "W" 32. A dot
  // multiplies by 3/2 rounding down, so six dots take 32 through 48, 72, 108, 162 and 243 to 364,
  // stored as 108. A "3" divides by three, so "I3" gives 4 / 3 = 1. Notes start in octave 3, which
  // is why a plain C is 0x30.
  const ParseCase cases[] = {
      {"s004x114x9", pairs({240, 2, 240, 2, 244, 2, 0, 2, 241, 2, 241, 2, 244, 2, 0, 2, 249, 2})},
      {"T3C", pairs({0x30, 0})},                              // a "3" after "T" leaves 0: 256 ticks
      {"WC.C.C", pairs({0x30, 32, 0x30, 48, 0x30, 72})},
      {"W......C", pairs({0x30, 364 % 256})},                 // duration kept past 255, stored modulo
      {"cdefgab", pairs({0x30, 1, 0x32, 1, 0x34, 1, 0x35, 1, 0x37, 1, 0x39, 1, 0x3B, 1})},
      {"C#D!", pairs({0x31, 1, 0x31, 1})},
      {"B#", pairs({0x3C, 1})},                               // the silent semitone 12
      {"--C!", pairs({0x0F, 1})},                             // octave 1: a rest, tone 15
      {"++++++C-------C", pairs({0x60, 1, 0x10, 1})},         // octaves stop at 6 and 1
      {"QX", pairs({0, 8})},
      {"I3C", pairs({0x30, 1})},                              // "3" divides, never drum 3
      {"i1", pairs({241, 4})},
      {"Z ?C", pairs({0x30, 1})},                             // unknown characters are ignored
      {"H#C", pairs({0x30, 16})},                             // a sign with no note before it is ignored
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(parse_tone_string(c.text), c.expected) << c.text;
  }
}

TEST(ToneString, IsCutAtTheSequenceCapacity) {
  // 200 notes would need 400 bytes. Tone bytes sit at even indexes, so index 254 must still hold a
  // C.
  ToneSequence out = parse_tone_string(std::string(200, 'C'));
  ASSERT_EQ(out.size(), kToneSequenceCapacity);
  EXPECT_EQ(static_cast<uint8_t>(out[254]), 0x30) << "the cut falls inside the last pair";
}

TEST(SoundTables, NotesAndDrumsMatchTheirDefinitions) {
  // A note byte is octave * 16 + semitone, so octave 1 starts at index 16, and 0x39 is octave 3,
  // semitone 9. Semitones 12 to 15 have no pitch and must read as 0.
  const int octave_one[] = {64, 67, 71, 76, 80, 85, 90, 95, 101, 107, 114, 120};
  for (int n = 0; n < 12; ++n) EXPECT_EQ(note_frequency[16 + n], octave_one[n]) << n;
  for (int octave = 1; octave <= 6; ++octave) {
    for (int n = 12; n < 16; ++n) EXPECT_EQ(note_frequency[octave * 16 + n], 0);
  }
  EXPECT_EQ(note_frequency[0x30], 256);
  EXPECT_EQ(note_frequency[0x39], 430);
  EXPECT_EQ(note_frequency[0x6A], 3649);
  EXPECT_EQ(note_frequency[15], 0);
  EXPECT_EQ(note_frequency[112], 0);
  for (const DrumPattern& drum : drum_patterns) {
    EXPECT_EQ(drum.count, drum.drum == 0 ? 1 : 14) << int{drum.drum};
  }
  // Index 14 lies beyond the fourteen steps that count declares, so these two lines check stored
  // table data and not steps that count covers.
  EXPECT_EQ(drum_patterns[2].hz[14], 8000);
  EXPECT_EQ(drum_patterns[5].hz[14], 1600);
  EXPECT_EQ(drum_patterns[4].hz[0], 500);
}

struct PriorityCase {
  int playing;      // priority of the sequence playing
  int request;
  bool replaces;
};

TEST_F(SoundFixture, PriorityDecidesWhetherARequestReplaces) {
  // An equal or higher request replaces what is playing, so 5 over 5 succeeds and 3 over 5 does
  // not. A sequence started with -1 is the exception: no priority from 0 up displaces it.
  const PriorityCase cases[] = {
      {5, 3, false}, {5, 5, true}, {5, 10, true}, {0, 0, true},
      {-1, 10, false}, {-1, 0, false},
  };
  const ToneSequence first = pairs({0x30, 5, 0x32, 5});
  const ToneSequence second = pairs({0x40, 3});
  for (const PriorityCase& c : cases) {
    // Clears the previous case, since a sequence left playing at -1 would refuse the next case's
    // first request.
    sound_stop();
    sound_play(static_cast<int16_t>(c.playing), first);
    // Starts the first pair, which loads ticks_left with 5. A later value of 1 therefore proves
    // that the replacement reset it.
    run_ticks(1);
    sound_play(static_cast<int16_t>(c.request), second);
    EXPECT_EQ(sound_state.queue, c.replaces ? second : first) << c.playing << " then " << c.request;
    EXPECT_EQ(sound_state.priority, c.replaces ? c.request : c.playing);
    EXPECT_TRUE(sound_state.playing);
    if (c.replaces) {
      EXPECT_EQ(sound_state.queue_pos, 1);
      EXPECT_EQ(sound_state.ticks_left, 1) << "the new sequence starts at the next tick";
    }
  }
}

TEST_F(SoundFixture, AnyRequestPlaysOnceTheSequenceHasEnded) {
  sound_play(10, pairs({0x30, 2}));
  // The pair starts on tick 1 and lasts two ticks, so the end is noticed on tick 3. The finished
  // sequence's priority of 10 must not hold back the request at 0.
  run_ticks(3);
  ASSERT_FALSE(sound_state.playing);
  sound_play(0, pairs({0x32, 1}));
  EXPECT_TRUE(sound_state.playing);
  EXPECT_EQ(sound_state.priority, 0);
}

TEST_F(SoundFixture, BlockedSoundIgnoresRequests) {
  sound_state.sound_blocked = true;
  sound_play(10, pairs({0x30, 2}));
  EXPECT_FALSE(sound_state.playing);
  EXPECT_TRUE(sound_state.queue.empty());
}

TEST_F(SoundFixture, AppendingQueuesBehindThePairsNotYetStarted) {
  sound_play(-1, pairs({0x30, 2, 0x32, 2, 0x34, 2}));
  EXPECT_TRUE(sound_state.playing);
  EXPECT_EQ(sound_state.priority, -1);
  run_ticks(1);  // the first pair starts
  sound_play(10, pairs({0x50, 9}));
  EXPECT_EQ(sound_state.priority, -1) << "an appended sequence is interrupted by nothing";
  sound_play(-1, pairs({0x40, 1}));
  // Appending drops the pair that has already started and moves the rest to the front, so
  // queue_pos returns to 1, the first byte counted from one. The sounding tone lives on in
  // ticks_left alone.
  EXPECT_EQ(sound_state.queue, pairs({0x32, 2, 0x34, 2, 0x40, 1}));
  EXPECT_EQ(sound_state.queue_pos, 1);
  EXPECT_EQ(sound_state.ticks_left, 2) << "the current tone finishes normally";
}

TEST_F(SoundFixture, AnAppendThatWouldFillTheQueueIsDroppedButStartedPairsGo) {
  ToneSequence long_sequence;
  for (int i = 0; i < 125; ++i) long_sequence += pairs({0x30, 1});  // 250 bytes
  sound_play(5, long_sequence);
  // The started pair leaves 248 of the 250 bytes pending. The refused append still removes it, and
  // that makes room for the six-byte append afterwards.
  run_ticks(1);
  sound_play(-1, pairs({0x40, 1, 0x41, 1, 0x42, 1, 0x43, 1}));  // 248 + 8 = 256
  EXPECT_EQ(sound_state.queue.size(), 248u);
  sound_play(-1, pairs({0x40, 1, 0x41, 1, 0x42, 1}));  // 248 + 6 = 254
  EXPECT_EQ(sound_state.queue.size(), 254u);
}

TEST_F(SoundFixture, ANoteSoundsForItsDurationInTicks) {
  sound_play(1, parse_tone_string("sC+C"));
  run_ticks(10);
  // The first tone starts on tick 1, not at the moment of the request. Between notes the log holds
  // an off event and an on event with the same time, in that order.
  const std::vector<ToneEvent> expected = {
      {tick_us(1), 256}, {tick_us(3), 0}, {tick_us(3), 512}, {tick_us(5), 0}};
  ASSERT_EQ(headless.tones().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(headless.tones()[i].time_us, expected[i].time_us) << i;
    EXPECT_EQ(headless.tones()[i].hz, expected[i].hz) << i;
  }
  EXPECT_FALSE(sound_state.playing);
}

TEST_F(SoundFixture, ADurationOfZeroLasts256Ticks) {
  sound_play(1, parse_tone_string("T3C"));
  // The tone starts on tick 1 and ends on tick 257, so after 256 ticks the log still holds only
  // its start.
  run_ticks(256);
  EXPECT_TRUE(sound_state.playing);
  ASSERT_EQ(headless.tones().size(), 1u);
  run_ticks(1);
  EXPECT_FALSE(sound_state.playing);
  ASSERT_EQ(headless.tones().size(), 2u);
  EXPECT_EQ(headless.tones()[1].time_us, tick_us(257));
  EXPECT_EQ(headless.tones()[1].hz, 0);
}

TEST_F(SoundFixture, TheJingleLasts18TicksWithItsDrums) {
  sound_play(3, parse_tone_string("s004x114x9"));
  // Nine pairs of two ticks make 18, and playback starts on tick 1, so tick 19 ends it. Two drum 0
  // pairs come first, which puts drum 4 at 1 + 2 + 2 = 5.
  run_ticks(18);
  EXPECT_TRUE(sound_state.playing);
  run_ticks(1);
  EXPECT_FALSE(sound_state.playing);
  // Drum 4 at tick 5: fourteen 1-ms steps, then silence.
  std::vector<ToneEvent> at_tick_five;
  for (const ToneEvent& e : headless.tones()) {
    if (e.time_us >= tick_us(5) && e.time_us < tick_us(6)) at_tick_five.push_back(e);
  }
  ASSERT_EQ(at_tick_five.size(), 15u);
  for (int step = 0; step < 14; ++step) {
    EXPECT_EQ(at_tick_five[step].time_us, tick_us(5) + step * 1000) << step;
    EXPECT_EQ(at_tick_five[step].hz, drum_patterns[4].hz[step]) << step;
  }
  EXPECT_EQ(at_tick_five[14].hz, 0);
  EXPECT_EQ(at_tick_five[14].time_us, tick_us(5) + 14000);
  EXPECT_EQ(headless.tones().back().hz, 0) << "the speaker ends off";
}

TEST_F(SoundFixture, RestsAndSilentDrumsKeepTheSpeakerOff) {
  sound_play(1, pairs({15, 2, 112, 2, 243, 2, 0x3C, 2, 0x30, 1}));
  // Four silent pairs of two ticks fill ticks 1 to 8, so the C starts on tick 9. An empty log
  // means that not even a 0 Hz event is recorded while the speaker is already off.
  run_ticks(8);
  EXPECT_TRUE(headless.tones().empty()) << "tone bytes 15 and 112, drum 3 and semitone 12 are silent";
  run_ticks(1);
  ASSERT_EQ(headless.tones().size(), 1u);
  EXPECT_EQ(headless.tones()[0].time_us, tick_us(9));
}

TEST_F(SoundFixture, StopSilencesAtOnce) {
  sound_play(1, parse_tone_string("wC"));
  run_ticks(2);
  sound_stop();
  EXPECT_FALSE(sound_state.playing);
  EXPECT_TRUE(sound_state.queue.empty());
  EXPECT_EQ(headless.tones().back().hz, 0);
  // The stopped note would have lasted 32 ticks, so 40 more run past its natural end. The two
  // events are its start and the stop.
  run_ticks(40);
  EXPECT_EQ(headless.tones().size(), 2u) << "nothing plays after the stop";
}

TEST_F(SoundFixture, DisabledSoundEndsPlaybackAtTheNextTick) {
  sound_play(1, parse_tone_string("wC"));
  run_ticks(2);
  // Unlike sound_stop, clearing the flag does nothing by itself; the tick handler acts on it when
  // it next runs.
  sound_state.sound_enabled = false;
  run_ticks(1);
  EXPECT_FALSE(sound_state.playing);
  EXPECT_EQ(headless.tones().back().hz, 0);
}

TEST_F(SoundFixture, TicksCountFromInitUntilUninstall) {
  run_ticks(5);
  EXPECT_EQ(sound_state.tick_count.load(), 5);
  sound_init();
  EXPECT_EQ(sound_state.tick_count.load(), 0);
  run_ticks(3);
  sound_uninstall();
  sound_play(1, parse_tone_string("C"));
  run_ticks(3);
  // Uninstalling keeps the count at 3 instead of clearing it; only sound_init sets it back to 0.
  EXPECT_EQ(sound_state.tick_count.load(), 3);
  EXPECT_TRUE(headless.tones().empty()) << "a detached handler plays nothing";
}

// A backend whose speaker records every frequency it was asked for, safe to
// call from two threads.
class RecordingSpeaker : public Backend {
 public:
  std::atomic<int> bad_tones{0};
  // Filled before the tick thread starts and only read afterwards, so it needs no lock. The
  // counter is written on the tick thread and must be atomic.
  std::set<int> allowed;
  void present() override {}
  bool key_available() override { return false; }
  uint8_t read_char() override { return 0; }
  bool shift_down() override { return false; }
  void wait_for_input(int) override {}
  void delay_ms(int) override {}
  void tone_on(int hz) override {
    if (!allowed.count(hz)) ++bad_tones;
  }
  void tone_off() override {}
};

TEST(SoundConcurrency, TheTickThreadNeverSeesAHalfReplacedQueue) {
  RecordingSpeaker speaker;
  Backend* saved = backend;
  backend = &speaker;
  // Sequence A plays only notes of octave 1, B only drums 0; a torn queue
  // would pair a tone byte with the wrong duration or start mid-pair.
  const ToneSequence a = pairs({0x10, 1, 0x11, 1, 0x10, 1, 0x11, 1});
  const ToneSequence b = pairs({240, 1, 240, 1, 240, 1});
  // Drum 0 has a single step, so these three frequencies are all that intact copies of the two
  // sequences can request.
  speaker.allowed = {note_frequency[0x10], note_frequency[0x11], drum_patterns[0].hz[0]};
  sound_init();
  std::atomic<bool> done{false};
  // Calls the handler in a tight loop with no clock behind it, so ticks land at arbitrary points
  // within the main thread's calls.
  std::thread ticker([&] {
    while (!done.load()) sound_tick_handler();
  });
  for (int i = 0; i < 20000; ++i) {
    // Priorities cycle through 0, 1 and 2, mixing accepted and refused requests. The periodic stop
    // also ends any sequence holding priority -1, which would otherwise shut out these requests
    // until it finished.
    sound_play(static_cast<int16_t>(i % 3), i % 2 ? a : b);
    if (i % 7 == 0) sound_play(-1, a);
    if (i % 11 == 0) sound_stop();
  }
  done = true;
  // The thread must be joined before the old backend is restored and the local speaker is
  // destroyed, because the handler reaches the speaker through the global pointer.
  ticker.join();
  sound_stop();
  backend = saved;
  EXPECT_EQ(speaker.bad_tones.load(), 0);
}

}  // namespace

// Sections: tone strings; the queue (play, stop); the tick handler and drums;
// start and stop.
#include "platform/sound.h"

#include <array>
#include <cctype>
#include <mutex>

#include "platform/backend.h"
#include "platform/sound_tables.h"

SoundState sound_state;

namespace {

// Guards the queue fields of sound_state against the tick handler. Never
// held while the backend waits, so a handler run synchronously inside a
// wait (the headless clock) cannot deadlock against the main flow.
std::mutex sound_mutex;
// Bumped whenever the queue is replaced or emptied, so a drum sweep that
// runs outside the lock notices it was cut off.
uint32_t queue_generation = 0;
// False between sound_uninstall and the next sound_init.
std::atomic<bool> handler_attached{true};

constexpr int kDefaultOctave = 3;
constexpr int kHighestOctave = 6;
constexpr int kLowestOctave = 1;
constexpr uint8_t kRestTone = 0;
// Frequencies at or below this are ignored by the speaker.
constexpr int kLowestAudibleHz = 18;

struct DurationLetter {
  char letter;
  int ticks;
};
constexpr std::array<DurationLetter, 6> kDurationLetters{{
    {.letter = 'T', .ticks = 1},
    {.letter = 'S', .ticks = 2},
    {.letter = 'I', .ticks = 4},
    {.letter = 'Q', .ticks = 8},
    {.letter = 'H', .ticks = 16},
    {.letter = 'W', .ticks = 32},
}};

struct NoteLetter {
  char letter;
  int semitone;
};
constexpr std::array<NoteLetter, 7> kNoteLetters{{
    {.letter = 'C', .semitone = 0},
    {.letter = 'D', .semitone = 2},
    {.letter = 'E', .semitone = 4},
    {.letter = 'F', .semitone = 5},
    {.letter = 'G', .semitone = 7},
    {.letter = 'A', .semitone = 9},
    {.letter = 'B', .semitone = 11},
}};

// Parser state of one tone string.
struct ToneParse {
  int octave = kDefaultOctave;
  int duration = 1;
  ToneSequence out;
};

// Appends one pair; the sequence is cut at its capacity.
void append_pair(ToneParse& parse, int tone) {
  for (int byte : {tone, parse.duration % 256}) {
    if (parse.out.size() < kToneSequenceCapacity) parse.out.push_back(static_cast<char>(byte));
  }
}

// Handles a letter that sets the duration; false when it is none.
bool apply_duration_letter(ToneParse& parse, char c) {
  for (const DurationLetter& row : kDurationLetters) {
    if (row.letter == c) {
      parse.duration = row.ticks;
      return true;
    }
  }
  return false;
}

// Handles a note letter at text[i], consuming a sharp or flat after it;
// returns the index of the last character used, or -1 when it is no note.
int apply_note_letter(ToneParse& parse, std::string_view text, size_t i) {
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  for (const NoteLetter& row : kNoteLetters) {
    if (row.letter != c) continue;
    int semitone = row.semitone;
    if (i + 1 < text.size() && (text[i + 1] == '#' || text[i + 1] == '!')) {
      semitone += text[i + 1] == '#' ? 1 : -1;
      ++i;
    }
    append_pair(parse, parse.octave * 16 + semitone);
    return static_cast<int>(i);
  }
  return -1;
}

// Handles every character that is neither a duration letter nor a note.
void apply_other_character(ToneParse& parse, char c) {
  if (c == '.') {
    parse.duration = parse.duration * 3 / 2;
  } else if (c == '3') {
    parse.duration /= 3;
  } else if (c == '+') {
    if (parse.octave < kHighestOctave) ++parse.octave;
  } else if (c == '-') {
    if (parse.octave > kLowestOctave) --parse.octave;
  } else if (c == 'X') {
    append_pair(parse, kRestTone);
  } else if (c >= '0' && c <= '9') {
    append_pair(parse, kFirstDrumTone + (c - '0'));
  }
}

// Turns the speaker on, ignoring frequencies it cannot play.
void speaker_on(int hz) {
  if (hz > kLowestAudibleHz) backend->tone_on(hz);
}

// The priority test: true when the request must be dropped. Lock held.
bool request_loses(int16_t priority) {
  if (sound_state.sound_blocked) return true;
  return sound_state.playing && priority != -1 && (priority < sound_state.priority || sound_state.priority == -1);
}

// Replaces the queue with the sequence. Lock held.
void replace_queue(int16_t priority, const ToneSequence& sequence) {
  sound_state.priority = priority;
  sound_state.queue = sequence.substr(0, kToneSequenceCapacity);
  sound_state.queue_pos = 1;
  sound_state.ticks_left = 1;
  ++queue_generation;
}

// Drops the pairs already started and queues the sequence behind the rest,
// unless the queue would reach its capacity. Lock held.
void append_queue(const ToneSequence& sequence) {
  size_t started = std::min<size_t>(sound_state.queue_pos - 1, sound_state.queue.size());
  sound_state.queue.erase(0, started);
  sound_state.queue_pos = 1;
  if (sound_state.queue.size() + sequence.size() < kToneSequenceCapacity) sound_state.queue += sequence;
}

// What the tick asks for once the lock is released.
struct TickOutcome {
  int drum = -1;             // a drum to sweep, or -1
  uint32_t generation = 0;   // the queue it belongs to
};

// Steps 2 to 7 of a tick, lock held: ends or advances the queue and starts
// the next tone.
TickOutcome advance_queue() {
  TickOutcome outcome;
  if (!sound_state.sound_enabled.load()) {
    sound_state.playing = false;
    backend->tone_off();
    return outcome;
  }
  if (!sound_state.playing) return outcome;
  if (--sound_state.ticks_left != 0) return outcome;
  backend->tone_off();
  if (sound_state.queue.size() <= sound_state.queue_pos) {
    sound_state.playing = false;
    return outcome;
  }
  auto tone = static_cast<uint8_t>(sound_state.queue[sound_state.queue_pos - 1]);
  if (tone >= kFirstNoteTone && tone <= kLastNoteTone) {
    speaker_on(note_frequency[tone]);
  } else if (tone >= kFirstDrumTone && tone < kFirstDrumTone + kDrumCount) {
    outcome.drum = tone - kFirstDrumTone;
    outcome.generation = queue_generation;
  }
  sound_state.ticks_left = static_cast<uint8_t>(sound_state.queue[sound_state.queue_pos]);
  sound_state.queue_pos = static_cast<uint16_t>(sound_state.queue_pos + 2);
  return outcome;
}

// Sweeps a drum, one millisecond per frequency, then silence. The lock is
// taken only around each speaker change, never across the wait; a sweep
// whose queue was replaced or stopped meanwhile ends at once.
void play_drum(int drum, uint32_t generation) {
  const DrumPattern& pattern = drum_patterns[drum];
  for (int step = 0; step < pattern.count; ++step) {
    {
      std::lock_guard<std::mutex> lock(sound_mutex);
      if (queue_generation != generation) return;
      speaker_on(pattern.hz[step]);
    }
    backend->handler_delay_ms(1);
  }
  std::lock_guard<std::mutex> lock(sound_mutex);
  if (queue_generation == generation) backend->tone_off();
}

}  // namespace

ToneSequence parse_tone_string(std::string_view text) {
  ToneParse parse;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    if (apply_duration_letter(parse, c)) continue;
    int last = apply_note_letter(parse, text, i);
    if (last >= 0) {
      i = static_cast<size_t>(last);
      continue;
    }
    apply_other_character(parse, c);
  }
  return parse.out;
}

void sound_play(int16_t priority, const ToneSequence& sequence) {
  std::lock_guard<std::mutex> lock(sound_mutex);
  if (request_loses(priority)) return;
  if (priority >= 0 || !sound_state.playing) {
    replace_queue(priority, sequence);
  } else {
    append_queue(sequence);
  }
  sound_state.playing = true;
  // Called with the lock held: the backend only signals its tick thread.
  backend->ticks_wanted();
}

void sound_alert() { backend->alert(); }

void sound_stop() {
  std::lock_guard<std::mutex> lock(sound_mutex);
  sound_state.queue.clear();
  sound_state.queue_pos = 1;
  sound_state.playing = false;
  ++queue_generation;
  backend->tone_off();
}

void sound_tick_handler() {
  sound_count_ticks(1);
  sound_play_tick();
}

void sound_count_ticks(int64_t ticks) {
  if (!handler_attached.load()) return;
  sound_state.tick_count.fetch_add(static_cast<uint16_t>(ticks));
}

bool sound_playing() {
  std::lock_guard<std::mutex> lock(sound_mutex);
  return sound_state.playing;
}

void sound_play_tick() {
  if (!handler_attached.load()) return;
  TickOutcome outcome;
  {
    std::lock_guard<std::mutex> lock(sound_mutex);
    outcome = advance_queue();
  }
  if (outcome.drum >= 0) play_drum(outcome.drum, outcome.generation);
}

// The backends deliver ticks from the moment they exist; attaching is what
// makes this layer count and play them. No delay calibration is needed:
// delay_ms waits through the backend.
void sound_init() {
  sound_state.tick_count.store(0);
  sound_state.sound_enabled.store(true);
  sound_state.sound_blocked = false;
  sound_stop();
  handler_attached.store(true);
}

void sound_uninstall() { handler_attached.store(false); }

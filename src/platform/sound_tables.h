#pragma once
// The speaker's fixed data: the frequency of every note byte and the ten
// drum sweeps. The tick handler indexes both directly by the tone byte.
#include <array>
#include <cstdint>

struct SemitoneRatio {
  uint8_t semitone;  // 0 = C ... 11 = B
  double ratio;      // 2^(semitone / 12)
};

constexpr int kSemitonesPerOctave = 12;
constexpr std::array<SemitoneRatio, kSemitonesPerOctave> kSemitoneRatios{{
    {.semitone = 0, .ratio = 1.0},                  // C
    {.semitone = 1, .ratio = 1.0594630943592953},   // C#
    {.semitone = 2, .ratio = 1.122462048309373},    // D
    {.semitone = 3, .ratio = 1.189207115002721},    // D#
    {.semitone = 4, .ratio = 1.2599210498948732},   // E
    {.semitone = 5, .ratio = 1.3348398541700344},   // F
    {.semitone = 6, .ratio = 1.4142135623730951},   // F#
    {.semitone = 7, .ratio = 1.4983070768766815},   // G
    {.semitone = 8, .ratio = 1.5874010519681994},   // G#
    {.semitone = 9, .ratio = 1.681792830507429},    // A
    {.semitone = 10, .ratio = 1.7817974362806785},  // A#
    {.semitone = 11, .ratio = 1.8877486253633868},  // B
}};
static_assert(kSemitoneRatios[11].semitone == 11);

constexpr int kFirstNoteTone = 16;   // octave 1, C
constexpr int kLastNoteTone = 111;   // octave 6, semitone 15
constexpr int kFirstDrumTone = 240;
constexpr int kDrumCount = 10;

// Hz of every tone byte: 64 * 2^(octave - 1) * 2^(semitone / 12), cut to an
// integer, for octaves 1..6; the semitones 12..15 and every byte outside the
// note range are 0 (silent).
constexpr std::array<uint16_t, 256> make_note_frequencies() {
  std::array<uint16_t, 256> table{};
  for (int tone = kFirstNoteTone; tone <= kLastNoteTone; ++tone) {
    int octave = tone / 16, semitone = tone % 16;
    if (semitone >= kSemitonesPerOctave) continue;
    double hz = 64.0 * static_cast<double>(1 << (octave - 1)) * kSemitoneRatios[semitone].ratio;
    table[tone] = static_cast<uint16_t>(hz);
  }
  return table;
}
constexpr std::array<uint16_t, 256> note_frequency = make_note_frequencies();
static_assert(note_frequency[0x10] == 64 && note_frequency[0x11] == 67 && note_frequency[0x1B] == 120);
static_assert(note_frequency[0x30] == 256 && note_frequency[0x39] == 430);
static_assert(note_frequency[0x68] == 3250 && note_frequency[0x6B] == 3866 && note_frequency[0x6C] == 0);

struct DrumPattern {
  uint8_t drum;
  uint16_t count;                    // how many of the slots are played
  std::array<uint16_t, 15> hz;       // the sweep, one slot per millisecond
};

constexpr std::array<DrumPattern, kDrumCount> drum_patterns{{
    {.drum = 0, .count = 1, .hz = {3200}},
    {.drum = 1, .count = 14, .hz = {1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100, 2200, 2300, 2400}},
    {.drum = 2, .count = 14, .hz = {4800, 4800, 8000, 1600, 4800, 4800, 8000, 1600, 4800, 4800, 8000, 1600, 4800, 4800, 8000}},
    {.drum = 3, .count = 14, .hz = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {.drum = 4, .count = 14, .hz = {500, 2556, 1929, 3776, 3386, 4517, 1385, 1103, 4895, 3396, 874, 1616, 5124, 606}},
    {.drum = 5, .count = 14, .hz = {1600, 1514, 1600, 821, 1600, 1715, 1600, 911, 1600, 1968, 1600, 1490, 1600, 1722, 1600}},
    {.drum = 6, .count = 14, .hz = {2200, 1760, 1760, 1320, 2640, 880, 2200, 1760, 1760, 1320, 2640, 880, 2200, 1760}},
    {.drum = 7, .count = 14, .hz = {688, 676, 664, 652, 640, 628, 616, 604, 592, 580, 568, 556, 544, 532}},
    {.drum = 8, .count = 14, .hz = {1207, 1224, 1163, 1127, 1159, 1236, 1269, 1314, 1127, 1224, 1320, 1332, 1257, 1327}},
    {.drum = 9, .count = 14, .hz = {378, 331, 316, 230, 224, 384, 480, 320, 358, 412, 376, 621, 554, 426}},
}};
static_assert(drum_patterns[9].drum == 9 && drum_patterns[9].hz[13] == 426);

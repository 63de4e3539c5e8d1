#pragma once
// A mono 16-bit PCM WAV file written as it grows: the header's sizes are
// brought up to date after every append, so a recording cut off by a kill
// is still a valid file of what was heard so far.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class WavFile {
 public:
  ~WavFile() { close(); }
  // Creates (or truncates) the file and writes an empty header; false when
  // it cannot be created.
  bool open(const std::string& path, int sample_rate);
  void append(const std::vector<int16_t>& samples);
  void close();
  bool is_open() const { return file_ != nullptr; }

 private:
  void write_header();
  std::FILE* file_ = nullptr;
  int sample_rate_ = 0;
  uint32_t data_bytes_ = 0;
};

// Reads the samples of a mono 16-bit WAV file as WavFile writes it; empty
// when the file is missing or of another form.
std::vector<int16_t> read_wav_samples(const std::string& path);

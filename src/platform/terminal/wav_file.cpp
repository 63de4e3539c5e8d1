/*
 * Writes 16-bit mono samples to a WAV file that grows, and reads such a file back. Opening writes
 * a header for zero samples; an append adds its bytes at the end, raises the running byte count
 * and rewrites the header from it. The byte helpers fix little-endian order whatever the host's,
 * and the reader relies on the same fixed header layout.
 */
#include "platform/terminal/wav_file.h"

#include <array>
#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 44;

void put_u32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_u16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

uint32_t get_u32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

std::array<uint8_t, kHeaderBytes> wav_header(int sample_rate, uint32_t data_bytes) {
  std::array<uint8_t, kHeaderBytes> h{};
  std::memcpy(h.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, so three samples (6 bytes) give
  // 42.
  put_u32(&h[4], 36 + data_bytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put_u32(&h[16], 16);                                    // format chunk size
  put_u16(&h[20], 1);                                     // PCM
  put_u16(&h[22], 1);                                     // mono
  put_u32(&h[24], static_cast<uint32_t>(sample_rate));
  put_u32(&h[28], static_cast<uint32_t>(sample_rate) * 2);  // bytes per second
  put_u16(&h[32], 2);                                     // bytes per frame
  put_u16(&h[34], 16);                                    // bits per sample
  std::memcpy(&h[36], "data", 4);
  put_u32(&h[40], data_bytes);
  return h;
}

}  // namespace

bool WavFile::open(const std::string& path, int sample_rate) {
  // Reopening first releases the earlier file, whose handle would otherwise be lost.
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  sample_rate_ = sample_rate;
  data_bytes_ = 0;
  write_header();
  return true;
}

void WavFile::write_header() {
  auto header = wav_header(sample_rate_, data_bytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), file_);
  // Back to the end, so that the next append lands after the samples and not over them.
  std::fseek(file_, 0, SEEK_END);
}

void WavFile::append(const std::vector<int16_t>& samples) {
  if (file_ == nullptr || samples.empty()) return;
  std::vector<uint8_t> bytes(samples.size() * 2);
  // The cast keeps the bit pattern: -2 becomes 0xFFFE, stored as FE FF.
  for (size_t i = 0; i < samples.size(); ++i) put_u16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  // Must come before write_header, which takes both sizes from this count.
  data_bytes_ += static_cast<uint32_t>(bytes.size());
  write_header();
  std::fflush(file_);
}

void WavFile::close() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  // Null makes a second close, such as the destructor's, do nothing.
  file_ = nullptr;
}

std::vector<int16_t> read_wav_samples(const std::string& path) {
  std::vector<int16_t> samples;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return samples;
  std::array<uint8_t, kHeaderBytes> header{};
  bool ok = std::fread(header.data(), 1, header.size(), file) == header.size() &&
            std::memcmp(header.data(), "RIFF", 4) == 0 && std::memcmp(&header[36], "data", 4) == 0 &&
            header[22] == 1 && header[34] == 16;
  if (ok) {
    std::vector<uint8_t> bytes(get_u32(&header[40]));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    // An odd last byte, half a sample, is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    }
  }
  std::fclose(file);
  return samples;
}

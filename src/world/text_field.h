#pragma once
// A length-prefixed text of a fixed capacity, as the stored records hold them.
// The bytes past the length carry no meaning but are kept, because they are
// part of the stored byte layouts and are copied along with the record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

template <int N>
struct TextField {
  static constexpr int kCapacity = N;
  uint8_t length = 0;               // 0..N characters in use
  std::array<uint8_t, N> chars{};   // storage, all N bytes carried

  std::string str() const {
    int used = std::min<int>(length, N);
    return std::string(reinterpret_cast<const char*>(chars.data()), used);
  }
  // Stores the text cut to the capacity; longer input is cut, never refused.
  void assign(std::string_view text) {
    length = static_cast<uint8_t>(std::min<size_t>(text.size(), N));
    std::copy_n(text.begin(), length, chars.begin());
  }
  bool empty() const { return length == 0; }
  bool operator==(const TextField&) const = default;

  // Stored form: the length byte followed by all N storage bytes.
  static constexpr int kStoredSize = N + 1;
  void encode(uint8_t* out) const {
    out[0] = length;
    std::copy(chars.begin(), chars.end(), out + 1);
  }
  void decode(const uint8_t* in) {
    length = in[0];
    std::copy_n(in + 1, N, chars.begin());
  }
};

#pragma once
// Little-endian helpers for the stored layouts; every stored number goes
// through these so no layout depends on the host's byte order.
#include <cstdint>

inline void put_u8(uint8_t* out, uint8_t v) { out[0] = v; }
inline void put_i16(uint8_t* out, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  out[0] = static_cast<uint8_t>(u & 0xFF);
  out[1] = static_cast<uint8_t>(u >> 8);
}
inline void put_u16(uint8_t* out, uint16_t v) { put_i16(out, static_cast<int16_t>(v)); }
inline uint16_t get_u16(const uint8_t* in) {
  return static_cast<uint16_t>(in[0] | (in[1] << 8));
}
inline int16_t get_i16(const uint8_t* in) { return static_cast<int16_t>(get_u16(in)); }

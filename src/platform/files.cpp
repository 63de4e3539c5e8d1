#include "platform/files.h"

uint16_t io_result = 0;

uint16_t take_io_result() {
  uint16_t result = io_result;
  io_result = 0;
  return result;
}

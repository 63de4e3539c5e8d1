#pragma once
// File services: every file operation goes through here and sets io_result.
#include <cstdint>

// The result of the last file operation: 0 success, else an error number.
// While a failure is unread, further file operations do nothing.
extern uint16_t io_result;
// Returns io_result and resets it to 0.
uint16_t take_io_result();

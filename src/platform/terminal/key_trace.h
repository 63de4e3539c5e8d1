#pragma once
// An optional trace of the keys the terminal delivered, for finding out what
// an unusual terminal sends: with MYR_KEY_TRACE naming a file, every decoded
// key is appended there as one line, "key=N shift=S", N being the key code
// the program sees (a character, or 128 plus the scan code).
#include <cstdint>
#include <vector>

// Opens the trace named by MYR_KEY_TRACE, if any; later calls do nothing.
void key_trace_open();
// Appends one decoded key (its PC bytes and Shift state) to the trace.
void key_trace_record(const std::vector<uint8_t>& pc_bytes, bool shift);

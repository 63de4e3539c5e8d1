#pragma once
// A JSON parser of our own, event by event, for texts of many megabytes: it
// reads plain runs of a string at a time, and knows where it is, so every
// fault names its byte. The events go to a handler with the members of
// nlohmann's SAX interface that a JSON text can raise, and these for the
// faults:
//   bool syntax_fault(size_t offset, std::string what)   the text is not JSON there
//   bool ended_early(size_t offset)                      the text stops inside a value
//   bool number_too_large(size_t offset, std::string number)
// Each event is told where the parse stands (`at(size_t offset)`, the bytes
// taken) before it is raised; a false return from any stops the parse.
#include <cstddef>
#include <functional>
#include <string_view>

// Where the text comes from: all of it at once, or a piece at a time from
// `refill` (which fills the buffer it is given and returns how much it put
// there, 0 at the end).
struct JsonSource {
  std::string_view whole;
  std::function<size_t(char*, size_t)> refill;
};

template <typename Handler>
bool scan_json(const JsonSource& source, Handler& handler);

#include "export/json_scanner_impl.h"

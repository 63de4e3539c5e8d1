#pragma once
// What every file fuzz target shares: the program's layers on the headless
// backend (no terminal is ever touched), a private temporary directory made
// the current one, the input written there as a file, and a run that closes
// any error box with Escape instead of waiting for a key.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/input.h"
#include "platform/video.h"
#include "startup/startup.h"
#include "view/text_panel.h"
#include "world/board_store.h"
#include "world/world.h"
#include "world/world_files.h"

namespace fuzz {

// Brings the layers up once per process, in a fresh temporary directory.
inline HeadlessBackend& headless() {
  static HeadlessBackend* instance = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "myr-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::filesystem::current_path(pattern);
    HeadlessBackend* installed = &install_headless_backend();
    connect_layers();
    video_init();
    input_init();
    panels_init();
    io_buffer_obtain(kIoBufferStartSize);
    new_world();
    return installed;
  }();
  return *instance;
}

inline void write_file(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs the action with Escapes ready, after any keys already queued, for
// any error box it shows; a wait beyond them ends the action as the harness
// does, never hangs.
inline void run_with_escapes(const std::function<void()>& action) {
  HeadlessBackend& backend = headless();
  for (int i = 0; i < 4; ++i) backend.push_key(27);
  try {
    action();
  } catch (const ScriptEnded&) {
  }
  backend.clear_script();
  // An Escape the action did not need may wait in the key buffer; the next
  // input starts with none, as each run of the program would.
  input_clear_keys();
  input.key = 0;
  io_result = 0;
}

// Stops the fuzzer with the problem when a check fails.
inline void require(bool ok, const char* problem) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", problem);
  std::abort();
}

// Loads the input as a world file, as the load prompt would: false, with a
// blank world in place, when it does not load. The load draws nothing and
// asks nothing: no key is scripted.
inline bool load_input_as_world(const uint8_t* data, size_t size) {
  headless().clear_script();
  write_file("FUZZ.MYR", data, size);
  if (load_world("FUZZ", ".MYR")) return true;
  new_world();
  return false;
}

}  // namespace fuzz

#pragma once
// What the file service sources share among themselves; not for callers.
#include <cstdint>
#include <string_view>

namespace files_internal {

// True while a failure is unread: file operations then do nothing.
bool blocked();
// Records a failure unless one is already unread, with the system's error
// number behind it (0 when the file services refused on their own).
void fail(uint16_t number, int system_error = 0);
// Records the io_result number for an errno value; `otherwise` for the rest.
void fail_errno(int error, uint16_t otherwise);
// True (and counts it) when the test hook wants this write to fail.
bool take_injected_write_failure();
// True for a name of the form ".NAME.XXXXXX": a file being written beside
// NAME, or left by a write that was killed. No list shows these.
bool is_temporary_name(std::string_view name);
// Equal names, letters compared without regard to case.
bool same_name_ignoring_case(std::string_view a, std::string_view b);

}  // namespace files_internal

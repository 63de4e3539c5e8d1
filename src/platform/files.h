#pragma once
// File services: every file operation goes through here and sets io_result.
// Sections: result code; names; byte files; text files; directory search;
// printer channel; test hooks.
//
// Names are 8.3 names in the current directory, letter case not significant:
// an existing file is found whatever the case it is stored in, and creating
// a file replaces the existing one of that name in any case. A name that
// would leave the current directory ("/" or "..") is refused.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---- result code -------------------------------------------------------------

// The result of the last file operation: 0 success, else an error number.
// While a failure is unread, further file operations do nothing.
extern uint16_t io_result;
// Returns io_result and resets it to 0.
uint16_t take_io_result();
// The system's error number (errno) behind the failure io_result last
// recorded; 0 when the file services refused on their own. Taking the
// result leaves it, so it can still be told after the result was read.
extern int io_system_error;
// The failure as the system words it ("No such file or directory"), for the
// failure last recorded with the number `number`.
std::string io_error_text(uint16_t number);

// The numbers io_result holds, in the DOS tradition the error box shows.
constexpr uint16_t kIoFileNotFound = 2;
constexpr uint16_t kIoPathNotFound = 3;   // also: a name outside the directory
constexpr uint16_t kIoTooManyOpenFiles = 4;
constexpr uint16_t kIoAccessDenied = 5;   // read-only, a directory, no permission
constexpr uint16_t kIoInvalidHandle = 6;  // the file is not open
constexpr uint16_t kIoReadPastEnd = 100;  // a whole block was asked for but the file ended
constexpr uint16_t kIoWriteFailed = 101;  // disk full or another write error
constexpr uint16_t kIoFileExists = 80;    // kNever: a file of that name is there

// ---- names -------------------------------------------------------------------

// The name as stored in the current directory when a file of that name
// exists in any letter case, else the name itself. Empty when the name is
// refused (empty, or holding a "/", a ".." or a NUL).
std::string resolve_file_name(std::string_view name);

// Makes `path` the current directory, so that names are taken in it from
// then on. False, with io_result set, when it cannot be entered (a folder
// that is not there is kIoPathNotFound).
bool change_directory(std::string_view path);

// Keeps the current directory for as long as it lives and goes back to it
// at its end, even one deleted meanwhile: for work that must enter other
// folders without moving the program's own.
class KeptDirectory {
 public:
  KeptDirectory();
  ~KeptDirectory();
  KeptDirectory(const KeptDirectory&) = delete;
  KeptDirectory& operator=(const KeptDirectory&) = delete;

 private:
  int descriptor_;
};

// The home folder ($HOME, else the user's entry); empty when neither says.
std::string home_folder();
// Where a file goes that the current folder cannot take (it was deleted, or
// its disk is full): the home folder, then the temporary folder ($TMPDIR,
// else /tmp), each once, as absolute paths.
std::vector<std::string> fallback_folders();

// ---- byte files --------------------------------------------------------------

// How a created file replaces an existing one. kSafely and kNever write
// beside the name, under ".NAME.XXXXXX", and a successful file_close flushes
// the file and only then gives it its name, so a half-written file never
// has it; a killed program leaves the hidden file, which the next file
// created under that name removes.
enum class ReplaceMode : uint8_t {
  kInPlace,  // the old file is truncated at once
  kSafely,   // renamed over the old file only by a successful file_close
  kNever,    // refused (kIoFileExists) when the name exists in any letter
             // case, at creation or when file_close would give it the name
};

// An open byte file. Plain record; closed when descriptor is -1.
struct ByteFile {
  int descriptor = -1;
  ReplaceMode mode = ReplaceMode::kInPlace;
  std::string target;      // kSafely: the file it becomes on close (a link followed)
  std::string temporary;   // kSafely: the name it is written under meanwhile; empty
                           // when held in memory
  bool write_back = false;    // kSafely: copied into the target at close, not renamed
  bool write_failed = false;  // a write failed since it was created
  bool writing = false;       // created: counted by files_writing until closed
};

// Opens an existing file for reading. False (and io_result set) on failure.
// Only a regular file opens: a pipe, a device or a folder is refused with
// kIoAccessDenied, and no open ever waits.
bool file_open_read(ByteFile& file, std::string_view name);
// The same for a path outside the current directory (the program's own data).
bool file_open_read_path(ByteFile& file, const std::string& path);
// Creates the file, replacing one of the same name in any letter case. A
// kSafely file replaces what a symbolic link names, not the link, and keeps
// the old file's mode, owner and group. Where renaming would cost the file
// something (it has other hard links) or is impossible (its folder takes no
// new file, but the file may be written), the new contents are written in
// full elsewhere first (beside it, or in memory) and copied into the file
// itself at close, then flushed.
bool file_create(ByteFile& file, std::string_view name, ReplaceMode mode = ReplaceMode::kInPlace);
// Creates a new file at a path outside the current directory (a private
// folder of the program's own); fails when anything is there already.
bool file_create_path(ByteFile& file, const std::string& path);
// Reads up to n bytes; returns how many were read. Reaching the end is not
// a failure: the caller sees the shorter count.
uint32_t file_read(ByteFile& file, uint8_t* out, uint32_t n);
// Reads exactly n bytes; a file that ends first fails with kIoReadPastEnd.
bool file_read_block(ByteFile& file, uint8_t* out, uint32_t n);
// Writes n bytes; anything short of all of them fails (kIoWriteFailed).
bool file_write(ByteFile& file, const uint8_t* bytes, uint32_t n);
// Reads into several stretches of memory in turn, in one call, as reads of
// each in turn would (up to four): a board's bytes and the next board's
// size together, with one system call where two would do.
struct FilePiece {
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
};
uint32_t file_read_pieces(ByteFile& file, std::initializer_list<FilePiece> pieces);
// Writes the stretches in turn, as file_write of each in turn would, in as
// few system calls as the system takes (a whole world in one): anything
// short of all of them fails (kIoWriteFailed). Each stretch counts as one
// write for files_fail_next_writes.
struct FileOutPiece {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
};
bool file_write_pieces(ByteFile& file, const FileOutPiece* pieces, size_t count);
// A file's bytes read whole into memory mapped for them alone, in huge
// pages where the system gives them: a world of 16 MB then costs a few page
// faults where memory taken a page at a time costs four thousand. Its parts
// can be given back to the system as they are done with.
class FileImage {
 public:
  FileImage() = default;
  ~FileImage();
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;
  uint8_t* bytes() const { return bytes_; }
  // The bytes read.
  uint32_t size() const { return size_; }
  // The bytes the file held from where the read began: more than size()
  // when the read stopped at its limit or the disk failed.
  uint32_t file_bytes() const { return file_bytes_; }
  // Gives the whole pages within [from, from + length) back to the system:
  // those bytes are never read again, and read as zeros if they are.
  void release(uint32_t from, uint32_t length);

 private:
  friend std::shared_ptr<FileImage> file_read_image(ByteFile& file, uint32_t limit,
                                                    const std::function<void(const std::shared_ptr<FileImage>&)>& each_piece);
  uint8_t* bytes_ = nullptr;
  size_t capacity_ = 0;
  uint32_t size_ = 0;
  uint32_t file_bytes_ = 0;
};
// Reads the file from its position to its end, but no more than `limit`
// bytes, into a new image, calling `each_piece` after each of the pieces it
// is read in that came whole (what was read so far is its size()); a piece
// cut short by the end of the file is the last. A failed read sets
// io_result and the image holds what was read before it; null when the
// file's size could not be learnt (io_result set) or no memory was given for
// it (io_result untouched).
std::shared_ptr<FileImage> file_read_image(ByteFile& file, uint32_t limit,
                                           const std::function<void(const std::shared_ptr<FileImage>&)>& each_piece = {});
// While one lives, the memory of an image that goes is kept, whole, for the
// next image read instead of going back to the system: a load that lets go
// of one world and reads another reads it into the old one's memory, with no
// page faulted in afresh. What is kept and not taken goes when the last one
// ends.
class KeptImageMemory {
 public:
  KeptImageMemory();
  ~KeptImageMemory();
  KeptImageMemory(const KeptImageMemory&) = delete;
  KeptImageMemory& operator=(const KeptImageMemory&) = delete;
};
// True while a KeptImageMemory lives: parts of an image let go then need not
// be given back one by one.
bool image_memory_kept();
// The file's size and the current position; 0 on failure.
uint32_t file_size(ByteFile& file);
uint32_t file_position(ByteFile& file);
bool file_seek(ByteFile& file, uint32_t offset);
// Closes the file; always releases it, even while a failure is unread. A
// file created with kSafely is flushed to disk and renamed over its target
// only when every write succeeded and no failure is unread; otherwise it is
// removed and the old file stays as it was.
void file_close(ByteFile& file);
// Closes the file and throws away what a kSafely file wrote: the old file
// stays as it was. A kInPlace file is closed and then deleted.
void file_discard(ByteFile& file);
// Deletes a closed file.
bool file_delete(std::string_view name);
// True while any file created for writing is still open, from any thread:
// the program must not end then, or what is being saved is lost.
bool files_writing();

// ---- text files --------------------------------------------------------------

// A text file read or written a line at a time. A line ends at character 13
// (a 10 right after it belongs to it) or at a lone 10; character 26 ends the
// text. Written lines end with 13 10.
struct TextFile {
  ByteFile file;
  std::vector<uint8_t> buffer;  // read-ahead, or lines waiting to be written
  uint32_t buffer_pos = 0;      // next unread byte of buffer
  bool writing = false;
};

bool text_open_read(TextFile& text, std::string_view name);
bool text_create(TextFile& text, std::string_view name, ReplaceMode mode = ReplaceMode::kInPlace);
// Reads the next line into line, cut to max_length characters; the rest of
// a longer line is skipped. False at the end of the text or on failure.
bool text_read_line(TextFile& text, std::string& line, int max_length);
// True when no character is left before the end of the file or a 26.
bool text_at_end(TextFile& text);
bool text_write_line(TextFile& text, std::string_view line);
// Writes what is buffered and closes, as file_close.
void text_close(TextFile& text);

// ---- directory search ----------------------------------------------------------

constexpr uint8_t kAttributeReadOnly = 0x01;
constexpr uint8_t kAttributeHidden = 0x02;   // a name starting with "."
constexpr uint8_t kAttributeSystem = 0x04;   // not a plain file or directory
constexpr uint8_t kAttributeDirectory = 0x10;

struct FoundFile {
  std::string name;  // as stored on disk
  uint8_t attributes = 0;
};

// The matches of one search, in order of their names without regard to case.
struct DirectorySearch {
  std::vector<FoundFile> matches;
  size_t next = 0;
};

// Starts a search of the current directory for "*" plus an extension
// (".MYR"; "*" or "*.*" match every name), the extension matched in any
// letter case, and gives the first match. False when nothing matches.
bool find_first(DirectorySearch& search, std::string_view pattern, FoundFile& found);
// Gives the next match; false when there is none left.
bool find_next(DirectorySearch& search, FoundFile& found);

// ---- printer channel -----------------------------------------------------------

// Where printed bytes go, chosen by printer_init from MYR_PRINTER: a file
// path (appended to), "|command" (piped into the command), or when unset
// the lpr command if it is on PATH and else myr-printer.txt.
enum class PrinterKind : uint8_t { kFile, kPipe };
struct PrinterChannel {
  PrinterKind kind = PrinterKind::kFile;
  std::string destination = "myr-printer.txt";  // the path or the command
  void* stream = nullptr;                       // the open FILE*, null when closed
  bool look_for_command = false;  // lpr on the PATH, when found at the first open, replaces the file
};
extern PrinterChannel printer;

constexpr const char* kPrinterFallbackFile = "myr-printer.txt";

// Binds the printer channel to its destination (start-up).
void printer_init();
// Printer operations return false on failure and never touch io_result:
// printing stops quietly, and no later file operation is held up by it.
bool printer_open();
bool printer_write(std::string_view text);
bool printer_write_char(uint8_t character);
// Writes the text followed by 13 10.
bool printer_write_line(std::string_view text);
// Closes the channel; false when the destination reported a failure
// (a command that ended with a non-zero status, a file that could not be written).
bool printer_close();

// ---- test hooks ----------------------------------------------------------------

// Makes `count` file writes fail as if the disk were full, after `after`
// more writes have succeeded, so a test can see a failed save at any of its
// writes without filling a disk. files_fail_next_writes(0) turns it off.
void files_fail_next_writes(int count, int after = 0);

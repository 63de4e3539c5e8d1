// Files that are not what they seem: pipes and devices, symbolic links,
// files with other hard links, files of another owner, and writable files
// in folders that take no new file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_directory.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

// Drives the file layer against real pipes, links, owners and permissions in a temporary
// directory, then checks both the reported I/O result and what is left on disk. Plain saves go
// through save_safely, which folds create, write and close into one result code; tests that need a
// write to fail partway make those calls themselves. Cases in a folder closed to new files hand
// their body to in_a_closed_folder, which may run it in a child process, so such a body answers
// with a bool and the disk is inspected afterwards. The I/O result and the count of writes to fail
// are shared state, reset before each test.
constexpr uid_t kNobody = kUnprivilegedUser;

// Returns a temporary, so a pointer from bytes_of(x).data() lasts only until the end of the
// statement that makes it.
std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Writes the text as a safely replaced file of that name; the io_result after.
uint16_t save_safely(std::string_view name, std::string_view text) {
  ByteFile file;
  // When the create is refused, nothing is written or closed, and its error is what the function
  // returns.
  if (file_create(file, name, ReplaceMode::kSafely)) {
    file_write(file, bytes_of(text).data(), static_cast<uint32_t>(text.size()));
    file_close(file);
  }
  // Read after the close, so a failure that shows only while finishing the file is caught too.
  return take_io_result();
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets the tests compare with fixed lists.
  std::sort(names.begin(), names.end());
  return names;
}

class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    io_result = 0;
    files_fail_next_writes(0);
    // An open that waits on a pipe would hang the test: end it instead.
    alarm(10);
  }
  // Cancels the pending alarm, whose default action would otherwise end the whole test program
  // later on.
  void TearDown() override { alarm(0); }
  TempDirectory directory;
};

// ---- pipes and devices ---------------------------------------------------------

TEST_F(FileReplacementTest, APipeIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo("PIPE.MYR", 0644), 0);
  ByteFile file;
  // The lower-case name must still find PIPE.MYR: the error expected is a refusal, not a missing
  // file.
  EXPECT_FALSE(file_open_read(file, "pipe.myr"));
  EXPECT_EQ(take_io_result(), kIoAccessDenied);
  for (ReplaceMode mode : {ReplaceMode::kInPlace, ReplaceMode::kSafely}) {
    EXPECT_FALSE(file_create(file, "PIPE.MYR", mode));
    EXPECT_EQ(take_io_result(), kIoAccessDenied);
  }
  // A replacement renamed over the pipe would have turned it into a regular file.
  EXPECT_TRUE(fs::is_fifo("PIPE.MYR")) << "the pipe is left as it was";
  EXPECT_EQ(names_in("."), std::vector<std::string>{"PIPE.MYR"});
}

TEST_F(FileReplacementTest, ADeviceOutsideTheFolderIsRefused) {
  ByteFile file;
  EXPECT_FALSE(file_open_read_path(file, "/dev/zero"));
  EXPECT_EQ(take_io_result(), kIoAccessDenied);
  ASSERT_EQ(mkfifo("MYR.DAT", 0644), 0);
  EXPECT_FALSE(file_open_read_path(file, (directory.path() / "MYR.DAT").string()));
  EXPECT_EQ(take_io_result(), kIoAccessDenied);
}

// ---- symbolic links ---------------------------------------------------------------

struct LinkCase {
  const char* what;
  const char* link_target;  // as stored in the link TOWN.MYR
  const char* real_file;    // the file it finally names
};

TEST_F(FileReplacementTest, SavingThroughALinkReplacesTheFileItNames) {
  const LinkCase cases[] = {
      {"beside it", "REAL.MYR", "REAL.MYR"},
      {"in another folder", "worlds/REAL.MYR", "worlds/REAL.MYR"},
      {"through a second link", "worlds/STEP.MYR", "worlds/REAL.MYR"},
      {"by an absolute path", "", "worlds/REAL.MYR"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder. names_in has finished listing before anything is
    // removed, and remove_all deletes a link itself, not its target.
    for (const std::string& name : names_in(".")) fs::remove_all(name);
    fs::create_directory("worlds");
    write_bytes(c.real_file, bytes_of("old world"));
    // An unusual mode, so a replacement created with default permissions would be noticed.
    fs::permissions(c.real_file, fs::perms(0640));
    // A relative target is resolved from the link's own folder, so this names worlds/REAL.MYR. The
    // third case thus goes TOWN.MYR, worlds/STEP.MYR, worlds/REAL.MYR; in the first case this link
    // dangles.
    fs::create_symlink("REAL.MYR", "worlds/STEP.MYR");
    // An empty link_target selects the absolute path, which is known only once the temporary
    // directory exists.
    std::string stored = *c.link_target ? c.link_target : (directory.path() / c.real_file).string();
    fs::create_symlink(stored, "TOWN.MYR");

    EXPECT_EQ(save_safely("TOWN.MYR", "new world"), 0);
    EXPECT_TRUE(fs::is_symlink("TOWN.MYR")) << "the link stays a link";
    EXPECT_EQ(fs::read_symlink("TOWN.MYR").string(), stored);
    EXPECT_EQ(read_bytes(c.real_file), bytes_of("new world"));
    EXPECT_EQ(fs::status(c.real_file).permissions(), fs::perms(0640));
    std::vector<std::string> expected_here = {"TOWN.MYR", "worlds"};
    if (std::string(c.real_file) == "REAL.MYR") expected_here = {"REAL.MYR", "TOWN.MYR", "worlds"};
    EXPECT_EQ(names_in("."), expected_here) << "no temporary is left";
    // STEP.MYR is there in every case and REAL.MYR in some, so a third name would be a leftover
    // temporary.
    EXPECT_LE(names_in("worlds").size(), 2u);
  }
}

TEST_F(FileReplacementTest, ALinkToAMissingFileCreatesItWhereTheLinkPoints) {
  fs::create_directory("worlds");
  fs::create_symlink("worlds/NEW.MYR", "NEW.MYR");
  EXPECT_EQ(save_safely("NEW.MYR", "first save"), 0);
  EXPECT_TRUE(fs::is_symlink("NEW.MYR"));
  EXPECT_EQ(read_bytes("worlds/NEW.MYR"), bytes_of("first save"));
  EXPECT_EQ(names_in("worlds"), std::vector<std::string>{"NEW.MYR"});
}

// ---- hard links and owners ------------------------------------------------------------

TEST_F(FileReplacementTest, AFileWithAnotherHardLinkKeepsIt) {
  // The old text has 34 bytes and the new one 9: overwriting without truncating would leave 25 old
  // bytes at the end.
  write_bytes("TOWN.MYR", bytes_of("old world, longer than the new one"));
  fs::create_hard_link("TOWN.MYR", "BACKUP.MYR");
  // Renaming a new file over TOWN.MYR would split the pair and leave BACKUP.MYR with the old
  // world, so the shared file itself must be rewritten.
  EXPECT_EQ(save_safely("TOWN.MYR", "new world"), 0);
  EXPECT_EQ(read_bytes("TOWN.MYR"), bytes_of("new world"));
  EXPECT_EQ(read_bytes("BACKUP.MYR"), bytes_of("new world")) << "both names still name one file";
  EXPECT_EQ(fs::hard_link_count("TOWN.MYR"), 2u);
  EXPECT_EQ(names_in("."), (std::vector<std::string>{"BACKUP.MYR", "TOWN.MYR"}));
}

TEST_F(FileReplacementTest, AFailedSaveOfAHardLinkedFileKeepsTheOldContents) {
  write_bytes("TOWN.MYR", bytes_of("old world"));
  fs::create_hard_link("TOWN.MYR", "BACKUP.MYR");
  ByteFile file;
  ASSERT_TRUE(file_create(file, "TOWN.MYR", ReplaceMode::kSafely));
  // Armed after the create, so that opening succeeds and the failure falls on the writing.
  files_fail_next_writes(1);
  file_write(file, bytes_of("new").data(), 3);
  file_close(file);
  EXPECT_EQ(take_io_result(), kIoWriteFailed);
  EXPECT_EQ(read_bytes("BACKUP.MYR"), bytes_of("old world"));
  EXPECT_EQ(names_in("."), (std::vector<std::string>{"BACKUP.MYR", "TOWN.MYR"}));
}

TEST_F(FileReplacementTest, SavingAsRootKeepsTheOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can save a file that another user owns";
  write_bytes("THEIRS.MYR", bytes_of("old"));
  ASSERT_EQ(chown("THEIRS.MYR", kNobody, kNobody), 0);
  // Group write is a bit the common umask of 022 removes from new files, so the mode has to be
  // restored explicitly to come out as 0664.
  fs::permissions("THEIRS.MYR", fs::perms(0664));
  EXPECT_EQ(save_safely("THEIRS.MYR", "new"), 0);
  struct stat info;
  ASSERT_EQ(stat("THEIRS.MYR", &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
  // The mask drops the file type bits and keeps the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  EXPECT_EQ(read_bytes("THEIRS.MYR"), bytes_of("new"));
}

// ---- folders that take no new file ------------------------------------------------------

// Runs `body` where the folder refuses new files: as an ordinary user that
// owns the file but not the folder (a child process, when running as
// root), or directly with the folder made read-only. True when the body
// returned true.
template <typename Body>
bool in_a_closed_folder(const char* file_name, Body body) {
  fs::create_directory("closed");
  write_bytes(fs::path("closed") / file_name, bytes_of("old world"));
  fs::current_path("closed");
  bool as_root = geteuid() == 0;
  // Done while still privileged: the unprivileged body can write the file only if it owns it.
  if (as_root && chown(file_name, kNobody, kNobody) != 0) return false;
  // Mode 0555 allows listing and entering the folder but not adding, renaming or removing names;
  // writing into an existing file depends on that file's own mode.
  fs::permissions(".", fs::perms(0555));
  bool result = run_unprivileged(body);
  // Opened again so that the temporary directory's contents can be deleted later.
  fs::permissions(".", fs::perms(0755));
  fs::current_path("..");
  return result;
}

TEST_F(FileReplacementTest, AWritableFileInAClosedFolderIsWrittenInPlace) {
  // No temporary can be created beside the file, so success here means the existing file was
  // written directly.
  EXPECT_TRUE(in_a_closed_folder("TOWN.MYR", [] { return save_safely("TOWN.MYR", "new world") == 0; }));
  EXPECT_EQ(read_bytes("closed/TOWN.MYR"), bytes_of("new world"));
  EXPECT_EQ(names_in("closed"), std::vector<std::string>{"TOWN.MYR"});
}

TEST_F(FileReplacementTest, AFailedSaveInAClosedFolderKeepsTheOldFile) {
  EXPECT_TRUE(in_a_closed_folder("TOWN.MYR", [] {
    ByteFile file;
    if (!file_create(file, "TOWN.MYR", ReplaceMode::kSafely)) return false;
    file_write(file, bytes_of("half").data(), 4);
    // Armed between the two writes, so the save fails after half of the contents has been handed
    // over; the old world must survive even that.
    files_fail_next_writes(1);
    file_write(file, bytes_of("rest").data(), 4);
    file_close(file);
    return take_io_result() == kIoWriteFailed;
  }));
  EXPECT_EQ(read_bytes("closed/TOWN.MYR"), bytes_of("old world"));
}

TEST_F(FileReplacementTest, ANewFileInAClosedFolderIsStillRefused) {
  // With no existing OTHER.MYR to write into, the save has nothing to fall back on and must report
  // the refusal.
  EXPECT_TRUE(in_a_closed_folder("TOWN.MYR", [] { return save_safely("OTHER.MYR", "new") == kIoAccessDenied; }));
  EXPECT_EQ(names_in("closed"), std::vector<std::string>{"TOWN.MYR"});
}

}  // namespace

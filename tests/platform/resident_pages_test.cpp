// Giving back the pages start-up read: the program runs on as before, with
// its written data as it was and fewer of its files' pages resident.
#include "platform/resident_pages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

long resident_file_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssFile:", 0) == 0) return std::stol(line.substr(8));
  }
  return -1;
}

int written_at_run_time = 1;  // in the data segment, changed before the release

struct Shape {
  virtual ~Shape() = default;
  virtual int corners() const = 0;
};
struct Square : Shape {
  int corners() const override { return 4; }
};

TEST(ResidentPages, TheProgramRunsOnWithItsDataAsWrittenAndFewerFilePagesResident) {
  written_at_run_time = 7;
  std::unique_ptr<Shape> shape = std::make_unique<Square>();
  long before = resident_file_kb();
  release_start_up_pages();
  long after = resident_file_kb();
  ASSERT_GE(before, 0);
  EXPECT_LT(after, before);
  // Data written at run time, a call through a table relocated at load,
  // library code and read-only data, and an exception's unwinding.
  EXPECT_EQ(written_at_run_time, 7);
  EXPECT_EQ(shape->corners(), 4);
  std::ostringstream text;
  text << "board " << 255 << ' ' << 0.5;
  EXPECT_EQ(text.str(), "board 255 0.5");
  EXPECT_THROW(throw std::runtime_error("unwound"), std::runtime_error);
}

}  // namespace

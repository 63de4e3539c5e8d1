// The key reader on a pseudo-terminal of its own: what is typed is read as
// it arrives and timed then, however late it is taken; a pause leaves every
// byte to whoever reads the terminal meanwhile; the terminal's end is seen.
#include "platform/terminal/key_reader.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kDeadlineMs = 5000;

struct Taken {
  std::string bytes;
  int64_t arrived_us;
};

class KeyReader : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    ASSERT_TRUE(key_reader_start(slave_));
  }
  void TearDown() override {
    // Taken while the thread runs, which empties its signal too: the next
    // test's first sleep is not woken by this one's.
    KeyChunk chunk;
    while (key_reader_take(chunk)) {
    }
    key_reader_stop();
    while (key_reader_take(chunk)) {
    }
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  // Takes chunks, sleeping on the reader's descriptor, until `count` bytes
  // have come or the deadline passed.
  std::vector<Taken> take_bytes(size_t count) {
    std::vector<Taken> taken;
    size_t got = 0;
    int64_t give_up = key_reader_now_us() + kDeadlineMs * 1000LL;
    while (got < count && key_reader_now_us() < give_up) {
      KeyChunk chunk;
      while (key_reader_take(chunk)) {
        taken.push_back({std::string(reinterpret_cast<char*>(chunk.bytes), chunk.length), chunk.arrived_us});
        got += chunk.length;
      }
      if (got >= count) break;
      key_reader_sleep(50);
    }
    return taken;
  }

  int master_ = -1;
  int slave_ = -1;
};

// The program is busy (here: it does not take anything) while an Escape and
// a Q are typed 150 ms apart; taken together afterwards, each has its time.
TEST_F(KeyReader, EachReadKeepsTheTimeItArrived) {
  int64_t before = key_reader_now_us();
  type("\x1b");
  usleep(150'000);
  type("q");
  usleep(50'000);
  std::vector<Taken> taken = take_bytes(2);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].bytes, "\x1b");
  EXPECT_EQ(taken[1].bytes, "q");
  EXPECT_GE(taken[0].arrived_us, before);
  EXPECT_GE(taken[1].arrived_us - taken[0].arrived_us, 140'000);
  EXPECT_LT(taken[1].arrived_us, key_reader_now_us() - 40'000) << "timed as read, not as taken";
}

// While paused the reader reads nothing: another program reading the
// terminal gets every byte. Resumed, it reads again; what it had read
// before the pause and was not taken is dropped, as typed for before.
TEST_F(KeyReader, WhilePausedAnotherReaderGetsEveryByte) {
  type("x");
  pollfd ready{key_reader_ready_descriptor(), POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, kDeadlineMs), 1) << "the x was read";
  key_reader_pause();
  type("abc");
  std::string other;
  pollfd typed{slave_, POLLIN, 0};
  while (other.size() < 3 && poll(&typed, 1, kDeadlineMs) == 1) {
    char bytes[8];
    ssize_t count = read(slave_, bytes, sizeof bytes);
    if (count <= 0) break;
    other.append(bytes, static_cast<size_t>(count));
  }
  EXPECT_EQ(other, "abc");
  key_reader_resume();
  type("d");
  std::vector<Taken> taken = take_bytes(1);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].bytes, "d");
}

// Many reads while nothing is taken: none is lost, in order, even past the
// reader's own room (the terminal holds the rest until room is made).
TEST_F(KeyReader, ReadsBeyondItsRoomWaitAndArriveInOrder) {
  std::string typed;
  for (int i = 0; i < 300; ++i) {
    std::string key(1, static_cast<char>('a' + i % 26));
    type(key);
    typed += key;
    usleep(300);  // each key a read of its own
  }
  std::string got;
  for (const Taken& t : take_bytes(typed.size())) got += t.bytes;
  EXPECT_EQ(got, typed);
}

// The main flow sleeps on the terminal beside the thread: a key typed
// while it sleeps wakes it, and is there to take once it wakes. On a
// loaded machine the thread may come later than the sleep waits for it;
// one more sleep, on the thread's signal, then brings the key.
TEST_F(KeyReader, AKeyTypedDuringASleepIsReadyWhenItEnds) {
  constexpr int kKeys = 10;
  int ready_at_once = 0;
  for (int k = 0; k < kKeys; ++k) {
    std::string key(1, static_cast<char>('a' + k));
    std::thread typist([this, key] {
      usleep(20'000);
      type(key);
    });
    int64_t before = key_reader_now_us();
    EXPECT_TRUE(key_reader_sleep(kDeadlineMs));
    KeyChunk chunk;
    bool at_once = key_reader_take(chunk);
    bool taken = at_once || (key_reader_sleep(kDeadlineMs) && key_reader_take(chunk));
    typist.join();
    ASSERT_TRUE(taken) << "the key " << key << " at once or after a second sleep";
    EXPECT_LT(key_reader_now_us() - before, kDeadlineMs * 1000LL / 2) << "woken by the key, not the timeout";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk.bytes), chunk.length), key);
    ready_at_once += at_once ? 1 : 0;
    while (key_reader_take(chunk)) {
    }
  }
  EXPECT_GE(ready_at_once, kKeys / 2) << "most keys are there to take as the sleep ends";
}

// Once a key that woke the sleep is taken, no signal of it is left
// behind: one would wake the next sleep at once with nothing to take. The
// thread counts a chunk just before it signals it, and a take in between
// is a race lost now and then, so many keys are typed.
TEST_F(KeyReader, ATakenKeyLeavesNoSignalToWakeTheNextSleep) {
  for (int round = 0; round < 200; ++round) {
    std::thread typist([this] {
      usleep(2'000);
      type("k");
    });
    EXPECT_TRUE(key_reader_sleep(kDeadlineMs));
    typist.join();
    ASSERT_EQ(take_bytes(1).size(), 1u);
    pollfd signal{key_reader_ready_descriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&signal, 1, 2), 0) << "a signal was left after key " << round;
  }
}

// Paused, the terminal is another program's: its waiting bytes neither
// wake the sleep nor are read, and the sleep lasts its time (it never
// spins on them).
TEST_F(KeyReader, APausedReadersTerminalDoesNotWakeTheSleep) {
  key_reader_pause();
  type("abc");
  int64_t before = key_reader_now_us();
  EXPECT_TRUE(key_reader_sleep(100));
  EXPECT_TRUE(key_reader_sleep(100));
  EXPECT_GE(key_reader_now_us() - before, 190'000);
  KeyChunk chunk;
  EXPECT_FALSE(key_reader_take(chunk));
  char bytes[8];
  EXPECT_EQ(read(slave_, bytes, sizeof bytes), 3) << "the bytes were left for the other program";
  key_reader_resume();
  type("d");
  std::vector<Taken> taken = take_bytes(1);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].bytes, "d");
}

TEST_F(KeyReader, TheTerminalsEndIsSeen) {
  close(master_);
  master_ = -1;
  int64_t give_up = key_reader_now_us() + kDeadlineMs * 1000LL;
  KeyChunk chunk;
  while (!key_reader_ended() && key_reader_now_us() < give_up) {
    key_reader_sleep(50);
    while (key_reader_take(chunk)) {
    }
  }
  EXPECT_TRUE(key_reader_ended());
}

}  // namespace

// pty_drive: runs a terminal program on a pseudo-terminal of its own and
// drives it by a script read from standard input, timing how long each key
// takes to reach the screen. Used by bench/run beside the same script for a
// reference program (vim), so both are measured the same way.
//
//   pty_drive [--size COLSxROWS] [--env NAME=VALUE]... -- PROGRAM [ARGS...]
//
// Script lines (keys in C notation: \e \r \n \t \\ \xHH):
//   expect TEXT             waits until the output since the last expect holds TEXT
//   start NAME TEXT         as expect; prints the time from starting the program
//   send KEYS               writes the keys
//   settle MS               waits until the program has written nothing for MS ms
//   jitter MS               from here on each press waits a further random
//                           0..MS ms after settling (fixed seed), so presses
//                           fall at any moment of a blink's cycle (0: none)
//   press NAME COUNT MS KEYS [AFTER]  COUNT times: settle MS, write KEYS, time to the
//                           update's last byte (output quiet for 5 ms after it);
//                           KEYS may list variants as A|B, used in turn; AFTER
//                           (optional) is written after each, untimed. Every
//                           press counts, however late its update comes
//   repaint NAME COUNT MS   COUNT times: the window is made a column wider
//                           and back, and the bytes of the second full
//                           repaint are counted
//   burst NAME COUNT MS KEYS  writes KEYS COUNT times at once, just after a
//                           write of the program's own at a steady pace (a
//                           blink phase no key restarts), or after 400 ms
//                           for one that writes nothing; time until the
//                           output has been quiet for MS ms
// Results go to standard output, one line per press or burst:
//   start NAME us
//   press NAME median_us p10_us p90_us median_bytes presses_unanswered p99_us max_us count
//   time NAME us            one line for each press, for tails over many runs
//   repaint NAME median_bytes
//   burst NAME settled_us bytes first_update_us
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUpdateGapMs = 5;       // an update's bytes arrive without a gap this long
constexpr int kExpectTimeoutMs = 15'000;
constexpr int kLongestSettleMs = 20'000;
constexpr int kBlinkWaitMs = 400;      // longer than any blink phase of the editor
constexpr int kPatternMs = 1200;       // more than two whole cycles of the editor's blinks
constexpr int kGapToleranceMs = 10;    // a blink's gaps vary by a few ms
constexpr int kShortestPaceMs = 100;   // below this, writes are one update's pieces
// A press answered by nothing this long is counted at this time and as
// unanswered: a key is never left out of the figures.
constexpr int kLongestAnswerMs = 5'000;

int64_t since_us(Clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - from).count();
}

struct Driver {
  int master = -1;
  int jitter_ms = 0;
  std::mt19937 random{20270102};
  winsize size{25, 80, 0, 0};
  pid_t child = -1;
  std::string seen;  // output since the last expect
  Clock::time_point started = Clock::now();
  size_t total = 0;  // bytes read in all

  // Reads what is there within timeout_ms; returns the bytes read (0 on
  // timeout, -1 when the program is gone).
  ssize_t read_some(int timeout_ms) {
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) <= 0) return 0;
    char buffer[65536];
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) return -1;
    seen.append(buffer, static_cast<size_t>(got));
    if (seen.size() > (1u << 22)) seen.erase(0, seen.size() - (1u << 20));
    total += static_cast<size_t>(got);
    return got;
  }

  // Reads until nothing came for quiet_ms (or, with a screen that never
  // rests, for kLongestSettleMs); returns the time of the last byte.
  Clock::time_point settle(int quiet_ms) {
    Clock::time_point start = Clock::now(), last = start;
    while (since_us(start) < kLongestSettleMs * 1000LL) {
      ssize_t got = read_some(quiet_ms);
      if (got <= 0) return last;
      last = Clock::now();
    }
    return last;
  }

  void write_all(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t put = ::write(master, bytes.data() + done, bytes.size() - done);
      if (put > 0) {
        done += static_cast<size_t>(put);
        continue;
      }
      // The program reads slower than we write: take its output meanwhile,
      // or both sides stall on full buffers.
      read_some(1);
    }
  }

  bool expect(const std::string& text) {
    Clock::time_point start = Clock::now();
    while (seen.find(text) == std::string::npos) {
      if (since_us(start) > kExpectTimeoutMs * 1000LL || read_some(50) < 0) return false;
    }
    seen.clear();
    return true;
  }
};

std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'e': out += '\x1b'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 's': out += ' '; break;
      case 'x':
        out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
        break;
      default: out += c; break;
    }
  }
  return out;
}

int64_t percentile(std::vector<int64_t> values, int percent) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * static_cast<size_t>(percent) / 100)];
}

std::vector<std::string> variants(const std::string& keys) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream parts(keys);
  while (std::getline(parts, part, '|')) out.push_back(unescape(part));
  if (out.empty()) out.emplace_back();
  return out;
}

// Reads on for a random share of the jitter, so the next key falls at any
// moment of whatever the program does on its own (a blink's phases).
void wait_jitter(Driver& driver) {
  if (driver.jitter_ms <= 0) return;
  int wait_ms = std::uniform_int_distribution<int>(0, driver.jitter_ms)(driver.random);
  Clock::time_point until = Clock::now() + std::chrono::milliseconds(wait_ms);
  while (Clock::now() < until) {
    driver.read_some(static_cast<int>(std::max<int64_t>(1, (until - Clock::now()) / std::chrono::milliseconds(1))));
  }
}

void press(Driver& driver, const std::string& name, int count, int quiet_ms, const std::string& keys,
           const std::string& after) {
  std::vector<int64_t> times, bytes;
  int unanswered = 0;
  std::vector<std::string> each = variants(keys);
  for (int i = 0; i < count; ++i) {
    driver.settle(quiet_ms);
    wait_jitter(driver);
    // What the program was writing as the moment came (a blink phase)
    // belongs to no key.
    driver.settle(kUpdateGapMs);
    size_t before = driver.total;
    Clock::time_point sent = Clock::now();
    driver.write_all(each[static_cast<size_t>(i) % each.size()]);
    // The first byte of the update, then the rest of it.
    Clock::time_point deadline = sent + std::chrono::milliseconds(kLongestAnswerMs);
    while (driver.total == before && Clock::now() < deadline) driver.read_some(100);
    Clock::time_point last = driver.total == before ? deadline : driver.settle(kUpdateGapMs);
    if (driver.total == before) ++unanswered;
    times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(last - sent).count());
    bytes.push_back(static_cast<int64_t>(driver.total - before));
    std::printf("time %s %lld\n", name.c_str(), static_cast<long long>(times.back()));
    if (std::getenv("PTY_DRIVE_VERBOSE")) std::fprintf(stderr, "%s %lld us %lld bytes\n", name.c_str(),
                                                       static_cast<long long>(times.back()),
                                                       static_cast<long long>(bytes.back()));
    if (!after.empty()) driver.write_all(after);
  }
  std::printf("press %s %lld %lld %lld %lld %d %lld %lld %zu\n", name.c_str(),
              static_cast<long long>(percentile(times, 50)), static_cast<long long>(percentile(times, 10)),
              static_cast<long long>(percentile(times, 90)), static_cast<long long>(percentile(bytes, 50)), unanswered,
              static_cast<long long>(percentile(times, 99)),
              static_cast<long long>(times.empty() ? 0 : *std::max_element(times.begin(), times.end())), times.size());
  std::fflush(stdout);
}

// A full repaint of what the program shows: it redraws everything after a
// resize, so the window grows by a column and comes back, and the second
// redraw's bytes are counted.
void repaint(Driver& driver, const std::string& name, int count, int quiet_ms) {
  std::vector<int64_t> bytes;
  for (int i = 0; i < count; ++i) {
    driver.settle(quiet_ms);
    winsize wider = driver.size;
    ++wider.ws_col;
    ::ioctl(driver.master, TIOCSWINSZ, &wider);
    driver.settle(quiet_ms);
    size_t before = driver.total;
    ::ioctl(driver.master, TIOCSWINSZ, &driver.size);
    driver.settle(quiet_ms);
    bytes.push_back(static_cast<int64_t>(driver.total - before));
  }
  std::printf("repaint %s %lld\n", name.c_str(), static_cast<long long>(percentile(bytes, 50)));
  std::fflush(stdout);
}

// The time of the program's next write within timeout_ms, once the rest of
// it has come, or none.
std::optional<Clock::time_point> next_write(Driver& driver, int timeout_ms) {
  if (driver.read_some(timeout_ms) <= 0) return std::nullopt;
  Clock::time_point at = Clock::now();
  driver.settle(kUpdateGapMs);
  return at;
}

int64_t gap_ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// Writes of the program's own at a steady pace: the last one seen, the
// pace, and how many there were.
struct Pace {
  Clock::time_point last;
  int64_t period_ms = 0;
  int count = 0;
};

// The longest run of the writes evenly spaced, each within
// kGapToleranceMs of its place.
Pace steadiest(const std::vector<Clock::time_point>& writes) {
  Pace best;
  for (size_t i = 0; i < writes.size(); ++i) {
    for (size_t j = i + 1; j < writes.size(); ++j) {
      Pace pace{writes[i], gap_ms(writes[i], writes[j]), 1};
      if (pace.period_ms < kShortestPaceMs) continue;
      for (size_t k = j; k < writes.size(); ++k) {
        if (std::abs(gap_ms(writes[i], writes[k]) - pace.count * pace.period_ms) > kGapToleranceMs) continue;
        pace.last = writes[k];
        ++pace.count;
      }
      if (pace.count > best.count) best = pace;
    }
  }
  return best;
}

// A program that blinks writes phases whatever it is sent. A key restarts
// the editor's cursor blink, but a blink that keeps its own pace (in text
// mode the blinking mode word, 250 ms a phase) does not: the burst goes
// out just after one of its writes, so that its next phase falls after the
// burst's quiet spell instead of inside it. The pace is taken from the
// program's writes while it idles; a program writing nothing at a steady
// pace gets the burst after its next write (or, writing nothing, after
// kBlinkWaitMs).
void wait_for_steady_phase(Driver& driver) {
  std::vector<Clock::time_point> writes;
  Clock::time_point start = Clock::now();
  while (since_us(start) < kPatternMs * 1000LL) {
    int left_ms = static_cast<int>(kPatternMs - since_us(start) / 1000);
    if (std::optional<Clock::time_point> at = next_write(driver, std::max(1, left_ms))) writes.push_back(*at);
  }
  Pace pace = steadiest(writes);
  if (pace.count < 3) {
    next_write(driver, kBlinkWaitMs);
    return;
  }
  start = Clock::now();
  while (since_us(start) < kPatternMs * 1000LL) {
    std::optional<Clock::time_point> at = next_write(driver, kBlinkWaitMs);
    if (!at) return;
    int64_t off = gap_ms(pace.last, *at) % pace.period_ms;
    if (off <= kGapToleranceMs || pace.period_ms - off <= kGapToleranceMs) return;
  }
}

void burst(Driver& driver, const std::string& name, int count, int quiet_ms, const std::string& keys) {
  driver.settle(quiet_ms);
  wait_for_steady_phase(driver);
  std::string all;
  for (int i = 0; i < count; ++i) all += keys;
  size_t before = driver.total;
  Clock::time_point sent = Clock::now();
  driver.write_all(all);
  // The first update after the burst: where the keys' own work ends, before
  // any blink phase that the settling also waits through.
  while (driver.total == before && since_us(sent) < kLongestSettleMs * 1000LL) driver.read_some(quiet_ms);
  Clock::time_point first = Clock::now();
  Clock::time_point last = std::max(first, driver.settle(quiet_ms));
  std::printf("burst %s %lld %zu %lld\n", name.c_str(),
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(last - sent).count()),
              driver.total - before,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(first - sent).count()));
  std::fflush(stdout);
}

bool run_line(Driver& driver, const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  std::string rest;
  std::getline(words >> std::ws, rest);
  if (verb.empty() || verb[0] == '#') return true;
  if (verb == "expect") return driver.expect(unescape(rest));
  if (verb == "start") {
    std::string name = rest.substr(0, rest.find(' '));
    std::string text = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
    if (!driver.expect(unescape(text))) return false;
    std::printf("start %s %lld\n", name.c_str(), static_cast<long long>(since_us(driver.started)));
    std::fflush(stdout);
    return true;
  }
  if (verb == "send") {
    driver.write_all(unescape(rest));
    return true;
  }
  if (verb == "settle") {
    driver.settle(std::atoi(rest.c_str()));
    return true;
  }
  if (verb == "jitter") {
    driver.jitter_ms = std::atoi(rest.c_str());
    return true;
  }
  if (verb == "repaint") {
    std::istringstream args(rest);
    std::string name;
    int count = 0, quiet_ms = 0;
    args >> name >> count >> quiet_ms;
    repaint(driver, name, count, quiet_ms);
    return true;
  }
  if (verb == "press" || verb == "burst") {
    std::istringstream args(rest);
    std::string name, keys, after;
    int count = 0, quiet_ms = 0;
    args >> name >> count >> quiet_ms >> keys >> after;
    if (verb == "press") {
      press(driver, name, count, quiet_ms, keys, unescape(after));
    } else {
      burst(driver, name, count, quiet_ms, unescape(keys));
    }
    return true;
  }
  std::fprintf(stderr, "pty_drive: unknown script line: %s\n", line.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  winsize size{25, 80, 0, 0};
  std::vector<std::string> environment;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      int columns = 80, rows = 25;
      std::sscanf(argv[++i], "%dx%d", &columns, &rows);
      size.ws_col = static_cast<unsigned short>(columns);
      size.ws_row = static_cast<unsigned short>(rows);
    } else if (std::strcmp(argv[i], "--env") == 0 && i + 1 < argc) {
      environment.emplace_back(argv[++i]);
    }
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr, "usage: pty_drive [--size COLSxROWS] [--env NAME=VALUE]... -- PROGRAM [ARGS...]\n");
    return 2;
  }
  Driver driver;
  driver.size = size;
  driver.started = Clock::now();
  driver.child = ::forkpty(&driver.master, nullptr, nullptr, &size);
  if (driver.child < 0) {
    std::perror("pty_drive: forkpty");
    return 1;
  }
  if (driver.child == 0) {
    for (std::string& setting : environment) ::putenv(setting.data());
    ::execvp(argv[i + 1], argv + i + 1);
    std::_Exit(127);
  }
  std::string line;
  int status = 0;
  while (std::getline(std::cin, line)) {
    if (!run_line(driver, line)) {
      std::fprintf(stderr, "pty_drive: failed at: %s\n", line.c_str());
      status = 1;
      break;
    }
  }
  ::kill(driver.child, SIGTERM);
  driver.settle(100);
  ::close(driver.master);
  ::waitpid(driver.child, nullptr, 0);
  return status;
}

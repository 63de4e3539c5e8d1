/*
 * Drives the 80 by 25 cell screen through its public functions and reads the cells, attributes and
 * driver state back to judge them. Most tests build a ScreenTest first, set flags in the shared
 * video state, and then call video_install or video_choose_mode. That order matters because the
 * flags decide which writer is bound, and later screen_write calls show its colours. Tests that
 * need an answer from the keyboard script the keys before running the question. The last test
 * builds no ScreenTest and works on the shared row marks, which it empties before each write.
 */
#include "platform/video.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "support/harness.h"

namespace {

TEST(MonoAttribute, MatchesTheExampleTable) {
  struct Case {
    uint8_t colour, mono;
  };
  // The low digit is the text and the next one the background: 0x1F and 0x0B both become bright
  // 0x0F, while 0x40, black on a colour, becomes the inverse 0x70. Bit 7 is carried over from 0x9F
  // to 0x8F, but 0xF7 gives 0x77 without it.
  const Case cases[] = {
      {0x1E, 0x07}, {0x1F, 0x0F}, {0x0B, 0x0F}, {0x0C, 0x07}, {0x11, 0x07}, {0x70, 0x70}, {0x40, 0x70},
      {0x4F, 0x0F}, {0x9F, 0x8F}, {0x9E, 0x87}, {0x7F, 0x7F}, {0xF7, 0x77}, {0x08, 0x08}, {0x00, 0x00},
  };
  for (const Case& c : cases) EXPECT_EQ(mono_attribute(c.colour), c.mono) << std::hex << int(c.colour);
}

TEST(ScreenWrite, RunsOnIntoTheNextRowAndCutsAtEightyCharacters) {
  ScreenTest test;
  // Columns 78 and 79 take "ab"; "cd" goes on at column 0 of row 4 with the same attribute.
  screen_write(78, 3, 0x1F, "abcd");
  EXPECT_EQ(screen_text(78, 3, 2), "ab");
  EXPECT_EQ(screen_text(0, 4, 2), "cd");
  EXPECT_EQ(screen_attr(1, 4), 0x1F);
  EXPECT_EQ(screen_text(2, 4, 1), " ");

  screen_write(0, 10, 0x0E, std::string(100, 'x'));
  EXPECT_EQ(screen_text(0, 10, 80), std::string(80, 'x'));
  EXPECT_EQ(screen_text(0, 11, 1), " ") << "only the first 80 characters are used";

  ScreenCell before = screen_cell(5, 5);
  screen_write(5, 5, 0x4F, "");
  EXPECT_EQ(screen_cell(5, 5), before) << "an empty text writes nothing";
}

TEST(ScreenWrite, StopsAtTheLastCell) {
  ScreenTest test;
  // Only two cells are left from column 78 of the last row, so "cdef" is dropped and does not wrap
  // round to the top.
  screen_write(78, 24, 0x1F, "abcdef");
  EXPECT_EQ(screen_text(78, 24, 2), "ab");
  screen_write(10, 200, 0x1F, "far below");  // rows past the screen write nothing
  EXPECT_EQ(screen_text(0, 0, 80), std::string(80, ' '));
}

TEST(ScreenWrite, MapsColoursOnlyInMonochrome) {
  struct Case {
    bool monochrome;
    uint8_t colour, stored;
  };
  const Case cases[] = {{true, 0x1E, 0x07}, {true, 0x70, 0x70}, {false, 0x1E, 0x1E}, {false, 0x9F, 0x9F}};
  for (const Case& c : cases) {
    ScreenTest test;
    video.monochrome = c.monochrome;
    // Installing comes after the flag is set, since it picks the writer from the flags; a flag
    // changed later would leave the old writer bound.
    video_install(1);
    screen_write(3, 3, c.colour, "m");
    EXPECT_EQ(screen_attr(3, 3), c.stored) << "monochrome " << c.monochrome << " colour " << std::hex << int(c.colour);
  }
}

TEST(VideoInstall, BindsTheWriterByTheRules) {
  struct Case {
    bool monochrome, ega, mono_adapter, no_snow;
    ScreenWriter writer;
  };
  // The monochrome flag chooses between the colour and mono writers. An EGA or no_snow makes
  // either one direct. A mono adapter does so only together with the monochrome flag: in colour it
  // still gets the waiting writer.
  const Case cases[] = {
      {false, false, false, false, write_colour_waiting}, {false, true, false, false, write_colour_direct},
      {false, false, false, true, write_colour_direct},   {false, false, true, false, write_colour_waiting},
      {true, false, false, false, write_mono_waiting},    {true, true, false, false, write_mono_direct},
      {true, false, true, false, write_mono_direct},      {true, false, false, true, write_mono_direct},
  };
  for (const Case& c : cases) {
    ScreenTest test;
    video.monochrome = c.monochrome;
    video.ega_present = c.ega;
    video.mono_adapter = c.mono_adapter;
    video.no_snow = c.no_snow;
    video_install(1);
    EXPECT_EQ(video.writer, c.writer) << c.monochrome << c.ega << c.mono_adapter << c.no_snow;
    EXPECT_FALSE(video.cursor_visible);
    // The 1 given to video_install becomes the background digit of 0x17; in monochrome it has no
    // effect on the cleared cells.
    EXPECT_EQ(screen_attr(40, 12), c.monochrome ? 0x07 : 0x17) << "cleared, in colour on the border colour";
  }
}

TEST(VideoChooseMode, TakesOnlyColourMonochromeOrEscape) {
  struct Case {
    std::string keys;
    bool result, monochrome;
  };
  // Other keys are skipped until an answer comes, in either case of letter: "qm" passes over q and
  // then takes m. Escape ends the question with false and leaves monochrome off.
  const Case cases[] = {{"xyc", true, false}, {"C", true, false}, {"qm", true, true},
                        {"M", true, true},    {"\x1b", false, false}, {"z\x1b", false, false}};
  for (const Case& c : cases) {
    ScreenTest test;
    video_init();
    test.script.type(c.keys);
    // It starts out false, so in the Escape cases the kReturned check is what shows that the call
    // came back at all.
    bool result = false;
    EXPECT_EQ(test.run([&] { result = video_choose_mode(); }), RunEnd::kReturned) << c.keys;
    EXPECT_TRUE(test.headless.script_empty()) << "every key up to the answer is read: " << c.keys;
    EXPECT_EQ(result, c.result) << c.keys;
    EXPECT_EQ(video.monochrome, c.monochrome) << c.keys;
  }
}

TEST(VideoChooseMode, PrintsTheQuestionOnTheLineAfterTheCursor) {
  ScreenTest test;
  video_init();
  // The console counts columns and rows from 1, the screen_ functions from 0, so the question
  // expected in row 1 is on the console's second line.
  console_window(1, 1, 80, 25);
  console_text_colour(10);
  test.script.key('c');
  test.run([] { video_choose_mode(); });
  EXPECT_EQ(screen_text(0, 1, 38), "  Video mode:  C)olor,  M)onochrome?  ");
  EXPECT_EQ(screen_attr(2, 1), 0x0A);
  EXPECT_EQ(screen_text(0, 2, 1), " ") << "nothing echoed";
}

TEST(VideoChooseMode, MonochromeAdapterAsksNothing) {
  ScreenTest test;
  video_init();
  // Set after video_init, so that these values stand when the mode is chosen.
  video.start_mode = 7;
  video.mono_adapter = true;
  bool result = false;
  EXPECT_EQ(test.run([&] { result = video_choose_mode(); }), RunEnd::kReturned) << "no key is read";
  EXPECT_TRUE(result);
  EXPECT_TRUE(video.monochrome);
  // The test calls no video_install itself; the writer has to be bound by the time the choice
  // returns.
  EXPECT_EQ(video.writer, write_mono_direct);
  EXPECT_EQ(screen_text(0, 1, 20), std::string(20, ' '));
}

TEST(ScreenInvertRect, CornersInAnyOrderAndTwiceRestores) {
  ScreenTest test;
  for (int y = 0; y < kScreenHeight; ++y) {
    // The sum reaches 405 and wraps in eight bits, so the pattern has cells with bit 7 set as well
    // as clear, which the blink check below needs.
    for (int x = 0; x < kScreenWidth; ++x) screen[y * kScreenWidth + x].attribute = static_cast<uint8_t>(x * 3 + y * 7);
  }
  auto before = screen;
  // Both corners belong to the rectangle: columns 2 to 10 and rows 1 to 5, 45 cells. Cell (2, 1)
  // holds 0x0D and becomes 0x72.
  screen_invert_rect(10, 5, 2, 1);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      uint8_t original = before[y * kScreenWidth + x].attribute;
      bool inside = x >= 2 && x <= 10 && y >= 1 && y <= 5;
      ASSERT_EQ(screen_attr(x, y), inside ? original ^ 0x7F : original) << x << "," << y;
      ASSERT_EQ(screen_attr(x, y) & 0x80, original & 0x80) << "blink bit kept at " << x << "," << y;
    }
  }
  // Flipping the same seven bits again cancels the first flip.
  screen_invert_rect(10, 5, 2, 1);
  EXPECT_EQ(screen, before);
}

TEST(ScreenCopyCells, SavesAndPutsBackARun) {
  ScreenTest test;
  // Ten characters fit in columns 70 to 79, and "e!" lands at the start of row 3, so the copy has
  // to cross the row end too.
  screen_write(70, 2, 0x1E, "window edge!");  // runs on into row 3
  auto before = screen;
  // Two bytes a cell, the character and then its attribute. The run length is given in cells, so
  // the buffer must hold twice that many bytes.
  uint8_t saved[2 * 12];
  screen_copy_cells(70, 2, 12, saved, CellCopy::kFromScreen);
  EXPECT_EQ(saved[0], 'w');
  EXPECT_EQ(saved[1], 0x1E);
  EXPECT_EQ(saved[2 * 11], '!');
  screen_write(70, 2, 0x4F, "############");
  screen_copy_cells(70, 2, 12, saved, CellCopy::kToScreen);
  EXPECT_EQ(screen, before);
}

TEST(SetBlink, ChangesOnlyTheMeaningOfBitSeven) {
  ScreenTest test;
  screen_write(0, 0, 0x9F, "b");
  set_blink(false);
  EXPECT_FALSE(video.blink_enabled);
  // The stored attribute is not rewritten; with blinking off, bit 7 selects a bright background
  // instead.
  EXPECT_EQ(screen_attr(0, 0), 0x9F);
  video_uninstall();
  EXPECT_TRUE(video.blink_enabled) << "the start mode blinks again";
}

}  // namespace

// Every way of writing the cell buffer marks the rows it wrote, so that a
// presentation compares only those.
TEST(ScreenChanges, EveryWriterMarksTheRowsItWrote) {
  struct Case {
    const char* name;
    void (*write)();
    // One bit a row, row 0 lowest: text running from row 6 into row 7 gives 3u << 6, and rows 7 to
    // 9 give 7u << 7.
    uint32_t rows;
  };
  const Case cases[] = {
      {"a text on one row", [] { screen_write(10, 4, 0x1F, "abc"); }, 1u << 4},
      {"a text running on", [] { screen_write(78, 6, 0x1F, "abcd"); }, 3u << 6},
      {"the last cell", [] { screen_write(79, 24, 0x1F, "abcd"); }, 1u << 24},
      {"cells put back", [] {
         uint8_t cells[6] = {'a', 7, 'b', 7, 'c', 7};
         // One cell fits at the end of row 2 and two go to row 3, so both rows are marked.
         screen_copy_cells(79, 2, 3, cells, CellCopy::kToScreen);
       }, 3u << 2},
      {"cells saved", [] {
         uint8_t cells[6] = {};
         // Saving only reads the screen, so no row may be marked.
         screen_copy_cells(0, 2, 3, cells, CellCopy::kFromScreen);
       }, 0},
      {"an inverted rectangle", [] { screen_invert_rect(5, 9, 2, 7); }, 7u << 7},
      {"a cleared screen", [] { screen_clear(0x07); }, kAllScreenRows},
      {"the console", [] {
         console_window(1, 1, 80, 25);
         console_goto(1, 3);
         console_write("x");
       }, 1u << 2},
  };
  for (const Case& c : cases) {
    // Marks left by earlier writes, from a previous case or another test, would otherwise be
    // counted for this one.
    take_screen_changes();
    c.write();
    EXPECT_EQ(take_screen_changes(), c.rows) << c.name;
    EXPECT_EQ(take_screen_changes(), 0u) << c.name << ": taking clears the marks";
  }
}

// The pages `myrtool render --all` writes: what they link to and show, and
// how they look in a real browser (Debian's chromium, headless).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/board_world_fixture.h"
#include "support/png_picture.h"
#include "support/run_tool.h"
#include "support/temp_directory.h"
#include "world/world_files.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr uint8_t kTextOnBlue = kTextFirst;  // a space in it is a blue cell
constexpr uint8_t kTextOnRed = kTextFirst + 3;

// Hall (board 1): a passage at (12, 5) to Dock, whose exit west leads back,
// and one at (14, 5) to the missing board 9;
// blue cells at (10, 5) and, on the player's row, at (59, 12); a red one at
// (3, 25), the last row. Beyond column 60 the page is black. Dock (board 2)
// has a blinking wall.
class HtmlSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kToolPath)) GTEST_SKIP() << "myrtool is not built";
    world_header.world_name.assign("SITE");
    add_titled_board("Hall");
    board.settings.exit_east = 2;
    board.settings.message.assign("Mind the gap");
    place_passage(12, 5, 2);
    place_passage(14, 5, 9);  // to a board the world lacks
    board.cells[10][5] = Cell{kTextOnBlue, ' '};
    board.cells[59][12] = Cell{kTextOnBlue, ' '};
    board.cells[3][25] = Cell{kTextOnRed, ' '};
    add_titled_board("Dock");
    board.settings.exit_west = 1;
    board.cells[20][10] = Cell{kSolid, 0x9E};  // blinking yellow on blue
    change_board(1);
    save_world("SITE", ".MYR");
    ToolOutcome out = run_tool("render SITE.MYR --all -o site");
    ASSERT_EQ(out.status, 0) << out.output;
  }
  TempDirectory directory;
  ScreenTest test;
};

TEST_F(HtmlSiteTest, PagesLinkPassagesExitsTheMapAndTheNeighboursAndNameParameters) {
  std::string hall = read_text("site/BOARD001.html");
  EXPECT_NE(hall.find("<a href=\"BOARD002.html\"><span class=\"f15 b1\" title=\"Passage at (12, 5)"), std::string::npos)
      << hall;
  EXPECT_NE(hall.find("destination: board 2 &quot;Dock&quot;"), std::string::npos);
  EXPECT_EQ(hall.find("param 3"), std::string::npos);
  EXPECT_NE(hall.find("destination: board 9 (no such board)"), std::string::npos);
  EXPECT_EQ(hall.find("BOARD009"), std::string::npos);
  EXPECT_NE(hall.find("east: <a href=\"BOARD002.html\">board 2 &quot;Dock&quot;</a>"), std::string::npos);
  EXPECT_NE(hall.find("<dt>Message</dt><dd>Mind the gap</dd>"), std::string::npos);
  EXPECT_NE(hall.find("<dt>Dark</dt><dd>no</dd>"), std::string::npos);
  EXPECT_NE(hall.find("<a href=\"index.html\">World map</a>"), std::string::npos);
  EXPECT_NE(hall.find("<a href=\"BOARD000.html\">Previous: board 0 &quot;Title screen&quot;</a>"), std::string::npos);
  EXPECT_NE(hall.find("<a href=\"BOARD002.html\">Next: board 2 &quot;Dock&quot;</a>"), std::string::npos);
  std::string dock = read_text("site/BOARD002.html");
  EXPECT_EQ(dock.find("Next:"), std::string::npos) << "the last board has no next";
  // A page written alone links nowhere: the pages it would name are not there.
  ASSERT_EQ(run_tool("render SITE.MYR -b 1 -o HALL.html").status, 0);
  EXPECT_EQ(read_text("HALL.html").find("href="), std::string::npos);
}

// ---- in a browser ----------------------------------------------------------------

std::string chromium_path() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

// Runs headless chromium on the page with the extra flags; its output goes
// to `log`. A fresh profile each time, and no sandbox only as root, where
// it will not start with one.
int run_chromium(const std::string& flags, const std::string& page, const std::string& log) {
  std::string command = "timeout 60 " + chromium_path() +
                        " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --hide-scrollbars"
                        " --user-data-dir=" + (fs::current_path() / "profile").string() +
                        (geteuid() == 0 ? " --no-sandbox" : "") + " " + flags + " 'file://" +
                        fs::absolute(page).string() + "' > " + log + " 2>/dev/null";
  return std::system(command.c_str());
}

// The window screenshots are taken in, and the frame pages are measured in.
constexpr int kWindowWidth = 1000, kWindowHeight = 600;

// The page of the site named `name`.html, holding the site's page `framed`
// in a frame and running `script` once the frame has loaded (`f` is the
// frame), as the browser leaves it: the document after the script.
std::string dom_after(const std::string& name, const std::string& framed, const std::string& script) {
  std::ofstream("site/" + name + ".html") << "<!DOCTYPE html><html><body><iframe id=\"f\" src=\"" + framed +
                                                 "\" style=\"width:" + std::to_string(kWindowWidth) + "px;height:" +
                                                 std::to_string(kWindowHeight) +
                                                 "px\"></iframe><script>const f = document.getElementById('f');" +
                                                 script + "</script></body></html>";
  if (run_chromium("--allow-file-access-from-files --virtual-time-budget=5000 --dump-dom", "site/" + name + ".html",
                   name + ".dom") != 0) {
    return "(chromium failed)";
  }
  return read_text(name + ".dom");
}

// The page in the window as it stands when loaded. The browser's virtual
// clock holds animations still at their start, so the screenshot shows the
// first half of a blink however slowly the machine opens the page.
Picture screenshot(const std::string& page) {
  std::string flags = "--virtual-time-budget=5000 --window-size=" + std::to_string(kWindowWidth) + "," + std::to_string(kWindowHeight) +
                      " --screenshot=" + (fs::current_path() / "shot.png").string();
  if (run_chromium(flags, page, "shot.log") != 0) ADD_FAILURE() << "chromium failed: " << read_text("shot.log");
  return decode_png("shot.png");
}

// The pixels of the picture unlike those of `inner` placed with its top
// left at (left, top).
int pixels_unlike(const Picture& picture, const Picture& inner, int left, int top) {
  int wrong = 0;
  for (int y = 0; y < inner.height; ++y) {
    for (int x = 0; x < inner.width; ++x) wrong += picture.at(left + x, top + y) == inner.at(x, y) ? 0 : 1;
  }
  return wrong;
}

// The colour at the middle of board cell (x, y), 1-based, of a page whose
// board starts at the body's margin of 8 pixels, each cell 8 x 16 pixels.
Rgb cell_colour(const Picture& shot, int x, int y) { return shot.at(8 + (x - 1) * 8 + 4, 8 + (y - 1) * 16 + 8); }

TEST_F(HtmlSiteTest, InABrowserEveryCellIsOneCellAndAPassageLinkReachesItsDestination) {
  if (chromium_path().empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
  Picture shot = screenshot("site/BOARD001.html");
  ASSERT_GT(shot.width, 0);
  // The palette's colours where the board's cells are, in line on every row:
  // the player's row (a glyph fallback fonts draw wide) and the last one.
  struct Case {
    int x, y, colour;
  };
  const Case cases[] = {{10, 5, 1}, {11, 5, 0}, {59, 12, 1}, {58, 12, 0}, {3, 25, 4}, {4, 24, 0}, {61, 12, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(cell_colour(shot, c.x, c.y), kPalette[c.colour]) << "cell " << c.x << ", " << c.y;
  }
  // The frame's wall ends the player's row where it ends every other row.
  EXPECT_NE(cell_colour(shot, 60, 12), kPalette[0]);
  EXPECT_NE(cell_colour(shot, 60, 11), kPalette[0]);
  // Each cell is the board's picture pixel for pixel, whatever fonts the
  // browser has: the player's face whole, the walls' shading filling their
  // cells, the passage's glyph.
  ASSERT_EQ(run_tool("render SITE.MYR -b 1 -o HALL.png").status, 0);
  Picture board = decode_png("HALL.png");
  ASSERT_EQ(board.width, 480);
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 60; ++x) {
      int wrong = 0;
      for (int py = 0; py < 16; ++py) {
        for (int px = 0; px < 8; ++px) {
          int bx = (x - 1) * 8 + px, by = (y - 1) * 16 + py;
          wrong += shot.at(8 + bx, 8 + by) == board.at(bx, by) ? 0 : 1;
        }
      }
      EXPECT_EQ(wrong, 0) << "pixels of cell " << x << ", " << y << " unlike the board's picture";
    }
  }
  // A click on the passage, as the browser takes it, opens the destination's
  // page: a page beside the site's holds the board's page in a frame, clicks
  // the board's first link and writes down the title of the page it reached.
  std::string followed = dom_after("follow", "BOARD001.html",
                                   "let clicked = false; f.onload = () => { const page = f.contentDocument;"
                                   "if (!clicked) { clicked = true; page.querySelector('pre a').click(); }"
                                   "else { document.body.dataset.reached = page.title; } };");
  EXPECT_NE(followed.find("data-reached=\"SITE - board 2: Dock\""), std::string::npos) << followed;
}

// The map page shows each board exactly as its picture shrunk four times
// (`render -b N --scale 4`), every cell in its place, keeps each board's
// characters as text, a line of 60 to a row, and blinks Dock's wall: a page
// beside the site finds where the browser put each board's picture, what
// text it holds, and when its blink's second picture shows. A click on a
// board's picture opens its page.
TEST_F(HtmlSiteTest, InABrowserTheMapShowsEachBoardsShrunkPicturePixelForPixel) {
  if (chromium_path().empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
  std::string measured = dom_after(
      "measure", "index.html",
      "f.onload = () => { const out = [];"
      "for (const figure of f.contentDocument.querySelectorAll('figure')) {"
      "  const r = figure.querySelector('img').getBoundingClientRect();"
      "  const lines = figure.querySelector('pre').textContent.split('\\n').filter(line => line.length);"
      "  const widths = new Set(lines.map(line => [...line].length));"
      "  const k = figure.querySelector('img.k'), phase = t => { for (const a of k.getAnimations()) {"
      "    a.pause(); a.currentTime = t; } return f.contentWindow.getComputedStyle(k).opacity; };"
      "  out.push(figure.querySelector('figcaption').textContent.split(':')[0].split(' ')[1] + '@' + r.left + ','"
      "           + r.top + ':' + lines.length + 'x' + [...widths].join('|') + ':' + (k ? phase(100) + phase(300) : '-')); }"
      "document.body.dataset.places = out.join(' '); };");
  size_t places = measured.find("data-places=\"");
  ASSERT_NE(places, std::string::npos) << measured;
  std::istringstream list(measured.substr(places + 13, measured.find('"', places + 13) - places - 13));
  Picture shot = screenshot("site/index.html");
  ASSERT_GT(shot.width, 0);
  int boards = 0;
  for (std::string place; list >> place; ++boards) {
    SCOPED_TRACE(place);
    int n = 0, left = 0, top = 0, lines = 0, width = 0;
    char blink[3] = "";
    ASSERT_EQ(std::sscanf(place.c_str(), "%d@%d,%d:%dx%d:%2s", &n, &left, &top, &lines, &width, blink), 6);
    EXPECT_EQ(lines, 25);
    EXPECT_EQ(width, 60);
    // Dock's second picture, shown in the second half of each blink only.
    EXPECT_STREQ(blink, n == 2 ? "01" : "-");
    std::string picture = "board" + std::to_string(n) + ".png";
    ASSERT_EQ(run_tool("render SITE.MYR -b " + std::to_string(n) + " --scale 4 -o " + picture).status, 0);
    Picture board = decode_png(picture);
    ASSERT_EQ(board.width, 120);
    ASSERT_LE(left + board.width, shot.width);
    ASSERT_LE(top + board.height, shot.height);
    EXPECT_EQ(pixels_unlike(shot, board, left, top), 0);
  }
  EXPECT_EQ(boards, 3);
  // A click on Dock's characters, which lie over its picture unseen and so
  // take the clicks on it, opens Dock's page.
  std::string followed = dom_after(
      "follow-map", "index.html",
      "let clicked = false; f.onload = () => { const page = f.contentDocument;"
      "if (!clicked) { clicked = true; [...page.querySelectorAll('figure')]"
      "  .find(figure => figure.querySelector('figcaption').textContent.startsWith('Board 2:'))"
      "  .querySelector('pre').click(); }"
      "else { document.body.dataset.reached = page.title; } };");
  EXPECT_NE(followed.find("data-reached=\"SITE - board 2: Dock\""), std::string::npos) << followed;
}

}  // namespace

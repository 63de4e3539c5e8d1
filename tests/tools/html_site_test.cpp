// The pages `myrtool render --all` writes: what they link to and show, and
// how they look in a real browser (Debian's chromium, headless).
#include <gtest/gtest.h>
#include <unistd.h>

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
// (3, 25), the last row. Beyond column 60 the page is black.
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

// The page of the site named `name`.html, holding the site's page `framed`
// in a frame and running `script` once the frame has loaded (`f` is the
// frame), as the browser leaves it: the document after the script.
std::string dom_after(const std::string& name, const std::string& framed, const std::string& script) {
  std::ofstream("site/" + name + ".html") << "<!DOCTYPE html><html><body><iframe id=\"f\" src=\"" + framed +
                                                 "\"></iframe><script>const f = document.getElementById('f');" +
                                                 script + "</script></body></html>";
  if (run_chromium("--allow-file-access-from-files --virtual-time-budget=5000 --dump-dom", "site/" + name + ".html",
                   name + ".dom") != 0) {
    return "(chromium failed)";
  }
  return read_text(name + ".dom");
}

// The colour at the middle of board cell (x, y), 1-based, of a page whose
// board starts at the body's margin of 8 pixels, each cell 8 x 16 pixels.
Rgb cell_colour(const Picture& shot, int x, int y) { return shot.at(8 + (x - 1) * 8 + 4, 8 + (y - 1) * 16 + 8); }

TEST_F(HtmlSiteTest, InABrowserEveryCellIsOneCellAndAPassageLinkReachesItsDestination) {
  if (chromium_path().empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
  ASSERT_EQ(run_chromium("--window-size=640,600 --screenshot=" + (fs::current_path() / "shot.png").string(),
                         "site/BOARD001.html", "shot.log"),
            0);
  Picture shot = decode_png("shot.png");
  ASSERT_GT(shot.width, 0) << read_text("shot.log");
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

// The map page's boards, shrunk, are in line too: a page beside the site
// measures, for each board's picture, its rows of cells as the browser laid
// them out (how many cells each row holds, and where the row ends).
TEST_F(HtmlSiteTest, InABrowserTheMapsBoardsHaveRowsOfOneWidth) {
  if (chromium_path().empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
  std::string measured = dom_after(
      "measure", "index.html",
      "f.onload = () => { const out = [];"
      "for (const pre of f.contentDocument.querySelectorAll('pre')) {"
      "  const left = pre.getBoundingClientRect().left, rows = new Map();"
      "  for (const i of pre.querySelectorAll('i')) {"
      "    const r = i.getBoundingClientRect(), key = Math.round(r.top * 100);"
      "    const row = rows.get(key) || {cells: 0, right: 0};"
      "    row.cells++; row.right = Math.max(row.right, Math.round(r.right - left)); rows.set(key, row); }"
      "  const shapes = new Set([...rows.values()].map(row => row.cells + 'x' + row.right));"
      "  out.push(rows.size + ':' + [...shapes].join('|')); }"
      "document.body.dataset.rows = out.join(' '); };");
  // Three boards, each 25 rows of 60 cells ending 120 pixels from its left.
  EXPECT_NE(measured.find("data-rows=\"25:60x120 25:60x120 25:60x120\""), std::string::npos) << measured;
}

}  // namespace

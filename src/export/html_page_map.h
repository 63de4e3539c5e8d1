#pragma once
// The world map as a page: every board of the world layout shrunk four
// times under its caption, as a picture the pictures' own drawing makes
// (each cell's glyph in its colours, in fixed cells whatever fonts the
// browser has), with the board's characters kept over it, unseen, to be
// found and copied. A map of 256 busy boards holds some 400,000 cells: as
// pictures a browser opens it at once, where a box for every cell took it
// many seconds.
#include <string>

#include "export/cell_picture.h"
#include "world/world_layout.h"

// Whether the map's boards link to their pages (BOARDnnn.html beside it,
// as --all writes them), or stand alone, linking nowhere.
enum class MapLinks : uint8_t { kNone, kBoardPages };

// How much smaller than the board the map's pictures are.
constexpr int kMapPageScale = 4;

// The map as the body of a page, each board under its caption with a
// tooltip saying where its exits and passages lead, and the style it needs.
// False with `error` set (the system's words) when its pictures cannot be
// made.
bool world_map_html(const WorldLayout& layout, BoardLook look, MapLinks links, std::string& body, std::string& error);
extern const char* const kWorldMapStyle;

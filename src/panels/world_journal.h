#pragma once
// The questions the recovery journal asks on the sidebar: another editor
// has the world open, a session that stopped left unsaved changes, the world
// file changed on disk since it was read.
#include <cstdint>
#include <string>
#include <string_view>

// Before the world file is opened: when another running editor has it
// open, asks "Open in another" / "editor! Open? ". True to go on.
bool confirm_open_elsewhere(std::string_view world_file);

// Whether what a stopped session left is offered as the journal begins.
enum class JournalOffer : uint8_t { kOffer, kNone };
// What became of the journals a stopped session left.
struct JournalOffered {
  bool recovered = false;  // changes were applied to the world in memory, now changed
  std::string kept_as;     // the rescue file the last one kept went to; empty: none
  bool kept_failed = false;  // one could not be kept, and stays as it was
};
// Begins the journal of the world now in memory, loaded from `world_file`
// (empty: a world never saved, blank or not) and, with kOffer, deals with
// every journal a session that stopped left for it: a whole one is offered
// ("Unsaved changes" / "found. Recover? "; yes applies it, no keeps its
// world as the next free RESCUEn.MYR), a damaged one or one for other file
// contents is said so and kept as RESCUEn.MYR.
JournalOffered begin_world_journal(std::string_view world_file, JournalOffer offer);
// Tells on the sidebar where kept changes went (or that they could not be
// kept), for the caller to leave there until the next key. False when
// there was nothing to tell.
bool show_journal_offered(const JournalOffered& offered);

// Before a save replaces `world_file` (as stored): when it is the file this
// editor loaded or last saved and it changed on disk since, asks "File
// changed on" / "disk! Overwrite? ". True to go on with the save.
bool confirm_overwrite(std::string_view world_file);

// Tells once on the sidebar, without waiting, that the world's changes
// cannot be journaled ("No journal:" and why). False when there was
// nothing to tell.
bool tell_journal_fault();

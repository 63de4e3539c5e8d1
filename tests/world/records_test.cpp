/*
 * Checks stored records byte by byte: numbered bytes are decoded into a record, fields are
 * compared with the bytes at their offsets, and encoding must give the bytes back. Length bytes
 * are set by hand, since a pattern value could exceed the text capacity. The actor's reference
 * field is the exception to the round trip, as it is written as zero.
 */
#include <gtest/gtest.h>

#include <array>

#include "world/byte_order.h"
#include "world/records.h"

TEST(Records, ActorStoredLayoutPutsEachFieldAtItsOffset) {
  std::array<uint8_t, 33> bytes{};
  // Each byte holds its offset plus one, so a wrong field value shows where it was read from:
  // step_x sits at offsets 2 and 3, low byte first, giving 0x0403.
  for (int i = 0; i < 33; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  Actor actor;
  actor.decode(bytes.data());
  EXPECT_EQ(actor.x, 1);
  EXPECT_EQ(actor.y, 2);
  EXPECT_EQ(actor.step_x, 0x0403);
  EXPECT_EQ(actor.step_y, 0x0605);
  EXPECT_EQ(actor.cycle, 0x0807);
  EXPECT_EQ(actor.param1, 9);
  EXPECT_EQ(actor.param3, 11);
  EXPECT_EQ(actor.link_a, 0x0D0C);
  EXPECT_EQ(actor.link_b, 0x0F0E);
  EXPECT_EQ(actor.under_element, 16);
  EXPECT_EQ(actor.under_colour, 17);
  EXPECT_FALSE(actor.program) << "the stored reference field is never a reference";
  EXPECT_EQ(actor.program_pos, 0x1716);
  EXPECT_EQ(actor.program_length, 0x1918);
  EXPECT_EQ(actor.reserved[0], 26);
  EXPECT_EQ(actor.reserved[7], 33);

  std::array<uint8_t, 33> again{};
  actor.encode(again.data());
  for (int i = 0; i < 33; ++i) {
    if (i >= 17 && i < 21) {
      EXPECT_EQ(again[i], 0) << "reference byte " << i << " is written as zero";
    } else {
      EXPECT_EQ(again[i], bytes[i]) << "byte " << i;
    }
  }
}

TEST(Records, DefaultActorTemplateHasNoLinks) {
  std::array<uint8_t, 33> bytes{};
  kDefaultActor.encode(bytes.data());
  // Offsets 11 and 13 are link_a and link_b, and -1 stands for no link.
  EXPECT_EQ(get_i16(&bytes[11]), -1);
  EXPECT_EQ(get_i16(&bytes[13]), -1);
  EXPECT_EQ(bytes[0], 0);
}

TEST(Records, BoardSettingsRoundTripKeepsAll86Bytes) {
  std::array<uint8_t, 86> bytes{};
  for (int i = 0; i < 86; ++i) bytes[i] = static_cast<uint8_t>(200 - i);
  // The pattern would put 193 here, more than the message can hold.
  bytes[7] = 5;  // message length
  BoardSettings settings;
  settings.decode(bytes.data());
  EXPECT_EQ(settings.max_shots, 200);
  EXPECT_EQ(settings.exit_east, 195);
  EXPECT_EQ(settings.message.str().size(), 5u);
  EXPECT_EQ(settings.reenter_x, 200 - 66);
  // Bytes 132 and 131 make 0x8384, which is negative as int16_t, so the sign is tested too.
  EXPECT_EQ(settings.time_limit, static_cast<int16_t>(get_u16(&bytes[68])));
  std::array<uint8_t, 86> again{};
  settings.encode(again.data());
  EXPECT_EQ(again, bytes);
}

TEST(Records, WorldHeaderRoundTripKeepsAll275Bytes) {
  std::array<uint8_t, 275> bytes{};
  for (int i = 0; i < 275; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  bytes[25] = 20;                         // world name length
  // A flag takes 21 bytes, a length and 20 characters, so flag 3 starts at 46 + 63 = 109.
  for (int f = 0; f < 10; ++f) bytes[46 + 21 * f] = static_cast<uint8_t>(f);
  WorldHeader header;
  header.decode(bytes.data());
  EXPECT_EQ(header.health, static_cast<int16_t>(get_u16(&bytes[11])));
  EXPECT_EQ(header.current_board, static_cast<int16_t>(get_u16(&bytes[13])));
  EXPECT_EQ(header.flags[3].length, 3);
  EXPECT_EQ(header.saved_game, bytes[260]);
  EXPECT_EQ(header.reserved_tail[13], bytes[274]);
  std::array<uint8_t, 275> again{};
  header.encode(again.data());
  EXPECT_EQ(again, bytes);
}

TEST(Records, TextFieldCutsLongInputAndCarriesStorage) {
  TextField<20> field;
  field.assign("a name much longer than twenty characters");
  EXPECT_EQ(field.str(), "a name much longer t");
  field.assign("ab");
  EXPECT_EQ(field.str(), "ab");
  // The first name left 'n' at index 2, and assigning "ab" rewrites only indexes 0 and 1.
  EXPECT_EQ(field.chars[2], 'n') << "bytes past the length are carried, not cleared";
}

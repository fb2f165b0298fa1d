// release_pack_test.cpp -- the release pack a program carries: written and read back whole, and
// every way it can arrive damaged or hostile refused with its one line, the show keeping all
// of its own pictures, song and ring text.
#include "data/release_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/release_content.h"
#include "core/crc32.h"
#include "data/embedded_assets.h"
#include "tools/common/gif_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies embedded data into a buffer of its own, so a test can resize or damage it without
// touching the asset.
Bytes Of(const unsigned char* data, std::size_t size) { return Bytes(data, data + size); }

// The output depends on nothing but the two sizes, so a test can call this again with the same
// sizes to get the bytes it expects back.
Bytes Gif(int width, int height) {
  uint8_t palette[768] = {};
  // Byte 5 is the third component of colour 1 (1 * 3 + 2), the colour that fills the whole
  // picture.
  palette[5] = 255;
  // The cast comes before the multiplication, so the pixel count is worked out in size_t rather
  // than int.
  const Bytes indices(static_cast<std::size_t>(width) * height, 1);
  return tools::EncodeGif87a(width, height, palette, indices.data());
}

// Exactly 31 characters, counting the two spaces at the end: the reader refuses a ring text of
// another length, so an edit here has to keep the count.
const std::string kRing = "NIGHTGLASS - SKYBOUND RACER -  ";

// A whole pack of the given entries (empty: left out), after some program bytes.
Bytes Program(const Bytes& logo, const Bytes& signature, const Bytes& song, const std::string& ring) {
  // The entries hold pointers into the arguments, so the arguments have to stay alive until
  // WriteReleasePack has built its own bytes.
  data::ReleasePack pack;
  pack.entries[data::kPackLogo] = {logo.data(), logo.size()};
  pack.entries[data::kPackSignature] = {signature.data(), signature.size()};
  pack.entries[data::kPackSong] = {song.data(), song.size()};
  pack.entries[data::kPackRing] = {reinterpret_cast<const uint8_t*>(ring.data()), ring.size()};
  // The filler stands in for the program's code; its length has to equal kFirstEntry, which the
  // damage cases use to find the first entry.
  Bytes bytes(4096, 0x90);
  const Bytes written = data::WriteReleasePack(pack);
  bytes.insert(bytes.end(), written.begin(), written.end());
  return bytes;
}

// A pack of the fonts and the balls alone (empty: left out), after some program bytes.
Bytes FontProgram(const Bytes& font8, const Bytes& font12, const Bytes& font16, const Bytes& balls) {
  // Same construction as Program(), for the other four entries. The order of these assignments
  // doesn't matter: the entry's index decides its place in the pack.
  data::ReleasePack pack;
  pack.entries[data::kPackFont8] = {font8.data(), font8.size()};
  pack.entries[data::kPackFont12] = {font12.data(), font12.size()};
  pack.entries[data::kPackFont16] = {font16.data(), font16.size()};
  pack.entries[data::kPackBalls] = {balls.data(), balls.size()};
  // The same 4096 bytes of filler as in Program(), so kFirstEntry is right for these packs too.
  Bytes bytes(4096, 0x90);
  const Bytes written = data::WriteReleasePack(pack);
  bytes.insert(bytes.end(), written.begin(), written.end());
  return bytes;
}

// The undamaged starting point: a logo, a signature, a song and a ring text that are all accepted,
// so a refusal after one change comes from that change.
Bytes WholeProgram() {
  return Program(Gif(448, 88), Gif(40, 8), Of(data::kAsset_song_fc14, data::kAsset_song_fc14_size), kRing);
}

// Writes the lowest byte first whatever the host's byte order, to match core::ReadU32Le: 3 becomes
// 03 00 00 00.
void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The trailer's fields, counted from the end of the file.
constexpr std::size_t kVersionFromEnd = 24, kCountFromEnd = 20, kLengthFromEnd = 16, kCrcFromEnd = 12;

// Sets the trailer's checksum to what the entries now hold, so a case reaches the entry checks.
void Reseal(Bytes* bytes) {
  // The length is taken from the trailer, so a case that changes the size of the entries must
  // store the new length before it calls Reseal. A length larger than the buffer would put `start`
  // in front of it.
  const uint32_t length = core::ReadU32Le(bytes->data() + bytes->size() - kLengthFromEnd);
  const uint8_t* start = bytes->data() + bytes->size() - core::kReleaseTrailerSize - length;
  // The checksum covers the entries and not the trailer, which is why the cases that change just
  // the version, count or length don't reseal.
  PutU32(bytes->data() + bytes->size() - kCrcFromEnd, core::Crc32(0, start, length));
}

// Offset of the first entry (its tag) in a program made by Program().
constexpr std::size_t kFirstEntry = 4096;

TEST(ReleasePackTest, AWholePackGivesTheShowItsPicturesSongAndRing) {
  const Bytes bytes = WholeProgram();
  app::ShowContent content;
  std::string why;
  ASSERT_EQ(app::UseReleasePack(bytes.data(), bytes.size(), &content, &why), app::ReleaseState::kUsed) << why;
  EXPECT_EQ(Bytes(content.pictures[0].data, content.pictures[0].data + content.pictures[0].size),
            Gif(448, 88));
  // Slot 5 is the signature, though it is the second entry given to Program(): picture slots have
  // an order of their own.
  EXPECT_EQ(Bytes(content.pictures[5].data, content.pictures[5].data + content.pictures[5].size), Gif(40, 8));
  EXPECT_EQ(content.song.size, data::kAsset_song_fc14_size);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(content.ringText.data), content.ringText.size), kRing);
  // Slots 1 to 4 are the balls and the fonts, which this pack lacks; an empty view means the show
  // uses its own.
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(content.pictures[i].empty());

  // Only what the pack holds is replaced; the pack's size is what a patch cuts off again.
  const Bytes ringOnly = Program({}, {}, {}, kRing);
  // Starts from empty content again, or the logo and song of the first pack would still be there
  // and hide the result.
  content = app::ShowContent();
  ASSERT_EQ(app::UseReleasePack(ringOnly.data(), ringOnly.size(), &content, &why), app::ReleaseState::kUsed);
  EXPECT_TRUE(content.pictures[0].empty() && content.song.empty());
  // The size counts the trailer as well as the entries: here 8 + 31 bytes of ring entry plus
  // kReleaseTrailerSize.
  EXPECT_EQ(data::ReleasePackSize(ringOnly.data(), ringOnly.size()), ringOnly.size() - kFirstEntry);

  // No pack: nothing to say, nothing changed; an empty pack is written as no bytes at all.
  const Bytes plain(4096, 0x90);
  EXPECT_EQ(app::UseReleasePack(plain.data(), plain.size(), &content, &why), app::ReleaseState::kNone);
  // A null pointer with size 0 counts as a program without a pack, not as damage.
  EXPECT_EQ(app::UseReleasePack(nullptr, 0, &content, &why), app::ReleaseState::kNone);
  EXPECT_TRUE(data::WriteReleasePack(data::ReleasePack()).empty());
  EXPECT_EQ(data::ReleasePackSize(plain.data(), plain.size()), 0u);
}

TEST(ReleasePackTest, TheFontsAndBallsFillTheirOwnPictureSlots) {
  const Bytes bytes = FontProgram(Gif(512, 8), Gif(512, 12), Gif(640, 16), Gif(256, 64));
  // The empty logo leaves no header behind, so the first bytes of the pack are the 8-px font's
  // tag. The pack puts this font before the balls, while the picture slots have them the other way
  // round.
  EXPECT_EQ(std::string(bytes.begin() + kFirstEntry, bytes.begin() + kFirstEntry + 4), "FNT8");
  app::ShowContent content;
  std::string why;
  ASSERT_EQ(app::UseReleasePack(bytes.data(), bytes.size(), &content, &why), app::ReleaseState::kUsed) << why;
  // The table's order: logo, balls, font8, font12, font16, signature.
  const Bytes expected[] = {{}, Gif(256, 64), Gif(512, 8), Gif(512, 12), Gif(640, 16), {}};
  // No two of the four pictures share a size, so a picture in the wrong slot can't compare equal.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Bytes(content.pictures[i].data, content.pictures[i].data + content.pictures[i].size),
              expected[i])
        << i;
  }
  EXPECT_TRUE(content.song.empty() && content.ringText.empty());
}

TEST(ReleasePackTest, ASongOfSeveralHundredKilobytesIsCarried) {
  // The song's size limit is the reader's, not the player's: a large module is not refused as
  // damage before the player's own checks see it.
  Bytes song = Of(data::kAsset_song_fc14, data::kAsset_song_fc14_size);
  // Zeros pad the real song to 614400 bytes. The pack is then read with ReadReleasePack, so the
  // size rule is tested without the player's judgement of the padded module.
  song.resize(600 * 1024, 0);
  const Bytes bytes = Program({}, {}, song, "");
  data::ReleasePack pack;
  std::string why;
  ASSERT_EQ(data::ReadReleasePack(bytes.data(), bytes.size(), &pack, &why), data::PackState::kFound) << why;
  EXPECT_EQ(pack.entries[data::kPackSong].size, song.size());
}

// The one entry of `later`'s pack, then the one of `earlier`'s, sealed as one pack of two.
Bytes InReverse(const Bytes& later, const Bytes& earlier) {
  const size_t trailer = core::kReleaseTrailerSize;
  // Both programs have the filler and a trailer, and what remains of each is its single entry: a
  // ring entry gives 8 + 31 = 39 bytes, to which the other entry's header and data are added.
  const size_t length = later.size() - kFirstEntry - trailer + earlier.size() - kFirstEntry - trailer;
  Bytes b;
  b.reserve(kFirstEntry + length + trailer);
  b.insert(b.end(), later.begin(), later.end() - trailer);  // the program's bytes, then the entry
  b.insert(b.end(), earlier.begin() + kFirstEntry, earlier.end() - trailer);
  // Reuses the first program's trailer, so its count, length and checksum still describe one entry
  // until the lines below correct them.
  b.insert(b.end(), later.end() - trailer, later.end());
  PutU32(b.data() + b.size() - kCountFromEnd, 2);
  PutU32(b.data() + b.size() - kLengthFromEnd, static_cast<uint32_t>(length));
  Reseal(&b);
  return b;
}

// One case a way a pack can be spoiled: the change, and the line the program gives.
struct Damage {
  const char* what;
  // Gets a fresh WholeProgram() and may either edit it in place or replace it altogether.
  void (*spoil)(Bytes* bytes);
  // Null when the text depends on sizes known only at run time; the test then checks the line
  // separately.
  const char* line;
};

// The position of a case matters: the test picks out kDamages[6] by index, so a new case belongs
// after it, or that index has to change too.
const Damage kDamages[] = {
    {"cut short: the program and the pack's first bytes lost",
     [](Bytes* b) {
       *b = Program({}, {}, {}, kRing);
       // Takes the filler and 10 of the pack's 39 entry bytes, which leaves 29. The trailer is
       // untouched and still says 39, and that is how the loss shows.
       b->erase(b->begin(), b->begin() + kFirstEntry + 10);
     },
     "the release pack is cut short (29 of its 39 bytes are there)"},
    {"a byte of the song changed", [](Bytes* b) { (*b)[kFirstEntry + 6000] ^= 0x40; },
     "the release pack's checksum does not match"},
    {"another format version", [](Bytes* b) { PutU32(b->data() + b->size() - kVersionFromEnd, 2); },
     "the release pack is of format version 2; this program reads version 1"},
    {"a length past 16 MiB", [](Bytes* b) { PutU32(b->data() + b->size() - kLengthFromEnd, 0xFFFFFFF0u); },
     "the release pack claims 4294967280 bytes; at most 16 MiB are read"},
    {"the trailer counts another number of entries",
     [](Bytes* b) { PutU32(b->data() + b->size() - kCountFromEnd, 3); },
     "the release pack's trailer counts 3 entries; it holds 4"},
    {"an unknown tag",
     [](Bytes* b) {
       // The unprintable byte 1 must come out as '?' in the message. The escape ends at 'G'
       // because that is no hex digit.
       std::memcpy(b->data() + kFirstEntry, "L\x01GO", 4);
       Reseal(b);
     },
     "the release pack holds an unknown entry 'L?GO'"},
    {"an entry that claims more than the pack holds",
     [](Bytes* b) {
       // 0xFFFFFFF8 plus the 8 header bytes wraps to 0 in 32 bits, so a bounds check that adds the
       // two in that width would let this entry through.
       PutU32(b->data() + kFirstEntry + 4, 0xFFFFFFF8u);
       Reseal(b);
     },
     nullptr},  // the line names the sizes: checked below
    {"the logo of the wrong size",
     [](Bytes* b) {
       // Keeps a valid ring text beside the bad logo, so the test also proves that one refused
       // entry stops the good ones from being used.
       const Bytes ring(b->end() - core::kReleaseTrailerSize - 31, b->end() - core::kReleaseTrailerSize);
       *b = Program(Gif(440, 88), {}, {}, std::string(ring.begin(), ring.end()));
     },
     "the logo in the release pack is 440x88; it must be 448x88"},
    {"a signature whose picture data is cut",
     [](Bytes* b) {
       Bytes sign = Gif(40, 8);
       // The GIF is cut before it is packed, so the entry's size and the checksum agree with the
       // shortened data and the picture decoder is what refuses it.
       sign.resize(sign.size() - 8);
       *b = Program({}, sign, {}, "");
     },
     "the signature in the release pack does not decode (its picture data is cut short or damaged)"},
    {"a signature with bytes after its trailer",
     [](Bytes* b) {
       Bytes sign = Gif(40, 8);
       sign.insert(sign.end(), 5, 0);
       *b = Program({}, sign, {}, "");
     },
     "the signature in the release pack has 5 bytes after the GIF's trailer"},
    {"a logo whose sub-blocks end without the trailer",
     [](Bytes* b) {
       Bytes logo = Gif(448, 88);
       // Overwrites the GIF's closing byte and keeps the length, so the block structure fails
       // rather than the size.
       logo.back() = 0;
       *b = Program(logo, {}, {}, "");
     },
     "the logo in the release pack does not decode (its picture data is cut short or damaged)"},
    {"a picture that is no GIF", [](Bytes* b) { *b = Program(Bytes(900, 'x'), {}, {}, ""); },
     "the logo in the release pack is not a GIF picture of the show's layout"},
    {"a song the player refuses", [](Bytes* b) { *b = Program({}, {}, Bytes(2000, 0), ""); },
     "the song in the release pack is not a module the player can play: not a module: it does not start with "
     "FC14"},
    {"a ring text of 30 characters", [](Bytes* b) { *b = Program({}, {}, {}, std::string(30, 'A')); },
     "the release pack's ring text entry is 30 bytes; it must be 31"},
    {"a picture over 1 MiB", [](Bytes* b) { *b = Program(Bytes((1 << 20) + 1, 'G'), {}, {}, ""); },
     "the release pack's logo entry is 1048577 bytes; at most 1 MiB is accepted"},
    {"entries out of order",
     [](Bytes* b) { *b = InReverse(Program({}, {}, {}, kRing), Program(Gif(448, 88), {}, {}, "")); },
     "the release pack's logo entry is repeated or out of order"},
    {"a 12-px font of the 8-px font's size", [](Bytes* b) { *b = FontProgram({}, Gif(512, 8), {}, {}); },
     "the 12-px font in the release pack is 512x8; it must be 512x12"},
    {"balls of another size", [](Bytes* b) { *b = FontProgram({}, {}, {}, Gif(64, 64)); },
     "the balls in the release pack is 64x64; it must be 256x64"},
    {"the balls before the 8-px font",
     [](Bytes* b) {
       *b = InReverse(FontProgram({}, {}, {}, Gif(256, 64)), FontProgram(Gif(512, 8), {}, {}, {}));
     },
     "the release pack's 8-px font entry is repeated or out of order"},
    {"a pack that ends inside an entry's header",
     [](Bytes* b) {
       *b = Program({}, {}, {}, kRing);
       // The trailer is copied out first because the resize drops it; it goes back after the stray
       // bytes.
       const Bytes trailer(b->end() - core::kReleaseTrailerSize, b->end());
       b->resize(b->size() - core::kReleaseTrailerSize);
       // Three bytes can't hold an 8-byte entry header, so the reader has to stop before it reads
       // a size.
       b->insert(b->end(), {'S', 'O', 'N'});
       b->insert(b->end(), trailer.begin(), trailer.end());
       // The 39 bytes of the ring entry and the 3 stray ones, 42 in all, stored before Reseal
       // reads the length.
       PutU32(b->data() + b->size() - kLengthFromEnd, 8 + 31 + 3);
       Reseal(b);
     },
     "the release pack ends inside an entry's header"},
};

TEST(ReleasePackTest, EveryDamageGivesOneLineAndTheShowKeepsItsOwn) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    Bytes bytes = WholeProgram();
    damage.spoil(&bytes);
    app::ShowContent content;
    std::string why;
    // ASSERT leaves the whole test, not just this case, so the cases after a failing one don't
    // run; the trace names the one that failed.
    ASSERT_EQ(app::UseReleasePack(bytes.data(), bytes.size(), &content, &why), app::ReleaseState::kDamaged);
    if (damage.line) {
      EXPECT_EQ(why, damage.line);
    }
    EXPECT_EQ(why.find('\n'), std::string::npos);
    // Content starts empty and must stay so: a damaged pack is refused as a whole, even when some
    // of its entries are good.
    for (const core::ByteView& picture : content.pictures) EXPECT_TRUE(picture.empty());
    EXPECT_TRUE(content.song.empty());
    EXPECT_TRUE(content.ringText.empty());
  }
  // The oversized entry again, now through ReadReleasePack, because its line depends on how many
  // bytes follow the first header: the size without filler, trailer and those 8 bytes.
  Bytes bytes = WholeProgram();
  kDamages[6].spoil(&bytes);
  data::ReleasePack pack;
  std::string why;
  EXPECT_EQ(data::ReadReleasePack(bytes.data(), bytes.size(), &pack, &why), data::PackState::kDamaged);
  EXPECT_EQ(why, "the release pack's logo entry claims 4294967288 bytes; " +
                     std::to_string(bytes.size() - kFirstEntry - core::kReleaseTrailerSize - 8) +
                     " are left");
  // A failed read must not hand back entries that the caller could use by mistake.
  EXPECT_TRUE(pack.empty());
}

TEST(ReleasePackTest, TheProgramsLineSaysItGoesOnWithItsOwn) {
  // The reason comes first and unchanged, with the consequence joined on after a semicolon, so the
  // reasons in kDamages have no full stop of their own.
  EXPECT_EQ(app::DamagedReleaseLine("the release pack's checksum does not match"),
            "the release pack's checksum does not match; the release's pictures, song and ring text are not "
            "used (the program's own are)");
}

}  // namespace

// file_io_test.cpp -- the tools' file layer: a patch never writes through a link or a name
// planted beside its output, two patches to one output each leave a whole file, --in-place keeps
// the program's mode, and a device, a FIFO, a folder or an oversized file is refused at once
// with one line, alone or named by a release.
#include "tools/common/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "menu/text_block.h"
#include "testing/scratch_path.h"
#include "tools/common/wav_writer.h"
#include "tools/introtool/commands.h"
#include "tools/makeart/import.h"
#include "tools/releasekit/kit_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A stand-in program: some code bytes, the shipped text block, some more bytes.
Bytes FakeProgram() {
  Bytes bytes(3001 + menu::kTextBlockSize + 777, 0xC3);
  std::fill_n(bytes.begin(), 3001, 0x90);
  std::copy_n(menu::ProgramTextBlock(), menu::kTextBlockSize, bytes.begin() + 3001);
  return bytes;
}

// A release of texts only, told apart by its title.
std::string Release(const std::string& title) {
  return "colour #40C0FF\n"
         "title \">> " +
         title +
         " <<\"\n"
         "option \"UNLIMITED FUEL\"\n"
         "option \"NO CRASH DAMAGE\"\n"
         "hidden \"SPARE\"\n"
         "heading \">> CREDITS <<\"\n"
         "credit \"CRACK ..... NOBODY\"\n"
         "credit \"TRAINER ... NOBODY\"\n"
         "credit \"\"\n"
         "credit \"\"\n"
         "credit \"\"\n"
         "prompt \"PRESS SPACE\"\n"
         "scroller \"HAVE FUN   \"\n";
}

class FileLayerTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = testsupport::ScratchPath(
        "file_io_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Put(const std::string& name, const std::string& text, unsigned mode = 0644) const {
    std::string error;
    ASSERT_TRUE(tools::WriteFileReplacing(Path(name), Bytes(text.begin(), text.end()), "", &error)) << error;
    ::chmod(Path(name).c_str(), mode);
  }
  std::string Get(const std::string& name) const {
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(tools::ReadBoundedFile(Path(name), tools::FileKind::kProgram, &bytes, &error)) << error;
    return std::string(bytes.begin(), bytes.end());
  }
  // The names in the folder: a temporary left behind shows up here.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

unsigned ModeOf(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(FileLayerTest, APatchWritesOnlyItsOutputWhateverWasPlantedBesideIt) {
  struct Case {
    const char* what;
    std::function<void(const FileLayerTest&)> plant;  // before the patch
    bool inPlace;
    const char* out;  // "--out", or with inPlace the path given as PROGRAM
    unsigned mode;    // the patched file's
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"a link to a victim at the old temporary name",
       [](const FileLayerTest& t) { fs::create_symlink(t.Path("victim"), t.Path("out.partial")); },
       false,
       "out",
       0755,
       {"intro", "out", "out.partial", "release.txt", "victim"}},
      {"a file at the old temporary name",
       [](const FileLayerTest& t) { t.Put("out.partial", "someone's own"); },
       false,
       "out",
       0755,
       {"intro", "out", "out.partial", "release.txt", "victim"}},
      {"the output itself a link to a victim",
       [](const FileLayerTest& t) { fs::create_symlink(t.Path("victim"), t.Path("out")); },
       false,
       "out",
       0755,
       {"intro", "out", "release.txt", "victim"}},
      {"in place, a program of mode 0750",
       [](const FileLayerTest& t) { ::chmod(t.Path("intro").c_str(), 0750); },
       true,
       "intro",
       0750,
       {"intro", "release.txt", "victim"}},
      {"in place through a link, the link's end patched",
       [](const FileLayerTest& t) {
         ::chmod(t.Path("intro").c_str(), 0750);
         fs::create_symlink(t.Path("intro"), t.Path("link"));
       },
       true,
       "link",
       0750,
       {"intro", "link", "release.txt", "victim"}},
  };
  const Bytes program = FakeProgram();
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Put("intro", std::string(program.begin(), program.end()), 0755);
    Put("victim", "the victim's bytes", 0600);
    Put("release.txt", Release("PATCHED"));
    c.plant(*this);
    const std::string out = c.inPlace ? std::string() : Path(c.out);
    const std::string input = c.inPlace ? Path(c.out) : Path("intro");
    ASSERT_EQ(tools::ReleasePatch({input, Path("release.txt"), out, c.inPlace}), 0);
    const std::string written = c.inPlace ? "intro" : c.out;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path(written))));
    EXPECT_EQ(ModeOf(Path(written)), c.mode);
    EXPECT_EQ(Get(written).size(), program.size());
    EXPECT_NE(Get(written), std::string(program.begin(), program.end()));
    if (expected.empty()) expected = Get(written);
    EXPECT_EQ(Get(written), expected);
    EXPECT_EQ(Get("victim"), "the victim's bytes");
    EXPECT_EQ(ModeOf(Path("victim")), 0600u);
    if (fs::is_regular_file(fs::symlink_status(Path("out.partial")))) {
      EXPECT_EQ(Get("out.partial"), "someone's own");
    }
    EXPECT_EQ(Names(), c.names);
  }
}

TEST_F(FileLayerTest, TwoPatchesToOneOutputAtOnceEachLeaveAWholeFile) {
  const Bytes program = FakeProgram();
  Put("intro", std::string(program.begin(), program.end()), 0755);
  Put("one.txt", Release("FIRST"));
  Put("two.txt", Release("SECOND"));
  // Each release's program on its own, to tell a whole file from a mixture.
  ASSERT_EQ(tools::ReleasePatch({Path("intro"), Path("one.txt"), Path("first"), false}), 0);
  ASSERT_EQ(tools::ReleasePatch({Path("intro"), Path("two.txt"), Path("second"), false}), 0);
  for (int round = 0; round < 20; ++round) {
    std::future<int> one = std::async(std::launch::async, [&] {
      return tools::ReleasePatch({Path("intro"), Path("one.txt"), Path("out"), false});
    });
    std::future<int> two = std::async(std::launch::async, [&] {
      return tools::ReleasePatch({Path("intro"), Path("two.txt"), Path("out"), false});
    });
    ASSERT_EQ(one.get(), 0);
    ASSERT_EQ(two.get(), 0);
    const std::string out = Get("out");
    ASSERT_TRUE(out == Get("first") || out == Get("second")) << "round " << round;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"first", "intro", "one.txt", "out", "second", "two.txt"}));
}

TEST_F(FileLayerTest, AWriteThatDoesNotFinishLeavesTheTargetAsItWas) {
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> write;  // false: the write failed
  };
  const Case cases[] = {
      {"a file dropped before its commit",
       [](const std::string& path) {
         tools::ReplacingFile file;
         std::string error;
         return file.Open(path, &error) && file.Write("new", 3) && false;
       }},
      {"a WAV file given fewer samples than its header promised",
       [](const std::string& path) {
         tools::WavWriter wav;
         std::string error;
         const int16_t samples[4] = {1, 2, 3, 4};
         return wav.Open(path, 100, 2, 44100, &error) && wav.Append(samples, 4) && wav.Close(&error);
       }},
      {"a folder where the file would go",
       [](const std::string& path) {
         fs::create_directories(path + "-folder");
         std::string error;
         return tools::WriteFileReplacing(path + "-folder", Bytes{1, 2, 3}, "", &error);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Put("out", "old");
    EXPECT_FALSE(c.write(Path("out")));
    EXPECT_EQ(Get("out"), "old");
    for (const std::string& name : Names()) EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
  }
}

TEST_F(FileLayerTest, ADeviceAFifoAFolderOrAnOversizedFileIsRefusedWithOneLine) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directories(Path("folder"));
  {
    // Sparse: one MiB past the song limit without writing it.
    const int fd = ::open(Path("huge.fc14").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(tools::FileLimit(tools::FileKind::kSong) + (1 << 20))), 0);
    ::close(fd);
  }
  struct Case {
    std::string path;
    tools::FileKind kind;
    std::string says;
  };
  const Case cases[] = {
      {"/dev/zero", tools::FileKind::kSong, "/dev/zero: not a regular file"},
      {Path("fifo"), tools::FileKind::kReleaseText, Path("fifo") + ": not a regular file"},
      {Path("folder"), tools::FileKind::kPicture, Path("folder") + ": not a regular file"},
      {Path("huge.fc14"), tools::FileKind::kSong, Path("huge.fc14") + ": larger than 16 MiB"},
      {Path("huge.fc14"), tools::FileKind::kReleaseText, Path("huge.fc14") + ": larger than 1 MiB"},
      {Path("missing"), tools::FileKind::kProgram,
       "cannot open '" + Path("missing") + "': No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A reader that waited on the FIFO would hang the test: it runs aside, and is freed by
    // opening the FIFO's other end if it has not answered by then.
    std::future<std::string> said = std::async(std::launch::async, [&] {
      Bytes bytes;
      std::string error;
      EXPECT_FALSE(tools::ReadBoundedFile(c.path, c.kind, &bytes, &error));
      EXPECT_TRUE(bytes.empty());
      return error;
    });
    if (said.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the read waited";
      const int fd = ::open(Path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    EXPECT_EQ(said.get(), c.says);
  }
}

TEST_F(FileLayerTest, AReleaseNamingADeviceOrAFifoIsCheckedAtOnce) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const char* const songs[] = {"/dev/zero", "fifo"};
  for (const char* song : songs) {
    SCOPED_TRACE(song);
    Put("release.txt", Release("TITLE") + "song \"" + song + "\"\n");
    std::future<int> status =
        std::async(std::launch::async, [&] { return tools::ReleaseCheck({Path("release.txt")}); });
    if (status.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "the check waited";
      const int fd = ::open(Path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    EXPECT_EQ(status.get(), 1);
    // The check's line at the song says why the file was refused.
    tools::Release release;
    std::string report;
    EXPECT_FALSE(tools::LoadRelease(Path("release.txt"), &release, &report));
    EXPECT_NE(report.find("error: cannot read the song file '" + std::string(song) + "' ("),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(": not a regular file)"), std::string::npos) << report;
  }
}

TEST_F(FileLayerTest, AMalformedManifestLineIsOneLineNotAnException) {
  struct Case {
    const char* line;
    bool ok;
    const char* source;
    uint32_t crc;
  };
  const Case cases[] = {
      {"logo my-logo.png 0badf00d", true, "my-logo.png", 0x0badf00d},
      {"logo my own logo.png 0BADF00D", true, "my own logo.png", 0x0badf00d},
      {"logo my-logo.png zzzzzzzz", false, "", 0},
      {"logo my-logo.png 123", false, "", 0},
      {"logo my-logo.png 123456789", false, "", 0},
      {"logo my-logo.png", false, "", 0},
      {"logo", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Put("manifest.txt", std::string("# imported\n") + c.line + "\n");
    std::vector<tools::ManifestEntry> entries;
    std::string error;
    EXPECT_EQ(tools::ReadManifest(Path("manifest.txt"), &entries, &error), c.ok);
    if (c.ok) {
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].name, "logo");
      EXPECT_EQ(entries[0].source, c.source);
      EXPECT_EQ(entries[0].crc, c.crc);
    } else {
      EXPECT_TRUE(entries.empty());
      EXPECT_EQ(error, Path("manifest.txt") + ":2: expected NAME SOURCE CRC-32 (eight hexadecimal digits)");
      // An import that would record itself in it stops at the same line.
      EXPECT_FALSE(tools::RecordImport(Path("manifest.txt"), "logo", "new.png", Bytes{1, 2}, &error));
    }
  }
}

}  // namespace

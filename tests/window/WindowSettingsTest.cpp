/*
 * Checks how the window settings become text and back, where their file lies, and how it is saved
 * and loaded. The text and path tests need no disk; the save and load tests work in a scratch
 * folder and look at the bytes, the mode and the folder's listing as well as the results.
 * Throughout, unusable input is expected to give the defaults, and a failed save to return false
 * and leave no new file behind.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "backends/sdl/WindowSettings.h"
#include "support/TestSupport.h"

namespace {

struct TextCase {
  const char* Why;
  // A std::string, not a pointer, so that the binary row can hold a zero byte; that row gives its
  // length, 8, for the same reason.
  std::string Text;
  WindowSettings Settings;
};

// The table below copies this while it is being initialised, so it must stay defined above it.
const WindowSettings kDefault{};

// File texts and what they give: a broken file, whatever is wrong with it, is the defaults.
const TextCase kTexts[] = {
    {"empty", "", kDefault},
    {"both", "scale=2\nfullscreen=1\n", {2, true}},
    {"either order, no final newline", "fullscreen=0\nscale=3", {3, false}},
    {"only the scale", "scale=1\n", {1, false}},
    {"only full screen", "fullscreen=1\n", {0, true}},
    {"Windows line ends and blank lines", "\r\nscale=4\r\n\nfullscreen=1\r\n", {4, true}},
    {"a later version's key is passed over", "scale=2\nvsync=on\n", {2, false}},
    {"the largest scale", "scale=64\n", {64, false}},
    {"scale 0", "scale=0\n", kDefault},
    {"scale past the largest", "scale=65\n", kDefault},
    {"a huge scale", "scale=99999999999999999999\n", kDefault},
    {"a negative scale", "scale=-2\n", kDefault},
    {"a signed scale", "scale=+2\n", kDefault},
    {"a leading zero", "scale=02\n", kDefault},
    {"a fraction", "scale=1.5\n", kDefault},
    {"no value", "scale=\n", kDefault},
    {"spaces", "scale = 2\n", kDefault},
    {"a trailing space", "scale=2 \n", kDefault},
    {"full screen 2", "fullscreen=2\n", kDefault},
    {"full screen as a word", "fullscreen=yes\n", kDefault},
    {"a line without =", "scale=2\ngarbage\n", kDefault},
    {"no key", "=2\n", kDefault},
    {"a repeated key", "scale=2\nscale=3\n", kDefault},
    {"a torn line", "scale=2\nfullscr", kDefault},
    {"binary",
     std::string("\x7f"
                 "ELF\x01\x02\x00\xff",
                 8),
     kDefault},
    {"a key in capitals", "SCALE=2\n", kDefault},
};

TEST(ParseSettings, TableOfTexts) {
  for (const TextCase& c : kTexts) {
    const WindowSettings s = ParseSettings(c.Text);
    EXPECT_EQ(s, c.Settings) << c.Why << ": scale " << s.Scale << ", full screen " << s.FullScreen;
  }
}

TEST(ParseSettings, ReadsWhatIsWritten) {
  // The last pair has scale 0, which the parser refuses as text, so the round trip fails if the
  // writer puts out "scale=0".
  for (const WindowSettings s : {WindowSettings{1, false}, WindowSettings{2, true},
                                 WindowSettings{64, false}, WindowSettings{0, true}})
    EXPECT_EQ(ParseSettings(FormatSettings(s)), s) << FormatSettings(s);
}

// The first argument counts only if it starts with a slash; null, empty and relative ones fall
// back to .config under the home folder. With no absolute folder in either, the path is empty,
// which SaveSettings must refuse.
TEST(SettingsPath, AnAbsoluteConfigFolderOrHome) {
  EXPECT_EQ(SettingsPath("/x/config", "/home/p"), "/x/config/kyu/settings");
  EXPECT_EQ(SettingsPath(nullptr, "/home/p"), "/home/p/.config/kyu/settings");
  EXPECT_EQ(SettingsPath("", "/home/p"), "/home/p/.config/kyu/settings");
  EXPECT_EQ(SettingsPath("config", "/home/p"), "/home/p/.config/kyu/settings");
  EXPECT_EQ(SettingsPath("./config", "/home/p"), "/home/p/.config/kyu/settings");
  EXPECT_EQ(SettingsPath(nullptr, nullptr), "");
  EXPECT_EQ(SettingsPath("config", "home"), "");
}

// The names in `folder`, but for . and ..
std::string Listing(const std::string& folder) {
  std::string names;
  DIR* d = opendir(folder.c_str());
  // Differs from the empty string of an empty folder, so a failed comparison tells the two apart.
  if (!d) return "(no folder)";
  // The order of readdir is not fixed, so the result is fit for comparing only where at most one
  // name is expected.
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
      names += std::string(names.empty() ? "" : " ") + e->d_name;
  closedir(d);
  return names;
}

TEST(SaveSettings, MakesTheFoldersAndLeavesOnlyTheFile) {
  ScratchDir dir;
  const std::string path = dir.File("config/kyu/settings");
  EXPECT_EQ(LoadSettings(path), kDefault) << "a missing file";
  ASSERT_TRUE(SaveSettings(path, {2, false}));
  EXPECT_EQ(ReadFileBytes(path), "scale=2\nfullscreen=0\n");
  // The second save goes over an existing file, so the listing and mode checked below are those
  // after a replacement.
  ASSERT_TRUE(SaveSettings(path, {3, true}));
  EXPECT_EQ(LoadSettings(path), (WindowSettings{3, true}));
  EXPECT_EQ(Listing(dir.File("config/kyu")), "settings") << "a new file left beside it";
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SaveSettings, AFailureLeavesTheOldFile) {
  ScratchDir dir;
  // A file where a folder should be.
  WriteFileBytes(dir.File("config"), "not a folder");
  // The plain file named config stands where the first folder is needed, so the folders cannot be
  // made.
  EXPECT_FALSE(SaveSettings(dir.File("config/kyu/settings"), {2, false}));
  EXPECT_FALSE(SaveSettings("", {2, false}));
  // A folder where the file should be: the rename fails and takes its new file away.
  ASSERT_EQ(mkdir(dir.File("kyu").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("kyu/settings").c_str(), 0700), 0);
  // An entry inside keeps the folder from being empty, so a plain rmdir could not clear it out of
  // the way either.
  ASSERT_EQ(mkdir(dir.File("kyu/settings/x").c_str(), 0700), 0);
  EXPECT_FALSE(SaveSettings(dir.File("kyu/settings"), {2, false}));
  EXPECT_EQ(Listing(dir.File("kyu")), "settings");
  // A folder that cannot be written to (root writes anywhere, so only when not root).
  if (geteuid() != 0) {
    ASSERT_EQ(mkdir(dir.File("ro").c_str(), 0700), 0);
    // Written before the chmod, since creating a file needs write permission on its folder.
    WriteFileBytes(dir.File("ro/settings"), "scale=3\n");
    ASSERT_EQ(chmod(dir.File("ro").c_str(), 0500), 0);
    // EXPECT rather than ASSERT, so that a failure here still reaches the chmod that gives the
    // permission back; deleting the file inside needs it.
    EXPECT_FALSE(SaveSettings(dir.File("ro/settings"), {2, false}));
    chmod(dir.File("ro").c_str(), 0700);
    EXPECT_EQ(ReadFileBytes(dir.File("ro/settings")), "scale=3\n");
  }
}

TEST(LoadSettings, WhatIsNotAGoodFileGivesTheDefaults) {
  ScratchDir dir;
  // A folder, a fifo (which would block a plain read), a file too long to be ours.
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
  EXPECT_EQ(LoadSettings(dir.File("folder")), kDefault);
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  EXPECT_EQ(LoadSettings(dir.File("fifo")), kDefault);
  // 8 + 5000 = 5008 bytes. Blank lines are valid, so only the length can spoil this file; the good
  // one below, with 8 + 4000 = 4008, must still load.
  WriteFileBytes(dir.File("long"), "scale=2\n" + std::string(5000, '\n'));
  EXPECT_EQ(LoadSettings(dir.File("long")), kDefault);
  // The length 9 is 8 characters and the zero byte; without it the string would end before the
  // zero and be a good file.
  WriteFileBytes(dir.File("nul"), std::string("scale=2\n\0", 9));
  EXPECT_EQ(LoadSettings(dir.File("nul")), kDefault);
  WriteFileBytes(dir.File("good"), "scale=2\n" + std::string(4000, '\n'));
  EXPECT_EQ(LoadSettings(dir.File("good")), (WindowSettings{2, false}));
}

}  // namespace

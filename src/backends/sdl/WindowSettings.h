#pragma once
#include <string>
#include <string_view>

// The window's size and full-screen choice, kept between starts in a small text file of
// `key=value` lines. It is a comfort: a missing or broken file gives the defaults and a failed
// write goes unsaid.
struct WindowSettings {
  int Scale = 0;  // the windowed scale the player chose; 0: none, the display decides
  bool FullScreen = false;
  bool operator==(const WindowSettings&) const = default;
};

// The largest scale a file may hold; anything larger is a broken file.
constexpr int kMaxRememberedScale = 64;

// "$XDG_CONFIG_HOME/kyu/settings", or "$HOME/.config/kyu/settings" when that is unset, empty
// or relative; empty when neither gives an absolute folder.
std::string SettingsPath(const char* xdgConfigHome, const char* home);

// The settings a file's text holds. Lines are `scale=N` (1 to kMaxRememberedScale) and
// `fullscreen=0|1`; unknown keys are passed over, so a later version's file still reads. Any
// malformed line, out-of-range or repeated value gives the defaults for the whole file.
WindowSettings ParseSettings(std::string_view text);
std::string FormatSettings(const WindowSettings& settings);

// The defaults when the file is missing, unreadable or broken.
WindowSettings LoadSettings(const std::string& path);
// Writes a new file beside `path`, syncs it and renames it over, so a reader sees the old file
// or the new one, never a part; creates the folders. False on any failure, the old file intact.
bool SaveSettings(const std::string& path, const WindowSettings& settings);

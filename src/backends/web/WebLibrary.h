#pragma once
#include <cstdint>

// What the page does for the back end, in WebLibrary.js.
extern "C" {
// Puts the area x, y, w, h of `width` x `height` RGBA pixels on the page's canvas, at its place.
void KyuPresent(const uint8_t* rgba, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w,
                int32_t h);
// Opens the error dialog with `message` (UTF-8); the game waits while it is open.
void KyuShowError(const char* message);
int32_t KyuDialogOpen();
// Closes the error dialog, as its OK does.
void KyuCloseDialog();
// The size of the page's copy of the file `name`, -1 where the page has none; its first `size`
// bytes into `bytes`.
int32_t KyuFileSize(const char* name);
void KyuFileRead(const char* name, uint8_t* bytes, int32_t size);
// The ranking as the browser's storage holds it now: its first `size` bytes into `bytes` and
// its length, or -1 where none is stored, -2 where the value is not base64, -3 where the
// browser lets the page read no storage.
int32_t KyuFetchRecords(uint8_t* bytes, int32_t size);
// Copies the ranking's stored value under a key of its own, named after the time, whose name
// goes to `name` (UTF-8, at most `size` bytes with its terminating zero; empty where nothing
// was stored). 1 when done, 0 where the site's storage is full, -1 where the browser refused.
int32_t KyuKeepRecords(char* name, int32_t size);
// Keeps the ranking file's bytes in the browser's storage; 1, 0 or -1 as KyuKeepRecords.
int32_t KyuStoreRecords(const uint8_t* bytes, int32_t size);
// The values beside the ranking, each under the ranking's key followed by `name` (UTF-8).
// The value under `name` as UTF-8, cut after its first `limit` + 1 characters, in a block of
// memory the caller frees whose address goes to `value`, and its length; -1 where none is
// stored, -3 where the browser lets the page read no storage.
int32_t KyuStorageGet(const char* name, int32_t limit, uint8_t** value);
// Stores the `size` bytes of ASCII at `value` under `name`; 1, 0 or -1 as KyuKeepRecords.
int32_t KyuStoragePut(const char* name, const uint8_t* value, int32_t size);
// Removes the value under `name`; 1, or -1 where the browser refused.
int32_t KyuStorageRemove(const char* name);
// The names stored now that begin with `prefix`, each followed by a line end, in a block of
// memory the caller frees whose address goes to `names`, and their length; -3 as
// KyuStorageGet. A key with a line end of its own is none of the game's and left out.
int32_t KyuStorageList(const char* prefix, uint8_t** names);
// The ranking's key, which the values' names follow, into `key` (UTF-8, at most `size` bytes
// with its terminating zero).
void KyuRecordsKey(char* key, int32_t size);
// From now on the program hears of the ranking stored by another page of the site, through
// KyuRecordsChanged; until KyuEnded.
void KyuWatchRecords();
// Draws `ch` at an em of `em` pixels with its baseline `baseline` below the top of a cell
// whose top-left corner lies `pad` pixels inside a `width` x `height` canvas. Writes the
// coverage of the ink's box row by row to `coverage`, and to `box` the advance in font units
// (of `unitsPerEm` to the em) and the box's left, top (from the cell's top-left corner),
// width and height.
void KyuRenderGlyph(int32_t ch, double em, double unitsPerEm, int32_t baseline, int32_t pad,
                    int32_t width, int32_t height, uint8_t* coverage, int32_t* box);
// From now on the page's game pads of the standard layout are read while any is connected, once
// a frame, and given to KyuPad, KyuPadsTime and KyuPadGone; until KyuEnded. None connected:
// nothing is read and nothing wakes.
void KyuWatchPads();
// Tells the page that the program has ended; it hears of the storage and the pads no more.
void KyuEnded();
// Marks the moment the title is first on the screen.
void KyuTitleShown();
// What the page can share now (0 nothing, 1 the run that ended, 2 the replay list's row, 3
// today's strip's line), and whether a replay is being watched; called when either changed.
void KyuReplaysChanged(int32_t share, int32_t watching);
// Hands today's strip's line `text` (UTF-8), with the link form `link` of its replay made a link
// to the page after it where `link` is not empty, to the system's sharing, else the clipboard,
// else shows it to copy by hand (0 then, else 1). A refusal that comes later is told to the
// program through KyuCopyFailed.
int32_t KyuCopyText(const char* text, const char* link);
// The verdict on a replay opened from a link or a file: whether it came to what it records,
// and what it records: its level, its result (0 goal, 1 exhausted, 2 given up) and a goal's
// time in hundredths.
void KyuReplayChecked(int32_t asRecorded, int32_t level, int32_t result, int32_t timeCs);
}

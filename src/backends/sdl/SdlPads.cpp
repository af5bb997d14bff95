// Game controllers on the desktop: SDL's game-controller layer (its mapping table makes every
// known pad a standard one), started after the first frame is on the screen; each controller
// opened as SDL reports it added and closed as removed, its d-pad, left stick, A, Start, Back
// and Y read into a PadState and sent as the keys its PadKeys makes of them. While the game's
// own box is up a controller's Start closes it and nothing else does anything.
//
// SDL reads controllers only when its events are pumped, and the loop pumps only when woken; so
// that an idle game sleeps with a pad attached, the loop also waits on:
// - an inotify watch of /dev/input (of /dev until that exists): a device appearing or going
//   there has the loop look at SDL's events every kScanMs for kScanSpanMs, as udev may hand
//   the device to SDL only a little later;
// - each controller's device (SDL_GameControllerPath), opened once more and read beside SDL,
//   which reads its own copy of every input event. A controller without a path SDL can name,
//   or whose device cannot be opened here, is looked at every kPadPollMs while it is connected;
//   a virtual one (SDL_JoystickAttachVirtual) changes only by the program's own calls, which
//   wake the loop by pushing an event (SdlLoop.cpp), so it needs no looking at.
// A pad plays the game while no other program's window is in front: SDL hears pads in the
// background too, as a window never given the focus (no window manager: a television, a
// handheld) would otherwise hear none, and the keys are dropped while another window has the
// focus. Limits: a pad whose device reports all the time (some wireless pads over hidraw) wakes
// the loop as often.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "backends/sdl/SdlApp.h"

namespace {

constexpr int kScanMs = 100;
constexpr uint64_t kScanSpanMs = 3000;
constexpr int kPadPollMs = 16;
constexpr uint32_t kDeviceChanges = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO;

// The Pad:: bit of a controller button; 0 for those the game does not use.
uint32_t PadButton(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Pad::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Pad::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Pad::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Pad::Right;
    case SDL_CONTROLLER_BUTTON_A: return Pad::A;
    case SDL_CONTROLLER_BUTTON_START: return Pad::Start;
    case SDL_CONTROLLER_BUTTON_BACK: return Pad::Back;
    case SDL_CONTROLLER_BUTTON_Y: return Pad::Y;
    default: return 0;
  }
}

// SDL's axis range -32768..32767 as -1..1.
float StickValue(int16_t v) { return std::max(-1.0f, static_cast<float>(v) / 32767.0f); }

}  // namespace

void SdlApp::StartPads() {
  pads_.Started = true;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  pads_.Watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (pads_.Watch < 0) return;
  pads_.InputWatch = inotify_add_watch(pads_.Watch, "/dev/input", kDeviceChanges);
  if (pads_.InputWatch >= 0) return;
  // No input device yet: the folder appears with the first one.
  pads_.DevWatch = inotify_add_watch(pads_.Watch, "/dev", IN_CREATE | IN_MOVED_TO);
  if (pads_.DevWatch < 0) {
    close(pads_.Watch);
    pads_.Watch = -1;
  }
}

void SdlApp::ClosePads() {
  for (OpenPad& p : pads_.Open) {
    if (p.Fd >= 0) close(p.Fd);
    SDL_GameControllerClose(SDL_GameControllerFromInstanceID(p.Id));
  }
  pads_.Open.clear();
  if (pads_.Watch >= 0) close(pads_.Watch);
  pads_.Watch = -1;
}

void SdlApp::PadEvent(const SDL_Event& e, std::vector<uint16_t>& keys) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    const int index = e.cdevice.which;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    // SDL announces a pad present at its start and may announce it again as it is found.
    for (const OpenPad& p : pads_.Open)
      if (p.Id == id) return;
    SDL_GameController* c = SDL_GameControllerOpen(index);
    if (!c) return;
    OpenPad pad;
    pad.Id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    const char* path = SDL_GameControllerPath(c);
    if (path) pad.Fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    pad.Polled = pad.Fd < 0 && !SDL_JoystickIsVirtual(index);
    pads_.Open.push_back(pad);
    return;
  }
  // Every other controller event names its pad in the same place as a removal.
  const auto pad = std::find_if(pads_.Open.begin(), pads_.Open.end(),
                                [&](const OpenPad& p) { return p.Id == e.cdevice.which; });
  if (pad == pads_.Open.end()) return;
  PadState now = pad->State;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEREMOVED:
      // What it held and what waited go with it (its PadKeys, reset by going).
      if (pad->Fd >= 0) close(pad->Fd);
      SDL_GameControllerClose(SDL_GameControllerFromInstanceID(pad->Id));
      pads_.Open.erase(pad);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const uint32_t bit = PadButton(e.cbutton.button);
      if (!bit) return;
      now.Buttons = e.type == SDL_CONTROLLERBUTTONDOWN ? now.Buttons | bit : now.Buttons & ~bit;
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        now.StickX = StickValue(e.caxis.value);
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        now.StickY = StickValue(e.caxis.value);
      else
        return;
      break;
    default: return;
  }
  pad->State = now;
  pad->Keys.Take(now, e.common.timestamp, keys);
}

void SdlApp::SendPadKeys(const SDL_Event& e) {
  pads_.Keys.clear();
  PadEvent(e, pads_.Keys);
  PressPadKeys();
}

void SdlApp::ExpirePads() {
  if (pads_.Open.empty()) return;
  const uint32_t now = SDL_GetTicks();
  pads_.Keys.clear();
  for (OpenPad& p : pads_.Open) p.Keys.Expire(now, pads_.Keys);
  PressPadKeys();
}

void SdlApp::PressPadKeys() {
  if (pads_.Keys.empty() || !NoOtherWindowInFront()) return;
  for (const uint16_t key : pads_.Keys) {
    if (loop_.Quit) break;
    host_->Key(key);
  }
}

int32_t SdlApp::PadsWaitMs() const {
  const uint32_t now = SDL_GetTicks();
  int32_t wait = -1;
  for (const OpenPad& p : pads_.Open) {
    const int32_t w = p.Keys.WaitMs(now);
    if (w >= 0 && (wait < 0 || w < wait)) wait = w;
  }
  return wait;
}

int SdlApp::PadsPollMs() const {
  for (const OpenPad& p : pads_.Open)
    if (p.Polled) return kPadPollMs;
  const uint64_t now = SDL_GetTicks64();
  if (now < pads_.ScanUntil)
    return static_cast<int>(std::min<uint64_t>(kScanMs, pads_.ScanUntil - now));
  return -1;
}

void SdlApp::AddPadFds(std::vector<pollfd>& fds) const {
  if (pads_.Watch >= 0) fds.push_back({pads_.Watch, POLLIN, 0});
  for (const OpenPad& p : pads_.Open)
    if (p.Fd >= 0) fds.push_back({p.Fd, POLLIN, 0});
}

void SdlApp::DrainPadFds(const std::vector<pollfd>& fds) {
  for (const pollfd& f : fds) {
    if (!f.revents) continue;
    if (f.fd == pads_.Watch) {
      alignas(inotify_event) char buffer[4096];
      bool devices = false;
      ssize_t n;
      while ((n = read(pads_.Watch, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
          const auto* change = reinterpret_cast<const inotify_event*>(buffer + at);
          at += static_cast<ssize_t>(sizeof(inotify_event) + change->len);
          if (change->wd == pads_.InputWatch) {
            devices = true;
            continue;
          }
          // In /dev only /dev/input matters: watched from now on, in place of /dev.
          if (change->wd != pads_.DevWatch || pads_.InputWatch >= 0 || !change->len ||
              std::strcmp(change->name, "input") != 0)
            continue;
          pads_.InputWatch = inotify_add_watch(pads_.Watch, "/dev/input", kDeviceChanges);
          if (pads_.InputWatch < 0) continue;
          inotify_rm_watch(pads_.Watch, pads_.DevWatch);
          pads_.DevWatch = -1;
          devices = true;
        }
      }
      if (devices) pads_.ScanUntil = SDL_GetTicks64() + kScanSpanMs;
      continue;
    }
    for (OpenPad& p : pads_.Open) {
      if (p.Fd != f.fd) continue;
      char buffer[1024];
      ssize_t n;
      while ((n = read(p.Fd, buffer, sizeof buffer)) > 0) {
      }
      // Gone or failing (unplugged: ENODEV): looked at by time until SDL reports it removed.
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        close(p.Fd);
        p.Fd = -1;
        p.Polled = true;
      }
    }
  }
}

#include "core/ReplayHashes.h"

#include "platform/Clock.h"

namespace {

class Fnv {
 public:
  void Byte(uint8_t b) { h_ = (h_ ^ b) * 0x100000001b3ULL; }
  // Little-endian whatever the machine, so a hash is the same everywhere.
  void Word(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) Byte(static_cast<uint8_t>(u >> (8 * k)));
  }
  void Bytes(const uint8_t* p, size_t n) {
    for (size_t k = 0; k < n; ++k) Byte(p[k]);
  }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace

uint64_t StripHash(const Game& g) {
  Fnv f;
  f.Bytes(&g.Map[0][0], sizeof g.Map);
  return f.Value();
}

uint64_t FinalHash(const Game& g, const RunOrigin& origin) {
  Fnv f;
  for (const int32_t v : {g.Phase, g.Command, g.TurnResult, g.Level, g.PlayerX, g.PlayerY,
                          g.Stamina, g.TickCount, g.ElapsedCs, g.ShownCs})
    f.Word(v);
  // The clock's start is set as the countdown ends; before that it is an earlier run's.
  f.Word(g.Phase == Phases::Timed ? MsBetween(g.StartMs, origin.Ms) : 0);
  f.Word(g.AnimFrame ^ origin.AnimFrame);
  for (const auto& column : g.Enemies)
    for (const int32_t e : column) f.Word(e);
  f.Bytes(&g.MovedFlags[0][0], sizeof g.MovedFlags);
  f.Bytes(&g.Map[0][0], sizeof g.Map);
  return f.Value();
}

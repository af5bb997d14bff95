#include "core/KeyTable.h"

#include <array>

#include "state/Game.h"

namespace {

// Every virtual key's command, made once from the blocks (the codes lie below 256).
constexpr std::array<uint8_t, 256> kDecoded = [] {
  std::array<uint8_t, 256> decoded{};
  for (const auto& block : kCommandKeys)
    for (int32_t command = Commands::DownLeft; command <= Commands::UpRight; ++command)
      decoded[block[command]] = static_cast<uint8_t>(command);
  return decoded;
}();

}  // namespace

int32_t DecodeKey(uint16_t key) {
  return key < kDecoded.size() ? kDecoded[key] : Commands::Nothing;
}

// The NCE binary command set as this system speaks it: opcodes, reply lengths and the memory map of each
// system kind. Header-only, so that the command server, the operator's program and the simulator share one
// source of protocol knowledge without linking to each other.
#pragma once

#include <cstdint>

namespace nce {

// ---- Command opcodes -------------------------------------------------------------------------------------

// ---- Reply lengths and the reply descriptor --------------------------------------------------------------

// ---- Locomotive, accessory and packet commands -----------------------------------------------------------

// Locomotive control 0xA2: address high, address low, operation, data; answered by one byte.
namespace loco {
inline constexpr std::uint8_t Control = 0xA2;
inline constexpr std::uint8_t EmergencyStopForward = 0x06;
} // namespace loco

// ---- Memory map of each system kind ----------------------------------------------------------------------

} // namespace nce

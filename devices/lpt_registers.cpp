#include "devices/lpt_registers.h"

#include "core/process_state.h"
#include "devices/port_library.h"

namespace glimmora {
namespace {

enum class Register { None, Data, Control };

struct LptShare {
  Register reg;
  int change;
};

// The share of channels 0..18 when lit.
constexpr LptShare kLptShares[kSlots] = {
    {Register::None, 0},     {Register::None, 0},     {Register::None, 0},    {Register::None, 0},
    {Register::Data, 1},     {Register::Data, 2},     {Register::Data, 4},    {Register::Data, 8},
    {Register::Data, 16},    {Register::Data, 32},    {Register::Data, 64},   {Register::Data, 128},
    {Register::Control, -1}, {Register::Control, -2}, {Register::Control, 4}, {Register::Control, -8},
    {Register::None, 0},     {Register::None, 0},     {Register::None, 0},
};

}  // namespace

LptRegisters LptRegistersOf(std::uint32_t switchedOn) {
  LptRegisters registers{kLptDataIdle, kLptControlIdle};
  for (int channel = 1; channel < kSlots; ++channel) {
    if ((switchedOn & (1u << channel)) == 0) continue;
    const LptShare share = kLptShares[channel];
    if (share.reg == Register::Data) registers.data += share.change;
    if (share.reg == Register::Control) registers.control += share.change;
  }
  return registers;
}

}  // namespace glimmora

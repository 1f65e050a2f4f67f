/*
 * Checks how switching a channel reaches each output: the stored on-states in the process state,
 * the parallel-port data and control registers built from the pass's switched-on channels, the USB
 * port bytes built from the lamps through each pin's selection, and the lamp colour drawn into
 * each band image. The fixture maps pin p to channel p, so expected bits can be read pin by pin.
 * BeginPass returns the registers to rest but leaves the stored on-states as they were, so tests
 * that check registers call it before setting channels.
 */
#include "engine/channel_state.h"

#include <gtest/gtest.h>

#include <string>

#include "core/control_ids.h"
#include "devices/lpt_registers.h"
#include "devices/usb_port_bytes.h"
#include "tests/support/pin_lists.h"

namespace glimmora {
namespace {

class ChannelStateTest : public ::testing::Test {
 protected:
  ChannelStateTest() {
    // Each pin list offers "no channel" and the channels 1..18; pin p drives channel p.
    testing::MapEachPinToItsChannel(store);
  }

  // Points every pin's list at the same item; item 0 is "no channel".
  void AssignAllPins(int item) {
    for (int pin = 1; pin <= kChannelCount; ++pin) store.SetState(PinComboId(pin), item);
  }

  // The registers and port bytes the devices make of the channel states.
  LptRegisters Lpt() const { return LptRegistersOf(channels.SwitchedOn()); }
  // Built from the lamps' on-states and each pin's selection rather than the pass's switched-on
  // set, so the USB tests below set channels without BeginPass.
  UsbPortBytes PortBytes() const { return UsbPortBytesOf(channels.Lamps().on, PinSelectionOf(store)); }

  std::uint32_t LampPixel(int channel) const {
    Picture picture;
    store.CopyPicture(BandImageId(channel), picture);
    return picture.pixels.at(10 * Indicators::kWidth);  // row 10 lies in the lamp
  }

  ProcessState state;
  ControlStore store;
  Indicators indicators{state, store};
  ChannelState channels{state, store, indicators};
};

TEST_F(ChannelStateTest, InvertStoredStateLptShareAndLamp) {
  struct Case {
    int invert;
    int channel;
    int on;
    int stored;
    int lptData;
    int lptControl;
  };
  // Channels 4..11 set data bits 0..7 (5 gives 2, 11 gives 128). Lighting 12, 13 or 15 clears a
  // bit of the resting control 11, and 14 sets bit 2, giving 15. Channels 3 and 16 have no
  // register share. Under invert the stored state is the opposite of `on`, and any nonzero `on`,
  // such as 7, counts as on.
  const Case cases[] = {
      {0, 5, 1, 1, 2, 11},    {1, 5, 0, 1, 2, 11},  {1, 5, 1, 0, 0, 11},  {0, 5, 0, 0, 0, 11},  {0, 4, 7, 1, 1, 11},
      {0, 11, 1, 1, 128, 11}, {0, 12, 1, 1, 0, 10}, {0, 13, 1, 1, 0, 9},  {0, 14, 1, 1, 0, 15}, {0, 15, 1, 1, 0, 3},
      {0, 3, 1, 1, 0, 11},    {0, 16, 1, 1, 0, 11}, {1, 14, 0, 1, 0, 15},
  };
  for (const Case& c : cases) {
    const std::string what = "invert " + std::to_string(c.invert) + ", SetChannel(" + std::to_string(c.channel) + ", " +
                             std::to_string(c.on) + ")";
    store.SetState(InvertToggle, c.invert);
    // Each case starts a new pass, so only this channel's share shows in the registers.
    channels.BeginPass();
    channels.SetChannel(c.channel, c.on);
    EXPECT_EQ(state.ChannelOn[c.channel].load(), c.stored) << what;
    EXPECT_EQ(Lpt().data, c.lptData) << what;
    EXPECT_EQ(Lpt().control, c.lptControl) << what;
    // The lamp takes the channel's own colour when stored on, else colour 0.
    EXPECT_EQ(LampPixel(c.channel), PixelOf(state.ChannelColours[c.stored ? c.channel : 0])) << what;
  }
}

TEST_F(ChannelStateTest, LptValuesWithAllChannelsLit) {
  channels.BeginPass();
  for (int k = 1; k <= kChannelCount; ++k) channels.SetChannel(k, 1);
  EXPECT_EQ(Lpt().data, 255);
  // Control 4 is the four-bit inverse of the resting 11: three bits cleared and bit 2 set.
  EXPECT_EQ(Lpt().control, 4);
  channels.BeginPass();
  EXPECT_EQ(Lpt().data, 0);
  EXPECT_EQ(Lpt().control, 11);
}

TEST_F(ChannelStateTest, AllChannelsFormUnderInvertLightsEveryChannelButShowsTheOffColour) {
  state.ChannelColours[0] = Rgb(1, 1, 1);
  store.SetState(InvertToggle, 1);
  channels.BeginPass();
  // Channel 0 stands for all channels. Under invert, switching all off stores every channel, 0
  // included, as on, yet the lamps show colour 0 and the registers stay at rest.
  channels.SetChannel(0, 0);
  for (int k = 0; k <= kChannelCount; ++k) EXPECT_EQ(state.ChannelOn[k].load(), 1) << "channel " << k;
  for (int k = 1; k <= kChannelCount; ++k) EXPECT_EQ(LampPixel(k), PixelOf(Rgb(1, 1, 1))) << "lamp " << k;
  EXPECT_EQ(Lpt().data, 0);
  EXPECT_EQ(Lpt().control, 11);
}

TEST_F(ChannelStateTest, ChannelsBeyond18ChangeNothing) {
  channels.SetChannel(0, 1);
  channels.BeginPass();
  // Drains the changes so far, so the empty check below covers only the out-of-range calls.
  store.TakeChanges();
  channels.SetChannel(19, 0);
  channels.SetChannel(-1, 0);
  for (int k = 0; k <= kChannelCount; ++k) EXPECT_EQ(state.ChannelOn[k].load(), 1);
  EXPECT_TRUE(store.TakeChanges().empty());
  EXPECT_EQ(Lpt().data, 0);
  EXPECT_EQ(Lpt().control, 11);
}

TEST_F(ChannelStateTest, EachPinDrivesItsBitBehindThePortTag) {
  // Pin p alone lit: the three bytes {C, B, D}.
  const UsbPortBytes expected[kChannelCount] = {
      {0, 64, 129},  {0, 64, 130},  {0, 64, 132}, {0, 64, 136}, {0, 64, 144}, {0, 64, 160},
      {0, 96, 128},  {0, 72, 128},  {0, 66, 128}, {0, 65, 128}, {0, 80, 128}, {0, 68, 128},
      {32, 64, 128}, {16, 64, 128}, {8, 64, 128}, {4, 64, 128}, {1, 64, 128}, {2, 64, 128},
  };
  // SetChannel(0, 0) first turns every channel off so only this pin's bit shows; B and D keep 64
  // and 128 set in every row, C none.
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    channels.SetChannel(0, 0);
    channels.SetChannel(pin, 1);
    const UsbPortBytes bytes = PortBytes();
    EXPECT_EQ(bytes.c, expected[pin - 1].c) << "pin " << pin;
    EXPECT_EQ(bytes.b, expected[pin - 1].b) << "pin " << pin;
    EXPECT_EQ(bytes.d, expected[pin - 1].d) << "pin " << pin;
  }
  for (int k = 1; k <= kChannelCount; ++k) channels.SetChannel(k, 1);
  const UsbPortBytes all = PortBytes();
  // All 18 lit sets six bits in each byte: D 128+63, B 64+63, C 63.
  EXPECT_EQ(all.d, 191);
  EXPECT_EQ(all.b, 127);
  EXPECT_EQ(all.c, 63);
}

TEST_F(ChannelStateTest, PinsSharingAChannelAndPinsOnItemZero) {
  channels.SetChannel(0, 0);
  store.SetState(PinComboId(1), 7);
  store.SetState(PinComboId(13), 7);
  // Channel 7 now lights pins 1 and 13 as well as pin 7, which still maps to it.
  channels.SetChannel(7, 1);
  UsbPortBytes bytes = PortBytes();
  EXPECT_EQ(bytes.d, 128 + 1);
  EXPECT_EQ(bytes.b, 64 + 32) << "pin 7 drives channel 7 too";
  EXPECT_EQ(bytes.c, 32);

  // Item 0 follows the last all-channels call: off normally, on under invert.
  AssignAllPins(0);
  channels.SetChannel(0, 0);
  bytes = PortBytes();
  EXPECT_EQ(bytes.c, 0);
  EXPECT_EQ(bytes.b, 64);
  EXPECT_EQ(bytes.d, 128);
  store.SetState(InvertToggle, 1);
  channels.SetChannel(0, 0);
  bytes = PortBytes();
  // Under invert all-off lights every bit, the same bytes as all 18 channels on.
  EXPECT_EQ(bytes.c, 63);
  EXPECT_EQ(bytes.b, 127);
  EXPECT_EQ(bytes.d, 191);
}

TEST_F(ChannelStateTest, PinWithoutSelectionSendsZero) {
  for (int k = 0; k <= kChannelCount; ++k) channels.SetChannel(k, 1);
  store.SetState(PinComboId(1), 19);  // outside the items: no selection
  store.SetState(PinComboId(18), -1);
  store.ClearItems(PinComboId(10));
  // Pins 1, 10 and 18 each lose their bit: 1 in D, 10 in B, and 18 as 2 in C.
  const UsbPortBytes bytes = PortBytes();
  EXPECT_EQ(bytes.d, 191 - 1);
  EXPECT_EQ(bytes.b, 127 - 1);
  EXPECT_EQ(bytes.c, 63 - 2);
}

}  // namespace
}  // namespace glimmora

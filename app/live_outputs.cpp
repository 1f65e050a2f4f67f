/*
 * Builds the outputs part of the tray tooltip. ShowLiveOutputs reads which outputs are live from
 * the context, and LiveOutputsText joins their names in a fixed order.
 */
#include "app/live_outputs.h"

#include "app/app_context.h"
#include "core/control_ids.h"
#include "core/language_keys.h"
#include "settings/language.h"

namespace glimmora {

std::string LiveOutputsText(const LiveOutputs& live, const LanguageTexts& texts) {
  std::string text;
  // Puts ", " before every name except the first: with only usb and dmx set, the text is "USB,
  // DMX".
  const auto add = [&text](const std::string& name) { text += (text.empty() ? "" : ", ") + name; };
  if (live.usb) add("USB");
  if (live.lpt) add("LPT");
  if (live.keyboard) add(texts.Text(kTextKeyboardOutput));
  if (live.dmx) add("DMX");
  return text.empty() ? texts.Text(kTextNoOutputs) : text;
}

void ShowLiveOutputs(AppContext& context) {
  // Without a tray there is no tooltip to set, so nothing is read.
  if (!context.tray) return;
  LiveOutputs live;
  live.usb = context.state.UsbPresent != 0;
  // LPT counts only when its toggle is on, the port library object exists and it reaches a port.
  live.lpt = context.store.State(LptToggle) != 0 && context.port && context.port->PortPresent();
  live.keyboard = context.store.State(KeyboardToggle) != 0;
  live.dmx = context.dmx && context.dmx->Connected();
  context.tray->SetTooltipPart(TooltipPart::Outputs, LiveOutputsText(live, context.texts));
}

}  // namespace glimmora

// The outputs that are live, as the tray icon's tooltip names them: "USB, LPT, keyboard, DMX"
// (the keyboard in the language in force, "ac64"), or "ac63" ("no output connected").
//
// Thread: main thread.
#pragma once

#include <string>

namespace glimmora {

class LanguageTexts;
struct AppContext;

struct LiveOutputs {
  bool usb = false;       // the USB controller is connected
  bool lpt = false;       // LptToggle is on and the port library reaches a port
  bool keyboard = false;  // KeyboardToggle is on
  bool dmx = false;       // the DMX library's frames reach olad
};

// Windows-1251.
std::string LiveOutputsText(const LiveOutputs& live, const LanguageTexts& texts);

// Names the live outputs in the tray icon's tooltip ("Glimmora · USB, DMX").
void ShowLiveOutputs(AppContext& context);

}  // namespace glimmora

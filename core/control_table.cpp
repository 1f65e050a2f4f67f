/*
 * Builds the main window's control table once, at compile time, and serves it as a span and by
 * identifier lookup. Small row makers fill the fields a kind does not use with zeros and nulls,
 * and they look up built-in texts and tooltips by language key. A key without a row, or a count
 * other than 92 rows, makes the constant evaluation fail and so stops the build. Loops lay out the
 * threshold bars, pin labels, pin lists and band images from their index.
 */
#include "core/control_table.h"

#include <array>

#include "core/control_ids.h"
#include "core/language_keys.h"

namespace glimmora {

const char* const kBandLabels[18] = {"13",  "16",  "24",  "35",   "53",   "79",   "118",  "178",  "267",
                                     "400", "600", "900", "1350", "2024", "3036", "4554", "6830", "10250"};

constexpr const char* kPinNames[18] = {"PD0", "PD1", "PD3", "PD5", "PD6", "PD7", "PB0", "PB1", "PB2",
                                       "PB3", "PB4", "PB5", "PC0", "PC1", "PC2", "PC3", "PC4", "PC5"};

namespace {

using K = ControlKind;
constexpr std::uint32_t kRed = 255;
// With red in the low byte, as the store keeps colours, 255 is red alone, and 16711680 is
// 0xFF0000, the third byte alone, which in that order is blue.
constexpr std::uint32_t kBlue = 16711680;

// The built-in tooltip of a key, none without one.
constexpr const char* Tip(const char* tipKey) { return tipKey != nullptr ? BuiltInTextUtf8(tipKey) : nullptr; }

// Fields a bar does not use stay empty: no text or text key, colour 0 and left alignment; initial
// is the starting position within min..max.
constexpr ControlRow Bar(int id, const char* name, K kind, int x, int y, int w, int h, int min, int max, int page,
                         int initial, const char* tipKey, bool right = false) {
  return {id,    name,   kind,        x,    y, w, h, min, max, page, initial, nullptr, nullptr, 0, Alignment::Left,
          false, tipKey, Tip(tipKey), right};
}

// text: the button's text that is never translated; a button with a textKey takes the key's.
constexpr ControlRow Button(int id, const char* name, K kind, int x, int y, int w, int h, const char* text,
                            const char* textKey, const char* tipKey, bool right = false) {
  ControlRow row{id,    name,   kind,        x,    y, w, h, 0, 0, 0, 0, text, textKey, 0, Alignment::Left,
                 false, tipKey, Tip(tipKey), right};
  // A translated button shows its key's built-in text whatever `text` was passed, so a row's text
  // and textKey never disagree.
  if (textKey != nullptr) row.text = BuiltInTextUtf8(textKey);
  return row;
}

// Lists have no range; initial -1 means no selection, and in this table only ModeCombo and
// EffectCombo pass 0.
constexpr ControlRow List(int id, const char* name, int x, int y, int w, int h, const char* tipKey, bool right,
                          int initial = -1) {
  return {id,      name, K::DropDownList, x,     y,      w,           h,    0, 0, 0, initial, nullptr,
          nullptr, 0,    Alignment::Left, false, tipKey, Tip(tipKey), right};
}

// Labels carry their text and colour directly, with no text key or tooltip.
constexpr ControlRow Label(int id, const char* name, int x, int y, int w, int h, const char* text, std::uint32_t colour,
                           Alignment align, bool sunken, bool right) {
  return {id, name, K::TextLabel, x,      y,     w,      h,       0,       0,    0,
          0,  text, nullptr,      colour, align, sunken, nullptr, nullptr, right};
}

constexpr const char* kThresholdNames[18] = {
    "ThresholdBar1",  "ThresholdBar2",  "ThresholdBar3",  "ThresholdBar4",  "ThresholdBar5",  "ThresholdBar6",
    "ThresholdBar7",  "ThresholdBar8",  "ThresholdBar9",  "ThresholdBar10", "ThresholdBar11", "ThresholdBar12",
    "ThresholdBar13", "ThresholdBar14", "ThresholdBar15", "ThresholdBar16", "ThresholdBar17", "ThresholdBar18"};
constexpr const char* kPinComboNames[18] = {"PinCombo1",  "PinCombo2",  "PinCombo3",  "PinCombo4",  "PinCombo5",
                                            "PinCombo6",  "PinCombo7",  "PinCombo8",  "PinCombo9",  "PinCombo10",
                                            "PinCombo11", "PinCombo12", "PinCombo13", "PinCombo14", "PinCombo15",
                                            "PinCombo16", "PinCombo17", "PinCombo18"};
constexpr const char* kBandImageNames[18] = {"BandImage1",  "BandImage2",  "BandImage3",  "BandImage4",  "BandImage5",
                                             "BandImage6",  "BandImage7",  "BandImage8",  "BandImage9",  "BandImage10",
                                             "BandImage11", "BandImage12", "BandImage13", "BandImage14", "BandImage15",
                                             "BandImage16", "BandImage17", "BandImage18"};

// Pins 1..9 stand in the left column of the panel, 10..18 in the right one.
constexpr int PinColumnX(int pin) { return pin <= 9 ? 0 : 80; }
// Rows are 22 pixels apart and restart at the top for pin 10: pins 1 and 10 give 0, pins 9 and 18
// give 176.
constexpr int PinRowY(int pin) { return 22 * ((pin - 1) % 9); }

// Fills rows in creation order; n counts them so that the final check proves every one of the 92
// slots was written.
constexpr std::array<ControlRow, 92> BuildTable() {
  std::array<ControlRow, 92> t{};
  int n = 0;
  for (int k = 1; k <= 18; ++k) {
    // Bar k stands 9 pixels right of bar k-1, so bar 1 is at x 10 and bar 18 at x 163; each runs
    // 0..39 with page 1 and starts at 15.
    t[n++] = Bar(ThresholdBarId(k), kThresholdNames[k - 1], K::VerticalScrollBar, 10 + 9 * (k - 1), 117, 8, 80, 0, 39,
                 1, 15, nullptr);
  }
  // Its selection is the light mode, 0 until a preset names another.
  t[n++] = List(ModeCombo, "ModeCombo", 3, 238, 80, 20, kTextModeTip, false, 0);
  t[n++] = Bar(BrightBar, "BrightBar", K::HorizontalScrollBar, 10, 218, 80, 16, 0, 15, 3, 11, kTextBrightnessTip);
  t[n++] = Bar(StepBar, "StepBar", K::HorizontalScrollBar, 90, 218, 80, 16, 0, 255, 10, 40, kTextStepTip);
  t[n++] = Bar(LevelBar, "LevelBar", K::HorizontalScrollBar, 10, 200, 80, 16, 0, 60, 10, 35, kTextLevelTip);
  // Unlike the other horizontal bars, this one's range starts at 1.
  t[n++] = Bar(AruBar, "AruBar", K::HorizontalScrollBar, 90, 200, 80, 16, 1, 60, 10, 35, kTextAgcTip);
  t[n++] = Button(KeyboardToggle, "KeyboardToggle", K::ToggleButton, 278, 260, 57, 20, nullptr, kTextKeyboardButton,
                  kTextKeyboardTip, true);
  t[n++] = Button(LptToggle, "LptToggle", K::ToggleButton, 181, 260, 57, 20, "LPT", nullptr, kTextLptTip, true);
  t[n++] =
      Button(InvertToggle, "InvertToggle", K::ToggleButton, 3, 260, 57, 20, nullptr, kTextInvertButton, kTextInvertTip);
  t[n++] = Button(ExpandButton, "ExpandButton", K::PushButton, 119, 260, 57, 20, "<     >", nullptr, kTextExpandTip);
  t[n++] = Button(MidpointButton, "MidpointButton", K::PushButton, 61, 260, 57, 20, "0", nullptr, kTextMidpointTip);
  t[n++] = Button(AutostartAddButton, "AutostartAddButton", K::ImageButton, 181, 5, 25, 25, nullptr, nullptr,
                  kTextAutostartAddTip, true);
  t[n++] = Button(AutostartRemoveButton, "AutostartRemoveButton", K::ImageButton, 211, 5, 25, 25, nullptr, nullptr,
                  kTextAutostartRemoveTip, true);
  t[n++] = Button(LoadEffectsButton, "LoadEffectsButton", K::ImageButton, 87, 5, 25, 25, nullptr, nullptr,
                  kTextLoadEffectsTip);
  t[n++] = Bar(EffectSpeedBar, "EffectSpeedBar", K::TrackBar, 5, 5, 80, 20, 0, 5, 1, 0, kTextEffectSpeedTip);
  t[n++] = Label(UsbStatusLabel, "UsbStatusLabel", 119, 8, 57, 18, "USBOFF", kRed, Alignment::Centre, true, false);
  t[n++] =
      Label(MakerLabel, "MakerLabel", 241, 10, 100, 18, "Vestrel Studio 2012", kBlue, Alignment::Left, false, true);
  t[n++] = Label(VersionLabel, "VersionLabel", 243, 264, 35, 18, "v.2.14", kBlue, Alignment::Left, false, true);
  t[n++] = List(PresetCombo, "PresetCombo", 181, 238, 75, 20, kTextPresetsTip, true);
  t[n++] = List(LanguageCombo, "LanguageCombo", 260, 238, 75, 20, kTextLanguageTip, true);
  t[n++] = List(EffectCombo, "EffectCombo", 83, 238, 93, 20, kTextRunningLightsTip, false, 0);
  // Pin labels take the identifiers 46..63, alternating between the two columns.
  for (int id = PinLabelFirst; id <= PinLabelLast; ++id) {
    // With the first identifier 46 even, even identifiers take the left column's pins and odd ones
    // the right column's: 46 gives pin 1, 47 pin 10, 48 pin 2, 63 pin 18.
    const int pin = id % 2 == 0 ? (id - 46) / 2 + 1 : (id - 47) / 2 + 10;
    // Each label sits beside its pin's list: the label at x 181 and y 39, the list at x 205 and y
    // 35, both shifted by the same column and row offsets.
    t[n++] = Label(id, "PinLabel", 181 + PinColumnX(pin), 39 + PinRowY(pin), 22, 16, kPinNames[pin - 1], 0,
                   Alignment::Left, false, true);
  }
  for (int pin = 1; pin <= 18; ++pin) {
    t[n++] = List(PinComboId(pin), kPinComboNames[pin - 1], 205 + PinColumnX(pin), 35 + PinRowY(pin), 50, 20,
                  kTextPinFilterTip, true);
  }
  for (int k = 1; k <= 18; ++k) {
    // Band image k shares bar k's x and covers y 35..114, just above the threshold bars at 117; an
    // image control takes no range, text, tooltip or right panel.
    t[n++] = {BandImageId(k),
              kBandImageNames[k - 1],
              K::ImageControl,
              10 + 9 * (k - 1),
              35,
              8,
              80,
              0,
              0,
              0,
              0,
              nullptr,
              nullptr,
              0,
              Alignment::Left,
              false,
              nullptr,
              nullptr,
              false};
  }
  // A throw during constant evaluation keeps kControls below from being a constant, so adding or
  // removing a row without changing 92 fails the build.
  if (n != 92) throw "control table size";
  return t;
}

constexpr std::array<ControlRow, 92> kControls = BuildTable();

}  // namespace

// The span views the static table, so its rows stay valid for the whole run.
std::span<const ControlRow> MainWindowControls() { return kControls; }

// Linear search over the 92 rows; the first row with the identifier wins, and an unknown
// identifier yields nullptr.
const ControlRow* FindControl(int id) {
  for (const ControlRow& c : kControls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

}  // namespace glimmora

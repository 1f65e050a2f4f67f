/*
 * Keeps the state of every control (value, range, text, tooltip, colour, list items, picture) in
 * one vector indexed by control id, with one mutex, so the engine and the GUI can read and set
 * controls from different threads. Each setter checks its input against the control's kind and
 * returns without effect when the stored value would not change; otherwise it marks the id
 * changed. Only the first mark since the last TakeChanges calls the change notifier, and it does
 * so after the lock is released. The GUI then calls TakeChanges to collect the changed ids and
 * clear the marks.
 */
#include "core/control_store.h"

#include <algorithm>

#include "core/codepage.h"
#include "core/control_ids.h"

namespace glimmora {
namespace {

// Lists whose selection is a number of its own, which a change of the items leaves as it is:
// the light mode and the effect item (see SelectNumber).
bool SelectsByNumber(int id) { return id == ModeCombo || id == EffectCombo; }

}  // namespace

// Both vectors get kMaxControlId + 1 slots, so every id from 0 to 400 indexes them directly; only
// ids in the main window's table get exists set, and Find treats every other slot as no control.
ControlStore::ControlStore() : controls_(kMaxControlId + 1), changed_(kMaxControlId + 1, false) {
  for (const ControlRow& row : MainWindowControls()) {
    Control& c = controls_[row.id];
    c.exists = true;
    c.kind = row.kind;
    c.min = row.min;
    c.max = row.max;
    c.value = row.initial;
    if (row.text) c.text = Cp1251FromUtf8(row.text);
    if (row.tooltip) c.tooltip = Cp1251FromUtf8(row.tooltip);
    c.colour = row.colour;
  }
}

// Returns null for ids outside 0..kMaxControlId or never created. It takes no lock itself; every
// caller shown holds mutex_ around it.
ControlStore::Control* ControlStore::Find(int id) {
  if (id < 0 || id > kMaxControlId || !controls_[id].exists) return nullptr;
  return &controls_[id];
}

const ControlStore::Control* ControlStore::Find(int id) const {
  if (id < 0 || id > kMaxControlId || !controls_[id].exists) return nullptr;
  return &controls_[id];
}

// The caller holds mutex_ and has already passed id through Find. Returns true only for the first
// change since the last TakeChanges, so a burst of setter calls wakes the GUI once.
bool ControlStore::MarkChanged(int id) {
  changed_[id] = true;
  const bool first = !anyChanged_;
  anyChanged_ = true;
  return first;
}

// The notifier is copied under the lock and called after the lock is released, so the callback
// runs without mutex_ held and may call back into the store.
void ControlStore::Notify(bool first) {
  if (!first) return;
  std::function<void()> notify;
  {
    std::lock_guard lock(mutex_);
    notify = notify_;
  }
  if (notify) notify();
}

int ControlStore::State(int id) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(id);
  return c ? c->value : 0;
}

// Examples: a track bar with range 0..100 given 150 stores 100; a drop-down list with 3 items
// given 5 stores -1 (no selection); a toggle given 7 stores 1. Any other kind, such as a label or
// an image, returns without storing or marking.
void ControlStore::SetState(int id, int value) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c) return;
    switch (c->kind) {
      case ControlKind::VerticalScrollBar:
      case ControlKind::HorizontalScrollBar:
      case ControlKind::TrackBar:
        value = std::clamp(value, c->min, c->max);
        break;
      case ControlKind::DropDownList:
        if (value < 0 || value >= static_cast<int>(c->items.size())) value = -1;
        break;
      case ControlKind::ToggleButton:
        value = value != 0 ? 1 : 0;
        break;
      default:
        return;
    }
    if (c->value == value) return;
    c->value = value;
    first = MarkChanged(id);
  }
  Notify(first);
}

// Unlike SetState, the number is not checked against the item count, so a list can hold a
// selection number while its items are being replaced or are not there yet.
void ControlStore::SelectNumber(int id, int number) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c || c->kind != ControlKind::DropDownList || c->value == number) return;
    c->value = number;
    first = MarkChanged(id);
  }
  Notify(first);
}

std::string ControlStore::Text(int id) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(id);
  if (!c) return {};
  // A drop-down list's text is its selected item, or empty when the selection is -1 or past the
  // end; its own text field is not returned.
  if (c->kind == ControlKind::DropDownList) {
    return c->value >= 0 && c->value < static_cast<int>(c->items.size()) ? c->items[c->value] : std::string();
  }
  return c->text;
}

void ControlStore::SetText(int id, std::string_view text) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c || c->text == text) return;
    c->text.assign(text);
    first = MarkChanged(id);
  }
  Notify(first);
}

void ControlStore::AddItem(int id, std::string_view text) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c || c->kind != ControlKind::DropDownList) return;
    c->items.emplace_back(text);
    first = MarkChanged(id);
  }
  Notify(first);
}

void ControlStore::SetItemText(int id, int index, std::string_view text) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c || c->kind != ControlKind::DropDownList || index < 0 || index >= static_cast<int>(c->items.size())) {
      return;
    }
    c->items[index].assign(text);
    // Renaming the selected item clears the selection, except for the mode and effect lists, whose
    // number stays as it was.
    if (c->value == index && !SelectsByNumber(id)) c->value = -1;
    first = MarkChanged(id);
  }
  Notify(first);
}

void ControlStore::ReplaceItemTexts(int id, std::span<const std::string> texts) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c || c->kind != ControlKind::DropDownList) return;
    const size_t n = std::min(texts.size(), c->items.size());
    std::copy_n(texts.begin(), n, c->items.begin());
    first = MarkChanged(id);
  }
  Notify(first);
}

void ControlStore::ClearItems(int id) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c || c->kind != ControlKind::DropDownList) return;
    c->items.clear();
    // The mode and effect lists keep their selection number even while empty.
    if (!SelectsByNumber(id)) c->value = -1;
    first = MarkChanged(id);
  }
  Notify(first);
}

void ControlStore::ReplaceItems(int id, std::span<const std::string_view> texts) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c || c->kind != ControlKind::DropDownList) return;
    c->items.assign(texts.begin(), texts.end());
    // As in ClearItems, other lists lose their selection because the old index may now name a
    // different item.
    if (!SelectsByNumber(id)) c->value = -1;
    first = MarkChanged(id);
  }
  Notify(first);
}

int ControlStore::ItemCount(int id) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(id);
  return c ? static_cast<int>(c->items.size()) : 0;
}

std::string ControlStore::ItemText(int id, int index) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(id);
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
  return c->items[index];
}

std::vector<std::string> ControlStore::Items(int id) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(id);
  return c ? c->items : std::vector<std::string>();
}

void ControlStore::SetTooltip(int id, std::string_view text) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c || c->tooltip == text) return;
    c->tooltip.assign(text);
    first = MarkChanged(id);
  }
  Notify(first);
}

std::string ControlStore::Tooltip(int id) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(id);
  return c ? c->tooltip : std::string();
}

void ControlStore::SetTextColour(int id, std::uint32_t colour) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c || c->colour == colour) return;
    c->colour = colour;
    first = MarkChanged(id);
  }
  Notify(first);
}

std::uint32_t ControlStore::TextColour(int id) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(id);
  return c ? c->colour : 0;
}

void ControlStore::SetPicture(int id, std::span<const std::uint32_t> pixels, int width, int height) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    Control* c = Find(id);
    if (!c || c->kind != ControlKind::ImageControl) return;
    // A redraw that changes no pixel is no change: the GUI is not woken for it.
    if (c->picture.width == width && c->picture.height == height && std::ranges::equal(c->picture.pixels, pixels)) {
      return;
    }
    c->picture.width = width;
    c->picture.height = height;
    c->picture.pixels.assign(pixels.begin(), pixels.end());
    first = MarkChanged(id);
  }
  Notify(first);
}

// An unknown id yields an empty 0×0 picture. Filling the caller's Picture lets assign reuse the
// storage that picture already holds.
void ControlStore::CopyPicture(int id, Picture& out) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(id);
  if (!c) {
    out.width = out.height = 0;
    out.pixels.clear();
    return;
  }
  out.width = c->picture.width;
  out.height = c->picture.height;
  out.pixels.assign(c->picture.pixels.begin(), c->picture.pixels.end());
}

int ControlStore::Minimum(int id) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(id);
  return c ? c->min : 0;
}

int ControlStore::Maximum(int id) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(id);
  return c ? c->max : 0;
}

void ControlStore::SetChangeNotifier(std::function<void()> notify) {
  std::lock_guard lock(mutex_);
  notify_ = std::move(notify);
}

// Returns the changed ids in ascending order and clears their marks; after this, the next change
// calls the notifier again. When nothing has changed, anyChanged_ spares the scan of all 401
// slots.
std::vector<int> ControlStore::TakeChanges() {
  std::lock_guard lock(mutex_);
  std::vector<int> ids;
  if (!anyChanged_) return ids;
  for (int id = 0; id <= kMaxControlId; ++id) {
    if (changed_[id]) {
      ids.push_back(id);
      changed_[id] = false;
    }
  }
  anyChanged_ = false;
  return ids;
}

}  // namespace glimmora

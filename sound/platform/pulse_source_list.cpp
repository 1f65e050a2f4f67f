/*
 * Gathers the server's sources into a private list while one request is being answered, and
 * publishes that list under the mutex only when the answer ends in full. A request made in the
 * meantime is kept as a single repeat. Forget drops a request that is under way and leaves the
 * published list as it was.
 */
#include "sound/platform/pulse_source_list.h"

#include <utility>

namespace glimmora {

std::vector<SoundSourceEntry> PulseSourceList::Sources() const {
  std::lock_guard lock(mutex_);
  return sources_;
}

void PulseSourceList::Keep(std::vector<SoundSourceEntry> sources) {
  std::lock_guard lock(mutex_);
  sources_ = std::move(sources);
}

void PulseSourceList::List(pa_context* context) {
  if (listing_) {
    listAgain_ = true;
    return;
  }
  pa_operation* operation = pa_context_get_source_info_list(context, &PulseSourceList::OnSource, this);
  if (operation == nullptr) return;
  listing_ = true;
  listed_.clear();
  pa_operation_unref(operation);
}

void PulseSourceList::Forget() {
  listing_ = false;
  listAgain_ = false;
  listed_.clear();
}

void PulseSourceList::OnSource(pa_context* context, const pa_source_info* source, int last, void* self) {
  auto* list = static_cast<PulseSourceList*>(self);
  if (last == 0 && source != nullptr) {
    const char* description = source->description != nullptr ? source->description : source->name;
    list->listed_.push_back({source->name, description});
    return;
  }
  list->listing_ = false;
  // An answer that ends in failure (last < 0) leaves the last full list published.
  if (last > 0) list->Keep(std::move(list->listed_));
  list->listed_.clear();
  if (list->listAgain_) {
    list->listAgain_ = false;
    list->List(context);
  }
}

}  // namespace glimmora

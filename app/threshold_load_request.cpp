#include "app/threshold_load_request.h"

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/light_modes.h"
#include "core/process_state.h"
#include "settings/thresholds.h"

namespace glimmora {

void ThresholdLoadRequest::Ask() {
  if (queued_.exchange(true)) return;
  QMetaObject::invokeMethod(this, "Load", Qt::QueuedConnection);
}

// The mode may have changed, or a command loaded the thresholds, since the engine asked.
void ThresholdLoadRequest::Load() {
  queued_ = false;
  if (UsesStoredThresholds(store_.State(ModeCombo)) && state_.ThresholdsLoaded == 0) LoadThresholds(state_, store_);
}

}  // namespace glimmora

/*
 * Holds pairs of alert word and note in arrival order behind one mutex, until DeliverFieldAlerts
 * takes the whole batch or DropFieldAlerts empties it.
 */
#include "field/field_alerts.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/log_file.h"
#include "engine/platform_hooks.h"
#include "settings/settings_blocks.h"

namespace {

std::mutex gAlertsLock;
std::vector<std::pair<std::string, std::string>> gAlerts;

}  // namespace

// The alert must not be null. A null note is kept as an empty one, so both count as the same entry
// when duplicates are sought.
void QueueFieldAlert(const char* alert, const char* note) {
  std::lock_guard<std::mutex> hold(gAlertsLock);
  // A reconnection every 2 s must not pile up the same words.
  for (const auto& kept : gAlerts)
    if (kept.first == alert && kept.second == (note ? note : "")) return;
  gAlerts.emplace_back(alert, note ? note : "");
}

void DeliverFieldAlerts() {
  std::vector<std::pair<std::string, std::string>> taken;
  {
    std::lock_guard<std::mutex> hold(gAlertsLock);
    // Swapping empties the queue under the lock; the hooks then run without it, so they cannot
    // hold up a thread that is queueing.
    taken.swap(gAlerts);
  }
  for (const auto& [alert, note] : taken) {
    // While the status is off the word is dropped, not kept for later.
    if (gStatusEnabled) gPlatformHooks.AddStatusAlert(alert.c_str());
    if (!note.empty()) QueueLogNote(note.c_str());
  }
}

void DropFieldAlerts() {
  std::lock_guard<std::mutex> hold(gAlertsLock);
  gAlerts.clear();
}

int QueuedFieldAlertCount() {
  std::lock_guard<std::mutex> hold(gAlertsLock);
  return static_cast<int>(gAlerts.size());
}

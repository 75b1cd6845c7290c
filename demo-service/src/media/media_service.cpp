/*
 * Keeps one media store per service and fills it lazily: the first call to store() takes a fleet
 * snapshot, builds the seeded set plus extra working-day media for one busy machine, and loads it
 * into the store under the seed mutex. A background thread can make that first call early, and
 * reset() only clears the seeded flag so the next store() call reseeds with a fresh `now`.
 * start_media wires reset and machine deletion from the shared state to the service through weak
 * pointers.
 */
#include "media/media_service.hpp"

#include "media/media_seed.hpp"
#include "media/working_days_seed.hpp"

#include <iterator>

namespace vt::demo::media {

media_service::media_service(service_state& state, std::shared_ptr<media_library> library)
    : m_state(state), m_library(library ? std::move(library) : std::make_shared<media_library>()) {}

media_store& media_service::store() {
  // The seed mutex is held for the whole seeding, so a route calling store() while the background
  // thread seeds waits until the set is loaded rather than seeing an empty store.
  std::lock_guard lock{m_seed_mutex};
  if (!m_seeded) {
    const auto fleet = m_state.fleet.snapshot();
    const auto now = std::chrono::system_clock::now();
    auto set = seeded_media(fleet, m_state.config.seed, now, *m_library);
    if (const auto* busy = busy_machine(fleet)) {
      auto days = working_days_media(*busy, m_state.config.seed, now, *m_library);
      set.items.insert(set.items.end(), std::make_move_iterator(days.begin()),
                       std::make_move_iterator(days.end()));
    }
    m_store.replace(std::move(set.items), set.last_saved, std::move(set.last_saved_device));
    m_seeded = true;
  }
  return m_store;
}

void media_service::seed_in_background() {
  m_seeder = std::jthread([this] { store(); });
}

void media_service::reset() {
  std::lock_guard lock{m_seed_mutex};
  m_seeded = false;
}

void media_service::forget_machine(const std::string& vm_id) {
  std::lock_guard lock{m_seed_mutex};
  if (m_seeded) m_store.forget(vm_id);
}

std::shared_ptr<media_service> start_media(service_state& state, std::shared_ptr<media_library> library) {
  auto service = std::make_shared<media_service>(state, std::move(library));
  service->seed_in_background();
  // Both hooks hold weak pointers, so the shared state does not keep the service alive; after the
  // service is gone a hook does nothing.
  state.reset_hooks.push_back([weak = std::weak_ptr<media_service>(service)] {
    if (auto s = weak.lock()) s->reset();
  });
  state.machine_forgetting.on_forget(
      [weak = std::weak_ptr<media_service>(service)](const std::string& vm_id) {
        if (auto s = weak.lock()) s->forget_machine(vm_id);
      });
  return service;
}
}  // namespace vt::demo::media

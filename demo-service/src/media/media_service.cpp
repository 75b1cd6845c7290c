#include "media/media_service.hpp"

#include "media/media_seed.hpp"

namespace vt::demo::media {

media_service::media_service(service_state& state, std::shared_ptr<media_library> library)
    : m_state(state), m_library(library ? std::move(library) : std::make_shared<media_library>()) {}

media_store& media_service::store() {
  std::lock_guard lock{m_seed_mutex};
  if (!m_seeded) {
    auto set = seeded_media(m_state.fleet.snapshot(), m_state.config.seed, std::chrono::system_clock::now(),
                            *m_library);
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

#pragma once
// The media archive of the stand-in: its store, seeded on first use, and the
// hooks it keeps with the shared state (reset, a deleted machine's media).
// Its calls are media_routes.cpp; its test control media_test_control.cpp.
#include "http/router.hpp"
#include "media/media_library.hpp"
#include "media/media_store.hpp"
#include "routes/kit/route_family.hpp"
#include "state/service_state.hpp"

#include <memory>
#include <mutex>
#include <thread>

namespace vt::demo::media {

class media_service {
public:
  // The library may be shared (tests share one so pictures are encoded once).
  media_service(service_state& state, std::shared_ptr<media_library> library);

  // Back to the seeded set at the next call (so a reset costs nothing until media are used).
  void reset();
  // A deleted machine's media go with it. Before seeding there is nothing to
  // forget: the seed is drawn from the fleet as it is then.
  void forget_machine(const std::string& vm_id);

  // Makes the seeded set on a thread of its own now, so the first call does not
  // wait for a few hundred pictures to be encoded.
  void seed_in_background();

  // Seeds on first use; every route calls it before touching the store.
  media_store& store();
  media_library& library() { return *m_library; }
  service_state& shared() { return m_state; }

private:
  service_state& m_state;
  std::shared_ptr<media_library> m_library;
  media_store m_store;
  std::mutex m_seed_mutex;
  bool m_seeded = false;
  std::jthread m_seeder;  // last: joined before the rest goes
};

// The family: its routes hold the service alive as long as the router.
route_family media_routes(const std::shared_ptr<media_service>& media);
route_table media_test_control(const std::shared_ptr<media_service>& media);
// Browsing one workstation's media (part of the family above).
route_table screenshot_routes(const std::shared_ptr<media_service>& media);
route_table recording_routes(const std::shared_ptr<media_service>& media);
route_table screenshot_test_control(const std::shared_ptr<media_service>& media);

// Makes the service, hooks it to the shared state and starts seeding.
std::shared_ptr<media_service> start_media(service_state& state,
                                           std::shared_ptr<media_library> library = nullptr);
}  // namespace vt::demo::media

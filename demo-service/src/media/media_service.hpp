#pragma once
// The media archive of the stand-in: what the console's archiver calls
// (/api/media-archive/..., the download paths, /api/vms/{vmId}/media/clear), its
// test-control calls under /__test/media/, and the reset hook.
#include "http/router.hpp"
#include "media/media_library.hpp"
#include "media/media_store.hpp"
#include "state/service_state.hpp"

#include <memory>
#include <mutex>
#include <thread>

namespace vt::demo {
struct server_context;
}

namespace vt::demo::media {

class media_service {
public:
  // The library may be shared (tests share one so pictures are encoded once).
  media_service(service_state& state, std::shared_ptr<media_library> library);

  route_table routes();
  route_table test_control_routes();
  // Back to the seeded set at the next call (so a reset costs nothing until media are used).
  void reset();

  // Makes the seeded set on a thread of its own now, so the first call does not
  // wait for a few hundred pictures to be encoded.
  void seed_in_background();

  // Seeds on first use; every route calls it before touching the store.
  media_store& store();
  media_library& library() { return *m_library; }

private:
  service_state& m_state;
  std::shared_ptr<media_library> m_library;
  media_store m_store;
  std::mutex m_seed_mutex;
  bool m_seeded = false;
  std::jthread m_seeder; // last: joined before the rest goes
};

std::shared_ptr<media_service> register_media(server_context& ctx, service_state& state, bool test_control,
                                              std::shared_ptr<media_library> library = nullptr);
} // namespace vt::demo::media

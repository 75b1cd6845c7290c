/*
 * Decides whether this launch is the user's primary instance, using an flock on a lock file beside
 * a Unix socket. A launch that cannot take the lock connects to the socket, sends its encoded
 * activation and returns secondary. The lock holder binds the socket and serves it with a threaded
 * GLib socket service. That service reads each framed activation on a worker, answers "ok\n" and
 * passes the activation to the UI thread through an idle source.
 */
#include "app/instance_protocol.hpp"
#include "gtk_platform.hpp"
#include "instance_socket.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace varnel::gtk {

namespace {

constexpr int k_connect_attempts = 100;  // 100 x 50 ms: the first instance may still be starting

Error system_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, so a path exactly sizeof sun_path bytes long is
  // already too long.
  if (path.size() >= sizeof address.sun_path)
    return std::unexpected(Error{"the single-instance socket path is too long: " + path});
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Sends the activation and waits (bounded) for the running instance's acknowledgement.
bool forward(int fd, const std::string& message) {
  // Five-second send and receive timeouts stop a hung primary from holding this launch forever.
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  std::size_t sent = 0;
  while (sent < message.size()) {
    // MSG_NOSIGNAL turns a peer that has already closed into an error return instead of a SIGPIPE
    // that would end the process.
    ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  // Half-closing marks the end of the message. Any non-empty reply counts as the acknowledgement,
  // and its bytes are not inspected.
  shutdown(fd, SHUT_WR);
  char reply[8] = {};
  ssize_t n = recv(fd, reply, sizeof reply - 1, 0);
  return n > 0;
}

}  // namespace

// Only a primary has m_service set, so only it removes the socket file. Closing the lock
// descriptor releases the flock for the next launch.
UnixSocketInstance::~UnixSocketInstance() {
  if (m_service != nullptr) {
    g_socket_service_stop(G_SOCKET_SERVICE(m_service));
    g_socket_listener_close(G_SOCKET_LISTENER(m_service));
    g_object_unref(m_service);
    unlink(m_socket_path.c_str());
  }
  if (m_lock_fd >= 0) close(m_lock_fd);
}

Result<platform::InstanceRole>
UnixSocketInstance::claim_impl(const std::string& app_id, const platform::Activation& self,
                               std::function<void(platform::Activation)> on_activation) {
  if (m_service != nullptr) return std::unexpected(Error{"this process already claimed the instance"});
  auto dir = instance_dir();
  if (!dir) return std::unexpected(dir.error());
  const std::string socket_path = *dir + "/" + varnel::instance_socket_name(app_id, getuid());
  auto address = socket_address(socket_path);
  if (!address) return std::unexpected(address.error());

  // The lock decides who runs; the socket only carries activations. A crashed instance
  // releases its lock with its last file descriptor, so a leftover socket file is stale.
  const std::string lock_path = socket_path + ".lock";
  // The lock file is created 0600 and is not removed on teardown, because only the flock held on
  // it matters.
  int lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return std::unexpected(system_error("cannot open the single-instance lock"));

  auto encoded = varnel::encode_activation(self);
  if (!encoded) {
    close(lock_fd);
    return std::unexpected(encoded.error());
  }
  const std::string& message = *encoded;
  // Each pass tries the lock without blocking. While another process holds it, this launch tries
  // to connect and sleeps 50 ms when the holder is not listening yet. Example: a primary that
  // listens 300 ms after locking is reached on about the seventh pass.
  for (int attempt = 0; attempt < k_connect_attempts; ++attempt) {
    if (flock(lock_fd, LOCK_EX | LOCK_NB) == 0) break;  // we are the running instance
    if (errno != EWOULDBLOCK && errno != EINTR) {
      close(lock_fd);
      return std::unexpected(system_error("cannot lock the single-instance lock"));
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      close(lock_fd);
      return std::unexpected(system_error("cannot create a socket"));
    }
    // Once connected, the launch is secondary whatever forward returns.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
      forward(fd, message);
      close(fd);
      close(lock_fd);
      return platform::InstanceRole::secondary;
    }
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // After the hundredth failed connect, about five seconds in all, the launch fails instead of
    // becoming a second primary.
    if (attempt + 1 == k_connect_attempts) {
      close(lock_fd);
      return std::unexpected(Error{"VarnelTeam is already running but does not answer"});
    }
  }

  // Holding the lock means no live process serves this path, so a file left by a crashed instance
  // is removed before bind.
  unlink(socket_path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    close(lock_fd);
    return std::unexpected(system_error("cannot create a socket"));
  }
  // bind creates the socket file under the process mask. Mask 077 limits it to this user, and the
  // old mask is restored at once.
  const mode_t old_mask = umask(077);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  umask(old_mask);
  if (bound != 0 || listen(fd, 16) != 0) {
    auto error = system_error("cannot listen for other launches");
    close(fd);
    close(lock_fd);
    return std::unexpected(error);
  }
  GError* error = nullptr;
  GSocket* listening = g_socket_new_from_fd(fd, &error);
  if (listening == nullptr) {
    Error text = error->message;
    g_clear_error(&error);
    // g_socket_new_from_fd failed and took nothing, so the descriptor is closed here.
    close(fd);
    close(lock_fd);
    return std::unexpected(text);
  }
  // Reading a message happens on the service's thread so a stuck client never blocks the
  // UI; the activation itself is delivered on the UI thread.
  GSocketService* service = g_threaded_socket_service_new(2);
  if (!g_socket_listener_add_socket(G_SOCKET_LISTENER(service), listening, nullptr, &error)) {
    Error text = error->message;
    g_clear_error(&error);
    g_object_unref(listening);
    g_object_unref(service);
    close(lock_fd);
    return std::unexpected(text);
  }
  g_object_unref(listening);
  m_on_activation = std::move(on_activation);
  g_signal_connect(
      service, "run",
      G_CALLBACK(+[](GThreadedSocketService*, GSocketConnection* connection, GObject*,
                     gpointer data) -> gboolean {
        auto* self = static_cast<UnixSocketInstance*>(data);
        GSocket* socket = g_socket_connection_get_socket(connection);
        g_socket_set_timeout(socket, 5);
        GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
        std::string received;
        std::optional<std::size_t> frame_size;
        char buffer[4096];
        for (;;) {
          // Reading has two phases. First exactly the header is read, and activation_frame_size
          // turns it into the whole frame length; then reading continues up to that length, at
          // most 4096 bytes per read.
          const std::size_t want =
              (frame_size ? *frame_size : varnel::k_activation_header_size) - received.size();
          if (frame_size && want == 0) break;
          gssize n = g_input_stream_read(in, buffer, std::min(sizeof buffer, want), nullptr, nullptr);
          // With the five-second socket timeout, a silent client frees its worker thread after at
          // most that long.
          if (n <= 0) return TRUE;  // closed or timed out before a whole frame
          received.append(buffer, static_cast<std::size_t>(n));
          if (!frame_size) {
            auto size = varnel::activation_frame_size(received);
            if (!size) return TRUE;  // not one of ours: drop it
            frame_size = *size;
          }
        }
        auto activation = varnel::decode_activation(received);
        if (!activation) return TRUE;
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
        // The acknowledgement is sent before delivery, so the sending launch can exit as soon as
        // its frame is accepted.
        g_output_stream_write_all(out, "ok\n", 3, nullptr, nullptr, nullptr);
        struct Delivery {
          UnixSocketInstance* instance;
          platform::Activation activation;
        };
        // The idle source runs on the main loop. Its destroy notify frees the Delivery once the
        // source is removed.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer d) -> gboolean {
              auto* delivery = static_cast<Delivery*>(d);
              if (delivery->instance->m_on_activation)
                delivery->instance->m_on_activation(std::move(delivery->activation));
              return G_SOURCE_REMOVE;
            },
            new Delivery{self, std::move(*activation)}, [](gpointer d) { delete static_cast<Delivery*>(d); });
        return TRUE;
      }),
      this);
  g_socket_service_start(service);
  // Members are set only after every step succeeded, so a failed claim leaves the object
  // unclaimed.
  m_service = service;
  m_lock_fd = lock_fd;
  m_socket_path = socket_path;
  return platform::InstanceRole::primary;
}

}  // namespace varnel::gtk

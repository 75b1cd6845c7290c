/*
 * Runs the accept loop on its own thread from construction to destruction, serving one connection
 * at a time. answer reads the request head and parse splits it. The request is recorded under
 * m_mutex, and only then is the test's script called for the reply. The script runs on the server
 * thread, so anything it captures by reference must outlive the server. seen() copies the record
 * under the same lock, so a test can read it while the thread may still append.
 */
#pragma once
// A small HTTP/1.1 server on a loopback port for download tests: each connection carries
// one request, answered by a script the test gives. It records what it was asked, so a
// test can show that a request (and its token) never reached it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace varnel::testing {

struct SeenRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case
};

// The constructor makes positional brace forms such as ScriptedReply{401, "body"} work.
struct ScriptedReply {
  ScriptedReply(int status_, std::string body_,
                std::vector<std::pair<std::string, std::string>> headers_ = {},
                std::optional<std::size_t> content_length_ = std::nullopt)
      : status(status_),
        body(std::move(body_)),
        headers(std::move(headers_)),
        content_length(content_length_) {}
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Announced length when it differs from the body's (a body cut short).
  std::optional<std::size_t> content_length;
};

class LocalHttpServer {
public:
  using Script = std::function<ScriptedReply(const SeenRequest&)>;

  // The port is left at zero, so bind takes any free loopback port and getsockname reads back the
  // one chosen. The thread starts only once m_port is set.
  explicit LocalHttpServer(Script script) : m_script(std::move(script)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("cannot listen on loopback");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  // The flag is set before the shutdown so that the loop, woken by accept4 failing, does not wait
  // again. The join must come before the members the thread reads are destroyed.
  ~LocalHttpServer() {
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    m_thread.join();
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  std::vector<SeenRequest> seen() {
    std::lock_guard lock(m_mutex);
    return m_seen;
  }

private:
  // Connections are served strictly in turn, so a redirect's follow-up request is read only after
  // the previous reply has been sent and closed.
  void serve() {
    while (!m_stopping) {
      const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      answer(client);
      ::close(client);
    }
  }

  // Reads until the blank line that ends the head, and ignores any body. A peer that closes first
  // is neither recorded nor answered.
  void answer(int client) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    SeenRequest request = parse(head.substr(0, head.find("\r\n\r\n")));
    {
      std::lock_guard lock(m_mutex);
      m_seen.push_back(request);
    }
    const ScriptedReply reply = m_script(request);
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\nConnection: close\r\n";
    // A set content_length lies about the body. With 4000 announced and 1000 sent, the client sees
    // the connection end 3000 bytes early.
    out += "Content-Length: " + std::to_string(reply.content_length.value_or(reply.body.size())) + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    out += "\r\n";
    out += reply.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
      // MSG_NOSIGNAL turns a write to a hung-up client into an error instead of a SIGPIPE that
      // would end the test.
      const ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
    ::shutdown(client, SHUT_WR);
  }

  // The method runs up to the first space, and the target between the first and last space of the
  // request line. Header names are lowered, a later duplicate overwrites an earlier one, and lines
  // without a colon are skipped.
  static SeenRequest parse(const std::string& head) {
    SeenRequest request;
    std::size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    const auto space = first.find(' ');
    request.method = first.substr(0, space);
    // For "GET /api/x HTTP/1.1", space is 3 and rfind gives 10, so the target is the 6 bytes
    // "/api/x".
    request.target = first.substr(space + 1, first.rfind(' ') - space - 1);
    while (line_end != std::string::npos) {
      const std::size_t start = line_end + 2;
      line_end = head.find("\r\n", start);
      const std::string line =
          head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    return request;
  }

  Script m_script;
  int m_listener = -1;
  int m_port = 0;
  // Written by the destructor while the server thread reads it.
  std::atomic_bool m_stopping = false;
  std::mutex m_mutex;
  std::vector<SeenRequest> m_seen;
  std::thread m_thread;
};

}  // namespace varnel::testing

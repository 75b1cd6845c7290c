#pragma once
// Device certificates for the agents: a certificate authority made at start-up,
// and per machine the certificates it signed. Issuing makes a fresh key pair and
// hands it out once as a password-protected PKCS #12 file; only the certificate's
// facts are kept. Thread-safe through one mutex.
#include "state/fleet_store.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vt::demo {

struct device_certificate {
  std::string id;
  std::string vm_id;
  std::string thumbprint;  // SHA-1 of the DER certificate, upper-case hex
  std::string subject;     // "CN=<machine code>, O=VarnelTeam"
  std::string status;      // Active or Revoked
  std::chrono::system_clock::time_point issued;
  std::chrono::system_clock::time_point expires;
  std::optional<std::chrono::system_clock::time_point> revoked;
};

nlohmann::json to_json(const device_certificate& c);

struct issued_certificate {
  device_certificate certificate;
  std::string pfx;              // PKCS #12 bytes
  std::string export_password;  // hand it out once, never keep it
};

enum class revoke_outcome { revoked, unknown, already_revoked };

class certificate_store {
public:
  static constexpr std::chrono::days validity{365};

  explicit certificate_store(std::uint64_t seed);
  ~certificate_store();
  certificate_store(const certificate_store&) = delete;
  certificate_store& operator=(const certificate_store&) = delete;

  // Seeded certificates on the first machines: one active and one revoked on the
  // first, one past its expiry (still Active) on the third. The authority stays.
  void reset(const std::vector<vm_record>& fleet, std::chrono::system_clock::time_point now);

  // Signs a certificate for the machine (CN = its machine code) valid from `now`.
  issued_certificate issue(const vm_record& vm, std::chrono::system_clock::time_point now);
  std::vector<device_certificate> list(const std::string& vm_id) const;  // newest first
  revoke_outcome revoke(const std::string& certificate_id, std::chrono::system_clock::time_point now);
  std::optional<device_certificate> find(const std::string& certificate_id) const;
  void forget(const std::string& vm_id);

  // The authority's certificate, PEM, for checking what it signed.
  std::string authority_pem() const;

private:
  struct authority;
  issued_certificate make(const vm_record& vm, std::chrono::system_clock::time_point not_before,
                          std::chrono::system_clock::time_point not_after);

  mutable std::mutex m_mutex;
  std::uint64_t m_seed;
  std::unique_ptr<authority> m_ca;
  std::vector<device_certificate> m_certs;  // oldest first
};

// A fresh export password: 20 characters from an alphabet without look-alikes.
std::string random_export_password();
}  // namespace vt::demo

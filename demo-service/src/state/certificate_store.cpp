/*
 * Runs a small certificate authority with OpenSSL. The constructor makes a self-signed P-256
 * authority, and make signs a per-machine client certificate with it and packs the key, the
 * certificate and the authority into a password-protected PKCS #12 blob. issue and reset call make
 * and keep only the device_certificate facts in m_certs. list, find, revoke and forget work on
 * that vector under m_mutex. Any OpenSSL failure becomes std::runtime_error through check, before
 * anything is stored.
 */
#include "state/certificate_store.hpp"

#include "state/random_ids.hpp"
#include "state/seeded_random.hpp"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace vt::demo {
namespace {
using namespace std::chrono;
using json = nlohmann::json;

// Deleters that free OpenSSL objects on every path, including when check throws partway through.
struct pkey_free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct x509_free {
  void operator()(X509* p) const { X509_free(p); }
};
struct p12_free {
  void operator()(PKCS12* p) const { PKCS12_free(p); }
};
struct bn_free {
  void operator()(BIGNUM* p) const { BN_free(p); }
};
using pkey_ptr = std::unique_ptr<EVP_PKEY, pkey_free>;
using x509_ptr = std::unique_ptr<X509, x509_free>;

// Every OpenSSL step goes through here, and the message names the step that failed.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string{"certificate: "} + what);
}

pkey_ptr new_key() {
  pkey_ptr key{EVP_EC_gen("P-256")};
  check(key != nullptr, "key generation");
  return key;
}

void set_serial(X509* cert) {
  std::unique_ptr<BIGNUM, bn_free> bn{BN_new()};
  // Draws 127 random bits with the top bit free, so the serial is a positive integer below 2^127.
  check(bn && BN_rand(bn.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial");
  check(BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert)) != nullptr, "serial");
}

// The context names both issuer and subject because the key-identifier extensions read them:
// "hash" takes the subject's public key, and "keyid:always" copies the issuer's subject key
// identifier. The public key must therefore be set before this is called. X509_add_ext stores its
// own copy of the extension, so the local one is freed afterwards.
void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  check(ok, "extension");
}

void set_name(X509_NAME* name, const std::string& cn) {
  // The subject gets the given common name plus a fixed organisation entry.
  check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0) == 1 &&
            X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>("VarnelTeam"), -1, -1, 0) == 1,
        "name");
}

void set_validity(X509* cert, system_clock::time_point from, system_clock::time_point to) {
  check(ASN1_TIME_set(X509_getm_notBefore(cert), system_clock::to_time_t(from)) != nullptr &&
            ASN1_TIME_set(X509_getm_notAfter(cert), system_clock::to_time_t(to)) != nullptr,
        "validity");
}

// A SHA-1 digest over the signed DER form, written as upper-case hex. Each byte gives two digits,
// high nibble first, so 0xA7 becomes "A7" and the 20-byte digest becomes 40 characters.
std::string thumbprint_of(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  check(X509_digest(cert, EVP_sha1(), md, &len) == 1, "thumbprint");
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(hex[md[i] >> 4]);
    out.push_back(hex[md[i] & 15]);
  }
  return out;
}

// Certificate times hold only whole seconds, so stored times are truncated to match what was
// written into the certificate.
system_clock::time_point whole_seconds(system_clock::time_point t) { return time_point_cast<seconds>(t); }
}  // namespace

struct certificate_store::authority {
  pkey_ptr key;
  x509_ptr cert;
};

json to_json(const device_certificate& c) {
  return json{{"id", c.id},
              {"virtualMachineId", c.vm_id},
              {"thumbprint", c.thumbprint},
              {"subject", c.subject},
              {"status", c.status},
              {"issuedUtc", format_utc(c.issued)},
              {"expiresUtc", format_utc(c.expires)},
              {"revokedUtc", c.revoked ? json(format_utc(*c.revoked)) : json(nullptr)}};
}

std::string random_export_password() {
  static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  constexpr unsigned n = sizeof alphabet - 1;  // 57
  std::string out;
  // Rejection sampling: with 57 letters, 256 % 57 is 28, so bytes 228 to 255 are discarded and
  // bytes 0 to 227 map onto the alphabet exactly four times each. Fresh batches of 32 bytes are
  // drawn until 20 characters are kept.
  while (out.size() < 20) {
    unsigned char b[32];
    check(RAND_bytes(b, sizeof b) == 1, "randomness");
    for (unsigned char c : b)
      if (c < 256 - 256 % n && out.size() < 20)  // no bias towards the first letters
        out.push_back(alphabet[c % n]);
  }
  return out;
}

// The version value 2 means X.509 v3. The authority is its own issuer, and its key signs the
// certificate last, after every extension is in place.
certificate_store::certificate_store(std::uint64_t seed) : m_seed(seed), m_ca(std::make_unique<authority>()) {
  auto now = system_clock::now();
  m_ca->key = new_key();
  m_ca->cert.reset(X509_new());
  X509* ca = m_ca->cert.get();
  check(ca && X509_set_version(ca, 2) == 1, "authority");
  set_serial(ca);
  set_name(X509_get_subject_name(ca), "VarnelTeam Stand-in Device CA");
  check(X509_set_issuer_name(ca, X509_get_subject_name(ca)) == 1, "authority");
  // Backdated so the seeded certificates from last year fall inside its life.
  set_validity(ca, now - days{3 * 365}, now + days{10 * 365});
  check(X509_set_pubkey(ca, m_ca->key.get()) == 1, "authority");
  // pathlen:0 lets it sign end-entity certificates only. The subject key identifier added after it
  // is what keyid:always in make copies into each device certificate.
  add_ext(ca, ca, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  add_ext(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
  add_ext(ca, ca, NID_subject_key_identifier, "hash");
  check(X509_sign(ca, m_ca->key.get(), EVP_sha256()) > 0, "authority signature");
}

certificate_store::~certificate_store() = default;

// make reads m_ca and changes no stored state. Both of its callers run it while holding m_mutex.
issued_certificate certificate_store::make(const vm_record& vm, system_clock::time_point not_before,
                                           system_clock::time_point not_after) {
  auto key = new_key();
  x509_ptr cert{X509_new()};
  X509* x = cert.get();
  check(x && X509_set_version(x, 2) == 1, "certificate");
  set_serial(x);
  // The common name is the machine code, which is also the friendly name inside the PKCS #12.
  set_name(X509_get_subject_name(x), vm.vm_code);
  check(X509_set_issuer_name(x, X509_get_subject_name(m_ca->cert.get())) == 1, "certificate");
  set_validity(x, not_before, not_after);
  check(X509_set_pubkey(x, key.get()) == 1, "certificate");
  add_ext(x, m_ca->cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_ext(x, m_ca->cert.get(), NID_key_usage, "critical,digitalSignature");
  add_ext(x, m_ca->cert.get(), NID_ext_key_usage, "clientAuth");
  add_ext(x, m_ca->cert.get(), NID_authority_key_identifier, "keyid:always");
  // The certificate is signed with the authority's key, so it verifies against authority_pem.
  check(X509_sign(x, m_ca->key.get(), EVP_sha256()) > 0, "signature");

  issued_certificate out;
  out.export_password = random_export_password();
  // AES-256-CBC for key and certificates (PBES2, PBKDF2), SHA-256 MAC: what current
  // Windows and OpenSSL import, without the legacy RC2/3DES bags.
  STACK_OF(X509)* chain = sk_X509_new_null();
  // The chain carries the authority certificate, so an importer receives it along with the device
  // certificate. sk_X509_free releases only the stack, not the certificate, which stays owned by
  // m_ca.
  check(chain && sk_X509_push(chain, m_ca->cert.get()) > 0, "chain");
  // A mac_iter of -1 makes PKCS12_create leave out the MAC. PKCS12_set_mac below then adds one
  // with SHA-256 under the same password.
  std::unique_ptr<PKCS12, p12_free> p12{PKCS12_create(out.export_password.c_str(), vm.vm_code.c_str(),
                                                      key.get(), x, chain, NID_aes_256_cbc, NID_aes_256_cbc,
                                                      PKCS12_DEFAULT_ITER, -1, 0)};
  sk_X509_free(chain);
  check(p12 != nullptr, "PKCS #12");
  check(PKCS12_set_mac(p12.get(), out.export_password.c_str(), -1, nullptr, 0, PKCS12_DEFAULT_ITER,
                       EVP_sha256()) == 1,
        "PKCS #12 MAC");
  // The first call, with a null pointer, only measures the size. The second writes into pfx and
  // advances p, so the two lengths must agree.
  int len = i2d_PKCS12(p12.get(), nullptr);
  check(len > 0, "PKCS #12 encoding");
  out.pfx.resize(static_cast<std::size_t>(len));
  auto* p = reinterpret_cast<unsigned char*>(out.pfx.data());
  check(i2d_PKCS12(p12.get(), &p) == len, "PKCS #12 encoding");

  auto& c = out.certificate;
  c.vm_id = vm.id;
  // The thumbprint is taken after signing because the digest covers the signature as well.
  c.thumbprint = thumbprint_of(x);
  c.subject = "CN=" + vm.vm_code + ", O=VarnelTeam";
  c.status = "Active";
  c.issued = whole_seconds(not_before);
  c.expires = whole_seconds(not_after);
  return out;
}

void certificate_store::reset(const std::vector<vm_record>& fleet, system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  m_certs.clear();
  // Ids made here are drawn from rnd, which is built from the store seed; issue uses random_uuid
  // instead.
  seeded_random rnd{m_seed ^ 0x63657274696669ull};
  // keep stores the facts and drops the key material. The pointer it returns is valid only until
  // the next push_back, so the revoked certificate is edited before the second keep.
  auto keep = [&](issued_certificate&& issued) {
    issued.certificate.id = rnd.uuid();
    m_certs.push_back(std::move(issued.certificate));
    return &m_certs.back();
  };
  if (!fleet.empty()) {
    const auto& first = fleet[0];
    // With a validity of 365 days, the old certificate runs from 200 days ago to 165 days ahead
    // but was revoked 40 days ago. Its replacement runs from 40 days ago to 325 days ahead.
    auto* old = keep(make(first, now - days{200}, now - days{200} + validity));
    old->status = "Revoked";
    old->revoked = whole_seconds(now - days{40});
    keep(make(first, now - days{40}, now - days{40} + validity));
  }
  // Issued 400 days ago, this one lapsed 35 days ago. Its status stays Active because only revoke
  // changes a status.
  if (fleet.size() > 2)  // lapsed, but never revoked: the console shows it as expired
    keep(make(fleet[2], now - days{400}, now - days{400} + validity));
}

issued_certificate certificate_store::issue(const vm_record& vm, system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  auto issued = make(vm, now, now + validity);
  // Issued certificates get a fresh random id. Only the facts are kept; the pfx and the password
  // go back to the caller alone.
  issued.certificate.id = random_uuid();
  m_certs.push_back(issued.certificate);
  return issued;
}

std::vector<device_certificate> certificate_store::list(const std::string& vm_id) const {
  std::lock_guard lock{m_mutex};
  std::vector<device_certificate> out;
  // m_certs is only ever appended to, so walking it backwards yields newest first.
  for (auto it = m_certs.rbegin(); it != m_certs.rend(); ++it)
    if (it->vm_id == vm_id) out.push_back(*it);
  return out;
}

revoke_outcome certificate_store::revoke(const std::string& certificate_id, system_clock::time_point now) {
  std::lock_guard lock{m_mutex};
  for (auto& c : m_certs) {
    if (c.id != certificate_id) continue;
    // A second revocation is reported rather than repeated, so the first revocation time stands. A
    // lapsed certificate can still be revoked.
    if (c.status == "Revoked") return revoke_outcome::already_revoked;
    c.status = "Revoked";
    c.revoked = whole_seconds(now);
    return revoke_outcome::revoked;
  }
  return revoke_outcome::unknown;
}

std::optional<device_certificate> certificate_store::find(const std::string& certificate_id) const {
  std::lock_guard lock{m_mutex};
  for (const auto& c : m_certs)
    if (c.id == certificate_id) return c;
  return std::nullopt;
}

void certificate_store::forget(const std::string& vm_id) {
  std::lock_guard lock{m_mutex};
  // Drops every certificate of the machine, whether active or revoked.
  std::erase_if(m_certs, [&](const device_certificate& c) { return c.vm_id == vm_id; });
}

std::string certificate_store::authority_pem() const {
  std::lock_guard lock{m_mutex};
  // The PEM is written into a memory BIO and copied out, with the copy bounded by the length
  // BIO_get_mem_data reports.
  BIO* bio = BIO_new(BIO_s_mem());
  check(bio && PEM_write_bio_X509(bio, m_ca->cert.get()) == 1, "authority PEM");
  char* data = nullptr;
  long len = BIO_get_mem_data(bio, &data);
  std::string out{data, static_cast<std::size_t>(len)};
  BIO_free(bio);
  return out;
}
}  // namespace vt::demo

#include "auth/crypto.hpp"
#include "auth/jwt.hpp"
#include "auth/password_hash.hpp"
#include "auth/totp.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vt::demo {
namespace {
using namespace std::chrono;
const std::string key = "jwt-test-key-jwt-test-key-jwt-test-key";
const system_clock::time_point t0{seconds{1'700'000'000}};

access_claims claims(std::int64_t iat, std::int64_t exp) {
  return {"adm-1", "Administrator", "a@example.test", "Zoë", iat, exp};
}

std::string forge(const nlohmann::json& header, const nlohmann::json& payload, std::string_view sig_key) {
  auto input = base64url_encode(header.dump()) + "." + base64url_encode(payload.dump());
  auto sig = hmac("SHA256", sig_key, input);
  return input + "." + base64url_encode({reinterpret_cast<const char*>(sig.data()), sig.size()});
}

TEST(Jwt, SignedTokenVerifiesAndCarriesItsClaims) {
  auto token = sign_access_token(claims(1'700'000'000, 1'700'000'900), key);
  auto c = verify_access_token(token, key, t0 + seconds(10));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->sub, "adm-1");
  EXPECT_EQ(c->role, "Administrator");
  EXPECT_EQ(c->email, "a@example.test");
  EXPECT_EQ(c->name, "Zoë");
  EXPECT_EQ(c->exp, 1'700'000'900);
}

TEST(Jwt, TokenIsRefusedAtAndAfterItsExpiry) {
  auto token = sign_access_token(claims(1'700'000'000, 1'700'000'900), key);
  struct tcase {
    int offset;
    bool valid;
  };
  for (auto [offset, valid] : {tcase{899, true}, tcase{900, false}, tcase{5000, false}}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(verify_access_token(token, key, t0 + seconds(offset)).has_value(), valid);
  }
}

TEST(Jwt, TamperedOrForgedTokensAreRefused) {
  auto good = sign_access_token(claims(1'700'000'000, 1'700'000'900), key);
  auto d1 = good.find('.'), d2 = good.rfind('.');
  auto payload = *base64url_decode(good.substr(d1 + 1, d2 - d1 - 1));
  auto promoted = nlohmann::json::parse(payload);
  promoted["role"] = "SuperAdministrator";
  std::string swapped_payload = good.substr(0, d1 + 1) + base64url_encode(promoted.dump()) + good.substr(d2);
  std::string flipped_sig = good;
  flipped_sig.back() = flipped_sig.back() == 'A' ? 'B' : 'A';
  nlohmann::json body{
      {"sub", "adm-1"}, {"role", "SuperAdministrator"}, {"iat", 1'700'000'000}, {"exp", 1'700'000'900}};
  auto unsigned_none =
      base64url_encode(R"({"alg":"none","typ":"JWT"})") + "." + base64url_encode(body.dump()) + ".";
  auto rs256_with_hmac = forge({{"alg", "RS256"}, {"typ", "JWT"}}, body, key);
  auto lower_hs256 = forge({{"alg", "hs256"}}, body, key);
  auto other_key = forge({{"alg", "HS256"}}, body, "some-other-key");
  auto no_role = forge({{"alg", "HS256"}}, {{"sub", "x"}, {"iat", 1}, {"exp", 1'700'000'900}}, key);
  auto string_exp = forge({{"alg", "HS256"}},
                          {{"sub", "x"}, {"role", "Administrator"}, {"iat", 1}, {"exp", "1700000900"}}, key);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"payload swapped", swapped_payload},
      {"signature flipped", flipped_sig},
      {"alg none", unsigned_none},
      {"alg RS256", rs256_with_hmac},
      {"alg lower case", lower_hs256},
      {"wrong key", other_key},
      {"no role claim", no_role},
      {"exp as text", string_exp},
      {"two parts", good.substr(0, d2)},
      {"four parts", good + ".x"},
      {"empty", ""},
      {"not base64", "@@@.###.$$$"},
  };
  for (const auto& [name, token] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(verify_access_token(token, key, t0));
  }
  // The control: the same forging helper with the right key and alg gives a valid token.
  EXPECT_TRUE(verify_access_token(forge({{"alg", "HS256"}}, body, key), key, t0));
}

TEST(Base64Url, RoundTripsAndRejectsForeignAlphabetAndNonCanonicalTails) {
  for (std::string s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar",
                                                std::string("\xff\xfe\x00\x01", 4)})
    EXPECT_EQ(base64url_decode(base64url_encode(s)), s);
  EXPECT_EQ(base64url_encode("\xfb\xff"), "-_8");
  EXPECT_FALSE(base64url_decode("ab+/"));
  EXPECT_FALSE(base64url_decode("Zm9v="));
  EXPECT_FALSE(base64url_decode("Zh"));  // "f" is "Zg"; "Zh" leaves non-zero bits
  EXPECT_FALSE(base64url_decode("a"));
}

// RFC 6238, appendix B: SHA-1 with the 20-byte key, SHA-256 with the 32-byte key, 8 digits.
TEST(Totp, MatchesTheRfc6238TestVectors) {
  const std::string sha1_key = "12345678901234567890";
  const std::string sha256_key = "12345678901234567890123456789012";
  struct vec {
    std::int64_t time;
    const char* sha1;
    const char* sha256;
  };
  const vec vectors[] = {
      {59, "94287082", "46119246"},         {1111111109, "07081804", "68084774"},
      {1111111111, "14050471", "67062674"}, {1234567890, "89005924", "91819424"},
      {2000000000, "69279037", "90698825"}, {20000000000, "65353130", "77737706"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.time);
    EXPECT_EQ(totp_at(sha1_key, v.time, {"SHA1", 8, 30}), v.sha1);
    EXPECT_EQ(totp_at(sha256_key, v.time, {"SHA256", 8, 30}), v.sha256);
  }
}

TEST(Totp, SixDigitCodeIsAcceptedOneStepEitherSideOnly) {
  const std::string k = "12345678901234567890";
  const std::int64_t now = 1'111'111'111;  // step 37037037
  struct scase {
    std::int64_t code_time;
    bool accepted;
  };
  for (auto [code_time, accepted] : {scase{now, true}, scase{now - 30, true}, scase{now + 30, true},
                                     scase{now - 60, false}, scase{now + 60, false}}) {
    SCOPED_TRACE(code_time - now);
    auto code = totp_at(k, code_time);
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(totp_match(k, code, now).has_value(), accepted);
  }
  EXPECT_FALSE(totp_match(k, "12345", now));
  EXPECT_FALSE(totp_match(k, "1234567", now));
  EXPECT_EQ(totp_match(k, totp_at(k, now - 30), now), now / 30 - 1);
}

TEST(Base32, DecodesTheAuthenticatorSecretForm) {
  auto k = base32_decode("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
  ASSERT_TRUE(k);
  EXPECT_EQ(std::string(k->begin(), k->end()), "12345678901234567890");
  auto lower = base32_decode("gezdgnbvgy3tqojq");
  ASSERT_TRUE(lower);
  EXPECT_EQ(std::string(lower->begin(), lower->end()), "1234567890");
  EXPECT_FALSE(base32_decode("GEZ1"));
}

TEST(Pbkdf2, MatchesAKnownSha256VectorAndVerifiesOnlyTheRightPassword) {
  EXPECT_EQ(to_hex(pbkdf2_sha256("password", "salt", 1, 32)),
            "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
  EXPECT_EQ(to_hex(pbkdf2_sha256("password", "salt", 2, 32)),
            "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
  auto encoded = hash_password("correct horse", 1000);
  EXPECT_TRUE(verify_password("correct horse", encoded));
  EXPECT_FALSE(verify_password("correct horsE", encoded));
  EXPECT_FALSE(verify_password("", encoded));
  EXPECT_NE(hash_password("correct horse", 1000), encoded) << "each hash has its own salt";
  EXPECT_EQ(encoded.find("correct"), std::string::npos);
  for (std::string broken : {"", "pbkdf2-sha256", "md5$1000$00$00", "pbkdf2-sha256$x$00$00",
                             "pbkdf2-sha256$1000$zz$00", "pbkdf2-sha256$1000$00$"})
    EXPECT_FALSE(verify_password("correct horse", broken)) << broken;
}
}  // namespace
}  // namespace vt::demo

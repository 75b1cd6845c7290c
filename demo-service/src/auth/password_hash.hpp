/*
 * Declares hashing a password into the '$'-separated form below and checking a password against
 * it.
 */
#pragma once
#include <string>
#include <string_view>

namespace vt::demo {
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
std::string hash_password(std::string_view password, int iterations);
bool verify_password(std::string_view password, std::string_view encoded);
}  // namespace vt::demo

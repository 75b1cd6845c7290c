/*
 * Checks the single-instance helpers: the per-user socket name, and the activation frame that
 * encode_activation builds, activation_frame_size sizes from its first 8 bytes and
 * decode_activation reads back. The garbage cases build frames by hand. Going by the case names, a
 * frame is a 4-byte magic, then a little-endian payload length, then a payload holding a string
 * count followed by each string as a length and its bytes.
 */
#include <gtest/gtest.h>

#include "app/instance_protocol.hpp"

namespace varnel {
namespace {

TEST(InstanceSocketName, IsPerApplicationAndPerUser) {
  EXPECT_EQ(instance_socket_name("com.varnelpro.screenmonitor", 1000), "com.varnelpro.screenmonitor.uid1000");
  EXPECT_NE(instance_socket_name("com.varnelpro.screenmonitor", 0),
            instance_socket_name("com.varnelpro.screenmonitor", 1000));
  // The literal converts at its first NUL, so only "a/b c" is named; '/' and ' ' each become '_'.
  EXPECT_EQ(instance_socket_name("a/b c\0d", 7), "a_b_c.uid7");
  // With the length given, the NUL is kept and also becomes '_', so "a/../b\0c" gives "a_.._b_c";
  // the dots stay.
  EXPECT_EQ(instance_socket_name(std::string_view("a/../b\0c", 8), 1), "a_.._b_c.uid1");
}

// Every frame must report its own full length and decode back to equal fields.
TEST(ActivationMessage, RoundTripsDirectoryAndArguments) {
  const std::vector<platform::Activation> cases = {
      {"/home/ada", {}},
      {"/home/ada", {"--minimized"}},
      {"", {"", "a b", std::string("nul\0inside", 10), "\xFF\xFE", std::string(70000, 'x')}},
  };
  for (const auto& activation : cases) {
    const auto frame = encode_activation(activation);
    ASSERT_TRUE(frame.has_value()) << frame.error();
    const auto size = activation_frame_size(*frame);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->value(), frame->size());
    const auto decoded = decode_activation(*frame);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->working_directory, activation.working_directory);
    EXPECT_EQ(decoded->arguments, activation.arguments);
  }
}

TEST(ActivationMessage, FrameSizeIsKnownOnceTheHeaderArrives) {
  const std::string frame = encode_activation({"/w", {"a"}}).value();
  // A prefix under 8 bytes is not an error but an empty optional, because the size is not known
  // yet.
  for (std::size_t n = 0; n < 8; ++n) {
    const auto size = activation_frame_size(std::string_view(frame).substr(0, n));
    ASSERT_TRUE(size.has_value()) << n;
    EXPECT_FALSE(size->has_value()) << n;
  }
  // At 8 bytes the full frame length, header included, is known.
  EXPECT_EQ(activation_frame_size(std::string_view(frame).substr(0, 8)).value(), frame.size());
}

struct GarbageCase {
  std::string name;
  std::string bytes;
};

// Writes 4 bytes, low byte first: le32(12) gives 0C 00 00 00.
std::string le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

class ActivationGarbage : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(ActivationGarbage, IsRejected) {
  const auto decoded = decode_activation(GetParam().bytes);
  ASSERT_FALSE(decoded.has_value());
  // Every rejection must carry this phrase, whichever rule failed.
  EXPECT_NE(decoded.error().find("malformed activation message"), std::string::npos);
}

// Each case breaks one rule. zero_strings declares a 4-byte payload holding a count of 0.
// bytes_inside_payload_left_over declares 10 payload bytes, but the count, the length and "a" fill
// only 9, so the payload must be consumed exactly. bytes_after_frame shows that nothing may follow
// the frame either.
INSTANTIATE_TEST_SUITE_P(
    Frames, ActivationGarbage,
    ::testing::Values(GarbageCase{"empty", ""}, GarbageCase{"wrong_magic", "HTTP/1.1 200 OK\r\n\r\n"},
                      GarbageCase{"header_only", "VTA1" + le32(0)},
                      GarbageCase{"length_beyond_limit", "VTA1" + le32(0x7FFFFFFF) + le32(1)},
                      GarbageCase{"truncated_payload", "VTA1" + le32(12) + le32(1) + le32(4)},
                      GarbageCase{"zero_strings", "VTA1" + le32(4) + le32(0)},
                      GarbageCase{"string_longer_than_payload", "VTA1" + le32(8) + le32(1) + le32(100)},
                      GarbageCase{"count_larger_than_strings", "VTA1" + le32(9) + le32(2) + le32(1) + "a"},
                      GarbageCase{"bytes_inside_payload_left_over",
                                  "VTA1" + le32(10) + le32(1) + le32(1) + "ab"},
                      GarbageCase{"bytes_after_frame", "VTA1" + le32(9) + le32(1) + le32(1) + "a" + "extra"},
                      GarbageCase{"huge_count", "VTA1" + le32(8) + le32(0xFFFFFFFF) + le32(0)}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace varnel

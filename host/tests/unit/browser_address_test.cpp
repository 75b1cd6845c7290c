#include "app/browser_address.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct AddressCase {
  std::string_view address;
  bool opens;
};

class BrowserAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(BrowserAddress, OnlyWebAddressesWithAHostOpen) {
  EXPECT_EQ(varnel::opens_in_default_browser(GetParam().address), GetParam().opens) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, BrowserAddress,
    testing::Values(AddressCase{"https://console.varnel.example/?view=stream&vmId=7", true},
                    AddressCase{"http://127.0.0.1:5080/", true}, AddressCase{"HTTPS://Example.com", true},
                    AddressCase{"https://user:secret@example.com/x", true},
                    AddressCase{"http://[::1]:8080/a", true}, AddressCase{"https://", false},
                    AddressCase{"https:///path", false}, AddressCase{"http://:80/", false},
                    AddressCase{"https://user@/x", false}, AddressCase{"file:///etc/passwd", false},
                    AddressCase{"varnelteam://localhost/?view=stream", false},
                    AddressCase{"javascript:alert(1)", false}, AddressCase{"mailto:a@example.com", false},
                    AddressCase{"ftp://example.com/", false}, AddressCase{"https://exa mple.com/", false},
                    AddressCase{"https://example.com/\n--new-window", false},
                    AddressCase{" https://example.com/", false}, AddressCase{"", false},
                    AddressCase{"httpsx://example.com", false}));

}  // namespace

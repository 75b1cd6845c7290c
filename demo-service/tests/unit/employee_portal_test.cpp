// The employee portal's accounts through the whole dispatch path: registration with a
// workstation code, sign-in by account state, password rules, reset links (single use,
// an hour of the portal's clock), the own profile, consents and the own figures.
#include "service_fixture.hpp"
#include "state/utc_text.hpp"

#include <gtest/gtest.h>

namespace vt::demo::testing {
namespace {
using namespace std::chrono;
using json = nlohmann::json;

// Adds two seeded accounts beside those of test_settings(): "off" with status Disabled and "gone"
// with status Rejected, each with its own password, so sign-in and reset tests can reach every
// account state through the login route.
service_settings portal_settings() {
  auto s = test_settings();
  s.employees.push_back({"off", "off-emp@example.test", "Olek Off", "", "off-emp-pw", "Disabled", false,
                         std::nullopt, 2, std::nullopt});
  s.employees.push_back({"gone", "gone@example.test", "Gil Gone", "", "gone-pw", "Rejected", false,
                         std::nullopt, 3, std::nullopt});
  return s;
}

struct portal_fixture : service_fixture {
  portal_fixture() : service_fixture(12, true, portal_settings()) {}

  // Posts a JSON body through send(), adding a bearer token only when one is given.
  response post(const std::string& target, const json& body, const std::string& token = {}) {
    return send(http::verb::post, target, body, token);
  }
  response send(http::verb method, const std::string& target, const json& body,
                const std::string& token = {}) {
    // Headers stay empty without a token, so the route sees an unauthenticated call rather than an
    // empty bearer value.
    std::vector<std::pair<std::string, std::string>> h;
    if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
    // A null json becomes an empty body, while json::object() is sent as "{}"; the access test
    // sends the latter even to GET routes.
    return call(method, target, body.is_null() ? std::string{} : body.dump(), h).res;
  }
  response login(const std::string& email, const std::string& password) {
    return post("/api/employee/auth/login", {{"email", email}, {"password", password}});
  }
  std::string employee_token(const std::string& email, const std::string& password) {
    auto res = login(email, password);
    EXPECT_EQ(res.result_int(), 200) << res.body();
    // value() falls back to "" when the answer has no accessToken, so a failed sign-in yields an
    // empty token and later calls made with it are unauthenticated.
    return body(res).value("accessToken", "");
  }
  // A machine no account is bound to yet.
  vm_record free_machine() {
    // Returns the first enrolled machine in snapshot order that has no employee account; once a
    // registration binds it, the next call returns a different machine, as the approve-and-reject
    // test relies on.
    for (const auto& vm : state->fleet.snapshot())
      if (!vm.employee_account_id && vm.enrollment_state == "Enrolled") return vm;
    ADD_FAILURE() << "no free machine";
    // Reached only after recording a failure, so the empty record ends the test's checks without a
    // crash here.
    return {};
  }
  json registration(const std::string& email, const std::string& password, const std::string& code) {
    // A complete, valid registration body; refusal cases replace or remove members of it.
    return {{"email", email}, {"password", password}, {"displayName", "Nia Newcomer"}, {"vmCode", code}};
  }
  std::string reset_token(const std::string& email) {
    auto mails = body(get("/__test/portal/outbox?to=" + email));
    EXPECT_FALSE(mails.empty());
    // Reads the resetToken of the first mail the test outbox lists for that address, and returns
    // "" after a recorded failure when there is none.
    return mails.empty() ? std::string{} : mails[0]["resetToken"].get<std::string>();
  }
};

// "twelve-chars" is 6+1+5 = 12 characters, the shortest accepted password, and "eleven-char" is
// 6+1+4 = 11, one short.
const std::string twelve = "twelve-chars", eleven = "eleven-char";

TEST(EmployeeRegistration, a_workstation_code_makes_a_pending_account_bound_to_that_machine) {
  portal_fixture f;
  auto vm = f.free_machine();
  std::string code = vm.vm_code;
  // Lower-casing the code and padding it with spaces below shows that registration still finds the
  // machine, so codes are matched after trimming and without regard to case.
  for (auto& ch : code) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  auto res =
      f.post("/api/employee/auth/register", f.registration("nia@example.test", twelve, "  " + code + " "));
  ASSERT_EQ(res.result_int(), 201) << res.body();
  // A successful registration answers 201 with a message that mentions approval, not with a
  // session.
  EXPECT_NE(f.body(res)["message"].get<std::string>().find("approval"), std::string::npos);

  auto account = f.state->accounts.find_employee_by_email("nia@example.test");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->status, "PendingApproval");
  EXPECT_EQ(account->display_name, "Nia Newcomer");
  // The account is bound to exactly the machine whose code was given, looked up from the fleet
  // side.
  auto bound = f.state->fleet.find_by_employee_account(account->id);
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->id, vm.id);
  // Registration does not sign in, and the password is kept only as a hash.
  EXPECT_FALSE(f.body(res).contains("accessToken"));
  EXPECT_EQ(account->password_hash.find(twelve), std::string::npos);
  // A new account is PendingApproval, so its correct password still gets 403 until an
  // administrator approves it.
  EXPECT_EQ(f.login("nia@example.test", twelve).result_int(), 403);
}

struct refusal_case {
  const char* name;
  // Each member of body overrides the valid request: null erases the key, the marker "<taken
  // code>" becomes the code of a machine already bound, and any other value replaces the member.
  json body;  // members replaced in a valid registration; null removes one
  const char* message;
};

class registration_refusals : public ::testing::TestWithParam<refusal_case> {};

TEST_P(registration_refusals, each_refusal_is_a_400_that_says_what_is_wrong_and_keeps_the_machine_free) {
  portal_fixture f;
  auto vm = f.free_machine();
  // Machine 0 is bound to the seeded employee, so its code must be refused as taken.
  auto taken_code = f.state->fleet.at(0)->vm_code;  // the seeded employee's machine
  auto request = f.registration("nia@example.test", twelve, vm.vm_code);
  for (auto& [key, value] : GetParam().body.items()) {
    if (value.is_null())
      request.erase(key);
    else if (value == "<taken code>")
      request[key] = taken_code;
    else
      request[key] = value;
  }
  auto res = f.post("/api/employee/auth/register", request);
  EXPECT_EQ(res.result_int(), 400) << res.body();
  EXPECT_EQ(f.body(res)["message"], GetParam().message);
  // Every refusal must leave the free machine unbound, so validation happens before any binding.
  EXPECT_FALSE(f.state->fleet.get(vm.id)->employee_account_id);
}

INSTANTIATE_TEST_SUITE_P(
    EmployeeRegistration, registration_refusals,
    ::testing::Values(
        refusal_case{"no_name", {{"displayName", nullptr}}, "Your full name is required."},
        refusal_case{"blank_name", {{"displayName", "   "}}, "Your full name is required."},
        refusal_case{"no_email", {{"email", nullptr}}, "Your email address is required."},
        refusal_case{"no_password", {{"password", nullptr}}, "A password is required."},
        refusal_case{"no_code", {{"vmCode", nullptr}}, "The workstation code is required."},
        refusal_case{"eleven_characters",
                     {{"password", "eleven-char"}},
                     "Your password must be at least 12 characters."},
        refusal_case{"eleven_letters_of_two_bytes",
                     {{"password", "ééééééééééé"}},
                     "Your password must be at least 12 characters."},
        refusal_case{"unknown_code",
                     {{"vmCode", "ZZ-9999"}},
                     "No workstation has the code ZZ-9999. Check the code your administrator gave you."},
        refusal_case{"machine_with_an_account",
                     {{"vmCode", "<taken code>"}},
                     "This workstation already has an employee account. Ask your administrator for help."},
        refusal_case{"address_registered",
                     {{"email", "EMP@example.test"}},
                     "An account with this email address already exists."},
        refusal_case{"not_an_address", {{"email", "nia.example.test"}}, "Enter a valid email address."}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(EmployeeRegistration, a_rejected_registration_gives_way_to_a_new_one_of_the_same_address) {
  portal_fixture f;
  auto vm = f.free_machine();
  // "gone" is seeded as Rejected; a new registration of that address is accepted and takes it back
  // to PendingApproval.
  auto res = f.post("/api/employee/auth/register", f.registration("gone@example.test", twelve, vm.vm_code));
  EXPECT_EQ(res.result_int(), 201) << res.body();
  EXPECT_EQ(f.state->accounts.find_employee_by_email("gone@example.test")->status, "PendingApproval");
}

struct sign_in_case {
  const char* name;
  std::string email, password;
  int status;
  const char* code;
  const char* message;
};

class sign_in_by_state : public ::testing::TestWithParam<sign_in_case> {};

TEST_P(sign_in_by_state, only_an_active_account_with_its_password_signs_in) {
  portal_fixture f;
  const auto& c = GetParam();
  auto res = f.login(c.email, c.password);
  EXPECT_EQ(res.result_int(), c.status) << res.body();
  auto b = f.body(res);
  // Success returns a non-empty token and the account's email; every other outcome is checked for
  // code, message and the absence of a token.
  if (c.status == 200) {
    EXPECT_FALSE(b["accessToken"].get<std::string>().empty());
    EXPECT_EQ(b["employee"]["email"], c.email);
    return;
  }
  EXPECT_EQ(b["code"], c.code);
  EXPECT_EQ(b["message"], c.message);
  EXPECT_FALSE(b.contains("accessToken"));
}

INSTANTIATE_TEST_SUITE_P(
    EmployeeSignIn, sign_in_by_state,
    ::testing::Values(sign_in_case{"active", "emp@example.test", "emp-pw", 200, "", ""},
                      sign_in_case{"pending", "pending@example.test", "pending-pw", 403, "pending_approval",
                                   "Your account is waiting for an administrator's approval."},
                      sign_in_case{"disabled", "off-emp@example.test", "off-emp-pw", 403, "account_disabled",
                                   "This account is disabled. Please contact your administrator."},
                      sign_in_case{"rejected", "gone@example.test", "gone-pw", 403, "registration_rejected",
                                   "Your registration was declined. Please contact your administrator."},
                      sign_in_case{"wrong_password", "emp@example.test", "emp-pw!", 401,
                                   "invalid_credentials", "Invalid email or password."},
                      // The state of an account is told only to whoever knows its password.
                      sign_in_case{"disabled_with_a_wrong_password", "off-emp@example.test", "nope", 401,
                                   "invalid_credentials", "Invalid email or password."},
                      sign_in_case{"unknown_address", "nobody@example.test", "emp-pw", 401,
                                   "invalid_credentials", "Invalid email or password."}),
    [](const auto& info) { return std::string{info.param.name}; });

// The address differs only in case: the same account, signed in.
TEST(EmployeeSignIn, the_address_is_matched_without_regard_to_case) {
  portal_fixture f;
  // Both the local part and the domain are in a different case here.
  EXPECT_EQ(f.login("EMP@example.TEST", "emp-pw").result_int(), 200);
}

TEST(EmployeeSignIn, an_approved_registration_signs_in_and_a_rejected_one_frees_its_machine) {
  portal_fixture f;
  auto first = f.free_machine();
  ASSERT_EQ(f.post("/api/employee/auth/register", f.registration("nia@example.test", twelve, first.vm_code))
                .result_int(),
            201);
  // The test-only approval route answers 404 for an address with no pending registration and 204
  // when it approves one.
  EXPECT_EQ(f.post("/__test/portal/registrations/approve", {{"email", "nobody@example.test"}}).result_int(),
            404);
  EXPECT_EQ(f.post("/__test/portal/registrations/approve", {{"email", "nia@example.test"}}).result_int(),
            204);
  EXPECT_EQ(f.login("nia@example.test", twelve).result_int(), 200);
  // Approving again finds no pending registration.
  EXPECT_EQ(f.post("/__test/portal/registrations/approve", {{"email", "nia@example.test"}}).result_int(),
            404);

  auto second = f.free_machine();
  ASSERT_EQ(f.post("/api/employee/auth/register", f.registration("ola@example.test", twelve, second.vm_code))
                .result_int(),
            201);
  // Rejecting answers 204, after which the correct password yields registration_rejected and the
  // machine bound at registration is unbound again.
  EXPECT_EQ(f.post("/__test/portal/registrations/reject", {{"email", "ola@example.test"}}).result_int(), 204);
  EXPECT_EQ(f.body(f.login("ola@example.test", twelve))["code"], "registration_rejected");
  EXPECT_FALSE(f.state->fleet.get(second.id)->employee_account_id);
}

TEST(EmployeeSignIn, a_disabled_account_loses_its_token_at_once) {
  portal_fixture f;
  auto token = f.employee_token("emp@example.test", "emp-pw");
  // The same token works before the account is disabled and gets 401 right after, so each call
  // checks the account's current state instead of trusting the token alone.
  EXPECT_EQ(f.get("/api/employee/me", token).result_int(), 200);
  EXPECT_EQ(f.post("/__test/portal/employees/disable", {{"email", "emp@example.test"}}).result_int(), 204);
  EXPECT_EQ(f.get("/api/employee/me", token).result_int(), 401);
  EXPECT_EQ(f.body(f.login("emp@example.test", "emp-pw"))["code"], "account_disabled");
}

TEST(EmployeePasswordReset, every_address_gets_the_same_answer_and_only_an_active_account_a_mail) {
  portal_fixture f;
  std::set<std::string> answers;
  // Active, unknown, pending and disabled addresses are all asked for a reset; the set of answer
  // messages must hold one entry, so the answer never tells which addresses exist.
  for (std::string email :
       {"emp@example.test", "nobody@example.test", "pending@example.test", "off-emp@example.test"}) {
    auto res = f.post("/api/employee/auth/forgot-password", {{"email", email}});
    EXPECT_EQ(res.result_int(), 200);
    answers.insert(f.body(res)["message"].get<std::string>());
  }
  EXPECT_EQ(answers.size(), 1u);
  // Only the active account receives a mail; the other three outboxes stay empty.
  EXPECT_EQ(f.body(f.get("/__test/portal/outbox?to=emp@example.test")).size(), 1u);
  for (std::string email : {"nobody@example.test", "pending@example.test", "off-emp@example.test"})
    EXPECT_TRUE(f.body(f.get("/__test/portal/outbox?to=" + email)).empty()) << email;
  auto mail = f.body(f.get("/__test/portal/outbox?to=emp@example.test"))[0];
  // The mailed link is the portal path /employee with the reset token as the reset query
  // parameter.
  EXPECT_EQ(mail["link"], "/employee?reset=" + mail["resetToken"].get<std::string>());
}

struct expiry_case {
  const char* name;
  int minutes_later;
  int status;
};

class reset_link_expiry : public ::testing::TestWithParam<expiry_case> {};

TEST_P(reset_link_expiry, a_reset_link_works_for_sixty_minutes_of_the_portal_clock) {
  portal_fixture f;
  f.post("/api/employee/auth/forgot-password", {{"email", "emp@example.test"}});
  auto token = f.reset_token("emp@example.test");
  // Advances the portal's own clock through a test route, so expiry is measured on that clock and
  // not on the wall clock.
  f.post("/__test/portal/clock", {{"advanceMinutes", GetParam().minutes_later}});
  auto res =
      f.post("/api/employee/auth/reset-password", {{"token", token}, {"newPassword", "a-new-password"}});
  EXPECT_EQ(res.result_int(), GetParam().status) << res.body();
  if (GetParam().status == 400) {
    // Only expired tokens are checked for the message; the other cases just expect 200.
    EXPECT_EQ(f.body(res)["message"], "This reset link has expired. Ask for a new one.");
  }
}

INSTANTIATE_TEST_SUITE_P(EmployeePasswordReset, reset_link_expiry,
                         ::testing::Values(expiry_case{"at_once", 0, 200},
                                           expiry_case{"after_59_minutes", 59, 200},
                                           expiry_case{"after_60_minutes", 60, 400},
                                           expiry_case{"a_day_later", 1440, 400}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(EmployeePasswordReset, a_reset_link_works_once_and_ends_a_temporary_password) {
  portal_fixture f;
  // Marks the seeded employee as holding a temporary password before the reset, to show the reset
  // clears the flag.
  f.state->accounts.update_employee("emp", [](employee_account& e) { e.must_change_password = true; });
  f.post("/api/employee/auth/forgot-password", {{"email", "emp@example.test"}});
  auto token = f.reset_token("emp@example.test");
  auto first =
      f.post("/api/employee/auth/reset-password", {{"token", token}, {"newPassword", "a-new-password"}});
  ASSERT_EQ(first.result_int(), 200) << first.body();
  auto again =
      f.post("/api/employee/auth/reset-password", {{"token", token}, {"newPassword", "another-password"}});
  // A second use of the same token is refused with its own message, distinct from the one for an
  // unknown token.
  EXPECT_EQ(again.result_int(), 400);
  EXPECT_EQ(f.body(again)["message"], "This reset link was already used. Ask for a new one.");
  auto unknown = f.post("/api/employee/auth/reset-password",
                        {{"token", "not-a-token"}, {"newPassword", "another-password"}});
  EXPECT_EQ(f.body(unknown)["message"], "This reset link is not valid.");

  // After the reset the old password gets 401 and only the new one signs in, with
  // mustChangePassword now false.
  EXPECT_EQ(f.login("emp@example.test", "emp-pw").result_int(), 401);
  auto signed_in = f.login("emp@example.test", "a-new-password");
  ASSERT_EQ(signed_in.result_int(), 200);
  EXPECT_EQ(f.body(signed_in)["employee"]["mustChangePassword"], false);
}

struct length_case {
  const char* name;
  std::string password;
  int status;
};

class new_password_length : public ::testing::TestWithParam<length_case> {};

// Registration, a reset and a change hold a new password to the same twelve characters.
TEST_P(new_password_length, twelve_characters_are_the_shortest_new_password_everywhere) {
  const auto& c = GetParam();
  portal_fixture f;
  auto vm = f.free_machine();
  // Registration expects 201 where the reset expects 200 and 400 for any refusal, so both routes
  // share the one rule.
  EXPECT_EQ(f.post("/api/employee/auth/register", f.registration("nia@example.test", c.password, vm.vm_code))
                .result_int(),
            c.status == 200 ? 201 : 400);

  f.post("/api/employee/auth/forgot-password", {{"email", "emp@example.test"}});
  auto reset = f.post("/api/employee/auth/reset-password",
                      {{"token", f.reset_token("emp@example.test")}, {"newPassword", c.password}});
  EXPECT_EQ(reset.result_int(), c.status) << reset.body();
  // The change below needs the password currently in force: the new one if the reset succeeded,
  // otherwise the seeded "emp-pw".
  auto current = c.status == 200 ? c.password : std::string{"emp-pw"};

  auto token = f.employee_token("emp@example.test", current);
  auto change = f.post("/api/employee/change-password",
                       {{"currentPassword", current}, {"newPassword", c.password + "!"}}, token);
  // The change sets the case's password plus "!": "eleven-char!" has 12 characters and passes,
  // "twelve-chars!" has 13 and passes, and "ten-chars!" becomes 11 and is refused.
  EXPECT_EQ(change.result_int(), c.password.size() + 1 >= 12 ? 200 : 400) << change.body();
  if (c.status == 400) {
    // Only the reset's refusal message is checked; a change refusal uses the same wording, as the
    // password-change test shows.
    EXPECT_EQ(f.body(reset)["message"], "Your new password must be at least 12 characters.");
  }
}

INSTANTIATE_TEST_SUITE_P(EmployeePasswords, new_password_length,
                         ::testing::Values(length_case{"eleven", eleven, 400},
                                           length_case{"twelve", twelve, 200},
                                           length_case{"ten", "ten-chars!", 400}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(EmployeePasswords, a_change_needs_the_current_password_and_ends_a_temporary_one) {
  portal_fixture f;
  f.state->accounts.update_employee("emp", [](employee_account& e) { e.must_change_password = true; });
  auto token = f.employee_token("emp@example.test", "emp-pw");
  // A wrong current password is refused with 400 and its own message before the new password is
  // considered.
  auto wrong = f.post("/api/employee/change-password",
                      {{"currentPassword", "not-it"}, {"newPassword", "a-new-password"}}, token);
  EXPECT_EQ(wrong.result_int(), 400);
  EXPECT_EQ(f.body(wrong)["message"], "The current password is wrong.");
  auto short_one = f.post("/api/employee/change-password",
                          {{"currentPassword", "emp-pw"}, {"newPassword", eleven}}, token);
  EXPECT_EQ(f.body(short_one)["message"], "Your new password must be at least 12 characters.");
  auto done = f.post("/api/employee/change-password",
                     {{"currentPassword", "emp-pw"}, {"newPassword", "a-new-password"}}, token);
  ASSERT_EQ(done.result_int(), 200) << done.body();
  // The successful change answers with the updated profile, whose mustChangePassword is now false.
  EXPECT_EQ(f.body(done)["mustChangePassword"], false);
  EXPECT_EQ(f.body(done)["email"], "emp@example.test");
  EXPECT_EQ(f.login("emp@example.test", "a-new-password").result_int(), 200);
}

TEST(EmployeePortalAccess, every_own_call_needs_an_employee_token) {
  portal_fixture f;
  // An administrator's token from the console sign-in is used to show that the employee routes
  // refuse it as well.
  auto admin = f.sign_in("super@example.test", "super-pw");
  const std::vector<std::pair<http::verb, std::string>> calls = {
      {http::verb::get, "/api/employee/me"},
      {http::verb::put, "/api/employee/me"},
      {http::verb::put, "/api/employee/me/avatar"},
      {http::verb::post, "/api/employee/change-password"},
      {http::verb::put, "/api/employee/consent/audio"},
      {http::verb::get, "/api/employee/summary?days=7"},
      {http::verb::get, "/api/employee/calendar?year=2027&month=1"},
      {http::verb::get, "/api/employee/messages/unread"}};
  // Each route must give 401 both with no token and with the administrator's token, so only an
  // employee token is accepted.
  for (const auto& [method, target] : calls) {
    EXPECT_EQ(f.send(method, target, json::object()).result_int(), 401) << target;
    EXPECT_EQ(f.send(method, target, json::object(), admin).result_int(), 401)
        << target << " (administrator)";
  }
}

struct profile_case {
  const char* name;
  json body;
  int status;
  // Left empty for cases that are accepted.
  const char* message;  // on refusal
};

class profile_saves : public ::testing::TestWithParam<profile_case> {};

TEST_P(profile_saves, a_profile_needs_a_name_and_keeps_its_texts_within_their_lengths) {
  portal_fixture f;
  auto token = f.employee_token("emp@example.test", "emp-pw");
  // The body replaces the whole profile; fields it leaves out are cleared, as the trimming test
  // shows.
  auto res = f.send(http::verb::put, "/api/employee/me", GetParam().body, token);
  EXPECT_EQ(res.result_int(), GetParam().status) << res.body();
  auto now = f.body(f.get("/api/employee/me", token));
  if (GetParam().status == 200) {
    // On success the answer body equals what a later GET returns, so the response is the stored
    // profile after trimming.
    EXPECT_EQ(f.body(res), now) << "the answer is the stored profile";
  } else {
    EXPECT_EQ(f.body(res)["message"], GetParam().message);
    // On refusal the seeded display name must still be in place, so a refused save writes nothing.
    EXPECT_EQ(now["displayName"], "Zoë Müller") << "a refusal changes nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EmployeeProfile, profile_saves,
    ::testing::Values(profile_case{"name_only", {{"displayName", "  Zoë M.  "}}, 200, ""},
                      profile_case{
                          "all_three",
                          {{"displayName", "Zoë"}, {"jobTitle", "Lead Analyst"}, {"phone", "+49 30 9"}},
                          200,
                          ""},
                      profile_case{"no_name", {{"jobTitle", "Lead"}}, 400, "Your name is required."},
                      profile_case{"blank_name", {{"displayName", " \t "}}, 400, "Your name is required."},
                      profile_case{"name_of_100_letters", {{"displayName", std::string(100, 'z')}}, 200, ""},
                      profile_case{"name_of_101_letters",
                                   {{"displayName", std::string(101, 'z')}},
                                   400,
                                   "Your name must be at most 100 characters."},
                      profile_case{"phone_of_41_characters",
                                   {{"displayName", "Zoë"}, {"phone", std::string(41, '1')}},
                                   400,
                                   "The phone number must be at most 40 characters."},
                      profile_case{"job_title_not_a_text",
                                   {{"displayName", "Zoë"}, {"jobTitle", 7}},
                                   400,
                                   "The job title must be a text."}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(EmployeeProfile, texts_are_trimmed_and_an_empty_phone_or_job_title_is_cleared) {
  portal_fixture f;
  auto token = f.employee_token("emp@example.test", "emp-pw");
  auto saved =
      f.body(f.send(http::verb::put, "/api/employee/me",
                    {{"displayName", "  Zoë M.  "}, {"jobTitle", " Lead "}, {"phone", " +49 1 "}}, token));
  EXPECT_EQ(saved["displayName"], "Zoë M.");
  EXPECT_EQ(saved["jobTitle"], "Lead");
  EXPECT_EQ(saved["phone"], "+49 1");
  // Leaving out jobTitle stores an empty string, while leaving out phone stores null, so the two
  // cleared fields answer differently.
  auto cleared = f.body(f.send(http::verb::put, "/api/employee/me", {{"displayName", "Zoë M."}}, token));
  EXPECT_EQ(cleared["jobTitle"], "");
  EXPECT_TRUE(cleared["phone"].is_null());
}

struct picture_case {
  const char* name;
  json avatar;
  int status;
};

class profile_pictures : public ::testing::TestWithParam<picture_case> {};

TEST_P(profile_pictures, a_picture_is_a_jpeg_or_png_data_address_of_bounded_size_or_null) {
  portal_fixture f;
  auto token = f.employee_token("emp@example.test", "emp-pw");
  // Each case sends only avatarUrl; a null value is the request to remove the picture.
  auto res = f.send(http::verb::put, "/api/employee/me/avatar", {{"avatarUrl", GetParam().avatar}}, token);
  EXPECT_EQ(res.result_int(), GetParam().status) << res.body();
  auto held = f.body(f.get("/api/employee/me", token))["avatarUrl"];
  // An accepted picture is stored exactly as sent, and a refused one leaves the avatar null, the
  // seeded employee's state before the call.
  EXPECT_EQ(held, GetParam().status == 200 ? GetParam().avatar : json());
}

// A data address with the image/jpeg media type and base64 content, used as the accepted JPEG
// case.
const std::string jpeg = "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQ==";

INSTANTIATE_TEST_SUITE_P(
    EmployeeProfile, profile_pictures,
    ::testing::Values(picture_case{"jpeg", jpeg, 200},
                      picture_case{"png", "data:image/png;base64,iVBORw0KGgo=", 200},
                      picture_case{"removed", nullptr, 200},
                      picture_case{"gif", "data:image/gif;base64,R0lGODlh", 400},
                      picture_case{"web_address", "https://example.test/me.jpg", 400},
                      picture_case{"not_base64", "data:image/jpeg;base64,<script>", 400},
                      picture_case{"too_large", "data:image/jpeg;base64," + std::string(700'000, 'A'), 400},
                      picture_case{"a_number", 12, 400}),
    [](const auto& info) { return std::string{info.param.name}; });

// The employee's figures and the console's, for the employee's machine and the same period.
struct figures_fixture : portal_fixture {
  // Holds the employee's token, an administrator's token for the console routes, and the id of
  // machine 0, the employee's machine.
  std::string token, admin, vm;
  figures_fixture() {
    token = employee_token("emp@example.test", "emp-pw");
    admin = sign_in("super@example.test", "super-pw");
    vm = state->fleet.at(0)->id;
  }
  json console_summary(const std::string& from, const std::string& to) {
    auto res =
        get("/api/activity/summary?vmId=" + vm + "&fromUtc=" + from + "&toUtc=" + to + "&topApplications=50",
            admin);
    EXPECT_EQ(res.result_int(), 200) << res.body();
    return body(res);
  }
};

TEST(EmployeeFigures, the_summary_of_n_days_is_what_the_console_reports_for_that_machine) {
  figures_fixture f;  // now: Friday 2027-01-15 08:00 UTC
  // With now at 08:00 on 2027-01-15, n days starts at midnight n−1 days earlier: 1 day starts that
  // morning, 7 days on 2027-01-09, and 30 days on 2026-12-17 (Jan 15 less 29 days).
  const std::pair<int, std::string> periods[] = {
      {1, "2027-01-15T00:00:00Z"}, {7, "2027-01-09T00:00:00Z"}, {30, "2026-12-17T00:00:00Z"}};
  for (const auto& [days, from] : periods) {
    SCOPED_TRACE(days);
    auto res = f.get("/api/employee/summary?days=" + std::to_string(days), f.token);
    ASSERT_EQ(res.result_int(), 200) << res.body();
    auto mine = f.body(res);
    // The console window ends at the fixture's now, 08:00 that day, so both figures cover the same
    // span.
    auto console = f.console_summary(from, "2027-01-15T08:00:00Z");
    for (const char* key : {"totalSeconds", "productiveSeconds", "neutralSeconds", "unproductiveSeconds",
                            "unknownSeconds", "topApplications"})
      EXPECT_EQ(mine[key], console[key]) << key;
    // Only multi-day periods must show tracked time; the one-day window covers just the hours
    // since midnight.
    if (days > 1) {
      EXPECT_GT(mine["totalSeconds"].get<std::int64_t>(), 0);
    }
  }
}

TEST(EmployeeFigures, a_calendar_day_is_the_consoles_summary_and_report_of_that_day) {
  figures_fixture f;
  auto res = f.get("/api/employee/calendar?year=2027&month=1", f.token);
  ASSERT_EQ(res.result_int(), 200) << res.body();
  auto days = f.body(res)["days"];
  ASSERT_FALSE(days.empty());
  for (const auto& d : days) {
    auto date = d["date"].get<std::string>().substr(0, 10);
    SCOPED_TRACE(date);
    // Dates compare as ISO text, so anything before "2027-01-16" is today or earlier.
    EXPECT_LT(date, "2027-01-16") << "no day after today";
    auto start = parse_utc(date + "T00:00:00Z");
    ASSERT_TRUE(start);
    // A day's window ends at the next midnight, except today, which ends at the fixture's now;
    // this matches what the calendar reports.
    auto end = std::min(*start + std::chrono::days{1}, f.now);
    EXPECT_EQ(d["totalSeconds"], f.console_summary(date + "T00:00:00Z", format_utc(end))["totalSeconds"]);
    // Every listed day has tracked time, so days without any are left out of the calendar.
    EXPECT_GT(d["totalSeconds"].get<std::int64_t>(), 0);
  }
  auto report = f.body(
      f.send(http::verb::post, "/api/vms/" + f.vm + "/reports/generate", {{"date", "2027-01-14"}}, f.admin));
  auto thursday = std::ranges::find_if(
      days, [](const json& d) { return d["date"].get<std::string>().starts_with("2027-01-14"); });
  ASSERT_NE(thursday, days.end());
  EXPECT_EQ((*thursday)["totalSeconds"], report["totalSeconds"]);
  // The first days of another month are not this month's.
  auto december = f.body(f.get("/api/employee/calendar?year=2026&month=12", f.token))["days"];
  // The December calendar lists only December dates, even where the calendar grid would show days
  // of the next month.
  for (const auto& d : december) EXPECT_TRUE(d["date"].get<std::string>().starts_with("2026-12-"));
}

struct figures_query_case {
  const char* name;
  std::string target;
  int status;
};

class figures_queries : public ::testing::TestWithParam<figures_query_case> {};

TEST_P(figures_queries, periods_and_months_outside_their_range_are_refused) {
  figures_fixture f;
  EXPECT_EQ(f.get(GetParam().target, f.token).result_int(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    EmployeeFigures, figures_queries,
    ::testing::Values(figures_query_case{"one_day", "/api/employee/summary?days=1", 200},
                      figures_query_case{"sixty_days", "/api/employee/summary?days=60", 200},
                      figures_query_case{"no_days", "/api/employee/summary?days=0", 400},
                      figures_query_case{"sixty_one_days", "/api/employee/summary?days=61", 400},
                      figures_query_case{"days_missing", "/api/employee/summary", 400},
                      figures_query_case{"days_as_words", "/api/employee/summary?days=week", 400},
                      figures_query_case{"december", "/api/employee/calendar?year=2026&month=12", 200},
                      figures_query_case{"month_zero", "/api/employee/calendar?year=2027&month=0", 400},
                      figures_query_case{"month_thirteen", "/api/employee/calendar?year=2027&month=13", 400},
                      figures_query_case{"month_missing", "/api/employee/calendar?year=2027", 400},
                      figures_query_case{"messages", "/api/employee/messages/unread", 404}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(EmployeeFigures, an_employee_without_a_machine_has_no_tracked_time) {
  portal_fixture f;
  auto token = f.employee_token("emp@example.test", "emp-pw");
  // Unbinding machine 0 after sign-in leaves the token valid, but the employee then has no machine
  // to draw figures from.
  f.state->fleet.set_employee_account(f.state->fleet.at(0)->id, std::nullopt);
  // With no machine, the summary still answers, with 0 total seconds, and the calendar lists no
  // days.
  EXPECT_EQ(f.body(f.get("/api/employee/summary?days=30", token))["totalSeconds"], 0);
  EXPECT_TRUE(f.body(f.get("/api/employee/calendar?year=2027&month=1", token))["days"].empty());
}
}  // namespace
}  // namespace vt::demo::testing

/*
 * Tests the helpers that write the per-user autostart desktop entry: quoting one Exec argument,
 * escaping a key file string value, and building the whole entry text. The parameter tables fix
 * exact outputs. The round trip reads the generated text back with GLib's key file reader and
 * shell argument parser, and checks that the executable comes back as one argument followed by
 * --minimized. Exec quoting runs first and string-value escaping then runs over the whole Exec
 * line, which is why backslashes end up doubled twice.
 */
#include "desktop_entry.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using varnel::gtk::autostart_entry_text;
using varnel::gtk::escape_string_value;
using varnel::gtk::quote_exec_argument;

struct QuoteCase {
  std::string argument;
  std::string expected;
};

class ExecArgumentQuoting : public testing::TestWithParam<QuoteCase> {};

TEST_P(ExecArgumentQuoting, QuotesOnlyWhatTheLauncherWouldSplitOrExpand) {
  EXPECT_EQ(quote_exec_argument(GetParam().argument), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecArgumentQuoting,
    testing::Values(
        QuoteCase{"/usr/bin/varnelteam", "/usr/bin/varnelteam"},
        QuoteCase{"/opt/Varnel Team/varnelteam", "\"/opt/Varnel Team/varnelteam\""},
        QuoteCase{"/opt/a\"b/x", "\"/opt/a\\\"b/x\""}, QuoteCase{"/opt/a$HOME/x", "\"/opt/a\\$HOME/x\""},
        QuoteCase{"/opt/a`id`/x", "\"/opt/a\\`id\\`/x\""}, QuoteCase{"/opt/a\\b/x", "\"/opt/a\\\\b/x\""},
        QuoteCase{"/opt/it's/x", "\"/opt/it's/x\""}, QuoteCase{"/opt/a;b&c|d/x", "\"/opt/a;b&c|d/x\""},
        QuoteCase{"/opt/100%/x", "/opt/100%%/x"}, QuoteCase{"/opt/100% done/x", "\"/opt/100%% done/x\""},
        QuoteCase{"", "\"\""}));

struct EscapeCase {
  std::string value;
  std::string expected;
};

class StringValueEscaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(StringValueEscaping, EscapesWhatTheKeyFileReaderWouldInterpret) {
  EXPECT_EQ(escape_string_value(GetParam().value), GetParam().expected);
}

// Backslash, newline, tab and carriage return become two-character escapes, and a leading space
// becomes \s so the reader keeps it; the empty value stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, StringValueEscaping,
                         testing::Values(EscapeCase{"plain", "plain"}, EscapeCase{"a\\b", "a\\\\b"},
                                         EscapeCase{"a\nb", "a\\nb"}, EscapeCase{"a\tb\rc", "a\\tb\\rc"},
                                         EscapeCase{" lead", "\\slead"}, EscapeCase{"", ""}));

TEST(AutostartEntry, StartsTheExecutableMinimizedUnderTheProductName) {
  // The path holds a space, so Exec quotes it before appending --minimized, and every line, the
  // last included, ends in a newline.
  EXPECT_EQ(autostart_entry_text("VarnelTeam", "/opt/Varnel Team/bin/varnelteam"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=VarnelTeam\n"
            "Exec=\"/opt/Varnel Team/bin/varnelteam\" --minimized\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
}

TEST(AutostartEntry, BackslashesInAQuotedPathAreEscapedTwice) {
  // Once for the Exec quoting, once more for the key file's string value.
  const std::string text = autostart_entry_text("VarnelTeam", "/opt/a\\b/varnelteam");
  // Worked number: the path holds one backslash, Exec quoting makes it two, and string escaping
  // makes those four, which the C++ literal spells as eight.
  EXPECT_NE(text.find("Exec=\"/opt/a\\\\\\\\b/varnelteam\" --minimized\n"), std::string::npos) << text;
}

}  // namespace

namespace {

class ExecRoundTrip : public testing::TestWithParam<std::string> {};

// What a session's autostart reads back: the key file's string, split like a command line.
TEST_P(ExecRoundTrip, TheLauncherGetsThePathBackAsOneArgument) {
  const std::string& executable = GetParam();
  const std::string text = autostart_entry_text("VarnelTeam", executable);
  // The key file reader undoes escape_string_value and g_shell_parse_argv undoes
  // quote_exec_argument, so this mirrors how the entry is read at login.
  GKeyFile* file = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_data(file, text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr));
  gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
  ASSERT_NE(exec, nullptr);
  gint argc = 0;
  gchar** argv = nullptr;
  ASSERT_TRUE(g_shell_parse_argv(exec, &argc, &argv, nullptr)) << exec;
  // Exactly two arguments: an unquoted space such as the one in "Varnel Team" would split the path
  // and raise the count.
  ASSERT_EQ(argc, 2) << exec;
  EXPECT_EQ(std::string(argv[0]), executable);
  EXPECT_EQ(std::string(argv[1]), "--minimized");
  g_strfreev(argv);
  g_free(exec);
  g_key_file_free(file);
}

INSTANTIATE_TEST_SUITE_P(Paths, ExecRoundTrip,
                         testing::Values("/usr/bin/varnelteam", "/opt/Varnel Team/varnelteam",
                                         "/opt/a\"b/varnelteam", "/opt/a$b/varnelteam",
                                         "/opt/a\\b/varnelteam", "/opt/a`b`/varnelteam",
                                         "/home/ann/it's mine/varnelteam"));

}  // namespace

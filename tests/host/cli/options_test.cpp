// Command lines of bbs-intro, good and bad, and the checks on output paths.
#include "host/cli/options.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/cli/key_names.h"
#include "host/cli/option_table.h"

namespace {

namespace fs = std::filesystem;
using host::options;
using host::time_spec;
// Both are held in picoseconds, the unit of the parsed times, so 8 * s and 1500 * ms compare
// exactly, with no rounding.
constexpr emu::picoseconds s = std::chrono::seconds(1), ms = std::chrono::milliseconds(1);

// Takes the arguments without the program name. The vector is gone once this returns, so the
// result may not refer to the vector itself, only to the text its views point at.
host::parsed<options> parse(std::vector<std::string_view> args) {
    return host::parse_options(args);
}

TEST(options, no_arguments_give_a_window_with_the_default_script) {
    const auto r = parse({});
    ASSERT_TRUE(r.ok()) << r.error;
    const options& o = r.value;
    EXPECT_FALSE(o.headless);
    // The default script is run through the key parser like one from the command line; only
    // keys_given tells the two apart.
    EXPECT_EQ(o.key_script, "space@8s,esc@16s");
    EXPECT_FALSE(o.keys_given);
    // This has to be an ASSERT: the lines below index the vector, and a short one would be read
    // out of bounds.
    ASSERT_EQ(o.keys.size(), 2u);
    EXPECT_EQ(o.keys[0].key.code, 0x39);
    EXPECT_EQ(o.keys[0].when, time_spec::at_time(8 * s));
    EXPECT_EQ(o.keys[1].key.code, 0x01);
    EXPECT_EQ(o.keys[1].when, time_spec::at_time(16 * s));
    EXPECT_FALSE(o.until.has_value());
    EXPECT_EQ(o.console, host::console_mode::screen);
    EXPECT_TRUE(o.font_path.empty());  // the default places
    EXPECT_FALSE(o.font_given);
    EXPECT_TRUE(o.screenshots.empty());
    EXPECT_TRUE(o.frames_dir.empty());
    EXPECT_TRUE(o.record_path.empty());
    EXPECT_EQ(o.shape, host::picture_shape::native);
    EXPECT_EQ(o.record_shape, host::picture_shape::four_three);
    EXPECT_EQ(o.quality, host::video_quality::high);
    // Zero stands for the native rate, the same value that "--record-rate native" gives further
    // down.
    EXPECT_EQ(o.record_rate, 0);
    EXPECT_FALSE(o.quiet);
    EXPECT_TRUE(o.screenshot_dir.empty());
    // Zero is no scale that can be asked for, as the option takes 1 to 16, so it marks that none
    // was given.
    EXPECT_EQ(o.scale, 0);
    EXPECT_EQ(o.filter, host::scaling::sharp);
    EXPECT_FALSE(o.fullscreen || o.integer_scale || o.vsync || o.help || o.version);
    EXPECT_TRUE(o.page_echo);
}

// Each case pairs a command line with a function that looks only at the fields the line is about.
// The two empty key scripts show that an empty value is legal for --keys and means no keys at all,
// not a return to the default script.
TEST(options, good_command_lines) {
    const struct {
        std::vector<std::string_view> args;
        std::function<void(const options&)> check;
    } cases[] = {
        {{"--headless", "--keys", "esc@1s"},
         [](const options& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_TRUE(o.keys_given);
             EXPECT_EQ(o.key_script, "esc@1s");
             // An ASSERT in one of these functions leaves only that function; the loop at the end
             // still goes on to the next case.
             ASSERT_EQ(o.keys.size(), 1u);
             EXPECT_EQ(o.keys[0].when, time_spec::at_time(1 * s));
         }},
        {{"--keys=space@f630, esc@20s+2s"},
         [](const options& o) {
             // The space after the comma is not taken as part of the key's name. f630 counts
             // frames and not time, and +2s sets how long the key is held.
             ASSERT_EQ(o.keys.size(), 2u);
             EXPECT_EQ(o.keys[0].when, time_spec::at_frame(630));
             EXPECT_EQ(o.keys[1].hold_ps, 2 * s);
         }},
        {{"--keys", ""}, [](const options& o) { EXPECT_TRUE(o.keys.empty()); }},
        {{"--keys="}, [](const options& o) { EXPECT_TRUE(o.keys.empty() && o.keys_given); }},
        {{"--screenshot", "9s=a.png", "--screenshot=f630=shots/b.PNG"},
         [](const options& o) {
             // Both spellings of an option, with a space and with "=", add to the same list in the
             // order given. The extension is accepted in capitals and the path is kept as typed.
             ASSERT_EQ(o.screenshots.size(), 2u);
             EXPECT_EQ(o.screenshots[0].when, time_spec::at_time(9 * s));
             EXPECT_EQ(o.screenshots[0].path, "a.png");
             EXPECT_EQ(o.screenshots[1].when, time_spec::at_frame(630));
             EXPECT_EQ(o.screenshots[1].path, "shots/b.PNG");
         }},
        // The path keeps every "=" after the first.
        {{"--screenshot", "1s=a=b.png"},
         [](const options& o) { EXPECT_EQ(o.screenshots.at(0).path, "a=b.png"); }},
        {{"--frames", "out", "--until", "1500ms", "--record", "run.gif"},
         [](const options& o) {
             EXPECT_EQ(o.frames_dir, "out");
             EXPECT_EQ(o.until, time_spec::at_time(1500 * ms));
             EXPECT_EQ(o.record_path, "run.gif");
         }},
        {{"--console", "stdout"},
         [](const options& o) { EXPECT_EQ(o.console, host::console_mode::redirected); }},
        // Every kind of recording, the extension in any case.
        {{"--record", "a.MP4"}, [](const options& o) { EXPECT_EQ(o.record_path, "a.MP4"); }},
        {{"--record", "a.webm"}, [](const options& o) { EXPECT_EQ(o.record_path, "a.webm"); }},
        {{"--record", "d/a.Mkv"}, [](const options& o) { EXPECT_EQ(o.record_path, "d/a.Mkv"); }},
        {{"--console=screen"},
         [](const options& o) { EXPECT_EQ(o.console, host::console_mode::screen); }},
        // Given twice, the last one wins; every --screenshot counts.
        {{"--scale", "2", "--scale", "3", "--console", "stdout", "--console=screen", "--keys",
          "a@1s", "--keys", "esc@2s,esc@3s", "--until", "2m", "--until=1s", "--smooth",
          "--nearest"},
         [](const options& o) {
             // A later --keys replaces the whole script and does not add to it: one key from the
             // first and two from the second leave two, not three. --smooth and --nearest set the
             // same field, so there too the later one counts.
             EXPECT_EQ(o.scale, 3);
             EXPECT_EQ(o.console, host::console_mode::screen);
             EXPECT_EQ(o.keys.size(), 2u);
             EXPECT_EQ(o.until, time_spec::at_time(1 * s));
             EXPECT_EQ(o.filter, host::scaling::nearest);
         }},
        {{"--font", "my.psf"},
         [](const options& o) { EXPECT_TRUE(o.font_path == "my.psf" && o.font_given); }},
        {{"--scale", "1"}, [](const options& o) { EXPECT_EQ(o.scale, 1); }},
        {{"--scale=16"}, [](const options& o) { EXPECT_EQ(o.scale, 16); }},
        {{"--fullscreen", "--integer-scale", "--smooth", "--vsync", "--no-page-echo"},
         [](const options& o) {
             EXPECT_TRUE(o.fullscreen && o.integer_scale && o.vsync);
             EXPECT_EQ(o.filter, host::scaling::smooth);
             EXPECT_FALSE(o.page_echo);
         }},
        {{"--nearest"}, [](const options& o) { EXPECT_EQ(o.filter, host::scaling::nearest); }},
        {{"--shape", "1600x1200"},
         [](const options& o) {
             // A size given to --shape sets two fields, the sized shape and the size itself.
             EXPECT_EQ(o.shape, host::picture_shape::sized);
             EXPECT_EQ(o.shape_size, (host::picture_size{1600, 1200}));
         }},
        {{"--shape=8192X1"},
         [](const options& o) {
             // The separator may be a capital X, and 8192 and 1 are the largest and the smallest
             // side allowed.
             EXPECT_EQ(o.shape_size, (host::picture_size{8192, 1}));
         }},
        // A later shape without a size forgets the size.
        {{"--shape", "1600x1200", "--shape", "native"},
         [](const options& o) {
             EXPECT_EQ(o.shape, host::picture_shape::native);
             EXPECT_EQ(o.shape_size, (host::picture_size{}));
         }},
        {{"--shape", "4:3", "--record-shape=native", "--screenshot-dir", "shots"},
         [](const options& o) {
             // The still shape and the recording shape are separate settings, so changing one
             // leaves the other alone.
             EXPECT_EQ(o.shape, host::picture_shape::four_three);
             EXPECT_EQ(o.record_shape, host::picture_shape::native);
             EXPECT_EQ(o.screenshot_dir, "shots");
         }},
        {{"--record-size", "hd", "--quality", "max", "--record-rate", "30", "-q"},
         [](const options& o) {
             // A named size ends up as the sized shape, just as a WxH does. "hd" is the 4:3
             // picture of 1080 lines: 1080 * 4 / 3 is 1440.
             EXPECT_EQ(o.record_shape, host::picture_shape::sized);
             EXPECT_EQ(o.record_size, (host::picture_size{1440, 1080}));
             EXPECT_EQ(o.quality, host::video_quality::max);
             EXPECT_EQ(o.record_rate, 30);
             EXPECT_TRUE(o.quiet);
         }},
        {{"--record-size=4k", "--quality=low", "--record-rate=50", "--record-rate", "60"},
         [](const options& o) {
             // In the same way "4k" is 2160 lines, and 2160 * 4 / 3 is 2880.
             EXPECT_EQ(o.record_size, (host::picture_size{2880, 2160}));
             EXPECT_EQ(o.quality, host::video_quality::low);
             EXPECT_EQ(o.record_rate, 60);
         }},
        // Any 4:3 size with an even height; a later shape replaces it, and the other way.
        {{"--record-shape", "native", "--record-size", "160x120"},
         [](const options& o) {
             // 160x120 is the smallest recording size allowed; 152x114, also 4:3 with an even
             // height, is refused in the test of bad command lines.
             EXPECT_EQ(o.record_shape, host::picture_shape::sized);
             EXPECT_EQ(o.record_size, (host::picture_size{160, 120}));
         }},
        {{"--record-size", "1600x1200", "--record-shape", "4:3", "--record-rate", "native"},
         [](const options& o) {
             EXPECT_EQ(o.record_shape, host::picture_shape::four_three);
             EXPECT_EQ(o.record_rate, 0);
         }},
        // Help and version stop the parse: what follows is not looked at.
        {{"--help", "--bogus"}, [](const options& o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, [](const options& o) { EXPECT_TRUE(o.help); }},
        {{"--headless", "--version", "--scale", "0"},
         [](const options& o) { EXPECT_TRUE(o.version); }},
    };
    for (const auto& c : cases) {
        std::string line;
        for (auto a : c.args) line += std::string(a) + " ";
        // Puts the command line into the message of every failure below, including those inside
        // the check function, which does not know which case it belongs to.
        SCOPED_TRACE(line);
        const auto r = parse(c.args);
        // A line that does not parse ends the test here, so the check never sees the options of a
        // failed parse.
        ASSERT_TRUE(r.ok()) << r.error;
        c.check(r.value);
    }
}

// Each message is only a piece of the expected error, so a case can quote just the part that
// matters to it. A hint needs a single likely name: "--integer" begins one option and gets a
// suggestion, while "--s" and "--sc" begin several and are sent to --help.
TEST(options, bad_command_lines_say_what_is_wrong) {
    // The recording sizes each break a different rule. 1600x900 is not 4:3; 324x243 is, but its
    // height is odd; 152x114 is too small; and 8196x6147, though 4:3, has a side over 8192 and so
    // is not taken as a size at all.
    const struct {
        std::vector<std::string_view> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\" (see --help)"},
        {{"--headles"}, "unknown option \"--headles\": did you mean --headless?"},
        {{"--fulscreen"}, "did you mean --fullscreen?"},
        {{"-headless"}, "did you mean --headless?"},
        {{"--screnshot=1s=a.png"}, "did you mean --screenshot?"},
        {{"--recrod", "a.gif"}, "did you mean --record?"},  // two letters swapped
        {{"--integer"}, "did you mean --integer-scale?"},   // the start of one name
        {{"--no-page"}, "did you mean --no-page-echo?"},
        {{"--s"}, "unknown option \"--s\" (see --help)"},  // the start of many
        {{"--sc"}, "(see --help)"},
        {{"--help-me-please"}, "(see --help)"},
        {{"--", "--headless"}, "unexpected argument \"--headless\""},
        {{"--headless", "--", "extra"}, "unexpected argument \"extra\""},
        {{"--", "--"}, "unexpected argument \"--\""},
        {{"--bogus=3"}, "unknown option \"--bogus\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"extra"}, "unexpected argument \"extra\""},
        {{"-"}, "unexpected argument \"-\""},
        {{"--keys"}, "--keys needs a value"},
        {{"--until", "--headless"}, "--until needs a value"},
        {{"--frames="}, "--frames needs a value"},
        {{"--font", ""}, "--font needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--scale", "0"}, "--scale: \"0\" is not a whole number from 1 to 16"},
        {{"--scale", "17"}, "--scale: \"17\" is not a whole number"},
        {{"--scale", "2x"}, "--scale: \"2x\" is not"},
        {{"--scale", "-1"}, "--scale: \"-1\" is not"},
        {{"--scale", "99999999999999999999"}, "--scale: \"99999999999999999999\" is not"},
        {{"--until", "9"}, "--until: bad time \"9\": no unit"},
        {{"--until=-2s"}, "--until: bad time \"-2s\": negative"},
        {{"--keys", "spcae@9s"}, "--keys: key script entry 1 \"spcae@9s\": unknown key \"spcae\""},
        {{"--keys", "space@9s,,esc@1s"}, "--keys: key script entry 2 is empty"},
        {{"--screenshot", "9s"}, "--screenshot: \"9s\" is not WHEN=FILE.png"},
        {{"--screenshot", "9s=shot.jpg"},
         "--screenshot: \"shot.jpg\" does not end in .png or .ans"},
        {{"--screenshot", "9s="}, "--screenshot: \"9s=\" has no file after \"=\""},
        {{"--screenshot", "nine=a.png"}, "--screenshot: bad time \"nine\""},
        {{"--record", "run.avi"},
         "--record: \"run.avi\" does not end in .gif, .mp4, .webm or .mkv"},
        {{"--record", "gif"}, "--record: \"gif\" does not end in"},
        {{"--console", "tty"}, "--console: \"tty\" is not screen or stdout"},
        {{"--console", "auto"}, "--console: \"auto\" is not screen or stdout"},
        {{"--shape", "square"}, "--shape: \"square\" is not native, 4:3 or a size WxH"},
        {{"--record-size", "1600x900"}, "--record-size: \"1600x900\" is not a 4:3 size"},
        {{"--record-size", "324x243"}, "\"324x243\" is not a 4:3 size with an even height"},
        {{"--record-size", "152x114"}, "is not a 4:3 size with an even height from 160x120"},
        {{"--record-size", "8196x6147"}, "is not a size WxH"},
        {{"--record-size", "HD"}, "--record-size: \"HD\" is not a size WxH"},
        {{"--quality", "best"}, "--quality: \"best\" is not low, medium, high or max"},
        {{"--record-rate", "25"}, "--record-rate: \"25\" is not native, 60, 50 or 30"},
        {{"--record-rate", "60", "--record", "a.gif"}, "--record-rate is for videos"},
        {{"--shape", "1600x"}, "--shape: \"1600x\" is not a size WxH, each side from 1 to 8192"},
        {{"--shape", "0x10"}, "is not a size WxH"},
        {{"--shape", "8193x600"}, "is not a size WxH"},
        {{"--shape", "-4x3"}, "is not a size WxH"},
        {{"--shape", "16x9x2"}, "is not a size WxH"},
        {{"--shape", "040x30"}, "is not a size WxH"},
        {{"--record-shape", "1600x1200"}, "--record-shape: \"1600x1200\" is not native or 4:3"},
        {{"--record-shape", "16:9"}, "--record-shape: \"16:9\" is not native or 4:3"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (auto a : c.args) line += std::string(a) + " ";
        const auto r = parse(c.args);
        // Stops at the first line that is accepted, since its error would have nothing to compare.
        ASSERT_FALSE(r.ok()) << line << "was accepted";
        EXPECT_NE(r.error.find(c.message), std::string::npos) << line << "-> " << r.error;
        // The error has to stay on one line, even where it quotes what the user typed.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

// A closing "--" with nothing after it is accepted and changes nothing before it. With an argument
// behind it the line is refused, even if that argument looks like an option, as the bad cases
// above show.
TEST(options, a_double_dash_ends_the_options) {
    const auto r = parse({"--headless", "--"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.value.headless);
    EXPECT_TRUE(parse({"--"}).ok());
}

// The warning names each option once, in the order of its first use: --scale, --vsync, --scale,
// --smooth gives "--scale, --vsync and --smooth". It does not matter whether --headless comes
// before or after them.
TEST(options, window_options_in_a_headless_run_are_named_in_one_warning) {
    const struct {
        std::vector<std::string_view> args;
        const char* warning;  // "" for none
    } cases[] = {
        {{"--headless", "--scale", "3"}, "--scale is for the window; a --headless run ignores it"},
        {{"--scale=3", "--headless", "--vsync", "--scale", "2", "--smooth"},
         "--scale, --vsync and --smooth are for the window; a --headless run ignores them"},
        {{"--headless", "--screenshot-dir", "shots"}, "--screenshot-dir is for the window"},
        {{"--headless", "--fullscreen", "--integer-scale"}, "--fullscreen and --integer-scale are"},
        {{"--scale", "3", "--fullscreen"}, ""},                    // a window: all meant
        {{"--headless", "--shape", "4:3", "--no-page-echo"}, ""},  // for headless runs too
    };
    for (const auto& c : cases) {
        const auto r = parse(c.args);
        ASSERT_TRUE(r.ok()) << r.error;
        if (*c.warning == 0) {
            // front() is evaluated only when the expectation fails, which is when there is a
            // warning to show.
            EXPECT_TRUE(r.value.warnings.empty()) << r.value.warnings.front();
            continue;
        }
        ASSERT_EQ(r.value.warnings.size(), 1u) << c.warning;
        // rfind from position 0 can match only at the very start, so this asks whether the warning
        // begins with the text; the cases may leave off its end.
        EXPECT_EQ(r.value.warnings[0].rfind(c.warning, 0), 0u) << r.value.warnings[0];
    }
}

TEST(options, argv_form_skips_the_program_name) {
    const char* argv[] = {"bbs-intro", "--headless", "--scale", "3"};
    // The count includes the program name, as in main, so four entries hold three arguments.
    const auto r = host::parse_options(4, argv);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.value.headless);
    EXPECT_EQ(r.value.scale, 3);
}

// Three things are held together here: the option table, the help text and the parser. An option
// added to the table but not to the help, or an example that no longer parses, fails this test.
TEST(options, help_documents_every_option_the_grammars_and_the_default) {
    const std::string help(host::help_text());
    // Every option of the table, with its value, parses and is in the help.
    for (const host::option_spec& o : host::option_table()) {
        // The help must show the name and the value's placeholder with one space between them, as
        // they are joined here.
        std::string label(o.name);
        if (!o.value.empty()) label += " " + std::string(o.value);
        EXPECT_NE(help.find(label), std::string::npos) << label;
        EXPECT_FALSE(o.help.empty()) << o.name;
        // An option that needs a value cannot be parsed alone, so only the plain switches go on to
        // the parse below.
        if (o.arg != host::takes::nothing) continue;
        // Without an alias the name stands in for it and is simply parsed twice, which keeps the
        // array at two entries.
        const std::string_view names[] = {o.name, o.alias.empty() ? o.name : o.alias};
        for (std::string_view name : names) {
            EXPECT_TRUE(host::parse_options(std::span(&name, 1)).ok()) << name;
        }
    }
    for (const char* word :
         {"Usage: bbs-intro", "frame-000000.png", "default8x16.psf.gz", "-h, --help", "F11", "F12",
          "\"space@8s,esc@16s\"", "KEY@WHEN[+HOLD]", "100ms", "f630", "1500ms", "esc@20s+2s",
          ".gif", ".mp4", ".webm", ".mkv"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    // Every example command line in the help parses.
    for (std::size_t at = help.find("bbs-intro --"); at != std::string::npos;
         at = help.find("bbs-intro --", at + 1)) {
        // An example runs to the end of its line, so one broken over two lines would be tested
        // only in part.
        const std::string line = help.substr(at, help.find('\n', at) - at);
        std::vector<std::string> words;
        // Starting at the first space skips the program name. This does the shell's work in its
        // simplest form: words end at spaces, and a word that opens with a double quote runs to
        // the next one.
        for (std::size_t i = line.find(' '); i < line.size();) {
            i = line.find_first_not_of(' ', i);
            std::size_t end;
            if (line[i] == '"') {
                end = line.find('"', i + 1);
                // The quotes are left out, as a shell would do, so "space@8s,esc@16s" reaches the
                // parser without them.
                words.push_back(line.substr(i + 1, end - i - 1));
                ++end;
            } else {
                // The last word has no space after it; find then gives npos, and the minimum turns
                // that into the end of the line.
                end = std::min(line.find(' ', i), line.size());
                words.push_back(line.substr(i, end - i));
            }
            i = end;
        }
        std::vector<std::string_view> args(words.begin(), words.end());
        const auto r = host::parse_options(args);
        EXPECT_TRUE(r.ok()) << line << ": " << r.error;
    }
    // Ten characters are the name and the space after it, so a new version number does not touch
    // this test.
    EXPECT_EQ(host::version_text().substr(0, 10), "bbs-intro ");
}

// The committed manual lists the options and the key names as the tables do
// (tools/update-man writes them), and its examples are command lines that parse.
TEST(options, the_manual_is_made_from_the_tables) {
    std::ifstream in(BBS_MAN_PAGE);
    ASSERT_TRUE(in) << BBS_MAN_PAGE;
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cuts one section out of the page, from its heading up to and including the newline before
    // the next heading. A heading that is not there gives a text saying so, which then shows up in
    // the failed comparison.
    const auto part = [&](const std::string& heading, const char* next) {
        const std::size_t start = page.find(heading);
        if (start == std::string::npos) return std::string("no ") + heading;
        std::size_t end = page.size();
        // A section ends at the nearest heading of either level, so a subsection also ends where a
        // new .SH begins. The search starts at the heading's own newline, because the patterns
        // begin with one and an empty section would otherwise run on into the next.
        for (const char* level : {"\n.SH ", next})
            end = std::min(end, page.find(level, start + heading.size() - 1));
        return page.substr(start, end + 1 - start);
    };
    // Compared byte for byte, so a change of spacing in the generated text also calls for a new
    // manual.
    EXPECT_EQ(part(".SH OPTIONS\n", "\n.SH "), host::man_page_options())
        << "docs/bbs-intro.6 is out of date: run tools/update-man";
    EXPECT_EQ(part(".SS Key names\n", "\n.SS "), host::man_page_key_names())
        << "docs/bbs-intro.6 is out of date: run tools/update-man";

    const std::string examples = part(".SH EXAMPLES\n", "\n.SH ");
    // Counted because the loop below would pass without testing anything if its pattern stopped
    // matching, for example after a change in the markup; the check after the loop asks for at
    // least four examples.
    int count = 0;
    for (std::size_t at = examples.find("\nbbs\\-intro "); at != std::string::npos;
         at = examples.find("\nbbs\\-intro ", at + 1), ++count) {
        // The pattern is 12 characters long, with its newline, the backslash and the closing
        // space, so the rest of the line is the arguments alone.
        std::string line = examples.substr(at + 12, examples.find('\n', at + 1) - at - 12);
        line = line.substr(0, line.find(" > "));  // the shell's redirection is not ours
        std::string word;
        std::vector<std::string> words;
        // in_word is kept apart from the word's text so that an argument written as "" still
        // counts as a word, though it has no characters.
        bool quoted = false, in_word = false;
        // Runs one step past the last character, so that the end of the line closes the last word
        // just as a space does.
        for (std::size_t i = 0; i <= line.size(); ++i) {
            if (i == line.size() || (line[i] == ' ' && !quoted)) {
                if (in_word) words.push_back(word);
                word.clear();
                in_word = false;
                continue;
            }
            // Quotes only switch the meaning of spaces and may stand in the middle of a word. A
            // backslash is dropped and the character after it is kept, so \-\-keys becomes --keys.
            in_word = true;
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i] == '\\' ? line[++i] : line[i];  // roff's \- is a -
        }
        std::vector<std::string_view> args(words.begin(), words.end());
        const auto r = host::parse_options(args);
        EXPECT_TRUE(r.ok()) << line << ": " << r.error;
    }
    EXPECT_GE(count, 4) << examples;
    for (const char* section :
         {".SH TIMES", ".SH KEY SCRIPTS", ".SH ENVIRONMENT", ".SH FILES", ".SH EXIT STATUS",
          "bbs\\-intro\\-video.so", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "COLORTERM", "LC_ALL"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
}

TEST(options, help_lists_every_key_name_and_fits_a_terminal) {
    const std::string help(host::help_text());
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    auto is_word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (const host::named_key& n : host::key_name_table()) {
        const std::string name(n.name);
        // Letters, digits, f1-f12 and kp0-kp9 are given as ranges.
        if (name.size() == 1 || (name.size() <= 3 && name[0] == 'f') ||
            (name.size() == 3 && name.starts_with("kp") && std::isdigit(name[2])))
            continue;
        // The name has to stand as a word of its own. "esc" inside "described" does not count,
        // because letters touch it on both sides, so the search goes on to the next place.
        bool listed = false;
        for (std::size_t at = help.find(name); at != std::string::npos && !listed;
             at = help.find(name, at + 1))
            listed = (at == 0 || !is_word_char(help[at - 1])) &&
                     (at + name.size() == help.size() || !is_word_char(help[at + name.size()]));
        EXPECT_TRUE(listed) << name;
    }
    // These ranges stand for the names skipped above, so the help still has to account for them.
    for (const char* range : {"a-z", "0-9", "f1-f12", "kp0-kp9"})
        EXPECT_NE(help.find(range), std::string::npos) << range;

    for (std::size_t begin = 0, end; begin < help.size(); begin = end + 1) {
        end = help.find('\n', begin);
        // The length is counted in bytes without the newline, so a line may have 79 at most.
        EXPECT_LT(end - begin, 80u) << help.substr(begin, end - begin);
    }
    EXPECT_EQ(help.back(), '\n');
}

// Six digits are a minimum and not a limit: frame 1234567 keeps all seven. A slash at the end of
// the directory is not doubled.
TEST(options, frame_files_are_numbered_with_six_digits) {
    EXPECT_EQ(host::frame_file("out", 0), "out/frame-000000.png");
    EXPECT_EQ(host::frame_file("out/", 631), "out/frame-000631.png");
    EXPECT_EQ(host::frame_file("out", 1234567), "out/frame-1234567.png");
}

// validate_outputs against a scratch directory: what exists, what does not, what may not be
// written.
class validate_outputs : public ::testing::Test {
protected:
    // The process id and the test's name make the directory unique, so tests running at the same
    // time do not share one.
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("cli-validate-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory of the same name can remain from a run that was cut short; its files would
        // spoil the checks on what exists.
        fs::remove_all(root_);
        fs::create_directories(root_ / "dir");
        std::ofstream(root_ / "file.txt") << "x";
        std::ofstream(root_ / "font.psf") << "x";
    }
    void TearDown() override {
        std::error_code ec;
        // The locked directory must be writable again before its contents can be deleted. In tests
        // that never made it this call fails, and the error code keeps that from throwing.
        fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    std::string at(const char* name) const { return (root_ / name).string(); }
    // The message for one option, "" when the outputs pass.
    std::string check(std::vector<std::string> args) const {
        // The paths are built at run time, so the strings are owned by args and the views point
        // into them. The parse and the validation both happen before args goes away.
        std::vector<std::string_view> views(args.begin(), args.end());
        const auto r = host::parse_options(views);
        // A case that does not even parse is reported here, so an empty message from a bad command
        // line cannot pass for a good result.
        EXPECT_TRUE(r.ok()) << r.error;
        return host::validate_outputs(r.value);
    }
    fs::path root_;
};

TEST_F(validate_outputs, accepts_writable_places_and_creates_nothing) {
    // All four kinds of path are checked in one call, so the empty answer means that none of them
    // was refused.
    EXPECT_EQ(check({"--screenshot", "1s=" + at("dir/a.png"), "--record", at("run.gif"), "--frames",
                     at("dir"), "--font", at("font.psf")}),
              "");
    // A frames directory that does not exist yet may be made in a writable parent.
    EXPECT_EQ(check({"--frames", at("dir/new")}), "");
    // A slash at the end must not make the last part of the path look like an empty name inside a
    // directory that is missing.
    EXPECT_EQ(check({"--frames", at("dir/new/")}), "");
    EXPECT_EQ(check({"--frames", at("missing/new/frames")}), "") << "missing parents are made too";
    EXPECT_EQ(check({"--screenshot-dir", at("missing/shots/")}), "") << "made as frames are";
    // An existing output file is replaced, not refused.
    EXPECT_EQ(check({"--screenshot", "1s=" + at("dir/a.png")}), "");
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // the check.
    std::ofstream(root_ / "old.gif") << "x";
    EXPECT_EQ(check({"--record", at("old.gif")}), "");
    // Looked at after all the checks above: validating only asks whether the places could be
    // written and must leave the disk as it was.
    EXPECT_FALSE(fs::exists(root_ / "dir/new"));
    EXPECT_FALSE(fs::exists(root_ / "missing"));
    EXPECT_FALSE(fs::exists(root_ / "dir/a.png"));
    EXPECT_FALSE(fs::exists(root_ / "run.gif"));
    // The default font is the font loader's to check; a relative path is against the cwd.
    EXPECT_EQ(check({}), "");
}

TEST_F(validate_outputs, refuses_missing_or_wrong_places_naming_them) {
    // The messages are pieces to be found in the answer. The case with two screenshots has a good
    // path first and a bad one second, so it fails if only the first is checked. Where a path runs
    // through file.txt, the message names that file, the part which stands in the way, and not
    // just the whole path.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--screenshot", "1s=" + at("missing/a.png")},
         "--screenshot \"" + at("missing/a.png") + "\": no directory \"" + at("missing") + "\""},
        {{"--screenshot", "1s=" + at("file.txt/a.png")},
         "\"" + at("file.txt") + "\" is not a directory"},
        {{"--screenshot", "1s=" + at("x.png"), "--screenshot", "2s=" + at("missing/b.png")},
         "no directory \"" + at("missing") + "\""},
        {{"--record", at("missing/run.gif")},
         "--record \"" + at("missing/run.gif") + "\": no directory"},
        {{"--frames", at("file.txt")}, "--frames \"" + at("file.txt") + "\": not a directory"},
        {{"--frames", at("file.txt/frames")},
         "--frames \"" + at("file.txt/frames") + "\": \"" + at("file.txt") +
             "\" is not a directory"},
        {{"--screenshot-dir", at("file.txt")},
         "--screenshot-dir \"" + at("file.txt") + "\": not a directory"},
        {{"--screenshot-dir", at("file.txt/shots")},
         "\"" + at("file.txt") + "\" is not a directory"},
        {{"--font", at("nofont.psf")}, "--font \"" + at("nofont.psf") + "\": no such file"},
        {{"--font", at("dir")}, "--font \"" + at("dir") + "\": is a directory"},
    };
    for (const auto& c : cases) {
        const std::string why = check(c.args);
        EXPECT_NE(why.find(c.message), std::string::npos) << c.args.back() << " -> " << why;
    }
    // A screenshot path that is a directory cannot become a file.
    fs::create_directories(root_ / "taken.png");
    // The name ends in .png, so the parser lets it through, and only the look at the disk can
    // refuse it.
    EXPECT_NE(check({"--screenshot", "1s=" + at("taken.png")}).find("is a directory"),
              std::string::npos);
}

// Root may write anywhere, so as root the checks run in a child that has dropped to
// nobody (the fixture's directories are open to others for it).
TEST_F(validate_outputs, refuses_places_it_may_not_write) {
    // The order matters: the font file has to be created while the directory can still be written.
    fs::create_directories(root_ / "locked");
    std::ofstream(root_ / "locked/font.psf") << "x";
    fs::permissions(root_ / "locked/font.psf", fs::perms::none);
    // Reading and entering stay allowed, so the paths inside can still be looked up and only
    // writing is refused. The bits for others are there for the child below, which is neither the
    // owner nor in the owner's group.
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    // Kept as a function because it runs in this process for an ordinary user and in the child for
    // root.
    const auto checks = [&] {
        EXPECT_NE(check({"--screenshot", "1s=" + at("locked/a.png")}).find("cannot write in"),
                  std::string::npos);
        EXPECT_NE(check({"--record", at("locked/a.gif")}).find("cannot write in"),
                  std::string::npos);
        // An existing directory is itself tested for writing; for one still to be made, the answer
        // depends on the nearest parent that exists. For locked/a/b that is locked, although
        // locked/a is missing too.
        EXPECT_NE(check({"--frames", at("locked")}).find("cannot write in it"), std::string::npos);
        EXPECT_NE(check({"--frames", at("locked/new")}).find("cannot take it"), std::string::npos);
        EXPECT_NE(check({"--screenshot-dir", at("locked/new")}).find("cannot take it"),
                  std::string::npos);
        EXPECT_NE(check({"--frames", at("locked/a/b")}).find("cannot take it"), std::string::npos);
        EXPECT_NE(check({"--font", at("locked/font.psf")}).find("cannot be read"),
                  std::string::npos);
    };
    if (::geteuid() != 0) return checks();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const gid_t nogroup = 65534;
        const uid_t nobody = 65534;
        // The groups go first and the user last: once the user id is given up, the process may no
        // longer change its groups. Any failure ends the child with 3, before a check can run with
        // root's rights.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        // Failures recorded in the child do not reach the parent's test result, so they are passed
        // on as the exit code. Leaving through _exit also skips the fixture's TearDown, which
        // would otherwise try to remove the directory from the child as well.
        checks();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this must hold before the code is read
    // below.
    ASSERT_TRUE(WIFEXITED(status));
    // 3 is kept apart from 1 so that a failure to change the user is not taken for a failed check.
    EXPECT_NE(WEXITSTATUS(status), 3) << "cannot drop to nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks failed as nobody (above)";
}

}  // namespace

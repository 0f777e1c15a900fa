// --help and the manual's option list, both made from the option table.
#include <algorithm>
#include <string>
#include <vector>

#include "host/cli/key_names.h"
#include "host/cli/option_table.h"
#include "host/cli/options.h"

namespace host {

namespace {

// Builds the same option descriptions in two layouts: plain columns for the terminal and roff for
// the manual. Both walk option_table() in its order and take each description from help_of, so a
// default filled in there reads the same in both. help_entry then lays the text out in columns,
// while man_page_options sends it through roff. The key list in the epilogue is literal text,
// whereas the manual's is gathered from key_name_table(), so a change to that table has to be
// carried into the epilogue by hand.
constexpr std::string_view prologue = R"(Usage: bbs-intro [options]

Shows the intro in a window, paced like a VGA monitor at 70.09 Hz, or runs it
headless in virtual time as fast as the host allows and writes what it showed.
Every option takes its value as "--name value" or "--name=value"; "--" ends
the options.
)";

// The literal opens with a newline: help_entry ends each entry with one, so together they leave a
// blank line after the last option.
constexpr std::string_view epilogue = R"(
Times (WHEN):
  2m  9s  20.5s  1500ms     virtual time since power-on, exact as written
  f630                      as display frame 630 begins (the first frame is f0)
  Up to 24 hours.

Key scripts (SCRIPT):
  KEY@WHEN[+HOLD], ...      presses in the order given; spaces around the parts
                            are allowed; HOLD is how long the key stays down,
                            in m, s or ms (default 100ms); "" presses nothing
  Keys (any case): a-z 0-9 space enter esc tab backspace f1-f12
    up down left right home end pgup pgdn insert delete
    shift rshift ctrl rctrl alt ralt lwin rwin capslock numlock scrolllock
    minus equals lbracket rbracket semicolon apostrophe grave backslash
    comma period slash kp0-kp9 kpplus kpminus kpmultiply kpdivide kpperiod
    kpenter
    (also: return escape ins del pageup pagedown lshift lctrl lalt dot quote
    backquote leftbracket rightbracket kpstar kpslash kpdot)

  Any key ends the graphics; Esc ends the page. Examples:
    bbs-intro --headless --keys "space@9s,esc@20.5s" --screenshot 20s=page.png
    bbs-intro --headless --keys "space@f630, esc@20s+2s" --record run.gif
    bbs-intro --headless --keys space@8s,esc@60s --record run.mp4
    bbs-intro --headless --keys "" --until 5s --frames frames

A headless run ends by itself: when the intro exits, at --until, or once every
screenshot is written and the page is up. --frames and --record need --until or
an Esc in --keys.

Outputs appear whole or not at all: each is written without a name and named
when complete, so a run that is stopped or killed leaves no part of one behind.
An existing file is replaced and keeps its permissions; a symbolic link is
followed; a hard link is replaced by the new file.

Ending a run: closing the window, Esc on the page, --until, SIGINT (Ctrl+C),
SIGTERM, SIGHUP or another stop signal (see the manual) stop the run where it
is; what it showed until then is written (a recording closed whole), and a
screenshot of a later moment is not made: one line names every output that was
not made. A second signal ends at once, leaving the unfinished outputs out.

Exit status, in a window and headless alike: 0 after a run that made every
output asked for (also one ended at --until, by itself, or by closing the
window); 1 when an output could not be written or was not made, standard output
could not be written or the display was lost; 2 when the command line is wrong
or the run cannot start; 128 + N when stopped by signal N (130 for SIGINT
(Ctrl+C), 143 for SIGTERM, 129 for SIGHUP).
)";

// Counted in characters from the left edge; continuation lines are padded with the same number of
// spaces.
constexpr std::size_t help_column = 28;

// The entry's help with the defaults filled in.
std::string help_of(const option_spec& o) {
    std::string text(o.help);
    // Replaces each occurrence of the mark, searching from the start again after each one, so a
    // value must not contain its own mark or the loop would not end.
    const auto fill = [&](std::string_view mark, std::string_view value) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, mark.size(), value);
    };
    fill("@KEYS@", default_key_script);
    std::string places;
    // Places are joined as alternatives, "path\n(whose), else\npath\n(whose)". The newlines become
    // indented lines in help_entry and spaces in roff.
    for (const font_place& p : default_font_places) {
        if (!places.empty()) places += ", else\n";
        places += std::string(p.from_program_dir ? "BINDIR/" : "") + p.path + "\n(" + p.whose + ")";
    }
    fill("@FONTS@", places);
    return text;
}

// Alias "-x", name "--xyz" and value "N" give "-x, --xyz N"; an empty alias or value drops out
// with its separator.
std::string label_of(const option_spec& o) {
    std::string label = o.alias.empty() ? std::string(o.name) : std::string(o.alias) + ", ";
    if (!o.alias.empty()) label += o.name;
    if (!o.value.empty()) label += " " + std::string(o.value);
    return label;
}

std::string help_entry(const option_spec& o) {
    // With the two-space indent, a label of 25 characters makes 27 and still gets one space before
    // the help; one of 26 makes 28 and moves the help to the next line. The test also keeps the
    // unsigned subtraction from wrapping.
    std::string out = "  " + label_of(o);
    // A label too long for its column gets a line of its own.
    out += out.size() + 1 > help_column ? "\n" + std::string(help_column, ' ')
                                        : std::string(help_column - out.size(), ' ');
    for (char c : help_of(o))
        out += c == '\n' ? "\n" + std::string(help_column, ' ') : std::string(1, c);
    return out + "\n";
}

// Text for roff: hyphens as minus signs (what one types), backslashes doubled.
std::string roff(std::string_view text) {
    // Turning newlines into spaces keeps the text on one input line, so a wrapped line that begins
    // with a full stop is not taken for a roff request.
    std::string out;
    for (char c : text) {
        if (c == '-')
            out += "\\-";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// Runs of names the table has in full, given as one range ("f1-f12").
struct name_run {
    // A name belongs to the run when it is the prefix plus exactly one character from first to
    // last: "kp7" becomes "kp0-kp9", while "kpplus" is too long.
    std::string_view range;
    std::string_view prefix;
    char first, last;
};
constexpr name_run name_runs[] = {
    {"a-z", "", 'a', 'z'},
    {"0-9", "", '0', '9'},
    {"kp0-kp9", "kp", '0', '9'},
};

// Each key's usual name, or its other names, in the table's order: letters, digits, the
// keypad's digits and the function keys as ranges.
std::vector<std::string> key_names_listed(bool usual) {
    std::vector<std::string> names;
    for (const named_key& k : key_name_table()) {
        // key_name gives a key's usual name, so an entry that differs from it is another name for
        // the same key.
        if ((key_name(k.key) == k.name) != usual) continue;
        std::string name(k.name);
        for (const name_run& run : name_runs)
            if (name.size() == run.prefix.size() + 1 && name.starts_with(run.prefix) &&
                name.back() >= run.first && name.back() <= run.last)
                name = run.range;
        // Function keys have one or two digits, which name_run cannot express. The number is not
        // compared with 12, so a name such as "f13" would be folded in here too.
        if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
            std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            name = "f1-f12";
        // The 26 letters all arrive as "a-z"; only the first is kept, which puts the range where
        // its first member stood in the table.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::string make_help() {
    std::string out(prologue);
    for (const option_spec& o : option_table()) {
        // The text in `before` goes out unchanged ahead of its entry; the manual leaves it out.
        out += std::string(o.before) + help_entry(o);
    }
    return out + std::string(epilogue);
}

}  // namespace

std::string_view help_text() {
    // Built at the first call and kept, so the returned view stays valid after the function
    // returns.
    static const std::string text = make_help();
    return text;
}

std::string man_page_key_names() {
    std::string out =
        ".SS Key names\n"
        "Any case; each stands for the key at that place on a US PC keyboard:\n.PP\n";
    const auto list = [](const std::vector<std::string>& names) {
        std::string line;
        // "\%" before a word stops roff from hyphenating it, so a key name is not split across
        // lines: "\%a\-z, \%space".
        for (const std::string& n : names) line += (line.empty() ? "\\%" : ", \\%") + roff(n);
        return line + "\n";
    };
    out += list(key_names_listed(true));
    out += ".PP\nAlso, as other names of the same keys:\n" + list(key_names_listed(false));
    return out;
}

std::string man_page_options() {
    std::string out = ".SH OPTIONS\n";
    for (const option_spec& o : option_table()) {
        // .TP takes the next line as the tag and what follows as its indented body, so the names
        // must come directly after it.
        out += ".TP\n";
        std::string names = o.alias.empty() ? "" : roff(o.alias) + ", ";
        names += roff(o.name);
        // .BI sets its arguments in bold and italic by turns and joins them without a space, hence
        // the quoted blank after the names.
        if (o.value.empty())
            out += ".B " + names + "\n";
        else
            out += ".BI \"" + names + " \" " + roff(o.value) + "\n";
        std::string text = roff(help_of(o));
        // The capital and the full stop are added here, so the table's help should not end in one.
        // The cast is needed because toupper is undefined for negative char values.
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        out += text + ".\n";
    }
    return out;
}

}  // namespace host

// Pins the whole picture: a hash of each chosen frame of the two key scripts, compared
// with (or written to) the committed file.
//
//   frame_hashes --check FILE    compares; prints each frame that differs; exits 1 if any
//   frame_hashes --write FILE    writes FILE anew and prints which frames changed
//   frame_hashes --list SCRIPT   every frame of one script: number, mode, hash
//
// Each script runs in a child process of its own, since the intro's state is static.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "tests/frames/scripts.h"

namespace {

using frames::script;

// Both members take part in the comparison, so rewording an instant's description shows as a
// difference even when the hash is the same.
struct pinned {
    std::string hash, what;
};
using key = std::pair<std::string, std::uint64_t>;  // script, frame
using table = std::map<key, pinned>;

// The lines "FRAME HASH" for the script's instants, from a child that ran it.
bool hashes_of(const script& s, table& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // Empties the stdio buffers before the fork; the child would otherwise hold a copy of pending
    // output and could print it twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        std::map<std::uint64_t, std::string> got;
        // An empty hash marks a frame that has not come yet; the sink fills in the entries it
        // meets and ignores other frame numbers.
        for (const frames::instant& i : s.instants) got[i.frame] = "";
        const int status = frames::run_script(s, [&](const emu::frame& f) {
            if (const auto it = got.find(f.number); it != got.end())
                it->second = frames::hex(frames::hash_frame(f));
        });
        bool seen_all = true;
        std::string text;
        for (const auto& [frame, hash] : got) {
            if (hash.empty()) seen_all = false;
            text += std::to_string(frame) + " " + hash + "\n";
        }
        // This blocks while the pipe is full, until the parent reads on. Exit code 3 means a short
        // write, 4 a failed run or a frame that never came.
        if (write(fds[1], text.data(), text.size()) != ssize_t(text.size())) _exit(3);
        _exit(status == 0 && seen_all ? 0 : 4);
    }
    // The parent must drop its own write end, or read() would never report the end of the data and
    // the loop below would hang.
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
    close(fds[0]);
    // Waiting comes after the pipe is drained: a child stuck writing to a full pipe could not
    // exit.
    int w = 0;
    waitpid(pid, &w, 0);
    if (!WIFEXITED(w) || WEXITSTATUS(w) != 0) {
        std::fprintf(stderr, "frame_hashes: script %s did not run to its end (status %d)\n", s.name,
                     w);
        return false;
    }
    std::istringstream lines(text);
    std::uint64_t frame;
    std::string hash;
    // The description does not travel through the pipe; it is looked up by frame number. If two
    // instants name one frame, the later description is kept.
    while (lines >> frame >> hash)
        for (const frames::instant& i : s.instants)
            if (i.frame == frame) out[{s.name, frame}] = {hash, i.what};
    return true;
}

// The first script that fails ends the work, and both callers then return 1 without comparing or
// writing.
bool compute(table& out) {
    for (const script& s : frames::scripts())
        if (!hashes_of(s, out)) return false;
    return true;
}

// An unreadable file gives an empty table and ok = false, which is an error for check() but a
// fresh start for write_table().
table read_file(const std::string& path, bool& ok) {
    table t;
    std::ifstream in(path);
    ok = bool(in);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hash, what;
        std::uint64_t frame = 0;
        fields >> name >> frame >> hash;
        // The description is the rest of the line, spaces included, so it has to be the last
        // field.
        std::getline(fields >> std::ws, what);
        t[{name, frame}] = {hash, what};
    }
    return t;
}

std::string describe(const key& k, const pinned& p) {
    return k.first + " frame " + std::to_string(k.second) + " (" + p.what + ")";
}

// Prints every difference between `want` and `got`; returns how many there are.
int differences(const table& want, const table& got, const char* verb) {
    int n = 0;
    for (const auto& [k, p] : got) {
        const auto it = want.find(k);
        if (it == want.end()) {
            std::printf("new:     %s %s\n", describe(k, p).c_str(), p.hash.c_str());
            ++n;
        } else if (it->second.hash != p.hash || it->second.what != p.what) {
            std::printf("%s %s: was %s, now %s\n", verb, describe(k, p).c_str(),
                        it->second.hash.c_str(), p.hash.c_str());
            ++n;
        }
    }
    for (const auto& [k, p] : want)
        if (!got.count(k)) {
            std::printf("gone:    %s\n", describe(k, p).c_str());
            ++n;
        }
    return n;
}

int check(const std::string& path) {
    bool ok = false;
    const table want = read_file(path, ok);
    if (!ok) {
        std::fprintf(stderr, "frame_hashes: cannot read %s\n", path.c_str());
        return 1;
    }
    table got;
    if (!compute(got)) return 1;
    const int n = differences(want, got, "differs:");
    if (n == 0) {
        std::printf("%zu pinned frames as expected\n", got.size());
        return 0;
    }
    std::printf(
        "%d pinned frame(s) differ from %s.\nIf the change to the picture is intended, "
        "regenerate the file with tools/frame-hashes and commit it.\n",
        n, path.c_str());
    return 1;
}

int write_table(const std::string& path) {
    bool had = false;
    const table old = read_file(path, had);
    table got;
    if (!compute(got)) return 1;
    // compute() has succeeded by now; a script that fails leaves the old file untouched. The inner
    // block closes the stream before the rename, so the buffered lines are written out first.
    const std::string tmp = path + ".new";
    {
        std::ofstream out(tmp);
        out << "# The pinned frames: for each key script (tests/frames/scripts.cpp) and chosen\n"
               "# display frame, a hash of everything the monitor was sent. Checked by the\n"
               "# frame_hashes test; regenerate with tools/frame-hashes after a reviewed\n"
               "# change to the picture.\n"
               "# script frame hash what-it-shows\n";
        for (const auto& [k, p] : got)
            out << k.first << ' ' << k.second << ' ' << p.hash << ' ' << p.what << '\n';
        if (!out) return 1;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return 1;
    const int n = had ? differences(old, got, "changed:") : int(got.size());
    std::printf("wrote %s: %zu frames, %d changed\n", path.c_str(), got.size(), n);
    return 0;
}

int list(const std::string& name) {
    const script* s = frames::find_script(name);
    if (!s) {
        std::fprintf(stderr, "frame_hashes: no script %s\n", name.c_str());
        return 2;
    }
    // One script per process is the limit, so this mode can run it here without a child; the run's
    // status becomes the exit code.
    return frames::run_script(*s, [](const emu::frame& f) {
        // The ball's top edge: the first row with a ball colour in its columns, less the
        // image's blank top row.
        int ball = -1;
        // Rows 0 to 96 and columns 138 to 158 are searched for colours 32 to 54. A first hit in
        // row 41 gives ball 40; without a hit, or in another mode, it stays -1.
        for (int y = 0; f.mode == pc::mode_graphics_320x200 && ball < 0 && y < 97; ++y)
            for (int x = 138; x <= 158; ++x)
                if (const std::uint8_t c = f.memory[std::size_t(320 * y + x)]; c >= 32 && c <= 54)
                    ball = y - 1;
        std::printf("%llu at %.3f ms: mode %02X, %zu DAC changes, entry 225 red %d, ball %d, %s\n",
                    static_cast<unsigned long long>(f.number),
                    double(f.start_ps.count()) / double(frames::ms.count()), f.mode,
                    f.changes.size(), f.palette[225 * 3], ball,
                    frames::hex(frames::hash_frame(f)).c_str());
    });
}

}  // namespace

// check() returns 1 both for a difference and for a failure to read or run; bad usage or an
// unknown script name gives 2.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return check(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return write_table(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return list(argv[2]);
    std::fprintf(stderr, "usage: frame_hashes --check FILE | --write FILE | --list SCRIPT\n");
    return 2;
}

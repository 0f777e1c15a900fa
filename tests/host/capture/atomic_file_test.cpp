// The output-file layer as a user sees it: what appears, when, and what an existing name
// becomes. Each case runs on unnamed files and on the hidden stand-in that file systems
// without them get.
#include "host/capture/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/host/capture/faulty_files.h"
#include "tests/host/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;
using host_test::read_file;
using host_test::scratch_dir;

// An empty string from the callback reports success, so the outcome depends on the file layer
// alone; a non-empty one would be taken as the reason for failure.
host::write_result put(const std::string& path, const std::string& text) {
    return host::write_file_atomically(path, [&](std::FILE* out) {
        std::fputs(text.c_str(), out);
        return std::string();
    });
}

bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }

// stat() follows links, and the mask drops the file type bits, leaving permissions with the set-id
// and sticky bits.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class atomic_file_test : public ::testing::TestWithParam<bool> {
protected:
    bool unnamed() const { return GetParam(); }
    host_test::faulty_files layer{-1, 0, GetParam()};  // fails nothing, picks the kind of file
    scratch_dir dir;
};

TEST_P(atomic_file_test, appears_only_when_committed_and_abandoning_leaves_nothing) {
    const std::string path = dir.path("run.bin");
    {
        host::atomic_file f;
        ASSERT_TRUE(f.open(path).ok());
        std::fputs("frame one", f.stream());
        // Pushes the text out of stdio's buffer, so that the checks below look at a directory
        // whose file already has contents.
        std::fflush(f.stream());
        if (unnamed()) {
            EXPECT_TRUE(dir.names().empty()) << "an unnamed file has no name to see";
            EXPECT_EQ(f.temp_path(), "");
        } else {
            ASSERT_EQ(dir.names().size(), 1u);
            EXPECT_EQ(dir.path(dir.names()[0]), f.temp_path());
            // rfind() with position 0 can match at the start alone, which makes this a test for
            // the prefix.
            EXPECT_EQ(dir.names()[0].rfind(".bbs-intro-", 0), 0u);
        }
        ASSERT_TRUE(f.commit().ok());
        EXPECT_EQ(dir.names(), std::vector<std::string>{"run.bin"});
        EXPECT_EQ(read_file(path), text("frame one"));
    }
    for (int how = 0; how < 2; ++how) {
        host::atomic_file f;
        ASSERT_TRUE(f.open(dir.path("dropped.bin")).ok());
        std::fputs("never seen", f.stream());
        if (how == 0) f.abandon();  // else the destructor abandons it
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"run.bin"});
}

TEST_P(atomic_file_test, a_new_file_gets_the_umask_and_a_replaced_one_keeps_its_mode) {
    // The umask belongs to the whole process; EXPECT rather than ASSERT is used until it is put
    // back, since an early return would leave 027 in force for later tests.
    const mode_t mask = ::umask(027);
    const std::string fresh = dir.path("new.png"), old = dir.write("old.png", text("old"));
    ::chmod(old.c_str(), 0604);
    EXPECT_TRUE(put(fresh, "new").ok());
    EXPECT_TRUE(put(old, "new").ok());
    ::umask(mask);
    // 0666 without the bits of 027 is 0640.
    EXPECT_EQ(mode_of(fresh), 0640u);
    // Under the umask 0604 would have become 0600, so the surviving read bit for others shows that
    // the old mode was kept despite it.
    EXPECT_EQ(mode_of(old), 0604u);
    EXPECT_EQ(read_file(old), text("new"));
}

TEST_P(atomic_file_test, a_symbolic_link_is_written_through_and_stays_a_link) {
    fs::create_directory(dir.path("real"));
    const std::string target = dir.write("real/shot.png", text("old"));
    fs::create_symlink("real/shot.png", dir.path("hop"));  // relative to the link's place
    // Two links in a row: shot.png leads to hop by an absolute path, and hop to real/shot.png.
    fs::create_symlink(dir.path("hop"), dir.path("shot.png"));
    // The target does not exist yet; writing through the link has to create it in real, not put a
    // file in the link's place.
    fs::create_symlink("real/later.png", dir.path("dangling.png"));

    ASSERT_TRUE(put(dir.path("shot.png"), "new").ok());
    EXPECT_TRUE(fs::is_symlink(dir.path("shot.png")));
    EXPECT_TRUE(fs::is_symlink(dir.path("hop")));
    EXPECT_EQ(read_file(target), text("new"));

    ASSERT_TRUE(put(dir.path("dangling.png"), "made").ok());
    EXPECT_TRUE(fs::is_symlink(dir.path("dangling.png")));
    EXPECT_EQ(read_file(dir.path("real/later.png")), text("made"));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"dangling.png", "hop", "real", "shot.png"}));

    // A link to itself can never be resolved; the error has to name the path the caller gave.
    fs::create_symlink("loop.png", dir.path("loop.png"));
    const host::write_result r = put(dir.path("loop.png"), "x");
    EXPECT_NE(r.error.find(dir.path("loop.png")), std::string::npos) << r.error;
}

// The new contents arrive as a new file that takes over the name a.png, so b.png still refers to
// the old one. Writing into the existing file would have changed both.
TEST_P(atomic_file_test, a_hard_link_is_replaced_and_the_other_name_keeps_the_old_file) {
    const std::string a = dir.write("a.png", text("old"));
    fs::create_hard_link(a, dir.path("b.png"));
    ASSERT_TRUE(put(a, "new").ok());
    EXPECT_EQ(read_file(a), text("new"));
    EXPECT_EQ(read_file(dir.path("b.png")), text("old"));
}

TEST_P(atomic_file_test, names_as_long_as_the_file_system_allows_work) {
    const long longest = ::pathconf(dir.path("").c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 8);
    // With a limit of 255 this is 251 letters and the four characters of .png. Such a name leaves
    // no room for a temporary name made by adding to it.
    const std::string name = std::string(std::size_t(longest) - 4, 'n') + ".png";
    ASSERT_TRUE(put(dir.path(name), "first").ok());
    ASSERT_TRUE(put(dir.path(name), "second").ok());  // and replacing it
    EXPECT_EQ(read_file(dir.path(name)), text("second"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{name});
    const host::write_result r = put(dir.path(name + "x"), "too long");
    EXPECT_NE(r.error.find("File name too long"), std::string::npos) << r.error;
}

TEST_P(atomic_file_test, what_is_not_a_regular_file_is_refused_and_left_alone) {
    fs::create_directories(dir.path("taken/inside"));
    // Opening a pipe for writing waits for a reader, and there is none here, so an output that
    // simply opened the path would hang.
    ASSERT_EQ(::mkfifo(dir.path("pipe.png").c_str(), 0600), 0);
    for (const char* name : {"taken", "pipe.png", "missing/x.png"}) {
        const host::write_result r = put(dir.path(name), "data");
        EXPECT_FALSE(r.ok()) << name;
        EXPECT_EQ(r.error.rfind("cannot write " + dir.path(name) + ": ", 0), 0u) << r.error;
    }
    EXPECT_TRUE(fs::is_fifo(dir.path("pipe.png")));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"pipe.png", "taken"}));
}

TEST_P(atomic_file_test, a_failed_write_keeps_the_old_file_and_says_why) {
    const std::string path = dir.write("keep.bin", {1, 2, 3});
    const host::write_result r = host::write_file_atomically(path, [](std::FILE* out) {
        std::fputs("half a picture", out);
        return std::string("encoder gave up");
    });
    EXPECT_EQ(r.error, "cannot write " + path + ": encoder gave up");
    EXPECT_EQ(read_file(path), (bytes{1, 2, 3}));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"keep.bin"});
}

INSTANTIATE_TEST_SUITE_P(files, atomic_file_test, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "unnamed" : "hidden"; });

}  // namespace

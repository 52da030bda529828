// The emulator's --link: a symbolic link to its terminal that replaces a
// stale one, never replaces anything else, and goes when the emulator does.

#include "tools/pty_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace kalorvis {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder of its own. link_ is only a path in it: nothing exists there until
// a test or a PtyLink creates it.
class PtyLinkTest : public ::testing::Test {
  protected:
    PtyLinkTest() {
        // mkdtemp writes the folder's name over the six X's, so it needs a writable buffer.
        std::string pattern = (fs::temp_directory_path() / "kalorvis-link-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        link_ = (dir_ / "velquist").string();
    }
    ~PtyLinkTest() override {
        // The overload with an error code does not throw on a failed removal, which in a
        // destructor would end the program.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string target(const std::string& path) const { return fs::read_symlink(path).string(); }
    // symlink_status looks at the link itself. Following it would report a missing file whenever
    // the target terminal does not exist.
    bool present() const { return fs::is_symlink(fs::symlink_status(link_)); }
    // Nothing but the link (or nothing at all) is left in the folder.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

    fs::path dir_;
    std::string link_;
};

TEST_F(PtyLinkTest, LeadsToTheTerminalWhileItLivesAndIsRemovedAfter) {
    {
        // The inner scope ends the link's life before the checks below it.
        emu::PtyLink link(link_, "/dev/pts/41");
        ASSERT_TRUE(present());
        EXPECT_EQ(target(link_), "/dev/pts/41");
        EXPECT_EQ(entries(), 1u);
    }
    EXPECT_FALSE(present());
    EXPECT_EQ(entries(), 0u);
}

TEST_F(PtyLinkTest, AStaleLinkIsReplaced) {
    fs::create_symlink("/dev/pts/40", link_);  // left by an emulator that was killed
    {
        emu::PtyLink link(link_, "/dev/pts/41");
        EXPECT_EQ(target(link_), "/dev/pts/41");
        EXPECT_EQ(entries(), 1u);
    }
    EXPECT_FALSE(present());
}

TEST_F(PtyLinkTest, AnythingButALinkIsLeftAloneAndRefused) {
    // The temporary stream closes at the end of the statement, so the data is on disk before
    // PtyLink meets the file.
    std::ofstream(link_) << "data";
    EXPECT_THROW(emu::PtyLink(link_, "/dev/pts/41"), std::runtime_error);
    EXPECT_FALSE(present());
    std::string kept;
    std::ifstream(link_) >> kept;
    EXPECT_EQ(kept, "data");
    EXPECT_EQ(entries(), 1u);

    const std::string folder = (dir_ / "folder").string();
    fs::create_directory(folder);
    EXPECT_THROW(emu::PtyLink(folder, "/dev/pts/41"), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(PtyLinkTest, ALinkTakenOverByAnotherEmulatorStaysWhenTheFirstEnds) {
    auto first = std::make_unique<emu::PtyLink>(link_, "/dev/pts/41");
    emu::PtyLink second(link_, "/dev/pts/42");
    // The link already leads to /dev/pts/42, so the first owner may remove it only after checking
    // that it still leads to its own terminal.
    first.reset();
    ASSERT_TRUE(present());
    EXPECT_EQ(target(link_), "/dev/pts/42");
}

TEST_F(PtyLinkTest, AFolderThatDoesNotExistIsAnError) {
    EXPECT_THROW(emu::PtyLink((dir_ / "missing/velquist").string(), "/dev/pts/41"),
                 std::runtime_error);
    // The missing parent folder must not be created along the way.
    EXPECT_EQ(entries(), 0u);
}

}  // namespace
}  // namespace kalorvis

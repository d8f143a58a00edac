/*
 * Checks that ScriptBundleFile writes the given bytes to a new file named temp_<hex>.<suffix> in a
 * folder, with owner-only permissions, and deletes that file when the object is destroyed. The
 * fixture predicts the first name a seeded generator yields. This lets tests put a file or a link
 * on that name beforehand and check that the object picks another name and leaves the existing
 * entry untouched.
 */
#include "ui/ScriptBundleFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zozavodi;

namespace
{
const char* const suffix = "test.main.js";
const juce::String bundle = "var answer = 42;\n";

struct ScriptBundleFileFixture : ::testing::Test
{
    // The temporary file only reserves a unique path; here it is made into a directory, and it is
    // removed with its contents at teardown.
    ScriptBundleFileFixture() { folder.getFile().createDirectory(); }
    ~ScriptBundleFileFixture() override { folder.getFile().deleteRecursively(); }

    /** The name the file gets from a generator with the given seed, on its first try. */
    juce::File firstNameFor (juce::int64 seed) const
    {
        juce::Random random (seed);
        // Going through a 32-bit unsigned value keeps a negative draw to at most eight hex digits,
        // not a sign-extended 64-bit one.
        const auto number = static_cast<juce::uint32> (random.nextInt());
        return folder.getFile().getChildFile ("temp_" + juce::String::toHexString (static_cast<juce::int64> (number)) +
                                              "." + suffix);
    }

    juce::TemporaryFile folder;
};
} // namespace

TEST_F (ScriptBundleFileFixture, WritesTheBytesReadsThemBackAndDeletesTheFileWithItself)
{
    juce::File written;
    {
        // Same seed as firstNameFor (7), so the file must land on the first predicted name.
        juce::Random random (7);
        const ScriptBundleFile file (folder.getFile(), suffix, bundle.toRawUTF8(), bundle.getNumBytesAsUTF8(), random);
        ASSERT_TRUE (file.isReady());
        written = file.getFile();
        EXPECT_EQ (written, firstNameFor (7));
        EXPECT_EQ (file.getText(), bundle);
        EXPECT_EQ (written.loadFileAsString(), bundle);

        struct stat status
        {
        };
        ASSERT_EQ (::stat (written.getFullPathName().toRawUTF8(), &status), 0);
        // Only the owner read and write bits may be set.
        EXPECT_EQ (status.st_mode & 0777u, 0600u);
    }
    // The object has left its scope here, so its destructor must have deleted the file.
    EXPECT_FALSE (written.exists());
}

TEST_F (ScriptBundleFileFixture, NeverTakesOverANameThatIsThere)
{
    // A file that someone else made, and a link planted where the bundle would go.
    const auto taken = firstNameFor (11);
    ASSERT_TRUE (taken.replaceWithText ("someone else's"));
    const auto planted = firstNameFor (12);
    const auto target = folder.getFile().getChildFile ("target");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), planted.getFullPathName().toRawUTF8()), 0);

    // Each seed's first choice is already occupied, by the file or by the link.
    for (const auto seed : {11, 12})
    {
        juce::Random random (seed);
        const ScriptBundleFile file (folder.getFile(), suffix, bundle.toRawUTF8(), bundle.getNumBytesAsUTF8(), random);
        EXPECT_TRUE (file.isReady()) << "seed " << seed;
        EXPECT_NE (file.getFile(), firstNameFor (seed)) << "seed " << seed;
        EXPECT_EQ (file.getText(), bundle) << "seed " << seed;
    }

    EXPECT_EQ (taken.loadFileAsString(), "someone else's");
    // The link target still being absent shows that the write did not follow the link.
    EXPECT_FALSE (target.exists());
    EXPECT_TRUE (planted.isSymbolicLink());
}

TEST_F (ScriptBundleFileFixture, AFolderThatCannotTakeTheFileGivesNothing)
{
    const auto missing = folder.getFile().getChildFile ("missing");
    const ScriptBundleFile file (missing, suffix, bundle.toRawUTF8(), bundle.getNumBytesAsUTF8());
    EXPECT_FALSE (file.isReady());
    EXPECT_FALSE (file.getFile().exists());
    EXPECT_TRUE (file.getText().isEmpty());
}

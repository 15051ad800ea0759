#include "common/file_attributes.h"

#include <gtest/gtest.h>

namespace {

using common::FileAttribute;
using common::FileAttributes;

struct AttributeCase {
    const char* name;
    bool isFolder;
    bool ownerWritable;
    FileAttributes expected;
};

class AttributeMappingTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeMappingTest, MapsNameAndModeToWindowsAttributes) {
    const AttributeCase& c = GetParam();
    EXPECT_EQ(common::attributesFor(c.name, c.isFolder, c.ownerWritable), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeMappingTest,
    ::testing::Values(AttributeCase{"a.tmp", false, true, FileAttribute::Archive},
                      AttributeCase{".a.tmp", false, true, FileAttribute::Hidden | FileAttribute::Archive},
                      AttributeCase{"a.tmp", false, false, FileAttribute::ReadOnly | FileAttribute::Archive},
                      AttributeCase{".rc", false, false,
                                    FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::Archive},
                      AttributeCase{"dir", true, true, FileAttribute::Directory},
                      AttributeCase{".cache", true, true, FileAttribute::Hidden | FileAttribute::Directory},
                      AttributeCase{"a.", false, true, FileAttribute::Archive}));

TEST(FileTimeTest, IsLocalTimeCutToTwoSeconds) {
    const QDateTime local(QDate(1998, 7, 5), QTime(13, 5, 9));
    const qint64 odd = local.toSecsSinceEpoch();
    const QDateTime cut = common::fileTimeFromEpoch(odd);
    EXPECT_EQ(cut.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(cut.time(), QTime(13, 5, 8));
    EXPECT_EQ(common::fileTimeFromEpoch(odd - 1).time(), QTime(13, 5, 8));
    EXPECT_EQ(common::fileTimeFromEpoch(odd + 1).time(), QTime(13, 5, 10));
}

}  // namespace

/*
 * Checks that the little-endian reader decodes 1-, 2-, 4- and 8-byte numbers from a fixed
 * eight-byte block, and that it yields zero whenever the bytes asked for do not all lie inside the
 * block. A table of cases drives one parameterized test. A second test checks that a part reads
 * from its own start, is bounded by its own size, and is empty when asked for outside the block.
 */
#include "common/little_endian_reader.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

using common::LittleEndianReader;

// Eight bytes: 01 02 03 04 05 06 07 08.
const QByteArray kBlock = QByteArray::fromHex("0102030405060708");

// One read: the offset, a width of 1, 2, 4 or 8 bytes, and the value expected there; the label
// also names the generated test.
struct ReadCase {
    const char* label;
    qint64 at;
    int width;  // bytes of the number
    quint64 expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.label; }

class LittleEndianReaderRead : public testing::TestWithParam<ReadCase> {};

TEST_P(LittleEndianReaderRead, GivesTheNumberOrZeroOutsideTheBlock) {
    const LittleEndianReader reader(kBlock);
    const ReadCase& c = GetParam();
    // Any width other than 1, 2 or 4 falls through to the 64-bit read. "short_inside" reads bytes
    // 02 03 from offset 1, low byte first, which gives 0x0302.
    const quint64 read = c.width == 1   ? reader.u8(c.at)
                         : c.width == 2 ? reader.u16(c.at)
                         : c.width == 4 ? reader.u32(c.at)
                                        : reader.u64(c.at);
    EXPECT_EQ(read, c.expected);
}

// "word_one_past_the_end" needs bytes 5 to 8, and index 8 is past the last one, so the whole read
// gives 0 rather than a partial value.
INSTANTIATE_TEST_SUITE_P(
    Cases, LittleEndianReaderRead,
    testing::Values(ReadCase{"byte_first", 0, 1, 0x01}, ReadCase{"byte_last", 7, 1, 0x08},
                    ReadCase{"short_inside", 1, 2, 0x0302}, ReadCase{"word_inside", 2, 4, 0x06050403},
                    ReadCase{"long_whole_block", 0, 8, 0x0807060504030201}, ReadCase{"word_ending_at_the_end", 4, 4, 0x08070605},
                    ReadCase{"word_one_past_the_end", 5, 4, 0}, ReadCase{"short_at_the_end", 8, 2, 0},
                    ReadCase{"long_one_past_the_end", 1, 8, 0}, ReadCase{"negative_offset", -1, 2, 0},
                    ReadCase{"offset_far_beyond", qint64(1) << 62, 4, 0}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

TEST(LittleEndianReaderTest, APartReadsFromItsOwnStartAndIsEmptyWhenOutside) {
    const LittleEndianReader reader(kBlock);

    // Covers block bytes 2 to 5 (03 04 05 06), so u16(0) of the part is 0x0403.
    const LittleEndianReader part = reader.part(2, 4);
    EXPECT_EQ(part.size(), 4);
    EXPECT_EQ(part.u16(0), 0x0403);
    EXPECT_EQ(part.u32(2), 0u);  // reaches past the part though inside the block

    EXPECT_EQ(reader.part(6, 3).size(), 0);
    EXPECT_EQ(reader.part(-1, 2).size(), 0);
    // An empty range at the very end of the block counts as held. One byte further on, or a
    // negative length, does not.
    EXPECT_TRUE(reader.holds(8, 0));
    EXPECT_FALSE(reader.holds(9, 0));
    EXPECT_FALSE(reader.holds(0, -1));
}

}  // namespace

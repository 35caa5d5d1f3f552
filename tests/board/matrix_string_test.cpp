// The matrix string: the text form in which boards and pieces are saved.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "board/BlockCom.h"
#include "board/BoardCom.h"
#include "board/TableMatrix.h"
#include "services/UserDefaultEnc.h"

namespace {

// Twelve decimal words hold the 190 cells in row order, sixteen cells to a word and four bits to a
// cell, lowest bits first. The board's 1s fill rows 5 to 14, which are cells 50 to 149. The fourth
// word starts at cell 48, so its two lowest nibbles are 0 (0x1111111111111100); the tenth starts
// at cell 144, so just six of its nibbles are 1 (0x111111 = 1118481).
const char kDefaultBoardText[] =
    "0,0,0,1229782938247303424,1229782938247303441,1229782938247303441,1229782938247303441,"
    "1229782938247303441,1229782938247303441,1118481,0,0";

class MatrixStringTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefaultEnc::resetForTests(); }
};

TEST_F(MatrixStringTest, AllZeroGridWritesTwelveZeroWords) {
    std::unique_ptr<TableMatrix> m(TableMatrix::createFilled());
    EXPECT_EQ(TableMatrix::toMatrixString(m.get()), "0,0,0,0,0,0,0,0,0,0,0,0");
}

TEST_F(MatrixStringTest, ClassicDefaultBoardWritesTheKnownTextAndReadsBack) {
    std::unique_ptr<TableMatrix> board(BoardCom::createBoardMatrixForDefaultBoard());
    TableMatrix::storingTableMatrixToUserDefault(board.get(), "key_board_game");
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("key_board_game"), kDefaultBoardText);
    std::unique_ptr<TableMatrix> back(TableMatrix::getTableMatrixFromUserDefault("key_board_game"));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *board);
}

TEST_F(MatrixStringTest, ThreeCellCornerInColourThreeWritesTheKnownText) {
    // The corner fills cells 0, 10 and 11 with 3, so the first word is 3 + (3 << 40) + (3 << 44) =
    // 56075093016579.
    std::unique_ptr<TableMatrix> piece(BlockCom::createTableMatrixForBlock(BLOCK_CORNER_3, 3, 0, 0, 0));
    EXPECT_EQ(TableMatrix::toMatrixString(piece.get()), "56075093016579,0,0,0,0,0,0,0,0,0,0,0");
}

// Row 18, column 9 is cell 189 = 11 * 16 + 13, so its value sits 13 * 4 = 52 bits up in the last
// word. The two nibbles above it belong to no cell.
TEST_F(MatrixStringTest, LastCellLandsInTheFourteenthNibbleOfTheTwelfthWord) {
    std::unique_ptr<TableMatrix> m(TableMatrix::createFilled());
    (*m)[18][9] = 7;
    std::string text = TableMatrix::toMatrixString(m.get());
    EXPECT_EQ(text, "0,0,0,0,0,0,0,0,0,0,0," + std::to_string(uint64_t(7) << 52));
    std::unique_ptr<TableMatrix> back(TableMatrix::fromMatrixString(text));
    EXPECT_EQ((*back)[18][9], 7);
}

TEST_F(MatrixStringTest, MissingOrEmptyValuesGiveNoGrid) {
    EXPECT_EQ(TableMatrix::getTableMatrixFromUserDefault("key_never_written"), nullptr);
    // Storing null leaves the key reading as its default, so the later load gives null and not a
    // blank board.
    TableMatrix::storingTableMatrixToUserDefault(nullptr, "key_board_block_0");
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("key_board_block_0", "default"), "default");
    EXPECT_EQ(TableMatrix::getTableMatrixFromUserDefault("key_board_block_0"), nullptr);
    // A grid without rows gives empty text, unlike an all-zero grid, which still writes twelve
    // words.
    TableMatrix rowless;
    EXPECT_EQ(TableMatrix::toMatrixString(&rowless), "");
}

struct ReadCase {
    const char* text;
    std::vector<std::tuple<int, int, int>> cells;  // row, column, value; all others 0
};

class MatrixStringReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MatrixStringReadTest, ReadsLenientlyIntoANineteenByTenGrid) {
    const ReadCase& c = GetParam();
    std::unique_ptr<TableMatrix> m(TableMatrix::fromMatrixString(c.text));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 19u);
    TableMatrix expected(19, std::vector<int16_t>(10, 0));
    for (auto [r, col, v] : c.cells) expected[r][col] = int16_t(v);
    EXPECT_EQ(*m, expected);
}

// A word starts sixteen cells after the one before it, however short that one is. 0x21 has the
// nibbles 1 and 2 from the low end, so cell 0 is 1 and cell 1 is 2. In "x,,1" the third word
// starts at cell 32, which is row 3, column 2.
INSTANTIATE_TEST_SUITE_P(Texts, MatrixStringReadTest,
                         ::testing::Values(
                             // one short word fills only the first cell
                             ReadCase{"5", {{0, 0, 5}}},
                             // hexadecimal and octal words; trailing junk ends the number
                             ReadCase{"0x21", {{0, 0, 1}, {0, 1, 2}}}, ReadCase{"017", {{0, 0, 15}}},
                             ReadCase{"3abc,4", {{0, 0, 3}, {1, 6, 4}}},
                             // a piece that is not a number and an empty piece are sixteen 0 cells
                             ReadCase{"x,,1", {{3, 2, 1}}},
                             // cell 16 is row 1, column 6
                             ReadCase{"0,9", {{1, 6, 9}}}),
                         [](const ::testing::TestParamInfo<ReadCase>& i) {
                             return "Case" + std::to_string(i.index);
                         });

TEST(MatrixStringOverflowTest, WordsPastTheLastCellAreIgnored) {
    std::string text;
    // The first word gets no comma, because an empty leading piece would count as sixteen 0 cells.
    // Twenty words describe 320 cells for a grid of 190.
    for (int i = 0; i < 20; ++i) text += (i ? "," : "") + std::string("1229782938247303441");
    std::unique_ptr<TableMatrix> m(TableMatrix::fromMatrixString(text));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->size(), 19u);
    EXPECT_EQ((*m)[18][9], 1);
}

TEST(MatrixStringRoundTripTest, RandomGridsReadBackUnchanged) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> cell(0, 15);
    for (int round = 0; round < 200; ++round) {
        std::unique_ptr<TableMatrix> m(TableMatrix::createFilled());
        for (auto& row : *m)
            for (auto& v : row) v = int16_t(cell(rng));
        std::string text = TableMatrix::toMatrixString(m.get());
        std::unique_ptr<TableMatrix> back(TableMatrix::fromMatrixString(text));
        ASSERT_TRUE(back);
        ASSERT_EQ(*back, *m) << text;
    }
}

// The value 16 needs a fifth bit: shifted into place unmasked it would set bit 8 and turn the 4 in
// the next cell into 5. An unmasked -1 would set the bits of the higher cells too. What the two
// bad cells themselves read back as is left open.
TEST(MatrixStringRobustnessTest, OutOfRangeCellsDoNotSpillIntoTheirNeighbours) {
    std::unique_ptr<TableMatrix> m(TableMatrix::createFilled());
    (*m)[0][0] = -1;
    (*m)[0][1] = 16;
    (*m)[0][2] = 4;
    std::unique_ptr<TableMatrix> back(TableMatrix::fromMatrixString(TableMatrix::toMatrixString(m.get())));
    EXPECT_EQ((*back)[0][2], 4);
    EXPECT_EQ((*back)[0][3], 0);
}

}  // namespace

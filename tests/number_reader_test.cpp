#include "app/number_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Script;
std::size_t ScriptPos = 0;
int LinesAsked = 0;

std::size_t ScriptedLine(char* buffer, std::size_t capacity) {
  if (ScriptPos == Script.size()) throw std::runtime_error("no more lines");
  const std::string& line = Script[ScriptPos++];
  ++LinesAsked;
  EXPECT_LE(line.size(), capacity);
  const std::size_t size = std::min(line.size(), capacity);
  std::memcpy(buffer, line.data(), size);
  return size;
}

class ReadRealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNumberReader();
    SetLineSource(ScriptedLine);
    Script.clear();
    ScriptPos = 0;
    LinesAsked = 0;
  }
  void TearDown() override {
    SetLineSource(nullptr);
    ResetNumberReader();
  }
  void Lines(std::vector<std::string> lines) { Script = std::move(lines); }
};

TEST_F(ReadRealTest, SeveralNumbersOnOneLine) {
  Lines({"1 2\t-3.5  4e1\r\n", "9\r\n"});
  EXPECT_EQ(ReadReal(), 1.0);
  EXPECT_EQ(ReadReal(), 2.0);
  EXPECT_EQ(ReadReal(), -3.5);
  EXPECT_EQ(ReadReal(), 40.0);
  EXPECT_EQ(LinesAsked, 1);
  EXPECT_EQ(ReadReal(), 9.0);
  EXPECT_EQ(LinesAsked, 2);
  EXPECT_EQ(PendingIoError, 0);
}

TEST_F(ReadRealTest, EmptyAndBlankLinesArePassedOver) {
  Lines({"\r\n", "   \t\r\n", "\r\n", "  7\r\n"});
  EXPECT_EQ(ReadReal(), 7.0);
  EXPECT_EQ(LinesAsked, 4);
}

TEST_F(ReadRealTest, EveryCodeUpTo32SeparatesAndCodesAbove127BelongToTheToken) {
  Lines({std::string("\x01\x1f") + "5\x7" + "6\r\n", "5\xa0\r\n"});
  EXPECT_EQ(ReadReal(), 5.0);
  EXPECT_EQ(ReadReal(), 6.0);
  EXPECT_EQ(ReadReal(), 0.0);  // "5" followed by code 160 is one malformed token
  EXPECT_EQ(PendingIoError, 106);
}

TEST_F(ReadRealTest, DeleteIsNotASeparator) {
  Lines({"5\x7f 6\r\n"});
  EXPECT_EQ(ReadReal(), 0.0);
  EXPECT_EQ(PendingIoError, 106);
}

TEST_F(ReadRealTest, OnlyTheFirst64CharactersOfATokenCount) {
  // 63 zeros and a 1 make 1; the 2345x after them is consumed and ignored.
  Lines({std::string(63, '0') + "12345x 8\r\n"});
  EXPECT_EQ(ReadReal(), 1.0);
  EXPECT_EQ(PendingIoError, 0);
  EXPECT_EQ(ReadReal(), 8.0);
}

TEST_F(ReadRealTest, A64CharacterTokenIsTakenWhole) {
  Lines({"1" + std::string(63, '0') + "\r\n", std::string(64, '0') + "e\r\n"});
  EXPECT_EQ(ReadReal(), 1e63);
  EXPECT_EQ(ReadReal(), 0.0);  // the cut-off lands after 64 zeros, before the e
  EXPECT_EQ(PendingIoError, 0);
}

TEST_F(ReadRealTest, TruncationCanLeaveAMalformedToken) {
  Lines({std::string(63, '1') + "e5\r\n"});  // cut to 63 ones and an "e"
  EXPECT_EQ(ReadReal(), 0.0);
  EXPECT_EQ(PendingIoError, 106);
}

TEST_F(ReadRealTest, AFullLineOf126Characters) {
  std::string line;
  for (int i = 0; i < 42; ++i) line += "-7 ";  // 126 characters
  Lines({line + "\r\n"});
  for (int i = 0; i < 42; ++i) ASSERT_EQ(ReadReal(), -7.0) << i;
  EXPECT_EQ(LinesAsked, 1);
}

TEST_F(ReadRealTest, ATokenEndsWithItsLine) {
  // A line without a line end: the token stops at the end of the buffer, it does not go on into
  // the next line.
  Lines({"12", "34\r\n"});
  EXPECT_EQ(ReadReal(), 12.0);
  EXPECT_EQ(ReadReal(), 34.0);
}

TEST_F(ReadRealTest, MalformedTokenLeavesTheRestUnread) {
  Lines({"abc 5\r\n"});
  EXPECT_EQ(ReadReal(), 0.0);
  EXPECT_EQ(PendingIoError, 106);
  // While the error is pending nothing is consumed and no line is asked for.
  EXPECT_EQ(ReadReal(), 0.0);
  EXPECT_EQ(ReadReal(), 0.0);
  EXPECT_EQ(LinesAsked, 1);
  PendingIoError = 0;
  EXPECT_EQ(ReadReal(), 5.0);
}

TEST_F(ReadRealTest, PendingErrorDoesNotAskForALine) {
  Lines({"5\r\n"});
  PendingIoError = 106;
  EXPECT_EQ(ReadReal(), 0.0);
  EXPECT_EQ(LinesAsked, 0);
}

TEST_F(ReadRealTest, ResetEmptiesTheBufferAndClearsTheError) {
  Lines({"1 2\r\n", "x\r\n", "3\r\n"});
  EXPECT_EQ(ReadReal(), 1.0);
  ResetNumberReader();
  EXPECT_EQ(ReadReal(), 0.0);  // the 2 is gone; the next line is read
  EXPECT_EQ(PendingIoError, 106);
  ResetNumberReader();
  EXPECT_EQ(PendingIoError, 0);
  EXPECT_EQ(ReadReal(), 3.0);
}

}  // namespace

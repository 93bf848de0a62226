// The postal-code lookup against a small ZIP.DIC: code to address, address to code, the search
// key of an address, the pick list and its size.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "customers/customerzip.h"

namespace vm {
namespace {

// Every address is measured as 100 pixels wide, so the pick list keeps its base width.
int FixedWidth(const std::string&) { return 100; }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    // Each test starts with a fresh copy of the small ZIP.DIC fixture in its own program folder.
    std::filesystem::copy_file(std::string(VM_FIXTURES) + "/customers/ZIP.DIC", ProgramFile(kZipDic));
  }
  // Sets both fields, then runs the postal-code field's key handler.
  ZipResult Code(const char* yubin, const char* add1 = "") {
    f_.YUBIN = sj(yubin);
    f_.ADD1 = sj(add1);
    return YUBINKeyDown(f_, SGU_, FixedWidth);
  }
  // Sets both fields, then runs the address field's key handler; hit_ records whether matches were
  // listed.
  ZipResult Address(const char* add1, const char* yubin = "") {
    f_.YUBIN = sj(yubin);
    f_.ADD1 = sj(add1);
    return ADD1KeyDown(f_, SGU_, hit_, FixedWidth);
  }
  QTemporaryDir dir_;
  ScriptedDialogs boxes_;
  ZipFields f_;
  // The pick list has two columns, the code in column 0 and the address in column 1.
  StringGrid SGU_{2, 5};
  uint8_t hit_ = 0;
};

TEST_F(ZipTest, CodeToAddress) {
  struct Case {
    const char* yubin;
    ZipAction action;
    const char* yubinAfter;
    const char* add1After;
    int listed;  // rows with a code in SGU
  } cases[] = {
      // The block of a full code ends at the next code: the later line of the same code is not read.
      {"1000001", ZipAction::Filled, "100-0001", "東京都千代田区千代田", 1},
      {"100-0001", ZipAction::Filled, "100-0001", "東京都千代田区千代田", 1},
      {"0600000", ZipAction::Filled, "060-0000", "北海道札幌市中央区", 1},
      {"9990001", ZipAction::ShowList, "999-0001", "", 2},
      {"100", ZipAction::ShowList, "100", "", 3},
      {"1500", ZipAction::Filled, "150-0", "東京都渋谷区神宮前", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yubin);
    boxes_.clear();
    ZipResult r = Code(c.yubin);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(utf8(f_.YUBIN), c.yubinAfter);
    EXPECT_EQ(utf8(f_.ADD1), c.add1After);
    int listed = 0;
    // A row counts as listed when its code cell is not empty.
    for (int row = 0; row < SGU_.rowCount(); ++row) listed += !SGU_.cell(0, row).empty();
    EXPECT_EQ(listed, c.listed);
    EXPECT_TRUE(boxes_.boxes.empty());
  }
  // The third match for 100 is the later line of 100-0001, which the full-code lookup never
  // reached.
  Code("100");
  EXPECT_EQ(SGU_.cell(0, 2), "100-0001");
  EXPECT_EQ(utf8(SGU_.cell(1, 2)), "東京都千代田区離れた行");
}

TEST_F(ZipTest, CodeInputsThatDoNothingOrAreRefused) {
  struct Case {
    const char* yubin;
    const char* add1;
    ZipAction action;
    const char* message;  // "" = none
  } cases[] = {
      {"", "", ZipAction::None, ""},
      {"12", "", ZipAction::FocusYubin, "３桁以上入力してください。"},
      {"1000001", "既に住所", ZipAction::None, ""},            // never overwrites an address
      {"１２", "", ZipAction::None, "該当ありません。"},      // 4 bytes pass, full width finds nothing
      {"4444444", "", ZipAction::None, "該当ありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yubin);
    boxes_.clear();
    EXPECT_EQ(Code(c.yubin, c.add1).action, c.action);
    EXPECT_EQ(utf8(f_.ADD1), c.add1);
    if (*c.message) {
      EXPECT_EQ(boxes_.texts(), std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(boxes_.boxes.empty());
    }
  }
  // A full-width code is rewritten by characters, never split inside one.
  Code("１２３４５６７");
  EXPECT_EQ(utf8(f_.YUBIN), "１２３-４５６７");
}

TEST_F(ZipTest, NoDictionaryCodeLookupDoesNothingAddressLookupFindsNothing) {
  std::filesystem::remove(ProgramFile(kZipDic));
  EXPECT_EQ(Code("1000001").action, ZipAction::None);
  // Without the dictionary the code is left exactly as typed and no message is shown, while the
  // address lookup reports no match.
  EXPECT_EQ(utf8(f_.YUBIN), "1000001");  // not rewritten without the dictionary
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Address("東京都千代田区").action, ZipAction::None);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"該当ありません。"});
}

TEST_F(ZipTest, DictionaryIsReadOnceAndKept) {
  Code("1000001");
  // ZipDictionary returns a shared pointer to the loaded dictionary, or null when there is none.
  const auto first = ZipDictionary();
  ASSERT_NE(first, nullptr);
  Address("東京都渋谷区神宮前");
  EXPECT_EQ(ZipDictionary().get(), first.get());  // the same copy, not a second read
  // A dictionary replaced on disk is read anew; a removed one is no longer used.
  WriteFile(ProgramFile(kZipDic), sj("1234567東京都見本区見本町\r\n"));
  // The fields are reset because a non-empty address would block the fill.
  f_ = {};
  EXPECT_EQ(Code("1234567").action, ZipAction::Filled);
  EXPECT_EQ(utf8(f_.ADD1), "東京都見本区見本町");
  std::filesystem::remove(ProgramFile(kZipDic));
  EXPECT_EQ(ZipDictionary(), nullptr);
  EXPECT_EQ(Code("1234567").action, ZipAction::None);
}

TEST(NormalizeAddressTest, Cases) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"東京都渋谷区神宮前1-2-3", "東京都渋谷区神宮前"},
      {"東京都渋谷区神宮前１－２", "東京都渋谷区神宮前"},
      {"大阪府大阪市北区梅田3番地", "大阪府大阪市北区梅田"},
      {"見本市 東町　10", "見本市東町"},
      {"見本市セン ター", "見本市センタ"},
      {"見本市２０５", "見本市"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8(NormalizeAddress(sj(c.in))), c.out) << c.in;
}

TEST_F(ZipTest, AddressToCode) {
  struct Case {
    const char* add1;
    ZipAction action;
    int listed;
    const char* firstCode;
    const char* message;
  } cases[] = {
      {"東京都渋谷区神宮前1-2-3", ZipAction::ShowList, 1, "150-0001", ""},
      {"東京都渋谷区神宮前五丁目", ZipAction::ShowList, 1, "150-0001", ""},  // cut back to the town
      {"大阪府大阪市北区梅田3番地", ZipAction::ShowList, 1, "530-0001", ""},
      {"見本県見本市", ZipAction::ShowList, 2, "999-0001", ""},
      {"東京都千代田区", ZipAction::ShowList, 3, "100-0001", ""},
      {"沖縄県那覇市", ZipAction::None, 0, "", "該当ありません。"},
      {"岡", ZipAction::FocusAdd1, 0, "", "２文字以上入力してください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.add1);
    boxes_.clear();
    ZipResult r = Address(c.add1);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(hit_, c.listed > 0 ? 1 : 0);
    int listed = 0;
    for (int row = 0; row < SGU_.rowCount(); ++row) listed += !SGU_.cell(0, row).empty();
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(SGU_.cell(0, 0), c.firstCode);
    if (*c.message) {
      EXPECT_EQ(boxes_.texts(), std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(boxes_.boxes.empty());
    }
    EXPECT_EQ(utf8(f_.YUBIN), "");  // the user picks the code in the list
  }
  // A code already typed is never overwritten.
  boxes_.clear();
  // A code already typed stops the address lookup without any message.
  EXPECT_EQ(Address("東京都渋谷区神宮前", "123").action, ZipAction::None);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ZipTest, PickingARow) {
  // Fills the pick list with the two 999 matches used by the cases below.
  Code("9990001");
  struct Case {
    const char* yubin;
    const char* add1;
    int row;
    bool picked;
    const char* yubinAfter;
    const char* add1After;
  } cases[] = {
      {"999", "", 1, true, "999-0001", "見本県見本市西町"},
      {"999-0001", "手入力の住所", 0, true, "999-0001", "手入力の住所"},  // only hides the list
      {"", "", 5, false, "", ""},                                         // a row without a code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    f_.YUBIN = sj(c.yubin);
    f_.ADD1 = sj(c.add1);
    EXPECT_EQ(SGUDblClick(f_, SGU_, c.row), c.picked);
    EXPECT_EQ(utf8(f_.YUBIN), c.yubinAfter);
    EXPECT_EQ(utf8(f_.ADD1), c.add1After);
  }
}

TEST(PickListTest, SizeFollowsTheMatches) {
  struct Case {
    int matches;
    int addressWidth;
    PickListLayout layout;
    int rows;
  } cases[] = {
      {1, 100, {568, 80, 382, 254}, 13},
      {13, 100, {568, 80, 382, 254}, 13},
      {20, 100, {568, 80, 382, 21 * 20 + 2}, 21},
      {26, 100, {568, 80, 382, 21 * 26 + 2}, 27},
      {30, 100, {568, 80, 382, 548}, 30},
      {2, 400, {600 - (492 - 350), 80, 492, 254}, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matches);
    StringGrid SGU(2, 5);
    std::vector<ZipMatch> m(c.matches, ZipMatch{"100-0001", "x"});
    const int w = c.addressWidth;
    EXPECT_EQ(FillPickList(SGU, m, [w](const std::string&) { return w; }), c.layout);
    EXPECT_EQ(SGU.rowCount(), c.rows);
    // The code column is always 60 wide, and the selection starts at row 0.
    EXPECT_EQ(SGU.colWidth(0), 60);
    EXPECT_EQ(SGU.row(), 0);
  }
}

}  // namespace
}  // namespace vm

// Tax settings of the slip header: locks, the bulk-taxation rule and the rounding list.
#include <gtest/gtest.h>

#include <Qt>
#include <string>
#include <vector>

#include "platform/scripted_dialogs.h"
#include "platform/stringgrid.h"
#include "slip/taxsettings.h"

namespace vm {
namespace {

// The lock notice, expected once for each refused entry into a locked field.
const char* kLocked =
    "顧客登録後はこの項目は変更できません。\r\n\r\n新規に登録し直してください。\r\n\r\n"
    "「顧客新規登録に変換する」にすると再入力が不要です。\r\n\r\n"
    "「顧客コード」を右クリックするとサブメニューが表示されます。";
const char* kRoundingReminder = "端数処理を変更する場合は必ず「顧客登録」を実施して下さい。";

// A customer grid of 10 columns and 24 rows, with codes in column 0. withOneOff decides whether
// "999" appears in a data row; the "999" in title row 0 shows that only data rows count.
StringGrid customerList(bool withOneOff) {
  StringGrid g(10, 24);
  g.setCell(0, 1, "1001");
  g.setCell(0, 2, withOneOff ? "999" : "1002");
  g.setCell(0, 0, "999");  // the title row never counts
  return g;
}

// SYOKUTI_CHK is true only when "999" stands in a data row of column 0.
TEST(TaxSettings, OneOffCustomerIsRegisteredOnlyInDataRows) {
  EXPECT_FALSE(SYOKUTI_CHK(customerList(false)));
  EXPECT_TRUE(SYOKUTI_CHK(customerList(true)));
}

// Tax kind stays open with an empty code, or with "999" while no "999" row is registered. IKKATU
// opens only with an empty code, and any nonempty code makes the rounding change show its
// reminder.
TEST(TaxSettings, LocksFollowTheCustomerCode) {
  struct Case {
    const char* kcode;
    bool oneOffRegistered;
    bool taxKindOpen, bulkOpen, roundingReminder;
  } cases[] = {
      {"", false, true, true, false},
      {"", true, true, true, false},
      {"999", false, true, false, true},
      {"999", true, false, false, true},
      {"1001", false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kcode);
    SCOPED_TRACE(c.oneOffRegistered);
    StringGrid list = customerList(c.oneOffRegistered);
    ScriptedDialogs dlg;
    // Each closed field shows kLocked once, so a code like "1001" collects two notices.
    EXPECT_EQ(TaxKindEnter(c.kcode, list), c.taxKindOpen);
    EXPECT_EQ(IKKATUEnter(c.kcode), c.bulkOpen);
    std::vector<std::string> expect;
    if (!c.taxKindOpen) expect.push_back(kLocked);
    if (!c.bulkOpen) expect.push_back(kLocked);
    EXPECT_EQ(dlg.texts(), expect);

    dlg.clear();
    TaxSettings s;
    // ComboBox1CloseUp writes the chosen index into CurrentRoundingMode and returns true for every
    // code in the table.
    EXPECT_TRUE(ComboBox1CloseUp(2, c.kcode, s));
    EXPECT_EQ(s.CurrentRoundingMode, 2);
    EXPECT_EQ(dlg.texts(), c.roundingReminder ? std::vector<std::string>{kRoundingReminder}
                                              : std::vector<std::string>{});
  }
}

TEST(TaxSettings, RoundingListWithoutSelectionKeepsTheMode) {
  ScriptedDialogs dlg;
  TaxSettings s;
  s.CurrentRoundingMode = 1;
  // -1 stands for no selection: the mode stays 1, and the call still returns true.
  EXPECT_TRUE(ComboBox1CloseUp(-1, "", s));
  EXPECT_EQ(s.CurrentRoundingMode, 1);
}

// With IKKATU 1, only the exempt kind may be chosen. Other clicks show the refusal and leave
// taxKind at kTaxExempt, and IKKATU is never changed.
TEST(TaxSettings, RadioClicksUnderBulkTaxation) {
  struct Case {
    uint8_t bulk;
    TaxKind clicked, result;
    bool refused;
  } cases[] = {
      {0, kTaxAdded, kTaxAdded, false},
      {0, kTaxIncluded, kTaxIncluded, false},
      {0, kTaxExempt, kTaxExempt, false},
      {1, kTaxAdded, kTaxExempt, true},
      {1, kTaxIncluded, kTaxExempt, true},
      {1, kTaxExempt, kTaxExempt, false},
  };
  for (const auto& c : cases) {
    ScriptedDialogs dlg;
    TaxSettings s;
    s.taxKind = kTaxExempt;
    s.IKKATU = c.bulk;
    EXPECT_TRUE(TaxKindClick(c.clicked, s));  // always recalculates
    EXPECT_EQ(s.taxKind, c.result);
    EXPECT_EQ(s.IKKATU, c.bulk);
    EXPECT_EQ(dlg.texts(), c.refused ? std::vector<std::string>{"「一括課税」の場合は変更できません。"}
                                     : std::vector<std::string>{});
  }
}

// Choosing 1 is taken only while taxKind is kTaxExempt; otherwise IKKATU stays 0 and false is
// returned. Every case beeps once and shows one information box.
TEST(TaxSettings, BulkTaxationNeedsTheExemptKind) {
  struct Case {
    TaxKind kind;
    int chosen;
    uint8_t bulkAfter;
    bool recalc;
    const char* message;
  } cases[] = {
      {kTaxIncluded, 1, 0, false,
       "「一括課税」に変更する場合は「非課税」をチェックして下さい。\r\n\r\n戻ります。"},
      {kTaxAdded, 1, 0, false,
       "「一括課税」に変更する場合は「非課税」をチェックして下さい。\r\n\r\n戻ります。"},
      {kTaxExempt, 1, 1, true, "一括課税を変更した場合は必ず「顧客登録」を実施して下さい。\r\n\r\n"},
      {kTaxAdded, 0, 0, true,
       "一括課税を変更した場合は必ず「顧客登録」を実施して下さい。\r\n\r\n"
       "また、「外税」「内税」「非課税」の確認をしてください。"},
  };
  for (const auto& c : cases) {
    ScriptedDialogs dlg;
    TaxSettings s;
    s.taxKind = c.kind;
    // IKKATU starts at the other value, so every chosen value is a change.
    s.IKKATU = c.chosen == 1 ? 0 : 1;
    EXPECT_EQ(IKKATUCloseUp(c.chosen, s), c.recalc);
    EXPECT_EQ(s.IKKATU, c.bulkAfter);
    EXPECT_EQ(s.taxKind, c.kind);
    EXPECT_EQ(dlg.beeps, 1);
    EXPECT_EQ(dlg.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(dlg.boxes[0].icon, MsgIcon::Information);
  }
}

// The six arrow and page keys are swallowed, while Return, Tab, Space, Home and A pass through.
TEST(TaxSettings, ArrowAndPageKeysAreSwallowed) {
  for (int k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left,
                Qt::Key_Right})
    EXPECT_TRUE(TaxSettingSwallowsKey(k)) << k;
  for (int k : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Home, Qt::Key_A})
    EXPECT_FALSE(TaxSettingSwallowsKey(k)) << k;
}

}  // namespace
}  // namespace vm

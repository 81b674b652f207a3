// Formwright with the test in the browser's place: it builds the records, presses the keys and reads the screen.
#pragma once

#include <deque>

#include "lib/base/List.h"
#include "lib/hii/Form.h"
#include "lib/hii/Hii.h"
#include "lib/hii/StringTable.h"
#include "tests/support/MachineTest.h"
#include "uefi/protocol/FormDisplay.h"

inline std::string Times(int Count, const std::string& Piece) {
  std::string Whole;
  while (Count-- > 0)
    Whole += Piece;
  return Whole;
}

std::string Printed(const char* Pattern, auto... Numbers) {
  char Line[32];
  std::snprintf(Line, sizeof Line, Pattern, static_cast<int>(Numbers)...);
  return Line;
}

class EngineTest : public MachineTest {
 protected:
  EngineTest() {
    static constexpr auto kNoStrings = StringPackages<kEnglishOnly, StringTable>();
    StartDriver("HiiServices");
    LocateHiiServices();
    mPackage = *PublishPackageList("3F1D5A70-22B4-4C8E-9A61-7D05E3C4B918"_guid, nullptr, {kNoStrings});
    Form.HiiHandle = mPackage;
    Form.FormId = 1;
    for (LIST_ENTRY* const List : {&Form.Statements, &Form.FormSetStatements, &Form.HotKeys})
      PlatListInit(*List);
    Engine = StartDriver("Formwright");
  }

  void TearDown() override {
    // A frame reaches the last column, after which the cursor wraps; it must never scroll or be sent off the screen.
    for (const std::string& Overrun : Term().Overruns)
      EXPECT_TRUE(Overrun.starts_with("wrapped")) << Overrun;
    if (HasFailure())
      std::puts(Term().Rows().c_str());
    Leave();
    ForgetInput();
    mPackage = {};
    MachineTest::TearDown();
  }

  EFI_STRING_ID String(const std::string& Utf8) { return *StoreHiiString(mPackage, 0, ToUcs2(Utf8)); }
  Ifr::Question Asking(const std::string& Prompt, const std::string& Help = "") {
    return {.Id = ++mLastQuestion, .Prompt = String(Prompt), .Help = Help.empty() ? EFI_STRING_ID{0} : String(Help)};
  }

  // Of a scope, only the first opcode counts.
  DisplayStatementRecord& Add(ConstByteSpan Opcode, LIST_ENTRY* List = nullptr) {
    DisplayStatementRecord& Statement = mStatements.emplace_back();
    Statement.OpCode = reinterpret_cast<const EFI_IFR_OP_HEADER*>(Hold(Opcode.first(Opcode[1] & 0x7F)));
    PlatListInit(Statement.NestedStatements);
    PlatListInit(Statement.Options);
    PlatListInsertTail(List != nullptr ? *List : Form.Statements, Statement.Link);
    return Statement;
  }
  DisplayStatementRecord& AddAction(const std::string& Prompt, const std::string& Help = "") {
    return Add(Ifr::Action(Asking(Prompt, Help)));
  }
  void AddActions(int Count) {
    for (int Number = 1; Number <= Count; ++Number)
      AddAction(Printed("Item %d", Number));
  }

  // Their values count from 1.
  template <class Value = UINT8>
  void AddOptions(DisplayStatementRecord& Statement, const std::vector<std::string>& Names) {
    Value Next = 0;
    for (const std::string& Name : Names) {
      DisplayOptionRecord& Option = mOptions.emplace_back();
      Option.OpCode = reinterpret_cast<const EFI_IFR_ONE_OF_OPTION*>(Hold(Ifr::Option(String(Name), ++Next)));
      PlatListInsertTail(Statement.Options, Option.Link);
    }
  }

  void SetBuffer(DisplayStatementRecord& Statement, UINT8 Type, ConstByteSpan Bytes) {
    Statement.CurrentValue = {.Type = Type, .Buffer = Hold(Bytes), .BufferLength = UINT16(Bytes.size())};
  }

  void AddHotKey(UINT16 ScanCode, UINT32 Action, const CHAR16* Help, EFI_DEFAULT_ID DefaultId = 0) {
    const EFI_INPUT_KEY Key{ScanCode, 0};
    mHotKeys.push_back({.Key = reinterpret_cast<const EFI_INPUT_KEY*>(Hold(BytesOf(Key))),
                        .Action = Action,
                        .DefaultId = DefaultId,
                        .HelpText = Help});
    PlatListInsertTail(Form.HotKeys, mHotKeys.back().Link);
  }

  void ClearForm() {
    Leave();
    PlatListInit(Form.Statements);
  }

  // Shows the form afresh and types the keys.
  void Show(const std::string& Keys = "") {
    Leave();
    ForgetInput();
    Start([this] { return Find<FormDisplayProtocol>()->ShowForm(&Form, &Input); });
    if (!Keys.empty())
      Type(Keys);
  }

  // Gets out of any dialog and of an ordinary form.
  void Leave() {
    for (int Tries = 0; IsRunning() && Tries < 4; ++Tries)
      Type(Key::Esc);
  }

  bool Shows(std::string_view Text) { return Term().Find(Text).has_value(); }

  // "column,row colour" of a text on the screen.
  std::string Place(std::string_view Text) {
    const auto At = Term().Find(Text);
    return At ? Printed("%d,%d %02X", At->Column, At->Row, Term().At(At->Column, At->Row).Attribute) : "absent";
  }

  // What has the colour in these rows, which by default are those of the options.
  std::string Coloured(UINT8 Attribute = 0x07, UINTN FirstRow = 4, UINTN LastRow = 18) {
    std::u16string Text;
    for (UINTN Row = FirstRow; Row <= LastRow; ++Row)
      for (UINTN Column = 0; Column < Term().Size().Columns; ++Column)
        if (Term().At(Column, Row).Attribute == Attribute)
          Text += Term().At(Column, Row).Character;
    return ToUtf8(Text);
  }

  std::vector<UINT8> InputBytes() const {
    return {Input.InputValue.Buffer, Input.InputValue.Buffer + Input.InputValue.BufferLength};
  }

  EFI_HANDLE Engine;
  DisplayFormRecord Form;
  DisplayUserInputRecord Input{};

 private:
  // Each copy has a block of its own, so that reading past its end is caught.
  UINT8* Hold(ConstByteSpan Bytes) { return mBytes.emplace_back(Bytes.begin(), Bytes.end()).data(); }
  void ForgetInput() { PlatPoolFree(std::exchange(Input, {}).InputValue.Buffer); }

  PublishedPackageList mPackage;
  EFI_QUESTION_ID mLastQuestion = 0;
  std::deque<std::vector<UINT8>> mBytes;
  std::deque<DisplayStatementRecord> mStatements;
  std::deque<DisplayOptionRecord> mOptions;
  std::deque<DisplayHotKeyRecord> mHotKeys;
};

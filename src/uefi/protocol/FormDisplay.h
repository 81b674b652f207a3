// Between the form browser, which knows what a form holds, and the display engine, which draws it and reads the keys.
//
// Every record is the browser's and need only last for the call that it is handed to.
#pragma once

#include "uefi/hii/Ifr.h"
#include "uefi/protocol/FormBrowser2.h"
#include "uefi/protocol/SimpleTextInput.h"

// What the user asks for, and what a hot key stands for.
inline constexpr UINT32 USER_ACTION_DISCARD = 0x0'0001;
inline constexpr UINT32 USER_ACTION_DEFAULTS = 0x0'0002;
inline constexpr UINT32 USER_ACTION_SAVE = 0x0'0004;
inline constexpr UINT32 USER_ACTION_RESET = 0x0'0008;
inline constexpr UINT32 USER_ACTION_EXIT = 0x0'0010;
inline constexpr UINT32 USER_ACTION_GOTO = 0x0'0020;
inline constexpr UINT32 USER_ACTION_IDLE = 0x1'0000;
inline constexpr UINT32 USER_ACTION_CLOSE_FORM = 0x2'0000;

// A message that is shown in place of the form. For the three checks the highlighted statement is a record whose
// opcode is the check that failed. SAVE_FAILED, SAVE_BLOCKED and RECONNECT_SAVE are questions, answered with
// USER_ACTION_DISCARD or USER_ACTION_GOTO.
inline constexpr UINT32 FORM_STATUS_SAVE_FAILED = 0x8000'0001;
inline constexpr UINT32 FORM_STATUS_NO_SUBMIT_CHECK = 0x8000'0002;
inline constexpr UINT32 FORM_STATUS_FORM_MISSING = 0x8000'0003;
inline constexpr UINT32 FORM_STATUS_FORM_HIDDEN = 0x8000'0004;
inline constexpr UINT32 FORM_STATUS_PATH_FAILED = 0x8000'0005;
inline constexpr UINT32 FORM_STATUS_INCONSISTENT_CHECK = 0x8000'0006;
inline constexpr UINT32 FORM_STATUS_WARNING_CHECK = 0x8000'0007;
inline constexpr UINT32 FORM_STATUS_SAVE_BLOCKED = 0x8000'0008;
inline constexpr UINT32 FORM_STATUS_RECONNECT_NEEDED = 0x8000'0009;
inline constexpr UINT32 FORM_STATUS_RECONNECT_FAILED = 0x8000'000A;
inline constexpr UINT32 FORM_STATUS_RECONNECT_SAVE = 0x8000'000B;

// A password check's way of saying that the question's owner has dealt with the user itself.
inline constexpr EFI_STATUS EFI_NOT_AVAILABLE_YET{0xA000'0000'0000'0002};

struct QuestionValue {
  UINT8 Type;     // EFI_IFR_TYPE_*
  UINT8* Buffer;  // An ordered list's elements, or a string's characters.
  UINT16 BufferLength;
  EFI_IFR_TYPE_VALUE Value;
};
static_assert(sizeof(QuestionValue) == 40 && offsetof(QuestionValue, Buffer) == 8 &&
              offsetof(QuestionValue, Value) == 18);

// One choice of a one-of or an ordered list.
struct DisplayOptionRecord {
  UINT64 Signature = SIGNATURE_32("QOPT");
  LIST_ENTRY Link{};
  const EFI_IFR_ONE_OF_OPTION* OpCode = nullptr;
};
static_assert(offsetof(DisplayOptionRecord, Link) == 8 && offsetof(DisplayOptionRecord, OpCode) == 0x18);

struct DisplayHotKeyRecord {
  UINT64 Signature = SIGNATURE_32("BHKS");
  LIST_ENTRY Link{};
  const EFI_INPUT_KEY* Key = nullptr;  // Only its scan code counts.
  UINT32 Action = 0;
  EFI_DEFAULT_ID DefaultId = 0;
  const CHAR16* HelpText = nullptr;
};
static_assert(offsetof(DisplayHotKeyRecord, Key) == 0x18 && offsetof(DisplayHotKeyRecord, Action) == 0x20 &&
              offsetof(DisplayHotKeyRecord, DefaultId) == 0x24 && offsetof(DisplayHotKeyRecord, HelpText) == 0x28);

struct DisplayFormRecord;

struct DisplayStatementRecord {
  static constexpr UINT32 kGrey = 0x1;
  static constexpr UINT32 kLocked = 0x2;
  static constexpr UINT32 kReadOnly = 0x4;

  UINT64 Signature = SIGNATURE_32("FSTA");
  UINT64 Version = 0;
  LIST_ENTRY Link{};
  const EFI_IFR_OP_HEADER* OpCode = nullptr;
  QuestionValue CurrentValue{};
  BOOLEAN SettingChanged = FALSE;
  LIST_ENTRY NestedStatements{};  // of DisplayStatementRecord
  LIST_ENTRY Options{};           // of DisplayOptionRecord
  UINT32 Attribute = 0;
  UINT64 Reserved = 0;

  // An empty text asks whether a password is set: EFI_SUCCESS says no, EFI_UNSUPPORTED that none can be, and any other
  // error but EFI_NOT_AVAILABLE_YET says yes. Another text is the old password, which is EFI_NOT_READY if wrong.
  // nullptr says that the user gave up.
  EFI_STATUS (*CheckPassword)(DisplayFormRecord* Form, DisplayStatementRecord* Statement,
                              const CHAR16* Password) = nullptr;
};
static_assert(offsetof(DisplayStatementRecord, Link) == 0x10 && offsetof(DisplayStatementRecord, OpCode) == 0x20 &&
              offsetof(DisplayStatementRecord, CurrentValue) == 0x28 &&
              offsetof(DisplayStatementRecord, NestedStatements) == 0x58 &&
              offsetof(DisplayStatementRecord, Options) == 0x68 &&
              offsetof(DisplayStatementRecord, Attribute) == 0x78 &&
              offsetof(DisplayStatementRecord, CheckPassword) == 0x88);

struct DisplayFormRecord {
  static constexpr UINT32 kAllGrey = 0x2;
  static constexpr UINT32 kModal = 0x8;

  UINT64 Signature = 0;
  UINT64 Version = 0;
  LIST_ENTRY Statements{};                        // of DisplayStatementRecord
  LIST_ENTRY FormSetStatements{};                 // likewise: the form set's own opcode, then its GUID opcodes
  const EFI_SCREEN_DESCRIPTOR* Screen = nullptr;  // nullptr is the whole console.
  EFI_GUID FormSetGuid{};
  EFI_HII_HANDLE HiiHandle = nullptr;
  EFI_FORM_ID FormId = 0;
  EFI_STRING_ID Title = 0;
  UINT32 Attribute = 0;
  BOOLEAN SettingChanged = FALSE;
  DisplayStatementRecord* Highlighted = nullptr;
  EFI_EVENT RefreshEvent = nullptr;  // One that can be waited for. It ends ShowForm with USER_ACTION_IDLE.
  LIST_ENTRY HotKeys{};              // of DisplayHotKeyRecord
  UINT16 Reserved = 0;
  UINT32 BrowserStatus = 0;           // FORM_STATUS_*
  const CHAR16* ErrorText = nullptr;  // Replaces the engine's text for the status.
};
static_assert(offsetof(DisplayFormRecord, Statements) == 0x10 && offsetof(DisplayFormRecord, Screen) == 0x30 &&
              offsetof(DisplayFormRecord, HiiHandle) == 0x48 && offsetof(DisplayFormRecord, Attribute) == 0x54 &&
              offsetof(DisplayFormRecord, Highlighted) == 0x60 && offsetof(DisplayFormRecord, HotKeys) == 0x70 &&
              offsetof(DisplayFormRecord, BrowserStatus) == 0x84 && offsetof(DisplayFormRecord, ErrorText) == 0x88);

// The browser clears it before each call. Without action bits, the statement was selected or has a new value.
struct DisplayUserInputRecord {
  DisplayStatementRecord* SelectedStatement;
  // Its buffer is from the pool, for the browser to free. A password question that ends without a new password
  // leaves it nullptr. A new string is also stored in the form's package, under Value.string; a password is not.
  QuestionValue InputValue;
  UINT32 Action;
  EFI_DEFAULT_ID DefaultId;
};
static_assert(offsetof(DisplayUserInputRecord, Action) == 0x30 && offsetof(DisplayUserInputRecord, DefaultId) == 0x34);

struct FormDisplayProtocol {
  static constexpr EFI_GUID Guid = "9BBE29E9-FDA1-41EC-AD52-452213742D2E"_guid;

  // Draws the form and reads keys until there is something for the browser to do.
  EFI_STATUS (*ShowForm)(DisplayFormRecord* Form, DisplayUserInputRecord* UserInput);
  // Clears the screen; the next form is drawn afresh.
  void (*ExitScreen)();
  // Gives USER_ACTION_SAVE, USER_ACTION_DISCARD, or USER_ACTION_IDLE to stay in the form.
  UINTN (*AskSaveChanges)();
};
static_assert(sizeof(FormDisplayProtocol) == 24);

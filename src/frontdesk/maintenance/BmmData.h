// The variable store of the boot maintenance forms, and the ids of their forms and questions.
#pragma once

#include <array>

#include "uefi/hii/Ifr.h"

inline constexpr EFI_GUID kBmmFormSetGuid = "642237C7-35D4-472D-8365-12E0CCF27A22"_guid;
inline constexpr EFI_VARSTORE_ID kBmmStore = 0x1000;

// No page shows more options, consoles or terminals than this.
inline constexpr UINTN kMostEntries = 100;
inline constexpr UINT32 kNoBootNext = 0x1'0000;

// Most of the store comes in twos, threes or sixes, which these index.
enum OptionSide : UINT8 { kBootSide, kDriverSide, kSideCount };
enum ConsoleRole : UINT8 { kConsoleInput, kConsoleOutput, kStandardError, kRoleCount };
enum TerminalSetting : UINT8 { kBaudRate, kDataBits, kStopBits, kParity, kTerminalType, kFlowControl, kSettingCount };

using PerEntry = std::array<UINT8, kMostEntries>;
using OrderArray = std::array<UINT32, kMostEntries>;  // Option numbers plus one, ended by 0.

// What the user types for a new option.
struct OptionDraft {
  CHAR16 Description[100];
  CHAR16 OptionalData[127];
};

struct BmmData {
  UINT16 Timeout;
  UINT16 Reserved1;
  UINT32 BootNext;  // An index into the boot menu.
  UINT8 Reserved2[518];
  PerEntry ConsoleChecks[kRoleCount];  // The role's consoles, then the terminals.
  UINT16 Reserved3;
  OrderArray Order[kSideCount];
  PerEntry DeleteChecks[kSideCount];
  PerEntry DeleteMarks[kSideCount];   // The checks that the user is known to have set.
  PerEntry Terminals[kSettingCount];  // Indexes into each setting's choices.
  UINT8 Reserved4[32];
  UINT16 ConsoleMode;
  OptionDraft Draft[kSideCount];
  BOOLEAN DraftChanged[kSideCount];
  UINT8 Reserved5;
  BOOLEAN ForceReconnect;
  UINT16 Reserved6;
};
static_assert(offsetof(BmmData, ConsoleChecks) == 526 && offsetof(BmmData, Order) == 828);
static_assert(offsetof(BmmData, Terminals) == 2028 && offsetof(BmmData, ConsoleMode) == 2660);
static_assert(offsetof(BmmData, ForceReconnect) == 3573 && sizeof(BmmData) == 3576);

// A question on a page that is built at run time has for its id this plus its offset in the store.
inline constexpr EFI_QUESTION_ID kStoredQuestions = 0x1200;

// The goto that leads to a form has the form's id as its own, and so has the label after which the page goes.
enum BmmForm : UINT16 {
  kMainForm = 0x1001,
  kAddBootForm = 0x1002,
  kDeleteBootForm = 0x1003,
  kBootOrderForm = 0x1004,
  kAddDriverForm = 0x1005,
  kDeleteDriverForm = 0x1006,
  kDriverOrderForm = 0x1007,
  kConsolesForm = 0x1008,
  kConsoleInputForm = 0x1009,
  kConsoleOutputForm = 0x100A,
  kStandardErrorForm = 0x100B,
  kAddDriverFileForm = 0x100E,
  kBootOptionsForm = 0x1014,
  kDriverOptionsForm = 0x1015,
  kTerminalsForm = 0x1017,
  kTerminalForm = 0x1018,
  kConsoleModeForm = 0x1021,
};
inline constexpr UINT16 kMainStartLabel = 0xFFFC, kMainEndLabel = 0xFFFD;

enum BmmQuestion : UINT16 {
  kTimeoutQuestion = 0x1012,
  kPageIdLimit = 0x10FF,  // A question below this counts as a page.
  kCommit = 0x110B,
  kDiscard = 0x110C,
  kBootFromFile = 0x110D,
  kBootDescription = 0x110F,
  kBootOptionalData = 0x1110,
  kDriverDescription = 0x1111,
  kDriverOptionalData = 0x1112,
  kCommitNewBoot = 0x1113,
  kDiscardNewBoot = 0x1114,
  kCommitNewDriver = 0x1115,
  kDiscardNewDriver = 0x1116,
  kMainOpening = 0x1117,
  kFirstTerminal = 0x5000,
};

// One showing of a form: the records that the display engine draws it from.
#pragma once

#include "platform/services/browser/FormSet.h"
#include "uefi/protocol/FormDisplay.h"

struct HotKey {
  LIST_ENTRY Link{};
  EFI_INPUT_KEY Key{};
  UINT32 Action = 0;
  EFI_DEFAULT_ID DefaultId = 0;
  Owned<CHAR16> HelpText;
};

class Page : public DisplayFormRecord, Pinned {
 public:
  // Without statements it serves to show a status.
  Page(FormSet& Set, const EFI_SCREEN_DESCRIPTOR* Rectangle);

  EFI_STATUS Fill(const Form& Shown, const Statement* Highlight, const List<HotKey>& Keys);

  // The statement that a record of this page stands for; nullptr for nullptr.
  static Statement* SourceOf(const DisplayStatementRecord* Record);

  // An opcode that is no statement, such as a failed check.
  Result<DisplayStatementRecord*> AddRecord(const HiiOpcode& Opcode);

 private:
  struct Row : DisplayStatementRecord {
    Statement* Source = nullptr;
    ValueBuffer Shown;
    Vector<DisplayOptionRecord> Choices;
  };

  EFI_STATUS Describe(Row& New, Statement& Source);
  EFI_STATUS AddOptions(Row& New, const Statement& Source);

  FormSet& mSet;
  Vector<Owned<Row>> mRows;
  Vector<DisplayHotKeyRecord> mKeys;
};

// Whether a one-of or an ordered list holds what its visible options allow. The display engine repairs one that does
// not.
bool MatchesOptions(const Layout& Set, const Statement& Asked);

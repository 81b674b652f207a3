// Works a form on a test machine as its user does: by what the screen shows, and with keys alone.
//
//   FormPilot Form(*this);
//   Form.Send(HiiHandle);                  // or Start("Frontdesk")
//   Form.Select("Device Manager");
//   Form.EnterText("Local IP Address", "10.0.0.5");
//   EXPECT_EQ(Form.Value("Enable DHCP"), "[ ]");
//   Form.Save();
//
// A label is the beginning of a row's prompt, without its indentation. What cannot be found throws, with the screen.
#pragma once

#include "tests/support/TestMachine.h"
#include "uefi/protocol/FormBrowser2.h"

class FormPilot {
 public:
  explicit FormPilot(TestMachine& Firmware) : mFirmware(Firmware) {}

  // Starts SendForm as the machine's run. Request() is its action request once the run has ended.
  void Send(EFI_HII_HANDLE HiiHandle, EFI_FORM_ID FormId = 0, const EFI_SCREEN_DESCRIPTOR* Screen = nullptr);
  EFI_BROWSER_ACTION_REQUEST Request() const { return mRequest; }

  // --- Keys

  // Moves the highlight to the row, scrolling as far as it takes.
  void Highlight(std::string_view Label);
  // Follows a goto, runs an action, toggles a check box or opens a dialog.
  void Select(std::string_view Label);

  void EnterText(std::string_view Label, std::string_view Text);
  void EnterNumber(std::string_view Label, std::string_view Digits);
  // For a question that has no password yet.
  void EnterPassword(std::string_view Label, std::string_view Password);
  void Choose(std::string_view Label, std::string_view Option);

  void Save() { mFirmware.Type(Key::F10 + "y"); }
  void LoadDefaults() { mFirmware.Type(Key::F9 + "y"); }
  void Back() { mFirmware.Type(Key::Esc); }
  // Goes back until the run ends, giving up all changes. A front page has to be left by its own entry.
  void Leave();

  // --- The screen

  bool Shows(std::string_view Text) const { return mFirmware.Term().Find(Text).has_value(); }
  bool IsChanged() const { return Shows("Configuration changed"); }
  std::string Title() const;
  // The rest of a visible row, without the help: "[X]", "<One way>", "10.0.0.5".
  std::string Value(std::string_view Label) const;
  // The highlighted row, from its prompt to its value; empty when there is none.
  std::string HighlightedRow() const;
  // The terminal's overruns, less the wraps that come of drawing in the last column.
  std::vector<std::string> Overruns() const;

 private:
  std::string Cells(UINTN Row, UINTN First, UINTN End) const;
  std::string StatementRow(UINTN Row) const;
  std::string HighlightedOption() const;
  [[noreturn]] void GiveUp(std::string_view What, std::string_view Name) const;

  TestMachine& mFirmware;
  EFI_BROWSER_ACTION_REQUEST mRequest = EFI_BROWSER_ACTION_REQUEST_NONE;
};

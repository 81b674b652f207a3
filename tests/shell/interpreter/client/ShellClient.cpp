// An application that knows the shell only by its two protocols. Its first argument says what it does:
//
//   members                    calls every member of the shell protocol, and prints each check that fails
//   show ARGUMENT...           prints its arguments, and on the standard error its load options and its input
//   run LINE [NAME=VALUE...]   has the shell execute LINE, and prints both statuses
#include "lib/base/DevicePath.h"
#include "lib/base/File.h"
#include "lib/base/List.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "uefi/protocol/LoadedImage.h"
#include "uefi/protocol/Shell.h"

namespace {

// Exercises the shell from outside, as an application that reaches it only through the shell
// protocol and the parameters protocol. ClientMain fills the two pointers here before anything
// else, since every helper writes through them, and then picks a job by the first argument. The
// members job runs its groups of checks in a fixed order, because later groups use the directory
// and the file that earlier ones leave. A failed check prints a line and lets the run continue.
EFI_SHELL_PROTOCOL* mShell;
EFI_SHELL_PARAMETERS_PROTOCOL* mParameters;

void Write(SHELL_FILE_HANDLE Output, const Text& Line) {
  // WriteFile counts bytes, not characters, and the terminator is left out.
  UINTN Size = Line.size() * sizeof(CHAR16);
  mShell->WriteFile(Output, &Size, Line.CStr());
}

void Check(bool Holds, const CHAR8* Claim) {
  if (!Holds)
    Write(mParameters->StdOut, Format(u"not so: %a\r\n", Claim));
}

// Turns the checked expression into the text of the claim, so a failure prints its own source. The
// expression is evaluated once, which matters because most of them change the shell's state.
#define CHECK(...) Check(__VA_ARGS__, #__VA_ARGS__)
#define SUCCEEDS(...) CHECK((__VA_ARGS__) == EFI_SUCCESS)

// A null list counts as 0, so a failed search is reported by the check on the count and does not
// crash the client.
UINTN CountOf(const EFI_SHELL_FILE_INFO* Files) {
  UINTN Count = 0;
  if (Files != nullptr)
    for ([[maybe_unused]] const auto& Each : ListOf<EFI_SHELL_FILE_INFO>(Files->Link))
      ++Count;
  return Count;
}

void CheckState() {
  CHECK(mShell->MajorVersion == 2 && mShell->MinorVersion == 2);
  CHECK(gBS->CheckEvent(mShell->ExecutionBreak) == EFI_NOT_READY);
  // Holds only if the client is started from the outermost shell and not from a script.
  CHECK(mShell->IsRootShell() && !mShell->BatchIsActive());
  mShell->EnablePageBreak();
  CHECK(mShell->GetPageBreak());
  mShell->DisablePageBreak();
  CHECK(!mShell->GetPageBreak());
  // A null parent image handle is an error, even with a valid command line.
  CHECK(mShell->Execute(nullptr, u"echo", nullptr, nullptr) == EFI_INVALID_PARAMETER);
}

void CheckNames() {
  UINT32 Attributes = 0;
  SUCCEEDS(mShell->SetEnv(u"name", u"value", TRUE));
  CHECK(BoundedView(mShell->GetEnv(u"name")) == u"value");
  // The variable was set as volatile, so boot service access must be the only attribute, without
  // the non-volatile one.
  CHECK(mShell->GetEnvEx(u"name", &Attributes) != nullptr && Attributes == EFI_VARIABLE_BOOTSERVICE_ACCESS);
  SUCCEEDS(mShell->SetAlias(u"echo", u"say", FALSE, TRUE));
  CHECK(BoundedView(mShell->GetAlias(u"say", nullptr)) == u"echo");

  Owned<CHAR16> Help;
  SUCCEEDS(mShell->GetHelpText(u"exit", u"SYNOPSIS", Help.Out()));
  CHECK(BoundedView(Help.Get()).contains(u"/b"));
  SUCCEEDS(mShell->GetHelpText(u"client.EFI", u"NAME", Help.Out()));
  CHECK(BoundedView(Help.Get()).contains(u"It checks."));
}

void CheckGuidNames() {
  constexpr EFI_GUID kOwn = "8C2F4B61-D07A-4E35-B9C8-1F6A3E5D7024"_guid;
  const CHAR16* Name = nullptr;
  EFI_GUID Found{};
  CHECK(mShell->GetGuidName(&kOwn, &Name) == EFI_NOT_FOUND);
  SUCCEEDS(mShell->RegisterGuidName(&kOwn, u"Client"));
  // A second name for the same GUID is refused, and the next check makes sure that the first name
  // survived the attempt.
  CHECK(mShell->RegisterGuidName(&kOwn, u"Again") == EFI_ACCESS_DENIED);
  CHECK(mShell->GetGuidName(&kOwn, &Name) == EFI_SUCCESS && BoundedView(Name) == u"Client");
  CHECK(mShell->GetGuidFromName(u"Client", &Found) == EFI_SUCCESS && Found == kOwn);
}

void CheckPlaces(EFI_HANDLE Volume) {
  const EFI_DEVICE_PATH_PROTOCOL* Path = mShell->GetDevicePathFromMap(u"fs0");
  CHECK(DevicePathView(Path) == PlatDevicePathFromHandle(Volume));
  SUCCEEDS(mShell->SetMap(Path, u"Mine:"));
  // The mapping's names come back as one list separated by semicolons, with the newly added name
  // at its end.
  CHECK(BoundedView(mShell->GetMapFromDevicePath(&Path)).ends_with(u";Mine:"));
  // The later groups rely on this directory: CheckFile creates a.txt by its bare name, and
  // CheckListsAndDeletion searches fs0:\efi for the result.
  SUCCEEDS(mShell->SetCurDir(nullptr, u"fs0:\\efi"));
  CHECK(BoundedView(mShell->GetCurDir(nullptr)) == u"FS0:\\efi");

  const DevicePath OfFile = DevicePath::Adopt(mShell->GetDevicePathFromFilePath(u"a.txt"));
  CHECK(Text::Adopt(mShell->GetFilePathFromDevicePath(OfFile.Raw())) == u"FS0:\\efi\\a.txt");
  Owned<CHAR16> Name;
  SUCCEEDS(mShell->GetDeviceName(Volume, EFI_DEVICE_NAME_USE_DEVICE_PATH, nullptr, Name.Out()));
  CHECK(BoundedView(Name.Get()).contains(u"/HD(1,"));
}

// Leaves b.txt in the current directory.
void CheckFile() {
  SHELL_FILE_HANDLE Handle = nullptr;
  UINTN Size = 4;
  UINT64 Number = 0;
  CHAR8 Read[8] = {};
  SUCCEEDS(mShell->CreateFile(u"a.txt", 0, &Handle));
  SUCCEEDS(mShell->WriteFile(Handle, &Size, "abcd"));
  SUCCEEDS(mShell->FlushFile(Handle));
  SUCCEEDS(mShell->SetFilePosition(Handle, 1));
  CHECK(mShell->GetFilePosition(Handle, &Number) == EFI_SUCCESS && Number == 1);
  CHECK(mShell->GetFileSize(Handle, &Number) == EFI_SUCCESS && Number == 4);
  // Size is still 4 from the write and serves as the capacity here. Reading from position 1 of a
  // file of 4 bytes gives 3, which Size then holds for the view.
  CHECK(mShell->ReadFile(Handle, &Size, Read) == EFI_SUCCESS && AsciiView(Read, Size) == "bcd");

  const Owned<EFI_FILE_INFO> Info(mShell->GetFileInfo(Handle));
  CHECK(Info && BoundedView(+Info->FileName) == u"a.txt");
  // Renames a.txt to b.txt by changing one character in place, so the information block keeps its
  // size. The rename takes effect with SetFileInfo, and opening the old name must fail afterwards.
  Info->FileName[0] = u'b';
  SUCCEEDS(mShell->SetFileInfo(Handle, Info.Get()));
  SUCCEEDS(mShell->CloseFile(Handle));
  CHECK(mShell->OpenFileByName(u"a.txt", &Handle, kOpenToRead) == EFI_NOT_FOUND);
  CHECK(mShell->ReadFile(nullptr, &Size, Read) == EFI_INVALID_PARAMETER);
}

void CheckListsAndDeletion(EFI_HANDLE Volume) {
  EFI_SHELL_FILE_INFO* Files = nullptr;
  SUCCEEDS(mShell->FindFiles(u"fs0:\\efi\\*.txt", &Files));
  // Files still holds b.txt from the search above, and this call adds the same file to that list.
  // That makes 2 entries, which removing duplicates brings down to 1.
  CHECK(mShell->OpenFileList(u"b.*", kOpenToRead, &Files) == EFI_SUCCESS && CountOf(Files) == 2);
  CHECK(mShell->RemoveDupInFileList(&Files) == EFI_SUCCESS && CountOf(Files) == 1);
  CHECK(mShell->FreeFileList(&Files) == EFI_SUCCESS && Files == nullptr);

  SHELL_FILE_HANDLE Handle = nullptr;
  SUCCEEDS(mShell->OpenFileByName(u"b.txt", &Handle, kOpenToWrite));
  // Deleting also closes the handle, so no CloseFile follows.
  SUCCEEDS(mShell->DeleteFile(Handle));
  CHECK(mShell->OpenFileByName(u"b.txt", &Handle, kOpenToRead) == EFI_NOT_FOUND);

  SUCCEEDS(mShell->OpenRoot(PlatDevicePathFromHandle(Volume).Raw(), &Handle));
  // The root must hold exactly two entries at this point, the efi directory and client.man.
  // Deleting the latter leaves one for the second count, so an additional file in the root would
  // fail both checks.
  CHECK(mShell->FindFilesInDir(Handle, &Files) == EFI_SUCCESS && CountOf(Files) == 2);
  mShell->FreeFileList(&Files);
  mShell->CloseFile(Handle);
  SUCCEEDS(mShell->DeleteFileByName(u"\\client.man"));
  SUCCEEDS(mShell->OpenRootByHandle(Volume, &Handle));
  CHECK(mShell->FindFilesInDir(Handle, &Files) == EFI_SUCCESS && CountOf(Files) == 1);
  mShell->FreeFileList(&Files);
  mShell->CloseFile(Handle);
}

void CheckMembers(EFI_HANDLE Volume) {
  CheckState();
  CheckNames();
  CheckGuidNames();
  CheckPlaces(Volume);
  CheckFile();
  CheckListsAndDeletion(Volume);
  // Printed whether or not checks failed, to show that the run came to its end.
  Write(mParameters->StdOut, Text(u"checked\r\n"));
}

void Show(std::span<CHAR16*> Arguments, const EFI_LOADED_IMAGE_PROTOCOL& Image) {
  for (const CHAR16* const Argument : Arguments)
    Write(mParameters->StdOut, Format(u"[%s]", Argument));
  Write(mParameters->StdOut, Text(u"\r\n"));

  CHAR16 Input[40] = {};
  UINTN Size = sizeof Input;
  mShell->ReadFile(mParameters->StdIn, &Size, Input);
  // The size is in bytes and includes the terminator, so the options must hold at least that. For
  // "a b", 8 bytes give 4 characters, less one is 3.
  const TextView Options(static_cast<CHAR16*>(Image.LoadOptions), Image.LoadOptionsSize / sizeof(CHAR16) - 1);
  Write(mParameters->StdErr, Format(u"%s <%s>\r\n", Options, FieldView(Input)));
}

EFI_STATUS Run(const CHAR16* Line, std::span<CHAR16*> Pairs) {
  // Execute expects an array that ends with a null pointer, so the pairs are copied and one is
  // appended.
  auto Environment = TRY(Vector<CHAR16*>::CopyOf(Pairs));
  TRY(Environment.Append(nullptr));
  EFI_STATUS Code = EFI_SUCCESS;
  // Without pairs a null pointer is passed, which means the current environment, whereas an empty
  // array would mean one without variables.
  const EFI_STATUS Status = mShell->Execute(&gImageHandle, Line, Pairs.empty() ? nullptr : Environment.data(), &Code);
  Write(mParameters->StdOut, Format(u"%r, %r\r\n", Status, Code));
  // Succeeds even if the line failed, because both statuses are reported in the output: Status for
  // the call and Code for the command.
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ClientMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  mShell = TRY(LocateProtocol<EFI_SHELL_PROTOCOL>());
  mParameters = TRY(HandleProtocol<EFI_SHELL_PARAMETERS_PROTOCOL>(ImageHandle));
  const EFI_LOADED_IMAGE_PROTOCOL& Image = *TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle));
  const std::span Arguments(mParameters->Argv, mParameters->Argc);

  // Argument 0 is the program's name, so the job is at 1. For run, the line is at 2 and the pairs
  // start at 3.
  const TextView Job = Arguments[1];
  if (Job == u"run")
    return Run(Arguments[2], Arguments.subspan(3));
  if (Job == u"members")
    CheckMembers(Image.DeviceHandle);
  else if (Job == u"show")
    Show(Arguments, Image);
  else
    return EFI_NOT_FOUND;
  return EFI_SUCCESS;
}

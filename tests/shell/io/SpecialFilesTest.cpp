// The files that lie on no volume, and the consoles that a redirection puts over files.
#include "shell/core/SpecialFiles.h"

#include "shell/core/FileConsole.h"
#include "shell/library/Binding.h"
#include "tests/support/shell/ShellTest.h"

namespace {

using namespace std::string_literals;

class SpecialFiles : public ShellTest {
 protected:
  // The File owns the handle, so one opened inside a larger expression is closed when that
  // expression ends.
  File Open(const CHAR16* Name, UINT64 Mode) {
    SHELL_FILE_HANDLE Handle = nullptr;
    EXPECT_SUCCESS(ShellProtocol().OpenFileByName(Name, &Handle, Mode));
    return File(static_cast<EFI_FILE_PROTOCOL*>(Handle));
  }

  // The length comes from the view and not from a null, so tests can pass part of a text or one
  // with nulls inside.
  static void Write(const File& Target, std::u16string_view Wide) {
    EXPECT_SUCCESS(PlatFileWrite(Target.Get(), BytesOfElements(Wide)));
  }

  static Result<std::string> Read(const File& Source, size_t Size) {
    std::string Bytes(Size, '?');
    // Cut to the count that was read, so none of the '?' filling is left. The result is raw bytes:
    // two for each character of a Unicode file.
    Bytes.resize(TRY(PlatFileRead(Source.Get(), BytesOfElements(Bytes))));
    return Bytes;
  }
};

TEST_F(SpecialFiles, ConsoleWritesStopAtTheCountAndDropTheMark) {
  const std::u16string Long(600, u'x');
  // Four characters are the byte order mark and "out"; the mark is not shown.
  Write(Open(u">o", EFI_FILE_MODE_WRITE), std::u16string_view(u"\uFEFFout and more", 4));
  Write(Open(u">e", EFI_FILE_MODE_WRITE), std::u16string_view(u"error and more", 5));
  // The null after "!" ends this text although the count goes on. The 600 x's on the screen come
  // from the later write alone.
  Write(Open(u">o", EFI_FILE_MODE_WRITE), u"!\0"s + Long);
  Write(Open(u"nul", kOpenOrCreate), u"unseen");
  Write(Open(u">o", EFI_FILE_MODE_WRITE), Long);
  EXPECT_EQ(Term().OpenLine(), "FS0:\\> outerror!" + ToUtf8(Long));
  EXPECT_EQ(Read(Open(u"NULL", kOpenToRead), 8), "");
  Type("\n");
}

TEST_F(SpecialFiles, SpecialNamesRefuseTheWrongDirection) {
  // FALSE makes the variable outlast a reset, and such a variable cannot be opened for writing
  // through its >v name.
  ASSERT_SUCCESS(ShellProtocol().SetEnv(u"lasting", u"1", FALSE));
  const std::pair<const CHAR16*, UINT64> Cases[] = {
      {u">i", kOpenToWrite}, {u">o", kOpenToRead}, {u">e", kOpenToWrite}, {u">vlasting", kOpenToWrite}};
  for (const auto& [Name, Mode] : Cases) {
    // Starts out as something other than null, to show that a refusal clears it.
    SHELL_FILE_HANDLE Handle = this;
    EXPECT_EQ(ShellProtocol().OpenFileByName(Name, &Handle, Mode), EFI_INVALID_PARAMETER) << ToUtf8(Name);
    EXPECT_EQ(Handle, nullptr);
  }
  EXPECT_EQ(Read(Open(u">vlasting", kOpenToRead), 8), "1\0"s);
}

TEST_F(SpecialFiles, AVariableGathersWritesAndLosesItsLastLineEnd) {
  File Variable = Open(u">vnote", kOpenToWrite);
  Write(Variable, u"a\r\n");
  Write(Variable, u"b\r\n");
  // Makes the next store of the variable fail. The write has to report that, and "lost" must not
  // turn up in the value later.
  FailVariableWrite(1);
  EXPECT_NE(PlatFileWrite(Variable.Get(), BytesOfElements(u"lost"s)), EFI_SUCCESS);
  EXPECT_EQ(StatusOf(Read(Variable, 2)), EFI_BUFFER_TOO_SMALL);
  EXPECT_SUCCESS(Variable.Close());
  // The two writes are joined; only the last line end goes, the one between them stays.
  EXPECT_EQ(ToUtf8(ShellProtocol().GetEnv(u"note")), "a\r\nb");

  EXPECT_SUCCESS(ShellProtocol().DeleteFileByName(u">vnote"));
  EXPECT_EQ(ShellProtocol().GetEnv(u"note"), nullptr);
}

TEST_F(SpecialFiles, AMemoryFileEndsAtItsLastWrite) {
  const File Unicode = NewMemoryFile(true).value();
  EXPECT_EQ(Read(Unicode, 8), "");
  Write(Unicode, u"xyz");
  // The mark and three characters take 8 bytes, so 9 is past the end.
  EXPECT_EQ(Unicode->SetPosition(Unicode.Get(), 9), EFI_INVALID_PARAMETER);
  EXPECT_SUCCESS(Unicode->SetPosition(Unicode.Get(), 2));
  // Written at byte 2, just after the mark, this also cuts off the "yz" that followed.
  Write(Unicode, u"x");
  EXPECT_SUCCESS(Unicode->SetPosition(Unicode.Get(), 0));
  EXPECT_EQ(Read(Unicode, 100), UnicodeFile("x"));
  EXPECT_EQ(Read(Unicode, 100), "");

  const File Ascii = NewMemoryFile(false).value();
  // Without Unicode each character takes one byte, and the next write carries on after "ab".
  Write(Ascii, std::u16string_view(u"abc", 2));
  Write(Ascii, u"d");
  EXPECT_SUCCESS(Ascii->SetPosition(Ascii.Get(), 0));
  EXPECT_EQ(Read(Ascii, 100), "abd");
}

TEST_F(SpecialFiles, TheAsciiWrapperConvertsBothWays) {
  WriteFile("in.txt", "abc\0d"s);
  const File Input = WrapFileForText(Open(u"in.txt", kOpenToRead)).value();
  // Five bytes have room for two whole characters; the odd byte is not filled.
  EXPECT_EQ(Read(Input, 5), "a\0b\0"s);
  // What is left begins with "c" and a null, and a null cannot pass as text.
  EXPECT_EQ(StatusOf(Read(Input, 8)), EFI_UNSUPPORTED);

  Write(WrapFileForText(Open(u"out.txt", kOpenOrCreate)).value(), std::u16string_view(u"one more", 3));
  EXPECT_EQ(ReadFile("out.txt"), "one");
}

TEST_F(SpecialFiles, ClosingTheStandardInputLeavesItUsable) {
  WriteFile("in.txt", "data");
  const File Input = Open(u"in.txt", kOpenToRead);
  const ScopedValue Redirected(Find<EFI_SHELL_PARAMETERS_PROTOCOL>()->StdIn, Input.Get());
  // The name >i leads to whatever StdIn is at the time. Closing what it opened must not close the
  // file underneath, which is read afterwards.
  EXPECT_SUCCESS(ShellProtocol().CloseFile(Open(u">i", kOpenToRead).Release()));
  EXPECT_EQ(Read(Input, 8), "data");
}

TEST_F(SpecialFiles, ConsolesOverFiles) {
  WriteFile("keys.txt", "yes");
  const File Keys = WrapFileForText(Open(u"keys.txt", kOpenToRead)).value();
  const File Log = Open(u"log.txt", kOpenOrCreate);
  // The file consoles reach their files through the shell library, which has to be bound to the
  // protocols first.
  ASSERT_SUCCESS(BindShellProtocols(gImageHandle));
  const Finally Unbind([] { ReleaseShellProtocols(gImageHandle); });

  const auto Output = NewFileConsoleOut(Log.Get(), gST->ConOut).value();
  // Clearing must touch neither side: the log holds just "hi", and the prompt is still on the
  // screen.
  EXPECT_SUCCESS(Output->ClearScreen(Output.Get()));
  EXPECT_SUCCESS(Output->OutputString(Output.Get(), u"hi"));
  EXPECT_EQ(ReadFile("log.txt"), "h\0i\0"s);
  EXPECT_TRUE(Term().Find("FS0:"));

  const auto Input = NewFileConsoleIn(Keys.Get()).value();
  EFI_INPUT_KEY Key{};
  for (const CHAR16 Expected : u"yes"s) {
    // The event has to be signalled while characters are left, or a caller waiting for a key would
    // hang.
    EXPECT_SUCCESS(gBS->CheckEvent(Input->WaitForKey));
    EXPECT_SUCCESS(Input->ReadKeyStroke(Input.Get(), &Key));
    EXPECT_EQ(Key, (EFI_INPUT_KEY{SCAN_NULL, Expected}));
  }
  EXPECT_EQ(Input->ReadKeyStroke(Input.Get(), &Key), EFI_NOT_READY);

  // The line editor does not wait for ever on a console that has run dry.
  const ScopedValue Redirected(gST->ConIn, Input.Get());
  // The keys were used up above, so the editor gets EFI_NOT_READY for good and has to report the
  // end of the file.
  EXPECT_EQ(StatusOf(Read(Open(u">i", kOpenToRead), 8)), EFI_END_OF_FILE);
}

}  // namespace

// The library's binding, files, printing and prompts, under a double of a pre-UEFI shell.
#include "lib/base/DevicePath.h"
#include "lib/base/Strings.h"
#include "shell/library/Arguments.h"
#include "shell/library/Binding.h"
#include "shell/library/Collation.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Print.h"
#include "shell/library/Prompt.h"
#include "tests/support/MachineTest.h"
#include "uefi/protocol/ShellEnvironment2.h"
#include "uefi/protocol/SimpleTextOutput.h"

using namespace std::string_literals;

namespace {

// The fixture plays the shell. Its functions go into tables of plain function pointers, which
// carry no object, so they reach the running test through Self.
class OlderShell : public MachineTest {
 protected:
  OlderShell() {
    // Must be set before anything calls into the tables.
    Self = this;
    AttachVolume();
    // This one is left blank, so the binding has to pass it over and find the environment that
    // carries the GUID.
    Install<EFI_SHELL_ENVIRONMENT2>(&FirstVersion);
    Install<EFI_SHELL_ENVIRONMENT2>(&Environment);
    EXPECT_EQ(BindShellProtocols(gImageHandle), EFI_NOT_FOUND) << "half a shell is none";
    Install<EFI_SHELL_INTERFACE>(&Interface, gImageHandle);
    // Now that the image has its interface as well, the binding can succeed.
    EXPECT_SUCCESS(ReinitShellLibrary());
  }
  ~OlderShell() override {
    // The library holds pointers into this fixture and must let go of them before its members are
    // destroyed.
    ReleaseShellProtocols(gImageHandle);
    ForgetCollationProtocol();
  }

  // The output marks each change of attribute as <1F>.
  static EFI_STATUS Write(EFI_FILE_PROTOCOL*, UINTN* Size, const void* Data) {
    // Compared at the time of each write, so attributes set with nothing written in between leave
    // no mark.
    if (const INT32 Attribute = gST->ConOut->Mode->Attribute;
        std::exchange(Self->LastAttribute, Attribute) != Attribute)
      Self->Output += Format("<%02X>", Attribute).View();
    // Without redirected arguments Size counts characters; with them it counts bytes, as for a
    // file. A caller that mixed them up would print double or half the text.
    const UINTN Count = Self->Interface.RedirArgc == 0 ? *Size : *Size / sizeof(CHAR16);
    Self->Output += ToUtf8({static_cast<const CHAR16*>(Data), Count});
    return EFI_SUCCESS;
  }

  // One node for each element, as such a shell makes them.
  static EFI_DEVICE_PATH_PROTOCOL* NameToPath(const CHAR16* Name) {
    // Only fs0 exists here; null tells the library that a name has no device path.
    TextView Rest = Name;
    if (!TakePrefix(Rest, u"fs0:\\"))
      return nullptr;
    const EFI_HANDLE Device = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid)->front();
    DevicePath Path = *PlatDevicePathDuplicate(PlatDevicePathFromHandle(Device));
    while (!Rest.empty())
      Path = *AppendFileName(Path, TakeUntil(Rest, u'\\'));
    return Path.Release();
  }

  // The "pattern" is a list of names with commas between them.
  static EFI_STATUS FileMetaArg(const CHAR16* Pattern, LIST_ENTRY* Head) {
    // Matches nothing: a name that cannot be opened still gets an entry, with its status and a
    // null handle, and the library has to sort those out.
    for (TextView Rest = Pattern; !Rest.empty();) {
      auto* const Match = new SHELL_FILE_ARG{.FullName = Text(TakeUntil(Rest, u',')).Release()};
      auto Opened = OpenFileByPath(Match->FullName);
      Match->Status = StatusOf(Opened);
      Match->Handle = Opened ? static_cast<EFI_FILE_PROTOCOL*>(Opened->Release()) : nullptr;
      PlatListInsertTail(*Head, Match->Link);
    }
    return EFI_SUCCESS;
  }

  static EFI_STATUS FreeFileList(LIST_ENTRY* Head) {
    // Entries are deleted within the loop, so the next link has to be read before the body runs.
    // Each part goes back the way it came: the name to the pool, the entry to delete.
    for (SHELL_FILE_ARG& Match : ListOf<SHELL_FILE_ARG>(*Head)) {
      File(Match.Handle).Close();
      PlatPoolFree(Match.FullName);
      delete &Match;
    }
    return EFI_SUCCESS;
  }

  std::string TakeOutput() { return std::exchange(Output, {}); }

  static inline OlderShell* Self;
  std::string Output;
  INT32 LastAttribute = gST->ConOut->Mode->Attribute;
  bool Break = false;
  INT32 PageBreakRow = 0;

  EFI_SHELL_ENVIRONMENT2 FirstVersion{};
  // Any name but cwd gets the search path. CurDir hands back its own argument, so a test can tell
  // by the pointer that the call went through.
  EFI_SHELL_ENVIRONMENT2 Environment{
      .GetEnv = [](const CHAR16* Name) { return Name == TextView(u"cwd") ? +u"fs0:\\here" : u"fs0:\\a;fs0:\\b\\"; },
      .CurDir = [](const CHAR16* Map) { return Map; },
      .FileMetaArg = FileMetaArg,
      .FreeFileList = FreeFileList,
      .SESGuid = "D2C18636-40E5-4EB5-A31B-36695FD42C87"_guid,
      .EnablePageBreak = [](INT32 Row, BOOLEAN) { Self->PageBreakRow = Row; },
      .GetExecutionBreak = []() -> BOOLEAN { return Self->Break; },
      .NameToPath = NameToPath,
  };
  EFI_FILE_PROTOCOL StdOut{.Write = Write};
  EFI_SHELL_INTERFACE Interface{.StdOut = &StdOut};
};

TEST_F(OlderShell, ServesArgumentsAndOutputUntilItIsReleased) {
  CHAR16 Name[] = u"tool", Option[] = u"-b";
  CHAR16* Argv[] = {Name, Option};
  Interface.Argv = Argv;
  Interface.Argc = 2;
  const CHAR16* Problem = nullptr;
  // The option table is empty, yet -b is accepted: the library handles it itself and turns page
  // breaks on through the environment.
  EXPECT_SUCCESS(ParseCommandArguments(EmptyOptionTable, CommandArgumentVector(), Problem));
  EXPECT_EQ(PageBreakRow, 1);
  EXPECT_EQ(QueryCurrentDirectory(Name), Name);

  Print(u"console ");
  // Switches the double to counting bytes; the library has to follow, or "file" would come out cut
  // short.
  Interface.RedirArgc = 2;
  Print(u"file");
  EXPECT_EQ(TakeOutput(), "console file");

  // From here on each call must fail with a status or null, not reach for the old shell.
  ReleaseShellProtocols(gImageHandle);
  EXPECT_EQ(Print(u"nobody"), EFI_UNSUPPORTED);
  EXPECT_EQ(StatusOf(OpenFileByPath(u"fs0:\\a")), EFI_UNSUPPORTED);
  EXPECT_EQ(QueryShellVariable(u"cwd"), nullptr);
}

TEST_F(OlderShell, FilesAreMadeWrittenListedAndDeleted) {
  // Neither directory exists yet, so the parent is made along the way.
  ASSERT_SUCCESS(MakeDirectory(u"fs0:\\one\\two"));
  {
    const auto Made = OpenFileByPath(u"fs0:\\one\\two\\f", kOpenOrCreate);
    ASSERT_SUCCESS(Made);
    EXPECT_SUCCESS(WriteOpenFile(Made->Get(), BytesOfElements("hello"s)));
    EXPECT_TRUE(IsAtEndOfFile(Made->Get()));
    // Past "hel", which leaves "lo" to read.
    EXPECT_SUCCESS(SetOpenFilePosition(Made->Get(), 3));
    EXPECT_FALSE(IsAtEndOfFile(Made->Get()));
    EXPECT_TRUE(SameBytes(*ReadRestOfFile(Made->Get()), BytesOfElements("lo"s)));
  }
  EXPECT_EQ(VolumeDirectory().Read("one/two/f"), "hello");
  EXPECT_TRUE(IsExistingDirectory(u"fs0:\\one") && !IsExistingFile(u"fs0:\\one"));
  EXPECT_EQ(StatusOf(OpenFileByPath(u"nomap:\\f")), EFI_DEVICE_ERROR);

  std::string Listed;
  // The quotes are removed before the double sees the names, and the missing file is dropped from
  // the result. It becomes an error only when nothing else is left.
  const auto Files = OpenWildcardFileList(u"\"fs0:\\one\",fs0:\\missing,fs0:\\one\\two");
  for (const EFI_SHELL_FILE_INFO& Entry : Files.value())
    Listed += ToUtf8(Entry.FullName) + (Entry.Handle ? ";" : "?");
  EXPECT_EQ(Listed, "fs0:\\one;fs0:\\one\\two;");
  EXPECT_EQ(StatusOf(OpenWildcardFileList(u"fs0:\\missing")), EFI_NOT_FOUND);

  // The directory is not empty.
  EXPECT_EQ(DeleteFileIfPresent(u"fs0:\\one"), EFI_ACCESS_DENIED);
  EXPECT_SUCCESS(DeleteFileIfPresent(u"fs0:\\one\\two\\f"));
  // A file that is already absent counts as deleted.
  EXPECT_SUCCESS(DeleteFileIfPresent(u"fs0:\\one\\two\\f"));
  EXPECT_FALSE(VolumeDirectory().Has("one/two/f"));
}

TEST_F(OlderShell, TheSearchTriesEveryPlaceBeforeTheNextExtension) {
  const auto Locate = [] {
    const auto Found = LocateFileTryingExtensions(u"foo");
    return Found ? ToUtf8(*Found) : "nothing";
  };
  // A directory of the right name must not be taken for the program.
  VolumeDirectory().Write("here/foo/inside", "");
  EXPECT_EQ(Locate(), "nothing");
  // Each file added outranks all those before it. The bare name is tried everywhere first, then
  // .NSH, then .EFI; within each, the current directory comes before \a and \a before \b. That is
  // why \b\foo beats a script in the current directory.
  for (const auto& [Name, Found] : {std::pair{"here/foo.efi", "fs0:\\here\\foo.EFI"},
                                    {"b/foo.nsh", "fs0:\\b\\foo.NSH"},
                                    {"a/foo.nsh", "fs0:\\a\\foo.NSH"},
                                    {"here/foo.nsh", "fs0:\\here\\foo.NSH"},
                                    {"b/foo", "fs0:\\b\\foo"}}) {
    VolumeDirectory().Write(Name, "");
    EXPECT_EQ(Locate(), Found);
  }
}

TEST_F(OlderShell, LinesAreReadInEitherEncoding) {
  const std::string Long(600, 'x');
  // Carriage returns vanish, a last line needs no newline, and a closing newline starts no further
  // line. The last case begins with U+010A, whose low byte equals a newline but must not end the
  // line; the half character at its end is dropped.
  const std::pair<std::string, std::string> Cases[] = {
      {"", ""},
      {"a", "[a]"},
      {"ab\r\n\r\r\ncd", "[ab][][cd]"},
      {Long + "\nend\n", "[" + Long + "][end]"},
      {"\xFF\xFE", ""},
      {"\xFF\xFE\x0A\x01\r\0\n\0b\0!"s, "[\u010A][b]"},
  };
  for (const auto& [Content, Expected] : Cases) {
    VolumeDirectory().Write("text", Content);
    const auto Source = OpenFileByPath(u"fs0:\\text");
    std::string Lines;
    // Kept across the calls: the mark that tells the encoding stands only at the start of the
    // file, so later lines depend on what the first call found.
    bool Ascii = false;
    while (const auto Line = ReadWholeLine(Source->Get(), Ascii))
      Lines += '[' + ToUtf8(*Line) + ']';
    EXPECT_EQ(Lines, Expected);
  }
}

TEST_F(OlderShell, ColourEscapesKeepTheBackgroundAndEndWithThePrint) {
  gST->ConOut->SetAttribute(gST->ConOut, 0x17);
  // With 0x17 the background is 1 and stays so while the escapes change the lower digit: %H gives
  // 1F, %N goes back to 17. Escapes inside an argument work too; the unknown %Q and the lone % are
  // printed as they are.
  Print(u"a%Hb%Ec%Bd%N%d%%%s", 5, u" %Q%Ve%");
  EXPECT_EQ(TakeOutput(), "<17>a<1F>b<1E>c<19>d<17>5% %Q<1A>e%");
  EXPECT_EQ(gST->ConOut->Mode->Attribute, 0x17);

  MoveCursorTo(4, 2);
  // The caret turns the escape after it into plain text, here even within an argument.
  Print(u"%s", u"100^%H");
  EXPECT_EQ(TakeOutput(), "<17>100^%H");
  EXPECT_EQ(gST->ConOut->Mode->CursorColumn, 3) << "the double moves no cursor, so this is the step back";
}

TEST_F(OlderShell, HexDumpsLineUp) {
  // Sixteen bytes make a row, so "Z" starts a second one at F8 + 10 = 108. Bytes that are not
  // printable ASCII show as dots, and "%H" must appear as text, not as a colour.
  PrintHexDump(2, 0xF8, BytesOfElements("%H234567{~\x7F\x80\0abcZ"s));
  EXPECT_EQ(TakeOutput(),
            "  000000F8: 25 48 32 33 34 35 36 37-7B 7E 7F 80 00 61 62 63  *%H234567{~...abc*\r\n"
            "  00000108: 5A" +
                std::string(47, ' ') + "*Z*\r\n");
  Text Dump;
  // Unlike the printed dump, this one shows "{" as a dot too.
  AppendHexDumpText(Dump, BytesOfElements("A{\0"s));
  EXPECT_EQ(ToUtf8(Dump), "    00000000: 41 7B 00" + std::string(41, ' ') + "*A..*\r\n");
}

TEST_F(OlderShell, PromptsTakeOnlyTheirOwnAnswers) {
  // Keys that are no answer are echoed and passed over, so "xcaY" ends only at the Y; "c" and "a"
  // count only where the kind offers them. When asked to quit or continue, any key but q
  // continues.
  const struct {
    PromptKind Kind;
    const char* Keys;
    PromptAnswer Answer;
    std::string Echo;
  } Cases[] = {
      {PROMPT_YES_NO, "xcaY", ANSWER_YES, "xcaY"},       {PROMPT_YES_NO, "n", ANSWER_NO, "n"},
      {PROMPT_YES_NO_CANCEL, "ac", ANSWER_CANCEL, "ac"}, {PROMPT_YES_NO_ALL_CANCEL, "\nA", ANSWER_ALL, "A"},
      {PROMPT_QUIT_CONTINUE, "q", ANSWER_QUIT, "q"},     {PROMPT_QUIT_CONTINUE, "x", ANSWER_CONTINUE, "x"},
      {PROMPT_ENTER, "y\n", ANSWER_CONTINUE, "y\r"},     {PROMPT_ANY_KEY, "q", ANSWER_CONTINUE, ""},
  };
  for (const auto& Case : Cases) {
    // The prompt runs as a program while the test types. Only a status comes out of it, so the
    // comparison is made inside.
    Start([&] { return PromptForAnswer(Case.Kind, u"?") == Case.Answer ? EFI_SUCCESS : EFI_NOT_FOUND; });
    Type(Case.Keys);
    EXPECT_EQ(ExitStatus(), EFI_SUCCESS) << Case.Keys;
    EXPECT_EQ(TakeOutput(), "?" + Case.Echo + "\r\n");
  }

  Start([] { return PromptForFreeText().value() == u"1 f" ? EFI_SUCCESS : EFI_NOT_FOUND; });
  // Left is ignored; had it moved the cursor, the "f" would have landed before the blank.
  Type("1 " + Key::Left + "f\n");
  EXPECT_EQ(ExitStatus(), EFI_SUCCESS);

  Start([] { return StatusOf(PromptForAnswer(PROMPT_YES_NO)); });
  // Raised once the prompt is running. The "x" is no answer, so it is the break that ends the
  // wait.
  Break = true;
  Type("x");
  EXPECT_EQ(ExitStatus(), EFI_ABORTED);
}

}  // namespace

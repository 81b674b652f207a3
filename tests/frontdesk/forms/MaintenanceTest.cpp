// Boot maintenance and its file explorer, worked by keys, with efibootmgr as a peer.
#include "lib/base/Protocol.h"
#include "lib/hii/Config.h"
#include "tests/frontdesk/forms/FrontdeskTest.h"
#include "tests/support/PeerProcess.h"
#include "uefi/protocol/SerialIo.h"

namespace {

const std::string kCommit = "Commit Changes", kDiscard = "Discard Changes", kVolume = "NO VOLUME LABEL,";

// Tests share this path: Enter walks from the front page into the maintenance pages, the inherited
// Go and Form press the keys, and Get and Order then read the stored variables, so a result is
// checked in the store as well as on the screen.
struct Maintenance : FrontdeskTest {
  // Expects the front page to be showing. Without arguments it stops at the main maintenance page.
  void Enter(const Labels& Way = {}) {
    Go({"Boot Maintenance"});
    Go(Way);
  }

  // Moves the first entry of an order page down by one.
  void SwapFirstTwo() {
    // The page must already be open. Nothing is stored by this, so the caller has to commit or
    // discard afterwards.
    Go({"Change the order"});
    Type("-\n");
  }

  // Runs the real tool in a child process on the variables that the firmware under test has
  // stored, and returns what it printed. A nonzero exit is recorded as a failure, but the test
  // goes on.
  std::string Efibootmgr(const Labels& Arguments = {}) {
    // The library behind the tool puts the variable's name straight after this path, so the
    // closing slash is needed.
    Labels Command = {"env", "EFIVARFS_PATH=" + VariablesDirectory().Path() + "/", "efibootmgr"};
    Command.insert(Command.end(), Arguments.begin(), Arguments.end());
    PeerProcess Peer(Command);
    EXPECT_EQ(Peer.Wait(), 0) << Peer.Output();
    return Peer.Output();
  }
};

TEST_F(Maintenance, ExplorerListsDirectoriesThenProgramsAndBootsOne) {
  for (const char* const Name : {"EFI/BOOT/BOOTAA64.EFI", "EFI/BOOT/readme.txt", "EFI/BOOT/x.EF", "EFI/BOOT/Makefile",
                                 "EFI/BOOT/y.efix", "EFI/BOOT/zone/a"})
    VolumeDirectory().Write(Name, "x");
  AttachGuest();
  Enter({"Boot From File", kVolume, "<EFI>", "<BOOT>"});
  // Shown gives the labels it finds in the order of the screen, whatever the order asked for, so
  // this checks both filter and order. The .txt and .efix files are left out, while a name without
  // an extension and one ending in .EF stay.
  EXPECT_EQ(Shown({"<..>", "<zone>", "BOOTAA64.EFI", "readme", "x.EF", "Makefile", "y.efix"}),
            (Labels{"<..>", "<zone>", "BOOTAA64.EFI", "Makefile", "x.EF"}));
  // The file holds just an "x", which is no image, so choosing it starts nothing and the explorer
  // is still there to take the step up.
  Go({"BOOTAA64.EFI", "<..>"});
  EXPECT_TRUE(Form.Shows("<BOOT>"));
  Go({"<..>", "guest.efi"});
  EXPECT_EQ(Term().Row(0), "Guest()");
  // The guest waits for a key before it returns, and the explorer must then be back on the screen.
  Type(" ");
  EXPECT_EQ(Form.Title(), "File Explorer");
}

TEST_F(Maintenance, ExplorerActsOnTheEntryShownAfterManyPagesAndInALargeDirectory) {
  for (int Number = 1000; Number < 1300; ++Number)
    VolumeDirectory().Write("big/" + std::to_string(Number) + ".efi", "x");
  VolumeDirectory().Write("big/last.efi", "x");
  VolumeDirectory().Write("a/keep", "x");
  AttachVolume();
  Enter({"Boot Options", "Add Boot Option", kVolume, "<a>"});
  // The count is even, so the walk ends in a subdirectory as it began, and there is a <..> to
  // choose next.
  for (int Page = 0; Page < 160; ++Page)  // Between the root and the large directory, until the ids go round.
    Type(Key::Down + Key::Down + Key::Down + Key::Enter);
  Go({"<..>", "<big>"});
  // Up from the first row wraps round to the last one, last.efi, after 300 numbered files. An
  // entry looked up by a wrong id would put another name on the next page.
  Type(Key::Up + Key::Enter);
  EXPECT_EQ(Form.Title(), "Modify Boot Option Description");
  EXPECT_TRUE(Form.Shows("last.efi"));
}

TEST_F(Maintenance, ExplorerCreatesFilesAndFoldersAndSparesWhatExists) {
  VolumeDirectory().Write("sub/old", "precious");
  AttachVolume();
  // Starts from the main maintenance page and must end there whatever the action, so that calls
  // can follow one another.
  const auto Create = [&](const std::string& Kind, const std::string& Name, const std::string& Action) {
    Go({"Boot From File", kVolume, "<sub>", Kind == "File" ? "***NEW FILE" : "***NEW FOLDER"});
    Form.EnterText(Kind + " Name", Name);
    Go({Action});
    EXPECT_EQ(Form.Title(), "Boot Maintenance Manager");
  };
  Enter();
  Create("File", "twenty-characters.ab", "Create File");
  // A name that is taken brings the user back just like a success. That the file was not truncated
  // shows only in its content, read below.
  Create("File", "old", "Create File");
  Create("File", "unwanted", "Discard");
  Create("Folder", "made", "Create Folder");
  EXPECT_TRUE(std::filesystem::is_regular_file(VolumeDirectory() / "sub/twenty-characters.ab"));
  EXPECT_TRUE(std::filesystem::is_directory(VolumeDirectory() / "sub/made"));
  EXPECT_EQ(VolumeDirectory().Read("sub/old"), "precious");
  EXPECT_FALSE(VolumeDirectory().Has("sub/unwanted"));

  // A failure keeps the user on the page, with the name.
  Go({"Boot From File", kVolume, "***NEW FILE"});
  Form.EnterText("File Name", "late");
  // One failure is armed, and it is used up by the first attempt. The second succeeds without the
  // name being typed again.
  AttachVolume().Faults.Open = 1;
  Go({"Create File"});
  EXPECT_EQ(Form.Title(), "Create a new file");
  Go({"Create File"});
  EXPECT_TRUE(VolumeDirectory().Has("late"));
}

TEST_F(Maintenance, AddsBootAndDriverOptions) {
  AttachGuest();
  Enter({"Boot Options"});
  const UINTN Automatic = Order().size();
  // The attached guest gets option 0 by itself. The numbers 1 and 2 expected below rest on that,
  // so the test stops if it does not hold.
  ASSERT_EQ(Automatic, 1u);
  Go({"Add Boot Option", kVolume, "guest.efi"});
  Form.EnterText("Input the description", "My guest");
  Form.EnterText("Input Optional Data", "abc");
  Go({kCommit});
  EXPECT_EQ(Form.Title(), "Boot Options");
  EXPECT_EQ(Get("Boot0001"), OptionBytes(kActive, "My guest", GuestPath(), Ucs2("abc")));

  Go({"Add Boot Option", kVolume, "guest.efi"});
  // The page must start empty, or the second option would take over the first one's description.
  EXPECT_FALSE(Form.Shows("My guest"));
  Form.EnterText("Input Optional Data", "nameless");
  Go({kCommit});
  // With no description entered, the option is named after its own variable.
  EXPECT_EQ(Get("Boot0002"), OptionBytes(kActive, "Boot0002", GuestPath(), Ucs2("nameless")));
  EXPECT_EQ(Order(), (Numbers{0, 1, 2}));

  Go({"Go Back", "Driver Options"});
  for (const bool Reconnect : {false, true}) {
    Go({"Add Driver Option", "Add Driver Option Using File", kVolume, "guest.efi"});
    Form.EnterText("Input the description", "A driver");
    // The box starts out checked, so choosing it clears it. The first round thus stores attributes
    // 1, active, and the second 3, active with forced reconnect.
    if (!Reconnect)
      Go({"Load Option Reconnect"});
    Go({kCommit});
  }
  EXPECT_EQ(Get("Driver0000"), OptionBytes(1, "A driver", GuestPath()));
  EXPECT_EQ(Get("Driver0001"), OptionBytes(3, "A driver", GuestPath()));
  EXPECT_EQ(Order("Driver"), (Numbers{0, 1}));

  QuitAndRestart();
  AttachGuest();
  Go({"Boot Manager", "My guest"});
  // The optional data reaches the program as its load options, even after a restart.
  EXPECT_EQ(Term().Row(0), "Guest(abc)");
  Type(" ");
}

TEST_F(Maintenance, ADiscardedNewOptionLeavesNothingBehind) {
  AttachGuest();
  const struct {
    std::string Kind;
    Labels Add;
  } Cases[] = {{"Boot", {"Add Boot Option", kVolume, "guest.efi"}},
               {"Driver", {"Add Driver Option", "Add Driver Option Using File", kVolume, "guest.efi"}}};
  for (const auto& [Kind, Add] : Cases) {
    Enter({Kind + " Options"});
    const Numbers Before = Order(Kind);
    Go(Add);
    Form.EnterText("Input the description", "Keep Me");
    Form.EnterText("Input Optional Data", "stale");
    if (Kind == "Driver")
      Go({"Load Option Reconnect"});
    // Esc asks whether to save, and "n" declines.
    Type(Key::Esc + "n");
    // Committing another page would also write out an abandoned option if it were still in the
    // list.
    Go({"Change " + Kind + " Order", kCommit});
    EXPECT_EQ(Order(Kind), Before);

    Go(Add);
    EXPECT_FALSE(Form.Shows("Keep Me")) << Kind;
    EXPECT_FALSE(Form.Shows("stale")) << Kind;
    // The box was cleared before the discard, so a check mark here shows that it went back to its
    // default.
    if (Kind == "Driver")
      EXPECT_EQ(Form.Value("Load Option Reconnect"), "[X]");
    Form.EnterText("Input the description", "Fresh one");
    Go({kCommit});
    // The number given up by the discard is free again. Boot already has the guest's automatic
    // option at 0, while Driver has none.
    const std::string Number = Kind == "Boot" ? "0001" : "0000";
    EXPECT_EQ(Get(Kind + Number),
              OptionBytes(Kind == "Boot" ? kActive : kActive | kForceReconnect, "Fresh one", GuestPath()));
    Quit();
  }
}

TEST_F(Maintenance, OrdersAndDeletesOptionsOfBothKinds) {
  for (const std::string Kind : {"Boot", "Driver"}) {
    AddOption(3, "Three", kActive, PathBytes(u"\\3"), Kind);
    // Neither variant may appear on the pages: the boot option is hidden and the driver option
    // cannot be parsed. Its number must still survive every commit.
    Set(Kind + "0005", Kind == "Boot" ? OptionBytes(kActive | kHidden, "Five", PathBytes(u"\\5")) : "malformed");
    // The stored order is now 3, 5, and the two options added next make it 3, 5, 1, 4.
    Set(Kind + "Order", Get(Kind + "Order") + Raw<UINT16>(5));
    AddOption(1, "One", kActive, PathBytes(u"\\1"), Kind);
    AddOption(4, "Four", kActive, PathBytes(u"\\4"), Kind);
    Enter({Kind + " Options", "Change " + Kind + " Order"});
    SwapFirstTwo();
    Go({kDiscard, "Delete " + Kind, "Four", kDiscard, "Change " + Kind + " Order"});
    // Both the swap and the mark on Four were discarded, so the stored order shows, without Five.
    EXPECT_EQ(Shown({"One", "Three", "Four", "Five"}), (Labels{"Three", "One", "Four"}));
    SwapFirstTwo();
    Go({kCommit});
    // The rows Three, One, Four become One, Three, Four, and number 5, which has no row, is put
    // after them instead of being lost.
    EXPECT_EQ(Order(Kind), (Numbers{1, 3, 4, 5}));

    // The hot key leaves the user on the page, whose rows then move up.
    Go({"Delete " + Kind, "One"});
    Form.Save();
    // Three has moved into the row where One was marked. If the mark stayed with the row, the next
    // commit would delete Three as well.
    EXPECT_EQ(Form.Value("Three"), "[ ]");
    Go({"Four", kCommit});
    EXPECT_EQ(Order(Kind), (Numbers{3, 5}));
    // Get gives an empty string for a variable that does not exist, so this holds only if both are
    // gone.
    EXPECT_EQ(Get(Kind + "0001") + Get(Kind + "0004"), "");
    Quit();
  }
}

TEST_F(Maintenance, BootNextFollowsItsOptionAndGoesWithIt) {
  AddOption(7, "Seven");
  AddOption(8, "Eight");
  AddOption(9, "Nine");
  // BootNext is a 16-bit number. This one has four bytes and must be ignored, although its value
  // names an existing option.
  Set("BootNext", Raw<UINT32>(8));
  Enter();
  EXPECT_EQ(Form.Value("Boot Next"), "<NONE>");
  EXPECT_EQ(Form.Value("Auto Boot"), "[10]");
  Form.Choose("Boot Next", "Eight");
  Form.Save();
  EXPECT_EQ(Get("BootNext"), Raw<UINT16>(8));
  // Saving one question must not store the other's default: the 10 on the screen is still no
  // variable.
  EXPECT_EQ(Get("Timeout"), "");

  Go({"Boot Options", "Delete Boot", "Seven", kCommit, "Go Back"});
  // With Seven gone, Eight moves up one place in the list. The choice has to follow the option and
  // not the position.
  EXPECT_EQ(Form.Value("Boot Next"), "<Eight>");
  Form.Choose("Boot Next", "NONE");
  Form.Save();
  EXPECT_EQ(Get("BootNext"), "");
  Form.Choose("Boot Next", "Nine");
  Form.EnterNumber("Auto Boot", "65535");
  Form.Save();

  QuitAndRestart();
  Enter();
  EXPECT_EQ(Form.Value("Boot Next"), "<Nine>");
  EXPECT_EQ(Form.Value("Auto Boot"), "[65535]");
  Go({"Boot Options", "Delete Boot", "Eight", "Nine", kCommit, "Go Back"});
  EXPECT_EQ(Get("BootNext"), "");
  // The last options are deleted, which leaves nothing to choose from, so the question itself
  // disappears.
  EXPECT_FALSE(Form.Shows("Boot Next"));
}

TEST_F(Maintenance, ARetryAfterAPartlyFailedDeleteSparesTheOtherOptions) {
  for (const UINT16 Number : {1, 2, 3, 4})
    AddOption(Number, "Option " + std::to_string(Number));
  Enter({"Boot Options", "Delete Boot", "Option 1", "Option 2"});
  // Option 1 is deleted by writes one and two, and Option 2 fails at the third.
  FailVariableWrite(3);  // Each deletion takes two.
  Go({kCommit});
  EXPECT_TRUE(Form.Shows("Failed to Save"));
  Type("g");
  Form.Save();
  // The rows have moved up, so the old second mark would now fall on Option 3. Saving again must
  // delete nothing until Option 2 is marked anew.
  EXPECT_EQ(Order(), (Numbers{2, 3, 4}));
  Go({"Option 2", kCommit});
  EXPECT_EQ(Order(), (Numbers{3, 4}));
}

TEST_F(Maintenance, AFailedWriteKeepsTheOldValueAndNamesItsField) {
  AddOption(1, "One", kActive, PathBytes(u"\\1"), "Driver");
  AddOption(2, "Two", kActive, PathBytes(u"\\2"), "Driver");
  const std::string Console = Get("ConIn");
  Enter();
  // From here the test calls the driver's configuration protocol directly instead of pressing
  // keys, since the error code and the Progress pointer do not show on the screen.
  const DevicePath Path = PlatDevicePathFromText(u"VenHw(165A028F-0BB2-4B5F-8747-77592E3F6499)").value();
  const EFI_HANDLE Handle = LocateDevicePath(EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid, Path).value().Handle;
  auto* const Access = Find<EFI_HII_CONFIG_ACCESS_PROTOCOL>(Handle);
  const Text Header = BuildConfigHeader("642237C7-35D4-472D-8365-12E0CCF27A22"_guid, u"BmmData", Handle).value();

  const std::u16string Changes[] = {u"&OFFSET=04CC&WIDTH=8&VALUE=0000000200000003", u"&OFFSET=07ec&WIDTH=1&VALUE=04"};
  for (const std::u16string& Change : Changes) {
    const CHAR16* Progress = nullptr;
    Owned<CHAR16> Results;
    EXPECT_SUCCESS(Access->ExtractConfig(Access, Header.CStr(), &Progress, Results.Out()));
    EXPECT_EQ(Progress, Header.end());
    const std::u16string Configuration = Header.CStr() + Change;
    FailVariableWrite(1);
    EXPECT_EQ(Access->RouteConfig(Access, Configuration.c_str(), &Progress), EFI_NOT_FOUND);
    // Progress must point at the "&" that begins the refused element. Each change starts with it,
    // directly after the header.
    EXPECT_EQ(Progress, Configuration.c_str() + Header.size());
  }
  EXPECT_EQ(Order("Driver"), (Numbers{1, 2}));
  EXPECT_EQ(Get("ConIn"), Console);
}

TEST_F(Maintenance, ShowsTheFirstHundredOptionsAndKeepsTheRest) {
  Numbers All;
  for (UINT16 Number = 0; Number < 120; ++Number) {
    AddOption(Number, "Driver " + std::to_string(Number), kActive, PathBytes(u"\\d"), "Driver");
    All.push_back(Number);
  }
  Enter({"Driver Options", "Change Driver Order"});
  SwapFirstTwo();
  Form.Save();
  // Only the first two numbers trade places. The twenty options beyond the page must come through
  // the save in their old order.
  std::swap(All[0], All[1]);
  EXPECT_EQ(Order("Driver"), All);
  Form.Back();
  Go({"Delete Driver"});
  // Up wraps from the first row to the bottom, passes two rows that are no options, and reaches
  // the last option listed. Counting from 0, the hundredth is Driver 99.
  Type(Key::Up + Key::Up + Key::Up);
  EXPECT_TRUE(Form.HighlightedRow().starts_with("Driver 99"));
}

TEST_F(Maintenance, ChoosesConsoles) {
  const std::string Terminal = Get("ConOut"), Screen = PathBytes(u"Pci(0x5,0x0)");
  // Joins two device paths into one with two instances: the four-byte end node of the first gives
  // way to a node that ends only an instance. The length 4 takes in the literal's terminating
  // zero, the high byte of the node's length.
  const std::string Both = Screen.substr(0, Screen.size() - 4) + std::string("\x7F\x01\x04", 4) + Terminal;
  EXPECT_SUCCESS(WriteVariable(u"ConOutDev", EFI_GLOBAL_VARIABLE, kVariableBsRt, BytesOfElements(Both)));
  Enter({"Console Options", "Console Output Device", "Pci(0x5", kDiscard, "Console Output Device"});
  EXPECT_EQ(Form.Value("Pci(0x5"), "[ ]");
  EXPECT_EQ(Form.Value("PciRoot"), "[X]");
  Go({"Pci(0x5", kCommit});
  // The screen comes first, as in ConOutDev, though the terminal was chosen before it.
  EXPECT_EQ(Get("ConOut"), Both);
  Go({"Console Standard Error", "PciRoot", kCommit});
  // Clearing the only device removes the variable's content, and the other console variables keep
  // theirs.
  EXPECT_EQ(Get("ErrOut"), "");
  EXPECT_EQ(Get("ConIn"), Terminal);
}

TEST_F(Maintenance, TerminalSettingsLastAndBelongToTheirOwnPort) {
  // A second port, with a higher UID than there are ports and a speed that is not on offer.
  const std::u16string Other = u"Serial(7)/Uart(1500000,8,N,1)";
  auto& Mode = Keep<SERIAL_IO_MODE>(SERIAL_IO_MODE{0, 0, 1'500'000, 0, 8, NoParity, OneStopBit});
  // The inner Install runs first and makes the handle with the device path, and the outer one adds
  // the serial protocol to that same handle. Keep holds the objects that the firmware goes on
  // pointing to.
  Install<EFI_SERIAL_IO_PROTOCOL>(&Keep<EFI_SERIAL_IO_PROTOCOL>(EFI_SERIAL_IO_PROTOCOL{.Mode = &Mode}),
                                  Install(EFI_DEVICE_PATH_PROTOCOL::Guid, Keep<std::string>(PathBytes(Other)).data()));
  Enter({"Console Options", "Console Input Device", "Serial(0x7)", kCommit, "COM Attribute"});
  EXPECT_EQ(Shown({"Serial(0x7)", "PciRoot"}), (Labels{"PciRoot", "Serial(0x7)"}));
  Go({"PciRoot"});
  EXPECT_EQ(Form.Value("Set COM Terminal"), "<VT_UTF8>");
  const std::pair<std::string, std::string> Settings[] = {{"Set COM Baud", "9600"},
                                                          {"Set COM Data", "7"},
                                                          {"Set COM Parity", "Odd"},
                                                          {"Set COM Stop", "Two"},
                                                          {"Set COM Terminal", "VT_100"}};
  for (const auto& [Question, Choice] : Settings)
    Form.Choose(Question, Choice);
  Go({kCommit});
  const std::u16string Changed = u"PciRoot(0)/Pci(0x1F,0)/Serial(0)/Uart(9600,7,O,2)/VenVt100()";
  // The port's settings are part of its device path, so a commit has to rewrite the path in the
  // console variables that contain it.
  EXPECT_EQ(Get("ConOut"), PathBytes(Changed));
  // The comma separates two instances. The second port keeps its unlisted speed of 1500000 and its
  // own terminal type.
  EXPECT_EQ(Get("ConIn"), PathBytes(Changed + u"," + Other + u"/VenPcAnsi()"));
  EXPECT_TRUE(Form.Shows("Serial(0x0)/Uart(9600,7,O")) << Term().Rows();

  QuitAndRestart();
  Enter({"Console Options", "COM Attribute", "PciRoot"});
  for (const auto& [Question, Choice] : Settings)
    EXPECT_EQ(Form.Value(Question), "<" + Choice + ">");
}

TEST_F(Maintenance, ANewTextModeAsksForAResetBeforeAnyBootAndOnLeaving) {
  AddOption(1, "Mine");
  for (const Labels& WayOut : {Labels{"Boot Manager", "Mine"}, Labels{"Continue"}}) {
    Enter({"Console Options", "Console Output Mode"});
    Form.Choose("Set Console Output", "80 x 50");
    Go({kCommit, "Console Output Mode"});
    EXPECT_EQ(Form.Value("Set Console Output"), "<80 x 50>");
    BackToFrontPage();
    Go(WayOut);
    // A key other than Enter must not dismiss the message or let the boot go on.
    Type(" ");
    EXPECT_TRUE(Form.Shows("Press ENTER to reset"));
    Type(Key::Enter);
    EXPECT_EQ(ResetType(), EfiResetCold);
    Restart();
    StartFirmware();
  }
}

TEST_F(Maintenance, AgreesWithEfibootmgr) {
  // It makes new options only for real disks, so here it rewrites two that are there, inactive and in no order.
  AttachGuest();
  // Attributes of 0 mean inactive, and no BootOrder is written here, so the tool has to supply
  // both.
  Set("Boot0000", OptionBytes(0, "Theirs", GuestPath(), Ucs2("fromTheirs")));
  Set("Boot0001", OptionBytes(0, "Spare", GuestPath()));
  for (const std::string Number : {"0", "1"})
    Efibootmgr({"--bootnum", Number, "--active"});
  Efibootmgr({"--bootorder", "1,0", "--timeout", "3", "--bootnext", "0"});

  Restart();
  StartFirmware();
  AttachGuest();
  Go({"Boot Manager"});
  EXPECT_EQ(Shown({"Theirs", "Spare"}), (Labels{"Spare", "Theirs"}));
  Go({"Theirs"});
  EXPECT_EQ(Term().Row(0), "Guest(fromTheirs)");
  // The space lets the guest return, and Esc then leaves the Boot Manager for the front page that
  // Enter needs.
  Type(" " + Key::Esc);
  Enter();
  EXPECT_EQ(Form.Value("Boot Next"), "<Theirs>");
  EXPECT_EQ(Form.Value("Auto Boot"), "[3]");

  Go({"Boot Options", "Add Boot Option", kVolume, "guest.efi"});
  Form.EnterText("Input the description", "One of ours");
  Go({kCommit, "Change Boot Order"});
  // The order is 1, 0 from the tool, then 2 and the new option 3. Swapping the first two gives the
  // 0, 1, 2, 3 expected in the listing.
  SwapFirstTwo();
  Go({kCommit, "Go Back"});
  Form.Choose("Boot Next", "One of ours");
  Form.EnterNumber("Auto Boot", "42");
  Form.Save();
  const std::string Listing = Efibootmgr({"--verbose"});
  // The asterisk is the tool's mark for an active option.
  for (const char* const Line : {"BootNext: 0003\n", "Timeout: 42 seconds\n", "BootOrder: 0000,0001,0002,0003\n",
                                 "Boot0003* One of ours\tPciRoot(0x0)/", "/File(\\guest.efi)\n"})
    EXPECT_TRUE(Listing.contains(Line)) << Line << Listing;
}

}  // namespace

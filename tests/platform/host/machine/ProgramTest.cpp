// The program's options and exit codes, with the probe standing where the shell would be.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/host/BuildDirectory.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/pty/PseudoTerminal.h"

namespace {

TEST(Program, EndsWithTheRightCodeAndAtMostOneLineOfComplaint) {
  const ScratchDirectory Place;
  const auto Probe = BuildDirectory::OfProgram().Image("Probe");
  Place.Write("images/Shell.efi", std::string(Probe.begin(), Probe.end()));
  std::filesystem::copy(BuildDirectory::OfProgram().Path() + "/brimwick", Place.Path());
  Place.Write("dump", "00:00.0 Host bridge\n" + std::string("00: 36 1b 08 00 00 00 00 00 00 00 00 06 00 00 00 00\n") +
                          "10: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n" +
                          "20: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n" +
                          "30: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n");

  const struct {
    const char* Words;
    int Code;
    const char* Complaint;
  } Cases[] = {
      {"--volume images --start shell", 0, ""},
      {"-- exit", 12, ""},   // EFI_NO_MEDIA
      {"-- reset", 14, ""},  // EFI_NOT_FOUND: the second start finds the volatile variable gone
      {"--vars images -- reset", 14, ""},
      {"-- echo", 0, ""},  // the input ends
      {"--debug log -- assert", 70, "ASSERT [Probe] Probe.cpp("},
      {"--colour", 2, "'--colour'"},
      {"--volume", 2, "--volume needs a value"},
      {"--start bios", 2, "'bios'"},
      {"--start frontdesk", 2, "no Frontdesk.efi"},
      {"--vars missing", 2, "missing"},
      {"--disk missing", 2, "missing"},
      {"--smbios images/Shell.efi", 2, "not a dump of SMBIOS tables"},
      {"--debug missing/log", 2, "missing/log"},
      {"--pci missing", 2, "missing"},
      {"--pci images/Shell.efi", 2, "images/Shell.efi:1: "},
      {"--pci dump -- echo", 0, ""},
  };
  for (const auto& [Words, Code, Complaint] : Cases) {
    const std::string Command = "cd '" + Place.Path() + "' && ./brimwick " + Words + " </dev/null >out 2>err";
    const int Ending = std::system(Command.c_str());
    const std::string Errors = Place.Read("err");
    EXPECT_EQ(WEXITSTATUS(Ending), Code) << Words << ": " << Errors;
    EXPECT_TRUE(Errors.contains(Complaint)) << Words << ": " << Errors;
    EXPECT_EQ(std::count(Errors.begin(), Errors.end(), '\n'), *Complaint ? 1 : 0) << Words << ": " << Errors;
  }
  EXPECT_TRUE(Place.Read("log").starts_with("ASSERT [Probe]"));

  // Only Frontdesk is given something to boot.
  const std::string Order = "images/BootOrder-8be4df61-93ca-11d2-aa0d-00e098032b8c";
  EXPECT_FALSE(Place.Has(Order));
  Place.Write("images/Frontdesk.efi", Place.Read("images/Shell.efi"));
  std::system(("cd '" + Place.Path() + "' && ./brimwick --vars images --start frontdesk </dev/null >out").c_str());
  EXPECT_EQ(Place.Read(Order), std::string("\7\0\0\0\0\0", 6));
}

// Redirected input is keys, so the Shell takes it as it takes them from a terminal: the countdown has the first key,
// and a Ctrl-S during a command holds the output until the next key, which goes no further. The program keeps real
// time, so the stall leaves the terminal's keys ample time to arrive while it lasts, however busy the machine.
TEST(Program, TheShellTakesKeysAlikeFromAPipeAndFromATerminal) {
  const ScratchDirectory Volume;
  Volume.Write("hold.nsh", "echo before\nstall 8000000\necho after\n");
  const std::string Machine = BuildDirectory::OfProgram().Path() + "/brimwick";
  const std::string AtCountdown = "xecho hi\r", InScript = "\x13yecho done\rexit\r", Script = "fs0:\\hold.nsh\r";
  const auto Check = [](const std::string& Seen) {
    for (const char* const Line : {"\nhi\n", "\nbefore\n", "\nafter\n", "\ndone\n"})
      EXPECT_TRUE(Seen.contains(Line)) << Line << Seen;
    EXPECT_FALSE(Seen.contains("not recognized")) << Seen;
  };

  Volume.Write("in", AtCountdown + Script + InScript);
  const std::string Command = "cat '" + (Volume / "in") + "' | '" + Machine + "' --volume '" + Volume.Path() +
                              "' -- -nomap -noversion >'" + (Volume / "out") + "'";
  EXPECT_EQ(WEXITSTATUS(std::system(Command.c_str())), 0);
  Check(Volume.Read("out"));

  PseudoTerminal Terminal({80, 25}, [&] {
    execl(Machine.c_str(), Machine.c_str(), "--volume", Volume.Path().c_str(), "--", "-nomap", "-noversion", nullptr);
    return 127;
  });
  ASSERT_TRUE(Terminal.Await("in 5 seconds")) << Terminal.Rows();
  Terminal.Send(AtCountdown);
  ASSERT_TRUE(Terminal.Await("\nhi\n")) << Terminal.Rows();
  Terminal.Send(Script);
  ASSERT_TRUE(Terminal.Await("\nbefore\n")) << Terminal.Rows();
  Terminal.Send(InScript);
  EXPECT_EQ(Terminal.AwaitExit(), 0);
  Check(Terminal.Rows());
}

}  // namespace

// cp, mv and rm: what they do, what they refuse, and that no fault makes them lose a file.
#include <filesystem>
#include <map>

#include "tests/support/shell/ShellTest.h"

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// Directories appear as "name/".
Tree Contents(const ScratchDirectory& Root) {
  Tree Found;
  for (const auto& Entry : fs::recursive_directory_iterator(Root.Path())) {
    const std::string Name = fs::relative(Entry.path(), Root.Path());
    // The slash keeps an empty directory apart from an empty file of the same name. The map sorts
    // its keys, so two trees compare equal whatever order the walk took.
    Found[Entry.is_directory() ? Name + "/" : Name] = Entry.is_directory() ? "" : Root.Read(Name);
  }
  return Found;
}

// Whatever an earlier round left is removed first, so the directory holds exactly the given tree.
// Keys are sorted, which puts "d/" ahead of "d/big".
void Fill(const ScratchDirectory& Root, const Tree& Files) {
  for (const auto& Entry : fs::directory_iterator(Root.Path()))
    fs::remove_all(Entry.path());
  for (const auto& [Name, Content] : Files)
    Name.ends_with('/') ? void(fs::create_directories(Root / Name)) : Root.Write(Name, Content);
}

// Two volumes, fs0: on VolumeDirectory and fs1: on SecondRoot, each with its own Faults to make
// operations fail or limit its room. OnFirst and OnSecond read the directories behind them and not
// the shell, so a wrong report by the shell cannot hide a lost file.
class Files : public ShellTest {
 protected:
  Tree OnFirst() { return Contents(VolumeDirectory()); }
  Tree OnSecond() { return Contents(SecondRoot); }

  // Has to stay above Second, whose initialiser needs this path; members are initialised in the
  // order they are declared.
  const ScratchDirectory& SecondRoot = Keep<ScratchDirectory>();
  Volume& First = AttachVolume();
  Volume& Second = Attach<Volume>(SecondRoot.Path());
};

TEST_F(Files, CopiesFilesPatternsAndTrees) {
  Fill(VolumeDirectory(), {{"a.txt", "A"}, {"b.txt", ""}, {"d/.e", "E"}, {"d/s/", ""}, {"t/", ""}});
  EXPECT_EQ(Shell("cp a.txt c.bin"), "Copying FS0:\\a.txt -> FS0:\\c.bin\n- [ok]\n");
  // With one argument the destination is the current directory, so c.bin would land on itself.
  // Nothing is copied, and the contents read at the end show that it was not emptied.
  EXPECT_EQ(Shell("cp c.bin"), "- [ok]\n");
  EXPECT_EQ(Shell("cp -q -r *.txt d fs1:"), "- [ok]\n");
  // The dot file and the empty directory come along.
  EXPECT_EQ(OnSecond(), (Tree{{"a.txt", "A"}, {"b.txt", ""}, {"d/", ""}, {"d/.e", "E"}, {"d/s/", ""}}));
  Shell("cd d");
  EXPECT_EQ(Shell("copy .e \\t"), "Copying FS0:\\d\\.e -> FS0:\\t\\.e\n- [ok]\n");
  EXPECT_EQ(Shell("cp ..\\a.txt"), "Copying FS0:\\a.txt -> FS0:\\d\\a.txt\n- [ok]\n");
  // One letter from each copy, in order: c.bin, t/.e and d/a.txt.
  EXPECT_EQ(ReadFile("c.bin") + ReadFile("t/.e") + ReadFile("d/a.txt"), "AEA");
}

TEST_F(Files, RefusalsChangeNothing) {
  Fill(VolumeDirectory(), {{"a.txt", "A"}, {"b.txt", "B"}, {"d/s/f", "F"}, {"ro", "R"}, {"x/d/g", "G"}});
  Shell("attrib +r ro");
  // A second name for the same volume. Checks for the same file, a parent or the current directory
  // must see through it and cannot just compare the text of paths.
  ShellProtocol().SetMap(ShellProtocol().GetDevicePathFromMap(u"fs0:"), u"again:");
  Shell("cd d");
  // Taken after the set-up, so that it is what each refused line must leave untouched.
  const Tree Before = OnFirst();
  // Where several sources are named, one good source comes first or is matched by a pattern, so a
  // command that began work before checking them all would change the tree. Pattern destinations
  // matching two files are ambiguous, and several sources need a directory that exists.
  const struct {
    const char *Line, *Message;
    SHELL_STATUS Status;
  } Cases[] = {
      {"cp", "cp: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"cp \\a.txt none s", "cp: File not found - 'none'\n", SHELL_NOT_FOUND},
      {"cp \\*.txt new", "cp: 'new' is not a directory.\n", SHELL_INVALID_PARAMETER},
      {"cp s \\x", "cp: Copying a directory requires -r.\n", SHELL_INVALID_PARAMETER},
      {"cp -r s new", "cp: 'new' is not a directory.\n", SHELL_INVALID_PARAMETER},
      {"cp -r \\d s", "cp: The source and destination are the same.\n", SHELL_INVALID_PARAMETER},
      {"cp -r s \\d", "cp: The destination is a parent of the source.\n", SHELL_INVALID_PARAMETER},
      {"cp \\a.txt again:\\A.TXT", "cp: The source and destination are the same.\n", SHELL_INVALID_PARAMETER},
      {"cp s\\f \\*.txt", "cp: The destination '\\*.txt' is ambiguous.\n", SHELL_INVALID_PARAMETER},
      {"cp s\\f \\ro", "cp: The destination is read-only.\n", SHELL_ACCESS_DENIED},
      {"cp s\\f no\\f", "cp: The specified path does not exist - 'FS0:\\d\\no\\f'\n", SHELL_DEVICE_ERROR},
      {"mv none s", "mv: File not found - 'none'\n", SHELL_NOT_FOUND},
      {"mv \\*.txt s\\f", "mv: The destination is an existing file 's\\f'.\n", SHELL_INVALID_PARAMETER},
      {"mv s s\\new", "Cannot move a directory into itself or its subdirectory.\n", SHELL_INVALID_PARAMETER},
      {"mv \\a.txt again:\\a.txt", "Cannot move a directory into itself or its subdirectory.\n",
       SHELL_INVALID_PARAMETER},
      {"mv again:\\d \\e", "Cannot move current working directory or its subdirectory.\n", SHELL_INVALID_PARAMETER},
      {"mv \\ro s", "Cannot move to or from a read-only file or directory 'FS0:\\ro'\n", SHELL_INVALID_PARAMETER},
      {"rm \\a.txt none", "rm: File not found - 'none'\n", SHELL_NOT_FOUND},
      {"rm fs1:\\", "Delete error.  Invalid target 'fs1:\\'\n", SHELL_INVALID_PARAMETER},
      {"rm -q again:\\d", "Delete error.  Invalid target 'FS0:\\d'\n", SHELL_INVALID_PARAMETER},
      {"rm \\ro", "rm: 'FS0:\\ro' is read-only\n", SHELL_ACCESS_DENIED},
  };
  for (const auto& [Line, Message, Status] : Cases) {
    EXPECT_EQ(Shell(Line), Message) << Line;
    EXPECT_EQ(LastError(), Status) << Line;
    // Compared after each line, so that a change is pinned on the command that made it.
    EXPECT_EQ(OnFirst(), Before) << Line;
  }
}

TEST_F(Files, OverwritingIsAskedFor) {
  const Tree Old = {{"1", "old"}, {"2", "old"}, {"3", "old"}};
  // Outcome joins the three files in order. With "na" the first is kept, and the answer at the
  // second covers the third too, giving old, new, new. With "yc" the first is replaced and the
  // second question ends the command, which leaves the file already done.
  const struct {
    const char *Answers, *Outcome;
    SHELL_STATUS Status;
  } Cases[] = {
      {"yny", "newoldnew", SHELL_SUCCESS}, {"na", "oldnewnew", SHELL_SUCCESS}, {"yc", "newoldold", SHELL_ABORTED}};
  for (const std::string Command : {"cp", "mv"}) {
    for (const auto& [Answers, Outcome, Status] : Cases) {
      // Refilled for each case, because mv takes its sources away.
      Fill(VolumeDirectory(), {{"1", "new"}, {"2", "new"}, {"3", "new"}});
      Fill(SecondRoot, Old);
      EXPECT_EQ(StatusOfLine(Command + " 1 2 3 fs1:\\", Answers), Status) << Command << Answers;
      EXPECT_EQ(SecondRoot.Read("1") + SecondRoot.Read("2") + SecondRoot.Read("3"), Outcome) << Command << Answers;
      // No file that was set aside during the overwriting may remain.
      EXPECT_EQ(OnSecond().size(), 3u);
    }
  }
  Fill(VolumeDirectory(), {{"2", "script"}});
  // In a script nothing is asked and the file is replaced.
  EXPECT_EQ(Script("cp 2 fs1:"), "- [ok]\n");
  EXPECT_EQ(SecondRoot.Read("2"), "script");
}

TEST_F(Files, TheRoomCountsWhatTheOldFileGivesBack) {
  WriteFile("f", std::string(10'000, 'n'));
  SecondRoot.Write("f", std::string(6'000, 'o'));
  // The copy needs 10,000 bytes and the old file gives back 6,000, so 4,000 must be free; this is
  // one short.
  Second.Faults.FreeBytes = 3'999;
  EXPECT_EQ(Shell("cp -q f fs1:"), "cp: Copy failure: insufficient capacity on destination media.\n");
  EXPECT_EQ(LastError(), SHELL_VOLUME_FULL);
  Second.Faults.FreeBytes = 4'000;
  // The room that is enough for cp is too little for mv, which keeps the old file until the new
  // one is whole and so cannot count its 6,000 bytes.
  EXPECT_EQ(StatusOfLine("mv f fs1:", "y"), SHELL_INVALID_PARAMETER);
  EXPECT_EQ(OnSecond(), (Tree{{"f", std::string(6'000, 'o')}}));
  EXPECT_EQ(StatusOfLine("cp -q f fs1:"), SHELL_SUCCESS);
  EXPECT_EQ(OnSecond(), OnFirst());
}

TEST_F(Files, MovesWithinAndBetweenVolumes) {
  Fill(VolumeDirectory(), {{"a", "A"}, {"b", "B"}, {"d/s/f", "F"}});
  EXPECT_EQ(Shell("ren a c"), "Moving FS0:\\a -> FS0:\\c\n- [ok]\n");
  EXPECT_EQ(StatusOfLine("mv c b", "y"), SHELL_SUCCESS);
  // The missing name sets the status, but b is still moved into d, as e/b shows below.
  EXPECT_EQ(StatusOfLine("mv none b d"), SHELL_NOT_FOUND);
  EXPECT_EQ(Shell("mv d fs1:\\e"), "Moving FS0:\\d -> fs1:\\e\n- [ok]\n");
  EXPECT_EQ(OnFirst(), Tree{});
  // The letter A was in a, then c, then b, and has now crossed to the second volume with the tree.
  EXPECT_EQ(OnSecond(), (Tree{{"e/", ""}, {"e/b", "A"}, {"e/s/", ""}, {"e/s/f", "F"}}));
}

TEST_F(Files, AVolumeThatCannotRenameStillTakesCopies) {
  Fill(VolumeDirectory(), {{"a", "A"}, {"b", "longer"}});
  First.Faults.CannotRenameOrResize = true;
  // Within one volume mv needs the rename, so it fails here, and the file it was to replace must
  // still be whole.
  EXPECT_TRUE(Shell("mv a b", "y").ends_with("mv: Status: Access Denied\n"));
  EXPECT_EQ(OnFirst(), (Tree{{"a", "A"}, {"b", "longer"}}));
  // The old file is the longer one, so writing over it without getting rid of its tail would leave
  // "Aonger".
  EXPECT_EQ(StatusOfLine("cp -q a b"), SHELL_SUCCESS);
  EXPECT_EQ(OnFirst(), (Tree{{"a", "A"}, {"b", "A"}}));
}

// Each read, write, flush and deletion of a move fails in turn.
TEST_F(Files, AMoveThatFailsLosesNothing) {
  const Tree Source = {{"d/", ""}, {"d/big", std::string(100'000, 'n')}, {"d/s/", ""}, {"d/s/f", "F"}};
  const Tree Old = {{"d/", ""}, {"d/big", "old"}};
  for (const bool CannotRename : {false, true}) {
    Second.Faults.CannotRenameOrResize = CannotRename;
    for (NthFailure* Fault : {&First.Faults.Read, &Second.Faults.Write, &Second.Faults.Flush, &First.Faults.Delete}) {
      // Nth picks which operation fails, counting from 1. Once a round ends with the fault unused,
      // the command has fewer than Nth such operations; that round ran undisturbed, and the loop
      // stops after checking it.
      for (UINTN Nth = 1;; ++Nth) {
        Fill(VolumeDirectory(), Source);
        Fill(SecondRoot, Old);
        Shell("");
        *Fault = Nth;
        const std::string Said = Shell("mv d fs1:\\", "y");
        // Has to be read before the fault is cleared, or there would be no telling whether it
        // struck.
        const bool Struck = !Fault->Pending();
        *Fault = 0;
        SCOPED_TRACE(Said);
        // Once the copy is whole, a failure can only be in deleting the source. The destination
        // then stays complete, and the source is empty exactly when the command succeeded.
        if (LastError() == SHELL_SUCCESS || Said.contains("Delete error")) {
          EXPECT_EQ(OnSecond(), Source);
          EXPECT_EQ(LastError() == SHELL_SUCCESS, OnFirst().empty());
        } else {
          // Any earlier failure is undone: the source is untouched, and the destination has its
          // old file back with nothing added.
          EXPECT_EQ(OnFirst(), Source);
          EXPECT_EQ(OnSecond(), Old);
        }
        EXPECT_EQ(Said.ends_with("- [ok]\n"), LastError() == SHELL_SUCCESS);
        if (!Struck)
          break;
      }
    }
  }
}

// Each open, read, write, flush, change and deletion of a copy fails in turn, within a volume and between two.
TEST_F(Files, ACopyThatFailsLosesNothing) {
  const Tree Source = {{"d/", ""}, {"d/big", std::string(100'000, 'n')}, {"d/s/", ""}, {"d/s/f", "F"}};
  const Tree Old = {{"e/", ""}, {"e/big", "old"}};
  // Indexed by Between: false picks First and true picks Second.
  Volume* const Volumes[] = {&First, &Second};
  for (const char* Line : {"cp -q -r d\\* e", "cp -q -r d\\* fs1:\\e"}) {
    const bool Between = std::string_view(Line).contains("fs1:");
    // Within one volume From and To are the same object, so a fault meant for one side counts the
    // operations of both.
    VolumeFaults& From = First.Faults;
    VolumeFaults& To = Volumes[Between]->Faults;
    for (NthFailure* Fault : {&From.Open, &From.Read, &To.Open, &To.Write, &To.Flush, &To.SetInfo, &To.Delete}) {
      for (UINTN Nth = 1;; ++Nth) {
        // When both ends are on one volume, the old destination lies beside the source and has to
        // be part of the same tree.
        Tree Here = Source;
        if (!Between)
          Here.insert(Old.begin(), Old.end());
        Fill(VolumeDirectory(), Here);
        Fill(SecondRoot, Between ? Old : Tree{});
        Shell("");
        *Fault = Nth;
        const std::string Said = Shell(Line);
        const bool Struck = !Fault->Pending();
        *Fault = 0;
        SCOPED_TRACE(std::string(Line) + " fault " + std::to_string(Nth) + ": " + Said);
        const Tree Copied = Between ? OnSecond() : OnFirst();
        // A copy never touches its source, whether it succeeds or not. A missing name makes at
        // throw, which fails the test too.
        for (const auto& [Name, Content] : Source)
          EXPECT_EQ(OnFirst().at(Name), Content) << Name;
        // Every destination file is either as it was or a whole copy, and nothing set aside is left behind.
        for (const auto& [Name, Content] : Copied) {
          if (!Name.starts_with("e/"))
            continue;
          // Only a failure to delete it leaves the old file beside its place, whole.
          if (Name.starts_with("e/KEPT")) {
            EXPECT_EQ(Content, "old");
            EXPECT_TRUE(Name.ends_with(".OLD"));
            continue;
          }
          // Finds the file this one was copied from: "e/big" becomes "d/big". A name without a
          // counterpart is a leftover, such as a half-written temporary file.
          const auto Original = Source.find("d/" + Name.substr(2));
          ASSERT_NE(Original, Source.end()) << Name << " is left over";
          // Only big was there before, so only it may still hold old contents; the others are
          // either absent or whole.
          if (Name == "e/big")
            EXPECT_TRUE(Content == "old" || Content == Original->second) << Name;
          else
            EXPECT_EQ(Content, Original->second) << Name;
        }
        if (LastError() == SHELL_SUCCESS) {
          // Success promises more than the loop above checks: nothing may be absent.
          for (const auto& [Name, Content] : Source)
            EXPECT_EQ(Copied.at("e/" + Name.substr(2)), Content) << Name;
          EXPECT_TRUE(Said.ends_with("- [ok]\n"));
        } else {
          // A failure must be told, and never together with a success mark.
          EXPECT_NE(Said, "");
          EXPECT_FALSE(Said.contains("[ok]"));
        }
        if (!Struck)
          break;
      }
    }
  }
}

// Whatever room the destination has, a copy or a move is whole, or it says why not and loses nothing. A copy keeps
// the files it finished; a move between volumes undoes its copy.
TEST_F(Files, AFullVolumeLosesNothing) {
  const Tree Source = {{"d/", ""}, {"d/big", std::string(100'000, 'n')}, {"d/s/", ""}, {"d/s/f", "F"}};
  const Tree Old = {{"d/", ""}, {"d/big", "old"}};
  // What a copy leaves when it finishes big but has no room for the rest.
  const Tree Started = {{"d/", ""}, {"d/big", std::string(100'000, 'n')}};
  // The tree is 100,000 + 1 bytes. The old big gives cp 3 bytes back, so 99,997 free bytes are
  // enough for big and 99,998 for everything. A move keeps the old file until it is done and needs
  // all 100,001. The trees are references: the named ones are shared, and Tree{} in the last row
  // lives as long as Cases.
  const struct {
    const char* Line;
    UINT64 Room;
    const Tree &Here, &There;
  } Cases[] = {
      {"cp -q -r d fs1:\\", 0, Source, Old},          {"cp -q -r d fs1:\\", 99'996, Source, Old},
      {"cp -q -r d fs1:\\", 99'997, Source, Started}, {"cp -q -r d fs1:\\", 99'998, Source, Source},
      {"mv d fs1:\\", 99'999, Source, Old},           {"mv d fs1:\\", 100'000, Source, Old},
      {"mv d fs1:\\", 100'001, Tree{}, Source},
  };
  for (const auto& [Line, Room, Here, There] : Cases) {
    Fill(VolumeDirectory(), Source);
    Fill(SecondRoot, Old);
    Second.Faults.FreeBytes = Room;
    // The move asks before overwriting, while -q keeps the copies from asking.
    const std::string Said = Shell(Line, std::string_view(Line).starts_with("mv") ? "y" : "");
    Second.Faults.FreeBytes.reset();
    SCOPED_TRACE(std::string(Line) + " with room for " + std::to_string(Room) + ": " + Said);
    EXPECT_EQ(OnFirst(), Here);
    EXPECT_EQ(OnSecond(), There);
    // Compares addresses, not contents: it is true for the rows that name Source itself as the
    // outcome.
    const bool Whole = &There == &Source;
    EXPECT_EQ(LastError() == SHELL_SUCCESS, Whole);
    EXPECT_EQ(Said.ends_with("- [ok]\n"), Whole);
    // A full volume has no room for a new directory either.
    EXPECT_EQ(Said.contains("insufficient capacity") || Said.contains("could not be created"), !Whole);
  }
}

// Within a volume a move is a rename, and the file it replaces is set aside until the rename is done.
TEST_F(Files, ARenameThatFailsLosesNothing) {
  const Tree Before = {{"a", "A"}, {"b", "B"}};
  const Tree After = {{"b", "A"}};
  for (NthFailure* Fault : {&First.Faults.Open, &First.Faults.Read, &First.Faults.SetInfo, &First.Faults.Delete}) {
    // Goes on until a round ends with its fault unused, which is also the round that must succeed.
    for (UINTN Nth = 1;; ++Nth) {
      Fill(VolumeDirectory(), Before);
      Shell("");
      *Fault = Nth;
      const std::string Said = Shell("mv a b", "y");
      const bool Struck = !Fault->Pending();
      *Fault = 0;
      SCOPED_TRACE(std::to_string(Nth) + ": " + Said);
      Tree Now = OnFirst();
      // Only a failure to delete it leaves the old file beside its place, whole.
      if (LastError() == SHELL_SUCCESS && Now.size() == 2 && Now.begin()->first.starts_with("KEPT")) {
        EXPECT_EQ(Now.begin()->second, "B");
        // With the leftover checked and taken out, the rest can be compared with the usual
        // outcome.
        Now.erase(Now.begin());
      }
      EXPECT_EQ(Now, LastError() == SHELL_SUCCESS ? After : Before);
      EXPECT_EQ(Said.ends_with("- [ok]\n"), LastError() == SHELL_SUCCESS);
      if (!Struck)
        break;
    }
  }
}

TEST_F(Files, CtrlCLeavesTheOldFile) {
  for (const std::string Command : {"cp", "mv"}) {
    // 16 MiB, so that the copy is still running when the key arrives.
    WriteFile("f", std::string(16 << 20, 'n'));
    SecondRoot.Write("f", "old");
    Shell(Command + " f fs1:");
    // Arranged before the question is answered, because by the time Answer returns the command is
    // over and can no longer be interrupted.
    Term().Strike(Key::Ctrl('c'), "Cancel y");
    EXPECT_FALSE(Answer("y").contains("[ok]")) << Command;
    EXPECT_EQ(LastError(), SHELL_ABORTED) << Command;
    // The half-written copy is gone and the old file is back under its name.
    EXPECT_EQ(OnSecond(), (Tree{{"f", "old"}})) << Command;
    EXPECT_EQ(OnFirst(), (Tree{{"f", std::string(16 << 20, 'n')}})) << Command;
  }
}

TEST_F(Files, RemovesTreesAfterAsking) {
  Fill(VolumeDirectory(), {{"d/.hidden", ""}, {"e/", ""}, {"q/x", ""}, {"ro", ""}, {"z", ""}});
  EXPECT_EQ(StatusOfLine("rm d", "n"), SHELL_ABORTED);
  // Only d is asked about, since e is empty. A directory's contents go before the directory
  // itself, hidden files included.
  EXPECT_EQ(Shell("rm d e", "y"),
            "Remove Subtree 'FS0:\\d' [y/n]?y\nDeleting 'FS0:\\d\\.hidden'\nDelete successful.\n"
            "Deleting 'FS0:\\d'\nDelete successful.\nDeleting 'FS0:\\e'\nDelete successful.\n");
  Shell("attrib +r ro");
  // A read-only file is reported and passed over: q and z are still deleted, and the failure stays
  // as the status.
  EXPECT_EQ(Shell("del -q ro q z"), "rm: 'FS0:\\ro' is read-only\n");
  EXPECT_EQ(LastError(), SHELL_ACCESS_DENIED);
  EXPECT_EQ(OnFirst(), (Tree{{"ro", ""}}));
}

}  // namespace

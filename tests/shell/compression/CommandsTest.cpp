// eficompress and efidecompress as they are typed.
#include <filesystem>
#include <functional>

#include "lib/base/Protocol.h"
#include "platform/host/devices/storage/Volume.h"
#include "tests/shell/compression/Samples.h"
#include "tests/support/shell/CommandTest.h"
#include "uefi/protocol/Decompress.h"

namespace {

// Types command lines into a shell and compares the exact output, the exit status and the files
// left on the volume. A test first writes its inputs, then hands Expect a table of lines that run
// in order, so a later line can read what an earlier one wrote. A file named out holding "earlier"
// stands in the way of the failing lines, and must still hold that text after them. Failures are
// brought about with bad arguments, damaged data, faults set on the volume, an uninstalled
// protocol and a file too big for memory.
struct Compression : CommandTest {
  // Sparse, so that it costs nothing; no pool holds 2 GiB.
  void WriteHugeFile(std::string_view Name) {
    // resize_file reports an error for a path that does not exist, so the file is made empty first
    // and then stretched to 2 GiB.
    WriteFile(Name, "");
    std::filesystem::resize_file(VolumeDirectory() / Name, 2ULL << 30);
  }
};

TEST_F(Compression, WhatIsCompressedExpandsToTheSame) {
  const std::string Original = ProgramLike(150'000);
  WriteFile("dir/a.efi", Original);
  WriteFile("b.efi", std::string(400'000, 'z'));
  // Both outputs exist already with 400,000 bytes, more than the 150,000 of the original, so a
  // tail left by overwriting in place would show in the comparison.
  WriteFile("a.cmp", std::string(400'000, 'z'));
  Expect({
      {"eficompress dir\\a.efi a.cmp", ""},
      {"efidecompress a.cmp b.efi", ""},
  });
  // Neither output keeps the tail of the longer file that it replaced.
  EXPECT_EQ(ReadFile("b.efi"), Original);
  EXPECT_LT(ReadFile("a.cmp").size(), Original.size());
  EXPECT_FALSE(HasFile("KEPT0000.OLD"));

  // A file may take its own place, and an empty one has a compressed form too.
  WriteFile("empty", "");
  // Input and output are the same file here, so the input has to be read in full before its
  // contents are replaced.
  Expect({
      {"eficompress b.efi b.efi", ""},
      {"efidecompress b.efi b.efi", ""},
      {"eficompress empty empty.cmp", ""},
  });
  EXPECT_EQ(ReadFile("b.efi"), Original);
  // The 8-byte header, then one empty block of 52 bits filled up to 7 bytes, then the closing zero
  // byte: 8 + 7 + 1 = 16.
  EXPECT_EQ(ReadFile("empty.cmp").size(), 16u);
}

TEST_F(Compression, MistakesAreNamed) {
  WriteFile("a.txt", Prose(1000));
  WriteFile("out", "earlier");
  MakeDirectory("dir");
  Expect({
      {"eficompress a.txt", "eficompress: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"efidecompress a b c", "efidecompress: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"eficompress -v a.txt out", "eficompress: Unknown flag - '-v'\n", SHELL_INVALID_PARAMETER},
      {"eficompress missing out", "eficompress: File not found - 'missing'\n", SHELL_NOT_FOUND},
      {"efidecompress dir dir",
       "efidecompress: Directories are not permitted - 'dir'\nefidecompress: Directories are not permitted - 'dir'\n",
       SHELL_INVALID_PARAMETER},
      {"eficompress a.txt dir", "eficompress: Directories are not permitted - 'dir'\n", SHELL_INVALID_PARAMETER},
      {"eficompress a.txt nodir\\x.z", "eficompress: Cannot open file - 'nodir\\x.z'\n", SHELL_NOT_FOUND},
      {"efidecompress a.txt out",
       "The file does not appear to be a compressed file.  Cannot continue. \"a.txt\"\n"
       "Unable to decompress: Invalid Parameter.\n",
       SHELL_DEVICE_ERROR},
  });
  // Two of the lines above named out as their output and failed on the input or the flags, before
  // its contents were touched.
  EXPECT_EQ(ReadFile("out"), "earlier");
  EXPECT_FALSE(HasFile("nodir"));
}

TEST_F(Compression, DataThatCannotBeExpanded) {
  WriteFile("a.txt", Prose(3000));
  ASSERT_EQ(StatusOfLine("eficompress a.txt a.cmp"), SHELL_SUCCESS);
  std::string Damaged = ReadFile("a.cmp");
  // Byte 12 is the fifth of the stream, past the 8-byte header and the block's 16-bit count, so it
  // falls among the code lengths. The sizes in the header stay right, which is why the message
  // about not being a compressed file is missing for damaged.cmp below.
  Damaged[12] = static_cast<char>(~Damaged[12]);
  WriteFile("damaged.cmp", Damaged);
  // Has to run before empty.txt is written: the same line fails while the file is missing and
  // succeeds once it exists, even with nothing in it.
  ASSERT_EQ(StatusOfLine("eficompress empty.txt empty.cmp"), SHELL_NOT_FOUND);
  WriteFile("empty.txt", "");
  ASSERT_EQ(StatusOfLine("eficompress empty.txt empty.cmp"), SHELL_SUCCESS);
  WriteFile("out", "earlier");
  Expect({
      {"efidecompress damaged.cmp out", "Unable to decompress: Invalid Parameter.\n", SHELL_DEVICE_ERROR},
      {"efidecompress empty.cmp out",
       "The file does not appear to be a compressed file.  Cannot continue. \"empty.cmp\"\n", SHELL_NOT_FOUND},
      {"efidecompress a.cmp fs7:\\out",
       "Unable to open file on 'fs7:\\out' with: Not Found.\nUnable to decompress: Not Found.\n", SHELL_DEVICE_ERROR},
      {"efidecompress a.cmp nodir\\out",
       "Unable to open file on 'nodir\\out' with: Not Found.\nUnable to decompress: Not Found.\n", SHELL_DEVICE_ERROR},
  });
  EXPECT_EQ(ReadFile("out"), "earlier");
  EXPECT_FALSE(HasFile("nodir"));

  // Without the protocol there is nothing to expand with.
  EFI_HANDLE Provider = LocateHandles(EFI_DECOMPRESS_PROTOCOL::Guid).value()[0];
  // Looked up while it is still installed, as both the removal and the return to the same handle
  // need this pointer.
  auto* const Protocol = Find<EFI_DECOMPRESS_PROTOCOL>();
  ASSERT_SUCCESS(gBS->UninstallProtocolInterface(Provider, &EFI_DECOMPRESS_PROTOCOL::Guid, Protocol));
  // a.cmp expands with the protocol present, so its absence alone causes this. The status is
  // SHELL_NOT_FOUND, whereas an output that cannot be opened gives SHELL_DEVICE_ERROR with the
  // same words.
  Expect({{"efidecompress a.cmp out", "Unable to decompress: Not Found.\n", SHELL_NOT_FOUND}});
  ASSERT_SUCCESS(
      gBS->InstallProtocolInterface(&Provider, &EFI_DECOMPRESS_PROTOCOL::Guid, EFI_NATIVE_INTERFACE, Protocol));
}

TEST_F(Compression, AVolumeThatFailsLosesNothing) {
  WriteFile("a.txt", Prose(3000));
  ASSERT_EQ(StatusOfLine("eficompress a.txt a.cmp"), SHELL_SUCCESS);
  WriteFile("out", "earlier");
  Volume& Storage = AttachVolume();
  // Each fault is a function, so it is set just before its own line runs and not while the table
  // is being built.
  const struct {
    std::function<void()> Fault;
    std::string Line, Output;
    SHELL_STATUS Status;
  } Cases[] = {
      {[&] { Storage.Faults.Read = 1; }, "eficompress a.txt out", "eficompress: Read file error - 'a.txt'\n",
       SHELL_DEVICE_ERROR},
      {[&] { Storage.Faults.Read = 1; }, "efidecompress a.cmp out", "efidecompress: Read file error - 'a.cmp'\n",
       SHELL_DEVICE_ERROR},
      {[&] { Storage.Faults.Write = 1; }, "eficompress a.txt out", "eficompress: Write file error - 'out'\n",
       SHELL_DEVICE_ERROR},
      {[&] { Storage.Faults.Write = 1; }, "efidecompress a.cmp out", "efidecompress: Write file error - 'out'\n",
       SHELL_DEVICE_ERROR},
      {[&] { Storage.Faults.ReadOnly = true; }, "eficompress a.txt out", "eficompress: Cannot open file - 'out'\n",
       SHELL_NOT_FOUND},
      {[&] { Storage.Faults.ReadOnly = true; }, "efidecompress a.cmp out",
       "Unable to open file on 'out' with: Write Protected.\nUnable to decompress: Write Protected.\n",
       SHELL_DEVICE_ERROR},
  };
  for (const auto& [Fault, Line, Output, Status] : Cases) {
    Fault();
    Expect({{Line, Output, Status}});
    // Cleared after each line, or a lasting fault such as ReadOnly would reach the next case.
    Storage.Faults = {};
    EXPECT_EQ(ReadFile("out"), "earlier") << Line;
  }

  // Where a file cannot be renamed, the earlier one is set aside as a copy.
  Storage.Faults.CannotRenameOrResize = true;
  Expect({{"efidecompress a.cmp out", ""}});
  EXPECT_EQ(ReadFile("out"), Prose(3000));
  EXPECT_FALSE(HasFile("KEPT0000.OLD"));
}

TEST_F(Compression, FilesTooLargeForMemory) {
  WriteHugeFile("huge");
  WriteFile("out", "earlier");
  // For efidecompress the first message is the one that plain text gets too; the second one and
  // the status tell a shortage of memory from a bad header.
  Expect({
      {"eficompress huge out", "Unable to compress: Out of Resources.\n", SHELL_OUT_OF_RESOURCES},
      {"efidecompress huge out",
       "The file does not appear to be a compressed file.  Cannot continue. \"huge\"\n"
       "Unable to decompress: Out of Resources.\n",
       SHELL_OUT_OF_RESOURCES},
  });
  EXPECT_EQ(ReadFile("out"), "earlier");
}

TEST_F(Compression, HelpPagesShowTheSynopsis) {
  // The page can be reached by the -? flag or through help, and each way is tried with one of the
  // two commands.
  EXPECT_TRUE(Shell("eficompress -?").contains("EFICOMPRESS [-b] infile outfile"));
  EXPECT_TRUE(Shell("help efidecompress").contains("EFIDECOMPRESS [-b] infile outfile"));
}

}  // namespace

// The firmware volume as a reader of its protocol sees it.
#include "platform/services/boot/FirmwareVolume.h"

#include <map>

#include "tests/support/MachineTest.h"

namespace {

using namespace std::string_literals;

// Builds a firmware volume over a small in-memory file source and reads it back through the
// volume's protocol functions. The fixture is itself the file source: the volume asks it for a
// path and gets bytes from a map. Section and List wrap the protocol calls into values that the
// tests can compare. Only Tuneboard and Shell have content, so Frontdesk stands for a file that
// was not built.
constexpr EFI_GUID kTuneboard = "80CF7257-87AB-47F9-A3FE-D50B76D89541"_guid;
constexpr EFI_GUID kFrontdesk = "462CAA21-7614-4503-836E-8AB6F4662331"_guid;
constexpr EFI_GUID kShell = "7C04A583-9E3E-4F1C-AD65-E05268D0B4D1"_guid;

class Volume : public MachineTest, FileSource {
 protected:
  std::string Section(const EFI_GUID& Name, EFI_SECTION_TYPE Type, UINTN Instance = 0) {
    Owned<void> Data;
    UINTN Size = 0;
    const EFI_STATUS Status = mVolume.ReadSection(&mVolume, &Name, Type, Instance, Data.Out(), &Size, &mAuthentication);
    return Status == EFI_NOT_FOUND ? "not found" : std::string(static_cast<char*>(Data.Get()), Size);
  }

  std::vector<EFI_GUID> List(EFI_FV_FILETYPE Wanted) {
    std::vector<EFI_GUID> Names;
    UINTN Key = 0, Size = 0;
    EFI_GUID Name;
    // GetNextFile overwrites Type with the type of the file found, so the wanted type is set again
    // before each call. Key carries the position from one call to the next.
    for (EFI_FV_FILETYPE Type = Wanted;
         !EFI_ERROR(mVolume.GetNextFile(&mVolume, &Key, &Type, &Name, &mAttributes, &Size)); Type = Wanted)
      Names.push_back(Name);
    return Names;
  }

  // Constructed before mFiles, so Read can serve it only once the fixture is complete.
  FirmwareVolume mVolume{*gBS, *this};
  EFI_FV_FILE_ATTRIBUTES mAttributes = 0;
  UINT32 mAuthentication = 0;

 private:
  // An unknown path gets an empty entry, and so yields no bytes.
  ConstByteSpan Read(std::string_view Path) override { return BytesOfElements(mFiles[std::string(Path)]); }

  std::map<std::string, std::string_view> mFiles{{"images/Tuneboard.efi", "code"}, {"images/Shell.efi", "shell"}};
};

TEST_F(Volume, OffersTheSectionsOfTheFilesThatWereBuilt) {
  EXPECT_EQ(List(EFI_FV_FILETYPE_ALL), (std::vector{kTuneboard, kShell}));
  EXPECT_EQ(List(EFI_FV_FILETYPE_APPLICATION), std::vector{kShell});

  EXPECT_EQ(Section(kTuneboard, EFI_SECTION_PE32), "code");
  const std::string Database(kBootServicesPcdDatabase.begin(), kBootServicesPcdDatabase.end());
  EXPECT_EQ(Section(kTuneboard, EFI_SECTION_RAW), Database);
  // With EFI_SECTION_ALL the instance counts sections of every type from 0, so 2 is the third
  // section of the file.
  EXPECT_EQ(Section(kTuneboard, EFI_SECTION_ALL, 2), Database);
  // The s suffix keeps the embedded zeros: five characters and a terminator in UTF-16, 12 bytes.
  EXPECT_EQ(Section(kShell, EFI_SECTION_USER_INTERFACE), "S\0h\0e\0l\0l\0\0\0"s);
  EXPECT_EQ(Section(kShell, EFI_SECTION_RAW), "not found");
  EXPECT_EQ(Section(kShell, EFI_SECTION_PE32, 1), "not found");
  EXPECT_EQ(Section(kFrontdesk, EFI_SECTION_USER_INTERFACE), "not found");
}

TEST_F(Volume, AWholeFileIsItsAlignedSectionsAsFarAsTheBufferGoes) {
  // Each section starts with a 3-byte size and a type byte. The first has 4 + 5 = 9 bytes and is
  // padded with 3 zeros to a multiple of 4; the second has 4 + 12 = 16. The whole is 28 bytes.
  const std::string Whole = "\x09\0\0\x10shell\0\0\0"s + "\x10\0\0\x15S\0h\0e\0l\0l\0\0\0"s;
  // Six bytes hold the first header and "sh".
  for (const UINTN Room : {Whole.size(), UINTN{6}}) {
    std::vector<char> Data(Room);
    void* Place = Data.data();
    UINTN Size = Room;
    EFI_FV_FILETYPE Type = 0;
    EXPECT_EQ(mVolume.ReadFile(&mVolume, &kShell, &Place, &Size, &Type, &mAttributes, &mAuthentication),
              Room < Whole.size() ? EFI_WARN_BUFFER_TOO_SMALL : EFI_SUCCESS);
    // Size comes back as the full 28 bytes even when only 6 were copied.
    EXPECT_EQ(Size, Whole.size());
    EXPECT_EQ(std::string(Data.data(), Room), Whole.substr(0, Room));
  }
}

}  // namespace

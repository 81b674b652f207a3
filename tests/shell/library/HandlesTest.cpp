// Handle numbers, and the lists of handles that the driver commands ask for.
#include "shell/library/Handles.h"

#include "tests/support/MachineTest.h"

namespace {

constexpr EFI_GUID kFirst = "6A0D3F5E-2B71-4C98-A4E6-13F0B7C25D81"_guid;
constexpr EFI_GUID kSecond = "6A0D3F5E-2B71-4C98-A4E6-13F0B7C25D82"_guid;

class Handles : public MachineTest {
 protected:
  // The numbers are kept outside the fixture, so they are dropped here to let the next test start
  // afresh.
  ~Handles() override { ForgetHandleIndexes(); }

  static void Uninstall(EFI_HANDLE Handle, const EFI_GUID& Guid, const void* Interface) {
    // The pointer must be the very one that was installed. Taking a handle's last protocol away
    // destroys the handle.
    ASSERT_EQ(gBS->UninstallProtocolInterface(Handle, &Guid, const_cast<void*>(Interface)), EFI_SUCCESS);
  }

  // Only the four different addresses matter; the contents are not used.
  const UINT8 mInterfaces[4] = {};
};

TEST_F(Handles, ANumberStaysWithItsHandleAndIsNeverGivenAgain) {
  const EFI_HANDLE Old = Install(kFirst, &mInterfaces[0]);
  const auto All = LocateAllHandles();
  ASSERT_TRUE(All);
  // Numbers start at 1, because 0 is the answer for a handle that has none.
  for (UINTN Place = 0; Place < All->size(); ++Place)
    EXPECT_EQ(LookupIndexOfHandle((*All)[Place]), Place + 1);
  const UINTN Last = All->size();
  const UINTN OldNumber = LookupIndexOfHandle(Old);

  const EFI_HANDLE Later = Install(kFirst, &mInterfaces[1]);
  EXPECT_EQ(LookupIndexOfHandle(Later), Last + 1);
  EXPECT_EQ(LookupIndexOfHandle(Later), Last + 1) << "asked again";
  EXPECT_EQ(LookupHandleByIndex(Last + 1), Later);

  // Old has no other protocol, so it is gone after this, and both directions of the lookup must
  // notice.
  Uninstall(Old, kFirst, &mInterfaces[0]);
  EXPECT_EQ(LookupHandleByIndex(OldNumber), nullptr);
  EXPECT_EQ(LookupIndexOfHandle(Old), 0U);
  const EFI_HANDLE Newest = Install(kFirst, &mInterfaces[2]);
  // Not OldNumber: a number that a user has seen on screen must not come to mean another handle.
  EXPECT_EQ(LookupIndexOfHandle(Newest), Last + 2);
  EXPECT_EQ(LookupHandleByIndex(OldNumber), nullptr) << "the number of a handle that went stays unused";

  EXPECT_EQ(LookupHandleByIndex(0), nullptr);
  EXPECT_EQ(LookupHandleByIndex(Last + 3), nullptr);
  EXPECT_EQ(LookupIndexOfHandle(nullptr), 0U);
  EXPECT_EQ(LookupHandleByText(u"zz"), nullptr);
  // Text is read as hexadecimal, so "zz" names no handle.
  EXPECT_EQ(LookupHandleByText(Format(u"%x", Last + 1).CStr()), Later);
  Uninstall(Later, kFirst, &mInterfaces[1]);
  Uninstall(Newest, kFirst, &mInterfaces[2]);
}

TEST_F(Handles, ListsNameEachHandleOnceAndRefuseWhatCannotBeAsked) {
  const EFI_HANDLE Both = Install(kFirst, &mInterfaces[0]);
  Install(kSecond, &mInterfaces[1], Both);
  const EFI_HANDLE Second = Install(kSecond, &mInterfaces[2]);
  const EFI_HANDLE First = Install(kFirst, &mInterfaces[3]);
  const auto Listed = [](std::initializer_list<EFI_GUID> Protocols) {
    const HandleList Found = ListHandlesWithAnyProtocol(Protocols);
    return std::vector(Found.begin(), Found.end());
  };
  // Handles come protocol by protocol in the order asked, so swapping the protocols swaps First
  // and Second. Both has the two of them and appears at its first match only.
  EXPECT_EQ(Listed({kFirst, kSecond}), (std::vector{Both, First, Second}));
  EXPECT_EQ(Listed({kSecond, kFirst}), (std::vector{Both, Second, First}));

  for (const RelationBits Mask : {RelationBits{0x1}, RelationBits{0x1000}, REL_CHILD})
    EXPECT_EQ(StatusOf(ListRelatedHandles(nullptr, Both, Mask)), EFI_INVALID_PARAMETER) << Mask;
}

}  // namespace

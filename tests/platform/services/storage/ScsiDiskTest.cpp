// The SCSI disk driver over a pass-thru double: which units become disks, their geometry, and the commands that
// carry their blocks.
#include <map>

#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "tests/support/MachineTest.h"
#include "uefi/DevicePath.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/DiskInfo.h"
#include "uefi/protocol/ExtScsiPassThru.h"

namespace {

using Bytes = std::vector<UINT8>;

// SCSI commands and answers carry their numbers with the most significant byte first: the bytes 00
// 00 01 00 give 256. Width can be 8 at most.
UINT64 BigNumber(const UINT8* Data, int Width) {
  UINT64 Value = 0;
  for (int Index = 0; Index < Width; ++Index)
    Value = Value << 8 | Data[Index];
  return Value;
}

// The counterpart of BigNumber. It fills from the last byte backwards, and bits that do not fit
// into Width are dropped.
void PutBig(UINT8* Data, UINT64 Value, int Width) {
  for (int Index = Width - 1; Index >= 0; --Index, Value >>= 8)
    Data[Index] = static_cast<UINT8>(Value);
}

// One target with three units: LUN 0 is an enclosure, LUN 1 a small disk of 512-byte blocks, LUN 2 a disk of
// 4096-byte blocks too large for READ CAPACITY (10). Each unit meets its first command with a unit attention, as
// after a power-on. Blocks never written read as zero.
class PassThruDouble : public EFI_EXT_SCSI_PASS_THRU_PROTOCOL {
 public:
  // LastBlock is the number of the last block, not a count. Blocks holds only those that were
  // touched, so a disk of more than 2^32 blocks costs next to nothing.
  struct Unit {
    UINT8 Type;
    UINT32 BlockSize;
    UINT64 LastBlock;
    bool Attention = true;
    std::map<UINT64, Bytes> Blocks;
  };
  // One read or write as its command block gave it, comparable so that a test can check the whole
  // log at once.
  struct Executed {
    UINT64 Lun;
    UINT8 Operation;
    UINT64 Lba;
    UINT32 Count;
    bool operator==(const Executed&) const = default;
  };

  // The protocol's members that are not named here stay null. The mode is not constructed yet at
  // this point, but only its address is taken.
  PassThruDouble()
      : EFI_EXT_SCSI_PASS_THRU_PROTOCOL{
            .Mode = &mMode, .PassThru = Run, .GetNextTargetLun = NextTargetLun, .BuildDevicePath = BuildPath} {}

  std::map<UINT64, Unit> Units{{0, {0x0C, 0, 0}}, {1, {0x00, 512, 99}}, {2, {0x00, 4096, 0x1'0000'0010}}};
  std::vector<Executed> Log;
  std::optional<std::pair<UINT64, UINT8>> FailAt;  // A block, and the sense key that reading or writing it meets.
  // How a failing read or write tells of itself: fixed or descriptor sense data, or none.
  enum class SenseForm { Fixed, Descriptor, None } FailForm = SenseForm::Fixed;
  UINTN Busy = 0;  // How many reads and writes yet are met with NOT_READY, as a closed command window meets them.

 private:
  static PassThruDouble& Of(EFI_EXT_SCSI_PASS_THRU_PROTOCOL* This) { return *static_cast<PassThruDouble*>(This); }

  static EFI_STATUS NextTargetLun(EFI_EXT_SCSI_PASS_THRU_PROTOCOL*, UINT8** Target, UINT64* Lun) {
    // A target that begins with 0xFF asks for the first unit. After that the calls go through LUN
    // 0, 1 and 2 and end with EFI_NOT_FOUND.
    if ((*Target)[0] == 0xFF) {
      std::fill_n(*Target, TARGET_MAX_BYTES, 0);
      *Lun = 0;
      return EFI_SUCCESS;
    }
    if (*Lun >= 2)
      return EFI_NOT_FOUND;
    ++*Lun;
    return EFI_SUCCESS;
  }

  static EFI_STATUS BuildPath(EFI_EXT_SCSI_PASS_THRU_PROTOCOL*, const UINT8*, UINT64 Lun,
                              EFI_DEVICE_PATH_PROTOCOL** Path) {
    // The node comes from the pool because the caller owns it and frees it.
    auto* const Node = static_cast<SCSI_DEVICE_PATH*>(PlatPoolAlloc(sizeof(SCSI_DEVICE_PATH)));
    *Node = {.Pun = 0, .Lun = static_cast<UINT16>(Lun)};
    *Path = &Node->Header;
    return EFI_SUCCESS;
  }

  // The event is ignored: each command is finished when the call returns.
  static EFI_STATUS Run(EFI_EXT_SCSI_PASS_THRU_PROTOCOL* This, const UINT8* Target, UINT64 Lun,
                        EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET* Packet, EFI_EVENT) {
    return Of(This).Execute(Target, Lun, *Packet);
  }

  // Reports a failure as a target does: the pass-thru call itself succeeds, and only the target
  // status and the sense data tell of it. Fixed data hold the key in byte 2 and the code in byte
  // 12; descriptor data hold them in bytes 1 and 2.
  static void Sense(EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Packet, UINT8 Key, UINT8 Code,
                    SenseForm Form = SenseForm::Fixed) {
    Bytes Data(18);
    if (Form == SenseForm::Descriptor) {
      Data = {0x72, Key, Code, 0, 0, 0, 0, 0};
    } else {
      Data[0] = 0x70;
      Data[2] = Key;
      // The number of bytes that follow byte 7: 8 + 10 makes the 18 bytes of Data.
      Data[7] = 10;
      Data[12] = Code;
    }
    if (Form == SenseForm::None)
      Data.clear();
    // Never writes more than the caller has room for, and tells how much was written. For
    // SenseForm::None that is 0.
    Packet.SenseDataLength = std::min<UINT8>(Packet.SenseDataLength, Data.size());
    std::copy_n(Data.begin(), Packet.SenseDataLength, static_cast<UINT8*>(Packet.SenseData));
    Packet.TargetStatus = EFI_EXT_SCSI_STATUS_TARGET_CHECK_CONDITION;
    Packet.InTransferLength = Packet.OutTransferLength = 0;
  }

  EFI_STATUS Execute(const UINT8* Target, UINT64 Lun, EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Packet) {
    if (Target[0] != 0 || !Units.contains(Lun))
      return EFI_INVALID_PARAMETER;
    Unit& Device = Units[Lun];
    const auto* const Cdb = static_cast<const UINT8*>(Packet.Cdb);
    Packet.HostAdapterStatus = EFI_EXT_SCSI_STATUS_HOST_ADAPTER_OK;
    Packet.TargetStatus = EFI_EXT_SCSI_STATUS_TARGET_GOOD;
    // INQUIRY and TEST UNIT READY pass it by, so that READ CAPACITY must try again.
    if (Cdb[0] != 0x12 && Cdb[0] != 0x00 && std::exchange(Device.Attention, false)) {
      // The mark was cleared in the same step as it was read, so the same command succeeds when it
      // is sent again.
      Sense(Packet, 0x06, 0x29);
      return EFI_SUCCESS;
    }
    auto* const In = static_cast<UINT8*>(Packet.InDataBuffer);
    const auto Answer = [&](const Bytes& Data) {
      // A short buffer gets the beginning of the answer, and the length then tells how much was
      // transferred.
      Packet.InTransferLength = std::min<UINT32>(Packet.InTransferLength, Data.size());
      std::copy_n(Data.begin(), Packet.InTransferLength, In);
      return EFI_SUCCESS;
    };
    switch (Cdb[0]) {
      case 0x12: {
        Bytes Data(36, ' ');
        Data[0] = Device.Type;
        Data[1] = Data[2] = Data[3] = Data[5] = Data[6] = Data[7] = 0;
        // The number of bytes after the first five, 36 - 5.
        Data[4] = 31;
        // The names begin at byte 8, and the blanks already in Data pad them to the end.
        const std::string Names = "EXAMPLE DISK " + std::to_string(Lun);
        std::copy(Names.begin(), Names.end(), Data.begin() + 8);
        return Answer(Data);
      }
      case 0x00: return EFI_SUCCESS;
      case 0x25: {
        Bytes Data(8);
        // A last block that does not fit into four bytes is given as 0xFFFFFFFF, which sends the
        // driver to the longer command below. LUN 1 answers 99 here, LUN 2 the maximum.
        PutBig(Data.data(), std::min<UINT64>(Device.LastBlock, 0xFFFFFFFF), 4);
        PutBig(Data.data() + 4, Device.BlockSize, 4);
        return Answer(Data);
      }
      case 0x9E: {
        Bytes Data(32);
        PutBig(Data.data(), Device.LastBlock, 8);
        PutBig(Data.data() + 8, Device.BlockSize, 4);
        Data[13] = 3;  // Eight logical blocks to a physical one.
        return Answer(Data);
      }
      case 0x28:
      case 0x2A:
      case 0x88:
      case 0x8A:
        // Refused before Move, so a busy answer leaves no entry in the log and moves no data.
        if (Busy != 0) {
          --Busy;
          return EFI_NOT_READY;
        }
        return Move(Device, Lun, Cdb, Packet);
      // A flush ends here as an unknown command. It takes FailForm, so that a test can also choose
      // how this refusal is told.
      default: Sense(Packet, 0x05, 0x20, FailForm); return EFI_SUCCESS;
    }
  }

  EFI_STATUS Move(Unit& Device, UINT64 Lun, const UINT8* Cdb, EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Packet) {
    // Of the four commands that come here, the two long ones have the higher codes. They hold the
    // block in eight bytes and the count in four; the short ones use four and two.
    const bool IsLong = Cdb[0] >= 0x88;
    const bool IsWrite = Cdb[0] == 0x2A || Cdb[0] == 0x8A;
    const UINT64 Lba = IsLong ? BigNumber(Cdb + 2, 8) : BigNumber(Cdb + 2, 4);
    const auto Count = static_cast<UINT32>(IsLong ? BigNumber(Cdb + 10, 4) : BigNumber(Cdb + 7, 2));
    // Logged before any check, so even a command that is refused below leaves its entry.
    Log.push_back({Lun, Cdb[0], Lba, Count});
    // The last block touched may equal LastBlock: one block at 99 gives 99 + 1 - 1. The length
    // given in the packet must also be exactly that of the blocks.
    if (Lba + Count - 1 > Device.LastBlock ||
        Count * Device.BlockSize != (IsWrite ? Packet.OutTransferLength : Packet.InTransferLength)) {
      Sense(Packet, 0x05, 0x21);
      return EFI_SUCCESS;
    }
    for (UINT32 Index = 0; Index < Count; ++Index) {
      // Blocks before the failing one have been moved by then, but Sense reports a transfer of 0.
      if (FailAt && FailAt->first == Lba + Index) {
        Sense(Packet, FailAt->second, 0x11, FailForm);
        return EFI_SUCCESS;
      }
      // The lookup creates a missing block empty, and the resize fills it with zeros. That is how
      // a block never written reads as zero.
      Bytes& Block = Device.Blocks[Lba + Index];
      Block.resize(Device.BlockSize);
      const size_t Offset = size_t{Index} * Device.BlockSize;
      if (IsWrite)
        std::copy_n(static_cast<const UINT8*>(Packet.OutDataBuffer) + Offset, Device.BlockSize, Block.begin());
      else
        std::copy(Block.begin(), Block.end(), static_cast<UINT8*>(Packet.InDataBuffer) + Offset);
    }
    return EFI_SUCCESS;
  }

  // The alignment of 4 must come through to the media of each disk, and it is why a buffer two
  // bytes off is refused.
  EFI_EXT_SCSI_PASS_THRU_MODE mMode{.AdapterId = 2, .Attributes = 3, .IoAlign = 4};
};

// A device path is read as one run of bytes, so End must directly follow the vendor node.
struct ControllerPath {
  VENDOR_DEVICE_PATH Vendor{.Guid = "0B5AF2C3-7A1E-4C2B-9E0D-4F6A8B1C2D3E"_guid};
  END_DEVICE_PATH End;
};

// Puts the double on a controller handle with a device path and lets the driver make disks of its
// units. The tests then read and write through Block I/O, and look into the double for the
// commands that arrived or set there how the next ones fail.
class ScsiDisks : public MachineTest {
 protected:
  ScsiDisks() {
    // The path creates the handle and the pass-thru joins it. Both must be there before the
    // connect, which runs the driver on that handle.
    mController = Install<EFI_DEVICE_PATH_PROTOCOL>(&mPath.Vendor.Header);
    Install<EFI_EXT_SCSI_PASS_THRU_PROTOCOL>(&mDouble, mController);
    StartDriver("ScsiDisk");
    EXPECT_SUCCESS(gBS->ConnectController(mController, nullptr, nullptr, TRUE));
  }

  // The block device whose path ends in the unit's node.
  EFI_HANDLE Handle(UINT16 Lun) {
    for (const EFI_HANDLE Candidate : LocateHandles(EFI_BLOCK_IO_PROTOCOL::Guid).value()) {
      DevicePathNode Last = *PlatDevicePathFromHandle(Candidate).begin();
      // Leaves Last on the final node, so a device whose path goes on beyond the unit does not
      // match.
      for (const DevicePathNode Node : PlatDevicePathFromHandle(Candidate))
        Last = Node;
      if (const auto* Scsi = Last.As<SCSI_DEVICE_PATH>(); Scsi != nullptr && Scsi->Lun == Lun)
        return Candidate;
    }
    return nullptr;
  }
  // Null for a unit that did not become a disk.
  EFI_BLOCK_IO_PROTOCOL* Disk(UINT16 Lun) {
    const EFI_HANDLE Found = Handle(Lun);
    return Found != nullptr ? Find<EFI_BLOCK_IO_PROTOCOL>(Found) : nullptr;
  }

  // Index * 7 alone repeats every 256 bytes and would make all large blocks alike. The last term
  // moves each by one: with seed 2, byte 0 is 2 and byte 4096 is 3.
  static Bytes Blocks(size_t Size, UINT8 Seed) {
    Bytes Data(Size);
    for (size_t Index = 0; Index < Size; ++Index)
      Data[Index] = static_cast<UINT8>(Index * 7 + Seed + Index / 4096);
    return Data;
  }

  ControllerPath mPath;
  PassThruDouble mDouble;
  EFI_HANDLE mController = nullptr;
};

TEST_F(ScsiDisks, EachDiskBecomesABlockDeviceOfItsGeometry) {
  EXPECT_EQ(LocateHandles(EFI_BLOCK_IO_PROTOCOL::Guid).value().size(), 2) << "the enclosure is no disk";
  EFI_BLOCK_IO_PROTOCOL* const Small = Disk(1);
  EFI_BLOCK_IO_PROTOCOL* const Large = Disk(2);
  ASSERT_TRUE(Small != nullptr && Large != nullptr);
  EXPECT_EQ(Small->Media->BlockSize, 512);
  EXPECT_EQ(Small->Media->LastBlock, 99);
  // The short capacity answer says nothing of physical blocks, so they count as equal to the
  // logical ones.
  EXPECT_EQ(Small->Media->LogicalBlocksPerPhysicalBlock, 1);
  EXPECT_EQ(Large->Media->BlockSize, 4096);
  EXPECT_EQ(Large->Media->LastBlock, 0x1'0000'0010);
  EXPECT_EQ(Large->Media->LogicalBlocksPerPhysicalBlock, 8);
  EXPECT_TRUE(Small->Media->MediaPresent && !Small->Media->ReadOnly);
  EXPECT_EQ(Small->Media->IoAlign, 4);

  // Its INQUIRY answer names it, as a boot manager describes a disk.
  ASSERT_NE(Handle(1), nullptr);
  auto* const Info = Find<EFI_DISK_INFO_PROTOCOL>(Handle(1));
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Info->Interface, EFI_DISK_INFO_SCSI_INTERFACE_GUID);
  char Inquiry[40]{};
  // One byte too few: the call must fail and put the needed 36 into Size, which the second call
  // then uses.
  UINT32 Size = 35;
  EXPECT_EQ(Info->Inquiry(Info, Inquiry, &Size), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 36);
  ASSERT_SUCCESS(Info->Inquiry(Info, Inquiry, &Size));
  EXPECT_EQ(std::string(Inquiry + 8, 28), "EXAMPLE DISK 1              ");

  EXPECT_SUCCESS(gBS->DisconnectController(mController, nullptr, nullptr));
  // With no block device left the search may return an error, which counts here as an empty list.
  EXPECT_TRUE(LocateHandles(EFI_BLOCK_IO_PROTOCOL::Guid).value_or(Vector<EFI_HANDLE>()).empty());
}

TEST_F(ScsiDisks, BlocksGoInTheCommandsThatReachThem) {
  using Executed = PassThruDouble::Executed;
  EFI_BLOCK_IO_PROTOCOL* const Small = Disk(1);
  const Bytes Three = Blocks(3 * 512, 1);
  ASSERT_SUCCESS(Small->WriteBlocks(Small, 0, 10, Three.size(), Three.data()));
  Bytes Back(Three.size());
  ASSERT_SUCCESS(Small->ReadBlocks(Small, 0, 10, Back.size(), Back.data()));
  EXPECT_EQ(Back, Three);
  Bytes Edge(512);
  EXPECT_SUCCESS(Small->ReadBlocks(Small, 0, 99, Edge.size(), Edge.data()));

  EFI_BLOCK_IO_PROTOCOL* const Large = Disk(2);
  const Bytes Two = Blocks(2 * 4096, 2);
  // The first block still fits into 32 bits but the second is 0x1'0000'0000, so the whole write
  // has to go in a long command.
  ASSERT_SUCCESS(Large->WriteBlocks(Large, 0, 0xFFFF'FFFF, Two.size(), Two.data()));
  Bytes High(4096);
  ASSERT_SUCCESS(Large->ReadBlocks(Large, 0, 0x1'0000'0000, High.size(), High.data()));
  EXPECT_TRUE(std::equal(High.begin(), High.end(), Two.begin() + 4096));
  // 3 MiB are 768 blocks of 4096 bytes, which must arrive as three commands of 256 blocks, 1 MiB
  // each. They lie low enough for the short form.
  Bytes Wide(3 * 1024 * 1024);
  ASSERT_SUCCESS(Large->ReadBlocks(Large, 0, 0, Wide.size(), Wide.data()));

  EXPECT_EQ(mDouble.Log, (std::vector<Executed>{{1, 0x2A, 10, 3},
                                                {1, 0x28, 10, 3},
                                                {1, 0x28, 99, 1},
                                                {2, 0x8A, 0xFFFF'FFFF, 2},
                                                {2, 0x88, 0x1'0000'0000, 1},
                                                {2, 0x28, 0, 256},
                                                {2, 0x28, 256, 256},
                                                {2, 0x28, 512, 256}}));
}

TEST_F(ScsiDisks, RefusesWhatItCannotCarry) {
  EFI_BLOCK_IO_PROTOCOL* const Small = Disk(1);
  // The alignment of the array makes Room itself acceptable and Room + 2 surely wrong.
  alignas(8) UINT8 Room[1024 + 8]{};
  // Each case is wrong in one point only; the valid medium is 0. With the largest block number,
  // adding the one block would wrap to 0, so a plain sum would seem to lie within the disk.
  const struct {
    const char* Case;
    UINT32 MediaId;
    EFI_LBA Lba;
    UINTN Size;
    void* Buffer;
    EFI_STATUS Status;
  } Cases[] = {
      {"another medium", 1, 0, 512, Room, EFI_MEDIA_CHANGED},
      {"part of a block", 0, 0, 500, Room, EFI_BAD_BUFFER_SIZE},
      {"past the end", 0, 99, 1024, Room, EFI_INVALID_PARAMETER},
      {"far past the end", 0, MAX_UINT64, 512, Room, EFI_INVALID_PARAMETER},
      {"no buffer", 0, 0, 512, nullptr, EFI_INVALID_PARAMETER},
      {"a buffer out of line", 0, 0, 512, Room + 2, EFI_INVALID_PARAMETER},
  };
  for (const auto& [Case, MediaId, Lba, Size, Buffer, Status] : Cases) {
    EXPECT_EQ(Small->ReadBlocks(Small, MediaId, Lba, Size, Buffer), Status) << Case;
    EXPECT_EQ(Small->WriteBlocks(Small, MediaId, Lba, Size, Buffer), Status) << Case;
  }
  // The double logs a read or write before checking it, so an empty log proves that the driver
  // refused them all by itself.
  EXPECT_TRUE(mDouble.Log.empty());
}

TEST_F(ScsiDisks, WhatTheDiskReportsBecomesTheStatus) {
  EFI_BLOCK_IO_PROTOCOL* const Small = Disk(1);
  Bytes Room(4 * 512);
  // The four blocks from 10 on include 12, so the command fails in its middle.
  mDouble.FailAt = {{12, 0x03}};
  EXPECT_EQ(Small->ReadBlocks(Small, 0, 10, Room.size(), Room.data()), EFI_DEVICE_ERROR) << "a medium error";
  mDouble.FailAt = {{12, 0x07}};
  EXPECT_EQ(Small->WriteBlocks(Small, 0, 10, Room.size(), Room.data()), EFI_WRITE_PROTECTED);
  mDouble.FailAt.reset();
  // The same read succeeds once the fault is gone: an earlier error leaves nothing behind.
  EXPECT_SUCCESS(Small->ReadBlocks(Small, 0, 10, Room.size(), Room.data()));
  EXPECT_SUCCESS(Small->FlushBlocks(Small)) << "the double has no cache, and does not know the command";
}

// A pass-thru that cannot take the command yet is asked again, but not for ever.
TEST_F(ScsiDisks, ABusyPassThruIsAskedAgain) {
  EFI_BLOCK_IO_PROTOCOL* const Small = Disk(1);
  const Bytes Data = Blocks(512, 3);
  // The first five attempts are refused and the sixth is carried out, all within one WriteBlocks.
  mDouble.Busy = 5;
  ASSERT_SUCCESS(Small->WriteBlocks(Small, 0, 4, Data.size(), const_cast<UINT8*>(Data.data())));
  Bytes Back(512);
  mDouble.Busy = 1;
  ASSERT_SUCCESS(Small->ReadBlocks(Small, 0, 4, Back.size(), Back.data()));
  EXPECT_EQ(Back, Data);
  EXPECT_EQ(mDouble.Busy, 0);

  // This count never runs out, so only the driver's own limit of about 30 seconds ends the read.
  mDouble.Busy = MAX_UINTN;
  const auto Start = Now();
  EXPECT_EQ(Small->ReadBlocks(Small, 0, 4, Back.size(), Back.data()), EFI_DEVICE_ERROR);
  EXPECT_EQ(std::chrono::round<std::chrono::seconds>(Now() - Start).count(), 30);
}

// Descriptor sense keeps its key where fixed sense keeps the flags, and a check condition may come without any.
TEST_F(ScsiDisks, EveryFormOfSenseDataTellsTheFailure) {
  using enum PassThruDouble::SenseForm;
  EFI_BLOCK_IO_PROTOCOL* const Small = Disk(1);
  Bytes Room(4 * 512);
  const struct {
    PassThruDouble::SenseForm Form;
    UINT8 Key;
    EFI_STATUS Status;
    EFI_STATUS Flushed;  // The double does not know SYNCHRONIZE CACHE: only sense data tell that it is harmless.
  } Cases[] = {
      {Descriptor, 0x03, EFI_DEVICE_ERROR, EFI_SUCCESS},
      {Descriptor, 0x07, EFI_WRITE_PROTECTED, EFI_SUCCESS},
      {None, 0x03, EFI_DEVICE_ERROR, EFI_DEVICE_ERROR},
  };
  for (const auto& [Form, Key, Status, Flushed] : Cases) {
    // Looking for the key in byte 2, as in fixed data, would find the code 0x11 in the descriptor
    // form instead of the key.
    mDouble.FailAt = {{12, Key}};
    mDouble.FailForm = Form;
    EXPECT_EQ(Small->ReadBlocks(Small, 0, 10, Room.size(), Room.data()), Status) << int(Form) << " " << int(Key);
    // The double answers with key 0x05, an illegal request, which the driver takes as having no
    // cache to flush. Without sense data it cannot tell this from a real failure and must report
    // an error.
    EXPECT_EQ(Small->FlushBlocks(Small), Flushed) << int(Form);
  }
}

}  // namespace

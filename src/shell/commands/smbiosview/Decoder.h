// The fields of one SMBIOS structure by name and value, at one of smbiosview's levels of detail.
#pragma once

#include "lib/base/Smbios.h"
#include "lib/hii/StringTable.h"

// Declares the entry point that decodes one SMBIOS structure, and the table of numbered texts that
// decoding prints. A caller passes the structure with a level of detail and the table's version,
// and fields that the standard added later depend on a version comparison. The texts are reached
// through string numbers held in one compile-time object, so decoding code names a member, or
// indexes an array with a field's value, instead of spelling out text. Array order therefore
// carries meaning and must follow the encoding of the field. The levels rise from 0 to 4, so they
// can be compared by size.
enum ShowLevel : UINT8 { SHOW_NONE, SHOW_OUTLINE, SHOW_NORMAL, SHOW_DETAIL, SHOW_ALL };

// Fields that later versions of the SMBIOS standard added are shown for tables of those versions only.
struct SmbiosVersion {
  // Left at the default 0.0, a version fails AtLeast for everything above 0.0, so fields that ask
  // for a later version stay hidden.
  UINT8 Major = 0, Minor = 0;

  // Compares the major number first and looks at the minor only when the majors are equal. Version
  // 3.0 is at least 2.8 because 3 > 2, although 0 < 8; version 2.4 is not at least 2.6, since the
  // majors match and 4 < 6. Comparing the two minors alone would reject 3.0.
  constexpr bool AtLeast(UINT8 WantedMajor, UINT8 WantedMinor) const {
    return Major > WantedMajor || (Major == WantedMajor && Minor >= WantedMinor);
  }
};

// What is known of a structure is printed; nothing is read beyond its formatted area or its strings. EFI_UNSUPPORTED
// for a system event log whose log area cannot be read.
EFI_STATUS DecodeSmbiosStructure(EFI_HII_HANDLE Package, const SmbiosStructure& Structure, ShowLevel Level,
                                 SmbiosVersion Version);

// Each member gets its string number from an Add call in its initializer. The StringTable base is
// constructed before the members, which is what lets the initializers call Add. Numbers rise in
// declaration order and none is used twice, but they have gaps (110 is followed by 112), so a
// number can't be found by counting members. Texts end in \r\n, the line end of the UEFI console,
// where the line is complete; a label without it expects its value on the same line.
struct DecoderMessages : StringTable {
  // The system event log and its records.
  EFI_STRING_ID AccessMethod = Add(78, u"Access method: ");
  // Indexed by the access method byte, whose values 0 to 4 the standard defines in this order: 3
  // selects the memory-mapped text. A larger byte has no entry and must not be used as an index;
  // the next two texts are for those values.
  EFI_STRING_ID AccessMethods[5] = {
      Add(79, u"Indexed I/O: 1 8-bit index port, 1 8-bit data port\r\n"),
      Add(80, u"Indexed I/O: 2 8-bit index ports, 1 8-bit data port\r\n"),
      Add(81, u"Indexed I/O: 1 16-bit index port, 1 8-bit data port\r\n"),
      Add(82, u"Memory-mapped physical 32-bit address\r\n"),
      Add(83, u"Available via General-Purpose NonVolatile Data functions\r\n"),
  };
  // For method values the standard has not assigned yet, those above 4 and below 0x80.
  EFI_STRING_ID FutureAccessMethod = Add(84, u"Available for future assignment via this specification\r\n");
  // For method values from 0x80 up, which the standard leaves to vendors.
  EFI_STRING_ID OemAccessMethod = Add(85, u"BIOS Vendor/OEM-specific \r\n");
  // In the standard's status byte, bit 0 tells whether the log area is valid and bit 1 whether it
  // is full, so the texts below combine: 0x01 is valid and not full, 0x03 is valid and full.
  EFI_STRING_ID LogStatus = Add(86, u"Log Status: ");
  EFI_STRING_ID LogValid = Add(87, u"Log area valid\r\n");
  EFI_STRING_ID LogFull = Add(88, u"Log area full\r\n");
  EFI_STRING_ID LogNotFull = Add(89, u"Log area not full\r\n");
  // Takes the reserved bits as a number, so that a non-zero value shows which of them are set.
  EFI_STRING_ID LogStatusReserved = Add(90, u"Reserved bits not zero - 0x%x\r\n");
  // The header format byte is 0 for no header and 1 for the Type 1 header; other values fall to
  // the future or the vendor text, split at 0x80 like the access methods.
  EFI_STRING_ID HeaderFormat = Add(91, u"Log Header Format: ");
  EFI_STRING_ID NoHeader = Add(92, u"No Header\r\n");
  EFI_STRING_ID Type1Header = Add(93, u"Type 1 log header\r\n");
  EFI_STRING_ID FutureHeader = Add(94, u"Available for future assignment via this specification\r\n");
  EFI_STRING_ID OemHeader = Add(95, u"BIOS Vendor/OEM-specific format\r\n");
  EFI_STRING_ID RecordLength = Add(96, u"Log Header Len: ");
  EFI_STRING_ID RecordLengthValue = Add(97, u" %d\r\n");
  EFI_STRING_ID RecordRead = Add(98, u"This record has been read\r\n");
  EFI_STRING_ID RecordUnread = Add(99, u"This record has not been read\r\n");
  EFI_STRING_ID Type1Format = Add(100, u"System Event Log Header Type1 Format:\r\n");
  // Takes five values in one call, one for each OEM reserved byte at the start of a Type 1 header.
  EFI_STRING_ID OemReserved = Add(101, u"OEM Reserved:\r\n0x%x 0x%x 0x%x 0x%x 0x%x\r\n");
  // Each entry holds exactly one %x, so the six header fields can be printed alike, each paired
  // with its text by position. Reordering the entries without the values would put a number under
  // the wrong label.
  EFI_STRING_ID Type1Fields[6] = {
      Add(102, u"Multiple Event Time Window: 0x%x\r\n"),
      Add(103, u"Multiple Event Count Increment: 0x%x\r\n"),
      Add(104, u"Pre-boot Event Log Reset - CMOS Address: 0x%x\r\n"),
      Add(105, u"Pre-boot Event Log Reset - CMOS Bit Index: 0x%x\r\n"),
      Add(106, u"CMOS Checksum - Starting Offset: 0x%x\r\n"),
      Add(107, u"CMOS Checksum - Checksum Offset: 0x%x\r\n"),
  };
  EFI_STRING_ID HeaderReserved = Add(108, u"Reserved: 0x%x 0x%x 0x%x\r\n");
  EFI_STRING_ID HeaderRevision = Add(109, u"HeaderRevision: 0x%x\r\n");
  // Starts with a line break to set the header apart from what was printed before it, and leaves
  // its own line open.
  EFI_STRING_ID LogHeader = Add(110, u"\r\nLog Header: ");
  EFI_STRING_ID NoStandardData = Add(112, u"No standard format data is available\r\n");
  EFI_STRING_ID FailedElement = Add(113, u"SMBIOS structure associated with the hardware element that failed\r\n");
  EFI_STRING_ID FailedHandle = Add(114, u"Structure handle = 0x%x\r\n");
  EFI_STRING_ID EventCounter = Add(115, u"multiple-event counter: 0x%x\r\n");
  EFI_STRING_ID UnusedFormat = Add(116, u"Unused, available for assignment by this specification\r\n");
  EFI_STRING_ID OemFormat = Add(117, u"Available for system- and OEM-specific assignments\r\n");
  EFI_STRING_ID Records = Add(118, u"\r\nSystem Event Log records:\r\n");
  EFI_STRING_ID DateTime = Add(119, u"Date/Time: ");
  // Completes the line that DateTime opens when the year can't be shown, in place of Date.
  EFI_STRING_ID BadYear = Add(120, u"error\r\n");
  // Event log time stamps are BCD, so %x shows their decimal digits without conversion: the byte
  // 0x23 prints as 23, where %d would give 35. The date parts are padded to two digits and the
  // time parts are not, so 0x05 minutes print as 5.
  EFI_STRING_ID Date = Add(121, u"%02x/%02x/%02x, %x:%x:%x\r\n");

  EFI_STRING_ID RawArea = Add(125, u"Dump ");
  // The leading line break ends the line that RawArea leaves open, so anything printed between the
  // two stays on the title line.
  EFI_STRING_ID RawSize = Add(126, u"\r\nsize=%d:\r\n");
  EFI_STRING_ID FormattedLength = Add(145, u"Format part Len : %d\r\n");
  // Prints the handle in decimal, while FailedHandle prints one in hexadecimal: handle 0x1A shows
  // as 26 here and as 0x1a there.
  EFI_STRING_ID Handle = Add(146, u"Structure Handle: %d\r\n");
  EFI_STRING_ID BootupState = Add(147, u"Bootup state ");
  EFI_STRING_ID PowerSupplyState = Add(148, u"Power Supply State ");
  EFI_STRING_ID ThermalState = Add(149, u"Thermal state ");
  EFI_STRING_ID SecurityStatus = Add(150, u"Security Status ");
  // This and the next four texts are prefixes with a trailing blank and no line end; the label or
  // value that follows supplies the rest of the line.
  EFI_STRING_ID Supported = Add(151, u"Support ");
  EFI_STRING_ID Current = Add(152, u"Current ");
  EFI_STRING_ID Installed = Add(153, u"Installed ");
  EFI_STRING_ID Enabled = Add(154, u"Enabled ");
  EFI_STRING_ID External = Add(155, u"External ");
  EFI_STRING_ID DescriptionString = Add(156, u"Description String: ");
  EFI_STRING_ID LogDescriptor = Add(157, u"Supported Event Log Type Descriptors %d:\r\n");
  EFI_STRING_ID UnreadableAccess = Add(158, u"Access Method %d has not supported\r\n");
  EFI_STRING_ID BisEntry = Add(159, u"This structure is Type31, reserved by BIS (Boot Integrity Services)\r\n");
  EFI_STRING_ID ChannelDevice = Add(160, u"Memory Device %d:\r\n");
  // Ends in a comma and not in a line end, because DeviceHandle finishes the same line: a load of
  // 4 and handle 0x12 give "Device Load: 0x04,Device Handle: 0x0012".
  EFI_STRING_ID DeviceLoad = Add(161, u"Device Load: 0x%02x,");
  EFI_STRING_ID DeviceHandle = Add(162, u"Device Handle: 0x%04x\r\n");
  EFI_STRING_ID Inactive = Add(163, u"Inactive structure --- Needn't interpret it.\r\n");
  EFI_STRING_ID EndOfTable = Add(164, u"This structure indicates the End-of-table!\r\n");
  EFI_STRING_ID UndefinedType = Add(165, u"Structure Type undefined!\r\n");

  // BIOS information.
  EFI_STRING_ID BiosCharacteristics = Add(166, u"BIOS Characteristics: \r\n");
  // The low four bits of the BIOS characteristics have no entry in BiosBits: bits 0 and 1 are
  // reserved, bit 2 is unknown and bit 3 says that characteristics are not supported. This text
  // and the next two stand for them.
  EFI_STRING_ID ReservedBit = Add(167, u"Reserved bit\r\n");
  EFI_STRING_ID UnknownBit = Add(168, u"Unknown bit\r\n");
  EFI_STRING_ID CharacteristicsNotSupported = Add(169, u"BIOS Characteristics Not Supported\r\n");
  // Covers bits 4 to 31 of the characteristics, so the index is the bit number less 4: PCI is bit
  // 7 and sits at index 3, and the last entry, index 27, is bit 31. Indexing with the bare bit
  // number would name the wrong feature and run past the end from bit 28 on.
  EFI_STRING_ID BiosBits[28] = {
      Add(170, u"ISA is supported\r\n"),
      Add(171, u"MCA is supported\r\n"),
      Add(172, u"EISA is supported\r\n"),
      Add(173, u"PCI is supported\r\n"),
      Add(174, u"PC card (PCMCIA) is supported\r\n"),
      Add(175, u"Plug and Play is supported\r\n"),
      Add(176, u"APM is supported\r\n"),
      Add(177, u"BIOS is upgradeable (Flash)\r\n"),
      Add(178, u"BIOS shadowing is allowed\r\n"),
      Add(179, u"VL-VESA is supported\r\n"),
      Add(180, u"ESCD support is available\r\n"),
      Add(181, u"Boot from CD is supported\r\n"),
      Add(182, u"Selectable boot is supported\r\n"),
      Add(183, u"BIOS ROM is socketed\r\n"),
      Add(184, u"Boot from PC card (PCMCIA) is supported\r\n"),
      Add(185, u"EDD specification is supported\r\n"),
      Add(186, u"Int 13h, Japanese floppy for NEC 9800 1.2 MB (3.5\", 1K bytes/sector, 360 RPM) is supported\r\n"),
      Add(187, u"Int 13h, Japanese floppy for Toshiba 1.2 MB (3.5\", 360 RPM) is supported\r\n"),
      Add(188, u"Int 13h, 5.25\" / 360 KB floppy services are supported\r\n"),
      Add(189, u"Int 13h, 5.25\" / 1.2 MB floppy services are supported\r\n"),
      Add(190, u"Int 13h, 3.5\" / 720 KB floppy services are supported\r\n"),
      Add(191, u"Int 13h, 3.5\" / 2.88 MB floppy services are supported\r\n"),
      Add(192, u"Int 5h, print screen service is supported\r\n"),
      Add(193, u"Int 9h, 8042 keyboard services are supported\r\n"),
      Add(194, u"Int 14h, serial services are supported\r\n"),
      Add(195, u"Int 17h, printer services are supported\r\n"),
      Add(196, u"Int 10h, CGA/Mono Video services are supported2\r\n"),
      Add(197, u"NEC PC-98\r\n"),
  };
  EFI_STRING_ID BiosVendorBits = Add(198, u" Bits 32:47 are reserved for BIOS Vendor\r\n");
  EFI_STRING_ID SystemVendorBits = Add(199, u" Bits 48:64 are reserved for System Vendor\r\n");
  EFI_STRING_ID ExtensionByte1 = Add(200, u"BIOS Characteristics Extension Byte1:\r\n");
  // All eight bits of the first extension byte have a text, so the bit number is the index and no
  // reserved remainder is left to report.
  EFI_STRING_ID Extension1Bits[8] = {
      Add(201, u"ACPI is supported\r\n"),
      Add(202, u"USB Legacy is supported\r\n"),
      Add(203, u"AGP is supported\r\n"),
      Add(204, u"I2O boot is supported\r\n"),
      Add(205, u"LS-120 SuperDisk boot is supported\r\n"),
      Add(206, u"ATAPI ZIP drive boot is supported\r\n"),
      Add(207, u"1394 boot is supported\r\n"),
      Add(208, u"Smart battery is supported\r\n"),
  };
  EFI_STRING_ID ExtensionByte2 = Add(209, u"BIOS Characteristics Extension Byte2:\r\n");
  // Indexed by bit number, but only bits 0 to 4 have a text. The other three bits of the byte are
  // reported through FutureBits.
  EFI_STRING_ID Extension2Bits[5] = {
      Add(210, u"BIOS Boot Specification is supported\r\n"),
      Add(211, u"Function key-initiated network service boot is supported\r\n"),
      Add(212, u"Enable targeted content distribution\r\n"),
      Add(213, u"UEFI Specification is supported\r\n"),
      Add(214, u"SMBIOS table describes a virtual machine\r\n"),
  };
  // Takes the number of the first reserved bit. With five entries in Extension2Bits that is 5,
  // giving "Bits 5:7"; a sixth entry there would make it 6.
  EFI_STRING_ID FutureBits = Add(215, u" Bits %d:7 are reserved for future assignment\r\n");

  // Processor information.
  EFI_STRING_ID ProcessorFamily = Add(216, u"Processor Family: ");
  EFI_STRING_ID Unknown = Add(218, u"Unknown\r\n");
  EFI_STRING_ID UndefinedFamily = Add(299, u"Undefined processor family and type\r\n");
  EFI_STRING_ID Voltage = Add(300, u"Processor Information -  Voltage:\r\n");
  // Expects the voltage in tenths and prints the division instead of doing it: 12 appears as
  // (12/10)V, meaning 1.2 V. This avoids fractions, which integer formats can't show.
  EFI_STRING_ID CurrentVoltage = Add(301, u"Processor current voltage = (%d/10)V\r\n");
  // Indexed by bits 0 to 2 of the voltage field. They are separate flags, so several of these
  // lines can apply to one processor.
  EFI_STRING_ID Voltages[3] = {
      Add(302, u" 5V is supported\r\n"),
      Add(303, u" 3.3V is supported\r\n"),
      Add(304, u" 2.9V is supported\r\n"),
  };
  // Bits 3 to 7, then bits 10 to 15.
  EFI_STRING_ID ReservedLow[5] = {
      Add(305, u"Error, reserved BIT 3 must be zero\r\n"), Add(306, u"Error, reserved BIT 4 must be zero\r\n"),
      Add(307, u"Error, reserved BIT 5 must be zero\r\n"), Add(308, u"Error, reserved BIT 6 must be zero\r\n"),
      Add(309, u"Error, reserved BIT 7 must be zero\r\n"),
  };
  // The index is the bit number less 10, as it is less 3 in ReservedLow: bit 12 is at index 2.
  // Bits 8 and 9 lie between the two arrays and have no text in either.
  EFI_STRING_ID ReservedHigh[6] = {
      Add(310, u"Error, reserved BIT 10 must be zero\r\n"), Add(311, u"Error, reserved BIT 11 must be zero\r\n"),
      Add(312, u"Error, reserved BIT 12 must be zero\r\n"), Add(313, u"Error, reserved BIT 13 must be zero\r\n"),
      Add(314, u"Error, reserved BIT 14 must be zero\r\n"), Add(315, u"Error, reserved BIT 15 must be zero\r\n"),
  };
  // The status byte describes two things, the socket in bit 6 and the CPU in bits 0 to 2, so one
  // of the two socket texts is printed along with one CPU text.
  EFI_STRING_ID ProcessorStatus = Add(316, u"Processor Status:\r\n");
  EFI_STRING_ID SocketPopulated = Add(317, u"CPU Socket Populated\r\n");
  EFI_STRING_ID SocketUnpopulated = Add(318, u"CPU Socket Unpopulated Bits\r\n");
  EFI_STRING_ID CpuEnabled = Add(319, u"CPU Enabled\r\n");
  EFI_STRING_ID CpuDisabledByUser = Add(320, u"CPU Disabled by User via BIOS Setup\r\n");
  EFI_STRING_ID CpuDisabledByBios = Add(321, u"CPU Disabled By BIOS (POST Error)\r\n");
  EFI_STRING_ID CpuIdle = Add(322, u"CPU is Idle, waiting to be enabled\r\n");
  EFI_STRING_ID Others = Add(323, u"Others\r\n");
  EFI_STRING_ID Reserved = Add(324, u"Reserved\r\n");

  // Memory controllers and modules.
  EFI_STRING_ID LargestModule = Add(325, u"The size of the largest memory module supported (per slot): ");
  // The product is not computed by the format: the caller passes all three numbers. A module size
  // of 32 MB and 4 slots need 32, 4 and 128 to print "32 * 4 = 128 MB".
  EFI_STRING_ID Product = Add(326, u"%d * %d = %d MB\r\n");
  EFI_STRING_ID MostMemory = Add(327, u"The maximum amount of memory supported by this controller: ");
  EFI_STRING_ID HandleCount = Add(328, u"There are %d Handles controlled by this controller\r\n");
  EFI_STRING_ID HandleList = Add(329, u"Handles' List controlled by this controller:\r\n");
  // Takes the position in the list first and then the handle, padded to four hexadecimal digits
  // because a handle is 16 bits wide.
  EFI_STRING_ID HandleItem = Add(330, u"Handle%d: 0x%04x\r\n");
  EFI_STRING_ID BankConnections = Add(331, u"Bank Connections:");
  // The arguments are grouped by kind and not by bank: both bank numbers come first, then both
  // RAS# numbers. Passing bank and RAS# in pairs would compile and print a wrong line.
  EFI_STRING_ID TwoBanks = Add(332, u"Banks %d & %d(RAS# %d & %d)\r\n");
  EFI_STRING_ID OneBank = Add(333, u"Bank %d(RAS# %d)\r\n");
  EFI_STRING_ID MemorySize = Add(335, u"Memory Size:");
  // Names the three size codes that are not sizes. In the standard they are 0x7D, 0x7E and 0x7F in
  // the low seven bits, so the index is the code less 0x7D: 0x7E gives 1, installed but not
  // enabled.
  EFI_STRING_ID SizeSpecial[3] = {
      Add(336, u" Memory Size Not determinable (Installed Size only)\r\n"),
      Add(337, u" Module is installed, but no memory has been enabled\r\n"),
      Add(338, u" Not installed\r\n"),
  };
  // Expects megabytes, whereas the standard stores the size as a power of two: a stored 5 stands
  // for 32 MB.
  EFI_STRING_ID SizeInMegabytes = Add(339, u" Memory Size: %d MB\r\n");
  // The bank connection is bit 7 of the same size byte, so it has to be masked off before the rest
  // is read as a size or a special code.
  EFI_STRING_ID DoubleBank = Add(340, u"The memory module has a Double-bank connection\r\n");
  EFI_STRING_ID SingleBank = Add(341, u"The memory module has a Single-bank connection\r\n");

  // System slots.
  EFI_STRING_ID SlotId = Add(342, u" Slot Id:");
  EFI_STRING_ID MicroChannelSlot = Add(343, u" the logical Micro Channel slot number is:");
  EFI_STRING_ID SlotNumber = Add(344, u" %d\r\n");
  // Replaces SlotNumber when a Micro Channel slot number falls outside 1 to 15; zero is therefore
  // an error as well.
  EFI_STRING_ID SlotNumberOutOfRange = Add(345, u" error, not 1-15.\r\n");
  EFI_STRING_ID EisaSlot = Add(346, u" the logical EISA slot number is:");
  EFI_STRING_ID AdapterNumber = Add(347, u" Identifies the Adapter Number is: %d\r\n");
  // The two literals have no comma between them, so they join into one text and one argument. The
  // blank at the end of the first keeps the words apart.
  EFI_STRING_ID PciSlot = Add(348,
                              u" the value present in the Slot Number field of the PCI Interrupt Routing table entry "
                              u"that is associated with this slot is: %d\r\n");
  EFI_STRING_ID UndefinedSlotId = Add(349, u" undefined Slot Id\r\n");

  // Cache information.
  EFI_STRING_ID CacheConfiguration = Add(350, u"Cache Configuration:\r\n");
  EFI_STRING_ID WriteThrough = Add(351, u"Write Through\r\n");
  EFI_STRING_ID WriteBack = Add(352, u"Write Back\r\n");
  EFI_STRING_ID VariesWithAddress = Add(353, u"Varies with Memory Address\r\n");
  EFI_STRING_ID Internal = Add(354, u"Internal\r\n");
  // Has the same word as External but ends its line. That one is a prefix for further text, so the
  // two can't be swapped without breaking the layout.
  EFI_STRING_ID ExternalCache = Add(355, u"External\r\n");
  EFI_STRING_ID Socketed = Add(356, u"Socketed\r\n");
  EFI_STRING_ID NotSocketed = Add(357, u"Not Socketed\r\n");
  // Prints the number as given. The standard's field counts from 0, with 0 standing for a level 1
  // cache.
  EFI_STRING_ID CacheLevel = Add(358, u"Level %d\r\n");

  // System boot information.
  EFI_STRING_ID BootStatus = Add(359, u"System Boot Status: ");
  // Indexed by the boot status byte, whose values 0 to 8 are in this order: 8 is the expired
  // watchdog. Higher values have no entry and are covered by the three range texts that follow.
  EFI_STRING_ID BootStates[9] = {
      Add(360, u"No errors detected\r\n"),
      Add(361, u"No bootable media\r\n"),
      Add(362, u"Normal operating system failed to load\r\n"),
      Add(363, u"Firmware-detected hardware failure, including unknown failure types\r\n"),
      Add(364, u"Operating system-detected hardware failure\r\n"),
      Add(365, u"User-requested boot, usually through a keystroke\r\n"),
      Add(366, u"System security violation\r\n"),
      Add(367, u"Previously-requested image\r\n"),
      Add(368, u"System watchdog timer expired, causing the system to reboot\r\n"),
  };
  EFI_STRING_ID FutureBootStatus = Add(369, u" Reserved for future assignment via this specification. \r\n");
  // For status values 128 to 191; those from 192 up are product-specific and have the next text.
  EFI_STRING_ID OemBootStatus = Add(370,
                                    u"Vendor/OEM-specific implementations. The Vendor/OEM identifier is the "
                                    u"\"Manufacturer\" string found in the System Information structure.\r\n");
  EFI_STRING_ID ProductBootStatus = Add(371,
                                        u"Product-specific implementations. The product identifier is formed by the "
                                        u"concatenation of the \"Manufacturer\" and \"Product Name\" strings found in "
                                        u"the System Information structure.\r\n");

  // Portable battery.
  EFI_STRING_ID SbdsDate = Add(373, u"SBDS Manufacture Date: ");
  // Takes plain decimal numbers, unlike the BCD bytes of Date. The first two are padded with zeros
  // and the last with blanks: 3, 7 and 2004 print as 03/07/2004.
  EFI_STRING_ID SbdsDateValue = Add(374, u"%02d/%02d/%4d\r\n");

  // System reset.
  EFI_STRING_ID ResetCapabilities = Add(375, u"System Reset Capabilities: ");
  EFI_STRING_ID ResetReserved = Add(376, u"Bits 7:6 are reserved bits, must be zero\r\n");
  EFI_STRING_ID Watchdog = Add(377, u"System contains a watchdog timer\r\n");
  EFI_STRING_ID NoWatchdog = Add(378, u"System does not contain a watchdog timer\r\n");
  // The reset capabilities byte holds two choices with the same meanings, what to do once the
  // reset limit is reached and what to do after a watchdog reset, so the operating system and
  // utilities texts suit both this label and BootOption.
  EFI_STRING_ID BootOptionOnLimit = Add(379, u"Boot Option on Limit: ");
  EFI_STRING_ID OperatingSystem = Add(380, u"Operating system\r\n");
  EFI_STRING_ID SystemUtilities = Add(381, u"System utilities\r\n");
  EFI_STRING_ID DoNotRebootBits = Add(382, u"Do not reboot Bits\r\n");
  EFI_STRING_ID BootOption = Add(383, u"Boot Option :");
  EFI_STRING_ID DoNotReboot = Add(384, u"Do not reboot\r\n");

  // Hardware security.
  EFI_STRING_ID SecuritySettings = Add(385, u"Hardware Security Settings: \r\n");
  // The settings byte packs four two-bit fields, from the top down: power-on, keyboard,
  // administrator and front panel. In each, 0 is disabled, 1 enabled, 2 not implemented and 3
  // unknown. For example 0x46 is 01 00 01 10: enabled, disabled, enabled, not implemented.
  EFI_STRING_ID PowerOnPassword = Add(386, u"Power-on Password Status: ");
  EFI_STRING_ID Disabled = Add(387, u"Disabled\r\n");
  // A complete line for a setting's value, while Enabled is a prefix with a trailing blank.
  EFI_STRING_ID EnabledLine = Add(388, u"Enabled\r\n");
  EFI_STRING_ID NotImplemented = Add(389, u"Not Implemented\r\n");
  EFI_STRING_ID KeyboardPassword = Add(390, u"Keyboard Password Status: ");
  EFI_STRING_ID AdministratorPassword = Add(391, u"Administrator Password Status: ");
  EFI_STRING_ID FrontPanelReset = Add(392, u"Front Panel Reset Status: ");

  // Out-of-band remote access.
  EFI_STRING_ID Connections = Add(393, u"Connections: ");
  EFI_STRING_ID ConnectionsReserved = Add(394, u"Bits 7:2 are reserved bits, must be zero\r\n");
  // Outbound and inbound are separate bits, 1 and 0 of the connections byte, so each direction has
  // its own pair of texts and both are reported.
  EFI_STRING_ID OutboundEnabled = Add(395, u"Outbound Connection Enabled\r\n");
  EFI_STRING_ID OutboundDisabled = Add(396, u"Outbound Connection Disabled\r\n");
  EFI_STRING_ID InboundEnabled = Add(397, u"Inbound Connection Enabled\r\n");
  EFI_STRING_ID InboundDisabled = Add(398, u"Inbound Connection Disabled\r\n");

  // System power supply.
  EFI_STRING_ID SupplyCharacteristics = Add(399, u"Power Supply Characteristics: ");
  EFI_STRING_ID SupplyReserved = Add(400, u"Bits 15:14 are reserved bits, must be zero\r\n");
  EFI_STRING_ID SupplyType = Add(401, u"Type - ");
  // The standard numbers supply types from 1, so the index is the value less 1: switching is 4 and
  // sits at index 3. A value of 0 has no entry, and subtracting 1 from it would index outside the
  // array.
  EFI_STRING_ID SupplyTypes[8] = {
      Add(402, u"Other\r\n"),   Add(403, u"Unknown\r\n"), Add(404, u"Linear\r\n"),    Add(405, u"Switching\r\n"),
      Add(406, u"Battery\r\n"), Add(407, u"UPS\r\n"),     Add(408, u"Converter\r\n"), Add(409, u"Regulator\r\n"),
  };
  EFI_STRING_ID SupplyStatus = Add(410, u" Status - ");
  EFI_STRING_ID SupplyOk = Add(411, u"OK\r\n");
  EFI_STRING_ID SupplyNonCritical = Add(412, u"Non-critical\r\n");
  EFI_STRING_ID SupplyCritical = Add(413, u"Critical; power supply has failed and has been taken off-line\r\n");
  EFI_STRING_ID SupplyStatusReserved = Add(414, u"Reserved\r\n");
  EFI_STRING_ID InputSwitching = Add(415, u"Input Voltage Range Switching - ");
  EFI_STRING_ID SwitchingManual = Add(416, u"Manual\r\n");
  EFI_STRING_ID SwitchingAuto = Add(417, u"Auto-switch\r\n");
  EFI_STRING_ID SwitchingWide = Add(418, u"Wide range\r\n");
  EFI_STRING_ID SwitchingNotApplicable = Add(419, u"Not applicable\r\n");
  EFI_STRING_ID SwitchingReserved = Add(420, u"Reserved\r\n");
  EFI_STRING_ID Unplugged = Add(421, u"Power supply is unplugged from the wall\r\n");
  EFI_STRING_ID PluggedIn = Add(422, u"Power supply is plugged into the wall\r\n");
  EFI_STRING_ID Present = Add(423, u"Power supply is present\r\n");
  EFI_STRING_ID NotPresent = Add(424, u"Power supply is not present\r\n");
  EFI_STRING_ID HotReplaceable = Add(425, u"Power supply is hot replaceable\r\n");
  EFI_STRING_ID NotHotReplaceable = Add(426, u"Power supply is not hot replaceable\r\n");

  // Expects kilobytes. The standard's size byte counts 64 KB blocks less one, so 0x0F means 16 *
  // 64 = 1024 KB.
  EFI_STRING_ID BiosSize = Add(427, u"BiosSize:  %d KB\r\n");
  // The unit is a separate argument, a CHAR16 string as %s requires in UEFI printing, because the
  // extended size field carries its own choice of megabytes or gigabytes.
  EFI_STRING_ID ExtendedBiosSize = Add(428, u"ExtendedBiosSize:  %d %s\r\n");
  EFI_STRING_ID NoInfo = Add(429, u"No Info");
  // Meant to follow the bits that were recognized: it opens with a line break and leaves its own
  // line open, so the caller must end it.
  EFI_STRING_ID ReservedBitsSet = Add(430, u"\r\nIt also has reserved bits set 1 --- reserved bits: 0x%x");

  // The labels of the fields that a table of the SMBIOS standard decodes.
  EFI_STRING_ID WakeUpType = Add(431, u"System Wakeup Type:");
  EFI_STRING_ID BoardFeatures = Add(432, u"Base Board Feature Flags:");
  EFI_STRING_ID BoardType = Add(433, u"Base Board Board Type:");
  EFI_STRING_ID ChassisType = Add(434, u"System Enclosure or Chassis Types:");
  // A whole line among labels. The standard keeps the lock in bit 7 of the chassis type byte, so
  // 0x83 means a lock is present and the type is 3; the bit must be masked off before the type is
  // looked up.
  EFI_STRING_ID ChassisLock = Add(435, u"Chassis Lock present\r\n");
  EFI_STRING_ID ChassisStatus = Add(436, u"System Enclosure or Chassis Status:");
  EFI_STRING_ID ChassisSecurity = Add(437, u"System Enclosure or Chassis Security Status:");
  EFI_STRING_ID ProcessorType = Add(438, u"Processor Type:");
  EFI_STRING_ID ProcessorUpgrade = Add(439, u"Processor Upgrade:");
  EFI_STRING_ID ProcessorCharacteristics = Add(440, u"Processor Characteristics:");
  EFI_STRING_ID ErrorDetecting = Add(441, u"Memory Controller Error Detecting Method:");
  EFI_STRING_ID ErrorCorrecting = Add(442, u"Memory Controller Error Correcting Capability:");
  EFI_STRING_ID Interleave = Add(443, u"Memory Controller Interleave Support:");
  EFI_STRING_ID MemorySpeeds = Add(444, u"Memory Controller Memory Speed:");
  // Ends its line, unlike the labels around it, so the voltages are listed on the lines below.
  EFI_STRING_ID RequiredVoltages = Add(445, u"The required voltages for each memory module sockets:\r\n");
  EFI_STRING_ID ModuleMemoryType = Add(446, u"Memory Module Memory Type:");
  EFI_STRING_ID ModuleErrorStatus = Add(447, u"Memory Module Error Status:");
  EFI_STRING_ID SramType = Add(448, u"Cache SRAM Type:");
  EFI_STRING_ID CacheErrorCorrection = Add(449, u"Cache Error Correcting Type:");
  EFI_STRING_ID SystemCacheType = Add(450, u"Cache System Cache Type:");
  EFI_STRING_ID Associativity = Add(451, u"Cache Associativity:");
  EFI_STRING_ID PortConnectorType = Add(452, u"Port Connector Type:");
  EFI_STRING_ID PortType = Add(453, u"Port Type:");
  EFI_STRING_ID SlotType = Add(454, u"System Slot Type:");
  EFI_STRING_ID SlotBusWidth = Add(455, u"Slot Data Bus Width:");
  EFI_STRING_ID SlotUsage = Add(456, u"Slot Current Usage:");
  EFI_STRING_ID SlotLength = Add(457, u"Slot Length:");
  EFI_STRING_ID SlotCharacteristics1 = Add(458, u"Slot Characteristics 1:");
  EFI_STRING_ID SlotCharacteristics2 = Add(459, u"Slot Characteristics 2:");
  EFI_STRING_ID OnboardDeviceType = Add(460, u"Onboard Device Type:");
  EFI_STRING_ID EventLogType = Add(461, u"Event Log Type:");
  EFI_STRING_ID EventLogDataFormat = Add(462, u"Event Log Variable Data Format Type:");
  // The POST results are 64 bits in two DWORDs, and each half has its own heading because bit
  // numbers start again at 0 in the second.
  EFI_STRING_ID PostFirst = Add(463, u"POST Results Bitmap - First DWORD:\r\n");
  EFI_STRING_ID PostSecond = Add(464, u"POST Results Bitmap - Second DWORD:\r\n");
  EFI_STRING_ID ManagementTypes = Add(465, u"System Management Types: ");
  EFI_STRING_ID OemManagementType = Add(466, u"OEM assigned\r\n");
  EFI_STRING_ID FutureManagementType = Add(467, u"Reserved for future assignment via this specification\r\n");
  EFI_STRING_ID ProbeOutOfRange = Add(468, u"A system-management probe or cooling device is out-of-range\r\n");
  EFI_STRING_ID ArrayLocation = Add(469, u"Physical Memory Array Location:");
  EFI_STRING_ID ArrayUse = Add(470, u"Physical Memory Array Use:");
  EFI_STRING_ID ArrayErrorCorrection = Add(471, u"Physical Memory Array Error Correction Types:");
  EFI_STRING_ID FormFactor = Add(472, u"Memory Device Form Factor:");
  EFI_STRING_ID DeviceType = Add(473, u"Memory Device Type:");
  // The type is a single value but its detail is a set of bits, so several names may follow this
  // label.
  EFI_STRING_ID TypeDetail = Add(474, u"Memory Device Type Detail:");
  EFI_STRING_ID ErrorType = Add(475, u"Memory Error Information Type:");
  EFI_STRING_ID ErrorGranularity = Add(476, u"Memory Error Information Granularity:");
  EFI_STRING_ID ErrorOperation = Add(477, u"Memory Error Information Operation:");
  EFI_STRING_ID PointingType = Add(478, u"Built-in Pointing Device Type:");
  EFI_STRING_ID PointingInterface = Add(479, u"Built-in Pointing Device Interface:");
  EFI_STRING_ID Chemistry = Add(480, u"Portable Battery Device Chemistry:");
  // Location and status share one byte of a voltage probe, location in bits 0 to 4 and status in
  // bits 5 to 7: 0x67 splits into location 7 and status 3. Both labels therefore apply to the same
  // byte, each with its own mask.
  EFI_STRING_ID VoltageLocation = Add(481, u"Voltage Probe - Location:");
  EFI_STRING_ID VoltageStatus = Add(482, u"Voltage Probe - Status:");
  EFI_STRING_ID CoolingStatus = Add(483, u"Cooling Device - Status: ");
  EFI_STRING_ID CoolingType = Add(484, u"Cooling Device - Type: ");
  EFI_STRING_ID TemperatureStatus = Add(485, u"Temperature Probe - Status:");
  EFI_STRING_ID CurrentStatus = Add(486, u"Electrical Current Probe - Status:");
  EFI_STRING_ID CurrentLocation = Add(487, u"Electrical Current Probe - Location:");
  EFI_STRING_ID ManagementDeviceType = Add(488, u"Management Device Type:");
  EFI_STRING_ID ManagementAddressType = Add(489, u"Management Device Address Type:");
  EFI_STRING_ID ChannelType = Add(490, u"Memory Channel Type:");
  EFI_STRING_ID BmcInterface = Add(491, u"BMC Interface Type:");
  EFI_STRING_ID HostInterface = Add(492, u"MC Host Interface Type:");
  EFI_STRING_ID StructureType = Add(493, u"Structure Type:");

  // Additional information.
  EFI_STRING_ID EntryLength = Add(503, u"Entry Length: 0x%x\r\n");
  EFI_STRING_ID ReferencedHandle = Add(504, u"Referenced Handle: 0x%x\r\n");
  EFI_STRING_ID ReferencedOffset = Add(505, u"Referenced Offset: 0x%x\r\n");

  // TPM device.
  EFI_STRING_ID TpmCharacteristics = Add(516, u"TPM Device Characteristics: \r\n");
  EFI_STRING_ID TpmNotSupported = Add(517, u"TPM Device Characteristics Not Supported\r\n");
  // Covers bits 3 to 5 of the TPM characteristics, so the index is the bit number less 3: bit 4,
  // platform software support, is at index 1. The bits from 6 up are reported by TpmReserved.
  EFI_STRING_ID TpmBits[3] = {
      Add(518, u"Family configurable via firmware update\r\n"),
      Add(519, u"Family configurable via platform software support\r\n"),
      Add(520, u"Family configurable via OEM proprietary mechanism\r\n"),
  };
  EFI_STRING_ID TpmReserved = Add(521, u"Bits 6:63 are reserved\r\n");
};
// One object shared by every source file that includes this header. Being constexpr, it is built
// by the compiler, so each Add call has to be valid in a constant expression.
inline constexpr DecoderMessages DecoderText;

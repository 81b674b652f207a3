// bcfg names an option by its position in the order, which is not the number of its variable.
#include "shell/commands/bcfg/Bcfg.h"

#include "lib/base/DevicePathText.h"
#include "shell/commands/bcfg/OptionData.h"
#include "shell/commands/bcfg/OptionPaths.h"
#include "shell/library/Collation.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

// What a sub-command's second argument is.
enum class Operand : UINT8 { None, Position, Description, File, FileOnPartition, Handle };

struct BcfgOperation {
  const Invocation& Call;
  LoadOptionKind Target;
  OptionOrder Order;
  Operand Second = Operand::None;
  UINTN Number1 = 0;  // The position.
  UINTN Number2 = 0;  // A second position, or a handle's index.
  const CHAR16* FileName = nullptr;
  const CHAR16* Description = nullptr;
};

SHELL_STATUS StoreOrder(const BcfgOperation& Operation) {
  if (EFI_ERROR(WriteOptionOrder(Operation.Target, Operation.Order)))
    return Operation.Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.CannotWrite, OptionVariableName(Operation.Target));
  return SHELL_SUCCESS;
}

SHELL_STATUS StoreOption(const Invocation& Call, const LoadOptionRecord& Option) {
  const OptionVariableName Name(Option.LoadKind, Option.OptionNumber);
  if (EFI_ERROR(WriteLoadOptionVariable(Option)))
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.CannotSet, Name);
  return SHELL_SUCCESS;
}

Result<DevicePath> PathToLoad(const BcfgOperation& Operation, bool Modifying) {
  switch (Operation.Second) {
    case Operand::File: return PathOfFile(Operation.Call, Operation.FileName);
    case Operand::FileOnPartition: return PathFromPartition(Operation.Call, Operation.FileName);
    default: return PathOfHandle(Operation.Call, Operation.Target, Operation.Number2, Modifying);
  }
}

SHELL_STATUS DumpLoadOptions(BcfgOperation& Operation) {
  const Invocation& Call = Operation.Call;
  if (Operation.Order.empty())
    Call.Print(BcfgText.NoOptions);

  SHELL_STATUS Status = SHELL_SUCCESS;
  for (UINTN Position = 0; Position < Operation.Order.size(); ++Position) {
    if (IsBreakRequested())
      return SHELL_ABORTED;
    const OptionVariableName Name(Operation.Target, Operation.Order[Position]);
    const auto Option = ReadLoadOption(Operation.Target, Operation.Order[Position]);
    if (!Option) {
      const bool Malformed = Option.error() == EFI_INVALID_PARAMETER;
      Status = Call.Fail(SHELL_INVALID_PARAMETER, Malformed ? BcfgText.Corrupt : BcfgText.CannotRead, Name);
      continue;
    }
    const Text Path = TRY(PlatDevicePathToText(Option->FilePath, {.DisplayOnly = true}));
    Call.Print(BcfgText.Entry, Position, Name, Option->Description, Path, Option->OptionalData.empty() ? u'N' : u'Y');
    if (Call.Has(u"-v"))
      PrintHexDump(2, 0, Option->OptionalData);
  }
  return Status;
}

SHELL_STATUS AddLoadOption(BcfgOperation& Operation) {
  const Invocation& Call = Operation.Call;
  const DevicePath Path = TRY(PathToLoad(Operation, false));

  // An option that is only missing from the order keeps its number: "BootNext" or a hot key may refer to it.
  const UINT16 Number = PickUnusedBmmOptionNumber(Operation.Target).value_or(MAX_UINT16);
  if (Number == MAX_UINT16)
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.NoFreeNumber);
  Call.Print(BcfgText.ChosenNumber, Number);

  const UINTN Position = std::min(Operation.Number1, Operation.Order.size());
  TRY(Operation.Order.Insert(Position, Number));
  const auto Option =
      TRY(FillLoadOptionRecord(Number, Operation.Target, LOAD_OPTION_ACTIVE, Operation.Description, Path));
  TRY(StoreOption(Call, Option));
  TRY(StoreOrder(Operation));
  const Text Report = Format(u"bcfg: Add %s as %x\n", OptionVariableName(Operation.Target, Number), Position);
  gST->ConOut->OutputString(gST->ConOut, Report.CStr());
  return SHELL_SUCCESS;
}

SHELL_STATUS DeleteLoadOption(BcfgOperation& Operation) {
  const OptionVariableName Name(Operation.Target, Operation.Order[Operation.Number1]);
  // An entry whose option is gone already has only its place in the order left to remove.
  if (const EFI_STATUS Status = EraseGlobalVariable(Name.CStr()); EFI_ERROR(Status) && Status != EFI_NOT_FOUND)
    return Operation.Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.CannotWrite, Name);
  Operation.Order.Erase(Operation.Number1);
  return StoreOrder(Operation);
}

SHELL_STATUS MoveLoadOption(BcfgOperation& Operation) {
  const UINT16 Moved = Operation.Order[Operation.Number1];
  Operation.Order.Erase(Operation.Number1);
  TRY(Operation.Order.Insert(Operation.Number2, Moved));
  return StoreOrder(Operation);
}

SHELL_STATUS ModifyLoadOption(BcfgOperation& Operation) {
  DevicePath Path;
  if (Operation.Second != Operand::Description)
    Path = TRY(PathToLoad(Operation, true));
  auto Option = ReadLoadOption(Operation.Target, Operation.Order[Operation.Number1]);
  if (!Option)
    return Operation.Call.FailPlainly(SHELL_NOT_FOUND, BcfgText.NoOptions);
  if (Path)
    Option->FilePath = std::move(Path);
  else
    Option->Description = TRY(Text(Operation.Description));
  return StoreOption(Operation.Call, *Option);
}

// The arguments are a position, the operand, and a description, as far as Arguments goes.
struct SubCommand {
  const CHAR16* Word;
  SHELL_STATUS (*Run)(BcfgOperation&);
  UINT8 Arguments;
  Operand Second = Operand::None;
};

constexpr SubCommand kSubCommands[] = {
    {u"dump", DumpLoadOptions, 0},
    {u"add", AddLoadOption, 3, Operand::File},
    {u"addp", AddLoadOption, 3, Operand::FileOnPartition},
    {u"addh", AddLoadOption, 3, Operand::Handle},
    {u"rm", DeleteLoadOption, 1},
    {u"mv", MoveLoadOption, 2, Operand::Position},
    {u"mod", ModifyLoadOption, 2, Operand::Description},
    {u"modf", ModifyLoadOption, 2, Operand::File},
    {u"modp", ModifyLoadOption, 2, Operand::FileOnPartition},
    {u"modh", ModifyLoadOption, 2, Operand::Handle},
};

Result<const SubCommand*> FindSubCommand(const Invocation& Call, const CHAR16* Word) {
  if (Call.Has(u"-v") && !SameName(Word, u"dump"))
    return Call.InvalidArgument(u"-v (without dump)");
  for (const SubCommand& Row : kSubCommands)
    if (SameName(Word, Row.Word))
      return &Row;
  return Call.InvalidArgument(Word);
}

Failure OutOfRange(const BcfgOperation& Operation) {
  return Operation.Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.OutOfRange, Operation.Order.size());
}

Result<UINTN> ReadPosition(const BcfgOperation& Operation, const CHAR16* Word, bool MustExist) {
  const UINT64 Position = TRY(Operation.Call.Number(Word, kHexadecimal));
  if (Word[0] == u'-' || Position > MAX_UINT16 || (MustExist && Position >= Operation.Order.size()))
    return OutOfRange(Operation);
  return Position;
}

SHELL_STATUS ReadArguments(BcfgOperation& Operation, const SubCommand& Row, WordList Words) {
  if (Words.size() < Row.Arguments)
    return Operation.Call.TooFew();
  const bool Adding = Row.Run == AddLoadOption;
  if (Row.Arguments > 0)
    Operation.Number1 = TRY(ReadPosition(Operation, Words[0], !Adding));
  if (Adding)
    Operation.Description = Words[2];

  switch (Operation.Second = Row.Second) {
    case Operand::None: break;
    case Operand::Description: Operation.Description = Words[1]; break;
    case Operand::File:
    case Operand::FileOnPartition: Operation.FileName = Words[1]; break;
    case Operand::Handle:  // A word that is no number names no handle.
      Operation.Number2 = ParseUint64Text(BoundedView(Words[1]), kHexadecimal).value_or(MAX_UINTN);
      break;
    case Operand::Position:
      Operation.Number2 = TRY(ReadPosition(Operation, Words[1], true));
      if (Operation.Number2 == Operation.Number1)
        return OutOfRange(Operation);
  }
  return SHELL_SUCCESS;
}

// A line holds one sub-command, and nothing is changed unless all of the line is good.
SHELL_STATUS RunSubCommand(BcfgOperation& Operation, WordList Words) {
  const Invocation& Call = Operation.Call;
  const SubCommand& Row = *TRY(FindSubCommand(Call, Words.front()));
  Words = Words.subspan(1);
  TRY(ReadArguments(Operation, Row, Words));
  if (Words.size() == Row.Arguments && !Call.Has(u"-opt"))
    return Row.Run(Operation);
  if (Row.Arguments > 0 && Words.size() > Row.Arguments)
    TRY(FindSubCommand(Call, Words[Row.Arguments]));
  return Call.TooMany();
}

}  // namespace

SHELL_STATUS CmdBcfg(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-v"}, {u"-opt", OPTION_REST_VALUES}};
  const Invocation Call(BcfgSet, u"bcfg", kOptions);
  if (!Call)
    return Call.Status();
  const Result<const CHAR16*> Attachment = Call.CheckedValue(u"-opt");
  TRY(Call.CheckCount(Call.Has(u"-opt") ? 1 : 2, MAX_UINTN));
  TRY(Attachment);

  const LoadOptionKind Target = SameName(Call[1], u"driver") ? LoadOptionTypeDriver : LoadOptionTypeBoot;
  if (Target == LoadOptionTypeBoot && !SameName(Call[1], u"boot"))
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.NoTarget);

  // An order that cannot be read must not pass for an empty one, which the next change would store.
  Result<OptionOrder> Order = ReadOptionOrder(Target);
  if (StatusOf(Order) == EFI_OUT_OF_RESOURCES)
    return SHELL_OUT_OF_RESOURCES;
  if (!Order)
    return Call.Fail(SHELL_INVALID_PARAMETER, BcfgText.CannotRead, OptionVariableName(Target));

  if (Call.Count() == 1)
    return AttachToOption(Call, Target, *Order, *Attachment);
  BcfgOperation Operation{Call, Target, *std::move(Order)};
  return RunSubCommand(Operation, Call.Arguments().subspan(1));
}

// help chooses the commands and the sections; the shell protocol finds the pages.
#include "shell/commands/level3/Help.h"

#include "lib/hii/Hii.h"
#include "shell/library/Collation.h"
#include "shell/library/Handles.h"

namespace {

using NameList = Vector<const CHAR16*>;

EFI_STATUS InsertNameSorted(NameList& Names, const CHAR16* Name) {
  if (BoundedView(Name).empty())
    return EFI_SUCCESS;
  const auto Precedes = [](const CHAR16* First, const CHAR16* Second) { return CompareNames(First, Second) < 0; };
  return Names.Insert(std::ranges::upper_bound(Names, Name, Precedes) - Names.begin(), Name);
}

// Those that are built in and those that drivers offer.
Result<NameList> ListCommandNames() {
  NameList Names;
  for (const BuiltinCommandEntry& Entry : BuiltinCommands())
    TRY(InsertNameSorted(Names, Entry.CommandString));
  for (const EFI_HANDLE Handle : ListHandlesWithProtocol(&EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL::Guid))
    if (const auto Dynamic = HandleProtocol<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(Handle))
      TRY(InsertNameSorted(Names, (*Dynamic)->CommandName));
  return Names;
}

// nullptr stands for all of them.
const CHAR16* ChosenSections(const Invocation& Call, bool Verbose) {
  if (Call.Has(u"-section"))
    return Call.Value(u"-section");
  if (Call.Has(u"-usage"))
    return u"NAME,SYNOPSIS";
  return Verbose ? nullptr : u"NAME,SYNOPSIS,OPTIONS,DESCRIPTION,EXAMPLES";
}

bool ShowPage(const Invocation& Call, const CHAR16* Name, const CHAR16* Sections, bool AsListEntry) {
  const EFI_STATUS Status = ShowCommandUsage(Name, Sections, AsListEntry);
  if (EFI_ERROR(Status))
    Call.Print(Status == EFI_DEVICE_ERROR ? HelpText.Malformed : HelpText.NotFound, Name);
  return !EFI_ERROR(Status);
}

SHELL_STATUS ShowPages(const Invocation& Call, const CHAR16* Topic, const CHAR16* Sections, bool AsList) {
  const CHAR16* const Aliased = gShell->GetAlias(Topic, nullptr);
  bool Found = false;
  for (const CHAR16* const Name : TRY(ListCommandNames())) {
    if (IsBreakRequested())
      break;
    if (MatchesPattern(Name, Topic) || (Aliased != nullptr && MatchesPattern(Name, Aliased)))
      Found |= ShowPage(Call, Name, Sections, AsList);
  }
  // What is no command may be a program with a page of its own.
  Found = Found || ShowPage(Call, Topic, Sections, false);
  if (Topic == TextView(u"*"))
    Call.Print(HelpText.Footer);
  return Found ? SHELL_SUCCESS : SHELL_NOT_FOUND;
}

}  // namespace

SHELL_STATUS CmdHelp(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-usage"}, {u"-section", OPTION_REST_VALUES}, {u"-verbose"}, {u"-v"}};
  const Invocation Call(Level3, u"help", kOptions);
  if (!Call)
    return Call.Status();
  const bool Verbose = Call.Has(u"-verbose") || Call.Has(u"-v");
  if (Verbose && Call.Has(u"-usage") && Call.Has(u"-section"))
    return Call.Fail(SHELL_INVALID_PARAMETER, HelpText.ParametersConflict);
  TRY(Call.CheckCount(0, 1));

  if (Call.Count() == 0 && !Call.Has(u"-?"))
    return ShowPages(Call, u"*", u"NAME", true);
  const CHAR16* const Topic = Call.Count() == 1 ? Call[1] : Call.Name();
  if (!SameName(Topic, u"special"))
    return ShowPages(Call, Topic, ChosenSections(Call, Verbose), false);

  Call.Print(HelpText.SpecialHeading);
  Print(u"%s", TRY(LookupHiiString(Call.HiiHandle(), HelpText.SpecialCharacters)));
  return SHELL_SUCCESS;
}

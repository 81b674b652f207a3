// The host machine's command line. An option is one row of the table.
#include "platform/host/program/Options.h"

#include <algorithm>
#include <stdexcept>

#include "platform/host/Unicode.h"
#include "platform/host/devices/TapAdapter.h"
#include "platform/host/devices/UserNetwork.h"
#include "platform/host/devices/storage/Disk.h"
#include "platform/host/devices/storage/Volume.h"

namespace {

// One row serves both parsing and help. ParseOptions finds it by Name and hands the word after it
// to Apply; UsageText prints the three texts. Value is only the placeholder shown to the user,
// also in the message about a missing value.
struct OptionRow {
  std::string_view Name;
  std::string_view Value;
  std::string_view Help;
  void (*Apply)(Options& Chosen, const std::string& Value);
};

// This stores a factory and not a device, so nothing is opened while parsing. The value is
// captured by copy because the factory is called later, once for each start of the machine.
template <class Kind>
void AddDevice(Options& Chosen, const std::string& Value) {
  Chosen.Devices.push_back([Value] { return std::make_unique<Kind>(Value); });
}

// A repeated option overwrites the earlier value, whereas repeated devices add up.
template <auto Field>
void Store(Options& Chosen, const std::string& Value) {
  Chosen.*Field = Value;
}

void ChooseApplication(Options& Chosen, const std::string& Value) {
  if (Value != "shell" && Value != "frontdesk")
    throw std::runtime_error("--start takes shell or frontdesk, not '" + Value + "'");
  Chosen.Application = Value == "shell" ? "Shell" : "Frontdesk";
}

void AddAdapter(Options& Chosen, const std::string& Value) {
  constexpr std::string_view kTap = "tap=";
  // Both kinds of adapter share the count, so "--net user --net tap=x" gives them the indexes 0
  // and 1.
  const unsigned Index = Chosen.AdapterCount++;
  if (Value == "user")
    Chosen.Devices.push_back([=] { return std::make_unique<UserAdapter>(Index); });
  else if (Value.starts_with(kTap) && Value != kTap)
    Chosen.Devices.push_back([=] { return std::make_unique<TapAdapter>(Value.substr(kTap.size()), Index); });
  else
    throw std::runtime_error("--net takes user or tap=NAME, not '" + Value + "'");
}

constexpr OptionRow kOptions[] = {
    {"--volume", "DIR", "a directory as a file system; the first is FS0:, the next FS1:", AddDevice<Volume>},
    {"--disk", "FILE", "a file as a block device", AddDevice<Disk>},
    {"--vars", "DIR", "keeps the non-volatile variables, in the form of Linux's efivarfs",
     Store<&Options::VariablesDirectory>},
    {"--net", "user|tap=NAME", "an interface on libslirp (DHCP, gateway 10.0.2.2) or on an existing tap device",
     AddAdapter},
    {"--smbios", "FILE", "SMBIOS tables as `dmidecode --dump-bin` writes them; a small built-in table unless given",
     Store<&Options::SmbiosFile>},
    {"--pci", "FILE", "configuration spaces as `lspci -xxxx` prints them", Store<&Options::PciFile>},
    {"--start", "shell|frontdesk", "the application; shell unless given", ChooseApplication},
    {"--debug", "FILE", "receives what is written to the debug serial port", Store<&Options::DebugFile>},
};

// The shell splits its load options again, so a word that the host's shell kept whole is quoted for it.
std::string Quoted(std::string_view Word) {
  // An empty word becomes a pair of quotes so that it is not lost, and a word with a blank is
  // wrapped. A word that already contains a quote passes unchanged.
  const bool IsOneWord = !Word.empty() && Word.find_first_of(" \t") == Word.npos;
  return IsOneWord || Word.contains('"') ? std::string(Word) : '"' + std::string(Word) + '"';
}

std::u16string Joined(std::span<const char* const> Words) {
  std::string Line;
  // Quoted never returns an empty string, so an empty Line reliably means the first word, which
  // gets no space before it.
  for (const char* Word : Words)
    Line += (Line.empty() ? "" : " ") + Quoted(Word);
  return ToUcs2(Line);
}

}  // namespace

Options ParseOptions(std::span<const char* const> Words) {
  Options Chosen;
  for (; !Words.empty(); Words = Words.subspan(2)) {
    const std::string Name = Words[0];
    // Everything after this belongs to the shell, even words that look like options here.
    if (Name == "--") {
      Chosen.Arguments = Joined(Words.subspan(1));
      break;
    }
    // Options gathered so far are discarded, but a mistake earlier on the line has already thrown.
    if (Name == "--help" || Name == "-h")
      return {.WantsHelp = true};
    const auto* Row = std::ranges::find(kOptions, Name, &OptionRow::Name);
    if (Row == std::end(kOptions))
      throw std::runtime_error("unknown option '" + Name + "'; --help lists the options");
    if (Words.size() < 2 || *Words[1] == '\0')
      throw std::runtime_error(Name + " needs a value: " + std::string(Row->Value));
    Row->Apply(Chosen, Words[1]);
  }
  return Chosen;
}

std::string UsageText() {
  constexpr UINTN kHelpColumn = 28;
  std::string Usage = "usage: brimwick [OPTIONS] [-- SHELL ARGUMENTS]\n";
  for (const OptionRow& Row : kOptions) {
    std::string Line = "  " + std::string(Row.Name) + ' ' + std::string(Row.Value);
    // Help starts at column 28: "  --volume DIR" has 14 characters and is padded with 14 blanks. A
    // longer entry would push its help right, with one blank between.
    Line.resize(std::max(kHelpColumn, Line.size() + 1), ' ');
    Usage += Line + std::string(Row.Help) + '\n';
  }
  return Usage;
}

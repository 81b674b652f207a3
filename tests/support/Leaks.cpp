// The leak check.
#include "tests/support/Leaks.h"

#include <algorithm>
#include <set>

#include "platform/host/Machine.h"

namespace {

// Reports what images that are no longer loaded have left on a machine, and at rest also the
// program's own pool and open files. Pool blocks are first gathered as suspects, then cleared if a
// chain of pointers leads to them from something that stays, much as a garbage collector marks.
// Pages, events and protocols are judged by their holder alone. Findings groups the results by
// heading, and its report is empty when nothing was added.
constexpr UINTN kMostListed = 8;

class Findings {
 public:
  void Add(const std::string& Heading, std::string Item) { mItems[Heading].push_back(std::move(Item)); }

  std::string Report() const {
    std::string Lines;
    for (const auto& [Heading, Items] : mItems) {
      Lines += Heading + " (" + std::to_string(Items.size()) + "):";
      // The count in the heading covers all items even when the list is cut: ten items show
      // "(10):", eight of them and then "...".
      for (UINTN Index = 0; Index < std::min(Items.size(), kMostListed); ++Index)
        Lines += (Index == 0 ? " " : ", ") + Items[Index];
      Lines += Items.size() > kMostListed ? ", ...\n" : "\n";
    }
    return Lines;
  }

 private:
  std::map<std::string, std::vector<std::string>> mItems;
};

// Reads the padding that the sanitizer puts between globals as well.
[[clang::no_sanitize("address")]] std::vector<void*> PointersIn(std::span<const UINT8> Region) {
  std::vector<void*> Words;
  // Unsigned negation gives the distance to the next aligned address: with 8-byte pointers, data
  // at 0x1005 starts at offset 3, which is 0x1008.
  const UINTN Start = -reinterpret_cast<UINTN>(Region.data()) % alignof(void*);
  for (UINTN At = Start; At + sizeof(void*) <= Region.size(); At += sizeof(void*))
    if (void* Word = *reinterpret_cast<void* const*>(Region.data() + At))
      Words.push_back(+Word);
  return Words;
}

// Takes from Suspects the blocks that were handed over to someone who stays.
void AcquitReachable(const Machine& Host, std::set<void*>& Suspects) {
  // Regions still to be scanned. A suspect joins them once it is cleared, so whatever it points to
  // is cleared in turn.
  std::vector<std::span<const UINT8>> Roots;
  const auto AddBlock = [&](void* Block) {
    Roots.emplace_back(static_cast<const UINT8*>(Block), Host.Memory.Pool().at(Block).Size);
  };
  for (const auto& Image : Host.Images.Records())
    Roots.insert(Roots.end(), Image.Code->Globals.begin(), Image.Code->Globals.end());
  for (const auto& [Block, Unused] : Host.Memory.Pool())
    if (!Suspects.contains(Block))
      AddBlock(Block);
  for (const auto& Table : std::span(Host.System.ConfigurationTable, Host.System.NumberOfTableEntries))
    Suspects.erase(Table.VendorTable);
  for (const auto& [Handle, Protocols] : Host.Handles.Records())
    for (const auto& Protocol : Protocols)
      if (Suspects.erase(Protocol.Interface))
        AddBlock(Protocol.Interface);

  // Only a pointer to a block's first byte clears it. Since erase succeeds once per block, cycles
  // cannot keep the loop going, and suspects that point only to each other remain suspects.
  while (!Roots.empty() && !Suspects.empty()) {
    const std::vector<void*> Words = PointersIn(Roots.back());
    Roots.pop_back();
    for (void* Word : Words)
      if (Suspects.erase(Word))
        AddBlock(Word);
  }
}

// Memory of the other types is meant to outlast its maker.
bool IsTransient(EFI_MEMORY_TYPE Type) { return Type >= EfiLoaderCode && Type <= EfiBootServicesData; }

}  // namespace

std::string FindLeaks(const Machine& Host, bool AtRest) {
  const auto IsGone = [&](Owner Holder) {
    const auto& Images = Host.Images.Records();
    // Holders below FirstImage are not images, so they never count as gone.
    return Holder >= Owner::FirstImage && std::ranges::find(Images, Holder, &ImageServices::Record::Id) == Images.end();
  };
  const auto IsSuspect = [&](const MemoryServices::Block& Block) {
    return IsTransient(Block.Type) && (IsGone(Block.Holder) || (AtRest && Block.Holder == Owner::Program));
  };
  Findings Found;
  const auto Blame = [&](Owner Holder, const char* What, std::string Item) {
    Found.Add(Host.Images.NameOf(Holder) + " left " + What, std::move(Item));
  };

  std::set<void*> Suspects;
  for (const auto& [Address, Block] : Host.Memory.Pool())
    if (IsSuspect(Block))
      Suspects.insert(Address);
  if (!Suspects.empty())
    AcquitReachable(Host, Suspects);
  for (void* Address : Suspects) {
    const auto& Block = Host.Memory.Pool().at(Address);
    Blame(Block.Holder, "pool", std::to_string(Block.Size) + " bytes");
  }
  // Pages get no pointer scan, and the program's own are not reported even at rest.
  for (const auto& [Address, Block] : Host.Memory.Pages())
    if (IsTransient(Block.Type) && IsGone(Block.Holder))
      Blame(Block.Holder, "pages", std::to_string(Block.Size) + " bytes");

  for (const auto& [Event, State] : Host.Events.Records())
    if (IsGone(State.Holder))
      Blame(State.Holder, "events", State.Type & EVT_TIMER ? "a timer" : "an event");
  for (const auto& [Handle, Protocols] : Host.Handles.Records())
    for (const auto& Protocol : Protocols)
      if (IsGone(Protocol.Holder))
        Blame(Protocol.Holder, "protocols", GuidText(Protocol.Guid));

  if (AtRest)
    for (const auto& Attached : Host.Devices())
      for (const std::string& File : Attached->OpenFiles())
        Found.Add("files left open", File);
  for (const std::string& Misuse : Host.Misuses())
    Found.Add("services misused", Misuse);
  return Found.Report();
}

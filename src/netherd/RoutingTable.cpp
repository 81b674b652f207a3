// Longest-prefix lookup and its cache. Among contiguous masks, the longer is the greater number.
#include "netherd/RoutingTable.h"

#include "lib/net/Address.h"

EFI_STATUS RoutingTable::InsertRouteEntry(UINT32 Dest, UINT32 Netmask, UINT32 Gateway) {
  const RouteRecord New{Dest & Netmask, Netmask, Gateway};
  if (Holds(New))
    return EFI_ACCESS_DENIED;
  const auto IsLonger = [Netmask](const RouteRecord& Route) { return Route.Netmask > Netmask; };
  return mRoutes.Insert(std::count_if(mRoutes.begin(), mRoutes.end(), IsLonger), New);
}

EFI_STATUS RoutingTable::RemoveRouteEntry(UINT32 Dest, UINT32 Netmask, UINT32 Gateway) {
  const RouteRecord Doomed{Dest & Netmask, Netmask, Gateway};
  if (!Holds(Doomed))
    return EFI_NOT_FOUND;
  mRoutes.EraseIf([&](const RouteRecord& Route) { return Route == Doomed; });
  for (Bucket& Entries : mCache)
    Entries.EraseIf([&](const RouteCacheRecord& Entry) { return !Entry.IsInherited && Entry.Tag == Doomed; });
  return EFI_SUCCESS;
}

Result<UINT32> RoutingTable::ResolveNextHop(UINT32 Dest, UINT32 Src) {
  Bucket& Entries = BucketOf(Dest, Src);
  if (RouteCacheRecord* const Hit = LookupRouteCache(Dest, Src)) {
    // The table behind does not know of this cache, so it may have dropped the route since.
    if (!Hit->IsInherited || mNext->Holds(Hit->Tag)) {
      std::rotate(Entries.begin(), Hit, Hit + 1);
      return Entries.front().NextHop;
    }
    Entries.Erase(Hit - Entries.begin());
  }

  const RouteRecord* const Own = FindRoute(Dest);
  const RouteRecord* const Other = mNext ? mNext->FindRoute(Dest) : nullptr;
  const bool IsInherited = Other != nullptr && (Own == nullptr || Other->Netmask > Own->Netmask);
  const RouteRecord* const Route = IsInherited ? Other : Own;
  if (Route == nullptr)
    return Failure(EFI_NOT_FOUND);

  const UINT32 NextHop = Route->NextHop != 0 ? Route->NextHop : Dest;
  Entries.Truncate(kMaxBucketSize - 1);
  TRY(Entries.Insert(0, {Dest, Src, NextHop, *Route, IsInherited}));
  return NextHop;
}

void RoutingTable::Redirect(UINT32 Dest, UINT32 Src, UINT32 Router, UINT32 NewRouter) {
  if (RouteCacheRecord* const Entry = LookupRouteCache(Dest, Src); Entry != nullptr && Entry->NextHop == Router)
    Entry->NextHop = NewRouter;
}

Result<Vector<EFI_IP4_ROUTE_TABLE>> RoutingTable::Export() const {
  std::span<const RouteRecord> Own = mRoutes;
  std::span<const RouteRecord> Other;
  if (mNext)
    Other = mNext->mRoutes;

  auto Table = TRY(Vector<EFI_IP4_ROUTE_TABLE>::OfSize(Own.size() + Other.size()));
  for (EFI_IP4_ROUTE_TABLE& Row : Table) {
    auto& From = Own.empty() || (!Other.empty() && Other[0].Netmask > Own[0].Netmask) ? Other : Own;
    Row = {ToIpv4Address(From[0].Dest), ToIpv4Address(From[0].Netmask), ToIpv4Address(From[0].NextHop)};
    From = From.subspan(1);
  }
  return Table;
}

bool RoutingTable::Holds(const RouteRecord& Route) const {
  return std::find(mRoutes.begin(), mRoutes.end(), Route) != mRoutes.end();
}

const RoutingTable::RouteRecord* RoutingTable::FindRoute(UINT32 Dest) const {
  for (const RouteRecord& Route : mRoutes) {
    if ((Dest & Route.Netmask) == Route.Dest)
      return &Route;
  }
  return nullptr;
}

RoutingTable::RouteCacheRecord* RoutingTable::LookupRouteCache(UINT32 Dest, UINT32 Src) {
  for (RouteCacheRecord& Entry : BucketOf(Dest, Src)) {
    if (Entry.Dest == Dest && Entry.Src == Src)
      return &Entry;
  }
  return nullptr;
}

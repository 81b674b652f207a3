// A table of routes, with a cache of the next hops that were found in it and in the table behind it.
#pragma once

#include "lib/base/Shared.h"
#include "lib/base/Vector.h"
#include "uefi/protocol/Ip4.h"

class RoutingTable : Pinned {
 public:
  // Routes of equal length in Next count only after this table's own.
  explicit RoutingTable(Shared<RoutingTable> Next = {}) : mNext(std::move(Next)) {}

  // The mask must be contiguous; a gateway of 0 makes a direct route. One that exists is EFI_ACCESS_DENIED.
  EFI_STATUS InsertRouteEntry(UINT32 Dest, UINT32 Netmask, UINT32 Gateway);
  EFI_STATUS RemoveRouteEntry(UINT32 Dest, UINT32 Netmask, UINT32 Gateway);
  bool Holds(UINT32 Dest, UINT32 Netmask, UINT32 Gateway) const { return Holds({Dest & Netmask, Netmask, Gateway}); }

  // After this, that many insertions cannot run out of memory.
  EFI_STATUS MakeRoom(UINTN Count) { return mRoutes.Reserve(mRoutes.size() + Count); }

  // EFI_NOT_FOUND without a route.
  Result<UINT32> ResolveNextHop(UINT32 Dest, UINT32 Src);

  // Only the router through which this traffic goes at present may send it elsewhere.
  void Redirect(UINT32 Dest, UINT32 Src, UINT32 Router, UINT32 NewRouter);

  // The routes of both tables, in the order in which they are tried.
  Result<Vector<EFI_IP4_ROUTE_TABLE>> Export() const;

  INTN RefCnt = 1;

 private:
  static constexpr UINTN kCacheBuckets = 31;
  static constexpr UINTN kMaxBucketSize = 63;

  struct RouteRecord {
    UINT32 Dest;  // Masked.
    UINT32 Netmask;
    UINT32 NextHop;

    bool operator==(const RouteRecord&) const = default;
  };

  struct RouteCacheRecord {
    UINT32 Dest;
    UINT32 Src;
    UINT32 NextHop;
    RouteRecord Tag;  // The route that it came from.
    bool IsInherited;
  };

  // The most recently used first.
  using Bucket = Vector<RouteCacheRecord>;

  bool Holds(const RouteRecord& Route) const;
  const RouteRecord* FindRoute(UINT32 Dest) const;
  Bucket& BucketOf(UINT32 Dest, UINT32 Src) { return mCache[(Dest ^ Src) % kCacheBuckets]; }
  RouteCacheRecord* LookupRouteCache(UINT32 Dest, UINT32 Src);

  Vector<RouteRecord> mRoutes;  // The longest prefix first, and among equals the newest.
  Shared<RoutingTable> mNext;
  Bucket mCache[kCacheBuckets];
};

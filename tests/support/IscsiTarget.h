// tgtd in the test's network namespace, serving one target whose disk is a scratch file.
//
//   const IscsiTarget Target({.Incoming = {{"initiator", "secret-of-12"}}});
//   REQUIRE_NAMESPACE(Target);
//
// tgtd numbers its disks from LUN 1: LUN 0 is the target's own controller. Its management socket lies under /var/run,
// so each tgtd has one of its own, and tests and benchmarks that run side by side never reach each other's daemon.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/NetworkNamespace.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDirectory.h"

class IscsiTarget {
 public:
  static constexpr const char* kName = "iqn.2026-01.test.brimwick:disk";
  static constexpr uint16_t kPort = 3260;
  static constexpr unsigned kLun = 1;

  struct Account {
    std::string Name;
    std::string Secret;
  };

  struct Settings {
    std::string Name = kName;
    uint64_t DiskSize = 16 << 20;
    // Whom the target asks to prove itself by CHAP; without one, any initiator logs in.
    std::optional<Account> Incoming;
    // How the target proves itself when an initiator asks, as under mutual CHAP.
    std::optional<Account> Outgoing;
    // The one initiator address allowed in, or "ALL".
    std::string AllowedInitiator = "ALL";
  };

  explicit IscsiTarget(Settings Given);
  IscsiTarget(const IscsiTarget&) = delete;
  IscsiTarget& operator=(const IscsiTarget&) = delete;
  ~IscsiTarget();

  // Why the target does not serve; empty when it does.
  const std::string& Problem() const { return mProblem; }

  // Ends tgtd at once, as a crash or a power cut would: connections are dropped with nothing said.
  void Kill();
  // Starts tgtd again, with the same target, accounts and disk.
  void Restart();

  // The disk's bytes, as the target keeps them.
  const std::string& DiskPath() const { return mDiskPath; }
  std::string ReadDisk(uint64_t Offset, size_t Length) const;
  void WriteDisk(uint64_t Offset, std::string_view Bytes) const;

  // The address of the disk in libiscsi's form, for iscsi-perf. Credentials are "name%secret@" or empty; Query is
  // "?target_user=...&target_password=..." for mutual CHAP, or empty.
  std::string Url(std::string_view Credentials = {}, std::string_view Query = {}) const;

  // The target as a DHCP server names it (RFC 4173): "iscsi:" server, protocol, port, LUN and name.
  std::string RootPath() const;

  // What tgtadm shows of the target: its disks, accounts and rules, and each initiator logged in, by name and address.
  std::string Show();

  // What tgtd and tgtadm have said, for a failure's message.
  std::string Log() const;

  const Settings& Configuration() const { return mSettings; }

 private:
  void Start();
  // Said takes what tgtadm says; without it, that goes to the log.
  bool Manage(const std::vector<std::string>& Words, std::string* Said = nullptr);

  const Settings mSettings;
  const ScratchDirectory mScratch;
  const std::string mDiskPath = mScratch / "disk.img";
  std::unique_ptr<PeerProcess> mDaemon;
  std::string mManagement;
  std::string mProblem;
};

// Starting tgtd, making its target with tgtadm, and reaching the disk behind it.
#include "tests/support/IscsiTarget.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

// Runs tgtd on a scratch file and sets it up with tgtadm commands, each of which enters the
// daemon's private mount namespace to find its socket. Construction sizes the file before Start,
// because the file becomes the logical unit's backing store. Restart is Kill and then Start: the
// file is left alone, so the disk's contents survive while target and accounts are made anew.
// Start leaves its failures in mProblem, and mManagement gathers what ended daemons and tgtadm
// have said.
IscsiTarget::IscsiTarget(Settings Given) : mSettings(std::move(Given)) {
  std::ofstream(mDiskPath).close();
  std::filesystem::resize_file(mDiskPath, mSettings.DiskSize);
  Start();
}

IscsiTarget::~IscsiTarget() { Kill(); }

void IscsiTarget::Kill() {
  if (!mDaemon)
    return;
  // The output is taken after the kill, so that it is complete, and before the reset, which
  // destroys the process object that holds it.
  mDaemon->Kill();
  mManagement += mDaemon->Output();
  mDaemon.reset();
}

void IscsiTarget::Restart() {
  Kill();
  Start();
}

void IscsiTarget::Start() {
  mProblem.clear();
  // Both unshare and sh are replaced by exec, so mDaemon's process id ends up as tgtd's own and
  // Manage can enter the namespace by it. The echo runs only once the mount has succeeded.
  mDaemon = std::make_unique<PeerProcess>(
      std::vector<std::string>{"unshare", "--mount", "--propagation", "private", "sh", "-c",
                               "mount -t tmpfs tgtd /run && echo '/run is our own' && exec tgtd -f"});
  if (!mDaemon->WaitForOutput("/run is our own")) {
    mProblem = "tgtd cannot have a /run of its own: " + Log();
    return;
  }

  // tgtd says nothing when it is ready, so its management socket is asked until it answers.
  using namespace std::chrono_literals;
  const auto Deadline = std::chrono::steady_clock::now() + 30s;
  // Each attempt overwrites NotYet, which keeps the refusals of a daemon that is still starting
  // out of the log.
  std::string NotYet;
  while (!Manage({"--mode", "system", "--op", "show"}, &NotYet)) {
    if (mDaemon->HasEnded() || std::chrono::steady_clock::now() > Deadline) {
      mProblem = "tgtd did not start: " + NotYet + Log();
      return;
    }
    std::this_thread::sleep_for(5ms);
  }

  const std::string Tid = "1";
  // Order matters: the disk and the address rule refer to the target by its tid, and an account
  // must exist before it is bound.
  std::vector<std::vector<std::string>> Steps = {
      {"--mode", "target", "--op", "new", "--tid", Tid, "--targetname", mSettings.Name},
      {"--mode", "logicalunit", "--op", "new", "--tid", Tid, "--lun", std::to_string(kLun), "--backing-store",
       mDiskPath},
      {"--mode", "target", "--op", "bind", "--tid", Tid, "--initiator-address", mSettings.AllowedInitiator},
  };
  if (const auto& Account = mSettings.Incoming) {
    Steps.push_back({"--mode", "account", "--op", "new", "--user", Account->Name, "--password", Account->Secret});
    Steps.push_back({"--mode", "account", "--op", "bind", "--tid", Tid, "--user", Account->Name});
  }
  if (const auto& Account = mSettings.Outgoing) {
    Steps.push_back({"--mode", "account", "--op", "new", "--user", Account->Name, "--password", Account->Secret});
    Steps.push_back({"--mode", "account", "--op", "bind", "--tid", Tid, "--user", Account->Name, "--outgoing"});
  }
  for (const auto& Step : Steps) {
    if (!Manage(Step)) {
      mProblem = "tgtadm could not make the target: " + Log();
      return;
    }
  }
}

bool IscsiTarget::Manage(const std::vector<std::string>& Words, std::string* Said) {
  // mDaemon must be set here, since its id names the namespace to enter.
  std::vector<std::string> Command = {"nsenter", "--mount=/proc/" + std::to_string(mDaemon->Id()) + "/ns/mnt", "tgtadm",
                                      "--lld", "iscsi"};
  Command.insert(Command.end(), Words.begin(), Words.end());
  PeerProcess Tool(Command);
  const bool Done = Tool.Wait() == 0;
  if (Said)
    *Said = Tool.Output();
  else
    mManagement += Tool.Output();
  return Done;
}

std::string IscsiTarget::Show() {
  std::string Shown;
  Manage({"--mode", "target", "--op", "show"}, &Shown);
  return Shown;
}

std::string IscsiTarget::ReadDisk(uint64_t Offset, size_t Length) const {
  std::ifstream Disk(mDiskPath, std::ios::binary);
  Disk.seekg(static_cast<std::streamoff>(Offset));
  std::string Bytes(Length, '\0');
  Disk.read(Bytes.data(), static_cast<std::streamsize>(Length));
  // A read past the end comes back short: 32 bytes asked for 16 before the end of the file give
  // 16.
  Bytes.resize(static_cast<size_t>(Disk.gcount()));
  return Bytes;
}

void IscsiTarget::WriteDisk(uint64_t Offset, std::string_view Bytes) const {
  // Opening for input as well keeps the existing contents; output alone would truncate the disk.
  std::fstream Disk(mDiskPath, std::ios::binary | std::ios::in | std::ios::out);
  Disk.seekp(static_cast<std::streamoff>(Offset));
  Disk.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

std::string IscsiTarget::Url(std::string_view Credentials, std::string_view Query) const {
  return "iscsi://" + std::string(Credentials) + NetworkNamespace::kLinuxAddress + ":" + std::to_string(kPort) + "/" +
         mSettings.Name + "/" + std::to_string(kLun) + std::string(Query);
}

std::string IscsiTarget::RootPath() const {
  // The protocol field between the two adjacent colons is left empty, which means TCP.
  return std::string("iscsi:") + NetworkNamespace::kLinuxAddress + "::" + std::to_string(kPort) + ":" +
         std::to_string(kLun) + ":" + mSettings.Name;
}

std::string IscsiTarget::Log() const { return mManagement + (mDaemon ? mDaemon->Output() : ""); }

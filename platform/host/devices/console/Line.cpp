// The two directions of the line to a terminal.
#include "platform/host/devices/console/Line.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The bytes of one key follow each other more closely than this.
constexpr int kSilenceMilliseconds = 50;

bool IsTransient(int Error) { return Error == EINTR || Error == EAGAIN; }

}  // namespace

std::optional<EFI_KEY_DATA> InputLine::Peek() {
  // The first look does not wait. Once bytes have arrived, the loop stays until they end on a
  // whole key, or until silence settles it; OnSilence empties the decoder, so the loop also ends
  // when the input has closed.
  if (mDecoder.Keys.empty() && Receive(0)) {
    while (mDecoder.Undecided()) {
      if (!Receive(kSilenceMilliseconds))
        mDecoder.OnSilence();
    }
  }
  return mDecoder.Keys.empty() ? std::nullopt : std::optional(mDecoder.Keys.front());
}

std::optional<EFI_KEY_DATA> InputLine::Take() {
  const auto Key = Peek();
  if (Key)
    mDecoder.Keys.pop_front();
  return Key;
}

std::optional<int> InputLine::Awaited() const {
  // With keys in hand there is no need to wait, and a descriptor at its end would report itself
  // ready again and again.
  return mClosed || !mDecoder.Keys.empty() ? std::nullopt : std::optional(mDescriptor);
}

bool InputLine::Receive(int Milliseconds) {
  pollfd Wanted{mDescriptor, POLLIN, 0};
  if (mClosed || poll(&Wanted, 1, Milliseconds) <= 0)
    return false;

  char Bytes[4096];
  const ssize_t Count = read(mDescriptor, Bytes, sizeof Bytes);
  if (Count <= 0) {
    // Zero is the end of the input. An interrupted or empty read leaves the line open for the next
    // call.
    mClosed = Count == 0 || !IsTransient(errno);
    return false;
  }
  mDecoder.Feed({Bytes, static_cast<size_t>(Count)});
  return true;
}

void SendAll(int Descriptor, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Count = write(Descriptor, Bytes.data(), Bytes.size());
    if (Count >= 0) {
      Bytes.remove_prefix(Count);
      continue;
    }
    if (!IsTransient(errno))
      return;
    // A full non-blocking descriptor is waited for without limit, instead of retrying in a busy
    // loop.
    pollfd Wanted{Descriptor, POLLOUT, 0};
    poll(&Wanted, 1, -1);
  }
}

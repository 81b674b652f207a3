// Inputs for the compressed format: what a program looks like, text, noise and long runs.
#pragma once

#include <random>
#include <string>

// Short random pieces, many of them copied from earlier at every distance up to a little over the window, so that
// matches of every length and at the window's edge are to be had. The same Seed gives the same bytes.
inline std::string ProgramLike(size_t Size, unsigned Seed = 1) {
  std::mt19937 Random(Seed);
  std::string Bytes;
  while (Bytes.size() < Size) {
    const size_t Length = 1 + Random() % 300;
    if (Bytes.size() > 9000 && Random() % 3 != 0) {
      const size_t Distance = 1 + Random() % 8200;
      for (size_t Index = 0; Index < Length; ++Index)
        Bytes.push_back(Bytes[Bytes.size() - Distance]);
    } else {
      for (size_t Index = 0; Index < Length; ++Index)
        Bytes.push_back(static_cast<char>(Random() % (Random() % 2 == 0 ? 16 : 256)));
    }
  }
  Bytes.resize(Size);
  return Bytes;
}

inline std::string Noise(size_t Size, unsigned Seed = 1) {
  std::mt19937 Random(Seed);
  std::string Bytes(Size, '\0');
  for (char& Byte : Bytes)
    Byte = static_cast<char>(Random());
  return Bytes;
}

inline std::string Prose(size_t Size) {
  static constexpr std::string_view kLine = "Firmware that will not boot must still be exact, and never hang.\r\n";
  std::string Text;
  for (size_t Line = 0; Text.size() < Size; ++Line)
    Text.append(kLine.substr(Line % 7)).append(std::to_string(Line)).append(" ");
  Text.resize(Size);
  return Text;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#pragma once
// What the program and its decoding helper (quorvex-decode) say to each other over their
// socket: frames of a type and a length, then that many bytes. A file's first bytes come with
// its request (all of a small file, which then needs nothing more); the helper pulls the rest
// (Want, answered by Bytes, End or ReadFailed) and pushes what the decoders give (Begin, Text,
// EndText, Notice), ending a file with Done. Nothing the helper sends is trusted: every
// length is bounded and every frame checked before the program acts on it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "deep/deep_search.h"

namespace quorvex::deep::guard {

// Raised whenever a frame changes its meaning; the helper says it in its Hello.
inline constexpr std::uint32_t kProtocolVersion = 2;

// No frame is longer; a longer one is a lie and ends the helper.
inline constexpr std::size_t kMaxPayload = std::size_t{1} << 20;
// A request carries at most this many of the file's first bytes: a small file goes across in
// one frame instead of a question and an answer per window.
inline constexpr std::size_t kPushedBytes = std::size_t{256} << 10;
// A decoded text travels in pieces of at most this many bytes.
inline constexpr std::size_t kTextPiece = std::size_t{256} << 10;
// A chain or a notice's detail beyond these is a lie too.
inline constexpr std::size_t kMaxChainNames = 256;

enum class Frame : std::uint32_t {
  // helper → program
  Hello = 1,        // u32 version, once, when the helper is ready
  Want = 2,         // u32 room: the next bytes of the file, up to room
  Begin = 3,        // chain
  Text = 4,         // the next piece of the current text
  EndText = 5,      // (empty)
  Notice = 6,       // u32 kind, chain, string detail
  Done = 7,         // i32 read error: the file is decoded
  OutOfMemory = 8,  // (empty): the helper ran into its memory limit and ends
  // program → helper
  Request = 20,     // a file to decode (EncodeRequest)
  Bytes = 21,       // the file's next bytes (at most the room asked for, at least one)
  End = 22,         // the file ends
  ReadFailed = 23,  // i32 errno: reading the file failed
};

struct FrameHeader {
  std::uint32_t type;
  std::uint32_t length;
};
inline constexpr std::size_t kHeaderBytes = sizeof(FrameHeader);

// Test-only faults the helper plays when a file's bytes begin with the request's marker: they
// stand for a decoder that crashes, spins, eats memory, or is attacked from inside.
enum class Fault : std::uint32_t {
  None = 0,
  Crash = 1,      // abort()
  Spin = 2,       // loops for ever
  Balloon = 3,    // allocates until the memory limit is reached
  TrySandbox = 4  // tries to open a file, a socket and a program; gives a text with the errnos
};

struct Request {
  Format format = Format::Plain;
  Limits limits;
  Fault fault = Fault::None;
  std::string faultMarker;
  // The file's first bytes (at most kPushedBytes) and whether they are all of it; the helper
  // asks for what follows them with Want.
  std::string head;
  bool whole = false;
};

std::string EncodeRequest(const Request& request);
std::optional<Request> DecodeRequest(std::string_view payload);

// Reads the fields of a payload in order; any read past its end fails, and so does every read
// after that.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view payload) : rest_(payload) {}
  bool U32(std::uint32_t& value);
  bool U64(std::uint64_t& value);
  bool String(std::string& value);
  bool Chain(std::vector<std::string>& chain);
  // True when every byte was read and nothing failed.
  bool Finished() const noexcept { return ok_ && rest_.empty(); }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

void AppendU32(std::string& payload, std::uint32_t value);
void AppendU64(std::string& payload, std::uint64_t value);
void AppendString(std::string& payload, std::string_view value);
void AppendChain(std::string& payload, std::span<const std::string> chain);

// A notice as the helper sends it; nullopt for a malformed payload or a kind the helper has no
// business sending (those the program itself gives).
std::string EncodeNotice(const Notice& notice);
std::optional<Notice> DecodeNotice(std::string_view payload);

}  // namespace quorvex::deep::guard

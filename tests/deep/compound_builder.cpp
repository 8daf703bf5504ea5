// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "compound_builder.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace quorvex::deep::testing {

namespace {

constexpr std::size_t kSector = 512;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kMiniCutoff = 4096;

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}
std::size_t Offset(std::uint32_t sector) { return kSector * (std::size_t{sector} + 1); }

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

std::string MakeCompound(const std::vector<CompoundStream>& streams) {
  gsf_init();
  std::unique_ptr<GsfOutput, Unref> memory(gsf_output_memory_new());
  std::unique_ptr<GsfOutfile, Unref> root(gsf_outfile_msole_new(memory.get()));
  // Storages stay open until the end, since the writer wants each child written whole.
  std::map<std::string, std::unique_ptr<GsfOutfile, Unref>> storages;
  std::vector<std::string> order;
  for (const CompoundStream& stream : streams) {
    GsfOutfile* parent = root.get();
    std::string prefix;
    std::size_t from = 0;
    for (std::size_t slash = stream.path.find('/'); slash != std::string::npos; slash = stream.path.find('/', from)) {
      const std::string name = stream.path.substr(from, slash - from);
      prefix += name + "/";
      auto found = storages.find(prefix);
      if (found == storages.end()) {
        found = storages.emplace(prefix, GSF_OUTFILE(gsf_outfile_new_child(parent, name.c_str(), TRUE))).first;
        order.push_back(prefix);
      }
      parent = found->second.get();
      from = slash + 1;
    }
    std::unique_ptr<GsfOutput, Unref> child(gsf_outfile_new_child(parent, stream.path.substr(from).c_str(), FALSE));
    EXPECT_TRUE(gsf_output_write(child.get(), stream.data.size(), reinterpret_cast<const guint8*>(stream.data.data())));
    EXPECT_TRUE(gsf_output_close(child.get()));
  }
  // Inner storages close before outer ones.
  for (auto it = order.rbegin(); it != order.rend(); ++it) gsf_output_close(GSF_OUTPUT(storages[*it].get()));
  // Closing the file closes its sink, the memory, too.
  gsf_output_close(GSF_OUTPUT(root.get()));
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(gsf_output_size(memory.get())));
}

std::string Utf16Le(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

std::uint32_t SectorAt(std::size_t offset) { return static_cast<std::uint32_t>(offset / kSector - 1); }

namespace {

std::vector<std::uint32_t> DirectorySectors(const std::string& compound, std::vector<std::uint32_t>& fatSectors) {
  for (std::size_t i = 0; i < 109; ++i) {
    const std::uint32_t s = Get32(compound, 0x4C + 4 * i);
    if (s != kFree) fatSectors.push_back(s);
  }
  std::vector<std::uint32_t> directory;
  for (std::uint32_t s = Get32(compound, 0x30); s < kEndOfChain;) {
    directory.push_back(s);
    s = Get32(compound, Offset(fatSectors.at(s / (kSector / 4))) + 4 * (s % (kSector / 4)));
  }
  return directory;
}

std::string EntryName(const std::string& compound, std::size_t entry) {
  std::string name;
  const std::size_t bytes = static_cast<unsigned char>(compound[entry + 0x40]);
  for (std::size_t i = 0; i + 2 < bytes && i < 64; i += 2) name += compound[entry + i];
  return name;
}

}  // namespace

void ShareSectors(std::string& compound, std::string_view target, std::string_view prefix) {
  std::vector<std::uint32_t> fatSectors;
  const std::vector<std::uint32_t> directory = DirectorySectors(compound, fatSectors);
  std::vector<std::size_t> entries;
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  for (std::uint32_t s : directory) {
    for (std::size_t entry = Offset(s); entry < Offset(s) + kSector; entry += 128) {
      const std::string name = EntryName(compound, entry);
      if (name == target) {
        start = Get32(compound, entry + 0x74);
        size = Get32(compound, entry + 0x78);
      } else if (name.starts_with(prefix)) {
        entries.push_back(entry);
      }
    }
  }
  ASSERT_GE(size, kMiniCutoff) << "the target must lie in big sectors";
  for (std::size_t entry : entries) {
    Put32(compound, entry + 0x74, start);
    Put32(compound, entry + 0x78, size);
  }
}

void SwapSectors(std::string& compound, std::uint32_t first, std::uint32_t second) {
  const auto swap = [&](std::uint32_t s) { return s == first ? second : s == second ? first : s; };
  // The allocation table's sectors are listed in the header (109 are enough for a test file).
  std::vector<std::uint32_t> fatSectors;
  for (std::size_t i = 0; i < 109; ++i) {
    const std::uint32_t s = Get32(compound, 0x4C + 4 * i);
    if (s != kFree) fatSectors.push_back(s);
  }
  auto fatEntry = [&](std::uint32_t s) {
    return Offset(fatSectors.at(s / (kSector / 4))) + 4 * (s % (kSector / 4));
  };
  // The directory's sectors, found before anything moves.
  std::vector<std::uint32_t> directory;
  for (std::uint32_t s = Get32(compound, 0x30); s < kEndOfChain; s = Get32(compound, fatEntry(s))) directory.push_back(s);

  // Every entry of the table that names a sector, then the two entries themselves.
  const std::uint32_t entries = static_cast<std::uint32_t>(fatSectors.size() * kSector / 4);
  for (std::uint32_t s = 0; s < entries; ++s) {
    const std::uint32_t value = Get32(compound, fatEntry(s));
    if (value < kEndOfChain - 4) Put32(compound, fatEntry(s), swap(value));
  }
  const std::uint32_t firstNext = Get32(compound, fatEntry(first));
  Put32(compound, fatEntry(first), Get32(compound, fatEntry(second)));
  Put32(compound, fatEntry(second), firstNext);

  // The header's starts, and the directory entries of streams kept in big sectors (and the
  // root's, which holds the small streams).
  for (std::size_t at : {std::size_t{0x30}, std::size_t{0x3C}}) Put32(compound, at, swap(Get32(compound, at)));
  for (std::uint32_t s : directory) {
    for (std::size_t entry = Offset(s); entry < Offset(s) + kSector; entry += 128) {
      const auto type = static_cast<unsigned char>(compound[entry + 0x42]);
      const bool big = type == 5 || (type == 2 && Get32(compound, entry + 0x78) >= kMiniCutoff);
      if (big) Put32(compound, entry + 0x74, swap(Get32(compound, entry + 0x74)));
    }
  }
  std::string held = compound.substr(Offset(first), kSector);
  compound.replace(Offset(first), kSector, compound.substr(Offset(second), kSector));
  compound.replace(Offset(second), kSector, held);
}

std::string SeamMessage() {
  // 254 characters, then the address, so that its first two characters end the first sector.
  std::string body;
  while (body.size() < 254) body += "Gruss ";
  body.resize(253);
  body += ' ';
  body += "nitingajale@hotmail.com schreibt ";
  while (body.size() < 2100) body += "weiter im Text ";
  const std::string data = Utf16Le(body);
  std::string msg = MakeCompound({
      {"__substg1.0_0037001F", Utf16Le("Angebot")},
      {"__substg1.0_1000001F", data},
      {"__properties_version1.0", std::string(32, '\0')},
  });
  const std::size_t at = msg.find(data.substr(0, 64));
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(at % kSector, 0u);
  SwapSectors(msg, SectorAt(at), SectorAt(at) + 1);
  return msg;
}

namespace {

std::string Record(std::uint16_t type, std::string_view body) {
  std::string record{static_cast<char>(type & 0xFF), static_cast<char>(type >> 8),
                     static_cast<char>(body.size() & 0xFF), static_cast<char>(body.size() >> 8)};
  return record + std::string(body);
}

}  // namespace

std::string SplitStringWorkbook() {
  using namespace std::string_literals;
  const std::string bof = Record(0x0809, "\x00\x06\x05\x00"s + std::string(12, '\0'));
  // Two strings: "Kontakt", then "mail@peterjul.dk" (16 characters, 8-bit), cut after "m".
  const std::string sst = Record(0x00FC, "\x02\0\0\0\x02\0\0\0"s + "\x07\0\0Kontakt"s + "\x10\0\0m"s);
  const std::string rest = Record(0x003C, "\0ail@peterjul.dk"s);
  const std::string eof = Record(0x000A, "");
  return MakeCompound({{"Workbook", bof + sst + rest + eof}});
}

}  // namespace quorvex::deep::testing

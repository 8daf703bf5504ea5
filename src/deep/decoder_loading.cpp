// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "deep/decoder_module.h"
#include "deep/deep_search.h"

// The program folder seen from the folder of quorvex-scan, as installed (set by the build).
#ifndef QUORVEX_PROGRAM_FOLDER_FROM_BINDIR
#define QUORVEX_PROGRAM_FOLDER_FROM_BINDIR "../lib/quorvex"
#endif

namespace quorvex::deep {

namespace {

struct LoadedModule {
  DecoderEntry entry = nullptr;
  std::string problem;
};

// The folder of the running program, through the link, so that a launcher link elsewhere on
// the PATH still leads to the program folder; empty if it cannot be told. Not the core's
// ProgramFolder, which falls back to the working folder: a library is never loaded from
// wherever the program happens to be started.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

LoadedModule Load() {
  LoadedModule loaded;
  // In deep/ beside the program (the build tree, and the window in its program folder), then in
  // deep/ of the program folder seen from the command's folder; never by name alone, which
  // would let the library search path decide. Never closed: decoders may run on reader
  // threads until the process ends.
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    loaded.problem = "/proc/self/exe nicht lesbar";
    return loaded;
  }
  const std::string candidates[] = {
      folder + "deep/" + kDecoderModuleName,
      folder + QUORVEX_PROGRAM_FOLDER_FROM_BINDIR "/deep/" + kDecoderModuleName,
  };
  void* module = nullptr;
  std::string problem;
  for (const std::string& candidate : candidates) {
    module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr) break;
    // The first failure says the most: the module is meant to lie beside the program.
    const char* reason = ::dlerror();
    if (problem.empty()) problem = reason != nullptr ? reason : candidate;
  }
  if (module == nullptr) {
    loaded.problem = problem;
    return loaded;
  }
  void* entry = ::dlsym(module, kDecoderEntryName);
  if (entry == nullptr) {
    const char* reason = ::dlerror();
    loaded.problem = reason != nullptr ? reason : kDecoderEntryName;
    return loaded;
  }
  loaded.entry = reinterpret_cast<DecoderEntry>(entry);
  return loaded;
}

const LoadedModule& Module() {
  static const LoadedModule module = Load();  // thread-safe, once
  return module;
}

}  // namespace

const std::string& LoadDecoders() { return Module().problem; }

int Decode(Format format, ByteSource& source, TextSink& sink, const Limits& limits) {
  if (format == Format::Plain) return 0;
  const LoadedModule& module = Module();
  if (module.entry == nullptr) {
    sink.Report(Notice{NoticeKind::DecodersMissing, {}, module.problem});
    return 0;
  }
  return module.entry(format, source, sink, limits);
}

}  // namespace quorvex::deep

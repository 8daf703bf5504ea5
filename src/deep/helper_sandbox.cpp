// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
#include "deep/helper_sandbox.h"

#include <archive.h>
#include <archive_entry.h>
#include <glib.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <iconv.h>
#include <poppler-document.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

#include "deep/decode_here.h"
#include "deep/guard_protocol.h"
#include "deep/helper_channel.h"
#include "deep/view_source.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEX_ADDRESS_SANITIZER 1
#endif
#endif

namespace quorvex::deep::guard {

namespace {

class NullSink final : public TextSink {
 public:
  void BeginText(std::span<const std::string>) override {}
  bool Text(std::string_view) override { return true; }
  void EndText() override {}
  void Report(const Notice&) override {}
};

void DecodeInMemory(Format format, std::string_view bytes) {
  ViewSource source(bytes);
  NullSink sink;
  DecodeHere(format, source, sink, Limits{});
}

// A zip with one member whose name is not ASCII, and its content gzipped, written by
// libarchive itself.
std::string SampleArchive(int format, int filter) {
  std::string bytes(64 * 1024, '\0');
  std::size_t used = 0;
  archive* writer = archive_write_new();
  archive_write_set_format(writer, format);
  if (filter != ARCHIVE_FILTER_NONE) archive_write_add_filter(writer, filter);
  archive_write_open_memory(writer, bytes.data(), bytes.size(), &used);
  archive_entry* entry = archive_entry_new();
  archive_entry_copy_pathname(entry, "br\xc3\xb6tchen.txt");
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  constexpr std::string_view kText = "an: probe@beispiel.de";
  archive_entry_set_size(entry, static_cast<la_int64_t>(kText.size()));
  archive_write_header(writer, entry);
  archive_write_data(writer, kText.data(), kText.size());
  archive_entry_free(entry);
  archive_write_close(writer);
  archive_write_free(writer);
  bytes.resize(used);
  return bytes;
}

constexpr std::string_view kSampleMail =
    "From: =?iso-8859-1?q?J=F6rg?= <j@beispiel.de>\r\n"
    "Subject: =?utf-8?b?R3LDvMOfZQ==?=\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"g\"\r\n\r\n"
    "--g\r\nContent-Type: text/plain; charset=windows-1252\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n\r\nGr=FC=DFe a@b.de\r\n"
    "--g\r\nContent-Type: text/html; charset=iso-8859-15\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nPGI+YUBiLmRlPC9iPg==\r\n--g--\r\n";

// With a link, a form field and a note, so that the link targets' reader (poppler-glib) is set
// up as well.
constexpr std::string_view kSamplePdf =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R/AcroForm<</Fields[7 0 R]>>>>endobj\n"
    "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R"
    "/Resources<</Font<</F1 5 0 R>>>>/Annots[6 0 R 7 0 R 8 0 R]>>endobj\n"
    "6 0 obj<</Type/Annot/Subtype/Link/Rect[0 0 50 50]/A<</S/URI/URI(mailto:probe@beispiel.de)>>>>endobj\n"
    "7 0 obj<</Type/Annot/Subtype/Widget/FT/Tx/T(f)/TU(Feld)/V(probe@beispiel.de)/Rect[50 50 90 60]/P 3 0 R>>endobj\n"
    "8 0 obj<</Type/Annot/Subtype/Text/Rect[100 100 120 120]/Contents(probe@beispiel.de)>>endobj\n"
    "4 0 obj<</Length 44>>stream\nBT /F1 12 Tf 10 100 Td (probe@beispiel.de) Tj ET\nendstream endobj\n"
    "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>endobj\n"
    "trailer<</Root 1 0 R>>\n%%EOF\n";

// A compound file of one short and one long stream (the long one in big sectors), made with
// libgsf's own writer.
std::string SampleCompound() {
  const auto unref = [](gpointer object) { g_object_unref(object); };
  const std::unique_ptr<GsfOutput, decltype(unref)> memory(gsf_output_memory_new(), unref);
  const std::unique_ptr<GsfOutfile, decltype(unref)> root(gsf_outfile_msole_new(memory.get()), unref);
  const std::pair<const char*, std::size_t> streams[] = {{"__substg1.0_0037001F", 64}, {"WordDocument", 8192}};
  for (const auto& [name, size] : streams) {
    // "a@b.de " in UTF-16, over and over.
    static constexpr char kUnit[] = {'a', 0, '@', 0, 'b', 0, '.', 0, 'd', 0, 'e', 0, ' ', 0};
    std::string text;
    while (text.size() < size) text.append(kUnit, sizeof kUnit);
    text.resize(size);
    const std::unique_ptr<GsfOutput, decltype(unref)> child(gsf_outfile_new_child(root.get(), name, FALSE), unref);
    gsf_output_write(child.get(), text.size(), reinterpret_cast<const guint8*>(text.data()));
    gsf_output_close(child.get());
  }
  gsf_output_close(GSF_OUTPUT(root.get()));
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(gsf_output_size(memory.get())));
}

// The charsets mails and archives name most; each converter stays open, so that its table
// stays loaded for the helper's life.
constexpr const char* kCharsets[] = {
    "ISO-8859-1",  "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",
    "ISO-8859-7",  "ISO-8859-8",   "ISO-8859-9",   "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-14",
    "ISO-8859-15", "ISO-8859-16",  "WINDOWS-1250", "WINDOWS-1251", "WINDOWS-1252", "WINDOWS-1253",
    "WINDOWS-1254", "WINDOWS-1255", "WINDOWS-1256", "WINDOWS-1257", "WINDOWS-1258", "KOI8-R",
    "KOI8-U",      "CP437",        "CP850",        "CP852",        "CP866",        "CP932",
    "SHIFT_JIS",   "EUC-JP",       "ISO-2022-JP",  "GB2312",       "GBK",          "GB18030",
    "BIG5",        "BIG5-HKSCS",   "EUC-KR",       "ISO-2022-KR",  "EUC-TW",       "TIS-620",
    "UTF-7",       "UTF-16",       "UTF-16LE",     "UTF-16BE",     "UTF-32",       "MACINTOSH",
    "US-ASCII",
};

}  // namespace

void PrepareDecoders() {
  // The time zone is read from its file once, now: a date in a mail or a document would
  // otherwise have it opened behind the walls.
  ::tzset();
  g_time_zone_unref(g_time_zone_new_local());
  gsf_init();
  for (const char* charset : kCharsets) {
    // Never closed: a closed converter may take its table with it.
    (void)::iconv_open("UTF-8", charset);
    (void)::iconv_open(charset, "UTF-8");
  }
  DecodeInMemory(Format::Mail, kSampleMail);
  DecodeInMemory(Format::Archive, SampleArchive(ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE));
  DecodeInMemory(Format::Archive, SampleArchive(ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE));
  DecodeInMemory(Format::Archive, SampleArchive(ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_XZ));
  DecodeInMemory(Format::Compressed, SampleArchive(ARCHIVE_FORMAT_RAW, ARCHIVE_FILTER_GZIP));
  DecodeInMemory(Format::Pdf, kSamplePdf);
  DecodeInMemory(Format::Compound, SampleCompound());
  // Poppler sets up its global parameters (and looks for its data files) whenever a document
  // is loaded while no other is: one kept open, never closed, makes that once, here.
  static const poppler::document* const kept =
      poppler::document::load_from_raw_data(kSamplePdf.data(), static_cast<int>(kSamplePdf.size()));
  (void)kept;
}

std::string EnterSandbox(std::uint64_t memoryBytes) {
  const auto limit = [](int resource, rlim_t soft, rlim_t hard) { rlimit value{soft, hard}; return ::setrlimit(resource, &value) == 0; };
#ifndef QUORVEX_ADDRESS_SANITIZER
  if (!limit(RLIMIT_AS, memoryBytes, memoryBytes)) return std::string("RLIMIT_AS: ") + std::strerror(errno);
#else
  // AddressSanitizer reserves terabytes of shadow address space at start, so no address space
  // limit can be set under it; the test of the memory limit plays the limit there instead.
  (void)memoryBytes;
#endif
  // No core files, and no new descriptors of any kind: those it holds are all it needs. The
  // sanitizers' runtime (QUORVEX_SANITIZER_RUNTIME, set by the sanitizer build only) tells
  // whether memory is readable by writing it into a pipe of its own; there the helper may make
  // a few pipes, and nothing more.
#ifdef QUORVEX_SANITIZER_RUNTIME
  constexpr rlim_t kNewDescriptors = 16;
#else
  constexpr rlim_t kNewDescriptors = 0;
#endif
  if (!limit(RLIMIT_CORE, 0, 0) || !limit(RLIMIT_NOFILE, kNewDescriptors, kNewDescriptors)) {
    return std::string("setrlimit: ") + std::strerror(errno);
  }
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return std::string("PR_SET_NO_NEW_PRIVS: ") + std::strerror(errno);
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return std::string("PR_SET_DUMPABLE: ") + std::strerror(errno);

  const std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)), seccomp_release);
  if (!filter) return "seccomp_init";
  const pid_t self = ::getpid();
  // Computing, memory, time, signals to itself, and the descriptors it holds.
  const int allowed[] = {
      SCMP_SYS(read),          SCMP_SYS(write),       SCMP_SYS(readv),          SCMP_SYS(writev),
      SCMP_SYS(pread64),       SCMP_SYS(recvfrom),    SCMP_SYS(sendto),         SCMP_SYS(sendmsg),
      SCMP_SYS(recvmsg),       SCMP_SYS(close),       SCMP_SYS(fstat),          SCMP_SYS(newfstatat),
      SCMP_SYS(lseek),         SCMP_SYS(fcntl),       SCMP_SYS(mmap),           SCMP_SYS(munmap),
      SCMP_SYS(mremap),        SCMP_SYS(mprotect),    SCMP_SYS(madvise),        SCMP_SYS(brk),
      SCMP_SYS(futex),         SCMP_SYS(exit),        SCMP_SYS(exit_group),     SCMP_SYS(rt_sigaction),
      SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack),  SCMP_SYS(clock_gettime),
      SCMP_SYS(clock_getres),  SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep),  SCMP_SYS(gettimeofday),
      SCMP_SYS(getrandom),     SCMP_SYS(getpid),      SCMP_SYS(gettid),         SCMP_SYS(getuid),
      SCMP_SYS(geteuid),       SCMP_SYS(getgid),      SCMP_SYS(getegid),        SCMP_SYS(sched_yield),
      SCMP_SYS(getrusage),     SCMP_SYS(sched_getaffinity), SCMP_SYS(restart_syscall),
  };
  for (const int call : allowed) {
    if (seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, call, 0) != 0) return "seccomp_rule_add";
  }
#ifdef QUORVEX_SANITIZER_RUNTIME
  for (const int call : {SCMP_SYS(pipe), SCMP_SYS(pipe2)}) {
    if (seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, call, 0) != 0) return "seccomp_rule_add";
  }
#endif
  // Signals only to itself (abort() raises SIGABRT so).
  if (seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(self))) != 0 ||
      seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(kill), 1, SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(self))) != 0) {
    return "seccomp_rule_add";
  }
  // Its own limits read, and of them only the processor time set (AllowProcessorTime).
  if (seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, SCMP_A0(SCMP_CMP_EQ, 0),
                       SCMP_A1(SCMP_CMP_EQ, RLIMIT_CPU)) != 0 ||
      seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, SCMP_A0(SCMP_CMP_EQ, 0),
                       SCMP_A2(SCMP_CMP_EQ, 0)) != 0 ||
      seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(setrlimit), 1, SCMP_A0(SCMP_CMP_EQ, RLIMIT_CPU)) != 0 ||
      seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(getrlimit), 0) != 0) {
    return "seccomp_rule_add";
  }
  const int loaded = seccomp_load(filter.get());
  if (loaded != 0) return std::string("seccomp_load: ") + std::strerror(-loaded);
  return {};
}

void AllowProcessorTime(std::uint32_t seconds) {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
  const rlimit value{used + seconds + 1, RLIM_INFINITY};
  ::setrlimit(RLIMIT_CPU, &value);
}

namespace {

int memoryChannel = -1;
// Less room than this left in the address space at a fatal signal: it was the memory.
constexpr std::size_t kLowRoom = std::size_t{64} << 20;

void OnFatalSignal(int signal) {
  // What the decoders gave before the fault goes to the program first.
  Channel::FlushAtSignal();
  void* probe = ::mmap(nullptr, kLowRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) {
    const FrameHeader header{static_cast<std::uint32_t>(Frame::OutOfMemory), 0};
    (void)::send(memoryChannel, &header, sizeof header, MSG_NOSIGNAL);
    ::_exit(kExitOutOfMemory);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void ReportMemoryDeathsOn(int channelFd, std::uint64_t) {
  memoryChannel = channelFd;
  // Its own stack: a fault may come from a stack that is full.
  static std::vector<char> stack(std::size_t{64} << 10);
  stack_t alternate{};
  alternate.ss_sp = stack.data();
  alternate.ss_size = stack.size();
  ::sigaltstack(&alternate, nullptr);
  struct sigaction action{};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace quorvex::deep::guard

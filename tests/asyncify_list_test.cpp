// The web page's Asyncify list (entries/page/asyncify-only.json) names the functions that may be on
// the stack when the page suspends the program; a function missing from it breaks the page at run
// time, where only the page would notice. Here the program runs on the canvas device over a fake
// page through every kind of wait the page has, and at each suspension the stack is taken. Its
// source functions from the page's entry to the device (inlined ones too, from the debugging
// information) must each match an entry of the list, and every entry must match one of them: a
// function renamed, added or gone on the way to a wait fails here.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "canvas/canvas.h"
#include "fake_page.h"
#include "process/output.h"
#include "runtime/console.h"
#include "runtime/graph.h"

namespace {

// The list's entries, the strings of a JSON array.
std::vector<std::string> ReadList(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> entries;
  const std::string all = text.str();
  for (std::size_t at = all.find('"'); at != std::string::npos; at = all.find('"', at + 1)) {
    const std::size_t end = all.find('"', at + 1);
    if (end == std::string::npos) break;
    entries.push_back(all.substr(at + 1, end - at - 1));
    at = end;
  }
  return entries;
}

// Emscripten reads '.', '#' and '?' in the list as ' ', '&' and ','; '*' matches any run of
// characters.
bool Matches(std::string pattern, const std::string& name) {
  for (char& c : pattern) c = c == '.' ? ' ' : c == '#' ? '&' : c == '?' ? ',' : c;
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Names the toolchain gives its own part of the stack: the page's entry, and the glue between C++
// exceptions and Asyncify.
bool IsToolchainGlue(const std::string& entry) {
  return entry == "main" || entry == "dynCall_*" || entry == "legalstub$dynCall_*" ||
         entry == "legalfunc$invoke_*";
}

// This executable's load address (which the symboliser's addresses are relative to) and where
// its code is.
struct Executable {
  uintptr_t Bias = 0;
  std::vector<std::pair<uintptr_t, uintptr_t>> Segments;
  bool Holds(void* address) const {
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (const auto& [begin, end] : Segments)
      if (at >= begin && at < end) return true;
    return false;
  }
};
Executable ThisExecutable() {
  Executable exe;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& found = *static_cast<Executable*>(data);
        found.Bias = info->dlpi_addr;
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD)
            found.Segments.emplace_back(
                info->dlpi_addr + info->dlpi_phdr[i].p_vaddr,
                info->dlpi_addr + info->dlpi_phdr[i].p_vaddr + info->dlpi_phdr[i].p_memsz);
        return 1;  // the first object is the executable
      },
      &exe);
  return exe;
}

struct SourceFunction {
  std::string Name, File;
};

// The source functions at each return address, innermost first (those inlined there, then the
// one it is in), by llvm-symbolizer, which follows inlining more faithfully than addr2line; an
// address outside this executable gives one entry outside the sources.
std::map<void*, std::vector<SourceFunction>> Resolve(const std::set<void*>& addresses) {
  std::map<void*, std::vector<SourceFunction>> resolved;
  const Executable exe = ThisExecutable();
  std::string command = std::string(MATRIX_PLANE_SYMBOLIZER) +
                        " --obj=" + std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<void*> ours;
  for (void* address : addresses) {
    if (!exe.Holds(address)) {
      resolved[address] = {{"(outside the executable)", "?"}};
      continue;
    }
    ours.push_back(address);
    char hex[32];
    // A return address is just past its call: the call is the byte before.
    std::snprintf(hex, sizeof hex, " 0x%zx",
                  static_cast<std::size_t>(reinterpret_cast<uintptr_t>(address) - exe.Bias - 1));
    command += hex;
  }
  if (ours.empty()) return resolved;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return resolved;
  std::vector<std::string> lines;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  pclose(pipe);
  // Each address's pairs of a function and its file:line:column, then an empty line.
  std::size_t index = 0;
  for (std::size_t i = 0; i < lines.size() && index < ours.size(); ++i) {
    if (lines[i].empty()) {
      ++index;
      continue;
    }
    if (i + 1 >= lines.size()) break;
    std::string file = lines[++i];
    for (int part = 0; part < 2 && file.rfind(':') != std::string::npos; ++part)
      file.erase(file.rfind(':'));
    resolved[ours[index]].push_back({lines[i - 1], file});
  }
  return resolved;
}

bool Under(const std::string& file, const std::string& folder) {
  return file.rfind(folder, 0) == 0;
}

TEST(AsyncifyList, NamesEveryFunctionOnTheWayFromThePageToAWait) {
  if (std::string(MATRIX_PLANE_SYMBOLIZER).empty()) GTEST_SKIP() << "no llvm-symbolizer";
  const std::string source = std::string(MATRIX_PLANE_SOURCE_DIR) + "/";
  const std::vector<std::string> entries = ReadList(source + "entries/page/asyncify-only.json");
  ASSERT_FALSE(entries.empty());

  SetDriverBaseDirectory(MATRIX_PLANE_BUILD_DIR);  // where the driver file is
  SetGraphicsMemoryCheck(nullptr);
  SetServiceLog(nullptr);
  FakePage page;
  std::set<std::vector<void*>> stacks;
  page.OnWait = [&stacks] {
    void* frames[256];
    const int count = backtrace(frames, 256);
    stacks.insert(std::vector<void*>(frames, frames + count));
  };
  // Every kind of wait: the prompts' line input, the display's pause and pacing delays, the key
  // at its end (after a key without a character code, which leaves a scan code waiting), a key
  // that hurries the next display, and Run again.
  page.Link = U"1 2\r-1 0.5\r";
  page.RunAgainPresses = 1;
  auto press = [](const char* key, const char* code) {
    return [key, code] { return CanvasInUse()->KeyDown({key, code, 0}); };
  };
  const char* const zeros[] = {"0", " ", "0", "Enter", "0", " ", "0", "Enter"};
  page.At(30000, press("F1", "F1"));
  for (const char* key : {"1", " ", "0", "Enter", "0", " ", "1", "Enter"})
    page.At(30001, press(key, std::string(key) == "Enter" ? "Enter" : ""));
  page.At(30500, press("h", "KeyH"));  // during the pause
  page.At(50000, press("x", "KeyX"));
  for (const char* key : zeros)
    page.At(50001, press(key, std::string(key) == "Enter" ? "Enter" : ""));
  page.At(70000, press("x", "KeyX"));
  for (const char* key : zeros)
    page.At(70001, press(key, std::string(key) == "Enter" ? "Enter" : ""));
  EXPECT_THROW(RunOnCanvas(FakePage::Host(), RunProgram), PageIdle);
  CaptureProcessOutput(nullptr);
  ASSERT_EQ(page.Runs, 2);  // and a wait for Run again between them
  ASSERT_EQ(page.Ends.size(), 2u);
  EXPECT_EQ(page.Ends[0].Status, 0);
  EXPECT_EQ(page.Ends[1].Status, 0);
  int keyWaits = 0, timedWaits = 0;
  for (int timeout : page.Waits) (timeout < 0 ? keyWaits : timedWaits) += 1;
  ASSERT_GT(keyWaits, 0);
  ASSERT_GT(timedWaits, 0);

  std::set<void*> addresses;
  for (const auto& stack : stacks) addresses.insert(stack.begin(), stack.end());
  const auto resolved = Resolve(addresses);

  // Each stack from the device's call of the page (the first function of devices/canvas/) out to
  // the test that stands for the page's main (the first of tests/ after it).
  std::map<std::string, std::string> onTheWay;  // function -> where
  std::set<std::string> foreign;
  for (const auto& stack : stacks) {
    bool inside = false, done = false;
    for (void* address : stack) {
      const auto found = resolved.find(address);
      if (found == resolved.end()) continue;
      for (const SourceFunction& f : found->second) {
        if (!inside) {
          inside = Under(f.File, source + "devices/canvas/");
          if (!inside) continue;
        }
        if (Under(f.File, source + "tests/")) {
          done = true;
          break;
        }
        if (Under(f.File, source))
          onTheWay.emplace(f.Name, f.File.substr(source.size()));
        else
          foreign.insert(f.Name + " (" + f.File + ")");
      }
      if (done) break;
    }
    EXPECT_TRUE(done) << "a stack at a wait did not lead back to the test";
  }
  ASSERT_FALSE(onTheWay.empty())
      << MATRIX_PLANE_SYMBOLIZER
      << " found no functions (is the build without debugging information?)";

  for (const std::string& f : foreign)
    ADD_FAILURE() << "on the way to a wait, a function the list cannot name reliably: " << f;
  std::set<std::string> used;
  for (const auto& [function, file] : onTheWay) {
    bool named = false;
    for (const std::string& entry : entries)
      if (Matches(entry, function)) {
        named = true;
        used.insert(entry);
      }
    EXPECT_TRUE(named) << "entries/page/asyncify-only.json lacks " << function << " (" << file
                       << "), which is on the way to a wait";
  }
  for (const std::string& entry : entries)
    EXPECT_TRUE(used.count(entry) != 0 || IsToolchainGlue(entry))
        << "entries/page/asyncify-only.json names " << entry << ", which is on no way to a wait";
}

}  // namespace

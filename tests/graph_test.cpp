/*
 * Checks opening and leaving the graphics screen, the search for its driver file, the memory
 * claimed for it, and the drawing of lines, pixels and text. Before each test the fixture installs
 * a fresh scripted device, a driver directory, a memory check and captures for both outputs, then
 * starts the console and graphics services. A test adjusts the device, calls InitGraph, usually
 * through Init, and looks at the global TheScreen, the device's counters and the captured text.
 * These hooks are shared by the whole process, so a test that needs other settings calls Install
 * again before Init, and TearDown takes the hooks out.
 */
#include "runtime/graph.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "runtime/driver_file.h"
#include "runtime/the_screen.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The scripted device, also counting what the graphics services ask of it, and the answers to
// their memory claims.
class CountingDevice : public ScriptedDevice {
 public:
  using ScriptedDevice::ScriptedDevice;
  // Install connects this to the graphics services' memory check. Queued answers are used up
  // first, then RefuseMemory decides: with Answers {true, false} the first claim is granted, the
  // second refused and the third granted by default. A refused claim leaves no trace in Claims.
  bool ClaimMemory(std::size_t bytes) {
    bool granted = !RefuseMemory;
    if (!Answers.empty()) {
      granted = Answers.front();
      Answers.erase(Answers.begin());
    }
    if (granted) Claims.push_back(bytes);
    return granted;
  }
  // Adapter lets a test take graphics away halfway through, without a new Install that would also
  // restart the services; the NoAdapter option is fixed when the device is made.
  bool HasGraphics() override { return Adapter && ScriptedDevice::HasGraphics(); }
  void ModeChanged(bool) override { ++ModeChanges; }
  void TextCleared() override { ++TextClears; }

  std::vector<std::size_t> Claims;  // granted claims
  std::vector<bool> Answers;        // the answers to the next claims, in order
  bool RefuseMemory = false;        // the answer to the others
  bool Adapter = true;
  // ModeChanges counts both directions: one InitGraph followed by one RestoreTextMode makes 2.
  int ModeChanges = 0, TextClears = 0;
};

// A directory of its own per test, removed afterwards, with the driver files a test puts there.
class TempDir : public TempFolder {
 public:
  TempDir() : TempFolder("graph_test") {}
  // Creates the folders in name first, so that "a/b/EGAVGA.BGI" can be written directly. The
  // stream is a temporary, closed at the end of the statement, so the bytes are in the file before
  // any InitGraph looks for it.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    fs::create_directories((Path / name).parent_path());
    std::ofstream(Path / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void WriteDriver(const std::string& name) const { Write(name, BuildDriverFile(VgaDriverInfo())); }
};

// One string for the whole process; Install empties it, and its capture adds a newline after each
// message.
std::string& Diagnostics() {
  static std::string lines;
  return lines;
}

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override { Install({}); }
  // The memory check holds this fixture's address, so it must not outlast the test; the captures
  // and directories are reset so that the next test starts from none.
  void TearDown() override {
    CaptureProcessOutput(nullptr);
    CaptureDiagnostics(nullptr);
    SetDriverFallbackDirectory("");
    SetDriverBaseDirectory("");
    SetGraphicsMemoryCheck(nullptr);
  }

  // A fresh device and fresh services; the driver is found in the build directory unless another
  // is named.
  CountingDevice& Install(ScriptedOptions options,
                          std::string driverDirectory = MATRIX_PLANE_BUILD_DIR) {
    // UseDevice takes ownership, and the raw pointer is kept so that tests can reach the counters.
    auto owned = std::make_unique<CountingDevice>(options);
    device = owned.get();
    UseDevice(std::move(owned));
    SetDriverBaseDirectory(std::move(driverDirectory));
    // Looks up device at each claim, so the check asks whichever device was installed last.
    SetGraphicsMemoryCheck([this](std::size_t bytes) { return device->ClaimMemory(bytes); });
    CapturedOutput().clear();
    CaptureProcessOutput([](std::string_view text) { CapturedOutput().append(text); });
    Diagnostics().clear();
    CaptureDiagnostics([](std::string_view text) { Diagnostics().append(text).append("\n"); });
    // Started last, once the device, directory and captures are in place. Fresh graphics services
    // have no driver loaded, so the next InitGraph searches and claims memory again.
    StartConsole();
    StartGraphics();
    return *device;
  }
  int16_t Init(std::string_view path = ".") {
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, path);
    // Reading the status also resets it, so the returned value is the only record of this call's
    // result.
    return GraphStatus();
  }
  // The screen's pixels as rows of '#' (any colour) and '.', for a region.
  static std::string Region(int x, int y, int width, int height) {
    // Has no bounds check: the region must lie wholly on the screen.
    std::string out;
    for (int row = y; row < y + height; ++row) {
      for (int column = x; column < x + width; ++column)
        out +=
            TheScreen.Pixels[static_cast<std::size_t>(row * TheScreen.Width + column)] ? '#' : '.';
      out += '\n';
    }
    return out;
  }
  // Counts pixels with a nonzero colour, so anything drawn in colour 0 is not seen.
  static std::size_t LitPixels() {
    return static_cast<std::size_t>(std::count_if(TheScreen.Pixels.begin(), TheScreen.Pixels.end(),
                                                  [](uint8_t p) { return p; }));
  }
  CountingDevice* device = nullptr;
};

TEST_F(GraphTest, InitGraphDetectsVgaAndOpensABlankScreen) {
  WriteScreen("typed before");
  // A leftover text run, there to show that InitGraph empties the list as well as the pixels.
  TheScreen.Texts.push_back({1, 2, "stale"});
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, ".");
  EXPECT_EQ(GraphStatus(), GrOk);
  // The zeros passed in have been replaced by the detected driver and mode.
  EXPECT_EQ(driver, 9);
  EXPECT_EQ(mode, 2);
  EXPECT_TRUE(TheScreen.Graphics);
  EXPECT_EQ(ScreenMaxX(), 639);
  EXPECT_EQ(ScreenMaxY(), 479);
  EXPECT_EQ(MaxColour(), 15);
  ASSERT_EQ(TheScreen.Pixels.size(), 640u * 480u);
  EXPECT_EQ(LitPixels(), 0u);
  EXPECT_TRUE(TheScreen.Texts.empty());
  EXPECT_EQ(TheScreen.Palette[9].B, 255);  // light blue, from the driver file
  EXPECT_EQ(device->ModeChanges, 1);
  // Lines and text come in the largest colour.
  DrawLine(0, 0, 3, 0);
  EXPECT_EQ(TheScreen.Pixels[2], 15);
}

TEST_F(GraphTest, StartGraphicsChangesNothingOnTheScreen) {
  WriteScreen("hello");
  // Version moves when the screen is marked changed, so an equal value shows that nothing was
  // touched, not merely that the contents look the same.
  const uint64_t version = TheScreen.Version;
  StartGraphics();
  EXPECT_EQ(TheScreen.Version, version);
  EXPECT_EQ(ScreenRow(0), "hello");
  EXPECT_FALSE(TheScreen.Graphics);
}

// Each result code with its cause. A failure leaves the text screen exactly as it was.
TEST_F(GraphTest, ResultCodesFollowTheirCauses) {
  // Prepare is a plain function pointer, so the lambdas in the table capture nothing and get their
  // folder as an argument. The two flags default to false and are spelled out only in the rows
  // that need them.
  struct Case {
    const char* What;
    int16_t Code;
    void (*Prepare)(const TempDir& dir);
    bool NoAdapter = false;
    bool AllocationFails = false;
  };
  const auto valid = [](const TempDir& dir) { dir.WriteDriver("EGAVGA.BGI"); };
  const auto nothing = [](const TempDir&) {};
  // The rows also fix the order of the checks: without an adapter the code is GrNotDetected
  // whether or not a driver file exists. Most bad files are a valid driver with one thing changed,
  // so that the change alone explains the refusal.
  const Case cases[] = {
      {"valid driver", GrOk, valid},
      {"no adapter, valid driver", GrNotDetected, valid, true},
      {"no adapter, no driver", GrNotDetected, nothing, true},
      {"no driver file", GrFileNotFound, nothing},
      {"driver under another name", GrFileNotFound,
       [](const TempDir& dir) { dir.WriteDriver("CGA.BGI"); }},
      {"wrong magic", GrInvalidDriver,
       [](const TempDir& dir) {
         auto bytes = BuildDriverFile(VgaDriverInfo());
         bytes[0] = 'X';
         dir.Write("EGAVGA.BGI", bytes);
       }},
      {"another family's driver", GrInvalidDriver,
       [](const TempDir& dir) {
         // A well-formed file under the right name, so only the family recorded inside it can give
         // it away.
         DriverInfo cga = VgaDriverInfo();
         cga.Family = DriverFamily::Cga;
         dir.Write("EGAVGA.BGI", BuildDriverFile(cga));
       }},
      {"too few modes for the detected one", GrInvalidDriver,
       [](const TempDir& dir) {
         // The detected mode is 2, the third entry; cutting the table to two leaves only modes 0
         // and 1.
         DriverInfo shortTable = VgaDriverInfo();
         shortTable.Modes.resize(2);
         dir.Write("EGAVGA.BGI", BuildDriverFile(shortTable));
       }},
      {"truncated", GrInvalidDriver,
       [](const TempDir& dir) {
         auto bytes = BuildDriverFile(VgaDriverInfo());
         bytes.pop_back();
         dir.Write("EGAVGA.BGI", bytes);
       }},
      {"empty", GrInvalidDriver, [](const TempDir& dir) { dir.Write("EGAVGA.BGI", {}); }},
      {"over 15360 bytes", GrInvalidDriver,
       [](const TempDir& dir) { dir.Write("EGAVGA.BGI", std::vector<uint8_t>(15361, 0)); }},
      {"a directory", GrInvalidDriver,
       [](const TempDir& dir) { fs::create_directory(dir.Path / "EGAVGA.BGI"); }},
      {"no memory", GrNoLoadMem, valid, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    c.Prepare(dir);
    ScriptedOptions options;
    options.NoAdapter = c.NoAdapter;
    // The refusal is set after Install has started the services, which is early enough because
    // memory is first claimed by InitGraph.
    Install(options, dir.Path.string()).RefuseMemory = c.AllocationFails;
    WriteScreen("before");
    // A full copy, compared after the failed call with the live screen.
    const Screen before = TheScreen;

    EXPECT_EQ(Init("."), c.Code);
    // Init has already read the code once, so this second reading must find GrOk.
    EXPECT_EQ(GraphStatus(), GrOk) << "reading the status resets it";
    if (c.Code == GrOk) continue;
    EXPECT_FALSE(TheScreen.Graphics);
    EXPECT_EQ(TheScreen.Version, before.Version);
    EXPECT_EQ(TheScreen.Cells, before.Cells);
    EXPECT_EQ(TheScreen.CursorColumn, before.CursorColumn);
    EXPECT_EQ(device->ModeChanges, 0);
  }
}

// Each failure says why on standard error, once per failed call; the process output is untouched.
TEST_F(GraphTest, FailuresNameTheirReason) {
  struct Case {
    const char* What;
    bool Driver;      // a valid driver in the current directory
    bool Corrupt;     // a corrupt one instead
    bool NoAdapter;   // the device shows no graphics
    bool NoMemory;    // memory is refused
    std::string Why;  // "%" stands for the current directory
  };
  const Case cases[] = {
      {"shown", true, false, false, false, ""},
      {"no adapter", true, false, true, false, "no graphics: this device shows no graphics"},
      {"no driver", false, false, false, false,
       "no graphics: no graphics driver file EGAVGA.BGI (looked for %/drv/EGAVGA.BGI and "
       "%/EGAVGA.BGI)"},
      {"corrupt driver", false, true, false, false,
       "no graphics: the graphics driver %/EGAVGA.BGI is not a valid driver file"},
      {"no memory", true, false, false, true,
       "no graphics: not enough memory for the graphics driver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    if (c.Driver) dir.WriteDriver("EGAVGA.BGI");
    if (c.Corrupt) dir.Write("EGAVGA.BGI", {1, 2, 3});
    ScriptedOptions options;
    options.NoAdapter = c.NoAdapter;
    Install(options, dir.Path.string()).RefuseMemory = c.NoMemory;
    std::string why = c.Why;
    // Searches again until no "%" is left, because the message for a missing driver names two
    // places.
    for (std::size_t at; (at = why.find('%')) != std::string::npos;)
      why.replace(at, 1, dir.Path.string());
    const std::string once = why.empty() ? "" : why + "\n";
    // No row creates a drv folder, so a driver in the base directory is found by its bare name,
    // after drv/EGAVGA.BGI has been tried.
    Init("drv");
    EXPECT_EQ(Diagnostics(), once);
    // The second call must report again: a failure is neither remembered silently nor reported
    // twice.
    Init("drv");
    EXPECT_EQ(Diagnostics(), once + once);
    EXPECT_EQ(CapturedOutput(), "");
  }
}

TEST_F(GraphTest, AnUnreadableDriverIsInvalid) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDir dir;
  dir.WriteDriver("EGAVGA.BGI");
  // The file is there but cannot be opened, which has to count as a bad driver and not as a
  // missing one.
  fs::permissions(dir.Path / "EGAVGA.BGI", fs::perms::none);
  Install({}, dir.Path.string());
  EXPECT_EQ(Init("."), GrInvalidDriver);
}

// Where the driver is looked for: path plus name first, then the bare name, both relative to the
// base directory the test sets.
TEST_F(GraphTest, PathHandling) {
  struct Case {
    const char* What;
    std::string Path;
    std::vector<std::string> Drivers;  // valid driver files, relative to the current directory
    std::vector<std::string> Corrupt;  // corrupt ones
    int16_t Code;
  };
  // A slash is put between path and name unless the path already ends in a slash or a colon: "drv"
  // does not find drvEGAVGA.BGI, while "drv:" does find drv:EGAVGA.BGI. In "path tried first" a
  // corrupt file at the path hides the valid one under the bare name, so the search stops at the
  // first file it finds.
  const Case cases[] = {
      {"dot", ".", {"EGAVGA.BGI"}, {}, GrOk},
      {"empty path", "", {"EGAVGA.BGI"}, {}, GrOk},
      {"directory", "drv", {"drv/EGAVGA.BGI"}, {}, GrOk},
      {"directory with a slash", "drv/", {"drv/EGAVGA.BGI"}, {}, GrOk},
      {"nested directory", "a/b", {"a/b/EGAVGA.BGI"}, {}, GrOk},
      {"a colon gets no slash", "drv:", {"drv:EGAVGA.BGI"}, {}, GrOk},
      {"a colon gets no slash, so no directory", "drv:", {"drv:/EGAVGA.BGI"}, {}, GrFileNotFound},
      {"bare-name fallback", "drv", {"EGAVGA.BGI"}, {}, GrOk},
      {"path tried first", "drv", {"EGAVGA.BGI"}, {"drv/EGAVGA.BGI"}, GrInvalidDriver},
      {"neither", "drv", {"other/EGAVGA.BGI"}, {}, GrFileNotFound},
      {"a path that is a file name prefix", "drv", {"drvEGAVGA.BGI"}, {}, GrFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    for (const std::string& name : c.Drivers) dir.WriteDriver(name);
    for (const std::string& name : c.Corrupt) dir.Write(name, {1, 2, 3});
    Install({}, dir.Path.string());
    EXPECT_EQ(Init(c.Path), c.Code);
  }
}

TEST_F(GraphTest, TheInstalledDriverDirectoryComesLast) {
  struct Case {
    const char* What;
    std::vector<std::string> Drivers;  // valid driver files: "cur/..." or "inst/..."
    std::vector<std::string> Corrupt;
    bool Fallback;  // whether the fallback directory inst/ is set
    int16_t Code;
  };
  // Where two places hold a file, one is valid and the other corrupt, so the result code tells
  // which of them was opened.
  const Case cases[] = {
      {"only installed", {"inst/EGAVGA.BGI"}, {}, true, GrOk},
      {"installed, not set", {"inst/EGAVGA.BGI"}, {}, false, GrFileNotFound},
      {"the current directory wins", {"cur/EGAVGA.BGI"}, {"inst/EGAVGA.BGI"}, true, GrOk},
      {"the path wins", {"cur/drv/EGAVGA.BGI"}, {"inst/EGAVGA.BGI"}, true, GrOk},
      {"a corrupt file found first is not passed over",
       {"inst/EGAVGA.BGI"},
       {"cur/EGAVGA.BGI"},
       true,
       GrInvalidDriver},
      {"corrupt installed", {}, {"inst/EGAVGA.BGI"}, true, GrInvalidDriver},
      {"nowhere", {"inst/other/EGAVGA.BGI"}, {}, true, GrFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    fs::create_directories(dir.Path / "cur");
    for (const std::string& name : c.Drivers) dir.WriteDriver(name);
    for (const std::string& name : c.Corrupt) dir.Write(name, {1, 2, 3});
    Install({}, (dir.Path / "cur").string());
    // Set for every row, also to empty, because Install leaves the fallback directory alone and
    // the previous row's would still hold.
    SetDriverFallbackDirectory(c.Fallback ? (dir.Path / "inst").string() : "");
    EXPECT_EQ(Init("drv"), c.Code);
  }
}

TEST_F(GraphTest, AnAbsolutePathIsNotTakenRelativeToTheCurrentDirectory) {
  TempDir current, elsewhere;
  elsewhere.WriteDriver("EGAVGA.BGI");
  // The base directory holds no driver, so GrOk can only come from the absolute path.
  Install({}, current.Path.string());
  EXPECT_EQ(Init(elsewhere.Path.string()), GrOk);
}

TEST_F(GraphTest, WithoutABaseDirectoryTheProcessDirectoryCounts) {
  TempDir dir;
  dir.WriteDriver("EGAVGA.BGI");
  const fs::path previous = fs::current_path();
  // Installed before the process changes directory: what counts is the directory at the time of
  // InitGraph, not at Install.
  Install({}, "");
  fs::current_path(dir.Path);
  const int16_t code = Init(".");
  // Put back at once, since the current directory belongs to the whole process and dir is about to
  // be removed.
  fs::current_path(previous);
  EXPECT_EQ(code, GrOk);
}

TEST_F(GraphTest, LaterCallsReuseTheDriverAndTheWorkBuffer) {
  TempDir dir;
  dir.WriteDriver("EGAVGA.BGI");
  Install({}, dir.Path.string());
  const std::size_t driverBytes = BuildDriverFile(VgaDriverInfo()).size();

  ASSERT_EQ(Init("."), GrOk);
  // First the driver, at the size of its file, then the work buffer of 4096 bytes.
  EXPECT_EQ(device->Claims, (std::vector<std::size_t>{driverBytes, 4096}));
  DrawLine(0, 0, 100, 100);
  DrawText(0, 200, "x");
  fs::remove(dir.Path / "EGAVGA.BGI");  // not needed any more: the driver stays loaded

  for (int call = 0; call < 3; ++call) {
    RestoreTextMode();
    ASSERT_EQ(Init("."), GrOk);
    EXPECT_TRUE(TheScreen.Graphics);
    EXPECT_EQ(LitPixels(), 0u) << "the mode is set again: a blank screen";
    EXPECT_TRUE(TheScreen.Texts.empty());
  }
  // This device grants whatever it is asked, and granted claims are all recorded, so a count still
  // at 2 means that none was made.
  EXPECT_EQ(device->Claims.size(), 2u) << "no memory claimed after the first success";
}

TEST_F(GraphTest, WhatWasGrantedIsNotClaimedAgainAfterARefusal) {
  const std::size_t driverBytes = BuildDriverFile(VgaDriverInfo()).size();
  device->Answers = {false};  // no room for the driver
  EXPECT_EQ(Init("."), GrNoLoadMem);
  // Empty because the refused claim is not recorded; the next call finds no queued answer left and
  // is granted both claims.
  EXPECT_TRUE(device->Claims.empty());
  ASSERT_EQ(Init("."), GrOk);
  EXPECT_EQ(device->Claims, (std::vector<std::size_t>{driverBytes, 4096}));

  // A new device and restarted services, so the second half begins again with nothing loaded.
  Install({});
  device->Answers = {true, false};  // room for the driver, none for the work buffer
  EXPECT_EQ(Init("."), GrNoLoadMem);
  EXPECT_FALSE(TheScreen.Graphics);
  EXPECT_EQ(device->Claims, (std::vector<std::size_t>{driverBytes}));
  ASSERT_EQ(Init("."), GrOk);
  RestoreTextMode();
  ASSERT_EQ(Init("."), GrOk);
  // The driver's size appears once although InitGraph ran three times: the call refused its work
  // buffer kept the driver, and later calls claimed only what was still lacking.
  EXPECT_EQ(device->Claims, (std::vector<std::size_t>{driverBytes, 4096}));
}

TEST_F(GraphTest, RestoreTextModeBlanksTheTextScreenOnlyAfterASuccess) {
  WriteScreen("prompt");
  const uint64_t version = TheScreen.Version;
  RestoreTextMode();  // before any InitGraph
  EXPECT_EQ(TheScreen.Version, version);
  EXPECT_EQ(ScreenRow(0), "prompt");

  ASSERT_EQ(Init("."), GrOk);
  RestoreTextMode();
  EXPECT_FALSE(TheScreen.Graphics);
  EXPECT_EQ(ScreenRow(0), "");
  EXPECT_EQ(TheScreen.CursorRow, 0);
  EXPECT_EQ(TheScreen.CursorColumn, 0);
  EXPECT_EQ(device->TextClears, 1);
  // One change into graphics and one back to text.
  EXPECT_EQ(device->ModeChanges, 2);

  WriteScreen("again");
  const uint64_t later = TheScreen.Version;
  // The screen is already in text mode, so this call must not wipe what has been written since.
  RestoreTextMode();  // repeated
  EXPECT_EQ(TheScreen.Version, later);
  EXPECT_EQ(ScreenRow(0), "again");
  EXPECT_EQ(device->TextClears, 1);
  EXPECT_EQ(device->ModeChanges, 2);
}

TEST_F(GraphTest, RestoreTextModeAfterAFailureHasNoEffect) {
  ScriptedOptions options;
  options.NoAdapter = true;
  Install(options);
  WriteScreen("prompt");
  const uint64_t version = TheScreen.Version;
  EXPECT_EQ(Init("."), GrNotDetected);
  RestoreTextMode();
  EXPECT_EQ(TheScreen.Version, version);
  EXPECT_EQ(ScreenRow(0), "prompt");
  // Both counters only ever go up, so a sum of 0 means that each is 0.
  EXPECT_EQ(device->TextClears + device->ModeChanges, 0);
}

// Drawing without a graphics screen ends the program with one of two messages.
TEST_F(GraphTest, DrawingWithoutGraphicsEndsTheProgram) {
  const std::string notInitialised = "BGI Error: Graphics not initialized (use InitGraph)\n";
  const std::string notGraphics = "BGI Error:  Not in graphics mode\n";
  struct Situation {
    const char* What;
    void (*Reach)(CountingDevice& device);
    const std::string* Message;
  };
  // The latest InitGraph decides the message: if it failed, or there was none, graphics counts as
  // not initialised, even while the graphics screen still shows. Only a success followed by
  // RestoreTextMode gives the other message.
  const Situation situations[] = {
      {"no InitGraph", [](CountingDevice&) {}, &notInitialised},
      {"a failed InitGraph",
       [](CountingDevice& d) {
         d.Adapter = false;
         int16_t driver = 0, mode = 0;
         InitGraph(driver, mode, ".");
       },
       &notInitialised},
      {"after RestoreTextMode",
       [](CountingDevice&) {
         int16_t driver = 0, mode = 0;
         InitGraph(driver, mode, ".");
         RestoreTextMode();
       },
       &notGraphics},
      {"a failed InitGraph after RestoreTextMode",
       [](CountingDevice& d) {
         int16_t driver = 0, mode = 0;
         InitGraph(driver, mode, ".");
         RestoreTextMode();
         d.Adapter = false;
         InitGraph(driver, mode, ".");
       },
       &notInitialised},
      {"a failed InitGraph while graphics shows",
       [](CountingDevice& d) {
         int16_t driver = 0, mode = 0;
         InitGraph(driver, mode, ".");
         d.Adapter = false;
         InitGraph(driver, mode, ".");
       },
       &notInitialised},
  };
  struct Operation {
    const char* What;
    void (*Run)();
  };
  const Operation operations[] = {
      {"DrawLine", [] { DrawLine(0, 0, 10, 10); }},
      {"SetPixel", [] { SetPixel(1, 1, 15); }},
      {"DrawText", [] { DrawText(0, 0, "x"); }},
      {"MaxColour", [] { (void)MaxColour(); }},
  };
  // Each of the five situations meets each of the four operations, every time from a fresh
  // Install, because the drawing call ends the program.
  for (const Situation& situation : situations) {
    for (const Operation& operation : operations) {
      SCOPED_TRACE(std::string(situation.What) + ", " + operation.What);
      Install({});
      situation.Reach(*device);
      // Leaves only what the drawing call itself prints for the comparison below.
      CapturedOutput().clear();
      // Stays -1 if the operation returns normally, which then fails the status check.
      int status = -1;
      try {
        operation.Run();
      } catch (const ProgramEnd& end) {
        status = end.Status;
      }
      EXPECT_EQ(status, 1);
      EXPECT_EQ(CapturedOutput(), *situation.Message);
    }
  }
}

// A failed InitGraph makes drawing an error but does not leave graphics, so RestoreTextMode still
// has work to do here.
TEST_F(GraphTest, ARestoreAfterAFailureWhileGraphicsShowsStillReturnsToText) {
  ASSERT_EQ(Init("."), GrOk);
  device->Adapter = false;
  EXPECT_EQ(Init("."), GrNotDetected);
  EXPECT_TRUE(TheScreen.Graphics) << "a failed call leaves the screen as it was";
  RestoreTextMode();
  EXPECT_FALSE(TheScreen.Graphics);
}

// The textbook incremental walk over every step of the line, unclipped; plots what is on screen.
void ReferenceLine(std::vector<uint8_t>& pixels, int width, int height, int x1, int y1, int x2,
                   int y2) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  // An exact diagonal counts as running along x.
  const bool alongX = dx >= dy;
  const int major = alongX ? dx : dy, minor = alongX ? dy : dx;
  int x = x1, y = y1;
  // For (0,0)-(4,2), major is 4 and error starts at 4. The first step makes it 8, which reaches 2
  // * 4, so y rises at once and error falls to 0. The walk gives (0,0), (1,1), (2,1), (3,2),
  // (4,2): the exact height 0.5 at x = 1 is rounded up.
  int error = major;  // twice the distance past the last minor step, plus major: halves step up
  for (int i = 0; i <= major; ++i) {
    // Points off the screen are skipped but still walked through, so the pixels on the screen are
    // those of the whole line and do not depend on where it enters.
    if (x >= 0 && y >= 0 && x < width && y < height)
      pixels[static_cast<std::size_t>(y * width + x)] = 15;
    if (alongX)
      x += sx;
    else
      y += sy;
    error += 2 * minor;
    // For a single point major is 0 and 0 >= 0 would hold; the second condition keeps that from
    // counting as a step.
    if (error >= 2 * major && major > 0) {
      error -= 2 * major;
      if (alongX)
        y += sy;
      else
        x += sx;
    }
  }
}

TEST_F(GraphTest, ClippedLinesLightExactlyTheUnclippedLinesPixels) {
  ASSERT_EQ(Init("."), GrOk);
  // A fixed seed, so that a failing line comes up again in the next run.
  std::mt19937 random(20240611);
  // Near the screen, a few screens away, or anywhere in 16 bits.
  const auto coordinate = [&](int extent) {
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
      case 0:
        return std::uniform_int_distribution<int>(-40, extent + 40)(random);
      case 1:
        return std::uniform_int_distribution<int>(-3000, 3000)(random);
      default:
        return std::uniform_int_distribution<int>(-32768, 32767)(random);
    }
  };
  // Diagonals both ways, single points on and off the screen, two screen edges, and long, nearly
  // level or upright lines that leave the screen on both sides. The line from x -32000 to 32000
  // has a difference of 64000, so nothing of it may appear.
  std::vector<std::array<int, 4>> lines = {
      {0, 0, 639, 479},
      {639, 479, 0, 0},
      {0, 479, 639, 0},
      {5, 5, 5, 5},
      {-1, -1, -1, -1},
      {0, 0, 0, 479},
      {639, 0, 639, 479},
      {-10, 5, 700, 6},
      {-32000, 240, 32000, 241},
      {320, -16000, 321, 16000},
      {-20000, -20000, 12000, 12000},
      {12000, -100, -20000, 400},
      {-5, 0, 5, 1},
      {0, -5, 1, 5},
      {639, 240, 32767, 240},
  };
  for (int i = 0; i < 400; ++i)
    lines.push_back({coordinate(640), coordinate(480), coordinate(640), coordinate(480)});
  // Lines through a point on screen with both ends far away: A and its mirror image 2P - A.
  while (lines.size() < 1000) {
    const int px = std::uniform_int_distribution<int>(0, 639)(random);
    const int py = std::uniform_int_distribution<int>(0, 479)(random);
    const int ax = coordinate(640), ay = coordinate(480);
    const int bx = 2 * px - ax, by = 2 * py - ay;
    // DrawLine takes 16-bit coordinates, so a mirrored end that does not fit is thrown away and
    // the loop tries again until there are 1000 lines.
    if (bx >= -32768 && bx <= 32767 && by >= -32768 && by <= 32767)
      lines.push_back({ax, ay, bx, by});
  }

  std::vector<uint8_t> expected(640 * 480);
  int drawnWithPixels = 0;
  for (const auto& [x1, y1, x2, y2] : lines) {
    SCOPED_TRACE(testing::Message() << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")");
    // Cleared directly in the pixel array instead of by a new InitGraph; the version is read only
    // afterwards, so this does not disturb the check on it.
    std::fill(TheScreen.Pixels.begin(), TheScreen.Pixels.end(), 0);
    std::fill(expected.begin(), expected.end(), 0);
    const bool drawable = std::abs(x2 - x1) <= 32767 && std::abs(y2 - y1) <= 32767;
    if (drawable) ReferenceLine(expected, 640, 480, x1, y1, x2, y2);
    const uint64_t version = TheScreen.Version;
    DrawLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
             static_cast<int16_t>(y2));
    ASSERT_TRUE(TheScreen.Pixels == expected);
    const bool lit = std::any_of(expected.begin(), expected.end(), [](uint8_t p) { return p; });
    EXPECT_EQ(TheScreen.Version != version, lit) << "marked changed exactly when it drew";
    drawnWithPixels += lit;
  }
  // Guards against a test that passes because nearly every line missed the screen and blank was
  // compared with blank.
  EXPECT_GT(drawnWithPixels, 500) << "too few lines reached the screen to mean much";
}

// A difference of 32767 either way (or -32768) is drawn, one more is not.
TEST_F(GraphTest, LinesWithTooLargeADifferenceAreNotDrawn) {
  struct Case {
    int16_t X1, Y1, X2, Y2;
    bool Drawn;
  };
  // The rows at y = 10 are level and the rows at x = 10 upright. The drawn ones reach past both
  // edges, so a correct line fills the full 640 or 480 pixels.
  const Case cases[] = {
      {-100, 10, 32667, 10, true},   // dx = 32767
      {-101, 10, 32667, 10, false},  // dx = 32768
      {32667, 10, -101, 10, true},   // dx = -32768
      {32667, 10, -102, 10, false},  // dx = -32769
      {10, -100, 10, 32667, true},   // dy = 32767
      {10, -101, 10, 32667, false},  // dy = 32768
      {10, 32667, 10, -101, true},   // dy = -32768
      {10, 32667, 10, -102, false},  // dy = -32769
      {-32768, 0, 32767, 0, false},  // the full range: its difference overflows 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X1 << "," << c.Y1 << " " << c.X2 << "," << c.Y2);
    Install({});
    ASSERT_EQ(Init("."), GrOk);
    DrawLine(c.X1, c.Y1, c.X2, c.Y2);
    EXPECT_EQ(LitPixels(), c.Drawn ? (c.Y1 == 10 ? 640u : 480u) : 0u);
  }
}

TEST_F(GraphTest, SetPixelDropsWhatIsOffScreen) {
  ASSERT_EQ(Init("."), GrOk);
  SetPixel(639, 479, 15);
  SetPixel(0, 0, 3);
  EXPECT_EQ(TheScreen.Pixels.back(), 15);
  EXPECT_EQ(TheScreen.Pixels.front(), 3);
  const uint64_t version = TheScreen.Version;
  // One step outside each edge, then a far corner of the 16-bit range. Without a check, (640, 0)
  // would land at index 640, which is the pixel (0, 1), and the count of lit pixels below would
  // show it.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {-32768, 32767}})
    SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 15);
  EXPECT_EQ(LitPixels(), 2u);
  EXPECT_EQ(TheScreen.Version, version);
}

TEST_F(GraphTest, DrawTextPutsGlyphsAtTheTopLeftCornerAndRecordsTheRun) {
  ASSERT_EQ(Init("."), GrOk);
  DrawText(100, 50, "Az");
  // The two glyphs from (100, 50) on, with a blank pixel around them.
  const std::string expected =
      "..................\n"
      "...###............\n"
      "..#...#...........\n"
      "..#...#...#####...\n"
      "..#####......#....\n"
      "..#...#.....#.....\n"
      "..#...#....#......\n"
      "..#...#...#####...\n"
      "..................\n"
      "..................\n";
  // The region starts one pixel left of and above the text. Two glyphs of 8 x 8 pixels and the
  // margin make it 18 by 10.
  EXPECT_EQ(Region(99, 49, 18, 10), expected);
  // The whole screen has as many lit pixels as the expected region, so nothing was drawn outside
  // it.
  EXPECT_EQ(LitPixels(),
            static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '#')));
  // One entry for the whole string, not one for each glyph.
  ASSERT_EQ(TheScreen.Texts.size(), 1u);
  EXPECT_EQ(TheScreen.Texts[0].X, 100);
  EXPECT_EQ(TheScreen.Texts[0].Y, 50);
  EXPECT_EQ(TheScreen.Texts[0].Text, "Az");
}

TEST_F(GraphTest, TextIsClippedAtTheEdgesButNotDrawnFromANegativeX) {
  ASSERT_EQ(Init("."), GrOk);
  const uint64_t version = TheScreen.Version;
  // A negative x drops the entire text, even the glyphs that would have been on the screen, and
  // records no run.
  DrawText(-1, 100, "col1");
  DrawText(-32768, 100, "col1");
  EXPECT_EQ(LitPixels(), 0u);
  EXPECT_TRUE(TheScreen.Texts.empty());
  EXPECT_EQ(TheScreen.Version, version);

  // Past the right and bottom edges and above the top: only the part on screen.
  DrawText(636, 476, "HH");
  // Four rows fall above the screen, so screen row 0 shows the glyph's fifth row, below the
  // crossbar.
  DrawText(0, -4, "H");
  DrawText(32000, 32000, "H");
  EXPECT_EQ(Region(636, 476, 4, 4), ".#..\n.#..\n.#..\n.###\n");
  EXPECT_EQ(Region(0, 0, 8, 4), ".#...#..\n.#...#..\n.#...#..\n........\n");
  // All three runs are recorded, including the one at (32000, 32000) that lit no pixel.
  EXPECT_EQ(TheScreen.Texts.size(), 3u);
}

}  // namespace

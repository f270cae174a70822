// Opening the dialog and Exit over the largest settings file the program reads (4 MiB, most
// of it notes before the settings): the time the window's thread spends reading, parsing and
// saving it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_dialog.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/profile/file_checks.h"
#include "platform/profile/seams.h"
#include "platform/windows/window_system.h"
#include "resources/control_ids.h"

namespace {

// Just within the bound, with room for the keys that Exit adds.
constexpr std::size_t LARGE_FILE_BYTES = platform::profile::LARGEST_PROFILE_BYTES - 4096;

// The benchmark's own folder, so that no other run can write its file meanwhile.
std::filesystem::path MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wendle-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// Writes the large file afresh, which holds only some of the settings, so that Exit has keys
// to add every time.
void WriteLargeSettings(const std::filesystem::path& directory) {
    static const std::string text = [] {
        std::string notes = "[Notes]\n";
        for (int line = 0; notes.size() < LARGE_FILE_BYTES; ++line)
            notes += "Note" + std::to_string(line) + "=a line of the notes kept beside them\n";
        return notes + "[Default]\nHost=time.example.org\nInterval=60\nTZ=EST5EDT\n";
    }();
    std::ofstream(directory / "WENDLE.INI", std::ios::binary) << text;
}

// The large file in a folder of the benchmark's own for as long as it runs. A box (a save
// that failed) would wait for a person; it ends the benchmark with an error instead.
class LargeSettings {
   public:
    explicit LargeSettings(benchmark::State& state) : directory_(MakeFolder()) {
        if (directory_.empty()) state.SkipWithError("no folder for the settings");
        WriteLargeSettings(directory_);
        platform::testing::SetProfileDirectory(directory_.string());
        platform::testing::SetMessageBoxHandler(
            [&state](const std::string& text, const std::string&) {
                state.SkipWithError(text.c_str());
                return IDOK;
            });
    }
    ~LargeSettings() {
        platform::testing::SetMessageBoxHandler(nullptr);
        platform::testing::SetProfileDirectory("");
        std::filesystem::remove_all(directory_);
    }
    LargeSettings(const LargeSettings&) = delete;
    LargeSettings& operator=(const LargeSettings&) = delete;
    void rewrite() const { WriteLargeSettings(directory_); }

   private:
    std::filesystem::path directory_;
};

void BM_OpenWithLargeSettings(benchmark::State& state) {
    const LargeSettings settings(state);
    for (auto _ : state) {
        const HWND dialog = platform::testing::CreateDialogFromResource("Torvin", Torvin);
        state.PauseTiming();
        platform::testing::DestroyDialog(dialog);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithLargeSettings)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExitWithLargeSettings(benchmark::State& state) {
    const LargeSettings settings(state);
    for (auto _ : state) {
        state.PauseTiming();
        settings.rewrite();
        const HWND dialog = platform::testing::CreateDialogFromResource("Torvin", Torvin);
        state.ResumeTiming();
        SendMessage(dialog, WM_COMMAND, IDC_EXIT, 0);
        state.PauseTiming();
        platform::testing::DestroyDialog(dialog);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExitWithLargeSettings)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

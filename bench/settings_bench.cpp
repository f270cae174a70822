// Opening the dialog and Exit over a large settings file (50 MB of notes before the
// settings): the time the window's thread spends reading, parsing and saving it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_dialog.h"
#include "platform/dialogs/testing/hooks.h"
#include "platform/profile/seams.h"
#include "platform/windows/window_system.h"
#include "resources/control_ids.h"

namespace {

constexpr std::size_t LARGE_FILE_BYTES = 50u << 20;

// Writes the large file afresh, which holds only some of the settings, so that Exit has keys
// to add every time.
std::filesystem::path LargeSettings() {
    const auto directory = std::filesystem::temp_directory_path() / "wendle-bench-large";
    std::filesystem::create_directories(directory);
    static const std::string text = [] {
        std::string notes = "[Notes]\n";
        for (int line = 0; notes.size() < LARGE_FILE_BYTES; ++line)
            notes += "Note" + std::to_string(line) + "=a line of the notes kept beside them\n";
        return notes + "[Default]\nHost=time.example.org\nInterval=60\nTZ=EST5EDT\n";
    }();
    std::ofstream(directory / "WENDLE.INI", std::ios::binary) << text;
    platform::testing::SetProfileDirectory(directory.string());
    return directory;
}

void BM_OpenWithLargeSettings(benchmark::State& state) {
    const auto directory = LargeSettings();
    for (auto _ : state) {
        const HWND dialog = platform::testing::CreateDialogFromResource("Torvin", Torvin);
        state.PauseTiming();
        platform::testing::DestroyDialog(dialog);
        state.ResumeTiming();
    }
    platform::testing::SetProfileDirectory("");
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_OpenWithLargeSettings)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExitWithLargeSettings(benchmark::State& state) {
    const auto directory = LargeSettings();
    for (auto _ : state) {
        state.PauseTiming();
        LargeSettings();
        const HWND dialog = platform::testing::CreateDialogFromResource("Torvin", Torvin);
        state.ResumeTiming();
        SendMessage(dialog, WM_COMMAND, IDC_EXIT, 0);
        state.PauseTiming();
        platform::testing::DestroyDialog(dialog);
        state.ResumeTiming();
    }
    platform::testing::SetProfileDirectory("");
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_ExitWithLargeSettings)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
